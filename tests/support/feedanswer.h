#pragma once

#include <httplib.h>

#include <QByteArray>

#include <mutex>
#include <string>

// What a loopback feed route answers; the test switches it between polls
// while the server thread reads it.
class FeedAnswer final
{
public:
    void set(int status, const QByteArray &body)
    {
        const std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = body.toStdString();
    }
    void answer(httplib::Response &res) const
    {
        const std::lock_guard lock(m_mutex);
        res.status = m_status;
        res.set_content(m_body, "application/json");
    }

private:
    mutable std::mutex m_mutex;
    int m_status = 503;
    std::string m_body;
};

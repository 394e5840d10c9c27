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

// A feed body of two long-band samples a minute apart: 5.0e-05 at 08:54,
// then `newest_flux` at 08:55.
inline QByteArray two_sample_feed(const char *newest_flux)
{
    return QByteArray(R"([{"time_tag": "2026-08-12T08:54:00Z", "satellite": 16, "flux": 5e-05, "energy": "0.1-0.8nm"},)"
                      R"( {"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": )")
        + newest_flux + R"(, "energy": "0.1-0.8nm"}])";
}

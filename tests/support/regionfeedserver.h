#pragma once

#include "loopbackserver.h"

#include "feeds/regionfeed.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

// A loopback server that answers the region feed path with whatever the test
// set last, and counts the requests it received.
class RegionFeedServer final
{
public:
    RegionFeedServer()
    {
        m_server.http().Get(vantrel::REGIONS_PATH, [this](const httplib::Request &, httplib::Response &res) {
            ++m_requests;
            const std::lock_guard lock(m_mutex);
            res.status = m_status;
            res.set_content(m_body.toStdString(), "application/json");
        });
    }

    bool start() { return m_server.start(); }
    QString base_url() const { return m_server.base_url(); }
    QString feed_url() const { return base_url() + QLatin1StringView(vantrel::REGIONS_PATH); }

    void answer(int status, const QByteArray &body)
    {
        const std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = body;
    }
    int requests() const { return m_requests; }

private:
    LoopbackServer m_server;
    std::mutex m_mutex;
    int m_status = 200;
    QByteArray m_body = "[]";
    std::atomic<int> m_requests{0};
};

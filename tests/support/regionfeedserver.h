#pragma once

#include "loopbackserver.h"

#include "feeds/regionfeed.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A loopback server that answers the region feed path with whatever the test
// set last, and counts the requests it received. While held, a request waits
// (up to 20 s) for release() before it is answered.
class RegionFeedServer final
{
public:
    RegionFeedServer()
    {
        m_server.http().Get(vantrel::REGIONS_PATH, [this](const httplib::Request &, httplib::Response &res) {
            ++m_requests;
            for (int waited = 0; m_held && waited < 2000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    void hold() { m_held = true; }
    void release() { m_held = false; }

private:
    LoopbackServer m_server;
    std::mutex m_mutex;
    int m_status = 200;
    QByteArray m_body = "[]";
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_held{false};
};

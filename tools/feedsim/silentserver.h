#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// A server on 127.0.0.1 that accepts every connection and never answers, as
// an overloaded server or a captive portal does. It counts the connections
// and keeps them open until it is destroyed.

namespace vantrel::feedsim {

class SilentServer final
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool is_listening() const { return m_listener >= 0; }
    // "http://127.0.0.1:PORT"
    QString base_url() const;
    int connections() const { return m_connections.load(); }

private:
    void accept_loop();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::vector<int> m_accepted;
    std::thread m_thread;
};

} // namespace vantrel::feedsim

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

// A real HTTP server (cpp-httplib) on 127.0.0.1, serving from a thread of its
// own until it is stopped or destroyed. Routes are added before start().

namespace vantrel::feedsim {

class LoopbackServer final
{
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // For adding routes; include <httplib.h> to use it.
    httplib::Server &http() { return *m_server; }

    // Listens on `port`, or any free port when 0; false when it cannot.
    bool start(int port = 0);
    void stop();

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString base_url() const;

    // Serves a fixed body with a status at `path`.
    void serve(const std::string &path, int status, const QByteArray &body,
               const std::string &content_type = "application/json");

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace vantrel::feedsim

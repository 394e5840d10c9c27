#include "tools/feedsim/loopbackserver.h"

#include <httplib.h>

#include <chrono>

namespace vantrel::feedsim {

LoopbackServer::LoopbackServer()
    : m_server(std::make_unique<httplib::Server>())
{
    // Headers and body go out in two writes: without this, a client that
    // keeps its connection waits on a delayed acknowledgement between them,
    // which no real web server makes it do.
    m_server->set_tcp_nodelay(true);
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start(int port)
{
    if (port > 0)
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : 0;
    else
        m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits for the loop to be running, so that a stop() straight after start() has something to
    // stop and its join can return.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::stop()
{
    // Makes a second stop, or one without a successful start, do nothing.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

QString LoopbackServer::base_url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackServer::serve(const std::string &path, int status, const QByteArray &body,
                           const std::string &content_type)
{
    const std::string content = body.toStdString();
    m_server->Get(path, [status, content, content_type](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(content, content_type.c_str());
    });
}

} // namespace vantrel::feedsim

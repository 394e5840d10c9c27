/*
 * Accepts connections on a loopback port and never answers them, so that a client's waiting and
 * timeouts can be exercised. The constructor starts the accepting thread only once the socket is
 * listening.
 */
#include "tools/feedsim/silentserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::feedsim {

SilentServer::SilentServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free one; getsockname() then writes the chosen port into
    // `address`.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return;
    }
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { accept_loop(); });
}

SilentServer::~SilentServer()
{
    m_stopping = true;
    // Joined before anything is closed, because the loop still polls the listener and adds to
    // m_accepted until it ends.
    if (m_thread.joinable())
        m_thread.join();
    for (const int socket : m_accepted)
        ::close(socket);
    if (m_listener >= 0)
        ::close(m_listener);
}

QString SilentServer::base_url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void SilentServer::accept_loop()
{
    while (!m_stopping) {
        pollfd waiting = {m_listener, POLLIN, 0};
        // Wakes at least every 20 ms, so that m_stopping is noticed when nobody connects.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Held open and never read: the request waits for an answer that never comes.
        m_accepted.push_back(socket);
        ++m_connections;
    }
}

} // namespace vantrel::feedsim

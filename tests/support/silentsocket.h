#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A unix socket that listens and never accepts or answers, as a frozen bus
// daemon does. `abstract` puts it in the abstract namespace. Its backlog
// holds two connections; a third waits to be accepted.
class SilentSocket
{
    Q_DISABLE_COPY_MOVE(SilentSocket)

public:
    SilentSocket(const std::string &name, bool abstract)
        : m_path(abstract ? std::string() : name)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (name.size() + 1 > sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
                      ::listen(m_fd, 1) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    bool listening() const { return m_listening; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_listening = false;
};

// The same on 127.0.0.1, at a port of the system's choice.
class SilentTcpSocket
{
    Q_DISABLE_COPY_MOVE(SilentTcpSocket)

public:
    SilentTcpSocket()
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_fd, 1) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentTcpSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // 0 when it does not listen.
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

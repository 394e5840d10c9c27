#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
        // An abstract name starts after a zero byte, which the cleared structure already holds.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The length decides where an abstract name ends, so passing the whole structure would
        // make the trailing zeros part of it. The extra 1 is the leading zero of an abstract name
        // or the terminator of a path: "bus" counts 4 bytes either way.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
                      ::listen(m_fd, 1) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // An abstract socket leaves no file behind, so its m_path is empty and there is nothing to
        // remove.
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
        // sin_port is still 0 at bind, which makes the system choose; getsockname then reads the
        // choice back into address.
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

// A unix socket bus that takes each client through authentication (AUTH ->
// "OK <guid>", NEGOTIATE_UNIX_FD -> "AGREE_UNIX_FD", BEGIN) and then reads
// everything it is sent and never answers: a daemon frozen after the
// handshake, which leaves a client's Hello without a reply.
class GreetOnlyBus
{
    Q_DISABLE_COPY_MOVE(GreetOnlyBus)

public:
    explicit GreetOnlyBus(const std::string &path)
        : m_path(path)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() + 1 > sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, path.data(), path.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0)
            return;
        m_listening = true;
        m_thread = std::thread([this] { serve(); });
    }
    ~GreetOnlyBus()
    {
        // The thread polls m_fd, so it is joined before the descriptor is closed. It sees the flag
        // within about 20 ms, the poll timeout.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    bool listening() const { return m_listening; }

private:
    struct Client
    {
        int fd = -1;
        std::string pending; // the handshake's unfinished line
        bool begun = false;
    };

    void serve()
    {
        std::vector<Client> clients;
        while (!m_stop) {
            // Rebuilt each round with the listening socket first, so entries[i] belongs to
            // clients[i - 1]. A client accepted below goes to the end of clients and is first
            // polled in the next round, which keeps that pairing intact.
            std::vector<pollfd> entries{{m_fd, POLLIN, 0}};
            for (const Client &client : clients)
                entries.push_back({client.fd, POLLIN, 0});
            if (::poll(entries.data(), entries.size(), 20) <= 0)
                continue;
            if (entries[0].revents & POLLIN) {
                const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    clients.push_back({fd, {}, false});
            }
            for (std::size_t i = 1; i < entries.size(); ++i) {
                if (entries[i].revents)
                    read_from(clients[i - 1]);
            }
        }
        for (const Client &client : clients)
            ::close(client.fd);
    }

    static void read_from(Client &client)
    {
        char buffer[4096];
        const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got <= 0 || client.begun)
            return; // after BEGIN every byte is swallowed
        // One read may end in mid-line or bring several lines: after "AUTH EXTERNAL 30\r\nNEGO"
        // the first line is answered and "NEGO" waits for its rest.
        client.pending.append(buffer, std::size_t(got));
        for (std::size_t end; !client.begun && (end = client.pending.find("\r\n")) != std::string::npos;) {
            std::string line = client.pending.substr(0, end);
            client.pending.erase(0, end + 2);
            // A D-Bus client sends a single zero byte before its first command; left in place, it
            // would keep AUTH from matching.
            if (!line.empty() && line.front() == '\0')
                line.erase(0, 1);
            if (line.starts_with("AUTH"))
                reply(client.fd, "OK 0123456789abcdef0123456789abcdef\r\n");
            else if (line == "NEGOTIATE_UNIX_FD")
                reply(client.fd, "AGREE_UNIX_FD\r\n");
            else if (line == "BEGIN")
                client.begun = true;
            else
                reply(client.fd, "ERROR\r\n");
        }
    }

    // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and by
    // default end the whole test process.
    static void reply(int fd, const std::string &text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    std::string m_path;
    int m_fd = -1;
    bool m_listening = false;
    // Set by the destroying thread and read by serve(), hence atomic.
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

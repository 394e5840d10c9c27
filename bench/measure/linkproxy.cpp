/*
 * Relays TCP between clients and a server on the same machine, counting the bytes both ways and
 * slowing the replies to a set rate. start() opens the listener and one accepting thread, which
 * gives each connection a relay thread of its own. These threads share the two atomic counters and
 * the stop flag. Their waits in poll() time out, so the destructor can set the flag and join them
 * before it closes the listener.
 */
#include "linkproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::measure {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t CHUNK_BYTES = 16 * 1024;
// An idle thread looks at m_stopping again after about this long.
constexpr int POLL_MS = 50;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send() may take just part of the buffer, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a write to a closed peer into an error return instead of a SIGPIPE that would end the
// process.
bool write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

int connect_upstream(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

LinkProxy::LinkProxy(int upstream_port, LinkShape shape)
    : m_upstream_port(upstream_port)
    , m_shape(shape)
{
}

LinkProxy::~LinkProxy()
{
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    // With the acceptor joined, no relay can be added any more. Holding the lock across the joins
    // cannot deadlock, as relay() does not take it.
    const std::lock_guard lock(m_mutex);
    for (std::thread &relay : m_relays)
        relay.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool LinkProxy::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    // Port 0 lets the kernel pick a free port, which getsockname() reads back for port().
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept_loop(); });
    return true;
}

void LinkProxy::reset_counts()
{
    m_bytes_down = 0;
    m_bytes_up = 0;
}

void LinkProxy::accept_loop()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, POLL_MS) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        m_relays.emplace_back([this, client] { relay(client); });
    }
}

bool LinkProxy::forward_down(int client, const char *data, std::size_t size, Clock::time_point &burst_start,
                             std::uint64_t &burst_bytes)
{
    if (m_shape.bits_per_second > 0) {
        // Each chunk arrives when the link would have finished carrying it.
        burst_bytes += size;
        // Due times count from the start of the burst, so an oversleep is not added to later
        // chunks: at 10 Mbit/s the first 16384 bytes are due after 13.1 ms and the next 16384
        // after 26.2 ms.
        const auto due = burst_start
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(burst_bytes) * 8.0 / m_shape.bits_per_second));
        std::this_thread::sleep_until(due);
    }
    m_bytes_down += size;
    return write_all(client, data, size);
}

void LinkProxy::relay(int client)
{
    const int upstream = connect_upstream(m_upstream_port);
    if (upstream < 0) {
        ::close(client);
        return;
    }
    char buffer[CHUNK_BYTES];
    bool request_pending = true; // the next bytes from the client start a request
    Clock::time_point burst_start = Clock::now();
    std::uint64_t burst_bytes = 0;
    bool open = true;
    while (open && !m_stopping) {
        pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (::poll(fds, 2, POLL_MS) <= 0)
            continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            // A request read in several pieces pays the latency once; bytes from the server arm it
            // again for the next request.
            if (request_pending) {
                std::this_thread::sleep_for(m_shape.latency);
                request_pending = false;
            }
            m_bytes_up += std::uint64_t(got);
            open = write_all(upstream, buffer, std::size_t(got));
            // The rate is counted from the moment the request went up. Left running over a pause
            // between requests, the burst would have due times long past and its bytes would go
            // out uncapped.
            burst_start = Clock::now();
            burst_bytes = 0;
        }
        if (open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(upstream, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            open = forward_down(client, buffer, std::size_t(got), burst_start, burst_bytes);
            request_pending = true;
        }
    }
    ::close(upstream);
    ::close(client);
}

} // namespace vantrel::measure

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 in front of a local server that counts the bytes
// crossing it and can shape them like a slower link: a bandwidth cap on what
// the server sends and a delay added to each request.

namespace vantrel::measure {

struct LinkShape
{
    double bits_per_second = 0.0; // 0: no cap
    std::chrono::milliseconds latency{0};
};

class LinkProxy final
{
public:
    LinkProxy(int upstream_port, LinkShape shape);
    ~LinkProxy();
    LinkProxy(const LinkProxy &) = delete;
    LinkProxy &operator=(const LinkProxy &) = delete;

    bool start();
    int port() const { return m_port; }

    // Bytes as they crossed the sockets: headers, bodies and all.
    std::uint64_t bytes_down() const { return m_bytes_down; }
    std::uint64_t bytes_up() const { return m_bytes_up; }
    void reset_counts();

private:
    void accept_loop();
    void relay(int client);
    bool forward_down(int client, const char *data, std::size_t size,
                      std::chrono::steady_clock::time_point &burst_start, std::uint64_t &burst_bytes);

    const int m_upstream_port;
    const LinkShape m_shape;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
    std::atomic<std::uint64_t> m_bytes_down = 0;
    std::atomic<std::uint64_t> m_bytes_up = 0;
};

} // namespace vantrel::measure

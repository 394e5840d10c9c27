#include "app/sessionbus.h"

#include "core/tuning.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

#ifdef Q_OS_UNIX
using Clock = std::chrono::steady_clock;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// D-Bus escapes the bytes of a value as %XX.
std::optional<std::string> unescape(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (value.size() - i < 3)
            return std::nullopt;
        const int high = hex_digit(value[i + 1]);
        const int low = hex_digit(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

// The user id as D-Bus's EXTERNAL mechanism wants it: its decimal digits, in hex.
std::string user_id_in_hex()
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : std::to_string(::geteuid())) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 0xf];
    }
    return out;
}

// The socket address of "unix:path=..." or "unix:abstract=...", the first
// address of the list; none for anything else.
std::optional<std::pair<sockaddr_un, socklen_t>> unix_socket_of(std::string_view address)
{
    address = address.substr(0, address.find(';'));
    constexpr std::string_view UNIX_PREFIX = "unix:";
    if (!address.starts_with(UNIX_PREFIX))
        return std::nullopt;
    address.remove_prefix(UNIX_PREFIX.size());
    while (!address.empty()) {
        const std::string_view pair = address.substr(0, address.find(','));
        address.remove_prefix(std::min(address.size(), pair.size() + 1));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract")
            continue;
        const std::optional<std::string> name = unescape(pair.substr(equals + 1));
        sockaddr_un socket_address = {};
        socket_address.sun_family = AF_UNIX;
        const bool abstract = key == "abstract";
        // An abstract name starts after a zero byte; a path ends with one.
        if (!name || name->empty() || name->size() + 1 > sizeof(socket_address.sun_path))
            return std::nullopt;
        std::memcpy(socket_address.sun_path + (abstract ? 1 : 0), name->data(), name->size());
        const std::size_t length = offsetof(sockaddr_un, sun_path) + name->size() + 1;
        return std::pair{socket_address, socklen_t(length)};
    }
    return std::nullopt;
}

// Waits for `events` on `fd` until `deadline`; false when they did not come.
bool wait_for(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry = {fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Connects without blocking: a daemon that stopped accepting leaves the
// connection waiting in its full backlog, where a plain connect would hang.
enum class Connected { Yes, Refused, NotInTime };
Connected connect_until(int fd, const sockaddr_un &address, socklen_t length, Clock::time_point deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0)
            return Connected::Yes;
        if (errno == EINPROGRESS)
            return wait_for(fd, POLLOUT, deadline) ? Connected::Yes : Connected::NotInTime;
        if (errno != EAGAIN && errno != EINTR)
            return Connected::Refused;
        if (Clock::now() >= deadline)
            return Connected::NotInTime;
        ::usleep(10'000);
    }
}
#endif

} // namespace

SessionBusState probe_session_bus(const std::string &address, std::chrono::milliseconds wait)
{
#ifdef Q_OS_UNIX
    const auto socket_address = unix_socket_of(address);
    if (!socket_address)
        return SessionBusState::NotChecked;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SessionBusState::NotChecked;
    const Clock::time_point deadline = Clock::now() + wait;
    SessionBusState state = SessionBusState::Silent;
    switch (connect_until(fd, socket_address->first, socket_address->second, deadline)) {
    case Connected::Refused:
        state = SessionBusState::NotChecked;
        break;
    case Connected::NotInTime:
        break;
    case Connected::Yes: {
        // The first words of a D-Bus client: a zero byte, then an
        // authentication request. Any reply, even a refusal, is an answer.
        const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + user_id_in_hex() + "\r\n";
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != ssize_t(hello.size()))
            state = SessionBusState::Answers; // it went away: D-Bus fails fast there
        else if (wait_for(fd, POLLIN, deadline))
            state = SessionBusState::Answers;
        break;
    }
    }
    ::close(fd);
    return state;
#else
    Q_UNUSED(address);
    Q_UNUSED(wait);
    return SessionBusState::NotChecked;
#endif
}

void leave_silent_session_bus()
{
    constexpr const char *VARIABLE = "DBUS_SESSION_BUS_ADDRESS";
    const char *address = std::getenv(VARIABLE);
    if (!address || probe_session_bus(address, SESSION_BUS_ANSWER_WAIT) != SessionBusState::Silent)
        return;
    std::fprintf(stderr,
                 "vantrel: the session bus (%s) does not answer; running without desktop notifications\n",
                 address);
    // An address type D-Bus does not know: every connect fails at once.
    qputenv(VARIABLE, QByteArray("disabled:"));
}

} // namespace vantrel

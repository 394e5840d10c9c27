#include "ui/desktop/sessionbus.h"

#include "platform/platform.h"
#include "core/tuning.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Where to connect for one address.
struct Endpoint
{
    sockaddr_storage address = {};
    socklen_t length = 0;
};

// The value of `key` in the "key=value,..." part of an address; none when absent.
std::optional<std::string> value_of(std::string_view pairs, std::string_view key)
{
    while (!pairs.empty()) {
        const std::string_view pair = pairs.substr(0, pairs.find(','));
        pairs.remove_prefix(std::min(pairs.size(), pair.size() + 1));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == key)
            return unescape(pair.substr(equals + 1));
    }
    return std::nullopt;
}

// "unix:path=..." or "unix:abstract=...".
std::optional<Endpoint> unix_endpoint(std::string_view pairs)
{
    const bool abstract = !value_of(pairs, "path") && value_of(pairs, "abstract");
    const std::optional<std::string> name = value_of(pairs, abstract ? "abstract" : "path");
    Endpoint endpoint;
    auto *socket_address = reinterpret_cast<sockaddr_un *>(&endpoint.address);
    socket_address->sun_family = AF_UNIX;
    // An abstract name starts after a zero byte; a path ends with one.
    if (!name || name->empty() || name->size() + 1 > sizeof(socket_address->sun_path))
        return std::nullopt;
    std::memcpy(socket_address->sun_path + (abstract ? 1 : 0), name->data(), name->size());
    endpoint.length = socklen_t(offsetof(sockaddr_un, sun_path) + name->size() + 1);
    return endpoint;
}

// "tcp:host=...,port=..." on this machine's loopback; a bus elsewhere is the
// network's to time out.
std::optional<Endpoint> loopback_endpoint(std::string_view pairs)
{
    const std::optional<std::string> host = value_of(pairs, "host");
    const std::optional<std::string> port_text = value_of(pairs, "port");
    unsigned port = 0;
    if (!host || !port_text ||
        std::from_chars(port_text->data(), port_text->data() + port_text->size(), port).ec != std::errc() ||
        port == 0 || port > 65535)
        return std::nullopt;
    const bool ipv6 = value_of(pairs, "family") == "ipv6";
    const std::string numeric = *host == "localhost" ? (ipv6 ? "::1" : "127.0.0.1") : *host;
    Endpoint endpoint;
    auto *v4 = reinterpret_cast<sockaddr_in *>(&endpoint.address);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&endpoint.address);
    if (::inet_pton(AF_INET, numeric.c_str(), &v4->sin_addr) == 1 &&
        (ntohl(v4->sin_addr.s_addr) >> 24) == 127) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(std::uint16_t(port));
        endpoint.length = sizeof(sockaddr_in);
        return endpoint;
    }
    if (::inet_pton(AF_INET6, numeric.c_str(), &v6->sin6_addr) == 1 && IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(std::uint16_t(port));
        endpoint.length = sizeof(sockaddr_in6);
        return endpoint;
    }
    return std::nullopt;
}

// The first address of the list, when it is one the probe can greet.
std::optional<Endpoint> endpoint_of(std::string_view address)
{
    address = address.substr(0, address.find(';'));
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view transport = address.substr(0, colon);
    const std::string_view pairs = address.substr(colon + 1);
    if (transport == "unix")
        return unix_endpoint(pairs);
    if (transport == "tcp")
        return loopback_endpoint(pairs);
    return std::nullopt;
}

// D-Bus's escaping of a value: bytes outside a small safe set as %XX.
std::string escape(std::string_view value)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : value) {
        const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          std::string_view("-_/.\\*").find(char(c)) != std::string_view::npos;
        if (safe)
            out += char(c);
        else
            out += {'%', DIGITS[c >> 4], DIGITS[c & 0xf]};
    }
    return out;
}

// The addresses libdbus tries, in order: the variable's, or without it the
// socket that dbus-user-session puts in the runtime folder, when it is there
// and this user's.
QStringList session_bus_addresses(const char *variable, const char *runtime_dir)
{
    if (variable)
        return QString::fromLocal8Bit(variable).split(u';', Qt::SkipEmptyParts);
    if (!runtime_dir || !*runtime_dir)
        return {};
    const std::string path = std::string(runtime_dir) + "/bus";
    struct stat entry = {};
    if (::stat(path.c_str(), &entry) != 0 || !S_ISSOCK(entry.st_mode) || entry.st_uid != ::getuid())
        return {};
    return {QString::fromLocal8Bit(("unix:path=" + escape(path)).c_str())};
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
Connected connect_until(int fd, const Endpoint &endpoint, Clock::time_point deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&endpoint.address), endpoint.length) == 0)
            return Connected::Yes;
        if (errno == EINPROGRESS) {
            if (!wait_for(fd, POLLOUT, deadline))
                return Connected::NotInTime;
            int error = 0;
            socklen_t size = sizeof error;
            const bool failed = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0;
            return failed ? Connected::Refused : Connected::Yes;
        }
        if (errno != EAGAIN && errno != EINTR)
            return Connected::Refused;
        if (Clock::now() >= deadline)
            return Connected::NotInTime;
        ::usleep(10'000);
    }
}

bool send_all(int fd, const std::string &bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// A little-endian D-Bus message calling org.freedesktop.DBus.Hello, the
// first call of every client; the bus answers it with the client's name.
std::string hello_message()
{
    std::string message;
    const auto align = [&](std::size_t to) { message.resize((message.size() + to - 1) / to * to, '\0'); };
    const auto put_u32 = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            message += char((value >> shift) & 0xff);
    };
    const auto put_field = [&](char code, char type, std::string_view text) {
        align(8); // each header field is a struct
        message += code;
        message += {'\1', type, '\0'}; // the variant's signature
        align(4);
        put_u32(std::uint32_t(text.size()));
        message += text;
        message += '\0';
    };
    message += {'l', '\1', '\0', '\1'}; // little endian, a method call, no flags, version 1
    put_u32(0);                         // no body
    put_u32(1);                         // serial
    const std::size_t fields_length_at = message.size();
    put_u32(0);
    const std::size_t fields_start = message.size();
    put_field('\1', 'o', "/org/freedesktop/DBus");
    put_field('\2', 's', "org.freedesktop.DBus");
    put_field('\3', 's', "Hello");
    put_field('\6', 's', "org.freedesktop.DBus");
    const auto fields_length = std::uint32_t(message.size() - fields_start);
    for (int i = 0; i < 4; ++i)
        message[fields_length_at + std::size_t(i)] = char((fields_length >> (8 * i)) & 0xff);
    align(8);
    return message;
}

// Reads the bus's reply to the authentication request, one line, until
// `deadline`; none when it did not come whole in time.
enum class AuthReply { Ok, Other, NotInTime };
AuthReply read_auth_reply(int fd, Clock::time_point deadline)
{
    constexpr std::size_t LONGEST_LINE = 512;
    std::string line;
    while (line.find("\r\n") == std::string::npos) {
        if (line.size() > LONGEST_LINE || !wait_for(fd, POLLIN, deadline))
            return line.size() > LONGEST_LINE ? AuthReply::Other : AuthReply::NotInTime;
        char buffer[256];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return AuthReply::Other; // closed: D-Bus fails fast there
        line.append(buffer, std::size_t(got));
    }
    return line.starts_with("OK ") ? AuthReply::Ok : AuthReply::Other;
}

// Talks to the bus as a D-Bus client does up to its first call: a zero byte
// and an authentication request, then, once accepted, BEGIN and Hello. A
// daemon frozen after the handshake holds Qt's connect as surely as one that
// never speaks, so only a reply to Hello, a refusal or a closed connection
// within `deadline` is an answer.
SessionBusState greet(int fd, Clock::time_point deadline)
{
    const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + user_id_in_hex() + "\r\n";
    if (!send_all(fd, auth))
        return SessionBusState::Answers; // it went away: D-Bus fails fast there
    switch (read_auth_reply(fd, deadline)) {
    case AuthReply::NotInTime:
        return SessionBusState::Silent;
    case AuthReply::Other:
        return SessionBusState::Answers;
    case AuthReply::Ok:
        break;
    }
    if (!send_all(fd, "BEGIN\r\n" + hello_message()))
        return SessionBusState::Answers;
    return wait_for(fd, POLLIN, deadline) ? SessionBusState::Answers : SessionBusState::Silent;
}
#endif

} // namespace

SessionBusState probe_session_bus(const std::string &address, std::chrono::milliseconds wait)
{
#ifdef Q_OS_UNIX
    const std::optional<Endpoint> endpoint = endpoint_of(address);
    if (!endpoint)
        return SessionBusState::NotChecked;
    const int fd = ::socket(endpoint->address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SessionBusState::NotChecked;
    const Clock::time_point deadline = Clock::now() + wait;
    SessionBusState state = SessionBusState::Silent;
    switch (connect_until(fd, *endpoint, deadline)) {
    case Connected::Refused:
        state = SessionBusState::NotChecked;
        break;
    case Connected::NotInTime:
        break;
    case Connected::Yes:
        state = greet(fd, deadline);
        break;
    }
    ::close(fd);
    return state;
#else
    Q_UNUSED(address);
    Q_UNUSED(wait);
    return SessionBusState::NotChecked;
#endif
}

QStringList leave_silent_session_bus()
{
#ifdef Q_OS_UNIX
    constexpr const char *VARIABLE = "DBUS_SESSION_BUS_ADDRESS";
    const QStringList addresses =
        session_bus_addresses(std::getenv(VARIABLE), std::getenv("XDG_RUNTIME_DIR"));
    QStringList kept = addresses;
    for (const QString &address : addresses) {
        const SessionBusState state = probe_session_bus(address.toStdString(), SESSION_BUS_ANSWER_WAIT);
        if (state == SessionBusState::Answers)
            break; // D-Bus stays with this one and never reaches the rest
        if (state != SessionBusState::Silent)
            continue;
        std::fprintf(stderr, "vantrel: the session bus (%s) does not answer; left out for now\n",
                     qPrintable(address));
        kept.removeOne(address);
    }
    if (kept.size() != addresses.size()) {
        // An address type D-Bus does not know, when none is left: every connect fails at once.
        const QByteArray value = kept.isEmpty() ? QByteArray("disabled:") : kept.join(u';').toLocal8Bit();
        platform::set_environment_for_this_run(VARIABLE, value.constData());
    }
    return addresses;
#else
    return {};
#endif
}

} // namespace vantrel

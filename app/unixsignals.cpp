/*
 * Signals cross from handler context to the event loop over a socket pair: the handler writes a
 * byte, the notifier wakes on the other end, and on_readable() emits quit_requested().
 */
#include "app/unixsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vantrel {

#ifdef Q_OS_UNIX
namespace {

// The handler writes to [0] and the notifier watches [1]; they are global because a signal handler
// receives no object pointer.
int g_signal_fds[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the socket pair.
void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signal_fds[0], &byte, 1);
}

} // namespace
#endif

UnixSignalWatcher::UnixSignalWatcher(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::on_readable);

    // Handlers go in last, so a signal finds the pair already open.
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a logout quits as a kill does, lock released.
    sigaction(SIGHUP, &action, nullptr);
#endif
}

UnixSignalWatcher::~UnixSignalWatcher()
{
#ifdef Q_OS_UNIX
    if (m_notifier) {
        // Default actions return before the descriptors close, so a late signal cannot write to a
        // closed or reused one.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        ::close(g_signal_fds[0]);
        ::close(g_signal_fds[1]);
        g_signal_fds[0] = g_signal_fds[1] = -1;
    }
#endif
}

void UnixSignalWatcher::on_readable()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    // Takes one byte per wake-up; a second signal's byte wakes the notifier again.
    [[maybe_unused]] const auto got = ::read(g_signal_fds[1], &byte, 1);
#endif
    Q_EMIT quit_requested();
}

} // namespace vantrel

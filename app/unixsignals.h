#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantrel {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal delivered on the event loop, so a
// terminal Ctrl+C or a session logout runs the normal quit sequence. Does
// nothing on systems without POSIX signals.
class UnixSignalWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnixSignalWatcher)

public:
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void quit_requested();

private:
    void on_readable();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vantrel

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace vantrel {

class BackgroundFetch;

// A session bus may answer later than the start did (a bus still starting at
// login, a daemon that was busy): while the notifier has no bus, a
// notification that is due tries the start's addresses again, off the GUI
// thread, and connects to the first that answers the greeting.
class SessionBusRetry final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionBusRetry)

public:
    // `addresses`: what leave_silent_session_bus() found at start.
    explicit SessionBusRetry(QStringList addresses, QObject *parent = nullptr);

    // Starts a try unless one runs; false when there is nothing to try.
    bool start();

Q_SIGNALS:
    // A try ended; `bus` is connected when an address answered.
    void finished(const QDBusConnection &bus);

private:
    QStringList m_addresses;
    BackgroundFetch *m_try = nullptr;
    int m_tries = 0;
};

} // namespace vantrel

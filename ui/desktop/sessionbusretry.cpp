#include "ui/desktop/sessionbusretry.h"

#include "ui/desktop/sessionbus.h"
#include "core/tuning.h"
#include "feeds/backgroundfetch.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// On the worker thread: greets each address and connects, as `name`, to the
// first that answers, so that Qt's connect, which has no time limit, never
// meets a silent bus. The name, or none.
QString connect_to_first_answering(const QStringList &addresses, const QString &name)
{
    for (const QString &address : addresses) {
        if (probe_session_bus(address.toStdString(), SESSION_BUS_ANSWER_WAIT) != SessionBusState::Answers)
            continue;
        if (QDBusConnection::connectToBus(address, name).isConnected())
            return name;
        QDBusConnection::disconnectFromBus(name);
    }
    return {};
}

} // namespace

SessionBusRetry::SessionBusRetry(QStringList addresses, QObject *parent)
    : QObject(parent)
    , m_addresses(std::move(addresses))
    , m_try(new BackgroundFetch(this))
{
}

bool SessionBusRetry::start()
{
    if (m_addresses.isEmpty())
        return false;
    if (m_try->is_running())
        return true;
    // A name of its own per try: Qt hands back an existing connection of the same name.
    const QString name = u"vantrel-session-bus-%1"_s.arg(++m_tries);
    m_try->start<QString>(
        [addresses = m_addresses, name](HttpCancel &) { return connect_to_first_answering(addresses, name); },
        [this](const QString &connected) { Q_EMIT finished(QDBusConnection(connected)); });
    return true;
}

} // namespace vantrel

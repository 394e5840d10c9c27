/*
 * Puts the watcher object on a bus, collects the items that programs announce to it, and asks the
 * first of them for its tooltip with a blocking D-Bus call. register_on() has to come first,
 * because the tooltip call goes out on the connection it stores.
 */
#include "statusnotifierwatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString WATCHER = u"org.kde.StatusNotifierWatcher"_s;
const QString WATCHER_PATH = u"/StatusNotifierWatcher"_s;
const QString ITEM_INTERFACE = u"org.kde.StatusNotifierItem"_s;
const QString ITEM_PATH = u"/StatusNotifierItem"_s;

} // namespace

bool StatusNotifierWatcher::register_on(QDBusConnection bus)
{
    m_bus = bus;
    // The object is exported before the name is claimed, so a client that sees the name appear
    // finds the object already answering.
    return bus.registerObject(WATCHER_PATH, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportAllSignals) &&
           bus.registerService(WATCHER);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // The protocol lets an item give its service name or only its path.
    const QString item = service.startsWith(u'/') ? message().service() + service : service + ITEM_PATH;
    // A path "/a" sent by ":1.5" is stored as ":1.5/a"; a name "x.y" becomes
    // "x.y/StatusNotifierItem".
    m_items << item;
    Q_EMIT StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    Q_EMIT StatusNotifierHostRegistered();
}

std::optional<QString> StatusNotifierWatcher::first_item_tooltip() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    const QString &item = m_items.front();
    // A bus name holds no slash, so the first one ends the service name; the path keeps it as its
    // leading character.
    const qsizetype slash = item.indexOf(u'/');
    QDBusMessage get = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash),
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << ITEM_INTERFACE << u"ToolTip"_s;
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // (s a(iiay) s s): icon name, icon pixmaps, title, text.
    const QDBusArgument tooltip =
        reply.arguments().front().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString icon_name;
    QString title;
    QString text;
    tooltip.beginStructure();
    tooltip >> icon_name;
    tooltip.beginArray();
    // The pixmaps are not wanted, but the argument can only be read in order, so they must be
    // stepped over to reach the title.
    while (!tooltip.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        tooltip.beginStructure();
        tooltip >> width >> height >> pixels;
        tooltip.endStructure();
    }
    tooltip.endArray();
    tooltip >> title >> text;
    tooltip.endStructure();
    // With one part empty the sum is the other part, without a stray line break.
    if (title.isEmpty() || text.isEmpty())
        return title + text;
    return title + u'\n' + text;
}

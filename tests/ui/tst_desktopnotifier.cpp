// The desktop notifications over a real D-Bus session bus of the test's own,
// with a notification service in the test that records every call.

#include "ui/desktopnotifier.h"

#include "tests/support/privatebus.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The body is the same for each note, so the tests tell calls apart by summary and urgency. `key`
// stands for the flare: a second note with the same key is an update of the first.
FlareNotification note(int key, const QString &summary, bool critical = false)
{
    return {key, summary, u"Flux: 1.000e-05 W/m\u00b2\nPhase: QUIET"_s, critical};
}

} // namespace

class TestDesktopNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void one_notification_per_flare_replaced_in_place();
    void an_update_before_the_first_answer_replaces_it();
    void a_click_or_show_graph_asks_for_the_graph();
    void a_closed_notification_is_not_replaced();
    void without_a_service_the_fallback_tells();
    void without_a_bus_the_fallback_tells_at_once();

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<RecordingNotificationService> m_service;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QList<FlareNotification> m_fallen_back;
    // Part of the connection names, such as service-3 and client-3: init() opens the pair and
    // cleanup() closes it by the same names, and no test reuses an earlier one.
    int m_round = 0;
};

void TestDesktopNotifier::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->is_running(), "dbus-daemon (Debian package dbus) did not start");
}

void TestDesktopNotifier::init()
{
    // Fresh connections each test: nothing carries over.
    ++m_round;
    // Service and notifier get a connection each, so calls and signals travel through the daemon
    // as they would between two processes.
    m_service = std::make_unique<RecordingNotificationService>();
    QVERIFY(m_service->register_on(m_bus->connect(u"service-%1"_s.arg(m_round))));
    m_notifier = std::make_unique<DesktopNotifier>(m_bus->connect(u"client-%1"_s.arg(m_round)));
    m_fallen_back.clear();
    m_notifier->set_fallback([this](const FlareNotification &fallen) { m_fallen_back.append(fallen); });
}

void TestDesktopNotifier::cleanup()
{
    // The notifier goes first, while its connection and the service still exist; the named
    // connections are closed last, once nothing here uses them.
    m_notifier.reset();
    m_service->unregister();
    m_service.reset();
    QDBusConnection::disconnectFromBus(u"service-%1"_s.arg(m_round));
    QDBusConnection::disconnectFromBus(u"client-%1"_s.arg(m_round));
}

void TestDesktopNotifier::one_notification_per_flare_replaced_in_place()
{
    m_notifier->notify(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 1);
    // A copy, because later calls append to the list and could move its elements under a
    // reference.
    const NotifyCall first = m_service->calls[0];
    QCOMPARE(first.app_name, u"Vantrel"_s);
    // In the desktop notification protocol an id of 0 asks for a new notification; any other id
    // names the one to replace.
    QCOMPARE(first.replaces_id, 0u);
    QCOMPARE(first.app_icon, u"org.vantrel.Vantrel"_s);
    QCOMPARE(first.summary, u"M1.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(first.body, u"Flux: 1.000e-05 W/m\u00b2\nPhase: QUIET"_s);
    // Actions are a flat list of id and label pairs; `default` is the id sent for a click on the
    // notification itself.
    QCOMPARE(first.actions, QStringList({u"default"_s, u"Show graph"_s, u"show-graph"_s, u"Show graph"_s}));
    // The protocol wants urgency as a byte, so the stored type is checked as well as the value.
    QCOMPARE(first.hints.value(u"urgency"_s).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(first.urgency(), 1);
    QCOMPARE(first.hints.value(u"desktop-entry"_s).toString(), u"org.vantrel.Vantrel"_s);
    QCOMPARE(first.expire_timeout, -1);
    // The id is known only once the service's answer is back. Waiting for it makes the next update
    // a plain replacement; an update sent earlier is the case of the next test.
    QTRY_COMPARE(m_notifier->service_id(1), first.id);

    m_notifier->notify(note(1, u"X1.2 flare - R3 Strong radio blackout"_s, true));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[1].replaces_id, first.id);
    QCOMPARE(m_service->calls[1].urgency(), 2);

    m_notifier->notify(note(2, u"M2.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 3);
    QCOMPARE(m_service->calls[2].replaces_id, 0u);
    QVERIFY(m_service->calls[2].id != first.id);
    QVERIFY(m_fallen_back.isEmpty());
}

void TestDesktopNotifier::an_update_before_the_first_answer_replaces_it()
{
    // Three in a row, faster than the bus answers: the first, then the
    // newest in its place; the one in between is outdated before it is sent.
    m_notifier->notify(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    m_notifier->notify(note(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    m_notifier->notify(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[0].summary, u"M1.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(m_service->calls[1].summary, u"X1.0 flare - R3 Strong radio blackout"_s);
    QCOMPARE(m_service->calls[1].replaces_id, m_service->calls[0].id);
    // The size is already 2 here, so polling would pass at once; only a pause gives a third call
    // time to show up.
    QTest::qWait(100);
    QCOMPARE(m_service->calls.size(), 2);
}

void TestDesktopNotifier::a_click_or_show_graph_asks_for_the_graph()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_notifier->notify(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);

    Q_EMIT m_service->ActionInvoked(id, u"default"_s);
    QTRY_COMPARE(asked.size(), 1);
    Q_EMIT m_service->ActionInvoked(id, u"show-graph"_s);
    QTRY_COMPARE(asked.size(), 2);
    // Another application's notification, and an action this one never offered.
    Q_EMIT m_service->ActionInvoked(id + 100, u"default"_s);
    Q_EMIT m_service->ActionInvoked(id, u"reply"_s);
    QTest::qWait(200);
    QCOMPARE(asked.size(), 2);
}

void TestDesktopNotifier::a_closed_notification_is_not_replaced()
{
    m_notifier->notify(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    // Reason 2 means dismissed by the user. The signal crosses the bus, so the next notify() has
    // to wait until the id is back to 0, or it could still name the closed notification.
    Q_EMIT m_service->NotificationClosed(m_notifier->service_id(1), 2);
    QTRY_COMPARE(m_notifier->service_id(1), 0u);
    m_notifier->notify(note(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[1].replaces_id, 0u);
}

void TestDesktopNotifier::without_a_service_the_fallback_tells()
{
    // init() has put the service on the bus. With it gone, the failure is learned only from the
    // bus, so the fallback is polled for.
    m_service->unregister();
    const FlareNotification flare = note(1, u"M1.0 flare - R1 Minor radio blackout"_s);
    m_notifier->notify(flare);
    QTRY_COMPARE(m_fallen_back.size(), 1);
    QCOMPARE(m_fallen_back[0], flare);
    QVERIFY(m_service->calls.isEmpty());
}

void TestDesktopNotifier::without_a_bus_the_fallback_tells_at_once()
{
    // A name under which no connection was opened gives an unconnected QDBusConnection.
    DesktopNotifier unconnected(QDBusConnection(u"no such bus"_s));
    QList<FlareNotification> told;
    unconnected.set_fallback([&told](const FlareNotification &fallen) { told.append(fallen); });
    unconnected.notify(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    // No polling: the fallback has to run inside notify() itself, before it returns.
    QCOMPARE(told.size(), 1);
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"

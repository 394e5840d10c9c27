// The desktop notifications over a real D-Bus session bus of the test's own,
// with a notification service in the test that records every call.

#include "ui/desktop/desktopnotifier.h"
#include "ui/tray/trayballoon.h"

#include "tests/support/privatebus.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

FlareNotification note(int key, const QString &summary, bool critical = false)
{
    return {key, summary, u"Flux: 1.000e-05 W/m\u00b2\nPhase: QUIET"_s, critical};
}

FlareNotification update(int key, const QString &summary, bool critical = false)
{
    FlareNotification changed = note(key, summary, critical);
    changed.action = NotificationAction::update;
    return changed;
}

FlareNotification ended(int key, const QString &summary = u"X2.3 flare ended - peak 01:14 UTC, R3"_s)
{
    FlareNotification end = note(key, summary);
    end.action = NotificationAction::ended;
    return end;
}

// Waits until the notifier and the service have each heard all that the
// other sent so far: two notifications of keys of their own, the second sent
// once the first is answered. A signal the service sent before an answer is
// heard before it; a call the notifier made before a call is received before
// it. Both are calls the service records.
bool settle(DesktopNotifier &notifier, int key)
{
    for (const int marker : {key, key + 1}) {
        notifier.apply(note(marker, u"C1.0 flare - no radio blackout"_s));
        if (!QTest::qWaitFor([&] { return notifier.service_id(marker) != 0; }))
            return false;
    }
    return true;
}

// A signal of the notification interface, sent on `bus` as if its sender had sent it.
void emit_signal(QDBusConnection bus, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                     u"org.freedesktop.Notifications"_s, name);
    signal.setArguments(arguments);
    QVERIFY(bus.send(signal));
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
    void a_closed_notification_is_forgotten_and_not_raised_again();
    void a_replaced_id_is_forgotten();
    void another_program_on_the_bus_is_not_the_service();
    void a_new_service_counts_again_and_old_ids_mean_nothing();
    void a_closed_notification_silences_only_when_the_user_closed_it_data();
    void a_closed_notification_silences_only_when_the_user_closed_it();
    void the_flare_s_end_replaces_its_notification();
    void the_flare_s_end_after_an_expiry_is_a_new_notification();
    void a_new_flare_closes_the_one_still_shown();
    void quit_closes_every_notification_without_waiting_on_the_bus();
    void quit_with_a_frozen_bus_takes_no_longer();
    void without_a_service_one_balloon_a_minute();
    void without_a_service_the_fallback_tells();
    void without_a_bus_the_fallback_tells_at_once();

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<RecordingNotificationService> m_service;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QList<FlareNotification> m_fallen_back;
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
    m_service = std::make_unique<RecordingNotificationService>();
    QVERIFY(m_service->register_on(m_bus->connect(u"service-%1"_s.arg(m_round))));
    m_notifier = std::make_unique<DesktopNotifier>(m_bus->connect(u"client-%1"_s.arg(m_round)));
    m_fallen_back.clear();
    m_notifier->set_fallback([this](const FlareNotification &fallen) { m_fallen_back.append(fallen); });
}

void TestDesktopNotifier::cleanup()
{
    m_notifier.reset();
    m_service->unregister();
    m_service.reset();
    QDBusConnection::disconnectFromBus(u"service-%1"_s.arg(m_round));
    QDBusConnection::disconnectFromBus(u"client-%1"_s.arg(m_round));
}

void TestDesktopNotifier::one_notification_per_flare_replaced_in_place()
{
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 1);
    const NotifyCall first = m_service->calls[0];
    QCOMPARE(first.app_name, u"Vantrel"_s);
    QCOMPARE(first.replaces_id, 0u);
    QCOMPARE(first.app_icon, u"org.vantrel.Vantrel"_s);
    QCOMPARE(first.summary, u"M1.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(first.body, u"Flux: 1.000e-05 W/m\u00b2\nPhase: QUIET"_s);
    QCOMPARE(first.actions, QStringList({u"default"_s, u"Show graph"_s, u"show-graph"_s, u"Show graph"_s}));
    QCOMPARE(first.hints.value(u"urgency"_s).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(first.urgency(), 1);
    QCOMPARE(first.hints.value(u"desktop-entry"_s).toString(), u"org.vantrel.Vantrel"_s);
    QCOMPARE(first.expire_timeout, -1);
    QTRY_COMPARE(m_notifier->service_id(1), first.id);

    m_notifier->apply(note(1, u"X1.2 flare - R3 Strong radio blackout"_s, true));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[1].replaces_id, first.id);
    QCOMPARE(m_service->calls[1].urgency(), 2);

    m_notifier->apply(note(2, u"M2.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 3);
    QCOMPARE(m_service->calls[2].replaces_id, 0u);
    QVERIFY(m_service->calls[2].id != first.id);
    QVERIFY(m_fallen_back.isEmpty());
}

void TestDesktopNotifier::an_update_before_the_first_answer_replaces_it()
{
    // Three in a row, faster than the bus answers: the first, then the
    // newest in its place; the one in between is outdated before it is sent.
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    m_notifier->apply(note(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    m_notifier->apply(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[0].summary, u"M1.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(m_service->calls[1].summary, u"X1.0 flare - R3 Strong radio blackout"_s);
    QCOMPARE(m_service->calls[1].replaces_id, m_service->calls[0].id);
    // Nothing of key 1 follows: after them come the round trip's two.
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(m_service->calls.size(), 4);
}

void TestDesktopNotifier::a_click_or_show_graph_asks_for_the_graph()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);

    Q_EMIT m_service->ActionInvoked(id, u"default"_s);
    QTRY_COMPARE(asked.size(), 1);
    Q_EMIT m_service->ActionInvoked(id, u"show-graph"_s);
    QTRY_COMPARE(asked.size(), 2);
    // Another application's notification, and an action this one never offered.
    Q_EMIT m_service->ActionInvoked(id + 100, u"default"_s);
    Q_EMIT m_service->ActionInvoked(id, u"reply"_s);
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(asked.size(), 2);
}

void TestDesktopNotifier::a_closed_notification_is_forgotten_and_not_raised_again()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);
    Q_EMIT m_service->NotificationClosed(id, 2); // dismissed by the user
    QTRY_COMPARE(m_notifier->service_id(1), 0u);

    // The flare climbs: its notification stays closed. A click the service
    // reports for that id is no longer ours.
    m_notifier->apply(update(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    Q_EMIT m_service->ActionInvoked(id, u"default"_s);
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(m_service->calls.size(), 3); // the first and the round trip's
    QCOMPARE(asked.size(), 0);

    // A new flare is a new notification.
    m_notifier->apply(note(2, u"M2.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 4);
    QCOMPARE(m_service->calls[3].replaces_id, 0u);
    QVERIFY(m_fallen_back.isEmpty());
}

void TestDesktopNotifier::a_replaced_id_is_forgotten()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_service->new_id_on_replace = true;
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint first = m_notifier->service_id(1);
    m_notifier->apply(update(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != first);
    QCOMPARE(m_service->calls[1].replaces_id, first);

    Q_EMIT m_service->ActionInvoked(first, u"default"_s);
    Q_EMIT m_service->ActionInvoked(m_notifier->service_id(1), u"default"_s);
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(asked.size(), 1);
}

void TestDesktopNotifier::another_program_on_the_bus_is_not_the_service()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);

    // The same signals with our id, from a program that does not own the name.
    const QDBusConnection other = m_bus->connect(u"other-%1"_s.arg(m_round));
    emit_signal(other, u"ActionInvoked"_s, {id, u"default"_s});
    emit_signal(other, u"NotificationClosed"_s, {id, 2u});
    // Once the bus answers that program, its signals are on their way to the
    // notifier, ahead of all that the service sends from now on.
    QVERIFY(other
                .call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                     u"org.freedesktop.DBus"_s, u"GetId"_s))
                .type() == QDBusMessage::ReplyMessage);
    // The service's own click, after them on the bus, is heard.
    Q_EMIT m_service->ActionInvoked(id, u"show-graph"_s);
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m_notifier->service_id(1), id);
    m_notifier->apply(update(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    QTRY_COMPARE(m_service->calls.size(), 4);
    QCOMPARE(m_service->calls[3].replaces_id, id);
    QDBusConnection::disconnectFromBus(u"other-%1"_s.arg(m_round));
}

void TestDesktopNotifier::a_new_service_counts_again_and_old_ids_mean_nothing()
{
    QSignalSpy asked(m_notifier.get(), &DesktopNotifier::show_graph_requested);
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint old_id = m_notifier->service_id(1);

    // The service restarts under a new unique name and counts from 1 again;
    // its first notification is another program's.
    m_service->unregister();
    RecordingNotificationService restarted;
    const QDBusConnection restarted_bus = m_bus->connect(u"restarted-%1"_s.arg(m_round));
    const auto release = qScopeGuard([&restarted, this] {
        restarted.unregister();
        QDBusConnection::disconnectFromBus(u"restarted-%1"_s.arg(m_round));
    });
    QVERIFY(restarted.register_on(restarted_bus));
    QCOMPARE(restarted.Notify(u"Other"_s, 0, {}, u"Mail"_s, {}, {}, {}, -1), old_id);
    QTRY_COMPARE(m_notifier->service_owner(), restarted_bus.baseService());
    QCOMPARE(m_notifier->service_id(1), 0u);

    // Its signals for that id are the other program's; the old service's are no one's.
    Q_EMIT restarted.ActionInvoked(old_id, u"default"_s);
    Q_EMIT restarted.NotificationClosed(old_id, 2);
    emit_signal(QDBusConnection(u"service-%1"_s.arg(m_round)), u"ActionInvoked"_s, {old_id, u"default"_s});
    // Our flare's update does not replace the other program's notification.
    m_notifier->apply(update(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    // A new flare is told to the new service, and its click is heard.
    m_notifier->apply(note(2, u"M2.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(restarted.calls.size(), 2);
    QCOMPARE(restarted.calls[1].summary, u"M2.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(restarted.calls[1].replaces_id, 0u);
    QTRY_COMPARE(m_notifier->service_id(2), restarted.calls[1].id);
    Q_EMIT restarted.ActionInvoked(restarted.calls[1].id, u"default"_s);
    QVERIFY(settle(*m_notifier, 90));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m_service->calls.size(), 1);
}

void TestDesktopNotifier::a_closed_notification_silences_only_when_the_user_closed_it_data()
{
    QTest::addColumn<uint>("reason");
    QTest::addColumn<bool>("raised_again");
    QTest::newRow("expired") << 1u << true;
    QTest::newRow("dismissed by the user") << 2u << false;
    QTest::newRow("closed by a call") << 3u << true;
}

void TestDesktopNotifier::a_closed_notification_silences_only_when_the_user_closed_it()
{
    QFETCH(uint, reason);
    QFETCH(bool, raised_again);
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    Q_EMIT m_service->NotificationClosed(m_notifier->service_id(1), reason);
    QTRY_COMPARE(m_notifier->service_id(1), 0u);

    // The flare climbs to X, then ends.
    m_notifier->apply(update(1, u"X2.4 flare - R3 Strong radio blackout"_s, true));
    m_notifier->apply(ended(1, u"X2.4 flare ended - peak 01:14 UTC, R3"_s));
    if (!raised_again) {
        QVERIFY(settle(*m_notifier, 90));
        QCOMPARE(m_service->calls.size(), 3); // the first and the round trip's
        return;
    }
    // A new notification, as the old one is gone, and the ending in its place.
    QTRY_COMPARE(m_service->calls.size(), 3);
    QCOMPARE(m_service->calls[1].summary, u"X2.4 flare - R3 Strong radio blackout"_s);
    QCOMPARE(m_service->calls[1].replaces_id, 0u);
    QCOMPARE(m_service->calls[1].urgency(), 2);
    QCOMPARE(m_service->calls[2].summary, u"X2.4 flare ended - peak 01:14 UTC, R3"_s);
    QCOMPARE(m_service->calls[2].replaces_id, m_service->calls[1].id);
    QVERIFY(m_service->closed.isEmpty());
}

void TestDesktopNotifier::the_flare_s_end_replaces_its_notification()
{
    m_notifier->apply(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);
    m_notifier->apply(ended(1));
    QTRY_COMPARE(m_service->calls.size(), 2);
    const NotifyCall end = m_service->calls[1];
    QCOMPARE(end.summary, u"X2.3 flare ended - peak 01:14 UTC, R3"_s);
    QCOMPARE(end.replaces_id, id);
    QCOMPARE(end.urgency(), 1);
    QCOMPARE(end.expire_timeout, -1);

    // A flare that ends before the service has answered its first call.
    m_notifier->apply(note(2, u"M1.0 flare - R1 Minor radio blackout"_s));
    m_notifier->apply(ended(2, u"M1.0 flare ended - peak 03:02 UTC, R1"_s));
    QTRY_COMPARE(m_service->calls.size(), 4);
    QCOMPARE(m_service->calls[3].replaces_id, m_service->calls[2].id);

    // The endings outlive the program; nothing is taken away. A call on the
    // same connection after the quit reaches the service after any close.
    m_notifier->close_all();
    m_notifier.reset();
    QDBusMessage after = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                        u"/org/freedesktop/Notifications"_s,
                                                        u"org.freedesktop.Notifications"_s, u"Notify"_s);
    after.setArguments({u"Other"_s, 0u, QString(), u"Mail"_s, QString(), QStringList(), QVariantMap(), -1});
    QVERIFY(QDBusConnection(u"client-%1"_s.arg(m_round)).send(after));
    QTRY_COMPARE(m_service->calls.size(), 5);
    QDBusConnection::disconnectFromBus(u"client-%1"_s.arg(m_round));
    QVERIFY(m_service->closed.isEmpty());
}

void TestDesktopNotifier::the_flare_s_end_after_an_expiry_is_a_new_notification()
{
    // A flare told at its start, expired, then ended without an update.
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    Q_EMIT m_service->NotificationClosed(m_notifier->service_id(1), 1u);
    QTRY_COMPARE(m_notifier->service_id(1), 0u);
    m_notifier->apply(ended(1, u"M1.0 flare ended - peak 00:58 UTC, R1"_s));
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->calls[1].replaces_id, 0u);
    QCOMPARE(m_service->calls[1].summary, u"M1.0 flare ended - peak 00:58 UTC, R1"_s);
}

void TestDesktopNotifier::a_new_flare_closes_the_one_still_shown()
{
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint first = m_notifier->service_id(1);
    FlareNotification next = note(2, u"M3.9 flare - R1 Minor radio blackout"_s);
    next.closes = 1;
    m_notifier->apply(next);
    QTRY_COMPARE(m_service->calls.size(), 2);
    QCOMPARE(m_service->closed, QList<uint>{first});
    QCOMPARE(m_service->calls[1].replaces_id, 0u);
}

void TestDesktopNotifier::quit_closes_every_notification_without_waiting_on_the_bus()
{
    m_notifier->apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    m_notifier->apply(note(2, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_VERIFY(m_notifier->service_id(1) != 0 && m_notifier->service_id(2) != 0);
    const QList<uint> shown = {m_notifier->service_id(1), m_notifier->service_id(2)};

    // The service runs on this thread: it cannot answer while the quit
    // waits, as a frozen one would not.
    QElapsedTimer quitting;
    quitting.start();
    m_notifier->close_all();
    QVERIFY2(quitting.elapsed() < 100, qPrintable(QString::number(quitting.elapsed())));
    // The program ends at once: its connection goes with it.
    m_notifier.reset();
    QDBusConnection::disconnectFromBus(u"client-%1"_s.arg(m_round));
    QTRY_COMPARE(m_service->closed.size(), 2);
    QCOMPARE(QSet<uint>(m_service->closed.begin(), m_service->closed.end()),
             QSet<uint>(shown.begin(), shown.end()));
}

void TestDesktopNotifier::quit_with_a_frozen_bus_takes_no_longer()
{
    m_notifier->apply(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_VERIFY(m_notifier->service_id(1) != 0);
    const uint id = m_notifier->service_id(1);

    // The bus daemon stops answering anyone, as a frozen one does.
    QCOMPARE(::kill(pid_t(m_bus->pid()), SIGSTOP), 0);
    const auto thaw = qScopeGuard([this] { ::kill(pid_t(m_bus->pid()), SIGCONT); });
    QElapsedTimer quitting;
    quitting.start();
    m_notifier->close_all();
    const qint64 took = quitting.elapsed();
    ::kill(pid_t(m_bus->pid()), SIGCONT);
    QVERIFY2(took < 100, qPrintable(QString::number(took)));
    // The call was out on the socket: the daemon delivers it once it runs again.
    QTRY_COMPARE(m_service->closed, QList<uint>{id});
}

void TestDesktopNotifier::without_a_service_one_balloon_a_minute()
{
    // Updates of the flare within the minute are not balloons of their own.
    m_service->unregister();
    std::chrono::steady_clock::time_point now{};
    const QString connection = u"paced-%1"_s.arg(m_round);
    auto disconnect = qScopeGuard([&connection] { QDBusConnection::disconnectFromBus(connection); });
    DesktopNotifier paced(m_bus->connect(connection), nullptr, [&now] { return now; });
    QList<FlareNotification> told;
    paced.set_fallback([&told](const FlareNotification &fallen) { told.append(fallen); });
    paced.apply(note(1, u"M1.0 flare - R1 Minor radio blackout"_s));
    QTRY_COMPARE(told.size(), 1);
    paced.apply(update(1, u"M5.0 flare - R2 Moderate radio blackout"_s));
    paced.apply(update(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    // A minute on, the next update is told; the bus answered the two before
    // it first, and they gave no balloon.
    now += std::chrono::minutes(1);
    paced.apply(update(1, u"X2.0 flare - R3 Strong radio blackout"_s, true));
    QTRY_COMPARE(told.size(), 2);
    QCOMPARE(told[0].summary, u"M1.0 flare - R1 Minor radio blackout"_s);
    QCOMPARE(told[1].summary, u"X2.0 flare - R3 Strong radio blackout"_s);
}

void TestDesktopNotifier::without_a_service_the_fallback_tells()
{
    m_service->unregister();
    const FlareNotification flare = note(1, u"M1.0 flare - R1 Minor radio blackout"_s);
    m_notifier->apply(flare);
    QTRY_COMPARE(m_fallen_back.size(), 1);
    QCOMPARE(m_fallen_back[0], flare);
    QVERIFY(m_service->calls.isEmpty());
}

void TestDesktopNotifier::without_a_bus_the_fallback_tells_at_once()
{
    std::chrono::steady_clock::time_point now{};
    DesktopNotifier unconnected(QDBusConnection(u"no such bus"_s), nullptr, [&now] { return now; });
    QList<FlareNotification> told;
    unconnected.set_fallback([&told](const FlareNotification &fallen) { told.append(fallen); });
    unconnected.apply(note(1, u"X1.0 flare - R3 Strong radio blackout"_s, true));
    QCOMPARE(told.size(), 1);

    // The flare's ending, a minute on, is a balloon of its own that only informs.
    now += std::chrono::minutes(1);
    unconnected.apply(ended(1));
    QCOMPARE(told.size(), 2);
    const TrayBalloon balloon = flare_balloon(told[1]);
    QCOMPARE(balloon.title, u"X2.3 flare ended - peak 01:14 UTC, R3"_s);
    QCOMPARE(balloon.icon, QSystemTrayIcon::Information);
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"

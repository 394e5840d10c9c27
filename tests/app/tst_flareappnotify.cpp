// The monitor window's desktop notifications: polls of a real HTTP server on
// 127.0.0.1, a session bus of the test's own and a notification service in
// the test that records the calls.

#include "app/flareapp.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"
#include "tests/support/privatebus.h"
#include "ui/desktop/notificationdelivery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestFlareAppNotify final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void hidden_monitor_hears_of_an_m_flare_within_one_poll();
    void show_graph_brings_the_monitor_and_the_graph();
    void threshold_x_keeps_an_m_flare_quiet();
    void without_a_service_the_tray_balloon_tells();
    void drill_notification_ends_as_its_peak_and_tells_its_end_data();
    void drill_notification_ends_as_its_peak_and_tells_its_end();
    void quit_closes_the_notification();
    void radio_line_under_the_class();
    void dark_window_keeps_the_reading_colours();

private:
    // Waits until every call the monitor made so far has reached the service:
    // a call of the test's own on the same connection comes after them. It is
    // taken off the service's record again.
    bool service_heard_all();

    MonitorFixture m_monitor;
    std::unique_ptr<PrivateBus> m_bus;
    RecordingNotificationService m_service;
    std::unique_ptr<FlareApp> m_app;
    std::vector<TrayBalloon> m_balloons;
};

void TestFlareAppNotify::initTestCase()
{
    QVERIFY(m_monitor.start());
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->is_running(), "dbus-daemon (Debian package dbus) did not start");
    // The program's own session bus, from here on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
    QVERIFY(m_service.register_on(m_bus->connect(u"service"_s)));
}

void TestFlareAppNotify::init()
{
    QVERIFY(m_monitor.new_data_folder());
    m_service.calls.clear();
    m_service.closed.clear();
    m_balloons.clear();
    m_monitor.feed.set(200, two_sample_feed("1e-06"));
    m_app = m_monitor.make_window();
    monitor_tray(m_app)->set_availability([] { return true; });
    monitor_tray(m_app)->set_balloon_sink(
        [this](const TrayBalloon &balloon) { m_balloons.push_back(balloon); });
}

void TestFlareAppNotify::cleanup()
{
    if (m_app)
        m_app->quit_app();
    m_app.reset();
    m_monitor.drop_data_folder();
}

bool TestFlareAppNotify::service_heard_all()
{
    const QString marker = u"the test's own"_s;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                       u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    call.setArguments({marker, 0u, QString(), marker, QString(), QStringList(), QVariantMap(), -1});
    if (!QDBusConnection::sessionBus().send(call))
        return false;
    const auto is_marker = [&marker](const NotifyCall &made) { return made.app_name == marker; };
    if (!QTest::qWaitFor(
            [&] { return std::any_of(m_service.calls.cbegin(), m_service.calls.cend(), is_marker); }))
        return false;
    m_service.calls.removeIf(is_marker);
    return true;
}

void TestFlareAppNotify::hidden_monitor_hears_of_an_m_flare_within_one_poll()
{
    m_app->hide(); // in the tray
    QVERIFY(m_service.calls.isEmpty());
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 1);
    const NotifyCall call = m_service.calls[0];
    QCOMPARE(call.summary, u"M5.2 flare - R2 Moderate radio blackout"_s);
    QCOMPARE(call.body, u"Flux: 5.200e-05 W/m\u00b2\nPhase: QUIET\nTime: 2026-08-12 08:55:00 UTC\n"
                        u"HF up to 22 MHz absorbed on the sunlit side"_s);
    QCOMPARE(call.urgency(), 1);
    QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"org.vantrel.Vantrel"_s);
    QCOMPARE(call.replaces_id, 0u);
    QVERIFY(m_balloons.empty());

    // The same flare at X: the same notification, now critical.
    m_monitor.feed.set(200, two_sample_feed("1.2e-04"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 2);
    QCOMPARE(m_service.calls[1].summary, u"X1.2 flare - R3 Strong radio blackout"_s);
    QCOMPARE(m_service.calls[1].replaces_id, call.id);
    QCOMPARE(m_service.calls[1].urgency(), 2);

    // Polls that find nothing new tell nothing.
    QVERIFY(poll_now(*m_app));
    QVERIFY(service_heard_all());
    QCOMPARE(m_service.calls.size(), 2);
    QCOMPARE(monitor_tray(m_app)->icon()->toolTip(), u"Vantrel\nX1.2 - R3 Strong radio blackout"_s);
}

void TestFlareAppNotify::show_graph_brings_the_monitor_and_the_graph()
{
    m_app->hide();
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 1);
    QVERIFY(!graph_window()->isVisible());

    Q_EMIT m_service.ActionInvoked(m_service.calls[0].id, u"show-graph"_s);
    QTRY_VERIFY(graph_window()->isVisible());
    QVERIFY(m_app->isVisible());
    QCOMPARE(button(m_app, "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);

    // A click on it again with the graph open leaves it open.
    QSignalSpy clicked(part<NotificationDelivery>(m_app), &NotificationDelivery::show_graph_requested);
    Q_EMIT m_service.ActionInvoked(m_service.calls[0].id, u"default"_s);
    QTRY_COMPARE(clicked.size(), 1);
    QVERIFY(graph_window()->isVisible());
}

void TestFlareAppNotify::threshold_x_keeps_an_m_flare_quiet()
{
    m_app->open_settings();
    QCOMPARE(dialogs(m_app)->settings()->notification_threshold(), NotifyFrom::m);
    dialogs(m_app)->settings()->reject();
    m_app->set_notification_threshold(NotifyFrom::x);
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QVERIFY(service_heard_all());
    QVERIFY(m_service.calls.isEmpty());

    m_monitor.feed.set(200, two_sample_feed("1.2e-04"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 1);
    QCOMPARE(m_service.calls[0].summary, u"X1.2 flare - R3 Strong radio blackout"_s);
}

void TestFlareAppNotify::without_a_service_the_tray_balloon_tells()
{
    m_service.unregister();
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(int(m_balloons.size()), 1);
    QCOMPARE(m_balloons[0].title, u"M5.2 flare - R2 Moderate radio blackout"_s);
    QVERIFY(m_balloons[0].text.startsWith(u"Flux: 5.200e-05 W/m\u00b2\n"_s));
    QCOMPARE(m_balloons[0].icon, QSystemTrayIcon::Warning);
    QVERIFY(m_service.register_on(m_bus->connect(u"service"_s)));
}

void TestFlareAppNotify::drill_notification_ends_as_its_peak_and_tells_its_end_data()
{
    QTest::addColumn<bool>("expiring");
    QTest::newRow("kept on screen") << false;
    QTest::newRow("each expiring at once") << true;
}

void TestFlareAppNotify::drill_notification_ends_as_its_peak_and_tells_its_end()
{
    // The drill, one replayed minute a poll, the monitor in the tray: one
    // notification, replaced in place up to the X2.3 of the peak row, and
    // replaced by the flare's ending when it returns to quiet. Where the
    // service expires each one, each later word is a new notification.
    QFETCH(bool, expiring);
    m_service.expire_at_once = expiring;
    const auto keep = qScopeGuard([this] { m_service.expire_at_once = false; });
    // Replayed after the minute the window started on: a feed stepping back in
    // time has no new reading.
    const QByteArray replay = read_fixture(source_file(u"resources/replays/x-class-drill.json"_s))
                                  .replace("\"2026-01-01T", "\"2026-09-01T");
    const QJsonArray drill = QJsonDocument::fromJson(replay).array();
    QVERIFY(!drill.isEmpty());
    m_app->hide();
    QJsonArray seen;
    for (qsizetype next = 0; next < drill.size();) {
        const QString minute = drill[next].toObject().value(u"time_tag"_s).toString();
        while (next < drill.size() && drill[next].toObject().value(u"time_tag"_s).toString() == minute)
            seen.append(drill[next++]);
        m_monitor.feed.set(200, QJsonDocument(seen).toJson(QJsonDocument::Compact));
        QVERIFY(poll_now(*m_app));
    }
    const QString ending = u"X2.3 flare ended - peak 01:14 UTC, R3"_s;
    QTRY_VERIFY(!m_service.calls.isEmpty() && m_service.calls.last().summary == ending);
    QVERIFY(service_heard_all());
    QCOMPARE(m_service.calls.last().summary, ending);
    QStringList told;
    for (const NotifyCall &call : std::as_const(m_service.calls))
        told << call.summary + u" replaces "_s + QString::number(call.replaces_id);
    const QList<NotifyCall> &calls = m_service.calls;
    QVERIFY2(calls.size() >= 3 && calls.first().replaces_id == 0, qPrintable(told.join(u'\n')));
    // Each one on screen, or each a new one.
    QSet<uint> ids;
    for (const NotifyCall &call : calls)
        ids.insert(call.id);
    QVERIFY2(ids.size() == (expiring ? calls.size() : 1), qPrintable(told.join(u'\n')));
    const NotifyCall &peak = calls[calls.size() - 2];
    QCOMPARE(peak.summary, u"X2.3 flare - R3 Strong radio blackout"_s);
    // Sent when the fast fall confirmed the peak: the flare is decaying.
    QVERIFY(peak.body.startsWith(u"Flux: 2.300e-04 W/m\u00b2\nPhase: DECAY\nTime: 2026-09-01 01:14:00 UTC\n"_s));
    QCOMPARE(peak.urgency(), 2);
    QCOMPARE(calls.last().urgency(), 1);
    QVERIFY(m_service.closed.isEmpty());
    QCOMPARE(label(m_app, "phase_label")->text(), u"Phase: QUIET"_s);
}

void TestFlareAppNotify::quit_closes_the_notification()
{
    m_app->hide();
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 1);
    QTRY_COMPARE(part<DesktopNotifier>(m_app)->service_id(1), m_service.calls[0].id); // the first flare's
    QElapsedTimer quitting;
    quitting.start();
    m_app->quit_app();
    QVERIFY2(quitting.elapsed() < 1000, qPrintable(QString::number(quitting.elapsed())));
    QTRY_VERIFY(m_service.closed.contains(m_service.calls[0].id));
}

void TestFlareAppNotify::radio_line_under_the_class()
{
    // The first poll read C1.0: a weakened band, no blackout, in the class's yellow.
    QCOMPARE(label(m_app, "radio_label")->text(),
             u"Radio: no blackout \u00b7 HF below 5 MHz weakened on the sunlit side"_s);
    QCOMPARE(text_colour(label(m_app, "radio_label")), QColor(u"yellow"_s));
    QVERIFY(label(m_app, "radio_label")->toolTip().contains(u"R5 Extreme from X20.0"_s));

    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*m_app));
    QCOMPARE(label(m_app, "radio_label")->text(), u"Radio: R2 Moderate \u00b7 HF up to 22 MHz absorbed on the sunlit side"_s);
    QCOMPARE(text_colour(label(m_app, "radio_label")), QColor(u"orange"_s));
    QCOMPARE(text_colour(label(m_app, "radio_label")), text_colour(label(m_app, "class_label")));

    // An outage keeps the last reading's text and greys it, as the class.
    m_monitor.feed.set(503, {});
    QVERIFY(poll_now(*m_app));
    QCOMPARE(label(m_app, "radio_label")->text(),
             u"Radio: R2 Moderate \u00b7 HF up to 22 MHz absorbed on the sunlit side"_s);
    QCOMPARE(text_colour(label(m_app, "radio_label")), QColor(u"gray"_s));
    QCOMPARE(monitor_tray(m_app)->icon()->toolTip(), u"Vantrel\nM5.2 - R2 Moderate radio blackout"_s);
}

void TestFlareAppNotify::dark_window_keeps_the_reading_colours()
{
    // Rendered: the window's background is the dark palette's, and a label
    // without a colour of its own is drawn in the palette's text colour.
    m_app->resize(480, 320);
    const QImage shot = m_app->grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(u"#0b1019"_s));
    QCOMPARE(label(m_app, "sat_label")->palette().color(QPalette::WindowText), QColor(u"#c8d4e8"_s));
    QCOMPARE(label(m_app, "class_label")->palette().color(QPalette::WindowText), QColor(u"yellow"_s));
    // The dialogs the window owns keep their own looks.
    QVERIFY(!m_app->styleSheet().contains(u"QDialog"_s));

    // A desktop theme that gives every widget a background of its own does
    // not show through as bars behind the labels.
    qApp->setStyleSheet(u"QWidget { background-color: #2b2b2b; }"_s);
    const QImage themed = m_app->grab().toImage();
    qApp->setStyleSheet(QString());
    const QLabel *label = ::label(m_app, "sat_label");
    const QPoint inside = label->mapTo(m_app.get(), QPoint(label->width() - 2, 1));
    QCOMPARE(themed.pixelColor(inside), QColor(u"#0b1019"_s));
}

QTEST_MAIN(TestFlareAppNotify)
#include "tst_flareappnotify.moc"

// A session bus that did not answer at start (a bus still starting at login)
// is tried again when a notification is due, off the GUI thread: once it
// answers, the monitor's notifications reach the desktop's service on it from
// then on. Polls of a real HTTP server on 127.0.0.1 and a bus of the test's own.

#include "app/flareapp.h"
#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"
#include "tests/support/privatebus.h"
#include "tests/support/silentsocket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestSessionBusRetry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void a_bus_that_answers_later_gets_the_notifications();

private:
    MonitorFixture m_monitor;
    std::unique_ptr<PrivateBus> m_bus;
    RecordingNotificationService m_service;
};

void TestSessionBusRetry::initTestCase()
{
    // The program's own session bus is none that answers.
    QVERIFY(m_monitor.start());
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->is_running(), "dbus-daemon (Debian package dbus) did not start");
    QVERIFY(m_service.register_on(m_bus->connect(u"service"_s)));
}

void TestSessionBusRetry::a_bus_that_answers_later_gets_the_notifications()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bus"_s);
    auto frozen = std::make_unique<SilentSocket>(path.toStdString(), false);
    QVERIFY(frozen->listening());
    QVERIFY(m_monitor.new_data_folder());
    m_monitor.feed.set(200, two_sample_feed("1e-06"));
    const std::unique_ptr<FlareApp> app = m_monitor.make_window({u"unix:path="_s + path});
    std::vector<TrayBalloon> balloons;
    monitor_tray(app)->set_availability([] { return true; });
    monitor_tray(app)->set_balloon_sink([&balloons](const TrayBalloon &balloon) { balloons.push_back(balloon); });
    app->hide();

    // Still silent: after the try the tray balloon tells.
    m_monitor.feed.set(200, two_sample_feed("5.2e-05"));
    QVERIFY(poll_now(*app));
    QTRY_COMPARE(balloons.size(), std::size_t(1));
    QVERIFY(m_service.calls.isEmpty());

    // The bus answers at its address now.
    frozen.reset();
    QVERIFY(QFile::link(m_bus->socket_path(), path));
    m_monitor.feed.set(200, two_sample_feed("1.2e-04"));
    QVERIFY(poll_now(*app));
    QTRY_COMPARE(m_service.calls.size(), 1);
    QCOMPARE(m_service.calls[0].summary, u"X1.2 flare - R3 Strong radio blackout"_s);

    // From then on the notifications go there, updated in place, and their action works.
    m_monitor.feed.set(200, two_sample_feed("1.1e-03"));
    QVERIFY(poll_now(*app));
    QTRY_COMPARE(m_service.calls.size(), 2);
    QCOMPARE(m_service.calls[1].replaces_id, m_service.calls[0].id);
    QCOMPARE(balloons.size(), std::size_t(1));
    Q_EMIT m_service.ActionInvoked(m_service.calls[1].id, u"show-graph"_s);
    QTRY_VERIFY(graph_window()->isVisible());

    app->quit_app();
}

QTEST_MAIN(TestSessionBusRetry)
#include "tst_sessionbusretry.moc"

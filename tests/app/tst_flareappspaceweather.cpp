// The monitor says R, S and G: SWPC's space-weather files from a real HTTP
// server on 127.0.0.1 reach the "Scales:" line, its outlook tooltip, the
// tray tooltip, the graph's second plot and the Space Weather window, which
// the line's link opens; a file that fails is told there and read again
// without a click; an S1 proton event and a G3 storm reach the notification
// service on a private bus, and the Radio Map draws the polar caps.

#include "app/flareapp.h"
#include "feeds/spaceweatherfeed.h"
#include "feeds/spaceweathersource.h"
#include "tests/support/handclock.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"
#include "tests/support/privatebus.h"
#include "ui/spaceweather/spaceweatherwindow.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Feeds the monitor fixed space-weather files over loopback HTTP and checks what it shows and what
// it sends to the notification service. The bus and the service last for the whole run, with the
// recorded calls cleared before each test; the server, data folder and app are new each time.
// init() starts the server but builds no app: each test calls make_app() itself, so it can first
// choose how the alerts file answers, or read the labels before an answer arrives. Later fetches
// are set off by firing the source's timers, not by waiting out their intervals.
QByteArray sample(const char *name)
{
    return read_fixture(source_file(u"tests/data/spaceweather/"_s + QLatin1StringView(name)));
}

// An S1 proton event and a G3 storm.
constexpr char PROTONS[] =
    R"([{"time_tag": "2026-10-15T17:50:00Z", "satellite": 18, "flux": 8.1, "energy": ">=10 MeV"},
 {"time_tag": "2026-10-15T17:55:00Z", "satellite": 18, "flux": 12.4, "energy": ">=10 MeV"}])";
// The two Kp fields differ on purpose of the check: the expected texts show 6.67, from
// estimated_kp, and not the 7 of kp_index.
constexpr char KP_MINUTE[] =
    R"([{"time_tag":"2026-10-15T17:54:00","kp_index":7,"estimated_kp":6.67,"kp":"7M"}])";

} // namespace

class TestFlareAppSpaceWeather final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scales_line_tray_and_outlook();
    void the_line_opens_the_window_with_the_alerts();
    void a_failing_file_is_told_and_read_again();
    void proton_event_and_storm_are_notified();
    void nothing_is_notified_while_off();

private:
    // Looked up among the app's children at each call, so it may only be used after make_app().
    SpaceWeatherSource *source() const { return m_app->findChild<SpaceWeatherSource *>(); }
    void make_app();

    std::unique_ptr<PrivateBus> m_bus;
    RecordingNotificationService m_service;

    QTemporaryDir m_home;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FlareApp> m_app;
    // Atomic because the test's thread writes it while the server's handler threads read it.
    std::atomic<int> m_alerts_status{200};
};

void TestFlareAppSpaceWeather::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before an app exists, so that paths derived from HOME fall in the temporary folder.
    qputenv("HOME", m_home.path().toLocal8Bit());
    // By default Qt quits once the last visible window closes, and tests here close windows while
    // the run must go on.
    QApplication::setQuitOnLastWindowClosed(false);
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->is_running(), "dbus-daemon (Debian package dbus) did not start");
    // The program's own session bus, from here on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
    // The service has its own connection to the bus, apart from the session connection the app
    // uses, so the calls really cross the bus.
    QVERIFY(m_service.register_on(m_bus->connect(u"service"_s)));
}

void TestFlareAppSpaceWeather::make_app()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Settings settings;
    // The address comes from the running server, so init() must have started it before this is
    // called.
    settings.set_host(Host::SwpcData, m_server->base_url());
    m_app = std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(m_dir->path()), settings});
}

void TestFlareAppSpaceWeather::init()
{
    m_service.calls.clear();
    // Put back for each test, as one of them sets 502 and may stop before it restores the value.
    m_alerts_status = 200;
    m_server = std::make_unique<LoopbackServer>();
    // The handler owns a copy of the body, since it answers long after init() has returned. The
    // status is held by pointer and read at each request, so a test can change the answer while
    // the server runs; without a pointer the answer is 200.
    const auto serve = [this](const char *path, QByteArray body, std::atomic<int> *status = nullptr) {
        m_server->http().Get(path, [body, status](const httplib::Request &, httplib::Response &res) {
            res.status = status ? status->load() : 200;
            res.set_content(body.toStdString(), "application/json");
        });
    };
    // The X-ray feed is not served: an outage, R0, which does not concern the other scales.
    serve(PROTONS_PRIMARY_PATH, PROTONS);
    serve(KP_PATH, sample("noaa-planetary-k-index.json"));
    serve(KP_MINUTE_PATH, KP_MINUTE);
    serve(SCALES_PATH, sample("noaa-scales.json"));
    serve(ALERTS_PATH, sample("alerts.json"), &m_alerts_status);
    // Started after the handlers are in place, so no request can arrive before its path is known.
    QVERIFY(m_server->start());
}

void TestFlareAppSpaceWeather::cleanup()
{
    // Empty if init() failed before the test could build an app.
    if (m_app)
        m_app->quit_app();
    // Taken down in reverse order of need: the app uses both the folder and the server.
    m_app.reset();
    m_dir.reset();
    m_server.reset();
}

void TestFlareAppSpaceWeather::scales_line_tray_and_outlook()
{
    make_app();
    QLabel *line = label(m_app, "scales_label");
    // Read before the event loop has run, so no answer can have been handled yet: S and G show an
    // ellipsis, while R already stands at R0.
    QCOMPARE(line->text(), u"<a href=\"space-weather\" style=\"color:#c8d4e8\">Scales:</a> "
                           "<span style=\"color:limegreen\">R0</span> \u00b7 "
                           "<span style=\"color:limegreen\">S \u2026</span> \u00b7 "
                           "<span style=\"color:limegreen\">G \u2026</span>"_s);
    QCOMPARE(line->toolTip(), u"SWPC's outlook: not yet fetched"_s);
    QVERIFY(wait_for_poll(*m_app));

    QTRY_VERIFY(line->text().contains(u"<span style=\"color:#ff9600\">G3</span> (Kp 6.67)"_s));
    // The samples rise from 8.1 to 12.4 pfu, past the 10 pfu where S1 begins. The line rounds the
    // latter to 12; the graph below keeps 12.4.
    QTRY_VERIFY(line->text().contains(u"<span style=\"color:#f6eb14\">S1</span> (12 pfu)"_s));
    QTRY_VERIFY(
        line->toolTip().contains(u"Oct 16: R1-R2 20% \u00b7 R3+ 5% \u00b7 S1+ 1% \u00b7 G1 predicted"_s));
    // Needs no retry: the wait above has already seen the fetched outlook in this tooltip.
    QVERIFY(line->toolTip().startsWith(u"SWPC's 3-day outlook\nOct 15: "_s));
    QTRY_VERIFY(monitor_tray(m_app)->icon()->toolTip().endsWith(
        u"\nScales: R0 \u00b7 S1 (12 pfu) \u00b7 G3 (Kp 6.67)"_s));
    QVERIFY(monitor_tray(m_app)->icon()->toolTip().startsWith(u"Vantrel\n"_s));
    // 12 pfu: the Radio Map draws the polar caps.
    QVERIFY(radio_map_window()->windowTitle().endsWith(u" \u00b7 PCA"_s));
    // The graph's second plot has the same values: both proton samples, and
    // the estimate standing for the latest interval.
    const FluxGraphWindow *graph = graph_window();
    QTRY_COMPARE(graph->space_data().protons.size(), std::size_t(2));
    QCOMPARE(graph->space_data().protons.back().flux, 12.4);
    // The emptiness test comes first because back() on an empty container is undefined.
    QTRY_VERIFY(!graph->space_data().kp.empty() && graph->space_data().kp.back().estimated);
    QCOMPARE(graph->space_data().kp.back().kp, 6.67);
    QVERIFY(graph->shows_space_plot());
}

void TestFlareAppSpaceWeather::the_line_opens_the_window_with_the_alerts()
{
    make_app();
    QVERIFY(wait_for_poll(*m_app));
    SpaceWeatherWindow *window = space_weather_window();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    auto *alerts = part<QListWidget>(window, "alert_list");
    auto *alert_text = part<QPlainTextEdit>(window, "alert_text");
    // The list fills while the window is still hidden, so opening it is not what triggers the
    // fetch.
    QTRY_COMPARE(alerts->count(), 3);

    // Emitting the label's signal stands for a click on the link, without having to find the
    // link's place in the text.
    Q_EMIT label(m_app, "scales_label")->linkActivated(u"space-weather"_s);
    QVERIFY(window->isVisible());
    QCOMPARE(button(m_app, "space_weather_btn")->text(), u"Hide Space &Weather"_s);
    // Newest first: code, issue time in UTC, the first lines.
    QCOMPARE(alerts->item(0)->text(),
             u"WATA20  \u00b7  2026-10-11 03:02:11 UTC\nWATCH: Geomagnetic Storm Category G1 Predicted\n"
             "Highest Storm Level Predicted by Day:"_s);
    QCOMPARE(alerts->item(1)->text(),
             u"ALTK05  \u00b7  2026-10-10 21:45:58 UTC\nALERT: Geomagnetic K-index of 5\n"
             "Threshold Reached: 2026 Oct 10 2145 UTC"_s);
    // The outlook comes from a different file than the alerts and may arrive after them, hence
    // another wait.
    QTRY_VERIFY(label(window, "outlook_label")->text().contains(u"Oct 17: R1-R2 15%"_s));
    QVERIFY(label(window, "scales_label")
                ->text()
                .startsWith(u"Now: R0 \u00b7 S0 \u00b7 G0  (2026-10-15 17:54:00 UTC)"_s));

    // A click shows the whole text.
    const QRect row = alerts->visualItemRect(alerts->item(1));
    // visualItemRect() gives viewport coordinates, so the click has to go to the viewport and not
    // to the list itself.
    QTest::mouseClick(alerts->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(
        alert_text->toPlainText().startsWith(u"Space Weather Message Code: ALTK05\nSerial Number: 2057"_s));
    QVERIFY(alert_text->toPlainText().endsWith(u"Noaa Scale: G1 - Minor"_s));

    window->close();
    // Closing the window directly must turn the button's text back too.
    QCOMPARE(button(m_app, "space_weather_btn")->text(), u"Show Space &Weather"_s);
}

void TestFlareAppSpaceWeather::a_failing_file_is_told_and_read_again()
{
    // Set before the app exists, so that its very first fetch of the alerts fails.
    m_alerts_status = 502;
    make_app();
    QVERIFY(wait_for_poll(*m_app));
    SpaceWeatherWindow *window = space_weather_window();
    QLabel *status = label(window, "status_label");
    // Only the start is compared, since the message goes on with a time that differs from run to
    // run.
    QTRY_VERIFY(status->text().startsWith(u"SWPC alerts: server answered 502 at "_s));
    QVERIFY(!status->isHidden());
    QCOMPARE(part<QListWidget>(window, "alert_list")->count(), 0);

    m_alerts_status = 200;
    // The server recovers first, then the timer is fired by hand: the retry comes from the timer,
    // with no click involved.
    QVERIFY(fire(source()->fetch_timer(SpaceWeatherSource::Feed::Alerts)));
    QTRY_COMPARE(part<QListWidget>(window, "alert_list")->count(), 3);
    QVERIFY(status->isHidden());
}

void TestFlareAppSpaceWeather::proton_event_and_storm_are_notified()
{
    make_app();
    QVERIFY(wait_for_poll(*m_app));
    QTRY_COMPARE(m_service.calls.size(), 2);
    QStringList summaries;
    for (const NotifyCall &call : m_service.calls)
        summaries << call.summary;
    // The two events come from separate files, and their answers may arrive in either order;
    // sorting puts G3 before S1.
    summaries.sort();
    QCOMPARE(summaries, QStringList({u"G3 Strong geomagnetic storm - Kp 6.67"_s,
                                     u"S1 Minor solar radiation storm - \u226510 MeV protons at 12 pfu"_s}));
    for (const NotifyCall &call : m_service.calls) {
        QCOMPARE(call.app_name, u"Vantrel"_s);
        // Urgency 1 is "normal" in the desktop notification protocol.
        QCOMPARE(call.urgency(), 1);
    }
    // The next fetch of the same files tells nothing more.
    QVERIFY(fire(source()->fetch_timer(SpaceWeatherSource::Feed::KpMinute)));
    QTRY_VERIFY(!source()->is_fetching(SpaceWeatherSource::Feed::KpMinute));
    // An active timer after the fetch shows that the next round is scheduled, so the count below
    // is taken with this one finished.
    QTRY_VERIFY(source()->fetch_timer(SpaceWeatherSource::Feed::KpMinute)->isActive());
    QCOMPARE(m_service.calls.size(), 2);
}

void TestFlareAppSpaceWeather::nothing_is_notified_while_off()
{
    make_app();
    // Set before the event loop runs, so the first answers already meet the threshold.
    m_app->set_notification_threshold(NotifyFrom::off);
    QVERIFY(wait_for_poll(*m_app));
    QTRY_VERIFY(label(m_app, "scales_label")->text().contains(u"G3"_s));
    // Both scales must be on screen first; otherwise an empty record could just mean that the
    // files had not been read.
    QTRY_VERIFY(label(m_app, "scales_label")->text().contains(u"S1"_s));
    // Notifications cross the bus asynchronously, so one sent by mistake gets a moment to arrive.
    QTest::qWait(100);
    QVERIFY(m_service.calls.isEmpty());
}

QTEST_MAIN(TestFlareAppSpaceWeather)
#include "tst_flareappspaceweather.moc"

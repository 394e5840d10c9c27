// The monitor window's region tracker: created hidden at start-up, shown and
// hidden by "Show Regions", and closed and disposed of by the quit sequence.

#include "app/flareapp.h"
#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"

#include "tests/support/regionfeedserver.h"
#include "ui/regions/regiontrackerwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Runs a whole FlareApp against a loopback server that answers with a saved region file, and
// checks the tracker window through its life. The server is shared by the whole run and its
// request count is never reset, so tests compare against a count taken beforehand. Each test
// starts from a new app and data folder whose first flux poll has ended. The cases then press the
// monitor's button and look at the window that regions_window() finds, which is null once the
// tracker is gone.
class TestFlareAppRegions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tracker_is_created_hidden_without_fetching();
    void toggle_and_title_bar_close();
    void quit_closes_and_disposes_of_the_tracker();

private:
    RegionFeedServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FlareApp> m_app;
};

void TestFlareAppRegions::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.answer(200, read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s)));
}

void TestFlareAppRegions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Settings settings;
    // The flux feed path is not served: the monitor shows an outage, which
    // does not concern the regions.
    settings.set_host(Host::SwpcData, m_server.base_url());
    m_app = std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(m_dir->path()), settings});
    QVERIFY(wait_for_poll(*m_app));
}

void TestFlareAppRegions::cleanup()
{
    // The app goes first, while the folder its data paths point into still exists.
    m_app.reset();
    m_dir.reset();
}

void TestFlareAppRegions::tracker_is_created_hidden_without_fetching()
{
    const int before = m_server.requests();
    QVERIFY(regions_window());
    QVERIFY(!regions_window()->isVisible());
    QVERIFY(regions_window()->isWindow());
    // Without a parent no other object deletes the window, so its disposal rests on the quit
    // sequence.
    QVERIFY(!regions_window()->parent());
    // The refresh timer already runs while the window is hidden.
    QVERIFY(regions_window()->refresh_timer()->isActive());
    QCOMPARE(part<QLabel>(regions_window(), "hdr")->text(), u"Active regions - loading\u2026"_s);
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Show &Regions"_s);
    QCOMPARE(m_server.requests(), before);
}

void TestFlareAppRegions::toggle_and_title_bar_close()
{
    // Kept to show further down that hiding and closing leave the same object in place.
    RegionTrackerWindow *tracker = regions_window();
    const int before = m_server.requests();

    QTest::mouseClick(button(m_app, "toggle_regions_btn"), Qt::LeftButton);

    // The first half ends the wait if the tracker has gone, instead of calling through a null
    // pointer.
    QTRY_VERIFY(!regions_window() || !regions_window()->refresh_in_flight());
    QVERIFY(tracker->isVisible());
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Hide &Regions"_s);
    // Showing the tracker fetches exactly once.
    QCOMPARE(m_server.requests(), before + 1);
    QCOMPARE(part<QLabel>(tracker, "hdr")->text(),
             u"Active regions - 2026-06-26 UTC  \u00b7  9 region(s)  (sorted by flare risk)  "
             u"\u00b7  double-click for detail"_s);

    QTest::mouseClick(button(m_app, "toggle_regions_btn"), Qt::LeftButton);

    QTRY_VERIFY(!regions_window() || !regions_window()->refresh_in_flight());
    QVERIFY(!tracker->isVisible());
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Show &Regions"_s);

    QTest::mouseClick(button(m_app, "toggle_regions_btn"), Qt::LeftButton);

    QTRY_VERIFY(!regions_window() || !regions_window()->refresh_in_flight());
    // The hide and the second show together add a single request: before + 1 becomes before + 2.
    QCOMPARE(m_server.requests(), before + 2);
    tracker->close(); // the title-bar button
    QVERIFY(!tracker->isVisible());
    // The button's text follows a close it did not cause.
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Show &Regions"_s);
    QCOMPARE(regions_window(), tracker);

    // One press shows it again.
    QTest::mouseClick(button(m_app, "toggle_regions_btn"), Qt::LeftButton);
    QTRY_VERIFY(!regions_window() || !regions_window()->refresh_in_flight());
    QVERIFY(tracker->isVisible());
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Hide &Regions"_s);
}

void TestFlareAppRegions::quit_closes_and_disposes_of_the_tracker()
{
    QTest::mouseClick(button(m_app, "toggle_regions_btn"), Qt::LeftButton);
    QTRY_VERIFY(!regions_window() || !regions_window()->refresh_in_flight());
    QVERIFY(regions_window()->isVisible());

    m_app->quit_app();
    // Right after the quit the tracker may be deleted already or only hidden; both are accepted
    // here.
    QVERIFY(!regions_window() || !regions_window()->isVisible());
    QCOMPARE(button(m_app, "toggle_regions_btn")->text(), u"Show &Regions"_s);
    // Deletion may need the event loop, which this retrying check keeps running.
    QTRY_VERIFY(!regions_window());
}

QTEST_MAIN(TestFlareAppRegions)
#include "tst_flareappregions.moc"

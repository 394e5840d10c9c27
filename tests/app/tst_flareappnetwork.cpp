// The monitor window against a feed server that accepts and never answers:
// the window shows at once and keeps answering, its other windows come only
// after it shows, ticks during a fetch start nothing, and a changed interval
// or quitting abandons the fetch at once.

#include "app/flareapp.h"

#include "tests/support/monitorparts.h"
#include "tests/support/polling.h"
#include "tools/feedsim/silentserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// What "at once" means here; the fetch it cuts short waits 10 s for data.
constexpr qint64 PROMPTLY_MS = 3000;

} // namespace

class TestFlareAppNetwork final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void the_window_shows_waiting_and_keeps_answering();
    void the_other_windows_come_after_the_show();
    void a_toggle_before_the_show_makes_its_window();
    void a_tick_during_a_fetch_starts_nothing();
    void a_new_interval_abandons_the_fetch();
    void quit_is_prompt_while_a_fetch_hangs();

private:
    std::unique_ptr<FlareApp> make_window() const;

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<feedsim::SilentServer> m_server;
};

void TestFlareAppNetwork::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("VANTREL_EXTRACT_DIR");
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestFlareAppNetwork::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<feedsim::SilentServer>();
    QVERIFY(m_server->is_listening());
}

void TestFlareAppNetwork::cleanup()
{
    m_server.reset();
    m_data.reset();
}

std::unique_ptr<FlareApp> TestFlareAppNetwork::make_window() const
{
    Settings settings;
    settings.set_host(Host::SwpcData, m_server->base_url());
    settings.set_host(Host::Maker, m_server->base_url());
    return std::make_unique<FlareApp>(AppContext{DataPaths::in_folder(m_data->path()), settings});
}

void TestFlareAppNetwork::the_window_shows_waiting_and_keeps_answering()
{
    // A 20 ms timer that runs from before the window is built: a blocked
    // event loop shows as a long gap between two of its ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    int ticks = 0;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
        last_tick = clock.elapsed();
        ++ticks;
    });
    probe.start(20);

    const auto window = make_window();
    QVERIFY(window->poll_in_flight());
    window->show_at_start();
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->windowHandle() && window->windowHandle()->isExposed());
    QVERIFY(window->poll_in_flight());
    QCOMPARE(label(window, "status_label")->text(), u"Status: Waiting for the first reading\u2026"_s);
    QCOMPARE(label(window, "class_label")->text(), u"Class: \u2026"_s);

    // The fetch has reached the feed, which says nothing; the loop goes on turning.
    QTRY_VERIFY(m_server->connections() >= 1);
    const int ticks_at_stall = ticks;
    QTRY_VERIFY(ticks >= ticks_at_stall + 10);
    QVERIFY(window->poll_in_flight());
    QVERIFY2(longest_gap < 1000, qPrintable(u"the event loop stood still for %1 ms"_s.arg(longest_gap)));
    // Nothing was written while the feed said nothing.
    QVERIFY(!QFileInfo::exists(m_data->filePath(u"flares.csv"_s)));
}

void TestFlareAppNetwork::the_other_windows_come_after_the_show()
{
    const char *const names[] = {"graph_window",   "x_alert_window",   "regions_window",
                                 "history_window", "radio_map_window", "space_weather_window"};
    const auto made = [&names] {
        QStringList found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            for (const char *name : names)
                if (widget->objectName() == QLatin1StringView(name))
                    found << widget->objectName();
        return found;
    };
    const auto window = make_window();
    QVERIFY(made().isEmpty());
    window->show_at_start();
    QVERIFY(made().isEmpty());
    QTRY_COMPARE(made().size(), int(std::size(names)));
    QVERIFY(window->poll_in_flight());
    // Made hidden, as before, and their buttons still say "Show".
    for (const char *name : names)
        QVERIFY2(!top_window<QWidget>(name)->isVisible(), name);
    QCOMPARE(button(window, "toggle_graph_btn")->text(), u"Show Flux &Graph"_s);
}

void TestFlareAppNetwork::a_toggle_before_the_show_makes_its_window()
{
    const auto window = make_window();
    QVERIFY(!history_window());
    button(window, "toggle_history_btn")->click();
    QVERIFY(history_window());
    QVERIFY(history_window()->isVisible());
    QCOMPARE(button(window, "toggle_history_btn")->text(), u"Hide &History"_s);
    button(window, "toggle_history_btn")->click();
    QVERIFY(!history_window()->isVisible());
    QCOMPARE(button(window, "toggle_history_btn")->text(), u"Show &History"_s);
}

void TestFlareAppNetwork::a_tick_during_a_fetch_starts_nothing()
{
    const auto window = make_window();
    QTRY_COMPARE(m_server->connections(), 1);
    for (int tick = 0; tick < 3; ++tick)
        window->update_flare();
    QTest::qWait(300);
    QCOMPARE(m_server->connections(), 1);
    QVERIFY(window->poll_in_flight());
}

void TestFlareAppNetwork::a_new_interval_abandons_the_fetch()
{
    const auto window = make_window();
    QTRY_COMPARE(m_server->connections(), 1);
    window->apply_settings(kept_choices(window)->opacity(), 30);
    QVERIFY(!window->poll_in_flight());
    QCOMPARE(poll_timer(window)->interval(), 30000);
    // The next tick starts a fresh fetch.
    window->update_flare();
    QTRY_COMPARE(m_server->connections(), 2);
    // The same interval again abandons nothing.
    window->apply_settings(kept_choices(window)->opacity(), 30);
    QVERIFY(window->poll_in_flight());
}

void TestFlareAppNetwork::quit_is_prompt_while_a_fetch_hangs()
{
    auto window = make_window();
    window->show();
    QTRY_COMPARE(m_server->connections(), 1);
    QElapsedTimer clock;
    clock.start();
    window->quit_app();
    QVERIFY(!window->poll_in_flight());
    window.reset(); // what the end of main does: the fetch's thread is joined
    QVERIFY2(clock.elapsed() < PROMPTLY_MS, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestFlareAppNetwork)
#include "tst_flareappnetwork.moc"

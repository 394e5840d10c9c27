// The monitor window against a feed server that accepts and never answers:
// the window shows and keeps answering, ticks during a fetch start nothing,
// and a changed interval or quitting abandons the fetch at once.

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
#include <QtTest/QTest>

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
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
        last_tick = clock.elapsed();
    });
    probe.start(20);

    const auto window = make_window();
    QVERIFY(window->poll_in_flight());
    window->show_after_first_poll(FIRST_POLL_SHOW_WAIT);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(label(window, "status_label")->text(), u"Status: Waiting\u2026"_s);
    QCOMPARE(label(window, "class_label")->text(), u"Class: \u2026"_s);

    QTest::qWait(1500);
    QVERIFY(window->poll_in_flight());
    QVERIFY2(longest_gap < 1000, qPrintable(u"the event loop stood still for %1 ms"_s.arg(longest_gap)));
    // Nothing was written while the feed said nothing.
    QVERIFY(!QFileInfo::exists(m_data->filePath(u"flares.csv"_s)));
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

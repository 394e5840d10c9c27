// The monitor window's flare history window: the "Show History" toggle, the
// close by the title bar, rows that polls append while it is open, the jump to
// the graph and the window in the quit sequence. Polls go to a real HTTP
// server on 127.0.0.1.

#include "app/flareapp.h"
#include "ui/flarehistorywindow.h"
#include "ui/fluxgraphwindow.h"

#include "tests/support/monitorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// One long-band sample at 08:55 with the given flux.
QByteArray feed_body(const char *flux)
{
    return QByteArray(R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": )") + flux
           + R"(, "energy": "0.1-0.8nm"}])";
}

int shown_rows(const FlareHistoryWindow *window)
{
    return window->table->model()->rowCount();
}

} // namespace

class TestFlareAppHistory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void toggle_shows_and_hides();
    void close_by_title_bar_resets_the_button();
    void polled_row_waits_for_refresh();
    void jump_brings_up_the_graph_data();
    void jump_brings_up_the_graph();
    void jump_raises_a_visible_graph();
    void quit_closes_and_disposes();

private:
    std::unique_ptr<FlareApp> make_window();
    void write_log(const QStringList &lines);

    MonitorFixture m_monitor;
};

void TestFlareAppHistory::initTestCase()
{
    QVERIFY(m_monitor.start());
}

void TestFlareAppHistory::init()
{
    QVERIFY(m_monitor.new_data_folder());
}

void TestFlareAppHistory::cleanup()
{
    m_monitor.drop_data_folder();
}

std::unique_ptr<FlareApp> TestFlareAppHistory::make_window()
{
    auto app = m_monitor.make_window();
    app->timer()->stop(); // the tests run the polls themselves
    return app;
}

void TestFlareAppHistory::write_log(const QStringList &lines)
{
    QFile file(m_monitor.data_file(u"flares.csv"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((u"logged_at_local,event_time_utc,satellite,flux,class,note\n"_s + lines.join(u'\n') + u'\n').toUtf8());
}

void TestFlareAppHistory::toggle_shows_and_hides()
{
    write_log({u"2026-08-12 08:00:00,2026-08-12T08:00:00Z,GOES-16,2.000e-05,M2.0,class_change"_s,
               u"2026-08-12 08:05:00,2026-08-12T08:05:00Z,GOES-16,3.000e-06,C3.0,class_change"_s});
    const auto app = make_window();
    FlareHistoryWindow *history = app->history_window();
    QVERIFY(history);
    QVERIFY(!history->isVisible());
    QCOMPARE(app->toggle_history_btn()->text(), u"Show &History"_s);

    // The toggle applies the current opacity, whatever the window had.
    app->apply_opacity(0.6);
    history->setWindowOpacity(1.0);
    app->toggle_history_btn()->click();
    QVERIFY(history->isVisible());
    QCOMPARE(app->toggle_history_btn()->text(), u"Hide &History"_s);
    QVERIFY(qAbs(history->windowOpacity() - 0.6) < 0.01); // stored in 1/255 steps
    QCOMPARE(shown_rows(history), 2);
    QVERIFY(history->hdr->text().startsWith(u"Flare history - 2 shown / 2 total"_s));

    app->toggle_history_btn()->click();
    QVERIFY(!history->isVisible());
    QCOMPARE(app->toggle_history_btn()->text(), u"Show &History"_s);
}

void TestFlareAppHistory::close_by_title_bar_resets_the_button()
{
    const auto app = make_window();
    app->toggle_history();
    QCOMPARE(app->toggle_history_btn()->text(), u"Hide &History"_s);
    QVERIFY(!app->history_window()->close());
    QVERIFY(!app->history_window()->isVisible());
    QVERIFY(app->history_window()); // hidden, not destroyed
    QCOMPARE(app->toggle_history_btn()->text(), u"Show &History"_s);
}

void TestFlareAppHistory::polled_row_waits_for_refresh()
{
    m_monitor.feed.set(200, feed_body("2.3e-05"));
    const auto app = make_window(); // the first poll logs its class change
    app->toggle_history();
    FlareHistoryWindow *history = app->history_window();
    QCOMPARE(shown_rows(history), 1);

    m_monitor.feed.set(200, feed_body("3.1e-06"));
    QVERIFY(poll_now(*app)); // a new class: a second class_change row in the log
    QCOMPARE(shown_rows(history), 1);
    history->filter_combo->setCurrentIndex(7);
    QCOMPARE(shown_rows(history), 1);

    history->refresh_btn->click();
    QCOMPARE(shown_rows(history), 2);
    QCOMPARE(history->table->model()->index(0, 4).data().toString(), u"C3.1"_s);
}

void TestFlareAppHistory::jump_brings_up_the_graph_data()
{
    QTest::addColumn<QString>("event_time");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("styled");
    QTest::newRow("feed time tag") << u"2026-08-12T08:55:00Z"_s
                                   << u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 6h of live flux"_s
                                   << true;
    QTest::newRow("unparseable time") << u"not a time"_s << u"Status: History - not a time (open graph)"_s << false;
    QTest::newRow("no time") << QString() << u"Status: History - no time (open graph)"_s << false;
}

void TestFlareAppHistory::jump_brings_up_the_graph()
{
    QFETCH(QString, event_time);
    QFETCH(QString, status);
    QFETCH(bool, styled);
    write_log({u"2026-08-12 08:55:00,"_s + event_time + u",GOES-16,2.000e-05,M2.0,class_change"_s});
    const auto app = make_window();
    app->toggle_history();
    FlareHistoryWindow *history = app->history_window();
    QVERIFY(QTest::qWaitForWindowExposed(history));
    QVERIFY(!app->graph_window()->isVisible());
    const QString style_before = app->status_label()->styleSheet();

    // A double-click on the row is the jump.
    QTableView *table = history->table;
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());

    QVERIFY(app->graph_window()->isVisible());
    QCOMPARE(app->toggle_graph_btn()->text(), u"Hide Flux &Graph"_s);
    QCOMPARE(app->status_label()->text(), status);
    QCOMPARE(app->status_label()->styleSheet(), styled ? u"color: #00e5ff; font-weight: bold;"_s : style_before);
}

void TestFlareAppHistory::jump_raises_a_visible_graph()
{
    write_log({u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.000e-05,M2.0,class_change"_s});
    const auto app = make_window();
    app->toggle_graph();
    app->toggle_history();
    FlareHistoryWindow *history = app->history_window();
    history->table->selectRow(0);
    history->jump_btn->click();
    // Raised, not toggled away.
    QVERIFY(app->graph_window()->isVisible());
    QCOMPARE(app->toggle_graph_btn()->text(), u"Hide Flux &Graph"_s);
    QCOMPARE(app->status_label()->text(),
             u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 6h of live flux"_s);

    // The status names the span the graph shows now.
    app->graph_window()->set_span_hours(72);
    history->jump_btn->click();
    QCOMPARE(app->status_label()->text(),
             u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 72h of live flux"_s);
}

void TestFlareAppHistory::quit_closes_and_disposes()
{
    const auto app = make_window();
    app->toggle_history();
    QPointer<FlareHistoryWindow> history = app->history_window();
    app->quit_app();
    QVERIFY(history);
    QVERIFY(!history->isVisible());
    QCOMPARE(app->toggle_history_btn()->text(), u"Show &History"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!history);
}

QTEST_MAIN(TestFlareAppHistory)
#include "tst_flareapphistory.moc"

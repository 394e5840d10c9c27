// The History window's view of SWPC's flare list over a real log file: what
// the log holds for each official flare, flares in progress and flares the
// monitor did not log, the log view's "Not in SWPC's list" filter, rows
// followed without a copy of the log, and the jump to the graph at a flare's
// peak.

#include "core/tuning.h"
#include "ui/history/flarehistorywindow.h"

#include "tests/support/historyparts.h"
#include "tests/support/historyreads.h"
#include "ui/history/flarelistpanel.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

OfficialFlare flare(const char *begin, const char *peak, const char *end, const char *cls,
                    const char *sat = "16")
{
    OfficialFlare f;
    f.begin = at(begin);
    if (peak)
        f.peak = at(peak);
    if (end)
        f.end = at(end);
    f.peak_class = QString::fromLatin1(cls);
    f.satellite = QString::fromLatin1(sat);
    return f;
}

std::shared_ptr<const FlareList> list()
{
    auto list = std::make_shared<FlareList>();
    list->flares = {flare("2026-12-10T06:16:00Z", "2026-12-10T06:41:00Z", "2026-12-10T06:59:00Z", "M2.5"),
                    flare("2026-12-12T14:00:00Z", "2026-12-12T14:05:00Z", "2026-12-12T14:12:00Z", "C1.9"),
                    flare("2026-12-15T22:58:00Z", nullptr, nullptr, "")};
    list->skipped = 2;
    list->fetched_at = at("2026-12-16T00:10:00Z");
    return list;
}

// The monitor's rows of the M2.5 flare up to the flux back under C, a
// C-class row SWPC has no flare for, and one from long before the list's week.
const char LOG[] = "logged_at_local,event_time_utc,satellite,flux,class,note\n"
                   "2026-11-01 10:00:00,2026-11-01T09:00:00Z,16,3.000e-06,C3.0,class_change\n"
                   "2026-12-10 07:26:00,2026-12-10T06:26:00Z,16,8.100e-06,C8.1,rise_onset:+6.00e-08/s\n"
                   "2026-12-10 07:30:00,2026-12-10T06:30:00Z,16,1.100e-05,M1.1,class_change\n"
                   "2026-12-10 07:34:00,2026-12-10T06:34:00Z,16,2.400e-05,M2.4,peak:M2.4:2.400e-05\n"
                   "2026-12-10 08:10:00,2026-12-10T07:10:00Z,16,9.000e-07,B9.0,class_change\n"
                   "2026-12-11 03:00:00,2026-12-11T02:00:00Z,16,4.200e-06,C4.2,class_change\n"
                   "2026-12-11 03:30:00,2026-12-11T02:30:00Z,16,5.000e-07,B5.0,class_change\n";

QStringList row_texts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

} // namespace

class TestFlareListPanel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void before_the_first_fetch();
    void official_flares_beside_the_log();
    void filter_keeps_the_rows_swpc_does_not_list();
    void followed_peak_takes_its_climb_out_of_the_filter();
    void follow_appends_without_copying_the_log();
    void jump_at_the_peak();

private:
    std::unique_ptr<FlareHistoryWindow> make_window();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
};

void TestFlareListPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_log = m_dir->filePath(u"flares.csv"_s);
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(LOG);
}

std::unique_ptr<FlareHistoryWindow> TestFlareListPanel::make_window()
{
    auto window = std::make_unique<FlareHistoryWindow>(m_log);
    if (!refreshed(*window))
        QTest::qFail("the log was never read", __FILE__, __LINE__);
    return window;
}

void TestFlareListPanel::before_the_first_fetch()
{
    const auto window = make_window();
    FlareListPanel *panel = window->flare_list_panel();
    QCOMPARE(panel->header()->text(), u"SWPC flare list (7 days) - not fetched yet"_s);
    QCOMPARE(panel->table()->rowCount(), 0);
    QVERIFY(!history_unlisted_cb(*window)->isEnabled());
}

void TestFlareListPanel::official_flares_beside_the_log()
{
    const auto window = make_window();
    window->set_flare_list(list());
    FlareListPanel *panel = window->flare_list_panel();
    QCOMPARE(panel->header()->text(),
             u"SWPC flare list (7 days) - 3 flares, fetched 12-16 00:10 UTC  \u00b7  2 records skipped"_s);
    const QTableWidget *table = panel->table();
    QCOMPARE(table->rowCount(), 3);
    // Newest first.
    QCOMPARE(row_texts(table, 0), (QStringList{u"12-15 22:58"_s, u"Unk"_s, u"Unk"_s, u"in progress"_s,
                                               u"16"_s, u"in progress"_s, u"not logged here"_s}));
    QCOMPARE(row_texts(table, 1), (QStringList{u"12-12 14:00"_s, u"12-12 14:05"_s, u"12-12 14:12"_s,
                                               u"C1.9"_s, u"16"_s, u"12 min"_s, u"not logged here"_s}));
    QCOMPARE(row_texts(table, 2),
             (QStringList{u"12-10 06:16"_s, u"12-10 06:41"_s, u"12-10 06:59"_s, u"M2.5"_s, u"16"_s,
                          u"43 min"_s, u"peak M2.4 at 06:34, 3 rows"_s}));
    QVERIFY(history_unlisted_cb(*window)->isEnabled());

    // Rows the log gains are matched at the next refresh.
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-12 15:05:00,2026-12-12T14:05:00Z,16,1.900e-06,C1.9,class_change\n");
    file.close();
    QVERIFY(refreshed(*window));
    QCOMPARE(table->item(1, FlareListPanel::Logged)->text(), u"highest C1.9 at 14:05, 1 row"_s);
}

void TestFlareListPanel::filter_keeps_the_rows_swpc_does_not_list()
{
    const auto window = make_window();
    window->set_flare_list(list());
    QCOMPARE(history_table(*window)->model()->rowCount(), 7);
    history_unlisted_cb(*window)->setChecked(true);
    // The C4.2 row of the 11th: in the list's week, a flare of its own (back
    // under C by 02:30) that no official flare holds. The B rows and the row
    // from November are not for the list to judge.
    QCOMPARE(history_table(*window)->model()->rowCount(), 1);
    QCOMPARE(history_table(*window)->model()->index(0, 1).data().toString(), u"2026-12-11T02:00:00Z"_s);

    // Rows the monitor appends while the filter is on: the unlisted one shows
    // once, the one inside an official flare not at all.
    QVERIFY(shown_and_read(*window));
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-11 06:00:00,2026-12-11T05:00:00Z,16,3.000e-06,C3.0,class_change\n"
               "2026-12-12 15:05:00,2026-12-12T14:05:00Z,16,1.900e-06,C1.9,class_change\n");
    file.close();
    window->follow_log();
    QCOMPARE(history_table(*window)->model()->rowCount(), 2);
    QCOMPARE(history_table(*window)->model()->index(0, 1).data().toString(), u"2026-12-11T05:00:00Z"_s);
    QCOMPARE(history_table(*window)->model()->index(1, 1).data().toString(), u"2026-12-11T02:00:00Z"_s);

    history_unlisted_cb(*window)->setChecked(false);
    QCOMPARE(history_table(*window)->model()->rowCount(), 9);
}

void TestFlareListPanel::followed_peak_takes_its_climb_out_of_the_filter()
{
    const auto window = make_window();
    window->set_flare_list(list());
    QVERIFY(shown_and_read(*window));
    history_unlisted_cb(*window)->setChecked(true);
    const auto shown_times = [&window] {
        QStringList times;
        for (int row = 0; row < history_table(*window)->model()->rowCount(); ++row)
            times << history_table(*window)->model()->index(row, 1).data().toString();
        return times;
    };
    // A climb ten minutes before SWPC's C1.9 flare of 14:00-14:12: on its
    // own, a flare SWPC did not list.
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-12 14:50:00,2026-12-12T13:50:00Z,16,1.100e-06,C1.1,class_change\n"
               "2026-12-12 14:53:00,2026-12-12T13:53:00Z,16,1.400e-06,C1.4,class_change\n");
    file.flush();
    window->follow_log();
    QCOMPARE(shown_times(),
             (QStringList{u"2026-12-12T13:53:00Z"_s, u"2026-12-12T13:50:00Z"_s, u"2026-12-11T02:00:00Z"_s}));
    // Its peak row comes inside SWPC's flare: the climb is that flare's.
    file.write("2026-12-12 15:05:00,2026-12-12T14:05:00Z,16,1.900e-06,C1.9,peak:C1.9:1.900e-06\n");
    file.close();
    window->follow_log();
    QCOMPARE(shown_times(), QStringList{u"2026-12-11T02:00:00Z"_s});
    QCOMPARE(window->flare_list_panel()->table()->item(1, FlareListPanel::Logged)->text(),
             u"peak C1.9 at 14:05, 3 rows"_s);
}

void TestFlareListPanel::follow_appends_without_copying_the_log()
{
    const auto window = make_window();
    window->set_flare_list(list());
    QVERIFY(shown_and_read(*window));
    // The window's rows are the only copy of the log: the tab and the table
    // read them in place, so an append copies nothing.
    QVERIFY(!window->rows().shares_storage());
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-12 15:05:00,2026-12-12T14:05:00Z,16,1.900e-06,C1.9,class_change\n");
    file.close();
    window->follow_log();
    QCOMPARE(window->rows().size(), 8);
    QVERIFY(!window->rows().shares_storage());
    // The tab matched the new row all the same.
    QCOMPARE(window->flare_list_panel()->table()->item(1, FlareListPanel::Logged)->text(),
             u"highest C1.9 at 14:05, 1 row"_s);
}

void TestFlareListPanel::jump_at_the_peak()
{
    const auto window = make_window();
    window->set_flare_list(list());
    QSignalSpy jumps(window.get(), &FlareHistoryWindow::graph_jump_requested);
    FlareListPanel *panel = window->flare_list_panel();
    panel->jump_to_graph(); // nothing selected: nothing asked
    QCOMPARE(jumps.count(), 0);
    panel->table()->selectRow(2);
    panel->jump_to_graph();
    panel->table()->selectRow(0);
    panel->jump_to_graph();
    QCOMPARE(jumps.count(), 2);
    QCOMPARE(jumps.at(0).at(0).toString(), u"2026-12-10T06:41:00Z"_s);
    QCOMPARE(jumps.at(0).at(1).toString(), u"M2.5"_s); // the marker's label
    // In progress: its begin.
    QCOMPARE(jumps.at(1).at(0).toString(), u"2026-12-15T22:58:00Z"_s);

    // The selection stays on its flare when a newer list comes.
    panel->table()->selectRow(2);
    auto newer = std::make_shared<FlareList>(*list());
    newer->flares.push_back(flare("2026-12-16T00:01:00Z", nullptr, nullptr, ""));
    window->set_flare_list(newer);
    QCOMPARE(panel->table()->currentRow(), 3);
}

QTEST_MAIN(TestFlareListPanel)
#include "tst_flarelistpanel.moc"

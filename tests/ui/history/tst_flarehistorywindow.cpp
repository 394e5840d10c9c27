// The flare history window on its own, over real log files: display order,
// filters, sorting, export, the open-log action and the close handling.

#include "ui/graph/graphstrokes.h"
#include "feeds/backgroundfetch.h"
#include "ui/history/flarehistorywindow.h"

#include "tests/support/historyparts.h"
#include "tests/support/historyreads.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The title and text of one message box. The recorder's callbacks drop the parent widget, so a
// test can compare what was said but not which window it was said over.
struct Shown
{
    QString title;
    QString text;
};

// Answers the window's dialogs and records what it would have shown.
struct DialogRecorder
{
    QString answer; // the save-file name; empty cancels
    // Each save dialog adds three strings in order: caption, proposed name and file filter. A size
    // of 3 therefore means exactly one dialog was asked for.
    QStringList asked;
    QList<Shown> information;
    QList<Shown> warnings;

    // The callbacks capture this recorder by pointer, so it has to stay at its address for as long
    // as the window may call them. They look at the answer only when a dialog is asked for, which
    // lets a test set it long after the window was made.
    ModalDialogs dialogs()
    {
        ModalDialogs d;
        d.save_file_name = [this](QWidget *, const QString &caption, const QString &proposed, const QString &filter) {
            asked << caption << proposed << filter;
            return answer;
        };
        d.information = [this](QWidget *, const QString &title, const QString &text) {
            information.append({title, text});
        };
        d.warning = [this](QWidget *, const QString &title, const QString &text) { warnings.append({title, text}); };
        return d;
    }
};

// The column order of the log. The tests use its indexes directly: 0 logged time, 1 event time, 2
// satellite, 3 flux, 4 class, 5 note.
const QString HEADER = u"logged_at_local,event_time_utc,satellite,flux,class,note"_s;

// Builds one log line without its line end. Nothing is quoted, so a comma in the note yields more
// than six fields. The default flux and event time stay the same whatever class or logged time is
// passed, so a test that sorts by flux or looks for a certain event time has to pass its own.
QString row(const QString &logged, const QString &cls, const QString &note = {}, const QString &flux = u"1.000e-06"_s,
            const QString &event_time = u"2026-08-12T08:55:00Z"_s)
{
    return logged + u',' + event_time + u",GOES-16,"_s + flux + u',' + cls + u',' + note;
}

// With the default mode an existing file is truncated; pass Append to add to it. A failed check
// returns from this helper only: the test is marked as failed, but its function runs on. The file
// is closed, and so flushed, when the helper returns.
void write_file(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The join puts a line end between lines only, so one more is added after the last. Without it, a
// row appended later would run into the last one.
void write_log(const QString &path, const QStringList &lines)
{
    write_file(path, (lines.join(u'\n') + u'\n').toUtf8());
}

// A file that cannot be opened gives an empty array, the same as an empty file, so compare the
// result with content that is expected to be there.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of one column, top to bottom.
QStringList column(const QTableView *table, int col)
{
    // Reads through the model the table itself uses, so filter and sort have already been applied
    // and the list can be compared with what a user sees.
    QStringList texts;
    const QAbstractItemModel *model = table->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, col).data().toString();
    return texts;
}

QString header_line(qsizetype shown, qsizetype total, const QString &path)
{
    // The path goes in last, so a percent sign in it is not taken for a placeholder by a later
    // arg().
    return u"Flare history - %1 shown / %2 total  \u00b7  %3"_s.arg(shown).arg(total).arg(path);
}

} // namespace

// Each test writes its own log, makes its own window and drives it through the widgets or the
// public methods. A function ending in _data supplies the rows for the test of the same name. The
// fixture is built anew for each of those rows, so no file, recorded dialog or opened URL carries
// over from one to the next.
class TestFlareHistoryWindow final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void missing_log_shows_nothing();
    void newest_first_and_equal_seconds_keep_order();
    void filter_modes_data();
    void filter_modes();
    void cells_carry_colour_alignment_and_event_time();
    void row_colour_is_the_graph_colour_data();
    void row_colour_is_the_graph_colour();
    void columns_sort_by_value_and_time_data();
    void columns_sort_by_value_and_time();
    void chosen_sort_is_stable_and_persists();
    void bad_rows();
    void a_line_not_in_utf8_costs_only_its_bytes();
    void appended_row_waits_for_refresh();
    void followed_rows_appear_in_place_data();
    void followed_rows_appear_in_place();
    void following_a_changed_log_reads_it_anew_data();
    void following_a_changed_log_reads_it_anew();
    void following_waits_for_the_line_end();
    void following_a_burst_of_rows_keeps_the_view();
    void written_rows_are_taken_as_written_data();
    void written_rows_are_taken_as_written();
    void hidden_window_follows_nothing();
    void show_refreshes();
    void reading_a_large_log_leaves_the_window_responsive();
    void a_window_destroyed_mid_read_ends_the_read();

    void export_writes_the_rows_as_shown();
    void events_filter_keeps_the_flare_events_data();
    void events_filter_keeps_the_flare_events();
    void export_empty_selection();
    void export_cancelled();
    void export_notes_with_commas_round_trip();
    void export_failure_data();
    void export_failure();
    void export_never_replaces_the_log_data();
    void export_never_replaces_the_log();

    void jump_without_selection_asks_for_a_row();
    void rebuilds_keep_the_selected_record_data();
    void rebuilds_keep_the_selected_record();
    void jump_asks_for_the_graph_with_the_event_time();
    void open_log_file_creates_it_with_its_header();
    void close_hides_and_notifies();

public slots:
    // QDesktopServices calls its handler by name, so this has to be a slot. It is a public one
    // because Qt Test runs private slots as tests.
    void record_opened_url(const QUrl &url) { m_opened.append(url); }

private:
    // The caller owns the window, which has no parent. An empty callback stands for a test that
    // does not care about closing.
    std::unique_ptr<FlareHistoryWindow> make_window(FlareHistoryWindow::OnClosed on_closed = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
    // The windows hold pointers to this member through their dialog callbacks.
    DialogRecorder m_dialogs;
    QList<QUrl> m_opened;
};

void TestFlareHistoryWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the name is settled here. No file is made, so a test that writes none starts with a
    // missing log.
    m_log = m_dir->filePath(u"flares.csv"_s);
    // Assigned in place, which clears the answer and the records while the recorder keeps its
    // address.
    m_dialogs = DialogRecorder();
    m_opened.clear();
}

void TestFlareHistoryWindow::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with all that the test left in it, as long
    // as the files can be removed.
    m_dir.reset();
}

std::unique_ptr<FlareHistoryWindow> TestFlareHistoryWindow::make_window(FlareHistoryWindow::OnClosed on_closed)
{
    auto window = std::make_unique<FlareHistoryWindow>(m_log, nullptr, std::move(on_closed));
    // Set before the window is handed out, so that an export or a jump reaches the recorder
    // instead of waiting for a user.
    window->set_dialogs(m_dialogs.dialogs());
    return window;
}

void TestFlareHistoryWindow::construction()
{
    // The log holds a row, yet the table is expected to be empty below: making the window alone
    // must not read the file.
    write_log(m_log, {HEADER, row(u"2026-08-12 08:55:00"_s, u"M1.0"_s)});
    const auto window = make_window();
    QVERIFY(window->windowFlags() & Qt::Window);
    QCOMPARE(window->windowTitle(), u"Flare History"_s);
    QCOMPARE(window->minimumSize(), QSize(980, 420));
    QCOMPARE(window->size(), QSize(1100, 520));
    // The log is first read when the window is shown.
    QCOMPARE(history_hdr(*window)->text(), u"Flare history - loading\u2026"_s);
    QCOMPARE(history_hdr(*window)->objectName(), u"hdr"_s);
    QCOMPARE(history_table(*window)->model()->rowCount(), 0);
    QCOMPARE(history_filter_combo(*window)->count(), 8);
    QCOMPARE(history_filter_combo(*window)->currentIndex(), 0);
    QCOMPARE(history_filter_combo(*window)->itemText(7), u"C+M+X+X5+X10+X50"_s);

    const QStringList titles = {u"Logged (local)"_s, u"Event time (UTC)"_s, u"Satellite"_s, u"Flux"_s, u"Class"_s, u"Note"_s};
    // Five widths for six columns: the last section stretches over whatever space is left, so it
    // has no fixed width to check.
    const QList<int> widths = {150, 170, 100, 110, 70};
    QCOMPARE(history_table(*window)->model()->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        QCOMPARE(history_table(*window)->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(history_table(*window)->columnWidth(c), widths[c]);

    const QHeaderView *header = history_table(*window)->horizontalHeader();
    QVERIFY(header->stretchLastSection());
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(history_table(*window)->isSortingEnabled());
    // isHidden() tells whether the header itself was hidden. isVisible() would be false for any
    // child here, since the window has not been shown.
    QVERIFY(history_table(*window)->verticalHeader()->isHidden());
    QCOMPARE(history_table(*window)->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(history_table(*window)->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(history_table(*window)->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(history_table(*window)->alternatingRowColors());
    QVERIFY(!history_table(*window)->wordWrap());
    QCOMPARE(history_table(*window)->textElideMode(), Qt::ElideNone);
    QCOMPARE(history_jump_btn(*window)->toolTip(), u"If the selected event is within the graph window, focus the flux graph."_s);
    QCOMPARE(history_export_btn(*window)->text(), u"Export CSV\u2026"_s);
}

void TestFlareHistoryWindow::missing_log_shows_nothing()
{
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    QCOMPARE(history_table(*window)->model()->rowCount(), 0);
    QCOMPARE(history_hdr(*window)->text(), header_line(0, 0, m_log));
    // Looking at the history must not create the log; a missing file just counts as no rows.
    QVERIFY(!QFile::exists(m_log));
}

void TestFlareHistoryWindow::newest_first_and_equal_seconds_keep_order()
{
    // A peak row and a class_change row written in the same second.
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"class_change"_s),
                      row(u"2026-08-12 08:10:00"_s, u"M2.0"_s, u"peak:M2.0:2.000e-05"_s),
                      row(u"2026-08-12 08:10:00"_s, u"M2.0"_s, u"class_change"_s),
                      row(u"2026-08-12 08:20:00"_s, u"C5.0"_s, u"decay:C5.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    // The order is the file's, fully reversed. Of the two rows at 08:10:00, class_change was
    // written second and so stands above the peak. Had equal seconds kept the file's order, the
    // peak would be second in this list instead of third.
    QCOMPARE(column(history_table(*window), 5),
             (QStringList{u"decay:C5.0"_s, u"class_change"_s, u"peak:M2.0:2.000e-05"_s, u"class_change"_s}));
    QCOMPARE(column(history_table(*window), 0).first(), u"2026-08-12 08:20:00"_s);
}

void TestFlareHistoryWindow::filter_modes_data()
{
    // The mode is the index in the filter combo box, so reordering its items breaks these rows.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("classes"); // newest first
    QTest::newRow("All classes") << 0 << QStringList{u"X50.1"_s, u"X12.0"_s, u"X7.3"_s, u"X1.2"_s, u"M4.0"_s, u"C3.0"_s, u"B2.0"_s, u"A1.0"_s};
    QTest::newRow("C only") << 1 << QStringList{u"C3.0"_s};
    QTest::newRow("M only") << 2 << QStringList{u"M4.0"_s};
    // The letter X takes in every stronger X class too, so X7.3, X12.0 and X50.1 all pass.
    QTest::newRow("X only") << 3 << QStringList{u"X50.1"_s, u"X12.0"_s, u"X7.3"_s, u"X1.2"_s};
    // The numbered modes are bands and not lower limits: X7.3 passes here, but X12.0 belongs to
    // the X10 band and X50.1 to the X50 band.
    QTest::newRow("X5 only") << 4 << QStringList{u"X7.3"_s};
    QTest::newRow("X10 only") << 5 << QStringList{u"X12.0"_s};
    QTest::newRow("X50 only") << 6 << QStringList{u"X50.1"_s};
    QTest::newRow("C+M+X+X5+X10+X50") << 7 << QStringList{u"X50.1"_s, u"X12.0"_s, u"X7.3"_s, u"X1.2"_s, u"M4.0"_s, u"C3.0"_s};
}

void TestFlareHistoryWindow::filter_modes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, classes);
    QStringList lines{HEADER};
    const QStringList logged = {u"A1.0"_s, u"B2.0"_s, u"C3.0"_s, u"M4.0"_s, u""_s, u"X1.2"_s, u"X7.3"_s, u"X12.0"_s, u"X50.1"_s};
    // The minute is the index padded to two digits, so entry 4 is logged at 08:04:00. Later
    // entries are newer, and the table shows the list from its end to its start.
    for (int i = 0; i < logged.size(); ++i)
        lines << row(u"2026-08-12 08:%1:00"_s.arg(i, 2, 10, QChar(u'0')), logged[i]);
    write_log(m_log, lines);

    const auto window = make_window();
    QVERIFY(refreshed(*window));
    history_filter_combo(*window)->setCurrentIndex(mode); // a change of mode re-filters at once
    QCOMPARE(column(history_table(*window), 4), classes);
    // The row with an empty class counts in the total only.
    QCOMPARE(history_hdr(*window)->text(), header_line(classes.size(), 9, m_log));
}

// A row reads in the colour its class has on the graph's line and flare marks.
void TestFlareHistoryWindow::row_colour_is_the_graph_colour_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("colour");
    QTest::newRow("C") << u"C1.0"_s << u"#ffeb3b"_s;
    QTest::newRow("M") << u"M9.9"_s << u"#ff9800"_s;
    QTest::newRow("X4.9") << u"X4.9"_s << u"#ff3131"_s;
    // X4.9 and X5.0 stand on either side of a colour change. X12.0 then shares the colour of X5.0,
    // although the filter has a separate band for it, and X50.0 already has the next colour.
    QTest::newRow("X5.0") << u"X5.0"_s << u"#66FF33"_s;
    QTest::newRow("X12.0") << u"X12.0"_s << u"#66FF33"_s;
    QTest::newRow("X50.0") << u"X50.0"_s << u"#ff00ff"_s;
}

void TestFlareHistoryWindow::row_colour_is_the_graph_colour()
{
    QFETCH(QString, cls);
    QFETCH(QString, colour);
    // Written without the header line: the first line of a log is a row if it reads as one, so
    // this row is still expected at index 0.
    write_log(m_log, {row(u"2026-08-12 08:01:00"_s, cls, u"class_change"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    const QModelIndex cell = history_table(*window)->model()->index(0, 4);
    QCOMPARE(cell.data().toString(), cls);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(colour));
    // The cell has been checked against the literal; this checks the literal against the graph's
    // own function. A colour changed in only one of the two places fails here or above.
    QCOMPARE(QColor(colour), QColor(QLatin1StringView(flux_line_color(FlareClass::parse(cls)))));
}

void TestFlareHistoryWindow::cells_carry_colour_alignment_and_event_time()
{
    // The two rows differ in what matters below: the B row has no event time and a class without a
    // colour, while the newer X row has both and comes first.
    write_log(m_log, {row(u"2026-08-12 08:00:00"_s, u"B3.2"_s, {}, u"3.200e-07"_s, u""_s),
                      row(u"2026-08-12 08:01:00"_s, u"X2.0"_s, u"class_change"_s, u"2.000e-04"_s, u"2026-08-12T08:01:00Z"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    const QAbstractItemModel *model = history_table(*window)->model();
    QCOMPARE(model->index(0, 4).data().toString(), u"X2.0"_s);
    // The class colours the whole row and not just the Class cell.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(model->index(0, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(u"#ff3131"_s));
    // A B class sets no foreground at all, which leaves the text to the view's own palette.
    QVERIFY(!model->index(1, 0).data(Qt::ForegroundRole).isValid());
    // The first column carries the event time as a hidden value, in the log's exact text. For a
    // row without one it is an empty string.
    QCOMPARE(model->index(0, 0).data(Qt::UserRole).toString(), u"2026-08-12T08:01:00Z"_s);
    QCOMPARE(model->index(1, 0).data(Qt::UserRole).toString(), QString());
    QCOMPARE(model->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // The note is free text of any length and is left-aligned, unlike the flux, which is centred.
    QCOMPARE(model->index(0, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
}

void TestFlareHistoryWindow::columns_sort_by_value_and_time_data()
{
    // Each row: the cells of the column for three log rows (oldest first),
    // and the order ascending sorting shows them in.
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");

    // As text these would sort 1.183e-04, 1.194e-06, 9.500e-07.
    QTest::newRow("flux by value") << 3 << QStringList{u"1.183e-04"_s, u"1.194e-06"_s, u"9.500e-07"_s}
                                   << QStringList{u"9.500e-07"_s, u"1.194e-06"_s, u"1.183e-04"_s};
    // Ascending order puts 3e-6 before 2.000e-05 by value, and the text that is no number after
    // both.
    QTest::newRow("flux the log cannot read goes last")
        << 3 << QStringList{u"n/a"_s, u"2.000e-05"_s, u"3e-6"_s} << QStringList{u"3e-6"_s, u"2.000e-05"_s, u"n/a"_s};
    // As text X10.0 would sort below X2.3; a class the log cannot read goes last.
    QTest::newRow("class by value") << 4 << QStringList{u"X10.0"_s, u"X2.3"_s, u"M9.9"_s}
                                    << QStringList{u"M9.9"_s, u"X2.3"_s, u"X10.0"_s};
    QTest::newRow("class the log cannot read goes last")
        << 4 << QStringList{u"?"_s, u"X1.0"_s, u"B1.5"_s} << QStringList{u"B1.5"_s, u"X1.0"_s, u"?"_s};
    // X10 is above X9.9 though "X1" sorts below "X9" as text, and A is below
    // B whatever the number; texts that read as no class follow, as text.
    QTest::newRow("class by value, tricky")
        << 4 << QStringList{u"X9.9"_s, u"B1.0"_s, u"zz"_s, u"X10"_s, u"A9.9"_s, u"C"_s, u"M5.0"_s}
        << QStringList{u"A9.9"_s, u"B1.0"_s, u"M5.0"_s, u"X9.9"_s, u"X10"_s, u"C"_s, u"zz"_s};
    // The sign and the short form are still numbers: +1.1e-03 lies above 1e-3, which lies just
    // above 9.99e-04. The trailing x makes 1.0E-03x unreadable, so it goes to the end with the
    // dash. Those two are ordered as text, where the dash comes before a digit.
    QTest::newRow("flux by value, tricky")
        << 3 << QStringList{u"1e-3"_s, u"9.99e-04"_s, u"1.0E-03x"_s, u"2.5e-09"_s, u"-"_s, u"+1.1e-03"_s}
        << QStringList{u"2.5e-09"_s, u"9.99e-04"_s, u"1e-3"_s, u"+1.1e-03"_s, u"-"_s, u"1.0E-03x"_s};
    // 07:00 UTC, 07:30 UTC, 08:00 UTC, written three ways.
    QTest::newRow("event time in time order")
        << 1 << QStringList{u"2026-08-12T08:00:00Z"_s, u"2026-08-12T09:00:00+02:00"_s, u"2026-08-12 07:30"_s}
        << QStringList{u"2026-08-12T09:00:00+02:00"_s, u"2026-08-12 07:30"_s, u"2026-08-12T08:00:00Z"_s};
    // Sorted as text, 2026-08-12 08:00:00 would come before 2026-08-12T07:00:00, because a space
    // sorts below T. By time the T07 row comes first.
    QTest::newRow("logged time in time order")
        << 0 << QStringList{u"2026-08-12 08:00:00"_s, u"2026-08-12T07:00:00"_s, u"2026-08-11 23:59:59"_s}
        << QStringList{u"2026-08-11 23:59:59"_s, u"2026-08-12T07:00:00"_s, u"2026-08-12 08:00:00"_s};
}

void TestFlareHistoryWindow::columns_sort_by_value_and_time()
{
    QFETCH(int, col);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);
    QStringList lines;
    for (int i = 0; i < cells.size(); ++i) {
        // A complete row is built first and then one field is replaced, so the rows differ only in
        // the column under test, the logged minute and the note. The cells must contain no comma,
        // or the later fields would shift.
        QStringList fields = row(u"2026-08-12 08:0%1:00"_s.arg(i), u"C1.0"_s, u"n%1"_s.arg(i)).split(u',');
        fields[col] = cells[i];
        lines << fields.join(u',');
    }
    write_log(m_log, lines);
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    history_table(*window)->sortByColumn(col, Qt::AscendingOrder);
    QCOMPARE(column(history_table(*window), col), ascending);
    history_table(*window)->sortByColumn(col, Qt::DescendingOrder);
    QStringList descending = ascending;
    // Descending has to be the exact mirror, so unreadable cells, last when ascending, come first
    // here. The cells within each case differ, so ties play no part.
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(column(history_table(*window), col), descending);
}

void TestFlareHistoryWindow::chosen_sort_is_stable_and_persists()
{
    write_log(m_log, {row(u"2026-08-12 08:00:00"_s, u"M1.0"_s, u"first"_s),
                      row(u"2026-08-12 08:01:00"_s, u"C1.0"_s, u"second"_s),
                      row(u"2026-08-12 08:02:00"_s, u"M1.0"_s, u"third"_s),
                      row(u"2026-08-12 08:03:00"_s, u"C1.0"_s, u"fourth"_s)});
    const auto window = make_window();
    // The window is really shown here, since the mouse click below needs a header that has been
    // laid out.
    QVERIFY(shown_and_read(*window));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    history_table(*window)->selectRow(1); // "third"
    // A click on the Class header sorts by class; equal classes stay newest first.
    QHeaderView *header = history_table(*window)->horizontalHeader();
    // Ten pixels into the section keeps the click away from its edge, where a press could start a
    // resize instead of a sort.
    const QPoint class_section(header->sectionViewportPosition(4) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, class_section);
    QCOMPARE(header->sortIndicatorSection(), 4);
    // Which way the first click sorts is left open, so the expected list is built from the order
    // the header reports.
    const Qt::SortOrder order = header->sortIndicatorOrder();
    // This inner order is the same for both directions. Only the two class groups change places;
    // the rows within one class stay newest first instead of being mirrored.
    const QStringList c_rows{u"fourth"_s, u"second"_s};
    const QStringList m_rows{u"third"_s, u"first"_s};
    const QStringList expected = order == Qt::AscendingOrder ? c_rows + m_rows : m_rows + c_rows;
    QCOMPARE(column(history_table(*window), 5), expected);
    // The selection stays on the same log row.
    const QModelIndex current = history_table(*window)->currentIndex();
    QCOMPARE(current.siblingAtColumn(5).data().toString(), u"third"_s);
    // In Qt the current index and the selection are separate states, so a re-sort has to carry
    // both along.
    QVERIFY(history_table(*window)->selectionModel()->isRowSelected(current.row()));

    // The chosen sort applies at the next refresh and filter change too.
    QVERIFY(refreshed(*window));
    QCOMPARE(column(history_table(*window), 5), expected);
    history_filter_combo(*window)->setCurrentIndex(7);
    QCOMPARE(column(history_table(*window), 5), expected);
}

void TestFlareHistoryWindow::bad_rows()
{
    // Four kinds of line meet here. Too few fields and the blank line count for nothing, the empty
    // class counts in the total only, and the spaces around C1.0 are trimmed, which leaves two
    // rows held and one shown.
    write_log(m_log, {HEADER, u"2026-08-12 08:00:00,2026-08-12T08:00:00Z,GOES-16,1.000e-06"_s, // 4 fields
                      row(u"2026-08-12 08:01:00"_s, u""_s, u"class_change"_s),                      // empty class
                      row(u"2026-08-12 08:02:00"_s, u" C1.0 "_s), u""_s});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    QCOMPARE(window->rows().size(), 2);
    QCOMPARE(column(history_table(*window), 4), QStringList{u"C1.0"_s});
    QCOMPARE(history_hdr(*window)->text(), header_line(1, 2, m_log));
}

void TestFlareHistoryWindow::a_line_not_in_utf8_costs_only_its_bytes()
{
    // The second line has six fields, with C1.0 in the class column, but begins with two bytes
    // that cannot occur in UTF-8. The space after them also ends the hex escape, which would
    // otherwise take in the b.
    write_file(m_log, (HEADER + u'\n' + row(u"2026-08-12 08:00:00"_s, u"M1.0"_s) + u'\n').toUtf8() + "\xff\xfe bad,x,y,z,C1.0,\n");
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    // The line an editor saved in another encoding shows too, its bad bytes
    // as U+FFFD; the history is not emptied by it.
    QCOMPARE(history_table(*window)->model()->rowCount(), 2);
    QStringList classes = column(history_table(*window), 4);
    // Sorted because the test leaves open where a row with an unreadable logged time stands.
    classes.sort();
    QCOMPARE(classes, (QStringList{u"C1.0"_s, u"M1.0"_s}));
    QCOMPARE(history_hdr(*window)->text(), header_line(2, 2, m_log));
}

void TestFlareHistoryWindow::appended_row_waits_for_refresh()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"M1.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    write_file(m_log, (row(u"2026-08-12 08:01:00"_s, u"M2.0"_s) + u'\n').toUtf8(), QIODevice::Append);

    // The appended M2.0 would pass this filter, so its absence shows that a filter change works on
    // the rows in memory and does not read the file.
    history_filter_combo(*window)->setCurrentIndex(2);
    QCOMPARE(column(history_table(*window), 4), QStringList{u"M1.0"_s});
    // The read goes on in the background, so the click is made inside the helper that waits for
    // the rows to arrive.
    QVERIFY(read_by(*window, [&window] { history_refresh_btn(*window)->click(); }));
    QCOMPARE(column(history_table(*window), 4), (QStringList{u"M2.0"_s, u"M1.0"_s}));
    QCOMPARE(history_hdr(*window)->text(), header_line(2, 2, m_log));
}

void TestFlareHistoryWindow::followed_rows_appear_in_place_data()
{
    QTest::addColumn<int>("sort_column"); // -1: the default sort
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("default sort, newest first") << -1 << int(Qt::DescendingOrder)
                                                << QStringList{u"fourth"_s, u"second"_s, u"first"_s};
    // The new row has a flux of 1e-05, which is M1.0. It belongs between C1.0 and M2.0 by flux and
    // by class alike, so it must be inserted in the middle and not put at an end.
    QTest::newRow("flux ascending") << 3 << int(Qt::AscendingOrder)
                                    << QStringList{u"first"_s, u"fourth"_s, u"second"_s};
    QTest::newRow("flux descending") << 3 << int(Qt::DescendingOrder)
                                     << QStringList{u"second"_s, u"fourth"_s, u"first"_s};
    QTest::newRow("class ascending") << 4 << int(Qt::AscendingOrder)
                                     << QStringList{u"first"_s, u"fourth"_s, u"second"_s};
}

void TestFlareHistoryWindow::followed_rows_appear_in_place()
{
    QFETCH(int, sort_column);
    QFETCH(int, order);
    QFETCH(QStringList, notes);
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"first"_s, u"1.000e-06"_s),
                      row(u"2026-08-12 08:01:00"_s, u"M2.0"_s, u"second"_s, u"2.000e-05"_s),
                      row(u"2026-08-12 08:02:00"_s, u"B5.0"_s, u"third"_s, u"5.000e-07"_s)});
    const auto window = make_window();
    QVERIFY(shown_and_read(*window));
    history_filter_combo(*window)->setCurrentIndex(7); // C, M and X
    if (sort_column >= 0)
        history_table(*window)->sortByColumn(sort_column, Qt::SortOrder(order));
    // The sort decides where this row stands, so it is looked up by its note. It is selected to
    // show that the selection stays on it while rows are inserted around it.
    const QModelIndex first = history_table(*window)->model()->match(history_table(*window)->model()->index(0, 5), Qt::DisplayRole,
                                                            u"first"_s).value(0);
    history_table(*window)->selectRow(first.row());

    // Two rows as the monitor writes them: one the filter keeps, one it hides.
    FlareLog log(m_log, [] { return QDateTime(QDate(2026, 8, 12), QTime(8, 3)); });
    FluxReading reading;
    reading.outage = false;
    reading.sat.number = 16;
    reading.time = u"2026-08-12T08:03:00Z"_s;
    reading.flux = 1e-05;
    reading.flare_class = FlareClass::from_flux(reading.flux);
    log.log_flare_event(reading, u"fourth"_s);
    // 1e-07 is B1.0, which the chosen filter hides: the row adds to the total but not to the
    // table.
    reading.flux = 1e-07;
    reading.flare_class = FlareClass::from_flux(reading.flux);
    log.log_flare_event(reading, u"fifth"_s);
    // One call takes in both rows. The table is checked straight after it with no wait, so rows
    // added at the end of the log must be in place when the call returns.
    window->follow_log();

    QCOMPARE(column(history_table(*window), 5), notes);
    // Shown are C1.0, M2.0 and the new M1.0; the two B rows make up the five.
    QCOMPARE(history_hdr(*window)->text(), header_line(3, 5, m_log));
    QCOMPARE(window->rows().size(), 5);
    QCOMPARE(history_filter_combo(*window)->currentIndex(), 7);
    const QHeaderView *header = history_table(*window)->horizontalHeader();
    // Following must leave the sort indicator alone. Without a chosen sort that is column 0, the
    // window's default.
    QCOMPARE(header->sortIndicatorSection(), sort_column < 0 ? 0 : sort_column);
    QCOMPARE(int(header->sortIndicatorOrder()), order);
    const QModelIndex current = history_table(*window)->currentIndex();
    QCOMPARE(current.siblingAtColumn(5).data().toString(), u"first"_s);
    // selectedRows() returns indexes in column 0, hence the sibling. Comparing the whole list also
    // rules out a second selected row.
    QCOMPARE(history_table(*window)->selectionModel()->selectedRows(), QModelIndexList{current.siblingAtColumn(0)});
    // A refresh shows the same: the followed rows are the log's rows.
    QVERIFY(refreshed(*window));
    QCOMPARE(column(history_table(*window), 5), notes);
}

void TestFlareHistoryWindow::following_a_changed_log_reads_it_anew_data()
{
    QTest::addColumn<QStringList>("rewritten"); // the whole log afterwards
    QTest::addColumn<QStringList>("shown");     // notes, newest first
    const QString a = row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"a"_s);
    const QString b = row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"b"_s);
    const QString c = row(u"2026-08-12 08:02:00"_s, u"C3.0"_s, u"c"_s);
    QTest::newRow("shrunk") << QStringList{HEADER, a} << QStringList{u"a"_s};
    // The edited row is as long as the old one and the file has grown, so by size alone this looks
    // like a plain append. Only the changed content gives it away.
    QTest::newRow("last row edited, then grown")
        << QStringList{HEADER, a, row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"B"_s), c}
        << QStringList{u"c"_s, u"B"_s, u"a"_s};
    // The log is again longer than before, but its rows are in another order. The row that occurs
    // twice is shown twice: equal rows are not merged.
    QTest::newRow("replaced by a longer log")
        << QStringList{HEADER, c, b, a, a} << QStringList{u"c"_s, u"b"_s, u"a"_s, u"a"_s};
}

void TestFlareHistoryWindow::following_a_changed_log_reads_it_anew()
{
    QFETCH(QStringList, rewritten);
    QFETCH(QStringList, shown);
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"a"_s),
                      row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"b"_s)});
    const auto window = make_window();
    QVERIFY(shown_and_read(*window));
    QCOMPARE(column(history_table(*window), 5), (QStringList{u"b"_s, u"a"_s}));
    // This truncates and rewrites the file, so the window still holds the rows of the old content.
    write_log(m_log, rewritten);
    // Found changed, the log is read whole again.
    QVERIFY(read_by(*window, [&window] { window->follow_log(); }));
    QCOMPARE(column(history_table(*window), 5), shown);
    QCOMPARE(history_hdr(*window)->text(), header_line(shown.size(), shown.size(), m_log));
}

void TestFlareHistoryWindow::following_waits_for_the_line_end()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"a"_s)});
    const auto window = make_window();
    QVERIFY(shown_and_read(*window));
    // A line still being written shows once it ends; CR LF ends lines too.
    write_file(m_log, (row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"b"_s)).toUtf8(), QIODevice::Append);
    // The second row is complete but for its line end, so nothing may be taken from it yet; more
    // of the note could still follow.
    window->follow_log();
    QCOMPARE(column(history_table(*window), 5), QStringList{u"a"_s});
    // The first two bytes end the row left open above, and a whole new row follows. One call then
    // has to deliver both, the first of them pieced together from two writes. The exact notes also
    // show that no carriage return stays behind in the last field.
    write_file(m_log, "\r\n" + row(u"2026-08-12 08:02:00"_s, u"C3.0"_s, u"c"_s).toUtf8() + "\r\n",
               QIODevice::Append);
    window->follow_log();
    QCOMPARE(column(history_table(*window), 5), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    QCOMPARE(history_hdr(*window)->text(), header_line(3, 3, m_log));
}

void TestFlareHistoryWindow::following_a_burst_of_rows_keeps_the_view()
{
    // Many rows at once (another program appending) take the rebuild, with
    // the same result as rows followed one poll at a time.
    write_log(m_log, {HEADER, row(u"2026-08-12 07:00:00"_s, u"C1.0"_s, u"first"_s, u"5.000e-06"_s)});
    const auto window = make_window();
    QVERIFY(shown_and_read(*window));
    history_filter_combo(*window)->setCurrentIndex(2); // M only
    history_table(*window)->sortByColumn(3, Qt::DescendingOrder);
    QByteArray burst;
    // Odd numbers give M rows and even ones B rows, 100 of each. The digit is the remainder by 9
    // plus one, used for class and flux alike: 17 gives M9.0 with 9.000e-05, and 9 gives M1.0 with
    // 1.000e-05.
    for (int i = 0; i < 200; ++i) {
        const QString cls = i % 2 ? u"M%1.0"_s.arg(i % 9 + 1) : u"B1.0"_s;
        const QString flux = i % 2 ? u"%1.000e-05"_s.arg(i % 9 + 1) : u"1.000e-07"_s;
        burst += (row(u"2026-08-12 08:00:00"_s, cls, u"n%1"_s.arg(i), flux) + u'\n').toUtf8();
    }
    write_file(m_log, burst, QIODevice::Append);
    // The burst is in the file but has not been read. With all classes shown the table therefore
    // holds just the first row, which the M filter had hidden and which can now be selected.
    history_filter_combo(*window)->setCurrentIndex(0);
    history_table(*window)->selectRow(0); // the C1.0 row: all else is M or B
    history_filter_combo(*window)->setCurrentIndex(7);
    QCOMPARE(history_table(*window)->currentIndex().siblingAtColumn(5).data().toString(), u"first"_s);
    window->follow_log();

    // The 100 M rows and the one C row are shown. The total is the 200 new rows plus the first.
    QCOMPARE(history_hdr(*window)->text(), header_line(101, 201, m_log));
    QCOMPARE(history_table(*window)->currentIndex().siblingAtColumn(5).data().toString(), u"first"_s);
    QCOMPARE(history_table(*window)->horizontalHeader()->sortIndicatorSection(), 3);
    // Many rows share a flux, so the column is compared with the one after a full read instead of
    // with a written-out list.
    const QStringList followed = column(history_table(*window), 3);
    QVERIFY(refreshed(*window));
    QCOMPARE(column(history_table(*window), 3), followed);
    // The largest M flux is 9.000e-05. The C row at 5.000e-06 lies below the smallest M row, so it
    // comes last.
    QCOMPARE(followed.first(), u"9.000e-05"_s);
    QCOMPARE(followed.last(), u"5.000e-06"_s);
}

void TestFlareHistoryWindow::written_rows_are_taken_as_written_data()
{
    QTest::addColumn<bool>("other_program_first"); // another program appends a row before the write
    QTest::addColumn<QStringList>("shown");         // notes, newest first
    QTest::newRow("right after the rows shown") << false << QStringList{u"polled"_s, u"a"_s};
    QTest::newRow("after rows another program appended") << true
                                                         << QStringList{u"polled"_s, u"other"_s, u"a"_s};
}

void TestFlareHistoryWindow::written_rows_are_taken_as_written()
{
    QFETCH(bool, other_program_first);
    QFETCH(QStringList, shown);
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"a"_s)});
    const auto window = make_window();
    QVERIFY(shown_and_read(*window));
    if (other_program_first)
        write_file(m_log, (row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"other"_s) + u'\n').toUtf8(), QIODevice::Append);
    FlareLog log(m_log, [] { return QDateTime(QDate(2026, 8, 12), QTime(8, 2)); });
    FluxReading reading;
    reading.outage = false;
    reading.sat.number = 16;
    reading.time = u"2026-08-12T08:02:00Z"_s;
    reading.flux = 3e-06;
    reading.flare_class = FlareClass::from_flux(reading.flux);
    log.log_flare_event(reading, u"polled"_s);
    // Takes from the log what it has just appended, so that it can be handed to the window without
    // going through the file.
    const std::optional<LogAppend> written = log.take_appended();
    QVERIFY(written);
    // Taken as written, the rows need no read of the file: without it, History
    // would find no log at all, and nothing to show.
    const QString moved = m_dir->filePath(u"moved.csv"_s);
    // In the other case the file stays in place, because the window has never seen the other
    // program's row and can learn of it only from the log.
    if (!other_program_first)
        QVERIFY(QFile::rename(m_log, moved));
    window->follow_written(*written);
    QCOMPARE(column(history_table(*window), 5), shown);
    QCOMPARE(history_hdr(*window)->text(), header_line(shown.size(), shown.size(), m_log));
    // Compares all rows held with those of a fresh read, wherever the file now is. A row taken as
    // written must equal the same row parsed from disk in its fields, not just in the notes
    // checked above.
    QCOMPARE(window->rows().to_list(), FlareLog(other_program_first ? m_log : moved).read_rows().to_list());
}

void TestFlareHistoryWindow::hidden_window_follows_nothing()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"a"_s)});
    const auto window = make_window();
    // Loads the log without showing the window, so the window holds one row and is still hidden
    // when the log grows.
    QVERIFY(refreshed(*window));
    write_file(m_log, (row(u"2026-08-12 08:01:00"_s, u"C2.0"_s, u"b"_s) + u'\n').toUtf8(), QIODevice::Append);
    window->follow_log();
    // Checked on the rows held and not on the table, so a row taken in but not displayed would
    // fail too.
    QCOMPARE(window->rows().size(), 1);
    QVERIFY(shown_and_read(*window)); // which reads the log
    QCOMPARE(column(history_table(*window), 5), (QStringList{u"b"_s, u"a"_s}));
}

void TestFlareHistoryWindow::show_refreshes()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"M1.0"_s)});
    const auto window = make_window();
    // The test asks for no refresh of its own; showing the window has to start the read.
    QVERIFY(shown_and_read(*window));
    QCOMPARE(history_table(*window)->model()->rowCount(), 1);
    QCOMPARE(history_hdr(*window)->text(), header_line(1, 1, m_log));
}

namespace {

// Some 16 MB of rows, each with a byte an editor saved in Latin-1: long
// enough to read for a while, each line decoded apart.
QByteArray large_latin1_log(qsizetype size = 16 * 1024 * 1024)
{
    // The row ends with its note, so the extra text becomes part of the note. A lone E9 byte
    // before a line end is not valid UTF-8, which makes every row need the replacement character.
    const QByteArray line = row(u"2026-08-12 08:00:00"_s, u"C1.0"_s, u"class_change"_s).toUtf8() + " caf\xE9\n";
    QByteArray text = HEADER.toUtf8() + '\n';
    // The loop overshoots the size by less than one line, so this reservation is enough and the
    // text is never moved while it grows.
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

} // namespace

void TestFlareHistoryWindow::reading_a_large_log_leaves_the_window_responsive()
{
    const QByteArray log = large_latin1_log();
    write_file(m_log, log);
    const auto window = make_window();
    // The spy is attached before the read starts, so the signal cannot be missed.
    QSignalSpy loaded(window.get(), &FlareHistoryWindow::loaded);
    window->refresh();
    // The GUI thread goes on while the log is read: what is posted now runs
    // before the rows come, with the window saying it is loading.
    bool ran = false;
    QString header_meanwhile;
    // Runs at the next turn of the event loop, inside the wait below. If refresh() read the log on
    // this thread, the signal would already have been recorded by then and the flag would stay
    // false.
    QTimer::singleShot(0, window.get(), [&] {
        ran = loaded.isEmpty();
        header_meanwhile = history_hdr(*window)->text();
    });
    // Up to 30 seconds, a limit for slow machines and not an expected time: the wait ends as soon
    // as the signal comes.
    QVERIFY(loaded.wait(30'000));
    QVERIFY(ran);
    QCOMPARE(header_meanwhile, u"Flare history - loading\u2026"_s);
    // The header line has a line end too but is no row.
    const qsizetype rows = log.count('\n') - 1;
    QCOMPARE(window->rows().size(), rows);
    QCOMPARE(history_hdr(*window)->text(), header_line(rows, rows, m_log));
    QCOMPARE(history_table(*window)->model()->index(0, 5).data().toString(), u"class_change caf\uFFFD"_s);
}

void TestFlareHistoryWindow::a_window_destroyed_mid_read_ends_the_read()
{
    write_file(m_log, large_latin1_log());
    auto window = make_window();
    QSignalSpy loaded(window.get(), &FlareHistoryWindow::loaded);
    window->refresh();
    window.reset(); // does not wait for the read
    QVERIFY(loaded.isEmpty());
    // The read gives up within a chunk: it has ended before a whole read of
    // a quarter of that log does.
    const QString quarter = m_dir->filePath(u"quarter.csv"_s);
    // A full read of this smaller log on the present thread serves as the clock. It scales with
    // the speed of the machine, which a fixed sleep would not.
    write_file(quarter, large_latin1_log(4 * 1024 * 1024));
    QVERIFY(FlareLog(quarter).read_rows().size() > 0);
    // With no time to wait, this holds only if the abandoned read is already over.
    QVERIFY(BackgroundFetch::wait_for_workers(std::chrono::milliseconds(0)));
    // Nothing is delivered to the window that is gone.
    QCoreApplication::processEvents();
    QVERIFY(loaded.isEmpty());
}

void TestFlareHistoryWindow::export_writes_the_rows_as_shown()
{
    // The C row between the two M rows shows that the export leaves out what the filter hides.
    const QStringList rows{row(u"2026-08-12 08:00:00"_s, u"M1.0"_s, u"class_change"_s),
                           row(u"2026-08-12 08:01:00"_s, u"C1.0"_s, u"class_change"_s),
                           row(u"2026-08-12 08:02:00"_s, u"M5.5"_s, u"peak:M5.5:5.500e-05"_s)};
    write_log(m_log, QStringList{HEADER} + rows);
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    history_filter_combo(*window)->setCurrentIndex(2);
    QCOMPARE(column(history_table(*window), 4), (QStringList{u"M5.5"_s, u"M1.0"_s}));

    // As shown: newest first.
    m_dialogs.answer = m_dir->filePath(u"out.csv"_s);
    history_export_btn(*window)->click();
    QCOMPARE(m_dialogs.asked, (QStringList{u"Export flare history"_s, u"flares_export.csv"_s, u"CSV (*.csv)"_s}));
    // The rows come out with their fields exactly as they were logged, under the header line, in
    // the table's order and not the log's.
    QCOMPARE(read_file(m_dialogs.answer), (HEADER + u'\n' + rows[2] + u'\n' + rows[0] + u'\n').toUtf8());
    QCOMPARE(m_dialogs.information.size(), 1);
    QCOMPARE(m_dialogs.information[0].title, u"Export"_s);
    QCOMPARE(m_dialogs.information[0].text, u"Exported 2 row(s) to:\n"_s + m_dialogs.answer);
    QVERIFY(m_dialogs.warnings.isEmpty());

    // Sorted by the logged time, oldest first: so written.
    history_table(*window)->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(column(history_table(*window), 4), (QStringList{u"M1.0"_s, u"M5.5"_s}));
    m_dialogs.answer = m_dir->filePath(u"sorted.csv"_s);
    // The first export went through the button and this one calls the method; both lead to the
    // same dialogs and the same file format.
    window->export_csv();
    QCOMPARE(read_file(m_dialogs.answer), (HEADER + u'\n' + rows[0] + u'\n' + rows[2] + u'\n').toUtf8());
}

void TestFlareHistoryWindow::events_filter_keeps_the_flare_events_data()
{
    QTest::addColumn<int>("classes"); // the class filter's index
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("all classes") << 0
                                 << QStringList{u"decay:M1.2"_s, u"peak:M5.5:5.500e-05"_s, u"rise_onset:+8.00e-08/s"_s};
    // The two filters add up: the rise onset is a flare event but its class is B8.0, so the M
    // filter drops it, and the M1.0 class change is dropped by the events filter.
    QTest::newRow("and M only") << 2 << QStringList{u"decay:M1.2"_s, u"peak:M5.5:5.500e-05"_s};
}

void TestFlareHistoryWindow::events_filter_keeps_the_flare_events()
{
    QFETCH(int, classes);
    QFETCH(QStringList, notes);
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"B8.0"_s, u"rise_onset:+8.00e-08/s"_s),
                      row(u"2026-08-12 08:01:00"_s, u"C1.0"_s, u"class_change"_s),
                      row(u"2026-08-12 08:02:00"_s, u"M1.0"_s, u"class_change"_s),
                      row(u"2026-08-12 08:03:00"_s, u"M5.5"_s, u"peak:M5.5:5.500e-05"_s),
                      row(u"2026-08-12 08:09:00"_s, u"M1.2"_s, u"decay:M1.2"_s),
                      row(u"2026-08-12 08:10:00"_s, u"C9.0"_s, u"class_change"_s)});
    const auto window = make_window();
    QSignalSpy chosen(window.get(), &FlareHistoryWindow::events_chosen);
    QVERIFY(refreshed(*window));
    history_filter_combo(*window)->setCurrentIndex(classes);
    QCOMPARE(history_events_combo(*window)->itemText(0), u"all rows"_s);
    QCOMPARE(history_events_combo(*window)->itemText(1), u"flare events only (peak, decay, rise onset)"_s);
    QCOMPARE(window->events_filter(), HistoryEvents::AllRows);

    window->set_events_filter(HistoryEvents::FlareEvents);
    QCOMPARE(column(history_table(*window), 5), notes);
    QVERIFY(history_hdr(*window)->text().contains(u"%1 shown / 6 total"_s.arg(notes.size())));
    // The signal is for choices made in the combo box. Were it sent for a value set by code too, a
    // caller restoring a kept choice would get it reported back.
    QVERIFY(chosen.isEmpty()); // set, not chosen

    // The user's choice is reported, to be kept.
    QVERIFY(shown_and_read(*window));
    // The key goes to the combo box as from a user. Up moves from the second item to the first
    // without opening the list, which counts as a choice.
    history_events_combo(*window)->setFocus();
    QTest::keyClick(history_events_combo(*window), Qt::Key_Up);
    QCOMPARE(window->events_filter(), HistoryEvents::AllRows);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<HistoryEvents>(), HistoryEvents::AllRows);
}

void TestFlareHistoryWindow::export_empty_selection()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    // The X50 filter leaves nothing of a log with one C row. The export still goes through: the
    // file gets its header line and the message reports zero rows.
    history_filter_combo(*window)->setCurrentIndex(6);
    m_dialogs.answer = m_dir->filePath(u"empty.csv"_s);
    window->export_csv();
    QCOMPARE(read_file(m_dialogs.answer), (HEADER + u'\n').toUtf8());
    QCOMPARE(m_dialogs.information.size(), 1);
    QCOMPARE(m_dialogs.information[0].text, u"Exported 0 row(s) to:\n"_s + m_dialogs.answer);
}

void TestFlareHistoryWindow::export_cancelled()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    window->export_csv(); // the recorder answers with no name
    // Three strings are one dialog: the user was asked, and the empty answer ended the export
    // without any message.
    QCOMPARE(m_dialogs.asked.size(), 3);
    QVERIFY(m_dialogs.information.isEmpty());
    QVERIFY(m_dialogs.warnings.isEmpty());
    // The folder still holds the log alone, so cancelling leaves no partial or temporary file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"flares.csv"_s});
}

void TestFlareHistoryWindow::export_notes_with_commas_round_trip()
{
    // The note holds two commas that are not quoted. Reading has to take all that follows the
    // fifth comma as the note, or the exported row would lose its end.
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"M1.0"_s, u"peak:M1.0,hand,edited"_s),
                      row(u"2026-08-12 08:01:00"_s, u""_s, u"class_change"_s),
                      row(u"2026-08-12 08:02:00"_s, u"B1.0"_s, u""_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    m_dialogs.answer = m_dir->filePath(u"round.csv"_s);
    window->export_csv();
    const FlareLogRows exported = FlareLog(m_dialogs.answer).read_rows().to_list();
    QCOMPARE(exported.size(), 2); // the row without a class is exported in no mode
    // As shown, newest first.
    QCOMPARE(exported[1], window->rows().row(0));
    QCOMPARE(exported[1].note, u"peak:M1.0,hand,edited"_s);
    // The rows held keep the log's order and include the one without a class at index 1, so the
    // newest is index 2. In the exported file it comes first.
    QCOMPARE(exported[0], window->rows().row(2));
}

void TestFlareHistoryWindow::export_failure_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("folder that does not exist") << u"no/such/folder/out.csv"_s;
    // The test makes a folder of this name, so the path exists but cannot be opened as a file.
    QTest::newRow("a folder at the target path") << u"taken.csv"_s;
    // Root may write any file that is merely read-only; an immutable one it may not.
    QTest::newRow("an immutable file") << u"locked.csv"_s;
}

namespace {

// Uses the Linux chattr command. The result is false both when the command cannot be started and
// when it fails, for example for lack of rights or on a file system without this flag.
bool set_immutable(const QString &path, bool on)
{
    return QProcess::execute(u"chattr"_s, {on ? u"+i"_s : u"-i"_s, path}) == 0;
}

} // namespace

void TestFlareHistoryWindow::export_failure()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkdir(u"taken.csv"_s));
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    const QString header_before = history_hdr(*window)->text();

    m_dialogs.answer = m_dir->filePath(target);
    const QByteArray locked_content = "earlier export\n";
    if (target == u"locked.csv"_s) {
        write_file(m_dialogs.answer, locked_content);
        // Setting the flag needs rights and a file system that not every machine has, so this data
        // row is skipped there and not failed.
        if (!set_immutable(m_dialogs.answer, true))
            QSKIP("chattr +i is not available here");
    }
    // What the system itself says when this file is opened for writing.
    QFile probe(m_dialogs.answer);
    QVERIFY(!probe.open(QIODevice::WriteOnly | QIODevice::Append));
    const QString system_message = probe.errorString();
    window->export_csv();
    if (target == u"locked.csv"_s) {
        // The flag comes off before the comparisons, since a failed check leaves the function and
        // the temporary folder could then not be removed.
        QVERIFY(set_immutable(m_dialogs.answer, false));
        // A failed export must leave an earlier file of that name as it was.
        QCOMPARE(read_file(m_dialogs.answer), locked_content);
    } else {
        // In the second case the path still exists, but as the folder made above, hence the test
        // for a file and not for mere existence.
        QVERIFY(!QFileInfo(m_dialogs.answer).isFile());
    }
    QCOMPARE(m_dialogs.warnings.size(), 1);
    QCOMPARE(m_dialogs.warnings[0].title, u"Export failed"_s);
    QCOMPARE(m_dialogs.warnings[0].text, system_message);
    QVERIFY(m_dialogs.information.isEmpty());
    // A failed export touches neither the header line nor the rows held.
    QCOMPARE(history_hdr(*window)->text(), header_before);
    QCOMPARE(window->rows().size(), 1);
}

void TestFlareHistoryWindow::export_never_replaces_the_log_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::newRow("the log's own path") << u"flares.csv"_s;
    QTest::newRow("a roundabout path") << u"sub/../flares.csv"_s;
    QTest::newRow("a link to the log") << u"link.csv"_s;
}

void TestFlareHistoryWindow::export_never_replaces_the_log()
{
    QFETCH(QString, target);
    // The roundabout path goes through this folder, so it has to exist for the path to lead back
    // to the log.
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s), row(u"2026-08-12 08:01:00"_s, u"M1.0"_s)});
    // A link has its own path, so comparing names is not enough to find that it leads to the log.
    QVERIFY(QFile::link(m_log, m_dir->filePath(u"link.csv"_s)));
    const QByteArray before = read_file(m_log);
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    // With the M filter set, an export over the log would drop its C row, so a replaced log cannot
    // go unnoticed in the comparison below.
    history_filter_combo(*window)->setCurrentIndex(2);

    m_dialogs.answer = m_dir->filePath(target);
    window->export_csv();
    QCOMPARE(read_file(m_log), before);
    QCOMPARE(m_dialogs.warnings.size(), 1);
    QCOMPARE(m_dialogs.warnings[0].title, u"Export failed"_s);
    QVERIFY(m_dialogs.warnings[0].text.contains(u"flare log"_s));
    QVERIFY(m_dialogs.information.isEmpty());
}

void TestFlareHistoryWindow::jump_without_selection_asks_for_a_row()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const auto window = make_window();
    QVERIFY(refreshed(*window));
    // The table has a row but none is selected: a refresh does not pick one by itself.
    history_jump_btn(*window)->click();
    QCOMPARE(m_dialogs.information.size(), 1);
    QCOMPARE(m_dialogs.information[0].title, u"Jump to Graph"_s);
    QCOMPARE(m_dialogs.information[0].text, u"Select a history row first."_s);
}

void TestFlareHistoryWindow::rebuilds_keep_the_selected_record_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kept"); // the note of the row selected afterwards; empty for none
    QTest::newRow("refresh with a new row") << u"refresh"_s << u"second"_s;
    // For the filter cases the name of the change is also the text of the combo box item, which
    // the test uses to choose it.
    QTest::newRow("filter that keeps the row") << u"M only"_s << u"second"_s;
    QTest::newRow("filter that hides the row") << u"C only"_s << QString();
}

void TestFlareHistoryWindow::rebuilds_keep_the_selected_record()
{
    QFETCH(QString, change);
    QFETCH(QString, kept);
    // The logged time is half a minute after the event time, and both differ from row to row. The
    // time in the jump request thus tells which row it came from and which of its two times was
    // sent.
    const auto log_row = [](int minute, const QString &cls, const QString &note) {
        const QString time = u"2026-08-12T08:%1:00Z"_s.arg(minute, 2, 10, QChar(u'0'));
        return row(u"2026-08-12 08:%1:30"_s.arg(minute, 2, 10, QChar(u'0')), cls, note, u"1.000e-06"_s, time);
    };
    write_log(m_log, {HEADER, log_row(0, u"C1.0"_s, u"first"_s), log_row(1, u"M1.0"_s, u"second"_s),
                      log_row(2, u"C2.0"_s, u"third"_s)});
    const auto window = make_window();
    QSignalSpy requests(window.get(), &FlareHistoryWindow::graph_jump_requested);
    QVERIFY(refreshed(*window));
    // Newest first, the rows are third, second, first, so index 1 is the second record.
    history_table(*window)->selectRow(1);
    QCOMPARE(history_table(*window)->currentIndex().siblingAtColumn(5).data().toString(), u"second"_s);

    if (change == u"refresh"_s) {
        // The new row goes on top and moves the second record from index 1 to 2. A selection kept
        // by row number would end up on the third.
        write_file(m_log, (log_row(3, u"X1.0"_s, u"fourth"_s) + u'\n').toUtf8(), QIODevice::Append);
        QVERIFY(read_by(*window, [&window] { history_refresh_btn(*window)->click(); }));
        QCOMPARE(column(history_table(*window), 5), (QStringList{u"fourth"_s, u"third"_s, u"second"_s, u"first"_s}));
    } else {
        history_filter_combo(*window)->setCurrentText(change);
    }

    // Both are taken before the jump button is clicked, so they show the state the rebuild left
    // behind.
    const QModelIndex current = history_table(*window)->currentIndex();
    const QModelIndexList selected = history_table(*window)->selectionModel()->selectedRows();
    history_jump_btn(*window)->click();
    if (kept.isEmpty()) {
        // Hiding the record clears the current index as well as the selection, and does not move
        // them to a neighbour. The jump then behaves as if nothing had ever been selected.
        QVERIFY(!current.isValid());
        QVERIFY(selected.isEmpty());
        QCOMPARE(m_dialogs.information.size(), 1);
        QCOMPARE(m_dialogs.information[0].text, u"Select a history row first."_s);
        QVERIFY(requests.isEmpty());
        return;
    }
    QVERIFY(current.isValid());
    QCOMPARE(current.siblingAtColumn(5).data().toString(), kept);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].row(), current.row());
    QVERIFY(m_dialogs.information.isEmpty());
    QCOMPARE(requests.size(), 1);
    // This is the event time; the logged time of that row is 08:01:30.
    QCOMPARE(requests[0][0].toString(), u"2026-08-12T08:01:00Z"_s);
}

void TestFlareHistoryWindow::jump_asks_for_the_graph_with_the_event_time()
{
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const auto window = make_window();
    QSignalSpy requests(window.get(), &FlareHistoryWindow::graph_jump_requested);
    QVERIFY(refreshed(*window));
    history_table(*window)->selectRow(0);
    window->jump_to_graph();
    QVERIFY(m_dialogs.information.isEmpty());
    QCOMPARE(requests.size(), 1);
    // The row was logged at 08:00:00 but its event time is 08:55, the default of the row helper,
    // so the two cannot be mixed up.
    QCOMPARE(requests[0][0].toString(), u"2026-08-12T08:55:00Z"_s);
    QCOMPARE(requests[0][1].toString(), u"C1.0"_s); // the graph marks the event with its class
}

void TestFlareHistoryWindow::open_log_file_creates_it_with_its_header()
{
    // Sends file URLs to the slot of this name, so that no program is started and the test can see
    // what would have been opened.
    QDesktopServices::setUrlHandler(u"file"_s, this, "record_opened_url");
    const auto window = make_window();
    // No refresh comes first: opening the log does not depend on its having been read.
    history_open_btn(*window)->click();
    QVERIFY(QFileInfo(m_log).isFile());
    // The header line alone, so that the first row goes in under it.
    QCOMPARE(read_file(m_log), HEADER.toUtf8() + platform::LINE_TERMINATOR);
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_log)});

    // An existing log is handed over untouched.
    write_log(m_log, {HEADER, row(u"2026-08-12 08:00:00"_s, u"C1.0"_s)});
    const QByteArray before = read_file(m_log);
    window->open_log_file();
    QCOMPARE(read_file(m_log), before);
    QCOMPARE(m_opened.size(), 2);
    // The handler applies to the whole process and points at this object, so it is taken out again
    // at the end.
    QDesktopServices::unsetUrlHandler(u"file"_s);
}

void TestFlareHistoryWindow::close_hides_and_notifies()
{
    int notified = 0;
    const auto window = make_window([&notified] {
        ++notified;
        // The callback fails after it has counted. The exception must not escape from close(), and
        // the window has to be hidden all the same.
        throw std::runtime_error("a failing notification");
    });
    QVERIFY(shown_and_read(*window));
    QVERIFY(window->isVisible());
    QVERIFY(!window->close()); // the close is refused: the window lives on
    QVERIFY(window->isHidden());
    // Once only: the refused close must not report a second time.
    QCOMPARE(notified, 1);
}

// Provides main() with the application object that widgets need, and runs the private slots as
// tests. The moc output is included after it because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestFlareHistoryWindow)
#include "tst_flarehistorywindow.moc"

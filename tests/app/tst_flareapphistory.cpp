// The monitor window's flare history window: the "Show History" toggle, the
// close by the title bar, rows that polls append while it is open, the jump to
// the graph and the window in the quit sequence. Polls go to a real HTTP
// server on 127.0.0.1.

#include "app/flareapp.h"
#include "ui/history/flarehistorywindow.h"
#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/historyparts.h"
#include "tests/support/historyreads.h"
#include "tests/support/monitorfixture.h"
#include "tests/support/monitorparts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <mutex>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// One long-band sample at 08:55 with the given flux.
QByteArray feed_body(const char *flux)
{
    // The flux goes in as bare text, so it must be a valid JSON number: "2.3e-05" gives "flux":
    // 2.3e-05, which is class M2.3.
    return QByteArray(R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": )") + flux
           + R"(, "energy": "0.1-0.8nm"}])";
}

// Three days of hourly samples at B2.0 up to 2026-08-12 08:55.
QByteArray three_days_body()
{
    QByteArray body = "[";
    const QDateTime newest(QDate(2026, 8, 12), QTime(8, 55), Qt::UTC);
    // Both ends count, so this makes 73 samples, oldest first, starting at 2026-08-09T08:55:00Z.
    for (int hours_before = 72; hours_before >= 0; --hours_before) {
        // A UTC time prints with a trailing Z in ISODate, the form the feed's time tags have.
        const QString tag = newest.addSecs(-3600 * hours_before).toString(Qt::ISODate);
        body += R"({"time_tag": ")" + tag.toLatin1() + R"(", "satellite": 16, "flux": 2e-07, "energy": "0.1-0.8nm"})";
        // The sample at 0 hours closes the array; a comma there would be invalid JSON.
        body += hours_before > 0 ? "," : "]";
    }
    return body;
}

int shown_rows(const FlareHistoryWindow *window)
{
    return history_table(*window)->model()->rowCount();
}

#ifdef Q_OS_LINUX
// Counts the times a file is opened for reading only and closed again, as
// the system reports them.
class FileReads final
{
public:
    explicit FileReads(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileReads()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileReads(const FileReads &) = delete;
    FileReads &operator=(const FileReads &) = delete;

    bool watching() const { return m_fd >= 0; }
    // The reads since the last call.
    int take()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_CLOSE_NOWRITE)
                    ++m_reads;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return std::exchange(m_reads, 0);
    }

private:
    int m_fd;
    int m_reads = 0;
};
#endif

// Shows History by its button and waits for it to read the log.
[[nodiscard]] bool open_history(const std::unique_ptr<FlareApp> &app)
{
    return read_by(*history_window(), [&app] { button(app, "toggle_history_btn")->click(); });
}

} // namespace

// Rows reach the history window in two ways: write_log() puts them in flares.csv, and a poll logs
// a class change. Tests that need logged rows call write_log() before make_window(), and tests
// that need a polled row set the feed before it, since the constructor polls too. After that a
// poll runs only when a test asks for it.
class TestFlareAppHistory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void toggle_shows_and_hides();
    void close_by_title_bar_resets_the_button();
    void polled_row_appears_at_once();
    // Qt Test runs a _data slot before the slot it is named after, then calls that one once for
    // each row.
    void jump_brings_up_the_graph_data();
    void jump_brings_up_the_graph();
    void jump_raises_a_visible_graph();
    void jump_marks_the_event_data();
    void jump_marks_the_event();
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
    poll_timer(app)->stop(); // the tests run the polls themselves
    return app;
}

// Replaces the whole log: WriteOnly truncates the file, and the header comes first. The newline
// after the last line lets a row that a poll appends start on a line of its own. The file is
// closed when the QFile goes out of scope, so the log is complete before the caller builds its
// window.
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
    FlareHistoryWindow *history = history_window();
    QVERIFY(history);
    QVERIFY(!history->isVisible());
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Show &History"_s);

    // The toggle applies the current opacity, whatever the window had.
    app->apply_opacity(0.6);
    history->setWindowOpacity(1.0);
    QVERIFY(open_history(app));
    QVERIFY(history->isVisible());
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Hide &History"_s);
    QVERIFY(qAbs(history->windowOpacity() - 0.6) < 0.01); // stored in 1/255 steps
    QCOMPARE(shown_rows(history), 2);
    QVERIFY(history_hdr(*history)->text().startsWith(u"Flare history - 2 shown / 2 total"_s));

    button(app, "toggle_history_btn")->click();
    QVERIFY(!history->isVisible());
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Show &History"_s);
}

void TestFlareAppHistory::close_by_title_bar_resets_the_button()
{
    const auto app = make_window();
    button(app, "toggle_history_btn")->click();
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Hide &History"_s);
    QVERIFY(!history_window()->close());
    QVERIFY(!history_window()->isVisible());
    QVERIFY(history_window()); // hidden, not destroyed
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Show &History"_s);
}

void TestFlareAppHistory::polled_row_appears_at_once()
{
    // The open history shows a row a poll writes without a refresh, with the
    // filter, the sort and the selection as the user left them.
    m_monitor.feed.set(200, feed_body("2.3e-05"));
    const auto app = make_window(); // the first poll logs its class change
    QVERIFY(open_history(app));
    FlareHistoryWindow *history = history_window();
    QCOMPARE(shown_rows(history), 1);
    history_filter_combo(*history)->setCurrentIndex(7);
    history_table(*history)->sortByColumn(3, Qt::AscendingOrder);
    history_table(*history)->selectRow(0);

    m_monitor.feed.set(200, feed_body("3.1e-06"));
#ifdef Q_OS_LINUX
    FileReads reads(m_monitor.data_file(u"flares.csv"_s));
    QVERIFY(reads.watching());
#endif
    QVERIFY(poll_now(*app)); // a new class: a second class_change row in the log
    QCOMPARE(shown_rows(history), 2);
#ifdef Q_OS_LINUX
    // History took the row from the poll: the log was written, not read again.
    QCOMPARE(reads.take(), 0);
#endif
    QCOMPARE(history_table(*history)->model()->index(0, 4).data().toString(), u"C3.1"_s);
    QCOMPARE(history_table(*history)->model()->index(1, 4).data().toString(), u"M2.3"_s);
    QCOMPARE(history_table(*history)->currentIndex().siblingAtColumn(4).data().toString(), u"M2.3"_s);
    QCOMPARE(history_filter_combo(*history)->currentIndex(), 7);
    QCOMPARE(history_table(*history)->horizontalHeader()->sortIndicatorSection(), 3);
    QVERIFY(history_hdr(*history)->text().startsWith(u"Flare history - 2 shown / 2 total"_s));

    // A poll that writes nothing leaves the table as it is.
    QVERIFY(poll_now(*app));
    QCOMPARE(shown_rows(history), 2);
}

void TestFlareAppHistory::jump_brings_up_the_graph_data()
{
    QTest::addColumn<QString>("event_time");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("styled");
    QTest::newRow("feed time tag") << u"2026-08-12T08:55:00Z"_s
                                   << u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 6h of live flux"_s
                                   << true;
    // Text that is no time is quoted as it stands in the status, and the label keeps its style.
    QTest::newRow("unparseable time") << u"not a time"_s << u"Status: History - not a time (open graph)"_s << false;
    // The log line gets an empty second field, which the status words as "no time".
    QTest::newRow("no time") << QString() << u"Status: History - no time (open graph)"_s << false;
}

void TestFlareAppHistory::jump_brings_up_the_graph()
{
    QFETCH(QString, event_time);
    QFETCH(QString, status);
    QFETCH(bool, styled);
    write_log({u"2026-08-12 08:55:00,"_s + event_time + u",GOES-16,2.000e-05,M2.0,class_change"_s});
    const auto app = make_window();
    QVERIFY(open_history(app));
    FlareHistoryWindow *history = history_window();
    QVERIFY(QTest::qWaitForWindowExposed(history));
    QVERIFY(!graph_window()->isVisible());
    const QColor colour_before = text_colour(label(app, "status_label"));

    // A double-click on the row is the jump.
    QTableView *table = history_table(*history);
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());

    QVERIFY(graph_window()->isVisible());
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);
    QCOMPARE(label(app, "status_label")->text(), status);
    QCOMPARE(text_colour(label(app, "status_label")), styled ? QColor(u"#00e5ff"_s) : colour_before);
}

void TestFlareAppHistory::jump_raises_a_visible_graph()
{
    write_log({u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.000e-05,M2.0,class_change"_s});
    const auto app = make_window();
    button(app, "toggle_graph_btn")->click();
    QVERIFY(open_history(app));
    FlareHistoryWindow *history = history_window();
    history_table(*history)->selectRow(0);
    history_jump_btn(*history)->click();
    // Raised, not toggled away.
    QVERIFY(graph_window()->isVisible());
    QCOMPARE(button(app, "toggle_graph_btn")->text(), u"Hide Flux &Graph"_s);
    QCOMPARE(label(app, "status_label")->text(),
             u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 6h of live flux"_s);

    // The status names the span the graph shows now.
    graph_window()->set_span_hours(72);
    history_jump_btn(*history)->click();
    QCOMPARE(label(app, "status_label")->text(),
             u"Status: History focus 2026-08-12T08:55:00Z - graph shows last 72h of live flux"_s);
}

void TestFlareAppHistory::jump_marks_the_event_data()
{
    QTest::addColumn<QString>("event_time");
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("in_view");
    // The hours are the span the jump should choose: the narrowest of 6, 24 and 72 that reaches
    // the event, counted back from the newest sample at 2026-08-12 08:55. 06:12 is 2 h 43 min
    // earlier, so 6.
    QTest::newRow("within six hours") << u"2026-08-12T06:12:00Z"_s << 6 << true;
    // 20 h 55 min before the newest sample: too old for 6, within 24.
    QTest::newRow("yesterday") << u"2026-08-11T12:00:00Z"_s << 24 << true;
    // 47 h 25 min before it: past 24, within 72.
    QTest::newRow("two days ago") << u"2026-08-10T09:30:00Z"_s << 72 << true;
    // Nearly seven days back, beyond the widest span: the graph goes to 72 and keeps the mark, but
    // has no line for it.
    QTest::newRow("last week") << u"2026-08-05T09:30:00Z"_s << 72 << false;
}

void TestFlareAppHistory::jump_marks_the_event()
{
    QFETCH(QString, event_time);
    QFETCH(int, hours);
    QFETCH(bool, in_view);
    m_monitor.feed.set(200, three_days_body());
    write_log({u"2000-01-01 00:00:00,"_s + event_time + u",GOES-16,2.300e-04,X2.3,peak:X2.3:2.300e-04"_s});
    const auto app = make_window();
    QVERIFY(open_history(app));
    FlareHistoryWindow *history = history_window();
    // The poll's own class change is the newest row; the logged peak the oldest.
    QCOMPARE(shown_rows(history), 2);
    history_table(*history)->selectRow(1);
    history_jump_btn(*history)->click();

    FluxGraphWindow *graph = graph_window();
    QVERIFY(graph->isVisible());
    QCOMPARE(graph->span_hours(), hours);
    QVERIFY(graph->mark());
    QCOMPARE(graph->mark()->time, *parse_time_tag(QStringView(event_time)));
    QCOMPARE(graph->mark()->flare_class.text(), u"X2.3"_s);
    QCOMPARE(graph->mark_line().has_value(), in_view);
    QCOMPARE(label(app, "status_label")->text(),
             u"Status: History focus %1 - graph shows last %2h of live flux"_s.arg(event_time).arg(hours));

    // The next jump moves the mark, within the span shown: the span stays.
    // A poll leaves the mark; closing the graph ends it.
    history_table(*history)->selectRow(0);
    history_jump_btn(*history)->click();
    QCOMPARE(graph->span_hours(), hours);
    QCOMPARE(graph->mark()->time, *parse_time_tag(std::string_view("2026-08-12T08:55:00Z")));
    QCOMPARE(graph->mark()->flare_class.text(), u"B2.0"_s);
    QVERIFY(poll_now(*app));
    QVERIFY(graph->mark());
    QVERIFY(!graph->close());
    QVERIFY(!graph->mark());
}

void TestFlareAppHistory::quit_closes_and_disposes()
{
    const auto app = make_window();
    button(app, "toggle_history_btn")->click();
    QPointer<FlareHistoryWindow> history = history_window();
    app->quit_app();
    QVERIFY(history);
    QVERIFY(!history->isVisible());
    QCOMPARE(button(app, "toggle_history_btn")->text(), u"Show &History"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!history);
}

QTEST_MAIN(TestFlareAppHistory)
#include "tst_flareapphistory.moc"

// The real program as a user runs it: build/vantrel under Xvfb, its home in a
// temporary folder, the feed from the replay server. What is checked is what
// a user gets: the flare log's rows, the notifications and the tray icon on its
// own session bus, the exit code after SIGTERM, the console.
// libfaketime speeds the program's clock so the 10 s polls come twenty times
// a second... twenty times as often; the replay server runs in real time.

#include "tests/support/privatebus.h"
#include "tests/support/statusnotifierwatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The drill's X-ray day and, beside it, its proton event and storm, SWPC's
// scales and alerts, as tools/make_drill.py wrote them.
QStringList drill_replay_arguments()
{
    QStringList arguments{u"--day"_s,
                          QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/x-class-drill.json")};
    for (const auto &[option, file] :
         {std::pair{"--protons", "protons"}, std::pair{"--kp-minute", "kp-1m"}, std::pair{"--kp", "kp"},
          std::pair{"--scales", "scales"}, std::pair{"--alerts", "alerts"}}) {
        arguments << QLatin1StringView(option)
                  << QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/x-class-drill-%1.json")
                         .arg(QLatin1StringView(file));
    }
    return arguments;
}

// A real day of the feed, in the repository.
const QString RECORDED_DAY = QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/goes15-2012-06-01-1m.json");

const QString FAKETIME_LIBRARY = u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s;
constexpr int CLOCK_SPEEDUP = 20;

struct LogRow
{
    QString event_time;
    QString satellite;
    QString flux;
    QString flare_class;
    QString note;
    int fields = 0;
};

// A replay server in its own process, for the life of the object.
class Replay
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.start(QStringLiteral(VANTREL_REPLAY_EXECUTABLE), arguments);
        if (!m_process.waitForReadyRead(10000))
            return false;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (!line.startsWith(u"VANTREL_SWPC_URL="_s))
            return false;
        m_url = line.section(u'=', 1);
        return true;
    }
    QString url() const { return m_url; }
    ~Replay()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QString m_url;
};

// The monitor under Xvfb with a temporary home.
class Monitor
{
public:
    // Its session bus is `bus_address`; without one, a bus that is not
    // there: a test run never notifies the desktop it runs on.
    // `drill`: what scripts/run --drill adds, the drill's folder in the
    // environment (with TMPDIR, the folder it was made in) and the options.
    struct Drill
    {
        QString folder;
        QStringList options;
    };
    explicit Monitor(const QString &feed_url, const QString &executable = QStringLiteral(VANTREL_EXECUTABLE),
                     const QString &bus_address = {}, const Drill &drill = {})
    {
        QDir().mkpath(home());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"VANTREL_DATA_DIR"_s);
        env.insert(u"HOME"_s, home());
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                   bus_address.isEmpty() ? u"unix:path="_s + m_home.filePath(u"no-bus"_s) : bus_address);
        env.insert(u"VANTREL_SWPC_URL"_s, feed_url);
        env.insert(u"FAKETIME"_s, u"+0 x%1"_s.arg(CLOCK_SPEEDUP));
        env.insert(u"FAKETIME_DONT_RESET"_s, u"1"_s);
        if (!drill.folder.isEmpty()) {
            env.insert(u"VANTREL_DRILL_FOLDER"_s, drill.folder);
            env.insert(u"TMPDIR"_s, QFileInfo(drill.folder).path());
        }
        m_process.setProcessEnvironment(env);
        // The shell records the program's pid, then becomes the program.
        const QString script = u"echo $$ > '%1'; LD_PRELOAD='%2' exec '%3' %4"_s.arg(
            pid_file(), FAKETIME_LIBRARY, executable, drill.options.join(u' '));
        m_process.start(u"xvfb-run"_s, {u"-a"_s, u"-s"_s, u"-screen 0 1280x800x24"_s, u"sh"_s, u"-c"_s, script});
    }
    ~Monitor()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString home() const { return m_home.filePath(u"home"_s); }
    QString log_path() const { return home() + u"/.local/share/Vantrel/flares.csv"_s; }
    qint64 pid() const
    {
        QFile file(pid_file());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }
    // SIGTERM, as a session logout sends it; returns the exit code, or -1.
    int terminate()
    {
        if (pid() <= 0 || ::kill(pid_t(pid()), SIGTERM) != 0)
            return -1;
        if (!m_process.waitForFinished(30000))
            return -1;
        return m_process.exitCode();
    }
    // Standard output and error so far.
    QString console()
    {
        m_console += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_console;
    }
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }

    QList<LogRow> rows() const
    {
        QList<LogRow> rows;
        QFile file(log_path());
        if (!file.open(QIODevice::ReadOnly))
            return rows;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u',');
            if (fields.size() >= 6)
                rows.append({fields[1], fields[2], fields[3], fields[4], fields.mid(5).join(u','),
                             int(fields.size())});
        }
        return rows;
    }
    QString header() const
    {
        QFile file(log_path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
    }

private:
    QString pid_file() const { return m_home.filePath(u"pid"_s); }

    QTemporaryDir m_home;
    QProcess m_process;
    QString m_console;
    QString m_errors;
};

// A drill's folder as scripts/run makes it, in a temporary folder of its own.
QString make_drill_folder(const QTemporaryDir &temp)
{
    QTemporaryDir folder(temp.filePath(u"vantrel-drill.XXXXXX"_s));
    folder.setAutoRemove(false);
    QFile out(folder.filePath(u"replay.out"_s));
    if (out.open(QIODevice::WriteOnly))
        out.write("VANTREL_SWPC_URL=http://127.0.0.1\n");
    return folder.path();
}

int first_index(const QList<LogRow> &rows, const QString &note_prefix)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].note.startsWith(note_prefix))
            return i;
    }
    return -1;
}

QString describe(const QList<LogRow> &rows)
{
    QStringList lines;
    for (const LogRow &row : rows)
        lines << row.event_time + u' ' + row.flare_class + u' ' + row.note;
    return lines.join(u'\n');
}

} // namespace

class TestMonitorRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty())
            QSKIP("xvfb-run is not installed (scripts/test installs it)");
        if (!QFileInfo::exists(FAKETIME_LIBRARY))
            QSKIP("libfaketime is not installed (scripts/test installs it)");
    }

    void drill_writes_its_rows_in_order()
    {
        // The desktop: a session bus of the test's own, a notification
        // service that records what the program tells it, and a panel that
        // hosts tray icons there.
        PrivateBus bus;
        QVERIFY2(bus.is_running(), "dbus-daemon (Debian package dbus) did not start");
        RecordingNotificationService service;
        QVERIFY(service.register_on(bus.connect(u"service"_s)));
        StatusNotifierWatcher tray_host;
        QVERIFY(tray_host.register_on(bus.connect(u"tray-host"_s)));

        Replay replay;
        QVERIFY(
            replay.start(drill_replay_arguments() << u"--start"_s << u"00:45"_s << u"--speed"_s << u"60"_s));
        QTemporaryDir temp;
        const QString drill_folder = make_drill_folder(temp);
        Monitor monitor(replay.url(), QStringLiteral(VANTREL_EXECUTABLE), bus.address(), {drill_folder, {}});
        // The flare peaks about 30 replayed minutes in and decays below C by 01:32.
        QTRY_VERIFY_WITH_TIMEOUT(first_index(monitor.rows(), u"decay:"_s) >= 0, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.rows().last().event_time >= u"2026-01-01T01:25:00Z"_s, 60000);
        // Beside the flare, the proton event and the storm that follow it:
        // the Scales line (which the tray tooltip ends with) says S2 and G3.
        static const QRegularExpression scales_line(
            u"\\nScales: R\\d \u00b7 S2 \\(\\d+ pfu\\) \u00b7 G3 \\(Kp 7\\.00\\)$"_s);
        QTRY_VERIFY_WITH_TIMEOUT(scales_line.match(tray_host.first_item_tooltip().value_or(QString())).hasMatch(),
                                 60000);
        // The replay stops after its recording's last minute (01:35): the drill is over.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.console().contains(u"Drill over - the replay has ended\n"_s), 60000);
        QCOMPARE(monitor.terminate(), 0);
        QVERIFY2(!QFileInfo::exists(drill_folder), qPrintable(monitor.errors()));

        const QList<LogRow> rows = monitor.rows();
        QCOMPARE(monitor.header(), u"logged_at_local,event_time_utc,satellite,flux,class,note"_s);
        QCOMPARE(rows.first().note, u"class_change"_s);
        const int peak = first_index(rows, u"peak:X"_s);
        const int decay = first_index(rows, u"decay:"_s);
        QVERIFY2(peak > 0 && peak < decay, qPrintable(describe(rows)));
        // The C7 precursor's fall back into B while its rise held is no rise
        // onset (its rate falls), and the X flare's climb is found at C2.0:
        // the drill writes none.
        QVERIFY2(first_index(rows, u"rise_onset:"_s) < 0, qPrintable(describe(rows)));
        QCOMPARE(rows[peak].note, u"peak:%1:%2"_s.arg(rows[peak].flare_class, rows[peak].flux));
        // The flare's top, not the reading of the poll that completed the hold.
        QCOMPARE(rows[peak].note, u"peak:X2.3:2.300e-04"_s);
        QCOMPARE(rows[peak].event_time, u"2026-01-01T01:14:00Z"_s);
        QCOMPARE(first_index(rows, u"peak:"_s), peak); // the one peak of the drill
        // Whatever the locale: six fields a row, numbers with a decimal point.
        static const QRegularExpression flux_text(u"^\\d\\.\\d{3}e[-+]\\d{2}$"_s);
        static const QRegularExpression class_text(u"^[ABCMX]\\d+\\.\\d$"_s);
        for (const LogRow &row : rows) {
            QCOMPARE(row.fields, 6);
            QVERIFY2(flux_text.match(row.flux).hasMatch(), qPrintable(row.flux));
            QVERIFY2(class_text.match(row.flare_class).hasMatch(), qPrintable(row.flare_class));
        }

        // The rise passes every class level, each announced by a class change.
        QStringList levels;
        for (const LogRow &row : rows.mid(0, peak)) {
            if (row.note == u"class_change"_s && !levels.contains(row.flare_class.left(1)))
                levels << row.flare_class.left(1);
        }
        QVERIFY2(levels.contains(u"C"_s) && levels.contains(u"M"_s) && levels.contains(u"X"_s),
                 qPrintable(levels.join(u',')));
        for (const LogRow &row : rows)
            QCOMPARE(row.satellite, u"GOES-16"_s);

        // One flare, one notification: sent when it reaches M, replaced in
        // place as it climbs (which steps a poll sees depends on its timing)
        // and with the peak row's X2.3, critical once it is X with an R3
        // blackout, and replaced by its ending once the flare is back at its
        // midpoint; the ending outlives the program's quit.
        QList<NotifyCall> calls;
        QList<NotifyCall> space_weather;
        QStringList told;
        for (const NotifyCall &call : service.calls) {
            (call.summary.contains(u" flare"_s) ? calls : space_weather).append(call);
            told << call.summary + u" replaces "_s + QString::number(call.replaces_id);
        }
        qInfo().noquote() << "notifications:" << told.join(u"; "_s);
        QVERIFY2(calls.size() >= 2 && calls.size() <= 5, qPrintable(told.join(u'\n')));
        QVERIFY2(calls.first().replaces_id == 0 && calls.first().summary.startsWith(u'M'), qPrintable(told.join(u'\n')));
        for (const NotifyCall &call : calls.mid(1))
            QVERIFY2(call.replaces_id == calls.first().id, qPrintable(told.join(u'\n')));
        const NotifyCall &peak_call = calls.at(calls.size() - 2);
        QCOMPARE(peak_call.summary, u"X2.3 flare - R3 Strong radio blackout"_s);
        QCOMPARE(peak_call.urgency(), 2);
        QCOMPARE(calls.last().summary, u"X2.3 flare ended - peak 01:14 UTC, R3"_s);
        QCOMPARE(calls.last().urgency(), 1);
        for (const NotifyCall &call : calls)
            QVERIFY2(!service.closed.contains(call.id), "the flare's ending was closed at quit");
        // The proton event and the storm, each one notification raised in
        // place: S1 at 01:25 becomes S2 from 01:30 (a poll may see only S2),
        // the storm is told from G3 on.
        for (const QString &scale : {u"S2 Moderate solar radiation storm"_s, u"G3 Strong geomagnetic storm"_s}) {
            QList<NotifyCall> event;
            for (const NotifyCall &call : space_weather) {
                if (call.summary.startsWith(scale.left(1)))
                    event << call;
            }
            QVERIFY2(!event.isEmpty() && event.last().summary.startsWith(scale), qPrintable(told.join(u'\n')));
            for (const NotifyCall &call : event.mid(1))
                QVERIFY2(call.replaces_id == event.first().id, qPrintable(told.join(u'\n')));
        }
        QCOMPARE(calls.first().app_name, u"Vantrel"_s);
        QCOMPARE(calls.first().hints.value(u"desktop-entry"_s).toString(), u"org.vantrel.Vantrel"_s);
    }

    void eclipse_across_the_drill_flare_reads_the_secondary()
    {
        // The drill with its primary (GOES-16) in eclipse from 01:08 to 01:18,
        // across the flare's rise and peak, and a secondary (GOES-19) served
        // beside it, as scripts/run --drill-eclipse plays it.
        Replay replay;
        QVERIFY(replay.start({u"--day"_s, QStringLiteral(VANTREL_SOURCE_DIR "/resources/replays/x-class-drill.json"),
                              u"--start"_s, u"00:58"_s, u"--speed"_s, u"60"_s, u"--secondary"_s, u"19"_s,
                              u"--eclipse"_s, u"01:08-01:18"_s}));
        QTemporaryDir temp;
        const QString drill_folder = make_drill_folder(temp);
        Monitor monitor(replay.url(), QStringLiteral(VANTREL_EXECUTABLE), {},
                        {drill_folder, {u"--keep-drill-folder"_s}});
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.rows().isEmpty()
                                     && monitor.rows().last().event_time >= u"2026-01-01T01:26:00Z"_s,
                                 120000);
        // The end of the replay ends the drill on either satellite.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.console().contains(u"Drill over - the replay has ended\n"_s), 60000);
        QCOMPARE(monitor.terminate(), 0);
        // Asked to keep its folder, the drill says where it is.
        QVERIFY(QFileInfo::exists(drill_folder + u"/replay.out"_s));
        QVERIFY2(monitor.errors().contains(u"Drill folder kept: "_s + drill_folder + u'\n'),
                 qPrintable(monitor.errors()));

        const QList<LogRow> rows = monitor.rows();
        const auto inside = [](const LogRow &row, const char *from, const char *to) {
            return row.event_time >= QLatin1StringView(from) && row.event_time <= QLatin1StringView(to);
        };
        // Nothing the Sun did not do.
        for (const LogRow &row : rows) {
            QVERIFY2(row.flare_class != u"A0.0"_s && row.flux != u"0.000e+00"_s, qPrintable(describe(rows)));
            QCOMPARE(row.fields, 6);
        }
        // The flare's rise, peak and class changes up to X come from the secondary.
        const int peak = first_index(rows, u"peak:X"_s);
        QVERIFY2(peak >= 0, qPrintable(describe(rows)));
        QCOMPARE(rows[peak].satellite, u"GOES-19"_s);
        bool x_change = false;
        for (const LogRow &row : rows) {
            if (inside(row, "2026-01-01T01:08:00Z", "2026-01-01T01:18:00Z"))
                QVERIFY2(row.satellite == u"GOES-19"_s, qPrintable(describe(rows)));
            x_change = x_change || (row.note == u"class_change"_s && row.flare_class.startsWith(u'X')
                                    && row.satellite == u"GOES-19"_s);
            // Back on the primary five usable minutes after the eclipse.
            if (row.event_time >= u"2026-01-01T01:24:00Z"_s)
                QVERIFY2(row.satellite == u"GOES-16"_s, qPrintable(describe(rows)));
        }
        QVERIFY2(x_change, qPrintable(describe(rows)));
    }

    void outage_writes_nothing_and_polling_resumes()
    {
        Replay replay;
        QVERIFY(replay.start({u"--day"_s, RECORDED_DAY, u"--start"_s, u"11:50"_s, u"--speed"_s, u"60"_s,
                              u"--outage"_s, u"12:03-12:06"_s}));
        Monitor monitor(replay.url());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.rows().isEmpty()
                                     && monitor.rows().last().event_time >= u"2012-06-01T12:09:00Z"_s,
                                 60000);
        QCOMPARE(monitor.terminate(), 0);

        const QList<LogRow> rows = monitor.rows();
        bool before = false;
        for (const LogRow &row : rows) {
            QVERIFY2(row.event_time < u"2012-06-01T12:03:00Z"_s || row.event_time > u"2012-06-01T12:06:00Z"_s,
                     qPrintable(describe(rows)));
            before = before || row.event_time < u"2012-06-01T12:03:00Z"_s;
        }
        QVERIFY2(before, qPrintable(describe(rows)));
        // One row per class text: an outage never makes a poll log twice.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY2(rows[i].flare_class != rows[i - 1].flare_class || rows[i].note != u"class_change"_s,
                     qPrintable(describe(rows)));
    }

    void missing_sounds_are_reported_and_logging_goes_on()
    {
        // The program alone in a folder: no sound folder next to it.
        QTemporaryDir bare;
        const QString copy = bare.filePath(u"vantrel"_s);
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_EXECUTABLE), copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);

        Replay replay;
        QVERIFY(replay.start({u"--day"_s, RECORDED_DAY, u"--start"_s, u"12:00"_s}));
        Monitor monitor(replay.url(), copy);
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.rows().isEmpty(), 30000);
        QCOMPARE(monitor.terminate(), 0);

        const QString console = monitor.console();
        for (const char *level : {"c", "m", "x", "x5", "x10", "x50"}) {
            const QString line = u"[warn] sound not found: %1/sound/%2-class-flare-detected.wav\n"_s.arg(
                bare.path(), QLatin1StringView(level));
            QVERIFY2(console.contains(line), qPrintable(console));
        }
        QCOMPARE(monitor.rows().first().note, u"class_change"_s);
        QCOMPARE(monitor.rows().first().flare_class, u"B8.3"_s);
    }
};

QTEST_GUILESS_MAIN(TestMonitorRun)
#include "tst_monitorrun.moc"

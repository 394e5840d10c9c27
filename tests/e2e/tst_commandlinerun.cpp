// The real program's command line as a user types it: --help, --version and a
// mistake answer on the console without a display and without creating the
// data folder; Qt's own options still reach Qt.

#include "feeds/fluxfeed.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A home and a data folder of their own, in a temporary folder, and no display.
class Sandbox
{
public:
    // Creates the home folder but only names the data folder, so if that exists after a run, the
    // program made it.
    Sandbox() { QDir().mkpath(home()); }
    QString home() const { return m_root.filePath(u"home"_s); }
    QString data_dir() const { return m_root.filePath(u"data"_s); }
    bool made_a_data_folder() const
    {
        // Looks in both places: the folder named by the variable and the usual one under the home,
        // in case the variable was not heeded.
        return QFileInfo::exists(data_dir()) || QFileInfo::exists(home() + u"/.local/share/Vantrel"_s);
    }
    QProcessEnvironment environment() const
    {
        // Starts from the real environment so that the program still finds its libraries, then
        // takes out what could give Qt a display or a platform.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
            env.remove(name);
        env.insert(u"HOME"_s, home());
        env.insert(u"VANTREL_DATA_DIR"_s, data_dir());
        return env;
    }

private:
    // Deleted with the sandbox, so a sandbox must outlive the process that uses it.
    QTemporaryDir m_root;
};

ProcessRun run_program(const QStringList &arguments, const QProcessEnvironment &env)
{
    return run_process(QStringLiteral(VANTREL_EXECUTABLE), arguments, env);
}

// Counts line ends, less one for the header: a missing, empty or header-only file gives 0, a
// header and one row give 1. A row counts once its line end is written.
int flare_log_rows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return qMax(0, int(file.readAll().count('\n')) - 1); // the header is no row
}

} // namespace

class TestCommandLineRun : public QObject
{
    Q_OBJECT

private slots:
    void answers_without_starting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out_starts");
        QTest::addColumn<QString>("err_starts");

        // Only the beginning of the usage text is compared. A mistake prints the same text after
        // its own line, on standard error and with exit code 2.
        const QString usage = u"Usage: vantrel [options]\nWatches the GOES solar X-ray flux"_s;
        QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"Vantrel " VANTREL_VERSION "\n"_s
                                   << QString();
        QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2 << QString()
                                        << u"vantrel: Unknown option 'frobnicate'.\n"_s + usage;
        QTest::newRow("missing value") << QStringList{u"-platform"_s} << 2 << QString()
                                       << u"vantrel: Missing value after '-platform'.\n"_s + usage;
    }
    void answers_without_starting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, out_starts);
        QFETCH(QString, err_starts);

        const Sandbox sandbox;
        const ProcessRun run = run_program(arguments, sandbox.environment());
        QCOMPARE(run.exit_code, exit_code);
        // Every text starts with the empty string, so the second half is what makes an empty
        // expectation mean that the stream must stay silent.
        QVERIFY2(run.out.startsWith(out_starts) && (!out_starts.isEmpty() || run.out.isEmpty()),
                 qPrintable(run.out));
        QVERIFY2(run.err.startsWith(err_starts) && (!err_starts.isEmpty() || run.err.isEmpty()),
                 qPrintable(run.err));
        if (exit_code != 0)
            QVERIFY2(run.err.endsWith(u"Try 'vantrel --help' for more information.\n"_s),
                     qPrintable(run.err));
        QVERIFY(!sandbox.made_a_data_folder());
    }

    void qt_platform_option_reaches_qt()
    {
        // No display and no QT_QPA_PLATFORM: only -platform offscreen lets the
        // monitor start, poll the loopback feed and write its first row.
        LoopbackServer feed;
        feed.serve(
            vantrel::FLUX_FEED_PATH, 200,
            R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.3e-05, "energy": "0.1-0.8nm"}])");
        QVERIFY(feed.start());
        const Sandbox sandbox;
        QProcessEnvironment env = sandbox.environment();
        env.insert(u"VANTREL_SWPC_URL"_s, feed.base_url());

        // Declared after the feed and the sandbox, so if a check fails and the test returns early,
        // the process is killed before its server and folders go.
        QProcess monitor;
        monitor.setProcessEnvironment(env);
        monitor.start(QStringLiteral(VANTREL_EXECUTABLE), {u"-platform"_s, u"offscreen"_s});
        const QString log = sandbox.data_dir() + u"/flares.csv"_s;
        // Keeps the event loop running while it rereads the log, for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(flare_log_rows(log) >= 1, 30000);
        // On Unix this sends SIGTERM. The program has to turn it into an orderly end, since a
        // process that dies of the signal is reported as a crash exit.
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(30000));
        QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineRun)
#include "tst_commandlinerun.moc"

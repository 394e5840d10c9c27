// The self-extracting single file, run as a user runs it: it unpacks into an
// extraction folder, shows the monitor under Xvfb, quits on SIGTERM, and the
// detached cleanup helper removes the folder after the real 20 s wait.

#include "tests/support/loopbackserver.h"

#include "feeds/fluxfeed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The process whose executable lies in an extraction folder under `tmp`.
qint64 find_program_in(const QString &tmp)
{
    QDirIterator processes(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString dir = processes.next();
        bool numeric = false;
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFileInfo(dir + u"/exe"_s).symLinkTarget();
        if (exe.startsWith(tmp + u"/vantrel-sfx-"_s) && exe.endsWith(u"/vantrel"_s))
            return pid;
    }
    return 0;
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList extraction_folders(const QString &tmp)
{
    return QDir(tmp).entryList({u"vantrel-sfx-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestSingleFile : public QObject
{
    Q_OBJECT

private slots:
    void run_quit_and_clean_up()
    {
        const QString run_file = QStringLiteral(VANTREL_SINGLE_FILE);
        QVERIFY2(QFileInfo::exists(run_file), qPrintable(run_file));
        const QString xvfb_run = QStandardPaths::findExecutable(u"xvfb-run"_s);
        if (xvfb_run.isEmpty())
            QSKIP("xvfb-run is not installed (scripts/test installs it)");

        QTemporaryDir sandbox;
        const QString home = sandbox.filePath(u"home"_s);
        const QString tmp = QDir(sandbox.filePath(u"tmp"_s)).absolutePath();
        QDir().mkpath(home);
        QDir().mkpath(tmp);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"VANTREL_DATA_DIR"_s);
        env.insert(u"HOME"_s, home);
        env.insert(u"TMPDIR"_s, tmp);
        env.insert(u"VANTREL_SWPC_URL"_s, u"http://127.0.0.1:9"_s); // nothing listens: outage display
        QProcess session;
        session.setProcessEnvironment(env);
        session.start(xvfb_run, {u"-a"_s, u"-s"_s, u"-screen 0 1280x800x24"_s, run_file});

        qint64 pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((pid = find_program_in(tmp)) != 0, 30000);
        const QStringList folders = extraction_folders(tmp);
        QCOMPARE(folders.size(), 1);
        const QString folder = tmp + u'/' + folders.first();
        const QString cleanup_log = home + u"/.local/share/Vantrel/cleanup.log"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home + u"/.local/share/Vantrel"_s).isDir(), 20000);
        QTest::qWait(2000); // let the window come up
        // The helper removes the folder once the run has ended, and not before.
        QVERIFY2(QFileInfo::exists(folder), "the run's folder is in place while it runs");

        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY(session.waitForFinished(30000));
        QCOMPARE(session.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 40000);
        QFile log(cleanup_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(u"] Cleanup helper started (parent pid %1) -> %2\n"_s.arg(pid).arg(folder)),
                 qPrintable(text));
        QVERIFY2(text.contains(u"] Attempt 1: temp folder removed OK.\n"_s), qPrintable(text));
    }

    // A second start of the packed file hands over to the running one, and
    // the folder it unpacked itself into is removed all the same.
    void second_start_leaves_no_folder_behind()
    {
        const QString run_file = QStringLiteral(VANTREL_SINGLE_FILE);
        QVERIFY2(QFileInfo::exists(run_file), qPrintable(run_file));
        QTemporaryDir sandbox;
        const QString home = sandbox.filePath(u"home"_s);
        const QString tmp = QDir(sandbox.filePath(u"tmp"_s)).absolutePath();
        QDir().mkpath(home);
        QDir().mkpath(tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.remove(u"VANTREL_DATA_DIR"_s);
        env.insert(u"HOME"_s, home);
        env.insert(u"TMPDIR"_s, tmp);
        // A feed with one reading: the first run's class-change row says its
        // first poll is done, so it answers a second start from then on.
        LoopbackServer feed;
        feed.serve(vantrel::FLUX_FEED_PATH, 200,
                   R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.4e-05, "energy": "0.1-0.8nm"}])");
        QVERIFY(feed.start());
        env.insert(u"VANTREL_SWPC_URL"_s, feed.base_url());
        const QString flare_log = home + u"/.local/share/Vantrel/flares.csv"_s;

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(run_file);
        QTRY_VERIFY_WITH_TIMEOUT(read_file(flare_log).contains("class_change"), 30000);
        QCOMPARE(extraction_folders(tmp).size(), 1);
        const QStringList first_folder = extraction_folders(tmp);

        // libfaketime shortens the cleanup helper's 20 s wait when it is installed.
        const QString faketime = u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s;
        if (QFileInfo::exists(faketime)) {
            env.insert(u"FAKETIME"_s, u"+0 x20"_s);
            env.insert(u"LD_PRELOAD"_s, faketime);
        }
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(run_file);
        QVERIFY(second.waitForFinished(30000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QVERIFY(second.readAllStandardOutput().contains("brought forward"));

        QTRY_COMPARE_WITH_TIMEOUT(extraction_folders(tmp), first_folder, 40000);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(TestSingleFile)
#include "tst_singlefile.moc"

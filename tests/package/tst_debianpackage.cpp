// The Debian package as scripts/package builds it (CPack, from the install
// rules): its control fields and contents, the desktop entry and AppStream
// metadata inside it as their validators see them, lintian's verdict, and,
// only when the test runs as root (CI), a real install: the installed program
// writes its first flare-log row, and removing the package leaves nothing.

#include "feeds/fluxfeed.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Installed file names, the Icon key and the AppStream launchable are built from this id, so a
// change of id must reach all of them together.
const QString APP_ID = u"org.vantrel.Vantrel"_s;
// The upstream version alone; the checks append the Debian revision "-1" themselves where a
// package version is expected.
const QString VERSION = QStringLiteral(VANTREL_VERSION);

ProcessRun run_tool(const QString &program, const QStringList &arguments, int timeout_ms = 120000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s); // untranslated messages to read
    return run_process(program, arguments, env, timeout_ms);
}

// dpkg refuses to start while apt or another dpkg holds its lock; wait for it.
ProcessRun run_dpkg(const QStringList &arguments)
{
    // The last attempt's result is returned even if the lock was never released, so callers must
    // check exit_code.
    ProcessRun run;
    for (int attempt = 0; attempt < 60; ++attempt) {
        run = run_tool(u"dpkg"_s, arguments);
        // Only a failure whose error text mentions a lock is tried again; another failure goes
        // back at once. With 60 attempts and 2 seconds between them, the pauses add up to about
        // two minutes. The search relies on the untranslated messages run_tool asks for.
        if (run.exit_code == 0 || !run.err.contains(u"lock"_s))
            break;
        QTest::qWait(2000);
    }
    return run;
}

// Asks dpkg instead of the compiler, because the same word, such as "amd64", appears in the
// package's file name and in its Architecture field.
QString architecture()
{
    return run_tool(u"dpkg"_s, {u"--print-architecture"_s}).out.trimmed();
}

// One line of `dpkg-deb --contents`: mode, owner, path and link target.
struct Entry
{
    QString mode;
    QString owner;
    QString path; // "/usr/bin/vantrel"
    QString link_target;
};

QList<Entry> contents(const QString &deb)
{
    // Size, date and time are matched but not captured, and the dot before the path is dropped.
    // "lrwxrwxrwx root/root 0 2026-01-02 03:04 ./usr/bin/vantrel -> ../lib/vantrel/vantrel" gives
    // the path "/usr/bin/vantrel" and the target "../lib/vantrel/vantrel". Directories keep their
    // trailing slash, and "./" becomes "/".
    static const QRegularExpression line(u"^(\\S+) (\\S+)\\s+\\d+ \\S+ \\S+ \\.(/\\S*)(?: -> (\\S+))?$"_s);
    QList<Entry> entries;
    for (const QString &text :
         run_tool(u"dpkg-deb"_s, {u"--contents"_s, deb}).out.split(u'\n', Qt::SkipEmptyParts)) {
        // A line that does not match, for example a path with a space, is kept under a path
        // starting with "unparsed: ". contents_in_place then fails and shows it, where a dropped
        // line would go unnoticed.
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            entries.append({match.captured(1), match.captured(2), match.captured(3), match.captured(4)});
        else
            entries.append({QString(), QString(), u"unparsed: "_s + text, QString()});
    }
    return entries;
}

// Width and height from a PNG file's header.
QSize png_size(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 24 bytes are enough: the 8-byte signature, the first chunk's length and type (4 bytes each),
    // then width at offset 16 and height at 20.
    const QByteArray head = file.read(24);
    // A short or foreign file yields an invalid QSize, which equals none of the expected icon
    // sizes.
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    const auto number = [&head](int at) {
        // PNG stores numbers with the high byte first, so 00 00 01 00 is 256. The uchar casts keep
        // bytes above 0x7f from being sign-extended where char is signed.
        return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) |
               uchar(head[at + 3]);
    };
    return {int(number(16)), int(number(20))};
}

// Lintian warnings this package accepts, each for a reason of its own.
const QMap<QString, QString> ACCEPTED_LINTIAN_WARNINGS = {
    {u"initial-upload-closes-no-bugs"_s,
     u"the package is not uploaded to Debian's archive, so there is no ITP bug to close"_s},
};

int flare_log_rows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The first line is the header and does not count: two newlines mean one row. An empty file
    // would give -1, hence qMax, and a last line still without its newline is not counted yet.
    return qMax(0, int(file.readAll().count('\n')) - 1);
}

bool is_installed(const QString &package)
{
    // The whole status is compared because dpkg also remembers removed packages: "deinstall ok
    // config-files" is not installed. For an unknown package nothing is printed to standard
    // output, so the answer is false.
    return run_tool(u"dpkg-query"_s, {u"-W"_s, u"-f=${Status}"_s, package})
        .out.contains(u"install ok installed"_s);
}

} // namespace

// initTestCase runs first and fills m_deb and m_root, which the other tests only read. If it skips
// or fails, QtTest does not run them.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dpkg-deb"_s).isEmpty())
            QSKIP("not a Debian system: dpkg-deb is missing");
        m_deb = QStringLiteral(VANTREL_DIST_DIR "/vantrel_%1-1_%2.deb").arg(VERSION, architecture());
        QVERIFY2(QFileInfo::exists(m_deb), qPrintable(m_deb));
        QVERIFY(m_root.isValid());
        // Unpacking with -x runs no maintainer scripts and leaves dpkg's database alone, so most
        // checks need neither root nor an installation.
        const ProcessRun extract = run_tool(u"dpkg-deb"_s, {u"-x"_s, m_deb, m_root.path()});
        QVERIFY2(extract.exit_code == 0, qPrintable(extract.err));
    }

    void control_fields()
    {
        const auto field = [this](const QString &name) {
            return run_tool(u"dpkg-deb"_s, {u"--field"_s, m_deb, name}).out.trimmed();
        };
        QCOMPARE(field(u"Package"_s), u"vantrel"_s);
        QCOMPARE(field(u"Version"_s), VERSION + u"-1"_s);
        QCOMPARE(field(u"Architecture"_s), architecture());
        QCOMPARE(field(u"Section"_s), u"science"_s);
        QCOMPARE(field(u"Priority"_s), u"optional"_s);
        QVERIFY(field(u"Maintainer"_s).contains(u'@'));

        // From dpkg-shlibdeps: the libraries the program links, with versions.
        const QString depends = field(u"Depends"_s);
        qInfo("Depends: %s", qPrintable(depends));
        // Ending each text in "(>= " demands a minimum version and also rejects a longer package
        // name that merely begins the same way.
        for (const QString &library : {u"libc6 (>= "_s, u"libqt6core6 (>= "_s, u"libqt6widgets6 (>= "_s,
                                       u"libqt6multimedia6 (>= "_s, u"libcurl4 (>= "_s})
            QVERIFY2(depends.contains(library), qPrintable(depends));
        QCOMPARE(field(u"Recommends"_s), u"qt6-speech-speechd-plugin | qt6-speech-flite-plugin"_s);

        // The first line is the synopsis. Later lines keep their leading space, since field()
        // trims only the ends of the whole text, and " ." stands for the blank line between
        // paragraphs.
        const QStringList description = field(u"Description"_s).split(u'\n');
        QCOMPARE(description.first(), u"desktop monitor for solar X-ray flares"_s);
        QVERIFY2(description.size() >= 8, qPrintable(description.join(u'\n')));
        QVERIFY2(description.contains(u" ."_s), "the extended description has one paragraph only");
        qInfo("Package size: %lld bytes", QFileInfo(m_deb).size());
    }

    void contents_in_place()
    {
        QHash<QString, Entry> by_path;
        for (const Entry &entry : contents(m_deb)) {
            QVERIFY2(entry.path.startsWith(u"/usr/"_s) || entry.path == u"/"_s, qPrintable(entry.path));
            QCOMPARE(entry.owner, u"root/root"_s);
            // A path missing from the package later yields a default Entry with an empty mode and
            // link target, so the comparisons below also prove presence.
            by_path.insert(entry.path, entry);
        }
        QCOMPARE(by_path.value(u"/usr/lib/vantrel/vantrel"_s).mode, u"-rwxr-xr-x"_s);
        // The target is relative to /usr/bin and so leads to /usr/lib/vantrel/vantrel; it also
        // resolves inside the unpacked tree.
        QCOMPARE(by_path.value(u"/usr/bin/vantrel"_s).link_target, u"../lib/vantrel/vantrel"_s);
        // The resource lookup looks next to the program; the data lives in share/.
        QCOMPARE(by_path.value(u"/usr/lib/vantrel/sound"_s).link_target, u"../../share/vantrel/sound"_s);
        QCOMPARE(by_path.value(u"/usr/lib/vantrel/images"_s).link_target, u"../../share/vantrel/images"_s);
        const QStringList files = {
            u"/usr/share/vantrel/sound/c-class-flare-detected.wav"_s,
            u"/usr/share/vantrel/sound/x50-class-flare-detected.wav"_s,
            u"/usr/share/vantrel/images/solar_flare_icon.png"_s,
            u"/usr/share/vantrel/images/animated_globe_pulse_muted.gif"_s,
            u"/usr/share/applications/%1.desktop"_s.arg(APP_ID),
            u"/usr/share/metainfo/%1.metainfo.xml"_s.arg(APP_ID),
            u"/usr/share/icons/hicolor/48x48/apps/%1.png"_s.arg(APP_ID),
            u"/usr/share/icons/hicolor/128x128/apps/%1.png"_s.arg(APP_ID),
            u"/usr/share/icons/hicolor/256x256/apps/%1.png"_s.arg(APP_ID),
            u"/usr/share/man/man1/vantrel.1.gz"_s,
            u"/usr/share/doc/vantrel/copyright"_s,
            u"/usr/share/doc/vantrel/changelog.Debian.gz"_s,
        };
        for (const QString &file : files)
            QVERIFY2(by_path.value(file).mode == u"-rw-r--r--"_s, qPrintable(file));
    }

    void icons_have_their_sizes()
    {
        for (int size : {48, 128, 256}) {
            // The first arg() fills both places of %1, giving "48x48". The path has no leading
            // slash because QTemporaryDir::filePath rejects absolute paths.
            const QString icon =
                m_root.filePath(u"usr/share/icons/hicolor/%1x%1/apps/%2.png"_s.arg(size).arg(APP_ID));
            QCOMPARE(png_size(icon), QSize(size, size));
        }
    }

    void desktop_entry_validates()
    {
        const QString entry = m_root.filePath(u"usr/share/applications/%1.desktop"_s.arg(APP_ID));
        const ProcessRun run = run_tool(u"desktop-file-validate"_s, {entry});
        // Exit code -1 skips the test only if the tool is really absent; with the tool present it
        // fails the comparison below.
        if (run.exit_code == -1 && QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty())
            QSKIP("desktop-file-validate is not installed (scripts/test installs desktop-file-utils)");
        QCOMPARE(run.exit_code, 0);
        // The validator can print warnings and still exit with 0, so any output counts as a
        // failure.
        QVERIFY2(run.out.isEmpty() && run.err.isEmpty(), qPrintable(run.out + run.err));

        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QVERIFY(lines.contains(u"Exec=/usr/bin/vantrel"_s));
        QVERIFY(lines.contains(u"Icon="_s + APP_ID));
    }

    void metainfo_validates_with_the_package()
    {
        if (QStandardPaths::findExecutable(u"appstreamcli"_s).isEmpty())
            QSKIP("appstreamcli is not installed (scripts/test installs appstream)");
        // validate-tree checks the metainfo file together with the desktop entry and icons it names.
        const ProcessRun run = run_tool(u"appstreamcli"_s, {u"validate-tree"_s, u"--no-net"_s, m_root.path()});
        // Matches error and warning lines anywhere in the report; informational lines do not fail
        // the test.
        static const QRegularExpression issue(u"^\\s*[EW]: "_s, QRegularExpression::MultilineOption);
        QVERIFY2(run.exit_code == 0 && !run.out.contains(issue), qPrintable(run.out + run.err));

        QFile file(m_root.filePath(u"usr/share/metainfo/%1.metainfo.xml"_s.arg(APP_ID)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString metainfo = QString::fromUtf8(file.readAll());
        // The closing quote stops 1.2 from matching 1.2.3, while leaving off the bracket allows
        // further attributes such as a date.
        QVERIFY2(metainfo.contains(u"<release version=\"%1\""_s.arg(VERSION)),
                 "no release entry for this version");
        QVERIFY(metainfo.contains(u"<launchable type=\"desktop-id\">%1.desktop</launchable>"_s.arg(APP_ID)));
    }

    void changelog_names_this_version()
    {
        const ProcessRun run =
            run_tool(u"gzip"_s, {u"-dc"_s, m_root.filePath(u"usr/share/doc/vantrel/changelog.Debian.gz"_s)});
        // A Debian changelog has its newest entry on top, so the start of the text must name this
        // version.
        QVERIFY(run.out.startsWith(u"vantrel (%1-1) "_s.arg(VERSION)));
    }

    void lintian_finds_no_error()
    {
        if (QStandardPaths::findExecutable(u"lintian"_s).isEmpty())
            QSKIP("lintian is not installed (scripts/test installs it)");
        // A display limit of 0 makes lintian print every occurrence of a tag. The run gets more
        // time than run_tool's default.
        const ProcessRun run = run_tool(u"lintian"_s, {u"--tag-display-limit"_s, u"0"_s, m_deb}, 170000);
        QStringList unexpected;
        for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QString tag = line.section(u' ', 2, 2); // "W: vantrel: tag details"
            // An error is unexpected even if its tag is in the accepted list, which excuses
            // warnings only. Offending lines are collected so that one failure shows them all.
            if (line.startsWith(u"E: "_s) ||
                (line.startsWith(u"W: "_s) && !ACCEPTED_LINTIAN_WARNINGS.contains(tag)))
                unexpected << line;
            else
                qInfo("%s", qPrintable(line));
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        QVERIFY2(run.exit_code == 0, qPrintable(run.err)); // it ran through, and found no error
    }

    void installs_runs_and_removes_cleanly()
    {
        if (::geteuid() != 0)
            QSKIP("installs the package on this machine: runs only as root (as CI does)");
        // Going on would replace that package and then remove it.
        if (is_installed(u"vantrel"_s))
            QSKIP("a vantrel package is installed here already; the test does not replace it");

        // A failed QVERIFY returns from the test at once; this guard still removes the package
        // then. It is created before the install result is checked, so a half-finished install is
        // cleaned up too. After a normal run it removes a second time, and that result is ignored.
        struct Removal
        {
            ~Removal() { run_dpkg({u"--remove"_s, u"vantrel"_s}); }
        };
        const ProcessRun install = run_dpkg({u"--install"_s, m_deb});
        const Removal removal;
        QVERIFY2(install.exit_code == 0, qPrintable(install.out + install.err));

        // A failed check in the helper returns only from the helper, so the removal below is still
        // tested.
        run_installed_program();

        const ProcessRun remove = run_dpkg({u"--remove"_s, u"vantrel"_s});
        QVERIFY2(remove.exit_code == 0, qPrintable(remove.out + remove.err));
        QVERIFY(!is_installed(u"vantrel"_s));
        for (const Entry &entry : contents(m_deb)) {
            // Shared directories such as /usr/bin/ rightly stay behind; only paths with the
            // program's name in them must be gone.
            const bool own = entry.path.contains(u"vantrel"_s, Qt::CaseInsensitive);
            // exists() follows links and is false for a dangling one, so a leftover
            // /usr/bin/vantrel link needs the isSymLink() check.
            QVERIFY2(!own || (!QFileInfo::exists(entry.path) && !QFileInfo(entry.path).isSymLink()),
                     qPrintable(entry.path));
        }
    }

private:
    // /usr/bin/vantrel, headless, against a loopback feed, until its first row.
    void run_installed_program()
    {
        // Declared before the process, the feed and the temporary home outlive it: on an early
        // return QProcess is destroyed first and kills the program.
        LoopbackServer feed;
        feed.serve(
            vantrel::FLUX_FEED_PATH, 200,
            R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.3e-05, "energy": "0.1-0.8nm"}])");
        QVERIFY(feed.start());
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Home and data directory are temporary, so the run neither reads nor changes the real
        // user's files and the log starts without rows.
        env.insert(u"HOME"_s, home.path());
        env.insert(u"VANTREL_DATA_DIR"_s, home.filePath(u"data"_s));
        env.insert(u"VANTREL_SWPC_URL"_s, feed.base_url());
        env.remove(u"VANTREL_EXTRACT_DIR"_s);

        QProcess monitor;
        monitor.setProcessEnvironment(env);
        monitor.start(u"/usr/bin/vantrel"_s, {});
        // The log may not exist at first; flare_log_rows then returns 0 and the polling goes on.
        QTRY_VERIFY_WITH_TIMEOUT(flare_log_rows(home.filePath(u"data/flares.csv"_s)) >= 1, 30000);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(30000));
        QCOMPARE(monitor.exitCode(), 0);
        // The sounds were found where the package put them.
        const QString console = QString::fromUtf8(monitor.readAllStandardOutput());
        // The output is read after the program has ended, so it covers the whole run.
        QVERIFY2(!console.contains(u"sound not found"_s), qPrintable(console));
    }

    QString m_deb;
    QTemporaryDir m_root; // the package's files, unpacked
};

// No GUI application is needed here: the program with windows runs as a separate process on the
// offscreen platform.
QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"

#include "app/cleanuphelper.h"
#include "core/platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Records the waits instead of sleeping; removal can be made to fail.
struct FakeWorld
{
    QList<int> waits;
    int failures_left = 0;
    std::string failure = "Device or resource busy";

    CleanupActions actions()
    {
        CleanupActions real = default_cleanup_actions();
        return {[this](std::chrono::seconds wait) { waits.append(int(wait.count())); },
                [this, real](const std::filesystem::path &folder, std::string &error) {
                    if (failures_left != 0) {
                        if (failures_left > 0)
                            --failures_left;
                        error = failure;
                        return false;
                    }
                    return real.remove_tree(folder, error);
                }};
    }
};

int run_helper(const QStringList &arguments, FakeWorld &world)
{
    std::vector<std::string> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<const char *> argv;
    for (const std::string &argument : storage)
        argv.push_back(argument.c_str());
    return _cleanup_temp_and_exit(int(argv.size()), argv.data(), world.actions());
}

// Log lines with the "[YYYY-MM-DD HH:MM:SS] " stamp checked and removed.
QStringList log_messages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(u"^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "_s);
    QStringList messages;
    const QString text = QString::fromUtf8(file.readAll());
    if (!text.endsWith(u'\n'))
        return {u"<missing line terminator>"_s};
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const auto match = stamp.match(line);
        if (!match.hasMatch())
            return {u"<bad stamp> "_s + line};
        messages.append(line.mid(match.capturedLength()));
    }
    return messages;
}

constexpr char DESCRIBE_SWITCH[] = "--describe-descriptors";

std::string number_text(long value)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    return std::string(digits, end);
}

// The child's side: writes its session id, then one line per open descriptor
// with what it points to, to `report`. Listed before anything else is opened,
// leaving out only the directory handle the listing reads through, so every
// descriptor named was there when the program started. Written under a
// temporary name and renamed, so the test never reads half a report.
int describe_descriptors(const char *report)
{
    std::string text = number_text(long(getsid(0))) + '\n';
    DIR *listing = opendir("/proc/self/fd");
    if (!listing)
        return 1;
    const std::string own = number_text(dirfd(listing));
    while (const dirent *entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == own)
            continue;
        char target[4096];
        const ssize_t size = readlinkat(dirfd(listing), entry->d_name, target, sizeof target);
        text += name + ' ' + std::string(target, size > 0 ? std::size_t(size) : 0) + '\n';
    }
    closedir(listing);

    const std::string partial = std::string(report) + ".partial";
    const int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return 1;
    const bool written = ::write(out, text.data(), text.size()) == ssize_t(text.size());
    ::close(out);
    return written && std::rename(partial.c_str(), report) == 0 ? 0 : 1;
}

QString make_tree(const QString &folder)
{
    QDir().mkpath(folder + u"/sound"_s);
    QFile file(folder + u"/sound/x.wav"_s);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF");
    return folder;
}

} // namespace

class TestCleanupHelper : public QObject
{
    Q_OBJECT

private slots:
    void safety_test_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removable");
        QTest::newRow("extraction folder") << u"/tmp/vantrel-sfx-a1b2"_s << true;
        QTest::newRow("trailing separator") << u"/tmp/vantrel-sfx-a1b2/"_s << true;
        QTest::newRow("doubled separators") << u"//tmp//vantrel-sfx-a1b2//"_s << true;
        QTest::newRow("trailing dot") << u"/tmp/vantrel-sfx-a1b2/."_s << true;
        QTest::newRow("relative") << u"vantrel-sfx-a1b2"_s << true;
        QTest::newRow("resolved dot-dot") << u"/tmp/other/../vantrel-sfx-a1b2"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("root") << u"/"_s << false;
        QTest::newRow("home") << QDir::homePath() << false;
        QTest::newRow("dot-dot") << u".."_s << false;
        QTest::newRow("parent of one") << u"/tmp/vantrel-sfx-a1b2/.."_s << false;
        QTest::newRow("escapes upwards") << u"vantrel-sfx-a1b2/../.."_s << false;
        QTest::newRow("inside one") << u"/tmp/vantrel-sfx-a1b2/sound"_s << false;
        QTest::newRow("case differs") << u"/tmp/VANTREL-SFX-a1b2"_s << false;
        QTest::newRow("prefix not at start") << u"/tmp/old-vantrel-sfx-a1b2"_s << false;
    }
    void safety_test()
    {
        QFETCH(QString, path);
        QFETCH(bool, removable);
        QCOMPARE(looks_like_extraction_folder(path.toStdString()), removable);
    }

    void entry_test_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("cleanup");
        QTest::newRow("normal start") << QStringList{u"vantrel"_s} << false;
        QTest::newRow("only a pid") << QStringList{u"vantrel"_s, u"--cleanup-temp"_s, u"42"_s} << false;
        QTest::newRow("pid and folder") << QStringList{u"vantrel"_s, u"--cleanup-temp"_s, u"42"_s, u"/tmp/x"_s} << true;
        QTest::newRow("with log") << QStringList{u"v"_s, u"--cleanup-temp"_s, u"42"_s, u"/tmp/x"_s, u"l"_s} << true;
        QTest::newRow("switch elsewhere") << QStringList{u"v"_s, u"42"_s, u"--cleanup-temp"_s, u"/tmp/x"_s} << false;
    }
    void entry_test()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, cleanup);
        std::vector<std::string> storage;
        for (const QString &argument : arguments)
            storage.push_back(argument.toStdString());
        std::vector<const char *> argv;
        for (const std::string &argument : storage)
            argv.push_back(argument.c_str());
        QCOMPARE(is_cleanup_command_line(int(argv.size()), argv.data()), cleanup);
    }

    void refuses_without_waiting_or_removing()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"not-ours"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world), 0);
        QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
        QVERIFY(world.waits.isEmpty());
        QCOMPARE(log_messages(log),
                 QStringList{u"Refusing to delete - doesn't look like a single-file temp folder: "_s + folder});
    }

    void removes_on_the_first_attempt()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-abc"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world), 0);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(world.waits, QList<int>{20});
        QCOMPARE(log_messages(log), (QStringList{u"Cleanup helper started (parent pid 77) -> "_s + folder,
                                                 u"Attempt 1: temp folder removed OK."_s}));
    }

    void folder_already_gone_counts_as_removed()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"vantrel-sfx-gone"_s);
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world);
        QCOMPARE(log_messages(log).value(1), u"Attempt 1: temp folder removed OK."_s);
    }

    void without_log_path_removes_and_logs_nothing()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-nolog"_s));
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder}, world), 0);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void trailing_separator_and_odd_pid()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-slash"_s)) + u'/';
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"not-a-pid"_s, folder, log}, world);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(log_messages(log).value(0), u"Cleanup helper started (parent pid not-a-pid) -> "_s + folder);
    }

    void gives_up_after_five_attempts()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-locked"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        world.failures_left = -1; // always
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world), 0);
        QCOMPARE(world.waits, (QList<int>{20, 5, 5, 5, 5}));
        QStringList expected{u"Cleanup helper started (parent pid 9) -> "_s + folder};
        for (int n = 1; n <= 4; ++n)
            expected << u"Attempt %1: still locked (Device or resource busy); retrying in 5s."_s.arg(n);
        expected << u"Attempt 5: gave up - Device or resource busy"_s;
        QCOMPARE(log_messages(log), expected);
        QVERIFY(QFileInfo::exists(folder));
    }

    void succeeds_after_a_locked_attempt()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-late"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        world.failures_left = 2;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(world.waits, (QList<int>{20, 5, 5}));
        QCOMPARE(log_messages(log).last(), u"Attempt 3: temp folder removed OK."_s);
    }

    void missing_log_folder_still_removes()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-x"_s));
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, tmp.filePath(u"no/such/cleanup.log"_s)}, world);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(tmp.filePath(u"no"_s)));
    }

    void symbolic_link_is_removed_not_followed()
    {
        QTemporaryDir tmp;
        const QString target = make_tree(tmp.filePath(u"precious"_s));
        const QString link = tmp.filePath(u"vantrel-sfx-link"_s);
        QVERIFY(QFile::link(target, link));
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, link, tmp.filePath(u"cleanup.log"_s)}, world);
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target + u"/sound/x.wav"_s));
    }

    void detached_child_has_only_null_streams_and_its_own_session()
    {
        QTemporaryDir tmp;
        const QString report = tmp.filePath(u"report"_s);
        // A descriptor held open without close-on-exec, as a library might:
        // a careless spawn would hand it down.
        const int held = ::open("/dev/null", O_RDONLY);
        QVERIFY(held >= 0);
        const bool spawned = platform::spawn_detached(
            {QCoreApplication::applicationFilePath().toStdString(), DESCRIBE_SWITCH, report.toStdString()});
        ::close(held);
        QVERIFY(spawned);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report), 10000);

        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines[0].toLong() != long(getsid(0)), "child kept the parent's session");
        // Exactly the standard streams, each on the null device.
        QStringList descriptors = lines.mid(1);
        descriptors.sort();
        QCOMPARE(descriptors.join(u"; "_s), u"0 /dev/null; 1 /dev/null; 2 /dev/null"_s);
    }

    void the_program_refuses_in_cleanup_mode_without_starting_qt()
    {
        QTemporaryDir tmp;
        const QString folder = make_tree(tmp.filePath(u"not-ours"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"DISPLAY"_s);
        env.insert(u"HOME"_s, tmp.filePath(u"home"_s)); // would be created by a normal start
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VANTREL_EXECUTABLE), {u"--cleanup-temp"_s, u"5"_s, folder, log});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(log_messages(log).size(), 1);
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(tmp.filePath(u"home"_s)));
    }
};

// Started with DESCRIBE_SWITCH and a report path, the test program is the
// detached child whose descriptors the test above inspects; otherwise it runs
// the tests.
int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], DESCRIBE_SWITCH) == 0)
        return describe_descriptors(argv[2]);
    QCoreApplication app(argc, argv);
    TestCleanupHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cleanuphelper.moc"

/*
 * Hands command lines to the cleanup helper and checks what is left on disk, which lines the log
 * holds and often the value returned. Tests that touch the disk mostly start with a TempRoot,
 * which points TMPDIR at a scratch folder, and build a small tree in it. Many then pass a
 * FakeWorld, whose actions replace sleeping and waiting for the parent but delete for real unless
 * told to fail. Others use the default actions or start the built program as a process of its own,
 * where process ids, open descriptors or elapsed time matter. The log is read back through
 * log_messages(), so expected lines are written without their stamps.
 */
#include "app/cleanuphelper.h"
#include "platform/platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Records the waits instead of sleeping; removal can be made to fail.
struct FakeWorld
{
    QList<int> waits; // the helper's sleeps, in seconds
    // Goes up once for each wait on the parent; 0 after a run shows that the helper refused before
    // it got that far.
    int parent_waits = 0;
    // Above zero, that many removals fail before one is tried for real; below zero the count is
    // never changed, so every removal fails; at zero none does.
    int failures_left = 0;
    // Handed back as the error of a made-up failure, and so expected word for word in the log
    // lines about a locked folder.
    std::string failure = "Device or resource busy";
    // Called from inside the parent wait, so after the helper's first check of the folder and
    // before its first attempt to remove it.
    std::function<void()> while_the_run_ends; // what others do to the folder meanwhile
    // Counts calls, the failing ones included; 0 means the helper settled the matter without
    // asking for a removal.
    int removals = 0;

    // The returned functions point back to this object, so it must outlive them and stay where it
    // is while the helper runs.
    CleanupActions actions()
    {
        // A local, so the removal function below takes a copy of it; a reference would be dead by
        // the time the helper calls.
        CleanupActions real = default_cleanup_actions();
        return {[this](std::chrono::seconds wait) { waits.append(int(wait.count())); },
                [this](const std::string &) {
                    ++parent_waits;
                    if (while_the_run_ends)
                        while_the_run_ends();
                    // Any pid text counts as a run that has ended, so tests can pass 77 or 9
                    // without such a process existing.
                    return ParentWait::Ended;
                },
                [this, real](const std::filesystem::path &folder, std::string &error) {
                    ++removals;
                    // With failures_left at 2, the first two calls fail and leave 1, then 0; the
                    // third call deletes the tree for real.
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

// Turns the arguments into the argc and argv form that main() gets and returns what the helper
// would give as exit code. The first argument stands for the program name.
int run_helper(const QStringList &arguments, const CleanupActions &actions)
{
    // All strings are stored before a pointer to one is taken. Growing the vector moves its
    // strings, and a short string keeps its characters inside itself, so pointers taken in the
    // first loop could dangle.
    std::vector<std::string> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<const char *> argv;
    for (const std::string &argument : storage)
        argv.push_back(argument.c_str());
    // Unlike the array main() gets, this one has no null pointer at its end; the count alone
    // bounds it.
    return _cleanup_temp_and_exit(int(argv.size()), argv.data(), actions);
}

// Takes the world by reference so that the caller can read its counters after the run.
int run_helper(const QStringList &arguments, FakeWorld &world)
{
    return run_helper(arguments, world.actions());
}

// Log lines with the "[YYYY-MM-DD HH:MM:SS] " stamp checked and removed.
QStringList log_messages(const QString &path)
{
    QFile file(path);
    // A log that was never written gives an empty list. An empty but existing file does not: it
    // lacks the final newline and gives the marker below.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Checks the layout of the stamp, digits and separators, not whether it is a possible date.
    static const QRegularExpression stamp(u"^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "_s);
    QStringList messages;
    const QString text = QString::fromUtf8(file.readAll());
    // Broken logs come back as a marker in place of the messages, so the caller's comparison fails
    // and prints what was wrong.
    if (!text.endsWith(u'\n'))
        return {u"<missing line terminator>"_s};
    // The final newline would leave an empty last piece, which is skipped; blank lines inside the
    // log are skipped with it.
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const auto match = stamp.match(line);
        if (!match.hasMatch())
            return {u"<bad stamp> "_s + line};
        messages.append(line.mid(match.capturedLength()));
    }
    return messages;
}

// Shared by the test that starts the child and by main(), which must recognise the same word.
constexpr char DESCRIBE_SWITCH[] = "--describe-descriptors";

std::string number_text(long value)
{
    // Room enough for a 64-bit number, which takes at most 20 characters with its sign. to_chars
    // writes no terminating null, so the string is built from the end it returns.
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
    // The listing shows its own handle too. Its number is noted here so that the loop can leave it
    // out.
    const std::string own = number_text(dirfd(listing));
    while (const dirent *entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == own)
            continue;
        char target[4096];
        // readlinkat adds no terminating null, so the returned size sets the length. On failure it
        // is -1 and the descriptor is still listed, with an empty target.
        const ssize_t size = readlinkat(dirfd(listing), entry->d_name, target, sizeof target);
        text += name + ' ' + std::string(target, size > 0 ? std::size_t(size) : 0) + '\n';
    }
    closedir(listing);

    const std::string partial = std::string(report) + ".partial";
    const int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return 1;
    // A short write counts as failure and the report then never gets its final name, so the
    // waiting test times out instead of reading part of it.
    const bool written = ::write(out, text.data(), text.size()) == ssize_t(text.size());
    ::close(out);
    return written && std::rename(partial.c_str(), report) == 0 ? 0 : 1;
}

// A temporary folder that is the helper's temp folder (TMPDIR) while it
// lives, so extraction folders can be made directly in it as the packed file
// makes them in /tmp.
class TempRoot final
{
public:
    // m_dir is declared first and so is created while TMPDIR still has its old value. Whether the
    // variable was set is kept apart from its value, because qgetenv gives empty bytes both for
    // unset and for set but empty.
    TempRoot() : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    // The variable is put back before the folder goes, since members are destroyed after this body
    // has run. Without the unset branch a variable that was missing would come back as an empty
    // one.
    ~TempRoot()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    Q_DISABLE_COPY_MOVE(TempRoot)

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_old;
};

// Makes the folders above the file as well, and returns true only if all four bytes were taken.
bool write_file(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4;
}

// Puts a file one level down, so that only a recursive removal can clear the folder, and returns
// the path so that a test can build and name the tree in one expression.
QString make_tree(const QString &folder)
{
    QDir().mkpath(folder + u"/sound"_s);
    QFile file(folder + u"/sound/x.wav"_s);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF");
    return folder;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without that ending, which
// Qt Test then runs once per row. Each run makes its own temporary folder, so rows do not see each
// other's files.
class TestCleanupHelper : public QObject
{
    Q_OBJECT

private slots:
    // These folders are not created here, so the rows expected to be removable must pass on the
    // form of the path alone.
    void safety_test_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removable");
        QTest::newRow("extraction folder") << u"/tmp/vantrel-sfx-a1b2"_s << true;
        QTest::newRow("trailing separator") << u"/tmp/vantrel-sfx-a1b2/"_s << true;
        QTest::newRow("doubled separators") << u"//tmp//vantrel-sfx-a1b2//"_s << true;
        QTest::newRow("trailing dot") << u"/tmp/vantrel-sfx-a1b2/."_s << true;
        QTest::newRow("relative") << u"vantrel-sfx-a1b2"_s << true;
        // Dot-dot is resolved before the name is judged: this path becomes /tmp/vantrel-sfx-a1b2
        // and passes, while "parent of one" below becomes /tmp and fails.
        QTest::newRow("resolved dot-dot") << u"/tmp/other/../vantrel-sfx-a1b2"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("root") << u"/"_s << false;
        QTest::newRow("home") << QDir::homePath() << false;
        QTest::newRow("dot-dot") << u".."_s << false;
        QTest::newRow("parent of one") << u"/tmp/vantrel-sfx-a1b2/.."_s << false;
        QTest::newRow("escapes upwards") << u"vantrel-sfx-a1b2/../.."_s << false;
        // The last part of the path decides, here "sound"; a matching folder higher up is not
        // enough.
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

    // Cleanup mode needs the switch as the first argument after the program name, then a pid and a
    // folder: four entries in all. The log path is an optional fifth, and with three entries the
    // program starts normally.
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
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"not-ours"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        // A refusal returns 0 just as a removal does, so the outcome has to be read from the disk
        // and the log.
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world), 0);
        QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
        QCOMPARE(world.parent_waits, 0);
        // The whole log is compared: a refusal at the first check comes without the "Cleanup
        // helper started" line.
        QCOMPARE(log_messages(log),
                 QStringList{u"Refusing to delete - doesn't look like a single-file temp folder: "_s + folder});
    }

    void removes_on_the_first_attempt()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-abc"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world), 0);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(world.parent_waits, 1);
        // The helper sleeps only between attempts, so success on the first leaves this list empty.
        QVERIFY(world.waits.isEmpty());
        QCOMPARE(log_messages(log), (QStringList{u"Cleanup helper started (parent pid 77) -> "_s + folder,
                                                 u"Attempt 1: temp folder removed OK."_s}));
    }

    void folder_already_gone_is_logged_as_gone()
    {
        TempRoot tmp;
        // Never created, yet the helper starts instead of refusing: a missing folder with a
        // fitting name passes the first check.
        const QString folder = tmp.filePath(u"vantrel-sfx-gone"_s);
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world);
        // value() gives an empty string when the log is too short, so the comparison fails instead
        // of the index being out of range.
        QCOMPARE(log_messages(log).value(1), u"Attempt 1: temp folder already gone."_s);
    }

    void the_folder_is_looked_at_again_after_the_wait_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what happens to the folder while the run ends
        QTest::addColumn<QString>("last_line"); // %1: the folder
        QTest::newRow("removed") << u"remove"_s << u"Attempt 1: temp folder already gone."_s;
        QTest::newRow("another folder in its place")
            << u"swap"_s << u"Attempt 1: refusing to delete - no longer the folder checked: %1"_s;
        QTest::newRow("a link in its place")
            << u"link"_s << u"Attempt 1: refusing to delete - no longer the folder checked: %1"_s;
    }
    void the_folder_is_looked_at_again_after_the_wait()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, last_line);
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-moved"_s));
        const QString elsewhere = tmp.filePath(u"precious"_s);
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        // Runs during run_helper(), so holding the locals by reference is fine. It acts after the
        // folder has passed its first check, which is the gap this test is about.
        world.while_the_run_ends = [&] {
            if (meanwhile == u"remove"_s) {
                QDir(folder).removeRecursively();
                return;
            }
            // The checked folder moves away; what takes its path must stay.
            QDir().rename(folder, tmp.filePath(u"vantrel-sfx-away"_s));
            // The replacement gets the same inner file and takes over the same path, so neither
            // name nor content tells it from the folder that was checked.
            make_tree(elsewhere);
            if (meanwhile == u"swap"_s)
                QDir().rename(elsewhere, folder);
            else
                QFile::link(elsewhere, folder);
        };
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world), 0);
        // Only the two refusal rows contain %1; the text for "remove" goes through the replacement
        // unchanged.
        QCOMPARE(log_messages(log).value(1), QString(last_line).replace(u"%1"_s, folder));
        // Holds for all three rows: even a folder that has gone is noticed before the removal
        // action is called.
        QCOMPARE(world.removals, 0);
        if (meanwhile != u"remove"_s) {
            // For the link row this path leads through the link, so it also shows that the tree
            // behind it is whole.
            QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
            QCOMPARE(QFileInfo(folder).isSymLink(), meanwhile == u"link"_s);
        }
    }

    void without_log_path_removes_and_logs_nothing()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-nolog"_s));
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder}, world), 0);
        QVERIFY(!QFileInfo::exists(folder));
        // An empty temp folder shows both that the tree has gone and that no log was written under
        // some default name.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void trailing_separator()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-slash"_s)) + u'/';
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"77"_s, folder, log}, world);
        QVERIFY(!QFileInfo::exists(folder));
        // The log repeats the path as it was given, with its trailing slash, although the folder
        // removed is the one without it.
        QCOMPARE(log_messages(log).value(0), u"Cleanup helper started (parent pid 77) -> "_s + folder);
    }

    void a_folder_whose_run_cannot_be_watched_stays()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-odd"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        // The default actions are needed here, since the fake parent wait would accept this text
        // as a run that has ended.
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"not-a-pid"_s, folder, log}, default_cleanup_actions());
        QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
        QCOMPARE(log_messages(log),
                 (QStringList{u"Cleanup helper started (parent pid not-a-pid) -> "_s + folder,
                              u"Refusing to delete - parent pid not-a-pid is no process id: "_s + folder}));
    }

    void the_folder_of_a_running_program_stays()
    {
        // This test program is the run that has not ended; the helper is told
        // to give up looking soon instead of waiting for it for ever.
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-alive"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        const QString pid = QString::number(getpid());
        // The same pid is both a live process and the one the helper is told to wait for, so only
        // giving up can end this call, and giving up must not lead to a removal.
        run_helper({u"v"_s, u"--cleanup-temp"_s, pid, folder, log},
                   default_cleanup_actions(std::chrono::milliseconds(10), std::chrono::milliseconds(300)));
        QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
        QCOMPARE(log_messages(log),
                 (QStringList{u"Cleanup helper started (parent pid %1) -> "_s.arg(pid) + folder,
                              u"Refusing to delete - parent pid %1 is still running: "_s.arg(pid) + folder}));
    }

    void control_characters_in_the_folder_are_escaped_data()
    {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("written");
        // Written raw, this would split into two lines, the second with a valid stamp and a false
        // success. Escaped, it stays one message, which the comparison of the whole log demands.
        QTest::newRow("newline") << u"\n[2027-01-02 20:00:00] Attempt 1: temp folder removed OK."_s
                                 << u"\\n[2027-01-02 20:00:00] Attempt 1: temp folder removed OK."_s;
        QTest::newRow("carriage return") << u"\r"_s << u"\\r"_s;
        QTest::newRow("escape and bell") << u"\x1b[2J\a"_s << u"\\x1b[2J\\x07"_s;
        QTest::newRow("delete") << u"\x7f"_s << u"\\x7f"_s;
        QTest::newRow("next line (C1)") << QString(QChar(0x85)) << u"\\u0085"_s;
        QTest::newRow("line separator") << QString(QChar(0x2028)) << u"\\u2028"_s;
    }
    void control_characters_in_the_folder_are_escaped()
    {
        QFETCH(QString, inserted);
        QFETCH(QString, written);
        TempRoot tmp;
        const QString log = tmp.filePath(u"cleanup.log"_s);
        const QString folder = tmp.filePath(u"vantrel-sfx-a"_s);
        FakeWorld world;
        // The folder is never created: with such characters in it the name is refused, and the
        // refusal line is where they would reach the log.
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder + inserted, log}, world);
        QCOMPARE(log_messages(log),
                 QStringList{u"Refusing to delete - doesn't look like a single-file temp folder: "_s +
                             folder + written});
    }

    void a_named_pipe_as_log_is_not_waited_on()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"not-ours"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        // Opening a pipe for writing normally blocks until someone reads from it, and nobody does
        // here. The folder is one the helper refuses, so it has a line to log and must try the
        // pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        QProcess program; // a helper stuck on the pipe would hang the test itself
        program.start(QStringLiteral(VANTREL_EXECUTABLE), {u"--cleanup-temp"_s, u"5"_s, folder, log});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFileInfo::exists(folder));
    }

    void gives_up_after_five_attempts()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-locked"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        world.failures_left = -1; // always
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world), 0);
        // Five attempts have four pauses between them; there is none after the last, as nothing
        // follows it.
        QCOMPARE(world.waits, (QList<int>{5, 5, 5, 5}));
        QStringList expected{u"Cleanup helper started (parent pid 9) -> "_s + folder};
        for (int n = 1; n <= 4; ++n)
            expected << u"Attempt %1: still locked (Device or resource busy); retrying in 5s."_s.arg(n);
        expected << u"Attempt 5: gave up - Device or resource busy"_s;
        QCOMPARE(log_messages(log), expected);
        QVERIFY(QFileInfo::exists(folder));
    }

    void succeeds_after_a_locked_attempt()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-late"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        // Attempts 1 and 2 fail, each followed by a pause of 5 seconds, and attempt 3 reaches the
        // real removal.
        world.failures_left = 2;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(world.waits, (QList<int>{5, 5}));
        QCOMPARE(log_messages(log).last(), u"Attempt 3: temp folder removed OK."_s);
    }

    void missing_log_folder_still_removes()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-x"_s));
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, tmp.filePath(u"no/such/cleanup.log"_s)}, world);
        QVERIFY(!QFileInfo::exists(folder));
        // The helper neither creates the folders missing above the log nor lets the lost log stop
        // the removal.
        QVERIFY(!QFileInfo::exists(tmp.filePath(u"no"_s)));
    }

    void symbolic_link_is_refused_not_followed()
    {
        // A link named like an extraction folder is no folder the packer
        // made: it and what it points to stay.
        TempRoot tmp;
        const QString target = make_tree(tmp.filePath(u"precious"_s));
        const QString link = tmp.filePath(u"vantrel-sfx-link"_s);
        QVERIFY(QFile::link(target, link));
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, link, tmp.filePath(u"cleanup.log"_s)}, world);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target + u"/sound/x.wav"_s));
        // The link is turned down at the first check, before any wait for the parent.
        QCOMPARE(world.parent_waits, 0);
    }

    void refuses_what_is_not_an_extraction_folder_data()
    {
        QTest::addColumn<QString>("given"); // under the temp folder
        // As text, "out/.." cancels out and leaves vantrel-sfx-abc, a valid name. The system
        // follows the link first and so lands in the parent of its target, outside the temp
        // folder; the row below lands in vantrel-sfx-zzz the same way.
        QTest::newRow("link, then dot-dot out of the temp folder") << u"vantrel-sfx-abc/out/.."_s;
        QTest::newRow("link, then dot-dot into another extraction folder") << u"vantrel-sfx-abc/in/.."_s;
        QTest::newRow("link to an extraction folder") << u"vantrel-sfx-link"_s;
        // A slash or dot after a link makes the system look at the folder behind it, so a check of
        // the path as given would see a real folder instead of a link.
        QTest::newRow("the link with a trailing separator") << u"vantrel-sfx-link/"_s;
        QTest::newRow("the link with a trailing dot") << u"vantrel-sfx-link/."_s;
        QTest::newRow("not directly in the temp folder") << u"deeper/vantrel-sfx-deep"_s;
        // What follows the prefix matters too: a dot in it is refused, and so is nothing at all,
        // as in the next row.
        QTest::newRow("named unlike the packer's folders") << u"vantrel-sfx-a.b"_s;
        QTest::newRow("only the prefix") << u"vantrel-sfx-"_s;
        QTest::newRow("a file") << u"vantrel-sfx-file"_s;
    }
    void refuses_what_is_not_an_extraction_folder()
    {
        QFETCH(QString, given);
        TempRoot tmp;
        QTemporaryDir outside;
        // Every file below must survive whatever path the helper is given.
        const QStringList files = {
            tmp.filePath(u"vantrel-sfx-abc/sound/x.wav"_s), tmp.filePath(u"vantrel-sfx-zzz/inner/x.wav"_s),
            tmp.filePath(u"deeper/vantrel-sfx-deep/x.wav"_s), tmp.filePath(u"vantrel-sfx-a.b/x.wav"_s),
            tmp.filePath(u"vantrel-sfx-/x.wav"_s), tmp.filePath(u"vantrel-sfx-file"_s),
            outside.filePath(u"inner/x.wav"_s)};
        for (const QString &file : files)
            QVERIFY(write_file(file));
        QVERIFY(QFile::link(outside.filePath(u"inner"_s), tmp.filePath(u"vantrel-sfx-abc/out"_s)));
        QVERIFY(QFile::link(tmp.filePath(u"vantrel-sfx-zzz/inner"_s), tmp.filePath(u"vantrel-sfx-abc/in"_s)));
        QVERIFY(QFile::link(tmp.filePath(u"vantrel-sfx-zzz"_s), tmp.filePath(u"vantrel-sfx-link"_s)));

        // Joined as plain text, so that dot-dot and the trailing characters reach the helper
        // unresolved.
        const QString folder = tmp.path() + u'/' + given;
        const QString log = outside.filePath(u"cleanup.log"_s);
        FakeWorld world;
        QCOMPARE(run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world), 0);
        // All files are checked for each row, not just those near the given path, since a wrongly
        // resolved path would do its damage elsewhere.
        for (const QString &file : files)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo(tmp.filePath(u"vantrel-sfx-link"_s)).isSymLink());
        QCOMPARE(world.parent_waits, 0);
        QCOMPARE(log_messages(log),
                 QStringList{u"Refusing to delete - doesn't look like a single-file temp folder: "_s + folder});
    }

    void refuses_a_folder_of_another_owner()
    {
        // Giving a folder to another user takes root rights; for other users the test is skipped,
        // not failed.
        if (geteuid() != 0)
            QSKIP("only root can make a folder of another user here");
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-theirs"_s));
        constexpr uid_t nobody = 65534;
        // Only the top folder changes hands, its content still belongs to the user running the
        // test, so the refusal must come from the owner of the folder itself.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
        const QString log = tmp.filePath(u"cleanup.log"_s);
        FakeWorld world;
        run_helper({u"v"_s, u"--cleanup-temp"_s, u"9"_s, folder, log}, world);
        QVERIFY(QFileInfo::exists(folder + u"/sound/x.wav"_s));
        QCOMPARE(log_messages(log),
                 QStringList{u"Refusing to delete - doesn't look like a single-file temp folder: "_s + folder});
    }

    void unreaped_process_counts_as_ended()
    {
        // A run whose parent has not collected it yet is a zombie: ended, for
        // all that kill() still finds it.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // _exit leaves at once; a normal exit would run the test program's own cleanup a second
        // time in the child.
        if (child == 0)
            _exit(0);
        // The counterpart: a process that is plainly running must not count as ended, or the
        // checks below would prove nothing.
        QVERIFY(!platform::process_has_ended(long(getpid())));
        // Polled, since the child needs a moment to exit after the fork.
        QTRY_VERIFY_WITH_TIMEOUT(platform::process_has_ended(long(child)), 5000);
        // Signal 0 sends nothing and only asks whether the pid exists. Success proves that the
        // line above judged a zombie and not a pid already gone.
        QCOMPARE(::kill(child, 0), 0); // still there, unreaped
        int status = 0;
        // Collects the zombie, after which the pid is unknown to the system; that must count as
        // ended as well.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(platform::process_has_ended(long(child)));
    }

    void the_program_waits_for_the_run_to_end_not_a_fixed_time()
    {
        TempRoot tmp;
        const QString folder = make_tree(tmp.filePath(u"vantrel-sfx-run"_s));
        const QString log = tmp.filePath(u"cleanup.log"_s);
        QProcess run; // stands in for the monitor that quits
        run.start(u"sleep"_s, {u"60"_s});
        QVERIFY(run.waitForStarted());

        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, tmp.path());
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(VANTREL_EXECUTABLE),
                     {u"--cleanup-temp"_s, QString::number(run.processId()), folder, log});
        QVERIFY(helper.waitForStarted());
        // While the run lives its folder stays.
        QVERIFY(!helper.waitForFinished(1500));
        QVERIFY(QFileInfo::exists(folder));

        // Read while the process lives, because QProcess reports 0 once it has finished and the
        // log line below needs the number.
        const qint64 run_pid = run.processId();
        QElapsedTimer since_end;
        run.kill();
        // Also collects the killed process, so the clock starts when it is truly gone.
        QVERIFY(run.waitForFinished());
        since_end.start();
        // At once, not after a fixed time.
        QVERIFY(helper.waitForFinished(10000));
        const qint64 took = since_end.elapsed();
        // The 10 seconds above only keep a stuck helper from hanging the test; this tighter limit
        // is the actual claim.
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(log_messages(log), (QStringList{u"Cleanup helper started (parent pid %1) -> "_s.arg(run_pid) + folder,
                                                 u"Attempt 1: temp folder removed OK."_s}));
    }

    void detached_child_has_only_null_streams_and_its_own_session()
    {
        QTemporaryDir tmp;
        const QString report = tmp.filePath(u"report"_s);
        // A descriptor held open without close-on-exec, as a library might:
        // a careless spawn would hand it down.
        const int held = ::open("/dev/null", O_RDONLY);
        QVERIFY(held >= 0);
        // The child is this same test program, which main() sends to describe_descriptors() when
        // it sees the switch.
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
        // The order in which a directory is listed is not fixed. Sorted and joined, one extra
        // descriptor or another target changes the text and fails the comparison.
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
        // Takes away the platform choice and the X display that the test run may have been given,
        // so the program cannot lean on them.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"DISPLAY"_s);
        env.insert(u"HOME"_s, tmp.filePath(u"home"_s)); // would be created by a normal start
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VANTREL_EXECUTABLE), {u"--cleanup-temp"_s, u"5"_s, folder, log});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // One line is the refusal alone; a helper that had gone on would have logged its start and
        // an outcome.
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
    // Decided before the application object exists, because Qt may open descriptors of its own and
    // these would turn up in the report.
    if (argc == 3 && std::strcmp(argv[1], DESCRIBE_SWITCH) == 0)
        return describe_descriptors(argv[2]);
    // The tests here show no windows, so the core application is enough and no display is needed.
    QCoreApplication app(argc, argv);
    TestCleanupHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cleanuphelper.moc"

// One monitor per data folder, decided in-process: the lock, the socket and
// the answer between two instances of the class in one temporary folder.
// Runs of the real program are in tests/e2e/tst_secondstart.cpp.

#include "app/runtimefolder.h"
#include "app/singleinstance.h"

#include "tests/support/scopedenv.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <optional>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace vantrel {

// Readable failures of QCOMPARE on a start's role.
char *toString(const StartRole &role)
{
    // QCOMPARE frees these strings with delete[], so each name is a copy from qstrdup() and not a
    // literal. There is no default label, so a compiler that checks enum switches can point out a
    // role added without a name.
    switch (role) {
    case StartRole::Monitor:
        return qstrdup("Monitor");
    case StartRole::HandedOver:
        return qstrdup("HandedOver");
    case StartRole::NoAnswer:
        return qstrdup("NoAnswer");
    case StartRole::LockFailed:
        return qstrdup("LockFailed");
    case StartRole::StrangerAnswered:
        return qstrdup("StrangerAnswered");
    case StartRole::UncheckableLock:
        return qstrdup("UncheckableLock");
    }
    // Reached only by a value outside the enumerators above; the caller frees this string too.
    return qstrdup("?");
}

} // namespace vantrel

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so a test that
// compares the lock before and after needs to know that the first reading was not empty.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serves as both user and group id. Giving a folder or a process to it takes root, so the tests
// that use it skip themselves otherwise.
constexpr uid_t NOBODY = 65534;

// A start that waits out the hand-over waits this long here, not the product's two seconds.
constexpr std::chrono::milliseconds SHORT_HANDOVER{200};

// What this process writes to its standard error while the object lives.
class StderrCapture final
{
public:
    // Redirects descriptor 2 itself, so output that bypasses the C stream is caught as well.
    explicit StderrCapture(const QString &file) : m_file(file)
    {
        // Text still buffered from before belongs to the old destination; without the flush it
        // would end up in the capture file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Covers a test that returns early at a failed check, before text() has put standard error
    // back.
    ~StderrCapture() { restore(); }
    // A copy would own the same saved descriptor and close it a second time.
    Q_DISABLE_COPY_MOVE(StderrCapture)

    QString text()
    {
        // Ends the capture before reading: restore() flushes what is still buffered into the file.
        // A second call finds nothing to restore and returns the same text.
        restore();
        return QString::fromLocal8Bit(read_all(m_file));
    }

private:
    void restore()
    {
        // Lets the destructor run after text() without touching the descriptors again.
        if (m_saved < 0)
            return;
        // Has to come while descriptor 2 still points at the file, or the last captured text would
        // go to the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_file;
    // The duplicate of the original standard error, owned by this object; -1 once it has been put
    // back and closed.
    int m_saved = -1;
};

// Permission bits of the entry itself, since lstat() does not follow a link, or -1 if there is
// none. A folder with st_mode 040700 gives 0700. For a missing entry, -1 & 077 is 077, so a check
// for "no rights for others" fails as it should.
int mode_of(const QString &path)
{
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? int(entry.st_mode & 07777) : -1;
}

// Tests set modes through chmod() because, unlike the mode given at creation, it is not cut down
// by the umask.
bool set_mode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// Most tests play both starts in one process and one thread: a first instance takes the lock, a
// second one meets it. Qt Test calls init() and cleanup() around every data row, so each row has a
// fresh data folder and a fresh runtime folder.
class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void second_start_hands_over_data();
    void second_start_hands_over();
    void second_start_waits_for_a_starting_instance();
    void silent_holder_gets_no_second_monitor_data();
    void silent_holder_gets_no_second_monitor();
    void different_folders_are_different_instances();
    void folder_is_free_after_quit_data();
    void folder_is_free_after_quit();
    void socket_name_is_short_for_a_long_path();

    void socket_lives_in_a_private_folder_data();
    void socket_lives_in_a_private_folder();
    void private_runtime_folder_data();
    void private_runtime_folder();
    void runtime_folders_of_another_user_are_refused();
    void starts_with_different_temporary_folders_meet();
    void answer_of_another_user_is_not_trusted();
    void lock_this_machine_cannot_check_is_named_data();
    void lock_this_machine_cannot_check_is_named();
    void listen_failure_is_reported_on_stderr();

private:
    // Valid only between init() and cleanup(), while m_folder exists.
    QString lock_path() const { return m_folder->filePath(QLatin1StringView(INSTANCE_LOCK_FILE)); }

    std::unique_ptr<QTemporaryDir> m_folder;
    // Each test's own runtime folder, as a desktop session has one (0700).
    std::unique_ptr<QTemporaryDir> m_runtime;
    // Declared after the folders, so it is destroyed before the folder it names.
    std::unique_ptr<ScopedEnv> m_runtime_env;
};

void TestSingleInstance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // The tests rely on exactly this mode: a runtime folder open to others is passed over for the
    // one under /tmp.
    QVERIFY(set_mode(m_runtime->path(), 0700));
    // Must be in place before a test asks for a socket path, because the path depends on this
    // variable.
    m_runtime_env = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestSingleInstance::cleanup()
{
    // The variable goes first, so it does not name a folder that has already been removed.
    m_runtime_env.reset();
    m_runtime.reset();
    m_folder.reset();
}

void TestSingleInstance::second_start_hands_over_data()
{
    // Appended to the data folder's path, except "link", which marks the row that goes through a
    // symbolic link made in the test.
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << u""_s;
    QTest::newRow("trailing slash") << u"/"_s;
    QTest::newRow("dot segments") << u"/sub/.."_s;
    QTest::newRow("through a symbolic link") << u"link"_s;
}

void TestSingleInstance::second_start_hands_over()
{
    QFETCH(QString, spelling);
    // The spelling "/sub/.." leads back to the data folder only if "sub" exists.
    QVERIFY(QDir(m_folder->path()).mkdir(u"sub"_s));
    QString second_path = m_folder->path() + spelling;
    QTemporaryDir links; // removing it removes the link, not the folder
    if (spelling == u"link"_s) {
        second_path = links.filePath(u"link"_s);
        QVERIFY(QFile::link(m_folder->path(), second_path));
    }

    SingleInstance first(m_folder->path());
    // Attached before the second start. The test runs no event loop of its own, so the request has
    // to be counted by the time second.start() returns.
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QCOMPARE(first.start(), StartRole::Monitor);
    const QByteArray lock_before = read_all(lock_path());
    // Guards the comparison below: two failed readings would be equal as well.
    QVERIFY(!lock_before.isEmpty());

    SingleInstance second(second_path);
    QCOMPARE(second.start(), StartRole::HandedOver);
    QCOMPARE(shown.count(), 1);
    // The second start changed nothing in the folder.
    QCOMPARE(read_all(lock_path()), lock_before);
    // Only files are listed, so the folder "sub" does not count.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files),
             QStringList{QLatin1StringView(INSTANCE_LOCK_FILE)});
}

void TestSingleInstance::second_start_waits_for_a_starting_instance()
{
    // The first start holds the lock a moment before it listens.
    QLockFile starting(lock_path());
    // Zero means one attempt without waiting; the fresh folder has no other holder.
    QVERIFY(starting.tryLock(0));
    SingleInstance first(m_folder->path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    // Fires after 50 ms, well within the second start's 200 ms. The timer belongs to this thread,
    // so it can fire only while second.start() waits and lets events through.
    QTimer::singleShot(SHORT_HANDOVER / 4, &first, [&] {
        // Unlocking comes first, or the first start would meet a held lock itself. Both steps run
        // in one callback, so the second start, waiting in the same thread, cannot take the free
        // lock in between.
        starting.unlock();
        QCOMPARE(first.start(), StartRole::Monitor);
    });

    SingleInstance second(m_folder->path(), nullptr, SHORT_HANDOVER);
    QCOMPARE(second.start(), StartRole::HandedOver);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::silent_holder_gets_no_second_monitor_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("lock held, nobody listening") << false;
    QTest::newRow("lock held, listening but never answering") << true;
}

void TestSingleInstance::silent_holder_gets_no_second_monitor()
{
    QFETCH(bool, listening);
    // A hung instance: it holds the lock, and at most accepts the connection.
    QLockFile held(lock_path());
    // Zero turns off judging a lock stale by its age.
    held.setStaleLockTime(std::chrono::milliseconds::zero());
    QVERIFY(held.tryLock(0));
    QLocalServer hung;
    if (listening) {
        // Clears a socket file left at this path, which would make listen() fail.
        QLocalServer::removeServer(SingleInstance::socket_path(m_folder->path()));
        QVERIFY(hung.listen(SingleInstance::socket_path(m_folder->path())));
    }
    const QByteArray lock_before = read_all(lock_path());

    SingleInstance second(m_folder->path(), nullptr, SHORT_HANDOVER);
    // Both rows must end alike: a held lock without an answer never makes a second monitor,
    // whether or not the connection succeeds.
    QCOMPARE(second.start(), StartRole::NoAnswer);
    QCOMPARE(read_all(lock_path()), lock_before);
    const StartReport report = SingleInstance::report(StartRole::NoAnswer, m_folder->path(), SHORT_HANDOVER);
    QCOMPARE(report.exit_code, 1);
    QVERIFY(report.to_stderr);
    // The wait passed to report() appears in seconds: 200 ms becomes 0.2 s.
    QVERIFY2(report.line.contains(u"did not answer within 0.2 s"_s), qPrintable(report.line));
}

void TestSingleInstance::different_folders_are_different_instances()
{
    QTemporaryDir other;
    SingleInstance first(m_folder->path());
    SingleInstance second(other.path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QCOMPARE(first.start(), StartRole::Monitor);
    QCOMPARE(second.start(), StartRole::Monitor);
    // No request crossed over: the second start became a monitor without disturbing the first.
    QCOMPARE(shown.count(), 0);
    QVERIFY(QFileInfo::exists(other.filePath(QLatin1StringView(INSTANCE_LOCK_FILE))));
    QVERIFY(SingleInstance::server_name(m_folder->path()) != SingleInstance::server_name(other.path()));
}

void TestSingleInstance::folder_is_free_after_quit_data()
{
    QTest::addColumn<bool>("through_event_loop");
    QTest::newRow("release") << false;
    QTest::newRow("event loop quits") << true;
}

void TestSingleInstance::folder_is_free_after_quit()
{
    QFETCH(bool, through_event_loop);
    SingleInstance first(m_folder->path());
    QCOMPARE(first.start(), StartRole::Monitor);
    // Taken while the instance runs, so the check below looks at the very path that was in use.
    const QString socket_path = SingleInstance::socket_path(m_folder->path());
    QVERIFY(QFileInfo::exists(socket_path));

    if (through_event_loop) {
        // What the quit sequence ends with.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        // The zero timer fires once the loop is running; a quit() before exec() would have no
        // effect. Nothing calls release() in this row, so the instance has to let go by itself
        // when the loop ends.
        QCoreApplication::exec();
    } else {
        first.release();
    }
    QVERIFY(!QFileInfo::exists(lock_path()));
    QVERIFY(!QFileInfo::exists(socket_path));

    // The first object is still alive here, so the folder is free because of the release or the
    // quit, not because of its destructor.
    SingleInstance next(m_folder->path());
    QCOMPARE(next.start(), StartRole::Monitor);
}

void TestSingleInstance::socket_name_is_short_for_a_long_path()
{
    // Adds 300 characters, far more than the address of a Unix socket can hold, while each path
    // component stays short enough for mkpath().
    const QString deep = m_folder->path() + u"/a"_s.repeated(150);
    QVERIFY(QDir().mkpath(deep));
    SingleInstance first(deep);
    QCOMPARE(first.start(), StartRole::Monitor);
    QVERIFY(SingleInstance::server_name(deep).size() < 40);
    // The short name must still be the same for the same folder, or the two would not meet.
    SingleInstance second(deep);
    QCOMPARE(second.start(), StartRole::HandedOver);
}

void TestSingleInstance::socket_lives_in_a_private_folder_data()
{
    QTest::addColumn<int>("runtime_mode"); // -1: XDG_RUNTIME_DIR unset
    QTest::addColumn<bool>("in_runtime_folder");
    QTest::newRow("runtime folder") << 0700 << true;
    QTest::newRow("runtime folder open to others") << 0755 << false;
    QTest::newRow("no runtime folder") << -1 << false;
}

void TestSingleInstance::socket_lives_in_a_private_folder()
{
    QFETCH(int, runtime_mode);
    QFETCH(bool, in_runtime_folder);
    // Lives to the end of the test, so both starts see the same environment.
    std::optional<ScopedEnv> unset;
    if (runtime_mode < 0)
        unset.emplace("XDG_RUNTIME_DIR", QByteArray());
    else
        QVERIFY(set_mode(m_runtime->path(), mode_t(runtime_mode)));

    SingleInstance first(m_folder->path());
    QCOMPARE(first.start(), StartRole::Monitor);
    const QString socket = SingleInstance::socket_path(m_folder->path());
    QVERIFY(QFileInfo(socket).exists());
    const QString folder = QFileInfo(socket).path();
    QCOMPARE(folder == m_runtime->path(), in_runtime_folder);
    // For user id 1000 the folder is /tmp/vantrel-1000.
    if (!in_runtime_folder)
        QCOMPARE(folder, u"/tmp/vantrel-%1"_s.arg(::geteuid()));
    // No one else may enter the folder, so no one else can bind the name first.
    QCOMPARE(mode_of(folder) & 077, 0);
    // The mode alone is not enough: a 0700 folder made by someone else is open to its maker.
    QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
    QVERIFY(!QFileInfo(folder).isSymLink());
    SingleInstance second(m_folder->path());
    QCOMPARE(second.start(), StartRole::HandedOver);
}

void TestSingleInstance::private_runtime_folder_data()
{
    // Paths relative to a scratch folder; "link" points at the 0700 folder "private".
    QTest::addColumn<QString>("runtime");
    // -1 means missing. The rows with an empty path carry 0, which is not used.
    QTest::addColumn<int>("runtime_mode");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<int>("fallback_mode"); // -1: missing
    QTest::addColumn<QString>("expected");  // empty: none will do
    QTest::newRow("private runtime folder") << u"run"_s << 0700 << u"fb"_s << -1 << u"run"_s;
    // 0711 & 077 is 011: others may enter, though not list, and that is enough to pass the folder
    // over.
    QTest::newRow("runtime folder others may enter") << u"run"_s << 0711 << u"fb"_s << -1 << u"fb"_s;
    QTest::newRow("runtime folder unset") << QString() << 0 << u"fb"_s << -1 << u"fb"_s;
    QTest::newRow("runtime folder relative") << u"relative"_s << 0700 << u"fb"_s << -1 << u"fb"_s;
    QTest::newRow("runtime folder missing") << u"gone"_s << -1 << u"fb"_s << -1 << u"fb"_s;
    QTest::newRow("fallback already private") << QString() << 0 << u"fb"_s << 0700 << u"fb"_s;
    QTest::newRow("fallback open to everyone") << QString() << 0 << u"fb"_s << 0777 << QString();
    // 0740 & 077 is 040: one right for the group is enough for a refusal.
    QTest::newRow("fallback readable by the group") << QString() << 0 << u"fb"_s << 0740 << QString();
    // Refused although the link's target is itself a private 0700 folder; the mode in this row is
    // not applied.
    QTest::newRow("fallback is a link") << QString() << 0 << u"link"_s << 0700 << QString();
}

void TestSingleInstance::private_runtime_folder()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtime_mode);
    QFETCH(QString, fallback);
    QFETCH(int, fallback_mode);
    QFETCH(QString, expected);
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    QVERIFY(root.mkdir(u"private"_s) && set_mode(root.filePath(u"private"_s), 0700));
    QVERIFY(QFile::link(root.filePath(u"private"_s), root.filePath(u"link"_s)));
    QString runtime_path;
    // Handed over as it is and never created: it must be turned down for being relative.
    if (runtime == u"relative"_s) {
        runtime_path = runtime;
    } else if (!runtime.isEmpty()) {
        runtime_path = root.filePath(runtime);
        if (runtime_mode >= 0)
            QVERIFY(root.mkdir(runtime) && set_mode(runtime_path, mode_t(runtime_mode)));
    }
    const QString fallback_path = root.filePath(fallback);
    // "link" already exists from the setup above, so mkdir() would fail on it.
    if (fallback_mode >= 0 && fallback != u"link"_s)
        QVERIFY(root.mkdir(fallback) && set_mode(fallback_path, mode_t(fallback_mode)));

    QString error;
    // Qualified because this test has the same name and would hide the function inside the class.
    const QString folder = vantrel::private_runtime_folder(runtime_path, fallback_path, &error);
    if (expected.isEmpty()) {
        QCOMPARE(folder, QString());
        QVERIFY2(error.contains(fallback_path), qPrintable(error));
        // A refused link must still be there and still point at "private", neither replaced nor
        // followed and changed.
        QVERIFY(!QFileInfo(fallback_path).isSymLink() || QFileInfo(fallback_path).symLinkTarget().endsWith(u"private"_s));
        if (fallback_mode > 0 && fallback != u"link"_s)
            QCOMPARE(mode_of(fallback_path), fallback_mode); // left as found
        return;
    }
    QCOMPARE(folder, root.filePath(expected));
    // A fallback ends up 0700 whether it was just created or already there; an accepted runtime
    // folder keeps its mode.
    QCOMPARE(mode_of(folder), expected == u"run"_s ? runtime_mode : 0700);
}

void TestSingleInstance::runtime_folders_of_another_user_are_refused()
{
    if (::geteuid() != 0)
        QSKIP("only root can make a folder of another user here");
    // Made first by someone else, mode 0700 and all: it is theirs.
    QTemporaryDir scratch;
    const QString runtime = scratch.filePath(u"run"_s);
    const QString fallback = scratch.filePath(u"fb"_s);
    // Both candidates get a good mode and differ only in their owner. Root could enter them
    // anyway, so the refusal has to come from a check of the owner.
    for (const QString &folder : {runtime, fallback}) {
        QVERIFY(QDir().mkdir(folder) && set_mode(folder, 0700));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), NOBODY, NOBODY), 0);
    }
    QString error;
    QCOMPARE(vantrel::private_runtime_folder(runtime, fallback, &error), QString());
    QVERIFY2(error.contains(u"another user"_s), qPrintable(error));
}

void TestSingleInstance::starts_with_different_temporary_folders_meet()
{
    // A menu start and a terminal start may differ in TMPDIR; they share one
    // data folder all the same.
    QTemporaryDir tmp_a;
    // Both folders are made before TMPDIR changes, so neither lies inside the other.
    QTemporaryDir tmp_b;
    std::optional<ScopedEnv> tmpdir;
    tmpdir.emplace("TMPDIR", QFile::encodeName(tmp_a.path()));
    SingleInstance first(m_folder->path());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    QCOMPARE(first.start(), StartRole::Monitor);
    tmpdir.reset();
    tmpdir.emplace("TMPDIR", QFile::encodeName(tmp_b.path()));
    SingleInstance second(m_folder->path());
    QCOMPARE(second.start(), StartRole::HandedOver);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::answer_of_another_user_is_not_trusted()
{
    if (::geteuid() != 0)
        QSKIP("only root can start a process of another user here");
    // The lock is held, and a process of another user listens on the socket
    // and claims to have shown the monitor.
    QLockFile held(lock_path());
    held.setStaleLockTime(std::chrono::milliseconds::zero());
    QVERIFY(held.tryLock(0));
    // Worked out before the fork, while the process still has the user and environment that the
    // second start will have.
    const QByteArray socket = QFile::encodeName(SingleInstance::socket_path(m_folder->path()));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Strictly smaller, so at least one zero byte of the cleared structure remains to end the
    // path.
    QVERIFY(std::size_t(socket.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socket.constData(), std::size_t(socket.size()));
    // Tells the parent when the child is listening, so the second start cannot come too early.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);

    const pid_t stranger = ::fork();
    QVERIFY(stranger >= 0);
    if (stranger == 0) {
        // Bound as root in the private folder, then listening as nobody: the
        // peer's credentials are those at listen().
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The order matters: the group is dropped before the user, because after setuid() the
        // process may no longer change its group.
        if (server < 0 || ::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0 || ::listen(server, 1) != 0)
            _exit(1);
        (void)!::write(ready[1], "r", 1);
        const int peer = ::accept(server, nullptr, nullptr);
        char request[16];
        // Answers only after a request has arrived. The sleep that follows keeps the connection
        // open until the parent ends the child.
        if (::read(peer, request, sizeof request) > 0)
            (void)!::write(peer, "shown\n", 6);
        ::sleep(5);
        // Leaves without destructors or exit handlers, so the child's copies of the lock and the
        // temporary folders do not remove the parent's files.
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child's byte arrives.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);
    ::close(ready[1]);

    SingleInstance second(m_folder->path());
    // The role is kept and checked only after the child has been killed and reaped, since a
    // failing QCOMPARE returns at once and would leave it running.
    const StartRole role = second.start();
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
    QCOMPARE(role, StartRole::StrangerAnswered);
    const StartReport report = SingleInstance::report(role, m_folder->path());
    QCOMPARE(report.exit_code, 1);
    QVERIFY(report.to_stderr);
    QVERIFY(report.line.contains(u"another user"_s));
}

void TestSingleInstance::lock_this_machine_cannot_check_is_named_data()
{
    QTest::addColumn<QByteArray>("lock");
    // In QLockFile's format these lines are process id, program and host. Process 4242 of another
    // host cannot be looked up here, and names under .invalid belong to no real machine.
    QTest::newRow("written on another machine") << QByteArray("4242\nvantrel\nelsewhere.invalid\n");
    // The first line is no process id, so there is nothing to look up.
    QTest::newRow("unreadable") << QByteArray("\x01\x02 not a lock\n");
}

void TestSingleInstance::lock_this_machine_cannot_check_is_named()
{
    QFETCH(QByteArray, lock);
    // A monitor on another machine with the same network home, or a lock
    // written by something else: no process here to check, no answer.
    QFile file(lock_path());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lock) == lock.size());
    // Puts the content on disk before the second start reads it.
    file.close();

    SingleInstance second(m_folder->path(), nullptr, SHORT_HANDOVER);
    QCOMPARE(second.start(), StartRole::UncheckableLock);
    // The lock is left as found; the report names the command and leaves the removal to the user.
    QCOMPARE(read_all(lock_path()), lock);
    const StartReport report = SingleInstance::report(StartRole::UncheckableLock, m_folder->path());
    QCOMPARE(report.exit_code, 1);
    QVERIFY(report.to_stderr);
    QVERIFY2(report.line.contains(u"rm '"_s + lock_path() + u'\''), qPrintable(report.line));
}

void TestSingleInstance::listen_failure_is_reported_on_stderr()
{
    // Something that is no socket and cannot be removed holds the name.
    const QString socket = SingleInstance::socket_path(m_folder->path());
    // The child folder makes the path a folder that is not empty, which neither unlink() nor
    // rmdir() removes.
    QVERIFY(QDir().mkpath(socket + u"/occupied"_s));
    // Declared before the capture, so standard error is restored before the file's folder is
    // removed.
    const QTemporaryDir scratch;
    StderrCapture captured(scratch.filePath(u"stderr"_s));
    SingleInstance first(m_folder->path());
    // Failing to listen does not stop the start: it holds the lock and is the monitor, only later
    // starts cannot reach it.
    QCOMPARE(first.start(), StartRole::Monitor);
    // Ends the capture before the check, so a failure message does not go into the file.
    const QString err = captured.text();
    QVERIFY2(err.contains(u"cannot listen for later starts"_s) && err.contains(socket), qPrintable(err));
}

// Provides the QCoreApplication that the timers, the local sockets and the quit test need, without
// a display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

// The flare log: the writer's row format and header rule, the reader's
// tolerance of hand-edited files, the export format, and the log's safety
// when writes fail.

#include "log/flarelog.h"

#include "core/tuning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest/QTest>

#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Exercises FlareLog on real files in a temporary folder, comparing the bytes on disk and the rows
// read back with what each test expects. Small helpers build a log with a fixed clock, a sample
// reading and the expected lines. Guard objects make a file or folder refuse writes for the length
// of a scope and undo it at the end, so the tests leave that scope before they compare files.
// Where a lock cannot be had on the machine, the test is skipped. The failure tests check both
// that the write is refused and that the files around it are left as they were.
const QString HEADER = u"logged_at_local,event_time_utc,satellite,flux,class,note"_s;
// A local time without a zone, so the logged_at_local column reads 2026-08-12 08:55:00 on any
// machine.
const QDateTime LOGGED_AT = QDateTime(QDate(2026, 8, 12), QTime(8, 55, 0));
// One row of a log, as a line.
const QString M23_LINE = u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change"_s;

// The class stays M2.3 whatever flux is passed. Rows with a flux of 4.5e-06 therefore still expect
// M2.3, which shows that the writer takes the class from the reading and does not work it out from
// the flux.
FluxReading reading(double flux, const QString &time = u"2026-08-12T08:55:00Z"_s)
{
    FluxReading entry;
    entry.outage = false;
    entry.sat = {16.0, {}};
    entry.time = time;
    entry.flux = flux;
    entry.flare_class = FlareClass::parse(u"M2.3");
    return entry;
}

FlareLog log_at(const QString &path)
{
    // The clock is a function handed to the log. With a fixed one, whole lines can be compared
    // byte for byte.
    return FlareLog(path, [] { return LOGGED_AT; });
}

// A missing or unreadable file gives empty bytes, the same as an empty file. Tests that must tell
// them apart ask QFile::exists as well.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Ends each line, the last one included, with the platform's terminator, as the log writer does.
QByteArray lines(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toUtf8() + platform::LINE_TERMINATOR;
    return bytes;
}

// Makes a file or folder immutable for the life of the object (root ignores
// modes). An immutable folder takes no new file, but the files in it stay
// writable.
class Immutable final
{
public:
    explicit Immutable(QString path) : m_path(std::move(path))
    {
        // QProcess::execute gives a negative value when chattr cannot be started, and chattr
        // itself exits with non-zero when the file system or the user's rights do not allow the
        // flag. Both leave m_ok false, and the caller skips its test.
        m_ok = QProcess::execute(u"chattr"_s, {u"+i"_s, m_path}) == 0;
    }
    ~Immutable()
    {
        // The flag must go again, or the temporary folder could not be removed. It is cleared only
        // if this object set it.
        if (m_ok)
            QProcess::execute(u"chattr"_s, {u"-i"_s, m_path});
    }
    // A copy would clear the flag while the other object still counts on it.
    Q_DISABLE_COPY_MOVE(Immutable)
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

// How a test keeps new files out of a folder that holds a writable file.
enum class FolderLock
{
    // chattr +i on the folder: root itself can create nothing in it.
    Immutable,
    // No write permission on the folder (mode 0555), met as an ordinary user.
    NoWritePermission,
};

// While it lives, this thread's file accesses are those of an ordinary user,
// as the permission bits are for everyone but root. Without root nothing
// changes: the test already runs as an ordinary user.
class OrdinaryUserFiles final
{
public:
    OrdinaryUserFiles()
    {
#ifdef Q_OS_LINUX
        if (geteuid() != 0)
            return;
        // Per thread, and dropping root's file capabilities with it.
        setfsgid(NOBODY);
        // From here on files made by root belong to somebody else as far as this thread is
        // concerned, so it can neither write them without a permission bit for group or others nor
        // change their modes.
        setfsuid(NOBODY);
#endif
    }
    ~OrdinaryUserFiles()
    {
#ifdef Q_OS_LINUX
        // setfsuid leaves the effective user id alone, so root is still recognised here and may
        // take its file access back.
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
#endif
    }
    Q_DISABLE_COPY_MOVE(OrdinaryUserFiles)

private:
    static constexpr unsigned NOBODY = 65534;
};

// Keeps new files out of `folder` while it lives, in the way `lock` names.
// The folder above must let an ordinary user through; `writable` (a file in
// the folder) is made writable by that user.
class LockedFolder final
{
public:
    LockedFolder(const QString &folder, FolderLock lock, const QStringList &writable = {})
        : m_folder(folder)
    {
        // An immutable folder stops root too, so neither the modes nor the thread's user need to
        // change.
        if (lock == FolderLock::Immutable) {
            m_immutable = std::make_unique<Immutable>(folder);
            m_ok = m_immutable->ok();
            return;
        }
        // The modes are set before the switch of user below: changing a mode takes the owner or
        // root, and after the switch the thread is neither when the test runs as root. Both group
        // and others get the write bit because the ordinary user is no longer the file's owner.
        for (const QString &file : writable)
            QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOther | QFile::WriteGroup);
        // Mode 0555 still lets everyone list the folder and reach the files in it, so an existing
        // file can be opened while a new one cannot be made.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther);
        m_user = std::make_unique<OrdinaryUserFiles>();
        m_ok = true;
    }
    ~LockedFolder()
    {
        // Undone in this order because the last step needs both: the mode can be changed only with
        // root's file access back, or as the owner, and only once the immutable flag is gone.
        m_user.reset();
        m_immutable.reset();
        // Without the owner's write bit, the files in the folder could not be deleted along with
        // the temporary folder.
        QFile::setPermissions(m_folder, QFile::permissions(m_folder) | QFile::WriteOwner);
    }
    Q_DISABLE_COPY_MOVE(LockedFolder)

    // Whether the folder really takes no new file now.
    bool ok() const
    {
        // m_ok says that the lock was applied. The probe then asks the file system whether it
        // takes effect.
        if (!m_ok)
            return false;
        QFile probe(m_folder + u"/probe"_s);
        // NewOnly makes the open fail unless it creates the file, so a success proves that the
        // folder still takes new files. The probe is removed again to keep it out of later folder
        // listings.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    std::unique_ptr<Immutable> m_immutable;
    std::unique_ptr<OrdinaryUserFiles> m_user;
    bool m_ok = false;
};

} // namespace

// Test data columns need types known to Qt's meta-type system. The macro specialises a Qt template
// at global scope, which is why the unnamed namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(FlareLogRows)
Q_DECLARE_METATYPE(FolderLock)

namespace {

// Shared by the three tests that run once for each kind of lock. They fetch the column by its
// name, lock.
void add_folder_lock_rows()
{
    QTest::addColumn<FolderLock>("lock");
    QTest::newRow("immutable folder") << FolderLock::Immutable;
    QTest::newRow("folder without write permission") << FolderLock::NoWritePermission;
}

} // namespace

// Qt Test calls init() before each test function and before each data row, so every case starts in
// a new folder without a log. A slot whose name ends in _data supplies the rows for the slot of
// the same name without that ending.
class TestFlareLog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void first_row_creates_file_with_header();
    void empty_file_gets_the_header();
    void append_after_any_prior_ending_data();
    void append_after_any_prior_ending();
    void round_trip();
    void deleted_log_is_created_again_with_header();
    void feed_text_cannot_add_columns_or_lines();

    void missing_folder_loses_the_row();
    void immutable_file_is_left_alone();
    void directory_in_place_of_the_log();
    void pipe_in_place_of_the_log_is_refused_at_once();
    void rows_wait_in_order_up_to_the_bound();
    void a_restart_does_not_write_the_last_row_again();
    void a_link_is_never_written_through_data();
    void a_link_is_never_written_through();
    void failed_write_leaves_no_partial_line();

    void reader_data();
    void reader();
    void reader_without_file();

    void export_writes_header_and_rows();
    void export_fills_a_file_in_a_folder_without_new_files_data();
    void export_fills_a_file_in_a_folder_without_new_files();
    void export_never_replaces_the_log_through_a_link();
    void export_in_place_never_writes_the_log_data();
    void export_in_place_never_writes_the_log();
    void export_in_place_reports_the_system_message_data();
    void export_in_place_reports_the_system_message();
    void ensure_exists();

private:
    // Owns the test's folder. When init() replaces it, the folder of the previous case is deleted
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestFlareLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // An ordinary user must get through to the folders inside.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ReadOther
                                                     | QFile::ExeOther));
    // This sets a name only. No file is made, so a test starts with a missing log unless it writes
    // one itself.
    m_path = m_dir->filePath(u"flares.csv"_s);
}

void TestFlareLog::first_row_creates_file_with_header()
{
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QCOMPARE(contents(m_path),
             lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change"_s}));
}

void TestFlareLog::empty_file_gets_the_header()
{
    // An empty log (an editor's save, an old "Open Flare Log") is started as
    // a new one is: header first.
    QVERIFY(write_file(m_path, {}));
    FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05));
    QCOMPARE(contents(m_path),
             lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,"_s}));
    const FlareLogRows rows = log.read_rows().to_list();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].note, QString());
}

// The lead-in depends on how the old bytes end. A file with no text, empty or just a BOM, gets the
// header; a last line without a line end gets one; a finished line gets nothing.
void TestFlareLog::append_after_any_prior_ending_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("lead_in"); // what goes between the old bytes and the new row
    QTest::addColumn<int>("rows_before");

    const QByteArray header = HEADER.toUtf8();
    const QByteArray old_row = "2026-06-27 11:59:00,2026-06-27T11:59:00Z,GOES-16,1.200e-05,M1.2,peak:M1.2:1.200e-05";
    const QByteArray bom = "\xEF\xBB\xBF";
    // The writer uses the platform's line end even in a file whose own lines end in CR LF, so the
    // unfinished CR LF case expects this value too.
    const QByteArray end = platform::LINE_TERMINATOR;
    QTest::newRow("last line without line end") << (header + '\n' + old_row) << end << 1;
    QTest::newRow("LF") << (header + '\n' + old_row + '\n') << QByteArray() << 1;
    QTest::newRow("CR LF") << (header + "\r\n" + old_row + "\r\n") << QByteArray() << 1;
    QTest::newRow("CR LF, last line without") << (header + "\r\n" + old_row) << end << 1;
    QTest::newRow("BOM, last line without line end") << (bom + header + '\n' + old_row) << end << 1;
    QTest::newRow("BOM and LF") << (bom + header + '\n' + old_row + '\n') << QByteArray() << 1;
    QTest::newRow("BOM alone") << bom << (header + end) << 0;
    QTest::newRow("empty file") << QByteArray("") << (header + end) << 0;
    QTest::newRow("header only") << (header + '\n') << QByteArray() << 0;
    // A header is a line like any other here: it is finished with a line end and not written a
    // second time.
    QTest::newRow("header only, without line end") << header << end << 0;
    // A log started without a header keeps its first line: nothing is inserted.
    QTest::newRow("rows without a header") << (old_row + '\n') << QByteArray() << 1;
}

void TestFlareLog::append_after_any_prior_ending()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, lead_in);
    QFETCH(int, rows_before);
    QVERIFY(write_file(m_path, before));

    FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);

    // The old bytes stay as they were; only the lead-in and the row follow.
    QCOMPARE(contents(m_path), before + lead_in + M23_LINE.toUtf8() + platform::LINE_TERMINATOR);
    const FlareLogRows rows = log.read_rows().to_list();
    // The count shows that the new row was not glued to an unfinished old one, and that a header
    // is not read as a row.
    QCOMPARE(rows.size(), rows_before + 1);
    QCOMPARE(rows.last(), (FlareLogRow{u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s,
                                       u"2.300e-05"_s, u"M2.3"_s, u"class_change"_s}));
    if (rows_before == 1)
        QCOMPARE(rows.first().note, u"peak:M1.2:1.200e-05"_s);
}

void TestFlareLog::round_trip()
{
    FlareLog log = log_at(m_path);
    log.log_flare_event(reading(4.5e-06), u"peak:C4.5:4.500e-06"_s);
    // Time, satellite and flux are those of the row before. The note alone differs, and that is
    // enough for the row to be written.
    log.log_flare_event(reading(4.5e-06), u"class_change"_s);
    log.log_flare_event(reading(1e-07, u"2026-08-12T09:00:00Z"_s), u"rise_onset:-"_s);

    const FlareLogRows expected = {
        {u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s, u"4.500e-06"_s, u"M2.3"_s,
         u"peak:C4.5:4.500e-06"_s},
        {u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s, u"4.500e-06"_s, u"M2.3"_s,
         u"class_change"_s},
        {u"2026-08-12 08:55:00"_s, u"2026-08-12T09:00:00Z"_s, u"GOES-16"_s, u"1.000e-07"_s, u"M2.3"_s,
         u"rise_onset:-"_s},
    };
    QCOMPARE(log.read_rows().to_list(), expected);
    // One header and three rows make four line ends.
    QCOMPARE(contents(m_path).count('\n'), 4);
}

void TestFlareLog::deleted_log_is_created_again_with_header()
{
    // The same object is used before and after the deletion, so it has to look at the disk for
    // each row and cannot rely on having written the header once.
    FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    QVERIFY(QFile::remove(m_path));
    // The flux differs from the first row's, so the expected line can have come only from this
    // call.
    log.log_flare_event(reading(2.4e-05), u"class_change"_s);
    QCOMPARE(contents(m_path),
             lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.400e-05,M2.3,class_change"_s}));
}

void TestFlareLog::feed_text_cannot_add_columns_or_lines()
{
    // A time tag may carry a comma before its fraction, and a satellite sent
    // as text could hold anything.
    FluxReading odd = reading(2.3e-05, u"2026-08-12T08:55:00,5Z"_s);
    // The line break and the commas each become a space, so this satellite is written as "GOES-16
    // logged_at x y z w" and the comma in the time as "08:55:00 5Z". The row stays one line of six
    // fields.
    odd.sat = {std::nullopt, u"16\nlogged_at,x,y,z,w"_s};
    FlareLog log = log_at(m_path);
    log.log_flare_event(odd, u"class_change"_s);

    const FlareLogRows rows = log.read_rows().to_list();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].event_time, u"2026-08-12T08:55:00 5Z"_s);
    QCOMPARE(rows[0].sat, u"GOES-16 logged_at x y z w"_s);
    QCOMPARE(rows[0].flux, u"2.300e-05"_s);
    QCOMPARE(rows[0].note, u"class_change"_s);
}

void TestFlareLog::missing_folder_loses_the_row()
{
    const QString path = m_dir->filePath(u"gone/flares.csv"_s);
    log_at(path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QVERIFY(!QFile::exists(path));
    // The log does not create the folder it is to live in.
    QVERIFY(!QDir(m_dir->filePath(u"gone"_s)).exists());
}

void TestFlareLog::immutable_file_is_left_alone()
{
    const QByteArray before = lines({HEADER, u"a,b,c,d,e,f"_s});
    QVERIFY(write_file(m_path, before));
    {
        const Immutable guard(m_path);
        if (!guard.ok())
            QSKIP("chattr +i is not available here");
        log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    }
    QCOMPARE(contents(m_path), before);
    // Once writable again, the next row goes in as usual.
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    // Two rows: a,b,c,d,e,f and the one just written. The refused row belonged to a FlareLog that
    // no longer exists, so nothing brings it back.
    QCOMPARE(log_at(m_path).read_rows().size(), 2);
}

void TestFlareLog::directory_in_place_of_the_log()
{
    // A folder under the log's name makes every open for writing fail, for root as well.
    QVERIFY(QDir().mkpath(m_path));
    FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    log.ensure_exists();
    QVERIFY(QFileInfo(m_path).isDir());
    // Nothing may be put inside the folder either, such as a temporary file.
    QVERIFY(QDir(m_path).isEmpty());
    QCOMPARE(log.read_rows().to_list(), FlareLogRows());
}

void TestFlareLog::pipe_in_place_of_the_log_is_refused_at_once()
{
    const QByteArray fifo = QFile::encodeName(m_path);
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    FlareLog log = log_at(m_path);
    // Opening a pipe for writing normally blocks until someone opens it for reading, so the write
    // runs on its own thread. The future is declared after the log and its destructor waits for
    // the task, so the captured reference stays valid.
    auto write = std::async(std::launch::async, [&log] { log.log_flare_event(reading(2.3e-05), u"class_change"_s); });
    // A guard against a hang only: the refusal is immediate.
    if (write.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A reader lets the blocked open go on, so the test can end.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        // The writer must be done before QFAIL returns from the test, or the future's destructor
        // would wait on it without end.
        write.wait();
        ::close(reader);
        QFAIL("writing a row waited for a reader of the pipe");
    }
    struct stat entry = {};
    // The refusal leaves the pipe in place and does not put a regular file there.
    QVERIFY(::stat(fifo.constData(), &entry) == 0 && S_ISFIFO(entry.st_mode));
    QCOMPARE(log.read_rows().to_list(), FlareLogRows());
}

void TestFlareLog::rows_wait_in_order_up_to_the_bound()
{
    QVERIFY(QDir().mkpath(m_path));
    FlareLog log = log_at(m_path);
    // Two rows more than can wait, so that exactly two are dropped.
    const int rows = FLARE_LOG_MAX_WAITING_ROWS + 2;
    // Each row its own minute, so that none repeats the one before.
    const QDateTime first(QDate(2026, 8, 12), QTime(0, 0), QTimeZone::utc());
    const auto tag = [&](int i) { return first.addSecs(60 * i).toString(Qt::ISODate); };
    for (int i = 0; i < rows; ++i)
        log.log_flare_event(reading(2.3e-05, tag(i)), u"class_change"_s);
    RowBacklog backlog = log.backlog();
    QCOMPARE(backlog.reason, u"it is a folder"_s);
    QCOMPARE(backlog.waiting, qsizetype(FLARE_LOG_MAX_WAITING_ROWS));
    QCOMPARE(backlog.dropped, qsizetype(2));

    // With the folder gone, the path is free and the waiting rows can be written.
    QVERIFY(QDir().rmdir(m_path));
    log.retry_waiting();
    QCOMPARE(log.backlog().waiting, qsizetype(0));
    const FlareLogRows written = log.read_rows().to_list();
    QCOMPARE(written.size(), qsizetype(FLARE_LOG_MAX_WAITING_ROWS));
    // The oldest rows are the ones dropped: tags 0 and 1 are gone, so the first row written is tag
    // 2, at 00:02, and the others follow in order.
    for (qsizetype i = 0; i < written.size(); ++i)
        QCOMPARE(written[i].event_time, tag(int(i) + 2));
    // Tried again with nothing waiting: nothing is written twice.
    log.retry_waiting();
    QCOMPARE(log.read_rows().size(), written.size());
}

void TestFlareLog::a_restart_does_not_write_the_last_row_again()
{
    // Three starts on a feed that has not moved: the same event each time.
    for (int start = 0; start < 3; ++start) {
        // Each start has a new object and a clock 30 seconds further on. The repeat must therefore
        // be found by reading the file's last row, and logged_at_local must not count in the
        // comparison.
        FlareLog log(m_path, [start] { return LOGGED_AT.addSecs(30 * start); });
        log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    }
    QCOMPARE(contents(m_path), lines({HEADER, M23_LINE}));
    // Another field, or a row between, makes it a row of its own.
    log_at(m_path).log_flare_event(reading(2.3e-05), u"peak:M2.3:2.300e-05"_s);
    // This equals the first row but not the last one, and only the last one is compared, so the
    // file ends up with three rows.
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QCOMPARE(log_at(m_path).read_rows().size(), 3);
}

void TestFlareLog::a_link_is_never_written_through_data()
{
    QTest::addColumn<QString>("link");   // what becomes a link, relative to the test folder
    QTest::addColumn<QString>("target"); // where it points, relative to the test folder
    QTest::addColumn<QString>("log");    // the log's path, relative to the test folder
    QTest::newRow("log linked to a file outside") << u"flares.csv"_s << u"outside/system.conf"_s << u"flares.csv"_s;
    // A link to a missing file is a case of its own: an ordinary open for writing would follow it
    // and create the target.
    QTest::newRow("log linked to nothing yet") << u"flares.csv"_s << u"outside/new.csv"_s << u"flares.csv"_s;
    // Here the log's own name is a regular file and the link is the folder above it, so checking
    // the last part of the path alone would not be enough.
    QTest::newRow("folder linked elsewhere") << u"data"_s << u"outside"_s << u"data/system.conf"_s;
}

void TestFlareLog::a_link_is_never_written_through()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, log);

    QVERIFY(QDir(m_dir->path()).mkpath(u"outside"_s));
    const QString system_file = m_dir->filePath(u"outside/system.conf"_s);
    const QByteArray before = "root:x:0:0\n";
    QVERIFY(write_file(system_file, before));
    QVERIFY(QFile::link(m_dir->filePath(target), m_dir->filePath(link)));

    FlareLog flare_log = log_at(m_dir->filePath(log));
    flare_log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    // ensure_exists() also creates files, so it has to refuse a link in the same way as a row
    // does.
    flare_log.ensure_exists();

    QCOMPARE(contents(system_file), before);
    QVERIFY(!QFile::exists(m_dir->filePath(u"outside/new.csv"_s)));
    // The link must still be a link: replacing it with a regular file would not count as leaving
    // it alone.
    QVERIFY(QFileInfo(m_dir->filePath(link)).isSymLink());
    QCOMPARE(flare_log.read_rows().to_list(), FlareLogRows());
}

void TestFlareLog::failed_write_leaves_no_partial_line()
{
#ifdef Q_OS_LINUX
    // A file size limit makes the write stop part-way, as a full disk does.
    const QByteArray before = lines({HEADER, u"a,b,c,d,e,f"_s});
    QVERIFY(write_file(m_path, before));
    const QString fresh = m_dir->filePath(u"fresh.csv"_s);

    rlimit old_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write past the
    // limit fails with an error that the log can handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old_limit;
    // With one-byte line ends the old file has 57 + 12 = 69 bytes, so the limit is 79. The 77-byte
    // row is cut after 10 bytes there. The fresh file would need 57 + 77 = 134 bytes, so its
    // header fits and its row does not.
    tight.rlim_cur = rlim_t(before.size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    log_at(fresh).log_flare_event(reading(2.3e-05), u"class_change"_s);
    // The limit holds for the whole process, so it is lifted before the first check that could
    // leave the test early. Only the soft limit was lowered, which is why it may be raised again.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    QCOMPARE(contents(m_path), before);
    // A file the failed row created is not left behind empty: the next row
    // starts it with its header.
    QVERIFY(!QFile::exists(fresh));
    log_at(fresh).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QVERIFY(contents(fresh).startsWith(HEADER.toUtf8()));
#else
    QSKIP("needs a file size limit");
#endif
}

void TestFlareLog::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FlareLogRows>("rows");

    const FlareLogRow plain{u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s, u"2.300e-05"_s,
                            u"M2.3"_s, u"class_change"_s};
    const QByteArray data_line = "2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change";
    FlareLogRow five = plain;
    five.note.clear();
    FlareLogRow eight = plain;
    eight.note = u"peak:C4.5,x,y"_s;
    // The header is skipped on the first line only. The same text further down is read as an
    // ordinary row with these fields.
    const FlareLogRow header_row{u"logged_at_local"_s, u"event_time_utc"_s, u"satellite"_s, u"flux"_s,
                                 u"class"_s, u"note"_s};

    QTest::newRow("empty file") << QByteArray() << FlareLogRows();
    QTest::newRow("header only") << (HEADER.toUtf8() + '\n') << FlareLogRows();
    QTest::newRow("header in capitals")
        << ("LOGGED_AT_LOCAL,EVENT_TIME_UTC,SATELLITE,FLUX,CLASS,NOTE\n" + data_line + '\n') << FlareLogRows{plain};
    QTest::newRow("no header") << (data_line + '\n') << FlareLogRows{plain};
    QTest::newRow("header on line 3")
        << (data_line + '\n' + data_line + '\n' + HEADER.toUtf8() + '\n')
        << FlareLogRows{plain, plain, header_row};
    // A line needs at least five fields to be a row. The last line here has no line end and is
    // still read.
    QTest::newRow("four fields skipped") << QByteArray("a,b,c,d\n" + data_line) << FlareLogRows{plain};
    QTest::newRow("five fields: empty note")
        << QByteArray("2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3") << FlareLogRows{five};
    QTest::newRow("six fields, empty note")
        << QByteArray("2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,") << FlareLogRows{five};
    // The sixth field and those after it are joined with commas again: peak:C4.5, x and y become
    // the one note "peak:C4.5,x,y".
    QTest::newRow("eight fields: note re-joined")
        << QByteArray("2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,peak:C4.5,x,y")
        << FlareLogRows{eight};
    QTest::newRow("blanks around fields")
        << QByteArray(" 2026-08-12 08:55:00 ,\t2026-08-12T08:55:00Z, GOES-16 ,2.300e-05 ,  M2.3  , class_change \n")
        << FlareLogRows{plain};
    QTest::newRow("blank lines skipped") << ("\n\n" + data_line + "\n\n\n") << FlareLogRows{plain};
    QTest::newRow("CR LF line ends")
        << (HEADER.toUtf8() + "\r\n" + data_line + "\r\n" + data_line + "\r\n") << FlareLogRows{plain, plain};
    QTest::newRow("CR line ends") << (HEADER.toUtf8() + '\r' + data_line + '\r' + data_line) << FlareLogRows{plain, plain};
    FlareLogRow replaced = plain;
    // Each of the two invalid bytes becomes one replacement character, and the comma before them
    // goes back into the note. The rows on both sides are not touched.
    replaced.note = u"class_change,\ufffd\ufffd"_s;
    QTest::newRow("invalid UTF-8 costs only its own bytes")
        << (data_line + '\n' + data_line + ",\xff\xfe\n" + data_line) << FlareLogRows{plain, replaced, plain};
    // The lone byte 0xC3 begins a two-byte character that never ends. It makes a line of one
    // field, which is too short to be a row.
    QTest::newRow("truncated UTF-8 at the end leaves the rows before")
        << (data_line + "\n\xc3") << FlareLogRows{plain};
    // The reader checks neither dates nor numbers: any text is kept as a field.
    QTest::newRow("UTF-8 text kept") << QByteArray("a,b,c,d,e,Sonnenfleck \xc3\xa4") << FlareLogRows{
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"Sonnenfleck \u00e4"_s}};
}

void TestFlareLog::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FlareLogRows, rows);
    QVERIFY(write_file(m_path, bytes));
    QCOMPARE(log_at(m_path).read_rows().to_list(), rows);
}

void TestFlareLog::reader_without_file()
{
    QCOMPARE(log_at(m_path).read_rows().to_list(), FlareLogRows());
    // Reading must not create the log as a side effect.
    QVERIFY(!QFile::exists(m_path));
}

void TestFlareLog::export_writes_header_and_rows()
{
    const QString out = m_dir->filePath(u"export.csv"_s);
    QString error;
    FlareLog log = log_at(m_path);
    // An export without rows still succeeds and writes the header.
    QVERIFY(log.export_rows(out, {}, &error));
    QCOMPARE(contents(out), lines({HEADER}));

    const FlareLogRows rows = {
        {u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s, u"2.300e-05"_s, u"M2.3"_s,
         u"peak:C4.5,x,y"_s},
        {u"2026-08-12 08:56:00"_s, u"2026-08-12T08:56:00Z"_s, u"GOES-16"_s, u"2.400e-05"_s, u"M2.4"_s, QString()},
    };
    // The second export goes to the same file and replaces the first; nothing is appended.
    QVERIFY(log.export_rows(out, rows, &error));
    QCOMPARE(contents(out), lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,peak:C4.5,x,y"_s,
                                   u"2026-08-12 08:56:00,2026-08-12T08:56:00Z,GOES-16,2.400e-05,M2.4,"_s}));
    // The commas in the note are exported without quotes, and the reader puts the note together
    // again, so the rows come back as they were.
    QCOMPARE(log_at(out).read_rows().to_list(), rows);

    QVERIFY(!log.export_rows(m_dir->filePath(u"gone/export.csv"_s), rows, &error));
    QVERIFY(!error.isEmpty());
}

void TestFlareLog::export_fills_a_file_in_a_folder_without_new_files_data()
{
    add_folder_lock_rows();
}

void TestFlareLog::export_fills_a_file_in_a_folder_without_new_files()
{
    QFETCH(FolderLock, lock);
    const QString folder = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString out = folder + u"/export.csv"_s;
    // Longer than the export: what is left of it must go.
    QVERIFY(write_file(out, lines({HEADER, u"an earlier export, whose rows reach past the new one's end"_s,
                                   u"and a second row"_s})));
    const FlareLogRows rows = parse_flare_log_text(M23_LINE).to_list();
    QString error;
    bool exported = false;
    {
        // The export file is passed as writable, so the folder is the only thing that refuses and
        // the rows have to go into the existing file. The lock ends with this scope, before the
        // file is read back.
        const LockedFolder locked(folder, lock, {out});
        if (!locked.ok())
            QSKIP("no way here to keep new files out of a folder");
        exported = log_at(m_path).export_rows(out, rows, &error);
    }
    QVERIFY2(exported, qPrintable(error));
    QCOMPARE(contents(out), lines({HEADER, M23_LINE}));
    // Hidden files are listed too, so a temporary file left behind would show up here.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"export.csv"_s});
}

void TestFlareLog::export_never_replaces_the_log_through_a_link()
{
    const QByteArray before = lines({HEADER, M23_LINE});
    QVERIFY(write_file(m_path, before));
    const QString link = m_dir->filePath(u"export.csv"_s);
    QVERIFY(QFile::link(m_path, link));
    QString error;
    // The link has another name than the log, so the export has to compare the files the two paths
    // lead to, not their text.
    QVERIFY(!log_at(m_path).export_rows(link, {}, &error));
    QCOMPARE(error, u"The flare log itself cannot be the export file."_s);
    QCOMPARE(contents(m_path), before);
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestFlareLog::export_in_place_never_writes_the_log_data()
{
    add_folder_lock_rows();
}

void TestFlareLog::export_in_place_never_writes_the_log()
{
    QFETCH(FolderLock, lock);
    const QByteArray before = lines({HEADER, M23_LINE});
    QVERIFY(write_file(m_path, before));
    // A second name of the log itself, in a folder that takes no new file.
    const QString folder = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString out = folder + u"/export.csv"_s;
    // A hard link is no symbolic link, and its path resolves to itself. What it shares with the
    // log is the file on disk, so only the file's identity gives it away.
    QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(out).constData()), 0);

    QString error;
    bool exported = true;
    {
        // Both names share one set of permissions, so making the log writable makes the export
        // name writable as well. What stops the export is then the check that it is the log, not a
        // missing permission.
        const LockedFolder locked(folder, lock, {m_path});
        if (!locked.ok())
            QSKIP("no way here to keep new files out of a folder");
        exported = log_at(m_path).export_rows(out, {}, &error);
    }
    QVERIFY(!exported);
    QCOMPARE(error, u"The flare log itself cannot be the export file."_s);
    QCOMPARE(contents(m_path), before);
}

void TestFlareLog::export_in_place_reports_the_system_message_data()
{
    add_folder_lock_rows();
}

void TestFlareLog::export_in_place_reports_the_system_message()
{
    QFETCH(FolderLock, lock);
    const QString folder = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString out = folder + u"/export.csv"_s;
    const QByteArray before = "an earlier export\n";
    QVERIFY(write_file(out, before));

    QString error;
    QString system_message;
    bool exported = true;
    {
        // The file itself refuses writes too: immutable, or read-only for an ordinary user.
        std::unique_ptr<Immutable> locked_file;
        // The file is locked before the folder, because its mode can no longer be changed once the
        // thread is an ordinary user. Being declared first, the file's guard is also released
        // last.
        if (lock == FolderLock::Immutable)
            locked_file = std::make_unique<Immutable>(out);
        else
            QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // No writable file is named here, so the export file keeps refusing writes.
        const LockedFolder locked(folder, lock);
        if (!locked.ok() || (locked_file && !locked_file->ok()))
            QSKIP("no way here to keep new files out of a folder");
        // What the system says when the file is opened for writing.
        QFile probe(out);
        // Append keeps the old bytes even if the open should succeed, where WriteOnly alone would
        // empty the file.
        QVERIFY(!probe.open(QIODevice::WriteOnly | QIODevice::Append));
        // The wording depends on the system and its language, so it is taken from a real failure
        // and not spelled out in the test.
        system_message = probe.errorString();
        exported = log_at(m_path).export_rows(out, {}, &error);
    }
    QVERIFY(!exported);
    QCOMPARE(error, system_message);
    QCOMPARE(contents(out), before);
}

void TestFlareLog::ensure_exists()
{
    FlareLog log = log_at(m_path);
    log.ensure_exists();
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(contents(m_path), lines({HEADER}));
    // The first row goes under that header, and the log has just the one header.
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    QCOMPARE(contents(m_path), lines({HEADER, M23_LINE}));

    const QByteArray content = lines({HEADER, u"a,b,c,d,e,f"_s});
    QVERIFY(write_file(m_path, content));
    // A log that already has content is left as it is: no header is added and nothing is emptied.
    log.ensure_exists();
    QCOMPARE(contents(m_path), content);
}

QTEST_GUILESS_MAIN(TestFlareLog)
#include "tst_flarelog.moc"

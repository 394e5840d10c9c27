// The flare log: the writer's row format and header rule, the reader's
// tolerance of hand-edited files, the export format, and the log's safety
// when writes fail.

#include "log/flarelog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

const QString HEADER = u"logged_at_local,event_time_utc,satellite,flux,class,note"_s;
const QDateTime LOGGED_AT = QDateTime(QDate(2026, 8, 12), QTime(8, 55, 0));

FluxReading reading(double flux, const QString &time = u"2026-08-12T08:55:00Z"_s)
{
    FluxReading entry;
    entry.outage = false;
    entry.sat = {16.0, {}};
    entry.time = time;
    entry.flux = flux;
    entry.flare_class = u"M2.3"_s;
    return entry;
}

FlareLog log_at(const QString &path)
{
    return FlareLog(path, [] { return LOGGED_AT; });
}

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

QByteArray lines(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toUtf8() + LINE_END;
    return bytes;
}

// Makes a file immutable for the life of the object (root ignores modes).
class ImmutableFile final
{
public:
    explicit ImmutableFile(QString path) : m_path(std::move(path))
    {
        m_ok = QProcess::execute(u"chattr"_s, {u"+i"_s, m_path}) == 0;
    }
    ~ImmutableFile()
    {
        if (m_ok)
            QProcess::execute(u"chattr"_s, {u"-i"_s, m_path});
    }
    Q_DISABLE_COPY_MOVE(ImmutableFile)
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace

Q_DECLARE_METATYPE(FlareLogRows)

class TestFlareLog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void first_row_creates_file_with_header();
    void empty_file_gets_no_header();
    void round_trip();
    void deleted_log_is_created_again_with_header();
    void feed_text_cannot_add_columns_or_lines();

    void missing_folder_loses_the_row();
    void immutable_file_is_left_alone();
    void directory_in_place_of_the_log();
    void failed_write_leaves_no_partial_line();

    void reader_data();
    void reader();
    void reader_without_file();

    void export_writes_header_and_rows();
    void ensure_exists();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestFlareLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"flares.csv"_s);
}

void TestFlareLog::first_row_creates_file_with_header()
{
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QCOMPARE(contents(m_path),
             lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change"_s}));
}

void TestFlareLog::empty_file_gets_no_header()
{
    QVERIFY(write_file(m_path, {}));
    const FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05));
    QCOMPARE(contents(m_path), lines({u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,"_s}));
    const FlareLogRows rows = log.read_rows().to_list();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].note, QString());
}

void TestFlareLog::round_trip()
{
    const FlareLog log = log_at(m_path);
    log.log_flare_event(reading(4.5e-06), u"peak:C4.5:4.500e-06"_s);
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
    QCOMPARE(contents(m_path).count('\n'), 4);
}

void TestFlareLog::deleted_log_is_created_again_with_header()
{
    const FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    QVERIFY(QFile::remove(m_path));
    log.log_flare_event(reading(2.4e-05), u"class_change"_s);
    QCOMPARE(contents(m_path),
             lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.400e-05,M2.3,class_change"_s}));
}

void TestFlareLog::feed_text_cannot_add_columns_or_lines()
{
    // A time tag may carry a comma before its fraction, and a satellite sent
    // as text could hold anything.
    FluxReading odd = reading(2.3e-05, u"2026-08-12T08:55:00,5Z"_s);
    odd.sat = {std::nullopt, u"16\nlogged_at,x,y,z,w"_s};
    const FlareLog log = log_at(m_path);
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
    QVERIFY(!QDir(m_dir->filePath(u"gone"_s)).exists());
}

void TestFlareLog::immutable_file_is_left_alone()
{
    const QByteArray before = lines({HEADER, u"a,b,c,d,e,f"_s});
    QVERIFY(write_file(m_path, before));
    {
        const ImmutableFile guard(m_path);
        if (!guard.ok())
            QSKIP("chattr +i is not available here");
        log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    }
    QCOMPARE(contents(m_path), before);
    // Once writable again, the next row goes in as usual.
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    QCOMPARE(log_at(m_path).read_rows().size(), 2);
}

void TestFlareLog::directory_in_place_of_the_log()
{
    QVERIFY(QDir().mkpath(m_path));
    const FlareLog log = log_at(m_path);
    log.log_flare_event(reading(2.3e-05), u"class_change"_s);
    log.ensure_exists();
    QVERIFY(QFileInfo(m_path).isDir());
    QVERIFY(QDir(m_path).isEmpty());
    QCOMPARE(log.read_rows().to_list(), FlareLogRows());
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
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old_limit;
    tight.rlim_cur = rlim_t(before.size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    log_at(m_path).log_flare_event(reading(2.3e-05), u"class_change"_s);
    log_at(fresh).log_flare_event(reading(2.3e-05), u"class_change"_s);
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
    QTest::newRow("four fields skipped") << QByteArray("a,b,c,d\n" + data_line) << FlareLogRows{plain};
    QTest::newRow("five fields: empty note")
        << QByteArray("2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3") << FlareLogRows{five};
    QTest::newRow("six fields, empty note")
        << QByteArray("2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,") << FlareLogRows{five};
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
    QTest::newRow("invalid UTF-8 gives no rows at all")
        << (data_line + '\n' + data_line + ",\xff\xfe\n") << FlareLogRows();
    QTest::newRow("truncated UTF-8 at the end gives no rows")
        << (data_line + "\n\xc3") << FlareLogRows();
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
    QVERIFY(!QFile::exists(m_path));
}

void TestFlareLog::export_writes_header_and_rows()
{
    const QString out = m_dir->filePath(u"export.csv"_s);
    QString error;
    QVERIFY(export_flare_log(out, {}, &error));
    QCOMPARE(contents(out), lines({HEADER}));

    const FlareLogRows rows = {
        {u"2026-08-12 08:55:00"_s, u"2026-08-12T08:55:00Z"_s, u"GOES-16"_s, u"2.300e-05"_s, u"M2.3"_s,
         u"peak:C4.5,x,y"_s},
        {u"2026-08-12 08:56:00"_s, u"2026-08-12T08:56:00Z"_s, u"GOES-16"_s, u"2.400e-05"_s, u"M2.4"_s, QString()},
    };
    QVERIFY(export_flare_log(out, rows, &error));
    QCOMPARE(contents(out), lines({HEADER, u"2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,peak:C4.5,x,y"_s,
                                   u"2026-08-12 08:56:00,2026-08-12T08:56:00Z,GOES-16,2.400e-05,M2.4,"_s}));
    QCOMPARE(log_at(out).read_rows().to_list(), rows);

    QVERIFY(!export_flare_log(m_dir->filePath(u"gone/export.csv"_s), rows, &error));
    QVERIFY(!error.isEmpty());
}

void TestFlareLog::ensure_exists()
{
    const FlareLog log = log_at(m_path);
    log.ensure_exists();
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(contents(m_path), QByteArray());

    const QByteArray content = lines({HEADER, u"a,b,c,d,e,f"_s});
    QVERIFY(write_file(m_path, content));
    log.ensure_exists();
    QCOMPARE(contents(m_path), content);
}

QTEST_GUILESS_MAIN(TestFlareLog)
#include "tst_flarelog.moc"

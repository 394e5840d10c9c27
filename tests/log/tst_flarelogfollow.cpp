// Following a flare log that grows: read_appended reads only the lines added
// since the last read and tells a log that only grew from one changed otherwise.

#include "core/flare/flareclass.h"
#include "log/flarelog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

QByteArray line(int minute, const char *note)
{
    return u"2026-08-12 08:%1:00,2026-08-12T08:%1:00Z,GOES-16,1.000e-06,C1.0,"_s.arg(minute, 2, 10, QChar(u'0'))
               .toUtf8()
           + note + '\n';
}

void write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList notes(const FlareLogTable &table)
{
    QStringList notes;
    for (qsizetype row = 0; row < table.size(); ++row)
        notes << table.text(row, FlareLogField::Note);
    return notes;
}

} // namespace

class TestFlareLogFollow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void reads_only_what_was_added();
    void unchanged_and_unfinished_lines_add_nothing();
    void added_bytes_not_in_utf8_read_as_a_whole_read_does();
    void a_changed_log_must_be_read_anew_data();
    void a_changed_log_must_be_read_anew();
    void written_lines_are_taken_only_where_the_table_ends();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestFlareLogFollow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"flares.csv"_s);
    QByteArray log = QByteArray(FLARE_LOG_HEADER) + '\n';
    for (int minute = 0; minute < 10; ++minute)
        log += line(minute, "old");
    write(m_path, log, QIODevice::WriteOnly);
}

void TestFlareLogFollow::reads_only_what_was_added()
{
    const FlareLog log(m_path);
    FlareLogReadPoint point;
    FlareLogTable table = log.read_rows(&point);
    QCOMPARE(table.size(), 10);
    QCOMPARE(point.size, QFileInfo(m_path).size());

    // The first row is altered behind the reader's back, in place and at the
    // same length, far from the end: a follower that read the whole log again
    // would see it; one that reads the added lines does not.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 first_note = QByteArray(FLARE_LOG_HEADER).size() + 1 + line(0, "").size() - 1;
    QVERIFY(file.seek(first_note));
    file.write("OLD");
    file.close();
    write(m_path, line(10, "new") + line(11, "newer").replace('\n', "\r\n"), QIODevice::Append);

    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::Appended);
    QCOMPARE(table.size(), 12);
    QCOMPARE(notes(table).first(), u"old"_s);
    QCOMPARE(notes(table).mid(9), (QStringList{u"old"_s, u"new"_s, u"newer"_s}));
    QCOMPARE(table.row(11).event_time, u"2026-08-12T08:11:00Z"_s);
    QCOMPARE(point.size, QFileInfo(m_path).size());
    // A whole read agrees on everything but the altered row.
    const QStringList whole = notes(log.read_rows());
    QCOMPARE(whole.first(), u"OLD"_s);
    QCOMPARE(whole.mid(1), notes(table).mid(1));
}

void TestFlareLogFollow::unchanged_and_unfinished_lines_add_nothing()
{
    const FlareLog log(m_path);
    FlareLogReadPoint point;
    FlareLogTable table = log.read_rows(&point);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::None);

    QByteArray unfinished = line(10, "half");
    unfinished.chop(1);
    write(m_path, unfinished, QIODevice::Append);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::None);
    QCOMPARE(table.size(), 10);
    write(m_path, "\n", QIODevice::Append);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::Appended);
    QCOMPARE(notes(table).last(), u"half"_s);
}

void TestFlareLogFollow::added_bytes_not_in_utf8_read_as_a_whole_read_does()
{
    // A line an editor saved in Latin-1: its odd bytes read as U+FFFD, the
    // line itself is kept, as a whole read keeps it.
    const FlareLog log(m_path);
    FlareLogReadPoint point;
    FlareLogTable table = log.read_rows(&point);
    write(m_path, line(10, "caf\xe9"), QIODevice::Append);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::Appended);
    QCOMPARE(notes(table).last(), u"caf\ufffd"_s);
    QCOMPARE(notes(table), notes(log.read_rows()));
    QCOMPARE(point.size, QFileInfo(m_path).size());
    // The point follows the file's bytes, not the decoded text: the next row follows on.
    write(m_path, line(11, "next"), QIODevice::Append);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::Appended);
    QCOMPARE(notes(table), notes(log.read_rows()));
}

void TestFlareLogFollow::a_changed_log_must_be_read_anew_data()
{
    QTest::addColumn<QByteArray>("after"); // the whole log afterwards; empty: removed
    QByteArray log = QByteArray(FLARE_LOG_HEADER) + '\n';
    for (int minute = 0; minute < 10; ++minute)
        log += line(minute, "old");
    QByteArray edited_end = log;
    edited_end.replace(edited_end.size() - 4, 3, "OLD");
    QTest::newRow("shrunk") << log.first(log.size() - 10);
    QTest::newRow("last row edited, then grown") << edited_end + line(10, "new");
    QTest::newRow("removed") << QByteArray();
}

void TestFlareLogFollow::a_changed_log_must_be_read_anew()
{
    QFETCH(QByteArray, after);
    const FlareLog log(m_path);
    FlareLogReadPoint point;
    FlareLogTable table = log.read_rows(&point);
    if (after.isEmpty())
        QVERIFY(QFile::remove(m_path));
    else
        write(m_path, after, QIODevice::WriteOnly | QIODevice::Truncate);
    QCOMPARE(log.read_appended(table, point), FlareLog::Growth::Changed);
    QCOMPARE(table.size(), 10);
}

void TestFlareLogFollow::written_lines_are_taken_only_where_the_table_ends()
{
    const FlareLog reader(m_path);
    FlareLogReadPoint point;
    FlareLogTable table = reader.read_rows(&point);
    FlareLog writer(m_path, [] { return QDateTime(QDate(2026, 8, 12), QTime(8, 30)); });
    FluxReading reading;
    reading.outage = false;
    reading.sat.number = 16;
    reading.time = u"2026-08-12T08:30:00Z"_s;
    reading.flux = 2e-06;
    reading.flare_class = FlareClass::from_flux(reading.flux);
    writer.log_flare_event(reading, u"new"_s);
    const std::optional<LogAppend> written = writer.take_appended();
    QVERIFY(written);
    QVERIFY(!writer.take_appended()); // taken once

    // The last row edited before the write, its size kept: the bytes before
    // the write are not those the table ends with.
    LogAppend edited = *written;
    edited.before.replace("old\n", "OLD\n");
    FlareLogTable copy = table;
    FlareLogReadPoint copy_point = point;
    QVERIFY(!take_appended_rows(copy, copy_point, edited));
    QCOMPARE(copy.size(), table.size());
    QCOMPARE(copy_point.size, point.size);
    // Written elsewhere than where the table ends.
    LogAppend later = *written;
    later.offset += 1;
    QVERIFY(!take_appended_rows(copy, copy_point, later));

    QVERIFY(take_appended_rows(table, point, *written));
    QCOMPARE(notes(table), notes(reader.read_rows()));
    // The point moved on as a read of the file would have put it.
    FlareLogReadPoint read_point;
    reader.read_rows(&read_point);
    QCOMPARE(point.size, read_point.size);
    QCOMPARE(point.tail, read_point.tail);
}

QTEST_GUILESS_MAIN(TestFlareLogFollow)
#include "tst_flarelogfollow.moc"

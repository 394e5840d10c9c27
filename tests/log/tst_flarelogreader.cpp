// The flare-log reader on text beyond the plain ASCII rows the monitor writes:
// a byte-order mark, multi-byte characters, byte sequences that are not UTF-8,
// and many distinct values in the satellite, class and note columns.

#include "log/flarelog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestFlareLogReader final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bom_before_the_header();
    void multi_byte_text_data();
    void multi_byte_text();
    void not_utf8_data();
    void not_utf8();
    void many_distinct_values();
    void fields_trimmed_as_text_is_trimmed();
    void a_long_log_reads_as_one_text();
    void a_read_asked_to_stop_ends_between_chunks();

private:
    FlareLogRows read(const QByteArray &bytes);
    QString write(const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFlareLogReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestFlareLogReader::write(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(u"flares.csv"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test log");
    return path;
}

FlareLogRows TestFlareLogReader::read(const QByteArray &bytes)
{
    return FlareLog(write(bytes)).read_rows().to_list();
}

namespace {

// A megabyte of rows in turn ending in LF, CR LF and CR, every third with a
// Latin-1 byte, another with a character of three bytes: the log is read in
// pieces, and a piece may end anywhere in a row or between CR and LF.
QByteArray long_mixed_log()
{
    QByteArray text = "\xEF\xBB\xBFlogged_at_local,event_time_utc,satellite,flux,class,note\n";
    for (int i = 0; text.size() < 1024 * 1024; ++i) {
        text += "2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,n" + QByteArray::number(i);
        text += i % 3 == 0 ? " caf\xE9" : i % 3 == 1 ? " \xE2\x82\xAC" : "";
        text += i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
    }
    return text;
}

} // namespace

void TestFlareLogReader::a_long_log_reads_as_one_text()
{
    const QByteArray bytes = long_mixed_log();
    FlareLogReadPoint point;
    const FlareLogRows rows = FlareLog(write(bytes)).read_rows(&point).to_list();
    // The same rows as the whole text decoded at once.
    QCOMPARE(rows, parse_flare_log_text(QString::fromUtf8(bytes.sliced(3))).to_list());
    QVERIFY(rows.size() > 10'000);
    QCOMPARE(rows.constFirst().note, u"n0 caf\uFFFD"_s);
    QCOMPARE(point.size, bytes.size());
    QVERIFY(bytes.endsWith(point.tail));
}

void TestFlareLogReader::a_read_asked_to_stop_ends_between_chunks()
{
    const FlareLog log(write(long_mixed_log()));
    int asked = 0;
    const auto stop_at_second = [&asked] { return ++asked == 2; };
    FlareLogReadPoint point;
    QVERIFY(log.read_rows(&point, stop_at_second).isEmpty());
    QCOMPARE(asked, 2); // not asked again: the read ended there
    QCOMPARE(point.size, -1);
    // Never told to stop, the read asks between its chunks and reads it all.
    asked = 0;
    const FlareLogTable rows = log.read_rows(&point, [&asked] { return ++asked < 0; });
    QVERIFY(asked > 2);
    QCOMPARE(rows.size(), log.read_rows().size());
}

void TestFlareLogReader::bom_before_the_header()
{
    const FlareLogRows rows = read("\xEF\xBB\xBFLOGGED_AT_LOCAL,event_time_utc,satellite,flux,class,note\n"
                                   "2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change\n");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].flare_class, u"M2.3"_s);
}

void TestFlareLogReader::multi_byte_text_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("sat");
    QTest::addColumn<QString>("note");
    QTest::newRow("accents and a comma in the note")
        << QByteArray("a,b,GOES-16,f,C1.0,r\xC3\xA9sum\xC3\xA9, \xE2\x80\x94 edited") << u"GOES-16"_s
        << u"r\u00e9sum\u00e9, \u2014 edited"_s;
    QTest::newRow("no-break spaces are trimmed")
        << QByteArray("a,b,\xC2\xA0GOES-16\xC2\xA0,f,C1.0,\xC2\xA0note") << u"GOES-16"_s << u"note"_s;
    QTest::newRow("byte-order mark opening a field is dropped, after a blank it is kept")
        << QByteArray("a,b,\xEF\xBB\xBFGOES-16,f,C1.0,\xE3\x80\x80\xEF\xBB\xBFnote") << u"GOES-16"_s
        << u"\uFEFFnote"_s;
    QTest::newRow("a character outside the BMP")
        << QByteArray("a,b,GOES-\xF0\x9F\x9B\xB0,f,C1.0,") << u"GOES-\U0001F6F0"_s << QString();
}

void TestFlareLogReader::multi_byte_text()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, sat);
    QFETCH(QString, note);
    const FlareLogRows rows = read(line + '\n');
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].sat, sat);
    QCOMPARE(rows[0].note, note);
}

void TestFlareLogReader::not_utf8_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("overlong encoding") << QByteArray("\xC0\xAC");
    QTest::newRow("sequence cut at the end") << QByteArray("\xE2\x82");
    QTest::newRow("lone continuation byte among ASCII") << QByteArray("decay:\x80 and more ASCII text after it");
    QTest::newRow("valid sequence, then a bad one") << QByteArray("\xC3\xA9t\xC3\xA9 \xF4\x90\x80\x80");
}

void TestFlareLogReader::not_utf8()
{
    QFETCH(QByteArray, bad);
    const QByteArray good = "2026-08-12 08:55:00,2026-08-12T08:55:00Z,GOES-16,2.300e-05,M2.3,class_change\n";
    // One line an editor saved in another encoding: its bad bytes read as
    // U+FFFD, and every other row still shows, the ones after it included.
    const FlareLogRows rows = read(good + "2026-08-12 08:56:00,t,GOES-16,f,M2.3," + bad + '\n' + good);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], rows[2]);
    QCOMPARE(rows[0].note, u"class_change"_s);
    QCOMPARE(rows[1].event_time, u"t"_s);
    QVERIFY(rows[1].note.contains(QChar::ReplacementCharacter));
    QCOMPARE(rows[1].note, QString::fromUtf8(bad).trimmed());
}

void TestFlareLogReader::many_distinct_values()
{
    // More distinct values than a column keeps shared, in a mixed order.
    QByteArray text;
    FlareLogRows expected;
    for (int i = 0; i < 2000; ++i) {
        const int k = (i * 7919) % 1000;
        const FlareLogRow row{u"2026-08-12 08:55:00"_s, u"t%1"_s.arg(i), u"GOES-%1"_s.arg(k % 300),
                              u"f"_s, u"C%1"_s.arg(k), u"note %1"_s.arg(k % 500)};
        expected.append(row);
        text += format_flare_log_line(row).toUtf8() + '\n';
    }
    QCOMPARE(read(text), expected);
}

void TestFlareLogReader::fields_trimmed_as_text_is_trimmed()
{
    // Fields are trimmed on their UTF-8 bytes: the same characters as
    // QString::trimmed() must go, every other one must stay. One line per
    // character, around the satellite (a middle field) and the note (the last).
    QList<char32_t> characters;
    for (char32_t c = 1; c < 0x3100; ++c) {
        if (c != u'\n' && c != u'\r' && c != u',' && !QChar::isSurrogate(c))
            characters.append(c);
    }
    characters << 0xFEFF << 0xFFFD << 0x10000 << 0x1F6F0 << 0x10FFFF;
    QByteArray text;
    for (const char32_t c : characters) {
        const QByteArray around = QString::fromUcs4(&c, 1).toUtf8();
        text += "a,b," + around + "GOES-16" + around + ",f,C1.0," + around + "note, x" + around + '\n';
    }
    const FlareLogTable table = FlareLogTable::parse(text);
    QCOMPARE(table.size(), characters.size());
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QString around = QString::fromUcs4(&characters[i], 1);
        const FlareLogRow row = table.row(i);
        QCOMPARE(row.sat, QString(around + u"GOES-16"_s + around).trimmed());
        QCOMPARE(row.note, QString(around + u"note, x"_s + around).trimmed());
        QCOMPARE(table.text(i, FlareLogField::Sat), row.sat);
    }
}

QTEST_GUILESS_MAIN(TestFlareLogReader)
#include "tst_flarelogreader.moc"

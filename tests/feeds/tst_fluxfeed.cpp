// The X-ray flux feed against a real HTTP server on 127.0.0.1: every way the
// feed can fail gives the outage reading, and a good feed gives the newest
// long-band sample and the sorted series.

#include "core/flare/flareclass.h"
#include "feeds/fluxfeed.h"
#include "feeds/httpclient.h"

#include "tests/support/loopbackserver.h"
#include "tools/feedsim/silentserver.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// A std::string, so that the redirect handler can choose between it and a path built at run time
// in one expression.
const std::string FEED_PATH = FLUX_FEED_PATH;

// One feed object of the long band unless another band is named.
QByteArray sample(const char *tag, const char *flux, const char *energy = "0.1-0.8nm")
{
    // The flux goes in without quotes, so a caller can pass any JSON value: 1e-06, null, {} or a
    // quoted text. The observed flux is fixed at a value no test expects, so a parser reading that
    // field by mistake would be caught.
    return QByteArray(R"({"time_tag": ")") + tag + R"(", "satellite": 16, "flux": )" + flux
        + R"(, "observed_flux": 1e-07, "electron_correction": 0.0, "energy": ")" + energy + R"("})";
}

QByteArray array_of(std::initializer_list<QByteArray> objects)
{
    // The elements are joined as they come, unchecked, which lets the tests slip a bare 42 or []
    // in among good samples.
    QByteArrayList list(objects);
    return '[' + list.join(", ") + ']';
}

// gzip member around a raw deflate stream: qCompress gives a zlib stream
// behind a 4-byte length, so strip its 2-byte header and 4-byte checksum.
QByteArray gzip(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 6);
    // The 6 is the 4-byte length plus the 2-byte header, and the 10 adds the 4-byte checksum at
    // the end. For 100 bytes this takes bytes 6 to 95.
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // The CRC-32 that the gzip trailer calls for: it starts with all bits set, takes in the data
    // low bit first and is inverted at the end. It covers the uncompressed data.
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // Where char is signed, a byte above 0x7f would widen to a number with its upper bits set
        // and spoil the sum, hence the cast.
        crc ^= quint8(byte);
        // Subtracting the low bit from 0 gives all ones when it is set and zero when it is not, so
        // the polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The trailer's numbers are stored lowest byte first: 0x12345678 becomes 78 56 34 12.
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xffu);
        return bytes;
    };
    // The length 10 is given because the header holds zero bytes, at the first of which a plain C
    // string would end. The checksum comes before the uncompressed size, as the format requires.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate + le32(crc)
        + le32(quint32(data.size()));
}

// The time tags of a series, oldest first, each with its flux.
QStringList describe(const FluxSeries &series)
{
    // Six significant digits are enough to tell the test fluxes apart, and they fix the form of
    // the expected texts: 2.3e-05 stays as it is, while 1e-02 is written 0.01.
    QStringList out;
    for (const FluxSample &s : series)
        out << s.time_tag() + u' ' + QString::number(s.flux, 'g', 6);
    return out;
}

} // namespace

class TestFluxFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feed_answer_data();
    void feed_answer();
    void satellite_is_a_number_from_1_to_99_data();
    void satellite_is_a_number_from_1_to_99();
    void real_recorded_day();
    void short_band_kept_for_the_graph_data();
    void short_band_kept_for_the_graph();
    void redirects_data();
    void redirects();
    void refused_connection();
    void gzip_answer_and_user_agent();
    void server_that_never_answers();
    void trickling_server_is_cut_off();
    void only_web_schemes();
};

// The rows show two kinds of fault. A body of the wrong shape or a long-band flux that is not a
// number fails the whole feed, while a sample with a missing, null or implausible value is left
// out and the rest still count.
void TestFluxFeed::feed_answer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("series"); // empty: the outage reading

    const QByteArray a = sample("2026-08-12T08:53:00Z", "1e-06");
    const QByteArray b = sample("2026-08-12T08:54:00Z", "2e-06");
    const QByteArray c = sample("2026-08-12T08:55:00Z", "2.3e-05");
    const QStringList abc = {u"2026-08-12T08:53:00Z 1e-06"_s, u"2026-08-12T08:54:00Z 2e-06"_s,
                             u"2026-08-12T08:55:00Z 2.3e-05"_s};
    // The short-band sample shares its minute with a. If the bands were mixed, that minute would
    // have two fluxes and drop out of the expected series.
    const QByteArray good = array_of({sample("2026-08-12T08:53:00Z", "9e-09", "0.05-0.4nm"), a, b, c});

    QTest::newRow("200 good body") << 200 << good << abc;
    // The error rows send the good body, so the status alone must cause the outage.
    QTest::newRow("404") << 404 << good << QStringList();
    QTest::newRow("503") << 503 << good << QStringList();
    QTest::newRow("not JSON") << 200 << "<html><body>Service unavailable</body></html>"_ba << QStringList();
    QTest::newRow("truncated JSON") << 200 << good.left(good.size() - 20) << QStringList();
    QTest::newRow("text after the array") << 200 << good + "]"_ba << QStringList();
    // The object is a valid sample by itself; what fails is the missing array around it.
    QTest::newRow("object instead of array") << 200 << c << QStringList();
    // One element that is no object fails the feed, even with good samples on both sides of it.
    QTest::newRow("array holding a number") << 200 << array_of({a, "42"_ba, c}) << QStringList();
    QTest::newRow("array holding an array") << 200 << array_of({a, "[]"_ba}) << QStringList();
    QTest::newRow("flux as a numeric string")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "\"1.5e-06\"")})
        << QStringList{abc[0], u"2026-08-12T08:55:00Z 1.5e-06"_s};
    QTest::newRow("flux as a word") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "\"high\"")})
                                    << QStringList();
    // Common text-to-number conversions accept "nan" and "inf", so a successful conversion is not
    // enough: the value must be finite too.
    QTest::newRow("flux as the string nan") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "\"nan\"")})
                                            << QStringList();
    QTest::newRow("flux as the string inf") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "\"inf\"")})
                                            << QStringList();
    QTest::newRow("flux as true") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "true")})
                                  << QStringList();
    QTest::newRow("flux as an object") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "{}")})
                                       << QStringList();
    // A null is a minute without a measurement, unlike a word in the same place. The sample is
    // left out and the reading falls back to 08:54.
    QTest::newRow("null flux in the newest minute")
        << 200 << array_of({a, b, sample("2026-08-12T08:55:00Z", "null")}) << abc.mid(0, 2);
    QTest::newRow("missing flux") << 200 << array_of({a, R"({"time_tag": "2026-08-12T08:58:00Z", "energy": "0.1-0.8nm"})"_ba})
                                  << abc.mid(0, 1);
    QTest::newRow("missing time tag") << 200 << array_of({a, R"({"flux": 1e-05, "energy": "0.1-0.8nm"})"_ba})
                                      << abc.mid(0, 1);
    QTest::newRow("unreadable time tag") << 200 << array_of({a, sample("yesterday", "1e-05")}) << abc.mid(0, 1);
    QTest::newRow("empty time tag") << 200 << array_of({a, sample("", "1e-05")}) << abc.mid(0, 1);
    QTest::newRow("time tag as a number")
        << 200 << array_of({a, R"({"time_tag": 20260812, "flux": 1e-05, "energy": "0.1-0.8nm"})"_ba})
        << abc.mid(0, 1);
    // Only a sample that would be kept needs a flux that reads as a number.
    QTest::newRow("bad flux with a bad time tag is skipped")
        << 200 << array_of({a, sample("soon", "\"high\"")}) << abc.mid(0, 1);
    // Zero is a measured value and must not be mistaken for a missing one.
    QTest::newRow("flux of 0") << 200 << array_of({sample("2026-08-12T08:55:00Z", "0")})
                               << QStringList{u"2026-08-12T08:55:00Z 0"_s};
    QTest::newRow("empty array") << 200 << "[]"_ba << QStringList();
    QTest::newRow("no long-band objects")
        << 200 << array_of({sample("2026-08-12T08:55:00Z", "1e-06", "0.05-0.4nm")}) << QStringList();
    // The band name is matched exactly. With one extra space the sample belongs to no known band
    // and is passed over without failing the feed.
    QTest::newRow("band name spelled otherwise")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "1e-05", "0.1-0.8 nm")}) << abc.mid(0, 1);
    QTest::newRow("out of order") << 200 << array_of({c, a, b}) << abc;
    // One minute is never two readings, whatever the order: a gap.
    QTest::newRow("a minute sent with two fluxes is a gap")
        << 200 << array_of({sample("2026-08-12T08:55:00Z", "3e-06"), a, sample("2026-08-12T08:55:00Z", "4e-06")})
        << QStringList{abc[0]};
    // A tag without the Z is read as UTC, so both texts name one instant. Comparing the texts
    // would miss the clash.
    QTest::newRow("the same instant written two ways with two fluxes is a gap")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "5e-06"), sample("2026-08-12T08:55:00", "6e-06")})
        << QStringList{abc[0]};
    QTest::newRow("a minute sent twice with one flux is kept once")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "5e-06"), sample("2026-08-12T08:55:00", "5e-06")})
        << QStringList{abc[0], u"2026-08-12T08:55:00Z 5e-06"_s};
    // No Sun the instrument could measure: not a sample.
    QTest::newRow("flux 1e308") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "1e308")}) << abc.mid(0, 1);
    QTest::newRow("flux 1e300") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "1e300")}) << abc.mid(0, 1);
    QTest::newRow("flux 0.5") << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "0.5")}) << abc.mid(0, 1);
    QTest::newRow("flux as the string 1e308")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "\"1e308\"")}) << abc.mid(0, 1);
    // The upper limit on a flux lets 0.01 through and stops the 0.5 of the row above.
    QTest::newRow("flux X1000 is the largest believed")
        << 200 << array_of({a, sample("2026-08-12T08:55:00Z", "1e-02")})
        << QStringList{abc[0], u"2026-08-12T08:55:00Z 0.01"_s};
    // A sample dated far ahead would stay the newest for ever.
    QTest::newRow("a sample dated 9999 among good ones")
        << 200 << array_of({a, sample("9999-12-31T23:59:00Z", "1e-03"), b, c}) << abc;
    // Uses the real clock, as the parser is given no time of its own here. The seconds are cut to
    // 00, so the tag may be up to a minute nearer than asked: at 12:00:40, ten minutes ahead gives
    // 12:10:00, which is 9 minutes 20 seconds away.
    const auto ahead = [](int minutes) {
        return QDateTime::currentDateTimeUtc().addSecs(60 * minutes).toString(u"yyyy-MM-ddTHH:mm:00Z"_s).toLatin1();
    };
    QTest::newRow("a sample ten minutes ahead of the clock")
        << 200 << array_of({a, sample(ahead(10).constData(), "1e-05")}) << abc.mid(0, 1);
    // The text of a time tag is made from the time read, never copied.
    QTest::newRow("a time tag with a comma before its fraction")
        << 200 << array_of({a, sample("2026-08-12T08:55:00,5Z", "1e-05")})
        << QStringList{abc[0], u"2026-08-12T08:55:00Z 1e-05"_s};
    // Over a million digits after the point. The sample is dropped and the good one before it
    // survives.
    QTest::newRow("a time tag with a megabyte of fraction")
        << 200 << array_of({a, sample(("2026-08-12T08:55:00." + QByteArray(1 << 20, '5') + 'Z').constData(), "1e-05")})
        << abc.mid(0, 1);
}

void TestFluxFeed::satellite_is_a_number_from_1_to_99_data()
{
    QTest::addColumn<QByteArray>("satellite"); // the JSON value; empty: no member
    QTest::addColumn<QString>("shown");        // empty: not a sample
    QTest::newRow("16") << "16"_ba << u"16"_s;
    QTest::newRow("1") << "1"_ba << u"1"_s;
    QTest::newRow("99") << "99"_ba << u"99"_s;
    // A satellite that is absent or null is unknown, shown as "?", and the sample still counts. A
    // value that is present but wrong drops the sample instead.
    QTest::newRow("absent") << QByteArray() << u"?"_s;
    QTest::newRow("null") << "null"_ba << u"?"_s;
    QTest::newRow("0") << "0"_ba << QString();
    QTest::newRow("100") << "100"_ba << QString();
    QTest::newRow("16.5") << "16.5"_ba << QString();
    // As a double this is a whole number, but it fits no integer type, so the range has to be
    // checked before any conversion.
    QTest::newRow("1e300") << "1e300"_ba << QString();
    QTest::newRow("text 16") << "\"16\""_ba << QString();
    QTest::newRow("a megabyte of text") << '"' + QByteArray(1 << 20, 'G') + '"' << QString();
    // The raw string keeps the backslashes, so it is the JSON parser that turns these escapes into
    // a NUL, a bell, a quote, a line separator and a newline.
    QTest::newRow("control characters and quotes")
        << R"("16\u0000\u0007\"\u2028,x\ny")"_ba << QString();
    QTest::newRow("an object") << "{}"_ba << QString();
}

void TestFluxFeed::satellite_is_a_number_from_1_to_99()
{
    QFETCH(QByteArray, satellite);
    QFETCH(QString, shown);
    // An empty value leaves the member out altogether, which is a different input from a member
    // set to null.
    const QByteArray member = satellite.isEmpty() ? QByteArray() : R"("satellite": )" + satellite + ", ";
    // An earlier good minute gives the reading something to fall back on, so a dropped sample
    // shows as 08:54 and not as an outage.
    const QByteArray good = sample("2026-08-12T08:54:00Z", "1e-06");
    const QByteArray tested = R"({"time_tag": "2026-08-12T08:55:00Z", )" + member
                              + R"("flux": 2e-06, "energy": "0.1-0.8nm"})";
    const FluxFetch fetch = parse_flux_feed(array_of({good, tested}));
    QVERIFY(!fetch.reading.outage);
    if (shown.isEmpty()) {
        // Left out: the reading is the minute before.
        QCOMPARE(describe(fetch.series), QStringList{u"2026-08-12T08:54:00Z 1e-06"_s});
        QCOMPARE(fetch.reading.sat.to_text(), u"16"_s);
        return;
    }
    // The count proves that the tested sample was kept. In the row for 16 the satellite text could
    // not, since the earlier sample has the same number.
    QCOMPARE(fetch.series.size(), std::size_t(2));
    QCOMPARE(fetch.reading.sat.to_text(), shown);
}

void TestFluxFeed::feed_answer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, series);

    LoopbackServer server;
    // The answer is registered before the server starts, so the fetch cannot find the path without
    // one.
    server.serve(FEED_PATH, status, body);
    QVERIFY(server.start());

    const FluxFetch fetch = fetch_flux_series(server.base_url() + QLatin1StringView(FLUX_FEED_PATH));
    QCOMPARE(describe(fetch.series), series);
    // Outage and an empty series must go together: neither may occur without the other.
    QCOMPARE(fetch.reading.outage, series.isEmpty());
    // The checks below call back() on the series, which is undefined when it is empty.
    if (series.isEmpty())
        return;
    // The reading is the newest sample of the sorted series.
    const FluxSample &newest = fetch.series.back();
    QCOMPARE(fetch.reading.time, newest.time_tag());
    QCOMPARE(fetch.reading.flux, newest.flux);
    QCOMPARE(fetch.reading.flare_class.text(), flux_to_class(newest.flux));
    QVERIFY(fetch.reading.dt && *fetch.reading.dt == newest.time);
    QCOMPARE(fetch.reading.sat.to_text(), u"16"_s);
}

void TestFluxFeed::real_recorded_day()
{
    // Parsed straight from the file, without a server. This shows the parser coping with a full
    // day of both bands, where the other rows have a handful of samples.
    const FluxFetch fetch = parse_flux_feed(read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s)));
    QVERIFY(!fetch.reading.outage);
    QCOMPARE(fetch.series.size(), std::size_t(1440)); // one long-band sample a minute
    QCOMPARE(fetch.series.front().time_tag(), u"2012-06-01T00:00:00Z"_s);
    QCOMPARE(fetch.reading.time, u"2012-06-01T23:59:00Z"_s);
    QCOMPARE(fetch.reading.flux, 1.3646584875459666e-06);
    // The class follows from the flux above: 1.36e-06 is 1.36 times the C level of 1e-06, rounded
    // to C1.4.
    QCOMPARE(fetch.reading.flare_class.text(), u"C1.4"_s);
    QCOMPARE(fetch.reading.sat.to_text(), u"15"_s);
    // is_sorted accepts equal neighbours, so this line checks the order alone.
    QVERIFY(std::is_sorted(fetch.series.begin(), fetch.series.end(),
                           [](const FluxSample &x, const FluxSample &y) { return x.time < y.time; }));
    // The short band of every minute too, each at its long sample's time.
    QCOMPARE(fetch.short_series.size(), std::size_t(1440));
    QCOMPARE(fetch.short_series.front().flux, 8.173508980746647e-09);
    // The two size checks above must come first, because the series are indexed in step without a
    // bounds check.
    for (std::size_t i = 0; i < fetch.series.size(); ++i)
        QVERIFY(fetch.short_series[i].time == fetch.series[i].time);
}

void TestFluxFeed::short_band_kept_for_the_graph_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<double>>("short_fluxes"); // oldest first
    QTest::addColumn<bool>("outage");

    // The fluxes are expected by time and not by arrival: 1e-09 from 08:55 comes before 2e-07 from
    // 08:56, though it was sent later.
    QTest::newRow("both bands, out of order")
        << array_of({sample("2026-08-12T08:56:00Z", "3e-06"), sample("2026-08-12T08:56:00Z", "2e-07", "0.05-0.4nm"),
                     sample("2026-08-12T08:55:00Z", "1e-09", "0.05-0.4nm"), sample("2026-08-12T08:55:00Z", "1e-06")})
        << QList<double>{1e-09, 2e-07} << false;
    // The short band feeds only the graph: a fault in it loses that sample, never the reading.
    QTest::newRow("short flux not a number")
        << array_of({sample("2026-08-12T08:55:00Z", "\"x\"", "0.05-0.4nm"),
                     sample("2026-08-12T08:56:00Z", "null", "0.05-0.4nm"),
                     sample("2026-08-12T08:57:00Z", "\"4e-08\"", "0.05-0.4nm"), sample("2026-08-12T08:57:00Z", "1e-06")})
        << QList<double>{4e-08} << false;
    // The good long-band sample keeps the reading up while the short series ends empty.
    QTest::newRow("short time tag unreadable")
        << array_of({sample("yesterday", "1e-08", "0.05-0.4nm"), sample("2026-08-12T08:57:00Z", "1e-06")})
        << QList<double>{} << false;
    // The long band still decides: a bad long flux fails the feed, short band and all.
    QTest::newRow("long flux not a number")
        << array_of({sample("2026-08-12T08:55:00Z", "1e-08", "0.05-0.4nm"), sample("2026-08-12T08:55:00Z", "\"x\"")})
        << QList<double>{} << true;
    // The sample itself is good, yet the short series is expected empty: without a long-band
    // reading the result is an outage and carries no graph data.
    QTest::newRow("short band alone is no reading")
        << array_of({sample("2026-08-12T08:55:00Z", "1e-08", "0.05-0.4nm")}) << QList<double>{} << true;
}

void TestFluxFeed::short_band_kept_for_the_graph()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<double>, short_fluxes);
    QFETCH(bool, outage);
    const FluxFetch fetch = parse_flux_feed(body);
    QCOMPARE(fetch.reading.outage, outage);
    QList<double> got;
    // The loop variable hides the helper function sample() inside the loop.
    for (const ShortBandSample &sample : fetch.short_series)
        got << sample.flux;
    QCOMPARE(got, short_fluxes);
}

void TestFluxFeed::redirects_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("reaches_feed");

    QTest::newRow("one redirect") << u"/hop/1"_s << true;
    // The last chain that is followed to its end: /hop/5 leads through 4, 3, 2 and 1 to the feed,
    // which makes five redirects. One more is refused.
    QTest::newRow("five redirects") << u"/hop/5"_s << true;
    QTest::newRow("six redirects") << u"/hop/6"_s << false;
    QTest::newRow("redirect loop") << u"/loop/a"_s << false;
    // The target has no route, so the server answers 404 once the redirect has been followed.
    QTest::newRow("redirect to a missing page") << u"/missing"_s << false;
    // The file exists and holds a good feed body, so an outage here means the redirect to another
    // scheme was not followed.
    QTest::newRow("redirect to a local file") << u"/to-file"_s << false;
}

void TestFluxFeed::redirects()
{
    QFETCH(QString, start);
    QFETCH(bool, reaches_feed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray body = array_of({sample("2026-08-12T08:55:00Z", "2.3e-05")});
    {
        // The inner block closes the file, so its contents are on disk before any request can
        // point to it.
        QFile file(dir.filePath(u"feed.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    LoopbackServer server;
    server.serve(FEED_PATH, 200, body);
    server.http().Get(R"(/hop/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        // The number in the path counts the redirects still to come, this one included: /hop/3
        // gives 2 and sends the client to /hop/2, and /hop/1 gives 0 and sends it to the feed.
        const int left = std::stoi(req.matches[1].str()) - 1;
        res.set_redirect(left == 0 ? FEED_PATH : "/hop/" + std::to_string(left));
    });
    server.http().Get("/loop/a", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop/b"); });
    server.http().Get("/loop/b", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop/a"); });
    server.http().Get("/missing", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/nothing-here"); });
    const std::string file_url = "file://" + dir.filePath(u"feed.json"_s).toStdString();
    // The address is captured by copy, so the stored handler does not depend on a local variable.
    server.http().Get("/to-file", [file_url](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(file_url);
    });
    QVERIFY(server.start());

    const FluxFetch fetch = fetch_flux_series(server.base_url() + start);
    QCOMPARE(!fetch.reading.outage, reaches_feed);
    if (reaches_feed)
        QCOMPARE(fetch.reading.flare_class.text(), u"M2.3"_s);
}

void TestFluxFeed::refused_connection()
{
    QString url;
    {
        // The server picks a port and gives it up when the block ends, which yields an address
        // where nothing should be listening.
        LoopbackServer server;
        QVERIFY(server.start());
        url = server.base_url() + QLatin1StringView(FLUX_FEED_PATH);
    } // the port is closed again
    const FluxFetch fetch = fetch_flux_series(url);
    QVERIFY(fetch.reading.outage);
    QVERIFY(fetch.series.empty());
}

void TestFluxFeed::gzip_answer_and_user_agent()
{
    const QByteArray body = read_fixture(source_file(u"resources/replays/goes15-2012-06-01-1m.json"_s));
    const QByteArray compressed = gzip(body);
    // The handler runs on a thread of the server, so the two header texts it writes are guarded.
    // They are declared before the server and so outlive it, which the capture by reference needs.
    std::mutex mutex;
    std::string accept_encoding;
    std::string agent;

    LoopbackServer server;
    server.http().Get(FEED_PATH, [&](const httplib::Request &req, httplib::Response &res) {
        {
            const std::lock_guard lock(mutex);
            accept_encoding = req.get_header_value("Accept-Encoding");
            agent = req.get_header_value("User-Agent");
        }
        // The body is already compressed by hand; this header is what tells the client to unpack
        // it.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(compressed.constData(), std::size_t(compressed.size()), "application/json");
    });
    QVERIFY(server.start());

    const FluxFetch fetch = fetch_flux_series(server.base_url() + QLatin1StringView(FLUX_FEED_PATH));
    const std::lock_guard lock(mutex);
    QVERIFY2(QByteArray::fromStdString(accept_encoding).contains("gzip"), accept_encoding.c_str());
    QCOMPARE(QByteArray::fromStdString(agent), user_agent());
    // VANTREL_VERSION has to be a string literal, as it is joined to the text before it at compile
    // time.
    QVERIFY(user_agent().startsWith("Vantrel/" VANTREL_VERSION));
    QVERIFY(!fetch.reading.outage);
    // The same count and class as in real_recorded_day(), so the compressed route loses nothing
    // that the plain one reads.
    QCOMPARE(fetch.series.size(), std::size_t(1440));
    QCOMPARE(fetch.reading.flare_class.text(), u"C1.4"_s);
}

void TestFluxFeed::server_that_never_answers()
{
    const vantrel::feedsim::SilentServer server;
    QVERIFY(server.is_listening());
    const QString url = server.base_url() + QLatin1StringView(FLUX_FEED_PATH);

    QElapsedTimer clock;
    clock.start();
    // A short time-out given by the caller keeps the test quick; the bounds below are built around
    // these 400 milliseconds.
    const FluxFetch fetch = fetch_flux_series(url, std::chrono::milliseconds(400));
    const qint64 waited = clock.elapsed();

    QVERIFY(fetch.reading.outage);
    QVERIFY(fetch.series.empty());
    // It gave up after the time-out without data, not at once and not much later.
    QVERIFY2(waited >= 400 && waited < 5000, qPrintable(QString::number(waited)));
}

void TestFluxFeed::trickling_server_is_cut_off()
{
    // A byte more often than the per-wait time-out never trips it; the cap
    // on the whole request must end it. Both shortened here from the
    // product's ten seconds and minute.
    LoopbackServer server;
    server.http().Get(FLUX_FEED_PATH, [](const httplib::Request &, httplib::Response &res) {
        // Not a type the server compresses: each byte goes out as it is written.
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink &sink) {
            // A byte every 50 ms comes six times as often as the 300 ms wait set below would need,
            // so that wait starts afresh each time.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The write result is passed on, so the provider stops once the client has closed the
            // connection instead of sending for ever.
            return sink.write(" ", 1);
        });
    });
    QVERIFY(server.start());

    HttpRequest request;
    request.url = server.base_url() + QLatin1StringView(FLUX_FEED_PATH);
    request.timeout = std::chrono::milliseconds(300);
    // Three times the per-wait limit, so the elapsed time tells which of the two ended the
    // request: about 300 ms for the wait, about 900 ms for this cap. The lower bound of 800 leaves
    // some room for timer slack.
    request.total_timeout = std::chrono::milliseconds(900);
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = http_get(request);
    QVERIFY(!response.ok);
    // Cut off by the cap, long after the per-wait time-out would have.
    QVERIFY2(clock.elapsed() >= 800 && clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
}

void TestFluxFeed::only_web_schemes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"feed.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds a sample that would give a reading, so the outage at the end cannot be put
    // down to bad contents.
    file.write(array_of({sample("2026-08-12T08:55:00Z", "2.3e-05")}));
    // Closing writes out what is still buffered, so the file is complete before its address is
    // used.
    file.close();

    HttpRequest request;
    request.url = u"file://"_s + file.fileName();
    // Tried first on the request function itself, then through the feed, so the refusal is seen at
    // both levels.
    const HttpResponse response = http_get(request);
    QVERIFY(!response.ok);
    QVERIFY(response.body.isEmpty());
    QVERIFY(fetch_flux_series(u"file://"_s + file.fileName()).reading.outage);
}

QTEST_GUILESS_MAIN(TestFluxFeed)
#include "tst_fluxfeed.moc"

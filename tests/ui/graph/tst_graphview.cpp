// The view's texts: the spans and the title.

#include "ui/graph/graphview.h"

#include "ui/graph/graphmapping.h"
#include "core/text/numbertext.h"
#include "tests/support/graphfixture.h"

#include <QSet>
#include <QtTest/QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vantrel::GraphPoint;
using namespace graph_fixture;
using vantrel::UtcTime;

// Checks the wording the graph view gives its title, its time spans and its saved images, without
// opening a window. A slot whose name ends in _data fills a table, and Qt Test runs the slot of
// the same name without that ending once per row. QFETCH finds a column by name, and the type
// asked for must be the one given to addColumn, so both slots of a pair have to change together.
// The streamed values must follow the order in which the columns were added.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(vantrel::GraphScale)

class TestGraphView final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void title_data();
    void title();
    void span_texts_data();
    void span_texts();
    void image_file_name_data();
    void image_file_name();
};

void TestGraphView::title_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<std::optional<double>>("rate");
    QTest::addColumn<QString>("title");
    // An absent rate leaves the Rise part out of the title altogether.
    QTest::newRow("no data yet") << QString() << std::optional<double>()
                                 << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class -"_s;
    // A rate of 0.0 is a known rate, so the title has to ask whether there is a value, not whether
    // it differs from zero.
    QTest::newRow("zero rate still shown")
        << u"B3.2"_s << std::optional<double>(0.0)
        << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class B3.2  \u00b7  Rise +0.00e+00/s"_s;
    QTest::newRow("rising") << u"M2.3"_s << std::optional<double>(4e-07)
                            << u"X-ray flux (0.1-0.8 nm)  \u00b7  Class M2.3  \u00b7  Rise +4.00e-07/s"_s;
}

void TestGraphView::title()
{
    QFETCH(QString, flare_class);
    QFETCH(std::optional<double>, rate);
    QFETCH(QString, title);
    QCOMPARE(vantrel::graph_title(vantrel::FlareClass::parse(flare_class), rate), title);
}

void TestGraphView::span_texts_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("window_title");
    QTest::addColumn<QString>("action");
    QTest::newRow("6") << 6 << u"GOES Flux - last 6 hours"_s << u"Last 6 hours"_s;
    QTest::newRow("24") << 24 << u"GOES Flux - last 24 hours"_s << u"Last 24 hours"_s;
    // Of these rows only 72 is worded in days (72 / 24 = 3); 24 stays in hours.
    QTest::newRow("72") << 72 << u"GOES Flux - last 3 days"_s << u"Last 3 days"_s;
}

void TestGraphView::span_texts()
{
    QFETCH(int, hours);
    QFETCH(QString, window_title);
    QFETCH(QString, action);
    QCOMPARE(vantrel::graph_window_title(hours), window_title);
    QCOMPARE(vantrel::graph_span_action_text(hours), action);
}

// The saved image's name says when, from which satellite and in which time;
// a satellite value no GOES satellite can have never reaches the path.
void TestGraphView::image_file_name_data()
{
    QTest::addColumn<QString>("newest");
    QTest::addColumn<std::optional<double>>("satellite");
    QTest::addColumn<QString>("text"); // as a feed could send it
    QTest::addColumn<QString>("name");
    const auto none = std::optional<double>();
    QTest::newRow("GOES-16") << u"2026-01-01T01:14:00Z"_s << std::optional(16.0) << QString()
                             << u"vantrel-goes16-2026-01-01-0114UTC.png"_s;
    // The time is cut to the minute, not rounded: rounding 23:59:59.9 up would name the image 0000
    // on the next day, in another year.
    QTest::newRow("GOES-19 before midnight") << u"2026-12-31T23:59:59.9Z"_s << std::optional(19.0)
                                             << QString() << u"vantrel-goes19-2026-12-31-2359UTC.png"_s;
    QTest::newRow("no satellite sent")
        << u"2026-01-01T01:14:00Z"_s << none << QString() << u"vantrel-graph-2026-01-01-0114UTC.png"_s;
    QTest::newRow("a text, never a path")
        << u"2026-01-01T01:14:00Z"_s << none << u"../../etc/x"_s << u"vantrel-graph-2026-01-01-0114UTC.png"_s;
    // Cutting 16.5 to 16 would name a satellite that was not sent.
    QTest::newRow("not whole") << u"2026-01-01T01:14:00Z"_s << std::optional(16.5) << QString()
                               << u"vantrel-graph-2026-01-01-0114UTC.png"_s;
    // Converting a double this large to an integer type is undefined in C++, so the range has to
    // be tested before any conversion.
    QTest::newRow("out of range") << u"2026-01-01T01:14:00Z"_s << std::optional(1e300) << QString()
                                  << u"vantrel-graph-2026-01-01-0114UTC.png"_s;
    // Zero is present and whole, so it takes a lower bound to keep goes0 out of the name.
    QTest::newRow("zero") << u"2026-01-01T01:14:00Z"_s << std::optional(0.0) << QString()
                          << u"vantrel-graph-2026-01-01-0114UTC.png"_s;
}

void TestGraphView::image_file_name()
{
    QFETCH(QString, newest);
    QFETCH(std::optional<double>, satellite);
    QFETCH(QString, text);
    QFETCH(QString, name);
    const vantrel::SatelliteValue value{satellite, text};
    // The parsed time is dereferenced unchecked, so every row needs a time tag that parses.
    QCOMPARE(vantrel::graph_image_file_name(*vantrel::parse_time_tag(newest), value), name);
}

QTEST_GUILESS_MAIN(TestGraphView)
#include "tst_graphview.moc"

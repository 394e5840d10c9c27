// SWPC's flares on the flux graph: where the shading and the peak mark go,
// which views show them, the menu switch, the read-out's flare name, and the
// default six-hour linear graph left exactly as it was.

#include "ui/graph/flaremarks.h"
#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/graphimage.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// Every time in these tests is a whole number of minutes from this midnight, so 510 means 08:30
// and 720 means 12:00 on the same day. Dereferencing the parse result relies on the literal being
// a valid time tag.
const UtcTime START = *parse_time_tag(std::string_view("2026-12-13T00:00:00Z"));
const QSize SIZE(480, 240);

// Negative values reach back before START: minute(-2880) is midnight two days earlier.
UtcTime minute(int m)
{
    return START + std::chrono::minutes(m);
}

// Three days of minutes at B2.0 with the X1.3 flare of 08:30-09:02 on the
// last day; the series ends at 12:00 on the 15th.
FluxSeries three_days()
{
    FluxSeries series;
    // Both ends are included, so the loop gives 2880 + 720 + 1 = 3601 samples. The last six hours,
    // which the default view shows, run from minute 360 to 720 and so hold the whole flare.
    for (int m = -2 * 24 * 60; m <= 12 * 60; ++m) {
        FluxSample sample;
        sample.time = minute(m);
        // The flux jumps straight up at 510 and straight down after 542, with no slope. The flux
        // line therefore stays flat at X1.3 throughout the flare.
        sample.flux = m >= 510 && m <= 542 ? 1.3e-04 : 2e-07;
        series.push_back(sample);
    }
    return series;
}

// Leaving out `peak` also leaves `peak_flux` unset, whatever `flux` says. Leaving out `end`
// describes a flare still in progress.
OfficialFlare flare(int begin, std::optional<int> peak, std::optional<int> end, const char *cls, double flux)
{
    OfficialFlare f;
    f.begin = minute(begin);
    if (peak)
        f.peak = minute(*peak);
    if (end)
        f.end = minute(*end);
    f.peak_class = QString::fromLatin1(cls);
    if (peak)
        f.peak_flux = flux;
    return f;
}

// The tests rely on this order, because marks and lookups name a flare by its index here: 0 ended
// at minute -2980, a hundred minutes before the first sample, 1 is the X1.3, and 2 began at 11:40
// and has neither peak nor end.
std::shared_ptr<const FlareList> week()
{
    auto list = std::make_shared<FlareList>();
    list->flares = {flare(-3000, -2990, -2980, "C2.0", 2e-06), // before the three days
                    flare(510, 524, 542, "X1.3", 1.31e-04), flare(700, std::nullopt, std::nullopt, "", 0)};
    return list;
}

// The points for the longest span, used to build a mapping without a window. Tests that compare
// with a window on six hours must first cut them down with graph_span_points.
std::vector<GraphPoint> points()
{
    return graph_window_points(three_days(), GRAPH_LONGEST_SPAN_SECONDS);
}


// Matches the item's exact text, so renaming a menu entry makes this return null.
QAction *action(FluxGraphWindow &window, const QString &text)
{
    for (QAction *a : window.context_menu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// sendEvent delivers the move before it returns, so the read-out can be checked on the next line
// without an event loop or a real cursor. No button is held, which makes it a plain hover.
void move_mouse(QWidget &widget, QPointF pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in `_data` is not
// a test itself but fills the table for the slot of the same name.
class TestFlareMarks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mark_takes_the_colour_of_its_level_data();
    void mark_takes_the_colour_of_its_level();
    void views_that_show_the_marks_data();
    void views_that_show_the_marks();
    void marks_cover_the_flare_hours_and_its_peak();
    void flare_under_a_column();
    void default_graph_stays_as_it_was();
    void log_scale_shades_the_flare();
    void menu_switch_turns_the_marks_off();
    void readout_names_the_flare();
};

void TestFlareMarks::views_that_show_the_marks_data()
{
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("shown");
    // Six hours on the linear scale is the only row without marks; changing either the scale or
    // the span is enough to bring them in.
    QTest::newRow("6 h linear") << false << 6 << false;
    QTest::newRow("6 h log") << true << 6 << true;
    QTest::newRow("24 h linear") << false << 24 << true;
    QTest::newRow("3 days log") << true << 72 << true;
}

void TestFlareMarks::views_that_show_the_marks()
{
    QFETCH(bool, log);
    QFETCH(int, hours);
    QFETCH(bool, shown);
    QCOMPARE(graph_shows_flare_marks(log ? GraphScale::Logarithmic : GraphScale::Linear, hours), shown);
}

// As the graph's line and a History row: X5 and X10 green, X50 magenta.
void TestFlareMarks::mark_takes_the_colour_of_its_level_data()
{
    QTest::addColumn<QByteArray>("cls");
    QTest::addColumn<QByteArray>("colour");
    QTest::newRow("C") << "C2.0"_ba << "#ffeb3b"_ba;
    QTest::newRow("M") << "M5.0"_ba << "#ff9800"_ba;
    QTest::newRow("X") << "X1.3"_ba << "#ff3131"_ba;
    QTest::newRow("X5") << "X5.4"_ba << "#66FF33"_ba;
    QTest::newRow("X10") << "X17.0"_ba << "#66FF33"_ba;
    QTest::newRow("X50") << "X50.0"_ba << "#ff00ff"_ba;
}

void TestFlareMarks::mark_takes_the_colour_of_its_level()
{
    QFETCH(QByteArray, cls);
    QFETCH(QByteArray, colour);
    const std::vector<GraphPoint> pts = points();
    const GraphMapping mapping(graph_plot_rect(SIZE), pts, GraphScale::Logarithmic);
    // Each row passes the same peak flux, 1.31e-04, while the expected colours differ, so the
    // colour has to come from the class text and not from the flux.
    const std::vector<OfficialFlare> flares{flare(510, 524, 542, cls.constData(), 1.31e-04)};
    const std::vector<FlareMark> marks = graph_flare_marks(mapping, flares);
    QCOMPARE(marks.size(), std::size_t(1));
    QCOMPARE(marks[0].label, QString::fromLatin1(cls));
    // This compares bytes, so the case of the hex digits counts: "#66ff33" would not match
    // "#66FF33".
    QCOMPARE(QByteArray(marks[0].color), colour);
}

void TestFlareMarks::marks_cover_the_flare_hours_and_its_peak()
{
    const std::vector<GraphPoint> pts = points();
    const GraphMapping mapping(graph_plot_rect(SIZE), pts, GraphScale::Logarithmic);
    const auto list = week();
    const std::vector<FlareMark> marks = graph_flare_marks(mapping, list->flares);
    // The flare from before the three days is not there.
    QCOMPARE(marks.size(), std::size_t(2));

    const FlareMark &x13 = marks[0];
    // The index is into the flare list, not into the marks: the skipped flare 0 still counts, so
    // the first mark carries 1.
    QCOMPARE(x13.flare, std::size_t(1));
    QCOMPARE(x13.shade.left(), mapping.x_of(minute(510)));
    QCOMPARE(x13.shade.right(), mapping.x_of(minute(542)));
    QCOMPARE(x13.shade.top(), mapping.plot().top());
    QCOMPARE(x13.shade.bottom(), mapping.plot().bottom());
    QVERIFY(x13.peak);
    // The mark sits at the list's own peak flux, 1.31e-04, not at the series' 1.3e-04 for that
    // minute.
    QCOMPARE(*x13.peak, mapping.map(minute(524), 1.31e-04));
    QCOMPARE(x13.label, u"X1.3"_s);
    QCOMPARE(x13.color, "#ff3131");
    // Widget y grows downwards, so a smaller bottom means the label lies wholly above the peak.
    QVERIFY(x13.label_box.bottom() < x13.peak->y());
    QVERIFY(mapping.plot().contains(x13.label_box));

    // In progress: from its begin to the newest point, no peak yet.
    const FlareMark &going = marks[1];
    QCOMPARE(going.shade.left(), mapping.x_of(minute(700)));
    // The newest point, minute 720, maps to the plot's right edge, which is where a flare without
    // an end stops.
    QCOMPARE(going.shade.right(), mapping.plot().right());
    QVERIFY(!going.peak);
}

void TestFlareMarks::flare_under_a_column()
{
    const std::vector<GraphPoint> pts = points();
    const GraphMapping mapping(graph_plot_rect(SIZE), pts, GraphScale::Linear);
    const auto list = week();
    QCOMPARE(graph_flare_at(mapping, list->flares, mapping.x_of(minute(524))), std::optional<std::size_t>(1));
    // The begin minute itself belongs to the flare.
    QCOMPARE(graph_flare_at(mapping, list->flares, mapping.x_of(minute(510))), std::optional<std::size_t>(1));
    // Minute 600 falls in the gap between the X1.3's end at 542 and the next begin at 700.
    QCOMPARE(graph_flare_at(mapping, list->flares, mapping.x_of(minute(600))), std::nullopt);
    QCOMPARE(graph_flare_at(mapping, list->flares, mapping.x_of(minute(720))), std::optional<std::size_t>(2));
}

void TestFlareMarks::default_graph_stays_as_it_was()
{
    FluxGraphWindow plain;
    plain.update_data(three_days(), 1e-08, FlareClass::parse(u"B2.0"));
    FluxGraphWindow with_list;
    with_list.update_data(three_days(), 1e-08, FlareClass::parse(u"B2.0"));
    // The list does hold a flare within the last six hours, so the equal images below show that
    // the view holds the marks back, not that there was nothing to draw.
    with_list.set_flare_list(week());
    QVERIFY(!with_list.shows_flare_marks());
    QCOMPARE(render_graph(with_list, SIZE), render_graph(plain, SIZE));
    QVERIFY(!action(with_list, u"Show SWPC flares"_s)->isEnabled());
}

void TestFlareMarks::log_scale_shades_the_flare()
{
    FluxGraphWindow plain;
    plain.update_data(three_days(), std::nullopt, FlareClass::parse(u"B2.0"));
    plain.set_scale(GraphScale::Logarithmic);
    FluxGraphWindow marked;
    marked.update_data(three_days(), std::nullopt, FlareClass::parse(u"B2.0"));
    marked.set_scale(GraphScale::Logarithmic);
    marked.set_flare_list(week());
    QVERIFY(marked.shows_flare_marks());
    const QImage before = render_graph(plain, SIZE);
    const QImage after = render_graph(marked, SIZE);

    // The window still has its six-hour span, so the mapping needs the same six hours of points;
    // with all the points, minute 512 would land in another column.
    const std::vector<GraphPoint> pts = graph_span_points(points(), 6 * 3600);
    const GraphMapping mapping(graph_plot_rect(SIZE), pts, GraphScale::Logarithmic);
    // Low in the plot, inside the flare's hours but clear of its line: lighter than the background.
    const QPoint inside(int(mapping.x_of(minute(512))), int(mapping.plot().bottom()) - 4);
    // Same row, but at 10:00 between the two flares, where both windows must paint the same pixel.
    const QPoint outside(int(mapping.x_of(minute(600))), inside.y());
    QVERIFY(after.pixelColor(inside) != before.pixelColor(inside));
    QCOMPARE(after.pixelColor(outside), before.pixelColor(outside));
}

void TestFlareMarks::menu_switch_turns_the_marks_off()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, FlareClass::parse(u"B2.0"));
    // The spy starts after the data is in, so the two signals counted below are the span change
    // and the switch.
    QSignalSpy changed(&window, &FluxGraphWindow::view_changed);
    QAction *show = action(window, u"Show SWPC flares"_s);
    QVERIFY(show && show->isCheckable() && show->isChecked());

    // On the default view the item is disabled, and a disabled action ignores trigger(), so the
    // span has to change first.
    window.set_span_hours(24);
    QVERIFY(show->isEnabled());
    // No list has been set yet: this tells whether the view would show marks, not whether there
    // are flares to mark.
    QVERIFY(window.shows_flare_marks());
    show->trigger();
    QVERIFY(!window.show_flares());
    QVERIFY(!window.shows_flare_marks());
    QCOMPARE(changed.count(), 2);
    // The list arrives only after the switch is off, and the picture must still equal that of a
    // window that never had one.
    window.set_flare_list(week());
    FluxGraphWindow plain;
    plain.update_data(three_days(), std::nullopt, FlareClass::parse(u"B2.0"));
    plain.set_span_hours(24);
    QCOMPARE(render_graph(window, SIZE), render_graph(plain, SIZE));
}

void TestFlareMarks::readout_names_the_flare()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, FlareClass::parse(u"B2.0"));
    window.set_flare_list(week());
    window.set_scale(GraphScale::Logarithmic);
    // The window needs the size the mapping below is built for, or the mouse positions would fall
    // on other minutes.
    window.resize(SIZE);
    const std::vector<GraphPoint> pts = graph_span_points(points(), 6 * 3600);
    const GraphMapping mapping(graph_plot_rect(SIZE), pts, GraphScale::Logarithmic);
    const double y = mapping.plot().center().y();

    move_mouse(window, QPointF(mapping.x_of(minute(524)), y));
    QVERIFY(window.readout());
    // The times are the flare's begin and end, minutes 510 and 542, not the peak at 08:44 under
    // the mouse.
    QVERIFY2(window.readout()->text.endsWith(u" \u00b7 SWPC X1.3 \u00b7 08:30-09:02"_s),
             qPrintable(window.readout()->text));
    move_mouse(window, QPointF(mapping.x_of(minute(600)), y));
    QVERIFY(!window.readout()->text.contains(u"SWPC"_s));
    // On the six-hour linear graph the read-out stays as it was.
    window.set_scale(GraphScale::Linear);
    // The mouse goes back to the flare's column, where the log scale did name it, so only the
    // scale can account for the missing name.
    move_mouse(window, QPointF(mapping.x_of(minute(524)), y));
    QVERIFY(!window.readout()->text.contains(u"SWPC"_s));
}

// The generated main creates the QApplication that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFlareMarks)
#include "tst_flaremarks.moc"

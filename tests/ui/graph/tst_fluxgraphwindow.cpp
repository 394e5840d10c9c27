#include "core/display/palette.h"
#include "ui/graph/fluxgraphwindow.h"

#include "tests/support/graphimage.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;
using vantrel::FluxGraphWindow;

namespace {

const vantrel::UtcTime START = *vantrel::parse_time_tag(std::string_view("2012-06-01T06:00:00Z"));
const QColor BACKGROUND(u"#0b1019"_s);
const QColor FRAME(u"#1e2a3a"_s);

// One sample a minute with a flux that moves linearly from `first` to `last`.
vantrel::FluxSeries ramp(double first, double last, int samples = 61)
{
    vantrel::FluxSeries series;
    for (int i = 0; i < samples; ++i) {
        vantrel::FluxSample sample;
        sample.time = START + std::chrono::minutes(i);
        sample.flux = first + (last - first) * i / (samples - 1);
        series.push_back(sample);
    }
    return series;
}


QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

bool row_has_colour(const QImage &image, int y, int from_x, int to_x, const QColor &colour)
{
    for (int x = from_x; x < to_x; ++x) {
        if (image.pixelColor(x, y) == colour)
            return true;
    }
    return false;
}

// Three days and a minute of minutes from 2012-06-01 06:00, quiet at B2.0
// with a one-minute M2.5 at 02:41 on the last day, in the last six hours.
const vantrel::UtcTime FLARE_TIME = START + std::chrono::hours(68) + std::chrono::minutes(41);

vantrel::FluxSeries three_days()
{
    vantrel::FluxSeries series = ramp(2e-07, 2e-07, 72 * 60 + 1);
    for (vantrel::FluxSample &sample : series) {
        if (sample.time == FLARE_TIME)
            sample.flux = 2.512e-05;
    }
    return series;
}


QAction *menu_action(FluxGraphWindow &window, const QString &text)
{
    for (QAction *action : window.context_menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList checked_items(FluxGraphWindow &window)
{
    QStringList checked;
    for (QAction *action : window.context_menu()->actions()) {
        if (action->isChecked())
            checked << action->text();
    }
    return checked;
}

void move_mouse(QWidget &widget, QPointF pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

// Whether a pixel in `rect` is `colour` or close to it: small text is smoothed,
// so a glyph's edges blend with the background and thin strokes may have no
// pixel of the exact colour.
bool rect_has_text_colour(const QImage &image, const QRect &rect, const QColor &colour)
{
    constexpr int tolerance = 64;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (qAbs(seen.red() - colour.red()) <= tolerance && qAbs(seen.green() - colour.green()) <= tolerance
                && qAbs(seen.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

class TestFluxGraphWindow final : public QObject
{
    Q_OBJECT

private slots:
    void window_settings();
    void update_data_stores_last_six_hours();
    void empty_class_becomes_dash();
    void waiting_text_without_frame();
    void background_and_frame();
    void threshold_line_at_its_height();
    void line_colour_by_class_data();
    void line_colour_by_class();
    void close_hides_and_notifies();
    void failing_notification_is_ignored();

    void menu_check_states();
    void menu_follows_the_view();
    void a_menu_choice_is_reported_once_taken_data();
    void a_menu_choice_is_reported_once_taken();
    void menu_items_for_screen_readers();
    void menu_opens_from_mouse_and_keyboard_data();
    void menu_opens_from_mouse_and_keyboard();
    void log_scale_paints_decades_and_letters();
    void flux_unit_in_the_plot_on_both_scales_data();
    void flux_unit_in_the_plot_on_both_scales();
    void log_scale_leaves_zero_flux_out();
    void log_scale_x5_label_is_not_struck_through();
    void readout_follows_the_mouse();
    void mark_keeps_a_span_holding_it_or_takes_the_shortest_data();
    void mark_keeps_a_span_holding_it_or_takes_the_shortest();
    void mark_is_drawn_at_its_time_in_its_class_colour();
    void mark_stays_until_the_next_jump_or_close();
    void save_image_writes_the_graph_as_shown_data();
    void save_image_writes_the_graph_as_shown();
};

void TestFluxGraphWindow::window_settings()
{
    FluxGraphWindow window;
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 6 hours"_s);
    QCOMPARE(window.minimumSize(), QSize(420, 220));
    QCOMPARE(window.size(), QSize(480, 240));
    // The dark palette's background and text.
    window.ensurePolished();
    QCOMPARE(window.palette().color(QPalette::Window),
             QColor(QLatin1StringView(vantrel::palette::WINDOW_BG)));
    QCOMPARE(window.palette().color(QPalette::WindowText), QColor(QLatin1StringView(vantrel::palette::TEXT)));
    QVERIFY(window.isWindow());
    QVERIFY(window.isHidden());
    QCOMPARE(window.flare_class(), u"-"_s);
    QVERIFY(!window.rise_rate());
}

void TestFluxGraphWindow::update_data_stores_last_six_hours()
{
    FluxGraphWindow window;
    // Seven hours of minutes: the last 360 minutes and the sample exactly 6 h old stay.
    window.update_data(ramp(1e-07, 2e-07, 7 * 60 + 1), 0.0, vantrel::FlareClass::parse(u"B2.0"));
    QCOMPARE(window.points().size(), std::size_t(361));
    QCOMPARE(window.points().front().time, START + std::chrono::hours(1));
    QCOMPARE(window.rise_rate(), std::optional<double>(0.0));
    QCOMPARE(window.flare_class(), u"B2.0"_s);

    window.update_data({});
    QVERIFY(window.points().empty());
    QVERIFY(!window.rise_rate());
}

void TestFluxGraphWindow::empty_class_becomes_dash()
{
    FluxGraphWindow window;
    window.update_data(ramp(1e-06, 2e-06), 1e-08, vantrel::FlareClass());
    QCOMPARE(window.flare_class(), u"-"_s);
}

void TestFluxGraphWindow::waiting_text_without_frame()
{
    FluxGraphWindow window;
    window.update_data(ramp(1e-06, 1e-06, 1), std::nullopt, vantrel::FlareClass::parse(u"C1.0"));
    const QImage image = render_graph(window);
    QCOMPARE(pixel(image, 56, 60), BACKGROUND);
    QCOMPARE(pixel(image, 464, 60), BACKGROUND);
    // The waiting text is drawn in the muted colour around the plot's centre.
    bool text_drawn = false;
    for (int x = 150; x < 370 && !text_drawn; ++x)
        text_drawn = image.pixelColor(x, 116) != BACKGROUND || image.pixelColor(x, 112) != BACKGROUND;
    QVERIFY(text_drawn);
}

void TestFluxGraphWindow::background_and_frame()
{
    FluxGraphWindow window;
    window.update_data(ramp(2e-06, 2e-06), std::nullopt, vantrel::FlareClass::parse(u"C2.0"));
    const QImage image = render_graph(window);
    QCOMPARE(pixel(image, 472, 120), BACKGROUND); // right margin
    QCOMPARE(pixel(image, 300, 236), BACKGROUND); // below the time labels
    QCOMPARE(pixel(image, 200, 60), BACKGROUND);  // inside the plot, off every line
    QCOMPARE(pixel(image, 56, 60), FRAME);        // left edge
    QCOMPARE(pixel(image, 464, 60), FRAME);       // right edge, at left + width
}

void TestFluxGraphWindow::threshold_line_at_its_height()
{
    FluxGraphWindow window;
    // 1e-06 .. 2e-06 with the class falling back again, so the line stays
    // clear of the C line over the middle of the plot.
    vantrel::FluxSeries series = ramp(1e-06, 2e-06, 31);
    const vantrel::FluxSeries down = ramp(2e-06, 1.5e-06, 31);
    for (std::size_t i = 1; i < down.size(); ++i) {
        vantrel::FluxSample sample = down[i];
        sample.time += std::chrono::minutes(30);
        series.push_back(sample);
    }
    window.update_data(series, std::nullopt, vantrel::FlareClass::parse(u"B9.0"));
    const QImage image = render_graph(window);

    const QRectF plot = vantrel::graph_plot_rect(QSize(480, 240));
    const vantrel::GraphMapping mapping(plot, window.points());
    const double y = mapping.y_of(1e-06);
    // 8.8e-07 to 2.12e-06 rounded out to the axis's ticks: 5e-07 to 2.5e-06.
    QVERIFY(qAbs((plot.bottom() - y) / plot.height() - 0.25) < 0.001);
    const QColor c_colour(u"#ffeb3b"_s);
    QVERIFY(row_has_colour(image, int(y), 150, 400, c_colour));
    QVERIFY(!row_has_colour(image, int(y) - 4, 150, 400, c_colour));
    QVERIFY(!row_has_colour(image, int(y) + 4, 150, 400, c_colour));
}

void TestFluxGraphWindow::line_colour_by_class_data()
{
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("B3.2") << u"B3.2"_s << QColor(u"#00e5ff"_s);
    QTest::newRow("C2.0") << u"C2.0"_s << QColor(u"#ffeb3b"_s);
    QTest::newRow("M2.0") << u"M2.0"_s << QColor(u"#ff9800"_s);
    QTest::newRow("X4.9") << u"X4.9"_s << QColor(u"#ff3131"_s);
    QTest::newRow("X12.3") << u"X12.3"_s << QColor(u"#66FF33"_s);
    QTest::newRow("X50.0") << u"X50.0"_s << QColor(u"#ff00ff"_s);
}

void TestFluxGraphWindow::line_colour_by_class()
{
    QFETCH(QString, flare_class);
    QFETCH(QColor, colour);
    FluxGraphWindow window;
    // A flat series: the 2 px line covers rows 115 and 116 across the plot.
    window.update_data(ramp(2e-06, 2e-06), std::nullopt, vantrel::FlareClass::parse(flare_class));
    const QImage image = render_graph(window);
    QCOMPARE(pixel(image, 157, 115), colour);
    QCOMPARE(pixel(image, 157, 116), colour);
    // The end dot on the newest point, at the plot's right edge.
    QCOMPARE(pixel(image, 462, 114), colour);
    QCOMPARE(pixel(image, 465, 118), colour);
    QCOMPARE(pixel(image, 464, 110), FRAME); // above the dot the frame shows again
}

void TestFluxGraphWindow::close_hides_and_notifies()
{
    int notified = 0;
    FluxGraphWindow window(nullptr, [&notified] { ++notified; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    QCOMPARE(notified, 1);
    window.update_data(ramp(1e-06, 2e-06), std::nullopt, vantrel::FlareClass::parse(u"C1.0"));
    window.show();
    QVERIFY(window.isVisible());
}

void TestFluxGraphWindow::failing_notification_is_ignored()
{
    FluxGraphWindow window(nullptr, [] { throw std::runtime_error("monitor gone"); });
    window.show();
    window.close();
    QVERIFY(window.isHidden());
}

// The view is one value: set whole, the menu, the title and the points follow
// at once, and each change is told once.
void TestFluxGraphWindow::menu_follows_the_view()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    QSignalSpy changed(&window, &FluxGraphWindow::view_changed);
    QSignalSpy short_band(&window, &FluxGraphWindow::short_band_shown_changed);

    const vantrel::GraphView log_3_days{vantrel::GraphScale::Logarithmic, 72, true, false};
    window.set_view(log_3_days);
    QCOMPARE(window.view(), log_3_days);
    QCOMPARE(checked_items(window), (QStringList{u"Logarithmic scale"_s, u"Show 0.05-0.4 nm"_s, u"Last 3 days"_s}));
    QVERIFY(menu_action(window, u"Show SWPC flares"_s)->isEnabled());
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 3 days"_s);
    QCOMPARE(window.points().size(), std::size_t(72 * 60 + 1));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(short_band.size(), 1);

    // The same view again tells nothing; a span not offered keeps the one shown.
    window.set_view(log_3_days);
    vantrel::GraphView odd_span = log_3_days;
    odd_span.span_hours = 5;
    window.set_view(odd_span);
    QCOMPARE(window.view(), log_3_days);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(short_band.size(), 1);

    window.set_view({});
    QCOMPARE(checked_items(window), (QStringList{u"Last 6 hours"_s, u"Show SWPC flares"_s}));
    QVERIFY(!menu_action(window, u"Show SWPC flares"_s)->isEnabled());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(short_band.size(), 2);
}

void TestFluxGraphWindow::menu_check_states()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    QCOMPARE(checked_items(window), (QStringList{u"Last 6 hours"_s, u"Show SWPC flares"_s}));
    QCOMPARE(window.scale(), vantrel::GraphScale::Linear);
    QCOMPARE(window.span_hours(), 6);
    QCOMPARE(window.points().size(), std::size_t(6 * 60 + 1));

    menu_action(window, u"Last 3 days"_s)->trigger();
    QCOMPARE(checked_items(window), (QStringList{u"Last 3 days"_s, u"Show SWPC flares"_s}));
    QCOMPARE(window.span_hours(), 72);
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 3 days"_s);
    QCOMPARE(window.points().size(), std::size_t(72 * 60 + 1));

    menu_action(window, u"Logarithmic scale"_s)->trigger();
    QCOMPARE(checked_items(window), (QStringList{u"Logarithmic scale"_s, u"Last 3 days"_s, u"Show SWPC flares"_s}));
    QCOMPARE(window.scale(), vantrel::GraphScale::Logarithmic);

    // The next poll keeps the choice.
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    QCOMPARE(window.points().size(), std::size_t(72 * 60 + 1));

    menu_action(window, u"Last 24 hours"_s)->trigger();
    QCOMPARE(checked_items(window), (QStringList{u"Logarithmic scale"_s, u"Last 24 hours"_s, u"Show SWPC flares"_s}));
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 24 hours"_s);
    QCOMPARE(window.points().size(), std::size_t(24 * 60 + 1));

    menu_action(window, u"Logarithmic scale"_s)->trigger();
    menu_action(window, u"Last 6 hours"_s)->trigger();
    QCOMPARE(checked_items(window), (QStringList{u"Last 6 hours"_s, u"Show SWPC flares"_s}));
    QCOMPARE(window.scale(), vantrel::GraphScale::Linear);
    QCOMPARE(window.windowTitle(), u"GOES Flux - last 6 hours"_s);
    QCOMPARE(window.points().size(), std::size_t(6 * 60 + 1));

    // Set from outside, the menu follows.
    window.set_span_hours(24);
    window.set_scale(vantrel::GraphScale::Logarithmic);
    QCOMPARE(checked_items(window), (QStringList{u"Logarithmic scale"_s, u"Last 24 hours"_s, u"Show SWPC flares"_s}));
}

void TestFluxGraphWindow::a_menu_choice_is_reported_once_taken_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("seen");
    QTest::newRow("scale") << u"Logarithmic scale"_s << u"linear 6 h, flares"_s;
    QTest::newRow("span") << u"Last 3 days"_s << u"log 72 h, flares"_s;
    QTest::newRow("short channel") << u"Show 0.05-0.4 nm"_s << u"log 6 h, short, flares"_s;
    QTest::newRow("SWPC flares") << u"Show SWPC flares"_s << u"log 6 h"_s;
}

void TestFluxGraphWindow::a_menu_choice_is_reported_once_taken()
{
    QFETCH(QString, item);
    QFETCH(QString, seen);
    FluxGraphWindow window;
    // What the window shows when it reports the choice: the choice taken.
    QStringList reports;
    connect(&window, &FluxGraphWindow::view_chosen, &window, [&] {
        reports << (window.scale() == vantrel::GraphScale::Logarithmic ? u"log "_s : u"linear "_s) +
                       QString::number(window.span_hours()) + u" h"_s +
                       (window.short_band_shown() ? u", short"_s : QString()) +
                       (window.show_flares() ? u", flares"_s : QString());
    });
    // Set from outside, as the kept view and a jump from History set it: not
    // the user's choice. The log scale lets "Show SWPC flares" be chosen.
    window.set_scale(vantrel::GraphScale::Logarithmic);
    window.set_span_hours(24);
    window.set_span_hours(6);
    QVERIFY(reports.isEmpty());

    menu_action(window, item)->trigger();
    QCOMPARE(reports, QStringList{seen});
}

void TestFluxGraphWindow::menu_items_for_screen_readers()
{
    FluxGraphWindow window;
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(window.context_menu());
    QVERIFY(menu);
    QStringList names;
    QStringList checked;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *item = menu->child(i);
        if (item->role() == QAccessible::Separator)
            continue;
        // Every item but the last, "Save Image…", is a switch.
        QCOMPARE(item->state().checkable, i + 1 < menu->childCount());
        names << item->text(QAccessible::Name);
        if (item->state().checked)
            checked << item->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{u"Logarithmic scale"_s, u"Show 0.05-0.4 nm"_s, u"Last 6 hours"_s,
                                 u"Last 24 hours"_s, u"Last 3 days"_s, u"Show SWPC flares"_s,
                                 u"Save Image\u2026"_s}));
    QCOMPARE(checked, (QStringList{u"Last 6 hours"_s, u"Show SWPC flares"_s}));
}

void TestFluxGraphWindow::menu_opens_from_mouse_and_keyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << u"mouse"_s;
    QTest::newRow("menu key") << u"keyboard"_s;
    QTest::newRow("Shift+F10") << u"shift-f10"_s;
}

void TestFluxGraphWindow::menu_opens_from_mouse_and_keyboard()
{
    QFETCH(QString, how);
    FluxGraphWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.context_menu()->isVisible());
    if (how == u"shift-f10"_s) {
        QTest::keyClick(&window, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // The platform turns a right click and the menu key into this event.
        const QPoint at(200, 100);
        QContextMenuEvent event(how == u"mouse"_s ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard, at,
                                window.mapToGlobal(at));
        QCoreApplication::sendEvent(&window, &event);
        QVERIFY(event.isAccepted());
    }
    QTRY_VERIFY(window.context_menu()->isVisible());
    window.context_menu()->hide();
}

void TestFluxGraphWindow::log_scale_paints_decades_and_letters()
{
    FluxGraphWindow window;
    // An X12 line is green, a colour no class letter has.
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"X12.3"));
    const QSize size(480, 240);
    const QImage linear = render_graph(window, size);
    window.set_scale(vantrel::GraphScale::Logarithmic);
    const QImage log = render_graph(window, size);

    const QRectF plot = vantrel::graph_plot_rect(size);
    const vantrel::GraphMapping mapping(plot, window.points(), vantrel::GraphScale::Logarithmic);
    // The dotted decade line at 1e-08, between the A and B letters' rows.
    const QColor grid(u"#1a2433"_s);
    double y = 0;
    for (const auto &line : vantrel::graph_decade_lines(mapping)) {
        if (line.label == u"1e-08"_s)
            y = line.y;
    }
    QVERIFY(y > plot.top() && y < plot.bottom());
    QVERIFY(row_has_colour(log, int(y), 150, 400, grid));
    QVERIFY(!row_has_colour(log, int(y) - 5, 150, 400, grid));
    QVERIFY(!row_has_colour(log, int(y) + 5, 150, 400, grid));

    // The class letters right of the plot, in their class colours; the linear
    // graph leaves that margin empty.
    for (const auto &band : vantrel::graph_class_bands(mapping)) {
        const QRect box = band.box.toAlignedRect().intersected(QRect(QPoint(), size));
        const QColor colour(QLatin1StringView(band.color));
        QVERIFY2(rect_has_text_colour(log, box, colour), qPrintable(band.letter));
        QVERIFY2(!rect_has_text_colour(linear, box, colour), qPrintable(band.letter));
    }
}

void TestFluxGraphWindow::flux_unit_in_the_plot_on_both_scales_data()
{
    QTest::addColumn<vantrel::GraphScale>("scale");
    QTest::addColumn<bool>("second_plot");
    QTest::newRow("linear") << vantrel::GraphScale::Linear << false;
    QTest::newRow("logarithmic") << vantrel::GraphScale::Logarithmic << false;
    QTest::newRow("linear over the second plot") << vantrel::GraphScale::Linear << true;
}

void TestFluxGraphWindow::flux_unit_in_the_plot_on_both_scales()
{
    QFETCH(vantrel::GraphScale, scale);
    QFETCH(bool, second_plot);
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.set_scale(scale);
    vantrel::KpSeries kp;
    kp.samples.push_back({FLARE_TIME, 3.0, false});
    if (second_plot)
        window.set_space_weather(nullptr, &kp, nullptr);
    const QSize size(480, 240);
    const QImage image = render_graph(window, size);

    // "W/m²" in the axis labels' colour in the X-ray plot's top left corner.
    const QRectF plot = vantrel::graph_layout(size, second_plot).flux;
    const QRect corner(QPoint(int(plot.left()) + 3, int(plot.top()) + 1), QSize(32, 12));
    QVERIFY(rect_has_text_colour(image, corner, QColor(u"#6b7a8f"_s)));
}

void TestFluxGraphWindow::log_scale_leaves_zero_flux_out()
{
    FluxGraphWindow window;
    vantrel::FluxSeries series = ramp(2e-07, 2e-07, 361);
    for (std::size_t i = 100; i < 200; ++i)
        series[i].flux = i % 2 ? 0.0 : -1e-08;
    window.update_data(series, std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.set_scale(vantrel::GraphScale::Logarithmic);
    const QImage image = render_graph(window);

    // No point sits on the bottom edge; the gap leaves the plot's middle empty
    // while the line shows left and right of it.
    const QRectF plot = vantrel::graph_plot_rect(QSize(480, 240));
    const QColor line(u"#00e5ff"_s);
    for (int y = int(plot.bottom()) - 3; y < int(plot.bottom()); ++y)
        QVERIFY(!row_has_colour(image, y, int(plot.left()) + 1, int(plot.right()), line));
    const vantrel::GraphMapping mapping(plot, window.points(), vantrel::GraphScale::Logarithmic);
    const int row = int(mapping.y_of(2e-07));
    const double gap_left = mapping.x_of(series[100].time);
    const double gap_right = mapping.x_of(series[199].time);
    QVERIFY(row_has_colour(image, row, int(plot.left()) + 2, int(gap_left) - 2, line));
    QVERIFY(!row_has_colour(image, row, int(gap_left) + 3, int(gap_right) - 3, line));
    QVERIFY(row_has_colour(image, row, int(gap_right) + 3, int(plot.right()) - 8, line));
}

void TestFluxGraphWindow::readout_follows_the_mouse()
{
    FluxGraphWindow window;
    QVERIFY(window.hasMouseTracking());
    window.resize(480, 240);
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    const QRectF plot = vantrel::graph_plot_rect(window.size());
    const vantrel::GraphMapping mapping(plot, window.points());
    const double flare_x = mapping.x_of(FLARE_TIME);

    move_mouse(window, QPointF(flare_x + 0.3, plot.bottom() - 20));
    auto readout = window.readout();
    QVERIFY(readout);
    QCOMPARE(readout->text, u"06-04 02:41 UTC · M2.5 · 2.512e-05"_s);
    QCOMPARE(readout->x, flare_x);

    // The cursor line is drawn at the sample's column, below the read-out's box.
    const QColor cursor(u"#6b7a8f"_s);
    const auto column_has_cursor = [&](const QImage &image) {
        for (int y = int(plot.top()) + 40; y < int(plot.bottom()) - 4; ++y) {
            if (image.pixelColor(int(flare_x), y) == cursor)
                return true;
        }
        return false;
    };
    QVERIFY(column_has_cursor(render_graph(window)));

    // On three days the same place reads the sample under it there, with its date.
    window.set_span_hours(72);
    readout = window.readout();
    QVERIFY(readout);
    QVERIFY2(readout->text.startsWith(u"06-0"_s), qPrintable(readout->text));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    QVERIFY(!window.readout());
    window.set_span_hours(6);
    QVERIFY(!column_has_cursor(render_graph(window)));

    // Over the margins there is nothing to read.
    move_mouse(window, QPointF(20, 100));
    QVERIFY(!window.readout());
}

void TestFluxGraphWindow::mark_keeps_a_span_holding_it_or_takes_the_shortest_data()
{
    QTest::addColumn<int>("chosen"); // the span the user had chosen
    QTest::addColumn<int>("hours_before_newest");
    QTest::addColumn<int>("span");
    QTest::addColumn<bool>("in_view");
    QTest::newRow("within six hours") << 6 << 5 << 6 << true;
    QTest::newRow("exactly six hours") << 6 << 6 << 6 << true;
    QTest::newRow("a day ago") << 6 << 20 << 24 << true;
    QTest::newRow("two days ago") << 24 << 50 << 72 << true;
    QTest::newRow("before the three days") << 6 << 100 << 72 << false;
    // A span that holds the event is the user's: it stays.
    QTest::newRow("a day's span keeps its day") << 24 << 5 << 24 << true;
    QTest::newRow("three days' span keeps them") << 72 << 20 << 72 << true;
}

void TestFluxGraphWindow::mark_keeps_a_span_holding_it_or_takes_the_shortest()
{
    QFETCH(int, chosen);
    QFETCH(int, hours_before_newest);
    QFETCH(int, span);
    QFETCH(bool, in_view);
    FluxGraphWindow window;
    const vantrel::FluxSeries series = three_days();
    window.update_data(series, std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.set_span_hours(chosen);
    const vantrel::UtcTime time = series.back().time - std::chrono::hours(hours_before_newest);
    QCOMPARE(window.mark_event(time, vantrel::FlareClass::parse(u"M2.5")), span);
    QCOMPARE(window.span_hours(), span);
    QCOMPARE(window.windowTitle(), vantrel::graph_window_title(span));
    QVERIFY(window.mark());
    QCOMPARE(window.mark()->time, time);
    QCOMPARE(window.mark_line().has_value(), in_view);
}

void TestFluxGraphWindow::mark_is_drawn_at_its_time_in_its_class_colour()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.resize(480, 240);
    window.mark_event(FLARE_TIME, vantrel::FlareClass::parse(u"M2.5"));
    const std::optional<vantrel::MarkerLine> line = window.mark_line();
    QVERIFY(line);
    QCOMPARE(line->label, u"M2.5"_s);
    // On the six-hour span the mark sits where its minute maps to.
    const vantrel::GraphMapping mapping(vantrel::graph_plot_rect(window.size()), window.points());
    QCOMPARE(line->x, mapping.x_of(FLARE_TIME));

    const QImage image = render_graph(window);
    const QRectF plot = vantrel::graph_plot_rect(window.size());
    const QColor orange(u"#ff9800"_s);
    // Down the plot's height, well away from the flux line's spike.
    QCOMPARE(pixel(image, line->x, plot.top() + plot.height() * 0.5), orange);
    QCOMPARE(pixel(image, line->x, plot.bottom() - 20), orange);
    // The class text above the plot's middle, in the same colour (its
    // smoothed edges aside): some of its pixels are the colour itself.
    bool label_drawn = false;
    for (int y = int(line->label_at.y()) - 9; y <= int(line->label_at.y()); ++y)
        label_drawn = label_drawn || row_has_colour(image, y, int(line->label_at.x()), int(line->label_at.x()) + 30, orange);
    QVERIFY(label_drawn);

    // On the log scale the X50 line runs 7.5 px below the plot's top, through
    // where the label sits: the label stays clear of it.
    window.set_scale(vantrel::GraphScale::Logarithmic);
    const QImage log_image = render_graph(window);
    const vantrel::GraphMapping log_mapping(plot, window.points(), vantrel::GraphScale::Logarithmic);
    const int x50_row = int(log_mapping.y_of(5e-03));
    const std::optional<vantrel::MarkerLine> log_line = window.mark_line();
    QVERIFY(log_line);
    QVERIFY(x50_row < log_line->label_at.y() && x50_row > log_line->label_at.y() - 9);
    const QColor magenta(u"#ff00ff"_s);
    QVERIFY(row_has_colour(log_image, x50_row, int(plot.left()), int(log_line->x) - 4, magenta));
    QVERIFY(!row_has_colour(log_image, x50_row, int(log_line->label_at.x()), int(log_line->label_at.x()) + 24,
                            magenta));
}

void TestFluxGraphWindow::mark_stays_until_the_next_jump_or_close()
{
    FluxGraphWindow window;
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.show();
    window.mark_event(FLARE_TIME, vantrel::FlareClass::parse(u"M2.5"));
    // New data, a new span chosen by the user: the mark stays.
    window.update_data(three_days(), std::nullopt, vantrel::FlareClass::parse(u"B2.1"));
    window.set_span_hours(24);
    QVERIFY(window.mark());
    QCOMPARE(window.mark()->flare_class.text(), u"M2.5"_s);
    // The next jump replaces it.
    window.mark_event(FLARE_TIME - std::chrono::hours(30), vantrel::FlareClass::parse(u"X1.0"));
    QCOMPARE(window.mark()->flare_class.text(), u"X1.0"_s);
    QCOMPARE(window.span_hours(), 72);
    // Closing the window takes it away.
    QVERIFY(!window.close());
    QVERIFY(!window.mark());
    window.show();
    QVERIFY(!window.mark_line());
}

void TestFluxGraphWindow::log_scale_x5_label_is_not_struck_through()
{
    // At the start size X10's dashed line runs 7.5 px above X5's, through
    // the X5 label that sits on X5's line; the label stays readable.
    FluxGraphWindow window;
    window.update_data(ramp(1e-07, 2e-07), std::nullopt, vantrel::FlareClass::parse(u"B1.0"));
    window.set_scale(vantrel::GraphScale::Logarithmic);
    const QImage image = render_graph(window);
    const vantrel::GraphMapping mapping(vantrel::graph_plot_rect(window.size()), window.points(),
                                        vantrel::GraphScale::Logarithmic);
    const auto lines = vantrel::graph_threshold_lines(mapping);
    const auto find = [&](const QString &label) {
        return *std::find_if(lines.begin(), lines.end(), [&](const auto &line) { return line.label == label; });
    };
    const vantrel::ThresholdLine x5 = find(u"X5"_s);
    const vantrel::ThresholdLine x10 = find(u"X10"_s);
    const int row = int(x10.y);
    QVERIFY2(row < x5.label_at.y() && row > x5.label_at.y() - 9, "X10's line no longer crosses the X5 label");
    const QColor green(u"#66FF33"_s);
    const auto count = [&](int from_x, int to_x) {
        int found = 0;
        for (int x = from_x; x < to_x; ++x)
            found += image.pixelColor(x, row) == green ? 1 : 0;
        return found;
    };
    // Left of the labels the line is dashed four on, two off; across the
    // label only the glyphs' own strokes may show in its colour.
    const int label_x = int(x5.label_at.x());
    const int on_the_line = count(label_x - 72, label_x - 60);
    const int on_the_label = count(label_x, label_x + 12);
    QVERIFY2(on_the_line >= 7, qPrintable(QString::number(on_the_line)));
    QVERIFY2(on_the_label <= 3, qPrintable(QString::number(on_the_label)));
}

void TestFluxGraphWindow::save_image_writes_the_graph_as_shown_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("answer"); // the file name given, in the test's folder; empty cancels
    QTest::addColumn<bool>("written");
    QTest::newRow("first size") << QSize(480, 240) << u"graph.png"_s << true;
    QTest::newRow("1080p") << QSize(1920, 1080) << u"large.png"_s << true;
    QTest::newRow("cancelled") << QSize(480, 240) << QString() << false;
    QTest::newRow("folder missing") << QSize(480, 240) << u"missing/graph.png"_s << false;
}

void TestFluxGraphWindow::save_image_writes_the_graph_as_shown()
{
    QFETCH(QSize, size);
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = answer.isEmpty() ? QString() : folder.filePath(answer);
    QStringList asked;
    QStringList warnings;
    vantrel::ModalDialogs dialogs;
    dialogs.save_file_name = [&](QWidget *, const QString &caption, const QString &proposed,
                                 const QString &filter) {
        asked << caption << proposed << filter;
        return path;
    };
    dialogs.information = [](QWidget *, const QString &, const QString &) {};
    dialogs.warning = [&](QWidget *, const QString &title, const QString &) { warnings << title; };

    FluxGraphWindow window;
    window.set_dialogs(dialogs);
    vantrel::FluxSeries series = three_days();
    series.back().satellite.number = 15;
    window.update_data(series, std::nullopt, vantrel::FlareClass::parse(u"B2.0"));
    window.resize(size);
    QAction *save = menu_action(window, u"Save Image\u2026"_s);
    QVERIFY(save);
    save->trigger();

    // Offered under the newest sample's UTC time and satellite, in the pictures or home folder.
    QCOMPARE(asked.size(), 3);
    const QFileInfo proposed(asked[1]);
    QCOMPARE(proposed.fileName(), u"vantrel-goes15-2012-06-04-0600UTC.png"_s);
    QVERIFY2(proposed.absolutePath() == QDir::homePath() ||
                 proposed.absolutePath() ==
                     QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
             qPrintable(asked[1]));
    QVERIFY(asked[2].contains(u"*.png"_s));

    QCOMPARE(QFileInfo::exists(path), written);
    QCOMPARE(warnings.size(), int(!written && !answer.isEmpty()));
    if (!written)
        return;
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // The graph as painted on screen, pixel for pixel.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), render_graph(window, size));
}

QTEST_MAIN(TestFluxGraphWindow)
#include "tst_fluxgraphwindow.moc"

#include "ui/graph/graphmarks.h"

#include "core/display/classcolours.h"
#include "core/flare/flareclass.h"
#include "core/radio/radioblackout.h"
#include "core/text/numbertext.h"
#include "core/tuning.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

struct ThresholdRow
{
    ClassLevel level;
    const char16_t *label;
};

// Where each class begins, in drawing order.
constexpr std::array<ThresholdRow, 6> THRESHOLDS = {{
    {ClassLevel::c, u"C"},
    {ClassLevel::m, u"M"},
    {ClassLevel::x, u"X"},
    {ClassLevel::x5, u"X5"},
    {ClassLevel::x10, u"X10"},
    {ClassLevel::x50, u"X50"},
}};

struct BandRow
{
    const char16_t *letter;
    int decade; // exponent of the band's lower end
    ClassLevel level;
};

// The class letters beside the log scale; A and B take the colour of the
// flux line below C.
constexpr std::array<BandRow, 5> BANDS = {{
    {u"A", -8, ClassLevel::below_c},
    {u"B", -7, ClassLevel::below_c},
    {u"C", -6, ClassLevel::c},
    {u"M", -5, ClassLevel::m},
    {u"X", -4, ClassLevel::x},
}};

// Threshold labels start this far left of the plot's right edge, just above
// their line; on the log scale crowded ones step left by one more label.
constexpr double THRESHOLD_LABEL_INSET = 18;
constexpr double THRESHOLD_LABEL_RISE = 3;
constexpr double THRESHOLD_LABEL_HEIGHT = 11;
constexpr double THRESHOLD_LABEL_STEP = 24;

// The letters sit in the right margin, clear of the end dot on the plot's edge.
constexpr double BAND_LETTER_GAP = 6;
constexpr double BAND_LETTER_WIDTH = GRAPH_MARGIN_RIGHT - BAND_LETTER_GAP;
constexpr double BAND_LETTER_HEIGHT = 16;

// The radio-blackout marks, just inside the plot's left edge; crowded ones
// step right by one mark.
constexpr double RADIO_MARK_WIDTH = 18;
constexpr double RADIO_MARK_HEIGHT = 12;
constexpr double RADIO_MARK_INSET = 3;
constexpr double RADIO_MARK_STEP = 22;

} // namespace

std::vector<ClassBand> graph_class_bands(const GraphMapping &mapping)
{
    std::vector<ClassBand> bands;
    if (mapping.scale() != GraphScale::Logarithmic)
        return bands;
    const double left = mapping.plot().right() + BAND_LETTER_GAP;
    for (const BandRow &row : BANDS) {
        // The band's middle on a log axis: half a decade above its lower end.
        const double y = mapping.y_of(std::pow(10.0, row.decade + 0.5));
        bands.push_back({QString::fromUtf16(row.letter), plot_class_colour(row.level),
                         QRectF(left, y - BAND_LETTER_HEIGHT / 2, BAND_LETTER_WIDTH, BAND_LETTER_HEIGHT)});
    }
    return bands;
}

std::vector<RadioMark> graph_radio_marks(const GraphMapping &mapping)
{
    std::vector<RadioMark> marks;
    if (mapping.scale() != GraphScale::Logarithmic)
        return marks;
    const QRectF &plot = mapping.plot();
    for (const RadioBlackoutLevel &level : RADIO_BLACKOUT_LEVELS) {
        const double y = mapping.y_of(level.flux);
        if (!(y >= plot.top() && y <= plot.bottom()))
            continue;
        // Under the level's flux, at the plot's left edge: the right edge
        // holds the threshold labels and the newest data.
        QRectF box(plot.left() + RADIO_MARK_INSET, y + 1, RADIO_MARK_WIDTH, RADIO_MARK_HEIGHT);
        // R2 and R3 (and R4 and R5) lie a third of a decade apart: on a short
        // axis a mark that would overlap the one below it steps right.
        if (!marks.empty() && box.bottom() > marks.back().box.top())
            box.moveLeft(marks.back().box.left() + RADIO_MARK_STEP);
        marks.push_back({u"R"_s + fixed_text(level.level, 0), radio_level_colour(level.level), box});
    }
    return marks;
}

std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping)
{
    std::vector<ThresholdLine> lines;
    const FluxRange &range = mapping.range();
    const double inset_x = mapping.plot().right() - THRESHOLD_LABEL_INSET;
    for (const ThresholdRow &row : THRESHOLDS) {
        const double flux = level_flux(row.level);
        if (!(range.low < flux && flux < range.high))
            continue;
        const double y = mapping.y_of(flux);
        QPointF label_at(inset_x, y - THRESHOLD_LABEL_RISE);
        if (mapping.scale() == GraphScale::Logarithmic && !lines.empty()) {
            const QPointF &below = lines.back().label_at;
            if (below.x() == inset_x && below.y() - label_at.y() < THRESHOLD_LABEL_HEIGHT)
                label_at.rx() -= THRESHOLD_LABEL_STEP;
        }
        lines.push_back({flux, plot_class_colour(row.level), QString::fromUtf16(row.label), y, label_at});
    }
    return lines;
}

} // namespace vantrel

#include "ui/graph/graphstrokes.h"

#include "core/display/classcolours.h"
#include "core/flare/flareclass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vantrel {

namespace {

// Builds the flux line's strokes point by point: runs broken where the axis
// cannot show a flux, crowded pixel columns thinned, long runs cut into pieces.
class LineBuilder final
{
public:
    LineBuilder(const GraphMapping &mapping, std::span<const GraphPoint> points)
        : m_mapping(mapping)
        , m_points(points)
        , m_crowded(double(points.size()) > GRAPH_CROWDED_POINTS_PER_COLUMN * mapping.plot().width())
    {
    }

    std::vector<QPolygonF> build()
    {
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            if (!m_mapping.shows(m_points[i].flux)) {
                end_run();
                continue;
            }
            const double column = std::floor(m_mapping.x_of(m_points[i].time));
            if (!m_column.empty() && column != m_column_index)
                flush_column(false);
            m_column_index = column;
            m_column.push_back(i);
        }
        end_run();
        return std::move(m_strokes);
    }

private:
    void append(std::size_t index)
    {
        m_run.append(m_mapping.map(m_points[index].time, m_points[index].flux));
    }

    // Only the kept points are mapped: on the log scale each one costs a logarithm.
    void flush_column(bool run_ends)
    {
        if (!m_crowded || m_column.size() <= std::size_t(GRAPH_COLUMN_KEEP)) {
            for (const std::size_t index : m_column)
                append(index);
        } else {
            // The axis grows with the flux on both scales, so the lowest and
            // highest flux are the column's lowest and highest point.
            const auto [low, high] = std::minmax_element(
                m_column.begin(), m_column.end(),
                [this](std::size_t a, std::size_t b) { return m_points[a].flux < m_points[b].flux; });
            std::array<std::size_t, 4> kept{*low, *high, *low, *high};
            // The run still starts at its first sample and ends at its last.
            if (m_run.isEmpty())
                kept[2] = m_column.front();
            if (run_ends)
                kept[3] = m_column.back();
            std::sort(kept.begin(), kept.end());
            const auto last = std::unique(kept.begin(), kept.end());
            for (auto it = kept.begin(); it != last; ++it)
                append(*it);
        }
        m_column.clear();
    }

    void end_run()
    {
        flush_column(true);
        if (m_run.size() <= GRAPH_WHOLE_STROKE_POINTS) {
            if (!m_run.isEmpty())
                m_strokes.push_back(m_run);
        } else {
            // Pieces share their joining point, so the line stays unbroken.
            for (qsizetype first = 0; first + 1 < m_run.size(); first += GRAPH_STROKE_POINTS)
                m_strokes.push_back(m_run.mid(first, GRAPH_STROKE_POINTS + 1));
        }
        m_run.clear();
    }

    const GraphMapping &m_mapping;
    std::span<const GraphPoint> m_points;
    bool m_crowded;
    std::vector<std::size_t> m_column; // indices of the current pixel column's points
    double m_column_index = 0.0;
    QPolygonF m_run;
    std::vector<QPolygonF> m_strokes;
};

} // namespace

std::vector<QPolygonF> graph_line_strokes(const GraphMapping &mapping, std::span<const GraphPoint> points)
{
    return LineBuilder(mapping, points).build();
}

const char *flux_line_color(const FlareClass &flare_class)
{
    return plot_class_colour(flare_class.level());
}

} // namespace vantrel

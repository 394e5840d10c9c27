#pragma once

#include "ui/graph/graphmapping.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

// The marks the flux graph sets on its scale: the class thresholds, the
// class letters beside the log axis and the radio-blackout levels.

namespace vantrel {

struct ThresholdLine
{
    double flux = 0.0;
    const char *color = nullptr;
    QString label; // "C", "M", "X", "X5", "X10", "X50"
    double y = 0.0;
    QPointF label_at; // start of the label's baseline, inside the plot near its right edge
};

// The class thresholds strictly inside the flux range, in class order. On the
// log scale, where X5 and X10 lie a third of a decade apart, a label that
// would overlap the one below it moves one label further left.
std::vector<ThresholdLine> graph_threshold_lines(const GraphMapping &mapping);

struct ClassBand
{
    QString letter; // "A", "B", "C", "M", "X"
    const char *color = nullptr;
    QRectF box;     // right of the plot, centred on the band's middle
};

// The class letters beside the log scale, A (1e-08..1e-07) up to X
// (1e-04..1e-03); none on the linear scale.
std::vector<ClassBand> graph_class_bands(const GraphMapping &mapping);

struct RadioMark
{
    QString label; // "R1" to "R5"
    const char *color = nullptr;
    QRectF box;    // inside the plot's left edge, just under the level's flux
};

// The radio-blackout levels on the log scale, each at the flux where it
// begins (R1 at M1 up to R5 at X20), beside the decade labels; a mark that
// would overlap the one below it steps right. Those outside the axis, and
// all on the linear scale, are left out.
std::vector<RadioMark> graph_radio_marks(const GraphMapping &mapping);

} // namespace vantrel

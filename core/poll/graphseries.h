#pragma once

#include "core/flare/fluxreading.h"

#include <map>
#include <memory>

// What the graph draws: every satellite's samples the poll cycle read. After
// a fail-over and back, the minutes the other satellite saw while this one
// could not (an eclipse) stay drawn in its place instead of a gap.

namespace vantrel {

class GraphSeries final
{
    Q_DISABLE_COPY_MOVE(GraphSeries)

public:
    GraphSeries() = default;

    // The series to draw for a successful fetch: its own, with the usable
    // samples earlier fetches of other satellites read at the minutes where
    // it has no usable flux or no sample. Samples older than the fetch's
    // first are let go. Shared with the fetch while nothing is added.
    std::shared_ptr<const FluxSeries> take(const std::shared_ptr<const FluxFetch> &fetch);

private:
    void keep_others(const FluxFetch &previous, const QString &satellite);

    std::shared_ptr<const FluxFetch> m_previous;
    std::map<UtcTime, FluxSample> m_others; // usable samples of other satellites, by time
};

} // namespace vantrel

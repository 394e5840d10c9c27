#pragma once

#include <QByteArray>

#include <cstdint>

// A second satellite and an eclipse made from one recording (the feed's JSON
// layout), so that fail-over can be rehearsed and tested on a real day: the
// secondary sees the same Sun a few per cent differently, and a satellite in
// eclipse sends zeros.

namespace vantrel::feedsim {

// How the secondary of a recording differs from its primary.
struct SecondaryLook
{
    int satellite = 14;
    // The two instruments' calibrations differ by a few per cent.
    double gain = 1.04;
};

// The recording as the secondary satellite saw it; empty when `recording` is not a JSON array.
QByteArray secondary_recording(const QByteArray &recording, SecondaryLook look = {});

// The recording with both bands' fluxes at `flux` (0 unless given) from minute `first` to `last`
// (minutes since the epoch, both included), as the feed carries an eclipse;
// empty when `recording` is not a JSON array.
QByteArray eclipsed_recording(const QByteArray &recording, std::int64_t first, std::int64_t last,
                              double flux = 0.0);

} // namespace vantrel::feedsim

#pragma once

#include "core/flare/fluxreading.h"
#include "core/text/timetag.h"

#include <optional>
#include <string_view>

// The one check of what the X-ray feed says before the program believes it.
// Every sample of the series passes here: a flux the instrument can have
// measured, a time tag read whole and not ahead of the clock, a satellite
// GOES can be, and a minute given once. The texts a sample carries on (its
// time tag, its satellite) are made from the checked values, never copied
// from the body.

namespace vantrel {

// The time point of a time tag, or none when the tag is longer than a time
// tag, is not read whole, or lies more than MAX_FEED_LEAD ahead of `now`.
std::optional<UtcTime> checked_time(std::string_view time_tag, UtcTime now);

// A whole number from 1 to MAX_SATELLITE_NUMBER: a satellite GOES can be.
bool is_satellite_number(double number);

// What a feed object held, as read from the body.
struct SampleFields
{
    UtcTime time; // from checked_time
    double flux = 0.0;
    std::optional<double> satellite; // the number sent, if one was
    bool satellite_not_a_number = false; // sent, but as text or anything else
};

// The sample the fields make, or none when they are not one: a flux that is
// not finite or above MAX_FEED_FLUX (zero and values at the floor stay: the
// satellite not seeing), a satellite that is not a whole number from 1 to
// MAX_SATELLITE_NUMBER (absent is allowed).
std::optional<FluxSample> checked_sample(const SampleFields &fields);

// One minute is never two readings: in a series sorted by time, samples
// sharing a time point with different fluxes are all taken out (that minute
// is a gap), and repeats of one flux are kept once.
void drop_doubled_minutes(FluxSeries &series);

} // namespace vantrel

#!/usr/bin/env python3
"""Writes the synthetic X-class fire drill: resources/replays/x-class-drill.json,
and SWPC's flare list for it: resources/replays/x-class-drill-flares.json.

The recording is laid out like the SWPC three-day X-ray feed (both bands, one
sample a minute, GOES-16) and follows a documented flare profile that takes
every alert path of the monitor:

  00:00-00:59  quiet background near B3
  01:00-01:01  an impulsive precursor: two minutes climbing to C7.0, then
               back to B6.0, so the rise starts in class C by the rise rate
               and ends, with no row, four minutes after its top. Two
               minutes, so a poll sees the jump even when it misses a minute.
  01:03-01:05  background again
  01:06-01:14  the main flare: a fast rise from B4 to X2.3, its climb from
               01:05 found at 01:08 (C, M and X sounds, the X-class window
               from about 01:12)
  01:14        the top, then an exponential decay with a 3-minute time
               constant (the peak and decay rows; the X-class window hides at M)
  about 01:32  the flux is back below C and flat: the phase returns to quiet
  01:35        end of the recording

The flare list holds the main flare as SWPC's definition finds it in the
recording: begin 01:05 (the first of four strictly rising minutes above B1,
the last over 1.4 times the first; the two-minute precursor is too short to
be a flare), peak X2.3 at 01:14, end 01:17 (the first minute halfway back
from the peak to the flux at the begin).

scripts/run --drill replays it from 00:59 at seven minutes of data a minute:
the flare plays in about five minutes, and each 10 s poll sees the next
minute, now and then skipping one (which the two-minute precursor allows for).

Run it from anywhere: python3 tools/make_drill.py
"""

import json
import math
import os

DAY = "2026-01-01"
SATELLITE = 16
END_MINUTE = 60 + 35
BACKGROUND = 3.0e-07
FLARE_START = 66   # 01:06
PEAK_MINUTE = 74   # 01:14
PEAK_FLUX = 2.3e-04
DECAY_TIME_CONSTANT = 3.0  # minutes


def background(minute):
    # A small deterministic ripple keeps the quiet line alive without rates
    # anywhere near the rise threshold.
    return BACKGROUND * (1.0 + 0.03 * math.sin(minute / 7.0))


def long_band_flux(minute):
    if minute == 60:
        return 3.5e-06
    if minute == 61:
        return 7.0e-06
    if minute == 62:
        return 6.0e-07
    if minute < FLARE_START:
        return background(minute)
    start = 4.0e-07
    if minute <= PEAK_MINUTE:
        steps = PEAK_MINUTE - FLARE_START
        return start * (PEAK_FLUX / start) ** ((minute - FLARE_START) / steps)
    after_peak = minute - PEAK_MINUTE
    floor = 4.0e-07
    return floor + (PEAK_FLUX - floor) * math.exp(-after_peak / DECAY_TIME_CONSTANT)


def time_tag(minute):
    return "%sT%02d:%02d:00Z" % (DAY, minute // 60, minute % 60)


def class_text(flux):
    # "X2.3": the letter of the band and the flux in its units, one decimal.
    for letter, low in (("X", 1e-04), ("M", 1e-05), ("C", 1e-06), ("B", 1e-07)):
        if flux >= low:
            return "%s%.1f" % (letter, flux / low)
    return "A%.1f" % (flux / 1e-08)


def flare_begins(minute):
    """SWPC's begin: the first of four one-minute values above B1, strictly
    rising, the last more than 1.4 times the first."""
    values = [long_band_flux(m) for m in range(minute, minute + 4)]
    return (all(v > 1e-07 for v in values) and all(a < b for a, b in zip(values, values[1:]))
            and values[-1] > 1.4 * values[0])


def flare_list():
    """SWPC's list of the drill's one flare, in the layout of its 7-day list."""
    begin = next(m for m in range(END_MINUTE - 3) if flare_begins(m))
    assert begin > 62, "the precursor would be a flare"
    peak = max(range(begin, END_MINUTE + 1), key=long_band_flux)
    # The end: the first minute halfway back from the peak to the flux at the begin.
    halfway = (long_band_flux(peak) + long_band_flux(begin)) / 2.0
    end = next(m for m in range(peak + 1, END_MINUTE + 1) if long_band_flux(m) <= halfway)
    integrated = sum(long_band_flux(m) * 60.0 for m in range(begin, end + 1))
    return [{
        "time_tag": time_tag(begin),
        "begin_time": time_tag(begin),
        "begin_class": class_text(long_band_flux(begin)),
        "max_time": time_tag(peak),
        "max_class": class_text(long_band_flux(peak)),
        "max_xrlong": float("%.3e" % long_band_flux(peak)),
        "max_ratio_time": time_tag(peak),
        "max_ratio": 0.08,
        "current_int_xrlong": round(integrated, 4),
        "end_time": time_tag(end),
        "end_class": class_text(long_band_flux(end)),
        "satellite": SATELLITE,
    }]


def record(minute, energy, flux):
    tag = time_tag(minute)
    return {
        "time_tag": tag,
        "satellite": SATELLITE,
        "flux": flux,
        "observed_flux": flux,
        "electron_correction": 0.0,
        "electron_contaminaton": False,
        "energy": energy,
    }


def main():
    records = []
    for minute in range(END_MINUTE + 1):
        flux = long_band_flux(minute)
        records.append(record(minute, "0.05-0.4nm", flux * 0.08))
        records.append(record(minute, "0.1-0.8nm", flux))
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "resources", "replays", "x-class-drill.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(records, out)
    print("wrote", path, len(records), "records")
    flares = flare_list()
    path = os.path.join(root, "resources", "replays", "x-class-drill-flares.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(flares, out)
    print("wrote", path, len(flares), "flare")


if __name__ == "__main__":
    main()

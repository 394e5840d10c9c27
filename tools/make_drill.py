#!/usr/bin/env python3
"""Writes the synthetic X-class fire drill: resources/replays/x-class-drill.json.

The recording is laid out like the SWPC three-day X-ray feed (both bands, one
sample a minute, GOES-16) and follows a documented flare profile that takes
every alert path of the monitor:

  00:00-00:59  quiet background near B3
  01:00-01:01  an impulsive precursor: two minutes climbing to C7.0, then
               back to B6.0, so the rise starts in class C and the drop
               leaves the phase rising at class B (a rise-onset row). Two
               minutes, so a poll sees the jump even when it misses a minute.
  01:03-01:05  background again
  01:06-01:14  the main flare: a fast rise from B4 to X2.3 (C, M and X sounds,
               the X-class window from about 01:12)
  01:14        the top, then an exponential decay with a 3-minute time
               constant (the peak and decay rows; the X-class window hides at M)
  about 01:32  the flux is back below C and flat: the phase returns to quiet
  01:35        end of the recording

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


def record(minute, energy, flux):
    tag = "%sT%02d:%02d:00Z" % (DAY, minute // 60, minute % 60)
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


if __name__ == "__main__":
    main()

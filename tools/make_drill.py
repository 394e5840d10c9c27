#!/usr/bin/env python3
"""Writes the synthetic X-class fire drill: resources/replays/x-class-drill.json.

The recording is laid out like the SWPC three-day X-ray feed (both bands, one
sample a minute, GOES-16) and follows a documented flare profile that takes
every alert path of the monitor:

  00:00-00:59  quiet background near B3
  01:00        an impulsive precursor: one minute at C3.5, then back to B6.0,
               so the rise starts in class C and the drop leaves the phase
               rising at class B (a rise-onset row)
  01:02-01:09  background again
  01:10-01:22  the main flare: a fast rise from B4 to X2.3 (C, M and X sounds,
               the X-class window from about 01:20)
  01:22        peak (the peak row), then an exponential decay with an 8-minute
               time constant (the decay row; the X-class window hides at M)
  about 02:05  the flux is back below C and flat: the phase returns to quiet
  02:15        end of the recording

Run it from anywhere: python3 tools/make_drill.py
"""

import json
import math
import os

DAY = "2026-01-01"
SATELLITE = 16
END_MINUTE = 2 * 60 + 15
BACKGROUND = 3.0e-07
FLARE_START = 70   # 01:10
PEAK_MINUTE = 82   # 01:22
PEAK_FLUX = 2.3e-04
DECAY_TIME_CONSTANT = 8.0  # minutes


def background(minute):
    # A small deterministic ripple keeps the quiet line alive without rates
    # anywhere near the rise threshold.
    return BACKGROUND * (1.0 + 0.03 * math.sin(minute / 7.0))


def long_band_flux(minute):
    if minute == 60:
        return 3.5e-06
    if minute == 61:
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

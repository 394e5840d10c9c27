#!/usr/bin/env python3
"""Writes the synthetic X-class fire drill: resources/replays/x-class-drill.json,
SWPC's flare list for it: resources/replays/x-class-drill-flares.json, and the
space weather that follows it, compressed into the drill's minutes:

  x-class-drill-protons.json   the integral proton flux, 5-minute samples in
                               SWPC's layout: quiet near 0.3 pfu, then from
                               01:20 a proton event, S1 at 01:25, S2 from 01:30
  x-class-drill-kp-1m.json     SWPC's 1-minute Kp estimate: near 2 until 01:10,
                               then a storm, G1 at 01:17, G3 (Kp 6.67) at 01:23
  x-class-drill-kp.json        the 3-hour Kp up to the drill's day (objects)
  x-class-drill-scales.json    noaa-scales.json as SWPC would have issued it,
                               an array of files, each current from its "now"
                               time: the R, S and G of the drill's own data
                               and an outlook that expects the storm
  x-class-drill-alerts.json    SWPC's alerts of the day: the G3 watch, the
                               X-ray alert, the proton warning and alert and
                               the K-index alert, in SWPC's message layout

(In nature protons arrive tens of minutes to hours after such a flare and a
storm a day or more later; the drill plays everything within five minutes.)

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


KP_START = 70  # 01:10


# The event's >=10 MeV samples, pfu: S1 at 01:25, S2 from 01:30.
PROTON_EVENT = {80: 3.2, 85: 31.0, 90: 152.0, 95: 236.0}


def proton_flux(minute):
    """>=10 MeV, pfu: a flat background near 0.3 pfu, then the event."""
    if minute in PROTON_EVENT:
        return PROTON_EVENT[minute]
    return 0.3 * (1.0 + 0.05 * math.sin(minute / 11.0))


def proton_records():
    energies = ((">=1 MeV", 15.0), (">=10 MeV", 1.0), (">=100 MeV", 0.02))
    records = []
    for minute in range(0, END_MINUTE + 1, 5):
        flux = proton_flux(minute)
        for energy, scale in energies:
            records.append({"time_tag": time_tag(minute), "satellite": SATELLITE,
                            "flux": float("%.6g" % (flux * scale)), "energy": energy})
    return records


def kp_estimate(minute):
    """The 1-minute estimate, in thirds: 2o and 2+ until 01:10, then one
    third a minute: G1 (4.67) at 01:17, G3 (6.67) at 01:23, 7.00 from 01:24."""
    if minute < KP_START:
        thirds = 7 if minute % 30 < 15 else 6
    else:
        thirds = min(21, 7 + minute - KP_START)
    return round(thirds / 3.0, 2)


def kp_label(kp):
    thirds = round(kp * 3)
    whole, rest = (thirds + 1) // 3, (thirds + 1) % 3
    return "%d%s" % (whole, "MZP"[rest])


def kp_minute_records():
    return [{"time_tag": time_tag(minute)[:-1], "kp_index": int(round(kp_estimate(minute))),
             "estimated_kp": kp_estimate(minute), "kp": kp_label(kp_estimate(minute))}
            for minute in range(END_MINUTE + 1)]


def kp_records():
    values = (1.33, 2.00, 1.67, 2.33, 3.00, 2.67, 2.00, 1.67, 2.33)
    records = []
    for index, kp in enumerate(values):
        hour = 3 * (index - len(values) + 1)
        day = "2025-12-31" if hour < 0 else DAY
        records.append({"time_tag": "%sT%02d:00:00" % (day, hour % 24), "Kp": kp,
                        "a_running": int(kp * 4), "station_count": 8})
    return records


def level(value, thresholds):
    return sum(1 for threshold in thresholds if value >= threshold)


def scale_levels(minute):
    """The NOAA scales now, from the drill's own data: R from the X-ray flux,
    S from the latest 5-minute proton sample, G from the 1-minute Kp."""
    r = level(long_band_flux(minute), (1e-05, 5e-05, 1e-04, 1e-03, 2e-03))
    s = level(proton_flux(minute - minute % 5), (10, 100, 1e3, 1e4, 1e5))
    g = level(kp_estimate(minute) + 0.001, (4.67, 5.67, 6.67, 7.67, 8.67))
    return r, s, g


def scales():
    """noaa-scales.json as SWPC would have issued it during the drill: one
    file from 00:59 and a new one at each minute a scale changes, each with
    the last 24 hours' maximum so far and an outlook that expects the storm."""
    def day(date, clock, r, s, g, minor=None, major=None, prob=None):
        level = lambda value: None if value is None else str(value)
        return {"DateStamp": date, "TimeStamp": clock,
                "R": {"Scale": level(r), "Text": None, "MinorProb": level(minor), "MajorProb": level(major)},
                "S": {"Scale": level(s), "Text": None, "Prob": level(prob)},
                "G": {"Scale": level(g), "Text": None}}
    outlook = {"1": day(DAY, "00:00:00", None, None, 3, 65, 30, 40),
               "2": day("2026-01-02", "00:00:00", None, None, 2, 50, 15, 25),
               "3": day("2026-01-03", "00:00:00", None, None, 1, 40, 10, 10)}
    highest = (1, 0, 0)  # yesterday's R1
    files, now = [], None
    for minute in range(59, END_MINUTE + 1):
        levels = scale_levels(minute)
        highest = tuple(max(a, b) for a, b in zip(highest, levels))
        if levels == now:
            continue
        now = levels
        clock = "%02d:%02d:00" % (minute // 60, minute % 60)
        files.append(dict(outlook, **{"0": day(DAY, clock, *levels), "-1": day(DAY, clock, *highest)}))
    return files


def swpc_message(code, serial, minute, lines):
    day = "2026 Jan 01" if minute >= 0 else "2025 Dec 31"
    minute %= 24 * 60
    issued = "%s %02d%02d UTC" % (day, minute // 60, minute % 60)
    head = "Space Weather Message Code: %s\r\nSerial Number: %d\r\nIssue Time: %s\r\n\r\n" % (code, serial, issued)
    return head + "\r\n".join(lines)


def alerts():
    """Newest first, as SWPC serves them."""
    def alert(product, code, serial, minute, lines):
        message = swpc_message(code, serial, minute, lines)
        day = DAY if minute >= 0 else "2025-12-31"
        minute %= 24 * 60
        return {"product_id": product,
                "issue_datetime": "%s %02d:%02d:00.000" % (day, minute // 60, minute % 60),
                "message": message}
    return [
        alert("K07A", "ALTK07", 1201, 85, ["ALERT: Geomagnetic K-index of 7", "Threshold Reached: 2026 Jan 01 0125 UTC",
                                           "Synoptic Period: 0000-0300", "Active Warning: Yes",
                                           "NOAA Scale: G3 - Strong"]),
        alert("PX1A", "ALTPX1", 402, 85, ["ALERT: Proton Event 10MeV Integral Flux exceeded 10pfu",
                                          "Begin Time: 2026 Jan 01 0125 UTC", "NOAA Scale: S1 - Minor"]),
        alert("PX1W", "WARPX1", 311, 76, ["WARNING: Proton 10MeV Integral Flux above 10pfu expected",
                                          "Valid From: 2026 Jan 01 0116 UTC", "Valid To: 2026 Jan 01 0600 UTC",
                                          "Warning Condition: Onset"]),
        alert("XM5A", "ALTXMF", 1050, 72, ["ALERT: X-Ray Flux exceeded M5", "Threshold Reached: 2026 Jan 01 0112 UTC",
                                           "NOAA Scale: R2 - Moderate"]),
        alert("A50F", "WATA50", 977, -180, ["WATCH: Geomagnetic Storm Category G3 Predicted", "",
                                            "Highest Storm Level Predicted by Day:",
                                            "Jan 01:  G3 (Strong)   Jan 02:  G2 (Moderate)   Jan 03:  G1 (Minor)"]),
    ]


def write_json(root, name, value):
    path = os.path.join(root, "resources", "replays", name)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out)
    print("wrote", path)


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
    write_json(root, "x-class-drill-protons.json", proton_records())
    write_json(root, "x-class-drill-kp-1m.json", kp_minute_records())
    write_json(root, "x-class-drill-kp.json", kp_records())
    write_json(root, "x-class-drill-scales.json", scales())
    write_json(root, "x-class-drill-alerts.json", alerts())


if __name__ == "__main__":
    main()

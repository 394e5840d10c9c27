#!/usr/bin/env python3
"""Turns GSHHG's binned shorelines into the Radio Map's coastline resource.

Reads GMT's binned netCDF file of the low resolution (Debian's gmt-gshhg-low,
/usr/share/gmt-gshhg/binned_GSHHS_l.nc) through `ncdump` (Debian's
netcdf-bin), keeps the shorelines of land and lakes, simplifies each piece
with Douglas-Peucker to TOLERANCE degrees and writes them as
the coastline resource. Standard library only; the output is the same on
every run. The build runs it (CMakeLists.txt); by hand:

    apt-get install gmt-gshhg-low netcdf-bin
    python3 tools/make_coastline.py --out FILE [--source FILE] [--tolerance DEG]

The file (all little-endian):
    8 bytes  "VCOAST1\\n"
    uint32   number of polylines
    per polyline: uint16 number of points, then per point int16 longitude
             and int16 latitude in hundredths of a degree (-18000..18000,
             -9000..9000).

GSHHG cuts its shorelines at the edges of its 10-degree bins; the pieces are
drawn as they are (the cut is invisible), and no piece crosses 180 degrees.
"""

import argparse
import os
import re
import struct
import subprocess

SOURCE = "/usr/share/gmt-gshhg/binned_GSHHS_l.nc"
TOLERANCE = 0.1  # degrees: under a pixel on a 1920-pixel-wide map
MAGIC = b"VCOAST1\n"
# GSHHG levels: 1 land against ocean, 2 lake, 3 island in a lake, 4 pond
# (6 Antarctica's grounding line, under its ice front of level 1). A world
# map a thousand pixels wide keeps the islands and the big lakes: the
# smallest polygon (km²) kept of each level.
MIN_AREA_KM2 = {1: 300.0, 2: 5000.0}
# Points as 1/65535 of the bin's side from its south-west corner.
RELATIVE_FULL_SCALE = 65535.0
FILL_SHORT = -32767

VARIABLES = [
    "Bin_size_in_minutes",
    "N_bins_in_360_longitude_range",
    "N_points_in_file",
    "Id_of_first_segment_in_a_bin",
    "N_segments_in_a_bin",
    "Embedded_npts_levels_exit_entry_for_a_segment",
    "Id_of_first_point_in_a_segment",
    "Relative_longitude_from_SW_corner_of_bin",
    "Relative_latitude_from_SW_corner_of_bin",
    "Id_of_GSHHS_ID",
    "The_km_squared_area_of_polygons",
]


def read_variables(path):
    text = subprocess.run(["ncdump", "-v", ",".join(VARIABLES), path], check=True,
                          capture_output=True, text=True).stdout
    data = text.split("\ndata:\n", 1)[1]
    values = {}
    for name, body in re.findall(r"^\s*(\w+) =\s*([^;]*);", data, re.M):
        # ncdump writes a short equal to netCDF's default fill value
        # (-32767, here a relative coordinate of 32769/65535) as "_".
        values[name] = [FILL_SHORT if v.strip() == "_" else float(v) if "." in v else int(v)
                        for v in body.replace("\n", " ").split(",") if v.strip()]
    return values


def simplify(points, tolerance):
    """Douglas-Peucker, iterative; the ends always stay."""
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        (x0, y0), (x1, y1) = points[first], points[last]
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5
        worst, worst_index = -1.0, None
        for i in range(first + 1, last):
            px, py = points[i]
            if length == 0.0:
                d = ((px - x0) ** 2 + (py - y0) ** 2) ** 0.5
            else:
                d = abs(dy * (px - x0) - dx * (py - y0)) / length
            if d > worst:
                worst, worst_index = d, i
        if worst_index is not None and worst > tolerance:
            keep[worst_index] = True
            stack.append((first, worst_index))
            stack.append((worst_index, last))
    return [p for p, k in zip(points, keep) if k]


def polylines(values, tolerance):
    bin_size = values["Bin_size_in_minutes"][0] / 60.0
    bins_across = values["N_bins_in_360_longitude_range"][0]
    n_points = values["N_points_in_file"][0]
    first_segment = values["Id_of_first_segment_in_a_bin"]
    segments_in_bin = values["N_segments_in_a_bin"]
    info = values["Embedded_npts_levels_exit_entry_for_a_segment"]
    first_point = values["Id_of_first_point_in_a_segment"]
    rel_lon = values["Relative_longitude_from_SW_corner_of_bin"]
    rel_lat = values["Relative_latitude_from_SW_corner_of_bin"]
    polygon = values["Id_of_GSHHS_ID"]
    area = values["The_km_squared_area_of_polygons"]

    out = []
    for b, count in enumerate(segments_in_bin):
        # Bins run west to east from 0 degrees, rows from the north pole down.
        west = (b % bins_across) * bin_size
        south = 90.0 - (b // bins_across + 1) * bin_size
        for s in range(first_segment[b], first_segment[b] + count):
            npts = info[s] >> 9
            level = (info[s] >> 6) & 7
            start = first_point[s]
            end = first_point[s + 1] if s + 1 < len(first_point) else n_points
            assert npts == end - start, "segment point count does not match the point index"
            if area[polygon[s]] < MIN_AREA_KM2.get(level, float("inf")):
                continue
            points = []
            for p in range(start, end):
                lon = west + (rel_lon[p] & 0xFFFF) / RELATIVE_FULL_SCALE * bin_size
                lat = south + (rel_lat[p] & 0xFFFF) / RELATIVE_FULL_SCALE * bin_size
                # West of Greenwich as negative; a bin never spans 180 degrees.
                if lon > 180.0 or (lon == 180.0 and west >= 180.0):
                    lon -= 360.0
                points.append((lon, lat))
            points = simplify(points, tolerance)
            # Rounded to the stored hundredths, repeats dropped.
            stored = []
            for lon, lat in points:
                p = (round(lon * 100), round(lat * 100))
                if not stored or stored[-1] != p:
                    stored.append(p)
            if len(stored) >= 2:
                out.append(stored)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--out", required=True)
    parser.add_argument("--tolerance", type=float, default=TOLERANCE)
    args = parser.parse_args()

    lines = polylines(read_variables(args.source), args.tolerance)
    blob = bytearray(MAGIC)
    blob += struct.pack("<I", len(lines))
    for line in lines:
        blob += struct.pack("<H", len(line))
        for lon, lat in line:
            blob += struct.pack("<hh", lon, lat)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "wb") as f:
        f.write(blob)
    print(f"{args.out}: {len(lines)} polylines, {sum(len(l) for l in lines)} points, {len(blob)} bytes")


if __name__ == "__main__":
    main()

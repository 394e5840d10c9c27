#!/usr/bin/env python3
"""Synthesises Vantrel's alert sounds and draws its application icon.

Writes the six 16-bit PCM WAV alert sounds into resources/sound/, the icon
solar_flare_icon.png (128 px) into resources/images/, and the desktop icons
the installation puts into the hicolor theme, vantrel-48.png, vantrel-128.png
and vantrel-256.png, into packaging/icons/, and the Settings dialog's spin-box
arrows spin-up.png and spin-down.png (light on the dark theme) into
resources/images/. Only the standard library is used,
and the output is the same on every run, so the generated files can be
committed and regenerated at will:

    python3 tools/make_resources.py [--out RESOURCES_DIR] [--icons-out ICONS_DIR]

The sounds rise in pitch and urgency from C to X50: the C chime is a soft
pair of notes; each level above adds notes, pace and harmonics, up to the
X50 warble.
"""

import argparse
import math
import os
import struct
import wave
import zlib

SAMPLE_RATE = 22050

# One tone of a sound: frequency in Hz, start and length in seconds.
# `harmonics` adds odd overtones (a brighter, harsher tone); `sweep` glides
# the pitch to frequency * sweep over the tone.
SOUNDS = {
    "c-class-flare-detected.wav": dict(
        length=0.70, level=0.45, harmonics=0,
        tones=[(659.3, 0.00, 0.22), (880.0, 0.26, 0.40)]),
    "m-class-flare-detected.wav": dict(
        length=0.85, level=0.55, harmonics=1,
        tones=[(784.0, 0.00, 0.16), (987.8, 0.20, 0.16), (1174.7, 0.40, 0.40)]),
    "x-class-flare-detected.wav": dict(
        length=1.00, level=0.65, harmonics=2,
        tones=[(1046.5, 0.00 + 0.18 * i, 0.13) for i in range(4)] + [(1396.9, 0.74, 0.24)]),
    "x5-class-flare-detected.wav": dict(
        length=1.15, level=0.70, harmonics=2,
        tones=[(1174.7 if i % 2 == 0 else 1568.0, 0.14 * i, 0.12) for i in range(8)]),
    "x10-class-flare-detected.wav": dict(
        length=1.30, level=0.75, harmonics=3,
        tones=[(880.0, 0.32 * i, 0.28, 2.0) for i in range(4)]),
    "x50-class-flare-detected.wav": dict(
        length=1.50, level=0.80, harmonics=4,
        tones=[(1568.0 if i % 2 == 0 else 2093.0, 0.075 * i, 0.07) for i in range(20)]),
}


def envelope(t, length):
    """Short attack and release, so no tone starts or ends with a click."""
    attack = min(0.008, length / 4)
    release = min(0.04, length / 3)
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def render(spec):
    count = int(spec["length"] * SAMPLE_RATE)
    mix = [0.0] * count
    for tone in spec["tones"]:
        freq, start, length = tone[:3]
        sweep = tone[3] if len(tone) > 3 else 1.0
        first = int(start * SAMPLE_RATE)
        n = int(length * SAMPLE_RATE)
        phase = 0.0
        for k in range(n):
            i = first + k
            if i >= count:
                break
            t = k / SAMPLE_RATE
            f = freq * (sweep ** (t / length))
            phase += 2 * math.pi * f / SAMPLE_RATE
            value = math.sin(phase)
            for h in range(1, spec["harmonics"] + 1):
                overtone = 2 * h + 1
                value += math.sin(overtone * phase) / (overtone * 1.5)
            mix[i] += value * envelope(t, length)
    peak = max(1e-9, max(abs(v) for v in mix))
    scale = spec["level"] * 32767 / peak
    return b"".join(struct.pack("<h", int(round(v * scale))) for v in mix)


def write_wav(path, frames):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)  # 16-bit PCM: what QSoundEffect decodes
        out.setframerate(SAMPLE_RATE)
        out.writeframes(frames)


# --- icon -----------------------------------------------------------------

ICON_SIZE = 128  # the window icon next to the executable
DESKTOP_ICON_SIZES = (48, 128, 256)  # the hicolor theme's sizes


def blend(dst, src, alpha):
    return tuple(d + (s - d) * alpha for d, s in zip(dst, src))


def icon_pixel(x, y, s):
    """RGBA of one pixel of an s-pixel icon: a glowing sun with a flare loop
    rising on its rim."""
    cx, cy, radius = s * 0.46, s * 0.54, s * 0.30
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    d = math.hypot(dx, dy)

    rgb, alpha = (255.0, 140.0, 0.0), 0.0
    # Corona: a soft orange glow fading outwards.
    if d > radius:
        glow = max(0.0, 1.0 - (d - radius) / (s * 0.16))
        rgb, alpha = (255.0, 120.0, 20.0), 0.55 * glow ** 2
    # Disc: yellow-white centre to deep orange limb, softened at the edge.
    if d <= radius + 1:
        r = d / radius
        core = blend((255.0, 246.0, 170.0), (255.0, 120.0, 0.0), min(1.0, r ** 1.6))
        # A few darker active-region spots.
        for sx, sy, sr in ((-0.35, -0.10, 0.09), (0.10, 0.30, 0.07), (-0.05, -0.42, 0.05)):
            if math.hypot(dx / radius - sx, dy / radius - sy) < sr:
                core = blend(core, (200.0, 70.0, 0.0), 0.7)
        edge = min(1.0, radius + 1 - d)
        rgb = blend(rgb, core, edge) if alpha else core
        alpha = alpha + (1.0 - alpha) * edge

    # Flare: a bright loop arching out of the upper right limb.
    lx, ly = cx + radius * 0.62, cy - radius * 0.62
    loop_r = s * 0.17
    ld = math.hypot(x + 0.5 - lx, y + 0.5 - ly)
    angle = math.atan2(-(y + 0.5 - ly), x + 0.5 - lx)
    outside = d > radius * 0.9
    if outside and -0.9 < angle < 2.6:
        width = s * 0.045
        strength = max(0.0, 1.0 - abs(ld - loop_r) / width)
        if strength > 0:
            hot = blend((230.0, 40.0, 20.0), (255.0, 190.0, 60.0), strength)
            rgb = blend(rgb, hot, strength) if alpha else hot
            alpha = alpha + (1.0 - alpha) * strength
    return rgb, alpha


ARROW_SIZE = 16  # drawn at 8 px by the style sheet: sharp on a 2x screen too
ARROW_RGB = (200.0, 212.0, 232.0)  # the palette's text colour, #c8d4e8


def arrow_pixel(up):
    """A centred triangle pointing up or down, its edges antialiased."""
    def pixel(x, y, s):
        # Rows from the tip: the triangle is s/2 high and s wide at its base.
        top, height = s * 0.25, s * 0.5
        row = (y + 0.5 - top) if up else (top + height - (y + 0.5))
        half = row / height * (s * 0.5)
        inside = min(row, height - row + 1.0, half - abs(x + 0.5 - s / 2) + 0.5)
        return ARROW_RGB, max(0.0, min(1.0, inside))
    return pixel


def write_png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # filter: none
        for x in range(size):
            (r, g, b), a = pixel(x, y, size)
            rows += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources"),
                        help="resources folder (default: the project's resources/)")
    parser.add_argument("--icons-out", default=os.path.join(here, "..", "packaging", "icons"),
                        help="desktop icons folder (default: the project's packaging/icons/)")
    args = parser.parse_args()

    sound_dir = os.path.join(args.out, "sound")
    image_dir = os.path.join(args.out, "images")
    os.makedirs(sound_dir, exist_ok=True)
    os.makedirs(image_dir, exist_ok=True)
    for name, spec in SOUNDS.items():
        write_wav(os.path.join(sound_dir, name), render(spec))
    write_png(os.path.join(image_dir, "solar_flare_icon.png"), ICON_SIZE, icon_pixel)
    write_png(os.path.join(image_dir, "spin-up.png"), ARROW_SIZE, arrow_pixel(True))
    write_png(os.path.join(image_dir, "spin-down.png"), ARROW_SIZE, arrow_pixel(False))
    os.makedirs(args.icons_out, exist_ok=True)
    for size in DESKTOP_ICON_SIZES:
        write_png(os.path.join(args.icons_out, "vantrel-%d.png" % size), size, icon_pixel)


if __name__ == "__main__":
    main()

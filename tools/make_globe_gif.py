#!/usr/bin/env python3
"""Draws the About box's animation: a slowly turning globe with a muted,
pulsing rim, in the colours of the dark palette, written as a looping GIF.

Standard library only. Usage:
    tools/make_globe_gif.py [output]   (default: resources/images/animated_globe_pulse_muted.gif)
"""

import math
import os
import struct
import sys

SIZE = 120           # the About box shows the animation 120 px high
FRAMES = 36          # 10 degrees of turn per frame
FRAME_DELAY_CS = 8   # hundredths of a second per frame
RADIUS = 44.0
RIM = 10.0           # width of the glow around the globe
TILT = math.radians(20.0)
GRID_STEP = 30.0     # degrees between meridians and between parallels

BACKGROUND = (0x0B, 0x10, 0x19)  # window background of the dialog
OCEAN = (0x1E, 0x4A, 0x6A)
LINE = (0x00, 0xFF, 0x88)        # accent green
GLOW = (0x00, 0xE5, 0xFF)

SHADES = 8   # brightness steps of the globe's surface
MIXES = 16   # steps of line (or glow) colour over the surface


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def palette():
    """Index = mix_kind * SHADES * MIXES + shade * MIXES + mix, 256 entries."""
    colours = []
    for target in (LINE, GLOW):
        for shade in range(SHADES):
            base = lerp(BACKGROUND, OCEAN, shade / (SHADES - 1))
            for mix in range(MIXES):
                colours.append(lerp(base, target, mix / (MIXES - 1)))
    return colours


def clamp01(x):
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def grid_strength(lat, lon, scale):
    """1 on a meridian or parallel, falling off over about one pixel."""
    def near(angle):
        d = abs((angle + GRID_STEP / 2) % GRID_STEP - GRID_STEP / 2)
        return clamp01(1.0 - d / scale)
    return max(near(lat), near(lon))


def render(frame):
    turn = 2 * math.pi * frame / FRAMES
    pulse = 0.5 + 0.5 * math.sin(2 * math.pi * frame / FRAMES * 2)
    centre = (SIZE - 1) / 2.0
    cos_t, sin_t = math.cos(TILT), math.sin(TILT)
    cos_r, sin_r = math.cos(turn), math.sin(turn)
    pixels = bytearray(SIZE * SIZE)
    glow_base = SHADES * MIXES
    for py in range(SIZE):
        for px in range(SIZE):
            x = (px - centre) / RADIUS
            y = (centre - py) / RADIUS
            r = math.hypot(x, y)
            index = 0
            if r < 1.0:
                z = math.sqrt(1.0 - r * r)
                # Light from the upper left, kept dim: the globe is a backdrop.
                light = clamp01(0.25 + 0.75 * (-0.45 * x + 0.55 * y + 0.70 * z))
                edge = clamp01((1.0 - r) * RADIUS)  # anti-aliased outline
                shade = round((SHADES - 1) * light * edge)
                # Tilt towards the viewer, then turn about the polar axis.
                y1 = y * cos_t - z * sin_t
                z1 = y * sin_t + z * cos_t
                x2 = x * cos_r + z1 * sin_r
                z2 = -x * sin_r + z1 * cos_r
                lat = math.degrees(math.asin(max(-1.0, min(1.0, y1))))
                lon = math.degrees(math.atan2(x2, z2))
                # Lines get thinner in degrees near the poles' visible edge.
                scale = 1.6 / max(0.25, z)
                line = grid_strength(lat, lon, scale) * (0.35 + 0.65 * light) * edge
                mix = round((MIXES - 1) * 0.8 * line)
                index = shade * MIXES + mix
            elif r < 1.0 + RIM / RADIUS:
                fall = 1.0 - (r - 1.0) * RADIUS / RIM
                glow = fall * fall * (0.25 + 0.35 * pulse)
                index = glow_base + round((MIXES - 1) * glow)
            pixels[py * SIZE + px] = index
    return bytes(pixels)


def lzw_encode(data, min_code_size=8):
    """GIF's variable-width LZW, with a clear code whenever the table fills."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    prefix = b""
    for value in data:
        candidate = prefix + bytes([value])
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            # The decoder widens one code later than the encoder adds it.
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = reset()
        prefix = bytes([value])
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def write_gif(path, frames, colours):
    out = bytearray(b"GIF89a")
    # Logical screen with a 256-entry global colour table.
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)
    for colour in colours:
        out += bytes(colour)
    # Loop for ever (NETSCAPE2.0 application extension).
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x04, FRAME_DELAY_CS, 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        out.append(8)
        out += sub_blocks(lzw_encode(frame))
    out.append(0x3B)
    with open(path, "wb") as handle:
        handle.write(out)
    return len(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "resources", "images", "animated_globe_pulse_muted.gif")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    size = write_gif(path, [render(i) for i in range(FRAMES)], palette())
    print(f"{path}: {FRAMES} frames, {SIZE}x{SIZE}, {size} bytes")


if __name__ == "__main__":
    main()

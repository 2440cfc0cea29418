#!/usr/bin/env python3
"""Writes the game's window icon, data/pxicon.bmp: a 32 x 32 picture of a ship on black.

    python3 tools/icongen/make_icon.py [OUTPUT]

The window system shows it in the title bar and the task list. The client loads it with black
(0, 0, 0) as the transparent colour, so black is the background and nothing of the ship is pure
black. The file is an uncompressed 24-bit BMP (bottom-up rows padded to four bytes), the form
SDL_LoadBMP reads; the script writes the same bytes every time.
"""
import os
import struct
import sys

SIZE = 32
SAMPLES = 4  # per pixel and axis, for smooth edges

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# The ship seen from above, nose up, in pixel units (y down): the hull and the two wing tips.
HULL = [(16, 2), (28, 28), (16, 22), (4, 28)]
FLAME = [(12, 25), (16, 31), (20, 25), (16, 23)]
HULL_COLOR = (51, 115, 255)      # the blue team's colour
EDGE_COLOR = (200, 225, 255)
FLAME_COLOR = (255, 170, 40)


def inside(poly, x, y):
    """Even-odd rule: whether the point lies inside the closed outline."""
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def distance_to_outline(poly, x, y):
    best = None
    for i in range(len(poly)):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % len(poly)]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
        px, py = ax + t * dx - x, ay + t * dy - y
        d = (px * px + py * py) ** 0.5
        best = d if best is None else min(best, d)
    return best


def shade(x, y):
    """The colour of one sample point, or None for the background."""
    if inside(HULL, x, y):
        return EDGE_COLOR if distance_to_outline(HULL, x, y) < 1.3 else HULL_COLOR
    if inside(FLAME, x, y):
        return FLAME_COLOR
    return None


def pixel(px, py):
    total = [0, 0, 0]
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if c:
                hits += 1
                for k in range(3):
                    total[k] += c[k]
    if hits * 2 < SAMPLES * SAMPLES:
        return (0, 0, 0)  # mostly background: transparent
    # Covered pixels keep their colour (averaged over the covered samples), never pure black.
    return tuple(max(1, round(t / hits)) for t in total)


def bmp(pixels):
    row_bytes = (SIZE * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixels[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data", "pxicon.bmp")
    pixels = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(bmp(pixels))


if __name__ == "__main__":
    main()

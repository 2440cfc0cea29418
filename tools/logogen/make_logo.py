#!/usr/bin/env python3
"""Writes the outlines of the game's logo, the name "Plaxor" in outline letters, as C++ data.

    python3 tools/logogen/make_logo.py > client/render/LogoOutlines.cpp

Units are the logo's own, y growing downward: capitals stand from y 0 to the baseline at 580, the
lower-case letters from 190, the "l" reaches up to -7 and the round "o" dips to 587; the name
spans x 0 to 3609. Each letter is one outer outline plus one outline per hole (the counters of
P, a and o); the letters are numbered 0 (P) to 5 (r), one bit each in the logo's letter mask.
"""
import math

STROKE = 110
BASE = 580     # baseline
XTOP = 190     # top of the lower-case letters


def arc(cx, cy, rx, ry, t0, t1, steps):
    """Points on the ellipse from parameter t0 to t1 (radians, y down), both ends included."""
    return [(cx + rx * math.cos(t0 + (t1 - t0) * i / steps), cy + ry * math.sin(t0 + (t1 - t0) * i / steps))
            for i in range(steps + 1)]


def ellipse(cx, cy, rx, ry, steps):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def quad(p0, c, p1, steps):
    """A quadratic Bezier curve from p0 to p1 about the control point, both ends included."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        out.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]))
    return out


def letter_p():
    r, bx = 180, 420
    outer = [(0, 0)] + arc(bx, r, r, r, -math.pi / 2, math.pi / 2, 12) + [(STROKE, 2 * r), (STROKE, BASE), (0, BASE)]
    inner_r = r - STROKE
    hole = [(STROKE, STROKE)] + arc(bx, r, inner_r, inner_r, -math.pi / 2, math.pi / 2, 8) + [(STROKE, 2 * r - STROKE)]
    return [outer, hole]


def letter_l():
    return [[(700, 30), (830, -7), (830, BASE), (700, BASE)]]


def letter_a():
    cx, cy, rx, ry = 1200, 385, 270, 195
    stem_left, stem_right = 1440, 1550
    t = math.acos((stem_left - cx) / rx)
    outer = [(stem_left, XTOP), (stem_right, XTOP), (stem_right, BASE), (stem_left, BASE)]
    outer += arc(cx, cy, rx, ry, t, 2 * math.pi - t, 24)
    hole = ellipse(cx, cy, rx - STROKE, ry - STROKE, 20)
    return [outer, hole]


def intersect(p1, p2, p3, p4):
    """Where the line p1-p2 crosses the line p3-p4."""
    d = (p1[0] - p2[0]) * (p3[1] - p4[1]) - (p1[1] - p2[1]) * (p3[0] - p4[0])
    a = p1[0] * p2[1] - p1[1] * p2[0]
    b = p3[0] * p4[1] - p3[1] * p4[0]
    return ((a * (p3[0] - p4[0]) - (p1[0] - p2[0]) * b) / d, (a * (p3[1] - p4[1]) - (p1[1] - p2[1]) * b) / d)


def letter_x():
    left, right, w = 1650, 2300, 150
    # Two bars: one falling from the top left to the bottom right, one rising across it.
    a_left = ((left, XTOP), (right - w, BASE))
    a_right = ((left + w, XTOP), (right, BASE))
    b_left = ((right - w, XTOP), (left, BASE))
    b_right = ((right, XTOP), (left + w, BASE))
    return [[(left, XTOP), (left + w, XTOP), intersect(*a_right, *b_left), (right - w, XTOP), (right, XTOP),
             intersect(*b_right, *a_right), (right, BASE), (right - w, BASE), intersect(*a_left, *b_right),
             (left + w, BASE), (left, BASE), intersect(*b_left, *a_left)]]


def letter_o():
    cx, cy = 2725, 385
    return [ellipse(cx, cy, 325, 202, 32), ellipse(cx, cy, 325 - STROKE, 202 - STROKE, 24)]


def letter_r():
    left, right = 3150, 3260
    outer = [(left, XTOP), (right, XTOP), (right, 235)]
    outer += quad((right, 235), (3320, XTOP), (3460, XTOP), 8)[1:]
    outer += [(3609, XTOP), (3609, 300), (3470, 300)]
    outer += quad((3470, 300), (3320, 300), (right, 390), 8)[1:]
    outer += [(right, BASE), (left, BASE)]
    return [outer]


LETTERS = [letter_p, letter_l, letter_a, letter_x, letter_o, letter_r]


def main():
    outlines = []
    for index, make in enumerate(LETTERS):
        for outline in make():
            pts = []
            for x, y in outline:
                p = (int(round(x)), int(round(y)))
                if not pts or pts[-1] != p:
                    pts.append(p)
            if pts[0] == pts[-1]:
                pts.pop()
            outlines.append((index, pts))

    print("// The logo's outlines, written by tools/logogen/make_logo.py: do not edit by hand.")
    print('#include "client/render/Logo.h"')
    print()
    print("namespace Orv {")
    print()
    print("// clang-format off")
    print("namespace {")
    print()
    print("const S16 LogoPoints[] = {")
    offsets = []
    first = 0
    for index, pts in outlines:
        offsets.append((index, first, len(pts)))
        first += len(pts)
        line = "   "
        for x, y in pts:
            item = "%d, %d, " % (x, y)
            if len(line) + len(item) > 118:
                print(line.rstrip())
                line = "   "
            line += item
        print(line.rstrip())
    print("};")
    print()
    print("}  // namespace")
    print()
    print("const LogoOutline LogoOutlines[] = {")
    for index, first, count in offsets:
        print("   {%d, LogoPoints + %d, %d}," % (index, first * 2, count))
    print("};")
    print()
    print("const S32 LogoOutlineCount = %d;" % len(offsets))
    print("// clang-format on")
    print()
    print("}  // namespace Orv")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Pixel questions about a screenshot, for the whole-program screen tests.

usage: ScreenProbe.py SHOT COMMAND ARGS...
  rule X0 X1 Y0 Y1          x of the first column in X0..X1 that is ink over the whole of Y0..Y1
                            (a vertical line such as the line-number margin's), or -1
  rows X0 X1 Y0 Y1 [RGB]    the bands of pixel rows in the box that hold ink (or the colour
                            RGB, "rrggbb"), one "top bottom" a line
  columns X0 X1 Y0 Y1 [RGB] the same for pixel columns: one "left right" a line
  count X0 X1 Y0 Y1 [RGB]   how many pixels of the box are ink (or the colour)
  edges X0 X1 Y0 Y1         the columns in which no pixel of Y0..Y1 has the box's commonest
                            colour (a vertical line across it, such as a bar's part border,
                            of any colour), one x a line
  moved X0 X1 Y0 Y1 OTHER DY0 DY1
                            the box found again in the picture OTHER, moved down by DY0..DY1
                            pixels: "DY N" for the move with the fewest differing pixels N
  cross X0 X1 Y0 Y1         "cross" when the box's ink is an X (ink along both diagonals of
                            its square and hardly elsewhere), else what it is instead
Ink is a pixel darker than mid grey or of a strong colour; boxes are inclusive and clipped
to the picture. The picture is read through ImageMagick's convert as a binary PPM.
"""
import subprocess
import sys


def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 <w> <h> <max> then the bytes; comments do not occur in convert's output.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    return int(fields[1]), int(fields[2]), data[at:]


def main(argv):
    path, command = argv[1], argv[2]
    width, height, pixels = load(path)
    x0, x1, y0, y1 = (int(v) for v in argv[3:7])
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(x1, width - 1), min(y1, height - 1)
    want = None
    if command == "moved":
        other_width, other_height, other = load(argv[7])
        best = None
        for dy in range(int(argv[8]), int(argv[9]) + 1):
            if y1 + dy >= other_height or x1 >= other_width:
                break
            differ = 0
            for y in range(y0, y1 + 1):
                a, b = (y * width + x0) * 3, ((y + dy) * other_width + x0) * 3
                n = (x1 - x0 + 1) * 3
                if pixels[a:a + n] != other[b:b + n]:
                    differ += sum(1 for i in range(0, n, 3) if pixels[a + i:a + i + 3] != other[b + i:b + i + 3])
            if best is None or differ < best[1]:
                best = (dy, differ)
        print("%d %d" % best if best else "none")
        return 0
    if len(argv) > 7:
        want = tuple(int(argv[7][i:i + 2], 16) for i in (0, 2, 4))

    def matches(x, y):
        i = (y * width + x) * 3
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if want is not None:
            return abs(r - want[0]) <= 40 and abs(g - want[1]) <= 40 and abs(b - want[2]) <= 40
        return max(r, g, b) < 128 or max(r, g, b) - min(r, g, b) > 96

    def bands(along_rows):
        outer = range(y0, y1 + 1) if along_rows else range(x0, x1 + 1)
        inner = range(x0, x1 + 1) if along_rows else range(y0, y1 + 1)
        start = None
        for o in outer:
            hit = any(matches(i, o) if along_rows else matches(o, i) for i in inner)
            if hit and start is None:
                start = o
            if not hit and start is not None:
                print(start, o - 1)
                start = None
        if start is not None:
            print(start, outer[-1])

    if command == "rule":
        for x in range(x0, x1 + 1):
            if all(matches(x, y) for y in range(y0, y1 + 1)):
                print(x)
                return 0
        print(-1)
    elif command == "rows":
        bands(True)
    elif command == "columns":
        bands(False)
    elif command == "cross":
        ink = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if matches(x, y)]
        if len(ink) < 6:
            print("no ink")
            return 0
        left, right = min(x for x, _ in ink), max(x for x, _ in ink)
        top, bottom = min(y for _, y in ink), max(y for _, y in ink)
        side = max(right - left, bottom - top)
        if side < 3 or abs((right - left) - (bottom - top)) > 2:
            print("ink of %dx%d, not a square" % (right - left + 1, bottom - top + 1))
            return 0
        inked = set(ink)

        def near(x, y):
            return any((x + dx, y + dy) in inked for dx in (-1, 0, 1) for dy in (-1, 0, 1))

        # Both strokes: every step along each diagonal of the ink's square finds ink.
        for name, start, step in (("falling", left, 1), ("rising", right, -1)):
            for i in range(side + 1):
                x, y = start + step * round(i * (right - left) / side), top + round(i * (bottom - top) / side)
                if not near(x, y):
                    print("the %s stroke breaks at %d,%d" % (name, x, y))
                    return 0
        # And little else: a letter drawn in the square leaves ink off both diagonals.
        off = 0
        for x, y in ink:
            u, v = (x - left) / side, (y - top) / side
            if min(abs(u - v), abs(u + v - 1)) * side > 2.5:
                off += 1
        if off * 5 > len(ink):
            print("%d of %d ink pixels off the diagonals" % (off, len(ink)))
            return 0
        print("cross")
    elif command == "edges":
        def colour(x, y):
            i = (y * width + x) * 3
            return pixels[i:i + 3]
        seen = {}
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                c = colour(x, y)
                seen[c] = seen.get(c, 0) + 1
        common = max(seen, key=seen.get)
        for x in range(x0, x1 + 1):
            if all(colour(x, y) != common for y in range(y0, y1 + 1)):
                print(x)
    elif command == "count":
        print(sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if matches(x, y)))
    else:
        print("unknown command " + command, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except BrokenPipeError:
        # A reader that wanted the first lines only (head) is no failure.
        sys.exit(0)

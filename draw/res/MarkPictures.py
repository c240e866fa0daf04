#!/usr/bin/env python3
"""Writes the monochrome mark pictures of the glyph strip (tab, escape, form feed in four
sizes) as 1-bit BMP files beside this script. Run it again after changing a picture."""
import os
import struct

SIZES = [(6, 12), (8, 16), (10, 20), (12, 24)]
IDS = {"tab": [158, 159, 156, 157], "escape": [161, 160, 163, 162], "formfeed": [169, 168, 155, 170]}


def line(px, x0, y0, x1, y1):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        px.add((x0, y0))
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def letter(px, ch, left, top, width, height):
    r, b = left + width - 1, top + height - 1
    mid = top + (height - 1) // 2
    line(px, left, top, left, b)
    if ch in "EC":
        line(px, left, top, r, top)
    line(px, left, b, r, b)
    if ch == "E":
        line(px, left, mid, r - 1, mid)


def picture(kind, w, h):
    px = set()
    if kind == "tab":
        half = max(2, w // 3)
        left, cy = w // 5, h // 2
        tip = min(w - 1, left + half)
        line(px, left, cy - half, tip, cy)
        line(px, tip, cy, left, cy + half)
        if w >= 10:
            line(px, left + 1, cy - half, tip + 1, cy)
            line(px, tip + 1, cy, left + 1, cy + half)
    else:
        top_ch, bottom_ch = ("E", "C") if kind == "escape" else ("C", "L")
        lh = h // 2 - 1
        letter(px, top_ch, 1, 0, w - 2, lh)
        letter(px, bottom_ch, 1, h // 2, w - 2, lh)
    return px


def write_bmp(path, w, h, px):
    stride = ((w + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(w):
            if (x, y) not in px:          # white (palette index 1) is the background
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    offset = 14 + len(header) + len(palette)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset))
        f.write(header + palette + data)


here = os.path.dirname(os.path.abspath(__file__))
for kind, ids in IDS.items():
    for (w, h), rid in zip(SIZES, ids):
        write_bmp(os.path.join(here, "%s%d.bmp" % (kind, h)), w, h, picture(kind, w, h))

#!/usr/bin/env python3
"""Draws the tab bar's close icons as 16x16 32-bit .ico files.

  TabClose.ico (244)         a tab's close icon, normal: a dark cross
  TabCloseHot.ico (245)      under the cursor: a white cross on red
  TabClosePressed.ico (246)  pressed: a white cross on dark red

Run it from this folder to draw them again; the .ico files it writes are checked in.
"""
import struct

SIZE = 16


def cross(fg, bg):
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            inside = 2 <= x <= 13 and 2 <= y <= 13
            on = inside and (abs(x - y) <= 1 or abs(x - (SIZE - 1 - y)) <= 1) and 4 <= x <= 11 and 4 <= y <= 11
            if on:
                row.append(fg)
            elif inside and bg is not None:
                row.append(bg)
            else:
                row.append(None)
        pixels.append(row)
    return pixels


def write_ico(path, pixels):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            p = pixels[y][x]
            if p is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (15 - x)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 255))
        mask += struct.pack('>H', bits) + b'\0\0'
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22))
        f.write(image)


write_ico('TabClose.ico', cross((64, 64, 64), None))
write_ico('TabCloseHot.ico', cross((255, 255, 255), (200, 40, 40)))
write_ico('TabClosePressed.ico', cross((255, 255, 255), (128, 20, 20)))

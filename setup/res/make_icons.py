#!/usr/bin/env python3
"""Draws the setup program's icons as 32x32 and 16x16 true-colour .ico files.

  Setup.ico (101)       the program: a box with an arrow into it
  TextFile.ico (1102)   a text file: a page with lines
  MacroFile.ico (1114)  a macro file: a page with a green band
  CFile.ico (1116)      a C source: a page with a blue band
  CppFile.ico (1117)    a C++ source: a page with a violet band
  HeaderFile.ico (1118) a C header: a page with an orange band

Run it from this folder to draw them again; the .ico files it writes are checked in.
"""
import struct

WHITE = (255, 255, 255)
BLACK = (40, 40, 40)
GREY = (150, 150, 150)


def page(size, band):
    """A page with a folded corner, grey text lines and a coloured band at its top."""
    px = [[None] * size for _ in range(size)]
    left, right, top, bottom = size * 3 // 16, size * 13 // 16, size // 16, size * 15 // 16
    fold = size // 4
    for y in range(top, bottom):
        for x in range(left, right):
            if x > right - fold + (y - top) - 1 and y < top + fold:
                continue
            edge = x in (left, right - 1) or y in (top, bottom - 1) or x == right - fold + (y - top) - 1
            px[y][x] = BLACK if edge else WHITE
    for y in range(top, top + fold):
        px[y][right - fold + (y - top) - 1] = BLACK
        px[top + fold - 1][right - fold + (y - top) - 1] = BLACK
    step = max(2, size // 8)
    for y in range(top + fold + step, bottom - step, step):
        for x in range(left + size // 8, right - size // 8):
            px[y][x] = GREY
    if band:
        for y in range(top + size // 8, top + size // 8 + max(2, size // 6)):
            for x in range(left + 1, right - fold - 1):
                px[y][x] = band
    return px


def setup_box(size):
    """A box with a green arrow pointing down into it."""
    px = [[None] * size for _ in range(size)]
    top = size // 2
    for y in range(top, size - size // 16):
        for x in range(size // 8, size - size // 8):
            edge = x in (size // 8, size - size // 8 - 1) or y in (top, size - size // 16 - 1)
            px[y][x] = BLACK if edge else (200, 160, 90)
    green = (30, 150, 60)
    mid = size // 2
    for y in range(size // 16, top + size // 8):
        width = size // 12 if y < top - size // 8 else (top + size // 8 - y) + 1
        for x in range(mid - width, mid + width + 1):
            if 0 <= x < size:
                px[y][x] = green
    return px


def dib(px):
    """A BITMAPINFOHEADER, bottom-up BGRA rows and the AND mask."""
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''
    for row in reversed(px):
        for p in row:
            colour += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(px):
        bits = 0
        line = bytearray(stride)
        for x, p in enumerate(row):
            if p is None:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    return header + colour + mask


def write_ico(name, images):
    data = [dib(px) for px in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for px, d in zip(images, data):
        size = len(px)
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(d), offset)
        offset += len(d)
    with open(name, 'wb') as f:
        f.write(out + b''.join(data))


if __name__ == '__main__':
    write_ico('Setup.ico', [setup_box(32), setup_box(16)])
    for name, band in (('TextFile.ico', None), ('MacroFile.ico', (40, 160, 70)), ('CFile.ico', (40, 90, 200)),
                       ('CppFile.ico', (130, 60, 180)), ('HeaderFile.ico', (230, 130, 30))):
        write_ico(name, [page(32, band), page(16, band)])

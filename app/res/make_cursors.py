#!/usr/bin/env python3
"""Draws the text window's own mouse cursors as 32x32 monochrome .cur files.

  LineSelect.cur (153)  the left margin, where a click selects lines: an arrow pointing
                        up and to the right, the hot spot at its tip
  FreeCursor.cur (152)  the free-cursor mode, where the caret may stand past a line's end:
                        the text I-beam with a small box right of its middle
  VerticalText.cur (237) vertical writing: the I-beam turned on its side

Run it from this folder to draw them again; the .cur files it writes are checked in.
"""
import struct
import sys

SIZE = 32
# Pixel values: '.' transparent, 'B' black, 'W' white.


def blank():
    return [['.'] * SIZE for _ in range(SIZE)]


def outline(grid):
    """A black edge around every white pixel, so the cursor shows on any background."""
    out = [row[:] for row in grid]
    for y in range(SIZE):
        for x in range(SIZE):
            if grid[y][x] != 'W':
                continue
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    ny, nx = y + dy, x + dx
                    if 0 <= ny < SIZE and 0 <= nx < SIZE and grid[ny][nx] == '.':
                        out[ny][nx] = 'B'
    return out


def line_select():
    g = blank()
    tip_x, tip_y = 22, 1
    for r in range(12):                      # the head widens to the left as it goes down
        for x in range(tip_x - r, tip_x + 1):
            g[tip_y + r][x] = 'W'
    for r in range(12, 18):                  # the tail, down and to the left
        for x in range(tip_x - 5 - (r - 12), tip_x - 2 - (r - 12)):
            g[tip_y + r][x] = 'W'
    return outline(g), (tip_x, tip_y)


def i_beam(g, cx, cy, half):
    for y in range(cy - half, cy + half + 1):
        g[y][cx] = 'W'
    for x in range(cx - 3, cx + 4):
        if x != cx:
            g[cy - half - 1][x] = 'W'
            g[cy + half + 1][x] = 'W'
    g[cy - half][cx - 1] = g[cy - half][cx + 1] = '.'


def free_cursor():
    g = blank()
    cx, cy = 12, 15
    i_beam(g, cx, cy, 7)
    for y in range(cy - 2, cy + 3):          # the box where the caret may go
        for x in range(cx + 4, cx + 9):
            g[y][x] = 'W'
    return outline(g), (cx, cy)


def vertical_text():
    g = blank()
    cx, cy = 15, 15
    upright = blank()
    i_beam(upright, cx, cy, 7)
    for y in range(SIZE):
        for x in range(SIZE):
            if upright[y][x] == 'W':
                g[x][y] = 'W'                # turned a quarter round about the diagonal
    return outline(g), (cx, cy)


def cur_file(grid, hotspot):
    row_bytes = SIZE // 8
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):          # bitmaps are stored bottom-up
        xor_bits = and_bits = 0
        for x in range(SIZE):
            p = grid[y][x]
            bit = 1 << (SIZE - 1 - x)
            if p == 'W':
                xor_bits |= bit
            elif p == '.':
                and_bits |= bit
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    image = b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, len(image), 0, 0, 2, 0)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    body = header + palette + image
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(body), 6 + 16)
    assert row_bytes == 4
    return directory + entry + body


def main():
    for name, draw in (('LineSelect.cur', line_select), ('FreeCursor.cur', free_cursor),
                       ('VerticalText.cur', vertical_text)):
        grid, hotspot = draw()
        with open(name, 'wb') as f:
            f.write(cur_file(grid, hotspot))
    return 0


if __name__ == '__main__':
    sys.exit(main())

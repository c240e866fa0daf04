#!/usr/bin/env python3
"""Writes the three glyph strips (bitmaps 242, 1075 and 1076) as 1-bit BMP files.

The strips are checked in; run this after changing a glyph. A glyph is named by its x
offset in the 96-DPI strip (cells 8 pixels apart); the larger strips hold the same
glyph at 1.5 and 2 times the offset. In the pictures "#" is the symbol (a 0 bit, black)
and "." lets the target show through (a 1 bit, white). A cell left out is empty.
"""
import os
import struct

# offset -> (picture at 96 DPI, at 144 DPI, at 192 DPI), rows from the top of the cell.
GLYPHS = {
    # Down-pointing triangle: 5 by 3 in a 5 by 5 box; 7 by 7 box; 15 by 10 box.
    0: (
        [".....",
         "#####",
         ".###.",
         "..#..",
         "....."],
        [".......",
         "#######",
         ".#####.",
         "..###..",
         "...#...",
         ".......",
         "......."],
        ["...............",
         "###############",
         ".#############.",
         "..###########..",
         "...#########...",
         "....#######....",
         ".....#####.....",
         "......###......",
         ".......#.......",
         "..............."],
    ),
    # Cross: 5 by 5, 7 by 7, 10 by 10.
    96: (
        ["#...#",
         ".#.#.",
         "..#..",
         ".#.#.",
         "#...#"],
        ["#.....#",
         ".#...#.",
         "..#.#..",
         "...#...",
         "..#.#..",
         ".#...#.",
         "#.....#"],
        ["##......##",
         "###....###",
         ".###..###.",
         "..######..",
         "...####...",
         "...####...",
         "..######..",
         ".###..###.",
         "###....###",
         "##......##"],
    ),
    # Right-pointing triangle: 3 by 5 in a 5 by 5 box; 7 by 7 box; 10 by 15 box.
    104: (
        [".#...",
         ".##..",
         ".###.",
         ".##..",
         ".#..."],
        [".#.....",
         ".##....",
         ".###...",
         ".####..",
         ".###...",
         ".##....",
         ".#....."],
        [".#........",
         ".##.......",
         ".###......",
         ".####.....",
         ".#####....",
         ".######...",
         ".#######..",
         ".########.",
         ".#######..",
         ".######...",
         ".#####....",
         ".####.....",
         ".###......",
         ".##.......",
         ".#........"],
    ),
}

STRIPS = [  # (file, width, height, scale numerator, denominator)
    ("GlyphStrip96.bmp", 200, 8, 2, 2),
    ("GlyphStrip144.bmp", 300, 12, 3, 2),
    ("GlyphStrip192.bmp", 400, 16, 4, 2),
]


def write_bmp(path, width, height, pixels):
    """pixels[y][x] is 1 for a set (white) bit; rows are stored bottom-up."""
    stride = ((width + 31) // 32) * 4
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if pixels[y][x]:
                row[x // 8] |= 0x80 >> (x % 8)
        body += row
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(body), 3780, 3780, 2, 2)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for index, (name, width, height, num, den) in enumerate(STRIPS):
        pixels = [[1] * width for _ in range(height)]
        for offset, pictures in GLYPHS.items():
            left = offset * num // den
            for y, line in enumerate(pictures[index]):
                for x, c in enumerate(line):
                    if c == "#":
                        pixels[y][left + x] = 0
        write_bmp(os.path.join(here, name), width, height, pixels)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the toolbar's button pictures: the program's own strip (bitmap 221, 156 pictures of
25 x 14 in the order of the toolbar's image table) and the strips of the image modules
installed beside the program (100 %, 150 % and 200 %), all as 16-colour BMP files beside
this script, and the 256-colour strip of the last-resort module, whose palette entry 0
stands for the button face. Commands without a drawing of their own get the first letters of their
display text in a frame. Run it again after changing a picture or the image table."""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "draw", "res"))
from MarkPictures import line as mark_line  # noqa: E402  the same straight lines as the mark glyphs
W, H = 25, 14

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, GREY, SILVER, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)
BACK = SILVER

FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "J": ["001", "001", "001", "101", "010"],
    "K": ["101", "101", "110", "101", "101"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "N": ["110", "101", "101", "101", "101"],
    "O": ["010", "101", "101", "101", "010"], "P": ["110", "101", "110", "100", "100"],
    "Q": ["010", "101", "101", "110", "011"], "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"], "X": ["101", "101", "010", "101", "101"],
    "Y": ["101", "101", "010", "010", "010"], "Z": ["111", "001", "010", "100", "111"],
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "3": ["110", "001", "010", "001", "110"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "110", "001", "110"],
    "6": ["011", "100", "110", "101", "010"], "7": ["111", "001", "010", "010", "010"],
    "8": ["010", "101", "010", "101", "010"], "9": ["010", "101", "011", "001", "110"],
    "?": ["110", "001", "010", "000", "010"],
}


class Canvas:
    def __init__(self):
        self.px = [[BACK] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if y in (y0, y1) or x in (x0, x1):
                    if edge is not None:
                        self.dot(x, y, edge)
                elif fill is not None:
                    self.dot(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        points = set()
        mark_line(points, x0, y0, x1, y1)
        for x, y in points:
            self.dot(x, y, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r + r:
                    inner = d < (r - 1) * (r - 1) + (r - 1)
                    if not inner:
                        self.dot(x, y, c)
                    elif fill is not None:
                        self.dot(x, y, fill)

    def text(self, s, x, y, c):
        for ch in s:
            rows = FONT.get(ch)
            if rows:
                for j, row in enumerate(rows):
                    for i, bit in enumerate(row):
                        if bit == "1":
                            self.dot(x + i, y + j, c)
            x += 4


def page(cv, x0, y0, x1, y1):
    cv.rect(x0, y0, x1, y1, fill=WHITE)
    cv.line(x1 - 3, y0, x1, y0 + 3, BLACK)
    for y in range(y0, y0 + 3):
        for x in range(x1 - 2 + (y - y0), x1 + 1):
            cv.dot(x, y, BACK)
    cv.line(x1 - 3, y0, x1 - 3, y0 + 3, BLACK)
    cv.line(x1 - 3, y0 + 3, x1, y0 + 3, BLACK)


def text_lines(cv, x0, x1, ys, c=GREY):
    for y in ys:
        cv.line(x0, y, x1, y, c)


def magnifier(cv, cx, cy, r=4):
    cv.circle(cx, cy, r, BLACK, fill=AQUA)
    cv.line(cx + r - 1, cy + r - 1, cx + r + 2, cy + r + 2, BLACK)
    cv.line(cx + r, cy + r - 1, cx + r + 3, cy + r + 2, BLACK)


def arrow_down(cv, x, y, c=BLUE):
    cv.line(x, y, x, y + 4, c)
    cv.line(x - 2, y + 2, x, y + 4, c)
    cv.line(x + 2, y + 2, x, y + 4, c)


def arrow_up(cv, x, y, c=BLUE):
    cv.line(x, y, x, y + 4, c)
    cv.line(x - 2, y + 2, x, y, c)
    cv.line(x + 2, y + 2, x, y, c)


def turn_arrow(cv, right):
    # an arc over the top with the head at the lower left (undo) or lower right (redo)
    pts = [(6, 9), (6, 6), (7, 4), (9, 3), (14, 3), (16, 4), (17, 6), (17, 9)]
    if right:
        pts = [(W - 1 - x, y) for x, y in pts]
    for (a, b), (c, d) in zip(pts, pts[1:]):
        cv.line(a, b, c, d, NAVY)
        cv.line(a, b + 1, c, d + 1, NAVY)
    hx = 6 if not right else 18
    cv.line(hx - 3, 8, hx, 11, NAVY)
    cv.line(hx + 3, 8, hx, 11, NAVY)
    cv.line(hx - 2, 8, hx + 2, 8, NAVY)


def draw_new(cv):
    page(cv, 7, 0, 17, 13)


def draw_open(cv):
    cv.rect(5, 3, 10, 5, fill=YELLOW)
    cv.rect(5, 4, 18, 12, fill=YELLOW)
    cv.line(7, 7, 20, 7, BLACK)
    cv.line(7, 7, 5, 12, BLACK)
    cv.line(20, 7, 18, 12, BLACK)
    for x in range(8, 20):
        cv.dot(x, 8, OLIVE)


def draw_save(cv):
    cv.rect(6, 0, 18, 13, fill=NAVY)
    cv.rect(8, 0, 16, 5, fill=WHITE)
    text_lines(cv, 9, 15, [2, 3])
    cv.rect(9, 9, 15, 13, fill=SILVER)
    cv.rect(10, 10, 11, 12, fill=NAVY, edge=NAVY)


def draw_print(cv):
    cv.rect(8, 0, 16, 5, fill=WHITE)
    cv.rect(5, 5, 19, 11, fill=SILVER)
    cv.rect(7, 9, 17, 13, fill=WHITE)
    cv.dot(17, 7, LIME)


def draw_copy(cv):
    page(cv, 5, 0, 13, 9)
    page(cv, 10, 4, 18, 13)
    text_lines(cv, 12, 16, [8, 10])


def draw_cut(cv):
    cv.line(8, 0, 14, 8, BLACK)
    cv.line(16, 0, 10, 8, BLACK)
    cv.circle(9, 10, 2, MAROON)
    cv.circle(15, 10, 2, MAROON)


def draw_paste(cv):
    cv.rect(5, 1, 16, 13, fill=OLIVE)
    cv.rect(8, 0, 13, 2, fill=SILVER)
    page(cv, 10, 5, 19, 13)


def draw_find(cv):
    magnifier(cv, 11, 5)


def draw_find_next(cv):
    magnifier(cv, 9, 5)
    arrow_down(cv, 18, 6)


def draw_find_previous(cv):
    magnifier(cv, 9, 5)
    arrow_up(cv, 18, 1)


def draw_replace(cv):
    magnifier(cv, 8, 4, 3)
    cv.text("A", 13, 1, RED)
    cv.line(13, 9, 18, 9, BLUE)
    cv.line(16, 7, 18, 9, BLUE)
    cv.line(16, 11, 18, 9, BLUE)
    cv.text("B", 19, 7, BLUE)


def draw_grep(cv):
    page(cv, 5, 0, 12, 8)
    page(cv, 8, 2, 15, 10)
    magnifier(cv, 15, 8, 3)


def draw_mark_line(cv):
    page(cv, 6, 0, 18, 13)
    text_lines(cv, 8, 16, [3, 9, 11])
    for x in range(7, 18):
        cv.dot(x, 6, RED)
        cv.dot(x, 5, RED)


def draw_divide(cv, side_by_side):
    cv.rect(5, 0, 19, 13, fill=WHITE)
    cv.rect(5, 0, 19, 2, fill=NAVY)
    if side_by_side:
        cv.line(12, 3, 12, 13, BLACK)
    else:
        cv.line(5, 8, 19, 8, BLACK)


def draw_help(cv):
    cv.circle(12, 6, 6, NAVY, fill=WHITE)
    cv.text("?", 11, 4, NAVY)


DRAWN = {
    1: draw_new, 4: draw_open, 5: draw_save, 125: draw_print, 35: lambda cv: turn_arrow(cv, False),
    36: lambda cv: turn_arrow(cv, True), 40: draw_copy, 42: draw_cut, 41: draw_paste, 62: draw_find,
    63: draw_find_next, 64: draw_find_previous, 65: draw_replace, 59: draw_grep, 56: draw_mark_line,
    140: lambda cv: draw_divide(cv, False), 406: lambda cv: draw_divide(cv, True), 179: draw_help,
}


def image_table():
    src = open(os.path.join(ROOT, "bars", "ToolbarSet.cpp"), encoding="utf-8").read()
    body = src.split("ToolbarImageTable[TOOLBAR_IMAGE_COUNT] = {", 1)[1].split("};", 1)[0]
    table = [int(n) for n in re.findall(r"\d+", body)]
    assert len(table) == 156, len(table)
    return table


def command_names():
    numbers = {}
    for m in re.finditer(r"(CMD_\w+)\s*=\s*(\d+)", open(os.path.join(ROOT, "config", "CommandNumbers.h")).read()):
        numbers[m.group(1)] = int(m.group(2))
    strings = {}
    for name in ("KeysMenus.rc",):
        for m in re.finditer(r'^\s*(\d+)\s+"((?:[^"\\]|\\.|"")*)"', open(os.path.join(ROOT, "config", "res", name),
                                                                       encoding="utf-8").read(), re.M):
            strings.setdefault(int(m.group(1)), m.group(2))
    names = {}
    src = open(os.path.join(ROOT, "config", "CommandNames.cpp"), encoding="utf-8").read()
    for m in re.finditer(r"\{(CMD_\w+|\d+),\s*\d+,\s*(\d+)\}", src):
        key = m.group(1)
        command = numbers.get(key) if key.startswith("CMD_") else int(key)
        if command is not None and command not in names and int(m.group(2)) in strings:
            names[command] = strings[int(m.group(2))]
    return names


def abbreviation(name, command):
    words = re.findall(r"[A-Za-z0-9]+", name.replace("&", ""))
    if not words:
        return str(command)[-3:]
    if len(words) == 1:
        return words[0][:3].upper()
    return "".join(w[0] for w in words[:3]).upper()


def draw_lettered(cv, letters):
    width = 4 * len(letters) + 1
    x0 = (W - width) // 2
    cv.rect(x0 - 1, 2, x0 + width - 1, 10, fill=WHITE, edge=GREY)
    cv.text(letters, x0 + 1, 4, NAVY)


def picture(command, names):
    cv = Canvas()
    if command in DRAWN:
        DRAWN[command](cv)
    else:
        draw_lettered(cv, abbreviation(names.get(command, ""), command))
    return cv.px


def scaled_strip(pictures, scale):
    cw, ch = int(W * scale), int(H * scale)
    rows = [[BACK] * (cw * len(pictures)) for _ in range(ch)]
    for k, px in enumerate(pictures):
        for y in range(ch):
            sy = min(H - 1, int(y / scale))
            for x in range(cw):
                rows[y][k * cw + x] = px[sy][min(W - 1, int(x / scale))]
    return rows


def write_bmp4(path, rows):
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            line[x // 2] |= c << (4 if x % 2 == 0 else 0)
        data += line
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def write_bmp8(path, rows):
    """Palette index 0 is transparent (the toolbar puts the button face there); the 16
    colours follow it, so the grey background becomes index 0."""
    h, w = len(rows), len(rows[0])
    stride = (w + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            line[x] = 0 if c == BACK else c + 1
        data += line
    colours = [PALETTE[BACK]] + PALETTE
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, len(colours), 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def main():
    names = command_names()
    pictures = [picture(c, names) for c in image_table()]
    write_bmp4(os.path.join(HERE, "ToolbarStrip221.bmp"), scaled_strip(pictures, 1))
    for suffix, scale in (("", 1), ("_150", 1.5), ("_200", 2)):
        write_bmp4(os.path.join(HERE, "twm", "TwToolbar32%s.bmp" % suffix), scaled_strip(pictures, scale))
    write_bmp8(os.path.join(HERE, "twm", "TwToolbar8.bmp"), scaled_strip(pictures, 1))


if __name__ == "__main__":
    main()

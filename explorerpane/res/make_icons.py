#!/usr/bin/env python3
# Writes the explorer pane's small icons (16 x 16, 32-bit with mask) as .ico files:
# 105 folder, 106 up, 109 editor window, 110 tab group, 111 bookmark item. Run it again
# after changing a picture; the .ico files are kept in the tree.
import struct, os

def ico(pixels):
    # pixels: 16 rows of 16 (r, g, b, a) from the top
    xor = b''.join(struct.pack('<BBBB', b, g, r, a) for row in reversed(pixels) for (r, g, b, a) in row)
    mask = b''
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (15 - x)
        mask += struct.pack('>H', bits) + b'\0\0'
    header = struct.pack('<IiiHHIIiiII', 40, 16, 32, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(image), 22) + image

def canvas():
    return [[(0, 0, 0, 0)] * 16 for _ in range(16)]

def fill(c, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            c[y][x] = colour + (255,)

def frame(c, x0, y0, x1, y1, colour):
    for x in range(x0, x1):
        c[y0][x] = c[y1 - 1][x] = colour + (255,)
    for y in range(y0, y1):
        c[y][x0] = c[y][x1 - 1] = colour + (255,)

def folder():
    c = canvas()
    fill(c, 1, 3, 7, 5, (230, 190, 60))
    fill(c, 1, 5, 15, 14, (245, 205, 80))
    frame(c, 1, 5, 15, 14, (160, 120, 20))
    return c

def up():
    c = canvas()
    green = (40, 140, 40)
    for y in range(2, 9):
        half = y - 2
        fill(c, 8 - half, y, 8 + half, y + 1, green)
    fill(c, 6, 9, 10, 14, green)
    return c

def editor_window():
    c = canvas()
    fill(c, 1, 2, 15, 14, (255, 255, 255))
    fill(c, 1, 2, 15, 4, (40, 80, 170))
    frame(c, 1, 2, 15, 14, (40, 40, 40))
    for y in (6, 8, 10):
        fill(c, 3, y, 12, y + 1, (120, 120, 120))
    return c

def tab_group():
    c = canvas()
    fill(c, 2, 1, 7, 4, (200, 200, 200))
    fill(c, 7, 1, 12, 4, (150, 150, 220))
    fill(c, 1, 4, 15, 15, (255, 255, 255))
    frame(c, 1, 4, 15, 15, (40, 40, 40))
    fill(c, 3, 7, 12, 8, (120, 120, 120))
    fill(c, 3, 10, 10, 11, (120, 120, 120))
    return c

def bookmark_item():
    c = canvas()
    fill(c, 4, 1, 12, 15, (210, 50, 50))
    for y in range(11, 15):
        d = y - 10
        fill(c, 8 - d + 1, y, 8 + d - 1, y + 1, (0, 0, 0))
        for x in range(8 - d + 1, 8 + d - 1):
            c[y][x] = (0, 0, 0, 0)
    return c

here = os.path.dirname(os.path.abspath(__file__))
for name, picture in (('Folder', folder), ('Up', up), ('EditorWindow', editor_window), ('TabGroup', tab_group),
                      ('BookmarkItem', bookmark_item)):
    with open(os.path.join(here, name + '.ico'), 'wb') as f:
        f.write(ico(picture()))

/*
 * Draws the small marks into one monochrome strip, a cell at a time, so that a painter can later
 * copy a mark by its cell's x. BuildMarkGlyphs works out the cell size from the font metrics,
 * replaces the bitmap in the glyph DC, draws the arrows with a scoped pen, copies the tab, escape
 * and form-feed pictures from resources and thins the space marks to dots. The turn for vertical
 * writing comes last, because all the drawing uses unturned coordinates. White is the empty ground
 * and black the mark throughout.
 */
#include "draw/MarkGlyphs.h"

#include <string.h>

#include <initializer_list>

#include "draw/TextRenderer.h"
#include "draw/WidthCache.h"

namespace {

// Holds a black pen selected in the DC for the length of a scope. The destructor puts the former
// pen back before deleting its own, since GDI does not delete a pen that is still selected.
// Copying is off because two owners would delete the same pen twice.
struct Pen {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  Pen(HDC d, int width) : dc(d) {
    pen = CreatePen(PS_SOLID, width < 1 ? 1 : width, RGB(0, 0, 0));
    old = pen ? SelectObject(dc, pen) : nullptr;
  }
  ~Pen() {
    if (old) SelectObject(dc, old);
    if (pen) DeleteObject(pen);
  }
  // Both ends drawn: LineTo leaves out its last pixel.
  void Line(int x1, int y1, int x2, int y2) const {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetPixelV(dc, x2, y2, RGB(0, 0, 0));
  }
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
};

// The cell must be tab, escape or form feed, which follow each other in the enum, as it indexes
// the table directly. A text height of 18 gives column 1, the 16-pixel pictures; heights of 24 and
// more share the last column.
int PictureFor(int cell, int h) {
  static const int kIds[3][4] = {
      {IDB_TAB_12, IDB_TAB_16, IDB_TAB_20, IDB_TAB_24},
      {IDB_ESCAPE_12, IDB_ESCAPE_16, IDB_ESCAPE_20, IDB_ESCAPE_24},
      {IDB_FORM_FEED_12, IDB_FORM_FEED_16, IDB_FORM_FEED_20, IDB_FORM_FEED_24},
  };
  int size = h <= 15 ? 0 : h <= 19 ? 1 : h <= 23 ? 2 : 3;
  return kIds[cell - MARK_TAB][size];
}

// Copies a picture resource into the strip at (x, y), at most width x height of it.
void PutPicture(HDC strip, HINSTANCE resources, int id, int x, int y, int width, int height) {
  HBITMAP picture = static_cast<HBITMAP>(LoadImageW(resources, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
  if (!picture) return;
  HDC source = CreateCompatibleDC(strip);
  if (source) {
    HGDIOBJ old = SelectObject(source, picture);
    BitBlt(strip, x, y, width, height, source, 0, 0, SRCCOPY);
    // The picture has to leave the source DC first, or the DeleteObject below would fail and leak
    // it.
    SelectObject(source, old);
    DeleteDC(source);
  }
  DeleteObject(picture);
}

BITMAP PictureSize(HINSTANCE resources, int id) {
  BITMAP info = {};
  HBITMAP picture = static_cast<HBITMAP>(LoadImageW(resources, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
  if (picture) {
    GetObjectW(picture, sizeof info, &info);
    DeleteObject(picture);
  }
  return info;
}

// Leaves only every second pixel of the cell's black pixels black.
void DotCell(HDC dc, int x, int width, int height, HBRUSH halftone) {
  if (halftone) {
    HGDIOBJ old = SelectObject(dc, halftone);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    PatBlt(dc, x, 0, width, height, 0xFA0089);   // dest | pattern: the pattern's white dots go white
    SelectObject(dc, old);
  } else {
    DotRect(dc, x, 0, width, height, 1);
  }
}

}  // namespace

int BuildMarkGlyphs(MarkGlyphStrip* strip, HDC glyphDc, HBITMAP* bitmap, HDC dc, const MarkGlyphMetrics* m,
                    HBRUSH halftoneBrush, int vertical, TextRenderer* renderer, HINSTANCE resources) {
  if (!glyphDc) return 0;
  if (!resources) resources = GetModuleHandleW(nullptr);
  const int w = m->charWidth > 0 ? m->charWidth : 8;
  const int h = m->textHeight > 0 ? m->textHeight : 16;
  const int pitch = m->rowPitch > 0 ? m->rowPitch : h;
  memset(strip, 0, sizeof *strip);

  int fw = 2 * w;
  if (m->proportional && m->fullWidthSpace && m->fullWidthSpace[0]) {
    if (renderer) {
      int fine = renderer->table->measureInternal(renderer, m->fullWidthSpace, 2);
      strip->fullWidthAdvance = fine;
      fw = fine / RENDERER_UNITS;
    } else {
      SIZE size = {};
      if (dc && GetTextExtentPoint32A(dc, m->fullWidthSpace, 2, &size) && size.cx > 0) fw = size.cx;
    }
  }
  strip->fullWidthWidth = fw;
  // Rounds the wider of the two widths up to a multiple of 16: widths 10 and 20 give (20 + 15) /
  // 16 * 16 = 32.
  const int c = ((w > fw ? w : fw) + 15) / 16 * 16;
  strip->cellWidth = c;
  for (int k = 0; k < MARK_CELLS; ++k) strip->cellX[k] = k * c;
  strip->height = pitch;
  strip->stripWidth = MARK_CELLS * c;

  if (*bitmap) {
    SelectObject(glyphDc, GetStockObject(BLACK_PEN));   // nothing of ours stays selected
    DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  *bitmap = CreateBitmap(strip->stripWidth, pitch, 1, 1, nullptr);
  if (!*bitmap) return 0;
  SelectObject(glyphDc, *bitmap);
  // A bitmap created without bits has undefined content, so it is cleared to white before anything
  // is drawn.
  PatBlt(glyphDc, 0, 0, strip->stripWidth, pitch, WHITENESS);
  SetTextColor(glyphDc, RGB(0, 0, 0));
  SetBkColor(glyphDc, RGB(255, 255, 255));

  const int thin = w > 23 ? w / 12 : 1;
  const int fifth = h / 5;
  const int ascent = m->ascent > 0 ? m->ascent : h - h / 5;
  // Arm length of the arrow heads, a third of the height between the top fifth and the ascent but
  // at least 3: ascent 24 and fifth 6 give 19 / 3 = 6.
  const int s = (ascent - fifth + 1) / 3 > 3 ? (ascent - fifth + 1) / 3 : 3;
  {
    Pen pen(glyphDc, thin);
    // Newline: a down arrow.
    const int x0 = strip->cellX[MARK_NEWLINE] + w / 2;
    const int bottom = ascent - 2;
    pen.Line(x0, fifth, x0, bottom);
    pen.Line(x0, bottom, x0 - s, bottom - s);
    pen.Line(x0, bottom, x0 + s, bottom - s);

    // Last edit: a 5 x 5 corner.
    const int le = strip->cellX[MARK_LAST_EDIT];
    pen.Line(le, 0, le, 4);
    pen.Line(le, 4, le + 4, 4);

    // Range end: a left arrow against a bar; CR: a left arrow.
    const int mid = pitch / 2;
    for (int cell : {MARK_RANGE_END, MARK_CR}) {
      const int x = strip->cellX[cell];
      pen.Line(x + w - 1, mid, x, mid);
      pen.Line(x, mid, x + s, mid - s);
      pen.Line(x, mid, x + s, mid + s);
    }
    const int re = strip->cellX[MARK_RANGE_END];
    pen.Line(re, fifth, re, pitch - fifth);
    pen.Line(re + 1, fifth, re + 1, pitch - fifth);
  }
  {
    // CR+LF: down, then left.
    Pen pen(glyphDc, w >= 24 ? w / 12 : 1);
    const int x = strip->cellX[MARK_CRLF];
    const int right = x + (w < 7 ? w / 2 + 2 : w - 2);
    const int mid = pitch / 2;
    pen.Line(right, fifth, right, mid);
    pen.Line(right, mid, x, mid);
    pen.Line(x, mid, x + s, mid - s);
    pen.Line(x, mid, x + s, mid + s);
  }

  // Tab, escape and form feed: pictures by size; a large tab is drawn.
  const BITMAP tabSize = PictureSize(resources, PictureFor(MARK_TAB, h));
  // Pictures larger than a character cell are cut at the right and bottom, not scaled.
  int gw = tabSize.bmWidth, gh = tabSize.bmHeight;
  if (gw > w) gw = w;
  if (gh > h) gh = h;
  strip->glyphWidth = gw;
  strip->glyphHeight = gh;
  strip->glyphY = (h - gh) / 2;
  for (int cell : {MARK_TAB, MARK_ESCAPE, MARK_FORM_FEED}) {
    if (cell == MARK_TAB && h >= 24 && w > 11) {
      Pen pen(glyphDc, w / 12);
      const int x = strip->cellX[MARK_TAB] + w / 10;
      pen.Line(x, h / 2 - w / 5, x + w / 5, h / 2);
      pen.Line(x + w / 5, h / 2, x, h / 2 + w / 5);
      continue;
    }
    PutPicture(glyphDc, resources, PictureFor(cell, h), strip->cellX[cell], strip->glyphY, gw, gh);
  }

  {
    // Full-width space: a dotted frame; half-width space: a dotted bracket.
    Pen pen(glyphDc, 1);
    const int x4 = strip->cellX[MARK_FULL_SPACE];
    const int frame = m->proportional ? fw : 2 * (m->spaceWidth > 0 ? m->spaceWidth : w);
    HGDIOBJ oldBrush = SelectObject(glyphDc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom edge, hence the + 1. A frame of 16 runs from x4 +
    // 4 to x4 + 12.
    Rectangle(glyphDc, x4 + frame / 4, frame / 4, x4 + frame - frame / 4 + 1, h - h / 4 + 1);
    SelectObject(glyphDc, oldBrush);
    const int x5 = strip->cellX[MARK_HALF_SPACE];
    const int sw = m->spaceWidth > 0 ? m->spaceWidth : w;
    pen.Line(x5, h - 3, x5, h - 3 - h / 3);
    pen.Line(x5 + sw - 2, h - 3, x5 + sw - 2, h - 3 - h / 3);
    pen.Line(x5, h - 2, x5 + sw - 2, h - 2);
  }
  // Dotting comes after the drawing, because it whitens half the pixels that are already in the
  // cell.
  DotCell(glyphDc, strip->cellX[MARK_FULL_SPACE], c, pitch, halftoneBrush);
  DotCell(glyphDc, strip->cellX[MARK_HALF_SPACE], c, pitch, halftoneBrush);

  if (vertical) RotateBitmap(glyphDc, bitmap);
  return 1;
}

// When the new bitmap or its DC cannot be made, *bitmap stays as it was, unturned and still
// selected.
void RotateBitmap(HDC dc, HBITMAP* bitmap) {
  BITMAP info = {};
  if (!*bitmap || !GetObjectW(*bitmap, sizeof info, &info)) return;
  const int width = info.bmWidth, height = info.bmHeight;
  HBITMAP turned = CreateBitmap(height, width, 1, 1, nullptr);
  if (!turned) return;
  HDC target = CreateCompatibleDC(dc);
  if (!target) {
    DeleteObject(turned);
    return;
  }
  HGDIOBJ old = SelectObject(target, turned);
  PatBlt(target, 0, 0, height, width, WHITENESS);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0) SetPixelV(target, height - 1 - y, x, RGB(0, 0, 0));
  SelectObject(target, old);
  DeleteDC(target);
  // Selecting the turned bitmap releases the old one from dc, which must happen before it can be
  // deleted.
  SelectObject(dc, turned);
  DeleteObject(*bitmap);
  *bitmap = turned;
}

// Row 0 starts at column 0 and row 1 at column 1, giving a checkerboard: the pixels whose row and
// column add up to an even number are set.
void DotRect(HDC dc, int x, int y, int width, int height, int white) {
  for (int row = 0; row < height; ++row)
    for (int col = (row & 1); col < width; col += 2) PatBlt(dc, x + col, y + row, 1, 1, white ? WHITENESS : BLACKNESS);
}

/*
 * Draws one-colour symbols by copying a cell of a monochrome strip twice, first to blacken and
 * then to colour. The screen's DPI gives a size class from 0 to 2, and the same class picks the
 * strip and the factor for offset and size, so the two stay in step. Strips are cached in
 * g_strips, and the target context gets its colours back after drawing.
 */
#include "search/ButtonGlyphs.h"

#include "platform/ShellServices.h"

namespace {

// Loaded on first use and kept for the life of the process.
HBITMAP g_strips[3];

// index is a size class, 0 to 2. A failed load leaves the slot null, so the next call tries again.
HBITMAP Strip(int index) {
  static const int kIds[3] = {IDB_GLYPHS_96, IDB_GLYPHS_144, IDB_GLYPHS_192};
  if (!g_strips[index])
    g_strips[index] = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIds[index]),
                                                      IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
  return g_strips[index];
}

// 0 below 144 DPI, 1 from 144, 2 from 192.
int SizeClass(int dpi) { return dpi >= 192 ? 2 : dpi >= 144 ? 1 : 0; }

// Whole-number arithmetic: at class 1 the offset 104 becomes 156 and a width of 5 becomes 7.
int Scale(int value, int sizeClass) { return sizeClass == 2 ? value * 2 : sizeClass == 1 ? value * 3 / 2 : value; }

}  // namespace

int GlyphScreenDpi() { return g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi(); }

DWORD DrawGlyphBitmap(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color, int unscaled,
                      int keepSize) {
  int sizeClass = 0;
  if (!unscaled) {
    sizeClass = SizeClass(GlyphScreenDpi());
    offset = Scale(offset, sizeClass);
    if (!keepSize) {
      width = Scale(width, sizeClass);
      height = Scale(height, sizeClass);
    }
  }
  const DWORD size = ((DWORD)(height & 0xFFFF) << 16) | (DWORD)(width & 0xFFFF);
  HBITMAP strip = Strip(sizeClass);
  if (!strip) return size;
  const int x = rect->left + (rect->right - rect->left - width) / 2;
  const int y = rect->top + (rect->bottom - rect->top - height) / 2;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return size;
  HGDIOBJ old = SelectObject(memory, strip);
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  // A monochrome source paints its 0 bits in the text colour and its 1 bits in the
  // background colour: the AND blackens the symbol, the OR then colours it.
  BitBlt(dc, x, y, width, height, memory, offset, 0, SRCAND);
  SetTextColor(dc, color);
  SetBkColor(dc, RGB(0, 0, 0));
  BitBlt(dc, x, y, width, height, memory, offset, 0, SRCPAINT);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  // The cached strip must leave the memory context, as a bitmap can be selected into only one
  // context at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
  return size;
}

DWORD DrawScaledGlyph(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color) {
  return DrawGlyphBitmap(dc, rect, offset, width, height, color, 0, 0);
}

DWORD DrawSmallGlyph(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color) {
  return DrawGlyphBitmap(dc, rect, offset, width, height, color, 1, 1);
}

void TriangleGlyphSize(int pointsRight, int* width, int* height) {
  switch (SizeClass(GlyphScreenDpi())) {
    case 2:
      *width = pointsRight ? 10 : 15;
      *height = pointsRight ? 15 : 10;
      break;
    case 1:
      *width = *height = 7;
      break;
    default:
      *width = *height = 5;
      break;
  }
}

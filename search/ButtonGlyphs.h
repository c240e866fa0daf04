// The small monochrome symbols of buttons, captions, margins and bars: one strip of glyphs
// among the program's bitmaps for each screen size (242 for 96 DPI, 1075 and 1076 the
// same glyphs 1.5 and 2 times as large), drawn transparently in one colour. A glyph is
// named by its x offset in the 96-DPI strip, cells 8 pixels apart; in a cell the 0 bits
// are the symbol and the 1 bits let the target show through.
#pragma once
#include <windows.h>

enum ButtonGlyph : int {
  GLYPH_DOWN_TRIANGLE = 0,    // 5 wide, 3 high (rows 1-3 of a 5 by 5 cell)
  GLYPH_CROSS = 96,           // 5 by 5
  GLYPH_RIGHT_TRIANGLE = 104, // 3 wide, 5 high (columns 1-3 of a 5 by 5 cell)
};

enum ButtonGlyphStrip : int {
  IDB_GLYPHS_96 = 242,        // 200 by 8
  IDB_GLYPHS_144 = 1075,      // 300 by 12
  IDB_GLYPHS_192 = 1076,      // 400 by 16
};

// Draws the glyph centred in the rectangle (it overhangs a smaller one) in colour and
// restores the target's text and background colours. Unscaled: the 96-DPI strip with the
// offset and size as given. Otherwise the strip of the screen's DPI with the offset (and,
// unless keepSize, the size) scaled by 2 from 192 DPI and 3/2 from 144. Returns the size
// drawn, height in the high 16 bits and width in the low 16; nothing is drawn when the
// strip cannot be loaded.
DWORD DrawGlyphBitmap(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color, int unscaled,
                      int keepSize);
// Offset and size scaled.
DWORD DrawScaledGlyph(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color);
// The 96-DPI strip, nothing scaled.
DWORD DrawSmallGlyph(HDC dc, const RECT* rect, int offset, int width, int height, COLORREF color);

// The size a triangle of the strip is drawn at (with keepSize) for the screen's DPI: 5 by
// 5, 7 by 7 from 144 DPI, from 192 DPI 15 by 10 pointing down and 10 by 15 pointing right.
void TriangleGlyphSize(int pointsRight, int* width, int* height);

// The screen's vertical DPI as the glyphs use it (read once at start-up).
int GlyphScreenDpi();

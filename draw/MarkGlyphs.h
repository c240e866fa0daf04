// The glyph strip: the marks the painters show for invisible characters (newlines,
// tabs, spaces, control codes) and the small last-edit mark, drawn once per font into
// one monochrome bitmap of ten cells and copied from there in the text colour
// (black pixels are the mark). In vertical writing the finished strip is turned a
// quarter turn clockwise.
//
// Bitmap resources of the program (1 bit per pixel), by the text height h:
//   mark        h <= 15      16-19        20-23        24 and more
//   tab         158 (6x12)   159 (8x16)   156 (10x20)  157 (12x24) with char width <= 11, else drawn
//   escape      161          160          163          162
//   form feed   169          168          155          170
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextRenderer;

enum MarkCell {
  MARK_NEWLINE = 0, MARK_TAB, MARK_ESCAPE, MARK_FORM_FEED, MARK_FULL_SPACE, MARK_HALF_SPACE,
  MARK_LAST_EDIT, MARK_RANGE_END, MARK_CR, MARK_CRLF, MARK_CELLS
};

enum MarkBitmapId {
  IDB_TAB_12 = 158, IDB_TAB_16 = 159, IDB_TAB_20 = 156, IDB_TAB_24 = 157,
  IDB_ESCAPE_12 = 161, IDB_ESCAPE_16 = 160, IDB_ESCAPE_20 = 163, IDB_ESCAPE_24 = 162,
  IDB_FORM_FEED_12 = 169, IDB_FORM_FEED_16 = 168, IDB_FORM_FEED_20 = 155, IDB_FORM_FEED_24 = 170,
};

// Kept in the view (its bitmap is the view's markGlyphBitmap, selected into its glyph DC).
struct MarkGlyphStrip {
  int32_t cellWidth;              // max(char width, full-width width) rounded up to 16
  int32_t cellX[MARK_CELLS];      // x of each cell (cell k at k x cellWidth)
  int32_t height;                 // row pitch
  int32_t glyphWidth, glyphHeight;  // of the tab, escape and form-feed pictures
  int32_t glyphY;                 // (text height - glyph height) / 2
  int32_t fullWidthWidth;         // px of the full-width space
  int32_t fullWidthAdvance;       // the same in 1/128 px when the renderer measured it, else 0
  int32_t stripWidth;             // 10 cells
};

// What the strip is drawn for.
struct MarkGlyphMetrics {
  int32_t charWidth, rowPitch, textHeight, ascent, spaceWidth;
  int32_t proportional;
  const char* fullWidthSpace;     // the full-width space in the view code page (2 bytes), or null
};

// Draws the strip into a new monochrome bitmap (the old one in *bitmap is deleted); dc
// holds the view font (for measuring the full-width space); resources is the module
// with the pictures (null: the program). 1, or 0 when no bitmap could be made.
int BuildMarkGlyphs(MarkGlyphStrip* strip, HDC glyphDc, HBITMAP* bitmap, HDC dc, const MarkGlyphMetrics* metrics,
                    HBRUSH halftoneBrush, int vertical, TextRenderer* renderer, HINSTANCE resources);
// Replaces the bitmap selected in dc (*bitmap) by a copy turned a quarter turn clockwise:
// pixel (x, y) goes to (height - 1 - y, x).
void RotateBitmap(HDC dc, HBITMAP* bitmap);
// Every second pixel of each line (the phase alternating by line) set white or black.
void DotRect(HDC dc, int x, int y, int width, int height, int white);

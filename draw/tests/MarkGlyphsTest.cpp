/*
 * Builds strips of mark pictures in a memory DC and checks them pixel by pixel. Each test makes
 * font metrics, has the strip built for them, and then reads the pixels through the same DC, so
 * the finished bitmap has to be selected there when the build returns. Cell positions come from
 * the strip record the build fills in, which makes a successful build the condition for every
 * later check. The tests cover cell sizes, the shape and limits of single marks, repeated builds
 * and the turned strip for vertical text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/MarkGlyphs.h"

namespace {

// A monochrome strip built for metrics, read back as rows of '#' (black) and '.'.
struct Strip {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  MarkGlyphStrip strip = {};
  Strip() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // The DC's first bitmap is remembered so that the destructor can put it back.
    old = GetCurrentObject(dc, OBJ_BITMAP);
  }
  ~Strip() {
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back in first.
    SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The bitmap handle is passed by address, so each build replaces it and the destructor deletes
  // the latest one.
  int Build(const MarkGlyphMetrics& m, int vertical = 0) {
    return BuildMarkGlyphs(&strip, dc, &bitmap, nullptr, &m, nullptr, vertical, nullptr, nullptr);
  }
  // Outside the bitmap GetPixel returns CLR_INVALID, which is not black after the mask, so a
  // rectangle reaching over the edge counts no ink there.
  bool Black(int x, int y) const { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0; }
  int BlackIn(int x, int y, int w, int h) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) n += Black(i, j);
    return n;
  }
  // Rows end in line breaks, so a failed comparison prints the mark as a readable picture.
  std::string Picture(int x, int y, int w, int h) const {
    std::string s;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) s += Black(i, j) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

MarkGlyphMetrics Metrics(int charWidth, int textHeight, int rowPitch) {
  MarkGlyphMetrics m = {};
  m.charWidth = charWidth;
  m.textHeight = textHeight;
  m.rowPitch = rowPitch;
  // The ascent is about four fifths of the height: 16 - 16 / 5 = 13 in whole numbers.
  m.ascent = textHeight - textHeight / 5;
  m.spaceWidth = charWidth;
  return m;
}

TEST(MarkGlyphs, CellsAreWideEnoughForAFullWidthCharacter) {
  struct Case {
    int charWidth, textHeight, cellWidth, glyphWidth, glyphHeight;
  } cases[] = {
      {6, 12, 16, 6, 12},     // 2 x 6 = 12 rounds up to 16; the 6 x 12 pictures
      {8, 16, 16, 8, 16},
      {9, 16, 32, 8, 16},     // 18 needs a second 16
      {10, 20, 32, 10, 20},
      {12, 24, 32, 12, 24},
      {5, 24, 16, 5, 24},     // a picture wider than the character is cut to it
  };
  for (const Case& c : cases) {
    Strip s;
    ASSERT_EQ(1, s.Build(Metrics(c.charWidth, c.textHeight, c.textHeight + 2)));
    EXPECT_EQ(s.strip.cellWidth, c.cellWidth) << c.charWidth;
    EXPECT_EQ(s.strip.stripWidth, MARK_CELLS * c.cellWidth);
    EXPECT_EQ(s.strip.cellX[MARK_CRLF], MARK_CRLF * c.cellWidth);
    EXPECT_EQ(s.strip.glyphWidth, c.glyphWidth) << c.charWidth << "x" << c.textHeight;
    EXPECT_EQ(s.strip.glyphHeight, c.glyphHeight);
    // In these cases the picture is as high as the text, so the offset comes to 0.
    EXPECT_EQ(s.strip.glyphY, (c.textHeight - c.glyphHeight) / 2);
    EXPECT_EQ(s.strip.fullWidthWidth, 2 * c.charWidth);
    BITMAP info = {};
    ASSERT_TRUE(GetObjectW(s.bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, s.strip.stripWidth);
    // The bitmap is as high as the row pitch, here two more than the text.
    EXPECT_EQ(info.bmHeight, c.textHeight + 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
  }
}

TEST(MarkGlyphs, EveryMarkHasInkInItsCellOnly) {
  Strip s;
  ASSERT_EQ(1, s.Build(Metrics(8, 16, 18)));
  const int c = s.strip.cellWidth;
  for (int cell = 0; cell < MARK_CELLS; ++cell)
    EXPECT_GT(s.BlackIn(cell * c, 0, c, 18), 0) << "cell " << cell;
  // The newline arrow stands in the character's width, not beyond.
  EXPECT_EQ(s.BlackIn(8 + 1, 0, c - 9, 18), 0);
  // The last-edit corner is 5 x 5 in the top left of its cell.
  EXPECT_EQ(s.Picture(s.strip.cellX[MARK_LAST_EDIT], 0, 6, 6),
            "#.....\n"
            "#.....\n"
            "#.....\n"
            "#.....\n"
            "#####.\n"
            "......\n");
}

TEST(MarkGlyphs, SmallFontsTakeTheSmallPictures) {
  Strip s;
  ASSERT_EQ(1, s.Build(Metrics(6, 12, 12)));
  // The 6 x 12 tab picture: a chevron.
  const std::string tab = s.Picture(s.strip.cellX[MARK_TAB], 0, 6, 12);
  EXPECT_GT(s.BlackIn(s.strip.cellX[MARK_TAB], 0, 6, 12), 4) << tab;
  // The cell is 16 wide for a 6-pixel character, so the 10 columns to the right must stay white.
  EXPECT_EQ(s.BlackIn(s.strip.cellX[MARK_TAB] + 6, 0, s.strip.cellWidth - 6, 12), 0) << tab;
  // The three pictures differ.
  EXPECT_NE(tab, s.Picture(s.strip.cellX[MARK_ESCAPE], 0, 6, 12));
  EXPECT_NE(tab, s.Picture(s.strip.cellX[MARK_FORM_FEED], 0, 6, 12));
}

TEST(MarkGlyphs, ALargeWideTabIsDrawnAsAChevron) {
  Strip s;
  ASSERT_EQ(1, s.Build(Metrics(12, 24, 24)));
  // The point of the chevron at (w/10 + w/5, h/2) and both arms meeting it.
  const int x = s.strip.cellX[MARK_TAB] + 1;
  // For a 12 x 24 cell, w / 10 = 1 and w / 5 = 2 put the point 3 pixels into the cell at height
  // 12. The arms start 2 pixels to its left, at heights 10 and 14.
  EXPECT_TRUE(s.Black(x + 2, 12));
  EXPECT_TRUE(s.Black(x, 12 - 2));
  EXPECT_TRUE(s.Black(x, 12 + 2));
  EXPECT_FALSE(s.Black(x + 3, 12));
}

TEST(MarkGlyphs, SpacesAreDotted) {
  Strip s;
  ASSERT_EQ(1, s.Build(Metrics(8, 16, 16)));
  // No two black pixels side by side anywhere in the two space cells.
  for (int cell : {MARK_FULL_SPACE, MARK_HALF_SPACE}) {
    const int x0 = s.strip.cellX[cell];
    int pairs = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = x0; x < x0 + s.strip.cellWidth - 1; ++x) pairs += s.Black(x, y) && s.Black(x + 1, y);
    EXPECT_EQ(pairs, 0) << cell;
    // An empty cell would have no pairs either, so the dots must also be there.
    EXPECT_GT(s.BlackIn(x0, 0, s.strip.cellWidth, 16), 4) << cell;
  }
}

TEST(MarkGlyphs, RebuildingGivesTheSameStrip) {
  Strip s;
  const MarkGlyphMetrics m = Metrics(8, 16, 18);
  ASSERT_EQ(1, s.Build(m));
  const std::string first = s.Picture(0, 0, s.strip.stripWidth, 18);
  HBITMAP before = s.bitmap;
  // The second build starts with the first one's strip record and bitmap still in place, and
  // nothing left from them may show in the result.
  ASSERT_EQ(1, s.Build(m));
  EXPECT_NE(before, s.bitmap) << "a new bitmap";
  EXPECT_EQ(first, s.Picture(0, 0, s.strip.stripWidth, 18));
}

TEST(MarkGlyphs, VerticalStripIsTurnedClockwise) {
  Strip flat, turned;
  const MarkGlyphMetrics m = Metrics(8, 16, 18);
  ASSERT_EQ(1, flat.Build(m));
  ASSERT_EQ(1, turned.Build(m, 1));
  BITMAP info = {};
  ASSERT_TRUE(GetObjectW(turned.bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 18);
  EXPECT_EQ(info.bmHeight, flat.strip.stripWidth);
  // A quarter turn clockwise takes the pixel (x, y) to (17 - y, x): the top row becomes the
  // rightmost column and the bottom row, 17, becomes column 0.
  int mismatches = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < flat.strip.stripWidth; ++x) mismatches += flat.Black(x, y) != turned.Black(18 - 1 - y, x);
  EXPECT_EQ(mismatches, 0);
}

TEST(MarkGlyphs, DotRectSetsEverySecondPixel) {
  Strip s;
  ASSERT_EQ(1, s.Build(Metrics(8, 16, 16)));
  // The area still holds marks from the build, so it is cleared to white first.
  PatBlt(s.dc, 0, 0, 16, 4, WHITENESS);
  DotRect(s.dc, 0, 0, 6, 3, 0);
  // The picture is read one pixel wider and higher than the 6 x 3 rectangle to show that the dots
  // stop at its edges. Black falls where x + y is even.
  EXPECT_EQ(s.Picture(0, 0, 7, 4),
            "#.#.#..\n"
            ".#.#.#.\n"
            "#.#.#..\n"
            ".......\n");
}

}  // namespace

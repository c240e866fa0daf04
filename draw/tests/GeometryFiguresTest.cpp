// The view's geometry as numbers: margin cells, ruler labels, bar ranges, smooth steps,
// text-area cells and the tab-stop table edits of ruler drags.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "draw/GeometryFigures.h"

namespace {

TEST(MarginNumber, CellsShowTheTailOfTheField) {
  struct Case {
    uint32_t line;
    int digitClass, perPage, binary;
    const char* shown;
  } cases[] = {
      {12345, 0, 0, 0, "2345"},    {12345, 2, 0, 0, "12345"},  {7, 0, 0, 0, "   7"},
      {7, 3, 0, 0, "     7"},     {1234567, 5, 0, 0, " 1234567"},
      {51, 0, 50, 0, "P2  "},      {52, 0, 50, 0, "   2"},     {1, 0, 50, 0, "P1  "},
      {501, 0, 50, 0, "P11 "},     {5001, 0, 50, 0, "P101"},   {100001, 0, 50, 0, "P001"},
      {51, 3, 50, 0, "P2  "},      // page numbers never widen the cell
      {3, 0, 0, 1, "0020"},        {1, 0, 0, 1, "0000"},       {0x1235, 2, 0, 1, "12340"},
  };
  for (const Case& c : cases) {
    char out[16];
    int n = FormatMarginNumber(out, c.line, c.digitClass, c.perPage, c.binary);
    EXPECT_STREQ(out, c.shown) << c.line << " class " << c.digitClass << " page " << c.perPage;
    EXPECT_EQ(n, (int)strlen(c.shown));
  }
}

// Cells count from 0. One letter covers cells 0 to 25 and two letters the next 26 x 26, up to 701;
// from 702 on the label is the one-based number. The column argument shows only in the columns
// style, and binary takes precedence over letters with the zero-based cell in hex, 26 = 1A.
TEST(RulerLabels, LettersThenNumbers) {
  struct Case {
    int cell, column, style, binary;
    const char* label;
  } cases[] = {
      {0, 0, RULER_LABEL_LETTERS, 0, "A"},    {25, 0, RULER_LABEL_LETTERS, 0, "Z"},
      {26, 0, RULER_LABEL_LETTERS, 0, "AA"},  {27, 0, RULER_LABEL_LETTERS, 0, "AB"},
      {701, 0, RULER_LABEL_LETTERS, 0, "ZZ"}, {702, 0, RULER_LABEL_LETTERS, 0, "703"},
      {0, 0, RULER_LABEL_NUMBERS, 0, "1"},    {41, 0, RULER_LABEL_NUMBERS, 0, "42"},
      {3, 24, RULER_LABEL_COLUMNS, 0, "24"},  {26, 0, RULER_LABEL_LETTERS, 1, "1A"},
  };
  for (const Case& c : cases) {
    char out[16];
    RulerCellLabel(out, c.cell, c.column, c.style, c.binary);
    EXPECT_STREQ(out, c.label) << c.cell;
  }
}

// The ruler byte is both input and output: it goes in as an on/off value and comes back as the
// baseline, or stays 0 when off.
TEST(RulerStrip, HeightAndBaseline) {
  uint8_t ruler = 5;
  EXPECT_EQ(RulerStripHeight(&ruler, 0, 0, 0, 0), 10);
  EXPECT_EQ(ruler, 10) << "any value on becomes 10";
  // The call before left 10 in the byte, so it is set again. The height 19 is 10 + 4 + 3 + 2, and
  // the baseline 14 is 10 + 4.
  ruler = 1;
  EXPECT_EQ(RulerStripHeight(&ruler, 4, 3, 1, 2), 19);
  EXPECT_EQ(ruler, 14) << "baseline below the first extra height";
  ruler = 0;
  EXPECT_EQ(RulerStripHeight(&ruler, 4, 3, 1, 2), 2) << "no ruler: only the top margin";
  EXPECT_EQ(ruler, 0);
}

// The fold bar takes 17 pixels behind its start, with its right edge 14 behind it. A dot of 10
// pushes the start to 4, giving 4 + 17 = 21 and 4 + 14 = 18, while a dot of 5 pushes nothing.
// Without the bar the margin is the dot's own width, or 0 when that is off too.
TEST(LeftMargin, FoldBarTakesSeventeenPixels) {
  struct Case {
    int on, dot, twig;
    LeftMarginFigures want;
  } cases[] = {
      {1, 5, 1, {17, 0, 14, 1}}, {1, 10, 1, {21, 4, 18, 1}}, {0, 10, 1, {17, 0, 14, 1}},
      {1, 5, 0, {5, 0, 0, 0}},   {0, 5, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    LeftMarginFigures f = {};
    ComputeLeftMargin(c.on, c.dot, c.twig, &f);
    EXPECT_EQ(f.extraMargin, c.want.extraMargin) << c.dot;
    EXPECT_EQ(f.foldBarX, c.want.foldBarX) << c.dot;
    EXPECT_EQ(f.foldBarRight, c.want.foldBarRight) << c.dot;
    EXPECT_EQ(f.foldBarShown, c.want.foldBarShown) << c.dot;
  }
}

// A cell cut off by the edge still counts as a column or row and sets the partial flag. The
// rounded width covers it whole: 84 x 8 = 672 for an area of 668.
TEST(TextArea, PartialCellsCount) {
  TextAreaFigures f = {};
  ComputeTextAreaFigures(668, 320, 8, 16, &f);  // 83.5 columns
  EXPECT_EQ(f.columns, 84);
  EXPECT_EQ(f.partialColumn, 1);
  EXPECT_EQ(f.rows, 20);
  EXPECT_EQ(f.partialRow, 0);
  EXPECT_EQ(f.roundedWidth, 672);
  ComputeTextAreaFigures(640, 321, 8, 16, &f);
  EXPECT_EQ(f.columns, 80);
  EXPECT_EQ(f.partialColumn, 0);
  EXPECT_EQ(f.rows, 21);
  EXPECT_EQ(f.partialRow, 1);
  // A negative or zero size gives no cells instead of a negative count.
  ComputeTextAreaFigures(-5, 0, 8, 16, &f);
  EXPECT_EQ(f.columns, 0);
  EXPECT_EQ(f.rows, 0);
}

// Row counts are divided until they fit a 16-bit bar: (200000 + 40) / 65536 + 1 gives units of 4,
// so the page is 40 / 4 = 10 and the maximum 200000 / 4 = 50000. The page is at least 1 and
// otherwise stays below the maximum, as in 39 for 40 rows.
TEST(VerticalBar, UnitsPageAndClamps) {
  struct Case {
    int64_t rows;
    int visible;
    int64_t top;
    VerticalBarFigures want;
  } cases[] = {
      {200000, 40, 0, {4, 10, 50000, 1}},
      {65535, 1, 0, {2, 1, 32767, 1}},   // rows + visible reach 65,536: units of 2
      {65000, 40, 0, {1, 40, 65000, 1}},
      {10, 40, 0, {1, 1, 10, 0}},         // shorter than the window, at the top: disabled
      {10, 40, 3, {1, 9, 10, 1}},         // scrolled: the bar stays, page below max
      {40, 40, 0, {1, 39, 40, 1}},        // exactly a window full
      {0, 40, 0, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    VerticalBarFigures f = {};
    ComputeVerticalBar(c.rows, c.visible, c.top, &f);
    EXPECT_EQ(f.divisor, c.want.divisor) << c.rows;
    EXPECT_EQ(f.page, c.want.page) << c.rows;
    EXPECT_EQ(f.max, c.want.max) << c.rows;
    EXPECT_EQ(f.enabled, c.want.enabled) << c.rows;
  }
  // A row inside a unit is not cut down to the unit before: 7 / 4 gives 2, not 1.
  EXPECT_EQ(VerticalBarPosition(7, 4), 2);
  EXPECT_EQ(VerticalBarPosition(8, 4), 2);
  EXPECT_EQ(VerticalBarPosition(0, 4), 0);
  // A divisor of 0 leaves the row as it is, so a bar not yet computed causes no division by zero.
  EXPECT_EQ(VerticalBarPosition(5, 0), 5);
}

// The widest line counts in characters plus two, 400 / 8 + 2 = 52, and the wrap column caps it.
// The limited case takes 240 / 8 = 30 without the two extra, and an empty text still has 2
// columns.
TEST(HorizontalBar, ColumnsAndNeed) {
  struct Case {
    int wrap, widestPx, cw, limit, instanceWidest;
    int columns;
  } cases[] = {
      {80, INT32_MAX, 8, 0, 0, 80},  // unmeasured: the wrap column
      {80, 400, 8, 0, 0, 52},        // 400 px + 2 characters
      {80, 700, 8, 0, 0, 80},        // wider than the wrap column
      {80, 400, 8, 1, 240, 30},      // limited to the window's text
      {4000, 0, 8, 0, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HorizontalBarColumns(c.wrap, c.widestPx, c.cw, c.limit, c.instanceWidest), c.columns) << c.widestPx;
  // The bar is needed only when the visible columns, the first argument, are fewer than the
  // text's; equal counts need none.
  EXPECT_EQ(HorizontalBarNeeded(60, 80), 1);
  EXPECT_EQ(HorizontalBarNeeded(80, 80), 0);
  EXPECT_EQ(HorizontalBarNeeded(0, 80), 0) << "no size yet";
  EXPECT_EQ(HorizontalBarNeeded(1, 0), 0);
  EXPECT_EQ(PageLeftColumns(60, 80), 40);
  EXPECT_EQ(PageLeftColumns(3, 80), 0) << "fewer than 4 columns do not move";
  // The step can be larger than the first argument, 8 for 5, so a caller must not take it as
  // already held at the left edge.
  EXPECT_EQ(PageLeftColumns(5, 80), 8);
  EXPECT_EQ(PageRightColumns(81), 40);
}

// The step count is positive for a smooth scroll and negative for a scroll done in jumps. One or
// two rows take their steps from the speed, whatever the page level.
TEST(SmoothScroll, StepsBySpeedAndPageLevel) {
  const int table[] = {1, 2, 3, 4, 6, 8, 12, 17, 25, 35, 50};
  for (int speed = 0; speed <= 10; ++speed) {
    EXPECT_EQ(SmoothScrollSteps(1, speed, 0), table[speed]) << speed;
    EXPECT_EQ(SmoothScrollSteps(2, speed, 5), table[speed]) << speed;
    // The size of the negative result is the number of jumps, from 8 at speed 0 to 28 at speed 10.
    EXPECT_EQ(SmoothScrollSteps(20, speed, 0), -(8 + 2 * speed)) << "jumps at page level 0";
  }
  // From page level 1 on, the level picks the table entry instead of the speed, and the steps are
  // per row: 3 rows give 3 at level 1 and 150 at level 11.
  for (int level = 1; level <= 11; ++level) EXPECT_EQ(SmoothScrollSteps(3, 4, level), 3 * table[level - 1]);
  EXPECT_EQ(SmoothScrollSteps(1, 99, 0), 50) << "speed index clamped";
  // Jumps cover the rows exactly.
  for (int n : {1, 7, 20, 41}) {
    // The pairs include fewer rows than jumps, such as 7 in 8, where some jumps must move nothing,
    // and uneven divisions such as 41 in 8. A sum other than n would end the scroll on the wrong
    // row.
    for (int k : {8, 13, 28}) {
      int sum = 0;
      for (int i = 0; i < k; ++i) sum += SmoothJumpRows(n, k, i);
      EXPECT_EQ(sum, n) << n << "/" << k;
    }
  }
  // Speed changes by one at a time and stays within 0 to 10: a quick scroll raises 3 to 4, but 10
  // remains 10.
  EXPECT_EQ(AdaptSmoothSpeed(3, 1, 10, 0), 4);
  EXPECT_EQ(AdaptSmoothSpeed(10, 1, 10, 0), 10);
  // For 8 rows the bound is 8 x 40 / 8 + 40 = 80 ms, so 81 ms lowers the speed and exactly 80
  // leaves it.
  EXPECT_EQ(AdaptSmoothSpeed(3, 8, 81, 0), 2) << "over n x 40 / 8 + 40 ms";
  EXPECT_EQ(AdaptSmoothSpeed(3, 8, 80, 0), 3);
  EXPECT_EQ(AdaptSmoothSpeed(0, 8, 500, 1), 0);
  EXPECT_EQ(AdaptSmoothSpeed(3, 1, 17, 1), 3) << "15 ms bound with the own key repeat";
}

std::vector<int32_t> Stops(std::initializer_list<int32_t> xs) { return std::vector<int32_t>(xs); }

// Index 2 is the stop at 96. Moved as a group, the later stops shift by the same distance: 112
// adds 16 to each. A drag to 10 is held one character after the stop before, at 64 + 8 = 72, so
// the rest move by -24.
TEST(TabStops, DragsMoveOrRemoveStops) {
  const int cw = 8;
  struct Case {
    const char* what;
    int index, newX, single, removeIt;
    std::vector<int32_t> want;
  } cases[] = {
      {"third stop 2 characters right moves the rest", 2, 112, 0, 0, Stops({32, 64, 112, 144, 176})},
      {"held right of its predecessor", 2, 10, 0, 0, Stops({32, 64, 72, 104, 136})},
      {"alone it moves and stays ordered", 2, 150, 1, 0, Stops({32, 64, 128, 150, 160})},
      {"onto another stop merges", 2, 128, 1, 0, Stops({32, 64, 128, 160})},
      {"off the ruler removes it", 2, 96, 1, 1, Stops({32, 64, 128, 160})},
      {"no change", 1, 64, 0, 0, Stops({32, 64, 96, 128, 160})},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> t = {32, 64, 96, 128, 160};
    // The table is edited in place and the new count returned. A merge or a removal gives 4, and
    // the leftover entry must be cut off before comparing.
    int n = MoveTabStop(t.data(), (int)t.size(), c.index, c.newX, c.single, c.removeIt, cw);
    t.resize((size_t)n);
    EXPECT_EQ(t, c.want) << c.what;
  }
}

// Each width is the distance to the stop before in characters, and the last one stored repeats.
// Stops 16, 64, 112, 160 are 2, 6, 6, 6 wide and store as 2, 6 and an ending 0.
TEST(TabStops, StoredAsWidthsEndedAfterTheLastChange) {
  uint16_t w[8] = {};
  const int32_t regular[] = {32, 64, 96, 128};
  EXPECT_EQ(TabStopsToWidths(regular, 4, 8, w, 8), 1);
  EXPECT_EQ(w[0], 4);
  EXPECT_EQ(w[1], 0);
  const int32_t mixed[] = {16, 64, 112, 160};
  EXPECT_EQ(TabStopsToWidths(mixed, 4, 8, w, 8), 2);
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 6);
  EXPECT_EQ(w[2], 0);
  // The one wider gap, from 56 to 72, lies beyond a capacity of 4, so the widths that fit are all
  // 1 and a single one is stored.
  const int32_t many[] = {8, 16, 24, 32, 40, 48, 56, 72, 80, 88};
  EXPECT_EQ(TabStopsToWidths(many, 10, 8, w, 4), 1) << "kept within the capacity";
}

// Stops and cells are numbered from 1, so 0 means nothing was hit.
TEST(TabStops, HitTestsWithinHalfACharacter) {
  const int32_t stops[] = {32, 64, 96};
  int onForm = 0;
  EXPECT_EQ(HitTestStop(stops, 3, 67, 8, 0, &onForm), 2) << "3 px right hits";
  EXPECT_EQ(HitTestStop(stops, 3, 69, 8, 0, &onForm), 0) << "5 px right misses";
  EXPECT_EQ(HitTestStop(stops, 3, 28, 8, 0, &onForm), 1);
  EXPECT_EQ(HitTestStop(stops, 3, -2, 8, 0, &onForm), 0);
  // A hit on the form line, at 10 x 8 = 80, also returns 0; only the flag tells it from a miss.
  EXPECT_EQ(HitTestStop(stops, 3, 81, 8, 10, &onForm), 0);
  EXPECT_EQ(onForm, 1) << "the form line at column 10 is hit first";
  EXPECT_EQ(CellAtX(stops, 3, 10), 1);
  // The cell is the one ending at the next stop: 70 lies between 64 and 96, which is cell 3.
  // Beyond the last stop there is none.
  EXPECT_EQ(CellAtX(stops, 3, 70), 3);
  EXPECT_EQ(CellAtX(stops, 3, 200), 0);
  EXPECT_EQ(CellAtX(stops, 3, -1), 0);
  // Snapping counts from the margin at 20: 53 is 33 pixels in, nearest to 4 characters, giving 20
  // + 32 = 52. The right end is 20 + 400 = 420.
  EXPECT_EQ(SnapRulerX(53, 20, 8, 400), 52);
  EXPECT_EQ(SnapRulerX(57, 20, 8, 400), 60);
  EXPECT_EQ(SnapRulerX(2, 20, 8, 400), 20) << "never left of the margin";
  EXPECT_EQ(SnapRulerX(900, 20, 8, 400), 420);
}

}  // namespace

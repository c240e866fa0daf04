// The rules of the window's geometry as tables: how wide the line-number column is, when
// the horizontal scroll bar is wanted, which wrap column a width gives, and how fast the
// middle-button auto-scroll moves.
#include <gtest/gtest.h>

#include <limits.h>

#include "window/TextWindowSetup.h"
#include "window/WindowLayout.h"

namespace {

// Pixels per character. The tables give widths in characters and multiply by this, so 5 characters
// are 40 pixels.
constexpr int kCharWidth = 8;

// The column is 5 characters wide up to 9999 lines and grows by one at each further power of ten:
// 10000 gives 6, 100000 gives 7. A minimum power is held between 4 and 7 first, so 2 counts as
// 10000 lines (6 characters) and 9 as ten million (9 characters). Binary rows step at powers of 16
// instead: 4096, 65536, 1048576.
TEST(LineNumbers, ColumnWidthByLineCount) {
  struct Case {
    const char* name;
    int64_t rows;
    int minimumApplies, minimumPower, binary, shown, pageNumbers;
    int characters;  // expected width in character widths
  } cases[] = {
      {"off", 50, 0, 0, 0, 0, 0, 0},
      {"one line", 1, 0, 0, 0, 1, 0, 5},
      {"9999 lines", 9999, 0, 0, 0, 1, 0, 5},
      {"10000 lines", 10000, 0, 0, 0, 1, 0, 6},
      {"99999 lines", 99999, 0, 0, 0, 1, 0, 6},
      {"100000 lines", 100000, 0, 0, 0, 1, 0, 7},
      {"a million lines", 1000000, 0, 0, 0, 1, 0, 8},
      {"ten million lines", 10000000, 0, 0, 0, 1, 0, 9},
      {"10000 lines with page numbers", 10000, 0, 0, 0, 1, 1, 5},
      {"minimum 10^5 for one line", 1, 1, 5, 0, 1, 0, 7},
      {"minimum below 4 counts as 4", 1, 1, 2, 0, 1, 0, 6},
      {"minimum above 7 counts as 7", 1, 1, 9, 0, 1, 0, 9},
      {"minimum below the rows", 200000, 1, 4, 0, 1, 0, 7},
      {"binary below 4096 rows", 4095, 0, 0, 1, 1, 0, 5},
      {"binary 4096 rows", 4096, 0, 0, 1, 1, 0, 6},
      {"binary 65536 rows", 65536, 0, 0, 1, 1, 0, 7},
      {"binary a million rows", 1048576, 0, 0, 1, 1, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The minimum and the binary mode act on the count, the display switches on the width, so the
    // two calls have to be chained in this order.
    int64_t count = LineNumberCount(c.rows, c.minimumApplies, c.minimumPower, c.binary);
    EXPECT_EQ(LineNumberColumnWidth(count, c.shown, c.pageNumbers, kCharWidth), c.characters * kCharWidth);
  }
}

// Class 0 ends at 999 and each power of ten from 1000 adds one. For the plain rows above, the
// width is 4 characters plus the class, so 100000 has class 3 and width 7; class 0 shares the 5
// characters of class 1.
TEST(LineNumbers, DigitClassBoundaries) {
  struct Case {
    int64_t count;
    int digitClass;
  } cases[] = {{0, 0},      {999, 0},     {1000, 1},     {9999, 1},      {10000, 2},
               {99999, 2},  {100000, 3},  {999999, 3},   {1000000, 4},   {10000000, 5}};
  for (const Case& c : cases) EXPECT_EQ(LineNumberDigitClass(c.count), c.digitClass) << c.count;
}

// A hidden bar that is wanted, because the wrap column 200 lies beyond the 80 visible ones. The
// cases change only what they are about, so an expected 0 comes from that change. A new default
// here can shift the meaning of many rows.
HBarFacts Facts() {
  HBarFacts f = {};
  f.allowed = 1;
  f.textAreaHeight = 400;
  f.barHeight = 17;
  f.rowCountKnown = 1;
  f.frameTallerThanBar = 1;
  f.wrapColumn = 200;
  f.visibleColumns = 80;
  // Far wider than the window, so the widest row hides the bar only in the cases that set it
  // themselves.
  f.widestRow = INT_MAX;
  f.charWidth = kCharWidth;
  f.tabMode = 1;
  return f;
}

TEST(HorizontalBar, WantedByNeed) {
  struct Case {
    const char* name;
    // Lambdas without a capture convert to this plain function pointer. For the widest row the
    // window is 80 * 8 = 640 pixels and two characters are added: 623 + 16 = 639 fits, 625 + 16 =
    // 641 does not.
    void (*change)(HBarFacts*);
    int wanted;
  } cases[] = {
      {"a wrap beyond the window", [](HBarFacts*) {}, 1},
      {"not allowed keeps it hidden", [](HBarFacts* f) { f->allowed = 0; }, 0},
      {"not allowed keeps it shown", [](HBarFacts* f) { f->allowed = 0; f->shown = 1; }, 1},
      {"TSV mode leaves it", [](HBarFacts* f) { f->tsvMode = 1; f->shown = 1; f->wrapColumn = 10; }, 1},
      {"hidden and the wrap fits", [](HBarFacts* f) { f->wrapColumn = 80; }, 0},
      {"shown and the wrap fits", [](HBarFacts* f) { f->shown = 1; f->wrapColumn = 80; }, 0},
      {"the wrap one past the window", [](HBarFacts* f) { f->wrapColumn = 81; }, 1},
      {"a text area no taller than the bar", [](HBarFacts* f) { f->textAreaHeight = 17; }, 0},
      {"rows not known, frame tall, shown", [](HBarFacts* f) { f->rowCountKnown = 0; f->shown = 1; }, 1},
      {"rows not known, frame tall, hidden", [](HBarFacts* f) { f->rowCountKnown = 0; }, 0},
      {"rows not known, frame low", [](HBarFacts* f) { f->rowCountKnown = 0; f->frameTallerThanBar = 0; f->shown = 1; }, 0},
      {"forced by the view", [](HBarFacts* f) { f->forced = 1; f->wrapColumn = 10; f->shown = 1; }, 1},
      {"the wrap follows the width", [](HBarFacts* f) { f->wrapFollowsWidth = 1; }, 0},
      {"the widest row fits", [](HBarFacts* f) { f->widestRow = 78 * kCharWidth - 1; }, 0},
      {"the widest row plus two characters is wider", [](HBarFacts* f) { f->widestRow = 78 * kCharWidth + 1; }, 1},
      {"a wide row but the wrap fits", [](HBarFacts* f) { f->widestRow = 500 * kCharWidth; f->wrapColumn = 81; }, 1},
      {"never needed: measured text narrower",
       [](HBarFacts* f) { f->widestRow = 100 * kCharWidth; f->hideWhenNeverNeeded = 1; f->textWidth = 70 * kCharWidth; }, 0},
      {"never needed, but free cursor",
       [](HBarFacts* f) {
         // The measured text, 70 * 8 = 560 pixels, fits into 640 although the widest row is 800,
         // which alone would hide the bar. The free cursor cancels that, as do tab mode 0 and the
         // binary kind in the next two cases.
         f->widestRow = 100 * kCharWidth; f->hideWhenNeverNeeded = 1; f->textWidth = 70 * kCharWidth; f->freeCursor = 1;
       }, 1},
      {"never needed, but tab mode 0",
       [](HBarFacts* f) {
         f->widestRow = 100 * kCharWidth; f->hideWhenNeverNeeded = 1; f->textWidth = 70 * kCharWidth; f->tabMode = 0;
       }, 1},
      {"never needed, but binary",
       [](HBarFacts* f) {
         f->widestRow = 100 * kCharWidth; f->hideWhenNeverNeeded = 1; f->textWidth = 70 * kCharWidth; f->encodingKind = 26;
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that one case's change can't reach the next.
    HBarFacts f = Facts();
    c.change(&f);
    EXPECT_EQ(HBarWanted(&f), c.wanted);
  }
}

// The result is one column less than fits: 808 / 8 = 101 gives 100, and with margin and numbers
// (808 - 8 - 40) / 8 = 95 gives 94. Two text columns or half width leave 404 pixels, 50 whole
// characters, so 49. The hanging allowance is taken off after that, 100 - 2 = 98. Limits of 10 and
// 4000 apply, and with a character width of 0 the configured column is returned.
TEST(WrapColumn, FollowsTheWidth) {
  struct Case {
    const char* name;
    int width, columns, half, margin, numbers, charWidth, hang, configured;
    int column;
  } cases[] = {
      {"plain", 808, 1, 0, 0, 0, 8, 0, 80, 100},
      {"margin and numbers", 808, 1, 0, 8, 40, 8, 0, 80, 94},
      {"two text columns", 808, 2, 0, 0, 0, 8, 0, 80, 49},
      {"half width", 808, 1, 1, 0, 0, 8, 0, 80, 49},
      {"hanging allowance", 808, 1, 0, 0, 0, 8, 2, 80, 98},
      {"narrow: at least 10", 40, 1, 0, 0, 0, 8, 0, 80, 10},
      {"wide: at most 4000", 800000, 1, 0, 0, 0, 8, 0, 80, 4000},
      {"no character width: the configured column", 808, 1, 0, 0, 0, 0, 0, 72, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapColumnForWidth(c.width, c.columns, c.half, c.margin, c.numbers, c.charWidth, c.hang, c.configured),
              c.column);
  }
}

// Under 20 in either direction nothing scrolls. From there the interval shortens in bands of 8: 20
// to 27 give 270, 28 gives 240, 60 gives 120. From 100 on it stays at 30 and the lines grow with
// every 40 more: 2, 3, 4, then doubling to 8, 16 and 32.
TEST(AutoScroll, StepByDistance) {
  struct Case {
    int distance;
    int lines;
    UINT interval;
  } cases[] = {
      {0, 0, 30},     {19, 0, 30},    {-19, 0, 30},  {20, 1, 270},  {27, 1, 270},  {28, 1, 240},
      {60, 1, 120},   {-60, 1, 120},  {99, 1, 40},   {100, 2, 30},  {140, 3, 30},  {150, 3, 30},
      {180, 4, 30},   {219, 4, 30},   {220, 8, 30},  {260, 16, 30}, {300, 32, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    AutoScrollStep step = AutoScrollStepFor(c.distance);
    // The line count carries no direction: -60 gives 1 just as 60 does.
    EXPECT_EQ(step.lines, c.lines);
    EXPECT_EQ(AutoScrollInterval(step.speedIndex), c.interval);
  }
}

}  // namespace

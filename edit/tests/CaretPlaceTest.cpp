/*
 * Checks where the caret lands and how far the view scrolls for it. A test sizes the window, fills
 * the text and puts the caret at a known place, then calls a placement function and compares the
 * top row, left column, screen row or caret position with worked-out numbers. Margins depend on
 * the window size and on CaretKeeps, so they are updated after those are set and before the moves
 * that rely on them. Within a test the moves build on each other: the scroll position left by one
 * is the start of the next.
 */
#include <gtest/gtest.h>

#include "edit/CaretPlace.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

using CaretPlace = CaretFixture;

// With caretKeeps 1 and nothing stored, the divisions drop the remainder: 40 rows give 40 / 14 = 2
// above and 40 / 10 = 4 below.
struct MarginCase {
  int caretKeeps;
  uint32_t perMille;   // 0 unset, else thousandths
  int rows;
  // The last of the counted rows is cut off at half height; it is not an extra row.
  bool partial;
  int top, bottom;
};

TEST_F(CaretPlace, ScrollMarginsByModeWindowAndPartialRow) {
  const std::vector<MarginCase> cases = {
      {0, 0, 20, false, 0, 0},
      {1, 0, 28, false, 2, 2},     // P / 14, P / 10
      {1, 0, 40, false, 2, 4},
      {1, 0, 40, true, 2, 5},      // a partial row adds one to the bottom
      {1, 100, 40, false, 4, 4},   // one tenth
      {6, 0, 20, false, 5, 5},
      {6, 0, 8, false, 4, 3},      // bounded by half the window
      {6, 0, 9, false, 4, 4},
      {6, 0, 20, true, 5, 6},
      {6, 0, 8, true, 4, 3},       // the bound holds for the partial row too
      {3, 0, 1, true, 0, 0},       // one row: no partial-row margin
  };
  for (const MarginCase& c : cases) {
    env().CaretKeeps = (uint16_t)c.caretKeeps;
    // The stored number is one more than the thousandths, which leaves 0 free to mean unset: 100
    // is stored as 101.
    uint32_t stored = c.perMille ? c.perMille + 1 : 0;
    memcpy(env().ExEnv2 + 28, &stored, 4);
    Window(c.rows, 60, c.partial);
    UpdateScrollMargins(v, 0);
    EXPECT_EQ(tv.nMarginTop, c.top) << c.caretKeeps << " " << c.rows << (c.partial ? " partial" : "");
    EXPECT_EQ(tv.nMarginBottom, c.bottom) << c.caretKeeps << " " << c.rows << (c.partial ? " partial" : "");
    UpdateScrollMargins(v, 1);
    EXPECT_EQ(tv.nMarginTop, 0);
  }
  // CaretKeeps is still 3 from the last case. The comma expression updates the margins before the
  // column margin is read.
  Window(20, 60);
  EXPECT_EQ((UpdateScrollMargins(v, 0), tv.nMarginCols), 5);
  Window(20, 30);
  EXPECT_EQ((UpdateScrollMargins(v, 0), tv.nMarginCols), 3);
  caretHost.selectionBits = CARET_SEL_ACTIVE | CARET_SEL_BOX;
  EXPECT_EQ((UpdateScrollMargins(v, 0), tv.nMarginCols), 0) << "no column margin for a box";
}

// Rows scrolled by MoveCaretTo from the top of the text: the far-jump third comes on past
// a quarter of the window, only without fixed margins.
struct JumpCase {
  int caretKeeps;
  uint32_t target;
  uint32_t top;   // expected top row
};

// With 40 rows and the view at the top, row 39 is the last visible one. Target 50 needs 50 - 39 =
// 11 rows, more than 40 / 4 = 10, so 40 / 3 = 13 more are added and the top row becomes 24. With
// fixed margins, target 89 needs 50 rows plus the bottom margin of 2, which gives 52.
TEST_F(CaretPlace, FarJumpsScrollAnExtraThird) {
  const std::vector<JumpCase> cases = {
      {0, 39, 0},        // on the last visible row
      {0, 40, 1},
      {0, 49, 10},       // exactly R / 4 rows: no extra
      {0, 50, 11 + 13},  // one more: the extra third
      {0, 89, 50 + 13},
      {3, 89, 52},       // fixed margins (2 each) keep no third
      {0, 280, 241 + 13},
  };
  for (const JumpCase& c : cases) {
    // Start appends its lines to the document and leaves the scroll position alone, so each case
    // needs a new fixture to begin with 300 lines and an unscrolled view.
    TearDown();
    SetUp();
    Start(40, 300, c.caretKeeps);
    MoveCaretTo(v, c.target, 0, PLACE_SCROLL);
    EXPECT_EQ(view->topRow, c.top) << c.caretKeeps << " -> " << c.target;
    EXPECT_EQ(tv.nRow, c.target);
    EXPECT_EQ(tv.nScreenRow, (int32_t)(c.target - view->topRow));
  }
}

// The distance is counted from the current top row: 199 to 189 is ten rows, 189 to 178 is eleven
// and ends at 178 - 13 = 165.
TEST_F(CaretPlace, JumpsTowardTheStartScrollTheSameWayAndStopAtRowZero) {
  Start(40, 300, 0);
  view->topRow = 200;
  MoveCaretTo(v, 199, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 199u);
  MoveCaretTo(v, 189, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 189u) << "ten rows: no extra";
  MoveCaretTo(v, 178, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 178u - 13) << "eleven rows: the extra third";
  MoveCaretTo(v, 5, 0, PLACE_JUMP);
  EXPECT_EQ(view->topRow, 0u) << "not below row 0";
  EXPECT_EQ(tv.nScreenRow, 5);
}

// A bottom margin of 5 in 20 rows makes screen row 14 the lowest the caret may take, so row 15
// moves the view by one. With the top at row 1, row 6 stands on screen row 5, just inside the top
// margin, and row 5 pulls the view back.
TEST_F(CaretPlace, MarginsKeepRowsAroundTheCaret) {
  Start(20, 100, 6);   // margins 5 and 5
  MoveCaretTo(v, 14, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 0u);
  MoveCaretTo(v, 15, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 1u);
  EXPECT_EQ(tv.nScreenRow, 14);
  MoveCaretTo(v, 6, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 1u);
  MoveCaretTo(v, 5, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 0u);
}

// A margin of 4 in 40 columns leaves screen columns up to 35 free. Column 36 moves the view by a
// whole step of 8, and the caret shows at 36 - 8 = 28.
TEST_F(CaretPlace, AColumnPastTheRightMarginScrollsInStepsOfEight) {
  Window(20, 40);
  Text(std::string(200, 'x') + "\n");
  UpdateScrollMargins(v, 0);   // 4 columns
  Put(0, 0);
  MoveCaretTo(v, 0, 35, PLACE_SCROLL);
  EXPECT_EQ(view->leftColumn, 0);
  MoveCaretTo(v, 0, 36, PLACE_SCROLL);
  EXPECT_EQ(view->leftColumn, 8);
  EXPECT_EQ(tv.nScreenCol, 28);
  MoveCaretTo(v, 0, 70, PLACE_SCROLL);
  EXPECT_EQ(view->leftColumn, 40) << "as far as the wrap column lets the view go";
  EXPECT_EQ(tv.nScreenCol, 30);
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  EXPECT_EQ(view->leftColumn, 0);
  EXPECT_EQ(view->scrollPixels, 0);
}

TEST_F(CaretPlace, PlacementIntoAFoldOpensIt) {
  Start(20, 60, 0);
  doc->t->folds = TextFoldList(doc->t);
  doc->t->foldActive = 1;
  ASSERT_EQ(FoldInfoAdd(doc->t->folds, 10, 19), 1);
  // A row number the callback would not report here, so 999 still standing means that no repaint
  // was asked for.
  uint32_t repaintedFrom = 999;
  // The callback is a plain function pointer and its lambda can capture nothing, so it reaches the
  // local variable through a static pointer.
  static uint32_t* seen;
  seen = &repaintedFrom;
  caretHost.repaintFromRow = [](CaretHost*, uint32_t row) { *seen = row; };
  MoveCaretTo(v, 25, 0, PLACE_SCROLL);
  EXPECT_EQ(view->topRow, 0u);
  EXPECT_EQ(tv.nScreenRow, 15) << "ten rows hidden above";
  EXPECT_EQ(repaintedFrom, 999u) << "nothing opened";
  MoveCaretTo(v, 12, 0, PLACE_SCROLL);
  EXPECT_EQ(tv.nRow, 12u);
  EXPECT_EQ(SkipFoldedRows(doc->t->folds, 12), 12u) << "the row is visible";
  EXPECT_EQ(repaintedFrom, 9u) << "from the row before the fold";
  // The static pointer refers to a local of this test, so the callback is taken out before that
  // local goes away.
  caretHost.repaintFromRow = nullptr;
}

// A return also saves the place it leaves, so two returns in a row swap between the two positions.
TEST_F(CaretPlace, ReturningTwiceComesBack) {
  Start(20, 200, 0);
  MoveCaretTo(v, 7, 3, PLACE_SCROLL);
  JumpCaretTo(v, 150, 2);
  const uint32_t farTop = view->topRow;
  // The far view must be scrolled, or the later checks of the top row could not tell the two
  // positions apart.
  ASSERT_NE(farTop, 0u);
  ReturnToSavedPosition(v);
  EXPECT_EQ(At(), "7:3");
  EXPECT_EQ(view->topRow, 0u);
  ReturnToSavedPosition(v);
  EXPECT_EQ(At(), "150:2");
  EXPECT_EQ(view->topRow, farTop);
}

// Display column 5 falls within the tab that starts at column 2. The byte column is 2 in both
// modes; walk mode keeps the display column at 5, the other mode falls back to the tab's start.
TEST_F(CaretPlace, ColumnPlacementStaysInsideATabInWalkMode) {
  Window(20, 60);
  Text("ab\tc\n");
  Put(0, 0);
  env().CaretTab = 3;
  MoveCaretToColumn(v, 0, 5, PLACE_SCROLL);
  EXPECT_EQ(tv.nCol, 2);
  EXPECT_EQ(tv.nDispCol, 5);
  env().CaretTab = 0;
  MoveCaretToColumn(v, 0, 5, PLACE_SCROLL);
  EXPECT_EQ(tv.nCol, 2);
  EXPECT_EQ(tv.nDispCol, 2);
}

TEST_F(CaretPlace, ContextPlacementKeepsRowsAboveTheTarget) {
  Start(20, 300, 6);   // margins 5, context 5
  MoveCaretEx(v, 100, 0, 0, 0, MOVE_EX_CONTEXT);
  EXPECT_EQ(tv.nScreenRow, 5) << "five rows of context above";
  EXPECT_EQ(view->topRow, 95u);
  MoveCaretEx(v, 150, 0, 0, 0, MOVE_EX_KEEP_CONTEXT);
  EXPECT_EQ(tv.nScreenRow, 9) << "kind 3 centres";
  tv.nScreenRow = 9;
  // Keeping screen row 9 puts the top at 200 - 9 = 191. For row 3 the same sum would be negative,
  // so the top stops at 0.
  MoveCaretEx(v, 200, 0, 1, 0, MOVE_EX_PLAIN);
  EXPECT_EQ(tv.nScreenRow, 9) << "the screen row is kept";
  MoveCaretEx(v, 3, 0, 1, 0, MOVE_EX_PLAIN);
  EXPECT_EQ(view->topRow, 0u) << "not above row 0";
}

TEST_F(CaretPlace, FreeCursorCaretIsClampedWithoutScrolling) {
  config().FreeCursor = 1;
  Window(20, 60);
  Text("abc\n");
  Put(0, 0);
  UpdateScrollMargins(v, 0);
  MoveCaretTo(v, 0, 12, PLACE_SCROLL);
  EXPECT_EQ(tv.nCol, 12);
  view->topRow = 0;
  ClampCaretToRowEnd(v);
  EXPECT_EQ(tv.nCol, 3);
  EXPECT_EQ(tv.nDispCol, 3);
}

TEST_F(CaretPlace, EditingContractPositionsAreNormalised) {
  Window(20, 60);
  Rows({"a" SJ_A "b", "c"});
  Put(0, 0);
  // The bytes are 'a' at 0, the double-byte character at 1 and 2, and 'b' at 3, so column 2 is a
  // trail byte.
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  EXPECT_EQ(At(), "0:1") << "inside the double-byte character: its start";
  MoveCaretTo(v, 99, 7, PLACE_SCROLL);
  EXPECT_EQ(At(), "2:0") << "row clamped, before [EOF]";
  EXPECT_EQ(tv.nWantCol, 0);
  EXPECT_GT(caretHost.placed, 0) << "the window hears of every placement";
}

// A positive shift moves marks to higher indexes and fills the gap with zeros; a negative one
// drops those pushed below index 0. After the shift by 2 the marks stand at 2 and 3, and the shift
// by -3 leaves just the second, at 0.
TEST_F(CaretPlace, FoldMarginMarksFollowTheScroll) {
  memset(view->foldMarkCache, 0, sizeof view->foldMarkCache);
  view->foldMarkCache[0] = 1;
  view->foldMarkCache[1] = 2;
  ShiftRowMarks(v, 2);
  EXPECT_EQ(view->foldMarkCache[0], 0);
  EXPECT_EQ(view->foldMarkCache[2], 1);
  EXPECT_EQ(view->foldMarkCache[3], 2);
  ShiftRowMarks(v, -3);
  EXPECT_EQ(view->foldMarkCache[0], 2);
  EXPECT_EQ(view->foldMarkCache[999], 0);
  view->foldMarkCacheValid = 1;
  ShiftRowMarks(v, 1000);
  EXPECT_EQ(view->foldMarkCacheValid, 0);
}

}  // namespace

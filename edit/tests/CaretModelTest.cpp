/*
 * Loads small texts into the fixture's view, calls caret functions on them and compares the
 * positions they leave in tv or in their output arguments with expected ones. Most positions are
 * written as "row:col" strings, so a whole walk can be compared as one list. Tables drive the
 * larger tests. Where a case needs a clean start, its loop calls TearDown and SetUp itself, then
 * sets the options, loads the rows and places the caret. Columns are byte offsets in a row unless
 * a display column is named.
 */
#include <gtest/gtest.h>

#include "draw/WidthCache.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

using CaretModel = CaretFixture;

std::string Pos(const TextView& t, bool withDisplay) {
  std::string s = RowCol(t.nRow, t.nCol);
  if (withDisplay) s += "/" + std::to_string(t.nDispCol);
  return s;
}

// A text, a start, and every place CaretRight stops at until it refuses. Positions are
// "row:col", or "row:col/display column" where the display column matters.
struct StepCase {
  const char* name;
  std::vector<std::string> rows;   // a trailing '\\' continues the line in the next row
  // 0 stops only before and after a tab. 3 also stops on each display column inside it, while the
  // byte column stands still.
  int caretTab;
  std::vector<std::string> stops;  // the first is the start
  bool mirrored;                   // CaretLeft from the last stop walks the stops backwards
};

#define SJ_KA_HIRA "\x82\xa9"   // か

// Writes one UTF-16 unit as 0x1A, low byte, high byte and a flag byte. Both data bytes get bit 7
// set, so the flag byte keeps what this hides: its bit 0 is bit 7 of the unit, its bit 1 is bit
// 15. 0xE9 becomes 1A E9 80 05. A character above 0xFFFF takes two calls, one for each surrogate.
std::string Escape(WCHAR u) {
  // Wide bit by the character ranges the escape encoder knows (no font needed).
  unsigned char b[4] = {0x1A, (unsigned char)((u & 0xFF) | 0x80), (unsigned char)((u >> 8) | 0x80),
                        (unsigned char)(4 + ((u >> 7) & 1) + 2 * ((u >> 15) & 1))};
  return std::string(reinterpret_cast<char*>(b), 4);
}

// The stops follow from byte counts: a double-byte character advances two bytes, an escape four, a
// surrogate pair eight, so the pair after "a" runs from 0:1 to 0:9. A continued row has no stop
// behind its last character, because that place is column 0 of the next row.
const std::vector<StepCase>& StepCases() {
  static const std::vector<StepCase> cases = {
      {"plain line then [EOF]", {"ab"}, 0, {"0:0", "0:1", "0:2", "1:0"}, true},
      {"a wrapped row's last character leads to the next row",
       {"abc\\", "de"}, 0, {"0:0", "0:1", "0:2", "1:0", "1:1", "1:2", "2:0"}, true},
      {"double-byte characters are one step", {"a" SJ_A "b"}, 0, {"0:0/0", "0:1/1", "0:3/3", "0:4/4", "1:0/0"}, true},
      {"half-width katakana after a character whose trail byte is not a lead byte",
       {SJ_A SJ_HALF_A "b"}, 0, {"0:0", "0:2", "0:3", "0:4", "1:0"}, true},
      {"a trail byte in the half-width katakana range", {SJ_KAN SJ_HALF_A}, 0, {"0:0", "0:2", "0:3", "1:0"}, true},
      {"trail bytes that are lead bytes themselves", {"\x81\x81\x81\x81" "x"}, 0, {"0:0", "0:2", "0:4", "0:5", "1:0"},
       true},
      {"a double-byte character ending a wrapped row", {"a" SJ_A "\\", "b"}, 0, {"0:0", "0:1", "1:0", "1:1", "2:0"},
       true},
      {"tab, caret before or after it", {"a\tb"}, 0, {"0:0/0", "0:1/1", "0:2/8", "0:3/9", "1:0/0"}, true},
      {"tab walked column by column",
       {"a\tb"},
       3,
       {"0:0/0", "0:1/1", "0:1/2", "0:1/3", "0:1/4", "0:1/5", "0:1/6", "0:1/7", "0:2/8", "0:3/9", "1:0/0"},
       true},
      {"an escape is one step", {"a" + Escape(0xE9) + "b"}, 0, {"0:0", "0:1", "0:5", "0:6", "1:0"}, true},
      {"a surrogate pair of escapes is one step",
       {"a" + Escape(0xD83D) + Escape(0xDE00) + "b"}, 0, {"0:0", "0:1", "0:9", "0:10", "1:0"}, true},
      {"line ends between lines", {"a", "", "b"}, 0, {"0:0", "0:1", "1:0", "2:0", "2:1", "3:0"}, true},
  };
  return cases;
}

TEST_F(CaretModel, CharacterStepsStopOnlyBetweenCharacters) {
  for (const StepCase& c : StepCases()) {
    TearDown();
    SetUp();
    env().CaretTab = c.caretTab;
    Rows(c.rows);
    const bool display = c.stops[0].find('/') != std::string::npos;
    Put(0, 0);
    // The start counts as the first stop. The limit of 40 entries turns a caret that never refuses
    // into a failed comparison instead of an endless loop.
    std::vector<std::string> got = {Pos(tv, display)};
    while (CaretRight(v, 0) && got.size() < 40) got.push_back(Pos(tv, display));
    EXPECT_EQ(got, c.stops) << c.name;
    if (!c.mirrored) continue;
    std::vector<std::string> back = {Pos(tv, display)};
    while (CaretLeft(v, 0) && back.size() < 40) back.push_back(Pos(tv, display));
    std::vector<std::string> want(c.stops.rbegin(), c.stops.rend());
    EXPECT_EQ(back, want) << c.name << " (left)";
  }
}

// With the combining option a base character and the marks after it are one step; without
// it every mark is a step of its own (a surrogate pair never is).
TEST_F(CaretModel, CombiningMarksGoWithTheirBaseCharacter) {
  struct Case {
    const char* name;
    std::string row;
    int combining;
    std::vector<std::string> stops;
  };
  // One byte for the letter and four for each mark make nine, so behind a leading "a" the group
  // covers bytes 1 to 9. Without the option the caret also stops at 2 and 6.
  const std::string marks = "e" + Escape(0x0301) + Escape(0x0300);   // e, acute, grave
  const std::vector<Case> cases = {
      {"two marks after a Latin letter", "a" + marks + "b", 1, {"0:0", "0:1", "0:10", "0:11", "1:0"}},
      {"marks apart without the option", "a" + marks + "b", 0, {"0:0", "0:1", "0:2", "0:6", "0:10", "0:11", "1:0"}},
      {"a voiced mark after kana", SJ_KA_HIRA + Escape(0x3099) + "x", 1, {"0:0", "0:6", "0:7", "1:0"}},
      {"a mark after a space stands alone", " " + Escape(0x0301), 1, {"0:0", "0:1", "0:5", "1:0"}},
  };
  // The font draws the marks on their base: they take no width of their own.
  static const WidthMeasurer zeroWidthMarks = {nullptr, nullptr, [](void*, const WCHAR* units, int count) {
                                                 int width = 0;
                                                 for (int i = 0; i < count; i++)
                                                   if (!CombiningClass(units[i])) width += units[i] >= 0x3000 ? 16 : 8;
                                                 return width;
                                               }};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // The view holds only the address, so the measurer is static and outlives each fixture.
    view->measurer = &zeroWidthMarks;
    env().ExEnv2[9] = (uint8_t)c.combining;
    Rows({c.row});
    Put(0, 0);
    std::vector<std::string> got = {At()};
    while (CaretRight(v, 0) && got.size() < 20) got.push_back(At());
    EXPECT_EQ(got, c.stops) << c.name;
    std::vector<std::string> back = {At()};
    while (CaretLeft(v, 0) && back.size() < 20) back.push_back(At());
    EXPECT_EQ(back, std::vector<std::string>(c.stops.rbegin(), c.stops.rend())) << c.name << " (left)";
  }
}

// Every column a position can be asked for lands on a character boundary: rounding down
// goes to the character's start, rounding up behind it.
TEST_F(CaretModel, NormalizedColumnsAreCharacterBoundaries) {
  Rows({"a" SJ_A "\x81\x81" + Escape(0xE9) + "b"});
  //      0 1-2   3-4        5-8             9
  const int down[] = {0, 1, 1, 3, 3, 5, 5, 5, 5, 9, 10};
  // Columns 6 to 8 lie inside the escape, so they round down to 5 and up to 9. Column 5 is a
  // boundary already and stays put in both directions.
  const int up[] = {0, 1, 3, 3, 5, 5, 9, 9, 9, 9, 10};
  for (int col = 0; col <= 10; col++) {
    EXPECT_EQ(NormalizeColumn(v, 0, col, 0), down[col]) << col;
    EXPECT_EQ(NormalizeColumn(v, 0, col, 1), up[col]) << col;
  }
  EXPECT_EQ(NormalizeColumn(v, 0, 50, 0), 10) << "into the row";
  EXPECT_EQ(NormalizeColumn(v, 1, 3, 0), 0) << "never inside [EOF]";
}

TEST_F(CaretModel, FreeCursorAllowsColumnsPastTheRowEndUpToTheWrapColumn) {
  config().FreeCursor = 1;
  doc->t->layout.wrapColumn = 40;
  Rows({"ab"});
  EXPECT_EQ(NormalizeColumn(v, 0, 20, 0), 20);
  EXPECT_EQ(NormalizeColumn(v, 0, 60, 0), 39);
  EXPECT_EQ(NormalizeColumn(v, 1, 3, 0), 0) << "not past the start of [EOF]";
  // The same request for column 20 now yields 2, the length of "ab": an active selection that is
  // not a box closes the free area although FreeCursor is still on.
  caretHost.selectionBits = CARET_SEL_ACTIVE;
  EXPECT_EQ(NormalizeColumn(v, 0, 20, 0), 2) << "a normal selection ends free-cursor placement";
  caretHost.selectionBits = CARET_SEL_ACTIVE | CARET_SEL_BOX;
  EXPECT_EQ(NormalizeColumn(v, 1, 3, 0), 3) << "a box may reach into the [EOF] row";
}

// Steps that cross rows keep the logical line number.
TEST_F(CaretModel, LineNumberFollowsStepsAcrossLineEndsOnly) {
  config().more.CorrectLineNo = 1;
  Rows({"ab\\", "cd", "e"});
  Put(0, 0);
  EXPECT_EQ(tv.nLine, 1);
  std::vector<int> lines;
  while (CaretRight(v, 0)) lines.push_back(tv.nLine);
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 1, 2, 2, 3}));
  while (CaretLeft(v, 0)) {
  }
  EXPECT_EQ(tv.nLine, 1);
  for (uint32_t row = 0; row <= doc->s->lastRow; row++) {
    SetCaretRowCol(v, row, 0);
    EXPECT_EQ((uint32_t)tv.nLine, RowToLineNumber(doc->t, row)) << row;
  }
}

// The wanted column survives rows that are too short, tabs and double-byte characters.
struct WantCase {
  const char* name;
  std::vector<std::string> rows;
  int caretTab;
  int wantColumn;     // display column on row 0
  std::vector<std::string> down;   // positions after each row down, "row:col/display"
};

TEST_F(CaretModel, WantedColumnOnEachRowBelow) {
  // The tab in "a\tb" spans display columns 1 to 7 and ends at 8. In mode 1 the wanted column 5 is
  // three away from the end and four from the start, so the caret goes behind the tab.
  const std::vector<WantCase> cases = {
      {"short rows then long", {"abcdefgh", "ab", "abcdefgh"}, 0, 5, {"1:2/2", "2:5/5"}},
      {"wrapped row: on its last character, not after it", {"abcdefgh", "abc\\", "de"}, 0, 6, {"1:2/2", "2:2/2"}},
      {"inside a double-byte character: its start", {"abcd", "a" SJ_A SJ_A}, 0, 2, {"1:1/1"}},
      {"onto [EOF]", {"abcd"}, 0, 3, {"1:0/0"}},
      {"tab, mode 0: before it", {"abcdefgh", "a\tb"}, 0, 5, {"1:1/1"}},
      {"tab, mode 1: nearer end", {"abcdefgh", "a\tb", "a\tb"}, 1, 5, {"1:2/8"}},
      {"tab, mode 1: nearer start", {"abcdefgh", "a\tb"}, 1, 3, {"1:1/1"}},
      {"tab, mode 2: after it", {"abcdefgh", "a\tb"}, 2, 2, {"1:2/8"}},
      {"tab, mode 3: inside it", {"abcdefgh", "a\tb"}, 3, 5, {"1:1/5"}},
  };
  for (const WantCase& c : cases) {
    TearDown();
    SetUp();
    env().CaretTab = c.caretTab;
    Rows(c.rows);
    SetCaretRowCol(v, 0, DisplayColumnToByte(doc->t, 0, c.wantColumn));
    tv.nWantCol = c.wantColumn;
    std::vector<std::string> got;
    for (size_t i = 0; i < c.down.size(); i++) {
      // Only the row is chosen here; ApplyWantedColumn then finds the column from tv.nWantCol.
      // That value must survive short rows: in the first case the caret falls back to 2 on "ab"
      // and returns to 5 below it.
      SetCaretRowCol(v, tv.nRow + 1, 0);
      ApplyWantedColumn(v);
      got.push_back(Pos(tv, true));
    }
    EXPECT_EQ(got, c.down) << c.name;
  }
}

TEST_F(CaretModel, StepRightAtWalksLikeTheCaretAndStopsAtTheEndOfTheEditableRange) {
  Rows({"a" SJ_A, "b", "c"});
  uint32_t row = 0;
  int32_t col = 0;
  std::vector<std::string> got;
  while (StepRightAt(v, &row, &col)) got.push_back(RowCol(row, col));
  EXPECT_EQ(got, (std::vector<std::string>{"0:1", "0:3", "1:0", "1:1", "2:0", "2:1", "3:0"}));
  // The last two numbers are the first and last editable row, so only row 1 is open. Steps from
  // its end to row 2 and from its start to row 0 are both refused.
  CaretEditableRange range = {1, 1, 1};
  caretHost.editable = &range;
  row = 1, col = 1;
  EXPECT_EQ(StepRightAt(v, &row, &col), 0) << "past the range's last row";
  Put(1, 1);
  EXPECT_EQ(CaretRight(v, 0), 0);
  Put(1, 0);
  EXPECT_EQ(CaretLeft(v, 0), 0) << "before the range's first row";
  // The range is a local variable, so the host must drop the pointer before it goes out of scope.
  caretHost.editable = nullptr;
}

TEST_F(CaretModel, LineAndColumnConversions) {
  Rows({"abc\\", "de\\", "f", "gh"});
  EXPECT_EQ(RowColToLineOffset(v, 2, 1), 6u);
  EXPECT_EQ(RowColToLineOffset(v, 3, 1), 1u);
  uint32_t a = 2, b = 1;
  RowColToLineCol(v, &a, &b);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 6u);
  uint32_t line = 1, offset = 4;
  LineColToRowCol(v, &line, &offset);
  EXPECT_EQ(line, 1u) << "offset 4 is in the second row";
  EXPECT_EQ(offset, 1u);
  // The third argument of LineToRow picks the unit: 1 counts logical lines, 0 counts rows, both
  // from 1. A number behind the text gives the last row and sets beyond, which a later hit sets
  // back to 0.
  int beyond = 0;
  EXPECT_EQ(LineToRow(v, 2, 1, &beyond), 3u);
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(LineToRow(v, 9, 1, &beyond), doc->s->lastRow);
  EXPECT_EQ(beyond, 1);
  EXPECT_EQ(LineToRow(v, 3, 0, &beyond), 2u) << "by rows";
  EXPECT_EQ(beyond, 0);
}

TEST_F(CaretModel, ColumnFromLineStartCountsTheWholeLogicalLine) {
  config().more.CorrectLineNo = 1;
  // "abc" and "d" fill four columns of the logical line, so the tab ends at 8, and counting from 1
  // gives 9. When the row is counted alone, the tab keeps its width and only the three columns of
  // row 0 drop out, which gives 6.
  Rows({"abc\\", "d\te"});
  SetCaretRowCol(v, 1, 2);   // after the tab, which stops at column 8 of the line
  EXPECT_EQ(CaretColumnFromLineStart(v), 8 + 1);
  config().more.CorrectLineNo = 0;
  EXPECT_EQ(CaretColumnFromLineStart(v), 8 - 3 + 1) << "the row counted alone";
  std::string longRow(4000, 'x');
  TearDown();
  SetUp();
  config().more.CorrectLineNo = 1;
  // Thirty rows of 4000 characters put 120000 columns before the last row, enough to exceed the
  // limit.
  std::vector<std::string> rows(30, longRow + "\\");
  rows.push_back("y");
  Rows(rows);
  SetCaretRowCol(v, 30, 1);
  EXPECT_EQ(CaretColumnFromLineStart(v), 99999) << "capped";
}

TEST_F(CaretModel, CharacterCodeAtTheCaret) {
  Rows({"A" SJ_A + Escape(0x3B1), "x"});
  // The codes are Unicode even for a double-byte character. Column 7 is the row end, behind 1 + 2
  // + 4 bytes, and gives 10 for the line end.
  const uint32_t want[] = {'A', 0x3042, 0x3B1, 10};
  const int cols[] = {0, 1, 3, 7};
  for (int i = 0; i < 4; i++) {
    SetCaretRowCol(v, 0, cols[i]);
    EXPECT_EQ(CaretCharCode(v), want[i]) << i;
  }
  SetCaretRowCol(v, 2, 0);
  EXPECT_EQ(CaretCharCode(v), 0u) << "[EOF]";
}

TEST_F(CaretModel, PixelPlaceOfTheCaret) {
  Rows({"abcdef", "ghijkl"});
  const int cw = fontSet->charWidth, pitch = fontSet->rowPitch;
  view->leftMargin = 30;
  caretHost.textAreaTop = 12;
  // Two columns are scrolled out on the left, so column 5 appears three character widths from the
  // margin.
  view->leftColumn = 2;
  SetCaretRowCol(v, 1, 5);
  tv.nScreenRow = 1;
  POINT pt;
  EXPECT_EQ(CaretPixelPos(v, &pt, 0, 0), 12 + pitch);
  EXPECT_EQ(pt.x, 30 + 3 * cw);
  env().DosCaretInv = 0;   // the half-height caret
  // The third argument asks for the lower place, which only the half-height caret has: half a row
  // pitch further down.
  CaretPixelPos(v, &pt, 1, 0);
  EXPECT_EQ(pt.y, 12 + pitch + pitch / 2);
  env().DosCaretInv = 1;
  CaretPixelPos(v, &pt, 1, 0);
  EXPECT_EQ(pt.y, 12 + pitch) << "a full-height caret has no lower place";
}

struct HitCase {
  int x, y;             // text-area px (before the margins are added)
  int caretTab;
  const char* at;       // "row:col"
  // 0 for a point above or below the rows. Row and column are filled in even then, clamped to the
  // first row or to [EOF]. A point past a row's end still counts as inside.
  int inside;
};

TEST_F(CaretModel, HitTestFindsTheCharacterBoundaryUnderAPoint) {
  Rows({"a" SJ_A "b", "a\tb", "c"});
  const int cw = fontSet->charWidth, pitch = fontSet->rowPitch;
  view->leftMargin = 20;
  const std::vector<HitCase> cases = {
      {0, 0, 0, "0:0", 1},
      {cw + 1, 0, 0, "0:1", 1},
      {2 * cw + 1, 0, 0, "0:1", 1},        // right half of あ: its start
      {3 * cw + 1, pitch - 1, 0, "0:3", 1},
      {40 * cw, 0, 0, "0:4", 1},           // past the row end
      {4 * cw, pitch + 1, 0, "1:1", 1},    // inside the tab, mode 0
      {7 * cw + cw / 2, pitch + 1, 0, "1:2", 1},  // its last column's right half
      {5 * cw, pitch + 1, 1, "1:2", 1},    // mode 1: the nearer end
      {2 * cw, pitch + 1, 1, "1:1", 1},
      {2 * cw, pitch + 1, 2, "1:2", 1},    // mode 2: after it
      {0, -5, 0, "0:0", 0},                // above the text: clamped
      {0, 40 * pitch, 0, "3:0", 0},        // below the last row
  };
  for (const HitCase& c : cases) {
    env().CaretTab = c.caretTab;
    uint32_t row = 99;
    int32_t col = -1;
    int inside = HitTestPoint(v, c.x + 20, c.y, &row, &col, nullptr, nullptr);
    EXPECT_EQ(RowCol(row, col), c.at) << c.x << "," << c.y << " tab " << c.caretTab;
    EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
  }
  // The character-frame rule: past three quarters of a character means after it.
  env().CaretTab = 0;
  env().DosCaretInv = 1;
  // Carries the request in and result flags out, so it is set again before the second call. One
  // pixel past three quarters of "a" goes behind it; its middle stays before it.
  int options = HIT_CHAR_FRAME;
  uint32_t row;
  int32_t col;
  HitTestPoint(v, 20 + cw * 3 / 4 + 1, 0, &row, &col, nullptr, &options);
  EXPECT_EQ(RowCol(row, col), "0:1");
  EXPECT_TRUE(options & HIT_INSIDE);
  options = HIT_CHAR_FRAME;
  HitTestPoint(v, 20 + cw / 2, 0, &row, &col, nullptr, &options);
  EXPECT_EQ(RowCol(row, col), "0:0");
}

TEST_F(CaretModel, SavedStateComesBackWhole) {
  Rows({"abc", "defgh"});
  SetCaretRowCol(v, 1, 4);
  // Differs from the caret's column 4, so a restore that derived the wanted column from the
  // position would show.
  tv.nWantCol = 7;
  SaveCaretState(v);
  SetCaretRowCol(v, 0, 1);
  tv.nWantCol = 0;
  RestoreCaretState(v);
  EXPECT_EQ(At(), "1:4");
  EXPECT_EQ(tv.nWantCol, 7);
  EXPECT_EQ(tv.pRow, &doc->s->rows[1]);
}

TEST_F(CaretModel, BracketCodes) {
  // A double-byte bracket comes back with its lead byte high, as 0x8175. The answer for other
  // double-byte characters, 0x10000, lies above any two-byte code and so cannot be mistaken for
  // one.
  Rows({"(" SJ_OPEN SJ_A});
  EXPECT_EQ(BracketCharAt(v, 0, 0), (uint32_t)'(');
  EXPECT_EQ(BracketCharAt(v, 0, 1), 0x8175u);
  EXPECT_EQ(BracketCharAt(v, 0, 3), 0x10000u) << "another double-byte character";
  EXPECT_EQ(BracketCharAt(v, 0, 9), 0u);
}

}  // namespace

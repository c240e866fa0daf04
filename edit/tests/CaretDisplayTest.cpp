/*
 * Checks the caret position display in two stages: first the strings and pixel offsets its
 * formatting functions return, then the pixels drawn into the menu bar of a real window. Fixed
 * font widths from the fixture make each expected offset a plain sum. The settings choose between
 * line:column, page:line:column and an X/Y form, optionally after a Caps indicator. Digit counts
 * kept between calls let a field widen, and a result of -1 means the layout must be redone before
 * the field can be formatted.
 */
#include <gtest/gtest.h>

#include "edit/CaretDisplay.h"
#include "edit/CaretPlace.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

// The menu-font metrics of these tests: digits 8 px, "Caps" 30, "X" 9, "Y" 10, height 16.
struct CaretDisplay : CaretFixture {
  // The base set-up runs first, so these widths replace whatever it left in fontSet.
  void SetUp() override {
    CaretFixture::SetUp();
    fontSet->menuDigitWidth = 8;
    fontSet->menuHeight = 16;
    fontSet->menuSpacWidth = 30;
    fontSet->menuXWidth = 9;
    fontSet->menuYWidth = 10;
  }
};

// Takes exactly length characters, so padding spaces count in the comparisons and no terminator is
// needed.
std::string TextOf(const PosText& t) { return std::string(t.text, (size_t)t.length); }

// Short numbers are padded with zeros and long ones lose their leading digits: 123456789 leaves
// 23456789. The ninth byte of the buffer has to stay zero for the string comparison.
TEST_F(CaretDisplay, EightDigits) {
  char b[9] = {};
  WriteDigits8(123, b);
  EXPECT_STREQ(b, "00000123");
  WriteDigits8(123456789, b);
  EXPECT_STREQ(b, "23456789");
}

// texts and xs run in parallel, one entry per expected piece, and their count is also the expected
// return value.
struct LineCase {
  int pageLines, xy, caps, lineDigits;
  uint32_t line;
  std::vector<std::string> texts;
  std::vector<int> xs;
};

TEST_F(CaretDisplay, LineFieldTexts) {
  const std::vector<LineCase> cases = {
      {0, 0, 0, 0, 42, {"  42"}, {0}},
      {0, 0, 0, 0, 9999, {"9999"}, {0}},
      {0, 0, 0, 1, 42, {"   42"}, {0}},   // a widened field keeps its width
      {0, 0, 1, 0, 7, {"   7"}, {30}},    // after the Caps indicator
      {50, 0, 0, 0, 120, {"  3", " 20"}, {0, 32}},
      {50, 0, 0, 0, 50, {"  1", " 50"}, {0, 32}},
      {0, 1, 0, 0, 42, {"00000042"}, {3 * 8 + 9 + 10}},
      {0, 1, 1, 0, 42, {"00000042"}, {30 + 3 * 8 + 9 + 10}},
  };
  // The cases share one fixture, so each sets all four inputs again. The count is asserted before
  // the inner loop, which indexes texts and xs by it.
  for (const LineCase& c : cases) {
    config().more.ShowPageNo = c.pageLines;
    env().PosType = (uint8_t)c.xy;
    env().ShowCaps[0] = (uint8_t)c.caps;
    tv.nLineDigits = c.lineDigits;
    PosText out[2];
    int n = FormatLineField(v, c.line, out);
    ASSERT_EQ(n, (int)c.texts.size()) << c.line;
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(TextOf(out[i]), c.texts[i]) << c.line << " page " << c.pageLines;
      EXPECT_EQ(out[i].x, c.xs[i]) << c.line << " page " << c.pageLines;
    }
  }
}

// Four digits are the base width, so 10000 stores 1 extra digit and 12345678 stores 4. The call
// that widens returns -1, and the same call repeated then succeeds. The total starts at 8 cells:
// four for the line, one separator, three for the column.
TEST_F(CaretDisplay, LineFieldWidensForMoreDigitsAndNeverShrinks) {
  PosText out[2];
  EXPECT_EQ(PosDisplayWidth(v), 8 * 8);
  EXPECT_EQ(FormatLineField(v, 10000, out), -1) << "a fifth digit asks for a new layout";
  EXPECT_EQ(tv.nLineDigits, 1);
  EXPECT_EQ(PosDisplayWidth(v), 9 * 8);
  EXPECT_EQ(FormatLineField(v, 10000, out), 1);
  EXPECT_EQ(TextOf(out[0]), "10000");
  EXPECT_EQ(FormatLineField(v, 12, out), 1);
  EXPECT_EQ(TextOf(out[0]), "   12");
  EXPECT_EQ(FormatLineField(v, 12345678, out), -1);
  EXPECT_EQ(tv.nLineDigits, 4);
}

// extraBefore and extraAfter count column digits beyond the base three, so column 1000 raises 0 to
// 1 and 10000 raises 1 to 2.
struct ColumnCase {
  int xy, pageLines, lineDigits, extraBefore;
  int32_t column;
  int result;           // -1: a new layout
  int extraAfter;
  std::string text;     // when drawn
  int x;
};

TEST_F(CaretDisplay, ColumnFieldTexts) {
  // The column starts after four line digits and a separator, at 5 * 8. One extra line digit moves
  // it to 6 * 8, and the page form to 8 * 8. In the X/Y form it comes first, right after the 9 px
  // X, and is padded with zeros instead of trailing spaces.
  const std::vector<ColumnCase> cases = {
      {0, 0, 0, 0, 7, 1, 0, "7  ", 5 * 8},
      {0, 0, 0, 0, 999, 1, 0, "999", 5 * 8},
      {0, 0, 0, 0, 1000, -1, 1, "", 0},
      {0, 0, 0, 1, 1000, 1, 1, "1000", 5 * 8},
      {0, 0, 0, 1, 10000, -1, 2, "", 0},
      {0, 0, 0, 2, 10000, 1, 2, "10000", 5 * 8},
      {0, 0, 0, 2, 5, 1, 2, "5    ", 5 * 8},   // trailing spaces erase the old digits
      {0, 0, 1, 0, 12, 1, 0, "12 ", 6 * 8},
      {0, 50, 0, 0, 12, 1, 0, "12 ", 8 * 8},
      {1, 0, 0, 0, 7, 1, 0, "007", 9},
      {1, 0, 0, 1, 7, 1, 1, "0007", 9},
  };
  for (const ColumnCase& c : cases) {
    env().PosType = (uint8_t)c.xy;
    config().more.ShowPageNo = c.pageLines;
    tv.nLineDigits = c.lineDigits;
    tv.nColDigitsExtra = c.extraBefore;
    PosText out;
    EXPECT_EQ(FormatColumnField(v, c.column, &out), c.result) << c.column;
    EXPECT_EQ(tv.nColDigitsExtra, c.extraAfter) << c.column;
    // A widening call has no text to compare; its effect is the digit count checked above.
    if (c.result < 0) continue;
    EXPECT_EQ(TextOf(out), c.text) << c.column;
    EXPECT_EQ(out.x, c.x) << c.column;
    EXPECT_TRUE(out.keepTrailing || c.xy) << c.column;
  }
}

// The page setting goes back to 0 before the X/Y form is switched on, so each layout is measured
// alone. The X/Y width is eight line digits, three column digits and both letters, 88 + 9 + 10 =
// 107, or 137 with Caps.
TEST_F(CaretDisplay, SeparatorsOfTheThreeLayouts) {
  PosText out[2];
  ASSERT_EQ(FormatSeparators(v, out), 1);
  EXPECT_EQ(TextOf(out[0]), ":");
  EXPECT_EQ(out[0].x, 4 * 8);
  config().more.ShowPageNo = 50;
  ASSERT_EQ(FormatSeparators(v, out), 2);
  EXPECT_EQ(out[0].x, 3 * 8);
  EXPECT_EQ(out[1].x, 7 * 8);
  config().more.ShowPageNo = 0;
  env().PosType = 1;
  ASSERT_EQ(FormatSeparators(v, out), 2);
  EXPECT_EQ(TextOf(out[0]) + TextOf(out[1]), "XY");
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[1].x, 3 * 8 + 9);
  EXPECT_EQ(PosDisplayWidth(v), 11 * 8 + 9 + 10);
  env().ShowCaps[0] = 1;
  EXPECT_EQ(PosDisplayWidth(v), 11 * 8 + 9 + 10 + 30);
}

// Row 2 is the third row but belongs to the second logical line, as the first two rows form one
// line. The caret's line is updated after the setting changes and before the value is read again.
TEST_F(CaretDisplay, ShownValueFollowsTheLineNumberSetting) {
  Rows({"ab\\", "cd", "e"});
  SetCaretRowCol(v, 2, 0);
  EXPECT_EQ(ShownLineValue(v), 3u) << "rows";
  config().more.CorrectLineNo = 1;
  UpdateCaretLine(v);
  EXPECT_EQ(ShownLineValue(v), 2u) << "logical lines";
}

// A frame with a menu bar the display draws into.
struct FrameWindow {
  // The window owns the menu, so destroying the window also frees it.
  HWND window = nullptr;
  FrameWindow() {
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&File");
    window = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 300, nullptr, menu,
                             nullptr, nullptr);
  }
  ~FrameWindow() { DestroyWindow(window); }
};

// The pixels of a rectangle of the frame's window DC that have the colour.
int CountPixels(HWND frame, const RECT& r, COLORREF colour) {
  // A window DC has its origin at the window's top left corner, frame included, which is why the
  // display's coordinates can be used unchanged. The right and bottom edges are excluded.
  HDC dc = GetWindowDC(frame);
  int n = 0;
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++) n += (GetPixel(dc, x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  ReleaseDC(frame, dc);
  return n;
}

TEST_F(CaretDisplay, DrawnInTheFrameMenuBarAndWidenedWhenALineNeedsIt) {
  FrameWindow frame;
  caretHost.frameWindow = frame.window;
  env().ShowCaps[1] = 1;   // the display is on
  NumberedLines(10001);
  RECT w;
  GetWindowRect(frame.window, &w);
  LayoutPosDisplay(v);
  EXPECT_EQ(tv.cxPosDisplay, 8 * 8);
  EXPECT_EQ(tv.xPosDisplay, (w.right - w.left) - 64 - GetSystemMetrics(SM_CXFRAME) - 2);
  EXPECT_GT(tv.yPosDisplay, 0);
  EXPECT_EQ(tv.nShownLine, 1u);
  EXPECT_EQ(tv.nShownCol, 1);
  RECT line = {tv.xPosDisplay, tv.yPosDisplay, tv.xPosDisplay + 4 * 8, tv.yPosDisplay + 16};
  EXPECT_GT(CountPixels(frame.window, line, GetSysColor(COLOR_MENUTEXT)), 0) << "the line number is drawn";
  // Rows count from 0, so row 9998 shows 9999 and still fits four digits. Row 9999 shows 10000,
  // and the move itself has to redo the layout, since the test makes no further layout call.
  MoveCaretTo(v, 9998, 0, PLACE_SCROLL);
  EXPECT_EQ(tv.nShownLine, 9999u);
  EXPECT_EQ(tv.cxPosDisplay, 8 * 8);
  MoveCaretTo(v, 9999, 0, PLACE_SCROLL);
  EXPECT_EQ(tv.nShownLine, 10000u);
  EXPECT_EQ(tv.cxPosDisplay, 9 * 8) << "one more digit";
  MoveCaretTo(v, 41, 0, PLACE_SCROLL);
  EXPECT_EQ(tv.nShownLine, 42u);
  EXPECT_EQ(tv.cxPosDisplay, 9 * 8) << "and it stays";
  // Cleared while the window still exists, because the fixture outlives the local frame.
  caretHost.frameWindow = nullptr;
}

TEST_F(CaretDisplay, CapsLockPollingRedrawsOnlyTheIndicator) {
  FrameWindow frame;
  caretHost.frameWindow = frame.window;
  env().ShowCaps[0] = env().ShowCaps[1] = 1;
  Text("abc\n");
  // The metrics of the font the frame's DC draws in.
  HDC measure = GetWindowDC(frame.window);
  SIZE size;
  GetTextExtentPoint32A(measure, "Caps", 4, &size);
  // Measured widths replace the fixture's here, so that the indicator and line rectangles match
  // what is really drawn and their pixels can be counted apart.
  fontSet->menuSpacWidth = size.cx;
  GetTextExtentPoint32A(measure, "0", 1, &size);
  fontSet->menuDigitWidth = size.cx;
  fontSet->menuHeight = size.cy;
  ReleaseDC(frame.window, measure);
  const int capsWidth = fontSet->menuSpacWidth, digit = fontSet->menuDigitWidth, height = fontSet->menuHeight;
  BYTE keys[256];
  GetKeyboardState(keys);
  // The low bit of this entry is the toggle state. It is set to off before the layout, so the
  // first poll finds no change.
  keys[VK_CAPITAL] = 0;
  SetKeyboardState(keys);
  LayoutPosDisplay(v);
  const RECT caps = {tv.xPosDisplay, tv.yPosDisplay, tv.xPosDisplay + capsWidth, tv.yPosDisplay + height};
  const RECT line = {tv.xPosDisplay + capsWidth, tv.yPosDisplay, tv.xPosDisplay + capsWidth + 4 * digit,
                     tv.yPosDisplay + height};
  EXPECT_GT(CountPixels(frame.window, caps, GetSysColor(COLOR_BTNSHADOW)), 0) << "Caps Lock off: dimmed";
  // Mark the line field: a redraw of it would paint over the mark.
  const COLORREF mark = RGB(255, 0, 255);
  HDC dc = GetWindowDC(frame.window);
  HBRUSH brush = CreateSolidBrush(mark);
  FillRect(dc, &line, brush);
  DeleteObject(brush);
  ReleaseDC(frame.window, dc);
  // The count after painting is the baseline; any later drawing over the field would lower it.
  const int marked = CountPixels(frame.window, line, mark);
  ASSERT_GT(marked, 0);
  PollCapsLock(v);
  EXPECT_EQ(CountPixels(frame.window, line, mark), marked) << "nothing changed: nothing drawn";
  keys[VK_CAPITAL] = 1;
  SetKeyboardState(keys);
  PollCapsLock(v);
  EXPECT_GT(CountPixels(frame.window, caps, GetSysColor(COLOR_MENUTEXT)), 0) << "Caps Lock on";
  EXPECT_EQ(CountPixels(frame.window, caps, GetSysColor(COLOR_BTNSHADOW)), 0);
  EXPECT_EQ(CountPixels(frame.window, line, mark), marked) << "only the indicator";
  keys[VK_CAPITAL] = 0;
  SetKeyboardState(keys);
  caretHost.frameWindow = nullptr;
}

TEST_F(CaretDisplay, NotDrawnInBrowseModeOrWhenSwitchedOff) {
  FrameWindow frame;
  caretHost.frameWindow = frame.window;
  Text("abc\n");
  env().ShowCaps[1] = 0;
  LayoutPosDisplay(v);
  // Begin and end are paired even when nothing is to be drawn; a null hdcFrame in between shows
  // that no DC was taken.
  BeginPosDisplay(v, 0);
  EXPECT_EQ(tv.hdcFrame, nullptr) << "switched off";
  EndPosDisplay(v);
  // The display is switched on again first, so browse mode alone accounts for the next null DC.
  env().ShowCaps[1] = 1;
  caretHost.browse = CARET_BROWSE_WITH_CARET;
  BeginPosDisplay(v, 0);
  EXPECT_EQ(tv.hdcFrame, nullptr) << "browse mode";
  EndPosDisplay(v);
  caretHost.browse = CARET_BROWSE_OFF;
  BeginPosDisplay(v, 2);
  EXPECT_NE(tv.hdcFrame, nullptr);
  EndPosDisplay(v);
  EXPECT_EQ(tv.hdcFrame, nullptr);
  caretHost.frameWindow = nullptr;
}

}  // namespace

// The rules of the bars as pure functions: the status bar's item texts, the function-key
// bar's cells, the headline bar's texts and the character count's sum and numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InternalText.h"
#include "text/TextStore.h"
#include "bars/CharCount.h"
#include "bars/CharCountDialog.h"
#include "bars/FunctionKeyBar.h"
#include "bars/HeadlineBar.h"
#include "bars/StatusBarText.h"

namespace {

// The encoded form is four bytes without a terminator, so the length is given explicitly.
std::string Escaped(WCHAR u) {
  unsigned char bytes[4];
  EncodeEscapeChar(u, bytes);
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

TEST(StatusBarText, CountsAreGroupedByThousands) {
  struct Case {
    int64_t count;
    const char* prefix;
    const char* suffix;
    const char* shown;
  };
  // Covers both sides of the first comma (999 and 1,000) and a count beyond 32 bits.
  const Case cases[] = {
      {0, "", " chars", "0 chars"},
      {999, "", " lines", "999 lines"},
      {1000, "", " lines", "1,000 lines"},
      {1234567, "", " lines", "1,234,567 lines"},
      {100000, "Select ", " chars", "Select 100,000 chars"},
      {88888888, "Select ", " lines", "Select 88,888,888 lines"},
      {1000000000000LL, "", "", "1,000,000,000,000"},
  };
  for (const Case& c : cases) {
    char out[64];
    GroupedCountText(c.prefix, c.count, c.suffix, out, sizeof out);
    EXPECT_STREQ(out, c.shown) << c.count;
  }
  // Five characters and the terminator fit, so "1,234,567" loses its last group.
  char small[6];
  GroupDigits(1234567, small, sizeof small);
  EXPECT_STREQ(small, "1,234") << "cut to the buffer, terminator included";
}

TEST(StatusBarText, LineEndsBomAndModes) {
  // The top two bits decide: 0x40 gives LF, 0x80 gives CR, and both or neither give CR+LF. The low
  // bits hold another value and must not disturb the result.
  EXPECT_STREQ(LineEndText(0xC0 | 1), "CR+LF");
  EXPECT_STREQ(LineEndText(0x00 | 1), "CR+LF");
  EXPECT_STREQ(LineEndText(0x40 | 6), "LF");
  EXPECT_STREQ(LineEndText(0x80 | 6), "CR");
  struct Bom {
    int kind, has;
    const char* shown;
  };
  // Kinds 1 and 5 show nothing, even with the mark set.
  const Bom boms[] = {{6, 1, "BOM"}, {6, 0, "No BOM"}, {2, 1, "BOM"}, {7, 0, "No BOM"},
                      {27, 1, "BOM"}, {28, 0, "No BOM"}, {1, 1, ""},   {5, 1, ""}};
  for (const Bom& b : boms) EXPECT_STREQ(BomText(b.kind, b.has), b.shown) << b.kind << "," << b.has;
  char out[24];
  // An unset value of 0 reads as 1.
  DangumiText(0, out, sizeof out);
  EXPECT_STREQ(out, "Dangumi 1");
  DangumiText(3, out, sizeof out);
  EXPECT_STREQ(out, "Dangumi 3");
  FontSizeText(105, out, sizeof out);
  EXPECT_STREQ(out, "10.5pt");
  // A whole size drops the decimal and is padded with a blank in front.
  FontSizeText(90, out, sizeof out);
  EXPECT_STREQ(out, " 9pt");
  EXPECT_STREQ(StatusBarItemName(13), "Charactoer code of caret");
  EXPECT_EQ(StatusBarItemName(0), nullptr);
}

TEST(StatusBarText, TheFontSliderRunsFromTheLargestSizeDownInHalfPoints) {
  struct Case {
    int tenths, scale, position;
  };
  // Sizes are in tenths of a point. Below 200 the scale ends at 240, from 200 on at 720. The
  // position is scale / 5 - tenths / 5 + 10 in whole numbers: 105 gives 48 - 21 + 10 = 37, and 199
  // gives 48 - 39 + 10 = 19.
  const Case cases[] = {
      {105, 240, 37}, {240, 720, 106}, {199, 240, 19}, {200, 720, 114},
      {50, 240, 48},   // the bottom of the small scale
      {720, 720, 10},  // the top of the large one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    EXPECT_EQ(FontSliderScale(c.tenths), c.scale);
    EXPECT_EQ(FontSliderPosition(c.scale, c.tenths), c.position);
  }
  // Every position of both scales gives back its size, half a point a step.
  for (int scale : {240, 720}) {
    EXPECT_EQ(FontSliderTenths(scale, 10), scale) << "top";
    // The lowest position is 48 on the small scale and 144 on the large one; both mean 50 tenths.
    EXPECT_EQ(FontSliderTenths(scale, scale / 5), 50) << "bottom: 5 points";
    for (int p = 10; p <= scale / 5; ++p) EXPECT_EQ(FontSliderPosition(scale, FontSliderTenths(scale, p)), p);
  }
}

TEST(StatusBarText, CodeOfTheCharacterAtTheCaret) {
  // Two escapes of four bytes that form one character: 0x10000 + (0x40 << 10) + 0x0B = 0x2000B.
  // The caret before the first must yield the joined code, not half of it.
  const std::string pair = Escaped(0xD840) + Escaped(0xDC0B);
  struct Case {
    const char* what;
    std::string row;
    int column;
    int lastRow;
    uint32_t flags;
    int unicode;
    uint8_t encodeByte;
    const char* shown;
  };
  // Row bytes are Shift-JIS in both kinds of document; the unicode field decides whether the code
  // is shown as U+ or as bytes. Behind the last character the row's flags decide. With
  // ROW_LINE_END alone the encode byte does: 0x41 has the LF bits and gives 0x0A. A wrapped row
  // and the last row show nothing.
  const Case cases[] = {
      {"a letter of a Shift-JIS document", "abc", 1, 0, 0, 0, 0xC1, "0x62"},
      {"a double-byte character of a Shift-JIS document", "\x82\xA0x", 0, 0, 0, 0, 0xC1, "0x82A0"},
      {"a letter of a UTF-8 document", "abc", 0, 0, 0, 1, 0xC6, "U+0061"},
      {"a double-byte character of a UTF-8 document", "\x82\xA0", 0, 0, 0, 1, 0xC6, "U+3042"},
      {"a character outside the code page", "a" + Escaped(0x00E9), 1, 0, 0, 1, 0xC6, "U+00E9"},
      {"a surrogate pair outside the code page", pair, 0, 0, 0, 1, 0xC6, "U+2000B"},
      {"after a line ending in CR LF", "ab", 2, 0, ROW_LINE_END | ROW_CR | ROW_LF, 0, 0xC1, "0x0D 0x0A"},
      {"after a line ending in CR", "ab", 2, 0, ROW_LINE_END | ROW_CR, 0, 0xC1, "0x0D "},
      {"after a line ending in LF", "ab", 2, 0, ROW_LINE_END | ROW_LF, 0, 0xC1, "0x0A"},
      {"a line end of the document's kind", "ab", 2, 0, ROW_LINE_END, 0, 0x41, "0x0A"},
      {"the end of a wrapped row", "ab", 2, 0, 0, 0, 0xC1, ""},
      {"after the last character", "ab", 2, 1, ROW_LINE_END, 0, 0xC1, ""},
  };
  for (const Case& c : cases) {
    CaretCodeFacts f = {};
    f.bytes = c.row.data();
    f.length = static_cast<int32_t>(c.row.size());
    f.column = c.column;
    f.lastRow = c.lastRow;
    f.rowFlags = c.flags;
    f.unicodeDocument = c.unicode;
    f.codePage = 932;
    f.encodeByte = c.encodeByte;
    // Filled beforehand, so that an expected empty text proves the function wrote it.
    char out[32] = "unchanged";
    CaretCodeText(&f, out, sizeof out);
    EXPECT_STREQ(out, c.shown) << c.what;
  }
}

// Returns count + 1 edges, so cell i reaches from edge i to edge i + 1 and the last edge is the
// end of the row.
std::vector<int32_t> Edges(int width, int count, int reserve) {
  std::vector<int32_t> edges(count + 1);
  FuncKeyCellEdges(width, count, reserve, edges.data());
  return edges;
}

TEST(FunctionKeyBar, CellsLeaveAGapAfterEachGroup) {
  // 12 keys: gaps after F4 and F8; the usable width is 1200 - 6.
  std::vector<int32_t> twelve = Edges(1200, 12, 0);
  EXPECT_EQ(twelve.front(), 0);
  EXPECT_EQ(twelve.back(), 1200);
  EXPECT_EQ(twelve[1], 1194 * 1 / 12);
  EXPECT_EQ(twelve[4], 1194 * 4 / 12 + 3) << "F5 starts after the first gap";
  EXPECT_EQ(twelve[8], 1194 * 8 / 12 + 6) << "F9 starts after the second gap";
  EXPECT_EQ(twelve[11], 1194 * 11 / 12 + 6);
  // 10 keys: one gap, after F5.
  std::vector<int32_t> ten = Edges(1000, 10, 0);
  EXPECT_EQ(ten[4], 997 * 4 / 10);
  EXPECT_EQ(ten[5], 997 * 5 / 10 + 3);
  EXPECT_EQ(ten[9], 997 * 9 / 10 + 3);
  // 8 keys beside the docked status bar: its reserve at the right.
  std::vector<int32_t> eight = Edges(800, 8, 3);
  EXPECT_EQ(eight[4], 794 * 4 / 8 + 3);
  EXPECT_EQ(eight.back(), 797);
  struct Group {
    int count, index, ends;
  };
  // The index counts from 0, so 3 is F4. The last key ends no group, since no gap follows it.
  const Group groups[] = {{12, 3, 1}, {12, 7, 1}, {12, 11, 0}, {12, 4, 0}, {10, 4, 1},
                          {10, 3, 0}, {10, 9, 0}, {8, 3, 1},   {8, 7, 0}};
  for (const Group& g : groups) EXPECT_EQ(FuncKeyEndsGroup(g.count, g.index), g.ends) << g.count << ":" << g.index;
}

TEST(HeadlineBar, StateAndPartOfFileTexts) {
  HeadlineFacts f = {};
  EXPECT_STREQ(HeadlineStateText(&f), "");
  // The sign tells the two kinds of range edit apart; 0 shows nothing.
  f.rangeEdit = 1;
  EXPECT_STREQ(HeadlineStateText(&f), " [In Range-edit]");
  f.rangeEdit = -1;
  EXPECT_STREQ(HeadlineStateText(&f), " [In Range-edit by Selection]");
  struct Part {
    int64_t offset, length, size;
    const char* shown;
  };
  // The part number is offset / length + 1, and the number of parts is size / length rounded to
  // the nearest. For 2400 bytes that is 2 parts, so the computed part 3 is held at 2. The last
  // case needs 64-bit numbers.
  const Part parts[] = {
      {1000, 1000, 3000, "(Part of file 2/3 Offset:1000bytes)"},
      {0, 1000, 3000, "(Part of file 1/3 Offset:0bytes)"},
      {2000, 1000, 2500, "(Part of file 3/3 Offset:2000bytes)"},  // 2.5 parts round up to 3
      {2000, 1000, 2400, "(Part of file 2/2 Offset:2000bytes)"},  // never past the last part
      {5000000000LL, 1000000000LL, 6000000000LL, "(Part of file 6/6 Offset:5000000000bytes)"},
  };
  for (const Part& p : parts) {
    char out[96];
    PartOfFileText(p.offset, p.length, p.size, out, sizeof out);
    EXPECT_STREQ(out, p.shown) << p.offset << "/" << p.size;
  }
}

TEST(CharCount, TheRuleWordWeighsEachClass) {
  struct Case {
    uint32_t full, half, fullSpace, halfSpace, tabs, lineEnds, rules;
    int64_t sum;
  };
  // Each hexadecimal digit of the rule word weighs one class, from the lowest up: full, half, full
  // space, half space, tabs, line ends. 0 counts once, 1 twice, 2 not at all and 3 a half. So
  // 0x100131 makes 1 * 2 + 2 / 2 = 3. Halves are added over the classes before rounding: three
  // half spaces and three tabs give 3, where rounding each class would give 4.
  const Case cases[] = {
      {1, 2, 0, 0, 0, 0, kDefaultCountRules, 4},
      {1, 2, 0, 0, 0, 0, 0x100131, 3},          // half-width worth a half
      {0, 3, 0, 0, 0, 0, 0x000030, 2},          // three halves round up
      {0, 0, 0, 3, 3, 0, 0x033000, 3},          // six halves are three
      {2, 0, 1, 1, 1, 4, kDefaultCountRules, 4 + 2 + 1 + 1 + 8},
      {2, 5, 1, 1, 1, 4, 0x222222, 0},          // nothing counted
      {2, 5, 1, 1, 1, 4, 0x111111, 28},         // everything twice
      {3, 0, 2, 0, 0, 2, 0x300303, 3 + 2 + 2},  // a half is never offered for these classes: once
  };
  for (const Case& c : cases) {
    TextStats stats = {nullptr, c.full, c.half, c.fullSpace, c.halfSpace, c.tabs, c.lineEnds, c.rules};
    EXPECT_EQ(SumTextStats(&stats), c.sum) << std::hex << c.rules;
  }
}

TEST(CharCount, DialogNumbersAreGroupedAndReadBack) {
  // The functions work on a real dialog item, so a hidden window with an edit control stands in
  // for the dialog. The ASSERT lines stop the test if either is missing, as the rest would have
  // nothing to work on.
  HWND parent = CreateWindowExW(0, L"static", L"", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND edit = CreateWindowExW(0, L"edit", L"", WS_CHILD, 0, 0, 100, 20, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(2061)), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  struct Case {
    int64_t value;
    int grouped;
    const char* shown;
  };
  const Case cases[] = {{0, 1, "0"},         {999, 1, "999"},          {1000, 1, "1,000"},
                        {1234567, 1, "1,234,567"}, {1234567, 0, "1234567"}, {9000000000LL, 1, "9,000,000,000"}};
  for (const Case& c : cases) {
    SetDlgItemNumber(parent, 2061, c.value, c.grouped);
    char text[64] = "";
    GetDlgItemTextA(parent, 2061, text, sizeof text);
    EXPECT_STREQ(text, c.shown);
    // Reading back must skip the commas and return the same number, also beyond 32 bits.
    EXPECT_EQ(GetDlgItemDigits(parent, 2061), c.value) << c.shown;
  }
  SetDlgItemTextA(parent, 2061, "about 12 and 3");
  EXPECT_EQ(GetDlgItemDigits(parent, 2061), 123) << "everything but digits is skipped";
  // Destroys the edit control along with its parent.
  DestroyWindow(parent);
}

}  // namespace

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "draw/TextRenderer.h"
#include "draw/WidthCache.h"
#include "draw/tests/DrawTestSupport.h"
#include "draw/tests/FontTestSupport.h"
#include "platform/InternalText.h"

namespace {

// Widths the fake measurer answers, per UTF-16 unit.
int FakeUnitWidth(WCHAR u) {
  if (u == 'i') return 3;
  if (u == 'W') return 11;
  if (u == 'm') return 10;
  if (u >= 'A' && u <= 'Z') return 20 + (u - 'A');   // letters tell control bytes apart
  if (u == '0') return 19;
  if (u == '_') return 46;
  if (u < 0x80) return 7;
  if (u >= 0xFF61 && u <= 0xFF9F) return 6;           // half-width katakana
  if (u == 0x3099 || u == 0x309A) return 0;            // the voiced marks alone
  if (u == 0x309B || u == 0x309C) return 5;
  if (u >= 0x0300 && u <= 0x036F) return 0;            // combining accents
  if (u >= 0x3040 && u <= 0x30FF) return 14;
  if (u >= 0x4E00 && u <= 0x9FFF) return 16;
  return 10;
}

// A measurer that answers from the table above and counts every question.
struct FakeMeasurer : WidthMeasurer {
  std::map<std::wstring, int> asked;
  int calls = 0;
  int accentPairExtra = 0;   // width an accent adds to its base (0: it combines)
  FakeMeasurer() {
    context = this;
    bytes = [](void* c, const char* text, int n) {
      WCHAR units[4];
      int m = MultiByteToWideChar(932, 0, text, n, units, 4);
      return static_cast<FakeMeasurer*>(c)->Answer(units, m);
    };
    units = [](void* c, const WCHAR* u, int n) { return static_cast<FakeMeasurer*>(c)->Answer(u, n); };
  }
  int Answer(const WCHAR* u, int n) {
    ++calls;
    asked[std::wstring(u, n)]++;
    if (n == 1) return FakeUnitWidth(u[0]);
    if (n == 2 && u[0] >= 0xD800 && u[0] <= 0xDBFF) return 18;   // a supplementary character
    if (n == 2) return FakeUnitWidth(u[0]) + (u[1] >= 0x0300 && u[1] <= 0x036F ? accentPairExtra : FakeUnitWidth(u[1]));
    return -1;
  }
  int Asked(const std::wstring& s) const {
    auto it = asked.find(s);
    return it == asked.end() ? 0 : it->second;
  }
};

std::string Esc(WCHAR u) {
  unsigned char out[4];
  EncodeEscapeChar(u, out);
  return std::string(reinterpret_cast<char*>(out), 4);
}

struct WidthFixture : ViewFixture {
  FakeMeasurer fake;
  void SetUp() override {
    ViewFixture::SetUp();
    fontSet->proportional = 1;
    fontSet->codePage = 932;
    fontSet->charset = 128;
    fontSet->charWidth = 8;
    fontSet->spaceWidth = 4;
    BuildColumnXTable(fontSet, 4);  // stops every 32 px
    InitWidthCache(fontSet);
    view->measurer = &fake;
  }
  int Run(const std::string& s) { return TextRunWidth(view, s.data(), static_cast<int>(s.size()), nullptr); }
  int Fit(const std::string& s, int w) { return FitTextToWidth(view, s.data(), static_cast<int>(s.size()), w); }
  int Char(const std::string& s) { return MeasureCharWidth(view, s.data(), 16); }
};

TEST_F(WidthFixture, EachCharacterIsMeasuredOnceAtItsTableEntry) {
  const std::string a = "\x82\xA0";  // あ
  EXPECT_EQ(Char(a), 14);
  EXPECT_EQ(Char(a), 14);
  EXPECT_EQ(fake.Asked(L"\x3042"), 1);
  EXPECT_EQ(fontSet->widths.table[256 + (0x82 - 0x80) * 192 + (0xA0 - 0x40)], 15) << "width + 1 at its index";
  EXPECT_EQ(Char("W"), 11);
  EXPECT_EQ(Char("W"), 11);
  EXPECT_EQ(fake.Asked(L"W"), 1);
  EXPECT_EQ(fontSet->widths.table['W'], 12);
  // Half-width katakana are single bytes of the table.
  EXPECT_EQ(Char("\xB1"), 6);
  EXPECT_EQ(fontSet->widths.table[0xB1], 7);
  // With fewer than 16 bytes left a character goes through its UTF-16 form and cache.
  EXPECT_EQ(MeasureCharWidth(view, "\x82\xA2", 2), 14);
  EXPECT_EQ(fake.Asked(L"\x3044"), 1);
  EXPECT_EQ(MeasureWideCharWidth(view, L"\x3044", 1), 14);
  EXPECT_EQ(fake.Asked(L"\x3044"), 1);
}

TEST_F(WidthFixture, IdeographsOfTheMainRangesShareOneMeasurement) {
  const std::string kanji[] = {"\x8A\xBF", "\x8E\x9A", "\x93\xFA", "\x96\x7B"};  // 漢 字 日 本
  for (const std::string& k : kanji) EXPECT_EQ(Char(k), 16);
  EXPECT_EQ(fake.calls, 1) << "only U+5C71 is measured";
  EXPECT_EQ(fake.Asked(L"\x5C71"), 1);
  // Not for faces beginning "M+", nor outside the ranges.
  fontSet->faceMPlus = 1;
  ResetWidthCaches(fontSet);
  fake.calls = 0;
  for (const std::string& k : kanji) EXPECT_EQ(Char(k), 16);
  EXPECT_EQ(fake.calls, 4) << "each kanji by itself";
  struct Range {
    uint16_t codePage, first, second, third;
    uint8_t count;
  } ranges[] = {{932, 0x889F, 0xFC4B, 0xFFFF, 1}, {936, 0x8140, 0xA0FE, 0xAA40, 1}, {950, 0xA440, 0xF9DC, 0xFFFF, 1},
                {949, 0x8141, 0xA2A0, 0xAD41, 0}, {1252, 0xFFFF, 0xFFFF, 0xFFFF, 0}};
  fontSet->faceMPlus = 0;
  for (const Range& r : ranges) {
    fontSet->codePage = r.codePage;
    ResetWidthCaches(fontSet);
    const FontWidthCache& c = fontSet->widths;
    EXPECT_EQ(c.uniformFirst, r.first) << r.codePage;
    EXPECT_EQ(c.uniformSecond, r.second) << r.codePage;
    EXPECT_EQ(c.uniformThird, r.third) << r.codePage;
    EXPECT_EQ(c.uniformCount, r.count) << r.codePage;
  }
  fontSet->proportional = 0;
  ResetWidthCaches(fontSet);
  EXPECT_EQ(fontSet->widths.table, nullptr) << "a fixed-pitch set has no table";
}

TEST_F(WidthFixture, UnitsShareDirectMappedSlotsByTheirHighByte) {
  auto unit = [&](WCHAR u) { return MeasureWideCharWidth(view, &u, 1); };
  unit(0x0101);
  unit(0x1101);  // same slot, another tag: it replaces the first
  unit(0x0101);
  unit(0x0101);
  EXPECT_EQ(fake.Asked(std::wstring(1, 0x0101)), 2);
  EXPECT_EQ(fake.Asked(std::wstring(1, 0x1101)), 1);
  // The voiced mark that measures 0 alone takes its spacing form's width.
  EXPECT_EQ(unit(0x3099), 5);
  EXPECT_EQ(fake.Asked(std::wstring(1, 0x309B)), 1);
  // One supplementary character is remembered, the last one.
  const WCHAR grin[2] = {0xD83D, 0xDE00}, next[2] = {0xD83D, 0xDE01};
  EXPECT_EQ(MeasureWideCharWidth(view, grin, 2), 18);
  EXPECT_EQ(MeasureWideCharWidth(view, grin, 2), 18);
  EXPECT_EQ(fake.Asked(std::wstring(grin, 2)), 1);
  MeasureWideCharWidth(view, next, 2);
  MeasureWideCharWidth(view, grin, 2);
  EXPECT_EQ(fake.Asked(std::wstring(grin, 2)), 2);
  // Supplementary ideographs and, with the uniform switch, the URO take entry 0.
  const WCHAR yoshi[2] = {0xD842, 0xDFB7};  // U+20BB7
  EXPECT_EQ(MeasureWideCharWidth(view, yoshi, 2), 16);
  EXPECT_EQ(fake.Asked(std::wstring(yoshi, 2)), 0);
  fontSet->widths.uniformCjk = 1;
  EXPECT_EQ(unit(0x4E01), 16);
  EXPECT_EQ(fake.Asked(std::wstring(1, 0x4E01)), 0);
}

TEST_F(WidthFixture, ControlBytesAreMeasuredAsTheirDisplayLetters) {
  struct Case {
    unsigned char byte;
    int width;
  } cases[] = {{0, 19}, {1, 20}, {8, 27}, {9, 7}, {10, 29}, {13, 32}, {26, 45}, {31, 46}, {12, 8}, {27, 8}};
  for (const Case& c : cases) {
    char b = static_cast<char>(c.byte);
    EXPECT_EQ(MeasureCharWidth(view, &b, 1), c.width) << int(c.byte);
  }
}

TEST_F(WidthFixture, EscapesAndSurrogatePairsAreMeasuredAsWholeCharacters) {
  EXPECT_EQ(Char(Esc(0x00E9)), 10);
  EXPECT_EQ(fake.Asked(L"\x00E9"), 1);
  const std::string pair = Esc(0xD83D) + Esc(0xDE00);
  EXPECT_EQ(Char(pair), 18);
  EXPECT_EQ(Run("a" + pair + "a"), 7 + 18 + 7);
  // A lone high surrogate is one unit of its own.
  EXPECT_EQ(Run(Esc(0xD83D) + "a"), 10 + 7);
}

TEST_F(WidthFixture, SeparatorsJumpToTheNextColumnStop) {
  EXPECT_EQ(Run("abc\tW"), 32 + 11);
  EXPECT_EQ(Run("\t\t"), 64);
  // A gap narrower than a space takes the stop after it with the tab-gap option.
  EXPECT_EQ(Run("mmm\ta"), 32 + 7);
  settings->fields.env.ExEnv2[48] = 1;
  EXPECT_EQ(Run("mmm\ta"), 64 + 7);
  fontSet->spaceWidth = 2;
  EXPECT_EQ(Run("mmm\ta"), 32 + 7) << "a gap of a whole space stays";
  // Tab-aligned cells: quoted separators are text; the comma field makes ',' the separator.
  settings->fields.env.ExEnv2[48] = 0;
  settings->fields.config.TabMode = 1;
  BuildColumnXTable(fontSet, 4);
  // The quotes and the quoted tab are characters (7 px each): 35 px before the last tab.
  EXPECT_EQ(Run("\"a\tb\"\tc"), 64 + 7);
  settings->fields.config.more.TsvComma = 1;
  UpdateColumnSeparator(view);
  EXPECT_EQ(Run("a,b,c"), 64 + 7);
  EXPECT_EQ(Run("\"a,\"\"b\",c"), 64 + 7) << "a doubled quote stays inside: 49 px of text";
}

// Character boundaries of Shift-JIS internal text with escapes.
std::vector<size_t> Boundaries(const std::string& s) {
  std::vector<size_t> at;
  for (size_t i = 0; i < s.size();) {
    at.push_back(i);
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == 0x1A && i + 4 <= s.size() && IsEscapeSequence(s.data() + i)) {
      WCHAR u = DecodeEscapeChar(s.data() + i);
      i += u >= 0xD800 && u <= 0xDBFF && i + 8 <= s.size() ? 8 : 4;   // a surrogate pair stays whole
    }
    else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < s.size()) i += 2;
    else i += 1;
  }
  return at;
}

// Where a run is cut, and whether its widths were measured before, changes nothing: the
// caret, the painter and the re-wrap add up pieces of rows. U+2170 (0xFA40) lies in the
// uniform ideograph range but is not an ideograph: its own width differs from the shared one.
TEST_F(WidthFixture, ARunMeasuresAsItsPartsColdOrWarm) {
  const std::string texts[] = {
      "abc\xFA\x40",
      "\x82\xA0W\xB1\xFA\x40i\x8A\xBF",
      "i" + Esc(0x00E9) + "W" + Esc(0xD83D) + Esc(0xDE00) + "m",
      std::string(20, '\xB1') + "\x82\xA0",
  };
  for (const std::string& text : texts) {
    ResetWidthCaches(fontSet);
    const int cold = Run(text);
    EXPECT_EQ(Run(text), cold) << text;
    for (size_t cut : Boundaries(text)) {
      ResetWidthCaches(fontSet);
      EXPECT_EQ(Run(text.substr(0, cut)) + Run(text.substr(cut)), cold) << text << " cut at " << cut;
    }
  }
  // Quoted separators of tab-aligned cells, measured cold and then from the table.
  settings->fields.config.TabMode = 1;
  BuildColumnXTable(fontSet, 4);
  struct Cell {
    int comma;
    std::string text;
    int width;
  } cells[] = {{0, "\"a\tb\"\tc", 64 + 7}, {1, "\"a,\"\"b\",c", 64 + 7}, {1, "\"a\"b,c", 32 + 7}, {1, "a,b,c", 64 + 7}};
  for (const Cell& c : cells) {
    settings->fields.config.more.TsvComma = static_cast<uint8_t>(c.comma);
    UpdateColumnSeparator(view);
    ResetWidthCaches(fontSet);
    EXPECT_EQ(Run(c.text), c.width) << c.text << " cold";
    EXPECT_EQ(Run(c.text), c.width) << c.text << " warm";
  }
}

TEST_F(WidthFixture, FitCountsTheBytesWhoseWidthReachesTheWidth) {
  const std::string dbcs = "\x82\xA0\x82\xA2\x82\xA4";  // あいう, 14 px each
  struct Case {
    std::string text;
    int width, bytes;
  } cases[] = {
      {"mmmm", 20, 2},    // lands exactly: included
      {"mmmm", 25, 2},    // the third passes: out
      {"mmmm", 40, 4},
      {"mmmm", 43, 4},    // ends with less than a space left
      {"mmmm", 44, 5},    // a space would still fit
      {"", 3, 0},
      {"", 4, 1},
      {dbcs, 20, 2},      // whole characters only
      {dbcs, 28, 4},
      {"a\tb", 32, 2},    // the tab reaches its stop exactly
      {"a\tb", 31, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Fit(c.text, c.width), c.bytes) << c.text << " in " << c.width;
  const std::string longRow(5000, 'm');
  EXPECT_EQ(Fit(longRow, 1000000), WIDTH_FIT_LIMIT + 1) << "4007 bytes at most are looked at";
  EXPECT_EQ(Fit(longRow, 40070), WIDTH_FIT_LIMIT);
  EXPECT_EQ(Fit(longRow, 395), 39);
}

TEST_F(WidthFixture, FitInCellsStartsAtTheCellOfTheWidth) {
  settings->fields.config.TabMode = 1;
  BuildColumnXTable(fontSet, 4);  // stops 32, 64, 96
  EXPECT_EQ(Fit("aa\tbb\tcc", 70), 6) << "from the third cell at 64, the first c passes 70";
  EXPECT_EQ(Fit("aa\tbb\tcc", 71), 7);
  // Fewer cells than the width reaches: past the end, or the last cell with the cell-fit word.
  EXPECT_EQ(Fit("aaaaaa", 40), 7);
  view->cellFit = 1;
  EXPECT_EQ(Fit("aaaaaa", 40), 5);
}

TEST_F(WidthFixture, CombiningMarksJoinTheirBaseWhenTheOptionIsOn) {
  const std::string ka = "\x82\xA9";  // か
  const std::string kaVoiced = ka + Esc(0x3099);
  int variation = 0;
  EXPECT_EQ(GetCombiningRun(view, kaVoiced.data(), 2, 6, &variation), 0) << "off without the option";
  settings->fields.env.ExEnv2[9] = 1;
  EXPECT_EQ(GetCombiningRun(view, kaVoiced.data(), 2, 6, &variation), 4);
  EXPECT_EQ(view->combiningMet, 1);
  EXPECT_EQ(Run(kaVoiced), 14) << "the mark adds no width";
  const std::string latin = "a" + Esc(0x3099);
  EXPECT_EQ(GetCombiningRun(view, latin.data(), 1, 5, nullptr), 0) << "a voiced mark needs kana";
  view->runsNoCombine = 1;
  EXPECT_EQ(GetCombiningRun(view, kaVoiced.data(), 2, 6, nullptr), 0);
  view->runsNoCombine = 0;
  view->combiningBlocked = 1;
  EXPECT_EQ(GetCombiningRun(view, kaVoiced.data(), 2, 6, nullptr), 0);
  view->combiningBlocked = 0;

  // Accents: a run of different marks joins, a repeated mark ends it.
  const std::string accents = "e" + Esc(0x0301) + Esc(0x0308) + Esc(0x0301);
  EXPECT_EQ(MeasureCombiningRun(view, accents.data(), 1, 13, nullptr), 12);
  const std::string twice = "e" + Esc(0x0300) + Esc(0x0300);
  EXPECT_EQ(MeasureCombiningRun(view, twice.data(), 1, 9, nullptr), 4);
  // Both answers are remembered: a pair is measured once.
  int before = fake.Asked(L"e\x0301");
  MeasureCombiningRun(view, accents.data(), 1, 13, nullptr);
  EXPECT_EQ(fake.Asked(L"e\x0301"), before);
  fake.accentPairExtra = 9;  // another base whose pair is wider: it does not combine
  const std::string wide = "o" + Esc(0x0302);
  EXPECT_EQ(MeasureCombiningRun(view, wide.data(), 1, 5, nullptr), 0);
  EXPECT_EQ(MeasureCombiningRun(view, wide.data(), 1, 5, nullptr), 0);
  EXPECT_EQ(fake.Asked(L"o\x0302"), 1);
  // Known to combine: (U+3099, ka), (U+0301, e), (U+0300, e); known not to: (U+0302, o).
  EXPECT_EQ(fontSet->widths.combiningSplit, 3);
  EXPECT_EQ(fontSet->widths.combiningCount, 4);

  // An ideograph variation sequence joins eight bytes and says so.
  const std::string ivs = "\x8A\xBF" + Esc(0xDB40) + Esc(0xDD00);
  variation = 0;
  EXPECT_EQ(MeasureCombiningRun(view, ivs.data(), 2, 10, &variation), 8);
  EXPECT_EQ(variation, 1);
  EXPECT_EQ(Run(ivs), 16);
  // Thai marks of code page 874 count byte by byte.
  fontSet->charset = THAI_CHARSET;
  EXPECT_EQ(MeasureCombiningRun(view, "\xA1\xD4\xE8\xA2", 1, 4, nullptr), 2);
  view->thaiCombiningOff = 1;
  EXPECT_EQ(MeasureCombiningRun(view, "\xA1\xD4\xE8\xA2", 1, 4, nullptr), 0);
}

TEST(CombiningClasses, ClassesOfUnitsAndThaiBytes) {
  struct Case {
    WCHAR unit;
    int cls;
  } cases[] = {{0xDB40, 4}, {0x0300, 1}, {0x031F, 1}, {0x0320, 0}, {0xFE20, 1}, {0xFE23, 1}, {0xFE24, 0},
               {0x3099, 2}, {0x309A, 2}, {0x309B, 0}, {0x0E31, 3}, {0x0E3A, 3}, {0x0E3B, 0}, {0x0E47, 3},
               {0x0E4E, 3}, {'a', 0}};
  for (const Case& c : cases) EXPECT_EQ(CombiningClass(c.unit), c.cls) << std::hex << c.unit;
  for (int b = 0; b < 256; ++b) {
    bool thai = b == 0xD1 || (b >= 0xD3 && b <= 0xDA) || (b >= 0xE7 && b <= 0xEE);
    EXPECT_EQ(IsThaiCombining(static_cast<unsigned char>(b)), thai ? 3 : 0) << b;
  }
}

TEST_F(WidthFixture, ClearingKeepsTheTableAndDropsTheRest) {
  Char("W");
  MeasureWideCharWidth(view, L"\x00E9", 1);
  const WCHAR grin[2] = {0xD83D, 0xDE00};
  MeasureWideCharWidth(view, grin, 2);
  uint16_t* table = fontSet->widths.table;
  ClearWidthCaches(fontSet);
  EXPECT_EQ(fontSet->widths.table, table);
  EXPECT_EQ(table['W'], 0);
  EXPECT_EQ(fontSet->widths.unitWidths, nullptr);
  EXPECT_EQ(fontSet->widths.supplementaryCode, 0u);
  Char("W");
  EXPECT_EQ(fake.Asked(L"W"), 2);
}

// A renderer counts run widths in 1/128 px.
struct FakeRenderer : TextRenderer {
  TextRendererTable t = {};
  FakeRenderer() {
    table = &t;
    t.measureInternal = [](TextRenderer*, const char*, int n) { return n * 960; };  // 7.5 px a byte
    t.measureWide = [](TextRenderer*, const WCHAR*, int n) { return n * 1920; };
    t.selectFont = [](TextRenderer*, HFONT) {};
    t.setCodePage = [](TextRenderer*, uint16_t) {};
  }
};

TEST_F(WidthFixture, WithARendererRunsAreCountedInSubPixels) {
  FakeRenderer renderer;
  view->renderer = &renderer;
  int remainder = -1;
  EXPECT_EQ(TextRunWidth(view, "ab", 2, &remainder), 15);
  EXPECT_EQ(remainder, 0);
  EXPECT_EQ(TextRunWidth(view, "abc", 3, &remainder), 22);
  EXPECT_EQ(remainder, 64);
  EXPECT_EQ(TextRunWidth(view, "a\tb", 3, &remainder), 32 + 7) << "stops are whole pixels";
  EXPECT_EQ(remainder, 64);
  EXPECT_EQ(FitTextToWidth(view, "abcd", 4, 22), 3) << "whole pixels: 22.5 reaches 22";
  EXPECT_EQ(FitTextToWidth(view, "abcd", 4, 21), 2);
  EXPECT_EQ(FitTextToWidth(view, "abcd", 4, 30), 4);
  g_nRenderersSuspended = 1;
  EXPECT_EQ(MeasureCharWidth(view, "x", 16), 8);
  g_nRenderersSuspended = 0;
  view->renderer = nullptr;
}

// --- against the system's own measurements ---------------------------------------------------

std::string Internal(const std::wstring& w) {
  char buffer[1024];
  char* end = WideToInternal(buffer, w.data(), static_cast<int>(w.size()));
  return std::string(buffer, end);
}

// The width GDI gives each character of the string, summed, with the font on a DC of its own.
int GdiWidth(HFONT font, const std::wstring& w) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  int total = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    int n = (w[i] >= 0xD800 && w[i] <= 0xDBFF && i + 1 < w.size()) ? 2 : 1;
    SIZE size = {};
    GetTextExtentPoint32W(dc, w.data() + i, n, &size);
    total += size.cx;
    i += n - 1;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return total;
}

const std::wstring kSamples[] = {
    L"\x65E5\x672C\x8A9E\x306E\x6587\x7AE0\x3067\x3059\x3002",  // 日本語の文章です。
    L"Hello, Wide World (iiii WWWW)",
    L"\xFF71\xFF72\xFF73\xFF74\xFF75 \x534A\x89D2",               // ｱｲｳｴｵ 半角
    L"\x30AB\x30BF\x30AB\x30CA\x3068\x6F22\x5B57\x3001" L"abc",       // カタカナと漢字、abc
    L"caf\x00E9 \x20AC" L"100 \xD83D\xDE00!",                     // café €100 😀!
};

TEST_F(ViewFixture, RunWidthsMatchTheSystemWithAnInstalledJapaneseFace) {
  TW_REQUIRE_FACE(TW_IPA_PGOTHIC);
  ASSERT_EQ(MakeFonts(TW_IPA_PGOTHIC, -16), 1);
  ASSERT_EQ(fontSet->proportional, 1);
  RecreateViewResources(view);
  for (const std::wstring& w : kSamples) {
    const std::string text = Internal(w);
    EXPECT_EQ(TextRunWidth(view, text.data(), static_cast<int>(text.size()), nullptr), GdiWidth(fontSet->viewFont, w))
        << text;
  }
  // The bytes that fit in the width of the first n characters are those n characters.
  const std::wstring& w = kSamples[3];
  const std::string text = Internal(w);
  for (size_t n = 1; n < w.size(); ++n) {
    int width = GdiWidth(fontSet->viewFont, w.substr(0, n));
    int bytes = static_cast<int>(Internal(w.substr(0, n)).size());
    EXPECT_EQ(FitTextToWidth(view, text.data(), static_cast<int>(text.size()), width), bytes) << n;
  }
}

// A face that is not installed falls back to the stock fixed font: the widths are its.
TEST_F(ViewFixture, AMissingFaceMeasuresWithTheFallbackFont) {
  MakeFonts("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", -16);  // ＭＳ ゴシック
  ASSERT_EQ(fontSet->viewFont, fontSet->fallbackFont);
  RecreateViewResources(view);
  for (const std::wstring& w : kSamples) {
    const std::string text = Internal(w);
    EXPECT_EQ(TextRunWidth(view, text.data(), static_cast<int>(text.size()), nullptr), GdiWidth(fontSet->fallbackFont, w))
        << text;
  }
}

}  // namespace

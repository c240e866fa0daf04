#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Tateconv.h"
#include "draw/TextOutput.h"
#include "draw/tests/DrawTestSupport.h"
#include "platform/InternalText.h"

namespace {

TEST(PairPosition, OnlyExactlyTwoOfAKindPair) {
  struct Case {
    const char* text;
    const char* expected;   // per character: '1' starts a pair, '2' ends one, '.' neither
  } cases[] = {
      {"12", "12"},
      {"a12b", ".12."},
      {"123", "..."},
      {"1", "."},
      {"!?", "12"},
      {"!!!", "..."},
      {"1!", ".."},          // a digit and a mark are of different kinds
      {"12!?", "1212"},
      {"x 99 y", "..12.."},
      {"1234", "...."},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(strlen(c.text));
    std::wstring wide(c.text, c.text + n);
    std::string bytes, units;
    for (int i = 0; i < n; ++i) {
      const int b = PairPositionBytes(c.text, n, i);
      const int w = PairPositionWide(wide.c_str(), n, i);
      bytes += b ? static_cast<char>('0' + b) : '.';
      units += w ? static_cast<char>('0' + w) : '.';
    }
    EXPECT_EQ(bytes, c.expected) << c.text;
    EXPECT_EQ(units, c.expected) << c.text;
  }
  EXPECT_EQ(PairPositionBytes("12", 2, 2), 0) << "beyond the text";
  EXPECT_EQ(PairPositionBytes("12", 2, -1), 0);
}

// Two canvases with the same font: one drawn through the request, one straight.
struct TextOutput : ::testing::Test {
  static constexpr int kWidth = 320, kHeight = 24;
  HFONT font = nullptr;
  MemoryCanvas ours{kWidth, kHeight}, theirs{kWidth, kHeight};
  TEXTOUT_REQUEST r = {};
  void SetUp() override {
    if (!FaceInstalled(TW_IPA_MINCHO)) GTEST_SKIP() << "no IPA fonts";
    LOGFONTA lf = {};
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    strcpy(lf.lfFaceName, TW_IPA_MINCHO);
    font = CreateFontIndirectA(&lf);
    for (HDC dc : {ours.dc, theirs.dc}) {
      SelectObject(dc, font);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
    }
    r.dc = ours.dc;
    r.codePage = 932;
  }
  void TearDown() override {
    for (HDC dc : {ours.dc, theirs.dc}) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (font) DeleteObject(font);
  }
  static std::vector<COLORREF> Pixels(HDC dc) {
    std::vector<COLORREF> p;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) p.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    return p;
  }
  int Inked(HDC dc) const {
    int n = 0;
    for (COLORREF c : Pixels(dc)) n += c != RGB(255, 255, 255);
    return n;
  }
  int Differences() const {
    const std::vector<COLORREF> a = Pixels(ours.dc), b = Pixels(theirs.dc);
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(TextOutput, FineAdvancesPlaceEachCharacterOnItsRoundedDownPosition) {
  const std::wstring text = L"abcdefghijklmnop";
  const int n = static_cast<int>(text.size());
  // 8.5 px a character, the run starting 0.75 px in.
  const int fine = 8 * 128 + 64, start = 96;
  std::vector<int> advances(n, fine);
  r.wide = 1;
  r.text = text.c_str();
  r.count = n;
  r.advances = advances.data();
  r.fineAdvances = 1;
  SetBkMode(ours.dc, TRANSPARENT);
  SetBkMode(theirs.dc, TRANSPARENT);
  int carry = start;
  DrawTextRun(&r, 10, 2, 0, nullptr, &carry);
  for (int i = 0; i < n; ++i) ExtTextOutW(theirs.dc, 10 + (start + i * fine) / 128, 2, 0, nullptr, &text[i], 1, nullptr);
  EXPECT_GT(Inked(ours.dc), 100);
  EXPECT_EQ(Differences(), 0);
}

TEST_F(TextOutput, CombiningRunsAreDrawnClusterByCluster) {
  // e + acute, a, o + diaeresis + macron, and a surrogate pair of a CJK extension
  // character: advances of 0 on the followers keep each cluster in one cell.
  const std::wstring text = L"e\x0301" L"a" L"o\x0308\x0304" L"\xD840\xDC0B" L"z";
  const std::vector<int> advances = {8, 0, 8, 8, 0, 0, 16, 0, 8};
  ASSERT_EQ(text.size(), advances.size());
  SetBkColor(ours.dc, RGB(255, 255, 0));
  SetBkColor(theirs.dc, RGB(255, 255, 0));
  r.wide = 1;
  r.combining = 1;
  r.text = text.c_str();
  r.count = static_cast<uint32_t>(text.size());
  r.advances = advances.data();
  RECT clip = {4, 0, 4 + 48, kHeight};
  DrawTextRun(&r, 4, 2, ETO_CLIPPED | ETO_OPAQUE, &clip, nullptr);
  // Straight: the background once, then each cluster on it.
  ExtTextOutW(theirs.dc, 0, 0, ETO_OPAQUE, &clip, L"", 0, nullptr);
  SetBkMode(theirs.dc, TRANSPARENT);
  int x = 4;
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    while (j < text.size() && advances[j] == 0) ++j;
    ExtTextOutW(theirs.dc, x, 2, ETO_CLIPPED, &clip, text.c_str() + i, static_cast<UINT>(j - i), advances.data() + i);
    for (size_t k = i; k < j; ++k) x += advances[k];
    i = j;
  }
  EXPECT_EQ(Differences(), 0);
  EXPECT_EQ(GetPixel(ours.dc, 4 + 47, 0) & 0xFFFFFF, RGB(255, 255, 0)) << "the whole clip takes the background";
  EXPECT_EQ(GetPixel(ours.dc, 4 + 48, 0) & 0xFFFFFF, RGB(255, 255, 255)) << "and nothing beyond it";
  EXPECT_EQ(GetBkMode(ours.dc), OPAQUE) << "the mode is put back";
}

TEST_F(TextOutput, AVeryLongCombiningRunIsDrawnWhole) {
  // 4000 sequences of a letter and two marks: more units than any fixed buffer of a row.
  std::wstring text;
  std::vector<int> advances;
  for (int i = 0; i < 4000; ++i) {
    text += L"a\x0301\x0323";
    advances.insert(advances.end(), {8 * 128, 0, 0});
  }
  r.wide = 1;
  r.combining = 1;
  r.fineAdvances = 1;
  r.text = text.c_str();
  r.count = static_cast<uint32_t>(text.size());
  r.advances = advances.data();
  // Drawn from far left, so that the last sequences land on the canvas.
  DrawTextRun(&r, kWidth - 4000 * 8, 2, 0, nullptr, nullptr);
  EXPECT_GT(Inked(ours.dc), 200);
}

TEST_F(TextOutput, PrintedByteTextIsDrawnCharacterByCharacter) {
  // "x" あ "y" and an escape for é, printed: each character at its own advance.
  std::string bytes = "x\x82\xa0y";
  char escape[8];
  const WCHAR acute = 0x00E9;
  bytes.append(escape, static_cast<size_t>(WideToInternal(escape, &acute, 1) - escape));
  std::vector<int> advances = {8, 16, 0, 8, 8, 0, 0, 0};
  ASSERT_EQ(bytes.size(), advances.size());
  r.printing = 1;
  r.text = bytes.data();
  r.count = static_cast<uint32_t>(bytes.size());
  r.advances = advances.data();
  DrawTextRun(&r, 0, 2, 0, nullptr, nullptr);
  // Straight: the same characters one by one at 0, 8, 24 and 32.
  SetBkMode(theirs.dc, OPAQUE);
  ExtTextOutA(theirs.dc, 0, 2, 0, nullptr, "x", 1, nullptr);
  ExtTextOutA(theirs.dc, 8, 2, 0, nullptr, "\x82\xa0", 2, nullptr);
  ExtTextOutA(theirs.dc, 24, 2, 0, nullptr, "y", 1, nullptr);
  ExtTextOutW(theirs.dc, 32, 2, 0, nullptr, &acute, 1, nullptr);
  EXPECT_EQ(Differences(), 0);
  EXPECT_GT(Inked(ours.dc), 60);
}

// In vertical writing the line runs down the device from its right edge. Upright
// digits may stand as kanji numerals, and two half-width digits share one cell side by
// side.
TEST_F(TextOutput, VerticalDigitsStandAsKanjiNumeralsOrInPairs) {
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(ours.dc, &tm));
  const int h = tm.tmHeight, dw = 8;
  int32_t extent = kWidth;
  CTateconv conv = {};
  InitTateconv(&conv, nullptr, &extent);
  conv.charWidth = 8;
  conv.digitWidth = dw;
  struct Drawn {
    const char* bytes;
    int x, y;   // device point
  };
  struct Case {
    const char* name;
    int upright, kanjiDigits, pairs;
    std::vector<Drawn> expected;
  } cases[] = {
      // The point (0, h) of the line is device (W - h, 0); a kanji numeral stands one
      // text height further left, the next digit 8 px lower.
      {"kanji numerals", 1, 1, 0, {{"\x88\xea", kWidth - 2 * h, 0}, {"\x93\xf1", kWidth - 2 * h, 8}}},
      // A pair: half a text height left, the first digit one digit width further left,
      // the second moved up by a digit width to stand beside it.
      {"a pair", 0, 0, 1, {{"1", kWidth - h - h / 2 - dw, 0}, {"2", kWidth - h - h / 2, 8 - dw}}},
  };
  const int advances[] = {8, 8};
  for (const Case& c : cases) {
    for (HDC dc : {ours.dc, theirs.dc}) {
      PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
      SetBkMode(dc, TRANSPARENT);
    }
    r.vertical = 1;
    r.converter = &conv;
    r.upright = c.upright;
    r.kanjiDigits = c.kanjiDigits;
    r.pairs = c.pairs;
    r.text = "12";
    r.count = 2;
    r.advances = advances;
    r.transparent = 1;
    DrawTextRun(&r, 0, h, 0, nullptr, nullptr);
    for (const Drawn& d : c.expected)
      ExtTextOutA(theirs.dc, d.x, d.y, 0, nullptr, d.bytes, static_cast<UINT>(strlen(d.bytes)), nullptr);
    EXPECT_GT(Inked(ours.dc), 20) << c.name;
    EXPECT_EQ(Differences(), 0) << c.name;
  }
}

// A tree's run in vertical writing steps down its column by the converter's width table,
// not by the turned font's own advances: its characters reach as far down as each drawn
// alone at its cell, farther than the plain drawing of the run.
TEST(TateExtTextOut, ATreeRunStepsByItsWidthTable) {
  if (!FaceInstalled(TW_IPA_MINCHO)) GTEST_SKIP() << "no IPA fonts";
  constexpr int kW = 40, kH = 160, kCell = 13;
  LOGFONTA lf = {};
  lf.lfHeight = -16;
  lf.lfEscapement = lf.lfOrientation = 2700;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  strcpy(lf.lfFaceName, TW_IPA_MINCHO);
  HFONT turned = CreateFontIndirectA(&lf);
  MemoryCanvas ours{kW, kH}, cells{kW, kH}, plain{kW, kH};
  for (HDC dc : {ours.dc, cells.dc, plain.dc}) {
    SelectObject(dc, turned);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
  }
  TateConvTree conv = {};
  conv.width = kW;
  conv.charWidth = 8;
  conv.charHeight = 18;
  for (int32_t& w : conv.widths) w = kCell;
  const std::wstring text = L"abcdefgh";
  TEXTOUT_REQUEST r = {};
  r.wide = 1;
  r.dc = ours.dc;
  r.text = text.c_str();
  r.count = static_cast<uint32_t>(text.size());
  r.advances = conv.widths;
  r.codePage = 932;
  r.transparent = 1;
  EXPECT_TRUE(TateExtTextOut(&r, &conv, 2, 4, ETO_OPAQUE));
  EXPECT_EQ(nullptr, r.converter) << "the request still points at the call's converter";
  // Logical (2 + i cells, 4) is device (W - 4, 2 + i cells).
  for (size_t i = 0; i < text.size(); ++i)
    ExtTextOutW(cells.dc, kW - 4, 2 + static_cast<int>(i) * kCell, 0, nullptr, &text[i], 1, nullptr);
  TextOutW(plain.dc, kW - 4, 2, text.c_str(), static_cast<int>(text.size()));
  // How far the ink runs down the column. (The system rounds the turned steps of a run on
  // its own, so a character may stand a pixel off its cell drawn alone.)
  auto reach = [&](HDC dc) {
    int first = -1, last = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != RGB(255, 255, 255)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  };
  const int steps = static_cast<int>(text.size()) - 1;
  ASSERT_GT(reach(cells.dc), steps * kCell);
  EXPECT_NEAR(reach(ours.dc), reach(cells.dc), 2);
  EXPECT_LT(reach(plain.dc), reach(ours.dc) - steps * (kCell - conv.charWidth) / 2)
      << "the width table changed nothing";
  for (HDC dc : {ours.dc, cells.dc, plain.dc}) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(turned);
}

}  // namespace

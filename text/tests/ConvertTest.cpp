// Width, script, case and TAB conversions of internal text, and the convert command on a
// selection.
#include <gtest/gtest.h>

#include <string>

#include "text/Clipboard.h"
#include "text/Convert.h"
#include "text/tests/ClipTestSupport.h"

namespace {

// Code-page 932 text of a UTF-8 literal.
std::string Sj(const char* utf8) {
  wchar_t wide[512];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
  char out[1024];
  int m = WideCharToMultiByte(932, 0, wide, n - 1, out, sizeof out, nullptr, nullptr);
  return std::string(out, (size_t)m);
}

std::string Convert(const std::string& text, int kind, int tabWidth = 4) {
  CAddBuffer out;
  ConvertText(text.data(), (int)text.size(), kind, tabWidth, 0, &out);
  return std::string(out.data, (size_t)out.length);
}

TEST(Convert, WidthScriptAndCaseTables) {
  struct Case {
    int kind;
    const char* from;
    const char* to;
    int reverse;   // the conversion that takes it back, -1 none
  } cases[] = {
      {CONVERT_TO_HALF, u8"ガギパ", u8"ｶﾞｷﾞﾊﾟ", CONVERT_TO_FULL_KATAKANA},
      {CONVERT_TO_HALF, u8"ヴァー。", u8"ｳﾞｧｰ｡", CONVERT_TO_FULL_KATAKANA},
      {CONVERT_TO_HALF, u8"ＡＢｃ１！￥", "ABc1!\\", CONVERT_TO_FULL_ALPHABET},
      {CONVERT_TO_HALF, u8"がぱ　あ", u8"ｶﾞﾊﾟ ｱ", CONVERT_TO_FULL_HIRAGANA},
      {CONVERT_TO_HALF, u8"漢・字", u8"漢・字", -1},   // no half-width form: unchanged
      {CONVERT_TO_HALF_ALPHABET, u8"ＡカA", u8"AカA", -1},
      {CONVERT_TO_HALF_KATAKANA, u8"ＡカガA", u8"Ａｶｶﾞ" "A", -1},
      {CONVERT_TO_FULL_KATAKANA_ONLY, u8"Aｶﾞｱ", u8"Aガア", CONVERT_TO_HALF_KATAKANA},
      {CONVERT_TO_FULL_HIRAGANA, u8"カタカナ", u8"かたかな", CONVERT_TO_FULL_KATAKANA},
      {CONVERT_TO_FULL_KATAKANA, u8"ひらがなー", u8"ヒラガナー", CONVERT_TO_FULL_HIRAGANA},
      {CONVERT_UPPER, u8"abcｘｙz1", u8"ABCＸＹZ1", CONVERT_LOWER},
      {CONVERT_LOWER, u8"ABC漢Ｚ", u8"abc漢ｚ", CONVERT_UPPER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(Sj(c.to), Convert(Sj(c.from), c.kind));
    if (c.reverse >= 0) {
      EXPECT_EQ(Sj(c.from), Convert(Convert(Sj(c.from), c.kind), c.reverse));
    }
  }
}

TEST(Convert, TabsAndSpacesFollowTheStops) {
  struct Case {
    std::string tabs, spaces;
    bool roundTrip;
  } cases[] = {
      {"\tx", "    x", true},
      {"ab\tc\n\t\td", "ab  c\n        d", true},
      {"abc\td", "abc d", false},   // a one-column TAB becomes a space for good
      {"\x8a\xbf\tz", "\x8a\xbf  z", true},   // a double-byte character takes two columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaces);
    EXPECT_EQ(c.spaces, Convert(c.tabs, CONVERT_TABS_TO_SPACES));
    if (c.roundTrip) {
      EXPECT_EQ(c.tabs, Convert(c.spaces, CONVERT_SPACES_TO_TABS));
    }
  }
}

TEST(Convert, StringWidthInPlace) {
  struct Case {
    const char* from;
    const char* to;
    int hiragana;
  } cases[] = {
      {u8"ガＡ・", u8"ｶﾞA・", 0},
      {u8"あ　カ", u8"あ　ｶ", 0},
      {u8"あ　カ", u8"ｱ ｶ", 1},
  };
  for (const Case& c : cases) {
    std::string s = Sj(c.from);
    int n = ConvertStringWidth(&s[0], c.hiragana);
    EXPECT_EQ(Sj(c.to), std::string(s.c_str(), (size_t)n)) << c.from;
  }
}

struct ConvertCommand : ClipEditFixture {
  ClipHost clip = {};
};

TEST_F(ConvertCommand, ConvertsTheSelectionAsOneUndoStepAndKeepsItSelected) {
  NewText("say abc\ndef now\n");
  Select(4, 11);
  ASSERT_EQ(1, ConvertSelection(e, &clip, CONVERT_UPPER));
  EXPECT_EQ("say ABC\nDEF now\n", Doc());
  uint32_t r0, r1;
  int32_t c0, c1;
  ASSERT_TRUE(EditSelectionRange(e, &r0, &c0, &r1, &c1));
  EXPECT_EQ(RowCol(0, 4), RowCol(r0, c0));
  EXPECT_EQ(RowCol(1, 3), RowCol(r1, c1));
  UndoExecute(u);
  EXPECT_EQ("say abc\ndef now\n", Doc());
}

TEST_F(ConvertCommand, ToggleCaseOnlyMovesOverOtherCharacters) {
  NewText("a1\n");
  CaretAt(0);
  ToggleCaseAtCaret(e);
  EXPECT_EQ("A1\n", Doc());
  CaretAt(1);
  ToggleCaseAtCaret(e);
  EXPECT_EQ("A1\n", Doc());
  EXPECT_EQ(2u, CaretOffset());
}

}  // namespace

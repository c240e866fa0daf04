// Width, script, case and TAB conversions of internal text, and the convert command on a
// selection.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "edit/Clipboard.h"
#include "edit/Convert.h"
#include "edit/tests/ClipTestSupport.h"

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

// Field starts of TSV and CSV lines: quoted fields hold separators, doubled quotes stay
// inside, a quote in the middle of a plain field is text, and a line short of fields says
// how many separators it lacks.
TEST(CsvFields, FieldStartsAndMissingSeparators) {
  struct Case {
    const char* line;
    int comma, n;
    int at, missing, noSeparator;
  } cases[] = {
      {"a\tb\tc", 0, 0, 0, 0, 1},
      {"a\tb\tc", 0, 2, 4, 0, 0},
      {"a\tb", 0, 3, 3, 2, 0},
      {"abc", 0, 1, 3, 1, 1},
      {"\"x,y\",z", 1, 1, 6, 0, 0},          // the comma inside quotes is text
      {"\"x\"\",y\",z", 1, 1, 8, 0, 0},       // a doubled quote keeps the field quoted
      {"a\"b,c", 1, 1, 4, 0, 0},             // a quote inside a plain field is text
      {"a,b\nc,d", 1, 3, 3, 2, 0},           // the line ends at LF
  };
  for (const Case& c : cases) {
    int missing = -1, none = -1;
    const char* p = FindCsvField(c.line, (int)strlen(c.line), c.n, c.comma, 1, '"', &missing, &none);
    EXPECT_EQ(c.at, (int)(p - c.line)) << c.line << " field " << c.n;
    EXPECT_EQ(c.missing, missing) << c.line << " field " << c.n;
    EXPECT_EQ(c.noSeparator, none) << c.line;
  }
  // Double-byte characters are stepped over whole: 0x81 0x09 is no separator.
  const char sj[] = "\x81\x09x\ty";
  int missing;
  EXPECT_EQ(4, (int)(FindCsvField(sj, 5, 1, 0, 1, '"', &missing, nullptr) - sj));
}

TEST(CsvFields, MovesABlockOfFieldsBeforeAnother) {
  struct Case {
    const char* line;
    int first, last, target, comma;
    const char* moved;   // null: the separators the line lacks
    int lacking;
  } cases[] = {
      {"a\tb\tc\td\t", 2, 3, 0, 0, "c\ta\tb\td\t", 0},     // back to the front
      {"a\tb\tc\td\t", 0, 1, 3, 0, "b\tc\ta\td\t", 0},     // forward, before field 3
      {"a\tb\tc\td\t", 1, 3, 0, 0, "b\tc\ta\td\t", 0},     // two fields at once
      {"x,\"p,q\",y,", 1, 2, 0, 1, "\"p,q\",x,y,", 0},     // a quoted comma moves with its field
      {"a\tb\tc\td\t", 1, 2, 1, 0, "a\tb\tc\td\t", 0},     // onto itself: unchanged
      {"a\tb", 0, 1, 3, 0, nullptr, 2},                   // field 3 needs two more separators
  };
  for (const Case& c : cases) {
    const int n = (int)strlen(c.line);
    std::string out(n, '?');
    const int result = MoveCsvColumnsInLine(c.line, n, &out[0], c.first, c.last, c.target, c.comma);
    EXPECT_EQ(c.lacking, result) << c.line;
    if (c.moved) { EXPECT_EQ(c.moved, out) << c.line; }
  }
}

struct TsvMove : ClipEditFixture {
  void SelectColumns(int first, int last) {
    EditSetSelection(e, 0, 0, doc->s->lastRow, 0, 1);
    e->tsvColumnSelection = 1;
    e->tsvFirstColumn = first;
    e->tsvLastColumn = last;
  }
};

// Every line moves its column; a line short of fields is padded first; one undo takes the
// whole move back; a move onto the selected columns themselves changes nothing.
TEST_F(TsvMove, EveryLineMovesItsColumnsAsOneUndoStep) {
  const std::string before = "a\tb\tc\n1\t2\t3\nshort\n";
  NewText(before);
  SelectColumns(2, 2);
  ASSERT_EQ(1, MoveTsvColumns(e, 0));
  // The last column has no separator after it: each line gets one before the move.
  EXPECT_EQ("c\ta\tb\t\n3\t1\t2\t\n\tshort\t\t\n", Doc());
  UndoExecute(u);
  EXPECT_EQ(before, Doc());

  NewText(before);
  SelectColumns(0, 1);
  EXPECT_EQ(0, MoveTsvColumns(e, 1));
  EXPECT_EQ(before, Doc());
  e->doc->readOnly = 1;
  SelectColumns(2, 2);
  EXPECT_EQ(0, MoveTsvColumns(e, 0));
  EXPECT_EQ(before, Doc()) << "a read-only document does not change";
}

}  // namespace

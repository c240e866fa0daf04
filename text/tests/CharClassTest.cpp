#include <gtest/gtest.h>
#include "TextTestSupport.h"
#include "text/CharClass.h"

namespace {

std::string Escape(CText* t, WCHAR u) {
  unsigned char e[4];
  EncodeEscapeForView(t, u, e);
  return std::string((char*)e, 4);
}

TEST(CharClass, ByteClassesAndLeadBytes) {
  TestDoc doc;
  CText* t = doc.t;
  struct { unsigned char b; int c0, c1, ident, ext, lead; } const cases[] = {
      {'a', 1, 1, 1, 1, 0}, {'_', 1, 1, 1, 1, 0}, {'$', 1, 1, 1, 1, 0}, {'#', 0, 1, 0, 1, 0},
      {',', 0, 1, 0, 0, 0}, {'|', 0, 1, 0, 0, 0}, {'[', 0, 0, 0, 1, 0}, {'@', 1, 1, 1, 0, 0},
      {'*', 1, 1, 0, 0, 0}, {' ', 0, 0, 0, 0, 0}, {0x81, 0, 0, 0, 0, 1}, {0x9F, 0, 0, 0, 0, 1},
      {0xA0, 0, 0, 0, 0, 0}, {0xB1, 0, 0, 0, 0, 0}, {0xE0, 0, 0, 0, 0, 1}, {0xFC, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.c0, IsClass0Byte(t, c.b)) << (int)c.b;
    EXPECT_EQ(c.c1, IsClass1Byte(t, c.b)) << (int)c.b;
    EXPECT_EQ(c.ident, IsIdentCharByte(t, c.b)) << (int)c.b;
    EXPECT_EQ(c.ext, IsExtWordCharByte(t, c.b)) << (int)c.b;
    EXPECT_EQ(c.lead, IsLeadByte(t, c.b)) << (int)c.b;
  }
  EXPECT_TRUE(IsAsciiLetterByte(t, 'Z'));
  EXPECT_FALSE(IsAsciiLetterByte(t, '_'));
  EXPECT_FALSE(IsAsciiLetterByte(t, '9'));
  EXPECT_TRUE(IsIdentOrHighByte(t, 0xB1));
  // Outside double-byte mode nothing is a lead byte and no position lies inside a pair.
  t->layout.doubleByteMode = 0;
  InitLeadByteTable(t);
  EXPECT_FALSE(IsLeadByte(t, 0x82));
  const char text[] = "\x82\xA0\x82\xA0";
  for (int i = 0; i <= 4; i++) EXPECT_EQ(0, IsInsideMultiByte(t, text, i)) << i;
}

TEST(CharClass, EscapeWidthFollowsCharacterRanges) {
  TestDoc doc;
  struct { WCHAR unit; int wide; } const cases[] = {
      {0x4E00, 1}, {0x00E9, 0}, {0xFF21, 1}, {0xFF76, 0}, {0x3042, 1}, {0xAC00, 1}, {0xD83D, 0},
      {0xFFE0, 1}, {0xFFE8, 0}, {0x0101, 0}, {0x2460, 1},   // the last two are measured: below / above U+1100
  };
  for (const auto& c : cases) {
    doc.t->escapesPresent = 0;
    std::string e = Escape(doc.t, c.unit);
    EXPECT_EQ(c.wide, IsEscapeWide(e.data())) << std::hex << c.unit;
    EXPECT_EQ(c.wide ? 2 : 1, EscapeWidth(e.data())) << std::hex << c.unit;
    EXPECT_EQ(c.unit, DecodeEscapeChar(e.data())) << std::hex << c.unit;
    EXPECT_TRUE(IsEscapeSequence(e.data()));
    EXPECT_EQ(1, doc.t->escapesPresent);
  }
  // The view font decides the units outside the fixed ranges.
  doc.host.measureUnit = [](TextHost*, WCHAR) { return 256; };
  EXPECT_TRUE(IsEscapeWide(Escape(doc.t, 0x0101).data()));
  std::string narrowed = Escape(doc.t, 0x2460);
  doc.host.measureUnit = [](TextHost*, WCHAR) { return 128; };
  RewidthEscapes(doc.t, &narrowed[0], 4);
  EXPECT_FALSE(IsEscapeWide(narrowed.data()));
  EXPECT_EQ(0x2460, DecodeEscapeChar(narrowed.data()));
}

TEST(CharClass, PositionsInsideEscapesAndPairs) {
  TestDoc doc;
  CText* t = doc.t;
  std::string text = "a" + Escape(t, 0xD83D) + Escape(t, 0xDE00) + "\x82\xA0" + Escape(t, 0x00E9);
  // a | hi(1..4) | lo(5..8) | pair(9,10) | esc(11..14)
  struct { int pos; int escStart; int insideMb; } const cases[] = {
      {0, -1, 0}, {1, 0, 0}, {2, 1, 1}, {4, 3, 1}, {5, 4, 0}, {6, 5, 1}, {8, 7, 1},
      {9, -1, 0}, {10, -1, 1}, {11, 0, 0}, {12, 1, 1}, {14, 3, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.escStart, EscapeStartInBuffer(t, text.data(), c.pos)) << c.pos;
    EXPECT_EQ(c.insideMb, IsInsideMultiByte(t, text.data(), c.pos)) << c.pos;
  }
  EXPECT_TRUE(IsEscapeSurrogatePair(text.data() + 1, text.data() + text.size()));
  EXPECT_FALSE(IsEscapeSurrogatePair(text.data() + 5, text.data() + text.size()));
  EXPECT_EQ(8, CharBytesAt(t, text.data() + 1, text.data() + text.size()));
  // A whole-character prefix never ends inside one.
  EXPECT_EQ(1, WholeCharPrefix(t, text.data(), (int)text.size(), 8));
  EXPECT_EQ(9, WholeCharPrefix(t, text.data(), (int)text.size(), 10));
  EXPECT_EQ(11, WholeCharPrefix(t, text.data(), (int)text.size(), 12));
  EXPECT_EQ(1, EndsInsideDoubleByte(t, "ab\x82", 3, 0));
  EXPECT_EQ(0, EndsInsideDoubleByte(t, "\x82\xA0z", 3, 0));
  EXPECT_EQ(1, EndsInsideDoubleByte(t, "ab", 2, 'b'));

  doc.AppendText(text + "\n");
  EXPECT_EQ(0, IsMidCharInRow(t, 0, 1));
  EXPECT_EQ(1, IsMidCharInRow(t, 0, 3));
  EXPECT_EQ(1, IsMidCharInRow(t, 0, 5));   // inside the pair of escapes
  EXPECT_EQ(1, IsMidCharInRow(t, 0, 10));
  EXPECT_EQ(0, IsMidCharInRow(t, 0, 11));
  EXPECT_EQ(5, EscapeStartInRow(t, 0, 6));
}

TEST(CharClass, LettersKanaAndWrapWords) {
  TestDoc doc;
  CText* t = doc.t;
  char text[] = "ABC\x82\x60xYz";   // the trail byte 0x60 of a pair is no letter to change
  LowerAsciiLetters(t, text);
  EXPECT_STREQ("abc\x82\x60xyz", text);
  struct { uint16_t ch; int want; } const kana[] = {
      {'7', 1}, {'q', 1}, {'-', 0}, {0x4F82, 1}, {0xA082, 1}, {0xF182, 1}, {0xF282, 0}, {0x4083, 1}, {0x9683, 1},
      {0x9783, 0}, {0x4081, 0},
  };
  for (const auto& c : kana) EXPECT_EQ(c.want, IsAlnumOrKana(c.ch)) << std::hex << c.ch;
  EXPECT_EQ(1, IsWrapWordChar(t, "\x84\x40"));   // Cyrillic in the 0x84 block
  EXPECT_EQ(0, IsWrapWordChar(t, "\x84\x9F"));
  EXPECT_EQ(1, IsWrapWordChar(t, Escape(t, 0x00E9).data()));
  EXPECT_EQ(0, IsWrapWordChar(t, Escape(t, 0x00D7).data()));
  EXPECT_EQ(1, IsWrapWordChar(t, "'"));
  EXPECT_EQ(0, IsWrapWordChar(t, "-"));
}

TEST(CharClass, CodePageConversions) {
  TestDoc doc;
  CText* t = doc.t;
  char out[64];
  int first = 0;
  const WCHAR units[] = {L'A', 0x1A, 0x3042, 0x00E9};
  // Without escapes a unit with no narrow form, and 0x1A, become "?".
  int n = WideToInternalCp(t, 932, out, sizeof out, units, 4, 0, &first, 0);
  EXPECT_EQ(std::string("A?\x82\xA0?"), std::string(out, (size_t)n));
  EXPECT_EQ(-1, first);
  // With escapes both become escapes; only U+00E9 counts as the first lossy unit.
  n = WideToInternalCp(t, 932, out, sizeof out, units, 4, 1, &first, 0);
  ASSERT_EQ(11, n);
  EXPECT_EQ(0x1A, DecodeEscapeChar(out + 1));
  EXPECT_EQ(0x00E9, DecodeEscapeChar(out + 7));
  EXPECT_EQ(7, first);
  WCHAR back[16];
  int had = 0;
  EXPECT_EQ(8, DecodeInternalCp(932, back, out, 11, &had));
  EXPECT_EQ(1, had);
  EXPECT_EQ(0x00E9, back[3]);
  // A short output stops before a character that does not fit.
  EXPECT_EQ(2, WideToInternalCp(t, 932, out, 4, units + 2, 2, 1, &first, 0));
  n = Utf8ToInternal(t, 932, out, sizeof out, "\xEF\xBB\xBF" "A", 4, &first);
  EXPECT_EQ("A", std::string(out, (size_t)n));
  n = Utf8ToInternal(t, 932, out, sizeof out, "\xE3\x81\x82\xC3\xA9", 5, &first);
  ASSERT_EQ(6, n);
  EXPECT_EQ(std::string("\x82\xA0"), std::string(out, 2));
  EXPECT_EQ(2, first);
}

}  // namespace

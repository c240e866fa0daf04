#include <gtest/gtest.h>
#include "files/CodecJapanese.h"
#include "files/tests/CodecTestUtil.h"

namespace {

// What the system makes of a JIS X 0212 character: its escape, or "?" when the
// system cannot decode JIS X 0212 (then the decoder counts an error).
std::string JisX0212Internal(unsigned char b1, unsigned char b2, bool* supported) {
  WCHAR u = 0;
  *supported = JisX0212ToWide(b1, b2, &u) != 0;
  return *supported ? Esc(u) : std::string("?");
}

struct DecodeCase {
  const char* name;
  int kind;
  std::string in;
  std::string out;
  int errors;
};

}  // namespace

TEST(JisArithmetic, ShiftJisAndJisRowsCells) {
  struct Case { uint16_t sjis, jis; };
  const Case cases[] = {
    {0x82A0, 0x2422},  // hiragana a
    {0x8140, 0x2121},  // ideographic space: first cell
    {0x889F, 0x3021},  // first level-1 kanji
    {0x9FFC, 0x5E7E},  // last cell of the lower lead range
    {0xE040, 0x5F21},  // first cell of the upper lead range
    {0xEAA4, 0x7426},  // last JIS X 0208 kanji
    {0x8740, 0x2D21},  // NEC row 13
    {0xED40, 0x7921},  // NEC-selected IBM extension, row 89
    {0xEEFC, 0x7C7E},
    {0x8180, 0x2160},  // the trail after the 0x7F gap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sjis);
    EXPECT_EQ(ShiftJisToJis(c.sjis), c.jis);
    EXPECT_EQ(JisToShiftJis(c.jis), c.sjis);
  }
  // Every cell of every row converts back to itself.
  for (unsigned hi = 0x21; hi <= 0x7E; ++hi)
    for (unsigned lo = 0x21; lo <= 0x7E; ++lo)
      ASSERT_EQ(ShiftJisToJis(JisToShiftJis((uint16_t)(hi << 8 | lo))), (hi << 8 | lo));
  unsigned char in[2] = {0x24, 0x22}, out[2];
  JisBytesToShiftJis(in, out);
  EXPECT_EQ(out[0], 0x82);
  EXPECT_EQ(out[1], 0xA0);
  ShiftJisToJisBytes(out, in);
  EXPECT_EQ(in[0], 0x24);
  EXPECT_EQ(in[1], 0x22);
}

TEST(JisArithmetic, IbmAndNecSelectedForms) {
  struct Case { uint16_t ibm, nec; };
  const Case cases[] = {
    {0xFA40, 0xEEEF}, {0xFA49, 0xEEF8}, {0xFA4A, 0x8754}, {0xFA53, 0x875D}, {0xFA54, 0xEEF9},
    {0xFA57, 0xEEFC}, {0xFA58, 0x878A}, {0xFA59, 0x8782}, {0xFA5A, 0x8784}, {0xFA5B, 0x879A},
    {0xFA5C, 0xED40}, {0xFA7E, 0xED62}, {0xFA80, 0xED63}, {0xFA9B, 0xED7E}, {0xFA9C, 0xED80},
    {0xFAFC, 0xEDE0}, {0xFB40, 0xEDE1}, {0xFB5B, 0xEDFC}, {0xFB5C, 0xEE40}, {0xFB7E, 0xEE62},
    {0xFB80, 0xEE63}, {0xFB9B, 0xEE7E}, {0xFB9C, 0xEE80}, {0xFBFC, 0xEEE0}, {0xFC40, 0xEEE1},
    {0xFC4B, 0xEEEC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ibm);
    EXPECT_EQ(IbmToNecSelected(c.ibm), c.nec);
    // Row 13 codes stay NEC; only the ED/EE rows and 879A go back.
    bool back = (c.nec >= 0xED40) || c.nec == 0x879A;
    EXPECT_EQ(NecSelectedToIbm(c.nec), back ? c.ibm : c.nec);
  }
  EXPECT_EQ(IbmToNecSelected(0x82A0), 0x82A0);
  EXPECT_EQ(IbmToNecSelected(0xFC4C), 0xFC4C);
  EXPECT_EQ(NecSelectedToIbm(0x82A0), 0x82A0);
  EXPECT_EQ(NecSelectedToIbm(0x8754), 0x8754);
}

TEST(JisArithmetic, IbmExtensionCharacters) {
  // U+7E8A is FA5C (and ED40) in code page 932; U+3042 is 82A0.
  EXPECT_TRUE(IsIbmExtensionChar(0x7E8A));
  EXPECT_FALSE(IsIbmExtensionChar(0x3042));
  EXPECT_FALSE(IsIbmExtensionChar(L'A'));
}

TEST(JapaneseDecoders, TableOfCases) {
  bool x0212 = false;
  const std::string x0212Out = JisX0212Internal(0x30, 0x21, &x0212);
  const DecodeCase cases[] = {
    {"sjis copied", 1, Bytes({'A', 0x82, 0xA0, 0xB1}), Bytes({'A', 0x82, 0xA0, 0xB1}), 0},
    {"sjis 1A becomes an escape, also as the last byte", 1, Bytes({'a', 0x1A, 'b', 0x1A}),
     "a" + Esc(0x1A) + "b" + Esc(0x1A), 0},
    {"sjis stray 0x80", 1, Bytes({'a', 0x80, 'b'}), Bytes({'a', 0x80, 'b'}), 1},
    {"sjis lead with a bad trail", 1, Bytes({0x82, 0x7F}), Bytes({0x82, 0x7F}), 1},
    {"sjis ESC $B is JIS", 1, Bytes({0x1B, '$', 'B'}), Bytes({0x1B, '$', 'B'}), 1},
    {"sjis ESC $A is not", 1, Bytes({0x1B, '$', 'A'}), Bytes({0x1B, '$', 'A'}), 0},
    {"euc hiragana", 3, Bytes({0xA4, 0xA2}), Bytes({0x82, 0xA0}), 0},
    {"euc half-width katakana", 3, Bytes({0x8E, 0xB1}), Bytes({0xB1}), 0},
    {"euc IBM extension comes back in IBM form", 3, Bytes({0xF9, 0xA1}), Bytes({0xFA, 0x5C}), 0},
    {"euc NEC row 13 stays", 3, Bytes({0xAD, 0xB5}), Bytes({0x87, 0x54}), 0},
    {"euc JIS X 0212", 3, Bytes({0x8F, 0xB0, 0xA1}), x0212Out, x0212 ? 0 : 1},
    {"euc 1A", 3, Bytes({0x1A}), Esc(0x1A), 0},
    {"euc stray byte", 3, Bytes({0x80, 'a'}), Bytes({0x80, 'a'}), 1},
    {"euc lead before ASCII is broken off", 3, Bytes({0xA4, 'A'}), "?A", 1},
    {"euc lead before a line end keeps the line", 3, Bytes({0xA4, '\n', 'b'}), "?\nb", 1},
    {"euc SS2 without katakana", 3, Bytes({0x8E, 0xE0}), "?", 1},
    {"euc ESC $B copied and counted", 3, Bytes({0x1B, '$', 'B', 'x'}), Bytes({0x1B, '$', 'B', 'x'}), 1},
    {"euc lead at the very end", 3, Bytes({'a', 0xA4}), Bytes({'a', 0xA4}), 1},
    {"jis 0208", 4, Bytes({0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'B'}), Bytes({0x82, 0xA0}), 0},
    {"jis old 0208 designation", 4, Bytes({0x1B, '$', '@', 0x24, 0x22}), Bytes({0x82, 0xA0}), 0},
    {"jis katakana by ESC (I", 4, Bytes({0x1B, '(', 'I', 0x31, 0x1B, '(', 'J', 'a'}), Bytes({0xB1, 'a'}), 0},
    {"jis katakana by SO/SI", 4, Bytes({0x0E, 0x31, 0x0F, 'a'}), Bytes({0xB1, 'a'}), 0},
    {"jis row 89 stays NEC-selected", 4, Bytes({0x1B, '$', 'B', 0x79, 0x21}), Bytes({0xED, 0x40}), 0},
    {"jis 0212", 4, Bytes({0x1B, '$', '(', 'D', 0x30, 0x21, 0x1B, '(', 'B'}), x0212Out, x0212 ? 0 : 1},
    {"jis unknown ESC", 4, Bytes({0x1B, 'x'}), Bytes({0x1B, 'x'}), 1},
    {"jis unknown ESC (", 4, Bytes({0x1B, '(', 'Z'}), Bytes({0x1B, '(', 'Z'}), 1},
    {"jis ESC $E kept without error", 4, Bytes({0x1B, '$', 'E'}), Bytes({0x1B, '$', 'E'}), 0},
    {"jis 8-bit byte", 4, Bytes({'a', 0xB1}), Bytes({'a', 0xB1}), 1},
    {"jis line end inside 0208 mode", 4, Bytes({0x1B, '$', 'B', 0x24, 0x22, '\r', '\n', 0x24, 0x22}),
     Bytes({0x82, 0xA0, '\r', '\n', 0x82, 0xA0}), 0},
    {"jis 1A in ASCII mode", 4, Bytes({0x1A}), Esc(0x1A), 0},
    {"jis cut escape at the end is dropped", 4, Bytes({'a', 0x1B, '$'}), "a", 0},
    {"jis lone 0208 byte at the end", 4, Bytes({0x1B, '$', 'B', 0x24}), Bytes({0x24}), 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = Decode(c.kind, c.in);
    EXPECT_EQ(Hex(r.text), Hex(c.out));
    EXPECT_EQ(r.stats.errors, (uint32_t)c.errors);
  }
}

TEST(JapaneseDecoders, NoEscapesWithoutOwner) {
  // Without an owner (escapes off) a 0x1A stays a byte.
  for (int kind : {1, 3, 4}) {
    DecodeResult r = Decode(kind, Bytes({'a', 0x1A}), 1, 0);
    EXPECT_EQ(Hex(r.text), "61 1A") << kind;
  }
}

TEST(JapaneseDecoders, Statistics) {
  // Shift-JIS: kana scores, pairs score below lead F0, common rows 81-98, CR+LF pairs.
  DecodeResult s = Decode(1, Bytes({0xB1, 0x82, 0xA0, 0x99, 0x40, 0xF0, 0x40, '\r', '\n', 'x', '\r', 'y', '\n', 0}));
  EXPECT_EQ(s.stats.errors, 0u);
  EXPECT_EQ(s.stats.score, 3u);
  EXPECT_EQ(s.stats.commonScore, 1u);
  EXPECT_EQ(s.stats.lineEndCount, 1u);
  EXPECT_EQ(s.stats.lines, 4u);
  EXPECT_EQ(s.stats.nulCount, 1u);
  EXPECT_EQ(s.stats.firstNulLine, 4u);
  EXPECT_EQ(s.stats.firstNulColumn, 0u);

  // Shift-JIS stops counting at its first error.
  DecodeResult e = Decode(1, Bytes({'a', '\n', 'b', 0xFD, 0x82, 0xA0, '\n'}));
  EXPECT_EQ(e.stats.errors, 1u);
  EXPECT_EQ(e.stats.firstErrorLine, 2u);
  EXPECT_EQ(e.stats.firstErrorColumn, 1u);
  EXPECT_EQ(e.stats.score, 0u);

  // EUC-JP: bare LF line ends, common rows by their Shift-JIS form.
  DecodeResult u = Decode(3, Bytes({0xA4, 0xA2, '\n', 0xF9, 0xA1, '\r', '\n', 0x8E, 0xB1, 0x8F, 0xB0, 0xA1}));
  EXPECT_EQ(u.stats.score, 4u);
  EXPECT_EQ(u.stats.commonScore, 1u);
  EXPECT_EQ(u.stats.lineEndCount, 1u);
  EXPECT_EQ(u.stats.lines, 3u);
}

TEST(JapaneseDecoders, EightBitBytesOfAnotherEncodingAreErrorsWhereTheyStand) {
  // Shift-JIS bytes read as ISO-2022-JP and as EUC-JP, as detection reads every file:
  // each 8-bit byte that starts nothing is an error, whether the bytes are decoded or
  // only analysed, and the first one is placed by its line and column (EUC-JP counts
  // the byte's own column first).
  const std::string file = Bytes({'a', '\r', '\n', 'b', 0x82, 0x80, 'c', 0x1A, 0x88, '\n', 0x9F, 'd'});
  const std::string out = Bytes({'a', '\r', '\n', 'b', 0x82, 0x80, 'c'}) + Esc(0x1A) + Bytes({0x88, '\n', 0x9F, 'd'});
  for (int kind : {4, 3}) {
    SCOPED_TRACE(kind);
    DecodeResult decoded = Decode(kind, file);
    EXPECT_EQ(Hex(decoded.text), Hex(out));
    JisCodecRecord jis;
    JapaneseCodec euc;
    InitIso2022JpCodec(&jis, 1, &g_TestOwner);
    InitShiftJisCodec(&euc, 1, &g_TestOwner);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (kind == 4) Iso2022JpCodec(&jis, bytes, (int)file.size(), nullptr);
    else EucJpCodec(&euc, bytes, (int)file.size(), nullptr);
    for (const DecodeStats& s : {decoded.stats, kind == 4 ? jis.stats : euc.stats}) {
      EXPECT_EQ(4u, s.errors);
      EXPECT_EQ(2u, s.firstErrorLine);
      EXPECT_EQ(kind == 4 ? 1u : 2u, s.firstErrorColumn);
      EXPECT_EQ(3u, s.lines);
      EXPECT_EQ(2u, s.column);
    }
  }
  EXPECT_EQ(0u, Decode(4, file, 0).stats.errors) << "ISO-2022-JP, not strict";
}

TEST(JapaneseDecoders, NonStrictShiftJisCountsNothing) {
  DecodeResult r = Decode(1, Bytes({0x80, 0x82, 0xA0}), 0);
  EXPECT_EQ(r.stats.errors, 0u);
  EXPECT_EQ(r.stats.score, 0u);
  EXPECT_EQ(Hex(r.text), "80 82 A0");
}

TEST(JapaneseEncoders, EucJp) {
  bool x0212 = false;
  unsigned char j[2];
  x0212 = WideToJisX0212(0x4E02, j) != 0;
  struct Case { std::string in; std::string out; int lost; };
  const Case cases[] = {
    {Bytes({0x82, 0xA0, 'A'}), Bytes({0xA4, 0xA2, 'A'}), 0},
    {Bytes({0xFA, 0x5C}), Bytes({0xF9, 0xA1}), 0},     // IBM form written as NEC-selected row 89
    {Bytes({0xB1}), Bytes({0x8E, 0xB1}), 0},
    {Bytes({0x87, 0x54}), Bytes({0xAD, 0xB5}), 0},
    // A user-defined character has no EUC-JP form.
    {Bytes({0xF0, 0x40}), "?", 1},
    {Esc(0x4E02), x0212 ? Bytes({0x8F, j[0] | 0x80, j[1] | 0x80}) : std::string("?"), x0212 ? 0 : 1},
    {Esc(0x20AC), "?", 1},
    {Esc(0x1A), Bytes({0x1A}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.in));
    EncodeResult r = Encode(3, c.in, 1);
    EXPECT_EQ(Hex(r.bytes), Hex(c.out));
    EXPECT_EQ(r.lost, c.lost);
  }
}

TEST(JapaneseEncoders, Iso2022Jp) {
  struct Case { std::string in; std::string out; int lost; };
  const Case cases[] = {
    {Bytes({0x82, 0xA0, 'A'}), Bytes({0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'B', 'A'}), 0},
    // Text that ends in katakana returns to ASCII at the end of the write.
    {Bytes({'a', 0xB1}), Bytes({'a', 0x1B, '(', 'I', 0x31, 0x1B, '(', 'B'}), 0},
    {Bytes({0x82, 0xA0, 0x82, 0xA2}), Bytes({0x1B, '$', 'B', 0x24, 0x22, 0x24, 0x24, 0x1B, '(', 'B'}), 0},
    {Bytes({0xFA, 0x5C}), Bytes({0x1B, '$', 'B', 0x79, 0x21, 0x1B, '(', 'B'}), 0},
    {Bytes({0xF0, 0x40}), "?", 1},
    {Esc(0x20AC), "?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.in));
    EncodeResult r = Encode(4, c.in, 1);
    EXPECT_EQ(Hex(r.bytes), Hex(c.out));
    EXPECT_EQ(r.lost, c.lost);
  }
}

TEST(JapaneseEncoders, Iso2022JpKeepsModeAndCutCharactersAcrossCalls) {
  // A pair and an escape char cut between two calls are held, not split (raw: the
  // text goes to the encoder as it is handed over).
  std::string text = Bytes({0x82, 0xA0, 0x82, 0xA2, 'x', 0xB1}) + Esc(0x20AC) + "b";
  for (int kind : {3, 4}) {
    std::string whole = EncodeCut(kind, text, {}, 0, 1).bytes;
    for (size_t cut = 1; cut < text.size(); ++cut)
      EXPECT_EQ(Hex(EncodeCut(kind, text, {cut}, 0, 1).bytes), Hex(whole)) << kind << " " << cut;
  }
}

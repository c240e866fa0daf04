#include <gtest/gtest.h>
#include "files/CodecCodePage.h"
#include "files/tests/CodecTestUtil.h"
#include "files/CodecTables.h"
#include "platform/CheckedAlloc.h"

TEST(SingleByteAnalysers, AcceptTables) {
  // Written out once more from the other side: the bytes each page rejects.
  struct Rejected { int kind; std::vector<int> bytes; };
  const Rejected cases[] = {
    {8, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
    {13, {0x81, 0x83, 0x88, 0x90, 0x98}},
    {14, {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5}},
    {15, {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF}},
    {16, {0x98}},
    {18, {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}},
    {19, {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xCA, 0xD9, 0xDA, 0xDB, 0xDC,
          0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}},
    {20, {0x9D, 0x9E, 0xFD, 0xFE}},
    {21, {0x81, 0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x99,
          0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}},
    {22, {0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E}},
  };
  for (const Rejected& c : cases) {
    int bit = SbcsFamilyBit(c.kind);
    ASSERT_GE(bit, 0);
    for (int b = 0x80; b <= 0xFF; ++b) {
      bool rejected = false;
      for (int r : c.bytes) rejected = rejected || r == b;
      EXPECT_EQ(SbcsAccepts(bit, (unsigned char)b), rejected ? 0 : 1) << c.kind << " " << b;
    }
  }
  EXPECT_EQ(SbcsFamilyBit(17), -1);
  EXPECT_EQ(SbcsFamilyBit(22), 9);
}

TEST(CodePageDecoders, BytesReachTheTextUnchanged) {
  struct Case { const char* name; int kind; std::string in; std::string out; int errors; int score; };
  const Case cases[] = {
    // 0xD2 is not in the Greek page: an error, but the byte still goes through.
    {"greek", 15, Bytes({0xC1, 0xD2, 'a'}), Bytes({0xC1, 0xD2, 'a'}), 1, 1},
    {"russian", 16, Bytes({0xC0, 0xFF}), Bytes({0xC0, 0xFF}), 0, 2},
    {"european ESC", 8, Bytes({0x1B, 'a'}), Bytes({0x1B, 'a'}), 1, 0},
    // Every 0x1A becomes an escape char, the last byte of a block too.
    {"european 1A", 8, Bytes({'a', 0x1A}), "a" + Esc(0x1A), 0, 0},
    {"gb2312 pair", 9, Bytes({0xB0, 0xA1, 'a'}), Bytes({0xB0, 0xA1, 'a'}), 0, 1},
    {"big5 pair", 10, Bytes({0xA4, 0x40}), Bytes({0xA4, 0x40}), 0, 1},
    {"hangul pair", 11, Bytes({0xB0, 0xA1}), Bytes({0xB0, 0xA1}), 0, 1},
    {"gb2312 1A", 9, Bytes({0x1A}), Esc(0x1A), 0, 0},
    {"gb2312 ESC (", 9, Bytes({0x1B, '(', 'B'}), Bytes({0x1B, '(', 'B'}), 1, 0},
    {"symbol bytes kept, no escapes", 17, Bytes({0x1A, 0xFF}), Bytes({0x1A, 0xFF}), 0, 0},
    {"mac", 23, Bytes({0x80}), Bytes({0x80}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = Decode(c.kind, c.in);
    EXPECT_EQ(Hex(r.text), Hex(c.out));
    EXPECT_EQ(r.stats.errors, (uint32_t)c.errors);
    EXPECT_EQ(r.stats.score, (uint32_t)c.score);
  }
}

TEST(CodePageDecoders, CopyBytesCountedLines) {
  DecodeStats s;
  ResetDecodeStats(&s);
  int pendingCr = 0;
  unsigned char out[16];
  // CR+LF cut between two blocks is one line end.
  EXPECT_EQ(CopyBytesCounted(reinterpret_cast<const unsigned char*>("a\r"), 2, out, &s, &pendingCr), 2);
  EXPECT_EQ(CopyBytesCounted(reinterpret_cast<const unsigned char*>("\nb\rc\n"), 5, out, &s, &pendingCr), 5);
  EXPECT_EQ(s.lines, 4u);
  EXPECT_EQ(s.column, 0u);
  EXPECT_EQ(CopyBytesCounted(reinterpret_cast<const unsigned char*>("xy"), 2, nullptr, nullptr, nullptr), 2);
}

TEST(BinaryMode, Decode) {
  EXPECT_EQ(Decode(26, Bytes({0x00, 0x41, 0xFF})).text, "00,41,FF,");
  std::string seventeen(17, '\x10');
  std::string line;
  for (int i = 0; i < 16; ++i) line += "10,";
  EXPECT_EQ(Decode(26, seventeen).text, line + "\r\n10,");
  // The byte count of a line runs across blocks.
  EXPECT_EQ(DecodeCut(26, seventeen, {5, 16}).text, line + "\r\n10,");
  EXPECT_EQ(Decode(26, std::string(16, '\x10')).text, line);
}

TEST(BinaryMode, Encode) {
  struct Case { std::string text; std::string bytes; int errors; int lost; };
  const Case cases[] = {
    {"1,2A, b,", Bytes({0x01, 0x2A, 0x0B}), 0, 0},
    {"zz", "", 2, 0},
    {"00,41,FF,\r\n10,", Bytes({0x00, 0x41, 0xFF, 0x10}), 0, 0},
    {"4\t1 ff", Bytes({0x04, 0x01, 0xFF}), 0, 0},
    // A digit left alone at the very end is not written; the save is told.
    {"41,4", Bytes({0x41}), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EncodeResult r = Encode(26, c.text);
    EXPECT_EQ(Hex(r.bytes), Hex(c.bytes));
    EXPECT_EQ(r.stats.errors, (uint32_t)c.errors);
    EXPECT_EQ(r.lost, c.lost);
  }
}

TEST(CodePageEncoders, LostCharacters) {
  // An escape of a character outside code page 932: without keepEscapes the default
  // character and lost; with it the four bytes of the escape.
  const std::string text = "a" + Esc(0x20AC) + "b";
  EncodeResult plain = Encode(1, text, 0);
  EXPECT_EQ(plain.lost, 1);
  ASSERT_GE(plain.bytes.size(), 3u);
  EXPECT_EQ(plain.bytes.front(), 'a');
  EXPECT_EQ(plain.bytes.back(), 'b');
  EncodeResult kept = Encode(1, text, 1);
  EXPECT_EQ(kept.lost, 0);
  ASSERT_EQ(kept.bytes.size(), 6u);
  EXPECT_EQ((unsigned char)kept.bytes[1], 0x1A);
  EXPECT_EQ((unsigned char)kept.bytes[2], 0xAC);

  // A character the page lacks is lost, never written as a look-alike (no best fit).
  for (int kind : {1, 16}) {
    EncodeResult e = Encode(kind, "x" + Esc(0xE9), 0);
    EXPECT_EQ(e.lost, 1) << kind;
    EXPECT_EQ(e.bytes.find('e'), std::string::npos) << kind;
  }

  // Shift-JIS text saved as European: the hiragana cannot be held.
  EncodeResult euro = Encode(8, Bytes({'a', 0x82, 0xA0}), 0);
  EXPECT_EQ(euro.lost, 1);
  // The same text written raw is kept byte for byte.
  EncodeResult raw = EncodeCut(8, Bytes({'a', 0x82, 0xA0}), {}, 0, 1);
  EXPECT_EQ(raw.lost, 0);
  EXPECT_EQ(Hex(raw.bytes), "61 82 A0");
  // Internal text that is plain 932 saved as Shift-JIS is unchanged.
  EncodeResult sjis = Encode(1, Bytes({'a', 0x82, 0xA0, 0xB1, 0xFA, 0x5C}), 0);
  EXPECT_EQ(sjis.lost, 0);
  EXPECT_EQ(Hex(sjis.bytes), "61 82 A0 B1 FA 5C");
}

TEST(CodePageTables, AUnitTableFromTheBytesEqualsOneFromEveryUnit) {
  // The table is built from the units a code page's bytes decode to: it must hold what
  // asking the system about every unit gives, in the Japanese, Chinese and Korean pages,
  // single-byte ones, and UTF-8, of more than two bytes a character (asked unit by unit).
  for (UINT cp : {932u, 936u, 949u, 950u, 1252u, 437u, 65001u}) {
    uint16_t* fromBytes = CodecBuildUnitTable(cp, 0);
    uint16_t* everyUnit = CodecBuildUnitTable(cp, 1);
    ASSERT_NE(nullptr, fromBytes);
    ASSERT_NE(nullptr, everyUnit);
    int mapped = 0, first = -1;
    for (int u = 0; u < 65536; ++u) {
      mapped += everyUnit[u] != 0;
      if (first < 0 && fromBytes[u] != everyUnit[u]) first = u;
    }
    EXPECT_EQ(-1, first) << "code page " << cp << ": unit " << std::hex << first;
    EXPECT_GT(mapped, 127) << cp;
    TW_FREE(fromBytes);
    TW_FREE(everyUnit);
  }
}

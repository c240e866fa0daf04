/*
 * Checks the lookups and conversions built on the encoding kinds, numbered 1 to 28, mostly by
 * running rows of expected values through the functions. The same number is followed through the
 * name table, the offered choices, the encode byte that packs it with a line end, and the result
 * of the byte order mark test. The tests keep their data in locals and can run in any order. The
 * one variable defined here serves the detection tests, which pass its address to CodecStateInit.
 */
#include <gtest/gtest.h>
#include "files/EncodingKinds.h"
#include "files/tests/CodecTestUtil.h"
#include "platform/InternalText.h"

int g_TestOwner;

std::string Esc(unsigned unit) {
  unsigned char b[4];
  EncodeEscapeChar(static_cast<WCHAR>(unit), b);
  // Built by count, so b needs no terminator and a zero byte would not shorten the result.
  return std::string(reinterpret_cast<char*>(b), 4);
}

TEST(EncodingKinds, TableOfKinds) {
  // A charset of -1 means the kind has none; a writeCp of 0 means the row does not check the write
  // code page.
  struct Case { int kind; int nameId; int charset; UINT writeCp; const char* name; };
  const Case cases[] = {
    {1, 443, 128, 932, "Japanese(Shift-JIS)"}, {2, 444, -1, 0, "Unicode(UTF-16)"},
    {3, 445, 128, 932, "Japanese(EUC)"}, {4, 446, 128, 932, "Japanese(JIS)"},
    {5, 613, -1, 0, "Unicode(UTF-7)"}, {6, 614, -1, 0, "Unicode(UTF-8)"},
    {7, 622, -1, 0, "Unicode(UTF-16,Big-Endian)"}, {8, 642, 0, 1252, "European"},
    {9, 643, 134, 936, "Simplified Chinese(GB2312)"}, {10, 644, 136, 950, "Traditional Chinese(Big-5)"},
    {11, 645, 129, 949, "Hangul"}, {12, 663, 130, 1361, "Hangul(Johab)"},
    {13, 664, 238, 1250, "East Europe"}, {14, 665, 186, 1257, "Baltic"}, {15, 666, 161, 1253, "Greek"},
    {16, 667, 204, 1251, "Russian"}, {17, 668, 2, 0, "Symbol"}, {18, 669, 162, 1254, "Trukish"},
    {19, 670, 177, 1255, "Hebrew"}, {20, 671, 178, 1256, "Arabic"}, {21, 672, 222, 874, "Thai"},
    {22, 673, 163, 1258, "Vietnamese"}, {23, 674, 77, 0, "Macintosh"}, {24, 675, 255, 0, "OEM/DOS"},
    {25, 676, 1, 0, "Other"}, {26, 691, -1, 0, "Binary Mode"}, {27, 885, -1, 0, "Unicode(UTF-32)"},
    {28, 886, -1, 0, "Unicode(UTF-32,Big-Endian)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const EncodingKindInfo* info = EncodingKindInfoOf(c.kind);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nameId, c.nameId);
    EXPECT_STREQ(info->name, c.name);
    EXPECT_EQ(EncodingNameId(c.kind), c.nameId);
    EXPECT_EQ(EncodingKindToCharset(c.kind), c.charset);
    // The charset lookup reads only the low six bits: an encode byte works too.
    EXPECT_EQ(EncodingKindToCharset(c.kind | 0xC0), c.charset);
    if (c.writeCp) { EXPECT_EQ(EncodingWriteCodePage(c.kind), c.writeCp); }
    // Binary Mode (26) counts as Unicode here, so the true rows are exactly those with charset -1.
    bool unicode = c.kind == 2 || (c.kind >= 5 && c.kind <= 7) || c.kind >= 26;
    EXPECT_EQ(IsUnicodeEncodingKind(c.kind) != 0, unicode);
  }
  // 0 and 29 lie just outside the range, and each lookup has its own answer for that: null, -1 or
  // 0.
  EXPECT_EQ(EncodingKindInfoOf(0), nullptr);
  EXPECT_EQ(EncodingKindInfoOf(29), nullptr);
  EXPECT_EQ(EncodingKindToCharset(0), -1);
  EXPECT_EQ(EncodingNameId(29), 0);
}

TEST(EncodingKinds, NameLookupOrderAndChoiceList) {
  // The table is not in numeric order: index 3 holds kind 2, so an entry cannot be found as kind -
  // 1.
  const int order[] = {1, 3, 4, 2, 7, 6, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                       26, 27, 28};
  for (int i = 0; i < ENCODING_KIND_COUNT; ++i) EXPECT_EQ(g_EncodingNameTable[i].kind, order[i]);

  // Macintosh and Binary Mode are not offered; Symbol is.
  bool has17 = false;
  for (int i = 0; i < g_EncodingChoiceCount; ++i) {
    int kind = g_EncodingChoices[i].value & 0x3F;
    EXPECT_NE(kind, 23);
    EXPECT_NE(kind, 26);
    if (kind == 17) has17 = true;
    // The entry with value 0 carries no kind, so its name is not compared.
    if (kind) { EXPECT_EQ(EncodingNameId(kind), (int)g_EncodingChoices[i].nameId) << kind; }
  }
  EXPECT_TRUE(has17);
  EXPECT_EQ(g_EncodingChoices[0].value, 0u);
  // The low byte is the kind and the high byte has the line end bits of the encode byte: 0xC0 as
  // for CR+LF with kind 1, 0x40 as for LF with kind 3 below.
  EXPECT_EQ(g_EncodingChoices[1].value, 0xC001u);
  EXPECT_EQ(g_EncodingChoices[2].value, 0x4003u);
  // 28 kinds less the two not offered, plus the entry with value 0.
  EXPECT_EQ(g_EncodingChoiceCount, 27);
  EXPECT_EQ(g_LineEndChoices[2].value, 0xC0u);
  EXPECT_EQ(g_LineEndChoices[3].value, 0x40u);
  EXPECT_EQ(g_LineEndChoices[4].value, 0x80u);
}

TEST(EncodingKinds, EncodeByte) {
  // The kind fills the low six bits and the line end the top two: 3 | 0x40 = 0x43. Backwards, 0x9A
  // is 0x80 | 0x1A, which gives kind 26.
  EXPECT_EQ(MakeEncodeByte(3, LINEEND_LF), 0x43);
  EXPECT_EQ(MakeEncodeByte(1, LINEEND_CRLF), 0xC1);
  EXPECT_EQ(EncodeByteKind(0x43), 3);
  EXPECT_EQ(EncodeByteLineEnd(0x43), 0x40);
  EXPECT_EQ(EncodeByteKind(0x9A), 26);
}

TEST(EncodingKinds, CharsetToCodePage) {
  int dbcs = -1;
  EXPECT_EQ(CharsetToCodePage(128, &dbcs), 932u);
  EXPECT_EQ(dbcs, 1);
  // Charset 133 belongs to no kind in the table above, yet shares page 949 with charset 129.
  EXPECT_EQ(CharsetToCodePage(133, &dbcs), 949u);
  EXPECT_EQ(CharsetToCodePage(130, nullptr), 1361u);
  EXPECT_EQ(CharsetToCodePage(238, &dbcs), 1250u);
  // dbcs still held 1 from the earlier calls, so 0 shows that the flag is written for single-byte
  // pages too.
  EXPECT_EQ(dbcs, 0);
  EXPECT_EQ(CharsetToCodePage(161, nullptr), 1253u);
  EXPECT_EQ(CharsetToCodePage(222, nullptr), 874u);
}

TEST(EncodingKinds, SniffBom) {
  struct Case { std::string head; uint8_t declared; int sense; int eucDrive; int kind; int eucApplied; };
  const Case cases[] = {
    {Bytes({0xFF, 0xFE}), 0, 1, 0, 2, 0},
    // FF FE 00 00 is UTF-32LE before it can be UTF-16LE.
    {Bytes({0xFF, 0xFE, 0x00, 0x00}), 0, 1, 0, 27, 0},
    {Bytes({0xFF, 0xFE, 0x00, 0x41}), 0, 1, 0, 2, 0},
    {Bytes({0x00, 0x00, 0xFE, 0xFF}), 0, 1, 0, 28, 0},
    {Bytes({0xFE, 0xFF, 0x30, 0x42}), 0, 1, 0, 7, 0},
    {Bytes({0xEF, 0xBB, 0xBF}), 0, 1, 0, 6, 0},
    {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 0, 1, 0, 6, 0},
    {Bytes({0xEF, 0xBB}), 0, 1, 0, 0, 0},
    {Bytes({0xEF, 0xBB}), 0, 1, 1, 3, 1},
    {Bytes({0xFF}), 0, 1, 0, 0, 0},
    {std::string(), 0, 1, 0, 0, 0},
    // The test is off: the mark means nothing.
    {Bytes({0xFF, 0xFE}), 0, 0, 0, 0, 0},
    // A declared kind wins over any mark, and over the EUC drive.
    {Bytes({0xFF, 0xFE}), 0xC1, 1, 1, 1, 0},
    {Bytes({0xEF, 0xBB, 0xBF}), 0x43, 1, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.head));
    // The 7 is a value no case expects, so eucApplied matches only if the call sets it, also when
    // the answer is 0. The declared value is a whole encode byte: 0xC1 yields kind 1.
    SniffBomOptions o = {c.declared, c.sense, c.eucDrive, 7};
    EXPECT_EQ(SniffBomBytes(reinterpret_cast<const unsigned char*>(c.head.data()), (int)c.head.size(), &o), c.kind);
    EXPECT_EQ(o.eucApplied, c.eucApplied);
  }
}

TEST(EncodingKinds, SwapBytes) {
  unsigned char a[] = {1, 2, 3, 4};
  // The count is in units, not bytes: two here, one for the 32-bit call.
  SwapBytes16(a, 2);
  EXPECT_EQ(Hex(std::string((char*)a, 4)), "02 01 04 03");
  // Works on the bytes already swapped above: 02 01 04 03 reversed as one unit is 03 04 01 02.
  SwapBytes32(a, 1);
  EXPECT_EQ(Hex(std::string((char*)a, 4)), "03 04 01 02");
}

// Blocks decoded in pieces at once, against the same blocks decoded in one pass: the
// same text and the same counts wherever the pieces are cut and whatever the blocks
// before and after held over.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "files/tests/CodecTestUtil.h"

using namespace std::string_literals;

namespace {

std::string Utf16(const std::u16string& units, bool bigEndian) {
  std::string s;
  for (char16_t u : units) {
    unsigned char hi = (unsigned char)(u >> 8), lo = (unsigned char)u;
    s.push_back((char)(bigEndian ? hi : lo));
    s.push_back((char)(bigEndian ? lo : hi));
  }
  return s;
}

std::string Le(const std::u16string& units) { return Utf16(units, false); }
std::string Be(const std::u16string& units) { return Utf16(units, true); }

std::string StatsText(const DecodeStats& s) {
  return "lines " + std::to_string(s.lines) + " column " + std::to_string(s.column) + " errors " +
         std::to_string(s.errors) + " at " + std::to_string(s.firstErrorLine) + ":" +
         std::to_string(s.firstErrorColumn) + " NULs " + std::to_string(s.nulCount) + " at " +
         std::to_string(s.firstNulLine) + ":" + std::to_string(s.firstNulColumn) + " score " +
         std::to_string(s.score) + " common " + std::to_string(s.commonScore) + " line ends " +
         std::to_string(s.lineEndCount);
}

struct Case {
  const char* name;
  int kind;
  std::string head;    // the first bytes (cut by the first block's end)
  std::string line;    // repeated up to the tail
  std::string spot;    // put at a line start near spotAt (empty: none)
  size_t spotAt;
  std::string tail;    // where the later splits fall; its end is cut by the last block's
};

// The file: head, lines to past 64 KB with the spot among them, tail.
std::string Compose(const Case& c, size_t* tailAt) {
  std::string s = c.head;
  bool spotted = c.spot.empty();
  while (s.size() < 70000) {
    if (!spotted && s.size() >= c.spotAt) {
      s += c.spot;
      spotted = true;
    }
    s += c.line;
  }
  *tailAt = s.size();
  return s + c.tail;
}

const std::string kSjisLine = "\x93\xFA\x96\x7B\x8C\xEA text \xB1\xB2\r\n\x82\xA9\x82\xC8\n"s;
const std::string kEucLine = "\xC6\xFC\xCB\xDC\xB8\xEC text \x8E\xB1\r\n\xA4\xAB\xA4\xCA\n"s;
const std::string kUtf8Line = "\xE6\x97\xA5\xE6\x9C\xAC text \xC3\xA9\xF0\x9F\x98\x80\r\n\xE3\x81\x8B\n"s;
const std::u16string kUtf16Line = u"\u65E5\u672C text \U0001F600\r\n\u304B\n"s;
// Surrogate halves, lone and paired, at line edges; units whose bytes hold 0A 00 or 00 0A
// across two units (U+0A41 U+3000, U+3000 U+0A41) or inside one (U+4E0A), which are no
// line end; U+0A0D, which the decoder counts as an error; NUL and U+001A.
const std::u16string kUtf16Tail =
    u"\n\U0001F600\n\xD83D\n\xDE00\n\xD83D\r\n\xDE00\u4E0A\n\u0A41\u3000\u0A41\u3000\n\u0A0D\n\0\n\x1A\r\n\r\r\n\u4E0A"s;
const std::string kGbkLine = "\xD6\xD0\xCE\xC4 text\r\n\xD6\xD0\n"s;
const std::string kRussianLine = "\xCF\xF0\xE8\xE2\xE5\xF2 text\r\n\xEC\xE8\xF0\n"s;

const Case kCases[] = {
    {"Shift-JIS line ends, CR LF cut by the last block", ENC_SJIS, "\x82\xA0\x82\xA2"s, kSjisLine, "", 0,
     "\r\n\n\r\r\n\n\n\x82\xA0\r\n\r\x82\xA0\n\r\x82\xA0\r\n"s},
    {"Shift-JIS lead bytes at piece edges", ENC_SJIS, "\x82\xA0"s, kSjisLine, "", 0,
     "\n\x88\x9F\n\x88\x9F\x88\x9F\n\xB1\n\x88\n\x9F\x88"s},
    {"Shift-JIS NULs, 0x1A and escapes in later pieces", ENC_SJIS, "\x82\xA0"s, kSjisLine, "", 0,
     "\n\0\n\x1A\r\n\x1B\n\x1B$\n\x1B(\n\0\x1A\n\x82"s},
    {"Shift-JIS a NUL in a middle piece, errors in the last", ENC_SJIS, "\x82\xA0"s, kSjisLine, "\0"s, 40000,
     "\n\x80\n\xFF\n\0\n\x82\xA0"s},
    {"Shift-JIS an error in the first piece ends the counts", ENC_SJIS, "\x82\xA0"s, kSjisLine, "\xFF"s, 10000,
     "\n\0\n\x82\xA0\n\x88"s},
    {"Shift-JIS ESC $ B in a later piece", ENC_SJIS, "\x82\xA0"s, kSjisLine, "", 0, "\n\x1B$B\n\0\n\x82\xA0"s},
    {"EUC-JP lead bytes and single shifts at piece edges", ENC_EUCJP, "\xA4\xA2"s, kEucLine, "", 0,
     "\n\xB0\n\xB0\xA1\n\x8E\n\x8E\xB1\n\x8F\xB0\n\x8F\n\x1B\n\x1B$\n\xB0"s},
    {"EUC-JP NULs and errors in either piece", ENC_EUCJP, "\xA4\xA2"s, kEucLine, "\xFF"s, 10000,
     "\n\0\n\xFF\n\x1A\r\n\r\n\xA4"s},
    {"UTF-8 cut sequences and surrogates at piece edges", ENC_UTF8, "\xE6\x97\xA5"s, kUtf8Line, "", 0,
     "\n\xE6\n\xE6\x97\n\xF0\x9F\x98\n\xF0\x9F\x98\x80\n\xED\xA0\xBD\n\xED\xB8\x80\n\x1A\r\n\r\xE6\x97"s},
    {"UTF-8 a byte-order mark, NULs and errors in either piece", ENC_UTF8, "\xEF\xBB\xBF"s, kUtf8Line, "\0"s,
     40000, "\n\xFF\n\0\n\xC3\n\xE6"s},
    {"UTF-16LE with a byte-order mark", ENC_UTF16LE, Le(u"\uFEFF\u65E5"s), Le(kUtf16Line), "", 0, Le(kUtf16Tail)},
    {"UTF-16LE errors in either piece and an odd end", ENC_UTF16LE, Le(u"\u65E5"s), Le(kUtf16Line),
     Le(u"\u0A0D\0"s), 10000, Le(kUtf16Tail) + "A"},
    {"UTF-16BE with a byte-order mark", ENC_UTF16BE, Be(u"\uFEFF\u65E5"s), Be(kUtf16Line), "", 0, Be(kUtf16Tail)},
    {"UTF-16BE a NUL in the first piece and an odd end", ENC_UTF16BE, Be(u"\u65E5"s), Be(kUtf16Line), Be(u"\0"s),
     10000, Be(kUtf16Tail) + "A"},
    // An LF right after a lead byte is its trail.
    {"GBK lead bytes before line ends", ENC_GB2312, "\xD6\xD0"s, kGbkLine, "", 0,
     "\n\xD6\n\0\xD6\xD0\n\xD6\n\xD6\n\n\x81\n\x1A\r\n\xFF\n\xD6"s},
    {"GBK a lead byte before a line end in the first piece", ENC_GB2312, "\xD6\xD0"s, kGbkLine, "\xD6\n"s, 10000,
     "\n\0\n\xD6"s},
    {"Russian errors in either piece", ENC_RUSSIAN, "\xCF"s, kRussianLine, "\x98"s, 10000,
     "\n\x98\n\0\n\x1A\r\n\r\xCF"s},
};

TEST(DecodePieces, PiecesGiveTheTextAndCountsOfOnePass) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    size_t tailAt = 0;
    const std::string data = Compose(c, &tailAt);
    int splits = 0;
    // The first block ends inside the head, the last inside the tail's end, so that
    // what they hold over meets the pieces of the long block between.
    for (size_t first : {1, 2, 3})
      for (size_t last : {1, 2}) {
        const std::vector<size_t> cuts = {first, data.size() - last};
        const DecodeResult one = DecodeCut(c.kind, data, cuts);
        for (size_t from = tailAt - 4; from < data.size() - last; ++from)
          for (int three = 0; three < 2; ++three) {
            std::vector<size_t> froms = {from};
            if (three) froms.insert(froms.begin(), 30000);
            const DecodeResult pieces = DecodePieces(c.kind, data, cuts, froms);
            if (!three) splits += pieces.splits;
            ASSERT_TRUE(one.text == pieces.text)
                << "blocks " << first << ", " << last << " from the end; split from " << from;
            ASSERT_EQ(StatsText(one.stats), StatsText(pieces.stats))
                << "blocks " << first << ", " << last << " from the end; split from " << from;
            ASSERT_EQ(one.hasBom, pieces.hasBom);
          }
      }
    EXPECT_GT(splits, 0) << "the tail was split";
  }
}

TEST(DecodePieces, KindsThatCarryStateOverLineEndsAreNotSplit) {
  // ISO-2022-JP keeps its mode over line ends, UTF-7 its base64 run, UTF-32 and binary
  // count bytes; the byte-keeping kinds have no decoder to fork.
  std::string data;
  while (data.size() < 70000) data += "plain text line\r\n";
  for (int kind : {ENC_JIS, ENC_UTF7, ENC_UTF32LE, ENC_UTF32BE, ENC_BINARY, ENC_SYMBOL, ENC_MAC}) {
    CodecState st;
    CodecStateInit(&st, 932, 1, 1, &g_TestOwner);
    st.kind = (uint8_t)kind;
    CodecInitDecoder(&st, nullptr);
    EXPECT_EQ(0, CodecSplitPoint(&st, reinterpret_cast<const unsigned char*>(data.data()), (int)data.size(), 100))
        << kind;
    EXPECT_EQ(nullptr, CodecForkDecoder(&st)) << kind;
    unsigned char tail[128];
    CodecEndConvert(&st, 0, tail, nullptr);
  }
}

}  // namespace

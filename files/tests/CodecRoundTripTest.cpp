// Whole files through the decoders with the blocks cut everywhere, and back through
// the encoders. The expected internal text comes from the platform converter, the
// UTF file bytes from the system's converters: both independent of the codecs.
#include <gtest/gtest.h>
#include "files/CodecJapanese.h"
#include "files/tests/CodecTestUtil.h"
#include "platform/InternalText.h"

namespace {

// Japanese text that code page 932 holds: kana, kanji, half-width katakana, an NEC
// row-13 character, an IBM extension, line ends of all kinds, a 0x1A.
const wchar_t kJapanese[] = L"A\u3042\u3044\u3046\u6F22\u5B57\uFF71\uFF72\r\n\u2460\u9AD9x\n\u30FC\ry\x1A\tz";
// The same with characters that need escapes.
const wchar_t kWide[] = L"A\u3042\u6F22\uFF71\r\n\u00E9\u20AC\U0001F600\u9AD9\x1A\n\u4E02b";

std::string Internal(const wchar_t* w) {
  int units = lstrlenW(w);
  std::string out(units * 4 + 4, '\0');
  char* end = WideToInternal(&out[0], w, units);
  out.resize(end - &out[0]);
  return out;
}

std::string SystemBytes(UINT cp, const wchar_t* w) {
  int units = lstrlenW(w);
  int n = WideCharToMultiByte(cp, 0, w, units, nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(cp, 0, w, units, &out[0], n, nullptr, nullptr);
  return out;
}

std::string Utf16Bytes(const wchar_t* w, bool bigEndian) {
  std::string out;
  for (const wchar_t* p = w; *p; ++p) {
    unsigned u = (unsigned)*p;
    if (bigEndian) { out.push_back((char)(u >> 8)); out.push_back((char)u); }
    else { out.push_back((char)u); out.push_back((char)(u >> 8)); }
  }
  return out;
}

std::string Utf32Bytes(const wchar_t* w, bool bigEndian) {
  std::string out;
  for (const wchar_t* p = w; *p; ++p) {
    uint32_t v = (uint16_t)*p;
    if (v >= 0xD800 && v <= 0xDBFF && p[1]) {
      v = ((v - 0xD800) << 10 | ((uint16_t)p[1] - 0xDC00)) + 0x10000;
      ++p;
    }
    for (int k = 0; k < 4; ++k) {
      int shift = bigEndian ? 24 - 8 * k : 8 * k;
      out.push_back((char)(v >> shift));
    }
  }
  return out;
}

struct Sample {
  const char* name;
  int kind;
  std::string file;
  std::string text;   // expected internal text; empty: not checked
  bool roundTrip;
};

std::vector<Sample> Samples() {
  const std::string jp = Internal(kJapanese);
  const std::string wide = Internal(kWide);
  const std::string sjisFile = SystemBytes(932, kJapanese);
  std::vector<Sample> s;
  s.push_back({"Shift-JIS", 1, sjisFile, jp, true});
  // EUC-JP and ISO-2022-JP files made by the encoders; their decode must give the
  // Shift-JIS text back (ISO-2022-JP keeps the NEC-selected form of the IBM character).
  std::string euc = EncodeCut(3, jp, {}, 0, 1).bytes;
  std::string jis = EncodeCut(4, jp, {}, 0, 1).bytes;
  std::string jpNec = jp;
  const std::string ibm = SystemBytes(932, L"\u9AD9");
  size_t pos = jpNec.find(ibm);
  if (pos != std::string::npos && ibm.size() == 2) {
    uint16_t nec = IbmToNecSelected((uint16_t)((unsigned char)ibm[0] << 8 | (unsigned char)ibm[1]));
    jpNec[pos] = (char)(nec >> 8);
    jpNec[pos + 1] = (char)nec;
  }
  s.push_back({"EUC-JP", 3, euc, jp, true});
  s.push_back({"ISO-2022-JP", 4, jis, jpNec, true});
  s.push_back({"EUC-JP by hand", 3, Bytes({0xA4, 0xA2, 0x8E, 0xB1, '\r', '\n', 0xF9, 0xA1, 0xB4, 0xC1}),
               Bytes({0x82, 0xA0, 0xB1, '\r', '\n', 0xFA, 0x5C, 0x8A, 0xBF}), true});
  s.push_back({"ISO-2022-JP by hand", 4,
               Bytes({'a', 0x1B, '$', 'B', 0x24, 0x22, 0x34, 0x41, 0x1B, '(', 'I', 0x31, 0x1B, '(', 'B', '\n'}),
               Bytes({'a', 0x82, 0xA0, 0x8A, 0xBF, 0xB1, '\n'}), true});
  s.push_back({"UTF-8", 6, SystemBytes(CP_UTF8, kWide), wide, true});
  s.push_back({"UTF-8 with mark", 6, "\xEF\xBB\xBF" + SystemBytes(CP_UTF8, kWide), wide, true});
  s.push_back({"UTF-16LE", 2, Utf16Bytes(kWide, false), wide, true});
  s.push_back({"UTF-16BE", 7, Utf16Bytes(kWide, true), wide, true});
  s.push_back({"UTF-32LE", 27, Utf32Bytes(kWide, false), wide, true});
  s.push_back({"UTF-32BE", 28, Utf32Bytes(kWide, true), wide, true});
  // UTF-7 as the system writes it, and as the encoder writes it.
  s.push_back({"UTF-7 of the system", 5, SystemBytes(CP_UTF7, kWide), wide, false});
  s.push_back({"UTF-7", 5, EncodeCut(5, wide, {}).bytes, wide, true});
  s.push_back({"Binary", 26, sjisFile, "", false});
  s.push_back({"European", 8, Bytes({'c', 'a', 'f', 0xE9, 0x1A, '\r', '\n', 0x80}), "", false});
  s.push_back({"GB2312", 9, Bytes({0xB0, 0xA1, 'x', 0xB0, 0xA2, '\n', 0xC4, 0xE3}), "", false});
  return s;
}

void ExpectSameStats(const DecodeStats& a, const DecodeStats& b) {
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.commonScore, b.commonScore);
  EXPECT_EQ(a.lineEndCount, b.lineEndCount);
  EXPECT_EQ(a.nulCount, b.nulCount);
}

}  // namespace

TEST(CodecFiles, DecodeToTheExpectedText) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    DecodeResult r = Decode(s.kind, s.file);
    if (!s.text.empty()) { EXPECT_EQ(Hex(r.text), Hex(s.text)); }
    EXPECT_EQ(r.stats.errors, 0u);
  }
}

TEST(CodecFiles, BlockBoundariesDoNotChangeTheText) {
  // Cut once at every byte position (inside every pair, escape sequence, UTF-8
  // sequence and surrogate pair), then into single bytes.
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    DecodeResult whole = Decode(s.kind, s.file);
    for (size_t cut = 1; cut < s.file.size(); ++cut) {
      SCOPED_TRACE(cut);
      DecodeResult r = DecodeCut(s.kind, s.file, {cut});
      ASSERT_EQ(Hex(r.text), Hex(whole.text));
      ExpectSameStats(r.stats, whole.stats);
      EXPECT_EQ(r.hasBom, whole.hasBom);
    }
    std::vector<size_t> every;
    for (size_t i = 1; i < s.file.size(); ++i) every.push_back(i);
    DecodeResult bytes = DecodeCut(s.kind, s.file, every);
    EXPECT_EQ(Hex(bytes.text), Hex(whole.text));
    ExpectSameStats(bytes.stats, whole.stats);
  }
}

TEST(CodecFiles, DecodeThenEncodeGivesTheFileBack) {
  for (const Sample& s : Samples()) {
    if (!s.roundTrip) continue;
    SCOPED_TRACE(s.name);
    DecodeResult d = Decode(s.kind, s.file);
    std::string file = s.file;
    // The save loop writes the byte-order mark itself.
    if (d.hasBom) file = file.substr(3);
    EncodeResult e = Encode(s.kind, d.text);
    EXPECT_EQ(Hex(e.bytes), Hex(file));
    EXPECT_EQ(e.lost, 0);
  }
}

TEST(CodecFiles, CodePageFilesRoundTripRaw) {
  // Code-page text is kept unconverted; written raw it gives the file back, the
  // escape chars made for 0x1A bytes included.
  for (const Sample& s : Samples()) {
    if (s.kind != 8 && s.kind != 9 && s.kind != 26) continue;
    SCOPED_TRACE(s.name);
    DecodeResult d = Decode(s.kind, s.file);
    EncodeResult e = EncodeCut(s.kind, d.text, {}, 0, 1);
    EXPECT_EQ(Hex(e.bytes), Hex(s.file));
    EXPECT_EQ(e.lost, 0);
  }
}

// Random and mutated input through every decoder, the detector and the encoders
// (fixed seeds, bounded counts). Inputs end right before a no-access page and
// outputs are placed so that their stated bound ends at one: any read or write
// outside the buffers faults at once.
#include <gtest/gtest.h>
#include "files/tests/CodecTestUtil.h"
#include "platform/InternalText.h"
#include "files/CodecCommon.h"
#include "files/CodecJapanese.h"
#include <random>
#include <string.h>

namespace {

// A buffer of n bytes that ends where a no-access page begins.
class EdgeBuffer {
 public:
  explicit EdgeBuffer(size_t maxBytes) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
    span_ = (maxBytes + page_ - 1) / page_ * page_;
    base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, span_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + span_, page_, PAGE_NOACCESS, &old);
  }
  ~EdgeBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
  // A pointer to n usable bytes whose end touches the guard page.
  unsigned char* Tail(size_t n) { return base_ + span_ - n; }
  bool ok() const { return base_ != nullptr; }

 private:
  unsigned char* base_;
  size_t page_, span_;
};

const int kDecoderKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28};
const int kEncoderKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 17, 26, 27, 28};

// Bytes that matter to some decoder, drawn more often than others.
const unsigned char kInteresting[] = {0x00, 0x0A, 0x0D, 0x0E, 0x0F, 0x1A, 0x1B, '$', '(', ')', 'B', '@', 'D', 'I',
                                      'J', '+', '-', '/', '=', 'A', 'z', ',', ' ', 0x7F, 0x80, 0x81, 0x8E, 0x8F,
                                      0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xC3, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0,
                                      0xF4, 0xF8, 0xFC, 0xFD, 0xFE, 0xFF, 0x9A, 0x04};

std::string RandomBytes(std::mt19937& rng, size_t maxLen) {
  size_t n = rng() % (maxLen + 1);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    unsigned r = rng() % 4;
    s[i] = (char)(r == 0 ? rng() % 256 : r == 1 ? 0x20 + rng() % 0x60 : kInteresting[rng() % sizeof(kInteresting)]);
  }
  return s;
}

std::string Mutate(std::mt19937& rng, std::string s) {
  int edits = 1 + rng() % 4;
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = rng() % s.size();
    switch (rng() % 4) {
      case 0: s[at] = (char)kInteresting[rng() % sizeof(kInteresting)]; break;
      case 1: s.erase(at, 1); break;
      case 2: s.insert(at, 1, (char)(rng() % 256)); break;
      default: s[at] = (char)(s[at] ^ (1 << (rng() % 8))); break;
    }
  }
  return s;
}

// Valid samples of every encoding to start mutations from.
std::vector<std::string> Seeds() {
  return {
    Bytes({0x82, 0xA0, 0x8A, 0xBF, 0xB1, '\r', '\n'}),
    Bytes({0xA4, 0xA2, 0x8E, 0xB1, 0x8F, 0xB0, 0xA1, '\n'}),
    Bytes({0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'I', 0x31, 0x1B, '$', '(', 'D', 0x30, 0x21, 0x1B, '(', 'B'}),
    "+MEIwRDBG- a+-b",
    Bytes({0xEF, 0xBB, 0xBF, 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9}),
    Bytes({0xFF, 0xFE, 0x42, 0x30, 0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0x00}),
    Bytes({0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0x00, 0x0D, 0, 0, 0}),
    "00,41,FF,\r\n1A,",
  };
}

// Decodes data as kind in random blocks; every block's output must stay within
// 4 x length + CODEC_OUTPUT_SLACK and every flush within 64 bytes.
void DecodeChecked(int kind, const std::string& data, std::mt19937& rng, EdgeBuffer& in, EdgeBuffer& out, int strict,
                   int escapes) {
  CodecState st;
  CodecStateInit(&st, 932, escapes, strict, escapes ? &g_TestOwner : nullptr);
  st.kind = (uint8_t)kind;
  CodecInitDecoder(&st, nullptr);
  size_t from = 0;
  while (from < data.size()) {
    size_t n = 1 + rng() % (data.size() - from);
    unsigned char* block = in.Tail(n);
    memcpy(block, data.data() + from, n);
    int limit = 4 * (int)n + CODEC_OUTPUT_SLACK;
    int got = CodecDecodeBlock(&st, block, (int)n, out.Tail(limit));
    ASSERT_GE(got, 0);
    ASSERT_LE(got, limit);
    from += n;
  }
  int got = CodecDecodeBlock(&st, in.Tail(0), 0, out.Tail(64));
  ASSERT_LE(got, 64);
  got = CodecEndConvert(&st, 0, out.Tail(64), nullptr);
  ASSERT_LE(got, 64);
  ASSERT_GE(st.stats.lines, 1u);
}

}  // namespace

TEST(CodecFuzz, DecodersDetectorAndEncodersOnRandomInput) {
  EdgeBuffer in(1 << 12), out(1 << 14), work(1 << 16);
  ASSERT_TRUE(in.ok() && out.ok() && work.ok());
  std::mt19937 rng(20261216);
  const std::vector<std::string> seeds = Seeds();
  int inputs = 0;

  // Decoders: 60,000 inputs over all kinds.
  for (int i = 0; i < 60000; ++i, ++inputs) {
    std::string data = (i % 3 == 0) ? Mutate(rng, seeds[rng() % seeds.size()]) : RandomBytes(rng, 48);
    int kind = kDecoderKinds[rng() % (sizeof(kDecoderKinds) / sizeof(kDecoderKinds[0]))];
    DecodeChecked(kind, data, rng, in, out, (i & 4) ? 0 : 1, (i & 8) ? 0 : 1);
    if (HasFatalFailure()) { ADD_FAILURE() << "kind " << kind << " input " << Hex(data); return; }
  }

  // Detector: 20,000 inputs with every analyser, in random blocks.
  for (int i = 0; i < 20000; ++i, ++inputs) {
    std::string data = (i % 2 == 0) ? Mutate(rng, seeds[rng() % seeds.size()]) : RandomBytes(rng, 64);
    CodecState st;
    CodecStateInit(&st, 932, 1, (i & 1) ? 1 : 0, &g_TestOwner);
    CodecSetCandidates(&st, "01111111111111111111111111111", "011", (int)(rng() % 29));
    CodecCreateAnalysers(&st);
    st.fileSize = (int64_t)data.size();
    size_t from = 0;
    int block = 0;
    while (from < data.size() && !st.kind) {
      size_t n = 1 + rng() % (data.size() - from);
      unsigned char* b = in.Tail(n);
      memcpy(b, data.data() + from, n);
      int kind = -1;
      DecodeStats stats;
      if (DetectEncoding(&st, b, (int)n, block == 0, &kind, &stats)) {
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, 28);
        st.kind = (uint8_t)kind;
      }
      from += n;
      ++block;
    }
    CodecEndConvert(&st, 0, out.Tail(64), nullptr);
    ASSERT_GE(st.kind, 1);
  }

  // Encoders: 20,000 random internal texts (escape chars among them).
  for (int i = 0; i < 20000; ++i, ++inputs) {
    std::string text = RandomBytes(rng, 40);
    if (i % 2) {
      for (int k = 0; k < 3; ++k) {
        unsigned char e[4];
        EncodeEscapeChar((WCHAR)(rng() % 0x10000), e);
        text.insert(rng() % (text.size() + 1), std::string((char*)e, 4));
      }
    }
    int kind = kEncoderKinds[rng() % (sizeof(kEncoderKinds) / sizeof(kEncoderKinds[0]))];
    CodecState st;
    CodecStateInit(&st, 932, 1, 1, &g_TestOwner);
    st.kind = (uint8_t)kind;
    CodecInitDecoder(&st, nullptr);
    size_t from = 0;
    while (from < text.size()) {
      size_t n = 1 + rng() % (text.size() - from);
      unsigned char* t = in.Tail(n);
      memcpy(t, text.data() + from, n);
      size_t size = CodecWorkSize((int)n);
      unsigned char* w = work.Tail(size);
      const unsigned char* bytes = nullptr;
      int lost = 0;
      int got = CodecEncode(&st, t, (int)n, (int)(rng() % 2), &lost, w, (int)(rng() % 2), &bytes);
      ASSERT_GE(got, 0);
      ASSERT_LE(got, 4 * (int)n + CODEC_OUTPUT_SLACK) << kind;
      ASSERT_TRUE((bytes >= w && bytes + got <= w + size) || (bytes >= t && bytes + got <= t + n));
      from += n;
    }
    int lost = 0;
    ASSERT_LE(CodecEndConvert(&st, 1, out.Tail(64), &lost), 64);
  }
  EXPECT_GE(inputs, 100000);
}

namespace {

// Long random text of the characters a file usually holds, as internal text.
std::string RandomInternalText(std::mt19937& rng, int units) {
  static const WCHAR pool[] = {L'a', L'Z', L'0', L' ', L',', 0x3042, 0x3093, 0x30A2, 0x6F22, 0x5B57, 0x9AD9, 0xFF71,
                               0x2460, 0x3000, 0x00E9, 0x20AC, L'\r', L'\n', L'\t', 0x4E02};
  std::wstring w;
  for (int k = 0; k < units; ++k) {
    unsigned r = rng() % 100;
    if (r < 2) { w += L"\r\n"; continue; }
    if (r < 3) { w += (WCHAR)0xD83D; w += (WCHAR)0xDE00; continue; }
    if (r == 3) { w += (WCHAR)0x1A; continue; }
    if (r < 50) { w += (WCHAR)(0x3041 + rng() % 83); continue; }
    if (r < 70) { w += (WCHAR)(0x4E00 + rng() % 0x5000); continue; }
    w += pool[rng() % (sizeof(pool) / sizeof(pool[0]))];
  }
  std::string out(w.size() * 4 + 4, '\0');
  char* end = WideToInternal(&out[0], w.data(), (int)w.size());
  out.resize(end - &out[0]);
  return out;
}

// Every field of two statistics of the same bytes.
void ExpectSameStats(const DecodeStats& a, const DecodeStats& b, const std::string& label) {
  static const std::pair<const char*, uint32_t DecodeStats::*> kFields[] = {
    {"lines", &DecodeStats::lines}, {"column", &DecodeStats::column}, {"errors", &DecodeStats::errors},
    {"firstErrorLine", &DecodeStats::firstErrorLine}, {"firstErrorColumn", &DecodeStats::firstErrorColumn},
    {"score", &DecodeStats::score}, {"commonScore", &DecodeStats::commonScore},
    {"lineEndCount", &DecodeStats::lineEndCount}, {"nulCount", &DecodeStats::nulCount},
    {"firstNulLine", &DecodeStats::firstNulLine}, {"firstNulColumn", &DecodeStats::firstNulColumn},
  };
  for (const auto& f : kFields) ASSERT_EQ(a.*f.second, b.*f.second) << label << ": " << f.first;
}

// Every field of two decodes of the same file.
void ExpectSameDecode(const DecodeResult& a, const DecodeResult& b, const std::string& label) {
  ASSERT_EQ(a.text, b.text) << label;
  ExpectSameStats(a.stats, b.stats, label);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(a.hasBom, b.hasBom) << label;
}

// Runs a test body with the AVX2 loops allowed (where the machine has them) and then
// with the SSE2 loops every x86-64 machine runs.
template <class Body>
void OnEverySimdLevel(Body body) {
  const int saved = g_CodecAvx2Allowed;
  for (int allowed : {1, 0}) {
    g_CodecAvx2Allowed = allowed;
    body(allowed ? "avx2 allowed" : "sse2");
    if (::testing::Test::HasFatalFailure()) break;
  }
  g_CodecAvx2Allowed = saved;
}

}  // namespace

TEST(CodecFuzz, FastPathsAgreeWithTheByteLoop) {
  // Long blocks take the decoders' run loops; blocks of one byte never do. Both must
  // give the same text and the same statistics, errors placed anywhere included.
  OnEverySimdLevel([](const char* level) {
    std::mt19937 rng(4242);
    const int kinds[] = {1, 3, 4, 5, 6, 2, 7, 27, 9};
    WCHAR probe = 0;
    const bool x0212 = JisX0212ToWide(0x30, 0x21, &probe) != 0;
    for (int kind : kinds) {
      for (int i = 0; i < 40; ++i) {
        std::string text = RandomInternalText(rng, 100 + (int)(rng() % 900));
        std::string file = kind == 1 || kind == 9 ? EncodeCut(1, text, {}, 0, 0).bytes : EncodeCut(kind, text, {}, 1).bytes;
        if (i % 3 == 1) file = Mutate(rng, file);
        std::vector<size_t> every;
        for (size_t k = 1; k < file.size(); ++k) every.push_back(k);
        DecodeResult whole = Decode(kind, file);
        DecodeResult bytes = DecodeCut(kind, file, every);
        ExpectSameDecode(whole, bytes, std::string(level) + " kind " + std::to_string(kind) + " input " + std::to_string(i));
        if (::testing::Test::HasFatalFailure()) return;
        // Unmutated files are valid, but the system may be unable to decode the JIS X
        // 0212 characters that it encoded.
        const DecodeStats& a = whole.stats;
        if (i % 3 != 1 && kind != 9 && (x0212 || (kind != 3 && kind != 4))) {
          ASSERT_EQ(a.errors, 0u) << kind << " " << i << " line " << a.firstErrorLine << " col " << a.firstErrorColumn
                                  << " " << Hex(file.substr(0, 300));
        }
      }
    }
  });
}

namespace {

struct SpecialCase {
  int kind;
  const char* name;
  std::string bytes;
};

// Bytes the run loops must leave to the byte loop, or must count on the way: line ends,
// 0x1A, NUL, errors, sequences that speak for other encodings, cut characters.
std::vector<SpecialCase> SpecialCases() {
  auto u16 = [](std::initializer_list<unsigned> units, bool bigEndian) {
    std::string s;
    for (unsigned u : units) {
      char lo = (char)(u & 0xFF), hi = (char)(u >> 8);
      s += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return s;
  };
  std::vector<SpecialCase> cases = {
    {1, "0x1A", Bytes({0x1A})}, {1, "CR", "\r"}, {1, "LF", "\n"}, {1, "CR LF", "\r\n"}, {1, "NUL", Bytes({0})},
    {1, "ESC $ B", Bytes({0x1B, '$', 'B'})}, {1, "ESC x", Bytes({0x1B, 'x'})}, {1, "0x80", Bytes({0x80})},
    {1, "0x85", Bytes({0x85})}, {1, "0xA0", Bytes({0xA0})}, {1, "0xFD", Bytes({0xFD})}, {1, "lead", Bytes({0x88})},
    {1, "lead 0x7F", Bytes({0x88, 0x7F})}, {1, "half-width kana", Bytes({0xB1})},
    {1, "pair of F0-FC", Bytes({0xF0, 0x40})}, {1, "DEL", Bytes({0x7F})},
    {6, "0x1A", Bytes({0x1A})}, {6, "CR", "\r"}, {6, "LF", "\n"}, {6, "CR LF", "\r\n"}, {6, "NUL", Bytes({0})},
    {6, "TAB", "\t"}, {6, "ESC (", Bytes({0x1B, '('})}, {6, "overlong C0 80", Bytes({0xC0, 0x80})},
    {6, "overlong E0 80 80", Bytes({0xE0, 0x80, 0x80})}, {6, "E0 A0 80", Bytes({0xE0, 0xA0, 0x80})},
    {6, "cut E3 81", Bytes({0xE3, 0x81})}, {6, "stray 0x80", Bytes({0x80})}, {6, "0xFE", Bytes({0xFE})},
    {6, "2-byte", Bytes({0xC3, 0xA9})}, {6, "4-byte", Bytes({0xF0, 0x9F, 0x98, 0x80})},
    {6, "half-width kana", Bytes({0xEF, 0xBD, 0xB1})}, {6, "surrogate", Bytes({0xED, 0xA0, 0x80})},
    {6, "ASCII run", "abcdefghijklmnopqrstu"},
  };
  for (int kind : {2, 7}) {
    bool be = kind == 7;
    std::vector<SpecialCase> units = {
      {kind, "0x1A", u16({0x1A}, be)}, {kind, "CR", u16({13}, be)}, {kind, "LF", u16({10}, be)},
      {kind, "CR LF", u16({13, 10}, be)}, {kind, "NUL", u16({0}, be)}, {kind, "0x0A0D", u16({0x0A0D}, be)},
      {kind, "TAB", u16({9}, be)}, {kind, "unmappable", u16({0xE9}, be)}, {kind, "half-width kana", u16({0xFF71}, be)},
      {kind, "surrogates", u16({0xD83D, 0xDE00}, be)}, {kind, "ASCII", u16({'a', 'b', 'c'}, be)},
      {kind, "odd byte", Bytes({0x41})},
    };
    cases.insert(cases.end(), units.begin(), units.end());
  }
  return cases;
}

// Clean text the run loops take whole: kana, kanji, ASCII words, a katakana run; and
// for Shift-JIS also ASCII long enough for whole chunks of it before the Japanese.
std::vector<std::string> CleanFiles(int kind) {
  std::wstring w;
  for (int k = 0; k < 12; ++k) w += L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 and words, \u6F22\u5B57\u3042";
  std::string text(w.size() * 4 + 4, '\0');
  text.resize(WideToInternal(&text[0], w.data(), (int)w.size()) - &text[0]);
  if (kind != 1) return {EncodeCut(kind, text, {}, 1).bytes};
  std::string ascii;
  while (ascii.size() < 140) ascii += "int main(void) { return 0; }\t";
  return {text, ascii.substr(0, 140) + text};
}

// The byte loop's result (blocks of one byte) against the whole file and cuts that put
// the special bytes at a block start, a block end, and chunk ends.
void ExpectRunLoopsAgree(int kind, const std::string& file, size_t at, size_t len, const std::string& label) {
  std::vector<size_t> every;
  for (size_t k = 1; k < file.size(); ++k) every.push_back(k);
  const DecodeResult bytes = DecodeCut(kind, file, every);
  const std::vector<std::vector<size_t>> cuts = {{}, {at}, {at + len}, {at + 1}, {16, 64, 128}, {48, 112, 176}};
  for (const std::vector<size_t>& cut : cuts) {
    ExpectSameDecode(DecodeCut(kind, file, cut), bytes, label + " cut " + (cut.empty() ? "none" : std::to_string(cut[0])));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(CodecFuzz, SpecialBytesAtEveryRunLoopBoundary) {
  // The run loops take 64-byte chunks (Shift-JIS), 16-byte steps (UTF-16, UTF-8 ASCII)
  // and 4-byte loads (UTF-8), and stop short of a block end: a special byte placed at
  // every offset of the first 130 bytes, and at every one of the last 18 bytes of
  // blocks of many lengths, meets each of those edges.
  OnEverySimdLevel([](const char* level) {
    for (const SpecialCase& c : SpecialCases())
    for (const std::string& clean : CleanFiles(c.kind)) {
      for (size_t at = 0; at < 130; ++at) {
        std::string file = clean.substr(0, at) + c.bytes + clean.substr(at, 120);
        ExpectRunLoopsAgree(c.kind, file, at, c.bytes.size(),
                            std::string(level) + " kind " + std::to_string(c.kind) + " " + c.name + " at " + std::to_string(at));
        if (::testing::Test::HasFatalFailure()) return;
      }
      for (size_t length = 60; length < 150; length += 7) {
        for (size_t back = 0; back < 18 && back <= length; ++back) {
          std::string file = clean.substr(0, length - back) + c.bytes + clean.substr(length - back, back);
          ExpectRunLoopsAgree(c.kind, file, length - back, c.bytes.size(),
                              std::string(level) + " kind " + std::to_string(c.kind) + " " + c.name + " length " +
                                  std::to_string(length) + " back " + std::to_string(back));
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  });
}

TEST(CodecFuzz, AnAnalyserCountsWhatTheDecoderCounts) {
  // Detection only analyses (no output), which lets the Japanese decoders take the errors
  // of other encodings in their run loops: on Shift-JIS text, mutated text and random
  // bytes, analysing and decoding the same block must leave the same statistics, and the
  // run loops the same as the byte loops.
  std::mt19937 rng(77);
  std::vector<std::string> files;
  for (int i = 0; i < 60; ++i) {
    std::string sjis = EncodeCut(1, RandomInternalText(rng, 200 + (int)(rng() % 800)), {}, 0, 0).bytes;
    files.push_back(i % 3 == 0 ? sjis : i % 3 == 1 ? Mutate(rng, sjis) : RandomBytes(rng, 600));
    // The system is asked about a JIS X 0212 character (after 0x8F in EUC-JP) only when
    // it is decoded.
    for (char& c : files.back())
      if ((unsigned char)c == 0x8F) c = (char)0x90;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& f = files[i];
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(f.data());
    std::vector<unsigned char> out(4 * f.size() + 64);
    JapaneseCodec eucDecoded, eucAnalysed;
    JisCodecRecord jisDecoded, jisAnalysed;
    InitShiftJisCodec(&eucDecoded, 1, &g_TestOwner);
    InitShiftJisCodec(&eucAnalysed, 1, &g_TestOwner);
    InitIso2022JpCodec(&jisDecoded, 1, &g_TestOwner);
    InitIso2022JpCodec(&jisAnalysed, 1, &g_TestOwner);
    EucJpCodec(&eucDecoded, bytes, (int)f.size(), out.data());
    EucJpCodec(&eucAnalysed, bytes, (int)f.size(), nullptr);
    Iso2022JpCodec(&jisDecoded, bytes, (int)f.size(), out.data());
    Iso2022JpCodec(&jisAnalysed, bytes, (int)f.size(), nullptr);
    ExpectSameStats(eucDecoded.stats, eucAnalysed.stats, "EUC-JP, file " + std::to_string(i));
    ExpectSameStats(jisDecoded.stats, jisAnalysed.stats, "ISO-2022-JP, file " + std::to_string(i));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(eucDecoded.state, eucAnalysed.state) << "file " << i;
    // Read as ISO-2022-JP, Shift-JIS text is long runs of 8-bit bytes, which the run loop
    // takes sixteen at a time: the byte loop (blocks of one byte) gives the same.
    std::vector<size_t> every;
    for (size_t k = 1; k < f.size(); ++k) every.push_back(k);
    ExpectSameDecode(Decode(4, f), DecodeCut(4, f, every), "ISO-2022-JP, file " + std::to_string(i));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

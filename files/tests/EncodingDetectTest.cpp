#include <gtest/gtest.h>
#include "files/tests/CodecTestUtil.h"
#include <string.h>

namespace {

const char kAllKinds[] = "01111111111111111111111111111";

// A detection run over a whole file in blocks, as a read does it: UTF-16 is allowed
// on the first block only. Returns the kind decided (0: never), *atBlock the block.
struct Detector {
  CodecState st;
  Detector(const char* flags = nullptr, const char* flags2 = nullptr, int preferred = 0, int strict = 1) {
    CodecStateInit(&st, 932, 1, strict, &g_TestOwner);
    CodecSetCandidates(&st, flags, flags2, preferred);
    CodecCreateAnalysers(&st);
  }
  ~Detector() { CodecEndConvert(&st, 0, buf, nullptr); }
  int Run(const std::string& data, size_t blockSize = DETECT_BLOCK_SIZE, int* atBlock = nullptr) {
    st.fileSize = (int64_t)data.size();
    int block = 0;
    for (size_t from = 0; from < data.size(); from += blockSize, ++block) {
      size_t n = std::min(blockSize, data.size() - from);
      int kind = 0;
      if (DetectEncoding(&st, reinterpret_cast<const unsigned char*>(data.data()) + from, (int)n, block == 0, &kind,
                         nullptr) && kind) {
        if (atBlock) *atBlock = block;
        return kind;
      }
    }
    return 0;
  }
  unsigned char buf[128];
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  s.resize(n - 1);
  return s;
}

std::string Cp(UINT cp, const wchar_t* w) {
  int n = WideCharToMultiByte(cp, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(cp, 0, w, -1, &s[0], n, nullptr, nullptr);
  s.resize(n - 1);
  return s;
}

}  // namespace

TEST(Detection, SettingsStrings) {
  CodecState st;
  CodecStateInit(&st, 932, 1, 1, nullptr);
  // The default candidates are 1, 3, 4 and 6.
  for (int k = 1; k <= 28; ++k) EXPECT_EQ(st.candidate[k], (k == 1 || k == 3 || k == 4 || k == 6) ? 1 : 0) << k;
  const uint8_t order[] = {1, 3, 4, 6, 5, 2, 7, 9, 10, 11, 12, 8, 13, 14, 15, 16, 18, 21, 22, 19, 20, 27, 28};
  EXPECT_EQ(memcmp(st.order, order, sizeof(order)), 0);

  // UTF-32 flags come from the second string; a preferred kind is always a candidate;
  // any character other than '0' is set.
  CodecSetCandidates(&st, "0x0", "011", 8);
  EXPECT_EQ(st.candidate[1], 1);
  EXPECT_EQ(st.candidate[2], 0);
  EXPECT_EQ(st.candidate[8], 1);
  EXPECT_EQ(st.candidate[27], 1);
  EXPECT_EQ(st.candidate[28], 1);
  EXPECT_EQ(st.preferredKind, 8);

  struct Case { const char* order2; const char* order; std::vector<int> first; };
  const Case cases[] = {
    {"0603", nullptr, {6, 3, 0}},
    // Not a valid list: the older setting with the UTF-32 kinds behind it.
    {"06x3", "0301", {3, 1, 27, 28, 0}},
    {nullptr, "02", {2, 27, 28, 0}},
    {"", "", {27, 28, 0}},
    {"1B", nullptr, {27, 0}},
  };
  for (const Case& c : cases) {
    CodecSetOrder(&st, c.order2, c.order);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(st.order[i], c.first[i]) << (c.order2 ? c.order2 : "-");
  }
}

TEST(Detection, VoteOnRealText) {
  const std::string sjis = Cp(932, L"\u3053\u308C\u306F\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002");
  const std::string utf8 = Utf8(L"\u3053\u308C\u306F\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002");
  // Bytes both Shift-JIS and EUC-JP read without error (E4 E9 is a kanji in each).
  const std::string both = Bytes({0xE4, 0xE9, 0xE4, 0xE9, 'a'});
  struct Case { const char* name; std::string data; const char* flags; int kind; };
  const Case cases[] = {
    {"ASCII alone never decides", "plain ASCII text\r\nline two\n", nullptr, 0},
    {"Shift-JIS text", Repeat(sjis + "\r\n", 4), nullptr, 1},
    {"UTF-8 text", Repeat(utf8 + "\n", 4), nullptr, 6},
    {"EUC-JP text", Bytes({0xA4, 0xB3, 0xA4, 0xEC, 0xA4, 0xCF, 0xC6, 0xFC, 0xCB, 0xDC, '\n'}), nullptr, 3},
    {"ISO-2022-JP text", Bytes({0x1B, '$', 'B', 0x24, 0x33, 0x24, 0x6C, 0x1B, '(', 'B', '\n'}), nullptr, 4},
    // The line ends decide between Shift-JIS and EUC-JP.
    {"both readable with CR+LF", Repeat(both + "\r\n", 3), nullptr, 1},
    {"both readable with LF", Repeat(both + "\n", 3), nullptr, 3},
    // Shift-JIS reads the Cyrillic bytes as katakana: struck out once the single-byte
    // page has evidence too.
    {"Russian", Cp(1251, L"\u041F\u0420\u0418\u0412\u0415\u0422 \u041C\u0418\u0420"), "01000000000000001", 16},
    {"UTF-16LE without mark", std::string((const char*)L"Hello, world. Text\r\n", 40), "01100011", 2},
    {"UTF-16BE without mark", Bytes({0, 'H', 0, 'i', 0, ' ', 0, 't', 0, 'h', 0, 'e', 0, 'r', 0, 'e'}), "01100011", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Detector d(c.flags);
    EXPECT_EQ(d.Run(c.data), c.kind);
  }
}

TEST(Detection, UndecidedReadEndsAsShiftJis) {
  Detector d;
  EXPECT_EQ(d.Run("abc\r\ndef\r\n"), 0);
  DecodeStats* s = FindAnalyser(&d.st, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lines, 3u);
  unsigned char out[64];
  EXPECT_EQ(CodecEndConvert(&d.st, 0, out, nullptr), 0);
  EXPECT_EQ(d.st.kind, 1);
  EXPECT_EQ(d.st.stats.lines, 3u);
  EXPECT_EQ(FindAnalyser(&d.st, 1), nullptr);
}

TEST(Detection, Utf16OnlyOnTheFirstBlock) {
  // The same UTF-16 text guessed from its first block is taken; met only in a later
  // block it is not.
  const std::string spaces(48, ' ');
  std::string utf16((const char*)L"Hello, world\r\n", 28);
  {
    Detector d("01100011");
    EXPECT_EQ(d.Run(utf16, 28), 2);
  }
  for (int allow : {0, 1}) {
    Detector d("01100011");
    int kind = 0;
    d.st.fileSize = 48 + 28;
    // A first block that decides nothing (units 0x2020), then the UTF-16 text.
    EXPECT_EQ(DetectEncoding(&d.st, (const unsigned char*)spaces.data(), 48, 1, &kind, nullptr), 0);
    EXPECT_EQ(DetectEncoding(&d.st, (const unsigned char*)utf16.data(), 28, allow, &kind, nullptr), allow);
    if (allow) { EXPECT_EQ(kind, 2); }
  }
}

TEST(Detection, Utf16ByteOrderChoice) {
  // Needs a quarter of the bytes as units 0x20-0xFF and an even file size.
  struct Case { std::string data; int64_t fileSize; int kind; };
  std::string text((const char*)L"abcdefgh", 16);
  std::string sparse = std::string((const char*)L"ab", 4) + std::string(12, '\x30');
  const Case cases[] = {
    {text, 16, 2},
    {text, 17, 0},
    {sparse, 16, 0},
  };
  for (const Case& c : cases) {
    Detector d("01100011");
    d.st.fileSize = c.fileSize;
    int kind = -1;
    // The vote feeds the analysers; the choice then reads their counters.
    DetectEncoding(&d.st, (const unsigned char*)c.data.data(), (int)c.data.size(), 1, &kind, nullptr);
    EXPECT_EQ(ChooseUtf16ByteOrder(&d.st, (int)c.data.size(), 0), c.kind);
  }
}

namespace {

// A state whose analysers carry given statistics; a vote on an empty block then
// decides on them alone.
struct Tally {
  int kind;
  uint32_t errors, score, commonScore, lineEndCount;
};

int Vote(const std::vector<Tally>& tallies, const char* flags = kAllKinds, int preferred = 0) {
  CodecState st;
  CodecStateInit(&st, 932, 1, 1, &g_TestOwner);
  CodecSetCandidates(&st, flags, "00", preferred);
  for (int k = 1; k <= 28; ++k) st.candidate[k] = 0;
  for (const Tally& t : tallies) st.candidate[t.kind] = 1;
  CodecCreateAnalysers(&st);
  for (const Tally& t : tallies) {
    DecodeStats* s = FindAnalyser(&st, t.kind);
    s->errors = t.errors;
    s->score = t.score;
    s->commonScore = t.commonScore;
    s->lineEndCount = t.lineEndCount;
  }
  int kind = -1;
  int decided = DetectEncoding(&st, reinterpret_cast<const unsigned char*>(""), 0, 1, &kind, nullptr);
  unsigned char out[64];
  CodecEndConvert(&st, 0, out, nullptr);
  return decided ? kind : -1;
}

}  // namespace

TEST(Detection, TieBreaks) {
  struct Case { const char* name; std::vector<Tally> t; int kind; };
  const Case cases[] = {
    {"one error-free", {{1, 1, 5, 5, 0}, {3, 0, 0, 0, 0}, {6, 2, 9, 9, 0}}, 3},
    {"one with evidence, others waiting", {{1, 0, 0, 0, 0}, {3, 0, 4, 0, 0}}, 3},
    {"none with evidence yet", {{1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}, -1},
    // s >= u * 3 / 2 with integer division: 30 against 20 is Shift-JIS.
    {"common score 30 vs 20", {{1, 0, 40, 30, 0}, {6, 0, 40, 20, 0}}, 1},
    // 29 < 30: the remaining scores decide (40-29 > 25-20: UTF-8).
    {"common score 29 vs 20, UTF-8 rest smaller", {{1, 0, 40, 29, 0}, {6, 0, 25, 20, 0}}, 6},
    {"common score 29 vs 20, Shift-JIS rest smaller", {{1, 0, 30, 29, 0}, {6, 0, 40, 20, 0}}, 1},
    {"EUC-JP common rows", {{1, 0, 10, 2, 1}, {3, 0, 10, 5, 1}}, 3},
    {"UTF-8 common rows", {{3, 0, 10, 0, 0}, {6, 0, 10, 5, 0}}, 6},
    {"CR+LF speaks for Shift-JIS", {{1, 0, 10, 0, 3}, {3, 0, 10, 9, 0}}, 1},
    {"bare LF speaks for EUC-JP", {{1, 0, 10, 9, 0}, {3, 0, 10, 0, 3}}, 3},
    // Every analyser has errors: the priority pick answers 1.
    {"all with errors", {{3, 1, 0, 0, 0}, {6, 1, 0, 0, 0}, {4, 1, 0, 0, 0}}, 1},
    // No common characters at all: the priority order picks among the error-free.
    {"priority order", {{4, 0, 3, 0, 0}, {6, 0, 3, 0, 0}}, 4},
    {"priority order, double-byte page", {{9, 0, 3, 0, 0}, {11, 0, 3, 0, 0}}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Vote(c.t), c.kind);
  }
}

TEST(Detection, PreferredKindComesFirst) {
  EXPECT_EQ(Vote({{4, 0, 3, 0, 0}, {6, 0, 3, 0, 0}}, kAllKinds, 6), 6);
  // A preferred kind with errors does not count.
  EXPECT_EQ(Vote({{4, 0, 3, 0, 0}, {6, 1, 3, 0, 0}, {5, 0, 2, 0, 0}}, kAllKinds, 6), 4);
}

TEST(Detection, ChosenStatisticsAreHandedOver) {
  Detector d;
  const std::string text = Bytes({0xA4, 0xA2, '\n', 0xA4, 0xA4, '\n'});
  d.st.fileSize = (int64_t)text.size();
  int kind = 0;
  DecodeStats stats;
  memset(&stats, 0xCC, sizeof(stats));
  ASSERT_EQ(DetectEncoding(&d.st, (const unsigned char*)text.data(), (int)text.size(), 1, &kind, &stats), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(stats.lines, 3u);
  EXPECT_EQ(stats.score, 2u);
  EXPECT_EQ(stats.lineEndCount, 2u);
  // Once the kind is set, the analysers are only fed.
  d.st.kind = 3;
  EXPECT_EQ(DetectEncoding(&d.st, (const unsigned char*)text.data(), (int)text.size(), 1, &kind, &stats), 0);
  EXPECT_EQ(FindAnalyser(&d.st, 3)->lines, 5u);
}

TEST(Detection, DeclaredUtf16ByteOrderFromTheFileHead) {
  struct Head { std::string data; };
  static Head head;
  head.data = std::string((const char*)L"big file text", 26);
  CodecState st;
  CodecStateInit(&st, 932, 1, 1, nullptr);
  st.fileSize = 26;
  st.readHead = [](void* ctx, void* buffer, int size) {
    Head* h = static_cast<Head*>(ctx);
    int n = std::min(size, (int)h->data.size());
    memcpy(buffer, h->data.data(), n);
    return n;
  };
  st.readContext = &head;
  EXPECT_EQ(ChooseUtf16ByteOrder(&st, 0, 2), 2);
  EXPECT_EQ(FindAnalyser(&st, 2), nullptr);   // made for the check only
  EXPECT_EQ(ChooseUtf16ByteOrder(&st, 0, 1), 0);
}

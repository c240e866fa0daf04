// Random and mutated input through every decoder, the detector and the encoders
// (fixed seeds, bounded counts). Inputs end right before a no-access page and
// outputs are placed so that their stated bound ends at one: any read or write
// outside the buffers faults at once.
#include <gtest/gtest.h>
#include "files/tests/CodecTestUtil.h"
#include "platform/InternalText.h"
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

// Valid pieces of every encoding to start mutations from.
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

// Helpers of the codec tests: whole-file decode and encode through a CodecState,
// with the blocks cut where a test wants them.
#pragma once
#include "files/EncodingConvert.h"
#include <string>
#include <vector>

// Any non-null pointer: the decoders then make escape chars.
extern int g_TestOwner;

inline std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

inline std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) {
    if (!h.empty()) h.push_back(' ');
    h.push_back(d[c >> 4]);
    h.push_back(d[c & 15]);
  }
  return h;
}

struct DecodeResult {
  std::string text;
  DecodeStats stats;
  int hasBom;
  int splits;   // cuts made inside blocks (DecodePieces)
};

// Decodes data as kind with blocks cut at the given offsets (ascending), each block
// decoded as the load's reader does it: cut after CodecSplitPoint(from) for each offset
// of pieceFroms (offsets in data, ascending) that lies inside the block, the later
// pieces by decoders forked before the first piece is decoded, joined in order.
inline DecodeResult DecodePieces(int kind, const std::string& data, const std::vector<size_t>& cuts,
                                 const std::vector<size_t>& pieceFroms, int strict = 1, int escapes = 1) {
  CodecState st;
  CodecStateInit(&st, 932, escapes, strict, escapes ? &g_TestOwner : nullptr);
  st.kind = static_cast<uint8_t>(kind);
  CodecInitDecoder(&st, nullptr);
  std::string out;
  int splits = 0;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(data.size());
  for (size_t end : ends) {
    if (end < from || end > data.size()) continue;
    const unsigned char* block = reinterpret_cast<const unsigned char*>(data.data()) + from;
    const int n = static_cast<int>(end - from);
    std::vector<int> starts = {0};
    for (size_t f : pieceFroms) {
      if (f < from || f >= end) continue;
      int at = CodecSplitPoint(&st, block, n, static_cast<int>(f - from));
      if (at > starts.back()) starts.push_back(at);
    }
    starts.push_back(n);
    std::vector<void*> forks;
    for (size_t k = 1; k + 1 < starts.size(); ++k) forks.push_back(CodecForkDecoder(&st));
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      int length = starts[k + 1] - starts[k];
      std::vector<unsigned char> buf(4 * (size_t)length + 64);
      int got = k == 0 ? CodecDecodeBlock(&st, block, length, buf.data())
                       : CodecDecodeFork(&st, forks[k - 1], block + starts[k], length, buf.data());
      out.append(reinterpret_cast<char*>(buf.data()), got);
    }
    for (void* fork : forks) CodecJoinFork(&st, fork);
    splits += (int)forks.size();
    from = end;
  }
  unsigned char tail[128];
  int got = CodecDecodeBlock(&st, nullptr, 0, tail);
  out.append(reinterpret_cast<char*>(tail), got);
  got = CodecEndConvert(&st, 0, tail, nullptr);
  out.append(reinterpret_cast<char*>(tail), got);
  return DecodeResult{out, st.stats, st.hasBom, splits};
}

inline DecodeResult DecodeCut(int kind, const std::string& data, const std::vector<size_t>& cuts,
                              int strict = 1, int escapes = 1) {
  return DecodePieces(kind, data, cuts, {}, strict, escapes);
}

inline DecodeResult Decode(int kind, const std::string& data, int strict = 1, int escapes = 1) {
  return DecodeCut(kind, data, {}, strict, escapes);
}

struct EncodeResult {
  std::string bytes;
  int lost;
  DecodeStats stats;
};

// Encodes internal text as kind, handed over in parts cut at the given offsets.
inline EncodeResult EncodeCut(int kind, const std::string& text, const std::vector<size_t>& cuts,
                              int keepEscapes = 0, int raw = 0) {
  CodecState st;
  CodecStateInit(&st, 932, 1, 1, &g_TestOwner);
  st.kind = static_cast<uint8_t>(kind);
  CodecInitDecoder(&st, nullptr);
  EncodeResult r{std::string(), 0, DecodeStats()};
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(text.size());
  for (size_t end : ends) {
    if (end < from || end > text.size()) continue;
    int n = static_cast<int>(end - from);
    std::vector<unsigned char> work(CodecWorkSize(n));
    const unsigned char* bytes = nullptr;
    int lost = 0;
    int got = CodecEncode(&st, reinterpret_cast<const unsigned char*>(text.data()) + from, n, raw, &lost,
                          work.data(), keepEscapes, &bytes);
    if (got > 0) r.bytes.append(reinterpret_cast<const char*>(bytes), got);
    r.lost |= lost;
    from = end;
  }
  unsigned char tail[128];
  int lost = 0;
  int got = CodecEndConvert(&st, 1, tail, &lost);
  r.bytes.append(reinterpret_cast<char*>(tail), got);
  r.lost |= lost;
  r.stats = st.stats;
  return r;
}

inline EncodeResult Encode(int kind, const std::string& text, int keepEscapes = 0) {
  return EncodeCut(kind, text, {}, keepEscapes);
}

// The escape char of a unit as internal text.
std::string Esc(unsigned unit);

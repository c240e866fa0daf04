#include "files/CodecJapanese.h"
#include "files/CodecCommon.h"
#include <string.h>
#include <immintrin.h>

namespace {

// --- Shift-JIS statistics ---------------------------------------------------------

enum : uint8_t { C_PLAIN, C_CR, C_LF, C_NUL, C_ESC, C_SUB, C_LEAD, C_LEADC, C_LEADNS, C_KANA, C_ERR };
enum { ST_NORMAL, ST_LEAD, ST_ESC, ST_ESC_DOLLAR, ST_ESC_PAREN, ST_SS2, ST_SS3A, ST_SS3B };

struct SjisClasses {
  uint8_t c[256];
  SjisClasses() {
    for (int b = 0; b < 256; ++b) {
      uint8_t k = C_PLAIN;
      if (b == '\r') k = C_CR;
      else if (b == '\n') k = C_LF;
      else if (b == 0) k = C_NUL;
      else if (b == 0x1B) k = C_ESC;
      else if (b == 0x1A) k = C_SUB;
      else if (b == 0x80 || b == 0x85 || b == 0x86 || b == 0xA0 || b >= 0xFD) k = C_ERR;
      else if ((b >= 0x81 && b <= 0x84) || (b >= 0x87 && b <= 0x98)) k = C_LEADC;
      else if ((b >= 0x99 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) k = C_LEAD;
      else if (b >= 0xF0 && b <= 0xFC) k = C_LEADNS;
      else if (b >= 0xA1 && b <= 0xDF) k = C_KANA;
      c[b] = k;
    }
  }
};
const SjisClasses kSjis;

inline bool SjisTrailOk(unsigned t) { return t >= 0x40 && t != 0x7F && t <= 0xFC; }
inline bool IsSjisLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Counts one lead/trail pair of Shift-JIS (the pair is valid).
inline void SjisPairScore(DecodeStats* s, unsigned cls) {
  s->score += (cls != C_LEADNS);
  s->commonScore += (cls == C_LEADC);
}

// Per byte: bit 0 a lead byte, bit 1 it scores as a lead (below F0), bit 2 a lead of
// the common rows, bit 3 a valid trail, bit 4 a half-width katakana.
struct SjisBits {
  uint8_t b[256];
  SjisBits() {
    for (int c = 0; c < 256; ++c) {
      uint8_t k = 0;
      unsigned cls = kSjis.c[c];
      if (cls >= C_LEAD && cls <= C_LEADNS) k |= 1;
      if (cls == C_LEAD || cls == C_LEADC) k |= 2;
      if (cls == C_LEADC) k |= 4;
      if (c >= 0x40 && c != 0x7F && c <= 0xFC) k |= 8;
      if (cls == C_KANA) k |= 16;
      b[c] = k;
    }
  }
};
const SjisBits kSjisBits;

// Every lead/trail pair: bit 0 a valid pair, bit 1 it scores (lead below F0), bit 2 a
// pair of the common rows. One lookup per character for the usual Japanese text.
struct SjisPairs {
  uint8_t v[65536];
  SjisPairs() {
    for (int l = 0; l < 256; ++l)
      for (int t = 0; t < 256; ++t) {
        unsigned lb = kSjisBits.b[l], tb = kSjisBits.b[t];
        uint8_t k = 0;
        if ((lb & 1) && (tb & 8)) k = (uint8_t)(1 | (lb & 2) | (lb & 4));
        v[l << 8 | t] = k;
      }
  }
};
const SjisPairs kSjisPairs;

// Byte classes of a 64-byte chunk, bit k standing for byte k.
struct SjisMasks {
  uint64_t lc;         // lead-capable: 0x81-0x9F, 0xE0-0xFC
  uint64_t tc;         // trail-capable: 0x40-0x7E, 0x80-0xFC
  uint64_t odd;        // errors unless trails (0x80, 0x85, 0x86, 0xA0, 0xFD-0xFF), and NUL, 0x1A, ESC
  uint64_t below99;    // 0x80-0x98
  uint64_t belowF0;    // 0x80-0xEF
  uint64_t cr, lf;
};

// The vector operations the classes need, sixteen bytes wide (SSE2, every x86-64
// processor) and thirty-two (AVX2, only called where CodecUseAvx2 allows).
struct Sse2Bytes {
  typedef __m128i Vec;
  static const int kBytes = 16;
  static inline Vec Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
  static inline void Store(unsigned char* p, Vec v) { _mm_storeu_si128(reinterpret_cast<Vec*>(p), v); }
  static inline Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  static inline Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
  static inline Vec Eq(Vec v, int c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8((char)c)); }
  // Signed compare; for c from 0x80 on, the bytes 0x80 to c - 1.
  static inline Vec Below(Vec v, int c) { return _mm_cmplt_epi8(v, _mm_set1_epi8((char)c)); }
  // Bytes lo..hi: shifted so that lo is the smallest signed byte, one signed compare.
  static inline Vec InRange(Vec v, int lo, int hi) {
    return Below(_mm_add_epi8(v, _mm_set1_epi8((char)(0x80 - lo))), 0x80 + hi - lo + 1);
  }
  static inline uint64_t Bits(Vec m, int k) { return (uint64_t)(uint16_t)_mm_movemask_epi8(m) << (16 * k); }
  static inline uint32_t Count(uint64_t x) { return CountBits64(x); }
};

struct Avx2Bytes {
  typedef __m256i Vec;
  static const int kBytes = 32;
  __attribute__((target("avx2"))) static inline Vec Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
  }
  __attribute__((target("avx2"))) static inline void Store(unsigned char* p, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v);
  }
  __attribute__((target("avx2"))) static inline Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  __attribute__((target("avx2"))) static inline Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
  __attribute__((target("avx2"))) static inline Vec Eq(Vec v, int c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8((char)c)); }
  __attribute__((target("avx2"))) static inline Vec Below(Vec v, int c) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8((char)c), v);
  }
  __attribute__((target("avx2"))) static inline Vec InRange(Vec v, int lo, int hi) {
    return Below(_mm256_add_epi8(v, _mm256_set1_epi8((char)(0x80 - lo))), 0x80 + hi - lo + 1);
  }
  __attribute__((target("avx2"))) static inline uint64_t Bits(Vec m, int k) {
    return (uint64_t)(uint32_t)_mm256_movemask_epi8(m) << (32 * k);
  }
  __attribute__((target("popcnt"))) static inline uint32_t Count(uint64_t x) { return (uint32_t)__builtin_popcountll(x); }
};

// The classes of the 64 bytes at p. With out, the bytes are also stored there.
// (The AVX2 form is only ever inlined into SjisCleanChunksAvx2, so the warning about
// passing wide vectors between functions compiled without AVX does not apply.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class V>
inline void SjisScan(const unsigned char* p, unsigned char* out, SjisMasks* m) {
  uint64_t lc = 0, tc = 0, odd = 0, b99 = 0, bF0 = 0, cr = 0, lf = 0;
#pragma GCC unroll 4
  for (int k = 0; k < 64 / V::kBytes; ++k) {
    typename V::Vec v = V::Load(p + V::kBytes * k);
    if (out) V::Store(out + V::kBytes * k, v);
    lc |= V::Bits(V::Or(V::InRange(v, 0x81, 0x9F), V::InRange(v, 0xE0, 0xFC)), k);
    tc |= V::Bits(V::AndNot(V::Eq(v, 0x7F), V::InRange(v, 0x40, 0xFC)), k);
    typename V::Vec e = V::Or(V::Eq(v, 0), V::InRange(v, 0x1A, 0x1B));
    e = V::Or(e, V::Or(V::Eq(v, 0x80), V::InRange(v, 0x85, 0x86)));
    e = V::Or(e, V::Or(V::Eq(v, 0xA0), V::InRange(v, 0xFD, 0xFF)));
    odd |= V::Bits(e, k);
    b99 |= V::Bits(V::Below(v, 0x99), k);
    bF0 |= V::Bits(V::Below(v, 0xF0), k);
    cr |= V::Bits(V::Eq(v, '\r'), k);
    lf |= V::Bits(V::Eq(v, '\n'), k);
  }
  *m = SjisMasks{lc, tc, odd, b99, bF0, cr, lf};
}

// The same for a chunk of ASCII only, which has no pairs: false (and nothing stored)
// when a byte of the 64 is 0x80 or above.
template <class V>
inline bool SjisScanAscii(const unsigned char* p, unsigned char* out, SjisMasks* m) {
  typename V::Vec v[64 / V::kBytes];
  typename V::Vec any = V::Load(p);
  v[0] = any;
#pragma GCC unroll 4
  for (int k = 1; k < 64 / V::kBytes; ++k) {
    v[k] = V::Load(p + V::kBytes * k);
    any = V::Or(any, v[k]);
  }
  if (V::Bits(any, 0)) return false;
  uint64_t odd = 0, cr = 0, lf = 0;
#pragma GCC unroll 4
  for (int k = 0; k < 64 / V::kBytes; ++k) {
    if (out) V::Store(out + V::kBytes * k, v[k]);
    odd |= V::Bits(V::Or(V::Eq(v[k], 0), V::InRange(v[k], 0x1A, 0x1B)), k);
    cr |= V::Bits(V::Eq(v[k], '\r'), k);
    lf |= V::Bits(V::Eq(v[k], '\n'), k);
  }
  *m = SjisMasks{0, 0, odd, 0, 0, cr, lf};
  return true;
}
#pragma GCC diagnostic pop

// Counts of the byte loop that the chunk loop carries on.
struct SjisCounts {
  uint32_t score, common, lines, lineEnds;
  int64_t lineStart;   // block offset where the current line began
  int pendingCr;
};

// Runs over the 64-byte chunks from p + i on while they are clean: no error, NUL,
// 0x1A or ESC, and no pair that the chunk end cuts unless the next chunk is clean
// too. Returns where it stopped; *scalarUntil is then one past the first awkward
// byte of an unclean chunk (left as it was when the data ended). *carry: the last
// clean chunk ended in a lead byte, whose pair the byte loop must count.
// With kOut every clean chunk is copied to *o (a clean chunk holds no 0x1A, so the
// copy is exact).
template <bool kOut, class V>
inline int SjisCleanChunks(const unsigned char* p, int i, int n, unsigned char** o, SjisCounts* counts, int* carry,
                           int* scalarUntil) {
  SjisCounts c = *counts;
  unsigned char* out = kOut ? *o : nullptr;
  int carryIn = 0;
  // The chunk before held ASCII only, as a run of markup, code or English goes on: this
  // one is tried as ASCII first, which needs only its line ends and special bytes.
  bool ascii = false;
  while (i + 64 <= n) {
    SjisMasks m;
    uint64_t bad;
    // The store runs ahead of the test: an unclean chunk's copy is written over.
    if (ascii && (ascii = SjisScanAscii<V>(p + i, out, &m))) {
      bad = m.odd;   // nothing is carried into a chunk after an ASCII one
    } else {
      SjisScan<V>(p + i, out, &m);
      // Where the pairs lie follows from the runs of lead-capable bytes (a run's bytes
      // alternate lead, trail from its first byte; a run of odd length takes the byte
      // after it as the last trail).
      const uint64_t even = 0x5555555555555555ull;
      uint64_t runs = m.lc & ~(uint64_t)carryIn;
      uint64_t starts = runs & ~(runs << 1);
      uint64_t evenRuns = runs & ~(runs + (starts & even));
      uint64_t leads = (evenRuns & even) | (runs & ~evenRuns & ~even);
      uint64_t trails = (leads << 1) | (uint64_t)carryIn;
      // A trail that cannot be one, or an error byte / special byte standing alone.
      bad = (trails & ~m.tc) | (m.odd & ~trails);
      if (!bad) {
        // In a clean chunk every byte 0x80-0xEF that is not a trail is a lead that
        // scores (0x80, 0x85, 0x86 and 0xA0 would have made it unclean) or a half-width
        // katakana, and those of 0x80-0x98 are the leads of the common rows.
        c.score += V::Count(~trails & m.belowF0);
        c.common += V::Count(~trails & m.below99);
        carryIn = (int)(leads >> 63);
        ascii = !(m.belowF0 | m.lc);
      }
    }
    if (bad) {
      *scalarUntil = i + __builtin_ctzll(bad) + 1;
      break;
    }
    uint64_t ends = m.cr | m.lf;
    if (ends) {
      uint32_t pairs = V::Count(m.lf & ((m.cr << 1) | (uint64_t)c.pendingCr));
      c.lines += V::Count(ends) - pairs;
      c.lineEnds += pairs;
      c.lineStart = i + 64 - __builtin_clzll(ends);
    }
    c.pendingCr = (int)(m.cr >> 63);
    if (kOut) out += 64;
    i += 64;
  }
  *counts = c;
  if (kOut) *o = out;
  *carry = carryIn;
  return i;
}

template <bool kOut>
__attribute__((target("avx2,popcnt"), flatten)) int SjisCleanChunksAvx2(const unsigned char* p, int i, int n,
                                                                         unsigned char** o, SjisCounts* counts,
                                                                         int* carry, int* scalarUntil) {
  return SjisCleanChunks<kOut, Avx2Bytes>(p, i, n, o, counts, carry, scalarUntil);
}

// Counts are kept in locals while a block is scanned (the statistics head is reached
// through a pointer that byte stores could alias).
// With out given, the block is copied on the way (0x1A made an escape char): clean
// 64-byte chunks straight from the cache, the rest by CopyWithSubEscapes. *copied is
// how far the copy got; the caller copies the rest.
template <bool kOut>
void SjisStats(JapaneseCodec* r, const unsigned char* p, int n, unsigned char** out, int* copied) {
  if (r->stopped) return;
  const int escapes = r->owner != nullptr;
  unsigned char* o = kOut ? *out : nullptr;
  int done = 0;
  DecodeStats* s = &r->stats;
  const uint32_t subExtra = r->owner ? 3 : 0;
  uint32_t score = s->score, common = s->commonScore, lines = s->lines, lineEnds = s->lineEndCount;
  // The column is the distance from lineStart (moved back for wide 0x1A bytes).
  int64_t lineStart = -(int64_t)s->column;
  int pendingCr = r->pendingCr;
  int state = r->state;
  int i = 0;
  int failAt = -1;
  int scalarUntil = 0;
  while (i < n) {
    unsigned c = p[i];
    if (state == ST_LEAD) {
      unsigned v = kSjisPairs.v[r->seq[0] << 8 | c];
      if (!v) { failAt = i; goto failed; }
      score += (v >> 1) & 1;
      common += (v >> 2) & 1;
      ++i;
      state = ST_NORMAL;
      continue;
    }
    if (state == ST_ESC) {
      if (c == '$') { state = ST_ESC_DOLLAR; ++i; continue; }
      if (c == '(') { state = ST_ESC_PAREN; ++i; continue; }
      state = ST_NORMAL;
    } else if (state == ST_ESC_DOLLAR) {
      state = ST_NORMAL;
      if (c == 'B' || c == '@') { failAt = i; goto failed; }
    } else if (state == ST_ESC_PAREN) {
      state = ST_NORMAL;
      if (c == 'I' || c == 'B' || c == 'J') { failAt = i; goto failed; }
    }
    // Normal state: pairs and plain bytes stay in this inner loop.
    for (;;) {
      if (i >= scalarUntil) {
        int carry = 0;
        if (i + 64 <= n) {
          if (kOut && i > done) {
            o += CopyWithSubEscapes(p + done, i - done, o, escapes);
            done = i;
          }
          SjisCounts c = {score, common, lines, lineEnds, lineStart, pendingCr};
          i = CodecUseAvx2() ? SjisCleanChunksAvx2<kOut>(p, i, n, &o, &c, &carry, &scalarUntil)
                             : SjisCleanChunks<kOut, Sse2Bytes>(p, i, n, &o, &c, &carry, &scalarUntil);
          score = c.score;
          common = c.common;
          lines = c.lines;
          lineEnds = c.lineEnds;
          lineStart = c.lineStart;
          pendingCr = c.pendingCr;
          if (kOut) done = i;
        }
        if (carry) {
          // The last chunk ended in a lead byte: its trail comes next, and the byte
          // loop counts that pair (take back what the chunk counted for it).
          unsigned bits = kSjisBits.b[p[i - 1]];
          score -= (bits >> 1) & 1;
          common -= (bits >> 2) & 1;
          r->seq[0] = p[i - 1];
          state = ST_LEAD;
          break;
        }
        if (i >= n) break;
      }
      while (i + 3 < n) {
        unsigned v0 = kSjisPairs.v[p[i] << 8 | p[i + 1]];
        if (!v0) break;
        pendingCr = 0;
        unsigned v1 = kSjisPairs.v[p[i + 2] << 8 | p[i + 3]];
        if (!v1) {
          score += (v0 >> 1) & 1;
          common += (v0 >> 2) & 1;
          i += 2;
          break;
        }
        score += ((v0 >> 1) & 1) + ((v1 >> 1) & 1);
        common += ((v0 >> 2) & 1) + ((v1 >> 2) & 1);
        i += 4;
      }
      if (i >= n) break;
      c = p[i];
      unsigned bits = kSjisBits.b[c];
      if (bits & 1) {
        pendingCr = 0;
        if (i + 1 >= n) { r->seq[0] = (unsigned char)c; state = ST_LEAD; ++i; break; }
        unsigned v = kSjisPairs.v[c << 8 | p[i + 1]];
        if (!v) { failAt = i + 1; goto failed; }
        score += (v >> 1) & 1;
        common += (v >> 2) & 1;
        i += 2;
        continue;
      }
      unsigned cls = kSjis.c[c];
      if (cls == C_PLAIN) { pendingCr = 0; ++i; continue; }
      if (cls == C_KANA) { pendingCr = 0; ++score; ++i; continue; }
      if (cls == C_CR) { ++lines; pendingCr = 1; ++i; lineStart = i; continue; }
      if (cls == C_LF) {
        if (pendingCr) ++lineEnds; else ++lines;
        pendingCr = 0; ++i; lineStart = i;
        continue;
      }
      pendingCr = 0;
      if (cls == C_NUL) {
        s->lines = lines;
        s->column = (uint32_t)(i - lineStart);
        StatsNul(s);
        ++i;
        continue;
      }
      if (cls == C_SUB) { lineStart -= subExtra; ++i; continue; }
      if (cls == C_ESC) { state = ST_ESC; ++i; break; }
      failAt = i;  // C_ERR
      goto failed;
    }
  }
failed:
  if (kOut) {
    *out = o;
    *copied = done;
  }
  s->score = score;
  s->commonScore = common;
  s->lines = lines;
  s->lineEndCount = lineEnds;
  r->pendingCr = pendingCr;
  r->state = state;
  if (failAt >= 0) {
    s->column = (uint32_t)(failAt - lineStart);
    StatsError(s);
    r->stopped = 1;
    return;
  }
  s->column = (uint32_t)(n - lineStart);
}


// --- IBM / NEC-selected duplicates -------------------------------------------------

struct DupRange { uint16_t from, to, target; };
const DupRange kIbmToNec[] = {
  {0xFA40, 0xFA49, 0xEEEF}, {0xFA4A, 0xFA53, 0x8754}, {0xFA54, 0xFA57, 0xEEF9},
  {0xFA58, 0xFA58, 0x878A}, {0xFA59, 0xFA59, 0x8782}, {0xFA5A, 0xFA5A, 0x8784},
  {0xFA5B, 0xFA5B, 0x879A}, {0xFA5C, 0xFA7E, 0xED40}, {0xFA80, 0xFA9B, 0xED63},
  {0xFA9C, 0xFAFC, 0xED80}, {0xFB40, 0xFB5B, 0xEDE1}, {0xFB5C, 0xFB7E, 0xEE40},
  {0xFB80, 0xFB9B, 0xEE63}, {0xFB9C, 0xFBFC, 0xEE80}, {0xFC40, 0xFC4B, 0xEEE1},
};

// --- EUC-JP ----------------------------------------------------------------------

// Shift-JIS of every EUC-JP pair A1-FE x A1-FE (IBM form for the duplicates), and
// whether it lies in the common rows 0x8100-0x97FF.
struct EucPairs {
  uint16_t sjis[94 * 94];
  uint16_t jis[94 * 94];     // the same without the IBM form (ISO-2022-JP keeps NEC-selected)
  uint8_t common[94 * 94];
  EucPairs() {
    for (int l = 0; l < 94; ++l)
      for (int t = 0; t < 94; ++t) {
        uint16_t sj = JisToShiftJis((uint16_t)((l + 0x21) << 8 | (t + 0x21)));
        common[l * 94 + t] = sj >= 0x8100 && sj <= 0x97FF;
        jis[l * 94 + t] = sj;
        if ((sj >= 0xED00 && sj <= 0xEEFF) || (sj >> 8) == 0x87) sj = NecSelectedToIbm(sj);
        sjis[l * 94 + t] = sj;
      }
  }
};
const EucPairs kEucPairs;

inline void PutQuestion(unsigned char*& o) { *o++ = '?'; }

template <bool kOut>
int EucRun(JapaneseCodec* r, const unsigned char* p, int n, unsigned char* out) {
  DecodeStats* s = &r->stats;
  const bool owner = r->owner != nullptr;
  unsigned char* o = out;
  int state = r->state;
  int i = 0;
  while (i < n) {
    unsigned c = p[i];
    switch (state) {
      case ST_LEAD: {
        unsigned lead = r->seq[0];
        state = ST_NORMAL;
        if (c < 0x80) {
          // The lead byte is broken off; the byte after it is read on its own.
          StatsError(s);
          if (kOut) PutQuestion(o);
          continue;
        }
        ++i;
        ++s->column;
        if (c < 0xA1 || c == 0xFF) StatsError(s);
        else ++s->score;
        uint16_t sj = JisToShiftJis((uint16_t)(((lead & 0x7F) << 8) | (c & 0x7F)));
        if (c >= 0xA1 && c != 0xFF && sj >= 0x8100 && sj <= 0x97FF) ++s->commonScore;
        if (kOut) {
          if ((sj >= 0xED00 && sj <= 0xEEFF) || (sj >> 8) == 0x87) sj = NecSelectedToIbm(sj);
          *o++ = (unsigned char)(sj >> 8);
          *o++ = (unsigned char)sj;
        }
        continue;
      }
      case ST_SS2:
        state = ST_NORMAL;
        if (c >= 0xA1 && c <= 0xDF) {
          ++s->score;
          if (kOut) *o++ = (unsigned char)c;
          ++i; ++s->column;
        } else {
          StatsError(s);
          if (kOut) PutQuestion(o);
          if (c >= 0x80) { ++i; ++s->column; }
        }
        continue;
      case ST_SS3A:
        if (c < 0x80) {
          state = ST_NORMAL;
          StatsError(s);
          if (kOut) PutQuestion(o);
          continue;
        }
        r->seq[0] = (unsigned char)c;
        state = ST_SS3B;
        ++i; ++s->column;
        continue;
      case ST_SS3B: {
        state = ST_NORMAL;
        unsigned b1 = r->seq[0];
        if (c < 0x80) {
          StatsError(s);
          if (kOut) PutQuestion(o);
          continue;
        }
        ++i; ++s->column;
        if (b1 < 0xA1 || b1 == 0xFF || c < 0xA1 || c == 0xFF) {
          StatsError(s);
          if (kOut) PutQuestion(o);
          continue;
        }
        ++s->score;
        if (kOut) {
          WCHAR u = 0;
          if (!JisX0212ToWide((unsigned char)(b1 & 0x7F), (unsigned char)(c & 0x7F), &u)) {
            StatsError(s);
            PutQuestion(o);
          } else if (owner) {
            EncodeEscapeChar(u, o);
            o += 4;
          } else {
            PutQuestion(o);
          }
        }
        continue;
      }
      case ST_ESC:
        state = ST_NORMAL;
        if (c == '$' || c == '(') {
          if (kOut) *o++ = (unsigned char)c;
          state = c == '$' ? ST_ESC_DOLLAR : ST_ESC_PAREN;
          ++i; ++s->column;
          continue;
        }
        break;
      case ST_ESC_DOLLAR:
        state = ST_NORMAL;
        if (c == 'B' || c == '@') StatsError(s);
        break;
      case ST_ESC_PAREN:
        state = ST_NORMAL;
        if (c == 'I' || c == 'B' || c == 'J') StatsError(s);
        break;
      default:
        break;
    }
    // Normal state. Runs of JIS X 0208 pairs and ASCII, the bulk of a file, are
    // converted here with the counts in locals.
    {
      int start = i, lineStart = i;
      uint32_t score = 0, common = 0, lines = s->lines, bareLf = 0;
      int pendingCr = r->pendingCr;
      // While only analysing, the errors of a file in another encoding stay here too: a
      // byte that starts nothing, a lead byte before a byte below 0x80 (which is read
      // again) and a lead byte with a trail below 0xA1 or of 0xFF. Each counts where the
      // byte loop counts it, after the column of the bytes it took; SS2 and SS3 are left
      // to the byte loop.
      auto error = [&]() {
        if (s->errors++ == 0) {
          s->firstErrorLine = lines;
          s->firstErrorColumn = lineStart == start ? s->column + (uint32_t)(i - start) : (uint32_t)(i - lineStart);
        }
        pendingCr = 0;
      };
      while (i + 1 < n) {
        unsigned l = p[i];
        if (!kOut && l >= 0x80 && l != 0x8E && l != 0x8F) {
          unsigned t = p[i + 1];
          if (l <= 0xA0 || l == 0xFF) {
            ++i;
            error();
            continue;
          }
          if (t < 0x80) {
            ++i;
            error();
            continue;
          }
          if (t <= 0xA0 || t == 0xFF) {
            i += 2;
            error();
            continue;
          }
        }
        if (l >= 0xA1 && l <= 0xFE) {
          unsigned t = p[i + 1];
          if (t < 0xA1 || t == 0xFF) break;
          unsigned k = (l - 0xA1) * 94 + (t - 0xA1);
          uint16_t sj = kEucPairs.sjis[k];
          common += kEucPairs.common[k];
          ++score;
          pendingCr = 0;
          if (kOut) { o[0] = (unsigned char)(sj >> 8); o[1] = (unsigned char)sj; o += 2; }
          i += 2;
          continue;
        }
        if (l >= 0x80) break;
        if (l < 0x20) {
          if (l != '\r' && l != '\n') break;
          // Line ends: column restarts after them.
          if (l == '\r') { ++lines; pendingCr = 1; }
          else { if (pendingCr) pendingCr = 0; else { ++lines; ++bareLf; } }
          if (kOut) *o++ = (unsigned char)l;
          ++i;
          lineStart = i;
          continue;
        }
        pendingCr = 0;
        if (kOut) *o++ = (unsigned char)l;
        ++i;
      }
      if (i != start) {
        s->score += score;
        s->commonScore += common;
        s->lines = lines;
        s->lineEndCount += bareLf;
        s->column = lineStart == start ? s->column + (uint32_t)(i - start) : (uint32_t)(i - lineStart);
        r->pendingCr = pendingCr;
        if (i >= n) break;
        c = p[i];
      }
    }
    ++i;
    if (c >= 0x20 && c < 0x80) {
      r->pendingCr = 0;
      ++s->column;
      if (kOut) *o++ = (unsigned char)c;
      continue;
    }
    if (c < 0x20) {
      if (c == '\r' || c == '\n') {
        int pendingCr = r->pendingCr;
        if (c == '\n' && !pendingCr) ++s->lineEndCount;
        CountLineByte(s, &r->pendingCr, c);
        if (kOut) *o++ = (unsigned char)c;
        continue;
      }
      r->pendingCr = 0;
      if (c == 0) StatsNul(s);
      if (c == 0x1A && owner) {
        s->column += 4;
        if (kOut) { EncodeEscapeChar(0x1A, o); o += 4; }
        continue;
      }
      if (c == 0x1B) state = ST_ESC;
      ++s->column;
      if (kOut) *o++ = (unsigned char)c;
      continue;
    }
    r->pendingCr = 0;
    ++s->column;
    if (c == 0x8E) { state = ST_SS2; continue; }
    if (c == 0x8F) { state = ST_SS3A; continue; }
    if (c >= 0xA1 && c <= 0xFE) { r->seq[0] = (unsigned char)c; state = ST_LEAD; continue; }
    StatsError(s);
    if (kOut) *o++ = (unsigned char)c;
  }
  r->state = state;
  return (int)(o - out);
}

// --- ISO-2022-JP -----------------------------------------------------------------

inline bool IsJisByte(unsigned b) { return b >= 0x21 && b <= 0x7E; }

// Decodes characters starting before stopAt; returns the position reached. Sets
// *needMore when a sequence starting there is cut by the end of the data.
template <bool kOut>
int JisRun(JisCodecRecord* r, const unsigned char* p, int n, int stopAt, unsigned char*& o, bool* needMore) {
  DecodeStats* s = &r->stats;
  const bool owner = r->owner != nullptr;
  const bool strict = r->strict != 0;
  int i = 0;
  *needMore = false;
  while (i < stopAt && i < n) {
    unsigned c = p[i];
    if (r->mode == 0 && ((c >= 0x20 && c < 0x7F) || c >= 0x80)) {
      // ASCII runs and their line ends, with the counts in locals; the 8-bit bytes of a
      // file in another encoding (which the analyser reads through) go the same way.
      uint32_t lines = s->lines, column = s->column;
      int pendingCr = r->pendingCr;
      const int end = stopAt < n ? stopAt : n;
      while (i < end) {
        if (end - i >= 16) {
          // Sixteen such bytes at once, when none of them is a control byte or DEL.
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
          const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)),
                                                  _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
          const unsigned high = (unsigned)_mm_movemask_epi8(v);
          if (((unsigned)_mm_movemask_epi8(printable) | high) == 0xFFFF) {
            if (strict && high) {
              if (s->errors == 0) {
                s->firstErrorLine = lines;
                s->firstErrorColumn = column + (uint32_t)__builtin_ctz(high);
              }
              s->errors += (uint32_t)__builtin_popcount(high);
            }
            if (kOut) {
              _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
              o += 16;
            }
            column += 16;
            pendingCr = 0;
            i += 16;
            continue;
          }
        }
        c = p[i];
        if (c >= 0x20 && c < 0x7F) {
          if (kOut) *o++ = (unsigned char)c;
          ++column;
          pendingCr = 0;
        } else if (c >= 0x80) {
          if (strict && s->errors++ == 0) {
            s->firstErrorLine = lines;
            s->firstErrorColumn = column;
          }
          if (kOut) *o++ = (unsigned char)c;
          ++column;
          pendingCr = 0;
        } else if (c == '\r') {
          if (kOut) *o++ = '\r';
          ++lines;
          column = 0;
          pendingCr = 1;
        } else if (c == '\n') {
          if (kOut) *o++ = '\n';
          lines += !pendingCr;
          column = 0;
          pendingCr = 0;
        } else {
          break;
        }
        ++i;
      }
      s->lines = lines;
      s->column = column;
      r->pendingCr = pendingCr;
      continue;
    }
    if (c == 0x1B) {
      if (i + 1 >= n) { *needMore = true; break; }
      unsigned c1 = p[i + 1];
      if (c1 == '$' || c1 == '(') {
        if (i + 2 >= n) { *needMore = true; break; }
        unsigned c2 = p[i + 2];
        if (c1 == '$') {
          if (c2 == 'B' || c2 == '@') { r->mode = 2; i += 3; s->column += 3; continue; }
          if (c2 == '(') {
            if (i + 3 >= n) { *needMore = true; break; }
            if (p[i + 3] == 'D') { r->mode = 3; i += 4; s->column += 4; continue; }
          } else if (c2 == 'E' || c2 == 'F' || c2 == 'G' || c2 == 'O' || c2 == 'P' || c2 == 'Q') {
            if (kOut) { o[0] = 0x1B; o[1] = '$'; o[2] = (unsigned char)c2; o += 3; }
            i += 3; s->column += 3;
            continue;
          }
        } else {
          if (c2 == 'B' || c2 == 'J' || c2 == 'H') { r->mode = 0; i += 3; s->column += 3; continue; }
          if (c2 == 'I') { r->mode = 1; i += 3; s->column += 3; continue; }
        }
        // An unknown sequence stays in the text; its third byte is read on its own.
        StatsError(s);
        if (kOut) { o[0] = 0x1B; o[1] = (unsigned char)c1; o += 2; }
        i += 2; s->column += 2;
        r->pendingCr = 0;
        continue;
      }
      StatsError(s);
      if (kOut) *o++ = 0x1B;
      ++i; ++s->column;
      r->pendingCr = 0;
      continue;
    }
    if (c == 0x0E) { r->mode = 1; ++i; continue; }
    if (c == 0x0F) { r->mode = 0; ++i; continue; }
    // An 8-bit byte is counted once it is taken (a byte pushed back is seen again).
    const bool high = c >= 0x80 && strict;
    if (c == '\r' || c == '\n') {
      // Line ends end a line in every mode: a file that forgot to switch back to
      // ASCII before its line end keeps its lines.
      CountLineByte(s, &r->pendingCr, c);
      if (kOut) *o++ = (unsigned char)c;
      ++i;
      continue;
    }
    r->pendingCr = 0;
    if (c == 0) {
      StatsNul(s);
      if (kOut) *o++ = 0;
      ++i; ++s->column;
      continue;
    }
    switch (r->mode) {
      case 1: {
        if (high) StatsError(s);
        unsigned k = c | 0x80;
        if (k < 0xA1 || k > 0xDF) { if (strict) StatsError(s); }
        else ++s->score;
        if (kOut) *o++ = (unsigned char)k;
        ++i; ++s->column;
        continue;
      }
      case 2:
      case 3: {
        if (r->mode == 2) {
          // Runs of JIS X 0208 pairs: every pair of 0x21-0x7E bytes is valid.
          int start = i;
          while (i + 1 < n && i < stopAt) {
            unsigned a = p[i], b = p[i + 1];
            if (a - 0x21 > 0x5D || b - 0x21 > 0x5D) break;
            if (kOut) {
              uint16_t sj = kEucPairs.jis[(a - 0x21) * 94 + (b - 0x21)];
              o[0] = (unsigned char)(sj >> 8);
              o[1] = (unsigned char)sj;
              o += 2;
            }
            i += 2;
          }
          if (i != start) {
            s->score += (uint32_t)(i - start) / 2;
            s->column += (uint32_t)(i - start);
            continue;
          }
        }
        if (i + 1 >= n) { *needMore = true; return i; }
        if (high) StatsError(s);
        unsigned c2 = p[i + 1];
        if (c2 < 0x21) {
          // A lone byte before a control character: broken off.
          if (strict) StatsError(s);
          if (kOut) *o++ = '?';
          ++i; ++s->column;
          continue;
        }
        if (r->mode == 2) {
          unsigned char in[2] = {(unsigned char)c, (unsigned char)c2}, sj[2];
          JisBytesToShiftJis(in, sj);
          bool bad = sj[0] < 0x81 || sj[0] == 0xA0 || sj[0] > 0xFC || !SjisTrailOk(sj[1]);
          if (bad) { if (strict) StatsError(s); }
          else ++s->score;
          if (kOut) { o[0] = sj[0]; o[1] = sj[1]; o += 2; }
        } else {
          WCHAR u = 0;
          bool ok = IsJisByte(c) && IsJisByte(c2) && JisX0212ToWide((unsigned char)c, (unsigned char)c2, &u);
          if (!ok && strict) StatsError(s);
          if (kOut) {
            if (ok && owner) { EncodeEscapeChar(u, o); o += 4; }
            else *o++ = '?';
          }
        }
        i += 2; s->column += 2;
        continue;
      }
      default:
        if (high) StatsError(s);
        if (c == 0x1A && owner) {
          if (kOut) { EncodeEscapeChar(0x1A, o); o += 4; }
          s->column += 4;
        } else {
          if (kOut) *o++ = (unsigned char)c;
          ++s->column;
        }
        ++i;
        continue;
    }
  }
  return i;
}

template <bool kOut>
int JisDecode(JisCodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  unsigned char* o = out;
  int from = 0;
  bool needMore = false;
  if (r->pendingCount > 0) {
    unsigned char tmp[12];
    int held = r->pendingCount;
    int take = length < 8 ? length : 8;
    memcpy(tmp, r->pending, held);
    memcpy(tmp + held, block, take);
    r->pendingCount = 0;
    int done = JisRun<kOut>(r, tmp, held + take, held, o, &needMore);
    if (needMore && take == length) {
      // Still cut: everything from there waits for the next block.
      r->pendingCount = held + take - done;
      memcpy(r->pending, tmp + done, r->pendingCount);
      return (int)(o - out);
    }
    from = done - held;
  }
  int done = JisRun<kOut>(r, block + from, length - from, length - from, o, &needMore);
  if (needMore) {
    r->pendingCount = length - from - done;
    memcpy(r->pending, block + from + done, r->pendingCount);
  }
  return (int)(o - out);
}

// Reads the next whole internal-text character for the encoders; a cut character
// is held (up to 3 bytes). Returns its byte count, 0 when it must wait.
int NextChar(const unsigned char* p, int n, int final) {
  unsigned b = p[0];
  if (b == 0x1A) {
    if (n >= 4) return IsEscapeSequence(p) ? 4 : 1;
    if (final) return 1;
    for (int k = 1; k < n; ++k)
      if (!(p[k] & 0x80)) return 1;
    return 0;
  }
  if (IsSjisLead(b)) {
    if (n >= 2) return 2;
    return final ? 1 : 0;
  }
  return 1;
}

// Runs encode(ch, bytes) over the held bytes joined with text, then text; cut
// characters at the end are held again.
template <typename Encode>
void ForEachChar(unsigned char* hold, int* held, const unsigned char* text, int length, int final, Encode encode) {
  int from = 0;
  if (*held) {
    unsigned char tmp[8];
    int h = *held;
    int take = length < 4 ? length : 4;
    memcpy(tmp, hold, h);
    memcpy(tmp + h, text, take);
    *held = 0;
    int i = 0;
    while (i < h) {
      int k = NextChar(tmp + i, h + take - i, final && take == length);
      if (k == 0) {
        *held = h + take - i;
        memcpy(hold, tmp + i, *held);
        return;
      }
      encode(tmp + i, k);
      i += k;
    }
    from = i - h;
  }
  int i = from;
  while (i < length) {
    int k = NextChar(text + i, length - i, final);
    if (k == 0) {
      *held = length - i;
      memcpy(hold, text + i, *held);
      return;
    }
    encode(text + i, k);
    i += k;
  }
}

}  // namespace

// --- public --------------------------------------------------------------------

uint16_t JisToShiftJis(uint16_t jis) {
  unsigned hi = jis >> 8, lo = jis & 0xFF;
  unsigned s1 = ((hi + 1) >> 1) + (hi <= 0x5E ? 0x70 : 0xB0);
  unsigned s2;
  if (hi & 1) s2 = lo + (lo >= 0x60 ? 0x20 : 0x1F);
  else s2 = lo + 0x7E;
  return (uint16_t)(((s1 & 0xFF) << 8) | (s2 & 0xFF));
}

uint16_t ShiftJisToJis(uint16_t sjis) {
  unsigned s1 = sjis >> 8, s2 = sjis & 0xFF;
  unsigned hi = ((s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) << 1) & 0xFF;
  unsigned lo;
  if (s2 < 0x9F) {
    hi = (hi - 1) & 0xFF;
    lo = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  } else {
    lo = s2 - 0x7E;
  }
  return (uint16_t)((hi << 8) | (lo & 0xFF));
}

void JisBytesToShiftJis(const unsigned char* in, unsigned char* out) {
  uint16_t s = JisToShiftJis((uint16_t)(in[0] << 8 | in[1]));
  out[0] = (unsigned char)(s >> 8);
  out[1] = (unsigned char)s;
}

void ShiftJisToJisBytes(const unsigned char* in, unsigned char* out) {
  uint16_t j = ShiftJisToJis((uint16_t)(in[0] << 8 | in[1]));
  out[0] = (unsigned char)(j >> 8);
  out[1] = (unsigned char)j;
}

uint16_t IbmToNecSelected(uint16_t sjis) {
  for (const DupRange& d : kIbmToNec)
    if (sjis >= d.from && sjis <= d.to) return (uint16_t)(d.target + (sjis - d.from));
  return sjis;
}

uint16_t NecSelectedToIbm(uint16_t sjis) {
  if (sjis == 0x879A) return 0xFA5B;
  if (sjis < 0xED40 || sjis > 0xEEFC) return sjis;
  for (const DupRange& d : kIbmToNec) {
    if (d.target < 0xED40) continue;
    unsigned span = d.to - d.from;
    if (sjis >= d.target && sjis <= d.target + span) return (uint16_t)(d.from + (sjis - d.target));
  }
  return sjis;
}

int JisX0212ToWide(unsigned char b1, unsigned char b2, WCHAR* unit) {
  char seq[6] = {0x1B, '$', '(', 'D', (char)(b1 & 0x7F), (char)(b2 & 0x7F)};
  WCHAR u[4];
  int got = MultiByteToWideChar(50222, 0, seq, 6, u, 4);
  if (got != 1) return 0;
  *unit = u[0];
  return 1;
}

int WideToJisX0212(WCHAR unit, unsigned char* out2) {
  char b[2];
  BOOL usedDefault = FALSE;
  int got = WideCharToMultiByte(20932, 0, &unit, 1, b, 2, nullptr, &usedDefault);
  if (got != 2 || usedDefault) return 0;
  out2[0] = (unsigned char)(b[0] & 0x7F);
  out2[1] = (unsigned char)(b[1] & 0x7F);
  return 1;
}

int IsIbmExtensionChar(WCHAR unit) {
  const uint16_t* t = CodecUnitTable(932);
  uint32_t e;
  if (t) {
    e = UnitEntry(t, unit);
  } else {
    unsigned char b[2];
    int unmappable = 0;
    int got = WideCharToCodePageChecked(932, unit, b, &unmappable, 1);
    e = (unmappable || got != 2) ? 0 : (b[0] | b[1] << 8 | 2u << 16);
  }
  if ((e >> 16) != 2) return 0;
  unsigned s = ((e & 0xFF) << 8) | ((e >> 8) & 0xFF);
  unsigned lo = s & 0xFF;
  if (lo < 0x40 || lo == 0x7F || lo > 0xFC) return 0;
  return (s >= 0xFA40 && s <= 0xFBFC) || (s >= 0xFC40 && s <= 0xFC4B);
}

void InitShiftJisCodec(JapaneseCodec* r, int strict, void* owner) {
  memset(r, 0, sizeof(*r));
  ResetDecodeStats(&r->stats);
  r->strict = strict;
  r->owner = owner;
}

int ShiftJisCodec(JapaneseCodec* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (r->strict) SjisStats<false>(r, block, length, nullptr, nullptr);
    return 0;
  }
  unsigned char* o = out;
  int copied = 0;
  if (r->strict) SjisStats<true>(r, block, length, &o, &copied);
  o += CopyWithSubEscapes(block + copied, length - copied, o, r->owner != nullptr);
  return (int)(o - out);
}

int EucJpCodec(JapaneseCodec* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (r->strict && r->stats.errors) return 0;
    return EucRun<false>(r, block, length, nullptr);
  }
  return EucRun<true>(r, block, length, out);
}

int FlushEucJp(JapaneseCodec* r, int final, unsigned char* out) {
  (void)final;
  int n = 0;
  switch (r->state) {
    case ST_LEAD:
    case ST_SS3A:
      StatsError(&r->stats);
      out[n++] = r->seq[0];
      break;
    case ST_SS2:
    case ST_SS3B:
      StatsError(&r->stats);
      out[n++] = '?';
      break;
    default:
      break;
  }
  r->state = ST_NORMAL;
  return n;
}

int EncodeEucJp(JapaneseCodec* r, const unsigned char* text, int length, unsigned char* out, int* lost) {
  unsigned char* o = out;
  int lostHere = 0;
  ForEachChar(r->hold, &r->held, text, length < 0 ? 0 : length, 0, [&](const unsigned char* c, int k) {
    if (k == 2) {
      uint16_t j = ShiftJisToJis(IbmToNecSelected((uint16_t)(c[0] << 8 | c[1])));
      if (IsJisByte(j >> 8) && IsJisByte(j & 0xFF)) {
        o[0] = (unsigned char)((j >> 8) | 0x80);
        o[1] = (unsigned char)((j & 0xFF) | 0x80);
        o += 2;
      } else {
        // User-defined rows and broken pairs have no EUC-JP form.
        *o++ = '?';
        lostHere = 1;
      }
      return;
    }
    if (k == 4) {
      WCHAR u = DecodeEscapeChar(c);
      unsigned char j[2];
      if (u < 0x80) *o++ = (unsigned char)u;
      else if (WideToJisX0212(u, j)) { o[0] = 0x8F; o[1] = j[0] | 0x80; o[2] = j[1] | 0x80; o += 3; }
      else { *o++ = '?'; lostHere = 1; }
      return;
    }
    if (c[0] >= 0x80) { o[0] = 0x8E; o[1] = c[0]; o += 2; }
    else *o++ = c[0];
  });
  if (lostHere) { r->lost = 1; if (lost) *lost = 1; }
  return (int)(o - out);
}

int FlushEucJpEncoder(JapaneseCodec* r, unsigned char* out, int* lost) {
  int held = r->held;
  r->held = 0;
  unsigned char* o = out;
  for (int i = 0; i < held; ++i) {
    if (r->hold[i] >= 0x80) { o[0] = 0x8E; o[1] = r->hold[i]; o += 2; }
    else *o++ = r->hold[i];
  }
  (void)lost;
  return (int)(o - out);
}

void InitIso2022JpCodec(JisCodecRecord* r, int strict, void* owner) {
  memset(r, 0, sizeof(*r));
  ResetDecodeStats(&r->stats);
  r->strict = strict;
  r->owner = owner;
}

int Iso2022JpCodec(JisCodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (r->strict && r->stats.errors) return 0;
    return JisDecode<false>(r, block, length, nullptr);
  }
  return JisDecode<true>(r, block, length, out);
}

int FlushIso2022Jp(JisCodecRecord* r, int final, unsigned char* out) {
  int n = 0;
  if (final) {
    if (r->pendingCount) {
      // A character cut at the very end of the text.
      for (int i = 0; i < r->pendingCount; ++i) {
        if (r->pending[i] >= 0x80) { out[n++] = '?'; r->lost = 1; }
        else out[n++] = r->pending[i];
      }
      r->pendingCount = 0;
    }
    if (r->mode != 0) {
      out[n++] = 0x1B; out[n++] = '('; out[n++] = 'B';
      r->mode = 0;
    }
    return n;
  }
  if (r->pendingCount && r->pending[0] != 0x1B) {
    for (int i = 0; i < r->pendingCount; ++i) {
      unsigned char b = r->pending[i];
      if (b == 0x1A && r->owner) { EncodeEscapeChar(0x1A, out + n); n += 4; }
      else out[n++] = b;
    }
  }
  r->pendingCount = 0;
  return n;
}

int EncodeIso2022Jp(JisCodecRecord* r, const unsigned char* text, int length, unsigned char* out, int* lost) {
  unsigned char* o = out;
  int lostHere = 0;
  auto setMode = [&](int mode) {
    if (r->mode == mode) return;
    r->mode = mode;
    o[0] = 0x1B;
    if (mode == 0) { o[1] = '('; o[2] = 'B'; o += 3; }
    else if (mode == 1) { o[1] = '('; o[2] = 'I'; o += 3; }
    else if (mode == 2) { o[1] = '$'; o[2] = 'B'; o += 3; }
    else { o[1] = '$'; o[2] = '('; o[3] = 'D'; o += 4; }
  };
  int held = r->pendingCount;
  ForEachChar(r->pending, &held, text, length < 0 ? 0 : length, 0, [&](const unsigned char* c, int k) {
    if (k == 2) {
      uint16_t j = ShiftJisToJis(IbmToNecSelected((uint16_t)(c[0] << 8 | c[1])));
      if (IsJisByte(j >> 8) && IsJisByte(j & 0xFF)) {
        setMode(2);
        o[0] = (unsigned char)(j >> 8);
        o[1] = (unsigned char)j;
        o += 2;
      } else {
        setMode(0);
        *o++ = '?';
        lostHere = 1;
      }
      return;
    }
    if (k == 4) {
      WCHAR u = DecodeEscapeChar(c);
      unsigned char j[2];
      if (u >= 0x80 && WideToJisX0212(u, j)) {
        setMode(3);
        o[0] = j[0]; o[1] = j[1]; o += 2;
      } else {
        setMode(0);
        if (u < 0x80) *o++ = (unsigned char)u;
        else { *o++ = '?'; lostHere = 1; }
      }
      return;
    }
    unsigned b = c[0];
    if (b >= 0xA0 && b <= 0xDF) {
      setMode(1);
      *o++ = (unsigned char)(b & 0x7F);
      return;
    }
    setMode(0);
    *o++ = (unsigned char)b;
  });
  r->pendingCount = held;
  if (lostHere) { r->lost = 1; if (lost) *lost = 1; }
  return (int)(o - out);
}

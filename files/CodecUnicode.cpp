#include "files/CodecUnicode.h"
#include <string.h>

namespace {

void InitBase(UnicodeCodecBase* b, int strict, UINT codePage, int escapes, void* owner, int readerEscapes) {
  memset(b, 0, sizeof(*b));
  ResetDecodeStats(&b->stats);
  b->strict = strict;
  b->escapes = escapes;
  b->codePage = codePage;
  b->table = CodecUnitTable(codePage);
  b->owner = owner;
  b->atStart = 1;
  InternalReaderInit(&b->reader, codePage, readerEscapes);
}

// One decoded unit: line and NUL statistics (when counting) and its internal text.
// Returns the escaped flag of the conversion.
template <bool kOut>
inline int EmitUnit(UnicodeCodecBase* b, WCHAR u, unsigned char*& o, bool counting) {
  DecodeStats* s = &b->stats;
  int escaped = 0;
  if (u < 0x20) {
    if (counting) {
      if (u == '\r' || u == '\n') CountLineByte(s, &b->pendingCr, u);
      else {
        b->pendingCr = 0;
        if (u == 0) StatsNul(s);
      }
    }
    if (u == 0x1A && b->owner) {
      if (kOut) { EncodeEscapeChar(0x1A, o); o += 4; }
      if (counting) s->column += 4;
      return 0;
    }
    if (kOut) *o++ = (unsigned char)u;
    if (counting && u != '\r' && u != '\n') ++s->column;
    return 0;
  }
  if (counting) b->pendingCr = 0;
  if (u < 0x80) {
    if (kOut) *o++ = (unsigned char)u;
    if (counting) ++s->column;
    return 0;
  }
  unsigned char tmp[4];
  unsigned char* dst = kOut ? o : tmp;
  int n = PutUnitInternal(b->table, b->codePage, b->escapes || !kOut, u, dst, &escaped);
  if (kOut) o += n;
  if (counting) s->column += n;
  return escaped;
}

inline uint32_t CodeUnitMapping(const UnicodeCodecBase* b, WCHAR u) {
  return b->table ? UnitEntry(b->table, u) : 0;
}

// --- UTF-16 ------------------------------------------------------------------------

template <bool kBigEndian>
inline WCHAR UnitAt(const unsigned char* p) {
  return kBigEndian ? (WCHAR)(p[0] << 8 | p[1]) : (WCHAR)(p[1] << 8 | p[0]);
}

// Writes a unit-table entry (not 0) with one 16-bit store. A one-byte entry also
// writes a 0 after its byte, which the next character covers: every decoder's output
// bound leaves room for it.
inline unsigned char* PutEntry(unsigned char* o, uint32_t e) {
  uint16_t w = (uint16_t)e;
  memcpy(o, &w, 2);
  return o + ((e + 0x1FF00) >> 16);   // 1 for 0x01-0xFF, 2 for 0x100-0xFFFF
}

// One unit of a run: its entry, or its escape char when the code page cannot hold it.
inline unsigned char* PutRunUnit(const uint16_t* table, WCHAR u, unsigned char* o) {
  uint32_t e = table[u];
  if (e) return PutEntry(o, e);
  EncodeEscapeChar(u, o);
  return o + 4;
}

// Set bits of a byte.
struct BitCounts8 {
  uint8_t n[256];
  BitCounts8() {
    for (int b = 0; b < 256; ++b) n[b] = (uint8_t)CountBits64((uint64_t)b);
  }
};
const BitCounts8 kBitCounts8;
inline unsigned CountLow8(unsigned x) { return kBitCounts8.n[x & 0xFF]; }

// Line state of a UTF-16 run.
struct Utf16Counts {
  uint32_t plain;      // units 0x20-0xFF
  uint32_t lines, column;
  int pendingCr;
};

// Converts units from p + i up to a NUL, a 0x1A or a CR LF read as one unit (0x0A0D),
// which the unit loop of the caller handles; returns the position reached. Other
// control units convert through the table like any unit.
template <bool kBigEndian>
int Utf16Units(const uint16_t* table, const unsigned char* p, int i, int n, unsigned char*& out, Utf16Counts* c) {
  unsigned char* o = out;
  uint32_t plain = 0, lines = c->lines;
  int pendingCr = c->pendingCr;
  // Eight units a step while none needs the unit loop below: the plain units and the
  // line ends are counted from compares, and the column follows from where the output
  // stood after the last line end (lineOut; null while no line ended).
  unsigned char* lineOut = nullptr;
  unsigned char* const runOut = o;
  const __m128i zero = _mm_setzero_si128();
  __m128i plainAcc = zero;
  while (i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (kBigEndian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, _mm_set1_epi16(0x1A)));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x0A0D)));
    if (_mm_movemask_epi8(stop)) break;
    // Plain units 0x20-0xFF: u - 0x20 below 0xE0 unsigned, that is (u - 0x20) ^ 0x8000
    // below 0x80E0 signed. Each one's mask is -1; pairs multiplied by -1 and summed count them.
    __m128i plain16 = _mm_cmplt_epi16(_mm_add_epi16(v, _mm_set1_epi16(0x7FE0)), _mm_set1_epi16((short)0x80E0));
    plainAcc = _mm_add_epi32(plainAcc, _mm_madd_epi16(plain16, _mm_set1_epi16(-1)));
    // Bits 0-7: the CR units, bits 8-15: the LF units.
    unsigned ends = (unsigned)_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'))));
    unsigned cr = ends & 0xFF, lf = ends >> 8;
    lines += CountLow8(cr) + CountLow8(lf & ~(cr << 1 | (unsigned)pendingCr));
    pendingCr = (int)(cr >> 7);
    // Branch-free, as line ends come every few chunks at no foreseeable place: after
    // each line-end unit the output position is taken by a conditional move.
    const unsigned char* q = p + i;
    const unsigned lineEnds = cr | lf;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      o = PutRunUnit(table, UnitAt<kBigEndian>(q + 2 * k), o);
      lineOut = (lineEnds >> k) & 1 ? o : lineOut;
    }
    i += 16;
  }
  plainAcc = _mm_add_epi32(plainAcc, _mm_shuffle_epi32(plainAcc, 0x4E));
  plainAcc = _mm_add_epi32(plainAcc, _mm_shuffle_epi32(plainAcc, 0xB1));
  plain += (uint32_t)_mm_cvtsi128_si32(plainAcc);
  uint32_t column = lineOut ? (uint32_t)(o - lineOut) : c->column + (uint32_t)(o - runOut);
  // Unit by unit for the rest of the block, branch-free on the one-or-two-byte choice.
  while (i + 1 < n) {
    WCHAR u = UnitAt<kBigEndian>(p + i);
    if (u < 0x20) {
      if (u == '\r') { ++lines; column = 0; pendingCr = 1; *o++ = '\r'; i += 2; continue; }
      if (u == '\n') { lines += !pendingCr; pendingCr = 0; column = 0; *o++ = '\n'; i += 2; continue; }
      if (u == 0 || u == 0x1A) break;
    }
    if (u == 0x0A0D) break;
    pendingCr = 0;
    unsigned char* before = o;
    o = PutRunUnit(table, u, o);
    column += (uint32_t)(o - before);
    plain += (unsigned)(u - 0x20) < 0xE0;
    i += 2;
  }
  c->plain = plain;
  c->lines = lines;
  c->column = column;
  c->pendingCr = pendingCr;
  out = o;
  return i;
}

template <bool kOut>
int Utf16Run(Utf16CodecRecord* r, const unsigned char* p, int n, unsigned char* out) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  const bool counting = b->strict && b->escapes;
  unsigned char* o = out;
  int i = 0;
  unsigned char first = 0;
  while (i < n) {
    if (kOut && !r->haveOdd && !b->atStart && b->escapes && b->table) {
      // The bulk of a file, with the counts in locals.
      Utf16Counts c = {0, s->lines, s->column, b->pendingCr};
      int start = i;
      i = r->bigEndian ? Utf16Units<true>(b->table, p, i, n, o, &c) : Utf16Units<false>(b->table, p, i, n, o, &c);
      if (i != start) {
        if (counting) {
          s->score += c.plain;
          r->plainUnits += c.plain;
          s->lines = c.lines;
          s->column = c.column;
          b->pendingCr = c.pendingCr;
        }
        continue;
      }
    }
    if (!r->haveOdd) {
      if (i + 1 >= n) { r->odd = p[i]; r->haveOdd = 1; ++i; break; }
      first = p[i];
      ++i;
    } else {
      first = r->odd;
      r->haveOdd = 0;
    }
    unsigned char second = p[i++];
    WCHAR u = r->bigEndian ? (WCHAR)(first << 8 | second) : (WCHAR)(second << 8 | first);
    if (b->atStart) {
      b->atStart = 0;
      if (u == 0xFEFF) { b->bomSeen = 1; continue; }
    }
    if (counting) {
      if (u == 0x0A0D) {
        StatsError(s);
        if (!kOut) return 0;
      } else if (u >= 0x20 && u <= 0xFF) {
        ++s->score;
        ++r->plainUnits;
      }
    }
    if (!b->escapes && kOut) {
      int esc;
      if (u == 0x1A && b->owner) { EncodeEscapeChar(0x1A, o); o += 4; }
      else o += PutUnitInternal(b->table, b->codePage, 0, u, o, &esc);
      continue;
    }
    EmitUnit<kOut>(b, u, o, counting);
  }
  if (!kOut && r->haveOdd && counting) StatsError(s);
  return (int)(o - out);
}

// --- UTF-32 ------------------------------------------------------------------------

template <bool kOut>
int Utf32Run(Utf32CodecRecord* r, const unsigned char* p, int n, unsigned char* out) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  const bool counting = b->strict != 0;
  unsigned char* o = out;
  int i = 0;
  while (i < n) {
    while (r->have < 4 && i < n) r->part[r->have++] = p[i++];
    if (r->have < 4) break;
    r->have = 0;
    const unsigned char* q = r->part;
    uint32_t v = r->bigEndian ? ((uint32_t)q[0] << 24 | q[1] << 16 | q[2] << 8 | q[3])
                              : ((uint32_t)q[3] << 24 | q[2] << 16 | q[1] << 8 | q[0]);
    if (b->atStart) {
      b->atStart = 0;
      if (v == 0xFEFF) { b->bomSeen = 1; continue; }
    }
    if (counting) {
      if (v >= 0x200000 || v == 0x0A0D) StatsError(s);
      else if (v >= 0x20 && v <= 0xFF) { ++s->score; ++r->plainUnits; }
    }
    if (v <= 0xFFFF) {
      EmitUnit<kOut>(b, (WCHAR)v, o, counting);
    } else if (v <= 0x10FFFF) {
      uint32_t pair = CodePointToSurrogatePair(v);
      if (kOut) {
        EncodeEscapeChar((WCHAR)(pair >> 16), o);
        o += 4;
      }
      if (counting) { b->pendingCr = 0; s->column += 4; }
      EmitUnit<kOut>(b, (WCHAR)pair, o, counting);
    } else {
      if (kOut) *o++ = '?';
      if (counting) { b->pendingCr = 0; ++s->column; }
    }
  }
  if (!kOut && r->have && counting) StatsError(s);
  return (int)(o - out);
}

// --- UTF-8 -------------------------------------------------------------------------

const uint32_t kUtf8Min[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

inline int Utf8SeqLength(unsigned c) {
  if (c >= 0xC0 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF7) return 4;
  if (c >= 0xF8 && c <= 0xFB) return 5;
  if (c >= 0xFC && c <= 0xFD) return 6;
  return 0;
}

// A complete sequence seq[0..len) decoded.
template <bool kOut>
inline void Utf8Complete(Utf8CodecRecord* r, const unsigned char* seq, int len, unsigned char*& o) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  uint32_t v = seq[0] & (0x7F >> len);
  for (int k = 1; k < len; ++k) v = v << 6 | (seq[k] & 0x3F);
  if (v < kUtf8Min[len]) {
    // An overlong form is as invalid as any stray byte: each byte counts.
    b->atStart = 0;
    for (int k = 0; k < len; ++k) {
      StatsError(s);
      if (kOut) *o++ = '?';
      ++s->column;
    }
    b->pendingCr = 0;
    return;
  }
  ++s->score;
  if (b->atStart) {
    b->atStart = 0;
    if (v == 0xFEFF) { b->bomSeen = 1; return; }
  }
  if (v <= 0xFFFF) {
    WCHAR u = (WCHAR)v;
    uint32_t e = CodeUnitMapping(b, u);
    if ((e >> 16) == 2 && (e & 0xFF) >= 0x81 && (e & 0xFF) <= 0x98) ++s->commonScore;
    EmitUnit<kOut>(b, u, o, true);
  } else if (v <= 0x10FFFF) {
    uint32_t pair = CodePointToSurrogatePair(v);
    if (kOut) {
      EncodeEscapeChar((WCHAR)(pair >> 16), o);
      EncodeEscapeChar((WCHAR)pair, o + 4);
      o += 8;
    }
    b->pendingCr = 0;
    s->column += 8;
  } else if (kOut) {
    StatsError(s);
  }
}

// Leads of the common rows, 0x81-0x98: a two-byte result with one raises commonScore.
struct CommonLeads {
  uint8_t b[256];
  CommonLeads() {
    for (int k = 0; k < 256; ++k) b[k] = k >= 0x81 && k <= 0x98;
  }
};
const CommonLeads kCommonLead;

// Counts of a UTF-8 run.
struct Utf8Counts {
  uint32_t score, common;
  uint32_t lines, column;
  int pendingCr;
};

// Converts the characters from p + i on while they are ASCII 0x20-0x7F, CR, LF or
// well-formed 2- and 3-byte sequences, the bulk of a file; returns the position
// reached. Everything else, and the last three bytes of the block (whose sequences
// may go on in the next block), is left to the byte loop.
int Utf8Runs(const uint16_t* table, const unsigned char* p, int i, int n, unsigned char*& out, Utf8Counts* c) {
  unsigned char* o = out;
  uint32_t score = 0, common = 0, lines = c->lines;
  int pendingCr = c->pendingCr;
  // The column follows from where the output stood after the last line end (lineOut;
  // null while no line ended).
  unsigned char* lineOut = nullptr;
  unsigned char* const runOut = o;
  const unsigned char* q = p + i;
  const unsigned char* const end = p + n;
  const unsigned char* const stop4 = n >= 3 ? end - 3 : p;   // below it a 4-byte load stays inside
  while (q < stop4) {
    uint32_t w;
    memcpy(&w, q, 4);
    uint32_t v;
    if ((w & 0xC0C0F0) == 0x8080E0) {
      // Three-byte sequences first: Japanese text is mostly made of them. The two
      // continuation bytes b, c as b + 256c times 0x4001 put 64b + c in bits 8-19.
      v = (w & 0x0F) << 12 | ((((w >> 8) & 0x3F3F) * 0x4001) >> 8 & 0xFFF);
      if (v < 0x800) break;   // overlong: an error for the byte loop
      q += 3;
    } else if ((w & 0xFF) - 0x20 < 0x60) {
      // ASCII: as many plain bytes as the next sixteen hold go with one store (the
      // signed compare finds the bytes below 0x20 and those of 0x80 and above).
      int run = 1;
      if (end - q >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        unsigned stop = (unsigned)_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        run = stop ? __builtin_ctz(stop) : 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
      } else {
        *o = (unsigned char)w;
      }
      o += run;
      q += run;
      pendingCr = 0;
      continue;
    } else if ((w & 0xFF) == '\r') {
      ++lines;
      pendingCr = 1;
      *o++ = '\r';
      lineOut = o;
      ++q;
      continue;
    } else if ((w & 0xFF) == '\n') {
      lines += !pendingCr;
      pendingCr = 0;
      *o++ = '\n';
      lineOut = o;
      ++q;
      continue;
    } else if ((w & 0xC0E0) == 0x80C0 && (w & 0xFF) >= 0xC2) {
      v = (w & 0x1F) << 6 | (w >> 8 & 0x3F);
      q += 2;
    } else {
      break;
    }
    pendingCr = 0;
    ++score;
    uint32_t e = table[v];
    if (e > 0xFF) {
      // Two bytes, nearly always: with a lead of the common rows it raises commonScore.
      common += kCommonLead.b[e & 0xFF];
      memcpy(o, &e, 2);
      o += 2;
    } else if (e) {
      *o++ = (unsigned char)e;
    } else {
      EncodeEscapeChar((WCHAR)v, o);
      o += 4;
    }
  }
  c->score = score;
  c->common = common;
  c->lines = lines;
  c->column = lineOut ? (uint32_t)(o - lineOut) : c->column + (uint32_t)(o - runOut);
  c->pendingCr = pendingCr;
  out = o;
  return (int)(q - p);
}

template <bool kOut>
int Utf8Run(Utf8CodecRecord* r, const unsigned char* p, int n, unsigned char* out) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  unsigned char* o = out;
  int i = 0;
  while (i < n) {
    if (kOut && !r->have && !b->atStart && !r->afterEsc && b->escapes && b->table) {
      Utf8Counts c = {0, 0, s->lines, s->column, b->pendingCr};
      int start = i;
      i = Utf8Runs(b->table, p, i, n, o, &c);
      if (i != start) {
        b->pendingCr = c.pendingCr;
        s->score += c.score;
        s->commonScore += c.common;
        s->column = c.column;
        s->lines = c.lines;
        continue;
      }
    }
    unsigned c = p[i];
    if (r->have) {
      if ((c & 0xC0) == 0x80) {
        r->seq[r->have++] = (unsigned char)c;
        ++i;
        if (r->have == r->need) {
          r->have = 0;
          Utf8Complete<kOut>(r, r->seq, r->need, o);
        }
        continue;
      }
      // Broken sequence: its bytes stay as they were; the byte is read again.
      StatsError(s);
      if (kOut) { memcpy(o, r->seq, r->have); o += r->have; }
      s->column += r->have;
      r->have = 0;
      b->atStart = 0;
      if (!kOut && b->strict) return 0;
      continue;
    }
    if (c < 0x80) {
      b->atStart = 0;
      if (r->afterEsc) {
        r->afterEsc = 0;
        if (c == '$' || c == '(') {
          StatsError(s);
          if (!kOut && b->strict) return 0;
        }
      }
      if (c >= 0x20) {
        // Plain ASCII runs are the common case.
        int j = i;
        while (j < n && p[j] >= 0x20 && p[j] < 0x80) ++j;
        if (kOut) { memcpy(o, p + i, j - i); o += j - i; }
        s->column += j - i;
        b->pendingCr = 0;
        i = j;
        continue;
      }
      if (c == 0x1B) r->afterEsc = 1;
      EmitUnit<kOut>(b, (WCHAR)c, o, true);
      ++i;
      continue;
    }
    r->afterEsc = 0;
    int len = Utf8SeqLength(c);
    if (!len) {
      b->atStart = 0;
      StatsError(s);
      if (!kOut && b->strict) return 0;
      if (kOut) *o++ = '?';
      ++s->column;
      b->pendingCr = 0;
      ++i;
      continue;
    }
    if (len == 3 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      Utf8Complete<kOut>(r, p + i, 3, o);
      i += 3;
      continue;
    }
    if (len == 2 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      Utf8Complete<kOut>(r, p + i, 2, o);
      i += 2;
      continue;
    }
    r->seq[0] = (unsigned char)c;
    r->have = 1;
    r->need = len;
    ++i;
  }
  return (int)(o - out);
}

// --- UTF-7 -------------------------------------------------------------------------

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Base64Values {
  int8_t v[256];
  uint8_t direct[128];
  Base64Values() {
    memset(v, -1, sizeof(v));
    for (int k = 0; k < 64; ++k) v[(unsigned char)kBase64[k]] = (int8_t)k;
    v['='] = 0;
    memset(direct, 0, sizeof(direct));
    for (int c = 'A'; c <= 'Z'; ++c) direct[c] = 1;
    for (int c = 'a'; c <= 'z'; ++c) direct[c] = 1;
    for (int c = '0'; c <= '9'; ++c) direct[c] = 1;
    for (const char* d = "\t\n\r '(),-./:?"; *d; ++d) direct[(unsigned char)*d] = 1;
  }
};
const Base64Values kB64;

template <bool kOut>
void Utf7PairQueue(Utf7CodecRecord* r, unsigned char*& o) {
  UnicodeCodecBase* b = &r->b;
  while (r->queued >= 2) {
    WCHAR u = (WCHAR)(r->queue[0] << 8 | r->queue[1]);
    r->queued -= 2;
    memmove(r->queue, r->queue + 2, r->queued);
    int escaped = EmitUnit<kOut>(b, u, o, true);
    if (b->escapes && escaped && IsPlausibleUnitBlock(u)) ++b->stats.score;
  }
}

template <bool kOut>
void Utf7DecodeQuad(Utf7CodecRecord* r, unsigned char*& o) {
  int d = r->digits;
  if (d == 0) return;
  uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits = bits << 6 | (k < d ? r->quad[k] : 0);
  int bytes = d == 4 ? 3 : d - 1;
  for (int k = 0; k < bytes; ++k) r->queue[r->queued++] = (unsigned char)(bits >> (16 - 8 * k));
  r->digits = 0;
  Utf7PairQueue<kOut>(r, o);
}

template <bool kOut>
void Utf7CloseRun(Utf7CodecRecord* r, unsigned char*& o) {
  DecodeStats* s = &r->b.stats;
  if (s->errors) --s->errors;
  if (s->errors == 0) s->firstErrorLine = s->firstErrorColumn = 0;
  if (r->digits == 1) {
    r->digits = 0;
    StatsError(s);
  }
  Utf7DecodeQuad<kOut>(r, o);
  r->queued = 0;   // a leftover odd byte has no unit
  r->inBase64 = 0;
}

template <bool kOut>
int Utf7Run(Utf7CodecRecord* r, const unsigned char* p, int n, unsigned char* out) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  unsigned char* o = out;
  int i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (r->plusPending) {
      r->plusPending = 0;
      if (c == '-') {
        if (kOut) *o++ = '+';
        ++s->column;
        ++i;
        continue;
      }
      r->inBase64 = 1;
      StatsError(s);
    }
    if (r->inBase64) {
      int v = kB64.v[c];
      if (v >= 0) {
        r->quad[r->digits++] = (unsigned char)v;
        if (r->digits == 4) Utf7DecodeQuad<kOut>(r, o);
        ++i;
        continue;
      }
      Utf7CloseRun<kOut>(r, o);
      if (c == '-') { ++i; continue; }
      StatsError(s);
      // The byte that ended the run is read again as ordinary text.
      continue;
    }
    if (c == '+') {
      if (i + 1 >= n) { r->plusPending = 1; ++i; break; }
      if (p[i + 1] == '-') {
        if (kOut) *o++ = '+';
        ++s->column;
        i += 2;
        continue;
      }
      r->inBase64 = 1;
      StatsError(s);
      ++i;
      continue;
    }
    ++i;
    if (c == 0x1B) { StatsError(s); continue; }
    if (c >= 0x80) {
      if (b->strict) StatsError(s);
      if (kOut) *o++ = (unsigned char)c;
      ++s->column;
      b->pendingCr = 0;
      continue;
    }
    EmitUnit<kOut>(b, (WCHAR)c, o, true);
  }
  return (int)(o - out);
}

// --- encoders ----------------------------------------------------------------------

// The encoders' walk over internal text. Runs of ASCII go sixteen bytes a step and
// double-byte and single-byte characters through the code page's tables, straight to
// the writer; what the walk leaves to the character reader and the writer's sink is
// the rest: bytes held from the previous call, a 0x1A (an escape char or the byte
// itself), a lead byte the text cuts, a unit that is a surrogate half, and everything
// while the writer holds a unit. Either way the result is the reader's, for any cut.
//
// A writer W has: its sink's record k (with the output position k.o) for the reader's
// calls of put, Holding(), Ascii16(v) (16 ASCII bytes), AsciiPart(v, count) (the first
// count of them; it may store all 16) and Unit(u) (no surrogate half). Output per
// input byte is at most 3 (UTF-8) or 2 (UTF-16), so the wide stores stay inside the
// encoders' bound.
template <class W>
void EncodeInternalText(InternalReader* r, const unsigned char* p, int n, W& w, UnitSink put) {
  CodecCharTable* t = r->table;
  if (!t) {
    InternalReaderFeed(r, p, n, 0, put, &w.k);
    return;
  }
  const __m128i sub = _mm_set1_epi8(0x1A);
  int i = 0;
  while (i < n) {
    if (!r->held && !w.Holding()) {
      while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
          if (c == 0x1A) break;
          if (i + 16 > n) {
            w.Unit((WCHAR)c);
            ++i;
            continue;
          }
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
          unsigned stop = (unsigned)(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, sub)));
          if (!stop) {
            w.Ascii16(v);
            i += 16;
          } else {
            int count = __builtin_ctz(stop);   // at least 1: p[i] is plain
            w.AsciiPart(v, count);
            i += count;
          }
          continue;
        }
        WCHAR u;
        int length = 1;
        if (t->isLead[c]) {
          if (i + 1 >= n) break;
          const WCHAR* row = t->pairs[c];
          if (!row) {
            CodecPairUnit(t, (unsigned char)c, 0);
            if (!(row = t->pairs[c])) break;
          }
          u = row[p[i + 1]];
          length = 2;
        } else {
          u = t->single[c];
        }
        if ((u & 0xF800) == 0xD800) break;
        w.Unit(u);
        i += length;
      }
      if (i >= n) break;
    }
    // One step of the character reader: at most one escape char's bytes.
    int k = n - i < 4 ? n - i : 4;
    InternalReaderFeed(r, p + i, k, 0, put, &w.k);
    i += k;
  }
}

struct Utf16Sink { unsigned char* o; int bigEndian; };
void Utf16Put(void* ctx, WCHAR u) {
  Utf16Sink* k = static_cast<Utf16Sink*>(ctx);
  if (k->bigEndian) { k->o[0] = (unsigned char)(u >> 8); k->o[1] = (unsigned char)u; }
  else { k->o[0] = (unsigned char)u; k->o[1] = (unsigned char)(u >> 8); }
  k->o += 2;
}

struct Utf32Sink { Utf32CodecRecord* r; unsigned char* o; };
void Utf32PutValue(Utf32Sink* k, uint32_t v) {
  unsigned char* o = k->o;
  if (k->r->bigEndian) { o[0] = (unsigned char)(v >> 24); o[1] = (unsigned char)(v >> 16); o[2] = (unsigned char)(v >> 8); o[3] = (unsigned char)v; }
  else { o[0] = (unsigned char)v; o[1] = (unsigned char)(v >> 8); o[2] = (unsigned char)(v >> 16); o[3] = (unsigned char)(v >> 24); }
  k->o += 4;
}
void Utf32Put(void* ctx, WCHAR u) {
  Utf32Sink* k = static_cast<Utf32Sink*>(ctx);
  Utf32CodecRecord* r = k->r;
  if (r->heldHigh) {
    WCHAR high = r->heldHigh;
    r->heldHigh = 0;
    if (u >= 0xDC00 && u <= 0xDFFF) {
      Utf32PutValue(k, SurrogatePairToCodePoint((uint32_t)high << 16 | u));
      return;
    }
    r->b.lost = 1;   // a high surrogate without its low half cannot be written
  }
  if (u >= 0xD800 && u <= 0xDBFF) { r->heldHigh = u; return; }
  Utf32PutValue(k, u);
}

// The UTF-16 writer of the encoder walk (bigEndian as a type, so the stores need no test).
template <bool kBigEndian>
struct Utf16Writer {
  Utf16Sink k;
  bool Holding() const { return false; }
  void Ascii16(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = kBigEndian ? _mm_unpacklo_epi8(zero, v) : _mm_unpacklo_epi8(v, zero);
    __m128i hi = kBigEndian ? _mm_unpackhi_epi8(zero, v) : _mm_unpackhi_epi8(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k.o), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k.o + 16), hi);
    k.o += 32;
  }
  void AsciiPart(__m128i v, int count) {
    Ascii16(v);
    k.o -= 32 - 2 * count;
  }
  void Unit(WCHAR u) {
    if (kBigEndian) { k.o[0] = (unsigned char)(u >> 8); k.o[1] = (unsigned char)u; }
    else { k.o[0] = (unsigned char)u; k.o[1] = (unsigned char)(u >> 8); }
    k.o += 2;
  }
};

struct Utf8Sink { Utf8CodecRecord* r; unsigned char* o; };
void Utf8Put(void* ctx, WCHAR u) {
  Utf8Sink* k = static_cast<Utf8Sink*>(ctx);
  Utf8CodecRecord* r = k->r;
  if (r->heldHigh) {
    WCHAR high = r->heldHigh;
    r->heldHigh = 0;
    if (u >= 0xDC00 && u <= 0xDFFF) {
      WriteUtf8Char(&k->o, SurrogatePairToCodePoint((uint32_t)high << 16 | u));
      return;
    }
    r->b.lost = 1;
  }
  if (u >= 0xD800 && u <= 0xDBFF) { r->heldHigh = u; return; }
  if (u < 0x80) *k->o++ = (unsigned char)u;
  else WriteUtf8Char(&k->o, u);
}

struct Utf8Writer {
  Utf8Sink k;
  bool Holding() const { return k.r->heldHigh != 0; }
  void Ascii16(__m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k.o), v);
    k.o += 16;
  }
  void AsciiPart(__m128i v, int count) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k.o), v);
    k.o += count;
  }
  void Unit(WCHAR u) {
    if (u < 0x80) {
      *k.o++ = (unsigned char)u;
    } else if (u < 0x800) {
      k.o[0] = (unsigned char)(0xC0 | u >> 6);
      k.o[1] = (unsigned char)(0x80 | (u & 0x3F));
      k.o += 2;
    } else {
      k.o[0] = (unsigned char)(0xE0 | u >> 12);
      k.o[1] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
      k.o[2] = (unsigned char)(0x80 | (u & 0x3F));
      k.o += 3;
    }
  }
};

struct Utf7Sink { Utf7CodecRecord* r; unsigned char* o; };
void Utf7FlushGroup(Utf7Sink* k, bool partial) {
  Utf7CodecRecord* r = k->r;
  int g = r->groupLen;
  if (g == 0) return;
  if (g < 3 && !partial) return;
  uint32_t bits = 0;
  for (int j = 0; j < 3; ++j) bits = bits << 8 | (j < g ? r->group[j] : 0);
  int digits = g == 3 ? 4 : g + 1;
  for (int j = 0; j < digits; ++j) *k->o++ = (unsigned char)kBase64[(bits >> (18 - 6 * j)) & 0x3F];
  r->groupLen = 0;
}
void Utf7AddByte(Utf7Sink* k, unsigned char byte) {
  Utf7CodecRecord* r = k->r;
  r->group[r->groupLen++] = byte;
  if (r->groupLen == 3) Utf7FlushGroup(k, false);
}
void Utf7CloseEncRun(Utf7Sink* k) {
  if (!k->r->encRun) return;
  Utf7FlushGroup(k, true);
  *k->o++ = '-';
  k->r->encRun = 0;
}
void Utf7Put(void* ctx, WCHAR u) {
  Utf7Sink* k = static_cast<Utf7Sink*>(ctx);
  Utf7CodecRecord* r = k->r;
  if (u < 0x80 && (kB64.direct[u] || u == '+')) {
    Utf7CloseEncRun(k);
    *k->o++ = (unsigned char)u;
    if (u == '+') *k->o++ = '-';
    return;
  }
  if (!r->encRun) {
    *k->o++ = '+';
    r->encRun = 1;
  }
  Utf7AddByte(k, (unsigned char)(u >> 8));
  Utf7AddByte(k, (unsigned char)u);
}

}  // namespace

uint32_t SurrogatePairToCodePoint(uint32_t highLow) {
  return ((((highLow >> 16) & 0x3FF) << 10) | (highLow & 0x3FF)) + 0x10000;
}

uint32_t CodePointToSurrogatePair(uint32_t codePoint) {
  uint32_t v = codePoint - 0x10000;
  return (0xD800 | ((v >> 10) & 0x3FF)) << 16 | (0xDC00 | (v & 0x3FF));
}

int IsPlausibleUnitBlock(WCHAR unit) {
  unsigned h = unit >> 8;
  if (h == 0x08) return 0;
  if (h >= 0x14 && h <= 0x16) return 0;
  if (h >= 0x1A && h <= 0x1C) return 0;
  if (h >= 0x2C && h <= 0x2D) return 0;
  if (h >= 0x35 && h <= 0x4C) return 0;
  if (h >= 0xA5 && h <= 0xAB) return 0;
  return 1;
}

int WriteUtf8Char(unsigned char** out, uint32_t v) {
  unsigned char* o = *out;
  if (v < 0x80) { *o++ = (unsigned char)v; }
  else if (v < 0x800) { *o++ = (unsigned char)(0xC0 | v >> 6); *o++ = (unsigned char)(0x80 | (v & 0x3F)); }
  else if (v < 0x10000) {
    *o++ = (unsigned char)(0xE0 | v >> 12); *o++ = (unsigned char)(0x80 | ((v >> 6) & 0x3F));
    *o++ = (unsigned char)(0x80 | (v & 0x3F));
  } else if (v < 0x200000) {
    *o++ = (unsigned char)(0xF0 | v >> 18); *o++ = (unsigned char)(0x80 | ((v >> 12) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((v >> 6) & 0x3F)); *o++ = (unsigned char)(0x80 | (v & 0x3F));
  } else if (v < 0x4000000) {
    *o++ = (unsigned char)(0xF8 | v >> 24); *o++ = (unsigned char)(0x80 | ((v >> 18) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((v >> 12) & 0x3F)); *o++ = (unsigned char)(0x80 | ((v >> 6) & 0x3F));
    *o++ = (unsigned char)(0x80 | (v & 0x3F));
  } else if (v < 0x80000000u) {
    *o++ = (unsigned char)(0xFC | v >> 30); *o++ = (unsigned char)(0x80 | ((v >> 24) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((v >> 18) & 0x3F)); *o++ = (unsigned char)(0x80 | ((v >> 12) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((v >> 6) & 0x3F)); *o++ = (unsigned char)(0x80 | (v & 0x3F));
  } else {
    return 0;
  }
  *out = o;
  return 1;
}

// --- UTF-16 --------------------------------------------------------------------

void InitUtf16Codec(Utf16CodecRecord* r, int bigEndian, int strict, UINT codePage, int escapes, void* owner) {
  memset(r, 0, sizeof(*r));
  InitBase(&r->b, strict, codePage, escapes, owner, escapes);
  r->bigEndian = bigEndian;
}

int Utf16Codec(Utf16CodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (!r->b.strict || !r->b.escapes || r->b.stats.errors) return 0;
    return Utf16Run<false>(r, block, length, nullptr);
  }
  return Utf16Run<true>(r, block, length, out);
}

int FlushUtf16(Utf16CodecRecord* r, int final, unsigned char* out) {
  (void)final;
  (void)out;
  if (r->haveOdd) {
    // An odd byte at the end of the data is no unit.
    r->haveOdd = 0;
    StatsError(&r->b.stats);
  }
  return 0;
}

int EncodeUtf16(Utf16CodecRecord* r, const unsigned char* text, int length, unsigned char* out) {
  if (r->bigEndian) {
    Utf16Writer<true> w = {{out, 1}};
    EncodeInternalText(&r->b.reader, text, length, w, Utf16Put);
    return (int)(w.k.o - out);
  }
  Utf16Writer<false> w = {{out, 0}};
  EncodeInternalText(&r->b.reader, text, length, w, Utf16Put);
  return (int)(w.k.o - out);
}

// --- UTF-32 --------------------------------------------------------------------

void InitUtf32Codec(Utf32CodecRecord* r, int bigEndian, int strict, UINT codePage, void* owner) {
  memset(r, 0, sizeof(*r));
  InitBase(&r->b, strict, codePage, 1, owner, 1);
  r->bigEndian = bigEndian;
}

int Utf32Codec(Utf32CodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (!r->b.strict) return 0;
    return Utf32Run<false>(r, block, length, nullptr);
  }
  return Utf32Run<true>(r, block, length, out);
}

int FlushUtf32(Utf32CodecRecord* r, int final, unsigned char* out) {
  Utf32Sink k = {r, out};
  if (final) {
    InternalReaderFeed(&r->b.reader, nullptr, 0, 1, Utf32Put, &k);
    if (r->heldHigh) { r->heldHigh = 0; r->b.lost = 1; }
    return (int)(k.o - out);
  }
  if (r->have) {
    r->have = 0;
    StatsError(&r->b.stats);
  }
  return 0;
}

int EncodeUtf32(Utf32CodecRecord* r, const unsigned char* text, int length, unsigned char* out) {
  Utf32Sink k = {r, out};
  InternalReaderFeed(&r->b.reader, text, length, 0, Utf32Put, &k);
  return (int)(k.o - out);
}

// --- UTF-8 ---------------------------------------------------------------------

void InitUtf8Codec(Utf8CodecRecord* r, int strict, UINT codePage, int escapes, void* owner) {
  memset(r, 0, sizeof(*r));
  InitBase(&r->b, strict, codePage, escapes, owner, escapes);
}

int Utf8Codec(Utf8CodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    if (r->b.strict && r->b.stats.errors) return 0;
    return Utf8Run<false>(r, block, length, nullptr);
  }
  return Utf8Run<true>(r, block, length, out);
}

int FlushUtf8(Utf8CodecRecord* r, int final, unsigned char* out) {
  if (final) {
    Utf8Sink k = {r, out};
    InternalReaderFeed(&r->b.reader, nullptr, 0, 1, Utf8Put, &k);
    if (r->heldHigh) { r->heldHigh = 0; r->b.lost = 1; }
    return (int)(k.o - out);
  }
  int n = 0;
  if (r->have) {
    // An unfinished sequence at the end of the file stays as it was.
    StatsError(&r->b.stats);
    memcpy(out, r->seq, r->have);
    n = r->have;
    r->have = 0;
  }
  return n;
}

int EncodeUtf8(Utf8CodecRecord* r, const unsigned char* text, int length, unsigned char* out) {
  Utf8Writer w = {{r, out}};
  EncodeInternalText(&r->b.reader, text, length, w, Utf8Put);
  return (int)(w.k.o - out);
}

// --- UTF-7 ---------------------------------------------------------------------

void InitUtf7Codec(Utf7CodecRecord* r, int strict, UINT codePage, int escapes, void* owner) {
  memset(r, 0, sizeof(*r));
  InitBase(&r->b, strict, codePage, escapes, owner, escapes);
}

int Utf7Codec(Utf7CodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  if (!out) {
    // The error an open run holds is taken back when it closes: it does not stop.
    if (r->b.strict && r->b.stats.errors > (uint32_t)(r->inBase64 || r->plusPending)) return 0;
    return Utf7Run<false>(r, block, length, nullptr);
  }
  return Utf7Run<true>(r, block, length, out);
}

int FlushUtf7(Utf7CodecRecord* r, int final, unsigned char* out) {
  if (final) {
    Utf7Sink k = {r, out};
    InternalReaderFeed(&r->b.reader, nullptr, 0, 1, Utf7Put, &k);
    Utf7CloseEncRun(&k);
    return (int)(k.o - out);
  }
  unsigned char* o = out;
  if (r->plusPending) {
    // A '+' at the very end opens nothing.
    r->plusPending = 0;
    *o++ = '+';
  } else if (r->inBase64) {
    Utf7CloseRun<true>(r, o);
  }
  return (int)(o - out);
}

int EncodeUtf7(Utf7CodecRecord* r, const unsigned char* text, int length, unsigned char* out) {
  Utf7Sink k = {r, out};
  InternalReaderFeed(&r->b.reader, text, length, 0, Utf7Put, &k);
  return (int)(k.o - out);
}

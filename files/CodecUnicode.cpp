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

// Converts units from p + i up to a NUL, 0x1A or other control unit (CR and LF are
// taken here) or CR LF read as one unit; returns the position reached. Branch-free
// on the one-or-two-byte choice, which alternates all the time in Japanese text with
// ASCII in it. Line state in *lines, *column, *pendingCr.
template <bool kBigEndian>
int Utf16Units(const uint16_t* table, const unsigned char* p, int i, int n, unsigned char*& out, uint32_t* plainOut,
               uint32_t* linesIo, uint32_t* columnIo, int* pendingCrIo) {
  unsigned char* o = out;
  uint32_t plain = 0, lines = *linesIo, column = *columnIo;
  int pendingCr = *pendingCrIo;
  while (i + 1 < n) {
    WCHAR u = kBigEndian ? (WCHAR)(p[i] << 8 | p[i + 1]) : (WCHAR)(p[i + 1] << 8 | p[i]);
    if (u < 0x20) {
      if (u == '\r') { ++lines; column = 0; pendingCr = 1; *o++ = '\r'; i += 2; continue; }
      if (u == '\n') { lines += !pendingCr; pendingCr = 0; column = 0; *o++ = '\n'; i += 2; continue; }
      break;
    }
    if (u == 0x0A0D) break;
    pendingCr = 0;
    uint32_t e = table[u];
    if (e == 0) {
      EncodeEscapeChar(u, o);
      o += 4;
      column += 4;
    } else {
      uint32_t hi = e >> 8;
      uint32_t two = hi != 0;
      o[0] = (unsigned char)(two ? hi : e);
      o[1] = (unsigned char)e;
      o += 1 + two;
      column += 1 + two;
    }
    plain += u <= 0xFF;
    i += 2;
  }
  *plainOut = plain;
  *linesIo = lines;
  *columnIo = column;
  *pendingCrIo = pendingCr;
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
      uint32_t plain = 0, lines = s->lines, column = s->column;
      int pendingCr = b->pendingCr;
      int start = i;
      i = r->bigEndian ? Utf16Units<true>(b->table, p, i, n, o, &plain, &lines, &column, &pendingCr)
                       : Utf16Units<false>(b->table, p, i, n, o, &plain, &lines, &column, &pendingCr);
      if (i != start) {
        if (counting) {
          s->score += plain;
          r->plainUnits += plain;
          s->lines = lines;
          s->column = column;
          b->pendingCr = pendingCr;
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

template <bool kOut>
int Utf8Run(Utf8CodecRecord* r, const unsigned char* p, int n, unsigned char* out) {
  UnicodeCodecBase* b = &r->b;
  DecodeStats* s = &b->stats;
  unsigned char* o = out;
  int i = 0;
  while (i < n) {
    if (kOut && !r->have && !b->atStart && !r->afterEsc && b->escapes && b->table) {
      // Runs of ASCII, line ends and 2- and 3-byte sequences with the counts in locals.
      const uint16_t* table = b->table;
      uint32_t score = 0, common = 0, column = s->column, lines = s->lines;
      int pendingCr = b->pendingCr;
      int start = i;
      while (i < n) {
        unsigned c = p[i];
        uint32_t v;
        int len;
        // Three-byte sequences first: Japanese text is mostly made of them.
        if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
          v = (c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
          if (v < 0x800) break;
          len = 3;
        } else if (c >= 0x20 && c < 0x80) {
          *o++ = (unsigned char)c;
          ++i;
          ++column;
          pendingCr = 0;
          continue;
        } else if (c == '\r') {
          ++lines; column = 0; pendingCr = 1; *o++ = '\r'; ++i;
          continue;
        } else if (c == '\n') {
          lines += !pendingCr; pendingCr = 0; column = 0; *o++ = '\n'; ++i;
          continue;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
          v = (c & 0x1F) << 6 | (p[i + 1] & 0x3F);
          len = 2;
        } else {
          break;
        }
        pendingCr = 0;
        uint32_t e = table[v];
        ++score;
        if (e == 0) {
          EncodeEscapeChar((WCHAR)v, o);
          o += 4;
          column += 4;
        } else {
          uint32_t hi = e >> 8;
          uint32_t two = hi != 0;
          o[0] = (unsigned char)(two ? hi : e);
          o[1] = (unsigned char)e;
          o += 1 + two;
          column += 1 + two;
          common += two & (hi >= 0x81) & (hi <= 0x98);
        }
        i += len;
      }
      if (i != start) {
        b->pendingCr = pendingCr;
        s->score += score;
        s->commonScore += common;
        s->column = column;
        s->lines = lines;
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
  Utf16Sink k = {out, r->bigEndian};
  InternalReaderFeed(&r->b.reader, text, length, 0, Utf16Put, &k);
  return (int)(k.o - out);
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
  Utf8Sink k = {r, out};
  InternalReaderFeed(&r->b.reader, text, length, 0, Utf8Put, &k);
  return (int)(k.o - out);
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

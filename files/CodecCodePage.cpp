#include "files/CodecCodePage.h"
#include "files/CodecCommon.h"
#include <string.h>

namespace {

// Bytes 0x80-0xFF that each single-byte family defines; anything else is an error.
const char* const kSbcsAccepted[10] = {
  "80,82-8C,8E,91-9C,9E-FF",                       // 8 European
  "80,82,84-87,89-8F,91-97,99-FF",                 // 13 East Europe
  "80,82,84-87,89,8B,8D-8F,91-99,9B,9D-9E,A0,A2-A4,A6-FF",  // 14 Baltic
  "80,82-87,89,8B,91-97,99,9B,A0-A9,AB-D1,D3-FE",  // 15 Greek
  "80-97,99-FF",                                   // 16 Russian
  "80,82-8C,91-9C,9F-FF",                          // 18 Turkish
  "80,82-89,8B,91-99,9B,A0-C9,CB-D8,E0-FA",        // 19 Hebrew
  "80-9C,9F-FC,FF",                                // 20 Arabic
  "80,85,91-97,A0-DA,DF-FB",                       // 21 Thai
  "80,82-89,8B-8C,91-99,9B-9C,9F-FF",              // 22 Vietnamese
};

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct SbcsTable {
  uint16_t mask[128];
  SbcsTable() {
    memset(mask, 0, sizeof(mask));
    for (int f = 0; f < 10; ++f) {
      const char* p = kSbcsAccepted[f];
      while (*p) {
        int lo = HexValue(p[0]) * 16 + HexValue(p[1]);
        int hi = lo;
        p += 2;
        if (*p == '-') { hi = HexValue(p[1]) * 16 + HexValue(p[2]); p += 3; }
        for (int b = lo; b <= hi; ++b) mask[b - 0x80] |= (uint16_t)(1u << f);
        if (*p == ',') ++p;
      }
    }
  }
};
const SbcsTable kSbcs;


// Lines, columns and NULs of one byte, shared by the code-page analysers.
inline void CountPlain(DecodeStats* s, int* pendingCr, unsigned c, bool owner) {
  if (c == '\r' || c == '\n') { CountLineByte(s, pendingCr, c); return; }
  *pendingCr = 0;
  if (c == 0) StatsNul(s);
  s->column += (c == 0x1A && owner) ? 4 : 1;
}

}  // namespace

int SbcsFamilyBit(int kind) {
  switch (kind) {
    case 8: return 0;
    case 13: return 1;
    case 14: return 2;
    case 15: return 3;
    case 16: return 4;
    case 18: return 5;
    case 19: return 6;
    case 20: return 7;
    case 21: return 8;
    case 22: return 9;
    default: return -1;
  }
}

int SbcsAccepts(int familyBit, unsigned char byte) {
  if (byte < 0x80 || familyBit < 0 || familyBit > 9) return 0;
  return (kSbcs.mask[byte - 0x80] >> familyBit) & 1;
}

void InitDbcsCodec(DbcsCodecRecord* r, int kind, int strict, void* owner) {
  memset(r, 0, sizeof(*r));
  ResetDecodeStats(&r->stats);
  r->codePage = CharsetToCodePage(EncodingKindToCharset(kind), nullptr);
  r->table = CodecCharTableOf(r->codePage);
  r->strict = strict;
  r->owner = owner;
}

int DbcsCodec(DbcsCodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  DecodeStats* s = &r->stats;
  CodecCharTable* t = r->table;
  const bool owner = r->owner != nullptr;
  // The analyser stops at the first error; the decoder keeps counting.
  if (r->strict && t && (out || s->errors == 0)) {
    for (int i = 0; i < length; ++i) {
      if (!out && s->errors) break;
      unsigned c = block[i];
      if (r->haveLead) {
        r->haveLead = 0;
        if (CodecPairRoundTrips(t, r->lead, (unsigned char)c)) ++s->score;
        else StatsError(s);
        ++s->column;
        continue;
      }
      if (r->afterEsc) {
        r->afterEsc = 0;
        if (c == '$' || c == '(') StatsError(s);
      }
      if (t->isLead[c]) {
        r->pendingCr = 0;
        r->haveLead = 1;
        r->lead = (unsigned char)c;
        ++s->column;
        continue;
      }
      if (c >= 0x80 && !t->singleOk[c]) StatsError(s);
      if (c == 0x1B) r->afterEsc = 1;
      CountPlain(s, &r->pendingCr, c, owner);
    }
  }
  if (!out) return 0;
  return CopyWithSubEscapes(block, length, out, owner);
}

void InitSbcsCodec(SbcsCodecRecord* r, int kind, int strict, void* owner) {
  memset(r, 0, sizeof(*r));
  ResetDecodeStats(&r->stats);
  r->strict = strict;
  r->familyBit = SbcsFamilyBit(kind);
  r->owner = owner;
}

int SbcsCodec(SbcsCodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  if (length <= 0) return 0;
  DecodeStats* s = &r->stats;
  const bool owner = r->owner != nullptr;
  if (r->strict) {
    for (int i = 0; i < length; ++i) {
      unsigned c = block[i];
      if (c >= 0x80) {
        if (SbcsAccepts(r->familyBit, (unsigned char)c)) ++s->score;
        else StatsError(s);
      } else if (c == 0x1B) {
        StatsError(s);
      }
      CountPlain(s, &r->pendingCr, c, owner);
    }
  }
  if (!out) return 0;
  return CopyWithSubEscapes(block, length, out, owner);
}

int CopyBytesCounted(const unsigned char* block, int length, unsigned char* out, DecodeStats* counters,
                     int* pendingCr) {
  if (length <= 0) return 0;
  if (counters) {
    int local = 0;
    int* pcr = pendingCr ? pendingCr : &local;
    for (int i = 0; i < length; ++i) {
      unsigned c = block[i];
      if (c == '\r' || c == '\n') CountLineByte(counters, pcr, c);
      else { *pcr = 0; ++counters->column; }
    }
  }
  if (out) memcpy(out, block, length);
  return length;
}

void InitBinaryCodec(BinaryCodecRecord* r) {
  memset(r, 0, sizeof(*r));
  ResetDecodeStats(&r->stats);
}

int BinaryDecode(BinaryCodecRecord* r, const unsigned char* block, int length, unsigned char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  unsigned char* o = out;
  for (int i = 0; i < length; ++i) {
    if (r->lineBytes == 16) {
      *o++ = '\r';
      *o++ = '\n';
      r->lineBytes = 0;
      ++r->stats.lines;
    }
    o[0] = (unsigned char)kHex[block[i] >> 4];
    o[1] = (unsigned char)kHex[block[i] & 15];
    o[2] = ',';
    o += 3;
    ++r->lineBytes;
  }
  return (int)(o - out);
}

int BinaryEncode(BinaryCodecRecord* r, const unsigned char* text, int length, unsigned char* out) {
  DecodeStats* s = &r->stats;
  unsigned char* o = out;
  for (int i = 0; i < length; ++i) {
    unsigned c = text[i];
    if (c == '\t' || c == ' ' || c == ',') {
      if (r->pending) { *o++ = (unsigned char)r->pendingValue; r->pending = 0; }
      ++s->column;
      continue;
    }
    if (c == '\n') { ++s->lines; s->column = 0; continue; }
    if (c == '\r') continue;
    int v = HexValue((int)c);
    if (v < 0) {
      StatsError(s);
      ++s->column;
      continue;
    }
    if (r->pending) {
      *o++ = (unsigned char)(r->pendingValue * 16 + v);
      r->pending = 0;
    } else {
      r->pending = 1;
      r->pendingValue = (unsigned)v;
    }
    ++s->column;
  }
  return (int)(o - out);
}

int FlushBinaryEncoder(BinaryCodecRecord* r, unsigned char* out, int* lost) {
  (void)out;
  if (r->pending) {
    r->pending = 0;
    StatsError(&r->stats);
    if (lost) *lost = 1;
  }
  return 0;
}

// Helpers shared by the codec modules (not for other subsystems).
#pragma once
#include "files/EncodingKinds.h"
#include "files/CodecTables.h"
#include "platform/InternalText.h"
#include <emmintrin.h>
#include <string.h>


// Line counting that gives the same result wherever blocks are cut: a CR ends a line
// at once and marks that an LF right after it belongs to the same line end.
// Returns 1 when the byte was an LF that completed a CR+LF pair.
inline int CountLineByte(DecodeStats* s, int* pendingCr, unsigned c) {
  if (c == '\r') {
    ++s->lines;
    s->column = 0;
    *pendingCr = 1;
    return 0;
  }
  if (c == '\n') {
    int pair = *pendingCr;
    *pendingCr = 0;
    if (!pair) ++s->lines;
    s->column = 0;
    return pair;
  }
  *pendingCr = 0;
  return 0;
}

// Writes one UTF-16 unit as internal text of code page cp. With escapes, a unit the
// code page cannot hold becomes its escape char (4 bytes); without, the system's
// default character stands in. Returns the bytes written (1-4). *escaped tells
// whether an escape was made.
inline int PutUnitInternal(const uint16_t* table, UINT cp, int escapes, WCHAR u, unsigned char* out, int* escaped) {
  *escaped = 0;
  if (escapes) {
    uint32_t e;
    if (table) {
      e = UnitEntry(table, u);
    } else {
      unsigned char b[2] = {0, 0};
      int unmappable = 0;
      int got = WideCharToCodePageChecked(cp, u, b, &unmappable, 1);
      e = (unmappable || got < 1 || got > 2) ? 0 : (b[0] | (got == 2 ? b[1] << 8 : 0) | (uint32_t)got << 16);
    }
    uint32_t count = e >> 16;
    if (count == 0) {
      EncodeEscapeChar(u, out);
      *escaped = 1;
      return 4;
    }
    out[0] = (unsigned char)e;
    if (count == 2) { out[1] = (unsigned char)(e >> 8); return 2; }
    return 1;
  }
  if (u < 0x80) { out[0] = (unsigned char)u; return 1; }
  int got = WideCharToMultiByte(cp, 0, &u, 1, reinterpret_cast<char*>(out), 2, nullptr, nullptr);
  if (got < 1) { out[0] = '?'; got = 1; }
  return got;
}

// Reads internal text of code page cp back into UTF-16 units, one character at a time,
// holding a lead byte or a partial escape char that ends a call for the next call.
struct InternalReader {
  CodecCharTable* table;
  UINT codePage;
  int escapes;           // decode escape chars; without, 0x1A is an ordinary byte
  int held;              // bytes held from the previous call
  unsigned char hold[4];
};
void InternalReaderInit(InternalReader* r, UINT codePage, int escapes);
// Converts text[0..length) and calls emit(ctx, unit) per unit. final: the held bytes
// are converted as single bytes at the end.
typedef void (*UnitSink)(void* ctx, WCHAR unit);
void InternalReaderFeed(InternalReader* r, const unsigned char* text, int length, int final, UnitSink sink, void* ctx);

// Whether the loops written for AVX2 may run: the processor has AVX2 and POPCNT and
// the system saves the wide registers. Tests may clear g_CodecAvx2Allowed to run the
// SSE2 loops (the baseline of x86-64) on any machine.
extern int g_CodecAvx2Allowed;
int CodecCpuHasAvx2();
inline int CodecUseAvx2() { return g_CodecAvx2Allowed && CodecCpuHasAvx2(); }

// Set bits of x. Without POPCNT, which x86-64 does not promise, the compiler's
// builtin is a library call.
inline uint32_t CountBits64(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (uint32_t)((x * 0x0101010101010101ull) >> 56);
}

// Copies a block, turning every 0x1A into the escape char of U+001A (escapes on).
inline int CopyWithSubEscapes(const unsigned char* p, int n, unsigned char* out, int escapes) {
  if (!escapes) {
    memcpy(out, p, n);
    return n;
  }
  unsigned char* o = out;
  const unsigned char* end = p + n;
  while (p < end) {
    const unsigned char* sub = FindSubByte(p, end);
    const unsigned char* stop = sub ? sub : end;
    memcpy(o, p, stop - p);
    o += stop - p;
    if (!sub) break;
    EncodeEscapeChar(0x1A, o);
    o += 4;
    p = sub + 1;
  }
  return (int)(o - out);
}

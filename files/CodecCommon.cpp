#include "files/CodecCommon.h"
#include <cpuid.h>
#include <string.h>

int g_CodecAvx2Allowed = 1;

static int DetectAvx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  const unsigned popcnt = 1u << 23, osxsave = 1u << 27, avx = 1u << 28;
  if ((c & (popcnt | osxsave | avx)) != (popcnt | osxsave | avx)) return 0;
  // XCR0: the system saves the SSE and AVX register halves on a task switch.
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6) != 6) return 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return 0;
  return (b >> 5) & 1;
}

int CodecCpuHasAvx2() {
  static const int has = DetectAvx2();
  return has;
}

void InternalReaderInit(InternalReader* r, UINT codePage, int escapes) {
  r->table = CodecCharTableOf(codePage);
  r->codePage = codePage;
  r->escapes = escapes;
  r->held = 0;
}

static WCHAR SingleUnit(InternalReader* r, unsigned char b) {
  if (b < 0x80) return b;
  if (r->table) return r->table->single[b];
  char c = (char)b;
  WCHAR u = L'?';
  return MultiByteToWideChar(r->codePage, 0, &c, 1, &u, 1) == 1 ? u : L'?';
}

static WCHAR PairUnit(InternalReader* r, unsigned char lead, unsigned char trail) {
  if (r->table) return CodecPairUnit(r->table, lead, trail);
  unsigned char pair[2] = {lead, trail};
  WCHAR u = L'?';
  return MultiByteToWideChar(r->codePage, 0, reinterpret_cast<char*>(pair), 2, &u, 1) == 1 ? u : L'?';
}

static int IsLead(InternalReader* r, unsigned char b) {
  return r->table ? r->table->isLead[b] : IsDBCSLeadByteEx(r->codePage, b);
}

// Converts whole characters of p[0..n); returns the bytes used. Stops before a lead
// byte or an escape char that the range cuts, unless final.
static int FeedSpan(InternalReader* r, const unsigned char* p, int n, int final, UnitSink sink, void* ctx) {
  int i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      if (b == 0x1A && r->escapes) {
        if (n - i < 4) {
          // A shorter tail can still turn out to be an escape; hold it unless it
          // already fails the test on the bytes present.
          bool could = !final;
          for (int k = 1; k < n - i; ++k)
            if (!(p[i + k] & 0x80)) could = false;
          if (could) return i;
        } else if (IsEscapeSequence(p + i)) {
          sink(ctx, DecodeEscapeChar(p + i));
          i += 4;
          continue;
        }
      }
      sink(ctx, b);
      ++i;
      continue;
    }
    if (IsLead(r, b)) {
      if (i + 1 >= n) {
        if (!final) return i;
        sink(ctx, SingleUnit(r, b));
        ++i;
        continue;
      }
      sink(ctx, PairUnit(r, b, p[i + 1]));
      i += 2;
      continue;
    }
    sink(ctx, SingleUnit(r, b));
    ++i;
  }
  return i;
}

void InternalReaderFeed(InternalReader* r, const unsigned char* text, int length, int final, UnitSink sink, void* ctx) {
  if (length < 0) length = 0;
  int used = 0;
  if (r->held) {
    // Join the held bytes with the start of this text in a small buffer.
    unsigned char buf[8];
    int take = length < 4 ? length : 4;
    int held = r->held;
    memcpy(buf, r->hold, held);
    memcpy(buf + held, text, take);
    r->held = 0;
    int n = held + take;
    int done = FeedSpan(r, buf, n, final && take == length, sink, ctx);
    // Consume the joined characters that began in the held bytes; later ones are
    // read again from the text itself.
    if (done <= held) {
      // Still not enough bytes: hold everything that is left.
      memcpy(r->hold, buf + done, n - done);
      r->held = n - done;
      return;
    }
    used = done - held;
    // done may stop in the middle of the borrowed bytes only at a character start.
  }
  int done = FeedSpan(r, text + used, length - used, final, sink, ctx);
  int rest = length - used - done;
  if (rest > 0) {
    memcpy(r->hold, text + used + done, rest);
    r->held = rest;
  }
}

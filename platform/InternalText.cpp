#include "platform/InternalText.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/MessageBoxHook.h"

namespace {

inline bool EscapeAt(const unsigned char* p, const unsigned char* end) {
  return end - p >= 4 && p[0] == ESCAPE_LEAD && IsEscapeSequence(p);
}

}  // namespace

// --- the escape char ---------------------------------------------------------

void EncodeEscapeCharNoWidth(WCHAR u, unsigned char* out) {
  out[0] = ESCAPE_LEAD;
  out[1] = static_cast<unsigned char>((u & 0xFF) | 0x80);
  out[2] = static_cast<unsigned char>((u >> 8) | 0x80);
  out[3] = static_cast<unsigned char>(((u >> 7) & 1) | ((u >> 14) & 2) | 4);
}

void EncodeEscapeChar(WCHAR u, unsigned char* out) {
  EncodeEscapeCharNoWidth(u, out);
  if (u > 0x4000) out[3] |= 8;
}

int InternalCharBytes(const char* p, const char* end) {
  const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
  if (EscapeAt(q, reinterpret_cast<const unsigned char*>(end))) return 4;
  if (end - p >= 2 && q[1] != 0 && IsDBCSLeadByte(q[0])) return 2;
  return 1;
}

// --- conversion tables ---------------------------------------------------------
// The escape rule asks "can the code page hold this unit?" for every unit, and the
// reverse direction converts one character at a time. Asking the system per unit is
// far too slow for large documents, so each code page's answers are taken from the
// system once, per unit and per character exactly as the rules put the question,
// and kept in two tables.

namespace {

struct CodePageTables {
  UINT codePage;
  bool lead[256];
  // Rows of 256 entries are filled from the system on first use, so a process that
  // converts only a few characters asks about only a few rows. kNotAsked marks an
  // entry whose row is not filled yet.
  volatile LONG encodeReady[256];
  volatile LONG decodeReady[256];
  // Unit -> bytes: 0 = the code page cannot hold the unit (escape); below 0x100 one
  // byte; else lead << 8 | trail (no code page has 0xFF as a lead byte).
  uint16_t encode[0x10000];
  // Single byte (row 0) or lead << 8 | trail -> unit: what the system gave for the
  // character alone with room for one unit, '?' when it gave nothing.
  WCHAR decode[0x10000];
};

SRWLOCK g_tableLock = SRWLOCK_INIT;
constexpr uint16_t kNotAsked = 0xFFFF;

void FillEncodeRow(CodePageTables* t, unsigned row) {
  AcquireSRWLockExclusive(&g_tableLock);
  if (!t->encodeReady[row]) {
    for (unsigned u = row << 8; u < (row + 1) << 8; ++u) {
      if (u < 0x80) continue;
      WCHAR unit = static_cast<WCHAR>(u);
      BOOL usedDefault = FALSE;
      unsigned char bytes[4];
      int got = WideCharToMultiByte(t->codePage, WC_NO_BEST_FIT_CHARS, &unit, 1, reinterpret_cast<char*>(bytes), 4,
                                    nullptr, &usedDefault);
      if (got == 1 && !usedDefault) t->encode[u] = bytes[0];
      else if (got == 2 && !usedDefault) t->encode[u] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
      else t->encode[u] = 0;  // escape (also for anything longer than a pair)
    }
    InterlockedExchange(&t->encodeReady[row], 1);
  }
  ReleaseSRWLockExclusive(&g_tableLock);
}

void FillDecodeRow(CodePageTables* t, unsigned row) {
  AcquireSRWLockExclusive(&g_tableLock);
  if (!t->decodeReady[row]) {
    for (unsigned low = 0; low < 0x100; ++low) {
      char bytes[2] = {static_cast<char>(row ? row : low), static_cast<char>(low)};
      int n = row ? 2 : 1;
      WCHAR unit;
      if (row && low == 0) continue;  // a lead byte before a zero is never taken as a pair
      t->decode[row << 8 | low] = MultiByteToWideChar(t->codePage, 0, bytes, n, &unit, 1) == 1 ? unit : L'?';
    }
    InterlockedExchange(&t->decodeReady[row], 1);
  }
  ReleaseSRWLockExclusive(&g_tableLock);
}

inline unsigned EncodeUnit(CodePageTables* t, WCHAR u) {
  unsigned bytes = t->encode[u];
  if (bytes == kNotAsked && !t->encodeReady[u >> 8]) {
    FillEncodeRow(t, u >> 8);
    bytes = t->encode[u];
  }
  return bytes;
}

inline WCHAR DecodeChar(CodePageTables* t, unsigned key) {
  WCHAR unit = t->decode[key];
  if (unit == kNotAsked && !t->decodeReady[key >> 8]) {
    FillDecodeRow(t, key >> 8);
    unit = t->decode[key];
  }
  return unit;
}

CodePageTables* TablesFor(UINT codePage) {
  // A handful of code pages at most are used by one process (the ANSI one and those
  // of the code-page codecs); tables are never freed, so readers need no lock.
  static CodePageTables* volatile cache[8];
  for (CodePageTables* t : cache)
    if (t && t->codePage == codePage) return t;
  AcquireSRWLockExclusive(&g_tableLock);
  CodePageTables* found = nullptr;
  int freeSlot = -1;
  for (int i = 0; i < 8; ++i) {
    if (cache[i] && cache[i]->codePage == codePage) found = cache[i];
    if (!cache[i] && freeSlot < 0) freeSlot = i;
  }
  if (!found && freeSlot >= 0) {
    found = static_cast<CodePageTables*>(
        VirtualAlloc(nullptr, sizeof(CodePageTables), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (found) {
      found->codePage = codePage;
      for (unsigned i = 0; i < 0x10000; ++i) found->encode[i] = found->decode[i] = kNotAsked;
      CPINFO info;
      if (GetCPInfo(codePage, &info)) {
        for (int i = 0; i < MAX_LEADBYTES - 1 && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2)
          for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) found->lead[b] = true;
      }
      MemoryBarrier();
      cache[freeSlot] = found;
    }
  }
  ReleaseSRWLockExclusive(&g_tableLock);
  return found;  // null: more code pages than slots; callers ask the system directly
}

}  // namespace

// --- InternalToWide ----------------------------------------------------------

static WCHAR* InternalToWideByTables(UINT codePage, WCHAR* out, const char* text, int bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + (bytes > 0 ? bytes : 0);
  CodePageTables* t = TablesFor(codePage);
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80 && c != ESCAPE_LEAD) {
      *out++ = static_cast<WCHAR>(c);
      ++p;
      continue;
    }
    if (c == ESCAPE_LEAD) {
      if (EscapeAt(p, end)) {
        *out++ = DecodeEscapeChar(p);
        p += 4;
      } else {
        *out++ = ESCAPE_LEAD;
        ++p;
      }
      continue;
    }
    if (t) {
      if (t->lead[c] && p + 1 < end && p[1] != 0) {
        *out++ = DecodeChar(t, c << 8 | p[1]);
        p += 2;
      } else {
        *out++ = DecodeChar(t, c);
        ++p;
      }
      continue;
    }
    int n = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)) && p + 1 < end && p[1] != 0 ? 2 : 1;
    WCHAR unit;
    *out++ = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(p), n, &unit, 1) == 1 ? unit : L'?';
    p += n;
  }
  return out;
}

WCHAR* InternalToWide(WCHAR* out, const char* text, int bytes) {
  return InternalToWideByTables(GetACP(), out, text, bytes);
}

WCHAR* InternalToWideZ(WCHAR* out, const char* text) {
  return InternalToWide(out, text, static_cast<int>(strlen(text)) + 1);
}

void InternalToWideN(WCHAR* out, const char* text, int capacityUnits) {
  if (capacityUnits <= 0) return;
  int bytes = static_cast<int>(strlen(text)) + 1;
  // One unit per character and at most one character per byte: bytes units suffice.
  if (capacityUnits >= bytes) {
    InternalToWide(out, text, bytes);
    return;
  }
  WCHAR* block = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes) * 2));
  if (!block) {
    out[0] = 0;
    return;
  }
  WCHAR* stop = InternalToWide(block, text, bytes);
  int units = static_cast<int>(stop - block) - 1;
  int copy = units < capacityUnits - 1 ? units : capacityUnits - 1;
  memcpy(out, block, static_cast<size_t>(copy) * 2);
  out[copy] = 0;
  TW_FREE(block);
}

// --- WideToInternal ----------------------------------------------------------

// Copies the units from p that are ASCII other than the escape lead, up to end, as bytes
// to out, eight a step; returns how many. Eight such units make exactly eight bytes, so
// out needs no more room than the run.
static inline int CopyAsciiRun(const WCHAR* p, const WCHAR* end, char* out) {
  const WCHAR* q = p;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i lead = _mm_set1_epi16(ESCAPE_LEAD);
  const __m128i zero = _mm_setzero_si128();
  while (end - q >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const int plain = _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi16(v, lead),
                                                         _mm_cmpeq_epi16(_mm_and_si128(v, high), zero)));
    if (plain != 0xFFFF) {
      const int n = __builtin_ctz(~plain & 0xFFFF) / 2;
      for (int i = 0; i < n; ++i) *out++ = static_cast<char>(q[i]);
      return static_cast<int>(q - p) + n;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    out += 8;
    q += 8;
  }
  for (; q < end && *q < 0x80 && *q != ESCAPE_LEAD; ++q) *out++ = static_cast<char>(*q);
  return static_cast<int>(q - p);
}

static char* WideToInternalCp(UINT codePage, char* out, const WCHAR* text, int units) {
  const WCHAR* p = text;
  const WCHAR* end = text + (units > 0 ? units : 0);
  CodePageTables* t = TablesFor(codePage);
  for (; p < end; ++p) {
    WCHAR u = *p;
    if (u < 0x80 && u != ESCAPE_LEAD) {
      // Japanese text (code, markup, mixed prose) holds long runs of ASCII between its
      // double-byte characters.
      const int run = CopyAsciiRun(p, end, out);
      out += run;
      p += run;
      if (p == end) break;
      u = *p;  // the escape lead or a unit of 0x80 and above
    }
    if (u == ESCAPE_LEAD) {
      EncodeEscapeChar(u, reinterpret_cast<unsigned char*>(out));
      out += 4;
      continue;
    }
    unsigned bytes;
    if (t) {
      bytes = EncodeUnit(t, u);
    } else {
      BOOL usedDefault = FALSE;
      unsigned char b[4];
      int got = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &u, 1, reinterpret_cast<char*>(b), 4, nullptr,
                                    &usedDefault);
      bytes = usedDefault ? 0 : got == 1 ? b[0] : got == 2 ? static_cast<unsigned>(b[0] << 8 | b[1]) : 0;
    }
    if (bytes == 0) {
      EncodeEscapeChar(u, reinterpret_cast<unsigned char*>(out));
      out += 4;
    } else if (bytes < 0x100) {
      *out++ = static_cast<char>(bytes);
    } else {
      *out++ = static_cast<char>(bytes >> 8);
      *out++ = static_cast<char>(bytes & 0xFF);
    }
  }
  return out;
}

char* WideToInternal(char* out, const WCHAR* text, int units) {
  return WideToInternalCp(GetACP(), out, text, units);
}

char* WideToInternalZ(char* out, const WCHAR* text) {
  return WideToInternal(out, text, static_cast<int>(wcslen(text)) + 1);
}

int WideToInternalN(char* out, const WCHAR* text, int capacityBytes) {
  if (capacityBytes <= 0) return 0;
  int units = static_cast<int>(wcslen(text)) + 1;
  if (capacityBytes >= units * 4) {
    char* stop = WideToInternal(out, text, units);
    return static_cast<int>(stop - out) - 1;
  }
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(units) * 4));
  if (!block) {
    out[0] = 0;
    return 0;
  }
  int length = static_cast<int>(WideToInternal(block, text, units) - block) - 1;
  int copy = length < capacityBytes - 1 ? length : capacityBytes - 1;
  memcpy(out, block, static_cast<size_t>(copy));
  out[copy] = 0;
  TW_FREE(block);
  return copy;
}

// --- holders -------------------------------------------------------------------

static bool IsPassThrough(const char* text) {
  uintptr_t v = reinterpret_cast<uintptr_t>(text);
  return v < 0x10000 || text == reinterpret_cast<const char*>(-1);
}

// Bytes (or units) of a text and its terminator; with the list flag, of every further
// string up to and including the empty one that ends the list.
template <typename Char>
static size_t TextExtent(const Char* text, int listFlag) {
  auto length = [](const Char* p) {
    size_t n = 0;
    while (p[n]) ++n;
    return n;
  };
  size_t extent = length(text) + 1;
  if (listFlag && extent > 1) {
    while (true) {
      size_t n = length(text + extent);
      extent += n + 1;
      if (n == 0) break;
    }
  }
  return extent;
}

// The inline buffer, or a heap block of `bytes` rounded up to 8192; null when the block
// cannot be had (the holder then gives an empty text).
template <typename Char>
static Char* HolderBuffer(Char* inlineText, bool fitsInline, size_t bytes, UINT flags) {
  if (fitsInline) return inlineText;
  uint32_t size = static_cast<uint32_t>(bytes / 8192 * 8192);
  return static_cast<Char*>(TW_ALLOC(flags, size));
}

WCHAR* WideTextMake(WIDETEXT* w, const char* text, int listFlag) {
  w->guard = BUFFER_GUARD;
  if (IsPassThrough(text)) {
    w->text = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(text));
    w->length = 0;
    return w->text;
  }
  size_t bytes = TextExtent(text, listFlag);
  w->text = HolderBuffer(w->inlineText, bytes < 128, 2 * bytes + 8195, LMEM_FIXED | LMEM_ZEROINIT);
  if (!w->text) {
    w->text = w->inlineText;
    w->inlineText[0] = 0;
    w->length = 0;
    return w->text;
  }
  WCHAR* stop = InternalToWide(w->text, text, static_cast<int>(bytes));
  w->length = static_cast<int32_t>(stop - w->text) - 1;
  return w->text;
}

WCHAR* WideTextOf(WIDETEXT* w, const char* text) { return WideTextMake(w, text, 0); }

WCHAR* WideTextMakeN(WIDETEXT* w, const char* text, int bytes) {
  w->guard = BUFFER_GUARD;
  if (!text) {
    w->text = nullptr;
    w->length = 0;
    return nullptr;
  }
  if (bytes < 0) bytes = 0;
  w->text = HolderBuffer(w->inlineText, bytes + 1 < 128, 2 * static_cast<size_t>(bytes) + 8197,
                         LMEM_FIXED | LMEM_ZEROINIT);
  if (!w->text) {
    w->text = w->inlineText;
    w->inlineText[0] = 0;
    w->length = 0;
    return w->text;
  }
  WCHAR* stop = InternalToWide(w->text, text, bytes);
  *stop = 0;
  w->length = static_cast<int32_t>(stop - w->text);
  return w->text;
}

void WIDETEXT::Free() {
  if (guard != BUFFER_GUARD) {
    PlatformMessageBoxA(GetActiveWindow(), "Buffer overrun at WIDETEXT::Free()", nullptr,
                        MB_SYSTEMMODAL | MB_ICONERROR);
    guard = BUFFER_GUARD;
  }
  uintptr_t v = reinterpret_cast<uintptr_t>(text);
  if (v > 0xFFFF && text != reinterpret_cast<WCHAR*>(-1) && text != inlineText) {
    TW_FREE(text);
  }
  text = nullptr;
}

NARROWTEXT::~NARROWTEXT() { NarrowTextFree(this); }

char* NarrowTextMake(NARROWTEXT* n, const WCHAR* text, int listFlag) {
  if (!text) {
    n->text = nullptr;
    n->length = 0;
    return nullptr;
  }
  size_t units = TextExtent(text, listFlag);
  n->text = HolderBuffer(n->inlineText, units < 64, 4 * units + 8195, LMEM_FIXED);
  if (!n->text) {
    n->text = n->inlineText;
    n->inlineText[0] = 0;
    n->length = 0;
    return n->text;
  }
  char* stop = WideToInternal(n->text, text, static_cast<int>(units));
  n->length = static_cast<int32_t>(stop - n->text) - 1;
  return n->text;
}

char* NarrowTextOf(NARROWTEXT* n, const WCHAR* text) { return NarrowTextMake(n, text, 0); }

void NarrowTextFree(NARROWTEXT* n) {
  if (n->text && n->text != n->inlineText) TW_FREE(n->text);
  n->text = nullptr;
}

static void CopyFindData(FINDDATATEXT* out, const WIN32_FIND_DATAW& in) {
  memcpy(out, &in, offsetof(FINDDATATEXT, cFileName));
  WideToInternalN(out->cFileName, in.cFileName, sizeof out->cFileName);
  WideToInternalN(out->cAlternateFileName, in.cAlternateFileName, sizeof out->cAlternateFileName);
}

HANDLE FindFirstFileText(const char* path, FINDDATATEXT* data) {
  WIDETEXT w;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(WideTextOf(&w, path), &found);
  if (h != INVALID_HANDLE_VALUE) CopyFindData(data, found);
  return h;
}

BOOL FindNextFileText(HANDLE search, FINDDATATEXT* data) {
  WIN32_FIND_DATAW found;
  BOOL ok = FindNextFileW(search, &found);
  if (ok) CopyFindData(data, found);
  return ok;
}

// --- code-page variants -----------------------------------------------------------

int WideCharToCodePageChecked(UINT codePage, WCHAR u, unsigned char* out2, int* unmappable, int strict) {
  BOOL usedDefault = FALSE;
  if (!strict) {
    int got = WideCharToMultiByte(codePage, 0, &u, 1, reinterpret_cast<char*>(out2), 2, nullptr, &usedDefault);
    *unmappable = usedDefault ? 1 : 0;
    return got;
  }
  if (u < 0x80) {
    out2[0] = static_cast<unsigned char>(u);
    *unmappable = 0;
    return 1;
  }
  if (codePage == 0) {
    *unmappable = 1;
    return 0;
  }
  int got = WideCharToMultiByte(codePage, 0, &u, 1, reinterpret_cast<char*>(out2), 2, nullptr, &usedDefault);
  if (usedDefault || got <= 0) {
    *unmappable = 1;
    return got > 0 ? got : 0;
  }
  WCHAR back = 0;
  int units = MultiByteToWideChar(codePage, 0, reinterpret_cast<char*>(out2), got, &back, 1);
  *unmappable = (units == 1 && back == u) ? 0 : 1;
  return got;
}

int EncodeInternalCp(UINT codePage, char* out, int capacity, const WCHAR* units, int count, int escapes,
                     int* firstEscape) {
  if (firstEscape) *firstEscape = -1;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR u = units[i];
    unsigned char bytes[2];
    int unmappable = 0;
    int got = WideCharToCodePageChecked(codePage, u, bytes, &unmappable, 1);
    if (unmappable || u == ESCAPE_LEAD) {
      if (escapes) {
        if (capacity - written < 4) break;
        EncodeEscapeCharNoWidth(u, reinterpret_cast<unsigned char*>(out + written));
        if (u != ESCAPE_LEAD && firstEscape && *firstEscape < 0) *firstEscape = written;
        written += 4;
      } else {
        if (capacity - written < 1) break;
        out[written++] = '?';
      }
      continue;
    }
    if (got >= 2 && IsDBCSLeadByteEx(codePage, bytes[0])) {
      if (capacity - written < 2) break;
      out[written++] = static_cast<char>(bytes[0]);
      out[written++] = static_cast<char>(bytes[1]);
    } else {
      if (capacity - written < 1) break;
      out[written++] = static_cast<char>(bytes[0]);
    }
  }
  return written;
}

int DecodeInternalCp(UINT codePage, WCHAR* out, const char* text, int bytes, int* escapeSeen) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + (bytes > 0 ? bytes : 0);
  WCHAR* start = out;
  while (p < end) {
    if (*p == ESCAPE_LEAD && EscapeAt(p, end)) {
      *out++ = DecodeEscapeChar(p);
      if (escapeSeen) *escapeSeen = 1;
      p += 4;
      continue;
    }
    int n = (IsDBCSLeadByteEx(codePage, *p) && p + 1 < end) ? 2 : 1;
    // A character the system will not convert becomes '?' as in InternalToWide, so none is
    // dropped and the output never has more units than the input bytes.
    if (MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(p), n, out, 1) != 1) *out = L'?';
    ++out;
    p += n;
  }
  return static_cast<int>(out - start) * 2;
}

int IsRoundTripByte(UINT codePage, unsigned char b) {
  WCHAR u;
  char c = static_cast<char>(b);
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &c, 1, &u, 1) != 1) return 0;
  char back[4];
  BOOL usedDefault = FALSE;
  int got = WideCharToMultiByte(codePage, 0, &u, 1, back, 4, nullptr, &usedDefault);
  return got == 1 && !usedDefault && static_cast<unsigned char>(back[0]) == b;
}

int IsRoundTripDbcs(UINT codePage, const unsigned char* pair) {
  WCHAR u;
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(pair), 2, &u, 1) != 1)
    return 0;
  char back[4];
  BOOL usedDefault = FALSE;
  int got = WideCharToMultiByte(codePage, 0, &u, 1, back, 4, nullptr, &usedDefault);
  return got == 2 && !usedDefault && memcmp(back, pair, 2) == 0;
}

void AnsiToWidePath(WCHAR* out260, const char* text) { AnsiToWideN(out260, text, 260); }

void AnsiToWideN(WCHAR* out, const char* text, int capacityUnits) {
  if (capacityUnits <= 0) return;
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacityUnits) == 0) out[0] = 0;
  out[capacityUnits - 1] = 0;
}

// --- character-safe copies ---------------------------------------------------------

int CopyOneChar(UINT codePage, char** out, char* outEnd, const char** in, const char* inEnd) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*in);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(inEnd);
  int n = 1;
  if (end - p >= 4 && *p == ESCAPE_LEAD && IsEscapeSequence(p)) n = 4;
  else if (end - p >= 2 && IsDBCSLeadByteEx(codePage, *p)) n = 2;
  *in += n;
  if (outEnd - *out < n) return 0;
  memcpy(*out, p, static_cast<size_t>(n));
  *out += n;
  return 1;
}

void CopyTextBounded(char* out, const char* text, int size) {
  if (size <= 0) return;
  const int limit = size - 1;
  if (!text) text = "";
  const char* end = text + strlen(text);
  const char* p = text;
  int used = 0;
  while (p < end) {
    int n = InternalCharBytes(p, end);
    if (used + n > limit) break;
    memcpy(out + used, p, static_cast<size_t>(n));
    used += n;
    p += n;
  }
  out[used] = 0;
}

void CopyWholeChars(char* out, const char* text, int bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + (bytes > 0 ? bytes : 0);
  char* o = out;
  while (p < end) {
    int n = 1;
    ptrdiff_t left = end - p;
    if (*p == ESCAPE_LEAD && left >= 4 && IsEscapeSequence(p)) {
      n = 4;
    } else if (*p == ESCAPE_LEAD && left >= 2 && left < 4 && (p[1] & 0x80) && (left < 3 || (p[2] & 0x80))) {
      break;  // an escape char cut by the end of the range
    } else if (IsDBCSLeadByte(*p)) {
      if (left < 2) break;
      n = 2;
    }
    memcpy(o, p, static_cast<size_t>(n));
    o += n;
    p += n;
  }
  *o = 0;
}

static void ChangeCase(char* text, char from, char to, int delta) {
  unsigned char* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    if (*p == ESCAPE_LEAD && p[1] && p[2] && IsEscapeSequence(p)) {
      p += 4;
    } else if (IsDBCSLeadByteEx(932, *p) && p[1]) {
      p += 2;
    } else {
      if (*p >= static_cast<unsigned char>(from) && *p <= static_cast<unsigned char>(to)) *p = static_cast<unsigned char>(*p + delta);
      ++p;
    }
  }
}

void LowerCaseText(char* text) { ChangeCase(text, 'A', 'Z', 'a' - 'A'); }
void UpperCaseText(char* text) { ChangeCase(text, 'a', 'z', 'A' - 'a'); }

int IsInsideDbcsChar(const char* text, int position) {
  if (position <= 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!IsDBCSLeadByte(p[position - 1])) return 0;
  int i = 0;
  while (i < position) {
    if (IsDBCSLeadByte(p[i]) && p[i + 1]) i += 2;
    else i += 1;
  }
  return i != position;
}

const char* StrRChrText(const char* text, unsigned char c) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* last = nullptr;
  while (*p) {
    int n = 1;
    // This walk is looser than the escape test: a flag byte with bit 7 set still counts.
    if (*p == ESCAPE_LEAD && p[1] && p[2] && p[3] && (p[1] & 0x80) && (p[2] & 0x80) && (p[3] & 0x74) == 0x04) n = 4;
    else if (IsDBCSLeadByte(*p) && p[1]) n = 2;
    if (*p == c) last = p;
    p += n;
  }
  return reinterpret_cast<const char*>(last);
}

// Internal text: bytes of the ANSI code page (932 on the systems this editor is
// made for) in which a UTF-16 unit the code page cannot hold is kept as a 4-byte
// escape char 1A lo|80 hi|80 flag. Conversion to UTF-16 happens only at calls into
// the system.
//
// Escape char for unit u:
//   byte 0  0x1A
//   byte 1  (u & 0xFF) | 0x80
//   byte 2  (u >> 8)   | 0x80
//   byte 3  bit0 = bit 7 of u, bit1 = bit 15 of u, bit2 = 1 (marker),
//           bit3 = shown two columns wide (u > 0x4000), bits 4-7 = 0
// Read as a little-endian word w, a 4-byte run is an escape when
// (w & 0xF4808000) == 0x04808000 and its low byte is 0x1A.
#pragma once
#include <windows.h>
#include <emmintrin.h>
#include <stdint.h>

constexpr uint32_t BUFFER_GUARD = 0xCCAACCAA;
constexpr unsigned char ESCAPE_LEAD = 0x1A;
constexpr int ESCAPE_CHAR_BYTES = 4;

// --- the escape char ---------------------------------------------------------
// p points at a 0x1A byte with at least 3 more readable bytes; 1 when they pass the test.
// Inline: the row walkers of the store and the colouring passes test every 0x1A byte.
inline int IsEscapeSequence(const unsigned char* p) {
  return (p[1] & 0x80) && (p[2] & 0x80) && p[3] <= 0x0F && (p[3] & 0x04);
}
inline int IsEscapeSequence(const char* p) { return IsEscapeSequence(reinterpret_cast<const unsigned char*>(p)); }
inline WCHAR DecodeEscapeChar(const unsigned char* p) {
  unsigned flag = p[3];
  return static_cast<WCHAR>(((flag & 2) << 14) | ((p[2] & 0x7F) << 8) | ((flag & 1) << 7) | (p[1] & 0x7F));
}
inline WCHAR DecodeEscapeChar(const char* p) { return DecodeEscapeChar(reinterpret_cast<const unsigned char*>(p)); }
// With the display-width bit (set when u > 0x4000).
void EncodeEscapeChar(WCHAR u, unsigned char* out);
void EncodeEscapeCharNoWidth(WCHAR u, unsigned char* out);

// The first 0x1A (the lead of every escape char) in p[0..end), or null: sixteen bytes
// a step (the C library's memchr goes byte by byte here).
inline const unsigned char* FindSubByte(const unsigned char* p, const unsigned char* end) {
  const __m128i sub = _mm_set1_epi8(0x1A);
  while (end - p >= 16) {
    int m = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), sub));
    if (m) return p + __builtin_ctz(m);
    p += 16;
  }
  for (; p < end; ++p)
    if (*p == 0x1A) return p;
  return nullptr;
}
inline const char* FindSubByte(const char* p, const char* end) {
  return reinterpret_cast<const char*>(
      FindSubByte(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end)));
}

// --- converters ---------------------------------------------------------------
// Exactly `bytes` bytes in (terminators included if counted); one unit per character.
// Returns the output position after the last unit written.
WCHAR* InternalToWide(WCHAR* out, const char* text, int bytes);
WCHAR* InternalToWideZ(WCHAR* out, const char* text);   // text and its terminator
void InternalToWideN(WCHAR* out, const char* text, int capacityUnits);
// Exactly `units` units in, at most 4 bytes out per unit. Returns the position after the last byte.
char* WideToInternal(char* out, const WCHAR* text, int units);
char* WideToInternalZ(char* out, const WCHAR* text);
// Bounded: returns the bytes written without the terminator (the cut may fall inside a character).
int WideToInternalN(char* out, const WCHAR* text, int capacityBytes);

// --- holders for one system call --------------------------------------------
struct WIDETEXT {
  WCHAR* text;          // inline buffer, heap block, or a passed-through resource number / -1
  WCHAR inlineText[128];
  uint32_t guard;       // BUFFER_GUARD, checked by Free
  int32_t length;       // units converted, without the terminator
  WIDETEXT() : text(nullptr), guard(BUFFER_GUARD), length(0) {}
  ~WIDETEXT() { Free(); }
  WIDETEXT(const WIDETEXT&) = delete;
  WIDETEXT& operator=(const WIDETEXT&) = delete;
  void Free();
};

// A text value below 0x10000 (resource number, atom) or -1 passes through unchanged.
// listFlag: the text is a list of zero-terminated strings ended by an empty one.
WCHAR* WideTextMake(WIDETEXT* w, const char* text, int listFlag);
WCHAR* WideTextOf(WIDETEXT* w, const char* text);
WCHAR* WideTextMakeN(WIDETEXT* w, const char* text, int bytes);

struct NARROWTEXT {
  char* text;
  char inlineText[256];
  int32_t length;       // bytes converted, without the terminator
  NARROWTEXT() : text(nullptr), length(0) {}
  ~NARROWTEXT();
  NARROWTEXT(const NARROWTEXT&) = delete;
  NARROWTEXT& operator=(const NARROWTEXT&) = delete;
};
char* NarrowTextMake(NARROWTEXT* n, const WCHAR* text, int listFlag);
char* NarrowTextOf(NARROWTEXT* n, const WCHAR* text);
void NarrowTextFree(NARROWTEXT* n);

// WIN32_FIND_DATAW with its two names as internal text.
#pragma pack(push, 4)
struct FINDDATATEXT {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[1040];
  char cAlternateFileName[56];
};
#pragma pack(pop)
static_assert(offsetof(FINDDATATEXT, cFileName) == 44, "fixed part is 44 bytes");
static_assert(sizeof(FINDDATATEXT) == 44 + 1040 + 56, "FINDDATATEXT size");
HANDLE FindFirstFileText(const char* path, FINDDATATEXT* data);
BOOL FindNextFileText(HANDLE search, FINDDATATEXT* data);

// --- code-page variants -----------------------------------------------------------
int WideCharToCodePageChecked(UINT codePage, WCHAR u, unsigned char* out2, int* unmappable, int strict);
int EncodeInternalCp(UINT codePage, char* out, int capacity, const WCHAR* units, int count,
                     int escapes, int* firstEscape);
int DecodeInternalCp(UINT codePage, WCHAR* out, const char* text, int bytes, int* escapeSeen);
int IsRoundTripByte(UINT codePage, unsigned char b);
int IsRoundTripDbcs(UINT codePage, const unsigned char* pair);
void AnsiToWidePath(WCHAR* out260, const char* text);
void AnsiToWideN(WCHAR* out, const char* text, int capacityUnits);

// --- character-safe copies and edits ---------------------------------------------
int CopyOneChar(UINT codePage, char** out, char* outEnd, const char** in, const char* inEnd);
// text (null: "") into out of size bytes, terminator included, cut before a character
// that would not fit whole; nothing when size is 0.
void CopyTextBounded(char* out, const char* text, int size);
void CopyWholeChars(char* out, const char* text, int bytes);
void LowerCaseText(char* text);
void UpperCaseText(char* text);
int IsInsideDbcsChar(const char* text, int position);
const char* StrRChrText(const char* text, unsigned char c);

// Bytes of the character at p in the ANSI code page: 4 for an escape (when 4 bytes
// remain before end), 2 for a lead byte with a non-zero trail, else 1.
int InternalCharBytes(const char* p, const char* end);

// The matching core of TWJRE.DLL: compiles a pattern of the dialect written down in
// Twjre.h into a program for a backtracking machine and searches internal text with it.
//
// Pure C++ on purpose: no windows.h, no allocation through the platform layer, so the
// same sources build natively on Linux for the differential test against another
// engine and for the benchmark. The DLL layer (TwjreDll.cpp) maps records onto this.
//
// Text model: internal text. A character is, in this order, a 4-byte escape starting
// with 0x1A that passes the escape test, a lead byte (per the lead table) followed by a
// non-zero byte, or one byte. Matches start and end only on character boundaries.
//
// Safety: neither the compiler nor the matcher recurses; the matcher's backtrack stack
// lives on the heap with a cap, and every search has a step budget that grows with the
// text searched. A spent budget or a full stack ends the search with an error code.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Error codes; the DLL stores them in the record and GetJreMessage gives their text.
enum JreError : int {
  JRE_OK = 0,
  JRE_ERR_MEMORY = 1,
  JRE_ERR_SYNTAX = 2,           // misplaced metacharacter, bad escape
  JRE_ERR_PAREN = 3,            // unbalanced parentheses
  JRE_ERR_BRACKET = 4,          // class without "]"
  JRE_ERR_NOTHING_TO_REPEAT = 5,
  JRE_ERR_RANGE = 6,            // class range out of order or {n,m} with n > m
  JRE_ERR_BACKREF = 7,          // reference to a group that is not defined
  JRE_ERR_LOOKBEHIND = 8,       // look-behind without an upper length bound
  JRE_ERR_TOO_BIG = 9,          // repetition count or program size over the limits
  JRE_ERR_NESTING = 11,         // groups nested too deep
  JRE_ERR_EMPTY = 12,           // empty pattern given where one is required
  JRE_ERR_TOO_COMPLEX = 40,     // step budget or backtrack stack spent while matching
  JRE_ERR_NOT_COMPILED = 41,    // matching with a record that holds no program
  JRE_ERR_BAD_RECORD = 42,      // record size or state not valid
};

constexpr int JRE_MAX_GROUPS = 10;        // group 0 is the whole match, 1-9 the groups
constexpr int JRE_MAX_REPEAT = 100000;    // largest n or m of {n,m}
constexpr int JRE_MAX_NESTING = 200;      // open groups at once

struct JRE_PROGRAM;

struct JRE_COMPILE_OPTIONS {
  int ignoreCase;                  // ASCII and, with the code page 932 table, full-width Latin
  const unsigned char* leadTable;  // 256 entries, nonzero = lead byte; null = code page 932
  int foldFullWidth;               // fold Ａ-Ｚ / ａ-ｚ under ignore case (only sane with 932)
};

struct JRE_MATCH {
  size_t start, end;                       // the whole match
  int64_t group[JRE_MAX_GROUPS][2];        // start/end per group, -1 when it took no part
};

struct JRE_SEARCH_LIMITS {
  uint64_t baseSteps;       // budget before the text-length share; 0 = default
  uint32_t stepsPerByte;    // budget added per byte searched; 0 = default
  size_t maxFrames;         // backtrack stack cap; 0 = default
  uint32_t flags;           // JRE_SEARCH_NO_SHORTCUTS: every boundary through the machine
};
constexpr uint32_t JRE_SEARCH_NO_SHORTCUTS = 1;   // for tests that check the shortcuts

// Compiles `length` bytes. Null on failure with *error (and *errorPos, the byte offset
// where parsing stopped) set. The program owns all its memory; free with JreFree.
JRE_PROGRAM* JreCompile(const unsigned char* pattern, size_t length,
                        const JRE_COMPILE_OPTIONS* options, int* error, size_t* errorPos);
void JreFree(JRE_PROGRAM* program);
int JreGroupCount(const JRE_PROGRAM* program);     // capturing groups, 0-9
int JreCanMatchEmpty(const JRE_PROGRAM* program);  // 1 when the empty string can match

// Leftmost match starting at or after `from` (moved forward to a character boundary
// when it lies inside a character). Text before `from` is seen by look-behind, \b and ^.
// Returns 1 found (*match filled), 0 none, -error on failure.
int JreSearch(const JRE_PROGRAM* program, const unsigned char* text, size_t length,
              size_t from, JRE_MATCH* match, const JRE_SEARCH_LIMITS* limits);

// --- character helpers shared with the fuzzy converter and the DLL ------------------
extern const unsigned char g_jreLead932[256];
// 1 when the 4 bytes at p form an escape char (caller guarantees 4 readable bytes).
inline int JreIsEscape(const unsigned char* p) {
  return p[0] == 0x1A && (p[1] & 0x80) && (p[2] & 0x80) && p[3] <= 0x0F && (p[3] & 0x04);
}
inline uint32_t JreDecodeEscape(const unsigned char* p) {
  return ((p[3] & 2u) << 14) | ((p[2] & 0x7Fu) << 8) | ((p[3] & 1u) << 7) | (p[1] & 0x7Fu);
}
// Bytes of the character at p (p < end).
inline size_t JreCharLen(const unsigned char* p, const unsigned char* end, const unsigned char* lead) {
  if (p[0] == 0x1A && end - p >= 4 && JreIsEscape(p)) return 4;
  if (lead[p[0]] && end - p >= 2 && p[1] != 0) return 2;
  return 1;
}
// Character code: a byte as itself, a pair as lead << 8 | trail, an escape 0x10000 | unit.
inline uint32_t JreCharCode(const unsigned char* p, size_t len) {
  if (len == 4) return 0x10000u | JreDecodeEscape(p);
  if (len == 2) return (uint32_t(p[0]) << 8) | p[1];
  return p[0];
}
// Start of the character that ends at `pos` (pos > low); `low` must be a boundary.
size_t JrePrevBoundary(const unsigned char* text, size_t length, size_t pos, size_t low,
                       const unsigned char* lead);
// First boundary at or after pos, given a boundary `low` <= pos.
size_t JreBoundaryAtOrAfter(const unsigned char* text, size_t length, size_t pos, size_t low,
                            const unsigned char* lead);
// The word-character rule of \w, \b, \< and \>.
int JreIsWordCode(uint32_t code);

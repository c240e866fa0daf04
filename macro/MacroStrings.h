// The text functions of the macro language on internal text. Three units count a
// position: string units (bytes, except that an escape counts its display width, 1 or
// 2), characters (every character 1) and raw bytes (an escape 4). A double-byte
// character of the code page is two string units and may be cut between its bytes; an
// escape of width 2 cut in the middle becomes "?".
#pragma once
#include <stdint.h>

// One character of internal text at p: its bytes and its string units.
struct MacroChar {
  int bytes;
  int units;
};
MacroChar MacroCharAt(unsigned codePage, const unsigned char* p);

int MacroStrUnits(unsigned codePage, const char* s);
int MacroStrChars(unsigned codePage, const char* s);
// Substrings into out (room for strlen(s) + 1). count < 0: to the end. A negative start
// or count counts as 0.
void MacroSubstrUnits(unsigned codePage, const char* s, int64_t start, int64_t count, char* out);
void MacroSubstrChars(unsigned codePage, const char* s, int64_t start, int64_t count, char* out);
// Forward and backward search; hasStart false: no start given. Units or characters.
int64_t MacroStrSearch(unsigned codePage, const char* s, const char* sub, bool hasStart, int64_t start, bool chars);
int64_t MacroStrSearchBack(unsigned codePage, const char* s, const char* sub, bool hasStart, int64_t start,
                           bool chars);
// The index conversions of the extension codes 1-4.
enum MacroIndexKind { MACRO_BYTE_TO_UNIT = 1, MACRO_UNIT_TO_BYTE = 2, MACRO_CHAR_TO_UNIT = 3, MACRO_UNIT_TO_CHAR = 4 };
int64_t MacroConvertIndex(unsigned codePage, const char* s, int64_t index, int kind);

int64_t MacroVal(const char* s);
int64_t MacroAscii(unsigned codePage, const char* s);
// char: out holds 3 bytes. unichar: out holds 9 bytes.
void MacroCharText(int64_t n, char* out);
void MacroUnicharText(unsigned codePage, int64_t n, char* out);
// tolower / toupper in place; mode bit 0 ASCII letters, bit 1 the full-width Latin
// letters of code page 932.
void MacroChangeCase(unsigned codePage, char* s, unsigned mode, bool upper);

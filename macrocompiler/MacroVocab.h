// The constant vocabulary of the macro language: statement keywords, editor
// command names, value keywords, value functions and key names, with the
// lookups the compiler uses and the reverse lookups the printer uses.
// All tables are read-only and per process; nothing here lives in the shared section.
#pragma once
#include <stdint.h>
#include "macrocompiler/MacroCode.h"

// Operand family of a statement opcode; FAM_NONE for 179, 189 and 205-255.
MacroFamily MacroOpcodeFamily(unsigned opcode);

// Statement keyword of exactly `length` bytes at word. Returns the opcode or -1.
// "endmacro" yields OP_ENDMACRO and "freedll" OP_FREEDLL (the compiler picks the
// argument forms 182 / 183 itself).
int MacroFindStatement(const char* word, int length);
// Keyword the printer writes for an opcode (empty for the families it spells itself).
const char* MacroStatementKeyword(unsigned opcode);

// Command number (1-498) whose name is exactly the word, or 0.
int MacroFindCommand(const char* word, int length);
// Name of command n (the 32-byte slot n-1); "" for an unnamed or out-of-range number.
const char* MacroCommandName(unsigned n);

// Virtual-key code of a key statement word (up, down, right, left, escape), or 0.
int MacroFindKey(const char* word, int length);
// Key word for a virtual-key code; "???" for any other code.
const char* MacroKeyName(unsigned vk);

struct MacroFunctionInfo {
  const char* name;
  uint8_t token;       // 255 for an extension
  uint8_t subCode;     // extension sub-code, else 0
  MacroArgForm form;
};

// Matches a built-in function or extension keyword at p (p[0] in a-z): the name's
// bytes must stand there and be followed by neither a letter nor a digit.
// Returns the entry and its length, or null.
const MacroFunctionInfo* MacroMatchFunction(const char* p, int* length);
// Same for the value-keyword table; returns the token code (18-245) or 0.
int MacroMatchValueKeyword(const char* p, int* length);

// Printer side: the function of a token (or of 255 and a sub-code), or null.
const MacroFunctionInfo* MacroFunctionOfToken(unsigned token);
const MacroFunctionInfo* MacroFunctionOfExtension(unsigned subCode);
// Value keyword of a token (135 gives "encode"), or null.
const char* MacroValueKeywordName(unsigned token);

// Encoding words (sjis 1 ... utf32_be 28); the word of a number, or null.
int MacroFindEncoding(const char* word, int length);
const char* MacroEncodingName(unsigned number);

inline bool MacroIsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool MacroIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool MacroIsAlnum(unsigned char c) { return MacroIsAsciiLetter(c) || MacroIsDigit(c); }

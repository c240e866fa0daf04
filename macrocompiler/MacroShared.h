// TARNMAC's library state. Everything in TarnmacShared lies in one data section
// marked shared: one copy for all processes that load the library. Handles and
// view addresses in it are valid only in the process named beside them, which is
// why each carries the id of that process.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "macrocompiler/MacroCode.h"
#include "macrocompiler/TarnmacApi.h"

struct LABELCACHEENTRY {
  char name[32];       // at most 30 characters, NUL-terminated
  uint16_t offset;     // byte code offset after the label statement
};

constexpr int SWITCH_ENTRIES = 31;   // one store plus three per pushed level

struct TarnmacShared {
  // --- variable store ---
  HANDLE storeMapping;        // valid in handleProcess
  char* view;                 // valid in viewProcess
  DWORD handleProcess;        // process in which storeMapping and pushed[] are valid
  DWORD viewProcess;          // process that mapped view (0: none)
  uint32_t committed;
  uint32_t used;
  int32_t nestLevel;
  int32_t begun;
  uint32_t ceiling;           // 0 reads as 2 MB
  // Offset of the name of the string record last replaced by SetStrVar, or -1.
  // An offset rather than an address so that it means the same in every process.
  int32_t cacheOffset;
  // Bumped by every change that adds, removes or moves a record, in any process.
  uint32_t storeGeneration;
  // Bumped with the generation and whenever a value's address could change otherwise (the
  // view mapped or unmapped, the nest level that a local's name reads under changed): an
  // address ResolveNumVar gave holds while this stays.
  uint32_t slotStamp;
  // --- numbered slots and nested macros ---
  int64_t slots[MACRO_NUMBERED_SLOTS];
  int32_t stringSlotFlags[MACRO_NUMBERED_SLOTS];
  int32_t pushDepth;
  HANDLE pushed[MACRO_MAX_PUSH];
  // --- hand-over ---
  int32_t switchCount;
  HANDLE switchHandles[SWITCH_ENTRIES];
  int32_t replacedCount;
  DWORD replacedProcess;
  HANDLE replaced[SWITCH_ENTRIES];
  // --- compiler ---
  uint16_t codePage;
  int32_t labelCount;
  LABELCACHEENTRY labels[MACRO_LABEL_CACHE];
  int32_t mixLine;
};

extern TarnmacShared g_mac;

// Per-process: the library's module handle (for its string table).
extern HMODULE g_macModule;

// Message boxes of the library, through the platform hook.
int MacroBox(HWND owner, const char* text, UINT flags);
// Loads string-table text id into buffer (falls back to a built-in copy).
void MacroLoadString(int id, char* buffer, int capacity);

// Lead-byte tests with the shared code page. Word scanning with 932 takes every
// byte above 0x80; literals and the printer always ask the system.
bool MacroIsWordLead(unsigned char c);
bool MacroIsLiteralLead(unsigned char c);

// Compiler error ids (string table of the library).
enum {
  IDS_MAC_OVERFLOW = 4,
  IDS_MAC_NESTS = 5,
  IDS_MAC_UNMATCHED = 6,
  IDS_MAC_KEYWORD = 8,
  IDS_MAC_FORMULA = 11,
  IDS_MAC_BRACES = 12,
  IDS_MAC_COMMA = 13,
  IDS_MAC_SETTING = 14,
  IDS_MAC_CHARCODE = 15,
  IDS_MAC_DEEP = 16,         // groups, indexes and argument lists nested past MACRO_MAX_NESTING
  IDS_MAC_LONG_STRING = 17,  // a string literal of more than MACRO_MAX_LITERAL bytes
  IDS_MAC_OPEN_STRING = 18,  // a string literal the text ends in
  IDS_MAC_NUL = 19,          // a NUL byte inside the text
  IDS_MAC_BIG_NUMBER = 20,   // an integer literal past what its token holds
  IDS_MAC_STORE_FULL = 21,   // the variable store would pass its ceiling
};

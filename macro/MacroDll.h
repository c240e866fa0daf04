// Macro DLLs: libraries a macro loads by name and whose exports it calls with numbers and
// strings, narrow or in UTF-16. One current library per process (the loaddll statement)
// and a table of further ones (the loaddll function, handles index + 1) that ends with
// the run. A library exporting STARTUNIMACRO takes internal text and is told so once;
// one exporting FLOATMACRO is refused. With the environment's bridge option (X64 bit 2) a
// 32-bit library is loaded into the 64/32 bridge's helper (platform/Bridge.h) and called
// there; without it, it is refused with its own message.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "macro/MacroRun.h"

struct MacroDllEntry {
  HMODULE module;
  int32_t bridged;
  int32_t reserved;
  int32_t unicodeAware;
  int32_t normalise;
};

// The 16-byte record handed to STARTUNIMACRO.
struct MacroDllStart {
  uint32_t size;
  uint32_t reserved;
  int32_t* normaliseFlag;
};
static_assert(sizeof(MacroDllStart) == 16, "MacroDllStart size");

constexpr int MACRO_DLL_MAX = 128;
constexpr int MACRO_DLL_SLOTS = 64;

// Loads one library into *out; 1, 0 after a reported error that ends the run (a float
// library), -1 after one that does not (a 32-bit library); loaded tells whether a module
// came. A name without a folder is looked for in the macro folder, then in the
// system folder; never in the current folder.
int LoadMacroDll(MACRO_RUN_STATE* rs, const char* name, MacroDllEntry* out, int* loaded);
int RegisterMacroDll(const MacroDllEntry* entry);
MacroDllEntry* FindMacroDll(int64_t handle);
int UnregisterMacroDll(int64_t handle);
void ClearMacroDllTable();
// The run's end: the table goes, the bridge's helper is stopped and a bridged current
// library forgotten with it.
void EndMacroDllRun();

// Statements: loaddll (93), freedll (94, and 183 with a handle).
const uint8_t* LoadDllStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
const uint8_t* FreeDllStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);
// Value functions: dllfunc, dllfuncstr, dllfuncw, dllfuncstrw (143, 144, 252, 253),
// loaddllfile (208), and the extensions loaddll (9) and getloaddllfile (10).
int DllFuncValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token);
int LoadDllFileValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token);
int LoadDllValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned sub);
int GetLoadDllFileValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned sub);

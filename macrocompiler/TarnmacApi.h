// The exports of TARNMAC.DLL as the editor binds them by name (GetProcAddress).
// Every export uses the platform's one x64 calling convention (WINAPI is that
// convention); names are undecorated (TARNMAC.def).
#pragma once
#include <windows.h>
#include <stdint.h>

// Parameter record of InitMacroEx.
struct INITMACROEX {
  int32_t size;     // 8; not checked
  int32_t memory;   // store ceiling in units of 2 MB; 0 means 2 MB
};
static_assert(sizeof(INITMACROEX) == 8, "INITMACROEX is 8 bytes");

constexpr int MACRO_FRAME_BYTES = 376;          // opaque caller context of a nested macro
constexpr int MACRO_FRAME_CODE_HANDLE = 16;     // the one field TARNMAC reads: code mapping handle
constexpr int MACRO_NUMBERED_SLOTS = 30;
constexpr int MACRO_MAX_PUSH = 10;
constexpr uint16_t MACRO_LABEL_NOT_CACHED = 0xFFFF;

// Names passed to the variable operations: a leading '#' (numeric) or '$' (string)
// marks a local of the current nest level; the name is not changed by the call.
typedef int(WINAPI* InitMacroExFn)(const INITMACROEX* p);
typedef int(WINAPI* LoadMacroFn)(HWND owner, const char* name, const char* source, int length,
                                 unsigned char* code, int capacity);
typedef int(WINAPI* SaveMacroFn)(HWND owner, HANDLE file, const unsigned char* code, int length);
typedef int(WINAPI* BeginMacroFn)(void);
typedef void(WINAPI* EndMacroFn)(void);
typedef int(WINAPI* SetNumVarFn)(char* name, int64_t value);
typedef int64_t(WINAPI* GetNumVarFn)(char* name);
// The address of the numeric variable's value in this process's view of the store, or
// null when it has no record (it reads as 0). The address holds while the word *stamp
// points at keeps the value it had at the call: a loop reads and writes its variables
// there instead of looking their names up at each turn. Writing 0 through it is not a
// deletion; a 0 goes through SetNumVar.
typedef int64_t*(WINAPI* ResolveNumVarFn)(char* name, const volatile uint32_t** stamp);
typedef int64_t(WINAPI* SetNumVar2Fn)(int index, int64_t value);
typedef int64_t(WINAPI* GetNumVar2Fn)(int index);
typedef int(WINAPI* SetStrVarFn)(char* name, const char* text);
typedef const char*(WINAPI* GetStrVarFn)(char* name);
typedef int(WINAPI* ClearLocalVarFn)(void);
typedef int(WINAPI* GiveNestCountFn)(int level);
typedef int(WINAPI* PushMacroFn)(const void* frame376);
typedef int(WINAPI* PopMacroFn)(void* frame376);
typedef int(WINAPI* VarLockFn)(void);
typedef int(WINAPI* VarUnlockFn)(void);
typedef int(WINAPI* SwitchProcessFn)(HWND target);
typedef void(WINAPI* CancelSwitchProcessFn)(void);
typedef int(WINAPI* CloseHandleAfterDupFn)(void);
// Low 16 bits hold the cached offset, or 0xFFFF.
typedef unsigned(WINAPI* GetLabelCacheFn)(const char* label);
typedef int(WINAPI* GetSetLineNoInfoFn)(int, void*, int, int);
typedef int(WINAPI* GetAndOrNotMixErrorLineNoFn)(void);
typedef int(WINAPI* SetCodePageFn)(int codePage);
typedef void(WINAPI* ShowVarsFn)(void);

// Test-only exports (not bound by the editor).
// Installs a message-box hook inside the library (the library holds its own copy of
// the platform hook). Returns the previous hook.
typedef int (*TarnmacMessageBoxHookFn)(HWND owner, const WCHAR* text, const WCHAR* caption, UINT flags);
typedef TarnmacMessageBoxHookFn(WINAPI* TarnmacTestSetMessageBoxHookFn)(TarnmacMessageBoxHookFn hook);
// Walks the store and checks its invariants; 0 when they hold.
typedef int(WINAPI* TarnmacTestCheckStoreFn)(void);
// Reads one internal counter (TARNMAC_INFO_*).
typedef int64_t(WINAPI* TarnmacTestInfoFn)(int what);
enum {
  TARNMAC_INFO_CEILING = 1,
  TARNMAC_INFO_COMMITTED = 2,
  TARNMAC_INFO_USED = 3,
  TARNMAC_INFO_PUSH_DEPTH = 4,
  TARNMAC_INFO_SWITCH_COUNT = 5,
  TARNMAC_INFO_REPLACED_COUNT = 6,
  TARNMAC_INFO_BEGUN = 7,
  TARNMAC_INFO_NEST_LEVEL = 8,
  TARNMAC_INFO_CODE_PAGE = 9,
  TARNMAC_INFO_LABEL_COUNT = 10,
  TARNMAC_INFO_VIEW_MAPPED = 11,    // 1 when this process holds the store's view
  TARNMAC_INFO_STORE_HANDLE = 12,   // the store mapping handle value held in the shared state
  TARNMAC_INFO_PUSHED_HANDLE = 100, // + level: the record handle of a pushed level
  TARNMAC_INFO_SWITCH_ENTRY = 200,  // + index: a saved handle of the last hand-over
};

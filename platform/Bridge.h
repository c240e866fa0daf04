// The 64/32-bit bridge: a 64-bit editor cannot load a 32-bit library, so it starts the
// helper process TwDll64x32.bin from the program folder, loads the library there and sends
// every operation on it as a thread message (platform/Messages.h, BRIDGEREQ_*); the helper
// answers with BRIDGE_REPLY and sets the event the request carried. Records in
// platform/BridgeLayout.h. One bridge per process, used only by the user-interface thread.
//
// thread      | started by          | memory it writes                  | how it stops
// helper proc | StartBridgeProcess  | mappings it duplicates to us      | WM_QUIT, then 10 s, then terminated
//
// Every operation also takes a bridged flag: 0 means the module is an ordinary one of this
// process and the operation calls the system (or the function) directly.
#pragma once
#include <windows.h>
#include <stdint.h>

// 1 started and greeted, 0 failed. Clears the broken flag.
int StartBridgeProcess();
// Non-zero while the helper exists and has not ended.
int IsBridgeAlive();
// Posts WM_QUIT, waits up to 10 s, then terminates; nothing when no helper is known.
void StopBridgeProcess();
// The broken flag: set when the helper ended, or the user broke the connection, during a
// request. Take reads and clears it.
int IsBridgeBroken();
int TakeBridgeBroken();
void ClearBridgeBroken();

// One request; the 64-bit answer, 0 when none came (helper gone, user broke it off).
uint64_t BridgeRequest(UINT message, LPARAM lParam);
// With data: a new mapping of that size holding it; without: the size itself as lParam.
uint64_t BridgeRequestWithData(UINT message, const void* data, size_t size);
// Duplicates the mapping into the helper and closes the editor's own handle.
uint64_t BridgeRequestWithHandle(UINT message, HANDLE mapping);

// An answer mapping the helper handed back, mapped for reading; *size is the view's real
// size, which bounds every read. Null (and the handle closed) when it cannot be mapped.
const void* MapBridgeAnswer(HANDLE mapping, size_t* size);
// Unmaps the view and closes the handle; nothing for null.
void CloseBridgeMapping(HANDLE mapping, const void* view);

// path: full path, internal text. Tries the system loader first; a 32-bit x86 image is
// loaded through the helper (started when needed) and *bridged becomes 1.
HMODULE LoadLibraryBridged(const char* path, int* bridged);
int FreeLibraryBridged(HMODULE module, int bridged);
// The module's path (internal text for a bridged one); its length, 0 on failure.
DWORD GetModuleFileNameBridged(HMODULE module, char* buffer, DWORD size, int bridged);
FARPROC GetProcAddressBridged(HMODULE module, const char* name, int bridged);

// kind BRIDGEREQ_CALL or BRIDGEREQ_CALLTEXT. args hold 64-bit values; a slot whose
// isString byte is set holds a pointer to the string (UTF-16 when wide), or 0. Direct: the
// function gets 8, 16 or 32 arguments by the count. Bridged text call: the text is copied
// into *text (heap block, TW_FREE, always ended by its terminator; null when none came)
// and the result is 1; the numeric call returns the function's value.
int64_t CallBridged(UINT kind, FARPROC function, int count, const int64_t* args, const uint8_t* isString,
                    int bridged, void** text, int wide);

// The filter records of an enumeration function. Direct: the library's own array (*owned
// null). Bridged: a private copy with the offsets turned into pointers into it and an end
// record of its own; *owned is that block (FreeBridgedFilters). Null when none came.
void* EnumFiltersBridged(FARPROC enumerate, int bridged, void** owned);
void FreeBridgedFilters(void* owned);
DWORD GetFilterVersionBridged(FARPROC version, int bridged);
// kind BRIDGEREQ_FILTERWIDE (text UTF-16) or BRIDGEREQ_FILTERMULTIBYTE (internal text).
// The converted text in a movable global block the caller frees; null for none. The
// parameter buffer gets the filter's rewritten parameter (at most parameterSize bytes).
HGLOBAL CallFilterBridged(UINT kind, FARPROC function, HWND window, const void* text, UINT codePage, char* parameter,
                          UINT parameterSize, int bridged);

// For tests: how many times the helper was started.
int BridgeStartCount();

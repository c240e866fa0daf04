// Small routines that the statements and value functions share: text conversions for
// the system and the search buffers, the unpacking of search options, folders, dates,
// window and run routines, the completion option words, and the worker threads of the
// waiting statements.
#pragma once
#include <windows.h>
#include <stdint.h>

struct MACRO_RUN_STATE;

// --- text conversions ---------------------------------------------------------------
// The text as UTF-16 through code page 932 (the window's text code page when the macro
// came from a UTF-16 source, which also sets *needsWide). destination holds capacity
// units; returns the units written without the terminator.
int ToWideText(MACRO_RUN_STATE* rs, WCHAR* destination, int capacity, const char* text, int* needsWide);
// The string register as UTF-16 in a 4096-unit buffer (at most 4095 units and a NUL).
void StoreWideText(MACRO_RUN_STATE* rs, uint16_t* buffer4096);
// UTF-16 back to internal text with the window's code page; returns the bytes written.
int InternalFromWide(MACRO_RUN_STATE* rs, char* destination, const WCHAR* text, int capacity);

// --- search options -------------------------------------------------------------------
enum MacroOptionKind { MACRO_OPT_SEARCH = 0, MACRO_OPT_GREP = 1, MACRO_OPT_DIALOG = 2, MACRO_OPT_GREPREPLACE = 3 };
// The decoded option bits, as the shared search options keep them.
struct MacroSearchOptions {
  uint8_t word, caseSense, replaceMode, ask, regular, fuzzy, subfolders, icon, fileList, fullPath, linkNext;
  uint8_t hilightSearch, hilightReplace, ruleMask, ruleMode, ruleOn, loop, noClose, backup, preview, outputKind;
  uint8_t unmatch, unmatchValue;
};
// The flag byte into the shared options; for the search kinds, whether the search must
// stay inside the selection (0x40 and a selection that is not a box).
bool StoreSearchFlags(MACRO_RUN_STATE* rs, unsigned flags, int kind, bool selectionIsPlain);
void StoreExtendedOptions(MACRO_RUN_STATE* rs, uint32_t bits, int kind);
// The packed option word (and the second word) back into the options.
void UnpackSearchOptions(MACRO_RUN_STATE* rs, uint32_t packed, bool hasSecond, uint32_t second);
// The options as last stored (kept in the run's window's shared block).
void MacroReadSearchOptions(MACRO_RUN_STATE* rs, MacroSearchOptions* out);
// An option number folded into the statement flag byte (0x100 -> 0x04, 0x200 -> 0x08,
// 0x400 -> 0x80; 0x40 and 0x33 as they are).
unsigned FoldOptionNumber(uint32_t number);

// --- folders and names ----------------------------------------------------------------
// Both end with a backslash. An empty setting gives the program folder.
void MacroFolderPath(MACRO_RUN_STATE* rs, char* buffer1040, bool addProgramFolder);
void SettingFolderPath(MACRO_RUN_STATE* rs, char* buffer1040, bool addProgramFolder);
bool IsLegacyIniName(const char* name);
// Decimal or 0x-hexadecimal after spaces; the cursor stops at the first other byte.
uint32_t ParseNumber(const char** cursor);
int DateText(char* buffer, const SYSTEMTIME* time);
int TimeText(char* buffer, const SYSTEMTIME* time);
void ShortPathLower(char* path260);
// 0 when nothing is found; mode bit 0 the attributes, bit 1 the size (-1 from 4 GB up); else 1.
uint32_t FileExistsInfo(const char* name, unsigned mode);

// --- window and run routines ------------------------------------------------------------
// 1 for an editor frame window ("Tarnwick32Class") of any process.
bool IsEditorFrame(HWND window);
// Greys (1) or enables (0) the Close item of the window's system menu; the previous state.
UINT GreyCloseItem(MACRO_RUN_STATE* rs, int grey);
void ResetMacroTitles(MACRO_RUN_STATE* rs, WPARAM code);
// "Do you want to stop macro execution?": true when answered Yes.
bool AskStopMacro(MACRO_RUN_STATE* rs);
// kind 0 the error-messages byte, 1 the shared error-mode byte (both set to "not value"
// and give the inverse of the old value), 2 and 3 the shared error-mode words.
int64_t SetMacroErrorMode(MACRO_RUN_STATE* rs, int kind, int64_t value);
void InsertMacroText(MACRO_RUN_STATE* rs, const char* text, bool fix, bool hasOptions, int64_t options);
// Keeps the search state in the "@_s*" variables once per run (compatible mode).
void SaveSearchStateToVariables(MACRO_RUN_STATE* rs);

// --- completion option words over the 1170-byte completion settings record ----------------
uint32_t PackCompletionOptions(const uint8_t* record);
void UnpackCompletionOptions(uint8_t* record, uint32_t word);
uint32_t PackCompletionFlags(const uint8_t* record);
void UnpackCompletionFlags(uint8_t* record, uint32_t word);

// --- worker threads of the waiting statements ---------------------------------------------
// Wait for rs->waitedProcess (or, for the advice wait, the event for rs->waitTimeout ms),
// post WMX_MACRO_WAKEUP to the editor frame, set rs->waitDone.
DWORD WINAPI ProcessWaitThread(void* runState);
struct MacroAdviceWait {
  MACRO_RUN_STATE* rs;
  HANDLE event;                 // null: sleep for the time-out
  volatile LONG* workerRunning;
};
DWORD WINAPI AdviceWaitThread(void* adviceWait);

// --- window procedure of the value function inputchar --------------------------------------
// Installed on the text window while inputchar waits: a character ends the wait with its
// code, the arrows with 28-31; other keys, closing, commands and clicks are swallowed;
// everything else goes to the procedure kept in the window property MACRO_PREVPROC_PROP.
LRESULT CALLBACK InputCharProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#define MACRO_PREVPROC_PROP L"TarnwickMacroPrevProc"

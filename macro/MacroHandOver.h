// A running macro moves to another editor window: the sender packs its position, call
// stack and run switches into a MACRO_SWITCH_INFO mapping, hands TARNMAC's variable store
// to the target's process and sends the record with WMX_MACRO_HANDOVER; the target
// rebuilds its run state and goes on when WMX_MACRO_RESUME arrives.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "macro/MacroRun.h"

// Offsets and code positions are 32-bit offsets from the start of the macro's code.
#pragma pack(push, 4)
struct MACRO_SWITCH_INFO {
  uint32_t codeEnd;             // code end - code start
  uint32_t resume;              // where the macro goes on
  uint8_t breakDisabled;        // low byte of disablebreak's word
  uint8_t invertDisabled;       // disableinvert
  uint8_t debugOutput;
  uint8_t titleChanged;
  uint8_t fontChangeMode;
  uint8_t unused13[3];
  int32_t callDepth;            // 0 to 20
  uint32_t callReturns[20];     // only callDepth entries are written
  uint32_t unused100;
  uint64_t codeMapping;         // already in the target's process; 0 the recorded key macro
  uint32_t startTick;
  SYSTEMTIME startTime;
  char fileName[260];
  int32_t fileNameOffset;
  uint32_t runFlags;
  uint16_t kind;                // the command that moved the macro (66-68 tag jumps), else 0
  uint16_t unused402;
  int32_t status;               // the sender's statement result word
};
#pragma pack(pop)
static_assert(sizeof(MACRO_SWITCH_INFO) == 408, "MACRO_SWITCH_INFO is 408 bytes");
static_assert(offsetof(MACRO_SWITCH_INFO, callDepth) == 16, "call depth");
static_assert(offsetof(MACRO_SWITCH_INFO, callReturns) == 20, "call returns");
static_assert(offsetof(MACRO_SWITCH_INFO, codeMapping) == 104, "code mapping");
static_assert(offsetof(MACRO_SWITCH_INFO, startTime) == 116, "start time");
static_assert(offsetof(MACRO_SWITCH_INFO, fileName) == 132, "file name");
static_assert(offsetof(MACRO_SWITCH_INFO, fileNameOffset) == 392, "file-name offset");
static_assert(offsetof(MACRO_SWITCH_INFO, runFlags) == 396, "run flags");
static_assert(offsetof(MACRO_SWITCH_INFO, kind) == 400, "kind");
static_assert(offsetof(MACRO_SWITCH_INFO, status) == 404, "status");

// Answers of WMX_MACRO_HANDOVER. A busy target (running a macro of its own) takes nothing
// and says so, so that the sender keeps the macro instead of losing it.
enum MacroHandOverAnswer {
  MACRO_HANDOVER_NOT_HANDLED = 0,
  MACRO_HANDOVER_TAKEN = 1,
  MACRO_HANDOVER_FAILED = 2,    // the record or the code could not be mapped
  MACRO_HANDOVER_BUSY = 3,
};

// The window the running macro should follow: set when, while a macro runs, another
// editor window was brought to the front for it (null forgets it).
void SetMacroFollowWindow(HWND window);
// Before an open that may start or wake another editor process for a new window: the
// macro then waits for that window's message loop (the "TarnwickStartMainLoopEvent" event
// and the shared first-loop window). Cancel when no new window came of it after all.
void PrepareNewWindowWait(MacroHost* host);
void CancelNewWindowWait();

// The receiver's part of WMX_MACRO_HANDOVER: a MacroHandOverAnswer. The mapping belongs
// to this process and is closed here.
int ReceiveSwitchedMacro(MACRO_RUN_STATE* rs, HANDLE mapping);

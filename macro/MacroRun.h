// The macro run of one editor window: its run state, the caller context of a nested
// macro file, and the entry points through which a macro starts. One macro runs at a
// time across all editor processes (the guard in the helper block); it runs on the
// window's thread and serves the window's messages only through the message checks.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "macro/MacroHost.h"
#include "macrocompiler/TarnmacApi.h"

// --- the binding of TARNMAC.DLL ----------------------------------------------------------
// One per process, bound on the first macro use and never unloaded. Required entries are
// all set once `module` is; the optional ones (SetCodePage, InitMacroEx,
// GetAndOrNotMixErrorLineNo) may stay null.
struct MacroEngine {
  HMODULE module;
  SaveMacroFn SaveMacro;
  LoadMacroFn LoadMacro;
  BeginMacroFn BeginMacro;
  EndMacroFn EndMacro;
  SetStrVarFn SetStrVar;
  SetNumVarFn SetNumVar;
  GetStrVarFn GetStrVar;
  GetNumVarFn GetNumVar;
  SetNumVar2Fn SetNumVar2;
  GetNumVar2Fn GetNumVar2;
  PushMacroFn PushMacro;
  PopMacroFn PopMacro;
  VarLockFn VarLock;
  VarUnlockFn VarUnlock;
  GiveNestCountFn GiveNestCount;
  GetLabelCacheFn GetLabelCache;
  ClearLocalVarFn ClearLocalVar;
  SwitchProcessFn SwitchProcess;
  CancelSwitchProcessFn CancelSwitchProcess;
  SetCodePageFn SetCodePage;
  CloseHandleAfterDupFn CloseHandleAfterDup;
  InitMacroExFn InitMacroEx;
  GetAndOrNotMixErrorLineNoFn GetAndOrNotMixErrorLineNo;
  ResolveNumVarFn ResolveNumVar;   // optional: without it every read looks the name up
};
extern MacroEngine g_MacroEngine;

// --- MACRO_FRAME -----------------------------------------------------------------------
// The caller context of a nested macro file, handed as 376 opaque bytes to PushMacro and
// given back by PopMacro. Offsets are from the caller's code start.
// OFFSET SIZE MEANING
//   0     4   code start offset, always 0
//   4     4   code end offset
//   8     4   resume offset: the statement after the execmacro
//  12     4   reserved, 0
//  16     8   caller's code mapping handle; 0 when the caller runs the recorded key macro
//  24    80   20 offsets of the caller's call return addresses
// 104     4   caller's call depth
// 108   260   caller's macro file name
// 368     4   offset of the file-name part within that name
// 372     4   caller's run flags
#pragma pack(push, 4)
struct MACRO_FRAME {
  uint32_t codeStart;
  uint32_t codeEnd;
  uint32_t resume;
  uint32_t reserved;
  uint64_t codeMapping;
  uint32_t callReturns[20];
  int32_t callDepth;
  char fileName[260];
  int32_t fileNameOffset;
  uint32_t runFlags;
};
#pragma pack(pop)
static_assert(sizeof(MACRO_FRAME) == 376, "MACRO_FRAME size");
static_assert(sizeof(MACRO_FRAME) == MACRO_FRAME_BYTES, "TARNMAC stores the frame whole");
static_assert(offsetof(MACRO_FRAME, codeMapping) == MACRO_FRAME_CODE_HANDLE, "TARNMAC reads the handle here");
static_assert(offsetof(MACRO_FRAME, callReturns) == 24, "return offsets");
static_assert(offsetof(MACRO_FRAME, callDepth) == 104, "call depth");
static_assert(offsetof(MACRO_FRAME, fileName) == 108, "file name");
static_assert(offsetof(MACRO_FRAME, fileNameOffset) == 368, "file-name offset");
static_assert(offsetof(MACRO_FRAME, runFlags) == 372, "run flags");

constexpr uint32_t MACRO_CODE_BYTES = 0x40000;   // the code mapping of a macro file
constexpr int MACRO_CALL_DEPTH = 20;
constexpr int MACRO_LEVELS = 30;
constexpr int MACRO_QUEUED_KEYS = 32;
constexpr int MACRO_NAME_BUFFERS = 6;

// Run flags of setcompatiblemode.
constexpr uint32_t MACRO_RUNFLAG_KEEP_FOLDING = 0x03;     // bits 0-1 both set: folding stays in force
constexpr uint32_t MACRO_RUNFLAG_KEEP_RANGE = 0x0C;       // bits 2-3 both set: range editing stays
constexpr uint32_t MACRO_RUNFLAG_SHARED_BITS = 0x70;      // bits 4-6, mirrored into the shared block
constexpr uint32_t MACRO_RUNFLAG_PASTE_MASK = 0x3000;     // bits 12-13: paste option override
constexpr uint32_t MACRO_RUNFLAG_SEARCH_PER_MACRO = 0x20000;
constexpr uint32_t MACRO_RUNFLAG_NO_MIX_WARNING = 0x40000;

// One evaluation level's string slot; a null text reads as the empty string.
struct MacroLevelString {
  char* text;
  int32_t capacity;
};

// The caret and view before a statement, for SyncAfterStatement.
struct MacroSnapshot {
  uint8_t taken;
  uint8_t repaint;          // 1 repaint the rows, 2 invalidate the window
  unsigned suspended;       // view modes switched off for the statement
  MacroViewState before;
};

// A numeric variable found in the store once: its value's address, while the store's
// stamp stays. Keyed by the name's address in the code and checked against its bytes
// (code mapped anew may hold another name at the same address).
constexpr int MACRO_RESOLVED_NAMES = 32;
struct MacroResolvedName {
  const char* site;
  int64_t* value;
  uint32_t stamp;
  uint8_t length;
  char name[19];            // longer names are looked up each time
};

struct MACRO_RUN_STATE {
  MacroHost* host;          // the window this run belongs to
  MacroEngine* engine;      // &g_MacroEngine

  uint8_t recording;        // a key macro is being recorded: no macro starts
  int32_t recentCommands[4];
  uint8_t drawingDisabled;
  uint8_t waitingForInput;
  uint8_t inCompletionLoop;
  uint8_t titleChanged;
  uint8_t titleDirty;
  uint8_t directMode;       // values go to the direct registers (the wake-up code player)
  uint8_t directOption;
  uint8_t fontChangeMode;
  uint8_t stop;             // the run must end
  uint8_t closeRequested;   // the macro posted a close or quit command
  int32_t waitTimeout;
  HANDLE waitedProcess;
  HANDLE waitStop;          // set when the user stops a wait: its worker ends by itself
  volatile uint8_t waitDone;
  int32_t breakDisabled;
  int32_t recorderOffsets[2];
  int32_t clipboardLine;
  uint8_t handedOver;       // the run moved to another window
  uint8_t takenOver;        // this window received a running macro

  // The byte code being run: the first statement, one past its last byte, and the
  // statement to run next (the failing statement while one executes).
  const uint8_t* codeStart;
  const uint8_t* codeEnd;
  const uint8_t* current;
  HANDLE codeMapping;       // null: the code is the recorded key macro
  uint8_t* codeView;
  const uint8_t* callReturns[MACRO_CALL_DEPTH];
  int32_t callDepth;
  uint32_t startTick;
  char fileName[260];
  int32_t fileNameOffset;
  uint8_t debugOutput;

  // Evaluation registers and levels (the expression evaluator's own).
  int32_t level;
  int64_t number;           // the numeric register
  const char* string;       // the string register; valid until its level is written again
  int64_t directNumber;
  char* directString;       // null: strings written in direct mode are dropped
  int32_t directCapacity;
  uint8_t kinds[MACRO_LEVELS];
  int64_t numbers[MACRO_LEVELS];
  MacroLevelString slots[MACRO_LEVELS];
  char* pointerBuffer;      // 1024 bytes for sendmessage text arguments, kept once made
  char* nameBuffers[MACRO_NAME_BUFFERS];   // the name-buffer stack of array names
  uint32_t nameCapacity[MACRO_NAME_BUFFERS];
  int32_t nameDepth;

  int32_t sourceUtf16;      // the macro file had a UTF-16 byte-order mark
  uint32_t runFlags;
  int32_t eventKind;
  int32_t eventParams[6];
  int32_t eventNotify;
  int32_t argCount;
  char* args[32];
  char* endText;            // owned
  char* staticVars;         // 4096 bytes, made on first use
  uint8_t printAutoConfirm;
  int32_t comResult[2];
  // allowobjparam of this run: the retry mode (used once set, else 1) and the hints.
  uint8_t comRetrySet;
  int32_t comRetryMode;
  int32_t comHintCount;
  uint8_t comHints[64];
  uint8_t effects[6];
  uint8_t repeatPlay;
  uint8_t repeatStopReason; // 0 none, 1 the user stopped, 2 a statement had no effect
  uint8_t stopConfirmed;
  uint8_t openFromMacro;
  uint8_t redrawAll;
  int32_t groupUndoDepth;
  int32_t queuedKeys[MACRO_QUEUED_KEYS];
  int32_t queuedKeyCount;
  int32_t hscrollCheck;
  uint32_t soundDevice;
  SYSTEMTIME startTime;
  MacroSnapshot snapshot;
  uint32_t lastCheckTick;   // when the message check last looked at the queue
  int32_t ownErrorWord;     // the error word while no shared block is linked
  MacroResolvedName resolved[MACRO_RESOLVED_NAMES];
  const volatile uint32_t* slotStamp;   // the store's stamp word, once a name was resolved

  // The window's DDE client and its advice loop (MacroDde.h), made on first use.
  struct DDE_CLIENT* dde;
  struct DDE_ADVICE_STATE* ddeAdvice;

  // The key-macro recorder's own (recording, recorderOffsets and recentCommands above).
  int32_t lastTypedChar;
  uint8_t recordOverwrite;  // typed text goes in overwriting
};

// The macro error word of the shared block (a set word ends the running macro in every
// window), or the run's own word when no block is linked.
int32_t* MacroErrorWord(MACRO_RUN_STATE* rs);

// Zero-fills a run state and binds it to its window.
void MacroRunInit(MACRO_RUN_STATE* rs, MacroHost* host);
// Frees what the run state still holds (level buffers, the pointer buffer, a code mapping,
// the arguments).
void MacroRunDestroy(MACRO_RUN_STATE* rs);
// The arguments `getarg` reads from now until the run ends: the run takes the blocks over
// (each slot of `args` is left null) and frees those it held. At most 31 are kept; blocks
// beyond them are freed.
void SetMacroArguments(MACRO_RUN_STATE* rs, char** args, int count);

// --- the single-macro guard -------------------------------------------------------------
// 1 when this window may start a macro, having taken the guard; 0 when it may not (the
// reason has been shown, or answered -1 inside a message another thread sent).
int MacroRunGuard(MACRO_RUN_STATE* rs);
void ClearMacroRunGuard(MACRO_RUN_STATE* rs);

// --- the run --------------------------------------------------------------------------
// Starts the loaded code; returns when the run has ended or moved away.
void BeginMacroRun(MACRO_RUN_STATE* rs);
void RunMacroLoop(MACRO_RUN_STATE* rs);
// Releases what a run leaves behind (level strings, end text, arguments).
void StopMacroRun(MACRO_RUN_STATE* rs);

// --- entry points ----------------------------------------------------------------------
void PlayKeyMacro(MACRO_RUN_STATE* rs);
void RepeatKeyMacro(MACRO_RUN_STATE* rs);
int RunMacroFile(MACRO_RUN_STATE* rs, const char* path, const char* macroName, int useCache);
// index -1: the given path, else the last macro run. The start-up macro of the command
// line comes this way.
int RunRegisteredMacro(MACRO_RUN_STATE* rs, int index, const char* path);
void ExecuteMacroCommand(MACRO_RUN_STATE* rs);
int RunMacroFileDialog(MACRO_RUN_STATE* rs, int mode, char* path260);
void LoadRecordCommand(MACRO_RUN_STATE* rs);
void SaveRecordCommand(MACRO_RUN_STATE* rs);
// 1 when the event macro of `kind` ran.
int RunEventMacro(MACRO_RUN_STATE* rs, int kind, const int32_t params[6]);
void ResumeSwitchedMacro(MACRO_RUN_STATE* rs);

// Repeat-play modes: the ids of the dialog's radio buttons.
enum {
  MACRO_REPEAT_COUNT = 1971,
  MACRO_REPEAT_NO_ERROR = 1972,
  MACRO_REPEAT_NO_NULL_LINE = 1973,
  MACRO_REPEAT_BEFORE_LAST = 1974,
  MACRO_REPEAT_TO_LINE = 1977,
};
// One step of the repeat-play loop's stop rule: 1 when playing goes on after a play.
int RepeatPlayContinues(MACRO_RUN_STATE* rs, int mode, int* count, int targetLine);

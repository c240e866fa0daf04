// The editor's command line: options introduced by "/" and then the file part.
// The same text is written by the editor itself whenever it starts another editor
// process, so parsing and building live together here.
//
// Parsing fills an EditorCommandLine record and touches nothing else; start-up
// applies the record to the instance, the shared blocks and the windows. That
// keeps the grammar testable as a table of command lines and records.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "macro/RunRequest.h"

constexpr int kCmdPathMax = 1039;      // longest path or macro name an option takes
constexpr int kCmdShortTextMax = 259;  // "/p", "/mdoc:", grep targets
constexpr int kCmdSearchMax = 4095;    // "/s" and grep search texts
constexpr int kCmdMacroArgs = 31;      // "/a" arguments kept; further ones are ignored

// Where the grep letters of "/g" write their 0 or 1: offsets into the helper block
// (below 0x10000) and into "TarnwickShareMem2ex" (kGrepOptionInShareMem2ex flag).
constexpr uint32_t kGrepOptionInShareMem2ex = 0x80000000u;

struct GrepOptionWrite {
  uint32_t offset;  // offset in the helper block; with the flag above, in the second block
  uint8_t value;
};

enum CmdJumpKind : int32_t { kJumpNone = 0, kJumpEnd = 1, kJumpByteColumn = 2, kJumpDisplayColumn = 3 };
enum CmdDesktopAction : int32_t { kDesktopNotGiven = 0, kDesktopNone = 1, kDesktopOpenFile = 2, kDesktopRestore = 3 };
enum CmdGrepKind : int32_t { kGrepNotGiven = 0, kGrepDialog = 1, kGrepRun = 2 };

struct EditorCommandLine {
  // Whole-line forms, recognised from the first characters before the option loop.
  uint8_t noHangCheck;        // "/;" or "/&"
  uint8_t rearmHangCheck;     // "/;"
  uint8_t residentStart;      // "/&"
  uint8_t releaseStartMutex;  // "/&&": the starting editor holds the start mutex
  uint8_t fNoTray;            // "/&&z"
  uint8_t standbyStart;       // "/-"
  uint8_t printBatchStart;    // "/p"
  uint8_t startResidentNoTray;  // "/z": start the resident process with "/&&z"
  uint8_t forResident;        // the whole text "/forResident"

  // "/!"
  int32_t fTabStart;
  int32_t nTabStartMode;
  uint8_t loadAtOnce;         // several options ask for the file to be loaded at once
  uint8_t placementMark;      // "/!n" or "/!m": the process-wide mark the placement reads
  int32_t fHoldStartSignal;   // "/!m"
  // "/#"
  uint8_t monitorPointGiven;
  int32_t monitorX, monitorY;
  int32_t nTabGroup;          // -1 none given, -2 "/i" (a new group), else "/#x,y,g"
  // "/(" and "/@"
  uint8_t rectGiven;
  int32_t rectX, rectY, rectCx, rectCy;
  uint8_t fPlacementGiven;
  // "/-" and "/h"
  uint8_t noShow;             // nShowCmd 0
  int32_t nWindowMode;        // 1 for "/h"
  // "/a"
  int32_t macroArgCount;
  char macroArgs[kCmdMacroArgs][kCmdPathMax + 1];
  // "/b", "/r", "/n", "/l"
  uint8_t browse;
  uint8_t readOnly;
  uint8_t openAsNew;
  uint8_t newWindowEmptyMacro;  // "/nx"
  uint8_t partGiven;
  int64_t partStart, partLength;
  int32_t partThird;
  // "/c"
  uint8_t configGiven;
  char configName[kCmdPathMax + 1];
  // "/d"
  uint8_t dirGiven;
  char currentDir[kCmdPathMax + 1];
  // "/e"
  int32_t desktopAction;
  char desktopPath[kCmdPathMax + 1];
  // "/f"
  uint8_t encodingGiven;
  int32_t encodingKind;        // 0 = detect, with encodingAuto set
  uint8_t encodingAuto;
  // "/g"
  int32_t grepKind;
  uint8_t grepFailed;          // a quoted grep text without its closing quote
  int32_t grepOptionCount;
  GrepOptionWrite grepOptions[32];
  uint8_t grepReplaceP, grepReplaceB, grepReplaceV;
  uint8_t grepToStdout, grepErrorsToStderr;
  uint8_t grepClearSearchExByte;  // the byte at 58516 of the second block is cleared
  int32_t grepTargetKind;         // 0 a target text, 1 "-" path (a copy), 2 "+" path (the document)
  char grepTarget[kCmdShortTextMax + 1];
  char grepSearch[kCmdSearchMax + 1];
  WCHAR grepSearchWide[kCmdSearchMax + 1];
  // "/j", "/k"
  int32_t jumpKind;
  int32_t jumpLine;
  uint16_t jumpColumn;
  uint8_t caretRowGiven;
  int32_t caretRow;
  // "/m"
  int32_t mDigit;
  int32_t fStartupMacroFlag;
  uint8_t mdocGiven;
  char mdocPath[kCmdShortTextMax + 1];
  // "/o"
  uint8_t runRequestGiven;
  RUN_REQUEST runRequest;
  // "/p"
  uint8_t printGiven;
  char printFile[kCmdShortTextMax + 1];
  // "/s"
  uint8_t searchGiven;
  int8_t searchWord, searchCase, searchRegex, searchFuzzy;  // -1 unchanged, 0 off, 1 on
  uint32_t searchFlag;         // "t"
  char searchText[kCmdSearchMax + 1];
  // "/w"
  int32_t webMode;             // 1 source, 2 browse
  // "/x"
  uint8_t startupMacroGiven;
  char startupMacro[kCmdPathMax + 1];

  // Option characters that are not options, in order ("Invalid option: " each).
  int32_t invalidCount;
  char invalid[32];

  // The file part.
  uint8_t isUrl;
  uint8_t fileNameTooLong;     // "File name too long." with the text
  char fileName[kCmdPathMax + 1];
  int32_t restOffset;          // where the rest of the command line begins in the text parsed
};

// What the parser must know of the process it runs in.
struct CommandLineContext {
  int residentOrFrame;   // the resident process or a common frame
  int showCmd;           // the show command the process was given
  int autoShrink;        // setting "AutoShrink"
};

// Parses text (internal text) into *out, which the parser zero-fills first.
// Returns 1; 0 only when a "/g" quoted text has no closing quote (the grep fails;
// everything else in the record is still valid).
int ParseEditorCommandLine(const char* text, const CommandLineContext* context, EditorCommandLine* out);

// Sub-parsers of the option loop. Each takes the position after the option letter.
int ParseSignedNumber(const char** cursor);
// Returns 1, or 0 when the name is longer than maximum (out then untouched).
// out may be null (only the rest is wanted); maximum 0 means no limit.
int ParseFileArgument(const char* source, char* out, int maximum, const char** rest);
// "/f" argument: returns the encoding kind, 0 with *automatic = 1 when unknown.
int ParseEncodingOption(const char** cursor, int* automatic);

// Option builders: each appends to a zero-terminated command line in a buffer of
// `capacity` bytes and ends with a blank. They return 0 (and append nothing) when
// the option would not fit.
int AppendPositionOption(char* commandLine, int capacity, int x, int y);
int AppendPositionGroupOption(char* commandLine, int capacity, int x, int y, int group);
// letterKind: 0 nothing, 1 "m", 2 "n".
int AppendTabStartOption(char* commandLine, int capacity, int fromResidentOrFrame, int loadAtOnce, int letterKind);

// Batch printing across processes: the named mutex "TarnwickPrintBatch" and the
// 8-byte mapping "TarnwickPrintBatchShare" ([0] processes joined, [1] cancel flag).
struct BatchPrintState {
  HANDLE mapping;
  volatile LONG* view;
  HANDLE mutex;
  char* fileName;
};
// Joins the batch (once per state) and waits for the batch's turn. A print that never ends
// would hold every later start for ever, so the wait has a bound: each time waitMs pass
// without the turn, onTimeout (context, seconds waited so far) says whether to wait on (1)
// or give up (0); a null onTimeout gives up. 1 to print; 0 when the batch was cancelled,
// the wait was given up, or the shared objects failed.
int BeginBatchPrint(BatchPrintState* state, DWORD waitMs, int (*onTimeout)(void* context, int seconds), void* context);
constexpr DWORD BATCH_PRINT_WAIT_MS = 30000;
void SetBatchPrintFile(BatchPrintState* state, const char* text);
void CancelOtherBatchPrints(BatchPrintState* state);
int BatchPrintQueueLength(const BatchPrintState* state);
void EndBatchPrint(BatchPrintState* state);

// Starts the command line and waits for the process to end; nothing when it fails.
void RunAndWait(const char* commandLine);
// Starts the outside hang checker "ZeRovu.exe" without waiting.
void StartHangChecker();

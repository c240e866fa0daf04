// The request to run an external program. It crosses processes (sent to the
// output pane inside a file mapping) and is rebuilt field by field from the "/O"
// option of a new editor window, so its layout is fixed.
//
// OFFSET SIZE  MEANING
//      0    4  i32 input kind: 0 none, 1 automatic, 2 named file, 4 document, 5 selection
//      4    4  i32 output kind: 0 none, 1 automatic, 2 file, 3 file appended, 4 new window,
//              5 at the caret, 6 replaces the selection, 7 output pane cleared, 8 appended
//      8  260  input file name (input kind 2)
//    268  260  output file name (output kinds 2, 3)
//    528  260  temporary input file holding the document text (input kinds 4, 5)
//    788    4  u32 1 = prefixed with "CMD /C "
//    792    4  u32 1 = console program
//    796    4  i32 error-output kind (as the output kind)
//    800  260  error-output file name
//   1060  260  working folder; empty = the current folder
//   1320    4  u32 window showing: 0 automatic, 1 program's choice, 2 hidden, 3-11 that
//              show command, 12 normal, 13 minimised
//   1324    4  u32 1 = no redraw while output is inserted
//   1328    4  u32 encoding of redirected text: 0, 1, 2 UTF-16LE, 6 UTF-8, 7 UTF-16BE
//   1332    4  u32 1 = the running macro waits for the end
//   1336    8  output pane's edit control (0 for runs in an editor window)
//   1344    4  i32 1 = a grep started by the output pane
//   1348    4  i32 1 = a stop was asked of that grep
//   1352    4  u32 thread id of the child's main thread
//   1356    4  reserved
//   1360    8  child process handle while it runs
//   1368    4  i32 1 = the user stopped the run
//   1372    4  reserved
//   1376    8  window showing error-output lines one at a time
//   1384   32  reserved
//   1416 2080  command line (at most 2079 bytes and the terminator)
// Strings are internal text, zero-terminated.
#pragma once
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 4)
struct RUN_REQUEST {
  int32_t inputKind;
  int32_t outputKind;
  char inputFile[260];
  char outputFile[260];
  char tempInputFile[260];
  uint32_t cmdPrefixed;
  uint32_t console;
  int32_t errorKind;
  char errorFile[260];
  char folder[260];
  uint32_t showMode;
  uint32_t noRedraw;
  uint32_t encoding;
  uint32_t waitForEnd;
  uint64_t outputEdit;
  int32_t paneGrep;
  int32_t paneGrepStop;
  uint32_t childThreadId;
  uint32_t reserved1356;
  uint64_t childProcess;
  int32_t userStopped;
  uint32_t reserved1372;
  uint64_t errorLineWindow;
  uint8_t reserved1384[32];
  char commandLine[2080];
};
#pragma pack(pop)

static_assert(sizeof(RUN_REQUEST) == 3496, "RUN_REQUEST size");
static_assert(offsetof(RUN_REQUEST, inputFile) == 8, "");
static_assert(offsetof(RUN_REQUEST, outputFile) == 268, "");
static_assert(offsetof(RUN_REQUEST, tempInputFile) == 528, "");
static_assert(offsetof(RUN_REQUEST, cmdPrefixed) == 788, "");
static_assert(offsetof(RUN_REQUEST, console) == 792, "");
static_assert(offsetof(RUN_REQUEST, errorKind) == 796, "");
static_assert(offsetof(RUN_REQUEST, errorFile) == 800, "");
static_assert(offsetof(RUN_REQUEST, folder) == 1060, "");
static_assert(offsetof(RUN_REQUEST, showMode) == 1320, "");
static_assert(offsetof(RUN_REQUEST, noRedraw) == 1324, "");
static_assert(offsetof(RUN_REQUEST, encoding) == 1328, "");
static_assert(offsetof(RUN_REQUEST, waitForEnd) == 1332, "");
static_assert(offsetof(RUN_REQUEST, outputEdit) == 1336, "");
static_assert(offsetof(RUN_REQUEST, paneGrep) == 1344, "");
static_assert(offsetof(RUN_REQUEST, childThreadId) == 1352, "");
static_assert(offsetof(RUN_REQUEST, childProcess) == 1360, "");
static_assert(offsetof(RUN_REQUEST, userStopped) == 1368, "");
static_assert(offsetof(RUN_REQUEST, errorLineWindow) == 1376, "");
static_assert(offsetof(RUN_REQUEST, commandLine) == 1416, "");

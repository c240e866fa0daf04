// Program runs: a command line and its redirections become a RUN_REQUEST, and the request
// is run here, in a new editor window (the "/O" option) or in the output pane.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "macro/RunHost.h"
#include "macro/RunRequest.h"

// The detail options of a run, filled by the execute-program dialog and by runex.
//
// OFFSET SIZE  MEANING
//      0    4  u32 bits 0-3 detail, 4-7 folder kind (2 named, 4 the program's), 8-11 window
//              showing, 12-15 do not redraw, 16 wait for the end
//      4    4  u32 bits 0-3 input kind, 4-11 encoding
//      8    4  u32 bits 0-3 output kind
//     12    4  u32 bits 0-3 error-output kind
//     16 1040  UTF-16 command line, 520 units
//   1056  520  UTF-16 input file name
//   1576  520  UTF-16 output file name
//   2096  520  UTF-16 error-output file name
//   2616  520  UTF-16 folder
//   3136    4  spare, zero
struct EXEC_PROGRAM_OPTIONS {
  uint32_t flags;
  uint32_t input;
  uint32_t output;
  uint32_t error;
  wchar_t commandLine[520];
  wchar_t inputFile[260];
  wchar_t outputFile[260];
  wchar_t errorFile[260];
  wchar_t folder[260];
  uint32_t spare;
};
static_assert(sizeof(EXEC_PROGRAM_OPTIONS) == 3140, "EXEC_PROGRAM_OPTIONS size");
static_assert(offsetof(EXEC_PROGRAM_OPTIONS, commandLine) == 16, "");
static_assert(offsetof(EXEC_PROGRAM_OPTIONS, folder) == 2616, "");

enum ExecOptionBits : uint32_t {
  EXEC_DETAIL_MASK = 0xF,
  EXEC_FOLDER_SHIFT = 4,
  EXEC_SHOW_SHIFT = 8,
  EXEC_NO_REDRAW_MASK = 0xF000,
  EXEC_WAIT = 1u << 16,
  EXEC_ENCODING_SHIFT = 4,
};
enum ExecFolderKind { EXEC_FOLDER_CURRENT = 1, EXEC_FOLDER_NAMED = 2, EXEC_FOLDER_PROGRAM = 4 };

// Input kinds of a request.
enum RunInputKind { RUN_IN_NONE = 0, RUN_IN_AUTO = 1, RUN_IN_FILE = 2, RUN_IN_DOCUMENT = 4, RUN_IN_SELECTION = 5 };
// Output and error-output kinds.
enum RunOutputKind {
  RUN_OUT_NONE = 0, RUN_OUT_AUTO = 1, RUN_OUT_FILE = 2, RUN_OUT_APPEND = 3, RUN_OUT_NEW_WINDOW = 4,
  RUN_OUT_CARET = 5, RUN_OUT_SELECTION = 6, RUN_OUT_PANE = 7, RUN_OUT_PANE_APPEND = 8,
};
enum RunEncoding { RUN_ENC_ANSI = 0, RUN_ENC_DBCS = 1, RUN_ENC_UTF16LE = 2, RUN_ENC_UTF8 = 6, RUN_ENC_UTF16BE = 7 };

// Where StartRun and RunProgram sent a run.
enum RunPlace { RUN_FAILED = 0, RUN_HERE = 1, RUN_NEW_WINDOW = 2, RUN_IN_PANE = 3 };

// Bits of the "/O" flags word.
enum RunOptionBits : uint32_t {
  RUNOPT_CMD_PREFIX = 1u << 0,
  RUNOPT_CONSOLE = 1u << 1,
  RUNOPT_NO_REDRAW = 1u << 3,
  RUNOPT_INPUT_SHIFT = 4,
  RUNOPT_OUTPUT_SHIFT = 8,
  RUNOPT_ERROR_SHIFT = 12,
  RUNOPT_SHOW_SHIFT = 16,
  RUNOPT_ENCODING_GIVEN = 1u << 20,
  RUNOPT_WAIT = 1u << 21,
  RUNOPT_ENCODING_SHIFT = 24,
};

// One token of a command line into out (capacity bytes): blanks skipped, a token ends at
// a blank outside quotes or right after its closing quote, the quotes are not copied.
// Returns the position after the token and the blanks that follow it.
const char* NextCommandToken(char* out, int capacity, const char* p);

// Writes the expansion of the "%" code at *in to *out (never past outEnd) and advances
// both. A document name is written as one argument (quoted when it holds a blank or a
// quote or a character the command interpreter acts on); with forShell the command
// interpreter's characters are escaped as well, because cmd.exe runs the line.
// insideQuotes: the code stands inside a quoted stretch of the command line.
void ExpandRunPercentCode(const RunHost* host, const char** in, char** out, char* outEnd, int forShell,
                          int insideQuotes);

// Fills request from the command line. Returns 1, or 0 when the command line (or what it
// grows to) does not fit the request's command-line field; the request is then unusable.
int BuildRunCommandLine(RunState* rs, RUN_REQUEST* request, const char* commandLine, int useOptions,
                        const EXEC_PROGRAM_OPTIONS* options);

// The "/O" option text for a request: the flags word and five TAB-led strings. Returns
// the bytes the whole text needs (without the terminator); writes it when it fits
// capacity, else writes nothing.
size_t EncodeRunOption(const RUN_REQUEST* request, char* out, size_t capacity);

// Chooses where the request runs (RunPlace); may change its kinds and makes the
// temporary input file.
int StartRun(RunState* rs, RUN_REQUEST* request);
// The whole run of a command line (RunPlace).
int RunProgram(RunState* rs, const char* commandLine, int useOptions, const EXEC_PROGRAM_OPTIONS* options);

// The editor's message box through the host.
int RunHostBox(RunHost* host, const char* text, const char* caption, UINT flags);

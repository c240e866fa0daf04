// Where a grep runs and how it gets there: GrepCommand runs the grep dialog and picks
// the destination (this window, the last grep result window, a new editor process or
// the output pane); the grep travels as an editor command line ("/d", "/f", "/g" with
// the search text as UTF-16 hexadecimal and the target last). The receiving side of the
// hand-over message, the output pane's busy byte and the result navigation live here.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/GrepState.h"

// --- the command line --------------------------------------------------------------------------

enum GrepLineStart : int { GREP_LINE_NEW_PROCESS = 0, GREP_LINE_OUTPUT_PANE = 1, GREP_LINE_WINDOW = 2 };
enum GrepLineTarget : int { GREP_TARGET_MASKS = 0, GREP_TARGET_FILE = 1, GREP_TARGET_COPY = 2 };

struct GrepCommandLineParts {
  int start;                   // GREP_LINE_*
  const char* program;         // the program name (new process, output pane)
  const char* folder;          // the grep folder (output pane, window)
  const char* startOptions;    // tab-start and position options, each ending in a blank ("" none)
  int encoding;                // "/f" when not 0
  uint8_t caseSensitive, wholeWord, regex, subfolders, namesOnly, fullPath;
  uint8_t replace, backup, preview;
  const uint16_t* search;      // UTF-16 units (at most GREP_TEXT_UNITS are written)
  int searchUnits;
  int targetKind;              // GREP_TARGET_*
  const char* target;          // the masks as entered, or the path
};
// Writes the command line; its length, or -1 when it does not fit (out then "").
int FormatGrepCommandLine(const GrepCommandLineParts* parts, char* out, int capacity);
// The letters of the command line's "/g" option (up to the first blank) into letters
// (at most size - 1); 1 when the option is there.
int GrepOptionLetters(const char* commandLine, char* letters, int size);

// The document is its unchanged file: not modified, a normal document, a path that is not
// a URL and exists, no grep-replace, and the file's time equals the time of its load.
int ContentIsUnchangedFile(GREP_STATE* state, const GrepDocumentInfo* document);
// A temporary file with the document's text (UTF-16 with a byte-order mark): in the
// temporary folder, "TARN" and a number the system makes, ".tmp" and the document's
// extension. The system's own empty "TARN*.tmp" is removed again. 1 written, 0 not (the
// file-write error was shown; nothing is left behind).
int MakeContentCopy(GREP_STATE* state, const GrepDocumentInfo* document, char* path, int size);

// target null: a new process; GREP_TO_OUTPUT_PANE: the output pane; else that editor window.
#define GREP_TO_OUTPUT_PANE ((HWND)(intptr_t)-1)
int BuildGrepCommandLine(GREP_STATE* state, int content, HWND target);

// The grep (replace 0) and grep-replace (1) commands; textGiven: the search text was
// set by the caller (a macro), the dialog does not pick it up and keeps the encoding.
void GrepCommand(GREP_STATE* state, int textGiven, int replace);
// The grep configuration for the window's document; 1 switched.
int ApplyGrepConfiguration(GREP_STATE* state);

// --- the output pane and the result navigation -----------------------------------------------

void SetOutputPaneBusy(GREP_STATE* state, int value);
int IsOutputPaneBusyFlag(GREP_STATE* state);
// direction 0 next result, 1 previous, negative the current one.
int NotifyOutputPaneResult(GREP_STATE* state, int direction, int startupComplete);
void ClearOutputResultWindow(GREP_STATE* state, int startupComplete);

// --- the receiving side ------------------------------------------------------------------------

// Message 1230 to the window self: wParam the mapping handle (or 0 for a navigation
// request), lParam 3 for "(current content)" of a grep result window, else 0. A grep is
// taken only from an editor window of a process of this program folder and this user
// that confirms it is sending it (message 1227), never a grep-replace, and not while a
// grep or its dialog runs. Accepted: kept for message 1231, which is posted; result 1.
// busy: the window is busy otherwise.
LRESULT GrepReceiveHandOver(GREP_STATE* state, HWND self, WPARAM wParam, LPARAM lParam, int busy);
// Message 1227 to the sending window: GREP_HANDOVER_CONFIRMED when lParam is the token
// of the hand-over it is sending now.
LRESULT GrepAnswerHandOverCheck(GREP_STATE* state, LPARAM token);
// Message 1231: the accepted command line (the caller frees it with TW_FREE) and the
// lParam it came with; null when none waits (a navigation request).
char* GrepTakeReceivedCommandLine(GREP_STATE* state, LPARAM* value);
// 1 when the window belongs to a process of the same user whose program lies in the
// same folder as this one's.
int SameUserAndProgramFolder(HWND window);

// The mapping of a hand-over: this header, then the command line and its NUL.
struct GrepHandOverHeader {
  uint32_t magic;              // GREP_HANDOVER_MAGIC
  uint32_t bytes;              // of the command line, its NUL included
  uint64_t sender;             // the sending editor window
  uint64_t token;              // what the sender confirms
};
constexpr uint32_t GREP_HANDOVER_MAGIC = 0x48505247;   // "GRPH"

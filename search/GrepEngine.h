// The grep run: RunGrep searches the target files for the search text of the window's
// search state and writes the result lines into the window's document, in fast mode
// (every file read and split into lines here) or in load mode (every file loaded into
// the window and searched, or replaced and saved, by the replace-all loop). The status
// lines of the run, the closing summary and the message pump of a run live here too.
//
// This is the entry of the grep for the window's commands, its hand-over messages, the
// "/g" start option and the macro statements: a caller sets the shared target and the
// search options, then calls RunGrep on the window's thread.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/GrepState.h"

// dryRun 0: searches and writes results, 1 (also when stopped early). dryRun 1: 1 when
// the target names at least one file, 0 when none, -1 when the target is not valid (a
// message was shown); nothing stored changes. sourceIsResult: the window that supplied
// "(current content)" is itself a grep result window.
int RunGrep(GREP_STATE* state, int dryRun, int sourceIsResult);

// A status line of the run (kind GREP_STATUS_*), also shown in the detail box while
// detail is on. argument: the count of kinds 1, 2, 3 and 10.
void AppendGrepStatus(GREP_STATE* state, int kind, uint32_t argument);
// "grep target files=%u hit files=%u" and the counts that are not 0.
void FormatGrepSummary(const GREP_STATE* state, char* out, int size);

// The first acceptable match in the line buffer from `from` on: 1 with its position and
// length, 0 none, -1 an error of the expression (reported).
int FindGrepMatch(GREP_STATE* state, const char* line, int length, int from, int* position, int* matchLength);

// Runs the waiting messages (the grep's message pump); 1 when the run must stop.
int PumpGrepMessages(GREP_STATE* state);
// True when enough time has passed since the last look at the queue (and counts it as done).
bool GrepPumpDue(GREP_STATE* state);

// The shell's error dialog (275 or 1692): the button. In standard-output mode it has no
// owner and stays topmost.
INT_PTR GrepErrorDialog(GREP_STATE* state, int id, const char* text, int iconKind);

// Dialog 1700, the strict name check's question (parameter: a GrepShortNameQuestion).
struct GrepShortNameQuestion {
  const char* mask;
  const char* longName;
  const char* shortName;
  int shortMatch;              // 1 the 8.3 name matched, 0 the extension differs
};
INT_PTR CALLBACK GrepShortNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The search commands of one window: find next and previous (with the forms a key macro
// records), the find and replace dialog commands and what follows a closed dialog,
// asking for a search string on behalf of another pane, select all found, and the
// not-found report. The dialogs themselves are reached through the host.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

// Forward from the caret; in replace mode a replace forward. 1 when a match was found,
// replaced or the search handed to the next window. interactive (keys and menus) also
// refreshes the found-string highlight.
int SearchDownCommand(SEARCH_STATE* state, int interactive);
int SearchUpCommand(SEARCH_STATE* state, int interactive);
// Find next / find previous: the selection may become the range first, the one-byte code
// is recorded, then the commands above run.
int SearchDownRecorded(SEARCH_STATE* state, int interactive);
int SearchUpRecorded(SEARCH_STATE* state, int interactive);
// The same recording the whole statement with its strings, options and range flag.
int SearchDownRecordedFull(SEARCH_STATE* state, int interactive);
int SearchUpRecordedFull(SEARCH_STATE* state, int interactive);

// The text (UTF-16, ended by 0) searched once from the top of the file, with exact case and
// no word, expression, fuzzy or rule: the tag jump's search pattern into an open window.
// The shared options and search string are the same after it; 1 when found.
int FindFromTop(SEARCH_STATE* state, const uint16_t* text);

// Nothing found: the result value 0 while a macro runs, else by "NotFoundPrompt" the box
// (the search string cut after 260 characters with " ... ", string 108, caption 110), a
// silent 0, or a beep.
void ReportNotFound(SEARCH_STATE* state);
// The text of that box (internal text).
void NotFoundText(const SEARCH_STATE* state, char* out, int size);

// The find dialog (textSource: 0 selection or word, 1 kept string, 2 current string).
int FindDialogCommand(SEARCH_STATE* state, int up, int textSource, int wordForced);
// Carries out a closed find dialog's result.
void ApplyFindDialogResult(SEARCH_STATE* state, int result, int up, int keepRange);
// The replace dialog; the result after it was carried out, or 0.
int ReplaceDialogCommand(SEARCH_STATE* state, int textSource);
// The find dialog for a list window or the outline pane (forPane 0) or a pane plug-in
// (1): its result, or 0.
int AskSearchString(SEARCH_STATE* state, HWND owner, int forPane);
// Every occurrence selected; the count.
int SelectAllFound(SEARCH_STATE* state);

// The command numbers of the search (62 63 64 65 174 183 184 191 488 492 493 498): 1
// when the command was one of them.
int RunSearchCommand(SEARCH_STATE* state, int command);

// The caret placement and selection kind after a match, from "FoundFix".
void FoundPlacement(const SEARCH_STATE* state, int* placement, int* selectKind);

// Analysing and compiling the search before it runs, reporting compile errors, and the
// warning line the find, replace and grep dialogs show under their search box.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

// 1 ready; 0 failed (the library's code in state->record.error, or a binding failure in
// state->bindError); 2 the pattern holds a hexadecimal escape of code 0 ("\x00").
// withHighlight also compiles the highlight copy while found strings are highlighted.
int CompileSearch(SEARCH_STATE* state, int regex, int fuzzy, UINT codePage, int withHighlight);
// Closes every record the state opened (search and highlight copies).
void CloseSearchRecords(SEARCH_STATE* state);
// Binds the library named by the settings; 0 with state->bindError set.
int BindSearchLibrary(SEARCH_STATE* state);

// 1 when the internal text holds CR or LF (escapes and double-byte characters skipped
// whole); innerOnly: only when more text follows a line break.
int HasLineBreak(const char* text, int innerOnly);
int HasLineBreakWide(const WCHAR* text, int innerOnly);
// A text of lines as an expression: every CR LF, CR and LF becomes "\n" (nothing with
// dropBreaks), and unless keepExpression every one of $()*+.?[\]^{|} gets a backslash.
// Heap memory (TW_FREE), null when none could be had.
char* PatternFromLines(const char* text, int keepExpression, int dropBreaks);

// Shows the error of the last compile once: a binding failure (then regular expression
// and fuzzy search are switched off here and in the shared options) or the library's
// text for the record's code (not while a search dialog runs its own loop).
void ReportSearchError(SEARCH_STATE* state);
// The library's text of an error code (at most 127 bytes).
void RegexErrorText(SEARCH_STATE* state, int code, char* out, int size);
int ValidateRegex(SEARCH_STATE* state, const char* pattern, int showPattern);
int RequireSearchString(SEARCH_STATE* state, const char* text);
int ShowRegexVersion(SEARCH_STATE* state, HWND dialog, int show);
void ShowFuzzyOptions(SEARCH_STATE* state, HWND dialog);
// The control's text as UTF-16 (into wide, wideUnits) and as internal text; the internal length.
int ReadDialogText(SEARCH_STATE* state, HWND dialog, int control, UINT codePage, char* out, int outSize, WCHAR* wide,
                   int wideUnits);

// The warning line under a search box.
enum SearchWarningKind {
  SEARCHWARN_NONE = 0,
  SEARCHWARN_RETURN,          // "WARNING : RETURN character is included."
  SEARCHWARN_CONTROL,
  SEARCHWARN_IBM,
  SEARCHWARN_OVER_BUFFER,
  SEARCHWARN_NEC_KEISEN,
  SEARCHWARN_SPECIAL_SPACE,
  SEARCHWARN_LAST_NOT_CLASS,  // "Last [^xxx] is including CR,LF."
  SEARCHWARN_LAST_ESCAPE,     // "Last \%c is including CR,LF."
  SEARCHWARN_CONDITIONAL,     // "Maybe unmatch (?\%d) after \n."
  SEARCHWARN_W_ESCAPE,        // "\w is different meaning from Perl."
  SEARCHWARN_B_ESCAPE,        // "\b is word boundary as \y, [\b] is backspace."
};
struct SearchWarning {
  int kind;
  char text[96];
  COLORREF color;
  int help;                   // help topic, 0 none
};
struct SearchWarningInput {
  const WCHAR* text;          // the box's text
  int units;
  const char* internal;       // the same as internal text
  int internalLength;
  int lengthLimit;            // 249 with jre32.dll, else the caller's
  int multiLineBox;           // the multi-line input box is in use
  int expressionNotes;        // the search box of a dialog with "&Regular expression" checked, library TWJRE
  uint16_t libraryVersion;
  int replaceDialog;          // the CR and LF notes are red
};
// The first warning that applies (kind SEARCHWARN_NONE when none); *lineBreak is set
// when the text holds a CR or LF.
void SearchWarningFor(const SearchWarningInput* in, SearchWarning* out, int* lineBreak);
// The bytes of search text past which the dialogs warn that it may not fit ("May be over
// buffer"); a limit of 0 would warn about every text, the empty one too.
constexpr int SEARCH_WARNING_LIMIT = 4000;
// Shows it in control 1498 of the dialog (hides the control when none applies, unless
// keepQuiet); sets the state's warning colour and help topic.
int CheckSearchWarnings(SEARCH_STATE* state, HWND dialog, int control, int lengthLimit, int keepQuiet,
                        int* lineBreak);

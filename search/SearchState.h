// The search state of one window: the working copy of the shared options and strings,
// the compiled expressions, the buffers of the current search, the regular-expression
// library's binding, and the fields of the search commands. One per window, a part of
// the window's instance; the options themselves live in the shared blocks so that a
// change in one window holds in all of them (SearchShared.h).
#pragma once
#include <windows.h>
#include <stdint.h>
#include "regex/RegexBind.h"
#include "search/SearchHost.h"

struct EditorInstance;
struct FINDMARKER_LIST;
struct SEARCH_SNAPSHOT;
struct GrepLineWriter;

constexpr int SEARCH_TEXT_BYTES = 16384;      // search and replace texts, NUL included
constexpr int SEARCH_TEXT_MAX = 16383;
constexpr int SEARCH_SCRATCH_BYTES = 8192;
constexpr int SEARCH_CONVERSION_SLOTS = 10;
constexpr int SEARCH_CONVERSION_PARAM = 261;
constexpr int SEARCH_SHARED_UNITS_MAX = SEARCH_SHARED_UNITS;

// The selected-area range: five 32-bit words, saved whole with undo records.
struct SearchRange {
  int32_t active;
  uint32_t firstRow;
  int32_t zero1;
  uint32_t lastRow;
  int32_t zero2;
};
static_assert(sizeof(SearchRange) == 20, "the range is saved as 20 bytes");

struct SearchCaret {
  uint32_t row, column;
};

// The last shared string converted and what it became.
struct SearchTextCache {
  uint16_t wide[SEARCH_SHARED_UNITS_MAX];
  char text[SEARCH_TEXT_BYTES];
  int32_t units;
  uint32_t length;
  UINT codePage;
  uint8_t valid;
};

// What the find and replace dialogs keep in the state while one of them is open
// (search/SearchDialogs.h).
struct SearchDialogFields {
  HWND window;                 // the open find or replace dialog
  uint8_t modelessOpen;        // it is the window's modeless dialog (SearchHost::modelessDialog)
  uint8_t relayout;            // the multi-line switch is resizing the dialog
  int32_t editChanges;         // 1 when multi-line input has just begun: an Undo then leaves it
  SearchCaret opening;         // the caret when the dialog opened (live search returns there)
  int32_t liveLength;          // the box text's length at the last live search
  uint8_t liveAllowed;         // live search may run (off after a miss, until the text gets shorter)
  uint8_t liveKeepsSelection;  // live search leaves the selection in place
  uint8_t takenFromSelection;  // the box text came from the selection (at takeRow, takeColumn)
  uint8_t thirdModeWord;       // the selection-mode word remembered on closing
  uint8_t findAllMode;         // the find-all button's mode (FIND_ALL_BUTTON_MODE)
  int32_t editMinTop[2], editMinHeight[2];   // search and replacement edit when multi-line began
  int32_t editAdded[2];        // the height each of them added to the dialog
};

struct SEARCH_STATE {
  EditorInstance* owner;
  SearchHost* host;

  // option bytes copied from the shared options (LoadSearchOptions)
  uint8_t caseSensitive, wholeWord, replaceMode, prompt, regex, fuzzy;
  SearchRange range;
  uint8_t limitToSelection, ruleOn, ruleMode;
  uint32_t ruleTargets, ruleWord2;
  uint8_t linkNext;

  char searchText[SEARCH_TEXT_BYTES];
  uint32_t searchLength;
  char replaceText[SEARCH_TEXT_BYTES];
  uint32_t replaceLength;

  // results of compiling (CompileSearch), cleared at each compile
  uint8_t hasLineBreak;
  char* linesPattern;          // heap: a multi-line text turned into an expression
  uint8_t multiLineInput;      // the multi-line input box is in use (the dialogs own it)
  uint8_t endsWithNewlineDollar;
  int32_t lineCount;           // lines the pattern spans, minus one
  uint8_t startsWithCaret;
  uint8_t usesPartSeparator;   // "\f"
  uint8_t fullLineMatch;       // the "fulllinematch" comment
  uint8_t negativeLookahead;   // "(?!"
  uint8_t replaceHasBreak;
  uint8_t compiledCanBeEmpty;  // bit 1 of the compiled record's flags
  char pattern[SEARCH_TEXT_BYTES];   // the text handed to the library (comments taken out, "\f" kept)

  uint8_t dialogLoop;          // a search dialog runs its own loop
  int32_t dialogResult;

  // word pick-up
  uint32_t picked;
  uint32_t pickRow, pickColumn;
  int32_t pickWords;
  uint8_t necKeisen;           // the search string holds byte 0x85 or 0x86

  // replace prompt
  HWND promptWindow;
  int32_t promptDirection;
  int32_t promptScreenRow;
  int32_t promptCount;

  // the found match
  uint32_t foundLength;
  uint32_t patternLength;
  uint8_t combiningFlag;
  SearchRange rangeCopy;
  uint32_t lastReplaceLength;
  uint8_t crossesLineEnd;

  // buffers of a search run (BeginSearchBuffers .. EndSearchBuffers)
  char* scratch;
  char* foundText;             // the line buffer of the last match (replace mode)
  uint8_t ownsFoundText;
  char* unfolded;              // the line buffer before case folding
  uint32_t unfoldedCapacity;
  int32_t prefixLength;        // bytes of the line buffer in front of the match's row
  int32_t foundOffset;         // the match's offset in the found-text buffer
  uint32_t foundTextLength;
  int32_t bufferDepth;

  COLORREF warningColor;       // of the dialogs' warning line
  int32_t warningHelp;
  HWND allReplaceWindow;
  uint8_t stop, speedUp, drawingSuspended;
  uint8_t replaceDialog;       // the replace dialog shows the warnings

  int32_t conversionCount;
  char* conversions[SEARCH_CONVERSION_SLOTS];

  JRE2_RECORD record;
  FUZZY_RECORD fuzzyRecord;
  JRE2_RECORD hilightRecord;
  FUZZY_RECORD hilightFuzzy;
  uint8_t hilightOpen, hilightFuzzyOpen;
  uint8_t recordOpen, fuzzyOpen;
  char lastHighlight[SEARCH_TEXT_MAX];
  int32_t lastHighlightLength;
  uint32_t lastHighlightOptions;
  uint8_t highlightOn;         // found strings are highlighted in this window

  REGEX_LIBRARY library;       // the bound regular-expression library
  int32_t bindError;           // string id of the last binding failure
  FINDMARKER_LIST* markers;

  // --- the search commands
  int32_t dialogPurpose;       // 0 normal, 1 for a list window or the outline pane, 2 for a pane
  int32_t textSource;
  int32_t exchange;            // 1 replace -> find, 2 find -> replace
  int32_t up;
  int32_t wordForced;
  HWND otherWindow;
  int32_t startRow, startColumn;     // search-start position, -1 unset
  int32_t replaceDirection;
  int32_t replacedBeforeAll;
  int32_t promptRow;
  int32_t linked;              // handed over from another window
  int32_t afterReplacement;    // the caret stands right after a replacement ...
  uint32_t afterReplacementLength;   // ... of a match this long
  uint32_t takeRow, takeColumn;      // where the dialog took its text
  SEARCH_SNAPSHOT* snapshot;
  uint8_t snapshotHighlight;
  SearchDialogFields dialog;

  // --- replace all
  uint8_t replaceAllRunning;
  uint8_t fastMode, fastBeganOffscreen;
  HWND progressWindow;
  int32_t sharedCount;         // the running count, as published
  DWORD pumpTick;              // when the run last looked into the message queue
  // Commands, system commands and close requests posted to the editor while the run
  // changes the text: they wait here and are posted again once it ends, so a Save or a
  // close never sees a document that is half replaced.
  MSG heldMessages[16];
  int32_t heldCount;
  GrepLineWriter* grepWriter;  // a grep's load mode: where the loop writes the lines (null otherwise)

  int32_t result;              // the window's result value read by macros
  SearchCaret caret;           // the working caret of a search
  SearchTextCache searchCache, replaceCache;
};

// Binds the state to its host and owner; zeroes everything else.
void InitSearchState(SEARCH_STATE* state, SearchHost* host, EditorInstance* owner);
// Frees what the state owns (compiled records, buffers, marker list, the library).
void FreeSearchState(SEARCH_STATE* state);

void LoadSearchOptions(SEARCH_STATE* state);
void StoreSearchOptions(SEARCH_STATE* state);

// Flag word of the options (macros read and set the options through it).
enum : uint32_t {
  SEARCHOPT_WORD = 1u << 0, SEARCHOPT_CASE = 1u << 1, SEARCHOPT_REPLACE = 1u << 2, SEARCHOPT_ASK = 1u << 3,
  SEARCHOPT_REGULAR = 1u << 4, SEARCHOPT_FUZZY = 1u << 5, SEARCHOPT_FILELIST = 1u << 6,
  SEARCHOPT_LINKNEXT = 1u << 7, SEARCHOPT_SUBDIR = 1u << 8, SEARCHOPT_ICON = 1u << 9,
  SEARCHOPT_FULLPATH = 1u << 10, SEARCHOPT_HILIGHT_SEARCH = 1u << 11, SEARCHOPT_HILIGHT_REPLACE = 1u << 12,
  SEARCHOPT_HILIGHT_GIVEN = 1u << 13, SEARCHOPT_MASK_SHIFT = 16, SEARCHOPT_MASKONLY = 1u << 22,
  SEARCHOPT_RULE = 1u << 23, SEARCHOPT_LOOP = 1u << 24, SEARCHOPT_NOCLOSE = 1u << 25,
  SEARCHOPT_BACKUP = 1u << 26, SEARCHOPT_PREVIEW = 1u << 27, SEARCHOPT_OUTPUT_SHIFT = 28,
  SEARCHOPT_UNMATCH = 1u << 31,
};
uint32_t PackSearchOptions(const SEARCH_STATE* state, int withHighlight);
// The inverse, for macros that set the options: shared bytes from the flag word (bits
// 11 and 12 only when bit 13 is set).
void UnpackSearchOptions(SEARCH_STATE* state, uint32_t flags);

void FoldSearchString(SEARCH_STATE* state);
void FoldSearchText(const SEARCH_STATE* state, char* text, int length);
// Sets the state's search text from internal text (at most 16383 bytes).
void SetSearchText(SEARCH_STATE* state, const char* text, int length);
void SetReplaceText(SEARCH_STATE* state, const char* text, int length);

int BeginSearchBuffers(SEARCH_STATE* state);   // 0 when no scratch buffer could be had
void EndSearchBuffers(SEARCH_STATE* state);
void FreeConversionNames(SEARCH_STATE* state);

// Shared-option helpers (null pointers read as 0).
int SharedLoopOption(const SEARCH_STATE* state);
int SharedHighlightOption(const SEARCH_STATE* state, int replace);
void SetSharedReplaceMode(SEARCH_STATE* state, int on, int prompt);
int MacroRunsAnywhere(const SEARCH_STATE* state);

// Host helpers with their fallbacks.
int SearchMessageBox(SEARCH_STATE* state, const char* text, const char* caption, UINT flags);
void SearchBeep(SEARCH_STATE* state);
DWORD SearchTick(SEARCH_STATE* state);
void SearchRecord(SEARCH_STATE* state, int kind, uint32_t value);
void SearchGetCaret(SEARCH_STATE* state);      // the window's caret into state->caret
// The state's caret to the window: placement and selection as MoveCaretEx takes them.
void SearchPutCaret(SEARCH_STATE* state, int placement, int selectKind, uint32_t length, int scroll);
int SearchGetSelection(SEARCH_STATE* state, SearchSelection* out);   // 1 when shown
void SearchCancelSelection(SEARCH_STATE* state, int repaint);

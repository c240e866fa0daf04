// The colouring state of one view (the colour-position state of its document) and
// what the engine reads of its window: the document, the settings record, the
// regular-expression library, the found-string search, the selection and ranges, a
// few facts of the font, and the window's message services. The window fills the
// inputs and keeps them current; the engine owns the rest.
//
// A view is attached to its document (AttachColorView): the document's first colour
// slot then points at the view, so that text-side callers (indentation kinds, link
// tests) reach the engine from the document alone. The document's colour-cache row
// is the view's cached logical line, so the text store's invalidations reach it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "highlight/ColorLookup.h"
#include "highlight/ColorRuns.h"
#include "highlight/LexPrimitives.h"
#include "regex/RegexBind.h"

struct CText;
struct SettingsRecord;
struct SettingsHost;
struct EditorInstance;
struct ColorView;

// The search string shown as found-string highlight: a copy kept by the search for
// highlighting, with its own compiled expression.
struct FoundHighlight {
  const char* text;          // highlight copy of the search text (case-folded when the search ignores case)
  int32_t length;
  uint32_t options;          // FOUND_* below
  JRE2_RECORD* expression;   // the second compiled expression (regular expression or fuzzy)
  FUZZY_RECORD* fuzzy;
  int32_t expressionOpen;    // the expression compiled without error
  int32_t lookaheadWithBreak;// the pattern holds "(?!" and a line break
  int32_t replaceAllRunning;
  int32_t markingSuppressed; // the window's second marking suppression flag
  uint32_t ruleWord;         // additional rule: bits 16-21 targets, 22 only mode, 23 on
};
enum : uint32_t {
  FOUND_WHOLE_WORD = 0x1, FOUND_CASE = 0x2, FOUND_REGEX = 0x10, FOUND_FUZZY = 0x20, FOUND_RULE = 0x800000,
};

// Selection as the window holds it (rows and byte columns of the view).
struct ViewSelection {
  int32_t shown;
  int32_t suppressed;        // a flag that suppresses selection display
  int32_t box;
  uint32_t firstRow, lastRow;
  int32_t startColumn;       // byte column in the first row
  int32_t endColumn;         // byte column in the last row
  int32_t boxLeft, boxRight; // display columns (fixed pitch) or pixels (proportional)
  int32_t edgeRecord;        // the linked edit record is active: the first selected run gets the edge flag
};

struct RowRange {
  int32_t on;
  uint32_t firstRow, lastRow;
};

// Answers of the slow-pass question (dialog 1656).
enum { SLOW_YES = IDYES, SLOW_NO = IDNO, SLOW_CANCEL = IDCANCEL, SLOW_DETAIL = 1773 };

struct ColorViewServices {
  DWORD (*tick)(ColorView* view);                          // null: GetTickCount
  int (*askSlowPass)(ColorView* view);                     // SLOW_* (SlowPassDialog.h); null: SLOW_CANCEL
  void (*saveEnvironment)(ColorView* view);                // saves, applies and broadcasts Env
  int (*combiningLength)(ColorView* view, const char* bytes, int position, int length);  // null: 0
  void (*settingsSwitchedOff)(ColorView* view);            // after highlighting went off for the window
};

// Slow-pass names by number (the report shows them).
extern const char* const g_apszSlowPassName[9];

struct ColorView {
  // --- inputs the window keeps current
  CText* text;
  const SettingsHost* settingsHost;   // the settings part's, handed to its compile calls (may be null)
  SettingsRecord* settings;     // the window's live record
  REGEX_LIBRARY* regex;         // bound library, or null (no expressions)
  HWND window;                  // owner of the engine's boxes
  void* owner;                  // the window's own pointer, for its services
  HINSTANCE resources;          // module holding dialog 1656 (null: the program)
  ColorLookup colors;
  FoundHighlight found;
  ViewSelection selection;
  RowRange searchRange;         // the search is limited to these rows
  RowRange rangeEdit;           // range-edit mode
  int32_t proportionalFont;
  int32_t verticalLayout;
  int32_t fontWidthFlag1, fontWidthFlag2;
  int32_t textWidthValue, fontCharWidth;   // chunking of proportional rows
  int32_t doubleByteRuns;       // mark runs of double-byte text
  int32_t combiningHandling, combiningSkip;
  int32_t fullWidthSpaceBlank;  // full-width spaces count as blanks
  int32_t addinEditMode;        // the edit mode of the add-in (HTML escapes)
  int32_t editMode4Option;      // edit mode 4 with its second option byte
  int32_t hideEofMark;          // the window shows no end-of-file mark for another reason
  int32_t redrawFrozen;
  int32_t startedWithAt;        // the window was started with "/@"
  ColorViewServices services;

  // --- window state the engine writes
  uint8_t windowState;          // 2: drawing suppressed
  uint8_t keepSettingsLocal;    // the window's settings are not written back
  uint8_t lineBackgrounds;      // a line highlight changes the background

  // --- the colour-position state
  COLOR_LINE cacheLine;
  COLOR_LINE displayLine;
  COLOR_LINE* current;
  uint32_t foundHighlightOn;
  REGION_STACK stacks[2];
  REGION_STACK* activeStack;
  DWORD startTick;
  uint8_t analyseMode;
  uint32_t slowestTime, slowestPass, slowestWordTime;
  const char* slowestWord;
  uint32_t slowestWordLength;
  uint8_t slowAnswered, slowDialogOpen, pagedInDuringPass;
  HLOCAL joinBlock;
  uint32_t joinSize;
  int32_t regionReentry;
  uint8_t ifdefListColored;     // a "//color:N" directive coloured a symbol
};

// Sets up the engine's state (the settings and inputs are the caller's to fill) and
// attaches it to the document. FreeColorView releases everything the engine owns.
void InitColorView(ColorView* view, CText* text, SettingsRecord* settings);
void FreeColorView(ColorView* view);
void AttachColorView(ColorView* view);
ColorView* ColorViewOfText(CText* text);   // null when none is attached
DWORD ColorViewTick(ColorView* view);

// Which settings the engine reads, by name.
int HilightOn(const ColorView* view);
int HighlightType(const ColorView* view);   // 24 and values above 28 read as 0
int KeepsLineState(const ColorView* view);
int KeepsOpenRegions(const ColorView* view);

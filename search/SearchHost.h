// What the search of one window needs of the window: its document, the settings values
// it reads, where the shared options lie, and the calls into the caret, the editing
// engine with its undo, the painter, the frame, the key-macro recorder and the dialogs.
// The editor window fills one SearchHost per window; tests fill it with fakes over a
// real text store. A null callback does what is written next to it; the window fills
// every callback it has the code for.
//
// Positions are rows of the document's row table and byte columns in a row. The search
// keeps its own working caret while it runs (SEARCH_STATE::caret) and hands the result
// to the window with moveCaret; it never touches the window's caret otherwise.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchShared.h"

struct CText;
struct ColorView;
struct SEARCH_STATE;
struct SearchHost;
struct SettingsRecord;

// Environment values read by the search: a copy the window takes from its settings record
// (SearchSettingsFromRecord) each time it hands its search out, as they follow the
// environment and the document's file type; the find and replace dialogs keep their
// remembered limits and the moment's caret rule in it too.
struct SearchSettings {
  int32_t notFoundPrompt;      // "NotFoundPrompt": 1 a box, 2 nothing, other values a beep
  int32_t foundFix;            // "FoundFix": 0/1 caret placement, 2 select (kind 1), 3 select (kind 3)
  int32_t searchCursorNext;    // "SearchCursorNext": 0, 1 always step right first, 2 never
  uint8_t fastReplaceAll;      // "SearchDetail" bit 0
  uint8_t memoryWord;          // "MemoryWord" bit 0: "Word only" keeps its state
  uint8_t numWord;             // "NumWord" (default 1): digits count as word characters
  uint8_t strictWord;          // "StrictWord"
  uint8_t combining;           // the combining-marks switch of the environment
  uint8_t combiningReject;     // ... and its second switch: a match followed by marks is rejected
  uint8_t horzScrollFollows;   // "HorzScroll" bits 0 and 1: the bar follows the longest row
  uint8_t layoutSwitch;        // the text-layout switch that rules out in-row replaces
  uint8_t relayoutAfterReplaceAll;  // "TabMode" low bits 1, or both re-wrap options of the environment
  int32_t wrapColumns;         // wrap width in display columns (sizes the line buffer's reserve)
  int32_t promptLayout;        // replace prompt: 1 "Replace+Next", 2 "Replace?", other the plain one
  int32_t markerColorMethod;   // found markers: 0 colour order, 1 by string, 2 random
  uint32_t markerColorOrder[8][3];   // "FindMarkerColors": text, back, third word
  uint32_t normalTextColor;    // "Normal text" text colour
  uint32_t foundTextColor, foundBackColor;          // "Highlight found string"
  uint32_t selectionTextColor, selectionBackColor, selectionStyle;
  // --- the find and replace dialogs
  uint8_t liveSearch;          // "DynSrch": the find dialog searches while the user types
  uint8_t followActive;        // "SearchFollowActive": the find dialog moves to another editor window
  uint8_t memoryRule;          // "MemoryWord" bit 1: "Additional rule(&Z)" keeps its state
  uint8_t dialogCompletion;    // completion in dialogs
  // "&Limit selected area" when a dialog opens (the environment's limit modes): 0 by the
  // text taken, 1 the remembered state, 2 checked, 3 unchecked; and the remembered states.
  uint8_t findLimitMode, replaceLimitMode;
  uint8_t findLimitChecked, replaceLimitChecked;
  int32_t tabWidth;            // tab stops of the multi-line edits (characters; 0: 8)
  char regexLibrary[260];      // "JreDll64" (empty: "TWJRE.DLL")
  char programFolder[MAX_PATH];   // empty: the running program's folder
  char filterFolder[MAX_PATH];    // the folder of the configured filter libraries (may be empty)
};
// Copies the values that have a home in the settings record; the others keep theirs.
void SearchSettingsFromRecord(const SettingsRecord* record, SearchSettings* out);
void SearchSettingsDefaults(SearchSettings* out);

// The selection of the text view as the search sees it.
struct SearchSelection {
  int32_t shown;               // 0: no selection (the rest is not read)
  int32_t box;
  uint32_t firstRow, firstColumn;
  uint32_t lastRow, lastColumn;      // the end, exclusive
  int32_t followsCaret;        // the selection mode (the selection follows the caret)
  int32_t secondModeWord;      // the caret's second selection-mode word
  int32_t thirdModeWord;       // the third: the selection is a match a search selected
};

// One replacement for the editing engine: the bytes [row, column) .. length bytes on
// (a logical line end counts one byte) become text. The engine records the undo data,
// repaints and moves no caret; it returns the position after the new text.
enum : uint32_t {
  SEARCH_EDIT_IN_ROW = 1,      // old and new text lie within the row: rewrite it in place
  SEARCH_EDIT_BACKWARD = 2,    // the insertion is made for a backward replace
};
struct SearchEdit {
  uint32_t row, column;
  uint32_t length;             // bytes replaced
  const char* text;            // may hold line breaks (CR LF, CR, LF)
  uint32_t textLength;
  uint32_t flags;
  uint32_t endRow, endColumn;  // out: after the inserted text
};

// Codes of the key-macro recorder that the search writes.
enum SearchRecordKind {
  SEARCH_RECORD_CODE = 1,         // a one-byte code (value): 105, 106, 126, 127, 198
  SEARCH_RECORD_COMMAND,          // an editor command (value)
  SEARCH_RECORD_KEY,              // a key (value 27: Escape)
  SEARCH_RECORD_SEARCH_DOWN,      // the whole "searchdown" statement (value: the range flag)
  SEARCH_RECORD_SEARCH_UP,
  SEARCH_RECORD_SETSEARCH,        // "setsearch" with the strings and packed options
  SEARCH_RECORD_HILIGHT,          // "hilightfound" with the value
  SEARCH_RECORD_REPLACE_ALL,      // code 4, value bit 0 fast, bit 1 range
  SEARCH_RECORD_REPLACE_GROUP,    // code 150 (value 0) or 151 (value 1)
};

// Kinds of bar notices.
enum SearchBarNotice {
  SEARCH_BAR_SEARCHBOX_IDLE = 1,  // the toolbar's search box leaves its busy state
  SEARCH_BAR_FOUND_BUTTON,        // refresh toolbar button 344
  SEARCH_BAR_HEADLINE_FOUND,      // repaint the headline bar for found-string navigation
  SEARCH_BAR_HEADLINE,            // repaint it plain
};

#define SEARCH_TARGET_FOREGROUND ((HWND)(intptr_t)-1)

// What the window tells the find and replace dialogs about the text area (screen pixels).
struct SearchTextGeometry {
  int32_t textTop;             // top of the text: the frame's client top, its border, the bars
                               // docked above, the split offset and the window's own top offset
  int32_t lineHeight;
  int32_t caretRow;            // the caret's row on the screen (0 the top row shown)
  int32_t visibleRows;
  int32_t topMargin;           // the top scroll margin in rows
  RECT caret;                  // the caret's rectangle
};

// States of the modeless search dialog that the window keeps (modelessDialog).
enum SearchModelessState {
  SEARCH_MODELESS_BEGIN = 1,   // a modeless search dialog is about to open: commands are limited
  SEARCH_MODELESS_OPEN,        // it stands: it is the window's modeless dialog and focus window
  SEARCH_MODELESS_ACTIVE,      // it was activated
  SEARCH_MODELESS_INACTIVE,    // it lost the activation
  SEARCH_MODELESS_END,         // it is gone
};

// Operations on the history boxes that the history-combo hooks of the file dialogs do.
enum SearchComboHook {
  SEARCH_HOOK_COMBO = 1,       // the history menu on a combo box and its edit (control)
  SEARCH_HOOK_LISTS,           // the dialog's drop-down lists
  SEARCH_HOOK_DROPPED,         // the list that has just dropped down
  SEARCH_UNHOOK_LISTS,
  SEARCH_HOOK_PUBLISH,         // a history list drops down: dialog, box id, history id (0 none)
};

// Receives the texts of a history, newest first; returns 0 to stop.
typedef int (*SearchHistorySink)(void* context, const WCHAR* text, int units);

// What SearchHost::windowState tells of the window as it stands.
enum SearchWindowState : uint32_t {
  SEARCH_WINDOW_NO_TEXT = 0x01,         // the resident process or a common frame: nothing to search
  SEARCH_WINDOW_REDRAW_FROZEN = 0x02,   // a macro holds the screen
  SEARCH_WINDOW_MACRO = 0x04,           // a macro runs in this window
  SEARCH_WINDOW_MACRO_SCREEN_OFF = 0x08,   // ... with its screen-off state
  SEARCH_WINDOW_RECORDING = 0x10,       // a key macro is being recorded
  SEARCH_WINDOW_HIDDEN = 0x20,          // the window is hidden
  SEARCH_WINDOW_BINARY_VIEW = 0x40,     // the document is shown in binary mode (no search string is asked for it)
  SEARCH_WINDOW_HANDED_OVER = 0x80,     // the search runs on from the window before this one (message 1155)
};

// The window fills the record once, when it makes its search; what changes while the
// window lives (its document, its frames, its state) the search asks for through a call
// each time it needs it. Only the settings are a copy (see SearchSettings).
struct SearchHost {
  void* context;               // the owner's own pointer
  SearchSettings settings;
  SearchSharedLink shared;
  // --- the window as it stands now (a null slot: the value in brackets, as in tests)
  CText* (*document)(SearchHost* host);        // the document [none]
  ColorView* (*colours)(SearchHost* host);     // its colouring state [none: no rule, no found highlight]
  UINT (*codePage)(SearchHost* host);          // the window's text code page [932, for Japanese]
  HWND (*frame)(SearchHost* host);             // owner of the boxes [none]
  uint32_t (*windowState)(SearchHost* host);   // SearchWindowState bits [0]
  uint8_t closingHandedOver;   // the window closes after handing its work to another
  uint8_t addinEditMode;       // the edit-mode add-in drives the window
  uint8_t busy;                // the window's busy flag: dialog commands only beep
  uint8_t tabbed;              // the window is a tab of a common frame
  int32_t rangeEditOn;         // range-edit mode is in force: edits and searches stay in these rows
  uint32_t rangeEditFirst, rangeEditLast;

  // --- caret and selection
  // Null: the caret is the search's own (tests read SEARCH_STATE::caret).
  void (*getCaret)(SearchHost* host, uint32_t* row, uint32_t* column);
  // MoveCaretEx: placement 0/1 (FoundFix), selectKind 0 none, 1 or 3 select `length` bytes
  // from the position. scroll 0 places it without scrolling (PlaceCaretAt).
  void (*moveCaret)(SearchHost* host, uint32_t row, uint32_t column, int placement, int selectKind,
                    uint32_t length, int scroll);
  // Null: no selection.
  void (*getSelection)(SearchHost* host, SearchSelection* out);
  void (*cancelSelection)(SearchHost* host, int repaint);
  // --- editing and undo
  int (*isReadOnly)(SearchHost* host);       // null: editable
  int (*checkEditable)(SearchHost* host);    // CheckSelection: 1 may edit, 0 after its own report; null: 1
  int (*replaceText)(SearchHost* host, SearchEdit* edit);   // 1 done, 0 failed (reported); null: 0
  void (*beginUndoGroup)(SearchHost* host);
  void (*endUndoGroup)(SearchHost* host);
  void (*syncMacro)(SearchHost* host);       // SyncAfterStatement before an edit
  void (*relayout)(SearchHost* host, int deferred);   // RelayoutAfterEdit / ScheduleAutoRelayout
  void (*measureRow)(SearchHost* host, uint32_t row);  // the row's width for the horizontal bar
  // --- painting
  void (*viewRows)(SearchHost* host, uint32_t* topRow, int32_t* visibleRows);   // null: 0, 0
  void (*paintRows)(SearchHost* host, int32_t firstVisible, int32_t endVisible);
  void (*redrawAll)(SearchHost* host);
  void (*invalidateText)(SearchHost* host);
  void (*hideCaret)(SearchHost* host);       // caret off the screen, caret rows repainted
  void (*barNotice)(SearchHost* host, int kind);
  // The outline pane's list or tree takes note that the found strings changed
  // (UpdateFoundHighlight); changed: the search changed, on: highlighting is on.
  void (*outlineFoundChanged)(SearchHost* host, int changed, int on);
  // --- the frame
  int (*getTitle)(SearchHost* host, char* out, int size);   // null: empty
  void (*setTitle)(SearchHost* host, const char* text);
  void (*restoreTitle)(SearchHost* host, const char* saved); // RestoreSearchTitle's window part
  void (*enableFrame)(SearchHost* host, int enable);
  void (*offscreenDraw)(SearchHost* host, int begin);        // BeginOffscreenDraw / EndOffscreenDraw
  void (*foreground)(SearchHost* host);                      // the editor's top window to the front
  // --- boxes, sounds, time
  // Null: PlatformMessageBoxA owned by the frame.
  int (*messageBox)(SearchHost* host, const char* text, const char* caption, UINT flags);
  void (*beep)(SearchHost* host);            // ErrorBeep; null: MessageBeep
  DWORD (*tick)(SearchHost* host);           // null: GetTickCount
  // Drains the window's queue during long runs; 1 when a close request was seen.
  int (*pumpMessages)(SearchHost* host);
  // "Processing..." with a cancel button around a marking run (null: none).
  void (*progress)(SearchHost* host, int what);             // 1 open, 0 close
  int (*progressCancelled)(SearchHost* host);
  // --- loading
  int (*loading)(SearchHost* host);          // 1 while the document is still being read
  int (*readMore)(SearchHost* host);         // lets the store take what was read; 1 more came
  // Files opened in part: 1 when a following (next 1) or preceding part exists.
  int (*hasFilePart)(SearchHost* host, int next);
  int (*openFilePart)(SearchHost* host, int next);           // 1 loaded, caret at its top or bottom
  // --- the key-macro recorder (null: nothing recorded)
  void (*record)(SearchHost* host, int kind, uint32_t value);
  // --- dialogs of other parts; each returns the dialog result (0 cancelled)
  int (*runFindDialog)(SearchHost* host, SEARCH_STATE* state, int up, int wordForced, HWND owner);
  int (*runReplaceDialog)(SearchHost* host, SEARCH_STATE* state);
  int (*runReplacePrompt)(SearchHost* host, SEARCH_STATE* state);
  int (*runFindMarkerList)(SearchHost* host, SEARCH_STATE* state);
  // --- histories of the shared block
  void (*addHistory)(SearchHost* host, int replace, const char* text);
  // Walks the search (replace 0) or replace history under its lock; the number of texts
  // given (null: none).
  int (*readHistory)(SearchHost* host, int replace, SearchHistorySink sink, void* context);
  // --- other windows (linked searches)
  // The editor windows in stacking order from the top (tabOrder 0) or the windows of
  // this window's tab group in tab order (1); *self gets this window's index (-1 none).
  int (*listWindows)(SearchHost* host, int tabOrder, HWND* out, int capacity, int* self);
  // In tab mode: the first window of the next (next 1) or previous non-empty tab group.
  HWND (*neighbourGroupWindow)(SearchHost* host, int next);
  int (*tabMode)(SearchHost* host);
  // Activates the window (sending it the tab request in tab mode) and sends the message.
  void (*handOver)(SearchHost* host, HWND target, UINT message, WPARAM wParam, LPARAM lParam, int bottom);
  void (*broadcast)(SearchHost* host, UINT message, WPARAM wParam, LPARAM lParam);
  // A command to the own frame (target null) or to the editor window now in the foreground
  // (SEARCH_TARGET_FOREGROUND); post 1 queues it, 0 runs it now.
  void (*sendCommand)(SearchHost* host, HWND target, int command, int post);
  // --- the view
  int (*caretScreenRow)(SearchHost* host);   // null: 0
  void (*saveCaretAndTopRow)(SearchHost* host);
  // --- measures
  int (*combiningLength)(SearchHost* host, const char* bytes, int position, int length);  // null: 0

  // --- the find and replace dialogs and their own message loop (SearchDialogs.h)
  HWND (*topWindow)(SearchHost* host);    // the frame, or the common frame holding this window's tab [none]
  HWND (*textWindow)(SearchHost* host);   // enabled and disabled with the dialog [none]
  // The command assigned to the key (KeyToCommand); 0 none. Null: no key is translated.
  int (*keyToCommand)(SearchHost* host, UINT key, int shift, int control, int alt);
  void (*showKeysOnButtons)(SearchHost* host, HWND dialog);   // ShowKeysOnSearchButtons
  // A message the dialog did not take (DispatchEditorMessage). Null: translated and dispatched.
  void (*dispatchMessage)(SearchHost* host, MSG* message);
  void (*messageFilterHook)(SearchHost* host, int begin);       // Begin/EndMsgFilterHook
  // The window's shared dialog font for the item (SetDialogFont), or one user less.
  void (*dialogFont)(SearchHost* host, HWND dialog, int item, int release);
  void (*modelessDialog)(SearchHost* host, HWND dialog, int state);
  void (*enableBars)(SearchHost* host, int enable);             // EnableFrameBars
  int (*isEditorWindow)(SearchHost* host, HWND window);         // null: 0
  int (*textGeometry)(SearchHost* host, SearchTextGeometry* out);   // 0: nothing known
  void (*comboHook)(SearchHost* host, int operation, HWND dialog, HWND control, int box, int history);
  // Completion of a dialog box (box 0 search, 1 replacement): attach 1 to control, 0 close the list.
  void (*completion)(SearchHost* host, int box, HWND control, int attach);
  void (*showHelp)(SearchHost* host, int topic);
  void (*openEnvironment)(SearchHost* host, HWND owner, int page);
  void (*refreshImeFocus)(SearchHost* host);
  // In the edit-mode add-in's mode its cut, copy and paste (message) on the edit; 1 done.
  int (*addinClipboard)(SearchHost* host, HWND edit, UINT message);
  // The environment's remembered "&Limit selected area" of a dialog (replace 1) changed.
  void (*rememberLimit)(SearchHost* host, int replace, int checked);
};

// The window as it stands, through the host's calls (the value in brackets above when the
// slot is null).
inline CText* SearchDocument(SearchHost* h) { return h->document ? h->document(h) : nullptr; }
inline ColorView* SearchColours(SearchHost* h) { return h->colours ? h->colours(h) : nullptr; }
inline UINT SearchCodePage(SearchHost* h) { return h->codePage ? h->codePage(h) : 932; }
inline HWND SearchFrame(SearchHost* h) { return h->frame ? h->frame(h) : nullptr; }
inline HWND SearchTopWindow(SearchHost* h) { return h->topWindow ? h->topWindow(h) : nullptr; }
inline HWND SearchTextWindow(SearchHost* h) { return h->textWindow ? h->textWindow(h) : nullptr; }
inline bool SearchWindowHas(SearchHost* h, uint32_t state) { return h->windowState && (h->windowState(h) & state); }

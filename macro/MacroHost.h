// What macro execution needs of its editor window, kept as one record of values and
// callbacks. The editor window fills it for real; tests fill it with a fake editor (a
// window with a text buffer, a caret and a command log). Statements send commands and
// keys to `frame` with SendMessage, exactly as the window's own menus do, so a fake
// editor is a real window whose procedure answers them.
//
// A null callback falls back to the behaviour written beside it. Pointers to the
// window's command-context fields must be set: the run writes through them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"

struct MacroHost;

// The caret and selection of the view as far as the statements look at them.
struct MacroViewState {
  uint32_t caretRow;
  int32_t caretColumn;      // byte column
  uint32_t anchorRow[2];    // the selection's two anchor rows
  uint8_t selecting;        // a selection is being made
  uint8_t hasSelection;     // a selection exists
  uint8_t boxSelection;     // ... and it is a box selection
  uint8_t keyboardSelect;   // the keyboard selection mode is on (arrows extend the selection)
  int32_t lineNumber;       // 1-based logical line of the caret
  int32_t lineCount;        // logical lines of the document
  uint8_t emptyLineEnd;     // the caret's row is empty and ends its logical line
};

// The open request of the window: what a file statement asks the open routine to do.
struct MacroOpenRequest {
  char path[1040];
  uint8_t newWindow;        // open in a new window
  uint8_t newWindow2;       // its companion, cleared with it
  uint8_t option;           // 1 ftp/add-in, 2 network browse
  uint8_t encoding;         // bits 0-5 the encoding kind
  uint8_t readOnly;
  uint8_t fromMacro;
  uint8_t marker189;        // the wake-up marker of a standby start
};

// Search statement kinds handed to the window's search code.
enum MacroSearchKind {
  MACRO_SEARCH_BACKWARD = 1,
  MACRO_SEARCH_FORWARD = 2,
  MACRO_SEARCH_REPLACE_ALL = 3,
  MACRO_SEARCH_REPLACE_ALL_FAST = 4,
  MACRO_SEARCH_DIALOG = 5,        // the find dialog, or the replace dialog in replace mode
};

struct MacroSearchRequest {
  int32_t kind;             // MacroSearchKind
  uint8_t flags;            // the statement's flag byte after the extended options were folded in
  uint8_t wrap;             // wrap around at the document's end
  uint8_t extendedGiven;    // the statement carried extended options
  uint8_t useRange;         // search only inside the range set up from the selection
  uint8_t fromCurrent;      // find-next forms: the current search string and options
  int32_t rangeMode;        // 0 normal, 2 dialog
};

// What typeChar types.
enum MacroCharKind {
  MACRO_CHAR_SINGLE = 0,    // a byte from 0x20 up
  MACRO_CHAR_DOUBLE = 1,    // a double-byte character: lead << 8 | trail
  MACRO_CHAR_UNIT = 2,      // a UTF-16 unit from a 4-byte escape
  MACRO_CHAR_CONTROL = 3,   // a control character other than line feed
};

struct MacroHost {
  void* context;            // the owner's pointer, untouched by the engine

  // --- windows ---------------------------------------------------------------------
  HWND frame;               // the editor frame: commands (WM_COMMAND) and keys go here
  HWND topWindow;           // the top-level window (the common frame while tabbed)
  HWND textWindow;

  // --- the shared blocks (null when not linked) ---------------------------------------
  TarnwickSharedMem* helper;
  TarnwickShareMem2ex* shared;

  // --- the window's command context (never null) ----------------------------------------
  int32_t* result;          // statement result word: 1 done, 0 nothing happened, -3 end the macro
  uint8_t* macroRunning;    // a macro runs in this window (keeps the recorder silent)
  uint8_t* errorsOff;       // disableerrormsg is in force
  uint8_t* inCommand;       // the macro is sending a command to its window
  uint8_t* messageShown;    // the message routine showed a box during the run
  uint8_t* fromMacroSearch; // find next / previous run for a macro (may be null)
  uint8_t* closeGreyed;     // a macro keeps the Close item of the system menu grey (may be null)

  // --- settings values ----------------------------------------------------------------
  char programFolder[260];  // with its trailing backslash
  char macroFolder[260];    // the macro folder setting (may be empty)
  char settingFolder[260];  // the settings folder setting (may be empty)
  uint16_t codePage;        // the editor's current code page (internal text)
  uint16_t textCodePage;    // the document's text code page
  int32_t varMemory;        // macro variable memory in units of 2 MB
  uint8_t mixWarningOff;    // the environment turns the and/or/not warning off
  uint8_t keepSelectionAfterCopy;
  uint8_t pasteOption;      // the window's own paste option byte
  uint8_t* foundHighlight;  // the window's found-string highlighting switch (may be null)

  // --- callbacks ----------------------------------------------------------------------
  // The editor's message box (honours the quiet modes of a running macro). Flags 0 is the
  // plain error box. Null: a box through the platform hook.
  int (*messageBox)(MacroHost* host, const char* text, const char* caption, UINT flags);
  // The system's file-error text for a path. Null: a box with the path and the error text.
  void (*showFileError)(MacroHost* host, const char* path, DWORD code);
  // Error beep. Null: MessageBeep.
  void (*beep)(MacroHost* host);
  // 1 while the window is being switched in as the active tab of its group. Null: 0.
  int (*switchingTab)(MacroHost* host);
  // 1 while tab mode is on. Null: the shared tab-mode word.
  int (*tabMode)(MacroHost* host);

  // Caret and selection. Null: a zeroed state.
  void (*viewState)(MacroHost* host, MacroViewState* out);
  // Folding and range editing around one statement: switch off what is asked (bit 0
  // folding, bit 1 range editing) and return the bits that were on; the resume call turns
  // them back on and returns 1 when the rows must be repainted. Null: nothing is switched.
  unsigned (*suspendViewModes)(MacroHost* host, unsigned which);
  int (*resumeViewModes)(MacroHost* host, unsigned which, const MacroViewState* before);
  // The compatibility clean-up at the run's start: unfold everything, end range editing.
  // Null: nothing.
  void (*viewCleanup)(MacroHost* host, int unfoldAll, int endRangeEdit);

  // Text. insertText: the insert routine (selection replaced, one undo step, fix mode
  // for `insertfix`). typeChar: one character typed as from the keyboard (`control` for
  // control characters). overwriteMode: set the overwrite mode, return the previous one.
  // Null: nothing is inserted.
  void (*insertText)(MacroHost* host, const char* text, int fix, int hasOptions, int64_t options);
  void (*typeChar)(MacroHost* host, unsigned code, int kind);   // MacroCharKind
  int (*overwriteMode)(MacroHost* host, int on);
  void (*deleteSelection)(MacroHost* host);
  // Cancels the selection (after `copy` when the selection is not kept). Null: nothing.
  void (*cancelSelection)(MacroHost* host);
  int (*documentEditable)(MacroHost* host);
  // 1 when the window holds an untitled, unmodified, empty document. Null: 0.
  int (*emptyUntitled)(MacroHost* host);

  // Search. The UTF-16 search and replace buffers of the window (4096 units each), and
  // the search run itself; the result word tells what happened. Null buffers: the shared
  // block's current search strings. Null run: nothing is searched (result 0).
  uint16_t* searchBuffer;
  uint16_t* replaceBuffer;
  void (*runSearch)(MacroHost* host, const MacroSearchRequest* request);
  // 1 when the last search stopped because Escape was pressed. Null: 0.
  int (*searchEscaped)(MacroHost* host);
  // The toolbar search box's reset after the search string changed. Null: nothing.
  void (*resetSearchBox)(MacroHost* host);

  // The open request and the open routine's steps. Null: the file statements open nothing.
  MacroOpenRequest* openRequest;
  int (*askSaveModified)(MacroHost* host);           // 0 when the user cancelled
  void (*openHere)(MacroHost* host);                 // reset the document and open openRequest->path here
  int (*openElsewhere)(MacroHost* host, const char* name);  // here or in another window; 0 on failure
  void (*lookUpSearchPath)(MacroHost* host);         // a bare name through the search folders
  int (*browseMode)(MacroHost* host);                // "TwnetexBrowseMode"
  void (*readOpenFilterSpec)(MacroHost* host);

  // 1 while the edit-mode add-in is active. Null: 0.
  int (*editModeActive)(MacroHost* host);

  // Entry points of the settings code. chooseMacroFile: the macro-file dialog in a mode
  // (0 save record, 1 load record, 4 execute macro); 1 when it completed, with the chosen
  // path. eventMacro: the event macro of a kind; the path (359 bytes) and the flag bits
  // (bit 0 enabled, bit 1 make a cache). registeredMacro: the path of registered macro n.
  // Null: no dialog, no event macros, registered macros from the shared block.
  int (*chooseMacroFile)(MacroHost* host, int mode, char* path260);
  unsigned (*eventMacro)(MacroHost* host, int kind, char* path359);
  int (*eventMacrosBlocked)(MacroHost* host);
  int (*registeredMacro)(MacroHost* host, int index, char* path260);

  // The end of a run: the window brings caret, title, status bar and painting up to date
  // (`handedOver` when the run moved to another window). Null: nothing.
  void (*runEnded)(MacroHost* host, int handedOver, int redrawAll);
  // A message the message checks let through, with the editor's extras (caret timer, key
  // re-posting, tooltips). Null: TranslateMessage and DispatchMessage.
  void (*dispatchMessage)(MacroHost* host, MSG* message);
  // Typing hid the mouse cursor: show it again. Null: nothing.
  void (*showHiddenCursor)(MacroHost* host);
};

// Host fall-backs and the small services every module of the engine uses.
int MacroHostBox(MacroHost* host, const char* text, const char* caption, UINT flags);
void MacroHostBeep(MacroHost* host);
void MacroHostViewState(MacroHost* host, MacroViewState* out);
int MacroHostTabMode(MacroHost* host);
// WM_COMMAND with a command number to the editor frame, the in-command byte set around it.
void MacroHostSendCommand(MacroHost* host, unsigned command);

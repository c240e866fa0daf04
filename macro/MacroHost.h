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

// The caret, selection and view of the window as the statements and values read them.
// Rows count from 0, lines from 1; "x" values are display columns (byte columns while
// the font is proportional); byte columns never include the end-of-file mark.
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

  uint32_t rowCount;        // rows of the document (an empty one has one row)
  uint32_t topRow;          // first visible row
  int32_t caretX;           // display column of the caret on its row
  int32_t caretLineColumn;  // display column counted from the start of its logical line
  POINT caretScreen;        // caret pixel position, screen coordinates
  // Selection: start and end (rows, byte columns), the pixel x of both edges (a box
  // selection with a proportional font), and the anchor where it was opened.
  uint32_t selTopRow, selEndRow;
  int32_t selTopColumn, selEndColumn;
  int32_t selTopPixel, selEndPixel;
  uint32_t selOpenRow;
  int32_t selOpenColumn;
  uint8_t lineSelecting, selectionLocked, multiSelection;
  int32_t mouseSelecting;   // the mouse selection's mode (0, 1, 2, 5) plus 1 while one runs, else 0
  // The last found string.
  uint32_t foundTopRow, foundEndRow;
  int32_t foundTopColumn, foundEndColumn;
  uint32_t foundOption;     // the options it was found with
  int32_t foundHighlighting;
  int32_t inSelecting;      // the search's limit-to-selection word
  // Range editing: the state word (0 off, negative for the second kind), its lines and
  // the range-edit flags.
  int32_t rangeEdit;
  int32_t rangeFirstLine, rangeLastLine;
  uint32_t rangeEditFlags;
  // Text area: columns and rows that fit, character width and row height in pixels, the
  // left and top margins, which scroll bars show, the caret column limit (0 none) and
  // whether the window's width follows the wrap column.
  int32_t visibleColumns, visibleRows;
  int32_t charWidth, rowHeight, leftMargin, topMargin;
  uint8_t vScrollShown, hScrollShown, widthFollowsWrap;
  int32_t caretColumnLimit;
  int32_t wrapWidth;        // pixels of the text window that shows the wrap column (with widthFollowsWrap)
  // Document and modes.
  uint8_t proportional, overwrite, imeOpen, browseMode, readOnly, modified;
  uint8_t encoding;         // kind in bits 0-5, line ends in bits 6-7
  uint8_t bom, bomCapable;
  int32_t freeCursor;       // the free-cursor setting in force
  uint8_t foldingActive, foldedAfterCaret, lineMarked, completionOpen;
  int32_t splitState;       // 0, 1 or 2 (value `splitstate`)
  int32_t splitMode;        // 0 none, 1 or 2 split window kinds, 3 divided view
  HWND scrollLinkPartner, comparePartner;
  HWND outlinePane;         // the outline pane's window while it is visible
  uint8_t outlineFloating;
  uint32_t foldOptions;     // the window's folding option word
};

// One row of the document.
struct MacroRow {
  const char* text;         // its bytes, valid until the next call into the host
  int32_t length;           // bytes, without the end-of-file mark of the last row
  uint8_t endsLine;         // the row ends its logical line
  uint8_t last;             // the document's last row
  uint8_t changed;          // the row carries the changed-line mark
  uint8_t lineEnd;          // at a line end: 0 the document's kind, 1 CR+LF, 2 LF, 3 CR
};

// Column conversions of the text store (MacroHost::convertColumn).
enum MacroColumnKind {
  MACRO_COL_BYTE_TO_DISPLAY = 0,  // byte column -> display column on the row
  MACRO_COL_DISPLAY_TO_BYTE = 1,  // display column -> byte column, rounded as the caret's
  MACRO_COL_PIXEL_TO_BYTE = 2,    // pixel x (text area) -> byte column
  MACRO_COL_LINE_COLUMN = 3,      // byte column -> display column from the logical line's start
  MACRO_COL_ROW_TO_LINE = 4,      // value unused -> 1-based logical line of the row
};

// The routines of the editor window that statements hand work to, each with the
// arguments and the answer written beside it. n are the numbers, s the texts (null when
// not given), out and outBytes a buffer for a text answer (empty when there is none).
// Unless said otherwise the answer is 1 when the routine did something and 0 when not.
enum MacroAction {
  MACRO_ACT_SAVE_VIEW = 1,        // disabledraw: keep the view position, hide the caret, stop drawing
  MACRO_ACT_RESTORE_VIEW,         // enabledraw: n0 top row (0x80000000 the kept one)
  MACRO_ACT_INVERT_OFF,           // disableinvert: cancel the selection's display; 1 when it was shown
  MACRO_ACT_INVERT_ON,            // enableinvert: n0 1 when disableinvert cancelled the display
  MACRO_ACT_ENV_CHANGED,          // envchanged: n0 1 the light path (reload, apply in mode 2, broadcast 2)
  MACRO_ACT_COPY,                 // refcopy2 (n0 2) and copyword (n0 3, n1 its operand)
  MACRO_ACT_END_KEY_SELECTION,    // endsel: clear the three keyboard-selection bytes
  MACRO_ACT_CLEAR_MODIFIED,       // clearupdated
  MACRO_ACT_CLEAR_MARKS,          // clearallmark
  MACRO_ACT_SAVE_CONFIG,          // saveconfig: save the document's configuration and broadcast
  MACRO_ACT_ESCAPE_INSELECT,      // escapeinselect
  MACRO_ACT_RELOAD_ENCODING,      // n0 the reload command (306-332, 333-335, 459), n1 the mode
  MACRO_ACT_FOUND_HIGHLIGHT,      // hilightfound: n0
  MACRO_ACT_TOGGLE_TAB_MODE,      // settabmode: 1 when tab mode changed
  MACRO_ACT_LOAD_CONFIG,          // configset: s0 the configuration's name; n0 1 store it for the file type
  MACRO_ACT_FOLD,                 // n0 the opcode (133-137), n1 the fold mask, n2 the state (137); 1 when the caret moved
  MACRO_ACT_PAGE,                 // n0 rows, n1 1 down / 0 up; 1 when the view moved
  MACRO_ACT_COMPLETE,             // n0 the completion command (386-395), n1 its argument, n2 the options word
                                  // (used when > 0), n3 the flags word (used when >= 0), n4 1 wait while the
                                  // list is up (a negative mode), s0 the word (code page 932) or null;
                                  // answer: the two column distances (low and high 16 bits), 0 when none
  MACRO_ACT_WORD_MOVE,            // n0 146 word start, 147 word end, 156 word left; 1 when the caret moved
  MACRO_ACT_UNDO_GROUP,           // n0 1 open, 0 close (n1 1 when the statement's flag is 1)
  MACRO_ACT_UNDO,                 // n0 the undo kind for one step (0, 1, 2; -1 the kind as it is)
  MACRO_ACT_COLOR_MARKER,         // n0 152 a range or the selection / 198 all found; n1 text colour, n2 back,
                                  // n3 kind, n4 layer, n5 flags; s0 the marker's name or null, n6 13 for findmarker;
                                  // n7..n10 the range (-1 when absent)
  MACRO_ACT_GO_COLOR_MARKER,      // n0 1 next / 0 previous, n1 flags, n2 kind, s0 marker name, n6 13 for findmarker
  MACRO_ACT_COLOR_MARKER_COMMAND, // n0 the command (399, 448, 490), s0 marker name, n6 13 for findmarker
  MACRO_ACT_SPLIT,                // n0 as the split statement
  MACRO_ACT_DESKTOP,              // n0 1 save / 0 load, s0 the name (null: the dialog); 0 when cancelled
  MACRO_ACT_FIND_SPECIAL,         // n0 kind, n1 a, n2 b; 1 when the caret moved to a find
  MACRO_ACT_LINE_COMMAND,         // n0 the opcode (167, 199-204), n1 n; the routine's success
  MACRO_ACT_COMPARE_STEP,         // n0 1 next / 0 previous difference, n1 n
  MACRO_ACT_COMPARE_WITH,         // n0 the other window (0 ends the partnership), n1 the flag
  MACRO_ACT_SCROLL_LINK,          // n0 -2 end, -1 the automatic partner, else a window handle
  MACRO_ACT_BOOKMARKS,            // n0 1 save / 0 load, s0 the .twbook name; 1 on success
  MACRO_ACT_REFRESH_OUTLINE,
  MACRO_ACT_OUTLINE_ITEM,         // n0 1 next / 0 previous headline, n1 the flag
  MACRO_ACT_SELECT_COLUMNS,       // n0 from, n1 to (display columns)
  MACRO_ACT_SET_READ_ONLY,        // disablehistory with bit 0x100
  MACRO_ACT_FILTER,               // s0 library, s1 function, s2 parameter (each <= 260 or empty)
  MACRO_ACT_TITLE,                // n0 place (0 frame, 1 status bar, 2 headline bar, 3 tab), n1 0 show s0, 1 remove, 2 keep
  MACRO_ACT_TITLE_TEXT,           // gettitle: n0 kind 1-4 -> out
  MACRO_ACT_MOVE_CARET,           // n0 row, n1 byte column (record the return jump first)
  MACRO_ACT_GOTO_LINE,            // n0 line, n1 column (display, within the line)
  MACRO_ACT_CANCEL_SELECTION,     // cancel the selection (n0 1: only one being drawn)
  MACRO_ACT_CLAMP_ROWS,           // store the limited rows back: n0 0 selection, 1 found string
  MACRO_ACT_SAVE_AS,              // s0 name, n0 encoding byte, n1 BOM choice; the save's result word
  MACRO_ACT_CHANGE_NAME,          // s0 name
  MACRO_ACT_APPEND_SAVE,          // s0 name (plain text), n0 encoding byte
  MACRO_ACT_INSERT_FILE,          // s0 name, n0 encoding byte, n1 1 with the search-path lookup
  MACRO_ACT_TAB_REMOVE,           // showwindow 0: take the frame out of its tab group, remembering the place
  MACRO_ACT_TAB_INSERT,           // showwindow: put it back at the remembered place
  MACRO_ACT_SHOW_AS_ACTIVE_TAB,   // showwindow in tab mode
  MACRO_ACT_ACTIVATE_NEXT_TAB,
  MACRO_ACT_FLOATING_TOOLBAR,     // setmonitor: let the floating toolbar follow
  MACRO_ACT_COUNT_TEXT,           // charcount: n0 flags; the count, -1 when interrupted
  MACRO_ACT_COMPLETION_ITEM,      // getautocompitem: n0 item -> out; 1 when there is one
  MACRO_ACT_MARKER_LAYER_NAME,    // enumcolormarkerlayer: n0 -> out
  MACRO_ACT_COLOR_INFO,           // getcolormarker: n0 flags, s0 layer -> out
  MACRO_ACT_CONFIG_NAME,          // currentconfigset -> out; n0 1: filetype, the name the window's record query gives
  MACRO_ACT_TAGS_FILE,            // gettagsfile: n0 -> out
  MACRO_ACT_COLOR_CODE,           // colorcode: n0 row, n1 byte column, n2 mode; the raw colour attribute
  MACRO_ACT_FOLD_RANGE,           // foldable: n0 row, n1 fold options; the fold range information
  MACRO_ACT_REAPPLY_FONTS,        // after a configuration string changed the font: remake the view's
                                  // fonts, store the charset made back, follow it with the encoding
  MACRO_ACT_APPLY_VIEW_CONFIG,    // n0 the font-change mode, n1 the font-update argument
  MACRO_ACT_CONFIG_CHANGED,       // the configuration was changed by a macro (mark it, rebuild colours)
  MACRO_ACT_FOCUS_CHILD,          // setfocus and getfocus: n0 2-5 -> the window it names as the answer;
                                  // n0 0 -> the focus as this window sees it (null: none or a hidden tab)
  MACRO_ACT_RULER_HEIGHT,         // the Ruler setting changed
  MACRO_ACT_LEFT_MARGIN,          // the folding twig bar changed
  MACRO_ACT_COLUMN_SEPARATOR,     // the tab setting changed
  MACRO_ACT_HISTORY_MENUS,        // rebuild this window's history menus
  MACRO_ACT_KEYS_CHANGED,         // after loadkeyassign: n0 1 when the not-CUA byte changed
  MACRO_ACT_INVALIDATE_HILIGHT,   // after loadhilight: refresh the outline, drop the highlight state, repaint;
                                  // n0 1 mark the configuration changed, 0 save it now
  MACRO_ACT_CLIPBOARD_WRITTEN,    // setclipboard / addclipboard: n0 1 before the write (the history is told a
                                  // change comes), 0 after it (wait until the history has taken it)
  MACRO_ACT_FORCE_INSELECT,       // forceinselect: n0 the limit-to-selection option
  MACRO_ACT_OPEN_BY_SHELL,        // openbyshell without a name: the shell-open command
  MACRO_ACT_AFTER_DLL_CALL,       // a macro DLL function returned: undo what it left of the renderer's suspension
};

struct MacroActionArgs {
  int64_t n[11];
  const char* s[3];
  char* out;
  int32_t outBytes;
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

// A grep statement handed to the window's grep (MacroHost::runGrep). The statement has
// stored its texts in the search and replace buffers, its options in the shared search
// options and its file pattern as the shared grep target.
struct MacroGrepRequest {
  int32_t opcode;           // 75 grep, 76 localgrep, 132 grepdialog2, 143 grepreplace, 144 grepreplacedialog2
  const char* folder;       // the folder to grep in ("" the current one; none for localgrep)
  uint8_t encoding;         // the encoding byte of the files (0 detect)
};

// What became of it.
enum MacroGrepOutcome {
  MACRO_GREP_STOP = 0,      // refused (its message shown): the macro ends
  MACRO_GREP_HERE = 1,      // ran here, or the dialog was cancelled: the macro goes on here
  MACRO_GREP_MOVED = 2,     // the results go to another window: the macro tries to follow it
};

// What typeChar types.
enum MacroCharKind {
  MACRO_CHAR_SINGLE = 0,    // a byte from 0x20 up
  MACRO_CHAR_DOUBLE = 1,    // a double-byte character: lead << 8 | trail
  MACRO_CHAR_UNIT = 2,      // a UTF-16 unit from a 4-byte escape
  MACRO_CHAR_CONTROL = 3,   // a control character other than line feed
};

// The window fills the record once, when it first runs a macro, and frees it with itself.
// What changes while the window lives is a call the engine makes each time it needs it
// (a null call answers null); what stays a plain field is fixed from then on, for the
// reason written beside it.
struct MacroHost {
  void* context;            // the owner's pointer, untouched by the engine

  // --- the windows (calls: the frame and text window are made after the instance, and
  // --- tab mode puts the window into a common frame and takes it out again) -------------
  HWND (*frame)(MacroHost* host);       // the editor frame: commands (WM_COMMAND) and keys go here
  HWND (*topWindow)(MacroHost* host);   // the top-level window (the common frame while tabbed)
  HWND (*textWindow)(MacroHost* host);

  // --- the shared blocks (calls: linked and unlinked while the window lives; null when
  // --- not linked) ----------------------------------------------------------------------
  TarnwickSharedMem* (*helper)(MacroHost* host);
  TarnwickShareMem2ex* (*shared)(MacroHost* host);

  // --- the window's command context (never null; fixed: they point into the window's own
  // --- record, which lives as long as the host) -----------------------------------------
  int32_t* result;          // statement result word: 1 done, 0 nothing happened, -3 end the macro
  uint8_t* macroRunning;    // a macro runs in this window (keeps the recorder silent)
  uint8_t* errorsOff;       // disableerrormsg is in force
  uint8_t* inCommand;       // the macro is sending a command to its window
  uint8_t* messageShown;    // the message routine showed a box during the run
  uint8_t* fromMacroSearch; // find next / previous run for a macro (may be null)
  uint8_t* closeGreyed;     // a macro keeps the Close item of the system menu grey (may be null)
  uint8_t* ddeBusy;         // set while a DDE transaction waits, the window refusing input (may be null)

  // --- settings values ----------------------------------------------------------------
  // Fixed: the folder the program was started from.
  char programFolder[260];  // with its trailing backslash
  // The folder settings as stored (may be empty: the program folder), into a 260-byte
  // buffer: calls, since the environment dialog and the macros change them. Null: empty.
  void (*macroFolder)(MacroHost* host, char* out260);
  void (*settingFolder)(MacroHost* host, char* out260);
  // The window's text code page (internal text; its font's character set decides it): a
  // call, since a configuration or a font change moves it. Null or 0: 932.
  UINT (*codePage)(MacroHost* host);
  // Fixed at 0 in the window, which has no field for them; tests set them:
  int32_t varMemory;        // macro variable memory in units of 2 MB (0: the 2 MB default)
  uint8_t mixWarningOff;    // the and/or/not warning is off
  uint8_t keepSelectionAfterCopy;
  // Fixed: would point into the window's record; the window leaves it null.
  uint8_t* foundHighlight;  // the window's found-string highlighting switch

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
  // block's current search strings (the window leaves them null: fixed, the shared block
  // is read through `shared` each time). Null run: nothing is searched (result 0).
  uint16_t* searchBuffer;
  uint16_t* replaceBuffer;
  void (*runSearch)(MacroHost* host, const MacroSearchRequest* request);
  // 1 when the last search stopped because Escape was pressed. Null: 0.
  int (*searchEscaped)(MacroHost* host);
  // The toolbar search box's reset after the search string changed. Null: nothing.
  void (*resetSearchBox)(MacroHost* host);

  // The open request and the open routine's steps. Null: the file statements open nothing.
  // The request is fixed: made with the host, freed with the window.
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
  // path; 2 when the dialog has loaded or saved the key macro itself (modes 0 and 1). eventMacro: the event macro of a kind; the path (359 bytes) and the flag bits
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

  // --- the document's rows ------------------------------------------------------------
  // Row r of the document into out; 0 when there is none. Null: the document is empty.
  int (*row)(MacroHost* host, uint32_t r, MacroRow* out);
  // A column conversion of the text store (MacroColumnKind). Null: display columns are
  // byte columns and lines are counted from the rows' line ends.
  int32_t (*convertColumn)(MacroHost* host, int kind, uint32_t r, int32_t value);
  // The row and byte column of a display column counted within a 1-based logical line
  // (both limited to the document). Null: counted from the rows.
  void (*lineColumnToRow)(MacroHost* host, int32_t line, int32_t column, uint32_t* r, int32_t* byteColumn);

  // --- the window's routines ----------------------------------------------------------
  // One of the MacroAction routines. Null: none of them does anything (answer 0).
  int64_t (*editorAction)(MacroHost* host, int action, MacroActionArgs* args);

  // --- settings -----------------------------------------------------------------------
  // The window's settings (the live record is what `config` and `getconfig` work on).
  // Null: the settings values read as zero and `config` fails.
  struct SettingsPart* settings;   // fixed: the window's own record
  // Screen dots per inch for the point sizes of fonts. 0: the screen's. Fixed: the window
  // leaves it 0 (the screen is asked each time); a test gives its own.
  int32_t dpi;
  // The key-assignment file routines (the settings layer's .KEY reader and writer on
  // the key table of the helper block). 1 on success. Null: 0.
  int (*readKeyFile)(MacroHost* host, const char* path, uint8_t* cuaByte);
  int (*writeKeyFile)(MacroHost* host, const char* path, int withMacros, uint8_t cuaByte);
  // Reloads the menu bar and broadcasts WMX_MENU_CHANGED; the not-CUA byte of the window.
  void (*reloadMenus)(MacroHost* host);
  uint8_t* notCua;          // may be null (fixed: a pointer into the window's record)
  // The clipboard history of the resident process is switched on. Null: off.
  int (*clipboardHistoryOn)(MacroHost* host);
  // A request to the resident window, sent so that it knows an editor asks (the history
  // takes its requests only from editors); 1 when it answered, its answer in *answer.
  // Null: a plain send.
  int (*sendToResident)(MacroHost* host, HWND resident, UINT message, WPARAM wParam, DWORD_PTR* answer);
  // Popup menus: TrackPopupMenu (params null) or TrackPopupMenuEx with the excluded
  // rectangle; the chosen id or 0. Null: the system's.
  UINT (*trackPopupMenu)(MacroHost* host, HMENU menu, UINT flags, int x, int y, const TPMPARAMS* params);
  // The tab order of the editor windows: up to capacity windows into out, the count as
  // the answer, this window's index (or the list's current one) into current. Null: the
  // windows of the shared tab groups, group by group, leftmost tab first.
  int (*tabOrder)(MacroHost* host, HWND* out, int capacity, int* current);
  // The full name of the document of an editor window (this one or another): the name
  // itself for a URL or a UNC name, else folder + title; 0 when it has none. Null: none.
  int (*windowFileName)(MacroHost* host, HWND window, char* out, int outBytes);

  // A message that makes another editor act (the macro's hand-over), sent so that the
  // receiver can tell it comes from an editor; SendMessageTimeout's result, the answer in
  // *answer. Null: a plain SendMessageTimeout, which another editor refuses.
  LRESULT (*sendToEditor)(MacroHost* host, HWND target, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                          DWORD_PTR* answer);

  // --- what the run, runex and the periphery statements reach ---------------------------
  // The window's program runs (RunHost.h). Null: a run with no document behind it (no
  // "%" codes, output captured nowhere but files). Fixed: made once with the host.
  struct RunState* runState;

  // --- the grep statements (macro/MacroGrep.cpp) ----------------------------------------
  // The window's grep for the request: a MacroGrepOutcome. When the results go to another
  // window the callback has told the hand-over which one (or that a new editor comes).
  // Null: no grep runs (result 0) and the macro goes on.
  int (*runGrep)(MacroHost* host, const MacroGrepRequest* request);

  // --- the value function filter -------------------------------------------------------
  // The text converted by the function of a filter library (library "" the default one)
  // with the parameter (under 260 bytes), as a new string the caller frees with TW_FREE;
  // null when the library or the function is not there or nothing came back. Null: the
  // text stays as it is.
  char* (*filterText)(MacroHost* host, const char* library, const char* function, const char* parameter,
                      const char* text);
};

// The window as it stands now, through the calls above.
inline HWND MacroHostFrame(MacroHost* host) { return host->frame ? host->frame(host) : nullptr; }
inline HWND MacroHostTopWindow(MacroHost* host) { return host->topWindow ? host->topWindow(host) : nullptr; }
inline HWND MacroHostTextWindow(MacroHost* host) { return host->textWindow ? host->textWindow(host) : nullptr; }
// The top window, else the frame (a host that names no top window).
inline HWND MacroHostOuter(MacroHost* host) {
  HWND top = MacroHostTopWindow(host);
  return top ? top : MacroHostFrame(host);
}
inline TarnwickSharedMem* MacroHostHelper(MacroHost* host) { return host->helper ? host->helper(host) : nullptr; }
inline TarnwickShareMem2ex* MacroHostShared(MacroHost* host) { return host->shared ? host->shared(host) : nullptr; }
// The window's search and replace buffers, else the shared block's current strings (null
// when neither is there).
uint16_t* MacroHostSearchBuffer(MacroHost* host);
uint16_t* MacroHostReplaceBuffer(MacroHost* host);

// Host fall-backs and the small services every module of the engine uses.
// The window routine `action` with the arguments (null: none); 0 without the callback.
int64_t MacroHostAction(MacroHost* host, int action, MacroActionArgs* args = nullptr);
int64_t MacroHostAction1(MacroHost* host, int action, int64_t n0, int64_t n1 = 0, const char* s0 = nullptr);
// The window's text code page for conversions, else 932.
unsigned MacroHostCodePage(MacroHost* host);
int MacroHostBox(MacroHost* host, const char* text, const char* caption, UINT flags);
void MacroHostBeep(MacroHost* host);
void MacroHostViewState(MacroHost* host, MacroViewState* out);
int MacroHostTabMode(MacroHost* host);
// WM_COMMAND with a command number to the editor frame, the in-command byte set around it.
void MacroHostSendCommand(MacroHost* host, unsigned command);

// A CLIST is the state behind one list of places in a document and the control that
// shows it: the function list (heads found by the head scanner), the highlight list
// (rows with chosen highlight colours, links or found strings) and the outline tree.
// The control is an owner-drawn list view, the binary view of a document shown as a
// hexadecimal dump, or (later) the tree control. Builds stop when input waits and go
// on at the next call.
//
// What the lists need of the editor window comes through one ListHost per window: the
// colouring engine of the document, the caret and the selection, and the services of
// the window's shell. The editor window fills it; tests fill it with fakes. A null
// callback does what is written beside it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "highlight/ColorRuns.h"

struct ColorView;
struct CText;
struct HEAD_SCAN;
struct OUTLINE_ITEMS;
struct BINARY_VIEW;
struct ListHost;
struct CLIST;
struct RowEntry;

// Control and item ids of the lists.
enum ListIds {
  IDC_CLIST = 255,                 // the list control of a pane or of the list window
};

// List flags: the file type's "HilightList" value. 0 stands for CLIST_DEFAULT_FLAGS.
enum : uint32_t {
  CL_LINE_HIGHLIGHT1 = 0x1, CL_ESPECIALLY1 = 0x4, CL_LINKS = 0x8, CL_FILE_NAMES = 0x10, CL_FUNCTIONS = 0x20,
  CL_SORT = 0x40, CL_LINE_HIGHLIGHT2 = 0x80, CL_ESPECIALLY2 = 0x100, CL_NO_LINE_NUMBER = 0x200,
  CL_NO_PARAMETERS = 0x400, CL_LINE_HIGHLIGHT3 = 0x800, CL_LINE_HIGHLIGHT4 = 0x1000, CL_ESPECIALLY3 = 0x2000,
  CL_ESPECIALLY4 = 0x4000, CL_NO_CLASS_NAME = 0x8000, CL_TREE = 0x10000, CL_TREE_GROUPING = 0x100000,
  CL_TREE_MAP = 0x200000, CL_MAP_FRAME = 0x400000, CL_FOUND_STRINGS = 0x800000, CL_TREE_TEXT1 = 0x20000000,
  CL_TREE_TEXT2 = 0x40000000, CL_NO_FOUND_MARKS = 0x80000000u,
  CL_MODE_MASK = 0xF0020, CLIST_DEFAULT_FLAGS = 6273,
  CL_ITEM_KINDS = 0x80799D,        // every flag that chooses items of the highlight list
};

// Kinds of the control.
enum { CLIST_NONE = 0, CLIST_LIST_VIEW = 1, CLIST_TREE = 2, CLIST_BINARY = 3 };

// CLIST_ENTRY: 8 bytes, one per list-view item, found through the item's parameter.
//   OFFSET SIZE MEANING
//   0      4    line of the entry as shown (logical, or row-based without "CorrectLineNo")
//   4      4    kind: bit 0 whole-line entry, bit 1 found mark, bits 2-15 byte offset of the
//               item's run in its row, bits 16-31 the row's index within its logical line
struct CLIST_ENTRY {
  uint32_t line;
  uint32_t kind;
};
static_assert(sizeof(CLIST_ENTRY) == 8, "list entries are 8 bytes");
enum : uint32_t { ENTRY_WHOLE_LINE = 0x1, ENTRY_FOUND = 0x2 };
inline uint32_t EntryColumn(uint32_t kind) { return (kind >> 2) & 0x3FFF; }
inline uint32_t EntryRowInLine(uint32_t kind) { return kind >> 16; }

// One movable checked block: capacity, count, then the entries.
struct CLIST_ENTRY_ARRAY {
  uint32_t capacity;
  uint32_t count;
  CLIST_ENTRY entries[1];
};
constexpr uint32_t ENTRY_ARRAY_STEP = 1024;
// A movable block with room for 1024 entries, or null.
HLOCAL NewEntryArray();
// Appends (growing by 1024; the array may move): the new entry's index, or -1 when the
// array could not grow.
int AppendEntry(HLOCAL* handle, CLIST_ENTRY_ARRAY** locked, CLIST_ENTRY entry);
void FreeEntryArray(HLOCAL handle);

// The user data of a list view made by CreateClistControl.
struct LISTVIEW_DATA {
  CLIST* clist;
  HLOCAL entryHandle;
  CLIST_ENTRY_ARRAY* entries;    // locked for the control's life
  int32_t activationClick;       // the next button-down only activates
  WNDPROC previous;
};
LISTVIEW_DATA* ListViewData(HWND list);

// A flat build waiting to go on.
struct FLAT_RESUME {
  uint32_t row;
  uint32_t line;
  int32_t items;
  int32_t caretItem;
  uint32_t rowInLine;
  int32_t widest;
  int32_t entry;                 // the found-mark pass: index of the current entry
  int32_t foundPass;             // the function list's found-mark pass is running
  COLOR_LINE line_;              // the build's colour line (its run block moves with it)
};

struct CLIST {
  ListHost* host;
  uint32_t lastJumpWholeLine;    // set by a jump; read when selecting its lines
  uint32_t mousePick;
  uint32_t inListWindow;         // 1 while the list window runs
  int32_t topIndex;              // list-view top item to restore after a rebuild; -1 none
  int32_t pending;               // a build waits to be resumed
  const RowEntry* rowTableAtPending;   // a different table on resumption: start over
  uint32_t flags;
  int32_t changedFirstRow, changedLastRow;   // rows to rebuild in the tree; -1 none
  int32_t treeInsertionIndex;
  int32_t stale;                 // the document changed during an interrupted build
  int32_t scrollToSelection;
  uint32_t savedCaretRow, savedCaretColumn;
  uint8_t selectingAfterCopy;
  int32_t kind;                  // CLIST_NONE ...
  BINARY_VIEW* binaryView;
  struct TREE_RESUME* treeResume;
  int32_t treeCursor;
  int32_t itemHeight;            // from WM_MEASUREITEM; 0 not yet measured
  uint32_t foundMarkMode;        // 0 entries' found bits, 1 match the search now, 2 none
  HEAD_SCAN* headScan;           // kept across an interrupted function-list build
  FLAT_RESUME* flatResume;
  OUTLINE_ITEMS* outline;        // the items of tree mode
  int32_t firstTreeBuildDone;
  int32_t bulkUpdate;            // selections made meanwhile send no LBN_SELCHANGE
  int32_t moving;                // a section move through the tree runs
};

// What the lists need of the editor window. Filled by the window for real; tests fill
// it with fakes.
struct ListHost {
  void* context;                 // the owner's own pointer
  HINSTANCE resources;           // the module holding the list window's template (null: the program)
  uint8_t specialEditMode;       // lists are not copied while it is set
  uint8_t hasFoundMarks;         // the outline pane's has-found-marks byte (written by the lists)
  char headline[260];            // the headline text last stored
  const uint8_t* clickThrough;   // the window's option that a click into it while inactive acts (null: off)
  const DWORD* activatedAt;      // the tick its frame last became active (null: not known)
  uint8_t ruleNesting;           // outline definitions with flags 0x10 and 0x40 nest by rule
  const uint8_t* sortGroups;     // the file type's option that the grouping view lists entries by name (null: off)
  // The window's beep suppression byte and pending-beep word (null: none).
  uint8_t* beepSuppressed;
  int32_t* pendingBeeps;

  // --- the window as it stands now (a null slot: the value in brackets, as in tests)
  ColorView* (*view)(ListHost* host);   // the document's colouring engine [none]
  HWND (*frame)(ListHost* host);        // the editor frame: clipboard owner, owner of boxes [none]
  HWND (*textWindow)(ListHost* host);   // the editor's text window (the tree's focus hand-over) [none]
  // The outline pane's window, its list and the list's control [none].
  HWND (*outlinePane)(ListHost* host);
  CLIST* (*paneList)(ListHost* host);
  HWND (*paneControl)(ListHost* host);
  uint32_t (*windowState)(ListHost* host);  // ListWindowState bits [0]
  // The view's line-number width setting (binary view) [0].
  int32_t (*lineNumberDigits)(ListHost* host);

  // The caret (row and byte column of the text window). Null: row 0, column 0.
  void (*caret)(ListHost* host, uint32_t* row, uint32_t* column);
  // Moves the caret and scrolls it into view (placement "FoundFix"; mode 1 or 2) and
  // cancels the selection first when cancel is set. This is the jump of every list.
  // Null: nothing moves.
  void (*moveCaret)(ListHost* host, uint32_t row, uint32_t column, int placement, int mode);
  // Selects from (firstRow, firstColumn) to (endRow, endColumn), repaints, puts the caret
  // at column 0 of firstRow and updates the edit buttons. Null: nothing is selected.
  void (*selectRows)(ListHost* host, uint32_t firstRow, uint32_t firstColumn, uint32_t endRow, uint32_t endColumn);
  // The window's range rule applied to a selection's end row. Null: the row as given.
  uint32_t (*trimRangeEnd)(ListHost* host, uint32_t firstRow, uint32_t endRow);
  // Runs an editor command on the text window (the binary view's caret keys). Null: nothing.
  void (*executeCommand)(ListHost* host, int command);
  // Scrolls the text window by a wheel delta. Null: nothing.
  void (*scrollByWheel)(ListHost* host, int delta);
  // Top row and visible rows of the text window. Null: row 0 and 30 rows.
  void (*textWindowRows)(ListHost* host, uint32_t* top, uint32_t* visible);
  // Saves or restores the view position around the binary view's click (top row
  // 0x80000000: the saved one). Null: nothing.
  void (*saveViewPosition)(ListHost* host);
  void (*restoreViewPosition)(ListHost* host, uint32_t top);
  // The word-right caret command. Null: nothing.
  void (*caretWordRight)(ListHost* host);
  // Painting of the window's views is suspended. Null: never.
  int (*paintingSuspended)(ListHost* host);
  // The headline text changed: repaint the headline bar. Null: nothing.
  void (*headlineChanged)(ListHost* host);
  // The beep of a failed search (honours the window's quiet modes). Null: MessageBeep.
  void (*errorBeep)(ListHost* host);
  // Whether input waits (interrupts builds). Null: the thread's queue is asked.
  int (*inputWaiting)(ListHost* host);
  // The window's code page for item texts (the font set's). Null: 932.
  UINT (*textCodePage)(ListHost* host);
  // The window's dialog font on a dialog item, and its release. Null: the template's font.
  void (*setDialogFont)(ListHost* host, HWND dialog, int item);
  void (*releaseDialogFont)(ListHost* host);
  // The command a key gives (modifiers 1: the live Shift, Ctrl and Alt; 0 none). Null: 0.
  int (*keyToCommand)(ListHost* host, UINT virtualKey, int modifiers);
  // Appends the key names of the search commands to the dialog's search buttons. Null: nothing.
  void (*showKeysOnSearchButtons)(ListHost* host, HWND dialog);
  // Asks for a search string: 1 search forward, 142 backward, 1530 mark only, 0 nothing.
  // Null: 0.
  int (*askSearchString)(ListHost* host, HWND owner);
  // The search string of the window and whether a text matches it. Null: no search.
  const char* (*searchString)(ListHost* host);
  int (*matchSearch)(ListHost* host, const char* text, int length);
  // The search option "H&ilight found string" is on. Null: off.
  int (*searchHighlightOn)(ListHost* host);
  // Opens the file-type configuration at a page; 1 when it changed something. Null: 0.
  int (*openConfigDialog)(ListHost* host, HWND owner, int page);
  // Writes the list flags of the file type ("HilightList"). Null: not stored.
  void (*saveListFlags)(ListHost* host, uint32_t flags);
  // Help at a context id. Null: nothing.
  void (*showHelp)(ListHost* host, int context);
  // Runs a modal dialog of the program's resources owned by the frame (the editor's
  // dialog runner). Null: the template from resources with the user's dialog font.
  INT_PTR (*runDialog)(ListHost* host, int id, DLGPROC proc, LPARAM param);
  // The dialogs' key filter (F1 for Help and the like): 1 install, 0 remove. Null: none.
  void (*dialogKeyFilter)(ListHost* host, int install);
  // The focus window when the window's tab is the active one, else null. Null: GetFocus.
  HWND (*focusIfActiveTab)(ListHost* host);

  // Editing the document through the outline tree; each change is one undo step.
  // The document may not be edited. Null: it may.
  int (*documentReadOnly)(ListHost* host);
  // Moves rows [first, end) before row target; a target past the last row moves them to
  // the end of the document, which first gets a final line break. 1 when moved. Null: 0.
  int (*moveRows)(ListHost* host, uint32_t first, uint32_t end, uint32_t target);
  // Replaces bytes [column, column + length) of the logical line of row. Null: 0.
  int (*replaceInLine)(ListHost* host, uint32_t row, int column, int length, const char* text, int textLength);
  // Inserts text at column 0 of row; past the last row at the end, after a final line
  // break. Null: 0.
  int (*insertAtRow)(ListHost* host, uint32_t row, const char* text, int length);
  // The tree changed the headings: rebuild the outline pane's list at once. Null: nothing.
  void (*refreshOutlineNow)(ListHost* host);
  // The editor's message box; the button chosen. Null: IDNO without asking.
  int (*messageBox)(ListHost* host, const char* text, UINT flags);
};

enum ListWindowState : uint32_t {
  LIST_PANE_DETAIL_JUMP = 1,     // the outline pane is shown and its "Detail" bit 0x4 is set
  LIST_HEADLINE_SHOWN = 2,       // the headline bar is shown
  LIST_HEADLINE_FROZEN = 4,      // the outline pane keeps the headline as it stands
  LIST_TREE_DRAG_OFF = 8,        // the pane's option that forbids dragging outline sections
};

// The window's values through the host's calls, with the brackets' answer for a null slot.
inline ColorView* ListView(ListHost* h) { return h && h->view ? h->view(h) : nullptr; }
inline HWND ListFrame(ListHost* h) { return h && h->frame ? h->frame(h) : nullptr; }
inline HWND ListTextWindow(ListHost* h) { return h && h->textWindow ? h->textWindow(h) : nullptr; }
inline HWND ListOutlinePane(ListHost* h) { return h && h->outlinePane ? h->outlinePane(h) : nullptr; }
inline CLIST* ListPaneList(ListHost* h) { return h && h->paneList ? h->paneList(h) : nullptr; }
inline HWND ListPaneControl(ListHost* h) { return h && h->paneControl ? h->paneControl(h) : nullptr; }
inline bool ListState(ListHost* h, uint32_t bit) { return h && h->windowState && (h->windowState(h) & bit) != 0; }
inline int32_t ListLineNumberDigits(ListHost* h) { return h && h->lineNumberDigits ? h->lineNumberDigits(h) : 0; }

// --- state ------------------------------------------------------------------------------------------
// The caller zero-fills the record and sets host and flags first.
void InitClistState(CLIST* clist);
void ClearPendingBuild(CLIST* clist);
void FreeClistState(CLIST* clist);
// Flags of 0 read as CLIST_DEFAULT_FLAGS.
inline uint32_t EffectiveListFlags(uint32_t flags) { return flags ? flags : CLIST_DEFAULT_FLAGS; }
inline bool IsFunctionListMode(const CLIST* c) { return (c->flags & CL_MODE_MASK) == CL_FUNCTIONS; }
inline bool IsTreeMode(const CLIST* c) { return (c->flags & CL_MODE_MASK) != 0 && !(c->flags & CL_FUNCTIONS); }
inline bool IsHighlightListMode(const CLIST* c) { return (c->flags & CL_MODE_MASK) == 0; }

// --- the control ---------------------------------------------------------------------------------------
// The control at rect (null: 0, 0, 300, 300), id 255: the binary view for a document
// shown as binary, else a list view (owner-drawn when asked). Null in tree mode until
// the tree control exists, and when the window could not be made.
HWND CreateClistControl(CLIST* clist, HWND parent, int ownerDrawn, const RECT* rect);
void ClearClistControl(CLIST* clist, HWND control);
int ClistItemCount(CLIST* clist, HWND control);
int ClistSelectedIndex(CLIST* clist, HWND control);
void ClistSelectIndex(CLIST* clist, HWND control, int index);
int ClistItemParam(CLIST* clist, HWND control, int index);   // the entry index, -1 none
int ClistItemText(CLIST* clist, HWND control, int index, char* out, int capacity);
// The entry of an item, or null.
const CLIST_ENTRY* ClistEntry(CLIST* clist, HWND control, int index);
void ClistSetBackground(CLIST* clist, HWND control, int on);
void ApplyListColors(CLIST* clist, HWND control);
void InvalidateSelectionMargin(CLIST* clist, HWND control, int width);
void KeepSelectionVisible(CLIST* clist, HWND control, UINT key);
void CenterSelection(CLIST* clist, HWND control);
void ShowNoList(CLIST* clist, HWND control);
int TreeTextMode(const CLIST* clist, int windowSetting);
// Puts a UTF-16 text on the clipboard (GMEM_MOVEABLE); 1 on success.
int CopyTextToClipboard(HWND owner, const WCHAR* text);
// The list's items, one a line ("\r\n"), as the copy-list command puts them on the clipboard.
int CopyClistItems(CLIST* clist, HWND control);
// Draws an owner-drawn list view item of a list (WM_DRAWITEM); 1.
int DrawClistItem(CLIST* clist, const DRAWITEMSTRUCT* item);
// Appends an item (text in internal text) with the entry's index as its parameter; the
// item's index, or -1.
int ClistAppendItem(CLIST* clist, HWND control, const char* text, CLIST_ENTRY entry);

// --- building --------------------------------------------------------------------------------------
// Modes of BuildFunctionList.
enum { FL_FILL = 0, FL_CONTAINING = 1, FL_PREVIOUS = 2, FL_NEXT = 3 };
int RebuildClist(CLIST* clist, HWND control, int allowYield);
// FL_FILL: fills the list view, returns the item count (0 when interrupted). FL_CONTAINING:
// *outStart the head row of the function holding *row (0 none), *outEnd the next head's
// row (or the last row), *outFound 1 when a head was found. FL_PREVIOUS / FL_NEXT: *row
// becomes the head row before it (0 none) / after it (the last row when none).
int BuildFunctionList(CLIST* clist, int mode, HWND control, int allowYield, uint32_t* row, uint32_t* outStart,
                      uint32_t* outEnd, int* outFound);
int BuildHighlightList(CLIST* clist, HWND control, int allowYield);
int IsListedRun(uint32_t flags, uint32_t attribute);

// --- navigation (ClistNavigate.cpp) ----------------------------------------------------------------------
int EntryIndexForRow(CLIST* clist, HWND control, uint32_t row, int visibleOnly);
int EntryPosition(CLIST* clist, HWND control, int index, uint32_t* outRow, uint32_t* outColumn, int* outWholeLine,
                  int* outUsable);
void EntryRowRange(CLIST* clist, HWND control, int index, uint32_t* outFirst, uint32_t* outEnd);
// Range types: 0 trimmed after the closing brace, 1 the function scan in any mode, 2 without
// trimming. Outside the function list types 0 and 2 take the entries of the list's mode.
void ClistEntryLineRange(CLIST* clist, uint32_t row, uint32_t* outFirst, uint32_t* outEnd, int type, int* outFound,
                         int allDefinitions);
int JumpToSelectedEntry(CLIST* clist, HWND control);
void SelectEntryLines(CLIST* clist, HWND control, int type, int flag);
void SyncClistSelection(CLIST* clist, HWND control);
void UpdateHeadlineText(CLIST* clist, HWND control, int index);
enum { SEARCH_NEXT_BUTTON = 1, SEARCH_PREV_BUTTON = 142, SEARCH_MARK_BUTTON = 1530 };
void SearchInClist(CLIST* clist, HWND owner, HWND control, int button);
uint32_t GoPrevFunction(CLIST* clist, int moveCaret);
uint32_t GoNextFunction(CLIST* clist, int moveCaret);
int IsSelectedEntryWholeLine(CLIST* clist, HWND control);
void NoteChangedRows(CLIST* clist, int32_t first, int32_t last);

// --- small host reads ------------------------------------------------------------------------------------
CText* ClistText(const CLIST* clist);
uint32_t ClistLastRow(const CLIST* clist);
int ClistLogicalLines(const CLIST* clist);   // "CorrectLineNo"
void ClistCaret(const CLIST* clist, uint32_t* row, uint32_t* column);
int ClistInputWaiting(CLIST* clist);
UINT ClistCodePage(const CLIST* clist);
// The document is shown as a hexadecimal dump (EncodingKind 26).
int ClistDocumentIsBinary(const CLIST* clist);

// Marks: a mark pins a line of a file for every editor window of the user. The marks
// live in one table of the editors' shared block (count, the Mark list lock and 256
// MARK_ENTRY records, platform/SharedMem.h), keyed by the frame of the window that shows
// the file (0 when none does), saved into the settings ("MarkDlg") at every change, and
// they follow their file: a window that opens it again takes its marks over.
//
// The rows of a window's marks follow its edits (the caret fixup moves them); their line
// numbers are refreshed from the rows before they are read (list, previous, next, close).
// What the marks need of the window comes through one MarkHost, filled by the window.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "platform/SharedMem.h"

struct MarkHost;

// Templates, controls and strings of the marks (lists/res/Lists.rc).
enum MarkIds {
  IDD_MARK_LIST = 181,               // "Mark list"
  IDC_MARK_LIST_BOX = 183,
  IDC_MARK_INSERT = 3,               // "&Insert = Ins"
  IDC_MARK_CLEAR = 250,              // "&Clear = Del"
  IDC_MARK_ALL_CLEAR = 251,          // "&All clear"
  IDC_MARK_UP = 4,                   // "U&p"
  IDC_MARK_DOWN = 5,                 // "Dow&n"
  IDC_MARK_HELP = 339,
  IDD_MARK_FULL = 220,               // "Mark": the table is full
  IDC_MARK_FULL_ICON = 1427,
  IDC_MARK_NO_MORE = 1161,           // "&No more this message"
  IDS_MARK_LIST_BUSY = 185,          // "Other Vessa Editor is marking now."
  IDS_MARK_SEARCH_START = 294,       // "(beginning of search)"
  IDS_MARK_EXIT = 33,                // "Exit": the Cancel button after a change
  MARK_HELP_CONTEXT = 49339,
  MARK_APPEND = 0x7FFF,              // AddMark's index that appends
  MARK_LABEL_MAX = 1021,             // bytes of a label ("MarkStr%03d")
  MARK_GO_SEARCH_START = 190,        // the frame command the search start line sends
};

// What the marks need of the editor window. Filled once by the window when it first hands
// the record out (what changes is asked through a call); tests fill it with fakes.
struct MarkHost {
  void* context;
  // The shared table; null count: no table (every command beeps).
  int32_t* count;
  uint32_t* listLock;
  MARK_ENTRY* entries;
  HWND frame;                        // this window's frame: the key of its marks
  HINSTANCE resources;               // module of templates 181 and 220 (null: the program)
  uint8_t noMarks;                   // the window keeps no marks (its no-marks flag)
  uint8_t addinEditMode;             // labels stay empty
  // Asked each time. Null: no.
  int (*loading)(MarkHost* host);        // the document is still being read
  int (*clearOnClose)(MarkHost* host);   // "MarkClear": a closing window drops its marks
  int (*warnWhenFull)(MarkHost* host);   // "EnableMarkMessage": ask before the oldest mark goes

  // --- the document (rows of the text window). Null: an empty document.
  // The caret: its row, its byte column in the row and its byte offset in its logical line.
  void (*caret)(MarkHost* host, uint32_t* row, uint32_t* column, uint32_t* lineOffset);
  uint32_t (*lineStartRow)(MarkHost* host, uint32_t row);           // first row of the row's line
  uint32_t (*lineOfRow)(MarkHost* host, uint32_t row);              // 1-based logical line
  uint32_t (*rowOfLine)(MarkHost* host, uint32_t line);             // first row of a 1-based line
  uint32_t (*lastRow)(MarkHost* host);
  // The bytes of the logical line that starts at row (without line end and end-of-file
  // mark), at most size - 1, NUL-terminated; the length.
  int (*lineText)(MarkHost* host, uint32_t row, char* out, int size);
  // The document's full path (a URL as it is) in UTF-16; 0 for an untitled document.
  int (*documentPath)(MarkHost* host, WCHAR* out, int units);
  int (*encodingKind)(MarkHost* host);
  // An untitled, unmodified window that holds only the end-of-file mark and may be reused.
  int (*reusable)(MarkHost* host);

  // --- moving and painting
  void (*gotoLine)(MarkHost* host, uint32_t line, uint32_t byteColumn);   // a shown selection goes first
  void (*repaintRow)(MarkHost* host, uint32_t row);
  // Another editor frame whose marks changed (its text window repaints). Null: the frame's.
  void (*repaintWindow)(MarkHost* host, HWND frame);

  // --- other windows and processes
  int (*isEditorWindow)(MarkHost* host, HWND window);
  // Restores and activates another editor (a running macro moves with it) and sends it
  // the jump to line and byte column.
  void (*jumpInWindow)(MarkHost* host, HWND frame, uint32_t line, uint32_t byteColumn);
  // Opens the file in a new editor (the standby editor or a new process), at the line and
  // byte column; 0 after its own report.
  int (*openElsewhere)(MarkHost* host, const WCHAR* path, int encodingKind, uint32_t line, uint32_t byteColumn);
  // Opens the file in this window, which may be reused, and goes to the line then.
  int (*openHere)(MarkHost* host, const WCHAR* path, int encodingKind, uint32_t line, uint32_t byteColumn);

  // --- the window's shell
  int (*messageBox)(MarkHost* host, const char* text, UINT flags);   // null: IDCANCEL
  INT_PTR (*runDialog)(MarkHost* host, int id, DLGPROC proc, LPARAM param);   // null: from resources
  void (*beep)(MarkHost* host);
  void (*showHelp)(MarkHost* host, int context);
  void (*dialogKeyFilter)(MarkHost* host, int install);
  // A search start position exists (the list shows it first); going there.
  int (*searchStartShown)(MarkHost* host);
  void (*goSearchStart)(MarkHost* host);
  void (*setMessageResult)(MarkHost* host, int value);
  void (*saveWarnOption)(MarkHost* host);   // "EnableMarkMessage" was switched off: store it
  // The window leaves the jump-origin stack of the tag jump (its window fields cleared).
  void (*forgetJumpOrigins)(MarkHost* host);
  // A change of the shared table is made under the editors' small lock (1 held); a lock
  // that cannot be had leaves the change undone. Null: no lock.
  int (*lockTable)(MarkHost* host);
  void (*unlockTable)(MarkHost* host);
};

// A question of the host; null answers no.
inline bool MarkAsk(MarkHost* host, int (*question)(MarkHost*)) { return question && question(host); }

// --- commands ----------------------------------------------------------------------------------
void ToggleMark(MarkHost* host);
// Stores a mark for the caret's line at index (MARK_APPEND or any index >= count appends).
void AddMark(MarkHost* host, int index);
void RemoveMarkEntry(MarkHost* host, int index);
void ClearAllMarks(MarkHost* host);
void SwapMarks(MarkHost* host, int a, int b);
void JumpToMark(MarkHost* host, int index);
void GoPrevMark(MarkHost* host);
void GoNextMark(MarkHost* host);
// Runs the Mark list dialog (181) and jumps to the chosen mark.
void ShowMarkList(MarkHost* host);

// --- the window's life ---------------------------------------------------------------------------
// After a file was opened in the window: its marks without a live window attach here.
void RebindMarksToWindow(MarkHost* host);
// When the window closes or its document is replaced: whether any mark belonged to it.
int DetachMarksFromWindow(MarkHost* host);
// The lines of this window's marks from their rows (only rows within the text; not in a
// window without marks). A re-wrap keeps each mark on its own row (edit/Reflow.cpp).
void RefreshMarkLines(MarkHost* host);

// The file name without its folder, " - ", the line number, ": " and the label.
int MarkListText(MarkHost* host, int index, char* out, int size);
// The label of a line: its bytes from the byte offset on, leading blanks skipped,
// blanks and control bytes as blanks, escape sequences as "?", double-byte characters
// whole, at most MARK_LABEL_MAX bytes. Returns the length.
int MakeMarkLabel(const char* line, int length, int offset, char* out, int size);

// --- the dialogs (MarkDialogs.cpp) ------------------------------------------------------------------
// Dialog 220 when the table is full: IDOK ("Mark compulsory") or IDCANCEL; *noMore gets
// the check box.
int RunMarkFullDialog(MarkHost* host, int* noMore);
// Dialog 181: the chosen line of the list (the search start line first when *startShown
// is set), or -1 for Cancel.
int RunMarkListDialog(MarkHost* host, int* startShown);

// --- the settings ("MarkDlg") --------------------------------------------------------------------
int ReadMarkLabel(int index, char* out, int size);
void WriteMarkLabel(int index, const char* label);
// Deletes the entry value, the label and the values of the older layout of indexes
// [from, to].
void DeleteMarkValues(int from, int to);
void LoadMarkDialogPlacement(int32_t* x, int32_t* y, int32_t* cx, int32_t* cy);
void SaveMarkDialogPlacement(int32_t x, int32_t y, int32_t cx, int32_t cy);

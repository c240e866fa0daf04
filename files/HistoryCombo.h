// History combo boxes: combos filled from the shared histories (searches, replacements,
// grep paths, files) whose drop-down list opens with the Down key, widens to its longest
// entry, lengthens to up to 20 rows, marks pinned entries and offers a row menu to pin,
// unpin or delete an entry of the shared history.
//
// The histories live in the shared block of all editor processes; this module reaches
// them only through a HistoryAccess record (the window fills it over the block's lists;
// tests over a list of their own). Every walk or change of a list is made under its lock.
#pragma once
#include <windows.h>
#include <stdint.h>

enum HistoryListId {
  HISTORY_LIST_SEARCH = 0,
  HISTORY_LIST_REPLACE = 1,
  HISTORY_LIST_PATH = 2,          // the grep dialogs' path history (folder \ pattern records)
  HISTORY_LIST_FILE = 3,          // recent files
};

// Record flag bits.
constexpr int HISTORY_PIN = 1;            // pinned (shown with the mark)
constexpr int HISTORY_PIN_PATTERN = 2;    // ... pinned by the file-pattern combo
constexpr int HISTORY_PIN_FOLDER = 4;     // ... pinned by the folder combo

struct HistoryAccess {
  void* context;
  int (*lock)(HistoryAccess* h, int list);        // 1 when held
  void (*unlock)(HistoryAccess* h, int list);
  int (*count)(HistoryAccess* h, int list);
  // The record's UTF-16 text (terminated, cut to capacity); its length, -1 past the end.
  int (*text)(HistoryAccess* h, int list, int index, WCHAR* out, int capacity);
  int (*flags)(HistoryAccess* h, int list, int index);
  void (*setFlags)(HistoryAccess* h, int list, int index, int flags);
  void (*remove)(HistoryAccess* h, int list, int index);
  // The search row text was deleted from the search history: the window drops its
  // current search text when it equals it. Null: nothing.
  void (*searchTextDeleted)(HistoryAccess* h, const WCHAR* text);
  // "Resident but Delete OK?" answered (1 Yes). Null: a message box.
  int (*confirmDeletePinned)(HistoryAccess* h, HWND owner);
};

// List kinds of the combo whose list is open.
enum HistoryComboKind {
  HISTORY_KIND_NONE = 0,
  HISTORY_KIND_SEARCH = 139,
  HISTORY_KIND_REPLACE = 154,
  HISTORY_KIND_PATTERN = 1152,    // the grep dialogs' file box (also -1152)
  HISTORY_KIND_FOLDER = 1287,     // the grep folder combo
};
enum HistoryChangeOp { HISTORY_QUERY = 0, HISTORY_PIN_OP = 1, HISTORY_UNPIN = 2, HISTORY_DELETE = 3 };

// What a path-history row of a kind is compared with: the part after the last backslash
// (pattern combo with a folder combo beside it), the part before (folder combo), or the
// whole record (pattern combo alone).
enum HistoryRowMode { HISTORY_ROW_AFTER = 0, HISTORY_ROW_BEFORE = 1, HISTORY_ROW_WHOLE = 2 };

// The dialog's current list (set at CBN_DROPDOWN, cleared at CBN_CLOSEUP).
void SetCurrentHistoryList(HWND dialog, int comboId, int kind);
void ClearCurrentHistoryList();
// The history and row mode of the current combo: a HistoryListId, or -1 for none.
int HistoryForCurrentCombo(HistoryAccess* h, int* mode);

// Path-history records matching a row text (UTF-16). Returns for query 1 when one has all
// the mode's pin bits; pin/unpin 1 when changed; delete 1 when removed, 0 when the other
// combo's pin kept the record.
int ChangeCombinedHistory(HistoryAccess* h, int mode, const WCHAR* row, int op);
// The record that stands for a row: the first match with the mode's own pin bit, else the
// last match; -1 none.
int FindHistoryRecord(HistoryAccess* h, int list, int mode, const WCHAR* row);
int IsHistoryRowPinned(HistoryAccess* h, int list, int mode, const WCHAR* row);
// A row menu command (HISTORY_MENU_PIN or HISTORY_MENU_DELETE) on row of a hooked drop-down
// list of the current combo; what the list's right-button menu runs.
void HistoryRowCommand(HWND list, int row, int command);
enum { HISTORY_MENU_PIN = 100, HISTORY_MENU_DELETE = 101 };
// Fills a combo with the records of a history, newest first; mode HISTORY_ROW_BEFORE or
// _AFTER shows each path record's part, once per distinct part.
void FillHistoryCombo(HWND combo, HistoryAccess* h, int list, int mode);

// Hooks the thread's drop-down lists and collects the dialog's combos; access: the
// histories the row menus change (may be null: no marks, no menu).
void HookComboLists(HWND dialog, int noResize, HistoryAccess* access);
void UnhookComboLists();
// A combo with an edit child becomes a history combo, a drop-down list combo opens with
// Down. Neither is subclassed twice.
void SubclassDlgCombo(HWND dialog, int id);
void SubclassComboDown(HWND combo);
void SubclassUnicodeHistoryCombo(HWND combo);
void SubclassHistoryCombo(HWND dialog, int id);
int ConfirmDeletePinned(HistoryAccess* h, HWND owner);
// Number of lists now hooked (tests).
int HookedComboListCount();

// Private messages of the lists and combos.
enum {
  HISTCOMBO_APPLY_HEIGHT = 1524,  // to a hooked list: apply the pending height
  HISTCOMBO_REPAINT_ROWS = 2024,  // repaint the marks of the old and new row
  HISTCOMBO_REPAINT_STRIP = 2025, // repaint the whole mark strip
  HISTCOMBO_ROW_COPIED = 1208,    // to the dialog: a row was copied into the edit (wParam: combo id)
};

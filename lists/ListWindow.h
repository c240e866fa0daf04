// The list window: a modal, resizable dialog (template 1594, "Outline") that shows the
// function list or the highlight list of the document in a larger form than the outline
// pane, to jump to an item, select its lines, search the item texts, switch the list type
// and change the options of the type. Its list is built without yielding.
#pragma once
#include <windows.h>
#include <stdint.h>

struct CLIST;
struct ListHost;

// Template, controls and commands of the list window.
enum ListWindowIds {
  IDD_LIST_WINDOW = 1594,
  IDC_LW_PLACEHOLDER = 1533,
  IDC_LW_JUMP = 1122,
  IDC_LW_SELECT = 188,
  IDC_LW_HELP = 339,
  IDC_LW_FUNCTIONS = 1126,
  IDC_LW_HIGHLIGHTS = 1127,
  IDC_LW_TREE = 1596,
  IDC_LW_TREE_GROUPING = 1129,
  IDC_LW_OPTION = 1523,
  IDC_LW_FIND = 1121,
  IDC_LW_FIND_NEXT = 1,
  IDC_LW_FIND_PREV = 142,
  // Items of the options menu.
  IDM_LW_SORT = 1151, IDM_LW_LINE_NUMBER = 1331, IDM_LW_PARAMETER = 1501, IDM_LW_CLASS_NAME = 1152,
  IDM_LW_FUNCTION_CONFIG = 7151, IDM_LW_HIGHLIGHT_CONFIG = 7140, IDM_LW_TREE_CONFIG = 7165,
  IDM_LW_FOUND_STRINGS = 7210,
  LIST_WINDOW_HELP_CONTEXT = 49258,
  LIST_CONFIG_PAGE = 11,
};

// Runs the list window over the caller's CLIST (zero-filled, host and flags set,
// InitClistState run) until it ends otherwise than to reopen after the configuration.
void RunListWindow(CLIST* clist);

// What the editor's command 169 does: the list window over a CLIST of its own with the
// flags of the window's file type ("HilightList"); changed flags are stored back into the
// live record and through the host's saveListFlags, which also refreshes the outline pane
// and tells the other windows. Returns the flags the window left.
uint32_t RunFunctionListCommand(ListHost* host);

// The options menu of a list mode (its items checked from the flags); the caller destroys it.
HMENU BuildListOptionMenu(const CLIST* clist);

// Sorts the items of a flat list view: by text (ASCII letters without case; the "%5u "
// line field skipped unless flag 0x200 is set) when sorting is on, else by line, which
// restores document order. Equal items keep their order; the selected item stays selected.
void SortClistItems(CLIST* clist, HWND list, int byText);
// The comparison of two item texts used by the sort.
int CompareListTexts(const char* a, const char* b, int noLineNumber);

// Copies the outline pane's list into the window's instead of rebuilding: a flat list's
// items, or the pane's tree whole (both plain trees). 0 when the tree could not be
// copied (the window's list is then empty and is built instead).
int CopyClistFromPane(CLIST* clist, HWND list, CLIST* paneClist, HWND paneList);

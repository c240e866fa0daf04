// String-table ids of the search (texts in search/res/Search.rc) and its dialog and
// control ids.
#pragma once
#include <windows.h>

#include "platform/Messages.h"

enum SearchStringId : UINT {
  IDS_SEARCH_NEXT_EDITOR = 101,        // "Next Vessa Editor\tCtrl+Tab"
  IDS_SEARCH_NOT_FOUND = 108,          // " - was not found"
  IDS_SEARCH_FIND_CAPTION = 110,       // "Find"
  IDS_SEARCH_PROGRAM_CAPTION = 118,    // "Vessa Editor" (the program's table)
  IDS_SEARCH_ITEMS_REPLACED = 119,     // " items was replaced."
  IDS_SEARCH_PREVIOUS_EDITOR = 139,
  IDS_SEARCH_REPLACE_TOO_LONG = 510,   // "Replacement string too long."
  IDS_SEARCH_REGEX_ERROR_IN = 564,     // " - Error detected in the regular expression"
  IDS_SEARCH_RANGE_ALIGNED = 566,      // "Warning: Selected area will be aligned line by line."
  IDS_SEARCH_INVALID_REGEX = 649,      // "Invalid Regular Expression."
};

// The string-table text (a shared buffer the next call overwrites).
const char* LoadSearchString(UINT id);

// Results of the search dialogs and the replace prompt.
enum SearchDialogResult : int {
  SEARCHDLG_NEXT = 1,
  SEARCHDLG_CANCEL = 2,
  SEARCHDLG_PREVIOUS = 142,
  SEARCHDLG_REPLACE_ALL = 155,
  SEARCHDLG_REPLACE = 240,
  SEARCHDLG_REPLACE_NEXT = 241,
  SEARCHDLG_NEXT_WINDOW = 342,
  SEARCHDLG_PREVIOUS_WINDOW = 343,
  SEARCHDLG_HIGHLIGHT = 1530,
  SEARCHDLG_SELECT_ALL = 2334,
  SEARCHDLG_COLOR_MARK = 2349,
  SEARCHDLG_OTHER_WINDOW = -1,
};

// Key-macro codes written by the search commands.
enum SearchMacroCode : int {
  MACRO_CODE_FINDDOWN2 = 105, MACRO_CODE_FINDDOWN = 126, MACRO_CODE_FINDUP2 = 106, MACRO_CODE_FINDUP = 127,
  MACRO_CODE_COLORMARKERALLFOUND = 198, MACRO_CODE_HILIGHTFOUND = 125,
};

// The private messages of linked searches are the windows' own (platform/Messages.h):
// WMX_SEARCH_WRAP goes on with a search (bit 31: a replace all) in the next editor,
// WMX_TOPMOST_SUSPEND takes every editor out of the topmost band while a linked replace
// all moves from window to window and puts them back after, and WMX_CLOSE_DEFERRED is
// the close request that stops a long run.

// The "All Replace" box.
enum : int { IDD_ALL_REPLACE = 196, IDC_ALL_REPLACE_COUNT = 242, IDC_ALL_REPLACE_SPEED = 443 };

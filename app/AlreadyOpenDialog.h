// The question asked when a file another editor window already holds is opened again
// and the duplicate-open setting says to ask.
#pragma once

struct EditorInstance;

// Dialog template and items.
enum AlreadyOpenDialogIds {
  IDD_ALREADY_OPEN = 190,
  IDC_ALREADY_OPEN_TEXT = 362,      // the name and " was opened already. Do you open it twice ?"
  IDC_ALREADY_OPEN_READONLY = 363,  // "Open &read only"
  IDC_ALREADY_OPEN_EDIT = 364,      // "&Open (edit-able)"
};

// Asks about `path` (internal text): IDC_ALREADY_OPEN_READONLY, IDC_ALREADY_OPEN_EDIT, or
// IDCANCEL (the other window is to show the file).
int AskAlreadyOpen(EditorInstance* instance, const char* path);

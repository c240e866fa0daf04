// "File types": the filter rows of the open dialog and of the save-as dialog (and a third
// group neither shows, kept as it is), edited in two list views and written back into the
// live record on OK. The caller saves (SaveCustomSpecs) and applies.
#pragma once
#include <windows.h>

struct SettingsContext;

// The ending command (IDOK when the record took the rows).
INT_PTR OpenFileTypesDialog(SettingsContext* context, HWND owner);

// Detail dialogs of the environment pages that store at once: "Other" of the File page
// (what the save-as dialog puts into the name), the second "Debug" dialog of the Debug
// page, "Detail of input character when box selecting" (Advanced edit 1) and "Detail of
// TSV/CSV (environment)" (Advanced edit 2), "Complete at any dialogs" (File). OK writes the live record and then saves, applies and tells every other editor,
// whatever the environment dialog's own ending: Cancel of the environment dialog does not
// take it back. "&Reset" (1007) sets the factory values without closing.
#pragma once
#include <windows.h>

struct SettingsContext;

INT_PTR OpenSaveAsOtherDialog(SettingsContext* context, HWND owner);
INT_PTR OpenDebugDialog(SettingsContext* context, HWND owner);
INT_PTR OpenBoxSelectInputDialog(SettingsContext* context, HWND owner);
INT_PTR OpenTsvCsvDetailDialog(SettingsContext* context, HWND owner);
INT_PTR OpenCompleteAnyDialog(SettingsContext* context, HWND owner);

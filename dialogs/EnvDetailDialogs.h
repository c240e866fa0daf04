// Detail dialogs of the environment pages that store at once: "Other" of the File page
// (what the save-as dialog puts into the name), the second "Debug" dialog of the Debug
// page, "Detail of input character when box selecting" (Advanced edit 1) and "Detail of
// TSV/CSV (environment)" (Advanced edit 2), "Complete at any dialogs" (File). OK writes the live record and then saves, applies and tells every other editor,
// whatever the environment dialog's own ending: Cancel of the environment dialog does not
// take it back. "&Reset" (1007) sets the factory values without closing.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "dialogs/PageRoutines.h"

struct SettingsContext;

INT_PTR OpenSaveAsOtherDialog(SettingsContext* context, HWND owner);
INT_PTR OpenDebugDialog(SettingsContext* context, HWND owner);
INT_PTR OpenBoxSelectInputDialog(SettingsContext* context, HWND owner);
INT_PTR OpenTsvCsvDetailDialog(SettingsContext* context, HWND owner);
INT_PTR OpenCompleteAnyDialog(SettingsContext* context, HWND owner);
// "Detail of ruler (environment)" (the Display page, the tab-stop menu) and "Advance of
// joint character" (Advanced edit 2): bytes of "ExEnv2", stored at once.
INT_PTR OpenRulerDetailDialog(SettingsContext* context, HWND owner);
INT_PTR OpenJointCharacterDialog(SettingsContext* context, HWND owner);
// The Window page's "Horizontal scroll bar detail" and "Right tip of menu bar": they edit
// hidden boxes of the Window page that opens them (and owns them), which stores them with
// its own OK; they store nothing.
INT_PTR OpenHorzScrollDetailDialog(SettingsContext* context, HWND windowPage);
INT_PTR OpenMenuTipDetailDialog(SettingsContext* context, HWND windowPage);
// The frame of such a dialog: the boxes (check boxes and radios with the same ids in the
// dialog and on the page) are copied from the page at opening and back on OK; init (after
// the copy) and rules (then and after every command) may be null.
struct PageCopyDetail {
  const int* boxes;   // zero-terminated
  int helpId;
  void (*rules)(HWND dialog);
  void (*init)(HWND dialog);
};
INT_PTR RunPageCopy(const PageCopyDetail& detail, SettingsContext* context, HWND page, int templateId);
// "Detail of using Skyvane Explorer" (File page): "TwnetexDetail" and "TwnetexBrowseMode".
INT_PTR OpenNetExplorerDetailDialog(SettingsContext* context, HWND owner);
// The same dialog beside the window (the Web menu's "Detail..."): the window stays usable
// while it is open; a second call brings the open one forward. The dialog or null.
HWND OpenNetExplorerDetailModeless(SettingsContext* context, HWND owner);

// "Colors" of the Find marker page: the eight entries of "FindMarkerColors".
INT_PTR OpenFindMarkerColorsDialog(SettingsContext* context, HWND owner);

// "Performance": edits the page's record, clamped to the ranges on OK; the page stores it
// when the result is IDOK. Nothing is written to the settings here (but "&Delete leaving
// Temporary file !" deletes at once).
struct PerformanceDetailRecord {
  SettingsContext* context;
  PerformanceValues values;
};
INT_PTR OpenPerformanceDetailDialog(PerformanceDetailRecord* record, HWND owner);
// The Debug page's "&Detail..." ("Debug", the first of the two): the five drawing
// work-arounds of the record one by one (0 or 1 each); OK puts the boxes into the record,
// which the page then takes.
// The Link page's "&Browser...": the web browser and the mailer that open addresses, the
// system's or a program of the user's. OK stores the four values at once, applies the
// environment and tells every other editor.
INT_PTR OpenBrowserMailerDialog(SettingsContext* context, HWND owner);
struct DebugSwitchesRecord {
  SettingsContext* context;
  uint32_t switches[5];   // special scroll, safety scroll, cursor line, ruler, clipped text drawing
};
INT_PTR OpenDebugSwitchesDialog(DebugSwitchesRecord* record, HWND owner);

// The environment dialog: the window-independent settings (the Env values) on 47 pages in
// a tree, run by the paged-dialog engine. The pages edit the window's live record on OK
// only; the opener copies live to snapshot first and, when the dialog ends with OK, saves
// (SaveEnvSettings writes nothing when nothing changed), applies to this window and tells
// every other editor window to reload (WMX_ENV_CHANGED).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "dialogs/PagedDialog.h"

struct SettingsContext;
struct SettingsPart;

constexpr int ENV_PAGE_COUNT = 47;
constexpr int ENV_PAGE_LAST_SHOWN = -1;   // start where the dialog was left last time
// 0-based indexes of rows other code opens the dialog at.
enum EnvPageIndex : int {
  ENV_PAGE_WINDOW = 0,
  ENV_PAGE_ARRANGEMENT = 1,
  ENV_PAGE_FILE = 4,
  ENV_PAGE_OPEN = 5,
  ENV_PAGE_HISTORY = 7,
  ENV_PAGE_ENCODE1 = 8,
  ENV_PAGE_EDIT = 13,
  ENV_PAGE_IME = 16,
  ENV_PAGE_AUTO_COMPLETE = 19,
  ENV_PAGE_SEARCH = 21,
  ENV_PAGE_SEARCH_DIALOG = 22,
  ENV_PAGE_GREP_DIALOG = 24,
  ENV_PAGE_GREP_BEHAVIOR = 25,
  ENV_PAGE_LINK = 30,
  ENV_PAGE_CHARACTER_DRAWING = 31,
  ENV_PAGE_BOOKMARK = 32,
  ENV_PAGE_PRINT = 33,
  ENV_PAGE_ENVIRONMENT = 34,
  ENV_PAGE_ADVANCED_ENV = 35,
  ENV_PAGE_OTHER = 37,
  ENV_PAGE_DEBUG = 43,
  ENV_PAGE_PRIVACY = 44,
};

// The 47 rows, in the order of the tree.
const PageTableEntry* EnvPageTable();

// startPage: a row index, or ENV_PAGE_LAST_SHOWN (then Env "PreSelect" is read before and
// written after, whatever the ending). A given page lists every row and fixes "&Advanced".
// hostValue: nonzero when the dialog serves the resident process or a common frame. The
// ending command (1 OK, 2 Cancel, 0 when it did not open).
int OpenEnvironmentDialog(SettingsContext* context, HWND owner, int startPage, uint64_t hostValue);

// The "grep limit characters" dialog, modal over owner; its result (IDOK when stored).
INT_PTR OpenGrepLimitDialog(SettingsContext* context, HWND owner);

// The live environment saved where it changed: the Env values (SaveEnvSettings, nothing
// when nothing changed) and the values of the grep dialog and the tab mode, which have
// savers of their own. The snapshot then equals the live record.
void SaveEnvironmentChanges(SettingsPart* part);

// The save-apply-broadcast sequence of a page that changed an Env value at once.
void SaveApplyBroadcastEnvNow(SettingsContext* context);

// "Detail of tab mode": the tab bar's design, where new tabs and windows go, the tabs' mouse
// commands and the tab mode's compatibility, four tab pages on the paged-dialog engine.
// The pages edit the live record; OK stores the tab-mode values, applies them to this
// window and tells every other editor. Two things do not wait for OK of the dialog and
// Cancel does not take them back: the Order page stores a changed window order or
// separate-tab case when its own OK runs, and the Compatibility page writes a changed tab
// mode at once (it takes effect when every editor process has ended).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "dialogs/PagedDialog.h"

struct SettingsContext;

constexpr int TAB_MODE_PAGE_COUNT = 4;
// "Design", "Order", "Mouse", "Compatibility".
const PageTableEntry* TabModePageTable();

// Runs the dialog over owner; the ending command (1 OK, 2 Cancel, 0 when it did not open).
int OpenTabModeDialog(SettingsContext* context, HWND owner);

// The Design page's drawing style: 0 while "&Drawing" is unchecked, else the row of its
// combo + 1 (1 "Line", 2 "Face", 3 "Classic", 4 "VisualStyle").
uint32_t TabDrawingStyleFromControls(HWND page);

// A tab mode (Env "TabEditCommFrame") was written that differs from the one the running
// editors use: it waits for all of them to end, and no page offers another change.
bool TabModeChangeWaits(SettingsContext* context);

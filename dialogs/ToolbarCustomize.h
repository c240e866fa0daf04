// "Toolbar customize": the toolbar's button set ("Detail", the bars' own page) and its
// pictures and options ("Design"), two tab pages on the paged-dialog engine. OK saves the
// environment and the toolbar values, applies them to this window and tells every other
// editor; the set is stored as set 0 by the Detail page's OK.
#pragma once
#include <windows.h>

#include "dialogs/PagedDialog.h"

struct SettingsContext;

const PageTableEntry* ToolbarCustomizePageTable();

// startPage 0 "Detail", 1 "Design". 1 when the dialog ended with OK; 0 also when the
// toolbar could not be made ready.
int OpenToolbarCustomize(SettingsContext* context, HWND owner, int startPage);

// The shared menu-bar record (platform/SharedMem.h): which items of the static menu
// definition (config/MenuDef.h) each popup shows. Every process reads and writes it in the
// shared block; the window builds its bar from it (window/MenuBar.h), the settings pages
// switch single items.
#pragma once
#include <stdint.h>

#include "config/MenuDef.h"
#include "platform/SharedMem.h"

// The entry of a popup, or null. Counts read from the record are bounded by its fields.
const MENUBAR_POPUP* FindMenuBarEntry(const MENUBAR_RECORD* record, int popupId);
// The 4-byte item {u16 id; u8 shown; u8 0} of an entry, or null.
const uint8_t* FindMenuBarItem(const MENUBAR_POPUP* entry, int id);
// 1 when the record lists the item of that popup and shows it.
int IsMenuBarItemShown(const MENUBAR_RECORD* record, int popupId, int itemId);
// Every popup of the definition with the items' defaults of variant 0, 1 or 2; the
// customised word is left as it is.
void ResetMenuBarRecord(MENUBAR_RECORD* record, int variant);
// The source brought into the definition's layout: items the source lacks take their
// variant-0 defaults. target and source may not overlap.
void MergeMenuBarRecord(MENUBAR_RECORD* target, const MENUBAR_RECORD* source);
// The items that mirror settings: Web (5101 of the File menu) always shown, "Clipboard
// &History..." (230 of the Edit menu) as clipHistory says.
void SetMirroredMenuItems(MENUBAR_RECORD* record, int clipHistory);

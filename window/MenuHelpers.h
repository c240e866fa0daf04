// Small operations on menus that the menu builders, the history lists and the popups
// share: separators by position, the text behind an item's tab, and menu labels of paths.
#pragma once
#include <windows.h>

struct EditorInstance;

// Positions are zero-based; "missing" means the menu has no item there, and an item that
// opens a submenu is never taken for a separator.
int InsertSeparatorBefore(HMENU menu, int pos);   // 1 when a separator went in at pos
int InsertSeparatorAfter(HMENU menu, int pos);    // at pos, unless pos - 1 is missing or one
int DeleteSeparatorAt(HMENU menu, int pos);       // for pos > 0; 1 when deleted
bool IsSeparatorOrPopupAt(HMENU menu, int pos);   // also true when missing
bool IsSeparatorAt(HMENU menu, int pos);

// An item's text by position (internal text, "" for a separator or a missing item).
int MenuItemTextAt(HMENU menu, int pos, char* out, int bytes);
// Replaces what follows the item's tab with keyText (null or "": cuts the tab off).
void SetMenuItemKeyText(HMENU menu, int pos, const char* keyText);
// Removes the trailing separator of a menu; 1 when one was there.
int RemoveTrailingSeparator(HMENU menu);

// Shortens a path in place for a menu label: at most a third of the screen width but at
// least 400 pixels in the window's menu font, folders from the front becoming "...",
// then the name itself cut before "..." (its extension kept); every "&" is doubled.
// path holds bytes bytes.
void ShortenMenuLabel(EditorInstance* instance, char* path, int bytes);

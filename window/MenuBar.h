// The menu bar and the user menus: the bar built from the static definition filtered by
// the shared menu-bar record, popups filled when they open, the submenus made from
// settings (user menus, help files, encodings), and the record's own operations.
// All functions run on the window's thread; the record and the key table live in the
// shared blocks that the instance links (instance->shared.link).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/SharedMem.h"
#include "config/MenuBarRecord.h"
#include "config/MenuDef.h"

struct EditorInstance;

// --- building ----------------------------------------------------------------------------------
// Resets the positions the builder records and builds the bar from the record's entry
// 5000; lazy: every popup empty, filled when it opens. Null on failure.
HMENU BuildMenuBar(EditorInstance* instance, const MENUBAR_RECORD* record, int lazy);
// 1 when the bar the record describes reaches "Edit user-&menu..." (101).
int MenuBarReachesMenuEditor(EditorInstance* instance, const MENUBAR_RECORD* record);
// One popup: mode 0 a new menu, 1 a new menu whose popups stay empty, 2 into existing.
// foundEditMenu (may be null) is set when 101 was appended. Null on failure.
HMENU BuildMenuFromDefinition(EditorInstance* instance, const MENUBAR_RECORD* record, int popupId,
                              int* foundEditMenu, int mode, HMENU existing);
// WM_INITMENUPOPUP: fills an empty popup of the bar (or, popup null, all of them) from the
// record; the bar's state is loaded again by the caller (window/MenuParts.h
// FillOpeningPopup). 1 when something was filled.
int FillEmptyBarPopups(EditorInstance* instance, HMENU bar, HMENU popup);
// The first ten registered macros "title(&d)\tCtrl+d" and the named groups as popups, at
// slot MENUSLOT_MACRO_LIST of menu (nothing when it is -1).
void InsertRegisteredMacroItems(EditorInstance* instance, HMENU menu);
// Resets the positions and empties every popup of the bar, to be filled when they open.
void EmptyMenuPopups(EditorInstance* instance, HMENU bar);
// Tags the popups of the built-in bar (menu resource 171, whose top-level popups are the
// variant-0 popups of the definition in their order) with their popup ids and records
// their indices.
void TagBuiltInMenuBar(EditorInstance* instance, HMENU bar);
// A submenu made at run time (other encodings, convert, column, folding, ruler view, tab
// stop, form, colour marker, multi select, user menus 1-8, the empty history popups).
// Null with *failed 0 for an empty user menu (left out), null with *failed 1 when no
// menu could be made. title (200 bytes, may be null) receives its item text.
HMENU BuildDynamicPopup(EditorInstance* instance, int id, char* title, int* failed);
// What a placeholder adds in place (5202 the items of Menu1, 5204 the registered macros).
void AppendDynamicItems(EditorInstance* instance, HMENU menu, int id);

// --- user menus ----------------------------------------------------------------------------------
bool IsUserMenuCommand(int command);  // 69-76, or 364 ("Convert")
// Appends Menu(index+1)'s items; returns their number.
int AppendUserMenuItems(EditorInstance* instance, HMENU menu, int index);
// The popup of a user menu with its nested menus; opened[8] marks the user menus already
// on the path (each is nested at most once). byMouse: texts "command(&c)"; by keyboard
// "&c<TAB>command", stored in the owner-drawn buffer while one is active.
HMENU BuildUserMenuPopup(EditorInstance* instance, int command, uint8_t opened[8], int byMouse);
// 0 for a user menu without items, an empty registered-macro slot, and 0, 14-17 and 232.
int IsMenuCommandAvailable(EditorInstance* instance, int command);
// 1 for the network items while the network explorer add-in is not available.
int IsNetworkMenuCommand(EditorInstance* instance, int command);
int IsNetworkAddinAvailable(EditorInstance* instance);

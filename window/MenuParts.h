// Loading the window's menu bar, the states its popups show when they open, and the
// dynamic pieces the bar holds: the shared bookmark list, the edit commands' enabled
// states, and the system menu's items.
#pragma once
#include "config/CommandNumbers.h"
#include <windows.h>

struct EditorInstance;
struct MenuPart;

// Sets the menu bar on the frame: the user's menu built from the shared menu-bar record
// (lazily, popups filled when they open) or, when it is not customised or fails, menu
// resource 171 with the record reset to the defaults; keep: only refresh the current bar
// (keys, histories, states). 1, or 0 when no menu could be set.
int LoadMainMenu(EditorInstance* instance, int keep);
// WM_INITMENUPOPUP of the bar: an empty popup is filled from the record (window/MenuBar.h)
// and the bar's state loaded again. 1 when something was filled.
int FillOpeningPopup(EditorInstance* instance, HMENU bar, HMENU popup);
// WMX_KEYASSIGN_CHANGED: the bar built again with the new key texts, and the function-key
// bar's commands.
void ReloadKeyAssignment(EditorInstance* instance);
// WM_INITMENUPOPUP: check marks, radio marks and enabled states of the opening popup.
// lParam as the message gives it (index in the low word, system menu in the high word).
void InitMenuPopupStates(EditorInstance* instance, HMENU popup, LPARAM lParam);
// "Full screen", "Next" and "Previous editor" before the system menu's last separator.
void AppendFullScreenMenu(EditorInstance* instance);
// WM_INITMENU of the frame: the mouse cursor shown again and the icon cache freed.
void OnInitMenu(EditorInstance* instance);
// Commands the menu code runs itself (the user menus 69-76, the menu of all commands,
// the bookmark popup); 1 when the command was one of them.
int HandleMenuCommand(EditorInstance* instance, int command);

// The shared bookmark list from slot MENUSLOT_BOOKMARK_LIST on (folders as popups, at
// most 256 levels). 1 when a separator was put before the list.
int FillBookmarkMenu(EditorInstance* instance, HMENU menu);
// Fills a folder list's submenu of the bookmark menu as it opens (its first item's data is
// the list index) with the files the folder list matches, ids from 3840; with none, the grey
// "(none)" item stays. The names listed are kept until the next fill or the window's end.
void FillBookmarkFolderMenu(EditorInstance* instance, HMENU menu);
void FreeBookmarkFolderNames(MenuPart* menus);
// The network add-in is probed once for all editors (the shared block keeps the answer);
// when it is missing the window's network option is switched off. 1 when it is there or
// the option is off.
int CheckNetExAvailable(EditorInstance* instance);
void ShowBookmarkPopup(EditorInstance* instance);
// Copy, cut and the commands that need a selection.
void UpdateEditMenuItems(EditorInstance* instance, HMENU menu);
// (What the menu shares with the toolbar of these states: shell/EditCommandStates.h.)
// 1 when text can be pasted: the document may be edited and the clipboard holds text.
int CanPasteText(EditorInstance* instance);
// Opens the File menu again (Alt, F) unless Ctrl is held.
void ReopenFileMenu(EditorInstance* instance);


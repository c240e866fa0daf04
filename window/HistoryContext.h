// The context menu of an item of the history lists in the menu bar (a right click on a
// recent file or folder): pin it, delete it, delete the files after it, open the file
// dialog in its folder, show it in the file manager, add it to the bookmarks, edit the menus.
#pragma once
#include <windows.h>

struct EditorInstance;

enum HistoryContextAction {
  HISTCTX_PIN = 7001,
  HISTCTX_DELETE = 7002,
  HISTCTX_OPEN_BY_FOLDER = 7004,
  HISTCTX_EXPLORER = 7005,
  HISTCTX_DELETE_AFTER = 7009,
  HISTCTX_ADD_BOOKMARK = 7010,
  HISTCTX_MENU_EDIT = 7007,    // the menu-editing dialog (command 101)
};

// WM_MENURBUTTONUP on the frame: the item at position of menu. 1 when it was a history
// item (its menu was shown).
int HistoryMenuContext(EditorInstance* instance, HMENU menu, UINT position);
// One action on the item of menu id (1024-1535 a recent file, 1536-1544 a folder); the
// questions are owned by owner. 1 when the list changed.
int RunHistoryItemAction(EditorInstance* instance, int id, int action, HWND owner);
// WMX_HISTORY_MENU_COMMAND: an action posted by the menu once it closed (lParam: the list
// kind, 0 folders and 1 files, in the high word, the index in the low word).
void HistoryMenuCommand(EditorInstance* instance, WPARAM action, LPARAM kindIndex);

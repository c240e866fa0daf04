// The right-click menu of the window's bars: built at run time from fixed texts, checked
// and greyed from the settings, tracked, and its choice carried out (mostly a setting
// flipped, stored and applied to this and every other editor window).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

enum BarMenuKind : int {
  BAR_MENU_TOOLBAR = 0,
  BAR_MENU_TAB_BAR = 1,
  BAR_MENU_TAB = 2,
  BAR_MENU_FUNCTION_KEYS = 3,
  BAR_MENU_STATUS_BAR = 4,
  BAR_MENU_OUTLINE = 5,
  BAR_MENU_OUTLINE_TITLE = 6,
  BAR_MENU_MENU_BAR = 7,
  BAR_MENU_BOTTOM_BORDER = 8,
};

// The ids only look like the message tables: they are the bars' context menu items.
enum BarMenuId : UINT {
  BMI_TOOLBAR = 7101,
  BMI_FLOAT = 7102,
  BMI_TAB_MODE = 7105,
  BMI_FUNCTION_KEY = 7107,
  BMI_KEYS_8 = 7108,
  BMI_KEYS_10 = 7109,
  BMI_KEYS_12 = 7110,
  BMI_FUNCTION_KEY_DETAIL = 7111,
  BMI_STATUS_BAR = 7112,
  BMI_DOCKING = 7113,
  BMI_STATUS_DETAIL = 7207,
  BMI_STATUS_ITEM_FIRST = 7213,  // .. 7228: the items at parts 1-16
  BMI_TAB_BAR_DETAIL = 7106,
  BMI_TOOLBAR_DETAIL = 7103,
  BMI_TOOLBAR_DESIGN = 7104,
  // Not bar items: the ruler menu's two environment details, through the same way out.
  BMI_TSV_DETAIL = 475,
  BMI_RULER_DETAIL = 7310,
  BMI_TOOLBAR_MULTI_LINE = 7502,
  BMI_MENU_BAR_RIGHT_TIP = 7175,
  BMI_EDIT_USER_MENU = 7159,
  BMI_TAB_WINDOW_LIST = 7200,
  BMI_TAB_MINIMIZE = 7201,
  BMI_TAB_CLOSE = 7202,
  BMI_TAB_SEPARATE = 7203,
  BMI_TAB_CLOSE_LEFT = 7204,
  BMI_TAB_CLOSE_RIGHT = 7205,
  BMI_TAB_CLOSE_OTHERS = 7206,
  BMI_TAB_OPEN = 7208,
  BMI_TAB_EXPLORER = 7209,
};

// The menu of a kind, its items checked and greyed as the settings are now; null for a
// kind this window has no bar of (tabs, the outline pane). The caller destroys it.
HMENU BuildBarMenu(EditorInstance* instance, int kind);
// Carries out the choice of a menu of the kind (0 does nothing); tabIndex is the tab a
// menu of kind 2 was opened on (its position from the left).
void RunBarMenuChoice(EditorInstance* instance, int kind, UINT id, int tabIndex = -1);
// Shows the menu of the kind at the cursor (or at the anchor window's edge) and carries out
// the choice.
void BarContextMenu(EditorInstance* instance, int kind, int tabIndex, HWND anchor, UINT alignment);
// The environment stored, applied to this window and announced to every other editor.
void ApplyEnvironmentChange(EditorInstance* instance);
// The commands of the bars and the split pane: status bar (346) and function-key bar
// (347) switches, Divide window (140), Divide window R-L (406), Switch divided window
// (142), Headline bar (375). 1 when the number is one of them.
int RunBarCommand(EditorInstance* instance, uint16_t command);
// The commands the bar menus' choices send to a tab's window (kept beside the choices, so
// that the check of reachable commands sees them).
extern const uint16_t kBarMenuCommands[];
extern const int kBarMenuCommandCount;
// The tip of a command's button on a bar: its name and, after a blank, its key as the
// menus show it.
void BarCommandTip(EditorInstance* instance, int command, char* out, int size);

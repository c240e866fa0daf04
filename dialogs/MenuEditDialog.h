// The "Edit menu" dialog (template 234, command 101 and the history item's "&Menu edit..."):
// a paged dialog of two pages, "Menu bar" (233: which popups and items the bar shows) and
// "User menu" (179: the eight user menus and the right-click menu, item by item).
//
// Both pages edit copies: every editor process reads the shared menu-bar record and the
// key table while it builds a menu, so a half-edited menu must never stand there. On OK
// the menu-bar copy replaces the shared record and the user menus go into the key table
// once, under the small shared lock; then every window rebuilds its menu bar.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"

struct EditorInstance;

// Templates, controls and texts.
enum : int {
  IDD_MENU_EDIT = 234,
  IDD_MENU_BAR_PAGE = 233,
  IDD_USER_MENU_PAGE = 179,
  IDD_MENU_ITEM = 124,
  IDD_MENU_BAR_RESET = 1589,
  // menu-bar page
  IDC_MB_POPUPS = 1475,
  IDC_MB_CONTENTS = 1476,
  IDC_MB_RESET = 1007,
  // reset dialog: the variants 0, 1, 2
  IDC_MB_RESET_VESSA = 1590,
  IDC_MB_RESET_WINDOWS = 1591,
  IDC_MB_RESET_FULL = 1592,
  // user-menu page
  IDC_UM_CONTENTS = 170,
  IDC_UM_MENU = 171,
  IDC_UM_ADD = 172,
  IDC_UM_PROPERTY = 173,
  IDC_UM_REMOVE = 175,
  IDC_UM_UP = 176,
  IDC_UM_DOWN = 177,
  IDC_UM_SEPARATOR = 178,
  IDC_UM_RESET = 180,
  IDC_UM_SHOW_TITLE = 181,
  IDC_UM_SHOW_MACRO = 182,
  IDC_UM_AUTO_COPY = 183,
  IDC_UM_SHOW_KEY = 184,
  IDC_UM_ESC = 185,
  IDC_UM_DELAY_LABEL = 186,
  IDC_UM_DELAY_UNIT = 187,
  IDC_UM_TITLE_LABEL = 188,
  IDC_UM_DELAY = 243,
  IDC_UM_DELAY_SCROLL = 244,
  IDC_UM_TITLE = 283,
  // item dialog (the group combo box and the command list have the key dialog's numbers)
  IDC_MI_KEY = 174,
};
enum : UINT {
  IDS_SPECIFY_KEY = 126,  // "Specify key."
};
constexpr DWORD MENU_BAR_HELP_TOPIC = 49405;
constexpr DWORD USER_MENU_HELP_TOPIC = 49189;
constexpr int USER_MENU_WAIT_MAX = 20;       // tenths of a second
constexpr uint16_t USER_MENU_WAIT_ESC = 255;  // Menu8 only: the Esc prefix

// Item data of the menu-bar page's lists: bits 0-15 the id, 16-23 shown, 24-31 the kind.
enum : int {
  MENU_ITEM_NORMAL = 0,
  MENU_ITEM_FIXED = 1,        // cannot be toggled
  MENU_ITEM_SEPARATOR = 2,
  MENU_ITEM_UNAVAILABLE = 3,  // a network item without the network explorer add-in
};
inline uint32_t MenuItemData(int id, int shown, int kind) {
  return (uint32_t)(id & 0xFFFF) | (uint32_t)(shown ? 1 : 0) << 16 | (uint32_t)(kind & 0xFF) << 24;
}
inline int MenuItemDataId(uint32_t data) { return (int)(data & 0xFFFF); }
inline int MenuItemDataShown(uint32_t data) { return (int)((data >> 16) & 0xFF); }
inline int MenuItemDataKind(uint32_t data) { return (int)(data >> 24); }

// One run's state, on the opener's stack; both pages find it through their frame's page set.
struct MenuEditState {
  EditorInstance* instance;
  MENUBAR_RECORD bar;               // the menu-bar page's working copy
  uint8_t keys[sizeof(((TarnwickSharedMem*)nullptr)->keyTable)];  // the user-menu page's copy
  int menu;                         // the user menu shown: 0-7, 8 the right-click menu
  int barPageMade, userPageMade;
};

// Command 101: saves the shared settings, runs the dialog over the frame's last active
// popup; on OK every editor rebuilds its menu bar and the settings are saved. IDOK or
// IDCANCEL (0 when the dialog could not be made).
int RunMenuEditDialog(EditorInstance* instance);

// The item dialog's record: the caller sets accel and command (0 for a new item); on IDOK
// they hold what was chosen.
struct MenuItemChoice {
  EditorInstance* instance;
  uint16_t accel;
  uint16_t command;
};
INT_PTR RunMenuItemDialog(EditorInstance* instance, HWND owner, MenuItemChoice* choice);
// The accelerator the item dialog's key box gives: an empty box a blank, one character
// that character (letters upper-cased); -1 for more than one character.
int MenuItemKeyFromText(const char* text);

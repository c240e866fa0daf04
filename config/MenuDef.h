// The static definition of the menu bar: every popup and item the bar can show, in
// their order, with their texts (a tab separates a built-in key text) and whether each
// is shown by default in the three built-in variants (0 the editor's own default, which
// also serves items a user's menu-bar record does not list; 1 the Windows style; 2 full
// support); and the fixed item lists of the submenus that are built at run time.
#pragma once
#include <stdint.h>

#include "config/CommandNumbers.h"

// Ids of popups (5000-5199) and of placeholders (5200-5299), where lists are put in
// place; 0xFFFE is a separator.
enum : uint16_t {
  MENU_BAR = 5000,
  MENU_FILE = 5001,
  MENU_EDIT = 5002,
  MENU_VIEW = 5003,
  MENU_INSERT = 5004,
  MENU_SEARCH = 5005,
  MENU_TOOL = 5006,
  MENU_WINDOW = 5007,
  MENU_MACRO = 5008,
  MENU_OTHER = 5009,
  MENU_HELP = 5010,
  MENU_CONVERT = 5011,
  MENU_OUTLINE = 5012,
  MENU_BOOKMARK = 5013,
  MENU_ENCODING = 5100,
  MENU_WEB = 5101,
  MENU_FILE_HISTORY = 5102,
  MENU_FOLDER_HISTORY = 5103,
  MENU_OTHER_ENCODINGS = 5104,
  MENU_CONVERT_LIST = 5106,
  MENU_HIGHLIGHTED_LINE = 5108,
  MENU_USER_MENU1 = 5109,
  MENU_USER_MENU2 = 5110,
  MENU_USER_MENU3 = 5111,
  MENU_USER_MENU4 = 5112,
  MENU_USER_MENU5 = 5113,
  MENU_USER_MENU6 = 5114,
  MENU_USER_MENU7 = 5115,
  MENU_USER_MENU8 = 5116,
  MENU_COLUMN = 5117,
  MENU_FOLDING = 5118,
  MENU_DESKTOP_HISTORY = 5119,
  MENU_RULER_VIEW = 5120,
  MENU_TAB_STOP = 5121,
  MENU_FORM = 5122,
  MENU_COLOR_MARKER = 5123,
  MENU_PROJECT_HISTORY = 5124,
  MENU_MULTI_SELECT = 5125,
  MENU_PLACE_FILE_HISTORY = 5200,
  MENU_PLACE_FOLDER_HISTORY = 5201,
  MENU_PLACE_USER_MENU1 = 5202,
  MENU_PLACE_WINDOW_LIST = 5203,
  MENU_PLACE_MACRO_LIST = 5204,
  MENU_PLACE_CONVERT = 5205,
  MENU_PLACE_DESKTOP_HISTORY = 5206,
  MENU_PLACE_BOOKMARKS = 5207,
  MENU_PLACE_PROJECT_HISTORY = 5208,
  MENU_SEPARATOR = 0xFFFE,
  MENU_POPUP_FIRST = 5000,
  MENU_TOP_POPUP_LAST = 5099,
  MENU_SUBMENU_FIRST = 5100,
  MENU_SUBMENU_LAST = 5199,
  MENU_PLACE_FIRST = 5200,
  MENU_PLACE_LAST = 5299,
};

constexpr int MENU_VARIANTS = 3;

struct MenuDefItem {
  uint16_t id;                    // 0 ends the popup
  uint8_t shown[MENU_VARIANTS];   // shown by default in variant 0, 1, 2
  const char* text;               // null for a separator
};

struct MenuDefPopup {
  const MenuDefItem* items;       // null ends the definition
  uint16_t id;
};

extern const MenuDefPopup MenuBarDefinition[];

// An item of a run-time submenu (a null text is a separator; id 0 ends the list).
struct MenuListItem {
  uint16_t id;
  const char* text;
};

// The item list of a popup in the definition, or null.
const MenuDefItem* FindPopupDefinition(int popupId);
// The text of an item in a popup's definition, or null.
const char* FindDefinitionItemText(const MenuDefItem* popup, int itemId);
// The fixed list of a submenu built at run time (other encodings, convert, column,
// folding, ruler view, tab stop, form, colour marker, multi select), or null.
const MenuListItem* DynamicMenuList(int popupId);
inline bool IsMenuPopupId(int id) { return id >= MENU_POPUP_FIRST && id <= MENU_SUBMENU_LAST; }
inline bool IsMenuPlaceholderId(int id) { return id >= MENU_PLACE_FIRST && id <= MENU_PLACE_LAST; }

#include "window/MenuBar.h"

#include <stdio.h>
#include <string.h>

#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "window/MenuHelpers.h"

namespace {

TarnwickSharedMem* KeyBlock(EditorInstance* instance) { return instance ? instance->shared.link.helper : nullptr; }

int DefinitionItemCount(const MenuDefItem* items) {
  int n = 0;
  while (items[n].id) n++;
  return n;
}

// The slot that records where an item of the definition went, or -1.
int PositionSlot(int id) {
  switch (id) {
    case MENU_FILE: return MENUSLOT_FILE_MENU;
    case MENU_EDIT: return MENUSLOT_EDIT_MENU;
    case MENU_VIEW: return MENUSLOT_VIEW_MENU;
    case MENU_SEARCH: return MENUSLOT_SEARCH_MENU;
    case MENU_WINDOW: return MENUSLOT_WINDOW_MENU;
    case MENU_MACRO: return MENUSLOT_MACRO_MENU;
    case MENU_CONVERT: return MENUSLOT_FILTER_MENU;
    case MENU_BOOKMARK: return MENUSLOT_BOOKMARK_MENU;
    case MENU_WEB: return MENUSLOT_WEB_SUBMENU;
    case MENU_FILE_HISTORY: return MENUSLOT_FILE_SUBMENU;
    case MENU_FOLDER_HISTORY: return MENUSLOT_FOLDER_SUBMENU;
    case MENU_CONVERT_LIST: return MENUSLOT_CONVERT_SUBMENU;
    case MENU_DESKTOP_HISTORY: return MENUSLOT_DESKTOP_SUBMENU;
    case MENU_PROJECT_HISTORY: return MENUSLOT_PROJECT_SUBMENU;
    case MENU_MULTI_SELECT: return MENUSLOT_UNUSED_14;
    case MENU_PLACE_FILE_HISTORY: return MENUSLOT_INLINE_FILES;
    case MENU_PLACE_FOLDER_HISTORY: return MENUSLOT_INLINE_FOLDERS;
    case MENU_PLACE_WINDOW_LIST: return MENUSLOT_WINDOW_LIST;
    case MENU_PLACE_MACRO_LIST: return MENUSLOT_MACRO_LIST;
    case MENU_PLACE_CONVERT: return MENUSLOT_FILTER_SUBMENU;
    case MENU_PLACE_DESKTOP_HISTORY: return MENUSLOT_INLINE_DESKTOPS;
    case MENU_PLACE_BOOKMARKS: return MENUSLOT_BOOKMARK_LIST;
    case MENU_PLACE_PROJECT_HISTORY: return MENUSLOT_INLINE_PROJECTS;
    case CMD_COMPARE_FILE: return MENUSLOT_COMPARE;
    case CMD_SCROLL_LINK: return MENUSLOT_SCROLL_LINK;
    default: return -1;
  }
}

// The slots that the builder resets before a build: everything but 14 and 20, which keep
// their values (the bar's own indices are recorded again).
void ClearBuildSlots(MenuPart* menus) {
  for (int i = 0; i < MENUSLOT_COUNT; ++i)
    if (i != MENUSLOT_UNUSED_14 && i != MENUSLOT_BOOKMARK_LIST) menus->slots[i] = -1;
}

int HelpIndex(int command) {
  for (int i = 0; i < 6; ++i)
    if (kHelpFileCommands[i] == command) return i;
  return -1;
}

void HelpItemText(int index, char* out, int bytes) {
  static const UINT kStrings[6] = {IDS_HELP1, 250, 324, 866, 867, 868};
  char path[MAX_PATH];
  snprintf(out, bytes, "%s(&%d)", LoadResTextShort(kStrings[index]), index + 1);
  ReadHelpFileSetting(index, path, sizeof path);
  if (path[0]) {
    const char* slash = LastPathSeparator(path);
    size_t n = strlen(out);
    snprintf(out + n, bytes - (int)n, ":%s", slash ? slash + 1 : path);
  }
}

bool AppendPopupItem(HMENU menu, HMENU popup, const char* text, ULONG_PTR data) {
  WIDETEXT w;
  MENUITEMINFOW info = {sizeof info};
  info.fMask = MIIM_SUBMENU | MIIM_STRING | MIIM_DATA | MIIM_ID;
  info.hSubMenu = popup;
  info.dwItemData = data;
  info.wID = 0;
  info.dwTypeData = WideTextOf(&w, text ? text : "");
  return InsertMenuItemW(menu, (UINT)GetMenuItemCount(menu), TRUE, &info) != FALSE;
}

bool LastIsSeparator(HMENU menu) {
  int count = GetMenuItemCount(menu);
  return count > 0 && IsSeparatorAt(menu, count - 1);
}

// Appends a separator unless the menu is empty or already ends with one.
void AppendSeparator(HMENU menu) {
  if (GetMenuItemCount(menu) > 0 && !LastIsSeparator(menu)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

// The text of a user-menu item: the command's name and its accelerator, mouse form
// "name(&c)", keyboard form "&c<TAB>name" (" <TAB>name" without one).
void UserMenuItemText(EditorInstance* instance, int command, int accel, int byMouse, char* out, int bytes) {
  const int shortForm = (MenuOptionBits(KeyBlock(instance)) & MENUOPT_NO_MACRO_PREFIX) ? 1 : 0;
  const char* name = CommandNameText(KeyBlock(instance), command, shortForm);
  const int c = accel & 0xFF;
  if (byMouse) {
    if (c > ' ' && c != MENU_ACCEL_SEPARATOR) snprintf(out, bytes, "%s(&%c)", name, c);
    else snprintf(out, bytes, "%s", name);
  } else {
    if (c > ' ' && c != MENU_ACCEL_SEPARATOR) snprintf(out, bytes, "&%c\t%s", c, name);
    else snprintf(out, bytes, " \t%s", name);
  }
}

// Appends an item; while an owner-drawn buffer is active the text goes there and the item
// is drawn by the frame.
void AppendCommandItem(EditorInstance* instance, HMENU menu, int command, const char* text, int ownerDrawn) {
  MenuPart* menus = &instance->menus;
  const int length = (int)strlen(text) + 1;
  if (ownerDrawn && menus->ownerDrawTexts && menus->ownerDrawUsed + length <= 7936) {
    char* stored = menus->ownerDrawTexts + menus->ownerDrawUsed;
    memcpy(stored, text, length);
    menus->ownerDrawUsed += length;
    AppendMenuW(menu, MF_OWNERDRAW, (UINT_PTR)command, reinterpret_cast<LPCWSTR>(stored));
    return;
  }
  AppendMenuText(menu, MF_STRING, (UINT_PTR)command, text);
}

// The items of Menu(index+1) into menu, nested menus included.
int AppendUserMenuItemsOn(EditorInstance* instance, HMENU menu, int index, uint8_t opened[8], int byMouse) {
  const TarnwickSharedMem* block = KeyBlock(instance);
  if (!block || index < 0 || index > 7) return 0;
  const int count = MenuRecordItemCount(block, index);
  int added = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t accel = MenuRecordAccel(block, index, i);
    const uint16_t command = MenuRecordCommand(block, index, i);
    if ((accel & 0xFF) == MENU_ACCEL_SEPARATOR) {
      AppendSeparator(menu);
      continue;
    }
    char text[300];
    UserMenuItemText(instance, command, accel, byMouse, text, sizeof text);
    if (IsUserMenuCommand(command)) {
      HMENU nested = BuildUserMenuPopup(instance, command, opened, byMouse);
      if (!nested) continue;
      if (!AppendPopupItem(menu, nested, text, 0)) {
        DestroyMenu(nested);
        continue;
      }
    } else {
      AppendCommandItem(instance, menu, command, text, !byMouse);
    }
    added++;
  }
  RemoveTrailingSeparator(menu);
  return added;
}

// Moves the slots recorded in this popup's build that lie past its end back onto it.
void ClampSlots(MenuPart* menus, const bool recorded[MENUSLOT_COUNT], int count) {
  for (int i = 0; i < MENUSLOT_COUNT; ++i)
    if (recorded[i] && menus->slots[i] > count) menus->slots[i] = count;
}

}  // namespace

// --- building ----------------------------------------------------------------------------------

HMENU BuildMenuFromDefinition(EditorInstance* instance, const MENUBAR_RECORD* record, int popupId,
                              int* foundEditMenu, int mode, HMENU existing) {
  const MenuDefItem* items = FindPopupDefinition(popupId);
  if (!items) return nullptr;
  const MENUBAR_POPUP* entry = FindMenuBarEntry(record, popupId);
  HMENU menu = mode == 2 ? existing : (popupId == MENU_BAR ? CreateMenu() : CreatePopupMenu());
  if (!menu) return nullptr;
  MenuPart* menus = &instance->menus;
  bool recorded[MENUSLOT_COUNT] = {};
  const int count = DefinitionItemCount(items);
  for (int i = 0; i < count; ++i) {
    const MenuDefItem& def = items[i];
    const uint8_t* listed = FindMenuBarItem(entry, def.id);
    const bool shown = listed ? listed[2] != 0 : def.shown[0] != 0;
    if (def.id == MENU_SEPARATOR) {
      if (shown) AppendSeparator(menu);
      continue;
    }
    if (!shown) continue;
    const int position = GetMenuItemCount(menu);
    const int slot = PositionSlot(def.id);
    const int help = HelpIndex(def.id);
    if (help >= 0) {
      char text[400];
      HelpItemText(help, text, sizeof text);
      AppendMenuText(menu, MF_STRING, def.id, text);
    } else if (def.id < MENU_POPUP_FIRST || def.id > MENU_PLACE_LAST) {
      if (IsNetworkMenuCommand(instance, def.id)) continue;
      if (def.id == CMD_EDIT_USER_MENU && foundEditMenu) *foundEditMenu = 1;
      AppendMenuText(menu, MF_STRING, def.id, def.text ? def.text : "");
    } else if (IsMenuPopupId(def.id)) {
      if (IsNetworkMenuCommand(instance, def.id)) continue;
      HMENU popup = nullptr;
      char title[200];
      snprintf(title, sizeof title, "%s", def.text ? def.text : "");
      if (FindMenuBarEntry(record, def.id)) {
        popup = mode == 1 ? CreatePopupMenu() : BuildMenuFromDefinition(instance, record, def.id, foundEditMenu, 0, nullptr);
        if (!popup) goto failed;
      } else if (def.id >= MENU_SUBMENU_FIRST) {
        int popupFailed = 0;
        popup = BuildDynamicPopup(instance, def.id, title, &popupFailed);
        if (!popup) {
          if (popupFailed) goto failed;
          continue;
        }
      } else {
        continue;  // a top-level popup without an entry of its own adds nothing
      }
      if (!AppendPopupItem(menu, popup, title, def.id)) {
        DestroyMenu(popup);
        goto failed;
      }
    } else {
      // a placeholder: lists are put here in place
      if (slot >= 0) {
        menus->slots[slot] = position;
        recorded[slot] = true;
      }
      AppendDynamicItems(instance, menu, def.id);
      continue;
    }
    if (slot >= 0) {
      menus->slots[slot] = position;
      recorded[slot] = true;
    }
  }
  if (RemoveTrailingSeparator(menu)) ClampSlots(menus, recorded, GetMenuItemCount(menu));
  return menu;

failed:
  if (mode != 2) DestroyMenu(menu);
  return nullptr;
}

HMENU BuildMenuBar(EditorInstance* instance, const MENUBAR_RECORD* record, int lazy) {
  ClearBuildSlots(&instance->menus);
  return BuildMenuFromDefinition(instance, record, MENU_BAR, nullptr, lazy ? 1 : 0, nullptr);
}

int MenuBarReachesMenuEditor(EditorInstance* instance, const MENUBAR_RECORD* record) {
  int32_t saved[MENUSLOT_COUNT];
  memcpy(saved, instance->menus.slots, sizeof saved);
  int found = 0;
  HMENU bar = BuildMenuFromDefinition(instance, record, MENU_BAR, &found, 0, nullptr);
  if (bar) DestroyMenu(bar);
  memcpy(instance->menus.slots, saved, sizeof saved);
  return bar && found ? 1 : 0;
}

int FillEmptyBarPopups(EditorInstance* instance, HMENU bar, HMENU popup) {
  const MENUBAR_RECORD* record = instance->shared.link.view ? &instance->shared.link.view->menuBar : nullptr;
  if (!bar || !record) return 0;
  int filled = 0;
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(bar, i);
    if (!sub || (popup && sub != popup) || GetMenuItemCount(sub) > 0) continue;
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(bar, (UINT)i, TRUE, &info)) continue;
    const int id = (int)info.dwItemData;
    if (!IsMenuPopupId(id) || !FindMenuBarEntry(record, id)) continue;
    const int slot = PositionSlot(id);
    if (slot >= 0) instance->menus.slots[slot] = i;
    if (BuildMenuFromDefinition(instance, record, id, nullptr, 2, sub)) filled = 1;
  }
  return filled;
}

void EmptyMenuPopups(EditorInstance* instance, HMENU bar) {
  ClearBuildSlots(&instance->menus);
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(bar, i);
    if (!sub) continue;
    while (GetMenuItemCount(sub) > 0) DeleteMenu(sub, 0, MF_BYPOSITION);
  }
}

void TagBuiltInMenuBar(EditorInstance* instance, HMENU bar) {
  const MenuDefItem* items = FindPopupDefinition(MENU_BAR);
  const int count = GetMenuItemCount(bar);
  int next = 0;
  for (int i = 0; i < count && items; ++i) {
    while (items[next].id && !(items[next].shown[0] && IsMenuPopupId(items[next].id) && items[next].id < MENU_SUBMENU_FIRST))
      next++;
    if (!items[next].id) break;
    const int id = items[next++].id;
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_DATA;
    info.dwItemData = (ULONG_PTR)id;
    SetMenuItemInfoW(bar, (UINT)i, TRUE, &info);
    const int slot = PositionSlot(id);
    if (slot >= 0) instance->menus.slots[slot] = i;
  }
}

HMENU BuildDynamicPopup(EditorInstance* instance, int id, char* title, int* failed) {
  *failed = 0;
  if (id >= MENU_USER_MENU1 && id <= MENU_USER_MENU8) {
    const int index = id - MENU_USER_MENU1;
    if (MenuRecordItemCount(KeyBlock(instance), index) == 0 || MenuRecordCommand(KeyBlock(instance), index, 0) == 0)
      return nullptr;
    uint8_t opened[8] = {};
    HMENU popup = BuildUserMenuPopup(instance, CMD_MENU1 + index, opened, 1);
    if (!popup) {
      *failed = 1;
      return nullptr;
    }
    char own[17];
    UserMenuTitle(KeyBlock(instance), index, own);
    if (own[0] && title) snprintf(title, 200, "%s", own);
    return popup;
  }
  if (id == MENU_FILE_HISTORY || id == MENU_FOLDER_HISTORY || id == MENU_DESKTOP_HISTORY || id == MENU_PROJECT_HISTORY) {
    HMENU popup = CreatePopupMenu();
    if (!popup) *failed = 1;
    return popup;
  }
  const MenuListItem* list = DynamicMenuList(id);
  if (!list) return nullptr;
  HMENU popup = CreatePopupMenu();
  if (!popup) {
    *failed = 1;
    return nullptr;
  }
  for (const MenuListItem* item = list; item->id; ++item) {
    if (item->id == MENU_SEPARATOR || !item->text) AppendSeparator(popup);
    else AppendMenuText(popup, MF_STRING, item->id, item->text);
  }
  return popup;
}

void AppendDynamicItems(EditorInstance* instance, HMENU menu, int id) {
  if (id == MENU_PLACE_USER_MENU1) AppendUserMenuItems(instance, menu, 0);
  else if (id == MENU_PLACE_MACRO_LIST) InsertRegisteredMacroItems(instance, menu);
}

// --- user menus ----------------------------------------------------------------------------------

bool IsUserMenuCommand(int command) { return IsUserMenuCommandNumber(command) || command == CMD_CONVERT; }

int AppendUserMenuItems(EditorInstance* instance, HMENU menu, int index) {
  uint8_t opened[8] = {};
  if (index >= 0 && index < 8) opened[index] = 1;
  return AppendUserMenuItemsOn(instance, menu, index, opened, 1);
}

HMENU BuildUserMenuPopup(EditorInstance* instance, int command, uint8_t opened[8], int byMouse) {
  if (command == CMD_CONVERT) {
    HMENU popup = CreatePopupMenu();
    if (popup) AppendMenuText(popup, MF_STRING, CMD_CONVERT, CommandNameText(KeyBlock(instance), CMD_CONVERT, 0));
    return popup;
  }
  if (!IsUserMenuCommandNumber(command)) return nullptr;
  const int index = command - CMD_MENU1;
  if (opened[index]) return nullptr;
  if (MenuRecordItemCount(KeyBlock(instance), index) == 0) return nullptr;
  uint8_t path[8];
  memcpy(path, opened, sizeof path);
  path[index] = 1;
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  AppendUserMenuItemsOn(instance, popup, index, path, byMouse);
  return popup;
}

int IsMenuCommandAvailable(EditorInstance* instance, int command) {
  if (command == 0 || (command >= CMD_CURSOR_UP && command <= CMD_CURSOR_LEFT) || command == CMD_COMMAND_LIST) return 0;
  if (IsUserMenuCommandNumber(command))
    return MenuRecordItemCount(KeyBlock(instance), command - CMD_MENU1) > 0 ? 1 : 0;
  const int macro = MacroCommandIndex(command);
  if (macro >= 0) {
    const TarnwickSharedMem* block = KeyBlock(instance);
    return block && block->macros[macro].path[0] ? 1 : 0;
  }
  return 1;
}

int IsNetworkAddinAvailable(EditorInstance* instance) {
  const TarnwickShareMem2ex* view = instance ? instance->shared.link.view : nullptr;
  return view && view->netAddinProbed && view->netAddinAvailable && !instance->menus.networkUnavailable ? 1 : 0;
}

int IsNetworkMenuCommand(EditorInstance* instance, int command) {
  const bool network = command == CMD_NETWORK_SETTINGS || (command >= CMD_WEB_BACK && command <= CMD_WEB_NEW) ||
                       command == CMD_WEB_DETAIL || command == CMD_WEB_SWITCH_SOURCE || command == CMD_WEB_SAVE_AS_LINK ||
                       command == CMD_WEB_OPEN_PAGE_SOURCE || command == MENU_WEB;
  return network && !IsNetworkAddinAvailable(instance) ? 1 : 0;
}

void InsertRegisteredMacroItems(EditorInstance* instance, HMENU menu) {
  const int slot = instance->menus.slots[MENUSLOT_MACRO_LIST];
  const TarnwickSharedMem* block = instance->shared.link.helper;
  if (slot < 0 || !block) return;
  int pos = slot;
  char text[200];
  auto titleOf = [&](int m, char* out, int bytes) {
    ShareCopyText(out, bytes, block->macros[m].title, sizeof block->macros[m].title);
    if (!out[0]) {
      const char* slash = LastPathSeparator(block->macros[m].path);
      ShareCopyText(out, bytes, slash ? slash + 1 : block->macros[m].path, 260);
    }
  };
  for (int m = 0; m < 10; ++m) {
    if (!block->macros[m].path[0]) continue;
    char title[40];
    titleOf(m, title, sizeof title);
    const int digit = m == 9 ? 0 : m + 1;
    snprintf(text, sizeof text, "%s(&%d)\tCtrl+%d", title, digit, digit);
    InsertMenuText(menu, (UINT)pos++, MF_BYPOSITION | MF_STRING, MacroCommandNumber(m), text);
  }
  for (int g = 0; g < 7; ++g) {
    char name[32];
    ShareCopyText(name, sizeof name, reinterpret_cast<const char*>(block->macroGroups + 31 * g), 31);
    if (!name[0]) continue;
    HMENU group = nullptr;
    for (int m = 10 * (g + 1); m < 10 * (g + 2) && m < REGISTERED_MACROS; ++m) {
      if (!block->macros[m].path[0]) continue;
      if (!group && !(group = CreatePopupMenu())) break;
      char title[40];
      titleOf(m, title, sizeof title);
      AppendMenuText(group, MF_STRING, MacroCommandNumber(m), title);
    }
    if (group) InsertMenuText(menu, (UINT)pos++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(group), name);
  }
  if (pos > slot) {
    InsertSeparatorBefore(menu, pos);
    InsertSeparatorAfter(menu, slot);
  }
}

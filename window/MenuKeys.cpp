#include "window/MenuKeys.h"
#include "platform/CommandSend.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "config/KeyNames.h"
#include "config/KeyTable.h"
#include "platform/EnvSwitchBits.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "window/KeyCommand.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"

namespace {

struct MenuItemRef {
  HMENU menu;
  int32_t position;
  int32_t command;
};

// The 16 KB work table of the pass: every command item of the menu tree.
constexpr int kMaxItems = 16384 / (int)sizeof(MenuItemRef);

int CollectItems(HMENU root, MenuItemRef* items) {
  HMENU queue[512];
  int head = 0, tail = 0, count = 0;
  queue[tail++] = root;
  while (head < tail) {
    HMENU menu = queue[head++];
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      HMENU sub = GetSubMenu(menu, i);
      if (sub) {
        if (tail < (int)(sizeof queue / sizeof queue[0])) queue[tail++] = sub;
        continue;
      }
      const UINT id = GetMenuItemID(menu, i);
      if (id == 0 || id == (UINT)-1 || count >= kMaxItems) continue;
      items[count++] = {menu, i, (int32_t)id};
    }
  }
  return count;
}

void SetKeyTextOf(MenuItemRef* items, int count, int command, const char* keyText) {
  for (int i = 0; i < count; ++i)
    if (items[i].command == command) SetMenuItemKeyText(items[i].menu, items[i].position, keyText);
}

struct BuiltInKeyText {
  uint8_t notCuaOnly;
  uint8_t where;        // 0 a table slot, 1 an extended code under the modifiers
  uint8_t modifiers;
  int16_t slotOrCode;
  uint16_t command;
};

// The keys whose built-in menu texts stand in the definition; when the key holds any
// command, the built-in text of the command goes.
const BuiltInKeyText kBuiltInKeyTexts[] = {
    {1, 1, KEYMOD_NONE, 66, 45},                                  // Del
    {1, 0, 0, KEYSLOT_SHIFT_KEYS + 4, 41},                        // Shift+Ins
    {1, 0, 0, KEYSLOT_SHIFT_KEYS + 5, 42},                        // Shift+Del
    {1, 1, KEYMOD_CTRL, 65, 146}, {1, 1, KEYMOD_CTRL, 66, 147}, {1, 1, KEYMOD_CTRL, 67, 148},
    {1, 1, KEYMOD_CTRL, 68, 149}, {1, 1, KEYMOD_CTRL, 69, 150}, {1, 1, KEYMOD_CTRL, 70, 151},
    {1, 1, KEYMOD_CTRL, 71, 152}, {1, 1, KEYMOD_CTRL, 72, 153}, {1, 1, KEYMOD_CTRL, 73, 154},
    {1, 1, KEYMOD_CTRL, 64, 155},                                 // Ctrl+0
    {1, 0, 0, KEYSLOT_ROW_CTRL + KEYROW_HOME, 23},
    {1, 0, 0, KEYSLOT_ROW_CTRL + KEYROW_END, 24},
    {1, 0, 0, KEYSLOT_ROW_CTRL + KEYROW_INS, 40},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_BKSP, 35},
    {0, 0, 0, KEYSLOT_ROW_ALT_SHIFT + KEYROW_BKSP, 36},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_LEFT, 367},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_RIGHT, 368},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_UP, 370},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_DOWN, 369},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_OPEN_BRACKET, 355},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_CLOSE_BRACKET, 356},
    {0, 0, 0, KEYSLOT_ROW_ALT + KEYROW_ENTER, 386},
    {0, 1, KEYMOD_ALT, 65, 387}, {0, 1, KEYMOD_ALT, 66, 388}, {0, 1, KEYMOD_ALT, 67, 389},
    {0, 0, 0, KEYSLOT_F4, KEY_BUILTIN_F4},
    {0, 0, 0, KEYSLOT_SHIFT_F4, KEY_BUILTIN_SHIFT_F4},
};

EditorInstance* g_hookInstance = nullptr;  // the instance whose popup the hook serves (UI thread)

LRESULT CALLBACK MenuKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE && g_hookInstance)
    FilterMenuMessage(g_hookInstance, reinterpret_cast<MSG*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool HooksOff(EditorInstance* instance) { return (instance->config.live.fields.env.SpecialFlags & SPECIAL_NO_DIALOG_HOOKS) != 0; }

}  // namespace

void AddKeyNamesToMenu(EditorInstance* instance, HMENU menu) {
  const TarnwickSharedMem* block = instance ? instance->shared.link.helper : nullptr;
  if (!menu || !block) return;
  MenuItemRef* items = static_cast<MenuItemRef*>(HeapAlloc(GetProcessHeap(), 0, kMaxItems * sizeof(MenuItemRef)));
  if (!items) return;
  const int count = CollectItems(menu, items);
  const int notCua = instance->config.live.fields.env.NotCUA ? 1 : 0;
  for (const BuiltInKeyText& key : kBuiltInKeyTexts) {
    if (key.notCuaOnly && !notCua) continue;
    const uint16_t held = key.where == 0 ? ReadKeySlot(block, key.slotOrCode) : ReadExtendedSlot(block, key.modifiers, key.slotOrCode);
    if (held) SetKeyTextOf(items, count, key.command, nullptr);
  }
  int walkCount = 0;
  const KeyWalkEntry* walk = MenuKeyWalk(&walkCount);
  for (int i = 0; i < walkCount; ++i) {
    KeyListState state = walk[i].state;
    state.extended = notCua;
    state.englishLayout = g_fNonJapaneseKeyboard ? 1 : 0;
    const uint16_t command = ReadKeyLocation(block, KeyEntryLocation(&state, walk[i].key.kind, walk[i].key.index));
    if (!command || (command >= 1024 && command <= 3071)) continue;
    const char* name = KeyName(&state, walk[i].key.kind, walk[i].key.index);
    if (!name[0]) continue;
    char copy[128];
    snprintf(copy, sizeof copy, "%s", name);
    SetKeyTextOf(items, count, command, copy);
  }
  HeapFree(GetProcessHeap(), 0, items);
}

int CommandKeyText(EditorInstance* instance, int command, char* out, int bytes) {
  out[0] = 0;
  HMENU root = CreateMenu();
  HMENU sub = CreatePopupMenu();
  if (!root || !sub) {
    if (root) DestroyMenu(root);
    if (sub) DestroyMenu(sub);
    return 0;
  }
  AppendMenuW(sub, MF_STRING, (UINT_PTR)command, L"X");
  AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"X");
  AddKeyNamesToMenu(instance, root);
  char text[300];
  MenuItemTextAt(sub, 0, text, sizeof text);
  DestroyMenu(root);
  const char* tab = strchr(text, '\t');
  if (!tab || !tab[1]) return 0;
  snprintf(out, bytes < 128 ? bytes : 128, "%s", tab + 1);
  return 1;
}

namespace {

void AppendGroupItems(EditorInstance* instance, HMENU menu, const CommandNameEntry* entries, int depth) {
  const TarnwickSharedMem* block = instance->shared.link.helper;
  const bool network = IsNetworkAddinAvailable(instance) != 0;
  for (const CommandNameEntry* e = entries; e->stringId; ++e) {
    if (e->command == COMMAND_MENU_SEPARATOR) {
      if (GetMenuItemCount(menu) > 0 && !IsSeparatorAt(menu, GetMenuItemCount(menu) - 1))
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    if (e->command == COMMAND_MENU_SUBMENU) {
      const int list = (int)e->stringId - 1;
      if (list < 0 || list >= 12 || depth > 4) continue;
      HMENU nested = CreatePopupMenu();
      if (!nested) continue;
      AppendGroupItems(instance, nested, CommandMenuTable[list].entries, depth + 1);
      char title[200];
      snprintf(title, sizeof title, "%s", LoadResTextShort(CommandMenuTable[list].title));
      AppendMenuText(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), title);
      continue;
    }
    if (!IsMenuCommandAvailable(instance, e->command)) continue;
    const bool greyed = !network && (e->command == CMD_NETWORK_SETTINGS || (e->command >= CMD_NETWORK_FIRST && e->command <= CMD_NETWORK_LAST && e->command != CMD_OPEN_BY_SHELL));
    AppendMenuText(menu, MF_STRING | (greyed ? MF_GRAYED : 0), e->command, CommandNameText(block, e->command, 0));
  }
  RemoveTrailingSeparator(menu);
}

}  // namespace

HMENU BuildCommandGroupsMenu(EditorInstance* instance) {
  HMENU root = CreatePopupMenu();
  if (!root) return nullptr;
  for (int group = 0; group < COMMAND_GROUPS; ++group) {
    HMENU sub = CreatePopupMenu();
    if (!sub) continue;
    AppendGroupItems(instance, sub, CommandMenuTable[2 + group].entries, 0);
    char title[200];
    snprintf(title, sizeof title, "%s", LoadResTextShort(IDS_GROUP_MENU_FIRST + group));
    AppendMenuText(root, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), title);
  }
  AddKeyNamesToMenu(instance, root);
  return root;
}

void ShowCommandGroupsMenu(EditorInstance* instance) {
  HMENU menu = BuildCommandGroupsMenu(instance);
  if (!menu) return;
  POINT at = {instance->menus.commandsMenuX, 0};
  ClientToScreen(instance->hwndFrame, &at);
  instance->menus.menuOpen = 1;
  TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, instance->hwndFrame, nullptr);
  instance->menus.menuOpen = 0;
  DestroyMenu(menu);
}

void BeginMenuKeyHook(EditorInstance* instance) {
  MenuPart* menus = &instance->menus;
  if (HooksOff(instance)) return;
  if (menus->keyHookCount++ > 0) return;
  g_hookInstance = instance;
  menus->keyHookTick = GetTickCount();
  menus->keyHook = SetWindowsHookExW(WH_GETMESSAGE, MenuKeyHook, nullptr, GetCurrentThreadId());
}

void EndMenuKeyHook(EditorInstance* instance) {
  MenuPart* menus = &instance->menus;
  if (HooksOff(instance) || menus->keyHookCount <= 0) return;
  if (--menus->keyHookCount > 0) return;
  if (menus->keyHook) UnhookWindowsHookEx(menus->keyHook);
  menus->keyHook = nullptr;
  if (g_hookInstance == instance) g_hookInstance = nullptr;
}

int FilterMenuMessage(EditorInstance* instance, MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam >= VK_F1 && msg->wParam <= VK_F12 && !(msg->lParam & 0x40000000)) {
    const int command = KeyToCommand(instance, (UINT)msg->wParam, (uint32_t)msg->lParam | KEYFLAG_LIVE);
    if (IsUserMenuCommandNumber(command)) {
      RunCommandIn(instance->hwndFrame, command, COMMAND_QUEUED);
      msg->wParam = VK_ESCAPE;
      return 1;
    }
    return 0;
  }
  if (msg->message == WM_CHAR && msg->wParam >= 1 && msg->wParam <= 26) {
    msg->wParam += 64;
    return 1;
  }
  if (msg->message == WM_RBUTTONDOWN && GetTickCount() - instance->menus.keyHookTick < GetDoubleClickTime()) {
    HWND top = GetAncestor(msg->hwnd, GA_ROOT);
    PostMessageW(top ? top : instance->hwndFrame, WM_CANCELMODE, 0, 0);
    if (instance->hwndClient) PostMessageW(instance->hwndClient, WM_RBUTTONDBLCLK, msg->wParam, msg->lParam);
    msg->message = WM_NULL;
    return 1;
  }
  return 0;
}

// What the tests of the menu and key code share: an instance linked to blocks of its own,
// with a hidden frame window of the test thread that notes the commands it receives, and
// readers of menus.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/tests/LocalInstance.h"
#include "config/KeyTable.h"
#include "platform/WideApi.h"

// The WM_COMMAND ids the test frame received, in order.
inline std::vector<int>& ReceivedCommands() {
  static std::vector<int> commands;
  return commands;
}

inline LRESULT CALLBACK TestFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    ReceivedCommands().push_back(LOWORD(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND CreateTestFrame() {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TestFrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwMenuTestFrame";
    atom = RegisterClassW(&wc);
  }
  return CreateWindowExW(0, L"TwMenuTestFrame", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Dispatches what is queued for the test thread (posted commands reach the frame).
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

struct MenuTestInstance : LocalInstance {
  HWND frame = CreateTestFrame();
  MenuTestInstance() {
    instance->hwndFrame = instance->hwndTop = frame;
    instance->shared.link.frame = instance->shared.link.top = frame;
    ReceivedCommands().clear();
  }
  ~MenuTestInstance() {
    if (frame) DestroyWindow(frame);
    PumpMessages();
  }
  EnvFields& env() { return instance->config.live.fields.env; }
  // Menu(index+1) or the right-click menu (index 8) from {accelerator, command} pairs.
  void SetMenuRecord(int index, const std::vector<std::pair<int, int>>& items) {
    uint8_t* record = helper()->keyTable + MenuRecordOffset(index);
    memset(record, 0, MENU_RECORD_BYTES);
    for (size_t i = 0; i < items.size() && i < MENU_RECORD_ITEMS; ++i) {
      const uint16_t accel = (uint16_t)items[i].first, command = (uint16_t)items[i].second;
      memcpy(record + 2 * i, &accel, 2);
      memcpy(record + 2 * MENU_RECORD_ITEMS + 2 * i, &command, 2);
    }
  }
};

struct MenuItemText {
  int id;  // 0 for a popup or a separator
  std::string text;
  bool operator==(const MenuItemText& o) const { return id == o.id && text == o.text; }
};

inline std::string MenuText(HMENU menu, int pos) {
  char text[600] = "";
  GetMenuStringText(menu, (UINT)pos, text, sizeof text, MF_BYPOSITION);
  return text;
}

inline std::vector<MenuItemText> MenuItems(HMENU menu) {
  std::vector<MenuItemText> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    items.push_back({id == (UINT)-1 ? 0 : (int)id, MenuText(menu, i)});
  }
  return items;
}

// The text of the item with that command anywhere in the menu tree, or "(missing)".
inline std::string TextOfCommand(HMENU menu, int command) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      std::string found = TextOfCommand(sub, command);
      if (found != "(missing)") return found;
    } else if ((int)GetMenuItemID(menu, i) == command) {
      return MenuText(menu, i);
    }
  }
  return "(missing)";
}

// The texts of the top-level items of a menu.
inline std::vector<std::string> TopTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) texts.push_back(MenuText(menu, i));
  return texts;
}

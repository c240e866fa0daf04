// AppMenuProbe.dll: a test library loaded into a running editor. WatchFrameCommands makes
// the frame note every WM_COMMAND it receives; DumpMenuBar opens each popup of the bar
// the way the system does before showing it (WM_INITMENUPOPUP on the frame's thread) and
// writes every item into the block the test created.
#include <windows.h>

#include <stdio.h>

#include "app/tests/MenuProbe.h"
#include "app/tests/OwnFrame.h"

namespace {

WNDPROC g_previous;
MenuProbeBlock* g_block;

MenuProbeBlock* Block() {
  if (!g_block) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kMenuProbeBlockName);
    if (mapping) g_block = static_cast<MenuProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(MenuProbeBlock)));
  }
  return g_block;
}

LRESULT CALLBACK WatchingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam == 0 && Block()) {
    LONG n = InterlockedIncrement(&g_block->commandCount) - 1;
    if (n < 256) g_block->commands[n] = LOWORD(wParam);
  }
  return CallWindowProcW(g_previous, window, message, wParam, lParam);
}



void Line(int level, UINT id, const WCHAR* text) {
  WCHAR line[600];
  int n = swprintf(line, 600, L"%d\t%u\t%ls\n", level, id, text);
  if (n <= 0 || g_block->dumpUnits + n >= (LONG)(sizeof g_block->dump / sizeof(WCHAR))) return;
  memcpy(g_block->dump + g_block->dumpUnits, line, n * sizeof(WCHAR));
  g_block->dumpUnits += n;
}

void DumpItems(HWND frame, HMENU menu, int level, int index) {
  SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, 0));
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    WCHAR text[500] = L"";
    GetMenuStringW(menu, (UINT)i, text, 500, MF_BYPOSITION);
    HMENU sub = GetSubMenu(menu, i);
    Line(level, sub ? 0 : GetMenuItemID(menu, i), text);
    if (sub && level < 2) DumpItems(frame, sub, level + 1, i);
  }
}

// The popup of menu (to two levels down) holding id, and the item's position in it.
HMENU FindItem(HMENU menu, UINT id, int level, int* position) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub && level > 0 && GetMenuItemID(menu, i) == id) {
      *position = i;
      return menu;
    }
    if (sub && level < 2)
      if (HMENU found = FindItem(sub, id, level + 1, position)) return found;
  }
  return nullptr;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI WatchFrameCommands(void*) {
  HWND frame = FindOwnFrame();
  if (!frame || !Block()) return 0;
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingFrameProc)));
  return g_previous ? 1 : 0;
}

// The number of top-level popups dumped, or 0.
extern "C" __declspec(dllexport) DWORD WINAPI DumpMenuBar(void*) {
  HWND frame = FindOwnFrame();
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar || !Block()) return 0;
  g_block->dumpUnits = 0;
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    WCHAR text[500] = L"";
    GetMenuStringW(bar, (UINT)i, text, 500, MF_BYPOSITION);
    Line(0, 0, text);
    if (HMENU sub = GetSubMenu(bar, i)) DumpItems(frame, sub, 1, i);
  }
  return (DWORD)count;
}

// The popup of the bar holding item block->queryId and the item's place in it, and its
// screen rectangle; 1 when the popup is open (a closed one has no place on the screen).
extern "C" __declspec(dllexport) DWORD WINAPI FindItemRect(void*) {
  HWND frame = FindOwnFrame();
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar || !Block()) return 0;
  int position = -1;
  HMENU menu = FindItem(bar, g_block->queryId, 0, &position);
  g_block->itemMenu = reinterpret_cast<UINT_PTR>(menu);
  g_block->itemPosition = static_cast<UINT>(position);
  return menu && GetMenuItemRect(frame, menu, static_cast<UINT>(position), &g_block->itemRect) ? 1 : 0;
}

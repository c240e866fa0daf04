#include "shell/DockBars.h"

#include <string.h>

namespace {

// The docked bars that lie before `window` and count for the side: only the first bar of
// each row, and only when that first bar is on the side asked for.
int DockedOnSide(const DockBarList* list, HWND window, int side) {
  int limit = FindDockedBar(list, window);
  if (limit < 0) limit = 0;  // an unlisted window (or null) counts no docked bar
  if (limit > list->count) limit = list->count;
  int total = 0;
  for (int i = 0; i < limit; ++i) {
    const DockBarEntry& e = list->entries[i];
    bool firstOfRow = i == 0 || list->entries[i - 1].row != e.row;
    if (firstOfRow && e.side == side) total += e.size;
  }
  return total;
}

}  // namespace

int FindDockedBar(const DockBarList* list, HWND window) {
  if (window == DOCK_ALL_BARS) return list->count;
  if (!window) return -1;
  for (int i = 0; i < list->count; ++i)
    if (list->entries[i].window == window) return i;
  return -1;
}

int RemoveDockedBar(DockBarList* list, HWND window) {
  if (!window || window == DOCK_ALL_BARS) return 0;
  int at = FindDockedBar(list, window);
  if (at < 0) return 0;
  memmove(&list->entries[at], &list->entries[at + 1], sizeof(DockBarEntry) * (list->count - at - 1));
  --list->count;
  memset(&list->entries[list->count], 0, sizeof(DockBarEntry));
  return 1;
}

int AddDockedBar(DockBarList* list, const DockBarEntry* entry) {
  if (!entry->window || entry->window == DOCK_ALL_BARS) return 0;
  RemoveDockedBar(list, entry->window);
  if (list->count >= DOCK_BAR_MAX) return 0;
  int at = list->count;
  for (int i = 0; i < list->count; ++i) {
    if (list->entries[i].row > entry->row) {
      at = i;
      break;
    }
  }
  memmove(&list->entries[at + 1], &list->entries[at], sizeof(DockBarEntry) * (list->count - at));
  list->entries[at] = *entry;
  ++list->count;
  return 1;
}

int SetDockedBarSize(DockBarList* list, HWND window, int size) {
  int at = window == DOCK_ALL_BARS ? -1 : FindDockedBar(list, window);
  if (at < 0) return 0;
  list->entries[at].size = size;
  return 1;
}

int SetDockedBarSide(DockBarList* list, HWND window, int side) {
  int at = window == DOCK_ALL_BARS ? -1 : FindDockedBar(list, window);
  if (at < 0) return 0;
  list->entries[at].side = side;
  return 1;
}

int GetDockedBarSide(const DockBarList* list, HWND window) {
  int at = window == DOCK_ALL_BARS ? -1 : FindDockedBar(list, window);
  return at < 0 ? -1 : list->entries[at].side;
}

int GetDockLeftExtent(const DockBarList* list, HWND window) {
  return list->fixed.webViewWidth + DockedOnSide(list, window, DOCK_LEFT);
}

int GetDockRightExtent(const DockBarList* list, HWND window) { return DockedOnSide(list, window, DOCK_RIGHT); }

int GetDockTopExtent(const DockBarList* list, HWND window) {
  const DockFixedBars& f = list->fixed;
  int top = f.toolbarHeight + f.webViewHeight;
  if (!f.tabBarAtBottom) top += f.tabBarHeight;
  return top + DockedOnSide(list, window, DOCK_TOP);
}

int GetDockBottomExtent(const DockBarList* list, HWND window) {
  const DockFixedBars& f = list->fixed;
  int bottom;
  if (f.statusBarDocking)
    bottom = f.funcKeyBarHeight > f.statusBarDockedHeight ? f.funcKeyBarHeight : f.statusBarDockedHeight;
  else
    bottom = f.statusBarHeight + f.funcKeyBarHeight;
  if (f.tabBarAtBottom) bottom += f.tabBarHeight;
  return bottom + DockedOnSide(list, window, DOCK_BOTTOM);
}

void DockedBarRectIn(const DockBarList* list, HWND window, const RECT* client, RECT* out) {
  int bottomExtent = GetDockBottomExtent(list, window);
  out->left = client->left + GetDockLeftExtent(list, window);
  out->right = client->right - GetDockRightExtent(list, window);
  out->top = client->top + GetDockTopExtent(list, window);
  out->bottom = client->bottom - bottomExtent;
  int at = window == DOCK_ALL_BARS ? -1 : FindDockedBar(list, window);
  if (at < 0) return;
  const DockBarEntry& e = list->entries[at];
  switch (e.side) {
    case DOCK_LEFT: out->right = out->left + e.size; break;
    case DOCK_RIGHT: out->left = out->right - e.size; break;
    case DOCK_TOP: out->bottom = out->top + e.size; break;
    case DOCK_BOTTOM: out->top = (client->bottom - bottomExtent) - e.size; break;
    default: break;
  }
}

void GetDockedBarRect(const DockBarList* list, HWND window, RECT* out) {
  RECT client = {};
  if (list->frame) GetClientRect(list->frame, &client);
  client.bottom -= list->slackBelow;
  DockedBarRectIn(list, window, &client, out);
}

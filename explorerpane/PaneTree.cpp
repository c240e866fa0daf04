// The views' trees spoken by display index: the system's own tree control keeps its
// items in slots, the views think in rows.
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "lists/TreeInfo.h"

namespace {

TreeInfoCtrl* State(HWND tree) { return tree ? TreeInfoFromHwnd(tree) : nullptr; }

TREEINFO_ITEM* ItemAt(TreeInfoCtrl* s, int index) { return s ? TreeItem(s, TreeInfoSlotAt(s, index)) : nullptr; }

int IndexOf(TreeInfoCtrl* s, int64_t slot) { return slot >= 0 ? TreeInfoIndexOf(s, slot) : -1; }

}  // namespace

int TreeCount(HWND tree) {
  TreeInfoCtrl* s = State(tree);
  return s ? s->count : 0;
}

int TreeSelection(HWND tree) {
  TreeInfoCtrl* s = State(tree);
  return s && s->selection >= 0 && s->selection < s->count ? s->selection : -1;
}

void TreeSelect(HWND tree, int index, bool quiet) {
  if (tree) SendMessageA(tree, WMX_TREE_SELECT, static_cast<WPARAM>(index), quiet ? 1 : 0);
}

void* TreeData(HWND tree, int index) {
  TREEINFO_ITEM* it = ItemAt(State(tree), index);
  return it ? it->userData : nullptr;
}

int TreeLevel(HWND tree, int index) {
  TREEINFO_ITEM* it = ItemAt(State(tree), index);
  return it ? it->effectiveLevel : -1;
}

bool TreeExpanded(HWND tree, int index) {
  TREEINFO_ITEM* it = ItemAt(State(tree), index);
  return it && it->expanded;
}

bool TreeChildrenPending(HWND tree, int index) {
  TREEINFO_ITEM* it = ItemAt(State(tree), index);
  return it && it->forcedChildren;
}

void TreeSetChildrenPending(HWND tree, int index, bool pending) {
  if (TREEINFO_ITEM* it = ItemAt(State(tree), index)) it->forcedChildren = pending ? 1 : 0;
}

int TreeParent(HWND tree, int index) {
  TreeInfoCtrl* s = State(tree);
  return s && index >= 0 ? IndexOf(s, TreeInfoParentItem(s, TreeInfoSlotAt(s, index), 1)) : -1;
}

int TreeFirstChild(HWND tree, int index) {
  TreeInfoCtrl* s = State(tree);
  if (!s || s->count == 0) return -1;
  if (index < 0) return 0;
  return IndexOf(s, TreeInfoFirstChild(s, TreeInfoSlotAt(s, index), 1));
}

int TreeNextSibling(HWND tree, int index) {
  TreeInfoCtrl* s = State(tree);
  return s && index >= 0 ? IndexOf(s, TreeInfoNextSibling(s, TreeInfoSlotAt(s, index), 1, 0)) : -1;
}

int TreeInsert(HWND tree, int index, const PaneTreeItem* item) {
  TreeInfoWindow* record = tree ? TreeInfoWindowFromHwnd(tree) : nullptr;
  if (!record || !record->state) return 0;
  if (!TreeInfoReserve(tree, &record->stateHandle, &record->state)) return 0;
  TREEINFO_ITEM t = {};
  t.kind = TREE_HEADING;
  t.level = static_cast<uint16_t>(item->level);
  t.regionEnd = item->icon;
  t.column = item->openIcon;
  t.text = item->text ? item->text : "";
  t.length = static_cast<int32_t>(strlen(t.text));
  t.userData = item->data;
  t.groupName = -1;
  t.forcedChildren = item->children ? 1 : 0;
  t.expanded = item->expanded ? 1 : 0;
  t.iconSelector = item->iconSelector;
  t.separator = item->separator ? 1 : 0;
  return TreeInfoInsertItem(record->state, index, &t) >= 0 ? 1 : 0;
}

void TreeClear(HWND tree) {
  if (tree) SendMessageA(tree, LB_RESETCONTENT, 0, 0);
}

void TreeExpand(HWND tree, int index, bool expand) {
  TreeInfoCtrl* s = State(tree);
  if (!s) return;
  const int64_t slot = TreeInfoSlotAt(s, index);
  if (expand) TreeInfoExpand(s, tree, slot, 0);
  else TreeInfoCollapse(s, tree, slot, 0);
}

int TreeContextRow(HWND tree) {
  TreeInfoCtrl* s = State(tree);
  return s && s->contextItem >= 0 && s->contextItem < s->count ? s->contextItem : -1;
}

void TreeRelayout(HWND tree) {
  TreeInfoCtrl* s = State(tree);
  if (!s) return;
  TreeInfoRelayoutAll(s);
  TreeInfoUpdateScrollBars(s, tree);
  InvalidateRect(tree, nullptr, FALSE);
}

void TreeEnsureVisible(HWND tree) {
  if (TreeInfoCtrl* s = State(tree)) TreeInfoEnsureVisible(s, tree, 0, 0);
}

void TreeSetRedraw(HWND tree, bool on) {
  if (!tree) return;
  SendMessageA(tree, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(tree, nullptr, FALSE);
}

// The grouping view: the headings of the primary tree gathered under one header per
// group name (headers in natural order of their names), built into the primary's
// linked state and shown in a second list-box window that covers the primary window.
// Every heading has a copy under its group and the two point at each other, so
// expansion and selection pass between them; a header's expanded state lives in its
// group-name record and so outlives rebuilds. The build yields to waiting input after
// every heading and goes on from its stack at the next call.
#include "lists/TreeInfo.h"

#include <string.h>
#include "lists/Clist.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"

namespace {

constexpr int kGroupingId = 255;

TreeInfoWindow* PrimaryRecord(TreeInfoCtrl* primary) { return primary->windowRecord; }

bool InputWaits() {
  return (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_SENDMESSAGE | QS_RAWINPUT))) != 0;
}

UINT CodePage(TreeInfoCtrl* s) { return s->list ? ClistCodePage(s->list) : 932; }

}  // namespace

void TreeInfoCreateGrouping(TreeInfoCtrl* s, HWND window) {
  if (s->isLinked) return;
  if (s->otherWindow) {
    HWND old = s->otherWindow;
    s->otherWindow = nullptr;
    DestroyWindow(old);
  }
  if (!s->list || !(s->list->flags & CL_TREE_GROUPING) || !s->linked) return;
  TreeInfoWindow* r = static_cast<TreeInfoWindow*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TreeInfoWindow)));
  if (!r) return;
  r->kind = 1;
  r->primary = s->windowRecord;
  r->list = s->list;
  RECT pr;
  GetClientRect(window, &pr);
  HWND g = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, pr.right, pr.bottom, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGroupingId)), GetModuleHandleW(nullptr), nullptr);
  if (!g) {
    TW_FREE(r);
    return;
  }
  r->window = g;
  SetWindowLongPtrA(g, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeInfoSubclassProc));
  CREATESTRUCTW cs = {};
  cs.lpCreateParams = r;
  cs.hwndParent = window;
  SendMessageW(g, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
  s->otherWindow = g;
  s->linked->window = g;
  s->linked->otherWindow = window;
  if (s->font) SendMessageW(g, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
  SendMessageW(g, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pr.right, pr.bottom));
}

int TreeInfoSortedPosition(TreeInfoCtrl* s, int64_t parent, const char* name) {
  if (parent >= 0 && !TreeInfoHasChildren(s, parent)) return TreeInfoIndexOf(s, parent) + 1;
  const int wanted = parent >= 0 ? s->items[parent].level + 1 : 0;
  char text[4100];
  for (int64_t k = parent >= 0 ? s->items[parent].next : s->head; k >= 0; k = s->items[k].next) {
    const TREEINFO_ITEM& it = s->items[k];
    if (it.level < wanted) return TreeInfoIndexOf(s, k);
    if (it.level != wanted) continue;
    TreeInfoGetItemText(s, k, text, sizeof text);
    if (CompareNatural(text, name, CodePage(s)) > 0) return TreeInfoIndexOf(s, k);
  }
  return s->count;
}

int64_t TreeInfoPlaceInGroup(TreeInfoCtrl* primary, TREEINFO_GROUPSTEP* entry, int64_t slot) {
  TreeInfoWindow* r = PrimaryRecord(primary);
  if (!r || !primary->linked) return -1;
  const TREEINFO_ITEM& src = primary->items[slot];
  const int64_t offset = src.groupName >= 0 ? src.groupName : 0;
  if (!r->pool && !TreeGroupNamesCreate(&r->poolHandle, &r->pool)) return -1;
  TreeGroupRecord* g = TreeGroupAt(r->pool, offset);
  const bool named = g->name[0] != 0;
  const bool topLevel = src.effectiveLevel == 0;
  const int64_t b = entry->parent;
  int64_t parent;
  if (g->headerSlot < 0 && (named || topLevel)) {
    TREEINFO_ITEM header = {};
    header.kind = TREE_GROUP;
    header.groupName = offset;
    header.expanded = g->expanded;
    header.regionEnd = -1;
    if (!TreeInfoReserve(nullptr, &primary->linkedHandle, &primary->linked)) return -1;
    g = TreeGroupAt(r->pool, offset);
    const int at = TreeInfoSortedPosition(primary->linked, -1, g->name);
    g->headerSlot = TreeInfoInsertItem(primary->linked, at, &header);
    parent = g->headerSlot;
  } else if (g->headerSlot >= 0) {
    parent = named || b == g->headerSlot ? g->headerSlot : (topLevel ? g->headerSlot : b);
  } else {
    parent = b;
  }
  TreeInfoCtrl* l = primary->linked;
  TREEINFO_ITEM copy = src;
  copy.level = static_cast<uint16_t>(parent >= 0 ? l->items[parent].level + 1 : 0);
  copy.effectiveLevel = copy.level;
  copy.definition = nullptr;
  int at;
  if (primary->sortGroups) {
    char text[4100];
    TreeInfoGetItemText(primary, slot, text, sizeof text);
    at = TreeInfoSortedPosition(l, parent, text);
  } else if (parent < 0) {
    at = l->count;
  } else {
    at = l->count;
    for (int64_t k = l->items[parent].next; k >= 0; k = l->items[k].next)
      if (l->items[k].level <= l->items[parent].level) {
        at = TreeInfoIndexOf(l, k);
        break;
      }
  }
  if (!TreeInfoReserve(nullptr, &primary->linkedHandle, &primary->linked)) return -1;
  l = primary->linked;
  const int64_t placed = TreeInfoInsertItem(l, at, &copy);
  if (placed < 0) return -1;
  l->items[placed].counterpart = slot;
  primary->items[slot].counterpart = placed;
  return placed;
}

int TreeInfoBuildGroups(TreeInfoCtrl* primary, int interruptible, int32_t* depth, TREEINFO_GROUPSTEP* stack) {
  HWND grouping = primary->otherWindow;
  if (!grouping || primary->isLinked || !primary->linked) return 1;
  TreeInfoWindow* r = PrimaryRecord(primary);
  if (*depth < 0) {
    SendMessageW(grouping, LB_RESETCONTENT, 0, 0);
    ShowWindow(grouping, SW_SHOWNA);
    InvalidateRect(grouping, nullptr, FALSE);
    UpdateWindow(grouping);
    if (r->pool) TreeGroupNamesResetSlots(r->pool);
    else if (!TreeGroupNamesCreate(&r->poolHandle, &r->pool)) return 1;
    if (primary->head < 0) return 1;
    *depth = 0;
    stack[0].parent = -1;
    stack[0].next = primary->head;
  }
  while (*depth >= 0) {
    TREEINFO_GROUPSTEP& e = stack[*depth];
    const int64_t s = e.next;
    if (s < 0) {
      if (*depth == 0) break;
      --*depth;
      TREEINFO_GROUPSTEP& below = stack[*depth];
      // The children are placed: the parent's own advance follows.
      const int64_t done = below.next;
      int64_t next = -1;
      for (next = primary->items[done].next; next >= 0; next = primary->items[next].next)
        if (primary->items[next].effectiveLevel <= primary->items[done].effectiveLevel) break;
      if (*depth > 0 && next >= 0 &&
          primary->items[next].effectiveLevel <= primary->items[stack[*depth - 1].next].effectiveLevel)
        next = -1;
      below.next = next;
      continue;
    }
    const TREEINFO_ITEM& it = primary->items[s];
    if (it.kind == TREE_HEADING) {
      const int64_t g = TreeInfoPlaceInGroup(primary, &e, s);
      if (TreeInfoHasChildren(primary, s) && *depth < TREE_GROUP_DEPTH - 1 && g >= 0) {
        ++*depth;
        stack[*depth].parent = g;
        stack[*depth].next = primary->items[s].next;
        continue;
      }
    }
    // The next item not deeper than this one. The subtree end says so where the layout
    // set it; where a walk left it open (a deeper item followed by a shallower one),
    // taking it as the end would drop the items after it from the grouped tree.
    int64_t next = primary->items[s].subtreeEnd;
    if (next < 0)
      for (next = primary->items[s].next; next >= 0; next = primary->items[next].next)
        if (primary->items[next].effectiveLevel <= it.effectiveLevel) break;
    if (*depth > 0 && next >= 0) {
      const int64_t owner = stack[*depth - 1].next;
      if (primary->items[next].effectiveLevel <= primary->items[owner].effectiveLevel) next = -1;
    }
    e.next = next;
    if (interruptible && InputWaits()) return 0;
  }
  *depth = -1;
  TreeInfoRelayoutAll(primary->linked);
  TreeInfoUpdateScrollBars(primary->linked, grouping);
  InvalidateRect(grouping, nullptr, FALSE);
  return 1;
}

// The flat item list of a tree turned into a tree on screen: effective levels, parents
// and subtree ends from the levels and the outline definitions, visibility, pixel
// positions (the map display makes an expanded heading one pixel taller for every row
// of its body), expansion, scrolling and the scroll bars. Positions are computed lazily
// and only as far as asked; expansion lays out again only from the enclosing top-level
// item, as far as the walk says items after it may have changed.
#include "lists/TreeInfo.h"

#include <string.h>
#include "config/SettingsRecord.h"
#include "lists/Clist.h"
#include "highlight/OutlineHeading.h"
#include "lists/OutlineTree.h"

namespace {

TREEINFO_ITEM& At(TreeInfoCtrl* s, int64_t slot) { return s->items[slot]; }

uint32_t Flags(const TREEINFO_ITEM& it) { return it.definition ? OutlineDefinitionOptions(it.definition) : 0; }

bool HasLink(const TREEINFO_ITEM& it) {
  if (!it.definition) return false;
  uint32_t pair;
  memcpy(&pair, it.definition + TREE_PAIR, 4);
  return pair != 0;
}

void EndSubtree(TreeInfoCtrl* s, int64_t slot) {
  if (slot >= 0) At(s, slot).subtreeEnd = -1;
}

bool Selectable(const TREEINFO_ITEM& it) { return it.kind == TREE_HEADING || it.kind == TREE_GROUP; }

// The index of the last item that is not a filler (-1 when none).
int LastNonFillerIndex(TreeInfoCtrl* s) {
  for (int64_t k = s->tail; k >= 0; k = At(s, k).prev)
    if (At(s, k).kind != TREE_FILLER) return TreeInfoIndexOf(s, k);
  return -1;
}

void ApplyHeadRule(TreeInfoCtrl* s) {
  if (s->head < 0 || !s->list || !s->ruleNesting) return;
  if (Flags(At(s, s->head)) & (TREEDEF_NEST_LEVEL | TREEDEF_ORDER | TREEDEF_BLOCK)) At(s, s->head).effectiveLevel = 0;
}

uint32_t LastRow(TreeInfoCtrl* s) { return s->list ? ClistLastRow(s->list) : 0; }

int32_t ItemHeight(TreeInfoCtrl* s, int64_t slot) {
  const TREEINFO_ITEM& it = At(s, slot);
  if (!it.visible) return 0;
  const bool map = TreeInfoMapDisplay(s) != 0;
  const int64_t next = it.next;
  const int64_t nextRow = next >= 0 ? static_cast<int64_t>(At(s, next).row) : static_cast<int64_t>(LastRow(s));
  switch (it.kind) {
    case TREE_HEADING: {
      int32_t h = s->rowHeight;
      if (map && it.expanded) {
        int64_t body = nextRow - (static_cast<int64_t>(static_cast<uint32_t>(it.regionEnd)) + 1);
        if (body > 0) h += static_cast<int32_t>(body);
      }
      return h;
    }
    case TREE_GROUP:
      return s->rowHeight;
    case TREE_FILLER: {
      if (!map) return 0;
      int64_t h = nextRow - static_cast<int64_t>(it.row);
      return h > 0 ? static_cast<int32_t>(h) : 0;
    }
    default:
      return 0;
  }
}

void Invalidate(HWND window) {
  if (window) InvalidateRect(window, nullptr, FALSE);
}

// Keeps the builder's item of a bound primary tree in step, so a rebuild of the tree
// from the list keeps what the user expanded.
void NoteExpansion(TreeInfoCtrl* s, int64_t slot) {
  if (!s->list || s->isLinked) return;
  SetOutlineItemExpanded(s->list, TreeInfoIndexOf(s, slot), At(s, slot).expanded);
}

uint8_t* Pool(TreeInfoCtrl* s) {
  TreeInfoWindow* r = s->windowRecord;
  if (!r) return nullptr;
  return r->primary ? r->primary->pool : r->pool;
}

}  // namespace

int TreeInfoMapDisplay(const TreeInfoCtrl* s) {
  return s->list && (s->list->flags & CL_TREE_MAP) && !(s->list->flags & CL_TREE_GROUPING);
}

int64_t TreeInfoLayoutSubtree(TreeInfoCtrl* s, int64_t x, int show, TreeWalkFlags* w) {
  TREEINFO_ITEM& X = At(s, x);
  if (X.kind == TREE_FILLER) {
    const int64_t n = X.next;
    if (X.effectiveLevel != 0 || n < 0) return n;
    if (Flags(At(s, n)) & (TREEDEF_NEST_LEVEL | TREEDEF_ORDER | TREEDEF_BLOCK)) At(s, n).effectiveLevel = 0;
    w->reshaped = 1;
    return n;
  }
  const int childShow = X.expanded && show;
  int64_t lastChild = -1;
  int64_t y = X.next;
  for (;;) {
    if (y < 0) {
      X.subtreeEnd = -1;
      EndSubtree(s, lastChild);
      return -1;
    }
    TREEINFO_ITEM& Y = At(s, y);
    Y.effectiveLevel = Y.level;
    const uint32_t f = Flags(Y);
    bool cut = false, decided = false;
    if (Y.definition && (f & TREEDEF_BLOCK)) {
      if (w->open) {
        w->open = 0;
        Y.parent = x;
        Y.visible = static_cast<uint8_t>(childShow);
        Y.effectiveLevel = static_cast<uint16_t>(X.effectiveLevel + 1);
        y = Y.next;
        continue;
      }
      if (HasLink(X)) {
        Y.effectiveLevel = X.effectiveLevel;
        X.subtreeEnd = y;
        w->open = 1;
        if (TreeInfoIndexOf(s, y) >= LastNonFillerIndex(s)) X.subtreeEnd = -1;
        EndSubtree(s, lastChild);
        return y;
      }
      if (X.effectiveLevel > 0) {
        X.subtreeEnd = -1;
        EndSubtree(s, lastChild);
        return y;
      }
    }
    if (Y.definition && (f & TREEDEF_CHILD)) {
      Y.effectiveLevel = static_cast<uint16_t>(X.effectiveLevel + 1);
      decided = true;
    }
    if (!decided && s->ruleNesting && Y.definition && (f & TREEDEF_ORDER)) {
      if (Y.order > X.order) {
        Y.effectiveLevel = static_cast<uint16_t>(X.effectiveLevel + 1);
        decided = true;
      } else {
        Y.effectiveLevel = X.effectiveLevel;
      }
    }
    if (!decided && s->ruleNesting && Y.definition && (f & TREEDEF_NEST_LEVEL)) {
      if (Y.level > X.level) {
        if (!(f & TREEDEF_ORDER) || Y.order >= X.order) {
          Y.effectiveLevel = static_cast<uint16_t>(X.effectiveLevel + 1);
          decided = true;
        } else {
          cut = true;
        }
      } else if (Y.level == X.level) {
        Y.effectiveLevel = X.effectiveLevel;
      } else {
        cut = true;
      }
    }
    if (cut) {
      Y.effectiveLevel = 0;
      X.subtreeEnd = -1;
      if (w->entered == 0) {
        if (X.effectiveLevel == 0) X.subtreeEnd = y;
        if (Y.level > 0) w->reshaped = 1;
        EndSubtree(s, lastChild);
        return y;
      }
      decided = true;   // Y now ends X's subtree
    }
    if (!decided && Y.definition && w->entered == 0 && Y.level > 0 && Y.effectiveLevel == 0) w->reshaped = 1;
    if (Y.effectiveLevel == X.effectiveLevel) {
      X.subtreeEnd = y;
      EndSubtree(s, lastChild);
      return y;
    }
    if (Y.effectiveLevel < X.effectiveLevel) {
      X.subtreeEnd = -1;
      EndSubtree(s, lastChild);
      return y;
    }
    if (lastChild >= 0 && At(s, lastChild).effectiveLevel > Y.effectiveLevel) EndSubtree(s, lastChild);
    Y.visible = static_cast<uint8_t>(childShow);
    Y.parent = x;
    if (Selectable(Y)) {
      ++w->entered;
      const int64_t z = TreeInfoLayoutSubtree(s, y, childShow, w);
      At(s, y).subtreeEnd = z;
      lastChild = y;
      y = z;
    } else {
      y = Y.next;
    }
  }
}

void TreeInfoRelayoutAll(TreeInfoCtrl* s) {
  if (s->list && s->ruleNesting) {
    if (s->count == 0) {
      TreeInfoInvalidatePositions(s, 0);
      return;
    }
    ApplyHeadRule(s);
  }
  for (int64_t x = s->head; x >= 0;) {
    TreeWalkFlags w = {};
    At(s, x).parent = -1;
    At(s, x).visible = 1;
    x = TreeInfoLayoutSubtree(s, x, 1, &w);
  }
  s->positionsValid = 0;
}

void TreeInfoRelayoutFrom(TreeInfoCtrl* s, int64_t slot) {
  if (!TreeItem(s, slot) || At(s, slot).kind == TREE_FREE) return;
  int32_t c = TreeInfoIndexOf(s, slot);
  int64_t k = slot;
  while (At(s, k).prev >= 0 && At(s, k).effectiveLevel == 0 && At(s, At(s, k).prev).kind == TREE_FILLER)
    k = At(s, k).prev;
  while (k >= 0 && At(s, k).effectiveLevel != 0) k = At(s, k).prev;
  if (k < 0) {
    k = s->head;
    ApplyHeadRule(s);
    if (k >= 0) At(s, k).parent = -1;
  }
  while (k >= 0 && TreeInfoIndexOf(s, k) <= c) {
    TreeWalkFlags w = {};
    const int64_t next = TreeInfoLayoutSubtree(s, k, At(s, k).visible, &w);
    if ((w.reshaped || w.open) && next >= 0 && TreeInfoIndexOf(s, next) > c) c = TreeInfoIndexOf(s, next);
    k = next;
  }
}

int TreeInfoHasChildren(TreeInfoCtrl* s, int64_t slot) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it) return 0;
  if (!it->noExpander && it->forcedChildren) return 1;
  for (int64_t k = it->next; k >= 0; k = At(s, k).next) {
    const TREEINFO_ITEM& n = At(s, k);
    if (Selectable(n)) return n.effectiveLevel > it->effectiveLevel ? 1 : 0;
    if (n.kind == TREE_FILLER && n.effectiveLevel >= it->effectiveLevel) continue;
    return 0;
  }
  return 0;
}

int TreeInfoHasLaterSibling(TreeInfoCtrl* s, int64_t parent, int64_t slot) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it) return 0;
  if (parent >= 0) {
    const int64_t end = At(s, parent).subtreeEnd;
    for (int64_t k = it->next; k >= 0 && k != end; k = At(s, k).next)
      if (At(s, k).parent == parent) return 1;
    return 0;
  }
  for (int64_t k = it->next; k >= 0; k = At(s, k).next)
    if (At(s, k).effectiveLevel <= it->effectiveLevel) return 1;
  return 0;
}

void TreeInfoInvalidatePositions(TreeInfoCtrl* s, int index) {
  if (index < 0) index = 0;
  if (s->positionsValid >= 0 && index < s->positionsValid) s->positionsValid = index;
}

void TreeInfoInvalidateIndex(TreeInfoCtrl* s, int index) {
  if (index < 0) index = 0;
  if (s->indexCacheValid >= 0 && index < s->indexCacheValid) s->indexCacheValid = index;
  s->renumber = 1;
}

void TreeInfoComputePositions(TreeInfoCtrl* s, int64_t slot) {
  if (!TreeItem(s, slot) || s->count == 0) return;
  const int32_t target = TreeInfoIndexOf(s, slot);
  if (s->positionsValid > 0 && target < s->positionsValid) return;
  int32_t index = s->positionsValid > 0 ? s->positionsValid : 0;
  int64_t k = index == 0 ? s->head : TreeInfoSlotAt(s, index);
  int32_t y = 0;
  if (index > 0) {
    const TREEINFO_ITEM& p = At(s, At(s, k).prev);
    y = p.y + p.height;
  }
  for (; k >= 0 && index <= target; k = At(s, k).next, ++index) {
    TREEINFO_ITEM& it = At(s, k);
    it.y = y;
    it.height = ItemHeight(s, k);
    y += it.height;
  }
  s->positionsValid = target + 1;
}

int TreeInfoTotalHeight(TreeInfoCtrl* s) {
  if (s->tail < 0) return 0;
  TreeInfoComputePositions(s, s->tail);
  return At(s, s->tail).y + At(s, s->tail).height;
}

int TreeInfoExpand(TreeInfoCtrl* s, HWND window, int64_t slot, int noPass) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it || it->kind == TREE_FREE || it->expanded) return 0;
  it->expanded = 1;
  TreeInfoInvalidatePositions(s, TreeInfoIndexOf(s, slot));
  TreeInfoRelayoutFrom(s, slot);
  TreeInfoUpdateScrollBars(s, window);
  Invalidate(window);
  NoteExpansion(s, slot);
  if (!noPass) {
    if (s->linked && it->counterpart >= 0) TreeInfoExpand(s->linked, s->otherWindow, it->counterpart, 1);
    if (it->kind == TREE_GROUP)
      if (TreeGroupRecord* g = TreeGroupAt(Pool(s), it->groupName)) g->expanded = 1;
  }
  return 1;
}

int TreeInfoCollapse(TreeInfoCtrl* s, HWND window, int64_t slot, int noPass) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it || it->kind == TREE_FREE || !it->expanded) return 0;
  it->expanded = 0;
  TreeInfoInvalidatePositions(s, TreeInfoIndexOf(s, slot));
  for (int64_t k = it->next; k >= 0 && At(s, k).effectiveLevel > it->effectiveLevel; k = At(s, k).next)
    At(s, k).visible = 0;
  TreeInfoUpdateScrollBars(s, window);
  Invalidate(window);
  NoteExpansion(s, slot);
  if (!noPass) {
    if (s->linked && it->counterpart >= 0) TreeInfoCollapse(s->linked, s->otherWindow, it->counterpart, 1);
    if (it->kind == TREE_GROUP)
      if (TreeGroupRecord* g = TreeGroupAt(Pool(s), it->groupName)) g->expanded = 0;
  }
  return 1;
}

int64_t TreeInfoFirstOnPage(TreeInfoCtrl* s, HWND window) {
  (void)window;
  for (int64_t k = s->head; k >= 0; k = At(s, k).next) {
    TREEINFO_ITEM& it = At(s, k);
    if (!it.visible || !(k == s->head || Selectable(it))) continue;
    TreeInfoComputePositions(s, k);
    const int top = it.y - s->scrollY;
    if (top >= 0 && top < s->clientHeight) return k;
    if (top >= s->clientHeight) return -1;
  }
  return -1;
}

int64_t TreeInfoLastOnPage(TreeInfoCtrl* s, HWND window) {
  (void)window;
  if (s->tail >= 0) TreeInfoComputePositions(s, s->tail);
  for (int64_t k = s->tail; k >= 0; k = At(s, k).prev) {
    TREEINFO_ITEM& it = At(s, k);
    if (!it.visible || !(k == s->tail || Selectable(it))) continue;
    const int bottom = it.y + it.height - s->scrollY;
    if (bottom > 0 && bottom <= s->clientHeight) return k;
    if (bottom <= 0) return -1;
  }
  return -1;
}

namespace {
// The index of the item that covers the top edge, moved from the old top index.
void FixTopIndex(TreeInfoCtrl* s) {
  if (s->count == 0) {
    s->topIndex = 0;
    return;
  }
  if (s->topIndex > s->count - 1) s->topIndex = s->count - 1;
  if (s->topIndex < 0) s->topIndex = 0;
  TreeInfoComputePositions(s, s->tail);
  int i = s->topIndex;
  while (i + 1 < s->count && At(s, TreeInfoSlotAt(s, i + 1)).y <= s->scrollY) ++i;
  while (i > 0 && At(s, TreeInfoSlotAt(s, i)).y > s->scrollY) --i;
  s->topIndex = i;
}
}  // namespace

void TreeInfoScrollTo(TreeInfoCtrl* s, HWND window, int y) {
  const int range = TreeInfoTotalHeight(s);
  int most = range - s->clientHeight;
  if (most < 0) most = 0;
  if (y > most) y = most;
  if (y < 0) y = 0;
  s->scrollY = y;
  FixTopIndex(s);
  TreeInfoUpdateScrollBars(s, window);
  Invalidate(window);
}

void TreeInfoEnsureVisible(TreeInfoCtrl* s, HWND window, int margin, UINT key) {
  if (s->selection < 0) return;
  if (s->count == 0) {
    s->scrollX = s->scrollY = s->firstPaintDone = s->widest = 0;
    return;
  }
  if (s->selection >= s->count) s->selection = s->count - 1;
  const int rh = s->rowHeight > 0 ? s->rowHeight : 1;
  const int rows = s->clientHeight / rh;
  if (margin >= rows) margin = rows / 2;
  const int64_t sel = TreeInfoSlotAt(s, s->selection);
  if (sel < 0) return;
  for (int64_t p = At(s, sel).parent; !At(s, sel).visible && p >= 0; p = At(s, p).parent) TreeInfoExpand(s, window, p, 0);
  if (!At(s, sel).visible) {
    // The parents of a tree that was never laid out: walk by levels.
    for (int64_t p = TreeInfoParentItem(s, sel, 1); !At(s, sel).visible && p >= 0; p = TreeInfoParentItem(s, p, 1))
      TreeInfoExpand(s, window, p, 0);
  }
  TreeInfoComputePositions(s, sel);
  const TREEINFO_ITEM& it = At(s, sel);
  int pos = s->scrollY;
  const int top = it.y, bottom = it.y + it.height;
  if (bottom > pos + s->clientHeight - margin * rh && key != VK_UP) pos = bottom - (s->clientHeight - margin * rh);
  if (top < pos + margin * rh && key != VK_DOWN) pos = top - margin * rh;
  int most = TreeInfoTotalHeight(s) - s->clientHeight;
  if (pos > most) pos = most;
  if (pos < 0) pos = 0;
  int i = s->selection;
  while (i > 0 && At(s, TreeInfoSlotAt(s, i)).y > pos) --i;
  s->topIndex = i;
  if (pos != s->scrollY) {
    s->scrollY = pos;
    FixTopIndex(s);
    TreeInfoUpdateScrollBars(s, window);
    Invalidate(window);
  }
}

void TreeInfoUpdateScrollBars(TreeInfoCtrl* s, HWND window) {
  if (!window) return;
  if (!s->isLinked && s->otherWindow) return;   // the grouping window's tree is shown
  const int total = TreeInfoTotalHeight(s);
  if (s->count == 0) s->scrollX = s->scrollY = s->topIndex = 0;
  SCROLLINFO v = {sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, total, static_cast<UINT>(s->clientHeight),
                  s->scrollY, 0};
  SetTreeScrollInfo(s, window, SB_VERT, &v, TRUE);
  SCROLLINFO h = {sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, s->scrollX, 0};
  if (s->widest == 0) {
    h.nMax = s->charWidth * 4000;
    h.nPage = static_cast<UINT>(h.nMax + 1);
  } else {
    h.nMax = s->widest;
    h.nPage = static_cast<UINT>(s->clientWidth);
  }
  SetTreeScrollInfo(s, window, SB_HORZ, &h, TRUE);
  if (static_cast<int>(h.nPage) >= h.nMax && s->scrollX > 0) {
    s->scrollX = 0;
    Invalidate(window);
  }
}

// The items of a tree control and the queries over them. Display indexes are turned
// into slots through a cache extended only as far as asked, and the items' own display
// indexes are renumbered in one pass when the renumber flag says they are stale; every
// insertion and deletion only invalidates these caches from the changed index on.
#include "lists/TreeInfo.h"

#include <string.h>
#include "lists/Clist.h"
#include "highlight/OutlineHeading.h"
#include "lists/OutlineTree.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShellServices.h"

namespace {

constexpr int kIndexSlack = 15;
constexpr int kTextListBoxId = 999;

uint32_t BlockBytes(int capacity) {
  return static_cast<uint32_t>(sizeof(TreeInfoCtrl) + static_cast<size_t>(capacity) * sizeof(TREEINFO_ITEM) +
                               static_cast<size_t>(capacity + kIndexSlack) * sizeof(int64_t));
}

void PointIntoBlock(TreeInfoCtrl* s) {
  s->items = reinterpret_cast<TREEINFO_ITEM*>(s + 1);
  s->indexArray = reinterpret_cast<int64_t*>(s->items + s->capacity);
}

bool Bound(const TreeInfoCtrl* s) { return s->list != nullptr; }

// Definitions that start a new top-level chain when rule nesting is on.
bool NestRootDefinition(const uint8_t* d) {
  return d && (OutlineDefinitionOptions(d) & (TREEDEF_NEST_LEVEL | TREEDEF_ORDER | TREEDEF_BLOCK)) != 0;
}

// The owner of unbound texts hears about deleted items.
void NotifyDelete(TreeInfoCtrl* s, const TREEINFO_ITEM* item) {
  if (Bound(s) || !s->window) return;
  HWND parent = GetParent(s->window);
  if (!parent) return;
  NMTREEVIEWW n = {};
  n.hdr.hwndFrom = s->window;
  n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(s->window));
  n.hdr.code = TVN_DELETEITEMW;
  n.itemOld.lParam = reinterpret_cast<LPARAM>(item->userData);
  SendMessageW(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

HWND TextListBox(TreeInfoCtrl* s) {
  if (!s->textListBox && s->window)
    s->textListBox = CreateWindowExW(0, L"listbox", L"", WS_CHILD, 0, 0, 0, 0, s->window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextListBoxId)),
                                     GetModuleHandleW(nullptr), nullptr);
  return s->textListBox;
}

// Unbound texts are kept as UTF-16 so the list box holds them whatever its code page.
void ListBoxInsert(TreeInfoCtrl* s, int index, const char* text) {
  HWND box = TextListBox(s);
  if (!box) return;
  const char* t = text ? text : "";
  int bytes = static_cast<int>(strlen(t));
  WCHAR small[512];
  WCHAR* wide = bytes < 500 ? small : static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (bytes + 1) * sizeof(WCHAR)));
  if (!wide) return;
  int seen = 0;
  int n = DecodeInternalCp(932, wide, t, bytes, &seen) / 2;
  wide[n < 0 ? 0 : n] = 0;
  SendMessageW(box, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide));
  if (wide != small) TW_FREE(wide);
}

bool IsSelectable(const TREEINFO_ITEM* it) { return it->kind == TREE_HEADING || it->kind == TREE_GROUP; }

}  // namespace

int TreeScaleByDpi(int value) {
  int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  return dpi > 96 ? value * dpi / 96 : value;
}

int TreeIndentStep() {
  static int step = 0;
  if (!step) step = TreeScaleByDpi(14);
  return step;
}

TreeInfoWindow* TreeInfoWindowFromHwnd(HWND window) {
  return window ? reinterpret_cast<TreeInfoWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

TreeInfoCtrl* TreeInfoFromHwnd(HWND window) {
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(window);
  if (!r) return nullptr;
  if (r->kind == 1) return r->primary && r->primary->state ? r->primary->state->linked : nullptr;
  return r->state;
}

namespace {

// A state block of the bytes, locked; null, with nothing kept, when either step fails.
TreeInfoCtrl* NewLockedState(UINT flags, uint32_t bytes, HLOCAL* block) {
  *block = static_cast<HLOCAL>(TW_ALLOC(flags, bytes));
  if (!*block) return nullptr;
  auto* s = static_cast<TreeInfoCtrl*>(CheckedLock(*block, __FILE__, __LINE__));
  if (!s) {
    TW_FREE(*block);
    *block = nullptr;
  }
  return s;
}

}  // namespace

TreeInfoCtrl* TreeInfoCreate(void* instance, CLIST* list, TreeInfoWindow* record, int capacity, int isLinked,
                             HLOCAL* outHandle) {
  *outHandle = nullptr;
  if (capacity < 1) capacity = 1;
  HLOCAL block = nullptr;
  TreeInfoCtrl* s = NewLockedState(LMEM_MOVEABLE | LMEM_ZEROINIT, BlockBytes(capacity), &block);
  if (!s) return nullptr;
  s->selfHandle = block;
  s->instance = instance;
  s->list = list;
  s->windowRecord = record;
  s->capacity = capacity;
  PointIntoBlock(s);
  s->renumber = 1;
  s->head = s->tail = s->freeList = -1;
  s->positionsValid = s->indexCacheValid = -1;
  s->selection = s->contextItem = -1;
  s->imageWidth = s->imageHeight = TreeScaleByDpi(16);
  s->glyphWidth = s->glyphHeight = TreeScaleByDpi(9);
  (void)TreeIndentStep();
  s->backColor = 0xFFFFFF;
  s->charWidth = 6;
  s->rowHeight = s->textHeight = 12;
  s->isLinked = isLinked ? 1 : 0;
  s->converter = static_cast<TateConvTree*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TateConvTree)));
  if (!isLinked) {
    HLOCAL linkedHandle = nullptr;
    TreeInfoCtrl* linked = TreeInfoCreate(instance, list, record, capacity, 1, &linkedHandle);
    if (!linked) {
      if (s->converter) TW_FREE(s->converter);
      CheckedUnlock(block, __FILE__, __LINE__);
      TW_FREE(block);
      return nullptr;
    }
    s->linked = linked;
    s->linkedHandle = linkedHandle;
    linked->linked = s;
    linked->linkedHandle = block;
  }
  *outHandle = block;
  return s;
}

int TreeInfoReserve(HWND window, HLOCAL* handle, TreeInfoCtrl** state) {
  (void)window;
  TreeInfoCtrl* s = *state;
  if (static_cast<int64_t>(s->highWater) < s->capacity) return 1;
  int capacity = s->capacity + (s->capacity < 4096 ? 1024 : 4096);
  const int oldCapacity = s->capacity;
  HLOCAL block = *handle;
  CheckedUnlock(block, __FILE__, __LINE__);
  HLOCAL grown = static_cast<HLOCAL>(TW_REALLOC(block, BlockBytes(capacity), LMEM_MOVEABLE));
  if (!grown) {
    *state = static_cast<TreeInfoCtrl*>(CheckedLock(block, __FILE__, __LINE__));
    return 0;
  }
  s = static_cast<TreeInfoCtrl*>(CheckedLock(grown, __FILE__, __LINE__));
  if (!s) return 0;
  s->selfHandle = grown;
  // The index array sat behind the old item array; the cache is dropped, not moved.
  s->capacity = capacity;
  PointIntoBlock(s);
  memset(s->items + oldCapacity, 0, static_cast<size_t>(capacity - oldCapacity) * sizeof(TREEINFO_ITEM));
  s->indexCacheValid = -1;
  if (s->linked) {
    s->linked->linked = s;
    s->linked->linkedHandle = grown;
  }
  if (s->windowRecord) {
    if (!s->isLinked && s->windowRecord->state == *state) {
      s->windowRecord->state = s;
      s->windowRecord->stateHandle = grown;
    }
  }
  *handle = grown;
  *state = s;
  return 1;
}

int64_t TreeInfoInsertItem(TreeInfoCtrl* s, int index, const TREEINFO_ITEM* item) {
  if (s->freeList < 0 && static_cast<int64_t>(s->highWater) >= s->capacity) return -1;
  if (index < 0) index = 0;
  const bool append = index >= s->count;
  if (append) index = s->count;
  TREEINFO_ITEM copy = *item;
  copy.effectiveLevel = copy.level;
  if (Bound(s) && s->ruleNesting && NestRootDefinition(copy.definition)) copy.effectiveLevel = 0;
  if (!Bound(s)) ListBoxInsert(s, index, copy.text);
  copy.text = nullptr;
  copy.y = copy.height = 0;
  const int64_t at = append ? -1 : TreeInfoSlotAt(s, index);
  // Hidden when some ancestor of the insertion place is collapsed.
  copy.visible = 1;
  if (copy.effectiveLevel > 0) {
    int wanted = copy.effectiveLevel - 1;
    for (int64_t k = at >= 0 ? s->items[at].prev : s->tail; k >= 0 && wanted >= 0; k = s->items[k].prev) {
      if (s->items[k].effectiveLevel != wanted) continue;
      if (!s->items[k].expanded) {
        copy.visible = 0;
        break;
      }
      --wanted;
    }
  }
  copy.parent = copy.subtreeEnd = copy.counterpart = -1;
  int64_t slot;
  if (s->freeList >= 0) {
    slot = s->freeList;
    s->freeList = s->items[slot].next;
    if (s->freeList >= 0) s->items[s->freeList].prev = -1;
  } else {
    slot = s->highWater++;
  }
  ++s->count;
  if (copy.kind == TREE_HEADING) ++s->headingCount;
  if (at >= 0) {
    copy.prev = s->items[at].prev;
    copy.next = at;
    if (copy.prev >= 0) s->items[copy.prev].next = slot;
    else s->head = slot;
    s->items[at].prev = slot;
  } else {
    copy.prev = s->tail;
    copy.next = -1;
    if (s->tail >= 0) s->items[s->tail].next = slot;
    else s->head = slot;
    s->tail = slot;
  }
  s->items[slot] = copy;
  TreeInfoInvalidatePositions(s, index > 0 ? index - 1 : 0);
  TreeInfoInvalidateIndex(s, index);
  return slot;
}

void TreeInfoDeleteItem(TreeInfoCtrl* s, int index) {
  const int64_t slot = TreeInfoSlotAt(s, index);
  if (slot < 0) return;
  TREEINFO_ITEM* it = &s->items[slot];
  NotifyDelete(s, it);
  if (it->prev >= 0) s->items[it->prev].next = it->next;
  else s->head = it->next;
  if (it->next >= 0) s->items[it->next].prev = it->prev;
  else s->tail = it->prev;
  if (it->kind == TREE_HEADING) --s->headingCount;
  it->kind = TREE_FREE;
  it->prev = -1;
  it->next = s->freeList;
  if (s->freeList >= 0) s->items[s->freeList].prev = slot;
  s->freeList = slot;
  if (slot >= static_cast<int64_t>(s->highWater) - 1) {
    // Trailing free slots give the high-water mark back.
    while (s->highWater > 0 && s->items[s->highWater - 1].kind == TREE_FREE) {
      int64_t top = s->highWater - 1;
      TREEINFO_ITEM* f = &s->items[top];
      if (f->prev >= 0) s->items[f->prev].next = f->next;
      if (f->next >= 0) s->items[f->next].prev = f->prev;
      if (s->freeList == top) s->freeList = f->next;
      memset(f, 0, sizeof *f);
      --s->highWater;
    }
  }
  --s->count;
  TreeInfoInvalidatePositions(s, index > 0 ? index - 1 : 0);
  TreeInfoInvalidateIndex(s, index);
  if (!Bound(s) && s->textListBox) SendMessageW(s->textListBox, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TreeInfoReset(TreeInfoCtrl* s) {
  if (!Bound(s))
    for (int64_t k = s->head; k >= 0; k = s->items[k].next) NotifyDelete(s, &s->items[k]);
  memset(s->items, 0, static_cast<size_t>(s->highWater) * sizeof(TREEINFO_ITEM));
  s->highWater = 0;
  s->count = s->headingCount = s->inKeyHandling = 0;
  s->head = s->tail = s->freeList = -1;
  s->selection = s->contextItem = -1;
  s->positionsValid = s->indexCacheValid = -1;
  s->renumber = 1;
  if (s->textListBox) SendMessageW(s->textListBox, LB_RESETCONTENT, 0, 0);
  s->scrollX = s->scrollY = s->topIndex = 0;
}

void TreeInfoFree(HLOCAL handle, TreeInfoCtrl* s) {
  if (!s) return;
  if (!s->isLinked && s->linked) {
    TreeInfoCtrl* linked = s->linked;
    s->linked = nullptr;
    linked->linked = nullptr;
    TreeInfoFree(s->linkedHandle, linked);
  }
  if (s->converter) s->converter = static_cast<TateConvTree*>(TW_FREE(s->converter));
  TreeInfoReset(s);
  CheckedUnlock(handle, __FILE__, __LINE__);
  TW_FREE(handle);
}

namespace {

// A byte copy of a bound state for a new owner. What the source's window owns (its
// accessibility object, font and glyph bitmaps) stays the source's: the copy borrows
// them until its owner gives it its own. The copy has no linked state yet.
TreeInfoCtrl* CopyState(const TreeInfoCtrl* source, CLIST* list, TreeInfoWindow* record, HWND window, HWND other,
                        HLOCAL* outHandle) {
  *outHandle = nullptr;
  const uint32_t bytes = BlockBytes(source->capacity);
  HLOCAL block = nullptr;
  TreeInfoCtrl* s = NewLockedState(LMEM_MOVEABLE, bytes, &block);
  if (!s) return nullptr;
  memcpy(s, source, bytes);
  s->converter = static_cast<TateConvTree*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TateConvTree)));
  if (!s->converter) {
    CheckedUnlock(block, __FILE__, __LINE__);
    TW_FREE(block);
    return nullptr;
  }
  s->selfHandle = block;
  s->list = list;
  s->windowRecord = record;
  s->window = window;
  s->otherWindow = other;
  PointIntoBlock(s);
  s->indexCacheValid = -1;
  s->linked = nullptr;
  s->linkedHandle = nullptr;
  s->accessible = nullptr;
  s->textListBox = nullptr;
  s->ownedImageList = nullptr;
  s->resourcesBorrowed = 1;
  s->inKeyHandling = 0;
  s->swallowClick = 0;
  s->clicked = 0;
  s->contextItem = -1;
  s->foundMarkOn = 0;
  return s;
}

void ClearView(TreeInfoCtrl* s) {
  s->selection = -1;
  s->scrollX = s->scrollY = s->topIndex = 0;
  s->firstPaintDone = s->widest = 0;
}

}  // namespace

TreeInfoCtrl* TreeInfoClone(HWND window, HWND grouping, HLOCAL* outHandle, const TreeInfoCtrl* source, CLIST* list,
                            TreeInfoWindow* record) {
  *outHandle = nullptr;
  if (!source || !source->list || !list || source->isLinked) return nullptr;
  HLOCAL handle = nullptr;
  TreeInfoCtrl* s = CopyState(source, list, record, window, grouping, &handle);
  if (!s) return nullptr;
  // The copy opens as the definitions open their headings, whatever the source's user
  // expanded or collapsed; the linked tree is not told (it is remade below or empty).
  for (int64_t k = s->head; k >= 0; k = s->items[k].next) {
    TREEINFO_ITEM& it = s->items[k];
    if (it.definition) it.expanded = (OutlineDefinitionOptions(it.definition) & (TREEDEF_NO_EXPANDER | TREEDEF_EXPANDED)) ? 1 : 0;
  }
  ClearView(s);
  HLOCAL linkedHandle = nullptr;
  TreeInfoCtrl* linked = nullptr;
  if (grouping && source->linked) {
    linked = CopyState(source->linked, list, record, grouping, window, &linkedHandle);
    if (linked) ClearView(linked);
  } else {
    linked = TreeInfoCreate(s->instance, list, record, s->capacity, 1, &linkedHandle);
    if (linked) {
      linked->window = grouping;
      linked->otherWindow = window;
    }
  }
  if (!linked) {
    TW_FREE(s->converter);
    CheckedUnlock(handle, __FILE__, __LINE__);
    TW_FREE(handle);
    return nullptr;
  }
  s->linked = linked;
  s->linkedHandle = linkedHandle;
  linked->linked = s;
  linked->linkedHandle = handle;
  TreeInfoSetFoundMark(s, 0);
  TreeInfoInvalidatePositions(s, 0);
  TreeInfoInvalidatePositions(linked, 0);
  TreeInfoUpdateScrollBars(s, window);
  *outHandle = handle;
  return s;
}

int32_t TreeInfoIndexOf(TreeInfoCtrl* s, int64_t slot) {
  if (slot < 0 || slot >= s->capacity) return -1;
  if (s->renumber) {
    int32_t n = 0;
    for (int64_t k = s->head; k >= 0 && n < s->count; k = s->items[k].next) s->items[k].displayIndex = n++;
    s->renumber = 0;
  }
  return s->items[slot].displayIndex;
}

int64_t TreeInfoSlotAt(TreeInfoCtrl* s, int index) {
  if (index < 0 || index >= s->count) return -1;
  if (index < s->indexCacheValid) return s->indexArray[index];
  int k = s->indexCacheValid < 0 ? 0 : s->indexCacheValid;
  int64_t slot = k == 0 ? s->head : s->items[s->indexArray[k - 1]].next;
  for (; k <= index; ++k) {
    if (slot < 0) return -1;
    s->indexArray[k] = slot;
    if (k < index) slot = s->items[slot].next;
  }
  s->indexCacheValid = index + 1;
  return s->indexArray[index];
}

int64_t TreeInfoNextItem(TreeInfoCtrl* s, int64_t slot, int anyKind, int alsoHidden) {
  if (slot < 0 || s->count == 0) return -1;
  for (int64_t k = s->items[slot].next; k >= 0; k = s->items[k].next) {
    const TREEINFO_ITEM* it = &s->items[k];
    if ((alsoHidden || it->visible) && (anyKind || IsSelectable(it))) return k;
  }
  return -1;
}

int64_t TreeInfoPrevItem(TreeInfoCtrl* s, int64_t slot, int alsoHidden) {
  if (slot < 0 || s->count == 0) return -1;
  for (int64_t k = s->items[slot].prev; k >= 0; k = s->items[k].prev) {
    const TREEINFO_ITEM* it = &s->items[k];
    if ((alsoHidden || it->visible) && (k == s->head || IsSelectable(it))) return k;
  }
  return -1;
}

int64_t TreeInfoParentItem(TreeInfoCtrl* s, int64_t slot, int alsoHidden) {
  if (slot < 0 || s->count == 0) return -1;
  const int level = s->items[slot].effectiveLevel;
  if (level == 0) return -1;
  for (int64_t k = s->items[slot].prev; k >= 0; k = s->items[k].prev) {
    const TREEINFO_ITEM* it = &s->items[k];
    if (it->effectiveLevel < level && (alsoHidden || it->visible) && IsSelectable(it)) return k;
  }
  return -1;
}

int64_t TreeInfoFirstChild(TreeInfoCtrl* s, int64_t slot, int alsoHidden) {
  if (slot < 0 || s->count == 0) return -1;
  const int level = s->items[slot].effectiveLevel;
  for (int64_t k = s->items[slot].next; k >= 0; k = s->items[k].next) {
    const TREEINFO_ITEM* it = &s->items[k];
    if (it->effectiveLevel <= level) return -1;
    if ((alsoHidden || it->visible) && IsSelectable(it)) return k;
  }
  return -1;
}

int64_t TreeInfoNextSibling(TreeInfoCtrl* s, int64_t slot, int n, int cross) {
  if (slot < 0 || s->count == 0) return -1;
  const int level = s->items[slot].effectiveLevel;
  int found = 0;
  for (int64_t k = s->items[slot].next; k >= 0; k = s->items[k].next) {
    const int l = s->items[k].effectiveLevel;
    if (l > level) continue;
    if (l < level && !cross) return -1;
    if (++found == n) return k;
  }
  return -1;
}

int TreeInfoGetItemText(TreeInfoCtrl* s, int64_t slot, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it || it->kind == TREE_FREE) return 0;
  if (!Bound(s)) {
    if (!s->textListBox) return 0;
    const int index = TreeInfoIndexOf(s, slot);
    LRESULT units = SendMessageW(s->textListBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (units == LB_ERR) return 0;
    WCHAR small[512];
    WCHAR* wide = units < 511 ? small : static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (units + 1) * sizeof(WCHAR)));
    if (!wide) return 0;
    SendMessageW(s->textListBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide));
    int first = 0;
    int n = EncodeInternalCp(932, buffer, size - 1, wide, static_cast<int>(units), 1, &first);
    if (n < 0) n = 0;
    buffer[n] = 0;
    if (wide != small) TW_FREE(wide);
    return n;
  }
  if (it->kind == TREE_GROUP) {
    uint8_t* pool = s->windowRecord ? (s->windowRecord->primary ? s->windowRecord->primary->pool : s->windowRecord->pool)
                                    : nullptr;
    TreeGroupRecord* g = TreeGroupAt(pool, it->groupName);
    if (!g) return 0;
    int n = static_cast<int>(strlen(g->name));
    if (n > size - 1) n = size - 1;
    memcpy(buffer, g->name, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
  }
  if (it->kind != TREE_HEADING) return 0;
  // The builder's item of the same heading holds the row, column and definition; a
  // grouping copy reads through its counterpart in the primary tree.
  TreeInfoCtrl* primary = s;
  int64_t primarySlot = slot;
  if (s->isLinked) {
    primary = s->linked;
    primarySlot = it->counterpart;
    if (!primary || primarySlot < 0) return 0;
  }
  return OutlineItemText(s->list, TreeInfoIndexOf(primary, primarySlot), buffer, size);
}

void TreeInfoSetItemText(TreeInfoCtrl* s, int64_t slot, const char* text) {
  if (Bound(s) || !TreeItem(s, slot) || !s->textListBox) return;
  const int index = TreeInfoIndexOf(s, slot);
  SendMessageW(s->textListBox, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  ListBoxInsert(s, index, text);
}

int TreeInfoGetDisplayText(TreeInfoCtrl* s, int64_t slot, char* buffer, int* size, const char** text, WCHAR* wide,
                           int* wideLength, const WCHAR** wideText, int* useWide) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  *text = buffer;
  if (wideText) *wideText = wide;
  if (wideLength) *wideLength = 0;
  if (!it || it->kind == TREE_FILLER || it->kind == TREE_FREE) {
    buffer[0] = 0;
    *size = 0;
    if (wide) wide[0] = 0;
    return 0;
  }
  int n = TreeInfoGetItemText(s, slot, buffer, *size);
  if (n == 0 && it->kind == TREE_GROUP) {
    static const char kNameless[] = "Nameless";
    n = static_cast<int>(sizeof kNameless - 1) < *size - 1 ? static_cast<int>(sizeof kNameless - 1) : *size - 1;
    memcpy(buffer, kNameless, static_cast<size_t>(n));
    buffer[n] = 0;
  }
  int from = 0;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(buffer[from]);
    if (c == '\t' || c == ' ') ++from;
    else if (c == 0x81 && static_cast<unsigned char>(buffer[from + 1]) == 0x40) from += 2;
    else break;
  }
  if (from > n) from = n;
  n -= from;
  memmove(buffer, buffer + from, static_cast<size_t>(n));
  buffer[n] = 0;
  bool escape = false;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] == '\t') buffer[i] = ' ';
    else if (buffer[i] == 0x1A) escape = true;
  }
  if (n == 0 && *size > 1) {
    buffer[0] = ' ';
    buffer[1] = 0;
    n = 1;
  }
  *size = n;
  const bool narrow = Bound(s) && s->vertical && !escape;
  if (useWide) *useWide = narrow ? 0 : 1;
  if (wide && !(useWide && narrow)) {
    const UINT cp = Bound(s) ? ClistCodePage(s->list) : 932;
    int seen = 0;
    int units = DecodeInternalCp(cp, wide, buffer, n, &seen) / 2;
    if (units < 0) units = 0;
    wide[units] = 0;
    if (wideLength) *wideLength = units;
  }
  return 1;
}

void TreeInfoSetFoundMark(TreeInfoCtrl* s, int on) {
  s->foundMarkOn = on ? 1 : 0;
  if (s->linked) s->linked->foundMarkOn = s->foundMarkOn;
}
int TreeInfoGetFoundMark(const TreeInfoCtrl* s) { return s->foundMarkOn; }
void TreeInfoSetFoundMode(TreeInfoCtrl* s, int mode) {
  s->foundMode = static_cast<uint8_t>(mode);
  if (s->linked) s->linked->foundMode = s->foundMode;
}
int TreeInfoGetFoundMode(const TreeInfoCtrl* s) { return s->foundMode; }

int TreeInfoGroupHeaderSelected(TreeInfoCtrl* s) {
  TreeInfoCtrl* l = s->linked;
  if (!l) return 0;
  TREEINFO_ITEM* it = TreeItem(l, TreeInfoSlotAt(l, l->selection));
  return it && it->kind == TREE_GROUP;
}

void TreeInfoSetColors(TreeInfoCtrl* s, int own, COLORREF text, COLORREF back) {
  s->ownColors = own;
  s->textColor = text;
  s->backColor = back;
}

void TreeInfoSetImageList(TreeInfoCtrl* s, HIMAGELIST list) {
  s->imageList = list;
  int w = 0, h = 0;
  if (list && TreeImageListIconSize(list, &w, &h)) {
    s->imageWidth = w;
    s->imageHeight = h;
  }
  const int old = s->rowHeight;
  s->rowHeight = s->textHeight > s->imageHeight && list ? s->textHeight : (list ? s->imageHeight : s->textHeight);
  if (s->rowHeight != old) TreeInfoRebuildGlyphs(s);
}

void TreeInfoSetFixedIcons(TreeInfoCtrl* s, HIMAGELIST list) { s->fixedImages = list; }

// --- the group-name pool ----------------------------------------------------------------------------------

namespace {
constexpr uint32_t kGroupHeader = 24;   // size, reserved, slot, expanded ... then the name and its NUL
void WriteRecord(uint8_t* at, const char* name, int length) {
  uint32_t size = static_cast<uint32_t>(length) + kGroupHeader;
  memcpy(at, &size, 4);
  memset(at + 4, 0, 4);
  int64_t none = -1;
  memcpy(at + 8, &none, 8);
  at[16] = 0;
  memcpy(at + 17, name, static_cast<size_t>(length));
  at[17 + length] = 0;
  memset(at + size, 0, 4);
}
}  // namespace

int TreeGroupNamesCreate(HLOCAL* handle, uint8_t** pool) {
  *handle = nullptr;
  *pool = nullptr;
  HLOCAL block = static_cast<HLOCAL>(TW_ALLOC(LMEM_MOVEABLE | LMEM_ZEROINIT, 48));
  if (!block) return 0;
  uint8_t* p = static_cast<uint8_t*>(CheckedLock(block, __FILE__, __LINE__));
  if (!p) {
    TW_FREE(block);
    return 0;
  }
  WriteRecord(p, "", 0);
  *handle = block;
  *pool = p;
  return 1;
}

int64_t TreeGroupNamesIntern(HLOCAL* handle, uint8_t** pool, const char* name, int length) {
  if (!*pool && !TreeGroupNamesCreate(handle, pool)) return -1;
  if (length < 0) length = 0;
  uint32_t at = 0;
  for (;;) {
    uint32_t size;
    memcpy(&size, *pool + at, 4);
    if (!size) break;
    const char* n = reinterpret_cast<const char*>(*pool + at + 17);
    if (static_cast<int>(size - kGroupHeader) == length && memcmp(n, name, static_cast<size_t>(length)) == 0) return at;
    at += size;
  }
  const uint32_t used = at;
  const uint32_t need = ((static_cast<uint32_t>(length) + used + 47) / 32 + 1) * 32 + 16;
  if ((used + 23) / 32 + 1 < (static_cast<uint32_t>(length) + used + 47) / 32 + 1) {
    CheckedUnlock(*handle, __FILE__, __LINE__);
    HLOCAL grown = static_cast<HLOCAL>(TW_REALLOC(*handle, need, LMEM_MOVEABLE));
    if (!grown) {
      *pool = static_cast<uint8_t*>(CheckedLock(*handle, __FILE__, __LINE__));
      return -1;
    }
    *handle = grown;
    *pool = static_cast<uint8_t*>(CheckedLock(grown, __FILE__, __LINE__));
  }
  WriteRecord(*pool + used, name, length);
  return used;
}

void TreeGroupNamesResetSlots(uint8_t* pool) {
  if (!pool) return;
  for (uint32_t at = 0;;) {
    uint32_t size;
    memcpy(&size, pool + at, 4);
    if (!size) return;
    int64_t none = -1;
    memcpy(pool + at + 8, &none, 8);
    at += size;
  }
}

namespace {
FARPROC ComctlProc(const char* name) {
  HMODULE module = GetModuleHandleW(L"comctl32.dll");
  if (!module) module = LoadLibraryW(L"comctl32.dll");
  return module ? GetProcAddress(module, name) : nullptr;
}
}  // namespace

BOOL TreeImageListIconSize(HIMAGELIST list, int* width, int* height) {
  using Fn = BOOL(WINAPI*)(HIMAGELIST, int*, int*);
  static Fn fn = reinterpret_cast<Fn>(ComctlProc("ImageList_GetIconSize"));
  return fn ? fn(list, width, height) : FALSE;
}

BOOL TreeImageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  using Fn = BOOL(WINAPI*)(HIMAGELIST, int, HDC, int, int, UINT);
  static Fn fn = reinterpret_cast<Fn>(ComctlProc("ImageList_Draw"));
  return fn ? fn(list, index, dc, x, y, style) : FALSE;
}

BOOL TreeImageListDestroy(HIMAGELIST list) {
  using Fn = BOOL(WINAPI*)(HIMAGELIST);
  static Fn fn = reinterpret_cast<Fn>(ComctlProc("ImageList_Destroy"));
  return fn ? fn(list) : FALSE;
}

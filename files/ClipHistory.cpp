#include "files/ClipHistory.h"

#include <string.h>

#include "platform/CheckedAlloc.h"

namespace {

// The units of a block's text: up to its first zero, never past the block's end.
int TextUnits(const WCHAR* text, SIZE_T bytes) {
  const SIZE_T most = bytes / sizeof(WCHAR);
  SIZE_T n = 0;
  while (n < most && text[n]) ++n;
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

bool SameText(HGLOBAL a, HGLOBAL b) {
  const WCHAR* x = static_cast<const WCHAR*>(GlobalLock(a));
  const WCHAR* y = static_cast<const WCHAR*>(GlobalLock(b));
  bool same = false;
  if (x && y) {
    const int n = TextUnits(x, GlobalSize(a));
    same = n == TextUnits(y, GlobalSize(b)) && memcmp(x, y, static_cast<size_t>(n) * sizeof(WCHAR)) == 0;
  }
  if (x) GlobalUnlock(a);
  if (y) GlobalUnlock(b);
  return same;
}

void DropAt(ClipHistory* list, int index) {
  ClipHistEntry* e = list->entries;
  const SIZE_T size = GlobalSize(e[index].block);
  list->total = size < list->total ? list->total - size : 0;
  GlobalFree(e[index].block);
  memmove(&e[index], &e[index + 1], static_cast<size_t>(list->count - index - 1) * sizeof *e);
  --list->count;
  e[list->count] = ClipHistEntry{};
}

}  // namespace

int ClipHistAllocate(ClipHistory* list) {
  if (list->entries) return 1;
  const uint32_t bytes = (CLIPHIST_MAX_ENTRIES + 1) * sizeof(ClipHistEntry);
  list->entries = static_cast<ClipHistEntry*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes));
  list->count = 0;
  list->total = 0;
  return list->entries != nullptr;
}

void ClipHistClearAll(ClipHistory* list) {
  if (!list->entries) return;
  for (int i = 0; i < list->count; ++i) GlobalFree(list->entries[i].block);
  memset(list->entries, 0, (CLIPHIST_MAX_ENTRIES + 1) * sizeof(ClipHistEntry));
  list->count = 0;
  list->total = 0;
}

void ClipHistFree(ClipHistory* list) {
  ClipHistClearAll(list);
  list->entries = static_cast<ClipHistEntry*>(TW_FREE(list->entries));
  list->count = 0;
  list->total = 0;
}

int ClipHistAddBlock(ClipHistory* list, HGLOBAL block, uint32_t box) {
  if (!list->entries || !block) {
    if (block) GlobalFree(block);
    return 0;
  }
  ClipHistEntry* e = list->entries;
  if (list->ignoreSame && list->count > 0 && e[0].box == box && SameText(e[0].block, block)) {
    GlobalFree(block);
    return 0;
  }
  list->total += GlobalSize(block);
  while (list->count > 0 && (list->count >= CLIPHIST_MAX_ENTRIES || list->total > list->limitBytes))
    DropAt(list, list->count - 1);
  memmove(&e[1], &e[0], static_cast<size_t>(list->count) * sizeof *e);
  e[0].block = block;
  e[0].box = box;
  ++list->count;
  return 1;
}

int ClipHistAddWide(ClipHistory* list, const void* utf16, SIZE_T bytes, uint32_t box) {
  if (!list->entries) return 0;
  // The source is copied whole; one without a terminator gets one, since the block goes
  // back to the clipboard as text.
  const SIZE_T even = bytes & ~static_cast<SIZE_T>(1);
  const WCHAR* units = static_cast<const WCHAR*>(utf16);
  const bool ended = even && TextUnits(units, even) < static_cast<int>(even / sizeof(WCHAR));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ended ? even : even + sizeof(WCHAR));
  if (!block) return -1;
  if (void* p = GlobalLock(block)) {
    if (even) memcpy(p, utf16, even);
    GlobalUnlock(block);
  }
  return ClipHistAddBlock(list, block, box);
}

int ClipHistAddAnsi(ClipHistory* list, const char* text, SIZE_T bytes, uint32_t box) {
  if (!list->entries) return 0;
  SIZE_T n = 0;
  while (n < bytes && text[n]) ++n;
  if (n > 0x3FFFFFFF) return -1;
  const int units = n ? MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0) : 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (static_cast<SIZE_T>(units) + 1) * sizeof(WCHAR));
  if (!block) return -1;
  if (WCHAR* p = static_cast<WCHAR*>(GlobalLock(block))) {
    if (units) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), p, units);
    GlobalUnlock(block);
  }
  return ClipHistAddBlock(list, block, box);
}

HGLOBAL ClipHistPopNewest(ClipHistory* list, uint32_t* box) {
  if (!list->entries || list->count <= 0) return nullptr;
  ClipHistEntry* e = list->entries;
  HGLOBAL block = e[0].block;
  if (box) *box = e[0].box;
  const SIZE_T size = GlobalSize(block);
  list->total = size < list->total ? list->total - size : 0;
  memmove(&e[0], &e[1], static_cast<size_t>(list->count - 1) * sizeof *e);
  --list->count;
  e[list->count] = ClipHistEntry{};
  return block;
}

HGLOBAL ClipHistCopyToFront(ClipHistory* list, int index, uint32_t* box) {
  if (!list->entries || index < 0 || index >= list->count) return nullptr;
  ClipHistEntry* e = list->entries;
  const SIZE_T size = GlobalSize(e[index].block);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : sizeof(WCHAR));
  if (!copy) return nullptr;
  void* to = GlobalLock(copy);
  const void* from = GlobalLock(e[index].block);
  if (to && from) memcpy(to, from, size);
  else if (to) memset(to, 0, size ? size : sizeof(WCHAR));
  if (from) GlobalUnlock(e[index].block);
  if (to) GlobalUnlock(copy);
  const ClipHistEntry moved = e[index];
  memmove(&e[1], &e[0], static_cast<size_t>(index) * sizeof *e);
  e[0] = moved;
  if (box) *box = moved.box;
  return copy;
}

int ClipHistRemove(ClipHistory* list, int index) {
  if (!list->entries || index < 0 || index >= list->count) return 0;
  DropAt(list, index);
  return 1;
}

const WCHAR* ClipHistText(const ClipHistory* list, int index, int* units) {
  if (units) *units = 0;
  if (!list->entries || index < 0 || index >= list->count) return nullptr;
  HGLOBAL block = list->entries[index].block;
  // Movable blocks of this process keep their place while they are not resized: the
  // lock count is given back at once and the pointer stays good until the list changes.
  const WCHAR* text = static_cast<const WCHAR*>(GlobalLock(block));
  if (!text) return nullptr;
  GlobalUnlock(block);
  if (units) *units = TextUnits(text, GlobalSize(block));
  return text;
}

int ClipHistCheck(const ClipHistory* list) {
  if (!list->entries) return list->count == 0 && list->total == 0;
  if (list->count < 0 || list->count > CLIPHIST_MAX_ENTRIES) return 0;
  SIZE_T sum = 0;
  for (int i = 0; i < list->count; ++i) {
    if (!list->entries[i].block) return 0;
    sum += GlobalSize(list->entries[i].block);
  }
  for (int i = list->count; i <= CLIPHIST_MAX_ENTRIES; ++i)
    if (list->entries[i].block) return 0;
  return sum == list->total;
}

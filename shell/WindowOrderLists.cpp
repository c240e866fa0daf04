#include "shell/WindowOrderLists.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/SharedMemLink.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kLimit = ACTIVATION_LIST_SLOTS - 1;
constexpr int kMostEntries = ACTIVATION_LIST_SLOTS - 2;   // a list grows only up to 511

// Removes frame from list; its former index, or -1.
int RemoveFrom(uint64_t* list, int32_t* count, uint64_t frame) {
  const int n = ShareClamp(*count, kLimit);
  for (int i = 0; i < n; ++i) {
    if (list[i] != frame) continue;
    memmove(&list[i], &list[i + 1], sizeof list[0] * static_cast<size_t>(n - 1 - i));
    list[n - 1] = 0;
    *count = n - 1;
    return i;
  }
  return -1;
}

// 1 when the frame went in (a full list refuses it).
int InsertAt(uint64_t* list, int32_t* count, int at, uint64_t frame) {
  const int n = ShareClamp(*count, kLimit);
  if (n > kMostEntries) return 0;
  if (at > n) at = n;
  if (at < 0) at = 0;
  memmove(&list[at + 1], &list[at], sizeof list[0] * static_cast<size_t>(n - at));
  list[at] = frame;
  *count = n + 1;
  return 1;
}

int IndexIn(const uint64_t* list, int32_t count, uint64_t frame) {
  const int n = ShareClamp(count, kLimit);
  for (int i = 0; i < n; ++i)
    if (list[i] == frame) return i;
  return -1;
}

void RemoveFromStacking(TarnwickShareMem2ex* s, uint64_t frame) {
  const int top = ShareClamp(s->topmostCount, ShareStackingCount(s));
  const int at = RemoveFrom(s->stackingList, &s->stackingCount, frame);
  if (at >= 0 && at < top) s->topmostCount = top - 1;
}

// Into the topmost section at its end: the section grows.
void InsertTopmostAtEnd(TarnwickShareMem2ex* s, uint64_t frame) {
  const int top = ShareClamp(s->topmostCount, ShareStackingCount(s));
  if (InsertAt(s->stackingList, &s->stackingCount, top, frame)) s->topmostCount = top + 1;
}

bool TopmostFrame(HWND frame) { return frame && IsTopmost(GetTopLevelWindow(frame)) != 0; }

uint64_t Key(HWND frame) { return reinterpret_cast<uintptr_t>(frame); }

}  // namespace

void OrdersNoteActivated(TarnwickShareMem2ex* s, uint64_t frame, bool topmost) {
  OrdersRemove(s, frame);
  InsertAt(s->activationList, &s->activationCount, 0, frame);
  const int top = ShareClamp(s->topmostCount, ShareStackingCount(s));
  if (InsertAt(s->stackingList, &s->stackingCount, topmost ? 0 : top, frame) && topmost) s->topmostCount = top + 1;
}

int OrdersNoteStarted(TarnwickShareMem2ex* s, uint64_t frame, bool topmost) {
  if (IndexIn(s->activationList, s->activationCount, frame) >= 0) return 0;
  OrdersNoteActivated(s, frame, topmost);
  return 1;
}

void OrdersRemove(TarnwickShareMem2ex* s, uint64_t frame) {
  RemoveFrom(s->activationList, &s->activationCount, frame);
  RemoveFromStacking(s, frame);
}

void OrdersMoveToBack(TarnwickShareMem2ex* s, uint64_t frame, bool topmost) {
  RemoveFromStacking(s, frame);
  if (topmost) InsertTopmostAtEnd(s, frame);
  else InsertAt(s->stackingList, &s->stackingCount, kLimit, frame);
}

void OrdersPlaceBehind(TarnwickShareMem2ex* s, uint64_t frame, bool topmost, uint64_t behind, bool behindTopmost) {
  if (topmost != behindTopmost || frame == behind) return;
  RemoveFrom(s->activationList, &s->activationCount, frame);
  const int after = IndexIn(s->activationList, s->activationCount, behind);
  InsertAt(s->activationList, &s->activationCount, after < 0 ? kLimit : after + 1, frame);
  RemoveFromStacking(s, frame);
  if (topmost) {
    InsertTopmostAtEnd(s, frame);
    return;
  }
  const int at = IndexIn(s->stackingList, s->stackingCount, behind);
  InsertAt(s->stackingList, &s->stackingCount, at < 0 ? kLimit : at + 1, frame);
}

OrderNeighbours OrdersStackingNeighbours(const TarnwickShareMem2ex* s, uint64_t frame,
                                         bool (*usable)(uint64_t entry, void* context), void* context) {
  OrderNeighbours n = {0, 0};
  const int count = ShareStackingCount(s);
  if (count <= 0) return n;
  int at = IndexIn(s->stackingList, count, frame);
  // Unlisted, the frame stands between the topmost section and the rest: the scans
  // start at the first entry after it and at the last one of the section.
  int after = at >= 0 ? at + 1 : ShareClamp(s->topmostCount, count);
  int before = at >= 0 ? at - 1 : after - 1;
  for (int step = 0; step < count && !n.next; ++step) {
    const uint64_t entry = s->stackingList[(after + step) % count];
    if (entry != frame && usable(entry, context)) n.next = entry;
  }
  for (int step = 0; step < count && !n.previous; ++step) {
    const uint64_t entry = s->stackingList[((before - step) % count + count) % count];
    if (entry != frame && usable(entry, context)) n.previous = entry;
  }
  return n;
}

void NeighboursInStackingOrder(EditorInstance* instance, HWND* previous, HWND* next, bool includeMinimized) {
  *previous = *next = nullptr;
  TarnwickShareMem2ex* s = instance->shared.link.view;
  if (!s || !instance->hwndFrame || !LockSharedSmall()) return;
  auto usable = [](uint64_t entry, void* context) {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(entry));
    if (!IsWindow(w)) return false;
    return *static_cast<bool*>(context) || !IsIconic(GetTopLevelWindow(w));
  };
  const OrderNeighbours n = OrdersStackingNeighbours(s, Key(instance->hwndFrame), usable, &includeMinimized);
  UnlockSharedSmall();
  *previous = reinterpret_cast<HWND>(static_cast<uintptr_t>(n.previous));
  *next = reinterpret_cast<HWND>(static_cast<uintptr_t>(n.next));
}

void MoveWindowToBackOfOrder(EditorInstance* instance) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!s || !frame || !LockSharedSmall()) return;
  OrdersMoveToBack(s, Key(frame), TopmostFrame(frame));
  UnlockSharedSmall();
}

void NoteWindowPlacedBehind(EditorInstance* instance, HWND window, HWND behind) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  if (!s || !window || !behind || !LockSharedSmall()) return;
  OrdersPlaceBehind(s, Key(window), TopmostFrame(window), Key(behind), TopmostFrame(behind));
  UnlockSharedSmall();
}

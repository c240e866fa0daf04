#include "window/WindowOrders.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/SharedMemLink.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kMostEntries = ACTIVATION_LIST_SLOTS - 2;   // a list grows only up to 511

// Removes frame from list; its former index, or -1.
int RemoveFrom(uint64_t* list, int32_t* count, int limit, uint64_t frame) {
  const int n = ShareClamp(*count, limit);
  for (int i = 0; i < n; ++i) {
    if (list[i] != frame) continue;
    memmove(&list[i], &list[i + 1], sizeof list[0] * static_cast<size_t>(n - 1 - i));
    list[n - 1] = 0;
    *count = n - 1;
    return i;
  }
  return -1;
}

void InsertAt(uint64_t* list, int32_t* count, int limit, int at, uint64_t frame) {
  const int n = ShareClamp(*count, limit);
  if (n > kMostEntries) return;
  if (at > n) at = n;
  memmove(&list[at + 1], &list[at], sizeof list[0] * static_cast<size_t>(n - at));
  list[at] = frame;
  *count = n + 1;
}

}  // namespace

void OrdersNoteActivated(TarnwickShareMem2ex* s, uint64_t frame, bool topmost) {
  const int limit = ACTIVATION_LIST_SLOTS - 1;
  OrdersRemove(s, frame);
  InsertAt(s->activationList, &s->activationCount, limit, 0, frame);
  const int before = ShareStackingCount(s);
  const int top = ShareClamp(s->topmostCount, before);
  InsertAt(s->stackingList, &s->stackingCount, limit, topmost ? 0 : top, frame);
  if (topmost && ShareStackingCount(s) > before) s->topmostCount = top + 1;
}

void OrdersRemove(TarnwickShareMem2ex* s, uint64_t frame) {
  const int limit = ACTIVATION_LIST_SLOTS - 1;
  RemoveFrom(s->activationList, &s->activationCount, limit, frame);
  const int top = ShareClamp(s->topmostCount, ShareStackingCount(s));
  const int at = RemoveFrom(s->stackingList, &s->stackingCount, limit, frame);
  if (at >= 0 && at < top) s->topmostCount = top - 1;
}

void TouchWindowOrder(EditorInstance* instance) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!s || !frame || instance->fResident || instance->fCommonFrame) return;
  const bool topmost = IsTopmost(GetTopLevelWindow(frame)) != 0;
  if (!LockSharedSmall()) return;
  if (instance->nTabGroup >= 0 && instance->nTabGroup < TAB_GROUP_COUNT) s->lastActiveTabGroup = instance->nTabGroup;
  OrdersNoteActivated(s, reinterpret_cast<uintptr_t>(frame), topmost);
  UnlockSharedSmall();
}

void RemoveWindowFromOrderLists(EditorInstance* instance) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!s || !frame) return;
  if (!LockSharedSmall()) return;
  s->switchCount = 0;
  OrdersRemove(s, reinterpret_cast<uintptr_t>(frame));
  UnlockSharedSmall();
}

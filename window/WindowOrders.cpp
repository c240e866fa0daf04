#include "window/WindowOrders.h"

#include "shell/EditorInstance.h"
#include "shell/SharedMemLink.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WindowUtil.h"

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

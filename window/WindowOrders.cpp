#include "window/WindowOrders.h"

#include "shell/EditorInstance.h"
#include "shell/SharedMemLink.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "platform/WindowUtil.h"

namespace {

void NoteWindowOrder(EditorInstance* instance, bool started) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!s || !frame || instance->fResident || instance->fCommonFrame) return;
  const bool topmost = IsTopmost(GetTopLevelWindow(frame)) != 0;
  if (!LockSharedSmall()) return;
  const uint64_t key = reinterpret_cast<uintptr_t>(frame);
  const bool entered = started ? OrdersNoteStarted(s, key, topmost) != 0 : (OrdersNoteActivated(s, key, topmost), true);
  if (entered && instance->nTabGroup >= 0 && instance->nTabGroup < TAB_GROUP_COUNT)
    s->lastActiveTabGroup = instance->nTabGroup;
  UnlockSharedSmall();
}

}  // namespace

void TouchWindowOrder(EditorInstance* instance) { NoteWindowOrder(instance, false); }

void EnterWindowOrder(EditorInstance* instance) { NoteWindowOrder(instance, true); }

void RemoveWindowFromOrderLists(EditorInstance* instance) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  if (!s || !frame) return;
  if (!LockSharedSmall()) return;
  s->switchCount = 0;
  OrdersRemove(s, reinterpret_cast<uintptr_t>(frame));
  UnlockSharedSmall();
}

// Exit all and save all: every editor window is a process of its own, so the command runs
// as a relay. The window where it was given lists all editor windows in the shared block,
// handles itself and posts the continuation command to the next window of the list; each
// window does the same until the relay comes back to the first or runs out of windows.
#include <string.h>

#include <algorithm>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "app/Desktop.h"
#include "app/Document.h"
#include "app/DocumentCommands.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "window/Dispatch.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"
#include "window/TabSwitch.h"
#include "config/CommandNumbers.h"

namespace {

uint16_t ContinuationOf(uint16_t command) {
  switch (command) {
    case CMD_EXIT_ALL: return CMD_EXIT_ALL_NEXT;
    case CMD_EXIT_ALL_RULED: return CMD_EXIT_ALL_RULED_NEXT;
    case CMD_SAVE_AND_EXIT_ALL: return CMD_SAVE_AND_EXIT_ALL_NEXT;
    case CMD_SAVE_ALL: return CMD_SAVE_ALL_NEXT;
    case CMD_SAVE_ALL_UPDATED: return CMD_SAVE_ALL_UPDATED_NEXT;
    case CMD_QUIT_ALL_WITHOUT_SAVING: return CMD_QUIT_ALL_NEXT;
    case CMD_QUIT_ALL_UNASKED: return CMD_QUIT_ALL_UNASKED_NEXT;
  }
  return 0;
}

bool IsExitVariant(uint16_t step) {
  return step == CMD_EXIT_ALL_NEXT || step == CMD_SAVE_AND_EXIT_ALL_NEXT || step == CMD_QUIT_ALL_NEXT ||
         step == CMD_EXIT_ALL_RULED_NEXT || step == CMD_QUIT_ALL_UNASKED_NEXT;
}

// The editor frames in z-order, topmost first. The tabs of a common frame stand where their frame stands, the ones
// behind the front tab too.
int CollectFrames(EditorInstance* instance, uint64_t* list) {
  int count = 0;
  for (HWND w = GetFirstEditorWindow(instance); w && count < EXIT_LIST_MAX; w = GetNextEditorWindow(instance, w)) {
    HWND top = GetAncestor(w, GA_ROOT);
    if (IsWindowVisible(w) || (top != w && IsWindowVisible(top))) list[count++] = reinterpret_cast<uintptr_t>(w);
  }
  return count;
}

int SetState(EditorInstance* instance, int32_t state) {
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->exitAllState = state;
  return state;
}

int32_t State(EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  return helper ? helper->exitAllState : 0;
}

void ShowNoActivate(EditorInstance* instance) {
  if (instance->hwndFrame && IsWindow(instance->hwndFrame)) ShowWindow(instance->hwndFrame, SW_SHOWNA);
}

}  // namespace

void StartExitAllRelay(EditorInstance* instance, uint16_t command) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  uint16_t step = ContinuationOf(command);
  if (!view || !step) return;
  // Another window's relay is travelling to this one: its command comes next.
  if (instance->client.exitAllPending && State(instance) == 1) {
    DWORD start = GetTickCount();
    MSG msg;
    do {
      Sleep(100);
      if (PeekMessageW(&msg, instance->hwndFrame, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) return;
    } while (GetTickCount() - start < 10000);
  }
  uint64_t frame = reinterpret_cast<uintptr_t>(instance->hwndFrame);
  // The stacking order first; the windows it does not list yet (one still starting notes
  // itself only once its window stands) follow in z-order.
  int count = ShareClamp(view->stackingCount, EXIT_LIST_MAX);
  memcpy(view->exitAllList, view->stackingList, static_cast<size_t>(count) * sizeof view->exitAllList[0]);
  uint64_t found[EXIT_LIST_MAX];
  const int seen = CollectFrames(instance, found);
  for (int i = 0; i < seen && count < EXIT_LIST_MAX; ++i)
    if (std::find(view->exitAllList, view->exitAllList + count, found[i]) == view->exitAllList + count)
      view->exitAllList[count++] = found[i];
  view->exitAllCount = count;
  view->exitAllPosition = 0;
  for (int i = 0; i < count; ++i) {
    if (view->exitAllList[i] == frame) {
      view->exitAllPosition = i + 1 < count ? i + 1 : 0;
      break;
    }
  }
  view->exitAllStarter = frame;
  if (instance->config.live.fields.env.AutoSaveDesktop[0]) {
    // The desktop is written before any window closes.
    BroadcastToEditors(instance, WMX_EXITALL_PENDING, 0);
    SaveDesktop(instance, 0, nullptr);
  }
  ExitAllWindows(instance, step);
}

void ExitAllWindows(EditorInstance* instance, uint16_t step) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view) return;
  SetState(instance, 1);
  view->exitAllCommand = step;
  HWND self = instance->hwndFrame;
  const bool tabbed = IsTabbedWindow(instance);
  if (tabbed && IsExitVariant(step) &&
      (step == CMD_SAVE_AND_EXIT_ALL_NEXT || step == CMD_QUIT_ALL_NEXT || step == CMD_QUIT_ALL_UNASKED_NEXT ||
       !instance->edit.modified)) {
    // The frame is out of view while its tabs close one by one.
    SetWindowPos(instance->hwndTop, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (instance->hwndClient) AppSetFocus(instance->hwndClient);
  }
  // The next window: after this one in list order, never the starting window.
  int count = ShareExitCount(view);
  int position = view->exitAllPosition;
  if (position >= count) position -= count;
  HWND next = nullptr;
  for (int walked = 0; walked < count && position >= 0 && position < count; ++walked) {
    uint64_t entry = view->exitAllList[position];
    if (entry == view->exitAllStarter) break;
    HWND candidate = reinterpret_cast<HWND>(static_cast<uintptr_t>(entry));
    if (candidate != self && IsWindow(candidate) && GetLastActivePopup(candidate) == candidate) {
      next = candidate;
      break;
    }
    position = position + 1 >= count ? 0 : position + 1;
  }
  view->exitAllPosition = position + 1 >= count ? 0 : position + 1;
  if (!next) SetState(instance, 2);
  else if (TabModeOn(instance) && !IsWindowVisible(next)) SendTabRequest(instance, next, TABSUPD_SHOWACTIVE, 1);

  bool closed = false;
  switch (step) {
    case CMD_EXIT_ALL_NEXT:
    case CMD_EXIT_ALL_RULED_NEXT:
      if (!CloseEditorWindow(instance, step == CMD_EXIT_ALL_RULED_NEXT)) {
        SetState(instance, 0);
        ShowNoActivate(instance);
        return;
      }
      closed = true;
      break;
    case CMD_SAVE_AND_EXIT_ALL_NEXT:
      ExecuteCommand(instance, CMD_SAVE_AND_EXIT);
      if (instance->hwndFrame && IsWindow(instance->hwndFrame) && !instance->document.windowClosed) {
        SetState(instance, 0);
        ShowNoActivate(instance);
        return;
      }
      closed = true;
      break;
    case CMD_QUIT_ALL_NEXT:
    case CMD_QUIT_ALL_UNASKED_NEXT:
      QuitWithoutSaving(instance, step == CMD_QUIT_ALL_UNASKED_NEXT ||
                                      (instance->config.live.fields.env.DeleteAtNull[0] & 4));
      closed = instance->document.windowClosed != 0;
      break;
    case CMD_SAVE_ALL_NEXT:
    case CMD_SAVE_ALL_UPDATED_NEXT:
      if (step == CMD_SAVE_ALL_NEXT || instance->edit.modified) {
        SaveCommand(instance, CMD_SAVE);
        if (HWND front = TabModeOn(instance) ? OwnFrontWindow(instance) : nullptr)
          SendTabRequest(instance, front, TABSUPD_REFRESHTEXTS, 0);
      }
      break;
  }
  if (next && IsWindow(next)) {
    if (closed && !(TabModeOn(instance) && CommonFramesOn(instance))) SetForegroundWindow(next);
    RunCommandIn(next, step, COMMAND_QUEUED);
  } else {
    if (!closed) SetState(instance, 0);
    if (step == CMD_SAVE_ALL_NEXT || step == CMD_SAVE_ALL_UPDATED_NEXT) {
      HWND starter = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->exitAllStarter));
      if (starter && IsWindow(starter)) ActivateEditorWindow(instance, starter, nullptr);
    }
  }
}

namespace {

struct NextBelow {
  EditorInstance* instance;
  HWND self;
  bool passedSelf;
  HWND first;       // the topmost other window, when this one is not listed
  HWND found;
};

// A window that waits in a dialog of its own is passed over.
bool Usable(HWND window) { return IsWindow(window) && GetLastActivePopup(window) == window; }

BOOL CALLBACK FindNextBelow(HWND window, LPARAM param) {
  auto* n = reinterpret_cast<NextBelow*>(param);
  if (window == n->self) {
    n->passedSelf = true;
    return TRUE;
  }
  if (!IsWindowVisible(window) || !IsEditorWindow(n->instance, window, false, false) || !Usable(window)) return TRUE;
  if (n->passedSelf) {
    n->found = window;
    return FALSE;
  }
  if (!n->first) n->first = window;
  return TRUE;
}

// The chain's last window closed without a window to hand the activation to: a window
// shown and hidden again without taking it lets the system give it to the next one.
void PassActivationOn() {
  HWND w = CreateWindowExW(0, L"static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!w) return;
  ShowWindow(w, SW_SHOWNA);
  ShowWindow(w, SW_HIDE);
  DestroyWindow(w);
}

}  // namespace

namespace {

// The next tab right of this one in the group (wrapping), null for a lone window.
HWND NextTabInOrder(EditorInstance* instance) {
  int count = 0;
  HWND* list = TabOrderList(instance, &count);
  HWND next = nullptr;
  for (int i = 0; i < count && !next; ++i)
    if (list[i] == instance->hwndFrame && count > 1) next = list[(i + count - 1) % count];
  FreeTabList(list);
  return next;
}

// A group close of common-frame tabs: none of the group's documents is modified.
bool NoTabModified(EditorInstance* instance) {
  const TAB_GROUP* g = OwnTabSlot(instance);
  for (int e = 0, n = TabWindowCount(g); e < n; ++e) {
    HWND w = TabWindow(g->order[e]);
    if (w == instance->hwndFrame) {
      if (instance->edit.modified) return false;
      continue;
    }
    DWORD_PTR modified = 0;
    if (SendMessageTimeoutW(w, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 300, &modified) && modified) return false;
  }
  return true;
}

}  // namespace

void CloseAndPassOnExit(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  HWND self = instance->hwndFrame;
  HWND next = nullptr;
  HWND starter = nullptr;
  bool pastEnd = false;
  // The list of a relay is read only while one runs: a finished relay's list names
  // windows that are gone or were never asked to go.
  const int count = view && State(instance) != 0 ? ShareExitCount(view) : 0;
  bool groupClose = false;
  if (count == 0 && IsTabbedWindow(instance) && CommonFramesOn(instance) && NoTabModified(instance)) {
    SetWindowPos(instance->hwndTop, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (instance->hwndClient) AppSetFocus(instance->hwndClient);
    SetState(instance, 1);
    if (view) view->exitAllCommand = 0;
    groupClose = true;
  }
  if (count > 0) {
    const int position = view->exitAllPosition + 1;
    view->exitAllPosition = position;
    if (position < count) {
      HWND candidate = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->exitAllList[position]));
      if (candidate != self && Usable(candidate)) next = candidate;
    } else {
      starter = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->exitAllStarter));
      pastEnd = true;
    }
    if (!next) SetState(instance, 2);
  } else if (TabModeOn(instance) && instance->nTabGroup >= 0) {
    next = NextTabInOrder(instance);
    if (next && !Usable(next)) next = nullptr;
  } else {
    NextBelow n = {instance, self, false, nullptr, nullptr};
    EnumWindows(FindNextBelow, reinterpret_cast<LPARAM>(&n));
    next = n.found ? n.found : n.first;
  }
  if (groupClose && !next) SetState(instance, 2);
  if (!CloseEditorWindow(instance, 0)) {
    if (groupClose || count > 0) SetState(instance, 0);
    return;
  }
  if (next && IsWindow(next)) {
    if (groupClose) PostMessageW(next, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
    RunCommandIn(next, CMD_CLOSE_AND_PASS_ON, COMMAND_QUEUED);
    return;
  }
  PassActivationOn();
  if (pastEnd && starter && IsWindow(starter)) PostMessageW(starter, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
}

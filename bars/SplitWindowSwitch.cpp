// The window-switch commands: a divided view or a split pane is served first (the switch
// makes the other part live when it lies in the wanted direction), and only then does the
// switch go on to the neighbouring editor window in the stacking order, which is told
// with WMX_DIVIDED_REFRESH so that it shows the part the direction comes into.
#include "bars/SplitWindow.h"

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"
#include "shell/WindowOrderLists.h"
#include "platform/SharedMem.h"
#include "platform/TimerIds.h"

namespace {

constexpr DWORD kSwitchMutexWaitMs = 100;  // a switch that cannot have the mutex by then is dropped
constexpr DWORD kPlaceBehindPauseMs = 10;

bool IsNextSwitch(int command) {
  return command == CMD_NEXT_EDITOR || command == CMD_NEXT_EDITOR_MINIMIZE || command == CMD_NEXT_TAB;
}

// The split pane lies below or right of the live text.
bool PaneAfterText(const SplitPane* pane) { return pane->mode == 1 ? pane->yOffset != 0 : pane->xOffset != 0; }

HWND OwnFrame(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }
// The window a switch cycle lists for this editor: its frame, which in tab mode may be a
// tab inside a common frame.
HWND CycleWindow(EditorInstance* instance, bool tabs) { return tabs ? instance->hwndFrame : OwnFrame(instance); }

struct Neighbours {
  HWND previous, next;
};

// The editor windows from the top of the stacking order down: the one before the own window
// is the previous neighbour, the one after it the next; the ends wrap round.
Neighbours CollectNeighbours(EditorInstance* instance, bool withMinimized) {
  Neighbours n = {nullptr, nullptr};
  HWND own = OwnFrame(instance);
  HWND first = nullptr, last = nullptr;
  bool passed = false;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == own) {
      passed = true;
      continue;
    }
    if (!IsEditorWindow(instance, w, false, false) || !IsWindowVisible(w)) continue;
    if (!withMinimized && IsIconic(w)) continue;
    if (!first) first = w;
    last = w;
    if (!passed) n.previous = w;
    else if (!n.next) n.next = w;
  }
  if (!n.next) n.next = first;
  if (!n.previous) n.previous = last;
  return n;
}

// In tab mode the neighbours are the tabs beside this one (wrapping round the group); a
// window alone in its group goes on to the next group when "Ctrl+Tab at separated tab"
// asks for it.
Neighbours TabNeighbours(EditorInstance* instance) {
  Neighbours n = {nullptr, nullptr};
  int count = 0;
  HWND* list = TabOrderList(instance, &count);
  for (int i = 0; i < count; ++i) {
    if (list[i] != instance->hwndFrame || count < 2) continue;
    // The list holds the rightmost tab first: the next tab (to the right) stands before.
    n.next = list[(i + count - 1) % count];
    n.previous = list[(i + 1) % count];
  }
  FreeTabList(list);
  const int scope = instance->config.live.fields.env.ExEnv2[kTabSeparatedSwitchByte];
  if (!n.next && (scope == 1 || (scope == 2 && count <= 1))) {
    n.next = FirstTabOfNextGroup(instance);
    n.previous = LastTabOfPreviousGroup(instance);
  }
  return n;
}

// "ExEnv2" byte 26: while Ctrl is held, the switches walk the windows in the order they
// were last used, as that order stood when the first switch began.
constexpr int kRecentOrderSwitchByte = 26;
constexpr UINT kCycleEndCheckMs = 30;

// The editor windows from the top of the stacking order down, the own window included
// wherever it stands; 0 when more than capacity match (no cycle then). Tabs come from the
// order of activation instead: the tabs behind the front one are hidden, and hiding and
// showing them leaves their stacking order meaningless (the front tab may stand below
// them). Minimised tabs count; the own group's only unless the switch goes across groups.
int StackedEditorWindows(EditorInstance* instance, bool withMinimized, bool tabs, uint64_t* out, int capacity) {
  HWND own = CycleWindow(instance, tabs);
  int count = 0;
  if (tabs) {
    const TarnwickShareMem2ex* view = instance->shared.link.view;
    if (!view) return 0;
    const int group = FindTabGroupOfWindow(view, TabHandle(own));
    const int scope = instance->config.live.fields.env.ExEnv2[kTabSeparatedSwitchByte];
    const bool allGroups = scope == 1 || (scope == 2 && OwnTabWindowCount(instance) <= 1);
    const int listed = ShareActivationCount(view);
    bool ownListed = false;
    for (int i = 0; i < listed; ++i) ownListed = ownListed || view->activationList[i] == TabHandle(own);
    if (!ownListed) out[count++] = TabHandle(own);
    for (int i = 0; i < listed; ++i) {
      HWND w = TabWindow(view->activationList[i]);
      if (w != own && (!IsWindow(w) || (!allGroups && group >= 0 && FindTabGroupOfWindow(view, TabHandle(w)) != group)))
        continue;
      if (count == capacity) return 0;
      out[count++] = TabHandle(w);
    }
    return count;
  }
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != own) {
      if (!IsEditorWindow(instance, w, false, false) || !IsWindowVisible(w)) continue;
      if (!withMinimized && IsIconic(w)) continue;
    }
    if (count == capacity) return 0;
    out[count++] = TabHandle(w);
  }
  return count;
}

HWND ListedWindow(const TarnwickShareMem2ex* view, int index) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(view->switchList[index]));
}

// The neighbours in the cycle's snapshot, which the first switch takes (and the window's
// timer 22 ends once Ctrl is let go over the window in front). *behind: the window the
// own one goes back behind once it has handed over, so the snapshot's order stands.
Neighbours CycleNeighbours(EditorInstance* instance, TarnwickShareMem2ex* view, bool withMinimized, bool tabs,
                           HWND* behind) {
  Neighbours n = {nullptr, nullptr};
  *behind = nullptr;
  const uint64_t own = TabHandle(CycleWindow(instance, tabs));
  int count = view->switchCount > 0 && view->switchCount <= SWITCH_LIST_MAX ? view->switchCount : 0;
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (view->switchList[i] == own) at = i;
  if (at < 0) {
    count = StackedEditorWindows(instance, withMinimized, tabs, view->switchList, SWITCH_LIST_MAX);
    view->switchCount = count;
    for (int i = 0; i < count && at < 0; ++i)
      if (view->switchList[i] == own) at = i;
    if (count && instance->hwndClient) SetTimer(instance->hwndClient, TIMER_SWITCH_LIST, kCycleEndCheckMs, nullptr);
  }
  if (at < 0 || count < 2) return n;
  n.next = ListedWindow(view, (at + 1) % count);
  n.previous = ListedWindow(view, (at + count - 1) % count);
  if (at > 0) {
    *behind = ListedWindow(view, at - 1);
    if (*behind == n.next) *behind = at > 1 ? ListedWindow(view, at - 2) : nullptr;
  }
  return n;
}

// A switch to the previous window would otherwise swap the two front windows for ever: the
// own window goes down behind its old next neighbour, so repeated switches walk them all.
// The resident process (or the editor now in front) makes the move, so that it lands
// after the target's activation in that process's order of events.
void PlaceBehindOldNext(EditorInstance* instance, HWND oldNext) {
  HWND own = OwnFrame(instance);
  Sleep(kPlaceBehindPauseMs);   // the target's activation settles first
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  HWND resident = helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
  HWND front = GetForegroundWindow();
  HWND asked = resident && IsWindow(resident)                                          ? resident
               : front && front != own && IsEditorWindow(instance, front, false, false) ? front
                                                                                         : nullptr;
  int failed = 0;
  if (asked) SendMessageTimeout300(asked, WMX_PLACE_BEHIND, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(oldNext), &failed);
  if (!asked || failed) PlaceWindowBehind(own, oldNext);
  NoteWindowPlacedBehind(instance, own, oldNext);
}

// The own window goes back to its place in the cycle's order, unseen: directly behind the
// window that stood before it in the snapshot.
void PutBackInCycle(EditorInstance* instance, bool tabs, HWND behind) {
  if (!behind || !IsWindow(behind)) return;
  HWND own = CycleWindow(instance, tabs);
  SetWindowPos(own, behind, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  NoteWindowPlacedBehind(instance, own, behind);
}

HWND TextWindowOf(HWND frame) {
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  return text ? text : frame;
}

}  // namespace

int SwitchToOtherPart(EditorInstance* instance, int command) {
  const bool next = IsNextSwitch(command);
  const int state = DividedViewState(instance);
  if (state) {
    // Next goes to the lower half, the others to the upper one.
    if ((state == 1) != next) return 0;
    SwapDividedView(instance, 1);
    return 1;
  }
  SplitPane* pane = &instance->splitPane;
  if (pane->on) {
    if (PaneAfterText(pane) != next) return 0;
    SwapSplitPane(instance, 1);
    return 1;
  }
  return 0;
}

void ShowSwitchedPart(EditorInstance* instance, int command) {
  // Coming in forward the upper or left part is live, coming in backward the other one.
  const bool next = IsNextSwitch(command);
  const int state = DividedViewState(instance);
  if (state) {
    if ((state == 1) != next) SwapDividedView(instance, 1);
    return;
  }
  SplitPane* pane = &instance->splitPane;
  if (pane->on && PaneAfterText(pane) != next) SwapSplitPane(instance, 1);
}

int SwitchEditorWindow(EditorInstance* instance, int command, int inMacro) {
  if (!inMacro && !instance->bars->macroRunning(instance) && SwitchToOtherPart(instance, command)) return 1;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickActiveChange");
  if (mutex) {
    const DWORD waited = WaitForSingleObject(mutex, kSwitchMutexWaitMs);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(mutex);
      return 0;
    }
  }
  const bool withMinimized = command == CMD_NEXT_EDITOR_MINIMIZE || command == CMD_PREVIOUS_EDITOR_MINIMIZE;
  const bool tabs = TabModeOn(instance) && instance->nTabGroup >= 0;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  // In tab mode the order of last use is also that of the tab bar when it keeps the tabs
  // in that order.
  const bool recentOrder =
      instance->config.live.fields.env.ExEnv2[kRecentOrderSwitchByte] || (tabs && GetTabOrderMode(instance));
  const bool cycle = !inMacro && view && !instance->bars->macroRunning(instance) && recentOrder &&
                     (GetAsyncKeyState(VK_CONTROL) & 0x8000);
  HWND behind = nullptr;
  Neighbours n = cycle  ? CycleNeighbours(instance, view, withMinimized, tabs, &behind)
                 : tabs ? TabNeighbours(instance)
                        : CollectNeighbours(instance, withMinimized);
  // A tab of a common frame switched by a key while a macro of its window runs: the
  // neighbours come from the shared stacking order, and a switch back sends the own window
  // to the end of that order, so that repeated switches walk every window.
  if (tabs && !inMacro && IsTabbedWindow(instance) && instance->bars->macroRunning(instance)) {
    NeighboursInStackingOrder(instance, &n.previous, &n.next, withMinimized);
    if (!IsNextSwitch(command)) MoveWindowToBackOfOrder(instance);
  }
  HWND target = IsNextSwitch(command) ? n.next : n.previous;
  int done = 0;
  if (target && tabs) {
    if (!IsWindow(target)) {
      ReleaseTabGroupRef(instance);
      TabGroupRemoveWindow(instance, target);
    } else {
      // Keys typed meanwhile belong to the tab that comes forward.
      if (IsTabbedWindow(instance)) ForwardPendingKeys(target);
      HWND top = GetAncestor(target, GA_ROOT);
      if (top && GetForegroundWindow() != top) ActivateEditorWindow(instance, top, nullptr);
      SendTabRequest(instance, target, TABSUPD_DELAYEDSHOW, 0);
      PutBackInCycle(instance, true, behind);
      if (!inMacro) SendMessageTimeout300(TextWindowOf(target), WMX_DIVIDED_REFRESH, static_cast<WPARAM>(command), 0, nullptr);
      done = 1;
    }
  } else if (target) {
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    ActivateEditorWindow(instance, target, nullptr);
    // The own window goes back to its place in the cycle's order, unseen.
    if (behind && IsWindow(behind)) {
      PutBackInCycle(instance, false, behind);
    } else if (!cycle && !IsNextSwitch(command) && n.previous != n.next && n.next && IsWindow(n.next)) {
      PlaceBehindOldNext(instance, n.next);
    }
    if (!inMacro) SendMessageTimeout300(TextWindowOf(target), WMX_DIVIDED_REFRESH, static_cast<WPARAM>(command), 0, nullptr);
    done = 1;
  } else if (!inMacro && !instance->bars->macroRunning(instance)) {
    // No other window: the other part of the own window, in either direction.
    if (DividedViewState(instance)) {
      if (IsNextSwitch(command)) SwapDividedView(instance, 1);
      done = 1;
    } else if (instance->splitPane.on) {
      SwapSplitPane(instance, 1);
      done = 1;
    }
  }
  if (mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return done;
}

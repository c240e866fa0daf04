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

namespace {

constexpr DWORD kSwitchMutexWaitMs = 100;  // a switch that cannot have the mutex by then is dropped

bool IsNextSwitch(int command) {
  return command == CMD_NEXT_EDITOR || command == CMD_NEXT_EDITOR_MINIMIZE || command == CMD_NEXT_TAB;
}

// The split pane lies below or right of the live text.
bool PaneAfterText(const SplitPane* pane) { return pane->mode == 1 ? pane->yOffset != 0 : pane->xOffset != 0; }

HWND OwnFrame(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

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
  const Neighbours n = tabs ? TabNeighbours(instance) : CollectNeighbours(instance, withMinimized);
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
      if (!inMacro) SendMessageTimeout300(TextWindowOf(target), WMX_DIVIDED_REFRESH, static_cast<WPARAM>(command), 0, nullptr);
      done = 1;
    }
  } else if (target) {
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    ActivateEditorWindow(instance, target, nullptr);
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

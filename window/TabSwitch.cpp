#include "window/TabSwitch.h"
#include "platform/CommandSend.h"

#include "window/RestoreStrip.h"
#include "window/WindowOrders.h"

#include <string.h>
#include <dwmapi.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/EnvSettings.h"
#include "config/CommandNumbers.h"
#include "platform/CrossProcess.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowRecord.h"
#include "window/KeyCommand.h"
#include "bars/PaneHostWindow.h"
#include "bars/TabBar.h"
#include "bars/TabBarDrag.h"
#include "shell/TabGroups.h"
#include "window/TabPanes.h"
#include "bars/Toolbar.h"
#include "window/WindowMacro.h"
#include "window/WindowProcs.h"

namespace {

constexpr UINT kCloseAllQuestionFlags = MB_YESNOCANCEL | MB_ICONQUESTION;
constexpr uint32_t kTabEditKeepCloseAll = 1u << 2;   // set: the close button closes only this tab
constexpr uint32_t kTabEditAskCloseAll = 1u << 24;

int g_showingActiveTab = 0;  // ShowAsActiveTab is never re-entered within one process

// The group's windows from the leftmost tab to the rightmost, and this window's place.
int GroupLeftToRight(EditorInstance* instance, HWND* out, int* own) {
  int count = 0;
  HWND* list = TabOrderList(instance, &count);
  *own = -1;
  for (int i = 0; i < count; ++i) {
    out[i] = list[count - 1 - i];
    if (out[i] == instance->hwndFrame) *own = i;
  }
  FreeTabList(list);
  return count;
}

// The neighbour the rule picks (1 left tab, 2 right tab); null for a lone window.
HWND NeighbourByRule(EditorInstance* instance, int rule) {
  HWND windows[TAB_GROUP_WINDOWS];
  int own = -1;
  const int count = GroupLeftToRight(instance, windows, &own);
  if (count < 2) return nullptr;
  if (own < 0) return windows[0];
  HWND left = windows[(own + count - 1) % count], right = windows[(own + 1) % count];
  if (rule == TAB_AFTER_RIGHT) return own == count - 1 ? left : right;
  return own == 0 ? right : left;
}

HWND BeforeActive(EditorInstance* instance) {
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  const TAB_GROUP* g = OwnTabSlot(instance);
  if (!s || !g) return nullptr;
  for (int i = 0, n = ShareActivationCount(s); i < n; ++i) {
    HWND w = TabWindow(s->activationList[i]);
    if (w != instance->hwndFrame && TabIndexFromEnd(g, TabHandle(w)) >= 0) return w;
  }
  return nullptr;
}

// A window-switching key waiting in the queue runs at once; other keys typed for the old
// front window (before this one came into sight at shownAt) are dropped unless Ctrl is
// held (Ctrl+Tab cycles on). Keys that came after it showed are typed into the tab in
// sight: they stay.
void TakeQueuedKeys(EditorInstance* instance, DWORD shownAt) {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
    const uint16_t command = KeyToCommand(instance, static_cast<UINT>(msg.wParam), static_cast<uint32_t>(msg.lParam));
    if (command == CMD_NEXT_EDITOR || command == CMD_PREVIOUS_EDITOR || command == CMD_NEXT_TAB ||
        command == CMD_PREVIOUS_TAB) {
      PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      // As the key would have run it: through the frame, which hands it to the dispatcher.
      RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
      return;
    }
  }
  if (GetKeyState(VK_CONTROL) & 0x8000) return;
  auto before = [shownAt](const MSG& m) { return static_cast<LONG>(m.time - shownAt) < 0; };
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_UNICHAR, PM_NOREMOVE) && before(msg)) {
    if (!PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_UNICHAR, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // One that came in between the two looks is this window's own: back in the queue.
    if (!before(msg)) {
      PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
  }
}

void ShowTabbed(EditorInstance* instance, int noActivate) {
  HWND frame = instance->hwndFrame, common = instance->hwndTop;
  RestoreHiddenTab(instance);
  HWND front = OwnFrontWindow(instance);
  // A front window that has meanwhile moved to a frame of its own is not concealed: the
  // request that made this window the front may have come late.
  if (front && front != frame && IsWindow(front) && GetParent(front) == common) {
    AttachThreadInputToWindow(front, common, FALSE);
    ShowWindow(front, SW_HIDE);
    PostMessageW(front, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(frame));
    PostMessageW(front, WMX_TAB_ACTIVATED, 0, 0);
  }
  AttachThreadInputToWindow(frame, common, TRUE);
  SetOwnFrontWindow(instance, frame);
  if (!front) {
    RefreshTabBar(instance, 0, 0);
    return;
  }
  RECT client;
  GetClientRect(common, &client);
  const DWORD shownAt = GetTickCount();
  SetWindowPos(frame, HWND_TOP, 0, 0, client.right, client.bottom, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (!IsWindowVisible(common)) ShowWindow(common, SW_SHOWNA);
  AdoptFrontPanes(instance, front);
  FrameWindowProc(instance, frame, WM_ACTIVATEAPP, 1, 0);
  FrameWindowProc(instance, frame, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(front));
  UpdateTabWindowIcon(instance, 1);
  RefreshTabBar(instance, 0, 0);
  if (!instance->fRedrawFrozen) RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (!(helper && helper->sendToResident)) TakeQueuedKeys(instance, shownAt);
  if (IsWindowEnabled(common) && !noActivate) {
    ActivateEditorWindow(instance, common, nullptr);
    if (instance->hwndClient) AppSetFocus(instance->hwndClient);
  }
}

// The enabled popup of the window that is to come forward: its last active popup, or the
// visible window it owns that stands before that popup while the popup is disabled.
HWND EnabledPopup(HWND frame) {
  HWND p = GetLastActivePopup(frame);
  while (p && p != frame && !IsWindowEnabled(p)) {
    HWND before = GetWindow(p, GW_HWNDPREV);
    while (before && !(IsWindowVisible(before) && GetWindow(before, GW_OWNER) == frame)) before = GetWindow(before, GW_HWNDPREV);
    if (!before) break;
    p = before;
  }
  return p ? p : frame;
}

void ShowTopLevel(EditorInstance* instance, int noActivate) {
  HWND frame = instance->hwndFrame;
  RefreshTabBar(instance, 0, 0);
  HWND front = OwnFrontWindow(instance);
  if (!front || !IsWindow(front) || !IsWindowVisible(front)) {
    SetOwnFrontWindow(instance, frame);
  } else if (front != frame) {
    HWND popup = EnabledPopup(frame);
    int failed = 0;
    instance->tabBar.refreshGuard = 1;
    if (TakeOverPlacement(instance, front, noActivate, 1, &failed) && instance->toolbar)
      RefreshToolbarButton(instance->toolbar, CMD_ALWAYS_ON_TOP);
    instance->tabBar.refreshGuard = 0;
    if (GetForegroundWindow() == front) {
      SetWindowPos(popup, front, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      if (!noActivate) ActivateEditorWindow(instance, popup, nullptr);
    } else {
      ShowWindow(popup, SW_SHOWNA);
      ShowWindow(frame, SW_SHOWNA);
      if (!noActivate) ActivateEditorWindow(instance, popup, nullptr);
    }
    UpdateWindow(frame);
    if (!failed) {
      DWORD_PTR minimisedOut = 0;
      const bool keep = IsIconic(front) &&
                        SendMessageTimeoutW(front, WMX_QUERY_HIDDEN, 0, 0, SMTO_ABORTIFHUNG, 300, &minimisedOut) && minimisedOut;
      if (!keep) ShowWindowAsync(front, SW_HIDE);
    }
    popup = EnabledPopup(frame);
    if (!noActivate) ActivateEditorWindow(instance, popup, nullptr);
    SetOwnFrontWindow(instance, frame);
  }
  if (GetTabOrderMode(instance)) RefreshTabBar(instance, 0, 0);
}

}  // namespace

bool TabSwitchRunning() { return g_showingActiveTab != 0; }

void NotifyIdleCommonFrame(HWND commonFrame) {
  if (commonFrame && !IsWindowVisible(commonFrame) && !IsWindowEnabled(commonFrame)) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(commonFrame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_REUSE, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
  }
}

void ShowEditorWindowNoActivate(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (top) ShowWindow(top, SW_SHOWNA);
  ShowAsActiveTab(instance, 1);
}

void ShowAsActiveTab(EditorInstance* instance, int noActivate) {
  if (instance->fStandby || g_showingActiveTab || !TabModeOn(instance) || !instance->hwndFrame) return;
  if (instance->nTabGroup < 0) return;
  const bool tabbed = IsTabbedWindow(instance);
  const int state = instance->client.hiddenState;
  if (state != 0 && !(tabbed && state == 3)) return;
  g_showingActiveTab = 1;
  try {
    if (tabbed) ShowTabbed(instance, noActivate);
    else ShowTopLevel(instance, noActivate);
    UpdateTabWindowIcon(instance, 1);
  } catch (...) {
  }
  g_showingActiveTab = 0;
  // A tab coming to the front of its group is its window's activation: a tab of a common
  // frame gets no activation message of its own.
  TouchWindowOrder(instance);
}

void ActivateNextTab(EditorInstance* instance, int mode) {
  HWND frame = instance->hwndFrame;
  HWND front = OwnFrontWindow(instance);
  if (front != frame) {
    if (front) PostMessageW(front, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0);
    return;
  }
  int rule = mode ? TAB_AFTER_LEFT : static_cast<int>((instance->config.live.fields.env.TabEdit >> 5) & 7);
  HWND next = rule == TAB_AFTER_BEFORE_ACTIVE ? BeforeActive(instance) : nullptr;
  if (rule == TAB_AFTER_BEFORE_ACTIVE && !next) rule = TAB_AFTER_LEFT;
  if (!next) next = NeighbourByRule(instance, rule);
  for (int attempt = 0; attempt < 2 && next && next != frame; ++attempt) {
    TabGroupRemoveWindow(instance, frame);
    if (mode == 0) AttachThreadInputToWindow(next, frame, TRUE);
    SendTabRequest(instance, next, TABSUPD_SHOWACTIVE, mode == 2 ? 1 : 0);
    if (mode == 0) AttachThreadInputToWindow(next, frame, FALSE);
    if (OwnFrontWindow(instance) == next) break;
    // The window left the order list: its place there now holds the next candidate.
    next = NeighbourByRule(instance, TAB_AFTER_LEFT);
    if (!next) {
      const TAB_GROUP* g = OwnTabSlot(instance);
      next = TabWindowCount(g) > 0 ? TabWindow(g->order[TabWindowCount(g) - 1]) : nullptr;
    }
  }
}

int TakeOverPlacement(EditorInstance* instance, HWND previousFront, int noActivate, int show, int* failed) {
  HWND own = instance->hwndFrame;
  *failed = 0;
  const bool tabbed = IsTabbedWindow(instance);
  if (g_fVistaOrLater && !tabbed) {
    // The window takes another's place: an animation would show it flying in.
    const BOOL off = TRUE;
    LateDwmSetWindowAttribute(own, DWMWA_TRANSITIONS_FORCEDISABLED, &off, sizeof off);
  }
  HWND source = tabbed ? GetParent(previousFront) : previousFront;
  instance->tabBar.paneChanges = 0;
  TabPlacementRecord record = {};
  HANDLE mapping = RequestViaMapping(source, WMX_QUERY_PLACEMENT, sizeof record);
  bool got = false;
  if (mapping) {
    const auto* answer = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof record));
    if (answer) {
      if (answer[0] == 0xFF) *failed = 1;
      else {
        memcpy(&record, answer, sizeof record);
        got = record.placement.length == WINDOW_PLACEMENT_BYTES;
      }
      UnmapViewOfFile(answer);
    }
    CloseHandle(mapping);
  }
  if (!got) GetPlacementForTab(source, &record);
  WINDOWPLACEMENT wp = record.placement;
  wp.length = sizeof wp;
  if (!show) wp.showCmd = SW_HIDE;
  else if (noActivate) wp.showCmd = SW_SHOWNA;
  // The normal position of a window that was snapped or dragged while maximised is not
  // where it stood: the record's rectangle is.
  if (g_fWin7OrLater && wp.showCmd == SW_SHOWNORMAL && !IsRectEmpty(&record.current))
    wp.rcNormalPosition = record.current;
  // A frame maximised over the work area (full screen) is only allowed there while the
  // over-the-work-area mark is set.
  ClientPart* client = &instance->client;
  const uint8_t hadMark = client->fullScreen;
  const bool sourceFull = IsZoomedOverWorkArea(source);
  if (!hadMark && sourceFull) client->fullScreen = 1;
  // The frame takes the source's full screen with its style (no caption), or leaves its own
  // for the source's ordinary place.
  if (wp.showCmd == SW_SHOWMAXIMIZED) SetFullScreenStyle(own, sourceFull, false);
  else if (wp.showCmd != SW_HIDE && !sourceFull) SetFullScreenStyle(own, false, false);
  SetWindowPlacement(own, &wp);
  client->fullScreen = hadMark;
  // A save-all relay passes through the windows without taking the panes along.
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  const uint16_t running = view ? view->exitAllCommand : 0;
  if (running != CMD_SAVE_ALL_NEXT && running != CMD_SAVE_ALL_UPDATED_NEXT) AdoptFrontPanes(instance, previousFront);
  if (wp.showCmd == SW_SHOWMAXIMIZED && client->restoreButtonRequest) {
    CreateRestoreButton(instance);
    client->restoreButtonRequest = 0;
  }
  HMONITOR sourceMonitor = MonitorFromWindow(source, MONITOR_DEFAULTTONEAREST);
  if (sourceMonitor != MonitorFromWindow(own, MONITOR_DEFAULTTONEAREST)) MoveWindowToMonitor(own, 0, sourceMonitor, 1);
  const bool sourceTop = (GetWindowLongPtrW(source, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const bool ownTop = (GetWindowLongPtrW(own, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (sourceTop != ownTop) {
    SetWindowPos(own, sourceTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
  }
  return 0;
}

void RestoreHiddenTab(EditorInstance* instance) {
  if (!IsTabbedWindow(instance) || instance->client.hiddenState != 3) return;
  HWND frame = instance->hwndFrame;
  if (!OwnFrontWindow(instance)) SetOwnFrontWindow(instance, frame);
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  NotifyIdleCommonFrame(instance->hwndTop);
  instance->client.hiddenState = 0;
  TabGroupInsertWindow(instance, frame, TAB_INSERT_BY_SETTING);
  if (!IsWindowVisible(instance->hwndTop)) ShowWindow(instance->hwndTop, SW_SHOWNA);
  if (instance->client.endSessionWindow) ShowWindow(instance->client.endSessionWindow, SW_HIDE);
}

void RestoreMinimisedTab(EditorInstance* instance) {
  if (instance->client.hiddenState != 3) return;
  if (IsTabbedWindow(instance)) {
    // ShowAsActiveTab takes a tabbed window of state 3 back into its group first.
    ShowAsActiveTab(instance, 0);
    return;
  }
  instance->client.hiddenState = 0;
  TabGroupInsertWindow(instance, instance->hwndFrame, TAB_INSERT_BY_SETTING);
  if (!OwnFrontWindow(instance)) SetOwnFrontWindow(instance, instance->hwndFrame);
  ShowWindow(instance->hwndFrame, SW_RESTORE);
  ShowAsActiveTab(instance, 0);
}

int ConfirmCloseFrame(EditorInstance* instance, HWND frame, WPARAM command) {
  const uint32_t tabEdit = instance->config.live.fields.env.TabEdit;
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if ((command & 0xFFF0) != SC_CLOSE || instance->fClosing || (helper && helper->sendToResident) ||
      WindowMacroRunning(instance) || instance->client.hiddenState != 0 || (tabEdit & kTabEditKeepCloseAll) ||
      !TabModeOn(instance))
    return 0;
  if (IsOutputPaneBusy(instance)) {
    // The job would lose its window.
    ShowWindow(frame, SW_SHOWNA);
    ShowMessageEx(instance, "Can not close window, bacause processing output pane.", nullptr, MB_ICONERROR);
    return 1;
  }
  if ((tabEdit & kTabEditAskCloseAll) && OwnTabWindowCount(instance) > 1) {
    const int answer = ShowMessageEx(instance, "Close all tab?\n[Yes] to close all tab.\n[No] to close current tab.",
                                     nullptr, kCloseAllQuestionFlags);
    if (answer == IDCANCEL) return 1;
    if (answer == IDNO) return 0;
  }
  if (TarnwickShareMem2ex* s = instance->shared.link.view) {
    s->exitAllStarter = 0;
    s->exitAllCount = 0;
    s->exitAllPosition = 0;
  }
  RunCommandIn(frame, CMD_CLOSE_AND_PASS_ON, COMMAND_NOW);
  return 1;
}

void TabActivatedTitle(EditorInstance* instance, WPARAM kind) {
  if (!TabModeOn(instance)) return;
  instance->program->updateWindowTitle(instance);
  if (kind == 0) instance->program->autoSave(instance, AUTO_SAVE_NOW);
}

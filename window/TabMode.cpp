/*
 * Moves an editor window between a top-level frame and a child frame inside a common frame, and
 * carries a change of tab mode through the editor windows. ResetTabGroups runs three phases,
 * handling its own window before the broadcast in each; the middle one applies TabModeSwitch,
 * which joins or leaves the common frame and rebuilds the tab bar. Both directions create a new
 * frame and give it to SwapFrame, which moves the children and replaces the kept handles. Group
 * records sit in the shared view, where commonFrame is written under LockSharedSmall. A joined
 * window also runs a thread timer that watches its common frame.
 */
#include "window/TabMode.h"

#include <initializer_list>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "platform/ShareLock.h"
#include "shell/EditorWindows.h"
#include "window/IconWorker.h"
#include "window/MenuParts.h"
#include "outline/OutlinePane.h"
#include "bars/TabBar.h"
#include "shell/TabGroups.h"
#include "window/TabSwitch.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "window/WindowProcs.h"
#include "window/WindowParts.h"

namespace {

constexpr DWORD kTabUpdateMutexMs = 3000;
constexpr UINT kCommonFrameRequestMs = 15000;  // the resident window waits up to 5 s for each frame thread
constexpr UINT kFrameWatchMs = 1000;
constexpr UINT kModeSwitchSendMs = 15000, kPhaseSendMs = 2000;
constexpr DWORD kChildFrameStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP;
// Neither style holds WS_VISIBLE: LeaveCommonFrame shows the top-level frame itself, once the
// children are in it and laid out.
constexpr DWORD kTopFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;

// The one editor instance of a process whose frame the thread timer watches.
EditorInstance* g_watched = nullptr;
// The system picks the id, because the timer belongs to the thread and not to a window; KillTimer
// needs it back. 0 means that no timer runs.
UINT_PTR g_watchTimer = 0;

// Code here that reads through the view tests it for null first.
TarnwickShareMem2ex* View(EditorInstance* instance) { return instance->shared.link.view; }

// The frame handle of the instance is now window: every record of the instance that kept
// the frame follows.
void AdoptFrame(EditorInstance* instance, HWND frame, HWND top) {
  instance->hwndFrame = frame;
  // For a window of its own top equals frame; for a joined window it is the common frame.
  // TabModeSwitch compares the two to learn whether there is a common frame to leave.
  instance->hwndTop = top;
  instance->dock.frame = frame;
  instance->fontSet.window = frame;
  instance->shared.link.frame = frame;
  instance->shared.link.top = top;
  // Null stays null, so only a paint window that was already set follows the frame.
  if (instance->funcKeys.paintWindow) instance->funcKeys.paintWindow = frame;
}

// A floating toolbar and a floating outline pane follow the window's new top-level window.
void ReownFloatingParts(EditorInstance* instance, HWND top) {
  if (instance->toolbar) ReownFloatingToolbar(instance->toolbar, top);
  // On a top-level window GWLP_HWNDPARENT sets the owner, not the parent, so the pane stays
  // floating.
  if (OUTLINE_PANE* pane = instance->outlinePane; pane && pane->window && pane->placement == OUTLINE_FLOATING)
    SetWindowLongPtrW(pane->window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
}

// The window's children move into frame, which takes the old frame's place everywhere; the
// old frame, no longer bound to the instance, is destroyed.
void SwapFrame(EditorInstance* instance, HWND frame, HWND top) {
  // Kept in a local, since AdoptFrame overwrites hwndFrame and the old frame is needed to the end.
  HWND old = instance->hwndFrame;
  // Called with 0 while hwndFrame is still the old frame, and with 1 below once it is the new one.
  ApplyDropMode(instance, 0);
  // Must come before the old frame is destroyed: DestroyWindow takes the remaining children along.
  ReparentChildren(old, frame);
  // The old frame's window procedure still gets WM_DESTROY and WM_NCDESTROY, by which time the
  // instance belongs to the new frame.
  SetWindowLongPtrW(old, GWLP_USERDATA, 0);
  ReplaceWindowInSharedBlock(instance, old, frame);
  AdoptFrame(instance, frame, top);
  instance->tabs.switching = 0;
  ApplyDropMode(instance, 1);
  // The floating parts are owned by the top-level window: they would go with the old frame.
  ReownFloatingParts(instance, top);
  DestroyFrameWithIcons(old);
}

// No resident process can be had: tab mode goes on with top-level tabs until the processes end.
void FallBackToTopLevelTabs(EditorInstance* instance) {
  // The live setting holds 0 where the shared block holds 1 for the same state; a change to one
  // needs the opposite value in the other.
  instance->config.live.fields.env.TabEditCommFrameInv = 0;
  if (TarnwickShareMem2ex* s = View(instance)) s->tabEditCommFrame = 1;
}

// Looks for a live resident window, starts the process if there is none and looks once more. The
// result can still be null, and both callers then fall back to top-level tabs.
HWND LiveResident(EditorInstance* instance) {
  HWND resident = GetLiveResidentWindow(instance);
  if (resident) return resident;
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->residentWindow = 0;
  EnsureResidentProcess(instance, 1);
  return GetLiveResidentWindow(instance);
}

// False for a null window. The buffer takes 31 characters and the terminator, so a longer class
// name would be cut and could not match; the comparison heeds case.
bool ClassIs(HWND window, const WCHAR* name) {
  WCHAR cls[32];
  return window && GetClassNameW(window, cls, 32) && wcscmp(cls, name) == 0;
}

// Looks at direct children only, from the top of the z-order; null when none has the class.
HWND FirstTextWindowChild(HWND frame) {
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassIs(c, L"TW32CLIENT")) return c;
  return nullptr;
}

// A thread timer's callback is given no instance, which is why g_watched exists.
VOID CALLBACK FrameWatchTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  EditorInstance* instance = g_watched;
  if (!instance) return;
  // The window has left its common frame since the last tick, so the timer stops itself.
  if (!IsTabbedWindow(instance)) {
    SetFrameWatchTimer(instance, 0);
    return;
  }
  RepairTabFocus(instance);
  // The flag keeps later ticks from posting a second quit message.
  if (!IsWindow(instance->hwndTop) && !instance->fQuitPosted) {
    // The common frame went away (its thread ended): the editor ends with it.
    instance->fQuitPosted = 1;
    PostQuitMessage(0);
  }
}

}  // namespace

HWND ReparentChildren(HWND oldParent, HWND newParent) {
  HWND result = nullptr;
  HWND child = GetWindow(oldParent, GW_CHILD);
  while (child) {
    // Read before SetParent: afterwards the child's next sibling would be one under the new
    // parent, and the rest of the old parent's children would be missed.
    HWND next = GetWindow(child, GW_HWNDNEXT);
    result = SetParent(child, newParent);
    child = next;
  }
  // SetParent gives the previous parent, or null on failure. Only the last child's result is
  // returned, so an earlier failure does not show, and null also comes back when there were no
  // children.
  return result;
}

BOOL DestroyFrameWithIcons(HWND window) {
  // The icons are fetched first, because a destroyed window can no longer answer WM_GETICON. Their
  // handles must not be used elsewhere after this call.
  for (WPARAM kind : {static_cast<WPARAM>(ICON_BIG), static_cast<WPARAM>(ICON_SMALL)}) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    if (icon) DestroyIcon(icon);
  }
  return DestroyWindow(window);
}

void NotifyIdleCommonFrame(HWND commonFrame) {
  // Idle means hidden and disabled at once; a frame that is only hidden gets no message.
  if (commonFrame && !IsWindowVisible(commonFrame) && !IsWindowEnabled(commonFrame)) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(commonFrame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_REUSE, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
  }
}

HWND RequestCommonFrame(EditorInstance*, HWND resident, int group, bool topmost) {
  DWORD_PTR answer = 0;
  // The low word is the group, bit 16 the topmost wish: group 3 with topmost gives 0x10003.
  const LPARAM argument = static_cast<LPARAM>((group & 0xFFFF) | (topmost ? 0x10000 : 0));
  if (!SendMessageTimeoutW(resident, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_GETFRAME, argument, SMTO_ABORTIFHUNG,
                           kCommonFrameRequestMs, &answer))
    return nullptr;
  HWND frame = reinterpret_cast<HWND>(answer);
  // The frame belongs to another process and may have gone by the time the answer is read, so the
  // handle is tested before it is handed out.
  return frame && IsWindow(frame) ? frame : nullptr;
}

// Turning it on again keeps the running timer and only renews the watched instance.
void SetFrameWatchTimer(EditorInstance* instance, int on) {
  if (on) {
    g_watched = instance;
    if (!g_watchTimer) g_watchTimer = SetTimer(nullptr, 0, kFrameWatchMs, FrameWatchTimerProc);
    instance->tabs.frameWatch = 1;
  } else {
    if (g_watchTimer) KillTimer(nullptr, g_watchTimer);
    g_watchTimer = 0;
    if (g_watched == instance) g_watched = nullptr;
    instance->tabs.frameWatch = 0;
  }
}

// Here the child frame itself is kept, so no SwapFrame is needed: only the records of the
// top-level window change. Moving into the frame it is already in does nothing.
void MoveIntoCommonFrame(EditorInstance* instance, HWND commonFrame) {
  if (!commonFrame || commonFrame == instance->hwndTop) return;
  SetParent(instance->hwndFrame, commonFrame);
  instance->hwndTop = commonFrame;
  instance->shared.link.top = commonFrame;
  instance->hwndNotifyFrame = commonFrame;
  RECT client;
  GetClientRect(commonFrame, &client);
  // A client rectangle starts at 0,0, so right and bottom are the width and height that fill the
  // common frame.
  SetWindowPos(instance->hwndFrame, HWND_TOP, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
  SetFrameWatchTimer(instance, 1);
  NotifyIdleCommonFrame(commonFrame);
  ReownFloatingParts(instance, commonFrame);
  UpdateEndSessionWindow(instance, 1);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_ALWAYS_ON_TOP);
}

// Does nothing for a window that is already tabbed. The old frame stays in use until the child
// frame exists, so a failed creation leaves the window with the frame it had.
void JoinCommonFrame(EditorInstance* instance, int show, TAB_GROUP* group) {
  TarnwickShareMem2ex* s = View(instance);
  if (!s || !group || IsTabbedWindow(instance)) return;
  // The index comes from pointer distance, so group must point into the tabGroups array of this
  // same view.
  const int index = static_cast<int>(group - s->tabGroups);
  HWND common = TabWindow(group->commonFrame);
  // A recorded handle may outlive its window, so a dead one is replaced by asking the resident
  // window for a new frame.
  if (!common || !IsWindow(common)) {
    HWND resident = LiveResident(instance);
    if (!resident) {
      FallBackToTopLevelTabs(instance);
      return;
    }
    common = RequestCommonFrame(instance, resident, index, false);
    if (!common) {
      ShowMessageEx(instance, "Error at create common frame.(4)", nullptr, MB_ICONERROR);
      return;
    }
    if (LockSharedSmall()) {
      group->commonFrame = TabHandle(common);
      UnlockSharedSmall();
    }
  }
  NotifyIdleCommonFrame(common);
  HWND old = instance->hwndFrame;
  // Read now, as the old frame is gone after SwapFrame.
  const bool topmost = (GetWindowLongPtrW(old, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (show) {
    if (IsZoomed(old)) {
      SendMessageTimeoutW(common, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
    } else {
      RECT r;
      GetWindowRect(old, &r);
      // The common frame takes the window's place on screen: a window from 100,50 to 900,650 puts
      // it at 100,50 with 800 by 600.
      SetWindowPos(common, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
    }
    SetWindowPos(common, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  RECT client;
  // Measured after the common frame has its final size, so that the child frame fills it.
  GetClientRect(common, &client);
  // Raised while a second frame is created for the same instance; SwapFrame lowers it once the new
  // handle is adopted, the failure path below at once.
  instance->tabs.switching = 1;
  HWND child = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"Tarnwick32Class", L"", kChildFrameStyle, 0, 0, client.right, client.bottom, common,
                               nullptr, GetModuleHandleW(nullptr), instance);
  if (!child) {
    instance->tabs.switching = 0;
    return;
  }
  // A child frame has no menu bar: the common frame shows one. The window keeps its menu
  // (its states are still kept on it) until it has a frame of its own again.
  SetMenu(old, nullptr);
  // Destroying a window also destroys the menu set on it. The menu is detached by now, so
  // instance->hMenu outlives the old frame.
  SwapFrame(instance, child, common);
  instance->hwndNotifyFrame = common;
  // The old frame's system menu went with it, and LeaveCommonFrame fetches a new one.
  instance->client.systemMenu = nullptr;
  SetFrameWatchTimer(instance, 1);
  instance->program->updateWindowTitle(instance);
  if (show) SetWindowPos(common, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateEndSessionWindow(instance, 0);
  RelayoutClient(instance, 1);
}

void LeaveCommonFrame(EditorInstance* instance, int show, int formerGroup) {
  HWND common = instance->hwndTop, old = instance->hwndFrame;
  // TabModeSwitch has already set the number to 0; the former one is put back so that the slot
  // lookup and the removal below deal with the group being left.
  instance->nTabGroup = formerGroup;
  TAB_GROUP* group = OwnTabSlot(instance);
  // Must be read before the window is taken out of the group.
  const bool wasFront = group && TabWindow(group->frontWindow) == old;
  ReleaseTabGroupRef(instance);
  TabGroupRemoveWindow(instance, old);
  WINDOWPLACEMENT wp = {sizeof wp};
  GetWindowPlacement(common, &wp);
  RECT r;
  // A minimised window's GetWindowRect does not give its restored place, so the normal rectangle
  // is used.
  if (IsIconic(common)) r = wp.rcNormalPosition;
  else GetWindowRect(common, &r);
  const bool zoomed = IsZoomed(common) != 0;
  const bool topmost = (GetWindowLongPtrW(common, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  HWND emptied = nullptr;
  // Tested after this window is out. With no window left the common frame is told at the end; its
  // record is cleared only when no member is left either.
  if (group && group->windowCount <= 0) {
    emptied = common;
    if (group->memberCount <= 0 && LockSharedSmall()) {
      group->commonFrame = 0;
      UnlockSharedSmall();
    }
  }
  instance->nTabGroup = 0;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  // With the common frame at 100,80 to 900,680, each tab gets 800 by 600, but only the front tab
  // gets 100,80. The others keep CW_USEDEFAULT, so the system places them and they do not all land
  // on one spot. A maximised frame uses defaults throughout.
  if (!zoomed) {
    cx = r.right - r.left;
    cy = r.bottom - r.top;
    if (wasFront) x = r.left, y = r.top;
  }
  instance->tabs.switching = 1;
  HWND frame = CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"Tarnwick32Class", L"", kTopFrameStyle | (zoomed ? WS_MAXIMIZE : 0),
                               x, y, cx, cy, nullptr, nullptr, GetModuleHandleW(nullptr), instance);
  if (!frame) {
    instance->tabs.switching = 0;
    return;
  }
  SwapFrame(instance, frame, frame);
  instance->hwndNotifyFrame = nullptr;
  SetFrameWatchTimer(instance, 0);
  HMENU kept = instance->hMenu;
  instance->hMenu = GetMenu(frame);
  // The menu kept while the window was a child frame belongs to no window, so nothing else would
  // free it; the new frame's menu has taken its place.
  if (kept && kept != instance->hMenu) DestroyMenu(kept);
  instance->client.systemMenu = GetSystemMenu(frame, FALSE);
  LoadMainMenu(instance, 0);
  AppendFullScreenMenu(instance);
  SetWindowDocumentIcon(instance, instance->client.icons[0]);
  instance->program->updateWindowTitle(instance);
  RelayoutClient(instance, 1);
  if (show) {
    ShowWindow(frame, zoomed ? SW_SHOWMAXIMIZED : SW_SHOW);
    ActivateEditorWindow(instance, frame, nullptr);
  } else {
    // Read before ShowWindow, so that the new frame can be put right behind the window the user is
    // working in.
    HWND foreground = GetForegroundWindow();
    ShowWindow(frame, zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNA);
    if (foreground && foreground != frame)
      SetWindowPos(frame, foreground, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Left to the end, when the child frame is out of the common frame, and posted so that this
  // window does not wait for the other process.
  if (emptied && IsWindow(emptied)) PostMessageW(emptied, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 1);
  UpdateEndSessionWindow(instance, 0);
}

// Text windows serve as the lasting handle: a frame switch destroys the frame but only re-parents
// its children. On the way back GetParent finds whichever frame holds the text window now.
void ConvertPartnerHandles(EditorInstance* instance, int toTextWindows) {
  for (HWND& partner : instance->tabs.partners) {
    if (!partner) continue;
    if (toTextWindows) {
      partner = FirstTextWindowChild(partner);
    } else {
      // A handle that is no longer a text window becomes null instead of a wrong frame.
      HWND parent = ClassIs(partner, L"TW32CLIENT") ? GetParent(partner) : nullptr;
      partner = parent;
    }
  }
  if (!toTextWindows && instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_ALWAYS_ON_TOP);
}

void BroadcastTabsUpdate(EditorInstance* instance, WPARAM code, LPARAM argument) {
  HWND windows[EDITOR_LIST_MAX];
  // Tabs behind the front one are hidden, so hidden windows must be in the list.
  const int n = EnumEditorWindowsByZOrder(instance, windows, EDITOR_LIST_MAX,
                                          EDITOR_LIST_MINIMIZED | EDITOR_LIST_HIDDEN | EDITOR_LIST_UNASKED);
  // A window's switch makes a new frame and moves its children: it takes longer than a
  // plain notice. A send that runs out before the window takes it is dropped, and the
  // phases must not overlap, so each window is given time for its switch.
  const UINT limit = code == TABSUPD_MODESWITCH ? kModeSwitchSendMs : kPhaseSendMs;
  for (int i = 0; i < n; ++i) {
    // The sender is skipped because ResetTabGroups handles its own window directly.
    if (windows[i] == instance->hwndFrame || !IsWindow(windows[i])) continue;
    DWORD_PTR ignored;
    SendMessageTimeoutW(windows[i], WMX_TABS_UPDATE, code, argument, SMTO_ABORTIFHUNG, limit, &ignored);
  }
}

void TabModeSwitch(EditorInstance* instance, int initiator) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickTabupdate");
  // If the wait runs out, the switch goes on without the mutex; the result is kept to decide about
  // the release.
  const DWORD waited = mutex ? WaitForSingleObject(mutex, kTabUpdateMutexMs) : WAIT_FAILED;
  LoadTabEditSettings(&instance->config);
  const bool on = TabModeOn(instance);
  instance->tabs.applied = on ? 1 : 0;
  // Saved before the reset, since LeaveCommonFrame needs the group the window came from.
  const int formerGroup = instance->nTabGroup;
  instance->nTabGroup = 0;
  if (on) {
    TAB_GROUP* group0 = TabSlotAt(View(instance), 0);
    if (CommonFramesOn(instance) && !IsTabbedWindow(instance)) JoinCommonFrame(instance, initiator, group0);
    const bool front = group0 && TabWindow(group0->frontWindow) == instance->hwndFrame;
    // Only the front tab of group 0 stays in view; standby windows and those hidden for another
    // reason are left as they are.
    if (!instance->fStandby && !front && instance->client.hiddenState == 0) ShowWindow(instance->hwndFrame, SW_HIDE);
    EnsureCommonControls();
    DestroyTabBar(instance);
    CreateTabBar(instance, initiator);
    if (initiator) {
      ShowAsActiveTab(instance, 0);
      ActivateEditorWindow(instance, instance->hwndTop ? instance->hwndTop : instance->hwndFrame, nullptr);
    }
  } else {
    // Top-level tabs have equal handles here and keep their frame.
    if (instance->hwndTop && instance->hwndTop != instance->hwndFrame) LeaveCommonFrame(instance, initiator, formerGroup);
    DestroyTabBar(instance);
    // Set after LeaveCommonFrame, which leaves 0 behind; -1 stands for no group.
    instance->nTabGroup = -1;
    // A top-level tab that was kept out of view is a window of its own again.
    if (instance->client.hiddenState == 0 && !IsWindowVisible(instance->hwndFrame) && !instance->fStandby)
      ShowWindow(instance->hwndFrame, SW_SHOWNA);
  }
  RelayoutClient(instance, 0);
  SetWindowDocumentIcon(instance, instance->client.icons[0]);
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_TAB_MODE);
  if (mutex) {
    // An abandoned mutex is owned by the waiter too and must be released; after a timeout it is
    // not owned.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
}

void ResetTabGroups(EditorInstance* instance) {
  // The resident and common frame windows are not editors, so they pass the job to the first
  // editor window and wait up to 10 s.
  if (instance->fResident || instance->fCommonFrame) {
    if (TabModeOn(instance)) EndStandbyEditors(instance);
    if (HWND first = GetFirstEditorWindow(instance)) {
      DWORD_PTR ignored;
      SendMessageTimeoutW(first, WMX_TABS_UPDATE, TABSUPD_RESETGROUPS, 1, SMTO_ABORTIFHUNG, 10000, &ignored);
    }
    return;
  }
  TarnwickShareMem2ex* s = View(instance);
  if (!s) return;
  // Has to be finished in the windows before any frame is replaced, or the partner handles would
  // name destroyed frames.
  HandleTabsUpdate(instance, TABSUPD_TOTEXTWINDOWS, 0);
  BroadcastTabsUpdate(instance, TABSUPD_TOTEXTWINDOWS, 0);
  const bool on = TabModeOn(instance);
  if (on) {
    EndStandbyEditors(instance);
    // Settled before the switch, so that windows do not each look for a resident process that
    // cannot be had.
    if (CommonFramesOn(instance) && !LiveResident(instance)) FallBackToTopLevelTabs(instance);
    if (LockSharedSmall()) {
      ClearTabGroupsForReset(s, TabHandle(instance->hwndFrame));
      UnlockSharedSmall();
    }
    instance->nTabGroup = 0;
    int count = 0;
    FreeTabList(TabOrderList(instance, &count));
  }
  // Marks the initiator's own switch only; it is lowered before the others are told.
  instance->tabBar.resetMark = 1;
  HandleTabsUpdate(instance, TABSUPD_MODESWITCH, 1);
  instance->tabBar.resetMark = 0;
  BroadcastTabsUpdate(instance, TABSUPD_MODESWITCH, 0);
  // Converted back only after the other windows were sent their switch, so that the parents found
  // are the new frames.
  HandleTabsUpdate(instance, TABSUPD_TOFRAMES, 0);
  BroadcastTabsUpdate(instance, TABSUPD_TOFRAMES, 0);
  if (on) {
    // Every window has entered group 0 now: the initiator shows as its front tab.
    ShowAsActiveTab(instance, 0);
  } else if (HWND resident = GetLiveResidentWindow(instance)) {
    PostMessageW(resident, WMX_PANE_HOSTCMD, PANEHOST_FREEFRAMEPOOL, 0);
  }
}

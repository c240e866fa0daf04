#include "window/CommonFrameProc.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "platform/CrossProcess.h"
#include "platform/ShareLock.h"
#include "shell/SenderCheck.h"
#include "shell/EditorWindows.h"
#include "window/MenuParts.h"
#include "shell/TabGroups.h"
#include "shell/WindowDoc.h"
#include "window/WindowProcs.h"
#include "window/ViewScrolling.h"
#include "window/DispatchKeys.h"
#include "platform/WindowUtil.h"
#include "shell/WindowQueries.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowRecord.h"
#include "config/EnvSettings.h"
#include "platform/TimerIds.h"

namespace {

constexpr UINT kEnableTimerMs = 1000, kFocusTimerMs = 100;
constexpr UINT kForwardMs = 300, kCompareQueryMs = 500;
constexpr int kMissesBeforeCheck = 3;

HWND FirstEditorChild(HWND frame) {
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsFrameClassWindow(c)) return c;
  return nullptr;
}

HWND Resident(EditorInstance* frame) {
  const TarnwickSharedMem* helper = frame->shared.link.helper;
  return helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
}

void ForwardToChildren(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, HWND except) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != except) ForwardMessage(c, message, wParam, lParam);
}

// The frame names its group, the group names it back: its front window is the tab.
void RefreshFrameTab(EditorInstance* frame) {
  HWND window = frame->hwndFrame;
  TAB_GROUP* g = OwnTabSlot(frame);
  HWND child = FirstEditorChild(window);
  if (child) {
    DWORD_PTR hidden = 0;
    if (SendMessageTimeoutW(child, WMX_QUERY_HIDDEN, 0, 0, SMTO_ABORTIFHUNG, kForwardMs, &hidden) && hidden) {
      ShowWindow(window, SW_HIDE);
    } else if (g && g->windowCount > 0) {
      if (LockSharedSmall()) {
        g->frontWindow = TabHandle(child);
        g->commonFrame = TabHandle(window);
        UnlockSharedSmall();
      }
      SendTabRequest(frame, child, TABSUPD_SHOWACTIVE, 0);
    }
    return;
  }
  if (g && LockSharedSmall()) {
    if (g->memberCount == g->windowCount || g->memberCount == 0) {
      if (g->commonFrame == TabHandle(window)) g->commonFrame = 0;
      g->memberCount = 0;
    }
    g->frontWindow = 0;
    g->windowCount = 0;
    UnlockSharedSmall();
  }
  PostMessageW(window, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 1);
}

void TabLeft(EditorInstance* frame, LPARAM how) {
  HWND window = frame->hwndFrame;
  TAB_GROUP* g = OwnTabSlot(frame);
  if (g && g->commonFrame == TabHandle(window) && g->windowCount <= 0 && LockSharedSmall()) {
    g->commonFrame = 0;
    UnlockSharedSmall();
  }
  if (how == 2) {
    DestroyWindow(window);
    return;
  }
  if (FirstEditorChild(window)) {
    ShowWindow(window, SW_SHOWNA);
    RefreshFrameTab(frame);
    return;
  }
  DestroyWindow(window);
  if (HWND resident = Resident(frame)) PostMessageW(resident, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
}

LRESULT CommonFrameControl(EditorInstance* frame, WPARAM code, LPARAM argument) {
  HWND window = frame->hwndFrame;
  switch (code) {
    case COMMFRAMECTL_ASSIGNGROUP:
      frame->tabs.missCount = -1;
      frame->nTabGroup = static_cast<int32_t>(argument);
      return 0;
    case COMMFRAMECTL_GETSTATE: {
      // The frame's menu layout, into the tab's mapping (a handle of this process by now).
      HANDLE block = reinterpret_cast<HANDLE>(argument);
      SIZE_T readable = 0;
      void* view = MapReceivedBlock(block, &readable);
      if (view) {
        const size_t n = sizeof frame->menus.slots < readable ? sizeof frame->menus.slots : readable;
        memcpy(view, frame->menus.slots, n);
      }
      ReleaseReceivedBlock(block, view);
      return 0;
    }
    case COMMFRAMECTL_INVISIBLE:
      ShowWindow(window, SW_HIDE);
      return 0;
    case COMMFRAMECTL_TABLEFT:
      TabLeft(frame, argument);
      return 0;
    case COMMFRAMECTL_TOGGLETOPMOST: {
      const bool topmost = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      SetWindowPos(window, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case COMMFRAMECTL_REUSE:
      EnableWindow(window, TRUE);
      return 0;
    case COMMFRAMECTL_DRAGACCEPT:
      return 0;
    case COMMFRAMECTL_PING:
      return COMMFRAMECTL_PING;
    default:
      return 0;
  }
}

// Asks the tab for its state and takes it into the frame's instance.
void MirrorTabState(EditorInstance* frame) {
  HWND tab = ActiveTabWindow(frame);
  if (!tab) return;
  HANDLE mapping = CreateSharedMemory(sizeof(TabStateRecord));
  if (!mapping) return;
  HANDLE remote = DuplicateHandleToWindow(tab, mapping);
  DWORD_PTR answer = 0;
  bool answered = remote && SendMessageTimeoutW(tab, WMX_QUERY_FRAMESTATE, 0, reinterpret_cast<LPARAM>(remote),
                                                SMTO_ABORTIFHUNG, kForwardMs, &answer) &&
                  static_cast<LRESULT>(answer) != -1 && IsWindow(tab);
  if (auto* record = static_cast<TabStateRecord*>(MapSharedMemory(mapping))) {
    if (answered) ApplyTabStateRecord(frame, record);
    UnmapViewOfFile(record);
  }
  CloseHandle(mapping);
}

// The close of the frame: every tab is asked first, then closed; one that refuses keeps
// the frame (and the tabs not yet asked) open.
LRESULT CloseProtocol(EditorInstance* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND tabs[EDITOR_LIST_MAX];
  int n = 0;
  for (HWND c = GetWindow(window, GW_CHILD); c && n < EDITOR_LIST_MAX; c = GetWindow(c, GW_HWNDNEXT))
    if (IsFrameClassWindow(c)) tabs[n++] = c;
  if (message == WM_CLOSE || message == WM_QUERYENDSESSION) {
    if (TarnwickShareMem2ex* s = frame->shared.link.view) s->commonFrameNoted = TabHandle(window);
    for (int i = 0; i < n; ++i) {
      if (!IsWindow(tabs[i])) continue;
      DWORD_PTR free = 0;
      if (!SendMessageTimeoutW(tabs[i], WMX_QUERY_AVAILABLE, 0, 0, SMTO_ABORTIFHUNG, kForwardMs, &free) || !free) return 0;
    }
    for (int i = 0; i < n; ++i) {
      if (!IsWindow(tabs[i])) continue;
      EnableWindow(window, FALSE);
      PostMessageW(tabs[i], WMX_QUERYENDSESSION_FWD, wParam, lParam);
      int agreed = -1;
      MSG msg;
      while (agreed < 0 && IsWindow(tabs[i]) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WMX_ENDSESSION_ANSWER && msg.hwnd == window) {
          agreed = msg.wParam ? 1 : 0;
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (agreed == 0) {
        EnableWindow(window, TRUE);
        if (HWND tab = ActiveTabWindow(frame)) SetFocus(tab);
        if (message == WM_QUERYENDSESSION) PostMessageW(window, WMX_ENDSESSION_FWD, 0, 0);
        return 0;
      }
    }
  }
  if (message == WM_CLOSE || message == WM_ENDSESSION) {
    EnableWindow(window, FALSE);
    for (int i = 0; i < n; ++i)
      if (IsWindow(tabs[i])) ForwardMessage(tabs[i], message == WM_CLOSE ? WM_CLOSE : WM_ENDSESSION, wParam, lParam);
  }
  EnableWindow(window, TRUE);
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    if (HWND resident = Resident(frame)) PostMessageW(resident, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
    return 0;
  }
  if (message == WM_QUERYENDSESSION) {
    PostMessageW(window, WMX_ENDSESSION_FWD, 0, 0);
    return 1;
  }
  return 0;
}

LRESULT OnSysCommand(EditorInstance* frame, HWND window, WPARAM wParam, LPARAM lParam) {
  HWND tab = ActiveTabWindow(frame);
  const WPARAM command = wParam & 0xFFF0;
  if (wParam == CMD_NEXT_EDITOR || wParam == CMD_PREVIOUS_EDITOR || wParam == CMD_FULL_SCREEN) {
    if (tab) PostMessageW(tab, WM_COMMAND, wParam, 0);
    return 0;
  }
  switch (command) {
    case SC_CLOSE:
      if (tab) PostMessageW(tab, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else PostMessageW(window, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 1);
      return 0;
    case SC_MINIMIZE:
      if (tab) ForwardMessage(tab, WMX_PANE_REQUEST, PANEREQ_RESAVEGEOMETRY, 0);
      break;
    case SC_RESTORE:
      if (tab) PostMessageW(tab, WMX_PANE_REQUEST, PANEREQ_REFRESHOUTLINE, 0);
      // Out of full screen: the caption comes back before the frame takes its old place.
      if (IsZoomedOverWorkArea(window)) SetFullScreenStyle(window, false, false);
      break;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
      PostMessageW(window, WMX_FRAME_SYSCOMMAND, wParam, lParam);
      return 0;
  }
  return DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT OnCommand(EditorInstance* frame, HWND window, WPARAM wParam, LPARAM lParam) {
  const uint16_t command = LOWORD(wParam);
  HWND tab = ActiveTabWindow(frame);
  // Full screen is the common frame's own: the tab that asks for it hands it here.
  if (command == CMD_FULL_SCREEN) {
    RunKeyMenuCommand(frame, CMD_FULL_SCREEN);
    return 0;
  }
  if (tab) {
    PostMessageW(tab, WM_COMMAND, wParam, 0);
  } else if (command == CMD_EXIT || command == CMD_EXIT_ALL) {
    PostMessageW(window, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 1);
  }
  return 0;
}

LRESULT OnCreate(EditorInstance* frame, HWND window) {
  frame->hwndFrame = window;
  frame->hwndTop = window;
  frame->dock.frame = window;
  frame->client.specialWindow = 1;
  frame->client.systemMenu = GetSystemMenu(window, FALSE);
  frame->hMenu = GetMenu(window);
  LoadMainMenu(frame, 0);
  AppendFullScreenMenu(frame);
  return 0;
}

}  // namespace

LRESULT ForwardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (!window || !SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kForwardMs, &answer)) return 0;
  return static_cast<LRESULT>(answer);
}

HWND ActiveTabWindow(EditorInstance* frame) {
  if (!frame->fCommonFrame) return nullptr;
  HWND window = frame->hwndFrame;
  const TAB_GROUP* g = OwnTabSlot(frame);
  HWND front = g ? TabWindow(g->frontWindow) : nullptr;
  if (front && IsWindow(front) && GetParent(front) == window) {
    frame->tabs.missCount = 0;
    return front;
  }
  const bool dead = front && !IsWindow(front);
  if ((dead || frame->tabs.missCount >= kMissesBeforeCheck) && !frame->fQuitPosted) {
    // fQuitPosted stands for "checking its tabs" in a frame instance.
    frame->fQuitPosted = 1;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    RefreshFrameTab(frame);
    frame->fQuitPosted = 0;
    frame->tabs.missCount = 0;
    return nullptr;
  }
  if (IsIdleFrame(frame, window)) return nullptr;
  if (frame->tabs.missCount >= 0) ++frame->tabs.missCount;
  return nullptr;
}

void FillTabStateRecord(EditorInstance* tab, TabStateRecord* r) {
  memset(r, 0, sizeof *r);
  const EditPart& e = tab->edit;
  const SettingsRecord& live = tab->config.live;
  r->docKind = e.docKind;
  r->encodeByte = e.encodeByte;
  r->bom = e.bom;
  r->selection = e.selection;
  r->singleShortRow = IsDocumentEmpty(tab) ? 1 : 0;
  lstrcpynA(r->fileTypeExt, e.fileTypeExt, sizeof r->fileTypeExt);
  lstrcpynA(r->docPath, e.docPath, sizeof r->docPath);
  lstrcpynA(r->currentDirectory, tab->currentDirectory, sizeof r->currentDirectory);
  r->modified = e.modified;
  r->hasPath = e.docPath[0] ? 1 : 0;
  r->tabEdit = static_cast<uint8_t>(live.fields.env.TabEdit & 0xFF);
  r->showLineNumbers = live.fields.config.more.ShowLineNo;
  r->autoAdjustWrap = live.fields.config.AutoAdjustOrikaeshi;
  r->tabMode = live.fields.config.TabMode;
  r->readOnly = e.readOnly;
  r->browseMode = tab->client.browseMode;
  r->freeCursor = live.fields.config.FreeCursor;
}

void ApplyTabStateRecord(EditorInstance* frame, const TabStateRecord* r) {
  EditPart& e = frame->edit;
  SettingsRecord& live = frame->config.live;
  e.docKind = r->docKind;
  e.encodeByte = r->encodeByte;
  e.bom = r->bom;
  e.selection = r->selection;
  memcpy(e.fileTypeExt, r->fileTypeExt, sizeof e.fileTypeExt);
  e.fileTypeExt[sizeof e.fileTypeExt - 1] = 0;
  memcpy(e.docPath, r->docPath, sizeof e.docPath);
  e.docPath[sizeof e.docPath - 1] = 0;
  memcpy(frame->currentDirectory, r->currentDirectory, sizeof frame->currentDirectory);
  frame->currentDirectory[sizeof frame->currentDirectory - 1] = 0;
  e.modified = r->modified;
  live.fields.config.more.ShowLineNo = r->showLineNumbers;
  live.fields.config.AutoAdjustOrikaeshi = r->autoAdjustWrap;
  live.fields.config.TabMode = r->tabMode;
  e.readOnly = r->readOnly;
  frame->client.browseMode = r->browseMode;
  live.fields.config.FreeCursor = r->freeCursor;
}

LRESULT WriteTabStateRecord(EditorInstance* tab, HANDLE mapping) {
  SIZE_T readable = 0;
  void* view = MapReceivedBlock(mapping, &readable);
  if (view && readable >= sizeof(TabStateRecord)) FillTabStateRecord(tab, static_cast<TabStateRecord*>(view));
  ReleaseReceivedBlock(mapping, view);
  return view ? 1 : 0;
}

void StartFrameEnableTimer(EditorInstance* frame) { SetTimer(frame->hwndFrame, COMMON_FRAME_TIMER_ENABLE, kEnableTimerMs, nullptr); }

namespace {

// The visible tab fills the frame's client area. A tab of another process is painted
// again as a whole: the parts it moves inside itself as it takes the new size (its bars,
// its text window) can show black where the system kept the old picture's bits, which it
// cannot carry over for another process's window.
void OnSize(EditorInstance* frame, HWND window) {
  if (frame->tabs.sizing) return;
  frame->tabs.sizing = 1;
  HWND tab = ActiveTabWindow(frame);
  RECT client;
  GetClientRect(window, &client);
  if (tab && client.right > 0 && client.bottom > 0) {
    SetWindowPos(tab, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    if (pid != GetCurrentProcessId())
      RedrawWindow(tab, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  frame->tabs.sizing = 0;
}

// A frame without a tab to show (or one closing) is painted dark grey.
void OnPaint(EditorInstance* frame, HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (frame->fQuitPosted || !ActiveTabWindow(frame)) {
    HBRUSH brush = CreateSolidBrush(RGB(64, 64, 64));
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
  }
  EndPaint(window, &ps);
}

// The caption stays active while a window the frame owns is in front.
void OnNcActivate(EditorInstance* frame, HWND window, WPARAM active, LPARAM lParam) {
  HWND tab = ActiveTabWindow(frame);
  if (tab) ForwardMessage(tab, WM_NCACTIVATE, active, 0);
  if (!active && tab) PostMessageW(tab, WMX_MENUBAR_CARET, 0, 0);
  HWND foreground = GetForegroundWindow();
  const bool ownsForeground = foreground && GetWindow(foreground, GW_OWNER) == window;
  DefWindowProcW(window, WM_NCACTIVATE, active || ownsForeground, lParam);
}

void OnTimer(EditorInstance* frame, HWND window, WPARAM timer) {
  if (timer == COMMON_FRAME_TIMER_FOCUS) {
    KillTimer(window, COMMON_FRAME_TIMER_FOCUS);
    if (GetFocus() == window)
      if (HWND tab = ActiveTabWindow(frame)) SetFocus(tab);
  } else if (timer == COMMON_FRAME_TIMER_ENABLE) {
    HWND tab = ActiveTabWindow(frame);
    if (GetFocus() == window && tab) SetFocus(tab);
    // A disabled frame with no popup of its own is enabled again, unless its tab compares.
    if (tab && IsWindowVisible(window) && !IsWindowEnabled(window) && GetLastActivePopup(window) == window) {
      DWORD_PTR compare = 0;
      if (!SendMessageTimeoutW(tab, WMX_QUERY_COMPARE_MODE, 0, 0, SMTO_ABORTIFHUNG, kCompareQueryMs, &compare) ||
          compare != 1)
        EnableWindow(window, TRUE);
    }
  }
}

// The frame's menu loop is its visible tab's: the tab that had it last leaves it.
void OnEnterMenuLoop(EditorInstance* frame, WPARAM wParam, LPARAM lParam) {
  HWND tab = ActiveTabWindow(frame);
  if (frame->tabs.menuLoopDepth < 0) frame->tabs.menuLoopDepth = 0;
  ++frame->tabs.menuLoopDepth;
  if (frame->tabs.menuLoopTab && frame->tabs.menuLoopTab != tab)
    ForwardMessage(frame->tabs.menuLoopTab, WM_EXITMENULOOP, 0, 0);
  if (tab) ForwardMessage(tab, WM_ENTERMENULOOP, wParam, lParam);
  frame->tabs.menuLoopTab = tab;
}

void OnExitMenuLoop(EditorInstance* frame, WPARAM wParam, LPARAM lParam) {
  if (--frame->tabs.menuLoopDepth < 0) frame->tabs.menuLoopDepth = 0;
  if (frame->tabs.menuLoopTab) ForwardMessage(frame->tabs.menuLoopTab, WM_EXITMENULOOP, wParam, lParam);
  if (frame->tabs.menuLoopDepth == 0)
    if (HWND tab = ActiveTabWindow(frame))
      if (ForwardMessage(tab, WMX_MENULOOP_RESET, 0, 0) != 1) PostMessageW(tab, WMX_MENULOOP_RESET, 0, 0);
  frame->tabs.menuLoopTab = nullptr;
}

// The frame's placement into the block the asking process duplicated here.
void AnswerPlacementQuery(HWND window, HANDLE block) {
  SIZE_T readable = 0;
  void* view = MapReceivedBlock(block, &readable);
  TabPlacementRecord record;
  if (view && readable >= sizeof record.placement && GetPlacementForTab(window, &record))
    memcpy(view, &record, readable < sizeof record ? sizeof record.placement : sizeof record);
  ReleaseReceivedBlock(block, view);
}

}  // namespace

LRESULT CommonFrameWindowProc(EditorInstance* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(frame, window);
    case WM_DESTROY:
      KillTimer(window, COMMON_FRAME_TIMER_ENABLE);
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      if (HWND tab = ActiveTabWindow(frame)) ForwardMessage(tab, WM_MOVE, wParam, lParam);
      return 0;
    case WM_SIZE:
      OnSize(frame, window);
      return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      if (HWND tab = ActiveTabWindow(frame)) ForwardMessage(tab, message, wParam, lParam);
      return 0;
    case WM_ENTERIDLE:
      if (HWND tab = ActiveTabWindow(frame)) ForwardMessage(tab, message, wParam, lParam);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
      if (!frame->tabs.movingFocus)
        if (HWND tab = ActiveTabWindow(frame)) SetFocus(tab);
      return 0;
    case WM_ENABLE:
      if (wParam) {
        HWND foreground = GetForegroundWindow();
        if (foreground && GetWindow(foreground, GW_OWNER) == window) SetForegroundWindow(window);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(frame, window);
      return 0;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      return CloseProtocol(frame, window, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      ForwardToChildren(window, message, wParam, lParam, nullptr);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR:
    case WM_MENURBUTTONUP:
      return EditorFrameWindowProc(frame, window, message, wParam, lParam);
    case WM_INITMENU:
      MirrorTabState(frame);
      return EditorFrameWindowProc(frame, window, message, wParam, lParam);
    // Full screen (the frame's caption taken away by the full-screen command): maximised
    // exactly onto its monitor, the menu bar taking no room, as an editor's own frame.
    case WM_GETMINMAXINFO:
      if (HasFullScreenStyle(window)) FullScreenMaxSize(frame, reinterpret_cast<MINMAXINFO*>(lParam));
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCCALCSIZE:
      return FrameNcCalcSize(frame, window, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED)
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_NOINTERNALPAINT | RDW_INVALIDATE);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_HELP:
      if (HWND tab = ActiveTabWindow(frame)) PostMessageW(tab, WMX_HELP_CONTEXT, wParam, 0);
      return 1;
    case WM_NCPAINT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      if (HWND tab = ActiveTabWindow(frame)) PostMessageW(tab, WMX_NCPAINT_DEFERRED, 0, 0);
      return result;
    }
    case WM_NCACTIVATE:
      OnNcActivate(frame, window, wParam, lParam);
      return 1;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      MirrorTabState(frame);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCRBUTTONUP:
      if (HWND tab = ActiveTabWindow(frame)) PostMessageW(tab, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(frame, window, wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(frame, window, wParam, lParam);
    case WMX_FRAME_SYSCOMMAND:
      frame->tabs.movingFocus = 1;
      SetFocus(window);
      frame->tabs.movingFocus = 0;
      DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
      SetTimer(window, COMMON_FRAME_TIMER_FOCUS, kFocusTimerMs, nullptr);
      return 0;
    case WM_TIMER:
      OnTimer(frame, window, wParam);
      return 0;
    case WM_ENTERMENULOOP:
      OnEnterMenuLoop(frame, wParam, lParam);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
      OnExitMenuLoop(frame, wParam, lParam);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DEVICECHANGE:
      if (HWND tab = ActiveTabWindow(frame)) PostMessageW(tab, WMX_DEVICECHANGE_FWD, wParam, 0);
      return TRUE;
    case WMX_PANE_REQUEST:
    case WMX_QUERY_HIDDEN:
      return ForwardMessage(ActiveTabWindow(frame), message, wParam, lParam);
    case WMX_GET_COMMAND_NAME:
    case WMX_COMMAND_DROPDOWN:
      // Their lParam is a buffer of the sender's: it means nothing in a tab of another
      // process, so they are never passed on. The frame has no answer of its own.
      return 0;
    case WMX_HISTORY_MENU_COMMAND:
      if (HWND tab = ActiveTabWindow(frame)) PostMessageW(tab, message, wParam, lParam);
      return 0;
    case WMX_QUERY_PLACEMENT:
      AnswerPlacementQuery(window, reinterpret_cast<HANDLE>(wParam));
      return 0;
    case WMX_KEYASSIGN_CHANGED:
      ForwardToChildren(window, message, wParam, lParam, reinterpret_cast<HWND>(lParam));
      return 0;
    case WMX_MENU_CHANGED:
      LoadMainMenu(frame, 0);
      AppendFullScreenMenu(frame);
      ForwardToChildren(window, message, wParam, lParam, reinterpret_cast<HWND>(lParam));
      return 0;
    case WMX_ENV_CHANGED:
      LoadEnvSettings(&frame->config);
      ForwardToChildren(window, message, wParam, lParam, reinterpret_cast<HWND>(lParam));
      return 0;
    case WMX_HISTORY_CHANGED:
      SendMessageW(window, WM_CANCELMODE, 0, 0);
      return 0;
    case WMX_COMMFRAME_CONTROL:
      return CommonFrameControl(frame, wParam, lParam);
    case WMX_PING:
      return 0;
    case WMX_QUERY_WINDOWINFO:
    case WMX_QUERY_MODULEPATH:
      return AnswerWindowQuery(frame, message, reinterpret_cast<HANDLE>(wParam), lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

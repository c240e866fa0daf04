// The frame's procedure: its geometry and the layout of its children, activation, the
// system commands and the end of a session. What concerns the text goes to the text
// window's procedure; the private messages are in FrameMessages.cpp.
#include "completion/Completion.h"
#include "platform/TimerIds.h"
#include <windows.h>
#include <ole2.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/DockBars.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowWrappers.h"
#include "config/Colors.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "edit/CaretDisplay.h"
#include "search/KeywordHelp.h"
#include "window/WindowParts.h"
#include "text/TextLoad.h"
#include "webpage/WebPage.h"
#include "window/CommandGate.h"
#include "outline/OutlinePane.h"
#include "window/DragDocument.h"
#include "bars/FunctionKeyBar.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "bars/BarMenu.h"
#include "window/CommonFrameProc.h"
#include "bars/TabBar.h"
#include "window/TabSwitch.h"
#include "window/RestoreStrip.h"
#include "window/Dispatch.h"
#include "bars/HeadlineBar.h"
#include "window/HistoryContext.h"
#include "window/HistoryMenus.h"
#include "window/MenuBar.h"
#include "window/MenuParts.h"
#include "bars/PaneHostWindow.h"
#include "window/SessionEnd.h"
#include "bars/Toolbar.h"
#include "shell/WindowDoc.h"
#include "window/WindowLayout.h"
#include "window/WindowProcs.h"
#include "window/ViewScrolling.h"
#include "shell/ProgramHost.h"
#include "window/WindowView.h"
#include "platform/MessageBoxHook.h"

namespace {

constexpr int kTextWindowId = 100;
constexpr DWORD kTextWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kSysMenuIdle = 0, kSysMenuTracking = 1, kSysMenuReplaying = 2;

int g_sysMenuClick = kSysMenuIdle;
POINT g_sysMenuPoint;
int g_closeDuringAddinStart = 0;

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }
HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }
bool TabMode(EditorInstance* instance) { return (Env(instance).TabEdit & 1) != 0; }

bool IsBusyInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= 0x109) || message == WM_COMMAND ||
         (message >= WM_MOUSEFIRST && message <= 0x20E) || (g_uWheelMessage && message == g_uWheelMessage) ||
         message == WM_VSCROLL || message == WM_HSCROLL;
}

// --- creation and layout ------------------------------------------------------------------------

// The menu bar from the definition; the resident window's hidden frame drops the class's
// menu first and has no full-screen item.
void LoadFrameMenu(EditorInstance* instance, HWND frame) {
  instance->hMenu = GetMenu(frame);
  if (instance->fResident && instance->hMenu) {
    SetMenu(frame, nullptr);
    DestroyMenu(instance->hMenu);
    instance->hMenu = nullptr;
  }
  LoadMainMenu(instance, 0);
  if (!instance->fResident) AppendFullScreenMenu(instance);
}

LRESULT OnCreate(EditorInstance* instance, HWND frame) {
  ClientPart* client = &instance->client;
  instance->hwndFrame = frame;
  instance->dock.frame = frame;
  if (!instance->hwndTop) instance->hwndTop = frame;
  if (instance->fResident || instance->fCommonFrame) {
    // The resident window and the common frames have no text window of their own.
    instance->hwndClient = nullptr;
    client->specialWindow = 1;
    LoadFrameMenu(instance, frame);
    return 0;
  }
  if (instance->fStandby) {
    // A standby editor waits hidden and without bars until a start is handed to it.
    client->inactive = 1;
    client->standbyWithoutBars = 1;
  }
  client->systemMenu = GetSystemMenu(frame, FALSE);
  instance->hMenu = GetMenu(frame);
  RECT r;
  GetClientRect(frame, &r);
  const DockBarList* dock = &instance->dock;
  int left = GetDockLeftExtent(dock, DOCK_ALL_BARS), right = GetDockRightExtent(dock, DOCK_ALL_BARS);
  int top = GetDockTopExtent(dock, DOCK_ALL_BARS);
  client->creatingTextWindow = 1;
  HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"TW32CLIENT", L"", kTextWindowStyle, r.left + left, r.top + top,
                              r.right - r.left - left - right, r.bottom - r.top - top, frame,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextWindowId)),
                              GetModuleHandleW(nullptr), instance);
  client->creatingTextWindow = 0;
  if (!text) return -1;
  // The text window's WM_SIZE came while it was being made: its bars and geometry now.
  if (instance->hwndClient == text) {
    PlaceScrollBarControls(instance);
    RECT area;
    GetClientRect(text, &area);
    SizeWindowView(instance, area.right, area.bottom);
  }
  LoadFrameMenu(instance, frame);
  StartWindowToolbar(instance);
  return 0;
}

// The status bar and the function-key bar along the bottom: made or dropped as the
// settings say, their heights given to the docked-bar list, and placed. Docked, both share
// one line, the status bar as wide as its items at the right end.
void LayoutBottomBars(EditorInstance* instance, const RECT& r) {
  DockFixedBars& f = instance->dock.fixed;
  StatusBarState* status = &instance->statusBar;
  const int statusShown = SyncStatusBar(instance);
  const int keyHeight = SyncFuncKeyBar(instance);
  const int width = r.right - r.left;
  f.funcKeyBarHeight = keyHeight;
  f.statusBarDocking = statusShown && status->compact && keyHeight;
  if (f.statusBarDocking) {
    const int line = keyHeight > status->minHeight ? keyHeight : status->minHeight;
    f.statusBarHeight = status->minHeight;
    f.statusBarDockedHeight = line;
    SetStatusBarHeight(instance, line);
    PlaceFuncKeyStrip(instance, r.bottom - line, width - status->compactWidth, line);
  } else {
    f.statusBarHeight = statusShown ? status->minHeight : 0;
    f.statusBarDockedHeight = 0;
    if (statusShown) SetStatusBarHeight(instance, status->minHeight);
    PlaceFuncKeyStrip(instance, r.bottom - f.statusBarHeight - keyHeight, width, keyHeight);
  }
}

void Layout(EditorInstance* instance, HWND frame, WPARAM kind, LPARAM size) {
  ClientPart* client = &instance->client;
  ++client->layoutDepth;
  int width = LOWORD(size), height = HIWORD(size);
  if (size && (width != client->lastClientWidth || height != client->lastClientHeight)) {
    client->lastClientWidth = width;
    client->lastClientHeight = height;
  }
  ToolbarFrameMessage(instance->toolbar, frame, WM_SIZE, kind, size);
  PlaceNetExBars(instance);
  RECT r;
  GetClientRect(frame, &r);
  if (instance->hwndClient) LayoutBottomBars(instance, r);
  // Full screen: the bars below the text are placed above the part of the client area
  // that is left empty (their sizes are known now).
  if (const int slack = FullScreenSlackBelow(instance)) {
    r.bottom -= slack;
    if (instance->hwndClient) LayoutBottomBars(instance, r);
  }
  if (instance->tabBar.control) LayoutTabBar(instance);
  if (instance->hwndClient) EnsureOutlinePane(instance);
  if (instance->outlinePane) LayoutOutlinePane(instance->outlinePane);
  const DockBarList* dock = &instance->dock;
  int top = GetDockTopExtent(dock, DOCK_ALL_BARS);
  int bottom = GetDockBottomExtent(dock, DOCK_ALL_BARS);
  int left = GetDockLeftExtent(dock, DOCK_ALL_BARS);
  int right = GetDockRightExtent(dock, DOCK_ALL_BARS);
  int clientWidth = r.right - r.left, clientHeight = r.bottom - r.top;
  if (instance->hwndClient) {
    RECT area = {left, top, clientWidth - right, clientHeight - bottom};
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    LayoutHeadlineBar(instance, &area);
    LayoutSplitPane(instance, &area);
    SetWindowPos(instance->hwndClient, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
    PlacePaneHosts(instance);
  }
  if (instance->config.live.fields.config.AutoAdjustOrikaeshi == 1 && kind != SIZE_MINIMIZED)
    UpdateLineNumberWidth(instance, 1, 0);
  if (TabMode(instance)) {
    if (client->hiddenState == 1) {
      ShowWindow(frame, SW_HIDE);
      --client->layoutDepth;
      return;
    }
  } else if (kind == SIZE_MINIMIZED && client->hiddenState == 0 && IsTabbedWindow(instance)) {
    client->hiddenState = 3;
  }
  if (instance->hwndClient && !IsWindowVisible(instance->hwndClient))
    ShowWindow(instance->hwndClient, SW_SHOWNOACTIVATE);
  UpdateHScrollBarVisibility(instance);
  --client->layoutDepth;
  if (client->restoreButtonRequest && size) {
    const bool fullScreen = client->fullScreen || instance->frameLimits.superMaximised;
    if (kind == SIZE_MAXIMIZED && fullScreen) CreateRestoreButton(instance);
    else DestroyRestoreButton(instance);
    client->restoreButtonRequest = 0;
    client->fullScreen = 0;
    instance->frameLimits.superMaximised = 0;
  } else if (kind == SIZE_RESTORED && client->restoreButton) {
    // Restored without a maximise request in between (the system menu, the strip's menu):
    // the strip would cover the caption's place of a window that has its caption again.
    DestroyRestoreButton(instance);
  }
  // Restored from full screen by any way (a placement set, a window manager's word): the
  // caption and the sizing frame come back.
  if (kind == SIZE_RESTORED && !IsZoomed(frame) && !IsIconic(frame) && HasFullScreenStyle(frame))
    SetFullScreenStyle(frame, false, true);
}

// The restore strip is a child of the frame but is shown and hidden with it explicitly:
// a frame that is hidden as a background tab and shown again keeps its strip in step.
void FollowShowWithRestoreStrip(EditorInstance* instance, const WINDOWPOS* pos) {
  HWND strip = instance->client.restoreButton;
  if (!strip || !pos) return;
  if (pos->flags & SWP_HIDEWINDOW) ShowWindow(strip, SW_HIDE);
  else if (pos->flags & SWP_SHOWWINDOW) ShowWindow(strip, SW_SHOWNA);
}

void OnGetMinMaxInfo(EditorInstance* instance, LPARAM lParam) {
  if (!instance->client.fullScreen && FrameMinMaxInfo(instance, reinterpret_cast<MINMAXINFO*>(lParam))) return;
  // Full screen taken over from another window (the over-the-work-area mark): the same
  // rectangle that window's full screen covers.
  if (!instance->client.fullScreen || instance->client.printHold) return;
  if (FullScreenMaxSize(instance, reinterpret_cast<MINMAXINFO*>(lParam))) instance->client.restoreButtonRequest = 1;
}

// --- painting and the non-client area --------------------------------------------------------------

LRESULT OnPaint(EditorInstance* instance, HWND frame) {
  if (g_paintSuppression > 0) {
    ValidateRect(frame, nullptr);
    return 0;
  }
  if (instance->client.inactive) return DefWindowProcW(frame, WM_PAINT, 0, 0);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(frame, &ps);
  if (instance->fRedrawFrozen && instance->hwndClient) {
    RECT text;
    GetWindowRect(instance->hwndClient, &text);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&text), 2);
    if (text.top > 0) {
      RECT above = ps.rcPaint;
      if (above.bottom > text.top) above.bottom = text.top;
      FillRect(dc, &above, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  const FuncKeyBar* keys = &instance->funcKeys;
  if (keys->height > 0 && ps.rcPaint.bottom > keys->top && ps.rcPaint.top < keys->top + keys->height)
    PaintFuncKeyBar(instance, dc, ps.rcPaint.left, ps.rcPaint.right, 1);
  EndPaint(frame, &ps);
  RepaintPanesAfterPaint(instance);
  return 0;
}

LRESULT OnNcLeftButtonDown(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_sysMenuClick == kSysMenuTracking) {
    ReleaseCapture();
    g_sysMenuClick = kSysMenuIdle;
  } else if (g_sysMenuClick == kSysMenuIdle && wParam == HTSYSMENU && instance->edit.docPath[0]) {
    RECT r;
    GetWindowRect(TopWindow(instance), &r);
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    int side = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    if (p.x - r.left < side && p.y - r.top < side) {
      g_sysMenuPoint = p;
      ScreenToClient(frame, &g_sysMenuPoint);
      g_sysMenuClick = kSysMenuTracking;
      SetCapture(frame);
      return 0;
    }
  }
  return DefWindowProcW(frame, message, wParam, lParam);
}

LRESULT OnMouseMove(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  if (FuncKeyBarMouseMove(instance, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) return 0;
  if (g_sysMenuClick == kSysMenuTracking && GetCapture() == frame) {
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (abs(p.x - g_sysMenuPoint.x) > 2 || abs(p.y - g_sysMenuPoint.y) > 2) {
      // A press on the window icon that moves drags the document out.
      ReleaseCapture();
      g_sysMenuClick = kSysMenuIdle;
      DragDocumentOut(instance);
    }
  } else if (!instance->fResident) {
    ShowHiddenCursor(instance);
  }
  return DefWindowProcW(frame, WM_MOUSEMOVE, wParam, lParam);
}

LRESULT OnLeftButtonUp(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  if (FuncKeyBarMouseUp(instance, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) return 0;
  if (g_sysMenuClick == kSysMenuTracking && GetCapture() == frame) {
    ReleaseCapture();
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(frame, &p);
    LPARAM screen = MAKELPARAM(p.x, p.y);
    WPARAM hit = static_cast<WPARAM>(SendMessageW(frame, WM_NCHITTEST, 0, screen));
    g_sysMenuClick = kSysMenuReplaying;
    SendMessageW(frame, WM_NCLBUTTONDOWN, hit, screen);
    SendMessageW(frame, WM_NCLBUTTONUP, hit, screen);
    g_sysMenuClick = kSysMenuIdle;
  }
  (void)instance;
  return DefWindowProcW(frame, WM_LBUTTONUP, wParam, lParam);
}

// --- activation ----------------------------------------------------------------------------------

LRESULT OnActivate(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  if (client->inactive) return 0;
  if (client->modalSearch && client->modalSearchDialog && LOWORD(wParam) &&
      (reinterpret_cast<HWND>(lParam) != client->modalSearchDialog || !client->searchMayKeepActivation)) {
    BringSearchDialogForward(instance);
    return 0;
  }
  if (LOWORD(wParam)) client->activatedAt = GetTickCount();
  ToTextWindow(instance, WM_ACTIVATE, wParam, lParam);
  ToolbarFrameMessage(instance->toolbar, frame, WM_ACTIVATE, wParam, lParam);
  if (LOWORD(wParam)) ShowFloatingOutlinePane(instance, 1);
  OutlineTopActivated(instance, LOWORD(wParam) != WA_INACTIVE, reinterpret_cast<HWND>(lParam));
  if (LOWORD(wParam) && !IsIconic(frame) && client->hiddenState == 3) client->hiddenState = 0;
  return IsTabbedWindow(instance) ? 0 : DefWindowProcW(frame, WM_ACTIVATE, wParam, lParam);
}

// --- system commands -------------------------------------------------------------------------------

LRESULT OnSysCommand(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  WPARAM command = wParam & 0xFFF0;
  if (command == SC_MAXIMIZE || wParam == 0xF032) {
    if (instance->client.fullScreen) TaskbarListCommand(TopWindow(instance), 6, nullptr);
    // Super maximise by the setting: maximised as full screen is, without the caption (the
    // full-screen command has taken it off already).
    if (instance->config.live.fields.env.SuperMax && !IsZoomed(frame) && !HasFullScreenStyle(frame)) {
      SetFullScreenStyle(frame, true, false);
      const LRESULT result = DefWindowProcW(frame, WM_SYSCOMMAND, wParam, lParam);
      if (!IsZoomed(frame)) SetFullScreenStyle(frame, false, true);
      return result;
    }
  } else if (command == SC_RESTORE) {
    TaskbarListCommand(TopWindow(instance), 7, nullptr);
    // Out of full screen: the caption comes back before the window takes its old place.
    if (IsZoomedOverWorkArea(frame)) SetFullScreenStyle(frame, false, false);
  }
  if (command == SC_CLOSE && instance->client.openingFromMenu) return 0;
  if (command == SC_CLOSE && ConfirmCloseFrame(instance, frame, wParam)) return 0;
  if (wParam > 0xEFFF) return DefWindowProcW(frame, WM_SYSCOMMAND, wParam, lParam);
  return ToTextWindow(instance, WM_SYSCOMMAND, wParam, lParam);
}

// --- the frame's messages that take more than a line ----------------------------------------

void OnThemeChanged(EditorInstance* instance, HWND frame) {
  if (!instance->fCommonFrame) EnsureUiFonts(&instance->fontSet);
  RelayoutClient(instance, 0);
  PostMessageW(frame, WMX_TOOLBAR_RELAYOUT, 0, 0);
}

// While the frame changes size the non-client area is painted again once, afterwards.
void DeferNcPaintWhileSizing(EditorInstance* instance, HWND frame) {
  ClientPart* client = &instance->client;
  if (client->sizeChangeDepth && !client->ncPaintPending) {
    client->ncPaintPending = 1;
    PostMessageW(frame, WMX_NCPAINT_DEFERRED, 0, 0);
  }
}

LRESULT GuardedNcPaint(EditorInstance* instance, HWND frame) {
  ClientPart* client = &instance->client;
  if (client->ncPaintGuard) return 0;
  client->ncPaintGuard = 1;
  LRESULT result = SendMessageW(frame, WM_NCPAINT, 1, 0);
  client->ncPaintGuard = 0;
  return result;
}

// 1 when the release was the frame's: the end of a system-menu click it tracked, or a
// click on the bars of its client area (the toolbar's above the docked bars, the function
// keys' below), which opens their menu.
// The caret position of the menu bar drawn whole; look as BeginPosDisplay takes it.
void RedrawMenuBarCaret(EditorInstance* instance, int look) {
  TextView* view = &instance->caret;
  BeginPosDisplay(view, look);
  if (view->hdcFrame) RedrawPosDisplay(view);
  EndPosDisplay(view);
}

bool OnRightButtonUp(EditorInstance* instance, HWND frame, bool inactive, int y) {
  if (g_sysMenuClick == kSysMenuTracking && GetCapture() == frame) {
    ReleaseCapture();
    g_sysMenuClick = kSysMenuIdle;
    mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
    return true;
  }
  if (inactive || instance->fResident) return false;
  RECT r;
  GetClientRect(frame, &r);
  if (y >= r.bottom - GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS))
    BarContextMenu(instance, BAR_MENU_FUNCTION_KEYS, 0, nullptr, 0);
  else if (y < instance->dock.fixed.toolbarHeight)
    BarContextMenu(instance, BAR_MENU_TOOLBAR, 0, nullptr, 0);
  return true;
}

// Another window handed this one a file it holds, to be read in the encoding kind asked
// there (the low bits of kind); nothing while the document still loads.
void ReloadInEncoding(EditorInstance* instance, WORD kind) {
  if (instance->pLoad && instance->pLoad->loading) return;
  const uint8_t byte = static_cast<uint8_t>((instance->edit.encodeByte & ~0x3F) | (kind & 0x3F));
  instance->program->reloadCommand(instance, 1, byte);
}

void OnInitMenuPopup(EditorInstance* instance, HMENU popup, LPARAM position) {
  ClientPart* client = &instance->client;
  ++client->popupDepth;
  FillOpeningPopup(instance, instance->hMenu, popup);
  InitMenuPopupStates(instance, popup, position);
  if (--client->popupDepth < 0) client->popupDepth = 0;
}

}  // namespace

LRESULT FrameWindowProc(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (instance->fCommonFrame) return CommonFrameWindowProc(instance, frame, message, wParam, lParam);
  // The resident process's own window (a common frame is resident too, and was taken above).
  if (instance->fResident && instance->program && instance->program->residentWindowProc)
    return instance->program->residentWindowProc(instance, frame, message, wParam, lParam);
  // A frame made for the window while it moves into or out of a common frame stays
  // unbound until the window's children have moved into it.
  if (instance->tabs.switching && frame != instance->hwndFrame) return DefWindowProcW(frame, message, wParam, lParam);
  return EditorFrameWindowProc(instance, frame, message, wParam, lParam);
}

LRESULT EditorFrameWindowProc(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  if ((client->printHold || client->ddeBusy) && IsBusyInput(message)) return DefWindowProcW(frame, message, wParam, lParam);
  if (client->ddeBusy && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    PlatformMessageBoxW(frame, L"While processing DDE.", nullptr, MB_OK);
    return 0;
  }
  if (client->modalSearch) {
    if (message == WM_COMMAND && client->modalSearchDialog && !IsCommandAllowedWhileSearching(instance->commands, LOWORD(wParam))) {
      BringSearchDialogForward(instance);
      return 0;
    }
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) return 0;
  }
  if (client->netExStarting &&
      (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE))) {
    g_closeDuringAddinStart = 1;
    return 0;
  }
  bool inactive = client->inactive != 0;

  switch (message) {
    // --- creation and geometry
    case WM_CREATE:
      return OnCreate(instance, frame);
    case WM_MOVE:
      return 0;
    case WM_SIZE:
      if (inactive) return DefWindowProcW(frame, message, wParam, lParam);
      Layout(instance, frame, wParam, lParam);
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(instance, lParam);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_NCCALCSIZE:
      return FrameNcCalcSize(instance, frame, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
      ++client->sizeChangeDepth;
      FollowShowWithRestoreStrip(instance, reinterpret_cast<const WINDOWPOS*>(lParam));
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      client->sizeChangeDepth = 0;
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_EXITSIZEMOVE:
      if (instance->config.live.fields.config.AutoAdjustOrikaeshi == 1) UpdateLineNumberWidth(instance, 1, 0);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam) client->showState = 5;
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_THEMECHANGED:
      OnThemeChanged(instance, frame);
      return DefWindowProcW(frame, message, wParam, lParam);

    // --- painting and the non-client area
    case WM_PAINT:
      return OnPaint(instance, frame);
    case WM_NCPAINT:
      DefWindowProcW(frame, message, wParam, lParam);
      if (!inactive) DeferNcPaintWhileSizing(instance, frame);
      return 0;
    case WMX_NCPAINT_GUARDED:
      return GuardedNcPaint(instance, frame);
    case WMX_NCPAINT_DEFERRED:
      if (!inactive) {
        client->sizeChangeDepth = 0;
        client->ncPaintPending = 0;
      }
      return 0;
    case WM_NCACTIVATE:
      if (IsTabbedWindow(instance)) return 1;
      DefWindowProcW(frame, message, wParam, lParam);
      // The menu bar was drawn again without the caret position: it follows in the new look
      // (once the bar stands, for the inactive one).
      if (!inactive && instance->caret.text) {
        if (wParam) RedrawMenuBarCaret(instance, 2);
        else PostMessageW(frame, WMX_MENUBAR_CARET, 0, 0);
      }
      return 1;
    case WMX_MENUBAR_CARET:
      if (!inactive && instance->caret.text) RedrawMenuBarCaret(instance, wParam ? 2 : 1);
      return 0;
    case WM_SYSCOLORCHANGE:
      ResolveColorTable(&instance->config);
      if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
      ToolbarFrameMessage(instance->toolbar, frame, message, wParam, lParam);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      return OnNcLeftButtonDown(instance, frame, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FuncKeyBarMouseDown(instance, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))))
        return 0;
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_NCRBUTTONUP:
      if (wParam == HTMENU || wParam == HTBOTTOM) {
        BarContextMenu(instance, wParam == HTMENU ? BAR_MENU_MENU_BAR : BAR_MENU_BOTTOM_BORDER, 0, nullptr, 0);
        return 0;
      }
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(instance, frame, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(instance, frame, wParam, lParam);
    case WM_RBUTTONUP:
      if (OnRightButtonUp(instance, frame, inactive, static_cast<short>(HIWORD(lParam)))) return 0;
      return DefWindowProcW(frame, message, wParam, lParam);

    // --- activation and focus
    case WM_ACTIVATE:
      return OnActivate(instance, frame, wParam, lParam);
    case WM_SETFOCUS:
      if (instance->hwndClient) SetFocus(instance->hwndClient);
      return 0;
    case WM_SETTEXT:
      if (IsTabbedWindow(instance) && IsActiveTab(instance))
        SetWindowTextW(TopWindow(instance), reinterpret_cast<LPCWSTR>(lParam));
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_ACTIVATEAPP:
    case WM_SYSKEYUP:
    case WM_MENUSELECT:
    case WM_DROPFILES:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      return ToTextWindow(instance, message, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      if (instance->hwndClient && GetFocusIfActiveTab(instance) != instance->hwndClient) {
        EnableWindow(instance->hwndClient, TRUE);
        SetFocus(instance->hwndClient);
      }
      return ToTextWindow(instance, message, wParam, lParam);

    // --- menus and commands
    case WM_COMMAND:
      if (wParam != CMD_RELOAD_IN_ENCODING) return ToTextWindow(instance, message, wParam, lParam);
      ReloadInEncoding(instance, LOWORD(lParam));
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(instance, frame, wParam, lParam);
    case WM_INITMENU:
      if (inactive) return DefWindowProcW(frame, message, wParam, lParam);
      OnInitMenu(instance);
      return 0;
    case WM_INITMENUPOPUP:
      if (!inactive) OnInitMenuPopup(instance, reinterpret_cast<HMENU>(wParam), lParam);
      return 0;
    case WM_MENURBUTTONUP:
      if (!inactive && HistoryMenuContext(instance, reinterpret_cast<HMENU>(lParam), static_cast<UINT>(wParam))) return 0;
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_MENUCHAR: {
      LRESULT result = MenuCharHandler(instance, LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
      return result ? result : DefWindowProcW(frame, message, wParam, lParam);
    }
    case WM_MEASUREITEM:
      // Menu items (control id 0) are the menu code's; the rest is drawn by the controls.
      return wParam == 0 && MeasureMenuItem(instance, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DRAWITEM:
      return wParam == 0 && DrawMenuItem(instance, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_ENTERMENULOOP:
      if (++client->menuLoopDepth < 0) client->menuLoopDepth = 0;
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_EXITMENULOOP:
      if (!inactive && --client->menuLoopDepth < 0) client->menuLoopDepth = 0;
      // The menu may have closed over another process's window in the frame (tab mode, a
      // pane); the common frame's menu loop ends here too, handed on to its front tab.
      RepaintFrameAfterPopup(frame);
      // Full screen: the menu bar takes no room, but the items its keys highlighted were
      // drawn where they would stand, over the client area's top.
      if (IsZoomedOverWorkArea(frame)) RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WMX_MENULOOP_RESET:
      if (client->menuLoopDepth && !GetCapture()) client->menuLoopDepth = 0;
      return 1;

    // --- session end and closing
    case WM_CLOSE:
      return ToTextWindow(instance, WM_CLOSE, wParam, lParam);
    case WM_QUERYENDSESSION: {
      BlockShutdownWithReason(frame);
      LRESULT answer = QueryEndSession(instance);
      PostMessageW(frame, WMX_ENDSESSION_FWD, 0, 0);
      return answer;
    }
    case WMX_QUERYENDSESSION_FWD:
      return QueryEndSession(instance);
    case WM_ENDSESSION:
      if (wParam) ToTextWindow(instance, WM_COMMAND, CMD_QUIT_UNASKED, 0);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WMX_ENDSESSION_FWD:
      UnblockShutdown(frame);
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMSUSPEND && IsZoomedOverWorkArea(frame))
        SendMessageW(TopWindow(instance), WM_SYSCOMMAND, SC_RESTORE, 0);
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_DEVICECHANGE:
    case WMX_DEVICECHANGE_FWD:
    case WM_TIMER:
      // The completion contexts' delay and fade (timers 200-207 of StartWindowTimer).
      if (wParam >= WINDOW_TIMER_FIRST && wParam < WINDOW_TIMER_FIRST + WINDOW_TIMER_SLOTS) {
        CompletionTimerFired(instance, wParam);
        return 0;
      }
      return DefWindowProcW(frame, message, wParam, lParam);
    case WM_HELP:
    case WMX_HELP_CONTEXT:
      // A box over the window with a Help button: its topic.
      if (instance->client.helpContext)
        if (TAGJUMP_HOST* host = WindowTagJump(instance))
          OpenHelpContext(host, static_cast<uint32_t>(instance->client.helpContext), nullptr);
      return DefWindowProcW(frame, message, wParam, lParam);

    default: {
      LRESULT result = 0;
      if (FramePrivateMessage(instance, frame, message, wParam, lParam, &result)) return result;
      if (message >= WM_USER && message <= 0x7FFF) return ToTextWindow(instance, message, wParam, lParam);
      return DefWindowProcW(frame, message, wParam, lParam);
    }
  }
}

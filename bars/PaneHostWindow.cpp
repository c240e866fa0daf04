#include "bars/PaneHostWindow.h"

#include <string.h>

#include "shell/AppShell.h"
#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/LiveTimers.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/SenderCheck.h"
#include "config/CommandNumbers.h"
#include "explorerpane/PaneInterface.h"
#include "macro/MacroRun.h"
#include "macro/RunRequest.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/TimerIds.h"
#include "platform/OpenAtPosRecord.h"
#include "bars/StatusBar.h"
#include "bars/Toolbar.h"
#include "search/SearchCommands.h"
#include "search/SearchShared.h"

namespace {

// What differs between the two hosts.
struct PaneKindTraits {
  const WCHAR* hostClass;
  const WCHAR* paneClass;
  int hostId;
  int row;
  WPARAM openCommand;      // WMX_PANE_HOSTCMD that makes the pane
  WPARAM requestBase;      // 200 or 400: the host's pane requests
  WPARAM getWindow;        // 300 or 500
  int toolbarButton;
};
const PaneKindTraits kTraits[PANE_KINDS] = {
    {L"TW32ExpPane", L"TW32ExpPaneServer", EXPLORER_PANE_HOST_ID, 20, PANEHOST_OPENEXPLORER, PANEREQ_EXPHOST_GETSLOT,
     PANEREQ_EXP_GETWINDOW, 461},
    {L"TW32OutputPane", L"TW32OutputPaneServer", OUTPUT_PANE_HOST_ID, 10, PANEHOST_OPENOUTPUT, PANEREQ_OUTHOST_GETSLOT,
     PANEREQ_OUT_GETWINDOW, 465},
};

constexpr int kSplitterBand = 3;
constexpr int kTopLine = 2;
constexpr int kMinimumSize = 10;
constexpr int kDefaultSize = 200;
constexpr DWORD kWindowWaitMs = 1000;
constexpr DWORD kReadyWaitMs = 3000;
constexpr UINT kFocusRetries = 1000;

enum DragState : int { DRAG_IDLE = 0, DRAG_SPLITTER_PRESSED = 1, DRAG_SPLITTER_MOVING = 2, DRAG_DOCK_STARTED = 3,
                       DRAG_DOCK_MOVING = 4 };

// One drag per host kind and process.
struct PaneDrag {
  int state;
  int lastPosition;        // frame client x or y of the drawn splitter line
  bool lineDrawn;
  bool clipChildren;       // the frame had WS_CLIPCHILDREN before the drag
  RECT target;             // the drawn docking target, frame client coordinates
  bool targetDrawn;
  int targetSide;          // -1 none
};
PaneDrag g_drag[PANE_KINDS];

TarnwickShareMem2ex* View(const EditorInstance* instance) { return instance->shared.link.view; }

int32_t* SharedSize(const EditorInstance* instance, int kind) {
  TarnwickShareMem2ex* v = View(instance);
  return v ? (kind == PANE_EXPLORER ? &v->explorerPaneWidth : &v->outputPaneWidth) : nullptr;
}

int SharedSide(const EditorInstance* instance, int kind) {
  TarnwickShareMem2ex* v = View(instance);
  int side = v ? (kind == PANE_EXPLORER ? v->explorerPaneSide : v->outputPaneSide) : (kind == PANE_EXPLORER ? 0 : 3);
  return side >= 0 && side <= 3 ? side : (kind == PANE_EXPLORER ? 0 : 3);
}

void SetSharedSide(EditorInstance* instance, int kind, int side) {
  if (TarnwickShareMem2ex* v = View(instance)) (kind == PANE_EXPLORER ? v->explorerPaneSide : v->outputPaneSide) = side;
}

HWND ResidentWindow(EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  HWND resident = helper ? reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow)) : nullptr;
  return resident && IsWindow(resident) ? resident : nullptr;
}

PaneHost* HostOf(HWND window) { return reinterpret_cast<PaneHost*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

int KindOf(const EditorInstance* instance, const PaneHost* host) {
  return host == &instance->paneHosts[PANE_OUTPUT] ? PANE_OUTPUT : PANE_EXPLORER;
}

// Lets messages that other threads send to this one through while it waits.
void HandleSentMessages(DWORD ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_SENDMESSAGE);
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// --- the host's drags ----------------------------------------------------------------------------

bool OnSplitter(int side, HWND window, int x, int y) {
  RECT r;
  GetClientRect(window, &r);
  switch (side) {
    case DOCK_LEFT: return x >= r.right - kSplitterBand;
    case DOCK_RIGHT: return x < kSplitterBand;
    case DOCK_TOP: return y >= r.bottom - kSplitterBand;
    default: return y < kSplitterBand;
  }
}

void SetFrameClipChildren(HWND frame, bool on) {
  LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  SetWindowLongPtrW(frame, GWL_STYLE, on ? (style | WS_CLIPCHILDREN) : (style & ~WS_CLIPCHILDREN));
}

// The splitter line, 3 pixels inverted across the bar, at position p of the frame's client
// area (x for the sides left and right, y for top and bottom).
void InvertSplitterLine(EditorInstance* instance, HWND host, int side, int p) {
  HWND frame = instance->hwndFrame;
  RECT bar;
  GetWindowRect(host, &bar);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&bar), 2);
  HDC dc = GetDC(frame);
  if (side == DOCK_LEFT || side == DOCK_RIGHT) PatBlt(dc, p - 1, bar.top, kSplitterBand, bar.bottom - bar.top, DSTINVERT);
  else PatBlt(dc, bar.left, p - 1, bar.right - bar.left, kSplitterBand, DSTINVERT);
  ReleaseDC(frame, dc);
}

void InvertFrameRect(EditorInstance* instance, const RECT& r) {
  HWND frame = instance->hwndFrame;
  HDC dc = GetDC(frame);
  const int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, w, kSplitterBand, DSTINVERT);
  PatBlt(dc, r.left, r.bottom - kSplitterBand, w, kSplitterBand, DSTINVERT);
  PatBlt(dc, r.left, r.top + kSplitterBand, kSplitterBand, h - 2 * kSplitterBand, DSTINVERT);
  PatBlt(dc, r.right - kSplitterBand, r.top + kSplitterBand, kSplitterBand, h - 2 * kSplitterBand, DSTINVERT);
  ReleaseDC(frame, dc);
}

void RemoveDragFeedback(EditorInstance* instance, int kind, HWND host) {
  PaneDrag& d = g_drag[kind];
  if (d.lineDrawn) InvertSplitterLine(instance, host, SharedSide(instance, kind), d.lastPosition);
  if (d.targetDrawn) InvertFrameRect(instance, d.target);
  d.lineDrawn = d.targetDrawn = false;
}

// Focus and capture to the host, and the frame's clip-children style off so that the
// feedback can be drawn across its children.
void BeginDrag(EditorInstance* instance, int kind, HWND host, int state) {
  PaneDrag& d = g_drag[kind];
  d = PaneDrag{};
  d.state = state;
  d.targetSide = -1;
  SetFocus(host);
  SetCapture(host);
  d.clipChildren = (GetWindowLongPtrW(instance->hwndFrame, GWL_STYLE) & WS_CLIPCHILDREN) != 0;
  if (d.clipChildren) SetFrameClipChildren(instance->hwndFrame, false);
}

void EndDrag(EditorInstance* instance, int kind, HWND host) {
  PaneDrag& d = g_drag[kind];
  RemoveDragFeedback(instance, kind, host);
  if (d.clipChildren) SetFrameClipChildren(instance->hwndFrame, true);
  d = PaneDrag{};
  if (GetCapture() == host) ReleaseCapture();
  if (instance->hwndClient) SetFocus(instance->hwndClient);
}

// The docking target under the cursor: the host itself (no change), one of the strips of
// the pane's size along the free area's edges (the current side's left out), or none.
int DockTargetAt(EditorInstance* instance, int kind, HWND host, POINT screen, RECT* target) {
  RECT own;
  GetWindowRect(host, &own);
  HWND frame = instance->hwndFrame;
  if (PtInRect(&own, screen)) {
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&own), 2);
    *target = own;
    return SharedSide(instance, kind);
  }
  DockBarList others = instance->dock;
  RemoveDockedBar(&others, host);
  RECT free;
  GetClientRect(frame, &free);
  DockedBarRectIn(&others, DOCK_ALL_BARS, &free, &free);
  POINT p = screen;
  ScreenToClient(frame, &p);
  int size = instance->paneHosts[kind].size > 0 ? instance->paneHosts[kind].size : kDefaultSize;
  const int current = SharedSide(instance, kind);
  for (int side = 0; side < 4; ++side) {
    if (side == current) continue;
    RECT zone = free;
    switch (side) {
      case DOCK_LEFT: zone.right = zone.left + size; break;
      case DOCK_RIGHT: zone.left = zone.right - size; break;
      case DOCK_TOP: zone.bottom = zone.top + size; break;
      default: zone.top = zone.bottom - size; break;
    }
    if (PtInRect(&zone, p)) {
      *target = zone;
      return side;
    }
  }
  return -1;
}

void TrackDockTarget(EditorInstance* instance, int kind, HWND host) {
  PaneDrag& d = g_drag[kind];
  POINT screen;
  GetCursorPos(&screen);
  RECT target = {};
  int side = DockTargetAt(instance, kind, host, screen, &target);
  if (d.targetDrawn && (side != d.targetSide || !EqualRect(&target, &d.target))) {
    InvertFrameRect(instance, d.target);
    d.targetDrawn = false;
  }
  d.targetSide = side;
  if (side >= 0 && !d.targetDrawn) {
    d.target = target;
    InvertFrameRect(instance, target);
    d.targetDrawn = true;
  }
  d.state = DRAG_DOCK_MOVING;
}

void FinishSplitter(EditorInstance* instance, int kind, HWND host) {
  PaneDrag& d = g_drag[kind];
  const int side = SharedSide(instance, kind);
  RECT bar;
  GetDockedBarRect(&instance->dock, host, &bar);
  const int p = d.lastPosition;
  int size = side == DOCK_LEFT ? p - bar.left + 1
           : side == DOCK_RIGHT ? bar.right - p
           : side == DOCK_TOP ? p - bar.top + 1
           : bar.bottom - p;
  const bool moved = d.state == DRAG_SPLITTER_MOVING;
  EndDrag(instance, kind, host);
  if (!moved) return;
  if (size < kMinimumSize) size = kMinimumSize;
  PaneHost* h = &instance->paneHosts[kind];
  h->size = size;
  SetDockedBarSize(&instance->dock, host, size);
  if (int32_t* shared = SharedSize(instance, kind)) *shared = size;
  instance->bars->relayoutClient(instance, 0);
  if (HWND pane = GetDlgItem(host, PANE_WINDOW_ID)) InvalidateRect(pane, nullptr, TRUE);
  BroadcastToEditors(instance, WMX_PANE_REQUEST, kTraits[kind].requestBase + 2);
}

void FinishDock(EditorInstance* instance, int kind, HWND host) {
  const int side = g_drag[kind].targetSide;
  const bool docking = g_drag[kind].state == DRAG_DOCK_MOVING && side >= 0 && side != SharedSide(instance, kind);
  EndDrag(instance, kind, host);
  if (docking)
    SendMessageW(instance->hwndFrame, WMX_PANE_REQUEST,
                 (static_cast<WPARAM>(instance->paneHosts[kind].slot) << 16) | (kTraits[kind].requestBase + 4 + side), 0);
}

// --- windows passing over the panes ------------------------------------------------------------

// The pane's window belongs to another process. Where a window that stood over it goes, the
// system can put this process's own old picture of that area back over what the pane drew
// (measured under Wine 10: plain white and light grey where the pane's lines stood). Often
// neither process is told (no paint message to the frame, the host, the pane or its text
// box); so the hosts of this thread watch top-level windows hide, go and move, and have the
// pane draw again the part of it such a window left. At other times the frame paints a
// moment later and puts that old picture back after the pane drew: so the panes draw again
// once the frame or a host has painted, too.
constexpr int kWatchedHosts = 8;
HWND g_watchedHosts[kWatchedHosts];
HWINEVENTHOOK g_coverHook;
HWND g_lastMoved;       // the top-level window of the last move, and where it stood
RECT g_lastMovedRect;

// The host's pane draws again where it meets `area` (screen; all of it when area is null).
// What this process drew goes to the screen first: a wait on the queue, even one that does
// not wait, hands the thread's drawing on (Wine does so before any wait), so that none of it
// comes after the pane's.
void RepaintPane(HWND host, const RECT* area) {
  HWND pane = host && IsWindowVisible(host) ? GetDlgItem(host, PANE_WINDOW_ID) : nullptr;
  if (!pane || !IsWindowVisible(pane)) return;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
  RECT part;
  GetWindowRect(pane, &part);
  if (area && !IntersectRect(&part, &part, area)) return;
  MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&part), 2);
  RedrawWindow(pane, area ? &part : nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Each watched pane draws again where it meets `left` (all of it when left is null), but
// those inside `except`: the window that moves or goes may be the pane's own frame.
void RepaintPanesUnder(HWND except, const RECT* left) {
  for (HWND host : g_watchedHosts)
    if (host && except != GetAncestor(host, GA_ROOT)) RepaintPane(host, left);
}

void CALLBACK CoverEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_WINDOW || child != CHILDID_SELF || !window) return;
  if (event != EVENT_OBJECT_HIDE && event != EVENT_OBJECT_DESTROY && event != EVENT_OBJECT_LOCATIONCHANGE) return;
  // The event comes after the fact: a window gone by then may have stood anywhere.
  const bool alive = IsWindow(window) != 0;
  if (alive && GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return;   // a child within its parent
  RECT now = {};
  const bool placed = alive && GetWindowRect(window, &now);
  if (event == EVENT_OBJECT_LOCATIONCHANGE) {
    if (!alive) return;
    // What the window left is where it stood before the move, when that is known.
    const bool known = window == g_lastMoved;
    const RECT before = g_lastMovedRect;
    g_lastMoved = placed ? window : nullptr;
    g_lastMovedRect = now;
    RepaintPanesUnder(window, known ? &before : nullptr);
    return;
  }
  if (window == g_lastMoved) g_lastMoved = nullptr;
  // A window hides before it goes: its place is still known then.
  RepaintPanesUnder(window, placed ? &now : nullptr);
}

void WatchCovers(HWND host, bool on) {
  int count = 0;
  for (HWND& h : g_watchedHosts) {
    if (on && !h) {
      h = host;
      on = false;
    } else if (!on && h == host) {
      h = nullptr;
    }
    count += h != nullptr;
  }
  if (count && !g_coverHook)
    g_coverHook = SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_LOCATIONCHANGE, nullptr, CoverEvent, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
  if (!count && g_coverHook) {
    UnhookWinEvent(g_coverHook);
    g_coverHook = nullptr;
    g_lastMoved = nullptr;
  }
}

// --- the host window --------------------------------------------------------------------------------

void PlacePaneWindow(HWND host, int side) {
  HWND pane = GetDlgItem(host, PANE_WINDOW_ID);
  if (!pane) return;
  RECT r;
  GetClientRect(host, &r);
  int x = 0, y = kTopLine, w = r.right, h = r.bottom - kTopLine;
  switch (side) {
    case DOCK_LEFT: w -= kSplitterBand; break;
    case DOCK_RIGHT: x += kSplitterBand; w -= kSplitterBand; break;
    case DOCK_TOP: h -= kSplitterBand; break;
    default: break;
  }
  SetWindowPos(pane, nullptr, x, y, w > 0 ? w : 0, h > 0 ? h : 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintHost(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  RECT line = {0, 0, r.right, 1};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  line = {0, 1, r.right, 2};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  RECT rest = {0, kTopLine, r.right, r.bottom};
  FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(window, &ps);
  RepaintPane(window, nullptr);
}

LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, PaneHost* host) {
  EditorInstance* instance = host->owner;
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  const int kind = KindOf(instance, host);
  PaneDrag& d = g_drag[kind];
  switch (message) {
    case WM_CREATE: {
      host->window = window;
      DockBarEntry entry = {kTraits[kind].row, SharedSide(instance, kind), window, host->size, 0};
      AddDockedBar(&instance->dock, &entry);
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      WatchCovers(window, true);
      return 0;
    }
    case WM_DESTROY:
      WatchCovers(window, false);
      RemoveDockedBar(&instance->dock, window);
      if (d.state != DRAG_IDLE) d = PaneDrag{};
      return 0;
    case WM_SIZE:
      PlacePaneWindow(window, SharedSide(instance, kind));
      return 0;
    case WM_PAINT:
      PaintHost(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      if (d.state == DRAG_IDLE) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        const int side = SharedSide(instance, kind);
        if (OnSplitter(side, window, p.x, p.y)) {
          SetCursor(LoadCursorW(nullptr, side <= DOCK_RIGHT ? IDC_SIZEWE : IDC_SIZENS));
          return 1;
        }
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 1;
    case WM_SETFOCUS:
      if (d.state == DRAG_IDLE) {
        if (HWND pane = GetDlgItem(window, PANE_WINDOW_ID)) {
          SetFocus(pane);
          // The explorer pane may take a moment to take it.
          for (UINT i = 0; kind == PANE_EXPLORER && i < kFocusRetries && GetFocus() != pane && GetFocus() == window; ++i) {
            Sleep(1);
            SetFocus(pane);
          }
        }
      }
      return 0;
    case WM_DEVICECHANGE:
    case WMX_DEVICECHANGE_FWD:
      if (kind == PANE_EXPLORER)
        if (HWND pane = GetDlgItem(window, PANE_WINDOW_ID)) PostMessageW(pane, WMX_DEVICECHANGE_FWD, wParam, lParam);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (d.state == DRAG_IDLE && OnSplitter(SharedSide(instance, kind), window, x, y)) {
        BeginDrag(instance, kind, window, DRAG_SPLITTER_PRESSED);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
      if (d.state == DRAG_SPLITTER_PRESSED || d.state == DRAG_SPLITTER_MOVING) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, instance->hwndFrame, &p, 1);
        const int side = SharedSide(instance, kind);
        if (d.lineDrawn) InvertSplitterLine(instance, window, side, d.lastPosition);
        d.lastPosition = side <= DOCK_RIGHT ? p.x : p.y;
        InvertSplitterLine(instance, window, side, d.lastPosition);
        d.lineDrawn = true;
        d.state = DRAG_SPLITTER_MOVING;
        return 0;
      }
      if (d.state == DRAG_DOCK_STARTED || d.state == DRAG_DOCK_MOVING) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        TrackDockTarget(instance, kind, window);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (d.state == DRAG_SPLITTER_PRESSED || d.state == DRAG_SPLITTER_MOVING) FinishSplitter(instance, kind, window);
      else if (d.state == DRAG_DOCK_STARTED || d.state == DRAG_DOCK_MOVING) FinishDock(instance, kind, window);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && d.state != DRAG_IDLE) EndDrag(instance, kind, window);
      return 0;
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
      if (d.state != DRAG_IDLE && (message == WM_KILLFOCUS || reinterpret_cast<HWND>(lParam) != window))
        EndDrag(instance, kind, window);
      return 0;
    case WMX_PANE_REQUEST:
      // The pane asked to be moved: a dock drag begins.
      if (d.state == DRAG_IDLE) BeginDrag(instance, kind, window, DRAG_DOCK_STARTED);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK HostProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  PaneHost* host = HostOf(window);
  if (!host) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return HostProc(window, message, wParam, lParam, host);
  } catch (...) {
    return 0;
  }
}

void RegisterHostClass(int kind) {
  static bool registered[PANE_KINDS];
  if (registered[kind]) return;
  WNDCLASSW wc = {};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = HostProcEntry;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kTraits[kind].hostClass;
  registered[kind] = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LRESULT Relay(EditorInstance* instance, int kind, WPARAM command, LPARAM lParam) {
  HWND resident = ResidentWindow(instance);
  if (!resident) return 0;
  return SendMessageW(resident, WMX_PANE_HOSTCMD, (static_cast<WPARAM>(instance->paneHosts[kind].slot) << 16) | command,
                      lParam);
}

LRESULT RelayWithMapping(EditorInstance* instance, int kind, WPARAM command, const char* text) {
  HWND resident = ResidentWindow(instance);
  if (!resident) return 0;
  WPARAM wParam = (static_cast<WPARAM>(instance->paneHosts[kind].slot) << 16) | command;
  if (!text) return SendMessageW(resident, WMX_PANE_HOSTCMD, wParam, 0);
  // The macro that asked waits for the pane's answer: a project read on a busy machine takes
  // longer than a notice's short wait, and a time-out would report a load that happened as failed.
  LRESULT answer = SendViaMapping(resident, WMX_PANE_HOSTCMD, wParam, text, static_cast<uint32_t>(strlen(text) + 1),
                                  SEND_VIA_MAPPING_WORK_TIMEOUT_MS);
  return answer == -1 ? 0 : answer;
}

}  // namespace

// --- the host's life -----------------------------------------------------------------------------------

bool PaneHostVisible(const EditorInstance* instance, int kind) {
  const PaneHost& h = instance->paneHosts[kind];
  return h.owner && h.window && IsWindowVisible(h.window) && h.size > 0;
}

HWND PaneContentWindow(const EditorInstance* instance, int kind) {
  const PaneHost& h = instance->paneHosts[kind];
  return h.owner && h.window ? GetDlgItem(h.window, PANE_WINDOW_ID) : nullptr;
}

int CreatePaneHost(EditorInstance* instance, int kind, int attachOnly, int hidden, int noRelayout, int createFlags) {
  PaneHost* host = &instance->paneHosts[kind];
  if (host->owner && host->window) return 1;
  *host = PaneHost{};
  host->owner = instance;
  if (!attachOnly && !EnsureResidentProcess(instance, !instance->config.live.fields.env.Resident)) {
    *host = PaneHost{};
    return 0;
  }
  int32_t* shared = SharedSize(instance, kind);
  int size = shared ? *shared : 0;
  if (size <= kMinimumSize) size = kDefaultSize;
  host->size = size;
  if (hidden) {
    host->savedSize = size;
    host->size = 0;
  }
  RegisterHostClass(kind);
  RECT client;
  GetClientRect(instance->hwndFrame, &client);
  const int side = SharedSide(instance, kind);
  RECT place;
  if (kind == PANE_OUTPUT) {
    const int bottom = client.bottom - GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS);
    place = {0, bottom - host->size, client.right, bottom};
  } else if (side == DOCK_RIGHT) {
    place = {client.right - host->size, GetDockTopExtent(&instance->dock, DOCK_ALL_BARS), client.right, client.bottom};
  } else if (side == DOCK_BOTTOM) {
    place = {0, client.bottom - host->size, client.right, client.bottom};
  } else {
    const int top = GetDockTopExtent(&instance->dock, DOCK_ALL_BARS);
    place = {0, top, host->size, client.bottom - GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS)};
  }
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (hidden ? 0 : WS_VISIBLE);
  HWND window = CreateWindowExW(0, kTraits[kind].hostClass, L"", style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, instance->hwndFrame,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTraits[kind].hostId)),
                                GetModuleHandleW(nullptr), host);
  if (!window) {
    *host = PaneHost{};
    return 0;
  }
  if (!attachOnly) {
    HWND resident = ResidentWindow(instance);
    DWORD residentProcess = 0;
    if (resident && GetWindowThreadProcessId(resident, &residentProcess)) AllowSetForegroundWindow(residentProcess);
    LRESULT slot = resident ? SendMessageW(resident, WMX_PANE_HOSTCMD,
                                           (static_cast<WPARAM>(static_cast<uint16_t>(createFlags)) << 16) |
                                               kTraits[kind].openCommand,
                                           reinterpret_cast<LPARAM>(instance->hwndFrame))
                            : 0;
    if (!slot || !host->owner || !IsWindow(window)) {
      DestroyPaneHost(instance, kind);
      return 0;
    }
    host->slot = static_cast<uint16_t>(slot);
  }
  if (!noRelayout) instance->bars->relayoutClient(instance, 0);
  return 1;
}

void DestroyPaneHost(EditorInstance* instance, int kind) {
  PaneHost* host = &instance->paneHosts[kind];
  HWND window = host->window;
  *host = PaneHost{};
  if (window && IsWindow(window)) {
    // The record stays reachable for the window's last messages only through its data.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    WatchCovers(window, false);
    RemoveDockedBar(&instance->dock, window);
    DestroyWindow(window);
  }
  instance->bars->relayoutClient(instance, 0);
}

void ShowPaneHost(EditorInstance* instance, int kind) {
  PaneHost* host = &instance->paneHosts[kind];
  if (!host->owner || !host->window) return;
  if (host->size <= 0 && host->savedSize > 0) host->size = host->savedSize;
  if (host->size <= 0) host->size = kDefaultSize;
  SetDockedBarSize(&instance->dock, host->window, host->size);
  ShowWindow(host->window, SW_SHOWNA);
  instance->bars->relayoutClient(instance, 0);
}

void ConcealPaneHost(EditorInstance* instance, int kind) {
  PaneHost* host = &instance->paneHosts[kind];
  if (!host->owner || !host->window || !IsWindowVisible(host->window)) return;
  if (instance->hwndFrame) SetFocus(instance->hwndFrame);
  if (host->size > 0) host->savedSize = host->size;
  host->size = 0;
  SetDockedBarSize(&instance->dock, host->window, 0);
  ShowWindow(host->window, SW_HIDE);
  instance->bars->relayoutClient(instance, 0);
}

void PlacePaneHosts(EditorInstance* instance) {
  for (int kind = 0; kind < PANE_KINDS; ++kind) {
    PaneHost* host = &instance->paneHosts[kind];
    if (!host->owner || !host->window || !IsWindowVisible(host->window)) continue;
    RECT r;
    GetDockedBarRect(&instance->dock, host->window, &r);
    SetWindowPos(host->window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void ApplyPaneSize(EditorInstance* instance, int kind) {
  PaneHost* host = &instance->paneHosts[kind];
  int32_t* shared = SharedSize(instance, kind);
  if (!host->owner || !host->window || !shared) return;
  int size = *shared > kMinimumSize ? *shared : kMinimumSize;
  if (host->size > 0) {
    host->size = size;
    SetDockedBarSize(&instance->dock, host->window, size);
    instance->bars->relayoutClient(instance, 0);
  } else {
    host->savedSize = size;
  }
}

void RepaintPanesAfterPaint(EditorInstance* instance) {
  for (const PaneHost& host : instance->paneHosts)
    if (host.owner && host.window) RepaintPane(host.window, nullptr);
}

// --- readiness ----------------------------------------------------------------------------------------

HWND WaitPaneWindow(EditorInstance* instance, int kind) {
  DWORD start = GetTickCount();
  for (;;) {
    LRESULT window = SendMessageW(instance->hwndFrame, WMX_PANE_REQUEST, kTraits[kind].getWindow, 0);
    if (window) return reinterpret_cast<HWND>(window);
    if (GetTickCount() - start >= kWindowWaitMs || !instance->paneHosts[kind].owner) return nullptr;
    HandleSentMessages(1);
  }
}

int WaitPaneReady(EditorInstance* instance, int kind) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND pane = kind == PANE_OUTPUT ? reinterpret_cast<HWND>(SendMessageW(instance->hwndFrame, WMX_PANE_REQUEST,
                                                                          kTraits[kind].getWindow, 0))
                                    : PaneContentWindow(instance, kind);
    DWORD_PTR answer = 0;
    if (pane && SendMessageTimeoutW(pane, WMX_OUTPANE_COMMAND, OUTPANE_PROBE, 0, SMTO_ABORTIFHUNG, 500, &answer) &&
        answer == OUTPANE_PROBE)
      return 1;
    if (GetTickCount() - start >= kReadyWaitMs || !instance->paneHosts[kind].owner) return 0;
    HandleSentMessages(1);
  }
}

void PaneCommand(EditorInstance* instance, int kind, bool showOnly) {
  PaneHost* host = &instance->paneHosts[kind];
  const char* failure = kind == PANE_EXPLORER ? "Create File maneger pane error.(1)" : "Create Output-pane error.(1)";
  if (!host->owner || !host->window) {
    if (!CreatePaneHost(instance, kind, 0, 0, 0, 0)) {
      ShowMessageEx(instance, failure, nullptr, MB_ICONERROR);
      instance->macroRun.lastResult = 0;
    } else if (!WaitPaneWindow(instance, kind) || !WaitPaneReady(instance, kind)) {
      ShowMessageEx(instance, kind == PANE_EXPLORER ? "File list maneger error.(2)" : "Create Output-pane error.(2)",
                    nullptr, MB_ICONERROR);
    }
  } else if (!showOnly && PaneHostVisible(instance, kind)) {
    ConcealPaneHost(instance, kind);
  } else {
    ShowPaneHost(instance, kind);
    if (HWND pane = PaneContentWindow(instance, kind)) SetFocus(pane);
  }
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, kTraits[kind].toolbarButton);
}

int ShowOutputPaneForRun(EditorInstance* instance) {
  PaneHost* host = &instance->paneHosts[PANE_OUTPUT];
  if (host->owner && host->window) {
    if (!PaneHostVisible(instance, PANE_OUTPUT)) ShowPaneHost(instance, PANE_OUTPUT);
    return 1;
  }
  if (!CreatePaneHost(instance, PANE_OUTPUT, 0, 0, 0, 1)) return 0;
  return WaitPaneWindow(instance, PANE_OUTPUT) && WaitPaneReady(instance, PANE_OUTPUT);
}

int IsOutputPaneBusy(EditorInstance* instance) {
  HWND pane = PaneContentWindow(instance, PANE_OUTPUT);
  DWORD_PTR answer = 0;
  return pane && SendMessageTimeoutW(pane, WMX_OUTPANE_COMMAND, OUTPANE_ISBUSY, 0, SMTO_ABORTIFHUNG, 1000, &answer) &&
                 answer
             ? 1
             : 0;
}

// A run is sent with this editor's claim on the send, which the pane asks for before it
// runs anything (its sender must be the editor that hosts it). The pane answers once it has
// taken the run, before it runs it; the wait for that answer is a long one, since a pane
// slow to take the message on a loaded machine found the claim withdrawn after a short one
// and refused the run, and the grep or program the user started came to nothing.
static LRESULT SendRunToPane(HWND pane, WPARAM code, const void* data, uint32_t bytes) {
  int claim = BeginEditorSend(pane, WMX_OUTPANE_COMMAND);
  LRESULT answer = SendViaMapping(pane, WMX_OUTPANE_COMMAND, code, data, bytes, SEND_VIA_MAPPING_WORK_TIMEOUT_MS);
  EndEditorSend(claim);
  return answer == -1 ? 0 : answer;
}

int SendOutputPaneText(EditorInstance* instance, const char* commandLine, const char* folder) {
  HWND pane = PaneContentWindow(instance, PANE_OUTPUT);
  if (!pane || !commandLine) return 0;
  char current[1040] = "";
  if (!folder) {
    if (!GetCurrentDirectoryA(sizeof current, current)) current[0] = 0;
    folder = current;
  }
  const size_t a = strlen(commandLine) + 1, b = strlen(folder) + 1;
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED, a + b));
  if (!block) return 0;
  memcpy(block, commandLine, a);
  memcpy(block + a, folder, b);
  LRESULT answer = SendRunToPane(pane, OUTPANE_RUNCOMMAND, block, static_cast<uint32_t>(a + b));
  TW_FREE(block);
  return answer ? 1 : 0;
}

int SendOutputPaneRecord(EditorInstance* instance, const RUN_REQUEST* request) {
  HWND pane = PaneContentWindow(instance, PANE_OUTPUT);
  if (!pane || !request) return 0;
  return SendRunToPane(pane, OUTPANE_RUN, request, sizeof(RUN_REQUEST)) ? 1 : 0;
}

// --- the pane requests ----------------------------------------------------------------------------------

namespace {

char g_pendingMacro[1040];   // set by PANEREQ_SETMACROFILE, run by PANEREQ_RUNMACROFILE

// Text of a mapping in lParam (bounded by what can be read) into out; the mapping is
// released.
void TakeMappedText(LPARAM lParam, char* out, int size) {
  out[0] = 0;
  HANDLE block = reinterpret_cast<HANDLE>(lParam);
  if (!block) return;
  SIZE_T readable = 0;
  const char* text = static_cast<const char*>(MapReceivedBlock(block, &readable));
  if (text) {
    int n = 0;
    while (n + 1 < size && static_cast<SIZE_T>(n) < readable && text[n]) {
      out[n] = text[n];
      ++n;
    }
    out[n] = 0;
  }
  ReleaseReceivedBlock(block, const_cast<char*>(text));
}

// Pane request 110: the status lines of every file a grep searched, as long as they are
// (the block's readable bytes bound them), for "Last grep status".
void KeepPaneStatusText(EditorInstance* instance, LPARAM lParam) {
  HANDLE block = reinterpret_cast<HANDLE>(lParam);
  if (!block) {
    SetPaneStatusText(instance, nullptr, 0);
    return;
  }
  SIZE_T readable = 0;
  const char* text = static_cast<const char*>(MapReceivedBlock(block, &readable));
  size_t n = 0;
  while (text && n < readable && text[n]) ++n;
  SetPaneStatusText(instance, text, n);
  ReleaseReceivedBlock(block, const_cast<char*>(text));
}

// Pane request 102: a tag jump walked from the output pane on this window's behalf. The
// window's document goes (the save question first); only a window left empty, untitled
// and unchanged takes the file, and its caret goes to the line once the file stands.
void OpenAtPosition(EditorInstance* instance, LPARAM lParam) {
  OpenAtPosRecord record = {};
  HANDLE block = reinterpret_cast<HANDLE>(lParam);
  if (!block) return;
  SIZE_T readable = 0;
  const uint8_t* mapped = static_cast<const uint8_t*>(MapReceivedBlock(block, &readable));
  if (mapped && readable > offsetof(OpenAtPosRecord, path))
    memcpy(&record, mapped, readable < sizeof record ? readable : sizeof record);
  ReleaseReceivedBlock(block, const_cast<uint8_t*>(mapped));
  record.path[sizeof record.path - 1] = 0;
  if (!mapped || !record.path[0] || !instance->program) return;
  const ProgramHost* program = instance->program;
  if (!program->closeAndNewDocument || !program->closeAndNewDocument(instance)) return;
  const EditPart& edit = instance->edit;
  if (edit.docKind != 1 || edit.modified || edit.docPath[0]) return;
  if (!program->openPathRequest || !program->openPathRequest(instance, record.path)) return;
  if (record.line > 0 && instance->hwndClient)
    PostMessageW(instance->hwndClient, WMX_GOTO_LINE, static_cast<uint16_t>(static_cast<int16_t>(record.column)),
                 record.line);
}

LRESULT HostRequest(EditorInstance* instance, int kind, WPARAM code) {
  PaneHost* host = &instance->paneHosts[kind];
  const bool exists = host->owner && host->window;
  switch (code) {
    case 0:
      return host->slot | (exists ? 0x10000 : 0);
    case 1:
      DestroyPaneHost(instance, kind);
      return 1;
    case 2:
      if (exists) ApplyPaneSize(instance, kind);
      return 0;
    case 3:
      if (exists) ConcealPaneHost(instance, kind);
      if (instance->toolbar) RefreshToolbarButton(instance->toolbar, kTraits[kind].toolbarButton);
      return 0;
    case 4: case 5: case 6: case 7: {
      const int side = static_cast<int>(code - 4);
      SetSharedSide(instance, kind, side);
      if (exists) SetDockedBarSide(&instance->dock, host->window, side);
      if (exists) PlacePaneWindow(host->window, side);
      instance->bars->relayoutClient(instance, 0);
      BroadcastToEditors(instance, WMX_PANE_REQUEST, kTraits[kind].requestBase + 8);
      return 0;
    }
    case 8:
      if (exists) {
        SetDockedBarSide(&instance->dock, host->window, SharedSide(instance, kind));
        RECT r;
        GetClientRect(host->window, &r);
        SendMessageW(host->window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
      }
      instance->bars->relayoutClient(instance, 0);
      return 0;
    case 9:
      return SharedSide(instance, kind);
  }
  return 0;
}

void ShowExplorerForRequest(EditorInstance* instance) { ShowExplorerPaneForRequest(instance); }

}  // namespace

int ShowExplorerPaneForRequest(EditorInstance* instance) {
  PaneHost* host = &instance->paneHosts[PANE_EXPLORER];
  if (host->owner && host->window) {
    ShowPaneHost(instance, PANE_EXPLORER);
    return 1;
  }
  if (CreatePaneHost(instance, PANE_EXPLORER, 0, 0, 0, 1)) return WaitPaneWindow(instance, PANE_EXPLORER) ? 1 : 0;
  ShowMessageEx(instance, "File list maneger error.(2)", nullptr, MB_ICONERROR);
  return 0;
}

LRESULT HandlePaneRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  const WPARAM code = LOWORD(wParam);
  const uint16_t slot = HIWORD(wParam);
  if (code >= PANEREQ_EXPHOST_GETSLOT && code <= PANEREQ_EXPHOST_GETDOCK)
    return HostRequest(instance, PANE_EXPLORER, code - PANEREQ_EXPHOST_GETSLOT);
  if (code >= PANEREQ_OUTHOST_GETSLOT && code <= PANEREQ_OUTHOST_GETDOCK)
    return HostRequest(instance, PANE_OUTPUT, code - PANEREQ_OUTHOST_GETSLOT);
  switch (code) {
    case PANEREQ_SETFOCUS:
      if (lParam && IsWindow(reinterpret_cast<HWND>(lParam))) SetFocus(reinterpret_cast<HWND>(lParam));
      return 0;
    case PANEREQ_ISMODAL:
      // a macro's box or wait runs a loop of its own and leaves the frame enabled
      return instance->macroRun.modal ? 1 : 0;
    case PANEREQ_SAVEPANEGEOMETRY:
    case PANEREQ_RESAVEGEOMETRY: {
      TarnwickShareMem2ex* view = View(instance);
      if (!view || IsIconic(instance->hwndFrame) || instance->nTabGroup < 0 || instance->nTabGroup >= TAB_GROUP_COUNT)
        return 0;
      RECT text, frame;
      GetDockedBarRect(&instance->dock, DOCK_ALL_BARS, &text);
      MapWindowPoints(instance->hwndFrame, nullptr, reinterpret_cast<POINT*>(&text), 2);
      GetWindowRect(instance->hwndFrame, &frame);
      TAB_GROUP& g = view->tabGroups[instance->nTabGroup];
      g.textLeft = text.left - frame.left;
      g.textTop = text.top - frame.top;
      g.textWidth = text.right - text.left;
      g.textHeight = text.bottom - text.top;
      return 0;
    }
    case PANEREQ_BEGINSIZING:
      for (int kind = 0; kind < PANE_KINDS; ++kind) {
        const PaneHost& h = instance->paneHosts[kind];
        if (h.owner && h.window && h.slot == slot) SendMessageW(h.window, WMX_PANE_REQUEST, code, 0);
      }
      return 0;
    case PANEREQ_WATCHFILE:
      // The pane moved or deleted the document's file: once a second, for thirty seconds,
      // the window asks to close when the file is gone (the drop's watch).
      instance->drop.watchCountdown = 30;
      StartEditorTimer(instance, TIMER_FILE_WATCH, 1000);
      return 0;
    case PANEREQ_REFRESHOUTLINE:
      instance->bars->refreshVisibleOutline(instance);
      return 0;
    case PANEREQ_STATUSTEXT: {
      // The summary of a grep that ran in another process for this window: a click on it
      // shows the status lines that come next (110).
      char text[1040];
      TakeMappedText(lParam, text, sizeof text);
      if (text[0]) ShowGrepSummary(instance, text);
      else ShowStatusMessage(instance, nullptr);
      return 0;
    }
    case PANEREQ_OPENPATH: {
      char path[1040];
      TakeMappedText(lParam, path, sizeof path);
      if (path[0] && instance->program && instance->program->openPathRequest) instance->program->openPathRequest(instance, path);
      return 1;
    }
    case PANEREQ_OPENHISTORY:
      if (lParam >= 0 && lParam <= CMD_FILE_HISTORY_LAST - CMD_FILE_HISTORY_FIRST && instance->program)
        instance->program->runDocumentCommand(instance, static_cast<uint16_t>(CMD_FILE_HISTORY_FIRST + lParam));
      return 1;
    case PANEREQ_FINDFROMTOP: {
      // A tag jump's search pattern, in UTF-16.
      HANDLE block = reinterpret_cast<HANDLE>(lParam);
      if (!block) return 0;
      SIZE_T readable = 0;
      const uint16_t* mapped = static_cast<const uint16_t*>(MapReceivedBlock(block, &readable));
      uint16_t text[SEARCH_SHARED_UNITS];
      size_t n = 0;
      while (mapped && n + 1 < SEARCH_SHARED_UNITS && 2 * (n + 1) <= readable && mapped[n]) {
        text[n] = mapped[n];
        ++n;
      }
      text[n] = 0;
      ReleaseReceivedBlock(block, const_cast<uint16_t*>(mapped));
      SEARCH_STATE* search = instance->bars->windowSearch(instance);
      if (search && n) FindFromTop(search, text);
      return 0;
    }
    case PANEREQ_OPENATPOS:
      OpenAtPosition(instance, lParam);
      return 1;
    case PANEREQ_STATUSBUFFER:
      KeepPaneStatusText(instance, lParam);
      return 0;
    case PANEREQ_SETMACROFILE: {
      // A macro file is run only for an editor of this program and user.
      const bool fromEditor = IsMessageFromEditor(instance, WMX_PANE_REQUEST) != 0;
      char path[sizeof g_pendingMacro];
      TakeMappedText(lParam, path, sizeof path);
      if (fromEditor) lstrcpynA(g_pendingMacro, path, sizeof g_pendingMacro);
      return 0;
    }
    case PANEREQ_RUNMACROFILE:
      if (g_pendingMacro[0] && IsMessageFromEditor(instance, WMX_PANE_REQUEST)) {
        char path[sizeof g_pendingMacro];
        lstrcpynA(path, g_pendingMacro, sizeof path);
        g_pendingMacro[0] = 0;
        if (MACRO_RUN_STATE* run = instance->bars->macroRun(instance)) RunRegisteredMacro(run, -1, path);
      }
      return 0;
    case PANEREQ_EXP_GETWINDOW:
      return Relay(instance, PANE_EXPLORER, PANEHOST_GETWINDOW, 0);
    case PANEREQ_EXP_SETMODE:
      ShowExplorerForRequest(instance);
      return Relay(instance, PANE_EXPLORER, PANEHOST_SETMODE, static_cast<uint16_t>(lParam));
    case PANEREQ_EXP_GETMODE:
      if (!PaneHostVisible(instance, PANE_EXPLORER) || !ResidentWindow(instance)) return -1;
      return Relay(instance, PANE_EXPLORER, PANEHOST_GETMODE, 0);
    case PANEREQ_EXP_GETUPDATED:
      if (!PaneHostVisible(instance, PANE_EXPLORER) || !ResidentWindow(instance)) return 0;
      return Relay(instance, PANE_EXPLORER, PANEHOST_GETUPDATED, 0);
    case PANEREQ_EXP_LOADPROJECT:
    case PANEREQ_EXP_SAVEPROJECT:
    case PANEREQ_EXP_GETPROJECT:
      // They carry a pointer into the sender's memory: only this thread's own sends.
      if (InSendMessage()) return 0;
      if (code == PANEREQ_EXP_GETPROJECT) {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (buffer) buffer[0] = 0;
        HWND resident = ResidentWindow(instance);
        HANDLE block = resident ? CreateSharedMemory(1040) : nullptr;
        HANDLE remote = block ? DuplicateHandleToWindow(resident, block) : nullptr;
        DWORD_PTR answer = 0;
        if (remote && SendMessageTimeoutW(resident, WMX_PANE_HOSTCMD,
                                          (static_cast<WPARAM>(instance->paneHosts[PANE_EXPLORER].slot) << 16) |
                                              PANEHOST_GETPROJECT,
                                          reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG | SMTO_BLOCK, 300, &answer) &&
            answer != static_cast<DWORD_PTR>(-1) && IsWindow(resident) && buffer) {
          if (const char* view = static_cast<const char*>(MapSharedMemory(block))) {
            lstrcpynA(buffer, view, 1040);
            UnmapViewOfFile(view);
          }
        }
        if (block) CloseHandle(block);
        return 0;
      }
      ShowExplorerForRequest(instance);
      return RelayWithMapping(instance, PANE_EXPLORER,
                              code == PANEREQ_EXP_LOADPROJECT ? PANEHOST_LOADPROJECTAPI : PANEHOST_SAVEPROJECTAPI,
                              reinterpret_cast<const char*>(lParam));
    case PANEREQ_OUT_GETWINDOW:
      return Relay(instance, PANE_OUTPUT, PANEHOST_GETWINDOW, 0);
    case PANEREQ_OUT_OUTPUT:
      // The text is a pointer into the sender's memory: only this thread's own sends.
      if (InSendMessage() || !lParam) return 0;
      if (!ShowOutputPaneForRun(instance)) return 0;
      return RelayWithMapping(instance, PANE_OUTPUT, PANEHOST_OUTPUT, reinterpret_cast<const char*>(lParam));
    case PANEREQ_OUT_PUSH:
    case PANEREQ_OUT_POP:
      if (!ShowOutputPaneForRun(instance)) return 0;
      return Relay(instance, PANE_OUTPUT, code == PANEREQ_OUT_PUSH ? PANEHOST_PUSHOUTPUT : PANEHOST_POPOUTPUT, 0);
    default:
      return 0;
  }
}

/*
 * Runs the tab bar's mouse work: the close buttons on tabs, the mini close button at the right
 * end, and the drag of the selected tab within the bar, to another group or out to a new frame.
 * TabBarDragMessage drives it all, with g_drag.state deciding what a mouse move or button release
 * means. A drag captures the mouse, focuses the container and hides the tab control; EndDrag
 * undoes these on drop, Escape or loss of capture. Hover state lives in the instance's
 * TabBarState, and timers notice the cursor leaving. Feedback is drawn by inverting pixels, so it
 * must be erased before the values it was drawn from change.
 */
#include "bars/TabBarDrag.h"
#include "platform/CommandSend.h"

#include <commctrl.h>
#include <string.h>
#include <vssym32.h>

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "platform/WindowUtil.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "platform/LateBound.h"
#include "bars/TabBar.h"
#include "shell/TabGroups.h"
#include "shell/WindowDoc.h"
#include "platform/ShareLock.h"
#include "platform/TimerIds.h"

namespace {

// Period of the two timers that check whether the cursor has left a close button or a tab.
constexpr UINT kHoverMs = 100;
constexpr int kCloseBox = 14, kCloseWindow = 15;

// A press on a tab starts at DRAG_ARMED and becomes DRAG_MOVING at the first real cursor movement;
// only DRAG_MOVING leads to a drop. The two close states wait for the button release, which acts
// only if the cursor is still on the same button.
enum DragState { DRAG_IDLE = 0, DRAG_MINI_CLOSE = 1, DRAG_ARMED = 2, DRAG_MOVING = 3, DRAG_TAB_CLOSE = 4 };

// One drag per process: only one mouse button can be held.
struct TabDrag {
  int state;
  // Both in screen coordinates: origin is where the drag began, and lastCursor filters out mouse
  // messages without movement.
  POINT lastCursor, origin;
  // Tab indexes as the control counts them, not places in the order list. A drop of -1 means no
  // tab was hit, which DropWithinBar takes as the end of the bar.
  int source, drop;
  HWND target;          // the other group's window the tab would move to
  bool outside;         // the cursor is out of the bar
  // Screen rectangle of the outline, used only while outside is set; on a drop it also goes to
  // separateTab as the place of the window.
  RECT feedback;
  // Whether an odd number of DrawFeedback calls has been made, so that one more call erases.
  bool feedbackShown;
  // Set by RestartTabDrag just before it sends its artificial press, and cleared by the first
  // TakeTabDragRestart.
  bool restart;
  // Whether the focus was the bar's or the client's before the press, so that it is handed back to
  // the client afterwards.
  bool hadFocus;
} g_drag = {};

TabBarState* Bar(EditorInstance* instance) { return &instance->tabBar; }

RECT ItemRect(HWND control, int index) {
  RECT r = {};
  SendMessageW(control, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

int SelectedTab(HWND control) { return static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0)); }

// The close box of a tab of mode 1 ("close button (auto)").
RECT AutoCloseBox(TabBarState* t, HWND control, int index) {
  const RECT r = ItemRect(control, index);
  int x = r.right - 16, y = (r.top + r.bottom - kCloseBox) / 2;
  const bool selected = index == SelectedTab(control);
  // These offsets have to follow the ones in ShowTabCloseButton, or clicks would miss the visible
  // button. For a themed selected tab with right edge 100, this gives 100 - 16 - 1 + 4 = 87, and
  // there 100 + 4 - 17 = 87.
  if (t->themed) {
    x -= 1;
    if (selected) x += 4;
    else y += 1;
  } else if (selected) {
    x += 2;
  }
  return {x, y, x + kCloseBox, y + kCloseBox};
}

int CloseMode(EditorInstance* instance) { return ReadTabBarSettings(instance).closeMode; }

// --- the close button window of mode 1 ---------------------------------------------------------

LRESULT CALLBACK CloseButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r = {0, 0, kCloseBox, kCloseBox};
    FillSolidRect(dc, &r, RGB(255, 255, 255));
    // The window's user data holds the hot flag, which ShowTabCloseButton writes before it
    // invalidates the window.
    const bool hot = GetWindowLongPtrW(window, GWLP_USERDATA) != 0;
    DrawCloseButton(dc, &r, DFCS_FLAT | (hot ? DFCS_HOT : 0));
    EndPaint(window, &ps);
    return 0;
  }
  // Lets the mouse fall through to the tab control beneath, so that hovering and clicking on the
  // button still arrive there as events on the tab.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Shows the close button of a tab in state 0 (normal), 1 (hot) or 2 (pressed). Mode 1 moves one
// small child window from tab to tab; the other modes swap the tab's image, with the state serving
// as image index. hoveredClose remembers the tab, so that SetTabImageOrDestroy can undo it.
void ShowTabCloseButton(EditorInstance* instance, int tab, int state) {
  TabBarState* t = Bar(instance);
  const int mode = CloseMode(instance);
  if (mode == TAB_CLOSE_AUTO) {
    const RECT r = ItemRect(t->control, tab);
    const bool selected = tab == SelectedTab(t->control);
    int x;
    if (t->themed) x = r.right + (selected ? 4 : 0) - 17;
    else x = r.right + (ReadTabBarSettings(instance).buttons ? -17 : (selected ? -14 : -16));
    int y = (r.top + r.bottom - kCloseBox) / 2 + (t->themed && !selected ? 1 : 0);
    // The pressed look is the same button moved one pixel right and down.
    if (state == 2) ++x, ++y;
    // The child window is created on first use and then reused; the class is registered once per
    // process.
    if (!t->closeButton) {
      static ATOM atom = 0;
      if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = CloseButtonProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TwTabCloseButton";
        atom = RegisterClassW(&wc);
      }
      t->closeButton = CreateWindowExW(0, L"TwTabCloseButton", L"", WS_CHILD | WS_VISIBLE, x, y, kCloseWindow, kCloseWindow,
                                       t->control, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    if (!t->closeButton) return;
    SetWindowPos(t->closeButton, HWND_TOP, x, y, kCloseWindow, kCloseWindow, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const LONG_PTR hot = state != 0;
    // Repaints only when the look or the tab changes, which avoids flicker while the mouse moves
    // over the same tab.
    if (GetWindowLongPtrW(t->closeButton, GWLP_USERDATA) != hot || t->hoveredClose != tab) {
      SetWindowLongPtrW(t->closeButton, GWLP_USERDATA, hot);
      InvalidateRect(t->closeButton, nullptr, FALSE);
    }
    t->hoveredClose = tab;
    return;
  }
  TCITEMW item = {};
  item.mask = TCIF_IMAGE;
  SendMessageW(t->control, TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
  if (item.iImage == state) return;
  // In this mode image 0 is the resting picture of every tab, so the tab left behind simply goes
  // back to 0.
  if (mode == TAB_CLOSE_ALWAYS && t->hoveredClose >= 0 && t->hoveredClose != tab) {
    TCITEMW back = {};
    back.mask = TCIF_IMAGE;
    back.iImage = 0;
    SendMessageW(t->control, TCM_SETITEMW, static_cast<WPARAM>(t->hoveredClose), reinterpret_cast<LPARAM>(&back));
  } else if (mode == TAB_CLOSE_CLICKED && item.iImage > 2) {
    // The previous tab must get its icon back before hoveredImage is overwritten with the new
    // tab's icon.
    if (t->hoveredClose >= 0 && t->hoveredClose != tab && t->hoveredImage >= 0) {
      TCITEMW back = {};
      back.mask = TCIF_IMAGE;
      back.iImage = t->hoveredImage;
      SendMessageW(t->control, TCM_SETITEMW, static_cast<WPARAM>(t->hoveredClose), reinterpret_cast<LPARAM>(&back));
    }
    t->hoveredImage = item.iImage;
  }
  item.iImage = state;
  SendMessageW(t->control, TCM_SETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
  t->hoveredClose = tab;
}

// Undoes ShowTabCloseButton: destroys the child window in mode 1, otherwise puts the resting image
// or the saved icon back. It does nothing to the images when no tab is hovered.
void SetTabImageOrDestroy(EditorInstance* instance) {
  TabBarState* t = Bar(instance);
  const int mode = CloseMode(instance);
  if (mode == TAB_CLOSE_AUTO) {
    if (t->closeButton) DestroyWindow(t->closeButton);
    t->closeButton = nullptr;
  } else if (t->hoveredClose >= 0) {
    const int image = mode == TAB_CLOSE_ALWAYS ? 0 : t->hoveredImage;
    TCITEMW item = {};
    item.mask = TCIF_IMAGE;
    SendMessageW(t->control, TCM_GETITEMW, static_cast<WPARAM>(t->hoveredClose), reinterpret_cast<LPARAM>(&item));
    if (image >= 0 && item.iImage != image) {
      item.iImage = image;
      SendMessageW(t->control, TCM_SETITEMW, static_cast<WPARAM>(t->hoveredClose), reinterpret_cast<LPARAM>(&item));
    }
  }
  t->hoveredClose = -1;
}

// Index of the tab whose close box is under the cursor, or -1. The flag value 2 is
// TCHT_ONITEMICON, which TabCloseHitTest sets for a point in the close box.
int TabCloseHitAtCursor(HWND control) {
  TCHITTESTINFO info = {};
  GetCursorPos(&info.pt);
  ScreenToClient(control, &info.pt);
  const int index = static_cast<int>(SendMessageW(control, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  return index >= 0 && info.flags == 2 ? index : -1;
}

// --- the drag feedback ---------------------------------------------------------------------------

void DrawFeedback(EditorInstance* instance) {
  TabBarState* t = Bar(instance);
  // DrawFocusRect and InvertRect both invert, so a second call with the same values removes the
  // first. Outside the bar, three nested rectangles make an outline three pixels thick on the
  // screen itself.
  if (g_drag.outside) {
    HDC dc = GetDC(nullptr);
    RECT r = g_drag.feedback;
    for (int i = 0; i < 3; ++i) {
      DrawFocusRect(dc, &r);
      InflateRect(&r, -1, -1);
    }
    ReleaseDC(nullptr, dc);
  } else if (!GetTabOrderMode(instance) && g_drag.drop >= 0) {
    const RECT item = ItemRect(t->control, g_drag.drop);
    POINT corner = {item.left, item.top};
    MapWindowPoints(t->control, t->container, &corner, 1);
    HDC dc = GetDC(t->container);
    // A marker four pixels wide, centred on the left edge of the drop tab. It is drawn in the
    // container because the control is hidden during the drag.
    RECT bar = {corner.x - 2, corner.y + 3, corner.x + 2, corner.y + 3 + (item.bottom - item.top)};
    InvertRect(dc, &bar);
    ReleaseDC(t->container, dc);
  }
  g_drag.feedbackShown = !g_drag.feedbackShown;
}

void EraseFeedback(EditorInstance* instance) {
  if (g_drag.feedbackShown) DrawFeedback(instance);
  g_drag.feedbackShown = false;
}

// Ends a drag without dropping. The feedback goes first, while outside, drop and the rectangle
// still match what was drawn. The state turns idle before ReleaseCapture, because that call sends
// WM_CAPTURECHANGED at once, which would otherwise enter EndDrag again.
void EndDrag(EditorInstance* instance) {
  TabBarState* t = Bar(instance);
  EraseFeedback(instance);
  g_drag.state = DRAG_IDLE;
  if (GetCapture() == t->container) ReleaseCapture();
  if (g_drag.hadFocus && instance->hwndClient) AppSetFocus(instance->hwndClient);
  if (t->control) ShowWindow(t->control, SW_SHOWNA);
}

// The group whose common frame or front window is the window; -1 when none.
int GroupOfDropTarget(EditorInstance* instance, HWND target) {
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  if (!s || !target) return -1;
  for (int g = 0; g < TAB_GROUP_COUNT; ++g) {
    // The own group and empty groups never count as targets.
    if (g == instance->nTabGroup || s->tabGroups[g].windowCount <= 0) continue;
    if (s->tabGroups[g].commonFrame == TabHandle(target) || s->tabGroups[g].frontWindow == TabHandle(target)) return g;
  }
  return -1;
}

void DragMove(EditorInstance* instance, HWND container) {
  TabBarState* t = Bar(instance);
  POINT cursor;
  GetCursorPos(&cursor);
  // A press and release without movement stays DRAG_ARMED, so that DragRelease drops nothing.
  if (g_drag.state == DRAG_ARMED && cursor.x == g_drag.lastCursor.x && cursor.y == g_drag.lastCursor.y) return;
  if (g_drag.state == DRAG_MOVING) EraseFeedback(instance);
  g_drag.lastCursor = cursor;
  RECT area;
  GetWindowRect(container, &area);
  const int height = area.bottom - area.top;
  // The bar keeps hold of the cursor in a margin of 30 pixels at the sides, one bar height above
  // and two below. A bar at y 100 to 124 accepts y 76 up to 172.
  InflateRect(&area, 30, 0);
  area.top -= height;
  area.bottom += 2 * height;
  if (PtInRect(&area, cursor)) {
    g_drag.outside = false;
    g_drag.target = nullptr;
    POINT p = cursor;
    ScreenToClient(container, &p);
    g_drag.drop = DropIndexAtPoint(t->control, p);
    // The marker stands before the drop tab, and placing a tab before its right neighbour leaves
    // it where it is, so this counts as no move.
    if (g_drag.drop == g_drag.source + 1) g_drag.drop = g_drag.source;
  } else {
    g_drag.outside = true;
    HWND under = WindowFromPoint(cursor);
    HWND top = under ? GetAncestor(under, GA_ROOT) : nullptr;
    HWND own = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
    // Only another top-level window that stands for a tab group is a target; over anything else
    // the drop makes a new frame.
    g_drag.target = top && top != own && GroupOfDropTarget(instance, top) >= 0 ? top : nullptr;
    if (g_drag.target) {
      GetWindowRect(g_drag.target, &g_drag.feedback);
    } else {
      GetWindowRect(own, &g_drag.feedback);
      // Without a target the outline is the own window shifted by the distance the cursor has
      // travelled since the press.
      OffsetRect(&g_drag.feedback, cursor.x - g_drag.origin.x, cursor.y - g_drag.origin.y);
      // A maximized window shows its restored size instead; only width and height are taken from
      // the normal position.
      if (IsZoomed(own)) {
        WINDOWPLACEMENT wp = {sizeof wp};
        GetWindowPlacement(own, &wp);
        g_drag.feedback.right = g_drag.feedback.left + (wp.rcNormalPosition.right - wp.rcNormalPosition.left);
        g_drag.feedback.bottom = g_drag.feedback.top + (wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
      }
    }
  }
  DrawFeedback(instance);
  g_drag.state = DRAG_MOVING;
}

// The dragged tab (the group's front window) moves to the drop place in the order list.
void DropWithinBar(EditorInstance* instance) {
  TAB_GROUP* g = OwnTabSlot(instance);
  if (!g) return;
  const int count = TabWindowCount(g);
  // The order list runs opposite to the tabs. With 5 windows, dragging tab 1 (entry 3) before tab
  // 3 gives target 2 and to 2, which is tab 2 once the tabs between have closed up. Dragging tab 3
  // (entry 1) before tab 0 gives target 5 and to 4. A drop of -1 gives entry 0, the last tab.
  int target = count - g_drag.drop;
  if (g_drag.drop < 0 || g_drag.drop >= count) target = 0;
  int i = count - 1 - TabIndexFromEnd(g, TabHandle(instance->hwndFrame));
  if (i < 0 || i >= count) return;
  int to = i;
  if (i < target - 1) to = target - 1;
  else if (target < i) to = target;
  // The order list is in shared memory, so it is changed only under the lock; if the lock can't be
  // had, the order stays as it was.
  if (to == i || !LockSharedSmall()) return;
  const uint64_t moved = g->order[i];
  // The entries between the old and the new place shift by one to close the gap, which overwrites
  // order[i]; hence the copy in moved.
  if (to > i) memmove(&g->order[i], &g->order[i + 1], static_cast<size_t>(to - i) * sizeof g->order[0]);
  else memmove(&g->order[to + 1], &g->order[to], static_cast<size_t>(i - to) * sizeof g->order[0]);
  g->order[to] = moved;
  UnlockSharedSmall();
  RefreshTabBar(instance, 0, 0);
}

void DragRelease(EditorInstance* instance) {
  // Taken before EndDrag, which sets the state to idle. EndDrag leaves g_drag.drop alone, and
  // DropWithinBar still reads it.
  const bool moved = g_drag.state == DRAG_MOVING;
  const bool outside = g_drag.outside;
  const HWND target = g_drag.target;
  RECT feedback = g_drag.feedback;
  EndDrag(instance);
  if (!moved) return;
  if (outside) {
    // The new frame stays below the top of the cursor's monitor.
    POINT cursor;
    GetCursorPos(&cursor);
    MONITORINFO info = {sizeof info};
    if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info) && feedback.top < info.rcWork.top)
      OffsetRect(&feedback, 0, info.rcWork.top - feedback.top);
    if (target) {
      // Looked up again, since the group may have changed after the last mouse move; if the window
      // no longer stands for one, nothing is moved.
      const int group = GroupOfDropTarget(instance, target);
      if (group >= 0) instance->bars->separateTab(instance, group, &feedback, 0, 1);
    } else {
      instance->bars->separateTab(instance, TAB_TARGET_NEW, &feedback, 0, 1);
    }
  } else {
    DropWithinBar(instance);
  }
}

bool MiniCloseHovered(HWND container) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(container, &p);
  return OverMiniClose(container, p);
}

}  // namespace

// An opaque text output without text fills the rectangle with the background colour, so no brush
// has to be created or freed. The old colour is put back.
void FillSolidRect(HDC dc, const RECT* r, COLORREF colour) {
  COLORREF old = SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

bool TakeTabDragRestart() {
  const bool restart = g_drag.restart;
  g_drag.restart = false;
  return restart;
}

// Tests the same 16 by 16 pixels that PaintMiniCloseButton draws. In a client area 300 wide and 24
// high these are x 280 to 295 and y 4 to 19, edges included.
bool OverMiniClose(HWND container, POINT p) {
  RECT r;
  GetClientRect(container, &r);
  return p.x >= r.right - 20 && p.x <= r.right - 5 && p.y >= r.bottom - 20 && p.y <= r.bottom - 5;
}

void InvalidateTabBarButtons(EditorInstance* instance) {
  TabBarState* t = Bar(instance);
  if (!t->container) return;
  RECT r;
  GetClientRect(t->container, &r);
  r.left = r.right - TAB_MINI_CLOSE_WIDTH;
  InvalidateRect(t->container, &r, FALSE);
}

// 1 when the group has fewer than two windows and this one is unmodified, without a path and
// empty. The mini close button is then drawn inactive and ignores clicks.
int IsLoneEmptyTab(EditorInstance* instance) {
  if (OwnTabWindowCount(instance) >= 2 || instance->edit.modified || instance->edit.docPath[0]) return 0;
  return IsDocumentEmpty(instance) ? 1 : 0;
}

void PaintMiniCloseButton(EditorInstance* instance, HDC dc, const RECT& client) {
  TabBarState* t = Bar(instance);
  const TabBarSettings s = ReadTabBarSettings(instance);
  RECT area = client;
  area.left = area.right - TAB_MINI_CLOSE_WIDTH;
  if (s.position == TAB_BAR_BOTTOM) area.bottom -= 3;
  else area.top += 3;
  FillSolidRect(dc, &area, GetSysColor(COLOR_BTNFACE));
  RECT button = {area.right - 4 - 16, area.bottom - 4 - 16, area.right - 4, area.bottom - 4};
  const bool lone = IsLoneEmptyTab(instance) != 0;
  const bool hot = MiniCloseHovered(t->container);
  UINT state = 0;
  if (lone) state |= DFCS_INACTIVE;
  else if (g_drag.state == DRAG_MINI_CLOSE && hot) state |= DFCS_PUSHED;
  DrawCloseButton(dc, &button, state);
}

// Adjusts the control's own hit test result so that flag 2 means the close box and nothing else.
// The index is passed through, and a miss is returned untouched.
LRESULT TabCloseHitTest(EditorInstance* instance, HWND control, TCHITTESTINFO* info, LRESULT own) {
  if (own < 0) return own;
  TabBarState* t = Bar(instance);
  const int mode = CloseMode(instance);
  const RECT r = ItemRect(control, static_cast<int>(own));
  RECT box;
  if (mode == TAB_CLOSE_AUTO) box = AutoCloseBox(t, control, static_cast<int>(own));
  else box = {r.left + 10, r.top + 6, r.left + 20, r.top + 16};
  if (PtInRect(&box, info->pt)) info->flags = 2;
  else if (info->flags == 2) info->flags = 6;
  return own;
}

// Sends an artificial release and press of the primary button, so that a button still held starts
// a fresh press on the selected tab. The flag is set before SendInput so that it is ready when the
// press arrives.
void RestartTabDrag(EditorInstance* instance) {
  TabBarState* t = Bar(instance);
  if (!t->control || TabHitTestAtCursor(t->control) != SelectedTab(t->control)) return;
  g_drag.restart = true;
  // SendInput names the physical buttons; with swapped buttons the primary one is the right.
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  input[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  SendInput(2, input, sizeof(INPUT));
}

// Drop tab for a point in the coordinates of the control's parent, or -1. The point is first moved
// 32 pixels right. With tabs starting at 0, 100 and 200, each 100 wide, x 80 becomes 112 and gives
// tab 1, while x 270 becomes 302 and gives -1, the end.
int DropIndexAtPoint(HWND control, POINT p) {
  MapWindowPoints(GetParent(control), control, &p, 1);
  p.x += 32;
  const int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
  if (count <= 0) return -1;
  const int rows = static_cast<int>(SendMessageW(control, TCM_GETROWCOUNT, 0, 0));
  if (rows > 1) {
    int found = -1;
    for (int i = 0; i < count; ++i) {
      RECT r = ItemRect(control, i);
      RECT previous = i > 0 ? ItemRect(control, i - 1) : RECT{};
      // With several rows, each tab is stretched left to its neighbour in the same row, or to 0 at
      // the row's start, so that gaps between tabs still hit.
      r.left = i > 0 && previous.top == r.top ? previous.right : 0;
      if (PtInRect(&r, p)) found = i;
    }
    return found;
  }
  for (int i = 0; i < count; ++i)
    if (ItemRect(control, i).left > p.x) return i > 0 ? i - 1 : 0;
  return p.x < ItemRect(control, count - 1).right ? count - 1 : -1;
}

// Returns true when the message is dealt with; *result is then its answer. False leaves the
// message to the caller, even where some work was done here, as for a lost capture.
bool TabBarDragMessage(EditorInstance* instance, HWND container, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  TabBarState* t = Bar(instance);
  *result = 0;
  switch (message) {
    // Answers the close mode in effect: the modes that draw the button as an image count only with
    // owner drawing, while mode 1 has its own window and needs none.
    case TABBAR_CLOSE_MODE: {
      const int mode = CloseMode(instance);
      *result = mode == TAB_CLOSE_AUTO || (mode != TAB_CLOSE_NONE && t->ownerDraw) ? mode : 0;
      return true;
    }
    case TABBAR_MOUSE_MOVE: {
      const int mode = CloseMode(instance);
      const TabBarSettings s = ReadTabBarSettings(instance);
      // No hover buttons during a press or drag. The image modes also need icons to be shown,
      // since the button takes the icon's place.
      if (mode == TAB_CLOSE_NONE || (!s.showIcons && mode != TAB_CLOSE_AUTO) || g_drag.state != DRAG_IDLE) return true;
      const int tab = TabHitTestAtCursor(t->control);
      if (tab < 0) return true;
      ShowTabCloseButton(instance, tab, TabCloseHitAtCursor(t->control) == tab ? 1 : 0);
      // One timer serves the whole hover; it is started once and runs until the cursor leaves the
      // tab.
      if (!t->hoverTimer) {
        SetTimer(container, TABBAR_TIMER_TAB_CLOSE, kHoverMs, nullptr);
        t->hoverTimer = 1;
      }
      *result = 1;
      return true;
    }
    case TABBAR_CLOSE_PRESS: {
      const int mode = CloseMode(instance);
      const TabBarSettings s = ReadTabBarSettings(instance);
      const int tab = static_cast<int>(wParam);
      if (mode == TAB_CLOSE_NONE || (mode == TAB_CLOSE_ALWAYS && !s.showIcons) || TabCloseHitAtCursor(t->control) != tab)
        return true;
      // The hover timer would put the normal image back if the cursor left the tab, so it is
      // stopped for as long as the button is pressed.
      KillTimer(container, TABBAR_TIMER_TAB_CLOSE);
      t->hoverTimer = 0;
      ShowTabCloseButton(instance, tab, 2);
      t->pressedClose = tab;
      SetCapture(container);
      g_drag.state = DRAG_TAB_CLOSE;
      *result = 1;
      return true;
    }
    case TABBAR_DRAG_START: {
      InvalidateRect(container, nullptr, FALSE);
      // Read before the focus moves to the container, which needs it to receive the Escape key.
      g_drag.hadFocus = GetFocus() == container || GetFocus() == instance->hwndClient;
      SetCapture(container);
      AppSetFocus(container);
      g_drag.state = DRAG_ARMED;
      GetCursorPos(&g_drag.lastCursor);
      g_drag.origin = g_drag.lastCursor;
      g_drag.source = g_drag.drop = TabHitTestAtCursor(t->control);
      g_drag.target = nullptr;
      g_drag.outside = false;
      g_drag.feedbackShown = false;
      // The hidden control still answers the queries for tab positions; EndDrag shows it again.
      ShowWindow(t->control, SW_HIDE);
      return true;
    }
    case TABBAR_FEEDBACK:
      DrawFeedback(instance);
      *result = 1;
      return true;
    case WM_LBUTTONDOWN: {
      if (instance->fClosing || IsLoneEmptyTab(instance) || !ReadTabBarSettings(instance).miniClose) return false;
      if (!MiniCloseHovered(container)) return false;
      g_drag.hadFocus = GetFocus() == instance->hwndClient;
      SetCapture(container);
      AppSetFocus(container);
      g_drag.state = DRAG_MINI_CLOSE;
      InvalidateTabBarButtons(instance);
      return true;
    }
    case WM_MOUSEMOVE:
      if (g_drag.state == DRAG_ARMED || g_drag.state == DRAG_MOVING) {
        DragMove(instance, container);
        return true;
      }
      if (ReadTabBarSettings(instance).miniClose && MiniCloseHovered(container)) {
        InvalidateTabBarButtons(instance);
        // Nothing tells the bar that the cursor has left the button, so the timer watches for it.
        SetTimer(container, TABBAR_TIMER_MINI_CLOSE, kHoverMs, nullptr);
      }
      return false;
    case WM_LBUTTONUP:
      if (g_drag.state == DRAG_MINI_CLOSE) {
        g_drag.state = DRAG_IDLE;
        ReleaseCapture();
        if (g_drag.hadFocus && instance->hwndClient) AppSetFocus(instance->hwndClient);
        InvalidateTabBarButtons(instance);
        // Acts only if released on the button. The last window of a group gets the close file
        // command, a window with companions the exit command; it is queued, so it runs after this
        // message.
        if (MiniCloseHovered(container))
          RunCommandIn(instance->hwndFrame, OwnTabWindowCount(instance) < 2 ? CMD_CLOSE_FILE : CMD_EXIT, COMMAND_QUEUED);
        return true;
      }
      if (g_drag.state == DRAG_TAB_CLOSE) {
        g_drag.state = DRAG_IDLE;
        ReleaseCapture();
        const int pressed = t->pressedClose;
        t->pressedClose = -1;
        const bool same = TabCloseHitAtCursor(t->control) == pressed;
        SetTabImageOrDestroy(instance);
        // Both values can be -1 when nothing was pressed, hence the second test. The command acts
        // on the tab under the cursor, which is the pressed one here.
        if (same && pressed >= 0) RunTabMouseCommand(instance, CMD_CLOSE_FILE);
        return true;
      }
      if (g_drag.state == DRAG_ARMED || g_drag.state == DRAG_MOVING) {
        DragRelease(instance);
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the drag is cancelled without a drop.
      if (g_drag.state == DRAG_ARMED || g_drag.state == DRAG_MOVING) EndDrag(instance);
      return false;
    case WM_KEYDOWN:
      // Escape leaves the state idle, so the later button release drops nothing.
      if (wParam == VK_ESCAPE && (g_drag.state == DRAG_ARMED || g_drag.state == DRAG_MOVING)) {
        EndDrag(instance);
        return true;
      }
      return false;
    case WM_TIMER:
      if (wParam == TABBAR_TIMER_MINI_CLOSE) {
        // Repaints before the check, so that the button is drawn once more after the cursor has
        // left.
        InvalidateTabBarButtons(instance);
        if (!MiniCloseHovered(container)) KillTimer(container, TABBAR_TIMER_MINI_CLOSE);
        return true;
      }
      if (wParam == TABBAR_TIMER_TAB_CLOSE) {
        if (t->hoveredClose >= 0 && TabHitTestAtCursor(t->control) == t->hoveredClose) return true;
        SetTabImageOrDestroy(instance);
        KillTimer(container, TABBAR_TIMER_TAB_CLOSE);
        t->hoverTimer = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}

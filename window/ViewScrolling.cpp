/*
 * Places the child controls at the edges of the text window, sizes the frame for the wrap column
 * or for full screen, and turns scroll requests into moves of the view. Line and thumb requests
 * end in ScrollTextViewRows, which clips them to the document or to the shown range; page and file
 * jumps go through the caret instead. While folds are active, distances are counted in visible
 * rows. Full screen is state held in frameLimits: FrameNcCalcSize records how far the client area
 * reaches below the monitor, and FullScreenSlackBelow later works out from it the room passed to
 * the dock.
 */
#include "window/ViewScrolling.h"

#include "shell/EditorInstance.h"
#include "shell/DockBars.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "shell/WindowPlacement.h"
#include "platform/WindowUtil.h"
#include "config/SettingsRecord.h"
#include "draw/GeometryFigures.h"
#include "draw/HoverFrame.h"
#include "draw/ViewScroll.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/Folds.h"
#include "text/TextStore.h"
#include "config/CommandNumbers.h"
#include "bars/HeadlineBar.h"
#include "shell/WindowDoc.h"

namespace {

constexpr int kToggleRoomNone = 21, kToggleRoomOne = 11;  // px the vertical bar leaves above it

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

// The bar is born with no size; PlaceScrollBarControls moves it into place straight after. Null
// when the window could not be made, which the callers check before moving it.
HWND MakeBar(EditorInstance* instance, const WCHAR* cls, DWORD style) {
  HWND bar = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, instance->hwndClient, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  return bar;
}

// Takes the handle's address so that it is cleared along with the window; a null handle passes
// through, so callers need not test first.
void Destroy(HWND* window) {
  if (*window) DestroyWindow(*window);
  *window = nullptr;
}

// With "RangeEdit" bit 17 the view shows only the edited range: its first row is the
// highest top and the scroll bar counts from it.
const CaretEditableRange* ShownRange(EditorInstance* instance) {
  // Null means that the whole document bounds the view, from row 0 to the last row.
  const CaretEditableRange* r = &instance->rangeEditRows;
  return r->on && (instance->config.live.fields.config.more.RangeEdit & 0x20000) ? r : nullptr;
}

// Null when folding is off or there is no text; callers then use plain row arithmetic, since each
// row is visible.
FoldList* Folds(EditorInstance* instance) {
  CText* t = instance->view.text;
  return t && t->foldActive && t->folds ? t->folds : nullptr;
}

// After the view moved: the caret follows on screen (hidden when it left it) and the
// bars show where the view stands.
void AfterScroll(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  // The view can scroll before the caret is bound to a text; there is nothing to place then.
  if (instance->caret.text) UpdateCaret(&instance->caret, 0);
  RefreshScrollState(view);
}

}  // namespace

namespace {

constexpr const WCHAR* kOldProcProperty = L"TwBarOldProc";
constexpr int kToggleButtonHeight = 10;  // px of each button of the pane toggle

EditorInstance* InstanceOfChild(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CallOld(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The replaced procedure is kept as a window property because GWLP_USERDATA already holds the
  // instance. Without the property a message gets the default handling.
  WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcProperty));
  return old ? CallWindowProcW(old, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

void Subclass(HWND window, EditorInstance* instance, WNDPROC proc) {
  // The instance is stored before the procedure is swapped, so the new procedure finds it from its
  // first message on. The inner call returns the old procedure, which becomes the property.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
  SetPropW(window, kOldProcProperty,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc))));
}

bool HeadlineBarOn(EditorInstance* instance) { return (instance->config.live.fields.config.OutlineBar & 1) != 0; }
bool OutlinePaneOn(EditorInstance* instance) { return instance->config.live.fields.config.Outline != 0; }

// The grip between the two bars resizes the frame from its bottom-right corner; in a tab
// the common frame is resized.
LRESULT CALLBACK SizeBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = InstanceOfChild(window);
  if (!instance) return CallOld(window, message, wParam, lParam);
  const bool tabbed = IsTabbedWindow(instance);
  switch (message) {
    case WM_NCHITTEST:
      // In a tab the grip calls itself client area, so a press arrives as WM_LBUTTONDOWN and is
      // directed to the common frame below. The price is that the sizing cursor must be set by
      // hand.
      if (tabbed) return HTCLIENT;
      break;
    case WM_SETCURSOR:
      if (tabbed) {
        POINT p;
        GetCursorPos(&p);
        // The old procedure is asked directly, because this one answers HTCLIENT in a tab.
        if (CallOld(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTBOTTOMRIGHT) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      HWND top = tabbed && instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
      if (!top) break;
      // The sizing loop takes the mouse for itself, so a capture held elsewhere is let go first.
      ReleaseCapture();
      POINT p;
      GetCursorPos(&p);
      // The low four bits of SC_SIZE name the edge being dragged. Sent, the sizing loop runs
      // inside this call until the button is released; posted, this handler returns before the
      // common frame starts it.
      if (tabbed) PostMessageW(top, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, MAKELPARAM(p.x, p.y));
      else SendMessageW(top, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      return 0;
    case WM_NCDESTROY:
      RemovePropW(window, kOldProcProperty);
      break;
  }
  return CallOld(window, message, wParam, lParam);
}

}  // namespace

// Brings the controls in line with the settings and the client size: a missing one is made, an
// existing one is moved, an unwanted one is destroyed. Repeated calls therefore keep the handles
// that still apply.
void PlaceScrollBarControls(EditorInstance* instance) {
  HWND window = instance->hwndClient;
  if (!window) return;
  ViewDrawState* view = &instance->view;
  // The handles are kept in their own roles while the bars are placed.
  while (view->barSwapCount > 0) SwapScrollBarRoles(view, 0);
  const EnvFields& env = Env(instance);
  const bool vertical = env.VertScroll != 0;
  const bool horizontal = IsHorzScrollBarShown(&instance->config.live) != 0;
  RECT client;
  GetClientRect(window, &client);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);

  // The size box between the two bars: a plain static while the status bar has its own grip.
  const int boxKind = env.StatusBar ? 1 : 0;
  if (vertical && horizontal) {
    // The window class is fixed at creation, so a change of kind needs a new control.
    if (instance->geometry.sizeBox && instance->geometry.sizeBoxKind != boxKind) Destroy(&instance->geometry.sizeBox);
    if (!instance->geometry.sizeBox) {
      instance->geometry.sizeBox = boxKind ? MakeBar(instance, L"static", 0)
                              : MakeBar(instance, L"SCROLLBAR", SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN);
      instance->geometry.sizeBoxKind = boxKind;
      if (instance->geometry.sizeBox && !boxKind) Subclass(instance->geometry.sizeBox, instance, SizeBoxProc);
    }
    if (instance->geometry.sizeBox) MoveWindow(instance->geometry.sizeBox, client.right - cx, client.bottom - cy, cx, cy, TRUE);
  } else {
    Destroy(&instance->geometry.sizeBox);
  }

  // Works on a copy of the handle, so it has to be written back after creation or destruction; the
  // vertical bar below does the same.
  HWND hbar = view->horizontalBar;
  if (horizontal) {
    if (!hbar) hbar = MakeBar(instance, L"SCROLLBAR", SBS_HORZ);
    // Starts one pixel left of the client area and is one wider to make up for it. With a client
    // 800 wide and a vertical bar of 17, it runs from -1 for 784 pixels and ends at 783, where the
    // size box begins.
    if (hbar) MoveWindow(hbar, -1, client.bottom - cy, client.right - (vertical ? cx : 0) + 1, cy, TRUE);
  } else {
    Destroy(&hbar);
  }
  view->horizontalBar = hbar;

  // Room above the vertical bar for the toggle buttons of the bars that are off.
  const int on = (HeadlineBarOn(instance) ? 1 : 0) + (OutlinePaneOn(instance) ? 1 : 0);
  // Both bars off leaves 21, one off 11, none off 0. As the top is moved up by one pixel below, 21
  // puts the scroll bar at 20, right under two buttons of 10.
  const int room = on == 0 ? kToggleRoomNone : on == 1 ? kToggleRoomOne : 0;
  HWND vbar = view->verticalBar;
  if (vertical) {
    if (!vbar) vbar = MakeBar(instance, L"SCROLLBAR", SBS_VERT);
    const int bottom = client.bottom - (horizontal ? cy : 0);
    const int top = client.top - 1 + room;
    if (vbar) MoveWindow(vbar, client.right - cx, top, cx, bottom - top, TRUE);
  } else {
    Destroy(&vbar);
  }
  view->verticalBar = vbar;

  HWND& toggle = instance->frameLimits.toggleButton;
  // The toggle stands in the vertical bar's column, so it goes when that bar is hidden, even if
  // both panes are off.
  if (vertical && room > 0) {
    CreatePaneToggle(instance, client.right - cx, client.top, cx,
                     on == 0 ? 2 * kToggleButtonHeight : kToggleButtonHeight);
  } else {
    Destroy(&toggle);
  }
}

int TextWindowWidthForWrap(EditorInstance* instance) {
  RECT r = {0, 0, 100, 100};
  AdjustWindowRectEx(&r, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
  // What the 100 pixel probe grew by is the border of both sides together.
  const int edges = (r.right - r.left) - 100;
  const ConfigFields& c = instance->config.live.fields.config;
  const int wrap = c.EffectiveWrapColumn > 0 ? c.EffectiveWrapColumn : c.WrapColumn;
  // At 80 columns of 8 pixels the text takes 640; the edges, the left margin, the scroll bar and
  // the bars docked at either side are added to that.
  return edges + wrap * instance->fontSet.charWidth + instance->view.leftMargin +
         (Env(instance).VertScroll ? GetSystemMetrics(SM_CXVSCROLL) : 0) +
         GetDockLeftExtent(&instance->dock, DOCK_ALL_BARS) + GetDockRightExtent(&instance->dock, DOCK_ALL_BARS);
}

// The shared condition for limiting the maximised width and for shrinking the frame. It fails
// while the character width is still 0, since the wrap column could not be turned into pixels.
int ShrinksToWrapColumn(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  const ConfigFields& c = instance->config.live.fields.config;
  return env.AutoShrink && !IsTabbedWindow(instance) && instance->fontSet.charWidth > 0 && !env.SuperMax &&
         (c.TabMode & 0x0F) == 0 && !instance->fSizeSet && !c.Tategaki[0] && instance->view.geometry.textColumns <= 1;
}

// The outputs are written on success alone; on 0 the caller's values stand.
int FrameWidthForWrap(EditorInstance* instance, int* width, int* height) {
  RECT monitor, work;
  if (!instance->hwndFrame || !GetWindowMonitorRects(instance->hwndFrame, &monitor, &work)) return 0;
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  int w = TextWindowWidthForWrap(instance);
  // Clipped before the frame's borders are added, so at the widest the borders lie outside the
  // work area, as with a maximised window.
  if (w > workWidth) w = workWidth;
  *width = w + 2 * GetSystemMetrics(SM_CXFRAME);
  *height = workHeight + GetSystemMetrics(SM_CYFRAME) + 2;
  return 1;
}

// A result of 0 means that info was left untouched and the system's own limits stand.
int FrameMinMaxInfo(EditorInstance* instance, MINMAXINFO* info) {
  if (instance->client.printHold || !instance->hwndFrame) return 0;
  instance->frameLimits.minMaxGiven = 1;
  RECT monitor, work;
  if (!GetWindowMonitorRects(instance->hwndFrame, &monitor, &work)) return 0;
  const int cxFrame = GetSystemMetrics(SM_CXFRAME), cyFrame = GetSystemMetrics(SM_CYFRAME);
  if (ShrinksToWrapColumn(instance)) {
    int width = 0, height = 0;
    if (!FrameWidthForWrap(instance, &width, &height)) return 0;
    // The position counts from the monitor's corner, not the desktop's. With a 60 pixel taskbar at
    // the left and a border of 4 it is 56, which puts the border under the taskbar's edge.
    info->ptMaxPosition.x = work.left - monitor.left - cxFrame;
    info->ptMaxPosition.y = work.top - monitor.top - cyFrame;
    info->ptMaxSize.x = width;
    info->ptMaxSize.y = height;
    // Limits dragging to the same width; the height limit stays as the system gave it.
    info->ptMaxTrackSize.x = info->ptMaxSize.x;
    return 1;
  }
  if (!Env(instance).SuperMax) return 0;
  FullScreenMaxSize(instance, info);
  instance->frameLimits.superMaximised = 1;
  instance->client.restoreButtonRequest = 1;
  return 1;
}

int FullScreenMaxSize(EditorInstance* instance, MINMAXINFO* info) {
  RECT monitor, work;
  if (!instance->hwndFrame || !GetWindowMonitorRects(instance->hwndFrame, &monitor, &work)) return 0;
  // Without caption and sizing frame the frame stands exactly on its monitor; its client
  // area leaves the menu bar out and reaches past the bottom edge by the bars docked below
  // the text (FrameNcCalcSize), so the text alone fills the screen below the bars
  // docked above it.
  info->ptMaxSize.x = monitor.right - monitor.left;
  info->ptMaxSize.y = monitor.bottom - monitor.top;
  info->ptMaxPosition.x = 0;
  info->ptMaxPosition.y = 0;
  info->ptMaxTrackSize = info->ptMaxSize;
  return 1;
}

LRESULT FrameNcCalcSize(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  int& below = instance->frameLimits.fullScreenBelow;
  // With wParam 0, lParam points to a plain RECT, so the cast further down holds only past this
  // test.
  if (!wParam || !IsZoomedOverWorkArea(frame)) {
    below = 0;
    instance->dock.slackBelow = 0;
    return DefWindowProcW(frame, WM_NCCALCSIZE, wParam, lParam);
  }
  // The reach is taken when full screen comes and kept while it lasts: a bar turned on or
  // off later changes the layout inside the client area (FullScreenSlackBelow), not the
  // frame (a window manager may take a new measure of a full-screen frame for a move).
  if (below == 0) {
    const int extent = GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS);
    // One more than the extent, so that 0 can mean "not full screen" even when no bar is docked
    // below. An extent of 24 is stored as 25 and lengthens the client area by 24.
    below = extent + 1;
    instance->frameLimits.fullScreenHidden = extent;
  }
  // Returning 0 without the default handling makes the whole window rectangle client area, with no
  // caption or border taken off.
  reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0].bottom += below - 1;
  return 0;
}

int FullScreenSlackBelow(EditorInstance* instance) {
  const int below = instance->frameLimits.fullScreenBelow;
  int& hidden = instance->frameLimits.fullScreenHidden;
  if (below <= 0) return instance->dock.slackBelow = 0;
  // The bars that stood below the text when full screen came stay out of sight; a bar
  // turned off since gives its room to the text, and one turned on stands on the screen,
  // as a person who asked for it expects to see it.
  const int extent = GetDockBottomExtent(&instance->dock, DOCK_ALL_BARS);
  // The hidden part can shrink but not grow during one full screen. From 24 hidden, turning that
  // bar off gives hidden 0 and slack 24; turning it on again leaves both as they are.
  if (extent < hidden) hidden = extent;
  return instance->dock.slackBelow = below - 1 - hidden;
}

int ShrinkFrameToWrapColumn(EditorInstance* instance) {
  if (!ShrinksToWrapColumn(instance) || !instance->hwndFrame || IsIconic(instance->hwndFrame) ||
      IsZoomed(instance->hwndFrame) || instance->frameLimits.shrinking)
    return 0;
  const ConfigFields& c = instance->config.live.fields.config;
  const int wrap = c.EffectiveWrapColumn > 0 ? c.EffectiveWrapColumn : c.WrapColumn;
  // A window that shows no more columns than the wrap column has nothing to give up.
  if (wrap <= 0 || wrap >= instance->view.geometry.visibleColumns) return 0;
  int width = 0, height = 0;
  if (!FrameWidthForWrap(instance, &width, &height)) return 0;
  RECT frame;
  GetWindowRect(instance->hwndFrame, &frame);
  const int newWidth = width < frame.right - frame.left ? width : frame.right - frame.left;
  if (newWidth >= frame.right - frame.left) return 0;
  // SetWindowPos sends its size messages before it returns; the flag turns away a call that comes
  // back here from one of them.
  instance->frameLimits.shrinking = 1;
  SetWindowPos(instance->hwndFrame, nullptr, 0, 0, newWidth, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  instance->frameLimits.shrinking = 0;
  return 1;
}

void ScrollTextViewRows(EditorInstance* instance, int rows) {
  ViewDrawState* view = &instance->view;
  if (!view->text || rows == 0) return;
  // Erased before the view moves, or the frame's pixels would be scrolled along with the text.
  EraseHoverCharFrame(view);
  const CaretEditableRange* range = ShownRange(instance);
  const int64_t last = range ? range->last : DocumentRowCount(instance) - 1;
  if (rows > 0) {
    // Not past the last row at the top of the window.
    FoldList* folds = Folds(instance);
    int64_t room = folds ? VisibleRowDistance(folds, view->topRow, (uint32_t)(last > 0 ? last : 0))
                         : last - (int64_t)view->topRow;
    if (room <= 0) return;
    // With last row 99 and top row 95, a request for 10 rows scrolls 4.
    ScrollViewDown(view, rows < room ? rows : (int)room);
  } else {
    const uint32_t highest = range ? range->first : 0;
    // Also keeps the unsigned subtraction below from wrapping.
    if (view->topRow <= highest) return;
    FoldList* folds = Folds(instance);
    const int64_t room = folds ? VisibleRowDistance(folds, highest, view->topRow) : view->topRow - highest;
    ScrollViewUp(view, -rows < room ? -rows : (int)room);
  }
  AfterScroll(instance);
}

void ScrollTextViewToRow(EditorInstance* instance, uint32_t topRow) {
  ViewDrawState* view = &instance->view;
  if (!view->text) return;
  FoldList* folds = Folds(instance);
  int64_t distance;
  if (folds) {
    // The lower row goes first in both directions; the sign is put on afterwards.
    distance = topRow >= view->topRow ? VisibleRowDistance(folds, view->topRow, topRow)
                                      : -(int64_t)VisibleRowDistance(folds, topRow, view->topRow);
  } else {
    distance = (int64_t)topRow - (int64_t)view->topRow;
  }
  // Keeps the cast to int exact and lets ScrollTextViewRows negate the distance without overflow.
  if (distance > INT32_MAX / 2) distance = INT32_MAX / 2;
  if (distance < -(INT32_MAX / 2)) distance = -(INT32_MAX / 2);
  ScrollTextViewRows(instance, (int)distance);
}

// Line and thumb codes return at once, because ScrollTextViewRows updates the caret and bars
// itself. The caret moves break out of the switch to reach AfterScroll at the end.
void HandleVScroll(EditorInstance* instance, int code) {
  ViewDrawState* view = &instance->view;
  if (!view->text) return;
  EraseHoverCharFrame(view);
  const EnvFields& env = Env(instance);
  const int line = env.FastScroll ? 2 : 1;
  switch (code) {
    case SB_LINEDOWN:
      ScrollTextViewRows(instance, line);
      return;
    case SB_LINEUP:
      ScrollTextViewRows(instance, -line);
      return;
    case SB_PAGEDOWN:
      CaretPageDown(&instance->caret, 0, 0);
      break;
    case SB_PAGEUP:
      CaretPageUp(&instance->caret, 0, 0);
      break;
    case SB_TOP:
      GoFileTop(&instance->caret);
      break;
    case SB_BOTTOM:
      GoFileBottom(&instance->caret);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The control is asked for its position because the scroll message carries just 16 bits of
      // it.
      SCROLLINFO si = {sizeof si, SIF_TRACKPOS | SIF_POS};
      if (!view->verticalBar || !GetScrollInfo(view->verticalBar, SB_CTL, &si)) return;
      const int position = code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
      const int divisor = view->verticalScrollDivisor > 0 ? view->verticalScrollDivisor : 1;
      // A long document is scaled down on the bar: position 500 with a divisor of 4 is row 2000,
      // or 2100 when the shown range starts at row 100. With folds the product counts visible rows
      // from the base.
      int64_t target = (int64_t)position * divisor;
      FoldList* folds = Folds(instance);
      const CaretEditableRange* range = ShownRange(instance);
      const uint32_t base = range ? range->first : 0;
      if (folds) target = VisibleRowForward(folds, base, (int)(target > INT32_MAX ? INT32_MAX : target));
      else target += base;
      const int64_t last = range ? range->last : DocumentRowCount(instance) - 1;
      // The scaled position can land past the end, so it is held to the last row.
      if (target > last) target = last > 0 ? last : 0;
      ScrollTextViewToRow(instance, (uint32_t)target);
      return;
    }
    default:
      return;
  }
  AfterScroll(instance);
}

void HandleHScroll(EditorInstance* instance, int code) {
  ViewDrawState* view = &instance->view;
  if (!view->text) return;
  EraseHoverCharFrame(view);
  const int windowColumns = view->geometry.visibleColumns;
  switch (code) {
    case SB_LINELEFT:
      if (view->leftColumn > 0) ScrollLeftColumns(view, 1);
      break;
    case SB_LINERIGHT:
      ScrollRightColumns(view, 1);
      break;
    case SB_PAGELEFT:
      ScrollLeftColumns(view, PageLeftColumns(view->leftColumn, windowColumns));
      break;
    case SB_PAGERIGHT:
      ScrollRightColumns(view, PageRightColumns(windowColumns));
      break;
    case SB_LEFT:
      // Scrolling left by the whole offset brings column 0 to the edge.
      ScrollLeftColumns(view, view->leftColumn);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si = {sizeof si, SIF_TRACKPOS | SIF_POS};
      if (!view->horizontalBar || !GetScrollInfo(view->horizontalBar, SB_CTL, &si)) return;
      const int position = code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
      // The horizontal bar counts columns directly, so the difference is the distance to scroll
      // and its sign the direction; 0 moves nothing.
      const int d = position - view->leftColumn;
      if (d > 0) ScrollRightColumns(view, d);
      else if (d < 0) ScrollLeftColumns(view, -d);
      break;
    }
    default:
      return;
  }
  AfterScroll(instance);
}

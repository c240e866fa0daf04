// The floating toolbar: a small tool window owned by the frame's top-level window, with a
// title strip and sizing edges, that wraps its buttons to its shape, never takes
// activation, keeps its rectangle in the settings and is shown for one editor at a time
// (the shown bar's handle lies in the shared block, so every editor process sees it).
#include "platform/LateBound.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "config/SettingsStore.h"
#include "platform/HelperBlock.h"
#include "bars/Toolbar.h"

namespace {

const char kGeneralKey[] = "tarnmbar\\General";
constexpr DWORD kStyle = WS_POPUP | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

struct FloatDrag {
  int active;
  int mode;       // 1 move, else the hit-test code of the edge
  RECT rect;      // the window's rectangle, updated while resizing
  POINT offset;   // the cursor from the corner while moving
  RECT feedback;  // the XOR rectangle drawn while moving
} g_drag;

HWND* SharedShownBar(ToolbarState* state) {
  TarnwickSharedMem* helper = state->instance ? state->instance->shared.link.helper : nullptr;
  if (!helper) return nullptr;
  return reinterpret_cast<HWND*>(reinterpret_cast<uint8_t*>(helper) + HM_FLOATING_TOOLBAR);
}

HWND TopLevelOf(HWND window) {
  HWND w = window;
  for (HWND up; w && (up = GetParent(w)) != nullptr;) w = up;
  for (HWND owner; w && (owner = GetWindow(w, GW_OWNER)) != nullptr;) w = owner;
  return w;
}

void MeasureButtons(ToolbarState* state, int* right, int* bottom) {
  *right = 0;
  *bottom = 0;
  const int count = static_cast<int>(SendMessageW(state->control, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT r;
    if (!SendMessageW(state->control, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    if (r.right > *right) *right = r.right;
    if (r.bottom > *bottom) *bottom = r.bottom;
  }
}

void DrawFeedback(const RECT& r) {
  HDC screen = GetDC(nullptr);
  DrawFocusRect(screen, &r);
  ReleaseDC(nullptr, screen);
}

void StartMove(HWND bar) {
  POINT cursor;
  GetCursorPos(&cursor);
  SetCapture(bar);
  g_drag.active = 1;
  g_drag.mode = 1;
  GetWindowRect(bar, &g_drag.rect);
  g_drag.offset = {cursor.x - g_drag.rect.left, cursor.y - g_drag.rect.top};
  g_drag.feedback = g_drag.rect;
  DrawFeedback(g_drag.feedback);
}

void PostToOwner(ToolbarState* state, WPARAM wParam) {
  ToolbarForwardCommand(state, state->floatingBar, wParam, 0);
}

LRESULT Paint(ToolbarState* state, HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT client;
  GetClientRect(bar, &client);
  RECT strip = {0, 0, client.right, state->titleHeight};
  HWND owner = GetWindow(bar, GW_OWNER);
  const bool active = owner && GetActiveWindow() == owner;
  FillRect(dc, &strip, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE));
  RECT rest = {0, state->titleHeight, client.right, client.bottom};
  FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(bar, &ps);
  return 0;
}

}  // namespace

void LoadFloatingToolbarRect(ToolbarState* state, RECT* out) {
  (void)state;
  HKEY key = OpenSettingsKey(kGeneralKey, 0);
  const int x = static_cast<int>(QuerySettingDword(key, "BoxPosX", 30));
  const int y = static_cast<int>(QuerySettingDword(key, "BoxPosY", 30));
  const int cx = static_cast<int>(QuerySettingDword(key, "BoxPosCX", 30));
  const int cy = static_cast<int>(QuerySettingDword(key, "BoxPosCY", 400));
  CloseSettingsKey(key);
  *out = {x, y, x + cx, y + cy};
  POINT centre = {x + cx / 2, y + cy / 2};
  HMONITOR monitor = LateMonitorFromPoint(centre, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info = {sizeof info};
  RECT work;
  if (monitor && LateGetMonitorInfo(monitor, &info)) work = info.rcWork;
  else SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (PtInRect(&work, centre)) return;
  // Right and bottom edges into the work area first, then left and top: those win.
  if (out->right > work.right) OffsetRect(out, work.right - out->right, 0);
  if (out->bottom > work.bottom) OffsetRect(out, 0, work.bottom - out->bottom);
  if (out->left < work.left) OffsetRect(out, work.left - out->left, 0);
  if (out->top < work.top) OffsetRect(out, 0, work.top - out->top);
}

void SaveFloatingToolbarRect(ToolbarState* state, const RECT* window) {
  (void)state;
  HKEY key = OpenSettingsKey(kGeneralKey, 1);
  WriteSettingDword(key, "BoxPosX", static_cast<DWORD>(window->left));
  WriteSettingDword(key, "BoxPosY", static_cast<DWORD>(window->top));
  WriteSettingDword(key, "BoxPosCX", static_cast<DWORD>(window->right - window->left));
  WriteSettingDword(key, "BoxPosCY", static_cast<DWORD>(window->bottom - window->top));
  CloseSettingsKey(key);
}

void LayoutFloatingToolbar(ToolbarState* state, const RECT* wanted, int mode) {
  if (!state->floatingBar || !state->control) return;
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  const int cell = state->imageWidth + 7;
  int right = 0, bottom = 0;
  if (mode == FLOAT_TOP || mode == FLOAT_BOTTOM) {
    const int height = wanted->bottom - wanted->top;
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (int c = 10; c < (state->buttonCount + 1) * cell; c += cell) {
      SetWindowPos(state->control, nullptr, 0, 0, c - frameWidth, screenHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      MeasureButtons(state, &right, &bottom);
      if (bottom + state->titleHeight + frameHeight <= height) break;
    }
  } else {
    const int width = wanted->right - wanted->left - frameWidth;
    const int height = wanted->bottom - wanted->top - frameHeight - state->titleHeight;
    SetWindowPos(state->control, nullptr, 0, 0, width > 1 ? width : 1, height > 1 ? height : 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MeasureButtons(state, &right, &bottom);
  }
  const int cx = right + frameWidth, cy = bottom + state->titleHeight + frameHeight;
  int x = wanted->left, y = wanted->top;
  if (mode == FLOAT_LEFT) x = wanted->right - cx;
  if (mode == FLOAT_TOP) y = wanted->bottom - cy;
  SetWindowPos(state->floatingBar, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(state->control, nullptr, 0, state->titleHeight, right, bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreateFloatingToolbarWindow(ToolbarState* state, HWND owner, const RECT* rect) {
  HWND bar = CreateWindowExW(kExStyle, L"TW32TOOLBARFLOAT", L"", kStyle, rect->left, rect->top, 30, 400, owner, nullptr,
                             GetModuleHandleW(nullptr), state);
  state->floatingBar = bar;
  return bar;
}

void ShowFloatingToolbar(ToolbarState* state, HWND frame, HWND activated) {
  if (!state->floatingBar) return;
  EditorInstance* instance = state->instance;
  HWND top = instance->hwndTop ? instance->hwndTop : frame;
  if (top && IsIconic(top) && instance->fCommonFrame) {
    ShowWindow(state->floatingBar, SW_HIDE);
  } else if (activated && TopLevelOf(activated) == TopLevelOf(top) && IsWindowVisible(frame) && !IsIconic(top)) {
    RECT rect;
    LoadFloatingToolbarRect(state, &rect);
    LayoutFloatingToolbar(state, &rect, FLOAT_KEEP_CORNER);
    ShowWindow(state->floatingBar, SW_SHOWNOACTIVATE);
    if (HWND* shown = SharedShownBar(state)) {
      HWND before = *shown;
      *shown = state->floatingBar;
      if (before && before != state->floatingBar && IsWindow(before)) ShowWindow(before, SW_HIDE);
    }
  }
  InvalidateRect(state->floatingBar, nullptr, TRUE);
}

void ReownFloatingToolbar(ToolbarState* state, HWND owner) {
  HWND old = state->floatingBar;
  if (!old || !state->control) return;
  RECT rect;
  GetWindowRect(old, &rect);
  HWND bar = CreateWindowExW(kExStyle, L"TW32TOOLBARFLOAT", L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, owner, nullptr, GetModuleHandleW(nullptr), state);
  if (!bar) return;
  ShowWindow(bar, SW_SHOWNOACTIVATE);
  SetParent(state->control, bar);
  SendMessageW(state->control, TB_SETPARENT, reinterpret_cast<WPARAM>(bar), 0);
  state->floatingBar = bar;
  SetWindowLongPtrW(old, GWLP_USERDATA, 0);
  DestroyWindow(old);
}

LRESULT CALLBACK FloatingToolbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolbarState* state = ToolbarBarState(bar, message, lParam);
  if (!state) return message == WM_CREATE ? 0 : DefWindowProcW(bar, message, wParam, lParam);
  switch (message) {
    case WM_MOVE:
    case WM_SIZE: {
      RECT r;
      GetWindowRect(bar, &r);
      if (state->floatingBar == bar && IsWindowVisible(bar)) SaveFloatingToolbarRect(state, &r);
      return 0;
    }
    case WM_PAINT:
      return Paint(state, bar);
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NOTIFY:
      return ToolbarTipNotify(state, lParam);
    case WM_COMMAND:
      PostToOwner(state, wParam);
      return 0;
    case WM_CONTEXTMENU:
      ToolbarBarMenu(state, bar, lParam);
      return 0;
    case WM_NCHITTEST: {
      POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT c;
      GetClientRect(bar, &c);
      MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&c), 2);
      if (p.y <= c.top) return HTTOP;
      if (p.y >= c.bottom) return HTBOTTOM;
      if (p.x <= c.left) return HTLEFT;
      if (p.x < c.right) return HTCLIENT;
      return HTRIGHT;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTLEFT || wParam == HTRIGHT || wParam == HTTOP || wParam == HTBOTTOM) {
        SetCapture(bar);
        g_drag.active = 1;
        g_drag.mode = static_cast<int>(wParam);
        GetWindowRect(bar, &g_drag.rect);
        return 0;
      }
      return DefWindowProcW(bar, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      StartMove(bar);
      return 0;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_LBUTTONDOWN && state->control) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(bar, state->control, &p, 1);
        if (SendMessageW(state->control, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)) < 0) StartMove(bar);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (g_drag.active && GetCapture() == bar) {
        POINT cursor;
        GetCursorPos(&cursor);
        if (g_drag.mode == 1) {
          DrawFeedback(g_drag.feedback);
          const int w = g_drag.rect.right - g_drag.rect.left, h = g_drag.rect.bottom - g_drag.rect.top;
          g_drag.feedback = {cursor.x - g_drag.offset.x, cursor.y - g_drag.offset.y, 0, 0};
          g_drag.feedback.right = g_drag.feedback.left + w;
          g_drag.feedback.bottom = g_drag.feedback.top + h;
          DrawFeedback(g_drag.feedback);
          return 0;
        }
        RECT before;
        GetWindowRect(bar, &before);
        int layout = FLOAT_RIGHT;
        switch (g_drag.mode) {
          case HTLEFT: g_drag.rect.left = cursor.x; layout = FLOAT_LEFT; break;
          case HTRIGHT: g_drag.rect.right = cursor.x; layout = FLOAT_RIGHT; break;
          case HTTOP: g_drag.rect.top = cursor.y; g_drag.rect.right = g_drag.rect.left; layout = FLOAT_TOP; break;
          default: g_drag.rect.bottom = cursor.y; g_drag.rect.right = g_drag.rect.left; layout = FLOAT_BOTTOM; break;
        }
        LayoutFloatingToolbar(state, &g_drag.rect, layout);
        RECT after;
        GetWindowRect(bar, &after);
        if (!EqualRect(&before, &after)) {
          InvalidateRect(bar, nullptr, TRUE);
          if (HWND owner = GetWindow(bar, GW_OWNER)) InvalidateRect(owner, nullptr, FALSE);
        }
        g_drag.rect = after;
        return 0;
      }
      return DefWindowProcW(bar, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (g_drag.active && GetCapture() == bar) {
        ReleaseCapture();
        if (g_drag.mode == 1) {
          DrawFeedback(g_drag.feedback);
          SetWindowPos(bar, nullptr, g_drag.feedback.left, g_drag.feedback.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        g_drag.active = 0;
      }
      return 0;
    case WM_CAPTURECHANGED:
      g_drag.active = 0;
      return 0;
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

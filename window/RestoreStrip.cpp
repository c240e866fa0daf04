#include "window/RestoreStrip.h"

#include <stdlib.h>

#include "config/CommandNumbers.h"
#include "platform/LateBound.h"
#include "platform/TimerIds.h"
#include "platform/WideApi.h"
#include "shell/EditorInstance.h"
#include "shell/WindowPlacement.h"

namespace {

constexpr int kStripHeight = 3;
constexpr int kDragSlop = 2;          // a press that moves further than this is a drag
constexpr UINT kRaiseEveryMs = 300;
constexpr WPARAM kMoveByCaption = SC_MOVE + 2;   // SC_MOVE with the caption hit: the move follows the mouse

constexpr wchar_t kOldProcProp[] = L"TwRestoreStripProc";

// Process-wide: one strip is pressed at a time.
bool g_dragging = false;
POINT g_pressAt = {};

void ShowRestoreMenu(HWND strip) {
  HWND frame = GetParent(strip);
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  InsertMenuText(menu, 0, MF_BYPOSITION | MF_STRING, CMD_FULL_SCREEN, "Restore window");
  POINT at;
  GetCursorPos(&at);
  // The command goes to the frame like a menu item of its own: full screen toggles off.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, frame, nullptr);
  DestroyMenu(menu);
}

// The top-level window under the mouse comes back from full screen with its caption under
// the cursor, and the system's move loop takes over from there.
void RestoreUnderCursor(POINT cursor) {
  HWND under = WindowFromPoint(cursor);
  HWND top = under ? GetAncestor(under, GA_ROOT) : nullptr;
  if (!top) return;
  WINDOWPLACEMENT wp = {sizeof wp};
  if (!GetWindowPlacement(top, &wp)) return;
  RECT normal = wp.rcNormalPosition;
  const int width = normal.right - normal.left, height = normal.bottom - normal.top;
  RECT now = {};
  GetWindowRect(top, &now);
  int left = now.left;
  if (cursor.x < left || cursor.x >= left + width) left = cursor.x - width / 2;
  const int captionMiddle = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  const int topEdge = cursor.y - captionMiddle;
  wp.rcNormalPosition = RECT{left, topEdge, left + width, topEdge + height};
  wp.showCmd = SW_RESTORE;
  wp.flags |= WPF_RESTORETOMAXIMIZED;
  SetFullScreenStyle(top, false, false);
  SetWindowPlacement(top, &wp);
  PostMessageW(top, WM_SYSCOMMAND, kMoveByCaption, MAKELPARAM(cursor.x, cursor.y));
}

LRESULT CallOld(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(strip, kOldProcProp));
  return old ? CallWindowProcW(old, strip, message, wParam, lParam) : DefWindowProcW(strip, message, wParam, lParam);
}

LRESULT StripMessage(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // Transparent: the text below shows through.
      PAINTSTRUCT ps;
      BeginPaint(strip, &ps);
      EndPaint(strip, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_TIMER:
      if (wParam == RESTORE_STRIP_TIMER_RAISE) {
        HWND parent = GetParent(strip);
        if (parent && GetWindow(parent, GW_CHILD) != strip)
          SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (!g_fWin7OrLater) {
        ShowRestoreMenu(strip);
        return 0;
      }
      g_dragging = true;
      GetCursorPos(&g_pressAt);
      SetCapture(strip);
      return 0;
    case WM_MOUSEMOVE:
      if (g_dragging && GetCapture() == strip) {
        POINT at;
        GetCursorPos(&at);
        if (abs(at.x - g_pressAt.x) > kDragSlop || abs(at.y - g_pressAt.y) > kDragSlop) {
          g_dragging = false;
          ReleaseCapture();
          RestoreUnderCursor(at);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (g_dragging) {
        g_dragging = false;
        if (GetCapture() == strip) ReleaseCapture();
        ShowRestoreMenu(strip);
      }
      return 0;
    case WM_CAPTURECHANGED:
      g_dragging = false;
      return 0;
    case WM_NCDESTROY: {
      KillTimer(strip, RESTORE_STRIP_TIMER_RAISE);
      auto old = reinterpret_cast<WNDPROC>(RemovePropW(strip, kOldProcProp));
      if (old) SetWindowLongPtrW(strip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      return old ? CallWindowProcW(old, strip, message, wParam, lParam) : DefWindowProcW(strip, message, wParam, lParam);
    }
  }
  return CallOld(strip, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK RestoreStripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return StripMessage(strip, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

int CreateRestoreButton(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  if (!frame) return 0;
  HWND strip = instance->client.restoreButton;
  if (!strip || !IsWindow(strip)) {
    strip = CreateWindowExW(WS_EX_TRANSPARENT, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), kStripHeight, frame, nullptr,
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(frame, GWLP_HINSTANCE)), nullptr);
    if (!strip) return 0;
    SetPropW(strip, kOldProcProp,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(strip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RestoreStripProc))));
    SetTimer(strip, RESTORE_STRIP_TIMER_RAISE, kRaiseEveryMs, nullptr);
    instance->client.restoreButton = strip;
  }
  SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 1;
}

void DestroyRestoreButton(EditorInstance* instance) {
  HWND strip = instance->client.restoreButton;
  instance->client.restoreButton = nullptr;
  if (strip && IsWindow(strip)) DestroyWindow(strip);
}

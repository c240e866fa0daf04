// The status bar's font-size popup: a vertical slider over a "Reset" button, opened above
// the font-size item. Moving the slider zooms the view font; the popup closes on a key,
// when the focus goes elsewhere, and after 5 s in which nothing changed.
#include <windows.h>
#include <commctrl.h>

#include "shell/EditorInstance.h"
#include "bars/BarHost.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "bars/StatusBar.h"
#include "bars/StatusBar.h"
#include "platform/TimerIds.h"

namespace {

// The slider is polled at this interval, which is also the unit idleTicks counts in.
constexpr UINT kTickMs = 100;
constexpr int kIdleTicks = 50;  // 5 s
constexpr int kCatcherId = 131, kResetId = 1;
constexpr int kSliderHeight = 200, kMinimumWidth = 50;
constexpr DWORD kSliderStyle = WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_BOTH;

// One editor window per process, so one popup.
struct FontSizePopup {
  // The popup owns its font, deleted in WM_DESTROY. A null popup means closed; the saved window
  // procedures stay set after closing, because windows being destroyed still receive messages
  // through them.
  EditorInstance* instance;
  HWND popup, catcher, slider, reset;
  HFONT font;
  int scale, position, idleTicks;
  WNDPROC staticProc, sliderProc, buttonProc;
};
FontSizePopup g_popup;

int CurrentTenths(EditorInstance* instance) {
  return instance->fontSet.pointSize * 10 + instance->fontSet.pointTenths;
}

// The view font at the size; tenths 0: the size the configuration gives.
void ZoomViewFont(EditorInstance* instance, int tenths) {
  auto& m = instance->config.live.fields.config.more;
  if (!m.FontPointConfigured && m.FontPoint > 0) {
    // A record whose reader kept no configured size: the size before the first zoom is it.
    m.FontPointConfigured = m.FontPoint;
    m.FontDecimalConfigured = m.FontDecimal;
  }
  if (!tenths) {
    // Points and decimal join into tenths: 10 and 5 give 105.
    tenths = m.FontPointConfigured * 10 + m.FontDecimalConfigured;
    // A configuration that gives a pixel height and no point size has nothing to go back to.
    if (tenths <= 0) return;
  }
  // Applying a font is skipped when the size is already in use, for example on a Reset without an
  // earlier zoom.
  if (tenths == CurrentTenths(instance)) return;
  instance->bars->applyViewFontSize(instance, tenths);
  StatusBarUpdateItem(instance, SBI_FONT_SIZE);
}

void PlaceSlider(int tenths) {
  // The scale comes first, since both the range and the position are computed from it. For 105
  // tenths it is 240, so the range is 10 to 48 and the position 37.
  g_popup.scale = FontSliderScale(tenths);
  SendMessageW(g_popup.slider, TBM_SETRANGE, TRUE, MAKELPARAM(10, g_popup.scale / 5));
  SendMessageW(g_popup.slider, TBM_SETTICFREQ, 10, 0);
  g_popup.position = FontSliderPosition(g_popup.scale, tenths);
  SendMessageW(g_popup.slider, TBM_SETPOS, TRUE, g_popup.position);
}

bool InsidePopup(HWND window) {
  // The catcher is a child of the frame, not of the popup, so IsChild does not find it and it is
  // compared by handle.
  return window && (window == g_popup.popup || window == g_popup.catcher || IsChild(g_popup.popup, window));
}

// The three windows close the popup on a key and when the focus leaves for a window
// outside it.
LRESULT Guard(WNDPROC own, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || (message == WM_KILLFOCUS && !InsidePopup(reinterpret_cast<HWND>(wParam)))) {
    // The window's own procedure runs before the close, because closing destroys the window the
    // message is for. A null wParam, when no window of this thread gets the focus, counts as
    // outside.
    LRESULT result = CallWindowProcW(own, window, message, wParam, lParam);
    CloseFontSizePopup();
    return result;
  }
  return CallWindowProcW(own, window, message, wParam, lParam);
}

LRESULT CALLBACK SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guard(g_popup.sliderProc, window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guard(g_popup.buttonProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The catcher is of the same "static" class as the popup, so the procedure saved from the popup
  // serves both.
  return Guard(g_popup.staticProc, window, message, wParam, lParam);
}

// Compares the slider's position with the last one seen, so it makes no difference whether mouse
// or code moved it. A held thumb keeps the idle count at 0; otherwise the 50th unchanged tick
// closes the popup.
void Tick() {
  EditorInstance* instance = g_popup.instance;
  const int position = static_cast<int>(SendMessageW(g_popup.slider, TBM_GETPOS, 0, 0));
  if (position != g_popup.position) {
    g_popup.position = position;
    ZoomViewFont(instance, FontSliderTenths(g_popup.scale, position));
    g_popup.idleTicks = 0;
  } else if (GetCapture()) {
    g_popup.idleTicks = 0;  // the thumb is held
  } else if (++g_popup.idleTicks >= kIdleTicks) {
    CloseFontSizePopup();
  }
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == STATUS_ZOOM_TIMER && g_popup.instance) {
        Tick();
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kResetId && HIWORD(wParam) == BN_CLICKED && g_popup.instance) {
        ZoomViewFont(g_popup.instance, 0);
        // The configured size may lie on the other side of 20 points, so the scale is chosen
        // again. PlaceSlider also records the new position, which keeps the next tick from taking
        // it for a move by the user.
        PlaceSlider(CurrentTenths(g_popup.instance));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
      }
      break;
    case WM_DESTROY: {
      KillTimer(window, STATUS_ZOOM_TIMER);
      // CloseFontSizePopup has already cleared the handle when it is the one destroying the
      // window, so this branch runs only for a destruction from elsewhere.
      if (g_popup.popup == window) {
        // Destroyed with its owner, the frame: nothing is left to post to.
        g_popup.popup = nullptr;
        g_popup.instance = nullptr;
      }
      HWND catcher = g_popup.catcher;
      // The catcher does not go down with the popup and needs its own DestroyWindow. Its handle is
      // cleared first because destroying it sends messages back into Guard.
      g_popup.catcher = nullptr;
      if (catcher) DestroyWindow(catcher);
      if (g_popup.font) DeleteObject(g_popup.font);
      g_popup.font = nullptr;
      break;
    }
    default:
      break;
  }
  return CallWindowProcW(g_popup.staticProc, window, message, wParam, lParam);
}

template <typename Proc>
WNDPROC Subclass(HWND window, Proc proc) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

}  // namespace

HWND FontSizePopupWindow() { return g_popup.popup; }

void CloseFontSizePopup() {
  HWND popup = g_popup.popup;
  if (!popup) return;
  EditorInstance* instance = g_popup.instance;
  // Cleared before DestroyWindow: the loss of focus during destruction calls this function again,
  // and the null handle makes that call return at once.
  g_popup.popup = nullptr;
  g_popup.instance = nullptr;
  DestroyWindow(popup);
  if (instance && instance->statusBar.container)
    PostMessageW(instance->statusBar.container, WMX_FONT_POPUP_CLOSED, 0, 0);
}

void OpenFontSizePopup(EditorInstance* instance) {
  StatusBarState* bar = &instance->statusBar;
  const int part = StatusBarPartOfKind(instance, SBI_FONT_SIZE);
  if (part < 0 || !bar->status || !instance->hwndFrame) return;
  // An open popup is closed before a new one is made, since both would share g_popup.
  CloseFontSizePopup();
  RECT item;
  if (!SendMessageW(bar->status, SB_GETRECT, part, reinterpret_cast<LPARAM>(&item))) return;
  // A WS_POPUP window is placed in screen coordinates, so the item's rectangle is converted from
  // the status control's.
  MapWindowPoints(bar->status, nullptr, reinterpret_cast<POINT*>(&item), 2);

  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE text = {};
  GetTextExtentPoint32W(dc, L"Reset", 5, &text);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (dpi > 96) text.cx = MulDiv(text.cx, dpi, 96);
  const int width = text.cx > kMinimumWidth ? text.cx : kMinimumWidth;
  const int height = text.cy + kSliderHeight + 4;

  HINSTANCE module = GetModuleHandleW(nullptr);
  // Right edge on the item's right edge, bottom on its top. The frame is the owner, so Windows
  // destroys the popup along with it.
  HWND popup = CreateWindowExW(0, L"static", L"", WS_POPUP, item.right - width, item.top - height, width, height,
                               instance->hwndFrame, nullptr, module, nullptr);
  if (!popup) {
    if (font) DeleteObject(font);
    return;
  }
  g_popup = {};
  g_popup.instance = instance;
  g_popup.popup = popup;
  g_popup.font = font;
  g_popup.staticProc = Subclass(popup, PopupProc);
  // An empty child of the frame that holds the keyboard focus: through Guard, its key and focus
  // messages close the popup.
  g_popup.catcher = CreateWindowExW(0, L"static", L"", WS_CHILD, 0, 0, 0, 0, instance->hwndFrame,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCatcherId)), module, nullptr);
  g_popup.slider = CreateWindowExW(0, TRACKBAR_CLASSW, L"", kSliderStyle, 0, 0, width, kSliderHeight, popup, nullptr,
                                   module, nullptr);
  g_popup.reset = CreateWindowExW(0, L"button", L"Reset", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, kSliderHeight,
                                  width, text.cy + 4, popup, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResetId)),
                                  module, nullptr);
  if (!g_popup.catcher || !g_popup.slider || !g_popup.reset) {
    // The popup is already subclassed here, so closing also frees the font and a catcher that was
    // made.
    CloseFontSizePopup();
    return;
  }
  if (font) SendMessageW(g_popup.reset, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  Subclass(g_popup.catcher, CatcherProc);
  g_popup.sliderProc = Subclass(g_popup.slider, SliderProc);
  g_popup.buttonProc = Subclass(g_popup.reset, ButtonProc);
  PlaceSlider(CurrentTenths(instance));
  // Shown without activation, so the frame stays the active window while the popup is open.
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  SetFocus(g_popup.catcher);
  SetTimer(popup, STATUS_ZOOM_TIMER, kTickMs, nullptr);
}

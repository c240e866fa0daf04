// A view over a real window for the drawing tests: the window (shown, so that it gets
// WM_PAINT under the display), a settings record, a font set and a host that counts what
// the view asks of it.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "draw/tests/FontTestSupport.h"

struct CountingViewHost : ViewDrawHost {
  int hides = 0, shows = 0, imeFonts = 0, messages = 0, caretLayouts = 0, rewraps = 0, fontChanges = 0, redraws = 0;
  UINT lastCodePage = 0;
  int lastCharsetChanged = -1;
  CountingViewHost() {
    memset(static_cast<ViewDrawHost*>(this), 0, sizeof(ViewDrawHost));
    hideCaret = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->hides++; };
    showCaret = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->shows++; };
    setImeCompositionFont = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->imeFonts++; };
    showMessage = [](ViewDrawHost* h, const char*) { static_cast<CountingViewHost*>(h)->messages++; };
    relayoutCaret = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->caretLayouts++; };
    rewrapDocument = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->rewraps++; };
    fontsChanged = [](ViewDrawHost* h, UINT codePage, int charsetChanged) {
      auto* c = static_cast<CountingViewHost*>(h);
      c->fontChanges++;
      c->lastCodePage = codePage;
      c->lastCharsetChanged = charsetChanged;
    };
    redrawAllRows = [](ViewDrawHost* h) { static_cast<CountingViewHost*>(h)->redraws++; };
  }
};

// A top-level window whose WM_PAINT calls onPaint with the paint DC.
struct PaintWindow {
  HWND window = nullptr;
  std::function<void(HDC)> onPaint;
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PaintWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (m == WM_PAINT && self) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (self->onPaint) self->onPaint(dc);
      EndPaint(w, &ps);
      return 0;
    }
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProcW(w, m, wp, lp);
  }
  PaintWindow(int width = 400, int height = 300) {
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TwDrawTestWindow";
      wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      return RegisterClassW(&wc);
    }();
    (void)atom;
    window = CreateWindowExW(0, L"TwDrawTestWindow", L"draw", WS_POPUP | WS_VISIBLE, 10, 10, width, height, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PaintWindow() { DestroyWindow(window); }
  // Paints the whole client area now.
  void Paint() {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
};

// One window for all the tests of the program: showing and destroying a window costs
// about a second each under the display the tests run on.
inline PaintWindow& SharedPaintWindow() {
  static PaintWindow* window = new PaintWindow();
  return *window;
}

// The view of a window with its settings and fonts; all of it on the heap (the font set
// holds 32 KB of column tables).
struct ViewFixture : ::testing::Test {
  PaintWindow& paint = SharedPaintWindow();
  SettingsRecord* settings = nullptr;
  CFontSet* fontSet = nullptr;
  ViewDrawState* view = nullptr;
  CountingViewHost host;
  void SetUp() override {
    settings = new SettingsRecord();
    ClearSettingsRecord(settings);
    fontSet = new CFontSet();
    InitFontSet(fontSet, nullptr, 0, settings);
    fontSet->window = paint.window;
    view = static_cast<ViewDrawState*>(calloc(1, sizeof(ViewDrawState)));
    InitViewDrawState(view, nullptr, &host, fontSet, settings);
    view->textWindow = paint.window;
    view->geometry.textAreaWidth = view->geometry.textExtent = 400;
  }
  void TearDown() override {
    paint.onPaint = nullptr;
    ReleaseViewResources(view);
    ReleaseViewFonts(fontSet, nullptr, nullptr);
    FreeColorLine(&view->caretRowRuns);
    free(view);
    delete fontSet;
    FreeSettingsRecord(settings);
    delete settings;
  }
  // The view fonts of a face at a height, as the window would make them.
  int MakeFonts(const char* face, int height, int charset = 128) {
    FontRequest r = TestFontRequest(face, charset, height);
    ViewDrawScope session(view);
    r.dc = session.dc();
    int made = CreateViewFonts(fontSet, &r);
    return made;
  }
};

inline COLORREF PixelOf(HDC dc, int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }

// A memory DC with a 24-bit bitmap, filled white.
struct MemoryCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  MemoryCanvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~MemoryCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

/*
 * Keeps one process-wide record of a drawn caret next to the system caret, and builds the
 * placement of a view's caret on top of it. In own-caret mode the Sys functions update that record
 * and draw by inverting pixels. Inverting is its own undo, so the rectangle has to come off the
 * screen before its position, size or window changes. A view creates its caret, positions it and
 * then shows it; losing the focus hides it before it is destroyed.
 */
#include "edit/CaretLayer.h"

#include <string.h>

#include "draw/Tateconv.h"
#include "platform/CheckedAlloc.h"
#include "edit/CaretDisplay.h"
#include "edit/CaretInt.h"

namespace {

typedef int(WINAPI* GetRandomRgnFn)(HDC, HRGN, INT);
// Records that the lookup failed, so it is not repeated on later queries; null already means not
// looked up yet. The value is only compared, never called.
GetRandomRgnFn const kNoRandomRgn = reinterpret_cast<GetRandomRgnFn>(static_cast<uintptr_t>(1));

struct OwnCaret {
  int fOwnCaret;
  int fBlinkSuspended;
  int nCaretNest;
  int fOwnCreated;
  int fOwnShown;
  // Says whether the pixels are inverted right now. Invert flips it only after painting, so a
  // failed GetDC leaves it in step with the screen.
  int fInverted;
  int fBlink;
  UINT_PTR idBlinkTimer;
  HWND hwndCaret;
  int xCaret, yCaret;
  int cxOwnCaret, cyOwnCaret;
  HBITMAP hbmBlank;
  int cxBlank, cyBlank;
  GetRandomRgnFn pfnGetRandomRgn;   // null: not looked up yet
};
OwnCaret g_caret;

// A layer call made from inside the layer: the system caret is left alone meanwhile.
struct Nested {
  Nested() { g_caret.nCaretNest++; }
  ~Nested() {
    if (g_caret.nCaretNest > 0) g_caret.nCaretNest--;
  }
};

bool AtTop() { return g_caret.nCaretNest == 0; }

// A second call with the same rectangle restores the pixels. It needs fOwnCreated and fOwnShown
// still set, so callers that erase the caret must clear those flags afterwards.
void Invert() {
  if (!g_caret.fOwnCreated || !g_caret.fOwnShown || !g_caret.hwndCaret) return;
  HDC dc = GetDC(g_caret.hwndCaret);
  if (!dc) return;
  PatBlt(dc, g_caret.xCaret, g_caret.yCaret, g_caret.cxOwnCaret, g_caret.cyOwnCaret, DSTINVERT);
  ReleaseDC(g_caret.hwndCaret, dc);
  g_caret.fInverted = !g_caret.fInverted;
}

void KillBlinkTimer() {
  if (g_caret.idBlinkTimer) KillTimer(nullptr, g_caret.idBlinkTimer);
  g_caret.idBlinkTimer = 0;
}

void CALLBACK BlinkTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_caret.fOwnCaret) {
    // The mode went off while this timer still ran.
    KillTimer(nullptr, id);
    // Cleared only when it still names this timer, so the id of a newer one is not lost.
    if (g_caret.idBlinkTimer == id) g_caret.idBlinkTimer = 0;
    return;
  }
  // The timer keeps ticking while blinking is suspended; the tick then leaves the pixels as they
  // are.
  if (g_caret.fBlinkSuspended || !g_caret.fBlink || !g_caret.fOwnShown || !IsWindow(g_caret.hwndCaret)) return;
  Invert();
}

// The blank bitmap of the invisible system caret, kept while its size stays.
HBITMAP BlankBitmap(int width, int height) {
  if (g_caret.hbmBlank && g_caret.cxBlank == width && g_caret.cyBlank == height) return g_caret.hbmBlank;
  if (g_caret.hbmBlank) DeleteObject(g_caret.hbmBlank);
  g_caret.hbmBlank = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  // Monochrome rows are padded to 16 bits, so two bytes per pixel is at least what CreateBitmap
  // reads. A 2 by 16 caret takes 64 bytes and fits the local buffer; 2 by 32 takes 128 and goes to
  // the heap.
  size_t bytes = (size_t)width * (size_t)height * 2;
  char local[100];
  char* bits = local;
  if (bytes > sizeof local) bits = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes));
  if (!bits) return nullptr;
  memset(bits, 0, bytes);
  g_caret.hbmBlank = CreateBitmap(width, height, 1, 1, bits);
  if (bits != local) TW_FREE(bits);
  g_caret.cxBlank = width;
  g_caret.cyBlank = height;
  return g_caret.hbmBlank;
}

}  // namespace

int SysCaretCreate(HWND window, HBITMAP bitmap, int width, int height) {
  if (!g_caret.fOwnCaret) return AtTop() ? CreateCaret(window, bitmap, width, height) : 0;
  int result = 0;
  if (AtTop()) result = CreateCaret(window, BlankBitmap(width, height), width, height);
  if (g_caret.fOwnCreated) {
    // Without the nesting, this destroy would also remove the system caret created just above.
    Nested nested;
    SysCaretDestroy();
  }
  g_caret.fOwnCreated = 1;
  // Like a new system caret, the own one starts hidden and needs a separate show.
  g_caret.fOwnShown = 0;
  g_caret.fInverted = 0;
  g_caret.hwndCaret = window;
  g_caret.cxOwnCaret = width;
  g_caret.cyOwnCaret = height;
  g_caret.xCaret = g_caret.yCaret = 0;
  g_caret.fBlinkSuspended = 0;
  return result;
}

int SysCaretDestroy() {
  int result = 0;
  if (AtTop()) result = DestroyCaret();
  if (!g_caret.fOwnCaret) return result;
  // The hide restores the pixels and stops the timer. It has to come before fOwnCreated is
  // cleared, because Invert does nothing without that flag.
  if (g_caret.fOwnShown) {
    Nested nested;
    SysCaretHide(g_caret.hwndCaret);
  }
  g_caret.fOwnCreated = 0;
  return result;
}

int SysCaretSetPos(int x, int y) {
  int result = AtTop() ? SetCaretPos(x, y) : 0;
  if (!g_caret.fOwnCaret) return result;
  g_caret.fBlinkSuspended = 0;
  if (!g_caret.fOwnCreated) return result;
  Nested nested;
  int wasShown = g_caret.fOwnShown;
  // The old rectangle is erased while the record still holds its coordinates, then drawn at the
  // new ones. The show also restarts the blink timer, so a moving caret stays visible.
  if (wasShown) SysCaretHide(g_caret.hwndCaret);
  g_caret.xCaret = x;
  g_caret.yCaret = y;
  if (wasShown) SysCaretShow(g_caret.hwndCaret, g_caret.fBlink);
  return result;
}

int SysCaretShow(HWND window, int blink) {
  int result = AtTop() ? ShowCaret(window) : 0;
  if (!g_caret.fOwnCaret) return result;
  g_caret.fBlinkSuspended = 0;
  if (!g_caret.fOwnCreated) return result;
  // Hiding first clears fInverted; otherwise the Invert at the end would erase a visible caret
  // instead of drawing it.
  if (g_caret.fOwnShown) {
    Nested nested;
    SysCaretHide(window);
  }
  KillBlinkTimer();
  g_caret.fOwnShown = 1;
  g_caret.fBlink = blink;
  if (blink) g_caret.idBlinkTimer = SetTimer(nullptr, 0, GetCaretBlinkTime(), BlinkTick);
  Invert();
  return result;
}

int SysCaretHide(HWND window) {
  int result = AtTop() ? HideCaret(window) : 0;
  if (!g_caret.fOwnCaret) return result;
  // In the dark half of a blink nothing is inverted, and a flip would draw the caret instead of
  // removing it.
  if (g_caret.fOwnShown && g_caret.fInverted) Invert();
  g_caret.fOwnShown = 0;
  g_caret.fInverted = 0;
  KillBlinkTimer();
  return result;
}

int SysCaretGetPos(POINT* point) {
  // At nesting 0 the system caret answers in both modes; the recorded position serves nested calls
  // only.
  if (!g_caret.fOwnCaret || AtTop()) return GetCaretPos(point);
  if (!g_caret.fOwnCreated) {
    point->x = point->y = 0;
    return 0;
  }
  point->x = g_caret.xCaret;
  point->y = g_caret.yCaret;
  return 1;
}

void SetOwnCaretMode(int on) { g_caret.fOwnCaret = on ? 1 : 0; }
int GetOwnCaretMode() { return g_caret.fOwnCaret; }
void SuspendOwnCaretBlink(int flag) { g_caret.fBlinkSuspended = flag; }

void RepaintOwnCaret(HWND window, const RECT* paint) {
  if (!g_caret.fOwnCaret || !g_caret.fOwnCreated || !g_caret.fOwnShown || !g_caret.fInverted) return;
  if (window != g_caret.hwndCaret || !paint) return;
  RECT caret = {g_caret.xCaret, g_caret.yCaret, g_caret.xCaret + g_caret.cxOwnCaret, g_caret.yCaret + g_caret.cyOwnCaret};
  RECT both;
  if (!IntersectRect(&both, &caret, paint)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  // fInverted stays set, since the screen is brought back in line with it. With a caret from y 0
  // to 16 and a paint from 8 to 24, rows 8 to 15 are flipped; the rest is still inverted and must
  // not be touched.
  PatBlt(dc, both.left, both.top, both.right - both.left, both.bottom - both.top, DSTINVERT);
  ReleaseDC(window, dc);
}

int IsOwnCaretVisible(HDC dc) {
  if (!g_caret.fOwnCaret) return 0;
  if (!g_caret.pfnGetRandomRgn) {
    HMODULE gdi = GetModuleHandleW(L"gdi32.dll");
    FARPROC f = gdi ? GetProcAddress(gdi, "GetRandomRgn") : nullptr;
    g_caret.pfnGetRandomRgn = f ? reinterpret_cast<GetRandomRgnFn>(reinterpret_cast<void*>(f)) : kNoRandomRgn;
  }
  if (g_caret.pfnGetRandomRgn == kNoRandomRgn) return 1;
  HRGN system = CreateRectRgn(0, 0, 0, 0);
  if (!system) return 1;
  int visible = 1;
  if (g_caret.pfnGetRandomRgn(dc, system, SYSRGN) == 1) {
    POINT corners[2] = {{g_caret.xCaret, g_caret.yCaret},
                        {g_caret.xCaret + g_caret.cxOwnCaret, g_caret.yCaret + g_caret.cyOwnCaret}};
    // The system region is in screen coordinates, so the caret's client corners are mapped to the
    // screen before the two are combined.
    if (g_caret.hwndCaret) MapWindowPoints(g_caret.hwndCaret, nullptr, corners, 2);
    HRGN caret = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    if (caret) {
      int kind = CombineRgn(caret, caret, system, RGN_AND);
      visible = kind != NULLREGION && kind != ERROR;
      DeleteObject(caret);
    }
  }
  DeleteObject(system);
  return visible;
}

void GetOwnCaretInfo(OwnCaretInfo* out) {
  out->created = g_caret.fOwnCreated;
  out->shown = g_caret.fOwnShown;
  out->inverted = g_caret.fInverted;
  out->blink = g_caret.fBlink;
  out->timerRunning = g_caret.idBlinkTimer != 0;
  out->window = g_caret.hwndCaret;
  out->rect = {g_caret.xCaret, g_caret.yCaret, g_caret.xCaret + g_caret.cxOwnCaret, g_caret.yCaret + g_caret.cyOwnCaret};
}

// --- the caret of one view ---------------------------------------------------------------------

using namespace caret;

void CreateViewCaret(TextView* v, HWND window, int width, int height) {
  v->cxCaret = width;
  v->cyCaret = height;
  if (v->nCaretKind == 2) {
    // The view keeps the plain size; only the created caret grows, and it grows before the
    // vertical swap. A 2 by 16 caret at column 0 becomes 12 by 36, or 36 by 12 in vertical
    // writing.
    height += 20;
    width += v->nCol > 0 ? 20 : 10;
  }
  v->fCaretVertical = ViewIsVertical(v->view) ? 1 : 0;
  if (v->fCaretVertical) {
    int w = width;
    width = height;
    height = w;
  }
  SysCaretCreate(window, nullptr, width, height);
  v->fCaretCreated = 1;
}

void PositionViewCaret(TextView* v, int x, int y) {
  const ViewGeometry& g = v->view->geometry;
  if (g.textColumns > 1 && g.textColumnHeight > 0) {
    // With a column height of 300, y 650 becomes 50, two text columns further on.
    while (y >= g.textColumnHeight) {
      y -= g.textColumnHeight;
      x += g.textColumnWidth + v->view->leftMargin;
    }
  }
  const CFontSet* fs = v->view->fontSet;
  bool overwrite = v->host->overwriteMode && v->host->overwriteMode(v->host);
  if (fs && Config(v).more.CharSpace && !DosCaret(v) && !overwrite && !Env(v).Blink[0] && !fs->proportional) {
    int spacing = fs->charWidth - fs->charWidthUnspaced;
    // The shift takes back the extra character spacing but never exceeds the caret's width:
    // spacing 5 with a 2 px caret moves it by 2.
    if (spacing > v->cxCaret) spacing = v->cxCaret;
    if (spacing > 0) x -= spacing;
  }
  if (ViewIsVertical(v->view)) {
    // The caret's extent across its row lies along x once turned: it ends at the row's
    // (turned) top, so that the bar lies across the row's own column.
    TateToDevicePoint(v->view, &x, &y);
    x -= v->cyCaret;
  }
  // The enlarged caret reaches 10 px beyond the plain one on each side. At column 0 it has no left
  // part, so x stays, which matches the width growing by only 10 there.
  v->xLocator = v->nCol > 0 ? x - 10 : x;
  v->yLocator = y - 10;
  // The locator keeps its place around the caret's point for as long as it stands: placed
  // again before its end (the window's activation places the caret once more), it would
  // hang over the next line.
  if (v->nCaretKind != 0) {
    x = v->xLocator;
    y = v->yLocator;
    v->nCaretKind = 1;
  }
  v->xCaretSet = x;
  v->yCaretSet = y;
  SysCaretSetPos(x, y);
}

void ShowViewCaret(TextView* v) {
  if (v->fCaretHold || !v->fCaretCreated || !v->fFocus) return;
  int rows = VisibleRows(v);
  if (rows <= 0 || v->nScreenRow < 0 || v->nScreenRow >= rows) return;
  if (Caretless(v) && !v->fFoundSel) return;
  if (v->view->sessionCount != 0) return;
  SysCaretShow(v->view->textWindow, Env(v).Blink[0]);
}

void HideViewCaret(TextView* v) {
  // Tests less than ShowViewCaret does, so a caret whose row has left the screen since it was
  // shown can still be hidden.
  if (!v->fCaretCreated || !v->fFocus || VisibleRows(v) <= 0) return;
  SysCaretHide(v->view->textWindow);
}

void CaretOnKillFocus(TextView* v) {
  // The ruler's mark goes with the focus (it comes back with the caret).
  if (v->text && v->view && v->host) RedrawRulerMark(v, 0);
  if (!v->fCaretCreated) return;
  HideViewCaret(v);
  SysCaretDestroy();
  if (v->host->focusLost) v->host->focusLost(v->host);
  v->fCaretCreated = 0;
}

/*
 * Formats the caret position into short texts, paints them into the frame's window DC and keeps an
 * inverted mark on the ruler. LayoutPosDisplay fixes place and width and draws everything; after a
 * move RedrawPosDisplayAfterMove compares the new values with nShownLine and nShownCol. Painting
 * belongs between BeginPosDisplay and EndPosDisplay, and a null hdcFrame turns it into nothing. A
 * value that outgrows its field makes the Format function change the digit count and return -1,
 * upon which the drawing function asks for a new layout.
 */
#include "edit/CaretDisplay.h"

#include <string.h>

#include "draw/DrawSession.h"
#include "platform/LateBound.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"
#include "edit/CaretInt.h"
#include "edit/CaretPlace.h"

using namespace caret;

namespace {

struct PosMetrics {
  int mw, mh, wCaps, wX, wY;
};

// The defaults stand together while the font set has no digit width. Once it has one, each other
// measure falls back by itself: a digit width of 7 without menuSpacWidth gives a wCaps of 28.
PosMetrics MetricsOf(const TextView* v) {
  PosMetrics m = {8, 16, 32, 8, 8};
  const CFontSet* fs = v->view->fontSet;
  if (fs && fs->menuDigitWidth > 0) {
    m.mw = fs->menuDigitWidth;
    m.mh = fs->menuHeight > 0 ? fs->menuHeight : m.mh;
    m.wCaps = fs->menuSpacWidth > 0 ? fs->menuSpacWidth : 4 * m.mw;
    m.wX = fs->menuXWidth > 0 ? fs->menuXWidth : m.mw;
    m.wY = fs->menuYWidth > 0 ? fs->menuYWidth : m.mw;
  }
  return m;
}

bool CapsShown(const TextView* v) { return Env(v).ShowCaps[0] != 0; }
bool DisplayOn(const TextView* v) { return Env(v).ShowCaps[1] != 0; }
// 0 means no page numbering; negative settings become 0 too, so FormatLineField divides only by a
// positive number.
int PageLines(const TextView* v) { return Config(v).more.ShowPageNo > 0 ? Config(v).more.ShowPageNo : 0; }
bool XYType(const TextView* v) { return Env(v).PosType != 0; }
int CapsOffset(const TextView* v) { return CapsShown(v) ? MetricsOf(v).wCaps : 0; }

// The last n digits of the eight, leading zeros blanked (the last digit stays).
void TailDigits(uint32_t value, int n, bool blank, PosText* out) {
  char digits[8];
  WriteDigits8(value, digits);
  // For 42 and n = 3 the digits "00000042" yield "042", or " 42" when blanked. Higher digits drop
  // out: 1234 gives "234".
  memcpy(out->text, digits + 8 - n, (size_t)n);
  if (blank)
    for (int i = 0; i < n - 1 && out->text[i] == '0'; i++) out->text[i] = ' ';
  out->length = n;
  out->keepTrailing = 0;
}

// Zero counts as one digit, and the count stops at 8 because WriteDigits8 supplies no more.
int SignificantDigits(uint32_t value) {
  int n = 1;
  while (value >= 10 && n < 8) {
    value /= 10;
    n++;
  }
  return n;
}

int ColumnExtraFor(int32_t column) { return column < 10000 ? 1 : 2; }

int CapsState() { return GetKeyState(VK_CAPITAL) & 1; }
// One value for all views, unlike the other drawn state, which is kept in the view. -1 equals
// neither Caps Lock state, so the first poll draws.
int g_nCapsDrawn = -1;   // Caps Lock state drawn last

}  // namespace

void WriteDigits8(uint32_t value, char* buffer) {
  uint32_t divisor = 10000000;
  for (int i = 0; i < 8; i++) {
    // The remainder drops everything above eight digits: 123456789 is written as "23456789".
    buffer[i] = (char)('0' + value / divisor % 10);
    divisor /= 10;
  }
}

uint32_t ShownLineValue(TextView* v) { return CorrectLineNo(v) ? (uint32_t)v->nLine : v->nRow + 1; }

int PosDisplayWidth(TextView* v) {
  const PosMetrics m = MetricsOf(v);
  // The cells must agree with the x values of the Format functions. Plain: nLineDigits + 4 for the
  // line, 1 for the colon, 3 for the column. X/Y: 3 for the column and 8 for the line, plus both
  // letters.
  int width = (XYType(v) || PageLines(v)) ? 11 * m.mw + m.wX + m.wY : (v->nLineDigits + 8) * m.mw;
  if (CapsShown(v)) width += m.wCaps;
  return width + v->nColDigitsExtra * m.mw;
}

int FormatLineField(TextView* v, uint32_t line, PosText out[2]) {
  const PosMetrics m = MetricsOf(v);
  const int c0 = CapsOffset(v);
  if (int n = PageLines(v)) {
    TailDigits((line - 1) / (uint32_t)n + 1, 3, true, &out[0]);
    out[0].x = c0;
    TailDigits((line - 1) % (uint32_t)n + 1, 3, true, &out[1]);
    out[1].x = c0 + 4 * m.mw;
    return 2;
  }
  if (XYType(v)) {
    TailDigits(line, 8, false, &out[0]);
    out[0].x = c0 + (v->nColDigitsExtra + 3) * m.mw + m.wX + m.wY;
    return 1;
  }
  int digits = SignificantDigits(line);
  if (digits > 4 + v->nLineDigits) {
    v->nLineDigits = digits - 4;
    return -1;
  }
  TailDigits(line, 4 + v->nLineDigits, true, &out[0]);
  out[0].x = c0;
  return 1;
}

int FormatColumnField(TextView* v, int32_t column, PosText* out) {
  const PosMetrics m = MetricsOf(v);
  const int c0 = CapsOffset(v);
  // Below 1000 the present width is kept, so the field does not jump back. From 1000 on it must
  // match exactly: 1000 asks for 1 extra digit, 10000 for 2, and 5000 after that for 1 again.
  if (column >= 1000 && ColumnExtraFor(column) != v->nColDigitsExtra) {
    v->nColDigitsExtra = ColumnExtraFor(column);
    return -1;
  }
  const int width = 3 + v->nColDigitsExtra;
  if (!XYType(v) || PageLines(v)) {
    char digits[8];
    WriteDigits8((uint32_t)column, digits);
    // The number is left-aligned and padded to the field width. The padding counts in length, so
    // the rectangle DrawTexts fills covers old digits: 9 after 10 becomes "9" and two spaces.
    int first = 8 - SignificantDigits((uint32_t)column);
    int n = 8 - first;
    memcpy(out->text, digits + first, (size_t)n);
    while (n < width) out->text[n++] = ' ';
    out->length = n;
    out->keepTrailing = 1;
    out->x = c0 + m.mw * (PageLines(v) ? 8 : v->nLineDigits + 5);
    return 1;
  }
  TailDigits((uint32_t)column, width, false, out);
  out->x = c0 + m.wX;
  return 1;
}

int FormatSeparators(TextView* v, PosText out[2]) {
  const PosMetrics m = MetricsOf(v);
  const int c0 = CapsOffset(v);
  auto one = [](PosText* t, int x, char c) {
    t->x = x;
    t->text[0] = c;
    t->length = 1;
    t->keepTrailing = 0;
  };
  if (PageLines(v)) {
    // Cells 3 and 7 are the gaps between page (0 to 2), line in page (4 to 6) and column (from 8).
    one(&out[0], c0 + 3 * m.mw, ':');
    one(&out[1], c0 + 7 * m.mw, ':');
    return 2;
  }
  if (XYType(v)) {
    one(&out[0], c0, 'X');
    one(&out[1], c0 + (v->nColDigitsExtra + 3) * m.mw + m.wX, 'Y');
    return 2;
  }
  one(&out[0], c0 + (v->nLineDigits + 4) * m.mw, ':');
  return 1;
}

// --- drawing ---------------------------------------------------------------------------------

void BeginPosDisplay(TextView* v, int look) {
  if (v->nPosDisplayDepth++ > 0) return;   // the outer call's DC (or none) serves
  // The depth has already been counted, so EndPosDisplay must follow even when one of the returns
  // below leaves this null.
  v->hdcFrame = nullptr;
  HWND frame = v->host->frameWindow;
  if (!frame || !IsWindowVisible(frame) || v->yPosDisplay == 0 || Browse(v) != CARET_BROWSE_OFF || !DisplayOn(v))
    return;
  // A top-level frame without its caption is full screen: its menu bar takes no room, and
  // the place where the position stood belongs to the client area.
  if (HasFullScreenStyle(frame)) return;
  // This DC covers the whole window, menu bar included, with its origin at the window's top left
  // corner; the display's coordinates are measured from there.
  HDC dc = GetWindowDC(frame);
  if (!dc) return;
  v->hdcFrame = dc;
  if (v->view->fontSet && v->view->fontSet->menuFont) SelectObject(dc, v->view->fontSet->menuFont);
  bool inactive = look == 1 || (look == 0 && GetActiveWindow() != frame);
  SetTextColor(dc, GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  // Flat menus paint the bar in a colour of their own, and the opaque text background has to match
  // it. If the query fails, FALSE stands.
  BOOL flat = FALSE;
  SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
  SetBkColor(dc, GetSysColor(flat ? COLOR_MENUBAR : COLOR_MENU));
  SetBkMode(dc, OPAQUE);
}

void EndPosDisplay(TextView* v) {
  // An inner call only lowers the depth; the DC is released when the outermost pair closes.
  if (v->nPosDisplayDepth > 0 && --v->nPosDisplayDepth > 0) return;
  if (v->hdcFrame && v->host->frameWindow) ReleaseDC(v->host->frameWindow, v->hdcFrame);
  v->hdcFrame = nullptr;
}

void DrawPosText(TextView* v, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                 int keepTrailing) {
  if (!v->hdcFrame) return;
  // Trimming shortens the text only: a rectangle passed in is still filled to its full width.
  if (!keepTrailing)
    while (length > 0 && text[length - 1] == ' ') length--;
  ExtTextOutA(v->hdcFrame, x, y, options | ETO_OPAQUE, rect, text, (UINT)length, nullptr);
}

namespace {

void DrawTexts(TextView* v, const PosText* texts, int count) {
  const PosMetrics m = MetricsOf(v);
  for (int i = 0; i < count; i++) {
    const PosText& t = texts[i];
    int x = v->xPosDisplay + t.x;
    RECT r = {x, v->yPosDisplay, x + t.length * m.mw, v->yPosDisplay + m.mh};
    DrawPosText(v, x, v->yPosDisplay, 0, &r, t.text, t.length, t.keepTrailing);
  }
}

}  // namespace

void DrawLineField(TextView* v) {
  uint32_t line = ShownLineValue(v);
  if (line == v->nShownLine) return;
  PosText texts[2];
  int count = FormatLineField(v, line, texts);
  // A changed digit count shifts the other fields as well, so drawing is left to the new layout
  // and nShownLine is not set here.
  if (count < 0) {
    RelayoutCaretAfterResize(v);
    return;
  }
  DrawTexts(v, texts, count);
  v->nShownLine = line;
}

void DrawColumnField(TextView* v) {
  int32_t column = CaretColumnFromLineStart(v);
  if (column == v->nShownCol) return;
  PosText text;
  if (FormatColumnField(v, column, &text) < 0) {
    RelayoutCaretAfterResize(v);
    return;
  }
  DrawTexts(v, &text, 1);
  v->nShownCol = column;
}

void DrawSeparators(TextView* v) {
  PosText texts[2];
  DrawTexts(v, texts, FormatSeparators(v, texts));
}

void DrawCapsField(TextView* v) {
  if (!DisplayOn(v) || !CapsShown(v)) return;
  // Recorded before the DC test, so that while the display cannot be drawn PollCapsLock does not
  // try again on every poll.
  g_nCapsDrawn = CapsState();
  if (!v->hdcFrame) return;
  // With Caps Lock off the word stays, in the shadow colour. The old colour is put back because
  // the fields drawn next use the same DC.
  COLORREF old = SetTextColor(v->hdcFrame, GetSysColor(g_nCapsDrawn ? COLOR_MENUTEXT : COLOR_BTNSHADOW));
  DrawPosText(v, v->xPosDisplay, v->yPosDisplay, 0, nullptr, "Caps", 4, 0);
  SetTextColor(v->hdcFrame, old);
}

void RedrawPosDisplay(TextView* v) {
  if (v->hdcFrame) {
    RECT r = {v->xPosDisplay, v->yPosDisplay, v->xPosDisplay + v->cxPosDisplay, v->yPosDisplay + MetricsOf(v).mh};
    ExtTextOutA(v->hdcFrame, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  }
  // Neither value can equal a real position, so both fields are drawn whatever was shown before.
  v->nShownCol = -1;
  v->nShownLine = 0xFFFFFFFF;
  DrawCapsField(v);
  DrawLineField(v);
  DrawColumnField(v);
  DrawSeparators(v);
}

void LayoutPosDisplay(TextView* v) {
  HWND frame = v->host->frameWindow;
  if (!frame || !IsWindowVisible(frame)) return;
  const PosMetrics m = MetricsOf(v);
  int32_t column = CaretColumnFromLineStart(v);
  // Settled before the width is computed from it. Once above 0 it does not return to 0 here:
  // column 12 after 12345 leaves 1.
  if (v->nColDigitsExtra || column >= 1000) v->nColDigitsExtra = ColumnExtraFor(column);
  v->cxPosDisplay = PosDisplayWidth(v);
  RECT window, client;
  GetWindowRect(frame, &window);
  GetClientRect(frame, &client);
  POINT origin = {0, 0};
  ClientToScreen(frame, &origin);
  int clientTop = origin.y - window.top;
  const int menu = GetSystemMetrics(SM_CYMENU);
  v->xPosDisplay = (window.right - window.left) - v->cxPosDisplay - GetSystemMetrics(SM_CXFRAME) - 2;
  // Centres the text in the menu row above the client area. With clientTop 51, a menu height of 20
  // and a text height of 16 it is 51 - 20 - 1 + 2 = 32.
  v->yPosDisplay = clientTop - menu - 1 + (menu - m.mh) / 2;
  BeginPosDisplay(v, 0);
  RedrawPosDisplay(v);
  EndPosDisplay(v);
}

void InvalidatePosDisplay(TextView* v) {
  HWND frame = v->host->frameWindow;
  if (!frame || v->cxPosDisplay <= 0) return;
  RECT window;
  GetWindowRect(frame, &window);
  // The region is in screen coordinates, while the display's place is relative to the frame.
  int x = window.left + v->xPosDisplay, y = window.top + v->yPosDisplay;
  HRGN region = CreateRectRgn(x, y, x + v->cxPosDisplay, y + MetricsOf(v).mh);
  if (!region) return;
  DWORD_PTR answer;
  SendMessageTimeoutW(frame, WMX_NCPAINT_GUARDED, (WPARAM)region, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 300, &answer);
  DeleteObject(region);
}

void RedrawPosDisplayAfterMove(TextView* v) {
  BeginPosDisplay(v, 0);
  // Without a DC the fields are skipped, so the shown values do not change for something that was
  // not painted.
  if (v->hdcFrame) {
    if (PageLines(v)) {
      v->nShownCol = -1;
      v->nShownLine = 0xFFFFFFFF;
      DrawLineField(v);
      DrawColumnField(v);
      DrawSeparators(v);
    } else {
      DrawColumnField(v);
      DrawLineField(v);
    }
  }
  EndPosDisplay(v);
  RedrawRulerMark(v, 1);
}

void PollCapsLock(TextView* v) {
  if (!DisplayOn(v) || !CapsShown(v) || CapsState() == g_nCapsDrawn) return;
  BeginPosDisplay(v, 0);
  DrawCapsField(v);
  EndPosDisplay(v);
}

// --- the ruler mark ------------------------------------------------------------------------------

namespace {

int RulerHeight(const TextView* v) { return Config(v).more.Ruler ? v->host->textAreaTop : 0; }

// Both results are relative to the left margin, which DrawRulerMark adds back. By columns, width 8
// and screen column 10 give 81.
int RulerMarkX(TextView* v) {
  if (Config(v).TabMode & 0x0F) return v->xCaretPx - v->view->leftMargin;
  return CharWidth(v) * v->nScreenCol + 1;
}

}  // namespace

void DrawRulerMark(TextView* v, int x, int screenRow, int draw) {
  (void)draw;   // erasing and drawing are the same inversion
  const int height = RulerHeight(v);
  if (Browse(v) != CARET_BROWSE_OFF || height < 10 || !v->view->textWindow || x < 0) return;
  const ViewGeometry& g = v->view->geometry;
  int columnX = 0;
  if (g.textColumns > 1 && g.textColumnHeight > 0) {
    int P = RowsPerColumn(v);
    // Finds the text column holding the row: with P = 40, row 95 is in column 2, and the mark
    // shifts by two column widths and margins. Row -1 counts as column 0.
    int index = P > 0 && screenRow > 0 ? screenRow / P : 0;
    columnX = index * (g.textColumnWidth + v->view->leftMargin);
  }
  ViewDrawScope session(v->view);
  HDC dc = session.dc();
  if (!dc) return;
  // The ruler is drawn in the window's own px: the view's origin (which starts below the
  // ruler) does not apply to its mark.
  POINT old;
  SetWindowOrgEx(dc, 0, 0, &old);
  // A ruler 24 px high gets the block on rows 14 to 22, with one row free below. That is why
  // heights under 10 are refused above.
  int32_t px = v->view->leftMargin + columnX + x, py = height - 10;
  RECT block = {px, py, px + CharWidth(v) - 1, py + 9};
  if (ViewIsVertical(v->view)) TateToDeviceRect(v->view, &block);
  PatBlt(dc, block.left, block.top, block.right - block.left, block.bottom - block.top, DSTINVERT);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

void RedrawRulerMark(TextView* v, int draw) {
  if (!RulerHeight(v)) return;
  // A mark stands (xRulerMark >= 0) only while the window has the focus: a place recorded
  // without its inversion would have the next move invert a clean strip.
  const bool shown = draw && v->fFocus;
  int x = RulerMarkX(v);
  int P = RowsPerColumn(v);
  // The same x in another text column is another place: with P = 40, going from row 39 to row 40
  // moves the mark.
  int column = TextColumns(v) > 1 && P > 0 ? v->nScreenRow / P : 0;
  int oldColumn = TextColumns(v) > 1 && P > 0 && v->nRulerMarkRow >= 0 ? v->nRulerMarkRow / P : 0;
  // Inverting the same place twice would restore the strip, so an unchanged mark is left alone.
  if (shown && x == v->xRulerMark && column == oldColumn) return;
  // Frozen, the window is painted anew afterwards and the ruler's repaint draws the mark
  // at its recorded place.
  if (!v->view->noDraw) {
    // The old mark's erasing and the new one's drawing share one drawing session: each
    // session of its own takes a DC and hides and shows the caret, which under the
    // system's caret costs more than the inversions themselves on every keystroke.
    ViewDrawScope session(v->view);
    // The old mark is inverted with its own recorded row, since that row decides which text column
    // it stands over.
    if (v->xRulerMark >= 0 && v->xRulerMark < v->view->clientWidth) DrawRulerMark(v, v->xRulerMark, v->nRulerMarkRow, 0);
    if (shown) DrawRulerMark(v, x, v->nScreenRow, 1);
  }
  // -1 records that no mark stands, so the next call draws without erasing first.
  v->xRulerMark = shown ? x : -1;
  v->nRulerMarkRow = shown ? v->nScreenRow : -1;
}

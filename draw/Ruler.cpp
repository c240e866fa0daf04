#include "draw/Ruler.h"

#include <stdio.h>

#include "draw/DrawSession.h"
#include "draw/GeometryFigures.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/PaintRows.h"
#include "draw/Tateconv.h"
#include "platform/WindowUtil.h"

using namespace painter;

namespace {

constexpr int kRulerFontHeight = 11;
constexpr int kLabelTick = 9;
constexpr int kTabCellMode = 1;

COLORREF RulerText(const ViewDrawState* v) {
  return v->rulerTextColor != 0xFFFFFFFFu && v->rulerTextBrush ? v->rulerTextColor : Slot(v, SLOT_NORMAL).text;
}

COLORREF RulerBack(const ViewDrawState* v) {
  return v->rulerBackColor != 0xFFFFFFFFu && v->rulerBackBrush ? v->rulerBackColor : GetSysColor(COLOR_BTNFACE);
}

// The ruler is laid out as in horizontal writing, in client px with the scale along the
// top; written downwards every rectangle and point is turned onto the window, so the
// strip stands along the right edge of the text and its labels read downwards.
RECT Turned(const ViewDrawState* v, RECT r) {
  if (Vertical(v)) TateToDeviceRect(v, &r);
  return r;
}

void Fill(const ViewDrawState* v, HDC dc, const RECT& r, COLORREF color) {
  const RECT d = Turned(v, r);
  COLORREF old = SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &d, "", 0, nullptr);
  SetBkColor(dc, old);
}

void Label(const ViewDrawState* v, HDC dc, int x, int y, const char* text) {
  int32_t px = x, py = y;
  if (Vertical(v)) TateToDevicePoint(v, &px, &py);
  TabbedTextOutA(dc, px, py, text, lstrlenA(text), 0, nullptr, 0);
}

// The client's extent along the lines.
int LineExtent(const ViewDrawState* v) { return Vertical(v) ? v->clientHeight : v->clientWidth; }

HFONT RulerFont(ViewDrawState* v) {
  const bool vertical = Vertical(v);
  if (v->rulerFont && (v->rulerFontVertical != 0) == vertical) return v->rulerFont;
  ReleaseRulerFont(v);
  LOGFONTA lf = {};
  lf.lfHeight = kRulerFontHeight;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  lf.lfEscapement = lf.lfOrientation = vertical ? 2700 : 0;
  lstrcpyA(lf.lfFaceName, "Small Fonts");
  v->rulerFont = CreateFontIndirectA(&lf);
  v->rulerFontVertical = vertical ? 1 : 0;
  return v->rulerFont;
}

// The box in the margin's corner of the ruler: as wide as the margin allows (none in a
// margin under 4 px); over the folding strip that strip's colours stand behind it.
void DrawRulerCorner(ViewDrawState* v, HDC dc, int scaleBottom) {
  const int margin = v->leftMargin;
  if (margin < 4) return;
  const int width = margin > 9 ? 12 : margin >= 8 ? 8 : 4;
  const int height = scaleBottom < 10 ? scaleBottom : 10;
  if (v->foldBarShown) {
    RECT strip = {v->foldBarX, 0, v->foldBarRight, scaleBottom - 1};
    Fill(v, dc, strip, Slot(v, SLOT_FOLD_MARGIN).back);
  }
  HBRUSH brush = CreateSolidBrush(v->foldBarShown ? Slot(v, SLOT_FOLD_MARGIN).text : RulerText(v));
  if (!brush) return;
  const int left = v->foldBarShown ? v->foldBarX : 0;
  RECT box = {left, (scaleBottom - height) / 2, left + (width < margin ? width : margin), (scaleBottom - height) / 2 + height};
  const RECT frame = Turned(v, box);
  FrameRect(dc, &frame, brush);
  if (box.right - box.left > 4) {
    // The inner mark: a short bar along the box's bottom, as the scale's base line runs.
    const RECT inner = Turned(v, RECT{box.left + 2, box.bottom - 3, box.right - 2, box.bottom - 2});
    FillRect(dc, &inner, brush);
  }
  DeleteObject(brush);
}

// The marker over a column on the scale: a 7 x 5 box, outlined, lit at its top, with the
// mark colour down its middle.
void DrawColumnMarker(const ViewDrawState* v, HDC dc, int x, int top, COLORREF outline, COLORREF fill, COLORREF light,
                      COLORREF mark) {
  Fill(v, dc, RECT{x - 3, top, x + 4, top + 5}, outline);
  Fill(v, dc, RECT{x - 2, top + 1, x + 3, top + 4}, fill);
  Fill(v, dc, RECT{x - 2, top + 1, x + 3, top + 2}, light);
  Fill(v, dc, RECT{x, top + 1, x + 1, top + 4}, mark);
}

// The ruler over one text column, in client px of the window (the ruler does not move
// with the text area's origin).
void DrawRulerColumn(ViewDrawState* v, HDC dc, int column) {
  const int cw = CharWidth(v);
  const int baseline = v->rulerBaseline > 0 ? v->rulerBaseline : 10;
  const int scaleBottom = baseline < v->rulerHeight ? baseline : v->rulerHeight;
  const int textLeft = v->leftMargin + column * (v->leftMargin + v->geometry.textColumnWidth);
  const int width = v->geometry.textColumns > 1 ? v->geometry.textColumnWidth
                                                 : (v->rightLimit > 0 ? v->rightLimit : v->geometry.textAreaWidth);
  int right = textLeft + width;
  const int wrap = Config(v).EffectiveWrapColumn > 0 ? Config(v).EffectiveWrapColumn : 4000;
  const int wrapX = textLeft + cw * (wrap - v->leftColumn);
  v->rulerLeftColumn = v->leftColumn;
  if (right >= wrapX) {
    RECT beyond = {wrapX, 0, right, v->rulerHeight};
    Fill(v, dc, beyond, Slot(v, SLOT_NORMAL).back);
    right = wrapX;
  }
  // Background of the scale and of the margin part, the base line under both.
  RECT scale = {column == 0 ? 0 : textLeft - v->leftMargin, 0, right, scaleBottom};
  Fill(v, dc, scale, RulerBack(v));
  RECT base = {scale.left, scaleBottom - 1, right, scaleBottom};
  Fill(v, dc, base, RulerText(v));
  if (column == 0) DrawRulerCorner(v, dc, scaleBottom);

  HGDIOBJ oldFont = SelectObject(dc, RulerFont(v));
  COLORREF oldText = SetTextColor(dc, RulerText(v));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  const int n = (right - textLeft - 1) / cw;
  const bool cells = (Config(v).TabMode & 0x0F) == kTabCellMode && v->fontSet;
  const int interval = More(v).TabRuler ? 8 : 10;
  int labelEnd = -1;
  // Cell k starts at column 0 (k = 0) or at the right edge of cell k - 1.
  auto cellStart = [&](int k) { return k == 0 ? 0 : v->fontSet->columnX[k - 1] / cw; };
  int cell = 0;
  // The form line's column carries a marker that a drag takes hold of; in cell mode, with
  // the column marks on, every cell boundary carries one.
  const int formColumn = v->formLineShown && Config(v).FormLine > 0 ? Config(v).FormLine : -1;
  const int markerTop = baseline < 18 ? 0 : baseline - 17;
  const COLORREF formColor = Slot(v, SLOT_FORM_LINE).text != NO_COLOR ? Slot(v, SLOT_FORM_LINE).text : RulerText(v);
  for (int c = 0; c <= n; ++c) {
    const int col = c + v->leftColumn;
    const int x = textLeft + c * cw;
    bool label = false;
    char text[16] = "";
    if (cells) {
      while (cell < FONT_COLUMN_STOPS && cellStart(cell) < col) ++cell;
      if (cell < FONT_COLUMN_STOPS && cellStart(cell) == col) {
        label = true;
        RulerCellLabel(text, cell, col, v->rulerLabelStyle, v->binaryDocument);
      }
    } else if (col % interval == 0) {
      label = true;
      snprintf(text, sizeof text, "%d", col);
    }
    if (label) {
      RECT tick = {x, scaleBottom - kLabelTick - 1, x + 1, scaleBottom - 1};
      Fill(v, dc, tick, RulerText(v));
      Label(v, dc, x + 1, scaleBottom - kRulerFontHeight - 1, text);
      SIZE size = {};
      GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
      labelEnd = x + 1 + size.cx;
    } else if (x > labelEnd) {
      const bool half = col % interval == interval / 2;
      RECT tick = {x, scaleBottom - (half ? 7 : 4), x + 1, scaleBottom - 1};
      Fill(v, dc, tick, RulerText(v));
    }
    if (col == formColumn)
      DrawColumnMarker(v, dc, x, markerTop, GetSysColor(COLOR_BTNTEXT), BlendColorHalf(RGB(255, 255, 255), formColor),
                       RGB(255, 255, 255), formColor);
    else if (cells && label && col > 0 && v->columnMarks)
      DrawColumnMarker(v, dc, x, markerTop, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE),
                       GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldFont);
}

}  // namespace

void ReleaseRulerFont(ViewDrawState* view) {
  if (view->rulerFont) DeleteObject(view->rulerFont);
  view->rulerFont = nullptr;
}

void DrawRuler(ViewDrawState* view, int force, HDC dc) {
  if (view->rulerHeight <= 0) return;
  if (!force && view->rulerLeftColumn == view->leftColumn) return;
  HDC target = dc;
  HDC owned = nullptr;
  if (!target) {
    if (!view->textWindow || view->noDraw) return;
    target = owned = GetDC(view->textWindow);
    if (!owned) return;
  }
  // The ruler is drawn in client px whatever origin a session set.
  POINT oldOrigin;
  SetWindowOrgEx(target, 0, 0, &oldOrigin);
  const int columns = view->geometry.textColumns > 1 ? view->geometry.textColumns : 1;
  for (int k = 0; k < columns; ++k) DrawRulerColumn(view, target, k);
  const int baseline = view->rulerBaseline > 0 ? view->rulerBaseline : 10;
  if (baseline < view->rulerHeight) {
    RECT below = {0, baseline, LineExtent(view), view->rulerHeight};
    Fill(view, target, below, Slot(view, SLOT_NORMAL).back);
  }
  SetWindowOrgEx(target, oldOrigin.x, oldOrigin.y, nullptr);
  if (owned) ReleaseDC(view->textWindow, owned);
  // The strip painted over the caret's mark on the scale: it is drawn again.
  if (view->host->rulerRedrawn) view->host->rulerRedrawn(view->host);
}

void PaintTextArea(ViewDrawState* view, HDC dc, const RECT* rect) {
  // Written downwards the rectangle is taken in the turned frame first: the ruler is then
  // the strip above the rows there too.
  RECT logical = *rect;
  if (Vertical(view)) TateFromDeviceRect(view, &logical);
  if (logical.top < view->rulerHeight && view->rulerHeight > 0) {
    if (view->colors.current) {
      DrawRuler(view, 1, dc);
    } else {
      RECT strip = {logical.left, logical.top, logical.right, view->rulerHeight};
      Fill(view, dc, strip, GetSysColor(COLOR_BTNFACE));
    }
  }
  const ViewGeometry& g = view->geometry;
  const int n = More(view).Dangumi;
  if (n < 2 || g.textColumns < 2 || Vertical(view)) {
    RECT r = logical;
    if (r.top < g.textAreaTop) r.top = g.textAreaTop;
    if (r.bottom <= r.top) return;
    // The row painter takes the window's rectangle.
    if (Vertical(view)) TateToDeviceRect(view, &r);
    PaintTextRows(view, dc, &r);
    return;
  }
  // Several text columns side by side: each gets its part of the rectangle, taken to
  // where the column would stand below the one before it.
  const int ruler = g.textAreaTop, cw = g.textColumnWidth, ch = g.textColumnHeight, m = view->leftMargin;
  if (ruler + ch < rect->bottom) {
    RECT below = {rect->left, ruler + ch > rect->top ? ruler + ch : rect->top, rect->right, rect->bottom};
    Fill(view, dc, below, Slot(view, SLOT_NORMAL).back);
  }
  if ((cw + m) * n < rect->right) {
    RECT right = {(cw + m) * n > rect->left ? (cw + m) * n : rect->left, rect->top, rect->right, rect->bottom};
    Fill(view, dc, right, Slot(view, SLOT_NORMAL).back);
  }
  for (int i = 0; i < n && i * (cw + m) < rect->right; ++i) {
    RECT r = *rect;
    OffsetRect(&r, -i * (cw + m), i * ch);
    if (r.left < 0) r.left = 0;
    if (r.right > cw + m) r.right = cw + m;
    if (r.top < i * ch + ruler) r.top = i * ch + ruler;
    if (r.bottom > i * ch + ch + ruler) r.bottom = i * ch + ch + ruler;
    if (r.right > r.left && r.bottom > r.top) PaintTextColumnRows(view, dc, &r, i);
  }
}

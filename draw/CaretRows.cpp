#include "draw/CaretRows.h"

#include <string.h>

#include "draw/CaretRowRuns.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/Margin.h"
#include "draw/PaintRows.h"
#include "draw/PainterHelpers.h"
#include "draw/RowEnd.h"
#include "draw/PainterInternal.h"
#include "draw/ViewScroll.h"
#include "text/Folds.h"
#include "text/TextStore.h"

namespace {

int Pitch(const ViewDrawState* view) {
  return view->fontSet && view->fontSet->rowPitch > 0 ? view->fontSet->rowPitch : 16;
}

bool Paints(const ViewDrawState* view) { return view->textWindow && !view->noDraw; }

// Screen row of a row from the top row, fold-aware; may lie outside the window.
int ScreenRowOf(const ViewDrawState* view, uint32_t row) {
  const CText* t = view->text;
  if (t && t->foldActive && t->folds) return VisibleRowDistance(t->folds, view->topRow, row);
  return (int)((int64_t)row - (int64_t)view->topRow);
}

bool HasRows(const ViewDrawState* view) { return view->text && view->text->store; }

uint32_t RowOfScreen(const ViewDrawState* view, int screenRow) { return painter::RowOfScreenRow(view, screenRow); }

}  // namespace

void InvalidateScreenRows(ViewDrawState* view, int first, int end) {
  if (!Paints(view)) return;
  int rows = view->geometry.visibleRows;
  if (first < 0) first = 0;
  if (end > rows) end = rows;
  if (first >= end) return;
  RECT area;
  ViewTextAreaRect(view, &area);
  if (view->geometry.textColumns > 1) {
    // The rows run through several text columns: the columns are painted again whole.
    InvalidateViewRect(view, &area);
    return;
  }
  RECT r = {area.left, area.top + first * Pitch(view), area.right, area.top + end * Pitch(view)};
  if (r.bottom > area.bottom) r.bottom = area.bottom;
  InvalidateViewRect(view, &r);
}

namespace {

// With an underline decoration and nothing else on the row to follow, only the underline
// pixel row is painted again.
bool UnderlineOnlyRepaint(const ViewDrawState* view) {
  const FileTypeFields& m = view->settings->fields.config.more;
  return m.UnderLine == 1 && !m.LastColor && !m.GuideLine && !m.OrikaeshiLine && !view->columnMarks &&
         !m.FoldingTwigBar;
}

void PaintCaretRow(ViewDrawState* view, int screenRow) {
  const uint8_t underline = UnderlineOnlyRepaint(view) ? 1 : 0;
  view->underlineOnly = underline;
  PaintRows(view, screenRow, screenRow + 1, 0, 1);
  view->underlineOnly = 0;
}

// The rows the caret line leaves and enters are painted again whole, by the row painter
// through its back buffer, rather than recoloured where they stand on the window: that
// recolouring reads the window's pixels back to find the decoration's, and a window DC
// does not always give back what was drawn on it last (under Wine 10 the read showed the
// rows as they stood before, so the decoration stayed on the row the caret left and never
// reached the row it entered, with nothing left to paint that would mend it). What else a
// row shows that moves with the caret (guides, the last-edit mark, the column marks, the
// folding bar) comes along the same way.
//
// The decoration taken off the row that carries it; no row carries it afterwards.
void TakeOffDecoration(ViewDrawState* view) {
  const int old = view->caretScreenRow;
  if (old < 0) return;
  view->caretScreenRow = -1;
  if (old < view->geometry.visibleRows) PaintCaretRow(view, old);
}

constexpr uint32_t kOnlyWhileFocused = 1;   // "CurLineEx": the caret line and guide only in the focused window

bool SelectionShown(const ViewDrawState* view) {
  return view->host && view->host->selectionActive && view->host->selectionActive(view->host);
}

bool Focused(const ViewDrawState* view) {
  return !view->host || !view->host->hasFocus || view->host->hasFocus(view->host);
}

bool HiddenWithoutFocus(const ViewDrawState* view) {
  return view->settings && (view->settings->fields.config.more.CurLineEx & kOnlyWhileFocused) && !Focused(view);
}

bool DecorationWanted(const ViewDrawState* view, int screenRow) {
  if (screenRow < 0 || screenRow >= view->geometry.visibleRows) return false;
  // A selection shows its own colours; the caret line does not run through it.
  if (SelectionShown(view)) return false;
  return !HiddenWithoutFocus(view);
}

// The configured shift of the caret-column guide from the caret, in px.
int32_t GuideOffset(const ViewDrawState* view) {
  int32_t offset = 0;
  memcpy(&offset, view->settings->fields.config.more.ExConfig2 + 15, sizeof offset);
  return offset;
}

// Rows [first, end) painted again in one or two vertical strips (x < 0: no strip).
void RepaintColumnStrips(ViewDrawState* view, int first, int end, int x1, int width1, int x2, int width2) {
  if (!Paints(view) || view->scrollPaintOff) return;
  const int area = view->geometry.textAreaWidth;
  ViewDrawScope session(view);
  for (int s = first; s < end; ++s) {
    const int xs[2] = {x1, x2}, ws[2] = {width1, width2};
    for (int i = 0; i < 2; ++i) {
      if (xs[i] < 0 || ws[i] <= 0) continue;
      view->textLeft = xs[i];
      view->textRight = xs[i] + ws[i] < area ? xs[i] + ws[i] : area;
      if (view->textLeft < view->textRight) PaintRows(view, s, s + 1, 0, 0);
    }
  }
  view->textLeft = 0;
  view->textRight = area;
}

}  // namespace

void RepaintCaretRows(ViewDrawState* view, int screenRow, int repaint) {
  if (!view->settings || !HasRows(view)) {
    view->caretScreenRow = DecorationWanted(view, screenRow) ? screenRow : -1;
    return;
  }
  const FileTypeFields& m = view->settings->fields.config.more;
  const bool onScreen = screenRow >= 0 && screenRow < view->geometry.visibleRows;
  // The bar along the foldable range follows the caret's line.
  if (m.FoldingTwigBar && onScreen) UpdateFoldRangeMark(view, RowOfScreen(view, screenRow));
  if (screenRow == view->caretScreenRow && !IsCaretLineDecorated(view) && !m.VertLine) repaint = 0;
  const bool paints = repaint && Paints(view) && !view->scrollPaintOff;
  if (!DecorationWanted(view, screenRow)) {
    if (paints && view->caretScreenRow >= 0) {
      ViewDrawScope session(view);
      TakeOffDecoration(view);
    }
    view->caretScreenRow = -1;
    if (onScreen) CacheCaretRowColors(view, RowOfScreen(view, screenRow));
    UpdateCaretColumnGuide(view, 0, repaint, 0);
    return;
  }
  if (screenRow != view->caretScreenRow) {
    if (!paints) {
      view->caretScreenRow = screenRow;
      CacheCaretRowColors(view, RowOfScreen(view, screenRow));
    } else {
      ViewDrawScope session(view);
      TakeOffDecoration(view);
      view->caretScreenRow = screenRow;
      CacheCaretRowColors(view, RowOfScreen(view, screenRow));
      PaintCaretRow(view, screenRow);
    }
  }
  UpdateCaretColumnGuide(view, 1, repaint, 0);
}

void UpdateCaretColumnGuide(ViewDrawState* view, int show, int repaint, int force) {
  if (!view->settings || !HasRows(view)) return;
  const FileTypeFields& m = view->settings->fields.config.more;
  const bool on = m.VertLine && !SelectionShown(view) && !HiddenWithoutFocus(view) && (!force || show);
  int x = -1;
  if (on) {
    int caretX = 0;
    if (view->host && view->host->caretClientX && view->host->caretClientX(view->host, &caretX)) {
      x = caretX - view->leftMargin + GuideOffset(view);
      if (x < 0) x = -1;
    }
  } else if (view->caretGuideX < 0) {
    return;
  }
  const bool paints = repaint && Paints(view) && !view->scrollPaintOff;
  const int rows = view->geometry.visibleRows;
  const int old = view->caretGuideX;
  const int oldRow = view->guideRow;
  view->guideRow = view->caretScreenRow;
  if (x != old || view->geometry.textColumns > 1) {
    view->caretGuideX = x;
    if (!paints) return;
    const int closeBy = 2 * (view->fontSet && view->fontSet->charWidth > 0 ? view->fontSet->charWidth : 8);
    if (old >= 0 && x >= 0 && (x > old ? x - old : old - x) <= closeBy) {
      const int left = x < old ? x : old, right = x < old ? old : x;
      RepaintColumnStrips(view, 0, rows, left, right - left + 1, -1, 0);
    } else {
      RepaintColumnStrips(view, 0, rows, old, 1, x, 1);
    }
    return;
  }
  // The same column: only where the caret row crossed the guide is there anything to redo.
  if (paints && x >= 0 && oldRow != view->caretScreenRow) {
    if (oldRow >= 0 && oldRow < rows) RepaintColumnStrips(view, oldRow, oldRow + 1, x, 1, -1, 0);
    if (view->caretScreenRow >= 0) RepaintColumnStrips(view, view->caretScreenRow, view->caretScreenRow + 1, x, 1, -1, 0);
  }
}

void RedrawAllRows(ViewDrawState* view) {
  if (view->host && view->host->redrawAllRows) {
    view->host->redrawAllRows(view->host);
    return;
  }
  if (Paints(view)) InvalidateRect(view->textWindow, nullptr, FALSE);
}

void ClearPairHighlight(ViewDrawState* view) {
  for (ViewPairHighlight& p : view->pairs) {
    if (p.row < 0) continue;
    int s = ScreenRowOf(view, (uint32_t)p.row);
    InvalidateScreenRows(view, s, s + 1);
    p.row = -1;
  }
}

void SetPairHighlight(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2) {
  ClearPairHighlight(view);
  view->pairs[0] = {(int32_t)row1, column1, 0, 0};
  view->pairs[1] = {(int32_t)row2, column2, 0, 0};
  for (const ViewPairHighlight& p : view->pairs) {
    int s = ScreenRowOf(view, (uint32_t)p.row);
    InvalidateScreenRows(view, s, s + 1);
  }
}

int HasPairHighlight(const ViewDrawState* view) { return view->pairs[0].row >= 0 && view->pairs[1].row >= 0; }

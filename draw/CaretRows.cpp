#include "draw/CaretRows.h"

#include "draw/FontSet.h"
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

}  // namespace

void InvalidateScreenRows(ViewDrawState* view, int first, int end) {
  if (!Paints(view)) return;
  int rows = view->geometry.visibleRows;
  if (first < 0) first = 0;
  if (end > rows) end = rows;
  if (first >= end) return;
  RECT area;
  ViewTextAreaRect(view, &area);
  RECT r = {area.left, area.top + first * Pitch(view), area.right, area.top + end * Pitch(view)};
  if (r.bottom > area.bottom) r.bottom = area.bottom;
  InvalidateRect(view->textWindow, &r, FALSE);
}

void RepaintCaretRows(ViewDrawState* view, int screenRow, int repaint) {
  if (screenRow >= view->geometry.visibleRows) screenRow = -1;
  if (screenRow < 0) screenRow = -1;
  int old = view->caretScreenRow;
  view->caretScreenRow = screenRow;
  if (!repaint || old == screenRow) return;
  if (old >= 0) InvalidateScreenRows(view, old, old + 1);
  if (screenRow >= 0) InvalidateScreenRows(view, screenRow, screenRow + 1);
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

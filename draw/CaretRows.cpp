#include "draw/CaretRows.h"

#include "draw/CaretRowRuns.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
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
  RECT r = {area.left, area.top + first * Pitch(view), area.right, area.top + end * Pitch(view)};
  if (r.bottom > area.bottom) r.bottom = area.bottom;
  InvalidateRect(view->textWindow, &r, FALSE);
}

namespace {

// Painting the caret row whole instead of recolouring it: what else the row shows moves
// with the caret (guides, the last-edit mark, the column marks, the folding bar), or the
// system's text output cannot be recoloured reliably.
bool CaretRowNeedsWholePaint(const ViewDrawState* view) {
  const FileTypeFields& m = view->settings->fields.config.more;
  return view->settings->fields.env.BuggyTextOut || view->wholeRowRepaintLevel || m.LastColor || m.GuideLine ||
         m.OrikaeshiLine || view->columnMarks || m.FoldingTwigBar;
}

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

// The decoration taken off the row that carries it (recoloured, or the row painted again
// when that cannot be done); no row carries it afterwards.
void TakeOffDecoration(ViewDrawState* view) {
  const int old = view->caretScreenRow;
  if (old < 0) return;
  if (CaretRowNeedsWholePaint(view) || !RemoveCaretLineDecoration(view)) {
    view->caretScreenRow = -1;
    if (old < view->geometry.visibleRows) PaintCaretRow(view, old);
  }
  view->caretScreenRow = -1;
}

bool DecorationWanted(const ViewDrawState* view, int screenRow) {
  if (screenRow < 0 || screenRow >= view->geometry.visibleRows) return false;
  // A selection shows its own colours; the caret line does not run through it.
  if (view->host && view->host->selectionActive && view->host->selectionActive(view->host)) return false;
  return true;
}

}  // namespace

void RepaintCaretRows(ViewDrawState* view, int screenRow, int repaint) {
  if (!view->settings || !HasRows(view)) {
    view->caretScreenRow = DecorationWanted(view, screenRow) ? screenRow : -1;
    return;
  }
  if (screenRow == view->caretScreenRow && !IsCaretLineDecorated(view) && !view->settings->fields.config.more.VertLine)
    repaint = 0;
  const bool paints = repaint && Paints(view) && !view->scrollPaintOff;
  if (!DecorationWanted(view, screenRow)) {
    if (paints && view->caretScreenRow >= 0) {
      ViewDrawScope session(view);
      TakeOffDecoration(view);
    }
    view->caretScreenRow = -1;
    if (screenRow >= 0 && screenRow < view->geometry.visibleRows) CacheCaretRowColors(view, RowOfScreen(view, screenRow));
    return;
  }
  if (screenRow == view->caretScreenRow) return;
  if (!paints) {
    view->caretScreenRow = screenRow;
    CacheCaretRowColors(view, RowOfScreen(view, screenRow));
    return;
  }
  ViewDrawScope session(view);
  TakeOffDecoration(view);
  view->caretScreenRow = screenRow;
  CacheCaretRowColors(view, RowOfScreen(view, screenRow));
  if (CaretRowNeedsWholePaint(view) || !ApplyCaretLineDecoration(view)) PaintCaretRow(view, screenRow);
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

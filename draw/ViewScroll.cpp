#include "draw/ViewScroll.h"

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/CaretRows.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "text/Folds.h"
#include "text/TextStore.h"

namespace {

FoldList* ActiveFolds(const ViewDrawState* view) {
  const CText* t = view->text;
  return (t && t->foldActive && t->folds) ? t->folds : nullptr;
}

int Pitch(const ViewDrawState* view) {
  return view->fontSet && view->fontSet->rowPitch > 0 ? view->fontSet->rowPitch : 16;
}

int CellWidth(const ViewDrawState* view) {
  if (view->fontSet && view->fontSet->charWidth > 0) return view->fontSet->charWidth;
  return view->text && view->text->layout.cellWidth > 0 ? view->text->layout.cellWidth : 8;
}

bool TwigBar(const ViewDrawState* view) { return view->settings && view->settings->fields.config.more.FoldingTwigBar; }

// The screen moves too, not only the positions.
bool ScreenFollows(const ViewDrawState* view) { return view->textWindow && !view->scrollPaintOff && !view->noDraw; }

// The fold marks drawn per screen row move with the rows (n > 0: rows moved up).
void ShiftFoldMarks(ViewDrawState* view, int n) {
  if (!TwigBar(view)) return;
  int rows = view->geometry.visibleRows;
  int m = n < 0 ? -n : n;
  if (m >= VIEW_FOLD_CACHE_ROWS || m >= rows || rows > VIEW_FOLD_CACHE_ROWS) {
    view->foldMarkCacheValid = 0;
    return;
  }
  uint8_t* c = view->foldMarkCache;
  if (n > 0) {
    memmove(c, c + m, (size_t)(rows - m));
    memset(c + rows - m, 0, (size_t)m);
  } else {
    memmove(c + m, c, (size_t)(rows - m));
    memset(c, 0, (size_t)m);
  }
}

void ScrollScreenRows(ViewDrawState* view, int n) {
  if (!ScreenFollows(view)) return;
  int rows = view->geometry.visibleRows;
  int m = n < 0 ? -n : n;
  RECT area;
  ViewTextAreaRect(view, &area);
  if (m >= rows) {
    InvalidateRect(view->textWindow, &area, FALSE);
    return;
  }
  ScrollWindowEx(view->textWindow, 0, -n * Pitch(view), &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void ScrollScreenColumns(ViewDrawState* view, int columns) {
  if (!ScreenFollows(view)) return;
  RECT area;
  ViewTextAreaRect(view, &area);
  area.left = view->leftMargin;
  ScrollWindowEx(view->textWindow, -columns * CellWidth(view), 0, &area, &area, nullptr, nullptr,
                 SW_INVALIDATE | SW_ERASE);
}

void SetLeftColumn(ViewDrawState* view, int column) {
  view->leftColumn = column < 0 ? 0 : column;
  view->scrollPixels = view->leftColumn * CellWidth(view);
  view->horizontalBarPending = 1;
}

int WrapColumns(const ViewDrawState* view) {
  int w = view->text ? view->text->layout.wrapColumn : 0;
  return w > 0 ? w : 4000;
}

}  // namespace

void ViewTextAreaRect(const ViewDrawState* view, RECT* out) {
  int height = view->geometry.textAreaHeight;
  int top = (height > 0 && height <= view->clientHeight) ? view->clientHeight - height : 0;
  out->left = 0;
  out->top = top;
  out->right = view->clientWidth;
  out->bottom = top + (height > 0 ? height : view->clientHeight);
}

void MoveTopRowDown(ViewDrawState* view, int n) {
  if (n <= 0 || !view->text) return;
  AdvanceTopLineNumber(view, n);
  const TextPageStore* s = view->text->store;
  FoldList* folds = ActiveFolds(view);
  uint64_t top = folds ? VisibleRowForward(folds, view->topRow, n) : (uint64_t)view->topRow + (uint64_t)n;
  if (top > (uint64_t)s->rowCount) top = (uint64_t)s->rowCount;
  view->topRow = (uint32_t)top;
  if (view->caretScreenRow >= 0) {
    view->caretScreenRow -= n;
    if (view->caretScreenRow < 0) view->caretScreenRow = -1;
  }
}

void MoveTopRowUp(ViewDrawState* view, int n) {
  if (n <= 0 || !view->text) return;
  RetreatTopLineNumber(view, n);
  FoldList* folds = ActiveFolds(view);
  int64_t top = folds ? (int64_t)FoldRowsBackward(folds, view->topRow, n) : (int64_t)view->topRow - n;
  if (top <= 0) {
    top = 0;
    view->topLineNumber = 1;
  }
  view->topRow = (uint32_t)top;
  if (view->caretScreenRow >= 0) {
    view->caretScreenRow += n;
    if (view->caretScreenRow >= view->geometry.visibleRows) view->caretScreenRow = -1;
  }
}

void ScrollViewDown(ViewDrawState* view, int n) {
  if (n <= 0) return;
  if (!view->scrollPositionOnly) ShiftFoldMarks(view, n);
  MoveTopRowDown(view, n);
  if (!view->scrollPositionOnly) ScrollScreenRows(view, n);
  view->verticalBarPending = 1;
}

void ScrollViewUp(ViewDrawState* view, int n) {
  if (n <= 0) return;
  if (!view->scrollPositionOnly) ShiftFoldMarks(view, -n);
  MoveTopRowUp(view, n);
  if (!view->scrollPositionOnly) ScrollScreenRows(view, -n);
  view->verticalBarPending = 1;
}

int LeftScrollAmount(ViewDrawState* view, int columns) {
  if (columns <= 0) return 0;
  int target = view->leftColumn - columns;
  if (target < 0) target = 0;
  target -= target % 8;
  int amount = view->leftColumn - target;
  return amount > view->leftColumn ? view->leftColumn : amount;
}

int RightScrollAmount(ViewDrawState* view, int columns) {
  if (columns <= 0) return 0;
  int limit = WrapColumns(view);
  const CText* t = view->text;
  if (t && t->widestRow != INT32_MAX && t->widestRow >= 0) {
    int widest = t->widestRow / CellWidth(view) + 2;
    if (widest < limit) limit = widest;
  }
  int maxLeft = limit - view->geometry.visibleColumns;
  int target = (view->leftColumn + columns + 7) / 8 * 8;
  if (target > maxLeft) target = maxLeft;
  int amount = target - view->leftColumn;
  return amount > 0 ? amount : 0;
}

void ScrollLeftColumns(ViewDrawState* view, int columns) {
  int c = LeftScrollAmount(view, columns);
  if (c <= 0) return;
  SetLeftColumn(view, view->leftColumn - c);
  ScrollScreenColumns(view, -c);
}

void ScrollRightColumns(ViewDrawState* view, int columns) {
  int c = RightScrollAmount(view, columns);
  if (c <= 0) return;
  SetLeftColumn(view, view->leftColumn + c);
  ScrollScreenColumns(view, c);
}

void ScrollViewDiagonal(ViewDrawState* view, int rows, int columns) {
  if (rows > 0) {
    ShiftFoldMarks(view, rows);
    MoveTopRowDown(view, rows);
  } else if (rows < 0) {
    ShiftFoldMarks(view, rows);
    MoveTopRowUp(view, -rows);
  }
  if (columns < 0) SetLeftColumn(view, view->leftColumn - LeftScrollAmount(view, -columns));
  else if (columns > 0) SetLeftColumn(view, view->leftColumn + RightScrollAmount(view, columns));
  view->verticalBarPending = 1;
  if (ScreenFollows(view)) {
    RECT area;
    ViewTextAreaRect(view, &area);
    InvalidateRect(view->textWindow, &area, FALSE);
  }
}

void UpdateScrollBars(ViewDrawState* view) {
  view->verticalBarPending = view->horizontalBarPending = 0;
  if (!view->text || view->noDraw) return;
  const TextPageStore* s = view->text->store;
  int visible = view->geometry.visibleRows;
  FoldList* folds = ActiveFolds(view);
  int64_t rows = folds ? (int64_t)VisibleRowDistance(folds, 0, s->lastRow) + 1 : (int64_t)s->rowCount;
  int64_t top = folds ? (int64_t)VisibleRowDistance(folds, 0, view->topRow) : (int64_t)view->topRow;
  int divisor = (int)((rows + visible) / 65536 + 1);
  view->verticalScrollDivisor = divisor;
  if (!view->textWindow) return;
  LONG style = GetWindowLongW(view->textWindow, GWL_STYLE);
  if (style & WS_VSCROLL) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = (int)(rows / divisor > 1 ? rows / divisor : 1);
    si.nPage = (UINT)(visible / divisor > 1 ? visible / divisor : 1);
    si.nPos = (int)((top + divisor - 1) / divisor);
    SetScrollInfo(view->textWindow, SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = WrapColumns(view);
    si.nPage = (UINT)(view->geometry.visibleColumns > 0 ? view->geometry.visibleColumns : 1);
    si.nPos = view->leftColumn;
    SetScrollInfo(view->textWindow, SB_HORZ, &si, TRUE);
  }
}

void RefreshScrollState(ViewDrawState* view) {
  if (view->verticalBarPending || view->horizontalBarPending) UpdateScrollBars(view);
  if (view->caretScreenRow >= 0) InvalidateScreenRows(view, view->caretScreenRow, view->caretScreenRow + 1);
}

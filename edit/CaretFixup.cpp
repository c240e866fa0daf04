/*
 * Moves stored row numbers along with the text once rows were inserted or removed.
 * AdjustPositionsAfterEdit takes the start row from the edit range record and splits by the sign
 * of delta: a removal uses AdjustStoredRow throughout, while an insert has rules of its own for
 * marks and range ends. The outline, the folds and the margin marks follow in both cases. Values
 * are changed in place through the owner's pointers, so a second call for the same edit would
 * shift them twice.
 */
#include "edit/CaretFixup.h"

#include <string.h>

#include "edit/CaretInt.h"

using namespace caret;

uint32_t AdjustStoredRow(uint32_t row, uint32_t first, uint32_t end, int32_t delta) {
  if (row < first) return row;
  // Removing rows 10 to 12 means first 10, end 13, delta -3: row 11 becomes 10, row 13 becomes 10
  // and row 20 becomes 17.
  if (delta < 0) return row < end ? first : row - (uint32_t)(-delta);
  return row + (uint32_t)delta;
}

uint32_t AdjustPositionSet(PositionSetRef* set, uint32_t first, uint32_t end, int32_t delta) {
  // Stays 0 when no row is kept; otherwise it ends as the new value of the last non-null entry.
  uint32_t last = 0;
  for (uint32_t* row : set->rows) {
    if (!row) continue;
    *row = AdjustStoredRow(*row, first, end, delta);
    last = *row;
  }
  return last;
}

namespace {

bool SetActive(const PositionSetRef& set) { return set.active && *set.active; }

void AdjustSelection(TextView* v, uint32_t first, uint32_t end, int32_t delta) {
  ViewSelectionExtent& s = v->view->selection;
  s.startRow = (int32_t)AdjustStoredRow((uint32_t)s.startRow, first, end, delta);
  s.endRow = (int32_t)AdjustStoredRow((uint32_t)s.endRow, first, end, delta);
}

// The fold margin's marks of the screen rows follow the rows of the text.
void ShiftMarginMarks(TextView* v, uint32_t S, int32_t delta) {
  ViewDrawState* view = v->view;
  int32_t n = delta < 0 ? -delta : delta;
  if (n >= VIEW_FOLD_CACHE_ROWS) return;
  // Signed and 64 bits wide, so that an edit above the top row gives a negative offset, rejected
  // below, instead of a huge wrapped one.
  int64_t s = Folds(v) ? RowDistance(v, view->topRow, S) : (int64_t)S - (int64_t)view->topRow;
  int R = VisibleRows(v);
  if (R > VIEW_FOLD_CACHE_ROWS) R = VIEW_FOLD_CACHE_ROWS;
  if (s < 0 || s >= R) return;
  uint8_t* c = view->foldMarkCache;
  if (delta < 0) {
    // With R 40, s 10 and n 3, 27 bytes move from index 13 to 10 and indexes 37 to 39 are cleared.
    int64_t move = R - (s + n);
    if (move <= 0) return;
    memmove(c + s, c + s + n, (size_t)move);
    memset(c + R - n, 0, (size_t)n);
  } else {
    int64_t move = R - delta - s;
    if (move <= 0) return;
    memmove(c + s + delta, c + s, (size_t)move);
    memset(c + s, 0, (size_t)n);
  }
}

}  // namespace

int AdjustPositionsAfterEdit(TextView* v, int32_t delta, int repaint) {
  CaretFixupTargets* t = v->host->fixup;
  if (!t || !t->editRange || delta == 0) return 0;
  const uint32_t S = t->editRange->startRow;
  int result = 0;
  uint32_t* marks[256];
  const int markCount = t->markRows ? t->markRows(t, marks, 256) : 0;
  const bool search = t->searchOn && *t->searchOn && t->searchFirst && t->searchLast;
  if (delta < 0) {
    const uint32_t E = S + (uint32_t)(-delta);
    if (SetActive(t->dividedView)) AdjustPositionSet(&t->dividedView, S, E, delta);
    if (SetActive(t->splitPane)) AdjustPositionSet(&t->splitPane, S, E, delta);
    for (int i = 0; i < markCount; i++) *marks[i] = AdjustStoredRow(*marks[i], S, E, delta);
    AdjustSelection(v, S, E, delta);
    if (search) {
      uint32_t first = AdjustStoredRow(*t->searchFirst, S, E, delta);
      uint32_t last = AdjustStoredRow(*t->searchLast, S, E, delta);
      if (first != *t->searchFirst || last != *t->searchLast) {
        *t->searchFirst = first;
        *t->searchLast = last;
        if (t->updateSearchRangeMarks) t->updateSearchRangeMarks(t, *t->searchOn, first, last, repaint);
      }
    }
    if (CaretEditableRange* range = v->host->editable)
      if (range->on) range->last = AdjustStoredRow(range->last, S, E, delta);
  } else {
    // An insert that began inside row S leaves S where it is.
    const uint32_t L = t->editRange->startCol != 0 ? S + 1 : S;
    if (SetActive(t->dividedView)) AdjustPositionSet(&t->dividedView, L, L, delta);
    if (SetActive(t->splitPane)) AdjustPositionSet(&t->splitPane, L, L, delta);
    for (int i = 0; i < markCount; i++) {
      if (*marks[i] < L) continue;
      // True only for an edit that began at column 0; otherwise L is S + 1 and the test above has
      // skipped row S.
      if (*marks[i] == S) result = 1;
      *marks[i] += (uint32_t)delta;
    }
    AdjustSelection(v, L, L, delta);
    // The last row is tested against S, not L, so that an insert inside it widens the range: rows
    // 5 to 10 with two rows inserted at row 10, column 4, become 5 to 12.
    if (search && (*t->searchLast >= S || *t->searchFirst >= L)) {
      if (*t->searchFirst >= L) *t->searchFirst += (uint32_t)delta;
      if (*t->searchLast >= S) *t->searchLast += (uint32_t)delta;
      if (t->updateSearchRangeMarks) t->updateSearchRangeMarks(t, *t->searchOn, *t->searchFirst, *t->searchLast, repaint);
    }
    if (CaretEditableRange* range = v->host->editable)
      if (range->on && range->last >= S) range->last += (uint32_t)delta;
    if (t->tsvWidthsAfterEdit) t->tsvWidthsAfterEdit(t, S, delta);
  }
  if (t->outlineShift) t->outlineShift(t, S, delta);
  if (FoldList* folds = Folds(v)) ShiftFolds(folds, S, delta);
  // Runs after ShiftFolds because RowDistance counts visible rows by the folds.
  if (Config(v).more.FoldingTwigBar) ShiftMarginMarks(v, S, delta);
  if (t->numberWidthChanged) t->numberWidthChanged(t);
  return result;
}

/*
 * Keeps the ends of the view's selection in step with the caret and invalidates the screen area
 * the change touches; no drawing is done here. ActivateSelection sets both ends at the caret,
 * RepaintSelectionChange moves them and CancelSelection hides them. Each changes the view's state
 * first, then publishes a copy to the colouring state, and only then asks for a repaint, so that
 * rows are coloured from the new ends. Ranges of text or box columns pass through RepaintTextRange
 * or RepaintBoxRange, which turn them into screen rows and pixels, clip them to the text area and
 * hand them to InvalidateViewRect.
 */
#include "draw/SelectionRepaint.h"

#include <utility>

#include "draw/PainterInternal.h"
#include "draw/ViewScroll.h"
#include "draw/WidthCache.h"
#include "text/Rows.h"

using namespace painter;

namespace {

constexpr int32_t kEndMarkBytes = 5;  // the "[EOF]" mark that ends the last row; never selected

// Strict text order, by row and then by byte: equal positions are not before each other, so a
// caret standing exactly on the fixed end does not count as having crossed it.
bool Before(uint32_t r1, int32_t c1, uint32_t r2, int32_t c2) { return r1 < r2 || (r1 == r2 && c1 < c2); }

// The result is signed and not clipped: with topRow 100 and no folds, row 97 gives -3. With
// folding active the distance is counted in visible rows. Callers compare it with 0 and the
// visible row count themselves.
int ScreenRow(const ViewDrawState* v, uint32_t row) {
  const CText* t = v->text;
  if (t && t->foldActive && t->folds) {
    if (row < v->topRow) return -(int)VisibleRowDistance(t->folds, row, v->topRow);
    return VisibleRowDistance(t->folds, v->topRow, row);
  }
  return (int)((int64_t)row - (int64_t)v->topRow);
}

int32_t Length(const ViewDrawState* v, uint32_t row) { return (int32_t)RowLength(&v->text->rows[row]); }

// Gates only the invalidation. The selection's ends are still moved and published while one of
// these flags holds repaints back.
bool Paints(const ViewDrawState* v) { return v->textWindow && !v->noDraw && !v->selectionRepaintOff && !v->selectionHold; }

// x (view px) of a byte column of a row.
int ColumnX(ViewDrawState* v, uint32_t row, int32_t byteColumn) {
  if (Proportional(v)) return RowPrefixWidth(v, row, byteColumn, nullptr) - v->scrollPixels;
  // Fixed pitch: with leftColumn 10 and 8 px characters, display column 14 lies at (14 - 10) * 8 =
  // 32. The result is negative for a column scrolled off to the left.
  return (ByteToDisplayColumn(v->text, row, byteColumn) - v->leftColumn) * CharWidth(v);
}

// View px [x1, x2) of a screen row invalidated (x2 < 0: to the right edge).
void InvalidateRowPart(ViewDrawState* v, int screenRow, int x1, int x2) {
  const int rows = v->geometry.visibleRows;
  if (screenRow < 0 || screenRow >= rows) return;
  RECT area;
  ViewTextAreaRect(v, &area);
  // The rectangle below assumes one stack of rows at a single left margin, which does not hold for
  // text columns side by side, so the whole text area is invalidated instead.
  if (v->geometry.textColumns > 1) {
    InvalidateViewRect(v, &area);
    return;
  }
  const int pitch = RowPitch(v);
  RECT r = {v->leftMargin + (x1 > 0 ? x1 : 0), area.top + screenRow * pitch,
            x2 < 0 ? area.right : v->leftMargin + x2, area.top + (screenRow + 1) * pitch};
  if (r.right > area.right) r.right = area.right;
  if (r.bottom > area.bottom) r.bottom = area.bottom;
  if (r.right > r.left && r.bottom > r.top) InvalidateViewRect(v, &r);
}

// Rows first to end, end excluded, as one rectangle. Both are cut to the visible rows, so callers
// may pass rows above or below the window. A negative x1 stands for the left edge of the text, a
// negative x2 for the right edge.
void InvalidateRows(ViewDrawState* v, int first, int end, int x1, int x2) {
  const int rows = v->geometry.visibleRows;
  if (first < 0) first = 0;
  if (end > rows) end = rows;
  if (first >= end) return;
  RECT area;
  ViewTextAreaRect(v, &area);
  if (v->geometry.textColumns > 1) {
    InvalidateViewRect(v, &area);
    return;
  }
  const int pitch = RowPitch(v);
  RECT r = {x1 < 0 ? area.left + v->leftMargin : v->leftMargin + x1, area.top + first * pitch,
            x2 < 0 ? area.right : v->leftMargin + x2, area.top + end * pitch};
  if (r.left < v->leftMargin) r.left = v->leftMargin;
  if (r.right > area.right) r.right = area.right;
  if (r.bottom > area.bottom) r.bottom = area.bottom;
  if (r.right > r.left && r.bottom > r.top) InvalidateViewRect(v, &r);
}

// The colouring state marks the selected runs from this copy of the ends.
void Publish(ViewDrawState* v) {
  ColorView* cv = Colors(v);
  if (!cv) return;
  const ViewSelectionExtent& s = v->selection;
  ViewSelection& out = cv->selection;
  out.shown = v->selectionShown;
  out.box = v->selectionBox;
  out.firstRow = (uint32_t)s.startRow;
  out.lastRow = (uint32_t)s.endRow;
  out.startColumn = s.startByte;
  out.endColumn = s.endByte;
  const bool px = Proportional(v);
  // A box may have been stored with its edges in either order; the copy has the smaller one at the
  // left. The unit follows the font: pixels when proportional, display columns otherwise.
  int left = px ? s.startX : s.startColumn, right = px ? s.endX : s.endColumn;
  if (left > right) {
    int t = left;
    left = right;
    right = t;
  }
  out.boxLeft = left;
  out.boxRight = right;
  // The cached row was coloured with the former ends, so the cache is marked as holding no row.
  if (v->text) v->text->colorCacheRow = NO_ROW;
}

// Writes all four forms of one end (row, byte, display column, pixel) together, so that they
// describe the same place. It does not check the order of the ends; that is up to the caller.
void SetEnd(ViewSelectionExtent* s, bool start, const SelectionCaret* c) {
  if (start) {
    s->startRow = (int32_t)c->row;
    s->startByte = c->byteColumn;
    s->startColumn = c->column;
    s->startX = c->x;
  } else {
    s->endRow = (int32_t)c->row;
    s->endByte = c->byteColumn;
    s->endColumn = c->column;
    s->endX = c->x;
  }
}

// Chooses the shape by selectionBox, so that flag must still be set when a box is being cancelled.
void RepaintWholeSelection(ViewDrawState* v) {
  const ViewSelectionExtent& s = v->selection;
  if (v->selectionBox) {
    int a = s.startColumn, b = s.endColumn;
    // Proportional box edges are pixels, not display columns, so the rows are repainted over their
    // full length; RepaintTextRange cuts the oversized column to the row's length.
    if (Proportional(v)) RepaintTextRange(v, (uint32_t)s.startRow, 0, (uint32_t)s.endRow, ROW_LENGTH_MASK);
    else RepaintBoxRange(v, (uint32_t)s.startRow, a < b ? a : b, (uint32_t)s.endRow, a < b ? b : a);
  } else {
    RepaintTextRange(v, (uint32_t)s.startRow, s.startByte, (uint32_t)s.endRow, s.endByte);
  }
}


// The end of the anchor's logical line: the first row of the next line, or the end of
// the text before its end mark.
SelectionCaret LineEndAfter(ViewDrawState* v, uint32_t row) {
  const CText* t = v->text;
  const uint32_t last = t->store->lastRow;
  if (row > last) row = last;
  while (row < last && !(t->rows[row].flags & ROW_LINE_END)) ++row;
  SelectionCaret end = {};
  if (row < last) {
    // The byte column stays 0: the end lies at the start of the next line, which takes in the
    // line's last row completely.
    end.row = row + 1;
  } else {
    // The text's last row ends with the mark, which is left out: a length of 12 gives byte 7, and
    // a length of exactly 5 gives byte 0.
    const int32_t length = Length(v, last);
    end.row = last;
    end.byteColumn = length >= kEndMarkBytes ? length - kEndMarkBytes : length;
  }
  end.column = ByteToDisplayColumn(v->text, end.row, end.byteColumn);
  end.x = Proportional(v) ? RowPrefixWidth(v, end.row, end.byteColumn, nullptr) : 0;
  return end;
}

void RepaintOrdered(ViewDrawState* v, uint32_t r1, int32_t c1, uint32_t r2, int32_t c2) {
  if (r1 == r2 && c1 == c2) return;
  if (Before(r1, c1, r2, c2)) RepaintTextRange(v, r1, c1, r2, c2);
  else RepaintTextRange(v, r2, c2, r1, c1);
}

// A selection by whole lines: its fixed end is the start of the anchor's line while the
// caret is on or below that line, and that line's end while the caret is above it, so the
// anchor's line stays selected whichever way the caret goes. The text between the old and
// the new place of each end that moved is repainted.
void RepaintLineSelectionChange(ViewDrawState* v, const SelectionCaret* caret) {
  ViewSelectionExtent& s = v->selection;
  const bool atStart = v->caretAtSelectionStart != 0;
  // Both old ends are read before SetEnd overwrites them, since the repaint at the bottom needs
  // the old and the new places.
  const uint32_t oldFixedRow = (uint32_t)(atStart ? s.endRow : s.startRow);
  const int32_t oldFixedByte = atStart ? s.endByte : s.startByte;
  const uint32_t oldMovingRow = (uint32_t)(atStart ? s.startRow : s.endRow);
  const int32_t oldMovingByte = atStart ? s.startByte : s.endByte;
  // Example: the anchor's line fills rows 10 and 11. With the caret on row 8 the selection runs
  // from the caret to row 12, byte 0. When the caret moves to row 14 it runs from row 10, byte 0,
  // to the caret, and the fixed end's jump from 12 back to 10 is repainted too.
  const bool above = caret->row < v->lineAnchorRow;
  SelectionCaret fixed = {};
  if (above) {
    fixed = LineEndAfter(v, v->lineAnchorRow);
  } else {
    fixed.row = v->lineAnchorRow;
    fixed.column = ByteToDisplayColumn(v->text, fixed.row, 0);
  }
  SetEnd(&s, above, caret);
  SetEnd(&s, !above, &fixed);
  v->caretAtSelectionStart = above ? 1 : 0;
  Publish(v);
  RepaintOrdered(v, oldFixedRow, oldFixedByte, fixed.row, fixed.byteColumn);
  RepaintOrdered(v, oldMovingRow, oldMovingByte, caret->row, caret->byteColumn);
}

}  // namespace

// The range is half open: from byte 5 to byte 9 of one row, bytes 5 to 8 are inside and 9 is not,
// so an empty selection contains nothing. A box selection answers 0 for every position.
int IsPosInSelection(const ViewDrawState* view, uint32_t row, int32_t byteColumn) {
  if (!view->selectionShown || view->selectionBox) return 0;
  const ViewSelectionExtent& s = view->selection;
  // The ends in text order: a selection made upwards has its start below its end.
  uint32_t r0 = (uint32_t)s.startRow, r1 = (uint32_t)s.endRow;
  int32_t c0 = s.startByte, c1 = s.endByte;
  if (Before(r1, c1, r0, c0)) {
    std::swap(r0, r1);
    std::swap(c0, c1);
  }
  if (r0 == r1) return row == r0 && c0 <= byteColumn && byteColumn < c1;
  if (row == r0) return byteColumn >= c0;
  if (row == r1) return byteColumn < c1;
  return row > r0 && row < r1;
}

// The new selection is empty, so nothing is invalidated for it. An earlier one is cancelled and
// repainted first, unless keepSelection is set, in which case its ends are simply overwritten.
void ActivateSelection(ViewDrawState* view, int box, const SelectionCaret* caret) {
  if (view->selectionShown && !view->keepSelection) CancelSelection(view);
  view->selectionShown = 1;
  view->selectionBox = box ? 1 : 0;
  SetEnd(&view->selection, true, caret);
  SetEnd(&view->selection, false, caret);
  view->caretAtSelectionStart = 0;
  view->boxCaretAtLeft = 0;
  Publish(view);
}

void RepaintSelectionChange(ViewDrawState* view, const SelectionCaret* caret) {
  if (!view->selectionShown || !view->text) return;
  ViewSelectionExtent& s = view->selection;
  if (!view->selectionBox && view->lineSelecting) {
    RepaintLineSelectionChange(view, caret);
    return;
  }
  if (!view->selectionBox) {
    // Tells which end follows the caret; the other one stays fixed. The old place of the moving
    // end is saved because it is one limit of the repaint.
    const bool atStart = view->caretAtSelectionStart != 0;
    const uint32_t oldRow = (uint32_t)(atStart ? s.startRow : s.endRow);
    const int32_t oldByte = atStart ? s.startByte : s.endByte;
    if (oldRow == caret->row && oldByte == caret->byteColumn) return;
    if (atStart) {
      // Example: the selection runs from row 5 to row 8 with the caret at its start. If the caret
      // goes to row 10, row 8 becomes the start and row 10 the end, so the ends stay in text
      // order.
      if (Before((uint32_t)s.endRow, s.endByte, caret->row, caret->byteColumn)) {
        // Crossed the fixed end: it becomes the start.
        s.startRow = s.endRow, s.startByte = s.endByte, s.startColumn = s.endColumn, s.startX = s.endX;
        SetEnd(&s, false, caret);
        view->caretAtSelectionStart = 0;
      } else {
        SetEnd(&s, true, caret);
      }
    } else {
      if (Before(caret->row, caret->byteColumn, (uint32_t)s.startRow, s.startByte)) {
        s.endRow = s.startRow, s.endByte = s.startByte, s.endColumn = s.startColumn, s.endX = s.startX;
        SetEnd(&s, true, caret);
        view->caretAtSelectionStart = 1;
      } else {
        SetEnd(&s, false, caret);
      }
    }
    Publish(view);
    // Only text between the caret's old and new places can change its state, even when the fixed
    // end was crossed, as that end then lies between the two.
    if (Before(oldRow, oldByte, caret->row, caret->byteColumn))
      RepaintTextRange(view, oldRow, oldByte, caret->row, caret->byteColumn);
    else
      RepaintTextRange(view, caret->row, caret->byteColumn, oldRow, oldByte);
    return;
  }
  // Box: rows first, then the moving column edge.
  const bool px = Proportional(view);
  const bool atStart = view->caretAtSelectionStart != 0;
  const uint32_t oldRow = (uint32_t)(atStart ? s.startRow : s.endRow);
  // These point into the selection itself, so the old edges are copied before anything is moved.
  int32_t* left = px ? &s.startX : &s.startColumn;
  int32_t* right = px ? &s.endX : &s.endColumn;
  const int32_t oldLeft = *left, oldRight = *right;
  if (caret->row != oldRow) {
    if (atStart) {
      if (caret->row > (uint32_t)s.endRow) {
        s.startRow = s.endRow;
        s.endRow = (int32_t)caret->row;
        view->caretAtSelectionStart = 0;
      } else {
        s.startRow = (int32_t)caret->row;
      }
    } else {
      if (caret->row < (uint32_t)s.startRow) {
        s.endRow = s.startRow;
        s.startRow = (int32_t)caret->row;
        view->caretAtSelectionStart = 1;
      } else {
        s.endRow = (int32_t)caret->row;
      }
    }
  }
  const int32_t edge = px ? caret->x : caret->column;
  // The box's rows and columns cross their fixed sides independently, so boxCaretAtLeft is kept
  // apart from caretAtSelectionStart.
  const bool atLeft = view->boxCaretAtLeft != 0;
  if (atLeft) {
    // Example: with edges 4 and 10 and the caret at the left, a move to 15 makes the old right
    // edge the left one, giving 10 to 15, and the caret now holds the right.
    if (edge > *right) {
      *left = *right;
      *right = edge;
      view->boxCaretAtLeft = 0;
    } else {
      *left = edge;
    }
  } else {
    if (edge < *left) {
      *right = *left;
      *left = edge;
      view->boxCaretAtLeft = 1;
    } else {
      *right = edge;
    }
  }
  s.startByte = atStart ? caret->byteColumn : s.startByte;
  s.endByte = atStart ? s.endByte : caret->byteColumn;
  Publish(view);
  if (px) {
    // The span joins the caret's old row with the box's new rows, so rows that have just left the
    // box are included. Ending at byte 0 of row b + 1 covers row b completely.
    const uint32_t a = oldRow < (uint32_t)s.startRow ? oldRow : (uint32_t)s.startRow;
    const uint32_t b = oldRow > (uint32_t)s.endRow ? oldRow : (uint32_t)s.endRow;
    RepaintTextRange(view, a, 0, b + 1, 0);
    return;
  }
  // Rows newly covered or uncovered, over the columns of the box before and after.
  if (caret->row != oldRow) {
    // The union of the old and new edges is needed because the column may have moved in the same
    // step: a row leaving the box must be cleared over its old width.
    const uint32_t a = caret->row < oldRow ? caret->row : oldRow;
    const uint32_t b = caret->row < oldRow ? oldRow : caret->row;
    const int32_t l = oldLeft < *left ? oldLeft : *left;
    const int32_t r = oldRight > *right ? oldRight : *right;
    RepaintBoxRange(view, a, l, b, r);
  }
  // The column strip between the old and the new edge, over every row of the box.
  const int32_t oldEdge = atLeft ? oldLeft : oldRight;
  if (oldEdge != edge) {
    RepaintBoxRange(view, (uint32_t)s.startRow, oldEdge < edge ? oldEdge : edge, (uint32_t)s.endRow,
                    oldEdge < edge ? edge : oldEdge);
  }
}

void CancelSelection(ViewDrawState* view) {
  if (!view->selectionShown) return;
  view->selectionShown = 0;
  // Published while the ends are still intact: the colouring state learns that nothing is shown,
  // and the repaint below can still find the area that was selected.
  Publish(view);
  RepaintWholeSelection(view);
  view->selectionBox = 0;
  view->caretAtSelectionStart = 0;
  view->boxCaretAtLeft = 0;
}

// Expects the ends in text order; if row1 lies below row2, nothing is repainted. Rows are split
// into a first part, full rows between and a last part: from screen row -2 to 3, rows 0 to 2 are
// invalidated in full and row 3 up to the end column.
void RepaintTextRange(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2) {
  if (!Paints(view) || !HasText(view)) return;
  const uint32_t lastRow = (uint32_t)view->text->store->lastRow;
  if (row2 > lastRow) row2 = lastRow, column2 = ROW_LENGTH_MASK;
  if (row1 > row2) return;
  const int cw = CharWidth(view);
  const int rows = view->geometry.visibleRows;
  // In these cases a part of a row is not enough, and each touched row is invalidated over its
  // full width.
  const bool whole = view->wholeRowRepaintLevel == 2 || Vertical(view) || view->combiningMet;
  const int s1 = ScreenRow(view, row1);
  const int s2 = ScreenRow(view, row2);
  if (s1 >= rows) return;
  int from = 0;
  if (s1 >= 0) {
    // One character width is added on each side of the range, so that what reaches over its exact
    // edges is redrawn as well.
    const int x1 = whole ? 0 : ColumnX(view, row1, column1) - cw;
    if (row2 == row1) {
      const int x2 = whole ? -1 : ColumnX(view, row2, column2 < Length(view, row2) ? column2 : Length(view, row2)) + cw;
      InvalidateRowPart(view, s1, x1, x2);
      return;
    }
    InvalidateRowPart(view, s1, x1, -1);
    from = s1 + 1;
  }
  const int to = s2 < rows ? s2 : rows;
  if (from < to) InvalidateRows(view, from, to, -1, -1);
  if (s2 >= 0 && s2 < rows) {
    const int32_t length = Length(view, row2);
    const int x2 = ColumnX(view, row2, column2 < length ? column2 : length) + cw;
    // A negative x2 must not be passed on, since InvalidateRowPart would take it as the right edge
    // of the text area.
    if (x2 > 0) InvalidateRowPart(view, s2, 0, whole ? -1 : x2);
  }
}

// Both row2 and column2 are included: with leftColumn 0 and 8 px characters, columns 4 to 9 give
// pixels 32 to 80. A box wholly left of the view returns early.
void RepaintBoxRange(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2) {
  if (!Paints(view) || column2 < view->leftColumn) return;
  const int cw = CharWidth(view);
  const bool whole = Vertical(view) || view->wholeRowRepaintLevel;
  const int x1 = whole ? -1 : (column1 - view->leftColumn) * cw;
  const int x2 = whole ? -1 : (column2 - view->leftColumn + 1) * cw;
  InvalidateRows(view, ScreenRow(view, row1), ScreenRow(view, row2) + 1, x1 < 0 && !whole ? 0 : x1, x2);
}

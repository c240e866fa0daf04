/*
 * Removes text for the delete, backspace, cut and box commands. A command first checks that
 * editing may go on and works out a range of (row, column) ends, the end exclusive. It then puts
 * that range into the undo state, saves the text, and only after that lets DeleteTextRange take
 * the text out, since nothing can be recorded once it is gone. DeleteRangeCore makes the change in
 * the row table, while a box is cut row by row in BoxCutDelete. Rows here are display rows that
 * re-wrapping can move, so a position that must outlive a deletion is held as line and offset.
 */
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

uint32_t LastRow(EditState* e) { return e->text->store->lastRow; }
uint32_t Len(EditState* e, uint32_t row) { return RowLength(&e->text->store->rows[row]); }
// The row's text: "[EOF]" at the end of the last row is none, and is never deleted.
uint32_t TextLen(EditState* e, uint32_t row) {
  // A last row reading "abc[EOF]" has length 8 and text length 3. The test for 5 keeps the
  // unsigned subtraction from wrapping round.
  uint32_t len = Len(e, row);
  return row == LastRow(e) ? (len >= 5 ? len - 5 : 0) : len;
}
// A row without this flag is wrapped: its logical line goes on in the next row, with no line end
// between them to delete.
int EndsLine(EditState* e, uint32_t row) { return (e->text->store->rows[row].flags & ROW_LINE_END) != 0; }

// Fills the range that UndoSaveText and UndoSaveRangeText work from, so it has to be set before
// either is called.
void SetRange(UndoState* u, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) {
  u->rangeStartRow = r0;
  u->rangeStartCol = c0;
  u->rangeEndRow = r1;
  u->rangeEndCol = c1;
}

// Delete or Backspace ran into the edited range's bound: a running macro leaves range edit
// and the command goes on (true); otherwise a beep.
bool PassRangeBound(EditState* e) {
  if (e->macroRunning && e->host->leaveRangeEdit) {
    e->host->leaveRangeEdit(e->host);
    return true;
  }
  EditBeep(e);
  return false;
}

}  // namespace

// Null stands for a missing caret or host as well as for a range that is switched off, so callers
// need to test only the pointer.
const CaretEditableRange* EditableRange(EditState* e) {
  const CaretEditableRange* range = e->caret && e->caret->host ? e->caret->host->editable : nullptr;
  return range && range->on ? range : nullptr;
}

// Removes (r0, c0) up to but not including (r1, c1), re-wraps, and leaves the caret where the text
// was. It records no undo. redrawMode 1 repaints at once, other values leave the repaint bits
// pending, and 2 also skips the line highlight.
void DeleteRangeCore(EditState* e, uint32_t r0, uint32_t r1, int32_t c0, int32_t c1, int redrawMode, int fixPositions,
                     int keepViewFilled) {
  (void)keepViewFilled;
  CText* t = e->text;
  TextPageStore* s = t->store;
  if (r1 > s->lastRow) r1 = s->lastRow;
  if (r0 > r1) return;
  // Columns past the text are pulled back to its end, which also keeps "[EOF]" out of the
  // deletion. A range that comes out empty only moves the caret.
  if ((uint32_t)c0 > TextLen(e, r0)) c0 = (int32_t)TextLen(e, r0);
  if ((uint32_t)c1 > TextLen(e, r1)) c1 = (int32_t)TextLen(e, r1);
  if (r0 == r1 && c1 <= c0) {
    if (e->caret) SetCaretRowCol(e->caret, r0, c0);
    return;
  }
  uint32_t line, offset;
  // Taken before anything changes: re-wrapping may put the start into another row, but its line
  // and offset stay the same.
  EditLineOf(t, r0, c0, &line, &offset);
  int32_t rowsBefore = s->rowCount;
  e->pendingRepaint |= REPAINT_ROW_FROM_COLUMN;
  // A start at column 0 of a wrapped row can let the remaining text move up into the row before,
  // so repainting a single row would not be enough.
  if (c0 == 0 && r0 > 0 && !EndsLine(e, r0 - 1)) e->pendingRepaint |= REPAINT_FROM_ROW;
  if (r0 == r1) {
    DeleteBytesInRow(t, r0, (uint32_t)c0, (uint32_t)(c1 - c0));
  } else {
    uint32_t len0 = Len(e, r0);
    // The first row loses its tail, the rows between go whole, and the last row loses its head.
    // With r0 = 4 and r1 = 7, rows 5 and 6 are dropped, so the old row 7 is then found at r0 + 1.
    if ((uint32_t)c0 < len0) DeleteBytesInRow(t, r0, (uint32_t)c0, len0 - (uint32_t)c0);
    if (r1 - r0 > 1) DeleteRowRange(t, r0 + 1, r1 - r0 - 1);
    if (c1 > 0) DeleteBytesInRow(t, r0 + 1, 0, (uint32_t)c1);
    e->pendingRepaint |= REPAINT_FROM_ROW;
  }
  // The first row now runs on into what was the last row: the line end between goes.
  if (r0 != r1 && EndsLine(e, r0)) JoinWithNextLine(t, r0);
  else RewrapLine(t, r0 < s->lastRow ? r0 : s->lastRow);
  uint32_t row;
  int32_t col;
  EditRowOf(t, line, offset, &row, &col);
  // The end of a wrapped row and the start of the next are the same place in the text; the caret
  // takes the start of the next row.
  if (row < s->lastRow && (uint32_t)col >= Len(e, row) && !EndsLine(e, row)) {
    row++;
    col = 0;
  }
  if (e->caret) SetCaretRowCol(e->caret, row, col);
  if (s->rowCount != rowsBefore) e->pendingRepaint |= REPAINT_FROM_ROW;
  if (redrawMode != 2) InvalidateLineHighlight(e, row);
  if (fixPositions) EditFixPositions(e, r0, c0, s->rowCount - rowsBefore);
  if (redrawMode == 1) FlushEditRedraw(e, row, col);
}

namespace {

// With smooth editing a deletion of a few rows on screen is taken away from its end in nine
// steps, each shown, within about 100 ms of pauses.
bool PacedDeletion(EditState* e, uint32_t r0, uint32_t r1, int32_t c0, int32_t c1) {
  // Every test that can refuse comes before the first change, so on false the caller can still
  // delete the whole range in one go.
  SettingsRecord* settings = EditSettings(e);
  ViewDrawState* view = e->view;
  if (!settings || !(settings->fields.env.SmoothEdit[0] & 1) || e->macroRunning || !view || !view->textWindow ||
      ViewIsVertical(view) || view->geometry.textColumns > 1)
    return false;
  const int32_t rows = (int32_t)(r1 - r0) + 1;
  const int32_t visible = view->geometry.visibleRows;
  if (rows <= 1 || rows >= visible || r0 < view->topRow || (int64_t)r1 >= (int64_t)view->topRow + visible - 1) return false;
  CText* t = e->text;
  // Where each step starts, in (line, offset), which the steps behind it do not move.
  const int32_t skip = c0 != 0 ? 1 : 0;
  uint32_t lines[9], offsets[9], endLine, endOffset;
  EditLineOf(t, r1, c1, &endLine, &endOffset);
  for (int k = 0; k < 9; k++) {
    // The steps start ever higher up. For rows 10 to 18 from column 0 they start at rows 18, 17,
    // 16 and so on to 11, and the ninth works out as row 9, which becomes the true start (r0, c0).
    // The last step ends there for any row count, so the whole range goes. With c0 inside a row,
    // skip leaves that partly kept row to the end.
    const int64_t row = (int64_t)r1 - (int64_t)k * (rows - skip) / 8;
    if (row <= (int64_t)r0 + skip) EditLineOf(t, r0, c0, &lines[k], &offsets[k]);
    else EditLineOf(t, (uint32_t)row, 0, &lines[k], &offsets[k]);
  }
  const DWORD start = GetTickCount();
  for (int k = 0; k < 9; k++) {
    const uint32_t toLine = k ? lines[k - 1] : endLine, toOffset = k ? offsets[k - 1] : endOffset;
    // Short ranges give several steps the same start; those have nothing to remove.
    if (lines[k] == toLine && offsets[k] == toOffset) continue;
    uint32_t fromRow, toRow;
    int32_t fromCol, toCol;
    // Rows are looked up afresh for each step, because the step before may have re-wrapped the
    // text.
    EditRowOf(t, lines[k], offsets[k], &fromRow, &fromCol);
    EditRowOf(t, toLine, toOffset, &toRow, &toCol);
    DeleteRangeCore(e, fromRow, toRow, fromCol, toCol, 1, 1, 0);
    // Paints at once; otherwise the steps would merge into one later repaint.
    UpdateWindow(view->textWindow);
    if (GetTickCount() - start < 100) Sleep(1);
  }
  return true;
}

}  // namespace

// Takes the text out and settles what depends on it: search area, caret, range edit and column
// layout. The caller must have saved the text for undo already.
void DeleteTextRange(EditState* e, uint32_t r0, uint32_t r1, int32_t c0, int32_t c1, int redraw, int fixPositions) {
  // A search range wholly inside the deleted rows has nothing left to limit.
  SearchAreaRange area;
  EditSearchArea(e, &area);
  if (area.active && area.firstRow > r0 && area.lastRow < r1 && e->host->setSearchArea) {
    area = SearchAreaRange{};
    e->host->setSearchArea(e->host, &area);
  }
  if (!redraw || !PacedDeletion(e, r0, r1, c0, c1)) DeleteRangeCore(e, r0, r1, c0, c1, redraw ? 1 : 0, fixPositions, 1);
  if (redraw && e->caret) EditPlaceCaret(e, e->caret->nRow, e->caret->nCol, PLACE_SCROLL);
  // Down to one row, nothing is left to limit.
  if (EditableRange(e) && e->text->store->lastRow == 0 && e->host->leaveRangeEdit) e->host->leaveRangeEdit(e->host);
  ScheduleAutoRelayout(e);
}

// Expects the undo range to be set. With caretAtEnd the caret stands at the range's end only while
// the text is saved and is then put back, so the record has it behind the text, as for Backspace.
void UndoSaveRangeText(EditState* e, int caretAtEnd) {
  UndoState* u = e->undo;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  TextView* v = e->caret;
  if (caretAtEnd && v) {
    uint32_t row = v->nRow;
    int32_t col = v->nCol;
    SetCaretRowCol(v, u->rangeEndRow, u->rangeEndCol);
    UndoSaveText(u, &area);
    SetCaretRowCol(v, row, col);
  } else {
    UndoSaveText(u, &area);
  }
}

void DeleteSelection(EditState* e) {
  // While rangeBatch is set the ranges are already being edited one after another, so the call
  // goes on to the plain selection instead of starting on all ranges again.
  if (!e->rangeBatch && IsSelectionActive(e, 0)) {
    SelectionToMarkers(e, 0);
    if (IsDocReadOnly(e)) EditBeep(e);
    else DeleteAllRanges(e, 0);
    return;
  }
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1) || IsDocReadOnly(e)) {
    EditBeep(e);
    return;
  }
  // The kind stays set until the bookkeeping is done, because the update event macro is handed it.
  e->editKind = EDIT_KIND_DELETE_SELECTION;
  int box = e->box;
  const int tsvColumns = e->tsvColumnSelection;
  EditClearSelection(e);
  if (box) {
    int32_t left, right;
    int pixels;
    EditBoxEdges(e, &left, &right, &pixels);
    BoxCutDelete(e, r0, r1, left, right, pixels, tsvColumns);
    SettingsRecord* s = EditSettings(e);
    // The box's left edge may lie beyond the end of a short first row; only with the free cursor
    // may the caret stay out there.
    if (e->caret && !(s && s->fields.config.FreeCursor)) ClampCaretToRowEnd(e->caret);
  } else {
    SetRange(e->undo, r0, c0, r1, c1);
    SearchAreaRange area;
    EditSearchArea(e, &area);
    UndoSaveText(e->undo, &area);
    DeleteTextRange(e, r0, r1, c0, c1, 1, 1);
    AfterLineEdit(e);
  }
  e->editKind = EDIT_KIND_NONE;
}

void DeleteSelectionIfEditable(EditState* e) {
  if (e->selectionExists && !IsDocReadOnly(e)) DeleteSelection(e);
}

namespace {

// A deleted TSV/CSV column box takes its columns out of the column tables: the widths of
// the columns after them move down, the positions are summed again over all entries, and
// the text widths of auto width follow.
void RemoveTsvColumns(EditState* e, int32_t first, int32_t last) {
  CFontSet* fs = e->view && e->view->fontSet ? e->view->fontSet : nullptr;
  if (!fs || first < 0 || last < first) return;
  int32_t* x = fs->columnX;
  const int32_t n = last - first + 1;
  if (first < FONT_COLUMN_STOPS) {
    int32_t widths[FONT_COLUMN_STOPS];
    // columnX holds running positions, so widths are the differences. Positions 10, 30, 60, 100
    // mean widths 10, 20, 30, 40; without column 1 the widths 10, 30, 40 give positions 10, 40,
    // 80.
    for (int i = 0; i < FONT_COLUMN_STOPS; i++) widths[i] = x[i] - (i ? x[i - 1] : 0);
    // The entries freed at the end of the table repeat the last width, so the positions go on
    // rising evenly.
    const int32_t tail = widths[FONT_COLUMN_STOPS - 1];
    for (int i = first; i < FONT_COLUMN_STOPS; i++) widths[i] = i + n < FONT_COLUMN_STOPS ? widths[i + n] : tail;
    int64_t at = 0;
    for (int i = 0; i < FONT_COLUMN_STOPS; i++) {
      // Summed in 64 bits and capped, so that wide columns cannot overflow a position.
      at += widths[i];
      x[i] = at > INT32_MAX ? INT32_MAX : (int32_t)at;
    }
  }
  FontCellState& cells = fs->cells;
  for (int i = first; i < FONT_CELL_SLOTS; i++) cells.widths[i] = i + n < FONT_CELL_SLOTS ? cells.widths[i + n] : 0;
  // A count never drops below first, as the columns before it remain. Removing columns 1 and 2
  // turns a count of 5 into 3, and a count of 2 into 1.
  if (cells.count > first) cells.count = cells.count - n > first ? cells.count - n : first;
  if (e->columnCount > first) e->columnCount = e->columnCount - n > first ? e->columnCount - n : first;
  UpdateCellLayoutWidth(fs);
}

}  // namespace

void EditBoxEdges(EditState* e, int32_t* left, int32_t* right, int* pixels) {
  const ViewSelectionExtent& sel = e->view->selection;
  *pixels = e->view->fontSet && e->view->fontSet->proportional;
  // A selection may have been made from right to left, so the two ends are put in order here.
  const int32_t a = *pixels ? sel.startX : sel.startColumn, b = *pixels ? sel.endX : sel.endColumn;
  *left = a < b ? a : b;
  *right = a < b ? b : a;
}

int32_t EditBoxEdgeColumn(EditState* e, uint32_t row, int32_t edge, int pixels, int roundUp) {
  CText* t = e->text;
  // A pixel edge is measured in the visible text area; the horizontal scroll is added to get the
  // place within the row.
  if (pixels) return PixelToColumn(t, row, edge + (e->view ? e->view->scrollPixels : 0));
  int column = edge;
  return DisplayColumnToByteEx(t, row, &column, roundUp ? COLUMN_ROUND_UP : 0);
}

void BoxCutDelete(EditState* e, uint32_t firstRow, uint32_t lastRow, int32_t left, int32_t right, int pixels,
                  int tsvColumns) {
  CText* t = e->text;
  TextPageStore* s = t->store;
  UndoState* u = e->undo;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  EditClearSelection(e);
  // Each row saves its own piece of text, and the group makes them one undo step. The multi-edit
  // flags hold back the update event macro until all rows are done.
  UndoBeginGroup(u);
  e->multiEdit = 1;
  e->multiEditByte = 1;
  int32_t rowsBefore = s->rowCount;
  if (lastRow > s->lastRow) lastRow = s->lastRow;
  EditProgress progress;
  EditProgressBegin(e, &progress, (int32_t)(lastRow - firstRow + 1), "Processing BOX cut/delete...");
  // From the bottom up: re-wrapping a row never moves the rows above it.
  for (uint32_t r = lastRow + 1; r-- > firstRow;) {
    {
      EnsureLinePage(s, r);
      int32_t len = (int32_t)TextLen(e, r);
      int32_t lc = EditBoxEdgeColumn(e, r, left, pixels, 0);
      // A row that ends before the box's left edge has nothing in it and stays as it is.
      if (lc < len) {
        // An edge inside a double-byte character is moved outward so that no half is left. For a
        // character in bytes 4 and 5, a left edge at 5 becomes 4 and a right edge at 5 becomes 6.
        if (lc > 0 && IsMidCharInRow(t, r, lc)) lc--;
        int32_t rc = EditBoxEdgeColumn(e, r, right, pixels, 0);
        if (rc > len) rc = len;
        if (rc < len && IsMidCharInRow(t, r, rc)) rc++;
        if (rc > lc) {
          SetRange(u, r, lc, r, rc);
          UndoSaveText(u, &area);
          DeleteBytesInRow(t, r, (uint32_t)lc, (uint32_t)(rc - lc));
          RewrapLine(t, r);
          if (e->doc->docKind != 1) s->rows[r].flags |= ROW_CHANGED;
        }
      }
    }
    // The top row is not followed by a step, since there would be nothing left to stop.
    if (r > firstRow && !EditProgressStep(&progress)) {
      if (EditMessageBox(e, kBoxStopQuestion, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
        EditMessageBox(e, kBoxStopped, MB_OK);
        // The rows from the bottom up to this one are done: the caret goes to its start.
        firstRow = r;
        // After a stop the rows above still have their columns, so the column tables must not lose
        // them. The edge becomes display column 0, no longer a pixel position.
        left = 0;
        pixels = 0;
        tsvColumns = 0;
        break;
      }
      EditProgressResume(&progress);
    }
  }
  EditProgressEnd(&progress);
  e->multiEdit = 0;
  e->multiEditByte = 0;
  UndoEndGroupEx(u, 0);
  ClearColorStateFrom(t, firstRow);
  // Row changes are summed over the whole box and the stored positions corrected once.
  int32_t delta = s->rowCount - rowsBefore;
  if (delta) EditFixPositions(e, firstRow, 0, delta);
  e->pendingRepaint |= delta ? REPAINT_ALL : REPAINT_FROM_ROW;
  FlushEditRedraw(e, firstRow, 0);
  if (e->caret) {
    if (pixels) MoveCaretTo(e->caret, firstRow, EditBoxEdgeColumn(e, firstRow, left, 1, 0), PLACE_SCROLL);
    else MoveCaretToColumn(e->caret, firstRow, left, PLACE_SCROLL);
  }
  NoteEditDone(e);
  if (tsvColumns) {
    // The column tables are corrected directly here, so this branch schedules no new layout.
    RemoveTsvColumns(e, e->tsvFirstColumn, e->tsvLastColumn);
    RecomputeWidestRow(t);
    InvalidateTextWindow(e);
  } else {
    ScheduleAutoRelayout(e);
  }
}

void CutCommand(EditState* e) {
  if (IsDocReadOnly(e) || !e->selectionExists) {
    EditBeep(e);
    return;
  }
  // The text goes only after the copy reports success; if it fails, the selection stays in the
  // document.
  if (e->host->copySelection && e->host->copySelection(e->host, 0)) DeleteSelection(e);
}

void AppendCutCommand(EditState* e) {
  if (IsDocReadOnly(e) || !e->selectionExists) {
    EditBeep(e);
    return;
  }
  if (e->host->copySelection && e->host->copySelection(e->host, 1)) DeleteSelection(e);
}

void DeleteCharAtCaret(EditState* e, int kind) {
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  CText* t = e->text;
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  if (row > LastRow(e) || (row == LastRow(e) && (uint32_t)col >= TextLen(e, row))) {
    EditBeep(e);
    return;
  }
  uint32_t len = TextLen(e, row);
  // The line end of the edited range's last row joins nothing from outside it.
  const CaretEditableRange* range = EditableRange(e);
  // Comes before the check for a caret beyond the text, so at the range's last row such a caret
  // also gets the beep.
  if (range && row == range->last && (uint32_t)col >= len && !PassRangeBound(e)) return;
  if ((uint32_t)col > len) return;
  // At the end of a wrapped row the next character is the first of the following row. With 80
  // bytes in the row, column 80 becomes column 0 one row down.
  if ((uint32_t)col == len && !EndsLine(e, row)) {
    row++;
    col = 0;
    if (row > LastRow(e) || (row == LastRow(e) && TextLen(e, row) == 0)) {
      EditBeep(e);
      return;
    }
    len = TextLen(e, row);
  }
  e->editKind = kind ? EDIT_KIND_BACKSPACE : EDIT_KIND_DELETE;
  uint32_t r1 = row;
  int32_t c1;
  // At a real line end the range runs to column 0 of the next row and holds nothing but the line
  // end, so the two lines join.
  if ((uint32_t)col == len) {
    r1 = row + 1;   // the line end
    c1 = 0;
  } else {
    EnsureLinePage(t->store, row);
    const char* p = RowBytes(t->store, row);
    c1 = col + CharBytesAt(t, p + col, p + len);
    // Combining marks behind the character go with it; left alone they would attach to the
    // character before.
    if ((uint32_t)c1 < len) c1 += (int32_t)CombiningSkipAt(v, row, c1);
    if ((uint32_t)c1 > len) c1 = (int32_t)len;
  }
  SetRange(e->undo, row, col, r1, c1);
  // The start may have moved on to the next row above, so the caret is brought there before the
  // undo record is made.
  if (kind == 0) SetCaretRowCol(v, row, col);
  UndoSaveRangeText(e, kind);
  DeleteTextRange(e, row, r1, col, c1, 1, 1);
  if (e->host->imeFollowCaret) e->host->imeFollowCaret(e->host);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

void BackspaceCommand(EditState* e) {
  if (!e->rangeBatch && IsSelectionActive(e, 0)) {
    DeleteAtAllRanges(e, 1);
    if (e->typedCount > 0) e->typedCount--;
    return;
  }
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  if (v->nRow == 0 && v->nCol == 0) {
    EditBeep(e);
    return;
  }
  // With the caret beyond the row's text there is no character to remove, so it only steps left.
  if ((uint32_t)v->nCol > TextLen(e, v->nRow)) {
    CaretLeft(v, 0);
    return;
  }
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  const CaretEditableRange* range = EditableRange(e);
  if (range && row == range->first && col == 0 && !PassRangeBound(e)) return;
  // The caret's own step to the left finds the start of what to delete. If it goes from (5, 0) to
  // (4, 12), the range between them is the line end, and the lines join.
  if (!CaretLeft(v, 0)) {
    EditBeep(e);
    return;
  }
  // The caret stands before the character to remove; the record keeps the caret at its end.
  uint32_t r = v->nRow;
  int32_t c = v->nCol;
  e->editKind = EDIT_KIND_BACKSPACE;
  SetRange(e->undo, r, c, row, col);
  UndoSaveRangeText(e, 1);
  DeleteTextRange(e, r, row, c, col, 1, 1);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

// Mode 2 deletes from the word start on the left up to the caret, mode 1 from that start to the
// word's end, and other modes from the caret to the word's end. The caret itself is moved to find
// these places.
void DeleteWord(EditState* e, int mode) {
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  uint32_t r0 = row, r1 = row;
  int32_t c0 = col, c1 = col;
  if (mode == 2) {
    StepWordStartLeft(v);
    // With no word start to the left to step to, the command acts as a plain Backspace.
    if (v->nRow == row && v->nCol == col) {
      BackspaceCommand(e);
      return;
    }
    r0 = v->nRow;
    c0 = v->nCol;
  } else {
    if ((uint32_t)col > TextLen(e, row)) return;
    if ((uint32_t)col == TextLen(e, row)) {
      DeleteCharAtCaret(e, 0);
      return;
    }
    if (mode == 1) {
      StepWordStartLeft(v);
      r0 = v->nRow;
      c0 = v->nCol;
    }
    StepToWordEnd(v);
    r1 = v->nRow;
    c1 = v->nCol;
  }
  // The search moved the caret; putting it back first means that a refused command leaves it where
  // the user had it.
  SetCaretRowCol(v, row, col);
  if (r1 < r0 || (r1 == r0 && c1 <= c0)) {
    EditBeep(e);
    return;
  }
  e->editKind = EDIT_KIND_DELETE_WORD;
  SetCaretRowCol(v, r0, c0);
  SetRange(e->undo, r0, c0, r1, c1);
  UndoSaveRangeText(e, 0);
  DeleteTextRange(e, r0, r1, c0, c1, 1, 1);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

void DeleteRowCommand(EditState* e, int kind) {
  (void)kind;
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  uint32_t row = v->nRow;
  if (row > LastRow(e) || (row == LastRow(e) && TextLen(e, row) == 0)) {
    EditBeep(e);
    return;
  }
  e->editKind = EDIT_KIND_DELETE_ROW;
  // Kept before the caret is sent to column 0, so that it can return to the wanted display column
  // in the row that moves up.
  int32_t want = v->nWantCol;
  // The last row of the edited range gives up its bytes and keeps its line end; so does the
  // document's last row, which keeps "[EOF]".
  const CaretEditableRange* range = EditableRange(e);
  if ((range && row == range->last) || row == LastRow(e)) {
    const int32_t len = (int32_t)TextLen(e, row);
    if (!len) {
      EditBeep(e);
      e->editKind = EDIT_KIND_NONE;
      return;
    }
    SetCaretRowCol(v, row, 0);
    SetRange(e->undo, row, 0, row, len);
    UndoSaveRangeText(e, 0);
    DeleteTextRange(e, row, row, 0, len, 1, 1);
    AfterLineEdit(e);
    e->editKind = EDIT_KIND_NONE;
    return;
  }
  SetCaretRowCol(v, row, 0);
  // The range covers one display row. In a wrapped line only that row's part goes and the rest of
  // the line closes up.
  SetRange(e->undo, row, 0, row + 1, 0);
  UndoSaveRangeText(e, 0);
  DeleteTextRange(e, row, row + 1, 0, 0, 1, 1);
  if (e->caret) MoveCaretToColumn(v, v->nRow, want, PLACE_SCROLL);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

void DeleteToLineEnd(EditState* e) {
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  uint32_t row = v->nRow;
  if (row > LastRow(e)) return;
  uint32_t end = row;
  while (end < LastRow(e) && !EndsLine(e, end)) end++;
  // The line end is kept, as the range stops at the text's end. For a line on rows 3 to 5 with 20
  // bytes in row 5, a caret at (3, 10) deletes up to (5, 20).
  int32_t endCol = (int32_t)TextLen(e, end);
  if (end == row && v->nCol >= endCol) return;
  e->editKind = EDIT_KIND_DELETE_TO_END;
  SetRange(e->undo, row, v->nCol, end, endCol);
  UndoSaveRangeText(e, 0);
  DeleteTextRange(e, row, end, v->nCol, endCol, 1, 1);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

void DeleteToLineStart(EditState* e) {
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  // A caret beyond the text counts as standing at its end, so that the undo range covers only real
  // bytes.
  if ((uint32_t)col > TextLen(e, row)) col = (int32_t)TextLen(e, row);
  uint32_t start = row;
  // Goes back over wrapped rows to the first row of the logical line, so the deletion may span
  // several rows.
  LineStartRow(e->text, &start);
  if (start == row && col == 0) return;
  e->editKind = EDIT_KIND_DELETE_TO_START;
  SetCaretRowCol(v, row, col);
  SetRange(e->undo, start, 0, row, col);
  UndoSaveRangeText(e, 1);
  DeleteTextRange(e, start, row, 0, col, 1, 1);
  AfterLineEdit(e);
  e->editKind = EDIT_KIND_NONE;
}

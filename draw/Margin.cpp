#include "draw/Margin.h"

#include "draw/DrawSession.h"
#include "draw/GeometryFigures.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/PaintRows.h"
#include "draw/RowPainter.h"
#include "text/Rows.h"

using namespace painter;

namespace {

// Colour indices of the margin (ColorLookup maps them to slots).
constexpr uint32_t kIndexLineNumber = 1, kIndexEditedNumber = 2, kIndexMarked = 10, kIndexMarkedEdited = 28;
constexpr uint32_t kMarkStyleBit = 2;  // "CurLineEx": marked lines in the marked-line colours

bool BeginsLine(const CText* t, uint32_t row) { return row == 0 || (t->rows[row - 1].flags & ROW_LINE_END); }

}  // namespace

void PaintLineNumberMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow) {
  if (view->leftMargin <= 0 || view->clientHeight <= 0 || !HasText(view) || !view->colors.current) return;
  const FileTypeFields& m = More(view);
  CText* t = view->text;
  const bool numbers = view->lineNumberWidth > 0;
  const bool logical = m.CorrectLineNo != 0;
  const int perPage = view->binaryDocument ? 0 : m.ShowPageNo;
  const uint32_t last = LastPaintedRow(view);
  const int rows = view->geometry.visibleRows;
  if (endScreenRow > rows + 1) endScreenRow = rows + 1;
  ViewDrawScope session(view);
  if (!view->sessionDc) return;
  uint32_t line = logical ? view->topLineNumber : 0;
  uint32_t previousRow = view->topRow;
  for (int s = 0; s < endScreenRow; ++s) {
    const uint32_t row = RowOfScreenRow(view, s);
    if (logical && s > 0 && row != previousRow + 1 && row <= last && BeginsLine(t, row)) {
      // Folded lines were skipped between the two screen rows.
      line = RowToLineNumber(t, row);
    }
    previousRow = row;
    if (s < firstScreenRow) {
      if (logical && row <= last && (t->rows[row].flags & ROW_LINE_END)) ++line;
      continue;
    }
    if (row > last || row >= (uint32_t)t->store->rowCount) {
      const int pitch = RowPitch(view);
      RECT cell = {-view->leftMargin, s * pitch, 0, (s + 1) * pitch};
      SetBkColor(view->sessionDc, Slot(view, SLOT_NORMAL).back);
      EraseViewRect(view, view->sessionDc, &cell);
      continue;
    }
    const uint32_t flags = t->rows[row].flags;
    const bool changed = (flags & ROW_CHANGED) && Env(view).EditMark;
    const bool marked = numbers && view->host->isLineMarked && view->host->isLineMarked(view->host, row);
    uint32_t index = kIndexLineNumber;
    if (marked) index = changed ? kIndexMarkedEdited : kIndexMarked;
    else if (changed) index = kIndexEditedNumber;
    const bool outside = OutsideEditedRange(view, row);
    if (outside) index |= RUN_OUTSIDE_RANGE_EDIT;
    char text[16];
    int length = 0;
    const bool shows = !logical || BeginsLine(t, row);
    if (numbers && shows && !outside) {
      const uint32_t number = logical ? line : row + 1;
      length = FormatMarginNumber(text, number, view->marginDigitClass, perPage, view->binaryDocument);
    }
    const int mode = marked && (m.CurLineEx & kMarkStyleBit) ? PAINT_MARGIN_MARKED : PAINT_MARGIN;
    PaintRow(view, 0, s, length ? text : "", length, index, mode, 0, 0, nullptr, 0);
    if (logical && (flags & ROW_LINE_END)) ++line;
  }
}

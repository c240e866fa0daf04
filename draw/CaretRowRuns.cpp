/*
 * Colours one row and leaves the view its own copy, tagged with the row.
 */
#include "draw/CaretRowRuns.h"

#include "draw/PainterInternal.h"
#include "highlight/ColorEngine.h"

COLOR_LINE* CacheCaretRowColors(ViewDrawState* view, uint32_t row) {
  ColorView* cv = painter::Colors(view);
  // On this exit the runs and row kept earlier stay unchanged.
  if (!cv) return nullptr;
  COLOR_LINE* line = ColorRunsForLine(cv, row);
  CopyColorLine(line, &view->caretRowRuns);
  view->caretRowRuns.painterByte = line->painterByte;
  view->caretRowRuns.painterColumn = line->painterColumn;
  view->caretRowRuns.painterRun = line->painterRun;
  // Kept one higher: row 0 is stored as 1, distinct from a zeroed field.
  view->caretRunsRow = row + 1;
  return line;
}

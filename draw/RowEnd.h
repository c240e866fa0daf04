// What follows the last run of a display row: the background to the right edge of the
// text area, the newline mark (one glyph, or one per newline kind), the fold mark and
// the fold underline of a folded line, the selection or marker bar at the newline, the
// caret-line decoration of the row end and the guide lines; and the caret-line
// decoration of a whole row changed without painting its text again.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ViewDrawState;

// x: where the row's text ended; rowStartX: the x of the row's first column (the fold
// underline starts there). byteColumn is not used.
void PaintRowEnd(ViewDrawState* view, int byteColumn, int screenRow, int x, uint32_t row, int noErase, int rowStartX);

// Put on or take off the caret-line decoration of the caret's row by recolouring its
// pixels run by run from the runs kept for the caret row (CacheCaretRowColors). 1 done
// (or nothing to do); 0 when it cannot be done so and the caller must repaint the row.
int ApplyCaretLineDecoration(ViewDrawState* view);
int RemoveCaretLineDecoration(ViewDrawState* view);

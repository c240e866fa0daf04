// The selection as the painter shows it, and the repaints that follow the caret: when
// the caret moves with a selection shown, only the text between the old and the new
// place of the moving end is painted again (for a box, the rows and the column strip
// that changed); cancelling repaints the selected text. Repaints are invalidations of
// those parts of the text window; WM_PAINT paints them.
#pragma once
#include <stdint.h>

#include "draw/ViewDrawState.h"

// Where the caret stands: row, byte column, display column and x (px, proportional fonts).
struct SelectionCaret {
  uint32_t row;
  int32_t byteColumn;
  int32_t column;
  int32_t x;
};

// (row, byte column) lies inside the shown normal selection (end exclusive).
int IsPosInSelection(const ViewDrawState* view, uint32_t row, int32_t byteColumn);
// A selection (box or not) begins at the caret; an active one is cancelled first.
void ActivateSelection(ViewDrawState* view, int box, const SelectionCaret* caret);
// The caret moved: the moving end follows it (the ends swap roles when it crosses the
// fixed end) and the text that changed is repainted.
void RepaintSelectionChange(ViewDrawState* view, const SelectionCaret* caret);
// The selection is no longer shown; its text is repainted.
void CancelSelection(ViewDrawState* view);
// The text from (row1, byte column1) to (row2, byte column2), ordered, repainted: part
// rows are repainted from a character before to a character after the changed place.
void RepaintTextRange(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2);
// Display columns [column1, column2) on the rows row1..row2 repainted.
void RepaintBoxRange(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2);

// The line-number margin left of the text: per screen row the line number (or the page
// and the line within it, or the byte offset of a binary document's row) in the colour
// of the row's state, the folding strip's background and the mark of the last edit.
#pragma once
#include <stdint.h>

struct ViewDrawState;

// Margin cells of screen rows [firstScreenRow, endScreenRow). Rows are counted from the
// top, so the numbers of logical lines come out right for continuation rows.
void PaintLineNumberMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow);

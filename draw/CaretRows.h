// The rows the caret makes the view repaint: the caret row that carries the caret-line
// decoration (the painter reads caretScreenRow), the two cells of a bracket-pair highlight,
// and a repaint of every row. Repaints are invalidations of the text window: WM_PAINT does
// the painting.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/ViewDrawState.h"

// The caret's screen row becomes screenRow (-1, or a row outside the window: none); with
// repaint, the old and the new caret row are invalidated when they differ.
// The caret line is not decorated while a selection shows, nor (with the "only while
// focused" option) while the window has no focus; the caret-column guide follows.
void RepaintCaretRows(ViewDrawState* view, int screenRow, int repaint);
// The caret-column guide (the VertLine option) moves to the caret's x, or goes when it is
// not wanted; with repaint the 1-px strips of the old and the new guide are painted again
// (one strip when they stand within two characters). force: show decides.
void UpdateCaretColumnGuide(ViewDrawState* view, int show, int repaint, int force);
// Every visible row again, the caret kept where it stands.
void RedrawAllRows(ViewDrawState* view);
// Screen rows [first, end) of the text area invalidated.
void InvalidateScreenRows(ViewDrawState* view, int first, int end);
// The two remembered bracket positions (rows -1 when none): set shows both, clear erases
// them. The partner of a shown pair is readable from view->pairs.
void SetPairHighlight(ViewDrawState* view, uint32_t row1, int32_t column1, uint32_t row2, int32_t column2);
void ClearPairHighlight(ViewDrawState* view);
int HasPairHighlight(const ViewDrawState* view);

// Placing the caret and scrolling it into view. Every caret movement ends here: the
// editing code, undo, search, macros and the movement commands put the caret with
// MoveCaretTo (row, byte column), MoveCaretToColumn (display column), MoveCaretEx (a target
// with context rows above it) or JumpCaretTo (remembering the old place). A placement
// opens a fold that holds the target, scrolls so that the caret keeps the scroll margins
// (a far jump scrolls an extra third of the window), repaints what the move changed,
// re-creates and positions the caret, refreshes the position display and tells the window
// (status bar, outline, cursor-moved event).
//
// Contract for the editing code: after the rows changed and before the caret is placed,
// call AdjustPositionsAfterEdit (CaretFixup.h) with the rows inserted or removed; then
// place the caret with MoveCaretTo on a position of the new text (columns are normalised,
// rows clamped, so a position at the end of an inserted piece is always good). Placement
// never fails.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "edit/Caret.h"

enum CaretPlaceMode {
  PLACE_SCROLL = 0,        // scroll the difference and refresh the scroll state
  PLACE_JUMP = 1,          // set the top row directly and repaint everything
  PLACE_SCROLL_QUIET = 2,  // like PLACE_SCROLL; the caller refreshes the scroll state
};

void MoveCaretTo(TextView* v, uint32_t row, int32_t col, int mode);
// The core of MoveCaretTo and MoveCaretEx: rows > 0 scrolls the view that many rows toward
// the start, rows < 0 toward the end.
void PlaceCaretAndScroll(TextView* v, uint32_t row, int32_t col, int32_t rows, int mode);
// By display column; with CaretTab 3 the caret may stand inside a tab at that column.
void MoveCaretToColumn(TextView* v, uint32_t row, int32_t dispCol, int mode);
// Kinds of MoveCaretEx.
enum CaretExKind { MOVE_EX_PLAIN = 0, MOVE_EX_CONTEXT = 2, MOVE_EX_KEEP_CONTEXT = 3 };
// A target with context rows above it; keepScreenRow keeps the caret's screen row (or the
// search state's); select shows the found string of the search state at the target.
// Returns what SelectFoundAtCaret returns when select is set, else 0.
uint32_t MoveCaretEx(TextView* v, uint32_t row, int32_t col, int keepScreenRow, int select, int kind);
// SaveCaretAndTopRow first, a selection holding a found string cancelled.
void JumpCaretTo(TextView* v, uint32_t row, int32_t col);
// A caret past its row end (free cursor) to the row end, without scrolling.
void ClampCaretToRowEnd(TextView* v);
// Swaps the saved caret and top row with the current ones: twice returns.
void ReturnToSavedPosition(TextView* v);
// The view scrolls while the caret stays (the page keys with DontMoveCur).
void DetachView(TextView* v);

// nMarginCols, nMarginTop, nMarginBottom from CaretKeeps and the window (off: no margins,
// as while the mouse drags).
void UpdateScrollMargins(TextView* v, int off);
// The margins in effect for the text column that holds the caret.
void UpdateEffectiveMargins(TextView* v);
// Columns to scroll so the caret keeps nMarginCols columns on either side; < 0: left.
int32_t HorizontalScrollNeeded(TextView* v);
// Re-creates, sizes and positions the caret and refreshes what shows its position; the
// four found-string selection words are cleared. checkDetached brings a detached view
// back to the caret.
void UpdateCaret(TextView* v, int checkDetached);
// After the window or the font changed: margins again, the caret placed at its wanted column.
void RelayoutCaretAfterResize(TextView* v);
// Its first step alone (a resize of the text window): the menu bar's caret position placed
// and drawn again for the frame's new width, or none (width 0) without visible rows.
void RelayoutPosDisplayAfterResize(TextView* v);
// Accessibility clients and the cursor-moved event macro are told of a move (once per
// MoveCaretEx, not while the window is busy).
void ScheduleCursorEvent(TextView* v);
// The fold margin's per-screen-row marks follow a scroll (rows > 0: toward the end).
void ShiftRowMarks(TextView* v, int32_t rows);

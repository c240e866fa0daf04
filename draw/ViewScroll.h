// Moving the view of the text window: the top row by rows (fold-aware), the left column
// by columns, both at once, and the scroll bars that show where the view stands. The
// caret placement and the scroll commands call these; they keep the view state first and
// then move what is on screen (a bit-block scroll of the text area, the uncovered part
// invalidated for WM_PAINT). Without a text window, or while scrollPositionOnly is set,
// only the positions move.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/ViewDrawState.h"

// Position only: the top line number first, then the top row n visible rows toward the
// end (not beyond the row count) or the start (not below 0); the caret's screen row goes
// along (-1 once it leaves the window).
void MoveTopRowDown(ViewDrawState* view, int n);
void MoveTopRowUp(ViewDrawState* view, int n);
// The view n rows toward the end (top row grows) / the start, and the screen follows.
void ScrollViewDown(ViewDrawState* view, int n);
void ScrollViewUp(ViewDrawState* view, int n);
// A wanted horizontal scroll turned into the one made: the new left column is a multiple
// of 8 (not below 0); to the right it is held below the widest left column the wrap
// column allows, and it is 0 or at least 8.
int LeftScrollAmount(ViewDrawState* view, int columns);
int RightScrollAmount(ViewDrawState* view, int columns);
// The left column n columns toward the start / the end (after the amounts above).
void ScrollLeftColumns(ViewDrawState* view, int columns);
void ScrollRightColumns(ViewDrawState* view, int columns);
// Rows and columns in one step (rows > 0 toward the end, columns > 0 to the right); the
// whole text area is painted again.
void ScrollViewDiagonal(ViewDrawState* view, int rows, int columns);
// Ranges and positions of the text window's scroll-bar controls (view->verticalBar and
// horizontalBar) from the view; rows past 65,536 are counted in units of the divisor kept
// in the view; a bar that has nothing to scroll is disabled.
void UpdateScrollBars(ViewDrawState* view);
// A picture of the vertical bar as it would stand for the view's top row and visible rows
// now, drawn into dc over bar (arrows, track and thumb in the system's colours): a frozen
// picture of the view (the split pane) shows its own place on the bar. Nothing without a
// vertical bar control or in vertical writing.
void PaintVerticalBarPicture(ViewDrawState* view, HDC dc, const RECT* bar);
// Pending bar updates done, the caret row repainted.
void RefreshScrollState(ViewDrawState* view);
// The position of one bar (the range stays); skipped while keys auto-repeat (all but
// every 32nd repeat), and the bar is then left pending for RefreshScrollState.
void UpdateVScrollPos(ViewDrawState* view);
void UpdateHScrollBar(ViewDrawState* view);
// Vertical writing: the row bar is the horizontal control and the column bar the vertical
// one while entered (nesting counted).
void SwapScrollBarRoles(ViewDrawState* view, int enter);
// The text area in client px (below the ruler), in the turned frame of vertical writing
// (x along the lines); empty without geometry.
void ViewTextAreaRect(const ViewDrawState* view, RECT* out);
// A rectangle of the client in that frame invalidated / its pixels moved by (dx, dy) of
// the frame, turned to the window in vertical writing.
void InvalidateViewRect(ViewDrawState* view, const RECT* rect);
void ScrollViewRect(ViewDrawState* view, int dx, int dy, const RECT* rect);

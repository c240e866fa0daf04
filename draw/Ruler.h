// The text window's paint: the ruler strip above the text (the column scale with its
// labels, tab-aligned cells and the wrap edge), the line-number margin left of the
// text and the rows, for a rectangle of the window that must be redrawn.
#pragma once
#include <windows.h>

struct ViewDrawState;

// Paints rect (client px of the text window) on dc: the ruler when rect reaches into it,
// then the margin and the rows. dc is lent to the view's session unless one is open.
void PaintTextArea(ViewDrawState* view, HDC dc, const RECT* rect);
// The ruler strip; without force only when the left column changed since it was drawn.
// dc may be null: a draw session is opened.
void DrawRuler(ViewDrawState* view, int force, HDC dc);
// The ruler's small font is made again for the writing direction when needed; released
// with ReleaseRulerFont.
void ReleaseRulerFont(ViewDrawState* view);

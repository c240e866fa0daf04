// Painting rows of the text view: each screen row finds the display row that stands
// there (folds skipped), takes its colour runs from the document's colouring state, is
// cut into runs at the horizontal scroll position and painted run by run (RowPainter.h)
// and then its end (RowEnd.h); screen rows below the text take the background. A
// changed row is repainted from its first changed byte and then the rest of its
// logical line.
//
// Rows are painted through the document's colouring state (ColorViewOfText of the
// view's document); a document without one shows only the background.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ViewDrawState;

// Screen rows [firstScreenRow, endScreenRow); reverse paints from the bottom row up.
// withMargin brings the lexer states up to the first row first, as the margin needs.
void PaintRows(ViewDrawState* view, int firstScreenRow, int endScreenRow, int reverse, int withMargin);
// Repaints a row from byteColumn (0: the whole row) and the rest of its logical line.
void RepaintRow(ViewDrawState* view, uint32_t row, int byteColumn);

// Pixel width of a run starting at x: tab runs to the stops, other runs by the widths of
// their characters (combining sequences as one). With the renderer the 1/128 remainder
// goes to remainderOut (may be null).
int MeasureRunWidth(ViewDrawState* view, int x, const char* bytes, int length, uint32_t attributes, int* remainderOut);
// The small corner at the position of the last edit, on its screen row.
void DrawLastEditMark(ViewDrawState* view, uint32_t row, int screenRow);
// The area in front of a wrapped continuation row (columns wide, from x).
void PaintWrapIndent(ViewDrawState* view, int x, int screenRow, int columns);

// The text window's paint of the rows: the part of rect (device coordinates of the
// text window, the view's left margin included) that holds text is painted on dc with
// the rows it meets; the area right of the wrap column and below the text takes the
// background. dc is lent to the view's draw session unless one is open. The text-area
// paint of the window (ruler, margin, columns) wraps this entry.
void PaintTextRows(ViewDrawState* view, HDC dc, const RECT* rect);
// The same for text column `column` of the multi-column layout: rect is in the client px
// the columns would have stacked below each other (moved left by the columns before it
// and down by their heights), so its rows are the column's screen rows.
void PaintTextColumnRows(ViewDrawState* view, HDC dc, const RECT* rect, int column);

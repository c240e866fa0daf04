// The row painter: one run of one screen row (bytes of the document that share one
// colour attribute, or the text of a line number in the margin), in the colours its
// attribute bits and the view's states give it (selection, found strings, search
// range, colour markers, caret line, edited range, marked line), with its style, the
// marks of tabs, spaces and control codes, the caret-line decoration, the guide lines
// and the small bars at run starts.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ViewDrawState;

enum PaintRowMode { PAINT_TEXT = 0, PAINT_MARGIN = 1, PAINT_MARGIN_MARKED = 3 };

// Paints a run at x (view px) of a screen row and returns its width in px. length < 0
// beeps and paints nothing. attributes: the run's bits, with PAINT_PACKED_COLOR when
// color holds three colour indices (text, back, style; a colour-marker slot on top);
// else the attribute's class gives all three. noErase: the background is painted
// already. subPixel (may be null): the 1/128 px carried with the renderer. cellColumns:
// the columns of a single tab cell (fixed pitch).
//
// The run may be of any length: the text and advances it builds are sized from the run.
int PaintRow(ViewDrawState* view, int x, int screenRow, const char* text, int length, uint32_t attributes, int mode,
             int noErase, uint32_t color, int* subPixel, int cellColumns);

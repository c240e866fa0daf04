// The colour runs of the caret's row kept in the view: the row painter paints the
// caret row from them and the caret-line decoration is put on and taken off from them
// without painting the text again.
#pragma once
#include <stdint.h>

struct ViewDrawState;
struct COLOR_LINE;

// Computes the runs of the row (the colouring state's current line afterwards) and
// keeps a copy as the caret row's runs; returns the current line, null without a
// colouring state.
COLOR_LINE* CacheCaretRowColors(ViewDrawState* view, uint32_t row);

// The loops that walk the document from the caret to the next or previous match, and
// the caret-free loop that marks every match. They work logical line by logical line
// over the row table; the last row, "[EOF]", never takes part in a match. The caller
// has loaded the options, folded the search string and compiled the search; the loops
// leave the match at the state's caret with its length in state->foundLength.
#pragma once
#include <stdint.h>
#include "search/SearchState.h"

// 1 when a match was found at or after the caret: the caret is at its start. 0
// otherwise: the caret is back where it was (or, after a Cancel of the question while
// the document is still being read, where the search had got to), found length 0.
int SearchDown(SEARCH_STATE* state);
int SearchUp(SEARCH_STATE* state);
// From (*row, *column) on without touching the caret: 1 with the match's start and end.
int SearchInRange(SEARCH_STATE* state, uint32_t* row, uint32_t* column, uint32_t* startRow, uint32_t* startColumn,
                  uint32_t* endRow, uint32_t* endColumn);

// Marker colours of FindAllMatches when the caller gives its own.
struct FindAllColors {
  uint32_t text, back, style;
  uint32_t flags;              // the low four bits go into the marker's kind
};
// Marks every match with a colour marker: in the caller's layer (13 when 0) with its
// colours, or (colors null: "select all found") in layer 15 with the selection colours,
// selecting the marker at or after the caret. Returns the number marked; 0 after a
// compile failure, which is reported.
int FindAllMatches(SEARCH_STATE* state, const FindAllColors* colors, uint32_t markerValue, int layer);

// The saved frame title back (the window rebuilds it when it shows a title of its own).
void RestoreSearchTitle(SEARCH_STATE* state, const char* saved);

// One character right or left of (row, column) across rows; 0 at the end (start).
int SearchStepRight(SEARCH_STATE* state, uint32_t* row, uint32_t* column);
int SearchStepLeft(SEARCH_STATE* state, uint32_t* row, uint32_t* column);
// Bytes from one position to a later one (a logical line end counts one byte).
uint32_t SearchByteDistance(SEARCH_STATE* state, uint32_t fromRow, uint32_t fromColumn, uint32_t toRow,
                            uint32_t toColumn);

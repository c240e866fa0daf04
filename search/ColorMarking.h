// "Color marker all found": every occurrence of the search marked in a colour of its
// own in marker layer 13, each marking kept as a find marker record with the conditions
// that made it; clearing them; and what the find marker list does with a record.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

struct FINDMARKER_INFO;
struct FINDMARKER_LIST;

// The generated colours of a marking. method: 0 colour order, 1 by the search text, 2
// random; counter: the process's colour counter (in and out); tick: the time it mixes in.
struct MarkerColors {
  uint32_t text, back;
  int32_t style;
  uint8_t textOn, backOn;
};
void ChooseMarkerColors(int method, const uint32_t order[8][3], uint32_t normalText, const char* searchText,
                        int listExists, DWORD tick, uint32_t* counter, MarkerColors* out);

// explicitColors 0: generated colours; 1: the given ones (-1 none, 11 no style; id 0 a
// new one; layer 0 is 13).
void ColorMarkAllFound(SEARCH_STATE* state, int explicitColors, uint32_t textColor, uint32_t backColor, int32_t style,
                       uint32_t id, int layer);
void ClearColorMarkers(SEARCH_STATE* state);
// A record with equal conditions is replaced, else the record appended. 0 when nothing
// could be stored (the record's conditions are then the caller's to free).
int StoreFindMarker(SEARCH_STATE* state, FINDMARKER_LIST* list, const FINDMARKER_INFO* record);
// The record's conditions back into the shared options (and the highlight with it when asked).
void ApplyFindMarker(SEARCH_STATE* state, int index, int highlight);
// Removes one record and its markers (all of them when it is the only one).
void ClearFindMarker(SEARCH_STATE* state, int index);

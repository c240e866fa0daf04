// The marks a search leaves in the view: the highlighting of every occurrence of the
// found string (drawn by the colouring engine from the highlight copy of the compiled
// search), the rows of the selected-area range that limits a search, and the records
// behind "Color marker all found" with the search conditions that made them.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "search/SearchState.h"

#pragma pack(push, 1)
// A saved set of search conditions (16952 bytes).
// OFFSET SIZE  MEANING
// 0      4     zero
// 4      530   the "Search" options block
// 534    8192  UTF-16 search string
// 8726   8192  UTF-16 replace string
// 16918  32    "SearchEx"
// 16950  2     zero
struct SEARCH_SNAPSHOT {
  uint32_t zero;
  SEARCH_OPTIONS_BLOCK options;
  uint16_t searchW[SEARCH_SHARED_UNITS];
  uint16_t replaceW[SEARCH_SHARED_UNITS];
  SEARCH_EX_BLOCK ex;
  uint8_t pad[2];
};
#pragma pack(pop)
static_assert(sizeof(SEARCH_SNAPSHOT) == 16952, "SEARCH_SNAPSHOT is 16952 bytes");
static_assert(offsetof(SEARCH_SNAPSHOT, options) == 4, "options after the zero word");
static_assert(offsetof(SEARCH_SNAPSHOT, searchW) == 534, "strings follow the options");
static_assert(offsetof(SEARCH_SNAPSHOT, ex) == 534 + 16384, "SearchEx ends the string block");

// One marking of "Color marker all found" (336 bytes).
// OFFSET SIZE MEANING
// 0      4    text colour (-1 none)
// 4      4    back colour (-1 none)
// 8      4    style (11: not set)
// 12     4    id the markers of this marking carry
// 16     48   where the headline bar drew its label and its up and down buttons
// 64     8    owned SEARCH_SNAPSHOT of the conditions
// 72     260  the search text, cut after 259 bytes
// 332    4    zero
struct FINDMARKER_INFO {
  uint32_t textColor;
  uint32_t backColor;
  int32_t style;
  uint32_t id;
  RECT labelRect, upRect, downRect;
  SEARCH_SNAPSHOT* conditions;
  char text[260];
  uint8_t zero2[4];
};
static_assert(sizeof(FINDMARKER_INFO) == 336, "FINDMARKER_INFO is 336 bytes");
static_assert(offsetof(FINDMARKER_INFO, labelRect) == 16, "the bar's places");
static_assert(offsetof(FINDMARKER_INFO, conditions) == 64, "conditions pointer");
static_assert(offsetof(FINDMARKER_INFO, text) == 72, "search text");

// The find marker list header (24 bytes): records grow by 32 in a movable block.
struct FINDMARKER_LIST {
  int32_t count;
  int32_t capacity;
  HLOCAL handle;
  FINDMARKER_INFO* records;
};
static_assert(sizeof(FINDMARKER_LIST) == 24, "the list header is 24 bytes");

// --- found-string highlight ------------------------------------------------------------------
// reload 1: load the options and fold the search string first; 2: skip the change test.
void UpdateFoundHighlight(SEARCH_STATE* state, int reload);

// --- the selected-area range -------------------------------------------------------------------
// The visible rows of [first, last] (through the fold map when folding is on); repaints
// them when asked, else returns how many are visible.
int RepaintRangeRows(SEARCH_STATE* state, uint32_t firstRow, uint32_t lastRow, int repaint);
// The range becomes the state's, widened to whole logical lines; only rows whose
// membership changed are repainted.
void UpdateSearchRangeMarks(SEARCH_STATE* state, const SearchRange* range, int repaint);
void ClearSearchRange(SEARCH_STATE* state);
// 1 when the range was set from the selection (whole logical lines), 0 when the user
// cancelled the warning (string 566).
int SetRangeFromSelection(SEARCH_STATE* state, int atEnd, int warn);

// --- find marker records -----------------------------------------------------------------------
void InitFindMarkerList(FINDMARKER_LIST* list);
// One more record counted (the block grown by 32 when full); 0 when memory ran out
// ("FINDMARKER_INFO Not enough memory" shown), the count unchanged.
int AddFindMarkerSlot(SEARCH_STATE* state, FINDMARKER_LIST* list);
void RemoveFindMarker(FINDMARKER_LIST* list, int index);
// Frees every record with its conditions and the block (count and capacity 0).
void FreeColorMarkerList(FINDMARKER_LIST* list);
// FreeColorMarkerList and the header of the state's list.
void FreeFindMarkerList(SEARCH_STATE* state);

// 0 when the conditions are equal (word, case, replace mode, regular expression, fuzzy,
// the search string, the additional rule), -1 otherwise or when either is missing.
int CompareSnapshots(const SEARCH_SNAPSHOT* a, const SEARCH_SNAPSHOT* b);
int SnapshotMatchesCurrent(const SEARCH_SNAPSHOT* snapshot, const SearchSharedLink* shared);
// A snapshot of the current shared conditions (heap, TW_FREE); null when out of memory.
SEARCH_SNAPSHOT* TakeSearchSnapshot(const SearchSharedLink* shared);
// Copies the snapshot back into the shared conditions.
void RestoreSearchSnapshot(const SEARCH_SNAPSHOT* snapshot, const SearchSharedLink* shared);

void ApplyColourOrderToFindMarkers(SEARCH_STATE* state);
int IsLightColour(uint32_t color);
uint32_t InvertColour(uint32_t color);
// The subclass procedure of the marker list's list box: the digit keys 1-9 select items 0-8.
LRESULT CALLBACK DigitListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

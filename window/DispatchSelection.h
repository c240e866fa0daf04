// The selection as the window's commands and keys make it: begun at the caret, its moving
// end following the caret, cancelled, or set to a range. One record of it is kept in three
// places that must agree: the edit engine's (what copy, cut and delete take), the view's
// ends (EditSelectionRange) and the colouring's (what the painter marks), with the edit
// part's selection byte for the rest of the window.
#pragma once
#include <stdint.h>

struct EditorInstance;
struct CaretHost;

// A selection begins at the caret, both ends there (box: a box selection).
void BeginSelectionAtCaret(EditorInstance* instance, int box);
// The caret moved: the selection's moving end is the caret; the rows between the old and
// the new end are painted again.
void SelectionFollowCaret(EditorInstance* instance);
// The selection ends and its rows are painted again.
void CancelSelectionNow(EditorInstance* instance);
// A stream selection of the range; the caret stays where it is.
void SelectRange(EditorInstance* instance, uint32_t startRow, int32_t startCol, uint32_t endRow, int32_t endCol);
// A selection from one end to the other (in either order, box or stream); the caret stays.
// Equal ends cancel the selection.
void SetSelectionEnds(EditorInstance* instance, uint32_t row0, int32_t col0, uint32_t row1, int32_t col1, int box);
// 1 when a selection is shown, with its ends in order.
int SelectionEnds(EditorInstance* instance, uint32_t* row0, int32_t* col0, uint32_t* row1, int32_t* col1);
// After an engine changed the selection (line commands): the displays follow, and the rows
// it covered before and covers now are painted again.
void ShowSelectionChange(EditorInstance* instance);
// The whole document (in range edit the range) is selected, the caret at its start.
void SelectAllText(EditorInstance* instance);
// After an edit: an engine that dropped the selection (cut, delete, typing over it) leaves
// the colouring and the edit part to follow here.
void SyncSelectionShown(EditorInstance* instance);
// The caret host's selection callbacks.
void FillSelectionCallbacks(CaretHost* host);

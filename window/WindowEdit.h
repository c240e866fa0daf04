// The editing part the window's mouse selection and line commands work on, and the one
// place where a changed selection reaches what shows it: the edit part's selection kind
// (read by the caret, the queries and the drag), the colouring state's selection (read by
// the painter) and the repaint of the rows whose selection changed.
#pragma once
#include <stdint.h>

struct EditorInstance;
struct EditState;
struct ClipHost;

// Bound to the window's document, caret and view on first use; null only when memory ran
// out (the message has then been shown).
EditState* WindowEditState(EditorInstance* instance);
ClipHost* WindowClipHost(EditorInstance* instance);
void FreeWindowEdit(EditorInstance* instance);

// The selection from one end to the other (in either order); the caret is not moved.
void SetWindowSelection(EditorInstance* instance, uint32_t row0, int32_t col0, uint32_t row1, int32_t col1, int box);
void CancelWindowSelection(EditorInstance* instance);
// After the editing code changed the selection: the displays follow.
void ShowWindowSelection(EditorInstance* instance);
// 1 when a selection is shown, with its ordered ends.
int WindowSelection(EditorInstance* instance, uint32_t* row0, int32_t* col0, uint32_t* row1, int32_t* col1);

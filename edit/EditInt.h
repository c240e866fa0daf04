// What the editing files share among themselves; not for callers outside text/Edit*.cpp
// and edit/UndoExec.cpp.
#pragma once
#include <stdint.h>

#include "edit/Caret.h"
#include "edit/Edit.h"

// (row, byte column) <-> (1-based logical line, byte offset); rows past the end clamp to
// the last row, before its "[EOF]".
void EditLineOf(CText* t, uint32_t row, int32_t col, uint32_t* line, uint32_t* offset);
void EditRowOf(CText* t, uint32_t line, uint32_t offset, uint32_t* row, int32_t* col);
// Re-wraps the logical lines firstLine..lastLine; 0 when one could not be.
int EditRewrapLines(CText* t, uint32_t firstLine, uint32_t lastLine);
// The caret onto a position of the new text (scrolling and repainting with a window).
void EditPlaceCaret(EditState* e, uint32_t row, int32_t col, int mode);
// The stored rows of the window follow an edit that began at the position.
void EditFixPositions(EditState* e, uint32_t startRow, int32_t startCol, int32_t delta);
int EditPasteCursorFix(EditState* e);
void EditInsertionPoint(CText* t, uint32_t* row, int32_t* col);
// Bytes of the logical line that holds the row (its line end not counted).
uint32_t EditLineBytes(CText* t, uint32_t row);
// Bytes (no line breaks) into the text at a position; the end of them in *endRow, *endCol.
// Re-wraps the line, fixes the stored rows; no undo, no repaint. 1 on success.
int EditInsertBytesAt(EditState* e, uint32_t row, int32_t col, const char* bytes, uint32_t count, uint32_t* endRow,
                      int32_t* endCol);
// The rows of range edit, when it is on; else null.
const CaretEditableRange* EditableRange(EditState* e);
// Removes bytes from a position onward, over the rows of its logical line (no line ends);
// copies at most capacity - 1 of them out (NUL-terminated). Returns the bytes removed.
int EditRemoveBytesAt(EditState* e, uint32_t row, int32_t col, int count, char* out, int capacity);

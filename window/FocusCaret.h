// The caret of the text window as focus changes make and remove it. The caret itself
// (its position model, placement, own-drawn form and blinking) is the caret work's; until
// it lands these put a plain system caret at the text's top left.
#pragma once
#include <stdint.h>

struct EditorInstance;

// WM_SETFOCUS, and browse mode leaving: the caret is made and shown.
void CaretOnSetFocus(EditorInstance* instance);
// WM_KILLFOCUS, browse mode entering, and the window going: the caret is removed.
void CaretOnKillFocus(EditorInstance* instance);
// The row the caret stands on (-1 none) and a move to a row and byte column.
int64_t WindowCaretRow(EditorInstance* instance);
void MoveWindowCaretTo(EditorInstance* instance, uint32_t row, int column);

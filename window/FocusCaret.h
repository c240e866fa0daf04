// The text window's caret as the window procedures see it: made when the window gets the
// focus or browse mode ends, removed when it loses it or browse mode starts, and the row
// and moves that queries and private messages ask for. The caret itself is the caret
// work's (text/Caret*.h), bound to the window's view.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The caret is made and shown (nothing in browse mode).
void ShowWindowCaret(EditorInstance* instance);
// The locator caret (larger, shown when the window became active) gives way to the normal
// one at a blink tick (tickTime: the message's time) a blink time or more after it came;
// nothing when it is not shown.
void EndLocatorCaret(EditorInstance* instance, DWORD tickTime);
// The message the system posts to the caret's window at each blink.
constexpr unsigned kCaretBlinkTick = 0x118;
// The caret is removed and the caret knows the window has no focus.
void RemoveWindowCaret(EditorInstance* instance);
// The row the caret stands on (-1 before there is a document) and a move to a row and
// byte column, scrolling the view to it.
int64_t WindowCaretRow(EditorInstance* instance);
void MoveWindowCaretTo(EditorInstance* instance, uint32_t row, int column);

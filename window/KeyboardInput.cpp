// Keyboard input of the text window. Bodies: issue 27 (key table around KeyToCommand,
// the Esc prefix, typing).
#include "window/WindowInput.h"

int HandleKeyDown(EditorInstance*, UINT, LPARAM) { return 0; }
void HandleCharInput(EditorInstance*, UINT, LPARAM) {}
int KeyDownToCommand(EditorInstance*, UINT, LPARAM) { return 0; }
void InsertImeResult(EditorInstance*, const WCHAR*, int) {}

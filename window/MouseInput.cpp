// Mouse input of the text window. Bodies: issue 27 (drags, margin clicks, cursors, wheel).
#include "window/WindowInput.h"

LRESULT OnLeftButtonDown(EditorInstance*, WPARAM, LPARAM, int) { return 0; }
void MouseButtonDown(EditorInstance*, WPARAM, POINT) {}
void MouseMove(EditorInstance*, POINT, int) {}
void MouseWheel(EditorInstance*, int) {}

// What WM_PAINT of the text window paints once the paint holds let it through.
#pragma once
#include <windows.h>

struct EditorInstance;

// The update rectangle of the text window on its paint DC: the text area in the
// background colour of the configuration, then the rows by the painter.
void PaintTextWindow(EditorInstance* instance, HDC dc, const RECT* update);
// The text background colour of the window's configuration.
COLORREF TextBackgroundColor(EditorInstance* instance);

// What WM_PAINT of the text window paints once the paint holds let it through.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/BarParts.h"

struct EditorInstance;

// The update rectangle of the text window on its paint DC: the text area in the
// background colour of the configuration, then the rows by the painter.
void PaintTextWindow(EditorInstance* instance, HDC dc, const RECT* update);
// The text background colour of the window's configuration.
COLORREF TextBackgroundColor(EditorInstance* instance);
// The rows of the view as they stand from the place's top row (the current horizontal
// scroll), painted into a DC of the caller's from its y 0 over width x height px, the
// margin included and without the ruler or the caret row's decoration, with the place's
// own selection: the picture of a second view. The view is put back as it was.
void PaintTextPicture(EditorInstance* instance, HDC dc, const ViewPosition* place, int width, int height);
// PaintTextWindow over area as the view now stands, with the place's selection marked
// instead of the live one (which may lie on the same rows): the split pane's picture.
void PaintTextAtPlace(EditorInstance* instance, HDC dc, const ViewPosition* place, const RECT* area);

// The off-screen image of the text window (fast replace all): while it stands, WM_PAINT
// copies it and the screen stays as it was when it was taken. Begin paints the client
// area into it and freezes the screen; end gives the freeze back (unless a macro held it
// before) and repaints the window.
int BeginTextWindowSnapshot(EditorInstance* instance);
void EndTextWindowSnapshot(EditorInstance* instance);
// WM_PAINT while an image stands: 1 when it was copied (or, without a bitmap, the area
// whitened).
int PaintTextWindowSnapshot(EditorInstance* instance, HDC dc, const RECT* update);

// The restore strip of full-screen mode: a 3-pixel band along the top edge of the frame,
// where the caption would be. Dragging down from it restores the window and starts moving
// it by its caption; a click gives a one-item "Restore window" menu.
#pragma once
#include <windows.h>

struct EditorInstance;

// Makes the strip once per window (EditorInstance::client.restoreButton); an existing
// strip is raised to the top of its siblings. 0 when it could not be made.
int CreateRestoreButton(EditorInstance* instance);
// Destroys the strip when the window has one.
void DestroyRestoreButton(EditorInstance* instance);
// The strip's window procedure (it subclasses a "static" control).
LRESULT CALLBACK RestoreStripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam);

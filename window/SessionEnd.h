// The end of a Windows session for an editor window: holding the shutdown while the save
// question may come, and the question itself.
#pragma once
#include <windows.h>

struct EditorInstance;

// Holds the shutdown with "Query save at Vessa Editor." on the window (Vista and later).
void BlockShutdownWithReason(HWND window);
void UnblockShutdown(HWND window);
void CancelSystemShutdown();
// 1 when the window may end: nothing to save, or the save question answered No, or Yes
// and the save left nothing unsaved; 0 on Cancel.
int QueryEndSession(EditorInstance* instance);

// The picture of the window's text area (under its headline bar, when it has one) for the
// taskbar: a 32-bit top-down DIB section of the size, opaque, owned by the caller; null
// when it cannot be made. The thumbnail leaves out the line numbers; the live preview
// keeps them and is framed by a sunken edge. The view is as it was afterwards.
HBITMAP DrawTaskbarPicture(EditorInstance* instance, HWND window, int thumbnail, int width, int height);

// The end-session window of a tabbed frame (window/EndSessionWindow.cpp: a hidden top-level
// window that receives the session-end messages for the frame, which as a child gets none,
// and on Windows 7 and later stands for the tab on the taskbar), made and destroyed as the
// frame enters and leaves a tab group.
#pragma once

struct EditorInstance;

// Made when missing (recreate: made again), destroyed for an untabbed frame.
void UpdateEndSessionWindow(EditorInstance* instance, int recreate);
void DestroyEndSessionWindow(EditorInstance* instance);

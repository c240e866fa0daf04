// The explorer and output panes of a tab group: the group's panes stand in its front tab.
// The window that becomes the front takes the panes over from the window that was the
// front (the resident process moves each pane window into this frame's host); a window
// that leaves for another group leaves its panes behind.
#pragma once
#include <windows.h>

struct EditorInstance;

// Takes over the panes of the group's previous front window (null or this frame: nothing
// to take), then lays the window out as the change needs.
void AdoptFrontPanes(EditorInstance* instance, HWND previousFront);
// Forgets both panes and closes their host windows: the panes belong to the old group.
void DropPaneHosts(EditorInstance* instance);
// Moves the window's frame out of its group into group g, tells the old front window and
// forgets the window's pane hosts (they stay with the old group's front window).
void MoveToTabGroup(EditorInstance* instance, int g);

// Tab mode on and off, and an editor window's two shapes: a top-level frame of its own, or
// a child frame inside the common frame of its tab group (a window of the resident
// process). A frame cannot change between the two, so a window that enters or leaves a
// common frame gets a new frame window: its child windows move over, the old frame is
// destroyed, and every place that kept the old handle is given the new one.
//
// Switching tab mode is a three-phase broadcast started by one window (ResetTabGroups):
// code 8 makes every window's saved partner handles independent of frame handles, code 3
// re-applies tab mode in every window (the initiator first), code 9 converts the handles
// back. All of it runs on each window's own thread; the switch of one window is serialised
// with the others by the mutex "TarnwickTabupdate".
#pragma once
#include <windows.h>

struct EditorInstance;
struct TAB_GROUP;

// Applies the tab-mode settings to this window (code 3 of WMX_TABS_UPDATE).
void TabModeSwitch(EditorInstance* instance, int initiator);
// Rebuilds all tab groups after the tab-mode setting changed (run by the window where it
// was switched).
void ResetTabGroups(EditorInstance* instance);
// Makes this top-level window a child of the group's common frame (asked of the resident
// window when the group has none yet), or the reverse.
void JoinCommonFrame(EditorInstance* instance, int show, TAB_GROUP* group);
void LeaveCommonFrame(EditorInstance* instance, int show, int formerGroup);
// Moves every child window of the old parent under the new one; the last SetParent result.
HWND ReparentChildren(HWND oldParent, HWND newParent);
// Destroys the window's big and small icons (as WM_GETICON gives them), then the window.
BOOL DestroyFrameWithIcons(HWND window);
// toTextWindows 1: each partner handle becomes its frame's text window; 0: back to frames.
void ConvertPartnerHandles(EditorInstance* instance, int toTextWindows);
// Sends WMX_TABS_UPDATE to every other editor window (the tabs inside common frames too).
void BroadcastTabsUpdate(EditorInstance* instance, WPARAM code, LPARAM argument);
// The resident window's frame for a group (WMX_COMMFRAME_REQUEST code 0); null on failure.
HWND RequestCommonFrame(EditorInstance* instance, HWND resident, int group, bool topmost);
// Re-parents the window's child frame into another common frame (a move between groups).
void MoveIntoCommonFrame(EditorInstance* instance, HWND commonFrame);
// The thread timer of an editor process (one a process, 1000 ms) that follows its
// common frame: a frame that is gone ends the editor's loop.
void SetFrameWatchTimer(EditorInstance* instance, int on);

// Walking the editor windows in stacking order. Every editor window is a frame of class
// "Tarnwick32Class"; in common-frame tab mode the top-level window is a common frame of the
// resident process and the editor frames are its children, so the walk enters each common
// frame and lists its child frames where the frame stands in the stacking order. The
// resident window, standby editors and pooled (idle) common frames are never listed.
#pragma once
#include <windows.h>

struct EditorInstance;
struct WINDOW_RECORD;

constexpr int EDITOR_LIST_MAX = 256;
enum EditorListFlags : int {
  EDITOR_LIST_MINIMIZED = 1,   // include minimised windows
  EDITOR_LIST_HIDDEN = 2,      // include hidden windows (the tabs behind the front one)
  EDITOR_LIST_UNASKED = 4,     // do not ask WMX_QUERY_HIDDEN before listing a window
  EDITOR_LIST_GROUP_FRAMES = 32,  // list the common frames themselves too
  EDITOR_LIST_FROM_TOP = 64,   // start from the own top-level window instead of the own frame
};

// A frame window of class "Tarnwick32Class".
bool IsFrameClassWindow(HWND window);
// The window is the common frame of one of the 64 tab groups.
bool IsTabGroupFrame(EditorInstance* instance, HWND window);
// A common frame that no editor has joined: hidden, disabled, without parent, in tab mode
// with common frames.
bool IsIdleFrame(EditorInstance* instance, HWND window);
// The topmost editor window, and the one below hwnd in the same walk; null at the end.
HWND GetFirstEditorWindow(EditorInstance* instance);
HWND GetNextEditorWindow(EditorInstance* instance, HWND hwnd);
// The editor windows from the own frame down the stacking order and round from the top
// back to it (the own frame first); at most capacity (and 256). out may be null to count.
int EnumEditorWindowsByZOrder(EditorInstance* instance, HWND* out, int capacity, int flags);
// In tab mode, one window per tab group that holds windows: its front tab, group after
// group (a minimised one only with EDITOR_LIST_MINIMIZED), read from the shared tab groups;
// a handle that is no editor frame any more is left out. At most capacity (and 64).
int TabGroupFrontWindows(EditorInstance* instance, HWND* out, int capacity, int flags);
// A window chosen from a list comes to the front: a minimised one is restored; in tab mode
// its common frame comes forward and it is asked to show as its group's visible tab.
void ActivateListedWindow(EditorInstance* instance, HWND window);
// In common-frame tab mode: the window's common frame becomes the foreground window.
void BringTabFrameForward(EditorInstance* instance, HWND window);

// Out of the maximised state before a placement: a hidden window (a tab behind its group's
// front) only loses WS_MAXIMIZE, so that it is not shown; a visible zoomed one is restored.
void RestoreFromMaximized(HWND hwnd);
// hwnd goes behind after without being activated, moved or sized; across the topmost band's
// edge it goes to the top of its own band instead. Nothing when they are the same window.
void PlaceBehindTopmostAware(HWND hwnd, HWND after);
// The top-level window of a goes directly behind that of b when both are topmost or both
// are not.
void PlaceWindowBehind(HWND a, HWND b);
// The keyboard messages waiting in this thread's queue go to hwnd; a WM_QUIT met among them
// is posted again and ends the forwarding.
void ForwardPendingKeys(HWND hwnd);
// With src, n handles are first copied to dst; then dst is reversed in place.
void ReverseHandleList(HWND* dst, const HWND* src, int n);
// A list box subclass: the digit keys 1-9 and 0 select the first to the tenth item, unless
// that item is the list's last (its empty end item). Installs itself on the list box.
void InstallDigitSelect(HWND listBox);

// The editor windows the Window menu lists (at most max), in the window table's order (in
// tab mode, unless the list follows the activation order, group by group in tab order);
// *total counts them all.
int EditorWindows(EditorInstance* instance, const WINDOW_RECORD** out, int max, int* total);
// The window's title from the table, else from the frame itself.
void WindowCaption(const WINDOW_RECORD* rec, char* out, int bytes);

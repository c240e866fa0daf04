// The numbering of editor windows that the window statements and values use (0 this
// window, 1 the next one in the switching order, ...) and the flow, caret and window
// statements that take a number as their first operand.
#pragma once
#include <windows.h>
#include <stdint.h>

struct MACRO_RUN_STATE;

// An editor frame handle as it is; -1 none; 0 this window's frame; otherwise a position
// in the order of editor windows. Null when nothing is found.
HWND ResolveEditorWindow(MACRO_RUN_STATE* rs, int64_t n, bool eligibleOnly);
// The same with -1 for none.
int64_t ResolveEditorWindowOr(MACRO_RUN_STATE* rs, int64_t n);
bool IsEligibleEditorWindow(MACRO_RUN_STATE* rs, HWND window);
int CountEditorWindows(MACRO_RUN_STATE* rs, bool eligibleOnly);
// The order number (from 1) of another editor window that shows the file, -1 when none.
int FindEditorWindowByFile(MACRO_RUN_STATE* rs, const char* name);
// The order of an editor frame (tarnwickorder): 0 this window; a number that is no
// handle comes back unchanged when it lies in -1 .. max(32, window count) - 1, else -1.
int64_t EditorWindowOrder(MACRO_RUN_STATE* rs, int64_t v, bool visibleOnly);

// A tab group as the tab values read it: its live editor frames in the group list's
// order (the rightmost tab first, the leftmost last) and its front window.
struct MacroTabGroup {
  int index;   // the group's number, -1 when none
  int count;
  HWND front;
  HWND windows[128];
};
// The tab group that lists the window (from the host's tab order when it has one, else
// from the shared tab groups); false, with index -1, when no group lists it or tab mode
// is off.
bool MacroTabGroupOf(MACRO_RUN_STATE* rs, HWND window, MacroTabGroup* out);
// The tab group of that number; false when it holds no window.
bool MacroTabGroupAt(MACRO_RUN_STATE* rs, int index, MacroTabGroup* out);
// The number of tab groups that hold windows.
int MacroTabGroupTotal(MACRO_RUN_STATE* rs);

const uint8_t* ExecuteFlowStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);

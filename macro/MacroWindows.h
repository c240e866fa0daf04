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

const uint8_t* ExecuteFlowStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor);

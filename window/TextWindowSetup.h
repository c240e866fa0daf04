// Four small behaviours of the text window: its set-up at creation; the middle-button
// auto-scroll that the main loop feeds while it runs; browse mode (the caret removed, the
// view scrolls like a viewer); range edit following the caret out of its range.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// WM_CREATE of the text window: the document's empty text, the view and its fonts, the
// layout settings, file drops on the frame, the line-number margin and the ruler.
// 0 when the document's memory could not be had (the window is not made).
int InitTextWindow(EditorInstance* instance, HWND textWindow);
// A clock seam for the tests of the slow-line question (exported by name): every reading
// of the colouring's clock runs the milliseconds ahead; 0 leaves it as the system's.
extern "C" void EditorSkewColorClock(DWORD milliseconds);
// The frame takes files dropped on it (WM_DROPFILES), or no longer.
void AcceptDroppedFiles(HWND frame, int on);
// WM_DESTROY counterpart: the document's memory is released.
void FreeTextWindowDocument(EditorInstance* instance);

// --- auto-scroll -----------------------------------------------------------------------

// One tick's work for a cursor |distance| px from where the press started.
struct AutoScrollStep {
  int lines;       // rows a tick scrolls
  int speedIndex;  // 0..10
};
AutoScrollStep AutoScrollStepFor(int distance);
// Tick interval (ms) of a speed index; out-of-range indexes are clamped.
UINT AutoScrollInterval(int speedIndex);

// Set by the press that starts an auto-scroll when it switched browsing on; the stop
// switches browsing off again and clears it. One per process.
extern int g_autoScrollBrowse;
// The window's own middle-button action: the auto-scroll from the press at client (the
// text window's coordinates), with its round marker there and browsing on while it runs.
void StartAutoScroll(EditorInstance* instance, POINT client);
void StopAutoScroll(EditorInstance* instance);
// For every message of the main loop while the auto-scroll runs: 1 when it is consumed.
int AutoScrollFilter(EditorInstance* instance, HWND window, UINT message, WPARAM wParam);
// One timer tick: scrolls by the cursor's distance from the start.
void AutoScrollTick(EditorInstance* instance);

// --- browse mode and range edit ----------------------------------------------------------
void ToggleBrowseMode(EditorInstance* instance);  // command 187
// Browsing without a caret holds the free cursor at 2 (on 1) and gives the setting back
// (on 0); the setting is kept aside in the configuration (FreeCursorKept), where a
// configuration loaded meanwhile puts its own. ClientPart::freeCursorForced tells which.
void ForceFreeCursor(EditorInstance* instance, int on);
// After every caret move: caretRow is the row the caret now stands on.
void FollowRangeEdit(EditorInstance* instance, uint32_t caretRow);
// Scrolls the view by rows (negative: up) within the document.
void ScrollViewRows(EditorInstance* instance, int rows);

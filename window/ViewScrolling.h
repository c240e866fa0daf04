// The text window's scroll bars and scrolling as the window drives them: the bar
// controls (child windows placed by the layout), the scroll-bar messages, and the one
// entry point for everything else that scrolls the view by rows (mouse wheel, drags,
// auto-scroll, linked windows).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Creates, moves or destroys the vertical and horizontal bars and the size box for the
// text window's client size and the bar settings; the view's bar handles follow.
void PlaceScrollBarControls(EditorInstance* instance);
// The width the text window needs to show the wrap column: its client edge, the columns,
// the margin, the vertical bar and the bars docked beside the text.
int TextWindowWidthForWrap(EditorInstance* instance);
// The frame's size for the wrap column on its monitor: the text window's width for it (at
// most the work area's) and the work area's height, each with the frame's borders.
int FrameWidthForWrap(EditorInstance* instance, int* width, int* height);
// WM_GETMINMAXINFO of the frame. Narrow maximise ("AutoShrink"): a maximised frame is as
// wide as the wrap column needs (at most the work area) and as tall as the work area.
// Super maximise ("SuperMax"): caption, menu and the bars below the text lie past the
// monitor's edges. 1 when the values were set.
int FrameMinMaxInfo(EditorInstance* instance, MINMAXINFO* info);
// The maximised size and place of full screen, as super maximise gives them: a tab that
// takes a full-screen window's place gets the same rectangle. 1 when the values were set.
int FullScreenMaxSize(EditorInstance* instance, MINMAXINFO* info);
// WM_NCCALCSIZE of an editor's frame or a common frame: in full screen the whole window is
// client area (the menu bar stays the frame's, for its keys, but takes no room), and it
// reaches below the window's bottom edge by the bars docked below the text when full
// screen came, which the layout then places out of sight; otherwise the system's.
LRESULT FrameNcCalcSize(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam);
// The layout's part of that in full screen, once the bars' sizes are known: the pixels at
// the client area's bottom that the layout leaves empty (also given to the docked-bar
// list), so that a bar turned off since full screen came gives its room to the text and
// one turned on stands on the screen at once. 0 outside full screen.
int FullScreenSlackBelow(EditorInstance* instance);
// 1 when the frame's width follows the wrap column ("AutoShrink" in force for this window:
// not tabbed, not super maximised, no column mode, no vertical writing, no size given).
int ShrinksToWrapColumn(EditorInstance* instance);
// "AutoShrink": a frame wider than the wrap column needs is made that narrow (not while
// maximised, iconic, tabbed, in a column mode, vertical writing or with a size given at
// the start). 1 when the frame was resized.
int ShrinkFrameToWrapColumn(EditorInstance* instance);

// WM_VSCROLL / WM_HSCROLL of the text window (code = LOWORD(wParam)); the thumb position
// is read from the control.
void HandleVScroll(EditorInstance* instance, int code);
void HandleHScroll(EditorInstance* instance, int code);
// The view moves by rows (> 0 toward the end) or to a top row, clamped to the document;
// only the uncovered rows are repainted, the bars follow and the caret is placed again
// (hidden while it is off the screen).
void ScrollTextViewRows(EditorInstance* instance, int rows);
void ScrollTextViewToRow(EditorInstance* instance, uint32_t topRow);

// The split pane: a second view of the document beside the text window. The window has
// one live view (one caret, one scroll position); the pane shows a picture of the text as
// it stood at another place, painted by the text window's own painter. Clicking the pane
// or the switch command swaps the two: the picture's place becomes the live view's and
// the live view is frozen into the picture. Mode 1 puts the pane below or above the text
// window, mode 2 to its right or left; the frame's layout gives the text window the rest.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/BarParts.h"

struct EditorInstance;

// Commands 140 (Divide window), 406 (Divide window R-L) and 142 (Switch divided window).
void DivideWindowCommand(EditorInstance* instance);
void DivideWindowRightLeftCommand(EditorInstance* instance);
void SwitchDividedCommand(EditorInstance* instance);
// The macro statement `split`: 1 or 2 switch the split pane of that mode; anything else
// ends a split pane, else switches the divided view.
void SplitStatement(EditorInstance* instance, int mode);
// The pressed state of the toolbar buttons and menu checks of 140 and 406.
int SplitButtonPressed(const EditorInstance* instance, int command);
// 1 or 2: the split pane's mode; 3: the divided view; 0: neither.
int SplitMode(const EditorInstance* instance);
// Which part is live: 1 the upper or left one, 2 the lower or right one; 0 no split.
int SplitState(const EditorInstance* instance);

// 0 when the pane could not be made (a text window too small for it).
int CreateSplitPane(EditorInstance* instance, int mode);
void EndSplitPane(EditorInstance* instance);
// The pane and its picture go with the text window, the layout left alone.
void FreeSplitPane(EditorInstance* instance);
void SwapSplitPane(EditorInstance* instance, int user);
// The picture painted again at the current sizes (after a change of the text's look).
void RefreshSplitPane(EditorInstance* instance);
// The frame's layout: the pane takes its part of the area left for the text window, which
// is reduced to the rest. Ends the split when the text window would be 8 px or smaller.
void LayoutSplitPane(EditorInstance* instance, RECT* area);

// Around a re-wrap of the whole document: the frozen places of the split pane and the
// divided view go to logical lines and back to the rows those lines now have.
void SplitPaneRowsToLines(EditorInstance* instance);
void SplitPaneLinesToRows(EditorInstance* instance);

void CaptureViewPosition(EditorInstance* instance, ViewPosition* position);
void ApplyViewPosition(EditorInstance* instance, const ViewPosition* position);

// --- the divided view (bars/SplitWindowDivided.cpp) -----------------------------------------
// The text window itself cut into two halves one above the other: one live, the other a
// picture of the text at the frozen position. 1 when made; refused silently in vertical
// writing and with several text columns, with a beep when fewer than 3 rows show.
int CreateDividedView(EditorInstance* instance);
// keepLayout: the scroll bars are left for the caller to update.
void EndDividedView(EditorInstance* instance, int keepLayout);
// The halves exchange roles (the divider stays): the picture's position becomes the live
// view's. Nothing while a macro holds the screen.
void SwapDividedView(EditorInstance* instance, int redraw);
// The border moved so that the picture shows that many rows.
void ResizeDividedView(EditorInstance* instance, int bitmapRows);
int DividedViewOn(const EditorInstance* instance);
// 0 off, 1 the live half is the upper one, 2 the lower one.
int DividedViewState(const EditorInstance* instance);
// The view's sizing ends here: while the view is divided the geometry becomes the live
// half's (and the division ends when the window is too low for it).
void FitDividedView(EditorInstance* instance);
// The text window's paint: the part of the update rectangle the live view paints, and the
// picture with its divider for the rest.
void ClipToLiveHalf(EditorInstance* instance, RECT* update);
void PaintDividedViewBitmap(EditorInstance* instance, HDC dc, const RECT* update);
void FreeDividedViewBitmap(EditorInstance* instance);
void RedrawLiveHalf(EditorInstance* instance);
void KeepCaretInLiveHalf(EditorInstance* instance);
// After changes of the text's look (settings, colours, saving): both pictures again.
void RefreshSplitViews(EditorInstance* instance);
// After an edit: the pictures show the document as it now is at their next paint.
void SplitViewsTextChanged(EditorInstance* instance);

// --- the divider bar ----------------------------------------------------------------------
// y (client) lies within half a row of the divider of the divided view.
int IsPointOnDivider(EditorInstance* instance, int y);
int IsPointInPicture(EditorInstance* instance, int y);
// A client point in the live text's frame (left margin and text-area top taken off).
POINT WindowToTextPoint(EditorInstance* instance, POINT point);
// The inverted one-pixel drag line at the drag y; drawing it twice erases it.
void DrawDividerDragLine(EditorInstance* instance);
// y in the text area: snapped to whole rows, kept between 0 and the last row's edge.
void MoveDividerDragLine(EditorInstance* instance, int y);
// The text window's mouse: a press on the divider starts its drag (1: taken); a press on the
// picture swaps the halves first and is then the live view's (0).
int DividerButtonDown(EditorInstance* instance, int x, int y);
// 1 when the move was the divider's (a drag, or the cursor over it).
int DividerDragMove(EditorInstance* instance, int x, int y);
// The release: at the top or bottom edge the division ends (the live text stays), elsewhere
// the border moves to the release row. 1 when a drag ended.
int EndDividerDrag(EditorInstance* instance);

// --- the window-switch commands (bars/SplitWindowSwitch.cpp) --------------------------------
// 61, 226 and 359 switch forward, 120, 227 and 360 backward. Outside a macro the other
// part of a divided view or split pane in that direction is made live first; else the
// neighbouring editor window is activated and told which way the switch came. 1 when
// something was switched.
int SwitchEditorWindow(EditorInstance* instance, int command, int inMacro);
// The part in the direction, made live: 1 when there was one to switch to.
int SwitchToOtherPart(EditorInstance* instance, int command);
// The window a switch came into (WMX_DIVIDED_REFRESH): forward, the upper or left part is
// live, backward the lower or right one.
void ShowSwitchedPart(EditorInstance* instance, int command);

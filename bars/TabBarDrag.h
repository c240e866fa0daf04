// The tab bar's close buttons (the mini close button at the bar's right end and the
// per-tab close buttons) and the drag of tabs: within the bar to reorder the group, onto
// another group's window to move the tab there, anywhere else to make it a group of its
// own. The bar's container procedure (TabBar.cpp) hands these messages over.
#pragma once
#include <windows.h>
#include <commctrl.h>

struct EditorInstance;
struct TabBarState;

// Messages from the tab control's subclass to the container (private numbers).
enum TabBarMessage : UINT {
  TABBAR_DRAG_START = 1202,     // a press on the selected tab
  TABBAR_CLOSE_PRESS = 1219,    // wParam a tab: 1 when a press on its close button is taken
  TABBAR_MOUSE_MOVE = 1220,     // the control's WM_MOUSEMOVE
  TABBAR_CLOSE_MODE = 1221,     // the close mode to hit-test with, 0 for none
  TABBAR_FEEDBACK = 1124,       // draws or erases the drag feedback
};

constexpr int TAB_MINI_CLOSE_WIDTH = 24;

// Messages of the container handled here; true when taken, with its answer in *result.
bool TabBarDragMessage(EditorInstance* instance, HWND container, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result);
// The hit test of the tab control extended by the close-button boxes (flags 2 on a box).
LRESULT TabCloseHitTest(EditorInstance* instance, HWND control, TCHITTESTINFO* info, LRESULT own);
// Draws the mini close button into the container's DC.
void PaintMiniCloseButton(EditorInstance* instance, HDC dc, const RECT& client);
// The point (container client coordinates) lies on the mini close button.
bool OverMiniClose(HWND container, POINT p);
// Repaints the rightmost 24 pixels of the container.
void InvalidateTabBarButtons(EditorInstance* instance);
// The tab under the cursor is the selected one: a release and a press of the primary
// button are synthesised so that its drag starts again in this window.
void RestartTabDrag(EditorInstance* instance);
// The group holds fewer than two windows and this window's document is an empty, untitled,
// unmodified one: the mini close button is drawn disabled and does nothing.
int IsLoneEmptyTab(EditorInstance* instance);
// The restart flag of RestartTabDrag, taken (and cleared) by the subclass's next press.
bool TakeTabDragRestart();
// Fills the rectangle with a colour (both files of the bar paint so).
void FillSolidRect(HDC dc, const RECT* r, COLORREF colour);
// The drop position among the tabs for a point (container client coordinates).
int DropIndexAtPoint(HWND control, POINT p);

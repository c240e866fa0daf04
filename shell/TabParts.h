// What an editor window keeps of tab mode: its tab bar, the state of the switches between
// its two shapes (a top-level frame of its own, or a child frame inside a common frame of
// the resident process), and what a common frame keeps of the tab it shows. Members of
// EditorInstance; what works on them is bars/TabBar.h, shell/TabGroups.h and
// window/TabMode.h, and app/CommonFrame.h in the resident process.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct EditorInstance;

// The tab bar ("TW32TABEDIT" holding a "SysTabControl32"); zeroed with the instance,
// the indexes -1 while a bar stands.
struct TabBarState {
  EditorInstance* owner;
  HWND container;
  HWND control;
  WNDPROC controlProc;       // the tab control's own procedure, called by the subclass
  HFONT font;                // not owned
  HFONT ownFont;             // the font of "TabEditFont", owned
  int32_t width, height;     // 0 while the bar is not shown
  int32_t itemHeight;        // as the control last reported it
  HIMAGELIST images;         // owned, made again by every rebuild
  uint8_t ownerDraw;         // the control draws through the container
  uint8_t themed;            // visual styles draw the control and its close buttons
  uint8_t reorder;           // the order was filtered while windows were cycled: rebuild later
  uint8_t hoverTimer;        // timer 101 runs
  int32_t clickedTab;        // set while a click on another tab is handled
  int32_t refreshing;        // RefreshTabBar runs (a nested rebuild is refused)
  uint8_t paneChanges;       // bit 0: lay the window out again, bit 1: size the pane hosts
  uint8_t layoutGuard;
  uint8_t resetMark;         // set while this window rebuilds the tab groups
  uint8_t refreshGuard;      // a placement is being taken over: no rebuild in between
  int32_t iconKind;          // the document icon kind last put on the common frame
  int32_t pressedClose;      // the tab whose close button is held, -1
  int32_t hoveredClose;      // the tab whose close button shows hot, -1
  int32_t hoveredImage;      // the image that tab had before, -1
  HWND closeButton;          // the close button of "close button (auto)", a child of the control
  HICON frameIcons[2];       // the icons last set on the common frame (big, small)
};

// The window's tab mode apart from its bar.
struct TabModeState {
  uint8_t applied;           // the tab-mode flag as TabModeSwitch last applied it
  uint8_t frameWatch;        // the frame-watch timer runs
  uint8_t switching;         // a tab-mode switch runs in this window
  HWND partners[2];          // editor windows kept for the always-on-top handling
  // A common frame: the misses of its active tab, the tab that holds a menu loop, the
  // focus move it makes itself and whether its tabs are being checked.
  int32_t missCount;
  int32_t menuLoopDepth;
  HWND menuLoopTab;
  uint8_t movingFocus;
  uint8_t sizing;
  uint8_t ncPaintGuard;
};

// The docked-bar list of an editor frame: the pane hosts (explorer, outline, output) dock
// to the four sides of the frame's client area in rows (bands); the fixed bars of the
// frame (toolbars, tab bar, function-key bar, status bar, the network add-in's web view)
// take their room first. From both the layout computes the room each side takes, the
// strip of one bar and what is left for the text window.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

constexpr int DOCK_BAR_MAX = 16;
enum DockSide : int32_t { DOCK_LEFT = 0, DOCK_RIGHT = 1, DOCK_TOP = 2, DOCK_BOTTOM = 3 };

// A window value that asks for every listed bar.
#define DOCK_ALL_BARS (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))

// One docked bar (24 bytes as the layout keeps it).
struct DockBarEntry {
  int32_t row;     // ordering key; entries of one row share a band
  int32_t side;    // DockSide
  HWND window;     // identifies the entry; never null
  int32_t size;    // width for the left and right sides, height for top and bottom
  int32_t spare;
};
static_assert(sizeof(DockBarEntry) == 24, "a docked-bar entry is 24 bytes");

// The room the frame's own bars take, kept up to date by the bars themselves.
struct DockFixedBars {
  int32_t toolbarHeight;        // all docked toolbars together
  int32_t webViewWidth;         // the network add-in's embedded view (0 when not shown)
  int32_t webViewHeight;
  int32_t tabBarHeight;         // 0 without a tab bar
  int32_t tabBarAtBottom;       // 1: "TabEdit" places the tab bar below the text
  int32_t funcKeyBarHeight;
  int32_t statusBarHeight;
  int32_t statusBarDockedHeight;  // its height beside the function-key bar
  int32_t statusBarDocking;       // the status bar docks beside the function-key bar
};

struct DockBarList {
  EditorInstance* owner;
  int32_t count;                // 0..16
  DockBarEntry entries[DOCK_BAR_MAX];
  DockFixedBars fixed;
  HWND frame;                   // whose client area the rectangles are in
  int32_t slackBelow;           // pixels of the client area's bottom left empty (full screen)
};

// Adds a copy of entry, first removing an entry of the same window (re-adding moves a
// bar): before the first entry with a greater row, else at the end. 0 for a null window
// or a full list.
int AddDockedBar(DockBarList* list, const DockBarEntry* entry);
// 1 when the window's entry was removed (later entries move up).
int RemoveDockedBar(DockBarList* list, HWND window);
// Index of the window's entry, -1 when unlisted; DOCK_ALL_BARS gives count.
int FindDockedBar(const DockBarList* list, HWND window);
int SetDockedBarSize(DockBarList* list, HWND window, int size);
int SetDockedBarSide(DockBarList* list, HWND window, int side);
int GetDockedBarSide(const DockBarList* list, HWND window);  // -1 when unlisted

// Pixels a side takes, fixed bars included, by what lies outside the given bar: a listed
// bar counts the bars before it, DOCK_ALL_BARS counts all, null (or an unlisted window) none.
int GetDockLeftExtent(const DockBarList* list, HWND window);
int GetDockRightExtent(const DockBarList* list, HWND window);
int GetDockTopExtent(const DockBarList* list, HWND window);
int GetDockBottomExtent(const DockBarList* list, HWND window);
// The bar's strip of the frame's client area; DOCK_ALL_BARS: the room left for the text
// window; null: the client area less the fixed bars.
void GetDockedBarRect(const DockBarList* list, HWND window, RECT* out);
// The same from a given client rectangle (the frame's is read by GetDockedBarRect).
void DockedBarRectIn(const DockBarList* list, HWND window, const RECT* client, RECT* out);

// Where a new editor frame goes, and how positions are remembered: the last position
// kept in "WinPos", the fixed start position of the settings, the command-line
// position options, and a cascade of default positions shared by all processes.
#pragma once
#include <windows.h>

struct EditorInstance;

constexpr int kPlaceDefault = static_cast<int>(0x80000000);  // let the system choose

struct InitialWindowRect {
  int x, y, cx, cy;  // kPlaceDefault where the system chooses
  int state;         // 0 normal, 1 maximised, 2 maximised with the normal rectangle in x..cy
  int primary;       // the chosen monitor is the primary one (or unknown)
  RECT work;         // the chosen monitor's work area
  int fromLastPos;
  int defaulted;     // the cascade gave the position, or the system will
};

// "WinPos": x, y, cx, cy and max (0 normal, 1 minimised and to be restored maximised,
// 2 maximised with the normal rectangle).
void LoadLastWinPos(RECT* rect, int* max);
void SaveLastWinPos(const RECT* rect, int max);
BOOL GetFramePlacementForSave(HWND frame, RECT* rect, int* max);
// Fills a missing size (three quarters of the work area) and a missing position (one
// caption height further down the shared cascade).
void CascadeDefaultPosition(EditorInstance* instance, InitialWindowRect* place);
// Moves the window (no size change) inside the rectangle; 0 when no move was needed.
BOOL KeepWindowInRect(HWND window, const RECT* bounds);
void ClampRectInto(RECT* rect, const RECT* bounds);
void ComputeInitialWindowRect(EditorInstance* instance, InitialWindowRect* place, int fromOptions);
void OffsetFromIdenticalWindows(EditorInstance* instance, const RECT* bounds);
// Full screen: a top-level frame maximised without its caption and sizing frame (it then
// covers its monitor, and the system, or a window manager, knows it as full screen).
bool IsZoomedOverWorkArea(HWND window);
// The frame's style for full screen: without (on) or with again (off) the caption and the
// sizing frame. frameChanged lays the non-client area out at once; leave it out when a
// move or size change of the window follows.
void SetFullScreenStyle(HWND window, bool on, bool frameChanged);
// The placement a tab takes over from window (GetWindowPlacement's result): on Windows 7
// and later the record's rectangle is the window's present one, in work-area coordinates
// of its monitor, since the normal position of a window that was snapped or moved while
// maximised is not where it stands; earlier a copy of the normal position.
BOOL GetPlacementForTab(HWND window, struct TabPlacementRecord* out);
// 1 with the centre of the frame's monitor, or 0 with (0, 0) on the primary monitor.
int GetMonitorCentre(EditorInstance* instance, POINT* centre);

// Routines shared by the editor's dialogs, pop-ups and owner-drawn lists: the resizable
// dialog layout, monitor and work-area placement, menu buttons, the shade overlay, tree
// glyph bitmaps, colour blends, the taskbar tab interface, clipboard opening with a retry
// box and the dialog-template loader that applies the user's dialog font.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <stdint.h>

// --- resizable dialogs ---------------------------------------------------------------------------
// One per resizable dialog. The owner restores the last four fields from the dialog's settings
// before DlgLayoutInit and saves them after the dialog ends.
struct DLGLAYOUT {
  HWND sizeGrip;   // the size-grip child or null
  RECT client;     // client rectangle at the last layout; the movers measure growth against it
  RECT start;      // window rectangle at creation (screen)
  int32_t skipMove;  // set while the layout itself moves the dialog
  int32_t skipSize;
  int32_t offsetX, offsetY;  // how far the user moved the dialog from its start
  int32_t width, height;     // the size the user left it at (0: the template's)
};

void DlgLayoutInit(DLGLAYOUT* layout, HWND dialog, int sizeGrip);
void DlgLayoutMinMaxInfo(const DLGLAYOUT* layout, MINMAXINFO* info, int fixedHeight);
void DlgLayoutOnMove(DLGLAYOUT* layout, HWND dialog);
void DlgLayoutOnSize(DLGLAYOUT* layout, HWND dialog);
void DlgLayoutSaveClient(DLGLAYOUT* layout, HWND dialog);  // after the controls were moved
// Movers and growers work in client coordinates, keep the z-order and never activate.
void DlgLayoutGrow(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutGrowWidth(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutGrowHeight(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutAnchorRight(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutAnchorRightGrowHeight(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutAnchorBottom(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutAnchorBottomRight(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutAnchorBottomGrowWidth(const DLGLAYOUT* layout, HWND dialog, HWND control);
void DlgLayoutCenterBottom(const DLGLAYOUT* layout, HWND dialog, HWND control);
// WM_NCHITTEST of a dialog that only resizes horizontally: 1 when it answered (DWLP_MSGRESULT).
int DlgLayoutHitTestHorizontal(HWND dialog, LPARAM lParam);

// --- monitors and placement ----------------------------------------------------------------------
struct MonitorQuery {
  int mode;      // 0 count, 1 fetch the target-th monitor, 2 find the monitor holding place's centre
  int index;     // running index
  int target;    // mode 1: the wanted index; mode 2: the found index
  int found;     // mode 1: the target was met
  RECT monitor;  // mode 1 output
  RECT work;     // mode 1 output
  RECT place;    // mode 2 input
};
BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM query);
int GetMonitorCount();                      // 0 when monitors cannot be enumerated
int MonitorIndexFromRect(const RECT* rect);  // 0 by default
// 1 for the primary monitor (also a null handle or a failed query: screen and SPI work area).
int GetMonitorRects(HMONITOR monitor, RECT* monitorRect, RECT* workArea);
int GetMonitorRectsByIndex(int index, RECT* monitorRect, RECT* workArea);
int GetWindowMonitorRects(HWND window, RECT* monitorRect, RECT* workArea);
int MonitorIndexOfWindow(HWND window);
void MoveWindowToMonitor(HWND window, int index, HMONITOR monitor, int noActivate);
// size: width in the low 16 bits, height in the high 16 bits, 0 for the window's own.
void FitWindowToWorkArea(HWND window, DWORD size, int taskbar, HWND reference);
void PlaceWindowAtCursor(HWND window);
void GetTaskbarRect(APPBARDATA* data);
// A top-level window without its caption: full screen, or on its way into or out of it.
bool HasFullScreenStyle(HWND window);

// --- windows and controls ---------------------------------------------------------------------------
void EnableDlgItem(HWND dialog, int id, BOOL enable);
void ShowDlgItem(HWND dialog, int id, BOOL show);
void ShowEnableDlgItem(HWND dialog, int id, BOOL on);
void GetChildRect(HWND child, RECT* rect);
void GetDlgItemRect(HWND dialog, int id, RECT* rect);
void SetTopmost(HWND window, BOOL topmost);
// The Close item of the window's system menu greyed (or enabled again); the previous state
// as EnableMenuItem gives it, -1 without a system menu.
UINT EnableSystemClose(HWND window, BOOL enabled);
BOOL IsTopmost(HWND window);
void SetMenuItemChecked(HMENU menu, UINT command, BOOL checked);
void SetMenuItemEnabled(HMENU menu, UINT command, BOOL enabled);
void SetMenuItemRadio(HMENU menu, UINT command, BOOL checked);
void SetBigIcon(HWND window);
// After a popup (a dialog, a message box, a menu) closed over the frame that holds window:
// when the frame, or a window inside it, belongs to another process, the whole frame is
// repainted. The system tells such a child to paint, but leaves the part the popup covered
// showing the parent's background; a frame of this process alone is left as it is.
void RepaintFrameAfterPopup(HWND window);
// Colours of an owner-drawn list item; returns the last colour read.
COLORREF GetListItemColors(const DRAWITEMSTRUCT* item, COLORREF* text, COLORREF* back);
// text is internal text. Returns the width of the check square.
int DrawCheckListItem(const DRAWITEMSTRUCT* item, const char* text, BOOL checked);
void ListViewEnsureVisibleMargin(HWND list, int item, int count, int margin);
void ListViewShowSelection(HWND list, int margin);
LPARAM TreeViewGetSelectedParam(HWND tree);
void ListBoxMoveItem(HWND dialog, int id, int from, int to);
void GetListBoxMaxTextWidth(HWND list);
void SetComboMinVisible(HWND combo, int count);
void AppendToEditControl(const char* text, HWND edit);  // internal text
HWND ChildWindowFromScreenPoint(HWND window, POINT screen);
HWND GetTopLevelWindow(HWND window);
int EnableTopLevelWindow(HWND window, BOOL enable);  // 1 when it was enabled before
HWND FindEditorFrame(HWND window);
void AttachThreadInputToWindow(HWND first, HWND second, BOOL attach);
HINSTANCE ShellOpen(const char* path);
#include "platform/RegistryTable.h"  // RegDeleteKeyTree
WORD GetExeMachine(const char* path);  // 0x8664 for x64; 0 for anything that is not a PE file
HRESULT TaskbarListCommand(HWND window, int command, HWND second);

// --- menu buttons ------------------------------------------------------------------------------------
void SubclassMenuButton(HWND dialog, int id);
LRESULT CALLBACK MenuButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
UINT TrackButtonMenu(HWND dialog, int id, HMENU menu);  // the chosen command or 0

// --- shade overlay ---------------------------------------------------------------------------------------
int ShowShadeOverlay(const RECT* rect, HWND above, HRGN region);  // 0 without composition
LRESULT CALLBACK ShadeOverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DismissShadeOverlay();
void DestroyShadeOverlay();
HWND ShadeOverlayWindow();  // the overlay or null

// --- bitmaps and colours -----------------------------------------------------------------------------------
// Two glyphs side by side: the closed one (plus) at x 0, the open one (minus) at x 16.
void CreatePlusMinusBitmap(int glyphSize, HDC* dc, HBITMAP* bitmap);
void CreateDotPatternBitmap(int size, HDC* dc, HBITMAP* bitmap);
void DeleteMemoryBitmap(HDC dc, HBITMAP bitmap);
void DeleteMemoryBitmap2(HDC dc, HBITMAP bitmap);
void DrawExpanderGlyph(HWND window, HDC target, int x, int y, int width, int height, HDC bitmapDc, BOOL open);
COLORREF BlendColorHalf(COLORREF a, COLORREF b);
COLORREF BlendColorQuarter(COLORREF a, COLORREF b);  // (3a + b) / 4
// A close button as DrawFrameControl(DFC_CAPTION, DFCS_CAPTIONCLOSE | state) draws it, with
// the cross drawn in lines: the system draws that glyph from a symbol font that a system
// may lack (it then shows a letter). state: DFCS_PUSHED, DFCS_INACTIVE, DFCS_FLAT, DFCS_HOT.
void DrawCloseButton(HDC dc, const RECT* r, UINT state);

// --- clipboard and dialog templates ----------------------------------------------------------------------
int OpenClipboard2(HWND window, int noRetry);  // 1 when the clipboard is open
// The same with chosen polling times (5000 ms first, 100 ms after each Retry in OpenClipboard2).
int OpenClipboard2Ex(HWND window, int noRetry, DWORD firstMs, DWORD retryMs);
void DescribeClipboardOwner(char* out, int room);
// A copy of the RT_DIALOG resource, 64 bytes larger, with the user's dialog font applied.
DLGTEMPLATE* LoadDialogTemplate(const WCHAR* name, HMODULE module);
void FreeDialogTemplate(DLGTEMPLATE* copy);

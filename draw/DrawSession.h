// The draw session of a text window and the functions every drawing goes through: the
// origins (turned in vertical writing), erasing, the view's drawing resources, the
// derived drawing flags, the binding of the drawing globals of the text output, the
// column separator, the top line number and the off-screen snapshot.
//
// Sessions nest. Only the outermost ViewBeginDraw takes the text window's DC (GetDC),
// hides the caret and sets the origin; only the matching ViewEndDraw releases it and
// shows the caret. A paint path that holds a DC of its own (BeginPaint, a memory DC)
// lends it instead (ViewLendDc): nested sessions then count between 10000 and 10001
// and never take or release a DC. A session that ends more often than it began is
// absorbed: the count never stays below 0.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/ViewDrawState.h"

// --- sessions -------------------------------------------------------------------------------
void ViewBeginDraw(ViewDrawState* view);
void ViewEndDraw(ViewDrawState* view);

// One session for a scope: whatever path leaves it, the session ends.
struct ViewDrawScope {
  ViewDrawState* view;
  explicit ViewDrawScope(ViewDrawState* v) : view(v) { ViewBeginDraw(view); }
  ~ViewDrawScope() { ViewEndDraw(view); }
  HDC dc() const { return view->sessionDc; }
  ViewDrawScope(const ViewDrawScope&) = delete;
  ViewDrawScope& operator=(const ViewDrawScope&) = delete;
};

// WM_PAINT and the snapshot: with no session open, the DC becomes the session DC at
// count 10000, with the origin of text column `column` (0 for a single column) and
// OPAQUE mode; 1 when it was lent, 0 when a session was already open (it then draws
// on that session's DC). ViewReturnDc ends the loan while the count is 10000 again and
// gives the DC back its window origin.
int ViewLendDc(ViewDrawState* view, HDC dc, int column);
void ViewReturnDc(ViewDrawState* view);

// Painting into a DC of the caller's (PaintViewIntoDC): the DC is the session DC at
// count 1 until ViewEndDcLoan puts back the session DC and count found before.
struct ViewDcLoan {
  HDC previousDc;
  int32_t previousCount;
};
void ViewBeginDcLoan(ViewDrawState* view, HDC dc, ViewDcLoan* saved);
void ViewEndDcLoan(ViewDrawState* view, const ViewDcLoan* saved);

// --- origins and erasing -------------------------------------------------------------------
// The DC's window origin at (x, y) plus the origin base; in vertical writing at
// (base x - y, x + base y). old (may be null) receives the previous origin in view
// coordinates. The result is that of SetWindowOrgEx.
BOOL SetViewOrigin(ViewDrawState* view, HDC dc, int x, int y, POINT* old);
BOOL OffsetViewOrigin(ViewDrawState* view, HDC dc, int dx, int dy, POINT* old);
BOOL GetViewOrigin(ViewDrawState* view, HDC dc, POINT* out);
// Origin of text column n (0-based) of the multi-column layout on the session DC.
void SetColumnOrigin(ViewDrawState* view, int column);
// Fills the rectangle with the DC's background colour.
void EraseViewRect(ViewDrawState* view, HDC dc, const RECT* rect);
BOOL ViewPatBlt(ViewDrawState* view, HDC dc, int x, int y, int width, int height, DWORD rop);

// --- resources and flags -------------------------------------------------------------------
// (Re)creates the measuring and glyph DCs, the ruler brushes and the fold boxes inside a
// session; 1. The mark glyph strip is the row painter's and comes with it.
int RecreateViewResources(ViewDrawState* view);
// The mark glyph strip for the view font (inside RecreateViewResources, and after a
// font change that keeps the other resources); 0 when no bitmap could be made.
int RebuildMarkGlyphs(ViewDrawState* view);
// Deletes every GDI object of the view and zeroes the back-buffer size.
void ReleaseViewResources(ViewDrawState* view);
// The pattern brush every view selects into its measuring DC and the painters dot
// with: a 50% checkerboard, made once per process and never deleted.
HBRUSH ViewPatternBrush();
// Two-font flag and whole-row flag from the configuration, fonts and text.
void UpdateDrawFlags(ViewDrawState* view);
void UpdateColumnSeparator(ViewDrawState* view);
// The text-output layer draws through these; set by BindDrawView for the window whose
// fonts changed last (every window of the process shares them).
struct DrawGlobals {
  int32_t vertical;            // the configuration's vertical-writing switch
  int32_t verticalOptions;     // the byte that follows it in the configuration
  ViewDrawState* view;
  CTateconv* conv;
};
extern DrawGlobals g_DrawGlobals;
void BindDrawView(ViewDrawState* view);
// Process-wide: the system keeps iconic thumbnails of the windows (set by the shell).
extern int g_fIconicThumbnails;

// --- the top line number (kept only while line numbers show) ------------------------------
void UpdateTopLineNumber(ViewDrawState* view);
// Before the top row moves n visible rows down (Advance) or up (Retreat).
void AdvanceTopLineNumber(ViewDrawState* view, int n);
void RetreatTopLineNumber(ViewDrawState* view, int n);

// --- the off-screen snapshot (while grep, search and printing run) -------------------------
// The snapshot's own state and the two services it needs of the window.
struct ViewSnapshot {
  HDC dc;
  HBITMAP bitmap;              // null for a blank snapshot
  int32_t freezeWasOn;         // the running macro had frozen the screen before
  // Paints the whole text area into the DC at the view origin. Null: the area is erased.
  void (*paintTextArea)(ViewDrawState* view, HDC dc);
  // The screen freeze of a running macro: query (returns 1 when on), set and end.
  int (*screenFrozen)(ViewDrawState* view);
  void (*freezeScreen)(ViewDrawState* view, int on);
};
// blank 0: a bitmap of the client size holding the painted text area, the screen
// frozen; blank 1: only a DC compatible with the window. 1, or 0 when nothing could be
// made (nothing is left behind then).
int BeginOffscreenDraw(ViewDrawState* view, ViewSnapshot* snapshot, int blank);
void EndOffscreenDraw(ViewDrawState* view, ViewSnapshot* snapshot);
// WM_PAINT while a snapshot with a bitmap exists: copies it to the paint DC; 1 when it did.
int PaintFromSnapshot(const ViewSnapshot* snapshot, HDC dc, const RECT* rect);

// The text window's caret: the system caret, or in own-caret mode (the tab mode with
// common frames) a caret the editor draws itself by inverting a rectangle of the window
// and blinks with a thread timer. In own-caret mode an invisible system caret (an
// all-zero bitmap) still follows, so that the input method and accessibility clients
// keep finding the caret.
//
// The Sys* layer has the shape of the system caret functions and answers what they
// answer (0 when the system function was not called). Its state is process-wide: one
// own caret at a time, drawn into whichever window holds it. Layer functions that call
// each other raise a nesting count around the inner call, and the system function runs
// only at nesting 0, so an internal hide or destroy never disturbs the system caret.
// Window thread only.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextView;

// bitmap is ignored in own-caret mode (the system caret then gets the blank bitmap).
int SysCaretCreate(HWND window, HBITMAP bitmap, int width, int height);
int SysCaretDestroy();
int SysCaretSetPos(int x, int y);
int SysCaretShow(HWND window, int blink);
int SysCaretHide(HWND window);
int SysCaretGetPos(POINT* point);

void SetOwnCaretMode(int on);
int GetOwnCaretMode();
// The frame suspends blinking (the rectangle stays as it is) until the next show, move or create.
void SuspendOwnCaretBlink(int flag);
// End of WM_PAINT: the part of a shown, inverted own caret that the paint covered is
// inverted again (the paint drew over it).
void RepaintOwnCaret(HWND window, const RECT* paint);
// 0 when own-caret mode is off; else whether the caret rectangle meets the visible region
// of the DC (1 when the system cannot tell).
int IsOwnCaretVisible(HDC dc);

// What the layer holds of the own caret, for the window and its tests.
struct OwnCaretInfo {
  int created, shown, inverted, blink, timerRunning;
  HWND window;
  RECT rect;               // client px
};
void GetOwnCaretInfo(OwnCaretInfo* out);

// --- the caret of one view -----------------------------------------------------------------
// Size in px; the locator caret (nCaretKind 2) is 20 px larger (10 in width at column 0);
// vertical writing exchanges width and height.
void CreateViewCaret(TextView* v, HWND window, int width, int height);
// At a client point of the text area (the multi-column layout, character spacing and
// vertical writing applied).
void PositionViewCaret(TextView* v, int x, int y);
// Shown only when the window does not hold it, it exists, the window has the focus, the
// caret row is on screen, the window is not caret-less (unless a found string is shown)
// and no draw session is open.
void ShowViewCaret(TextView* v);
void HideViewCaret(TextView* v);
// Focus lost: hidden and destroyed.
void CaretOnKillFocus(TextView* v);

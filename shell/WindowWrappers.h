// Thin operations that the window code calls instead of the system functions, because
// an editor window has three situations the plain calls do not know: grep output going
// to standard output (the window stays invisible and must not grab the screen), tabs of
// a common frame (only the visible tab may claim activation and focus), and macros
// replaying keys (the physical key state must not leak into them).
#pragma once
#include <windows.h>

#include "platform/ShellServices.h"  // AppShowWindow, AppSetWindowPos
#include "platform/TimerIds.h"

struct EditorInstance;

constexpr UINT CAPS_LOCK_SCAN_CODE = 58;

// SetForegroundWindow, or 1 without a call while grep output goes to standard output.
BOOL AppSetForegroundWindow(HWND window);
// SetFocus, or null without a call in that mode.
HWND AppSetFocus(HWND window);

// Invalidates the whole frame (erasing it) unless redrawing is frozen.
void InvalidateEditorWindow(EditorInstance* instance);
// Tab mode is on and the window lives in a common frame.
bool IsTabbedWindow(const EditorInstance* instance);
// This frame is the visible window of its tab group (always true outside a tab group).
bool IsActiveTab(const EditorInstance* instance);
// GetActiveWindow / GetFocus, or null for a tab that is not its group's visible window.
HWND GetActiveWindowIfActiveTab(const EditorInstance* instance);
HWND GetFocusIfActiveTab(const EditorInstance* instance);
// A focus held by a window of another thread goes back to the frame.
void ReclaimFocus(EditorInstance* instance);
// The pointer hidden by typing comes back: always (menus, focus changes, dialogs).
void ShowHiddenCursor(EditorInstance* instance);
// The same on a mouse move: only when the pointer really moved from where typing hid it
// (hiding the pointer makes the system send a move of its own) or the window lost the focus.
void ShowHiddenMouseCursor(EditorInstance* instance, int force);
// Before a typed character goes in: the pointer hides while it stands over the text of a
// focused window whose document is loaded. ShowCursor is called once each way.
void HideMouseWhileTyping(EditorInstance* instance);
// Moves the cursor to where it is, so the window under it sets its shape again.
void RefreshMouseCursor();
// The default beep unless a macro runs or the window's beep is off; clears the pending beeps.
void ErrorBeep(EditorInstance* instance);
// False while a macro runs (its keys are replayed, not pressed); else the key's state.
bool IsKeyDown(const EditorInstance* instance, int key);
bool IsKeyDownAsync(const EditorInstance* instance, int key);
// The scan code a synthesised key carries: the system's, 58 for Caps Lock when it has none.
UINT KeyEventScanCode(UINT key, UINT systemScanCode);
// Synthesises a press (unless releaseOnly) and a release of the key.
void SendKeyEvent(UINT key, int releaseOnly);
// True as soon as the window is the foreground window; at most 3 checks 10 ms apart.
bool WaitForeground(HWND window);
// Removes the queued keyboard messages; a WM_QUIT met on the way is posted again.
void DiscardKeyMessages();
// The overwrite mode: the window's own with "InputMode" on, else the one all windows
// share in the helper block. Non-zero: overwrite.
int GetSharedModeValue(const EditorInstance* instance);
void SetSharedModeValue(EditorInstance* instance, int value);
// Binds the object to a free one of the frame's 8 timer slots (a timer it already holds
// is stopped first) and starts timer 200 + slot. SetTimer's result; 0 when all are taken.
UINT_PTR StartWindowTimer(EditorInstance* instance, void* object, UINT elapse, int value);
// Stops the slot bound to the object and frees it.
void StopWindowTimer(EditorInstance* instance, void* object);

// The handler of WMX_TABFOCUS_REPAIR, which the focus hook posts while dialogs move the
// focus: keeps the visible tab and the foreground in step. Making this window the visible
// tab is the tab bar's (g_pfnShowAsActiveTab); without a tab bar nothing is switched.
void RepairTabFocus(EditorInstance* instance);
extern void (*g_pfnShowAsActiveTab)(EditorInstance* instance);

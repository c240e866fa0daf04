// Every message box of the system is shown through these two calls, so that a
// test (or a headless run) can answer a box without a person; only PlatformMessageBoxW
// calls the system's box. An editor window's boxes come here through AppMessageBox and
// ShowMessageEx (shell/DialogRunners.h, shell/AppShell.h), which add the owner, the
// caption and the keyboard hooks; code below the shell calls these, or its host's box.
#pragma once
#include <windows.h>

// A hook sees the box as UTF-16 and returns the answer the box would have given
// (IDOK, IDYES, IDNO, ...). Returning 0 lets the real box show.
typedef int (*PlatformMessageBoxHookFn)(HWND owner, const WCHAR* text, const WCHAR* caption, UINT flags);

// Installs the hook for the whole process; null removes it. Returns the previous hook.
PlatformMessageBoxHookFn SetPlatformMessageBoxHook(PlatformMessageBoxHookFn hook);

// MessageBoxW through the hook.
int PlatformMessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT flags);
// The same for narrow texts in the ANSI code page (no escapes), widened as the system would;
// the hook still sees them as UTF-16.
int PlatformMessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);

// For a thread's WH_MSGFILTER hook around a message box: Escape in a box that shows Yes
// and No but no Cancel button answers No. True when the message was taken (it is then
// emptied and the box told No); the hook passes the call on either way.
bool EscapeMeansNoInBox(int code, LPARAM lParam);

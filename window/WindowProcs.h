// The editor's three window classes and their procedures.
#pragma once
#include <windows.h>

struct EditorInstance;

// Registers "Tarnwick32Class", "TW32CLIENT" and "Tarnwick32ReceiveEndSession" with the
// procedures below; the program does so before it starts its first instance. 1.
int RegisterEditorClasses(HINSTANCE module);

// The instance a window was created for: bound to the window (GWLP_USERDATA) at
// WM_NCCREATE from the creation parameter, read back for every later message.
// Null before WM_NCCREATE.
EditorInstance* WindowInstance(HWND window, UINT message, LPARAM lParam);

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EndSessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

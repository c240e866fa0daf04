// Window procedures of the editor's three window classes.
#pragma once
#include <windows.h>

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EndSessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

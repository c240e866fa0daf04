// Keyboard, mouse and timer input of the text window, as the window procedures call it:
// keys and typed characters (window/KeyboardInput.cpp), the mouse (window/MouseInput.cpp)
// and the timers (window/EditorTimers.cpp).
#pragma once
#include <windows.h>

struct EditorInstance;

// 0 left to default processing, 2 handled (the caller stops there). A key state with a
// low word of 0 is one the window made up: Shift in bit 16, Ctrl in bit 17, the repeat
// count in bits 18-29; such a key skips the key assignment.
int HandleKeyDown(EditorInstance* instance, UINT key, LPARAM lParam);
void HandleCharInput(EditorInstance* instance, UINT character, LPARAM lParam);
// Keys of WM_SYSKEYDOWN and Alt+key: 1 when consumed, 0 for DefWindowProcW.
int KeyDownToCommand(EditorInstance* instance, UINT key, LPARAM lParam);
LRESULT OnLeftButtonDown(EditorInstance* instance, WPARAM buttons, LPARAM point, int fromRightButton);
void MouseButtonDown(EditorInstance* instance, WPARAM buttons, POINT point);
void MouseMove(EditorInstance* instance, POINT point, int fromTimer);
void MouseWheel(EditorInstance* instance, int delta);
void HandleEditorTimer(EditorInstance* instance, UINT_PTR timer);
// The result string of the input method, typed into the document.
void InsertImeResult(EditorInstance* instance, const WCHAR* text, int units);

// Keyboard, mouse and timer input of the text window, as the window procedures call it.
// The handlers' bodies come with the command dispatch and input work (issue 27); until
// then a key or a click does nothing beyond the default processing.
#pragma once
#include <windows.h>

struct EditorInstance;

// 1 handled, 0 left to default processing, 2 the caller must stop.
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

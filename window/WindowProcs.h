// The editor's three window classes and their procedures. The classes are registered with
// the thunks, which bind each window to its instance at WM_CREATE and trace every message;
// the procedures do the work.
#pragma once
#include <windows.h>

struct EditorInstance;

// Registers "Tarnwick32Class", "TW32CLIENT" and "Tarnwick32ReceiveEndSession" with the
// thunks below; the program does so before it starts its first instance. 1.
int RegisterEditorClasses(HINSTANCE module);

// "Tarnwick32Class", "TW32CLIENT" and "Tarnwick32ReceiveEndSession".
LRESULT CALLBACK FrameWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EndSessionWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The instance bound to a window, null before its WM_CREATE.
EditorInstance* WindowInstance(HWND window);

LRESULT FrameWindowProc(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// The editor frame's own handling, which a common frame also uses for its menus.
LRESULT EditorFrameWindowProc(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ClientWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EndSessionWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One message of the window's thread dispatched as the main loop does: mouse messages go
// to the window's tooltips first, which show their tips from them.
LRESULT DispatchEditorMessage(EditorInstance* instance, MSG* message);

// A message to the text window from the frame: ClientWindowProc with the text window,
// 0 when there is none.
LRESULT ToTextWindow(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam);

// The private messages of the text window and of the frame. Each answers true when it
// took the message, with its result in *result.
bool TextPrivateMessage(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result);
bool FramePrivateMessage(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result);

// Does nothing: stands where a call is needed between two trace points.
void EmptyHandler();

// Process-wide: while above 0, windows validate without painting.
extern int g_paintSuppression;

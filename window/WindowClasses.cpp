/*
 * Registers the window classes of the frame, the text window and the end-session receiver, then
 * lets the status bar, function-key bar and tab bar register theirs. A class must be registered
 * before a window of it is created, so this runs ahead of any window creation.
 */
#include <windows.h>

#include "platform/WideApi.h"
#include "bars/FunctionKeyBar.h"
#include "bars/StatusBar.h"
#include "bars/TabBar.h"
#include "window/WindowProcs.h"

int RegisterEditorClasses(HINSTANCE module) {
  WNDCLASSA frame = {};
  frame.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  frame.lpfnWndProc = FrameWindowThunk;
  frame.hInstance = module;
  frame.hIcon = LoadIconW(module, MAKEINTRESOURCEW(101));
  frame.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  frame.lpszMenuName = MAKEINTRESOURCEA(171);
  frame.lpszClassName = "Tarnwick32Class";
  RegisterClassText(&frame);

  // With neither a cursor nor a background brush in the class, the system supplies no pointer
  // shape and erases nothing before painting.
  WNDCLASSW client = {};
  client.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  client.lpfnWndProc = TextWindowThunk;
  client.hInstance = module;
  client.lpszClassName = L"TW32CLIENT";
  RegisterClassW(&client);

  WNDCLASSA endSession = {};
  endSession.style = CS_BYTEALIGNCLIENT | CS_DBLCLKS;
  endSession.lpfnWndProc = EndSessionWindowThunk;
  endSession.hInstance = module;
  endSession.hIcon = frame.hIcon;
  endSession.lpszClassName = "Tarnwick32ReceiveEndSession";
  RegisterClassText(&endSession);
  RegisterStatusBarClass(module);
  RegisterFuncKeyBarClass(module);
  RegisterTabBarClass(module);
  return 1;
}

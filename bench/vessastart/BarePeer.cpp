// The peer of the start-up benchmark: the least a Win32 program does to put a window on
// the screen under Wine (register a class, create, show, paint, signal, loop), linked
// like the editor. What the editor takes beyond it is its own start-up work.
#include <windows.h>

static LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, LPWSTR, int) {
  WNDCLASSW c = {};
  c.lpfnWndProc = PeerProc;
  c.hInstance = module;
  c.lpszClassName = L"TwStartPeerClass";
  RegisterClassW(&c);
  HWND w = CreateWindowExW(0, L"TwStartPeerClass", L"peer", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           module, nullptr);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  HANDLE e = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"TarnwickStartMainLoopEvent");
  if (e) {
    SetEvent(e);
    CloseHandle(e);
  }
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}

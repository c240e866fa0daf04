// The other process of the cross-process parenting test: it makes a child window inside a
// window of the test (as an editor's frame lives inside a common frame of the resident
// process), moves a control of its own frame under that child, and answers what only it
// can see: the child's picture printed into a memory DC of this process. Started with
// "paint" after the parent, the child paints itself in the fill colour as well: the screen
// tests' probe of whether the system shows another process's child at all.
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

constexpr UINT kPrintQuery = WM_USER + 1;   // answer: 1 when the printed pixel is the fill colour
constexpr UINT kParentQuery = WM_USER + 2;  // answer: 1 when the moved control's parent is the child
constexpr COLORREF kFill = RGB(10, 200, 30);

HWND g_control = nullptr;
bool g_paint = false;

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (!g_paint) return DefWindowProcW(window, message, wParam, lParam);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      HBRUSH brush = CreateSolidBrush(kFill);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(window, &r);
      HBRUSH brush = CreateSolidBrush(kFill);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      return 0;
    }
    case kPrintQuery: {
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
      HGDIOBJ old = SelectObject(memory, bitmap);
      SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
      const COLORREF pixel = GetPixel(memory, 8, 8);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
      ReleaseDC(nullptr, screen);
      return pixel == kFill ? 1 : 0;
    }
    case kParentQuery:
      return g_control && GetParent(g_control) == window ? 1 : 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, LPWSTR line, int) {
  WCHAR* rest = nullptr;
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(_wcstoui64(line, &rest, 16)));
  g_paint = rest && wcsstr(rest, L"paint");
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ChildProc;
  wc.hInstance = module;
  wc.lpszClassName = L"TabReparentChild";
  RegisterClassW(&wc);
  HWND own = CreateWindowExW(0, L"TabReparentChild", L"own", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, module, nullptr);
  g_control = CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, own, nullptr, module, nullptr);
  HWND child = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"TabReparentChild", L"tab", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 5, 5,
                               200, 100, parent, nullptr, module, nullptr);
  if (!child) return 2;
  SetParent(g_control, child);
  SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
  DestroyWindow(own);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// A top-level window of the editor's frame class on a thread of this test process, for
// tests of what a start does when it finds a frame that behaves in a given way. The
// handler answers the messages it wants (returns true with *result set); every other
// message goes to the default procedure. One stand-in at a time.
#pragma once
#include <windows.h>

#include <functional>
#include <thread>

class StandInFrame {
 public:
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)>;

  explicit StandInFrame(Handler handler) {
    Current() = std::move(handler);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Tarnwick32Class";
      UnregisterClassW(wc.lpszClassName, wc.hInstance);
      RegisterClassW(&wc);
      window_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
      SetEvent(ready);
      MSG msg;
      while (window_ && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (window_) DestroyWindow(window_);
      UnregisterClassW(wc.lpszClassName, wc.hInstance);
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
  ~StandInFrame() {
    if (window_) PostMessageW(window_, WM_QUIT, 0, 0);
    thread_.join();
    Current() = nullptr;
  }
  HWND window() const { return window_; }

 private:
  static Handler& Current() {
    static Handler handler;
    return handler;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (Current() && Current()(m, wp, lp, &result)) return result;
    return DefWindowProcW(w, m, wp, lp);
  }
  std::thread thread_;
  HWND window_ = nullptr;
};

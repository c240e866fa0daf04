// AppCrashProbe.dll: a test library that a test loads into a running editor. Its one
// export, run on a thread of the editor, makes the editor's frame fault on the test
// message kFaultMessage, so that the fault happens on the editor's own main thread,
// inside its message loop, as a real fault in a window procedure would.
#include <windows.h>

#include <stdint.h>

#include "app/tests/OwnFrame.h"

namespace {

constexpr UINT kFaultMessage = WM_APP + 0x77;
WNDPROC g_previous;

LRESULT CALLBACK FaultingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam is 0: a write through a null pointer.
  if (message == kFaultMessage) *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(wParam)) = 1;
  return CallWindowProcW(g_previous, window, message, wParam, lParam);
}

}  // namespace

// 1 when the frame of this process now faults on kFaultMessage.
extern "C" __declspec(dllexport) DWORD WINAPI ArmFrameFault(void*) {
  HWND frame = FindOwnFrame();
  if (!frame) return 0;
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FaultingFrameProc)));
  return g_previous ? 1 : 0;
}

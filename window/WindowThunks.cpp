// The three class procedures: bind the window to its instance at WM_CREATE, trace the
// message on entry and exit, and call the procedure. No exception leaves a procedure: one
// that escapes a handler drops the message (0, or -1 for WM_CREATE so that no window is
// made without its state); DefWindowProc does not see it.
#include "window/WindowProcs.h"

#include "shell/EditorInstance.h"
#include "platform/CrashReport.h"
#include "shell/WindowWrappers.h"

#include <commctrl.h>

namespace {

using Procedure = LRESULT (*)(EditorInstance*, HWND, UINT, WPARAM, LPARAM);

LRESULT Thunk(int32_t tag, Procedure procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  EditorInstance* instance = WindowInstance(window);
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  TraceWindowMessage(MSGTRACE_ENTER, tag, window, message, wParam, lParam);
  LRESULT result;
  try {
    result = procedure(instance, window, message, wParam, lParam);
  } catch (...) {
    // Out of memory inside a handler: the message is dropped, the window lives on.
    result = message == WM_CREATE ? -1 : 0;
  }
  TraceWindowMessage(MSGTRACE_RETURN, tag, window, message, wParam, lParam);
  return result;
}

}  // namespace

EditorInstance* WindowInstance(HWND window) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK FrameWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Thunk(TRACE_TAG_FRAME_WINDOW, FrameWindowProc, window, message, wParam, lParam);
}

LRESULT CALLBACK TextWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Thunk(TRACE_TAG_TEXT_WINDOW, ClientWindowProc, window, message, wParam, lParam);
}

LRESULT CALLBACK EndSessionWindowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Thunk(TRACE_TAG_END_SESSION_WINDOW, EndSessionWindowProc, window, message, wParam, lParam);
}

void EmptyHandler() {}

LRESULT DispatchEditorMessage(EditorInstance* instance, MSG* message) {
  constexpr UINT kSysTimer = 0x118;  // the caret blink
  if (instance->client.keyForwardCount) {
    const UINT m = message->message;
    if ((m >= WM_KEYFIRST && m <= 0x109) || m == kSysTimer) {
      if (IsTabbedWindow(instance) && instance->hwndTop)
        PostMessageW(instance->hwndTop, m, message->wParam, message->lParam);
      return 0;
    }
    if (m == WM_LBUTTONDOWN) instance->client.keyForwardCount = 0;
  }
  if (message->message >= WM_MOUSEFIRST && message->message <= 0x20E) {
    for (HWND tip : instance->tooltips) {
      if (tip) {
        MSG relay = *message;
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
      }
    }
  }
  g_DumpBreadcrumbs.dispatchPhase |= 0x10;
  return DispatchMessageW(message);
}

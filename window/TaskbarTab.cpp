/*
 * Keeps one helper window per tabbed frame, held in the client part's endSessionWindow, and on
 * Windows 7 and later registers it with the taskbar on behalf of the frame.
 */
#include "window/TaskbarTab.h"

#include <dwmapi.h>

#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kRegisterTab = 4;

HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

}  // namespace

void DestroyEndSessionWindow(EditorInstance* instance) {
  HWND window = instance->client.endSessionWindow;
  if (!window) return;
  // Cleared first, because DestroyWindow sends messages before it returns and their handlers must
  // not find the dying window here.
  instance->client.endSessionWindow = nullptr;
  DestroyWindow(window);
}

void UpdateEndSessionWindow(EditorInstance* instance, int recreate) {
  if (recreate) DestroyEndSessionWindow(instance);
  if (!IsTabbedWindow(instance)) {
    DestroyEndSessionWindow(instance);
    return;
  }
  if (instance->client.endSessionWindow) return;
  HWND window = CreateWindowExW(0, L"Tarnwick32ReceiveEndSession", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), instance);
  // The field stays null, so the next update tries again.
  if (!window) return;
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  instance->client.endSessionWindow = window;
  // A window made in state 3 is not registered, and later calls leave it so unless they recreate
  // it.
  if (g_fWin7OrLater && instance->client.hiddenState != 3) {
    BOOL on = TRUE;
    LateDwmSetWindowAttribute(window, DWMWA_HAS_ICONIC_BITMAP, &on, sizeof on);
    LateDwmSetWindowAttribute(window, DWMWA_FORCE_ICONIC_REPRESENTATION, &on, sizeof on);
    TaskbarListCommand(window, kRegisterTab, TopWindow(instance));
  }
}

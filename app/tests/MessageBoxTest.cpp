#include <gtest/gtest.h>

#include <thread>

#include "app/AppShell.h"

namespace {

HWND FindOwnDialog(DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
          WCHAR cls[32];
          GetClassNameW(w, cls, 32);
          if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(w)) {
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) return found;
    Sleep(20);
  }
  return nullptr;
}

// The box runs its own loop on this thread; a timer on the same thread presses keys in it.
struct KeyPress {
  static WPARAM key;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindOwnDialog(0);
    if (!box) return;
    KillTimer(nullptr, id);
    HWND focus = GetFocus();
    PostMessageW(focus ? focus : box, WM_KEYDOWN, key, 0);
    PostMessageW(focus ? focus : box, WM_KEYUP, key, 0xC0000000);
  }
};
WPARAM KeyPress::key = VK_ESCAPE;

TEST(MessageBoxes, EscapeInAYesNoBoxAnswersNo) {
  KeyPress::key = VK_ESCAPE;
  UINT_PTR timer = SetTimer(nullptr, 0, 100, KeyPress::Tick);
  int answer = AppMessageBox(nullptr, nullptr, "Escape answers?", "Test", MB_YESNO);
  KillTimer(nullptr, timer);
  EXPECT_EQ(answer, IDNO);
}

TEST(MessageBoxes, EscapeInAYesNoCancelBoxStillCancels) {
  KeyPress::key = VK_ESCAPE;
  UINT_PTR timer = SetTimer(nullptr, 0, 100, KeyPress::Tick);
  int answer = AppMessageBox(nullptr, nullptr, "Escape cancels?", "Test", MB_YESNOCANCEL);
  KillTimer(nullptr, timer);
  EXPECT_EQ(answer, IDCANCEL);
}

}  // namespace

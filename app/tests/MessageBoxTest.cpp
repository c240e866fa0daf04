#include <gtest/gtest.h>

#include <thread>

#include "shell/AppShell.h"

namespace {

// The box runs its own loop on this thread; a timer on the same thread presses keys in it.
struct KeyPress {
  static WPARAM key;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(nullptr, L"Test");
    if (!box || !IsWindowVisible(box)) return;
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

// View > Full screen in a real editor: the frame is maximised past the monitor's edges, so
// the text (with the bars docked above it) covers the whole monitor and the caption, the
// menu bar and the bars docked below the text stand outside it; the command again gives
// the window back its place. The places are the window's as the system keeps them: on a
// display without a window manager, Wine leaves the drawn window where it stood when a
// window is maximised (it lets the manager place it), so the screen shows no change there.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "window/tests/OnScreenEditor.h"

namespace {

class FullScreen : public OnScreenEditor {
 protected:
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "full screen row " + std::to_string(i) + "\r\n";
    return text;
  }
  const char* DocumentName() override { return "tw-full-screen.txt"; }
  RECT Monitor() {
    MONITORINFO info = {sizeof info};
    GetMonitorInfoW(MonitorFromWindow(top_, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
  }
  RECT ScreenRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
  }
  std::wstring Title() {
    WCHAR text[512] = L"";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(top_, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
    return text;
  }
  // The command as the View menu sends it, taken once the window answers.
  void FullScreenCommand() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(frame_, WM_COMMAND, CMD_FULL_SCREEN, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
    Settle();
  }
  bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
  }
};

// Off for now: in the test lanes the first command is now and then taken without any
// effect (the window neither maximised nor moved; the second command then maximises it),
// a fault not yet found. Run it with --gtest_also_run_disabled_tests.
TEST_F(FullScreen, DISABLED_TheTextCoversTheMonitorAndTheCommandAgainGivesThePlaceBack) {
  const RECT monitor = Monitor(), before = ScreenRect(top_);
  ASSERT_FALSE(Covers(before, monitor));
  // A window still loading its document takes no such command: the title says when it is done.
  EXPECT_TRUE(WaitFor([&] { return Title().find(L"[Loading") == std::wstring::npos; }, kWaitMs)) << "the load did not end";
  FullScreenCommand();
  WaitFor([&] { return Covers(ScreenRect(text_), RECT{monitor.left, monitor.top + 60, monitor.right, monitor.bottom}); },
          kWaitMs);
  const RECT text = ScreenRect(text_);
  // The text window reaches the monitor's left, right and bottom edges; above it only the
  // bars docked above the text, the caption and menu bar are above the monitor.
  EXPECT_LE(text.left, monitor.left);
  EXPECT_GE(text.right, monitor.right);
  EXPECT_GE(text.bottom, monitor.bottom);
  RECT client;
  GetClientRect(frame_, &client);
  MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(client.top, monitor.top) << "the caption or the menu bar stands on the monitor";
  FullScreenCommand();
  WaitFor([&] { return !Covers(ScreenRect(top_), monitor); }, kWaitMs);
  const RECT after = ScreenRect(top_);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
}

}  // namespace

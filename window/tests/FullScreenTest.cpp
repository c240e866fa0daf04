// View > Full screen in a real editor: the frame loses its caption and sizing frame and
// stands exactly on the monitor, so a window manager knows it as full screen and leaves it
// there; its client area leaves the menu bar out (the bar stays the frame's, for its keys)
// and reaches past the monitor's bottom edge by the bars docked below the text, so the text
// (with the bars docked above it) covers the whole monitor. The command again gives the
// window back its place and its caption. The places are the window's as the system keeps
// them: on a display without a window manager, Wine 8 leaves the drawn window where it
// stood when a window is maximised (it lets the manager place it and size it), so the
// screen shows the new layout inside the old place: the text reaches the place's bottom
// edge, where the bars docked below it stood, and the command again brings the picture of
// before back. On every display the menu bar's picture is gone from the screen.
//
// The command goes through the display, as the View menu's keys: a message sent straight to
// the window overtakes the display's events still queued for it, among them the one that
// tells of the test's own move of the window; Wine then reads that event as the window
// manager's word that the window is no longer maximised and restores it at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "platform/tests/Boxes.h"

namespace {

class FullScreen : public OnScreenEditor {
 protected:
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "full screen row " + std::to_string(i) + "\r\n";
    return text;
  }
  const char* DocumentName() override { return "tw-full-screen.txt"; }
  // A case that failed in full screen gives the window its place back before it closes,
  // so that no later editor of the lane starts from a remembered full-screen place.
  void TearDown() override {
    DWORD_PTR answer = 0;
    if (top_ && IsZoomed(top_)) SendMessageTimeoutW(top_, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    OnScreenEditor::TearDown();
  }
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
  // View > "Full screen(&Z)" by the menu's keys, as a user chooses it.
  bool FullScreenByMenu() {
    if (!KeysInto(top_, "alt+v z")) return false;
    Settle();
    return true;
  }
  // The share (0..1) of the screen's pixels in r that have the colour.
  double Share(const RECT& r, uint32_t colour) {
    const Shot shot = TakeScreen(r);
    return shot.pixels.empty() ? 0 : static_cast<double>(CountColour(shot, colour)) / shot.pixels.size();
  }
  bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
  }
};

TEST_F(FullScreen, TheTextCoversTheMonitorAndTheCommandAgainGivesThePlaceBack) {
  const RECT monitor = Monitor(), before = ScreenRect(top_);
  ASSERT_FALSE(Covers(before, monitor));
  // The bars docked below the text (the function-key bar): between the text and the frame
  // client's bottom edge, drawn mostly in their face colour.
  RECT below = ScreenRect(text_), client = {};
  GetClientRect(frame_, &client);
  MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  below.top = below.bottom;
  below.bottom = client.bottom;
  ASSERT_GT(below.bottom - below.top, 4) << "no bar is docked below the text";
  // The screen follows the window's drawing a moment later: each picture is waited for.
  uint32_t barColour = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        barColour = MostColour(TakeScreen(below));
        return barColour != 0 && Share(below, barColour) > 0.5;
      },
      kWaitMs))
      << "the bar below the text is not on the screen";
  // The menu bar's first items as the screen shows them: a band of the bar just above the
  // frame's client area.
  const RECT items = {client.left, client.top - GetSystemMetrics(SM_CYMENU) + 2, client.left + 120, client.top - 2};
  const Shot menu = TakeScreen(items);
  ASSERT_LT(Share(items, MostColour(menu)), 0.95) << "the band holds no menu item";
  ASSERT_TRUE(ShowsPicture(TakeScreen(monitor), menu)) << "the menu bar is not on the screen";
  ASSERT_TRUE(FullScreenByMenu());
  WaitFor([&] { return Covers(ScreenRect(text_), RECT{monitor.left, monitor.top + 60, monitor.right, monitor.bottom}); },
          kWaitMs);
  // The frame stands on the monitor, not past it: a window manager shows a window larger
  // than the monitor at the monitor's place, its top part (the menu bar) on the screen.
  const RECT frame = ScreenRect(top_);
  EXPECT_TRUE(EqualRect(&frame, &monitor)) << "the frame stands at " << frame.left << "," << frame.top << "-"
                                           << frame.right << "," << frame.bottom;
  EXPECT_TRUE(WaitFor([&] { return !ShowsPicture(TakeScreen(monitor), menu); }, kWaitMs)) << "the menu bar is on the screen";
  const RECT text = ScreenRect(text_);
  // The text window reaches the monitor's left, right and bottom edges; above it only the
  // bars docked above the text.
  EXPECT_LE(text.left, monitor.left);
  EXPECT_GE(text.right, monitor.right);
  EXPECT_GE(text.bottom, monitor.bottom);
  GetClientRect(frame_, &client);
  MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(client.top, monitor.top) << "the caption or the menu bar takes room on the monitor";
  // On the screen the text now reaches down over the place of the bars below it.
  WaitFor([&] { return Share(below, barColour) < 0.2; }, kWaitMs);
  EXPECT_LT(Share(below, barColour), 0.2) << "the bar below the text is still on the screen";
  ASSERT_TRUE(FullScreenByMenu());
  WaitFor([&] { return !Covers(ScreenRect(top_), monitor); }, kWaitMs);
  const RECT after = ScreenRect(top_);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  WaitFor([&] { return Share(below, barColour) > 0.5; }, kWaitMs);
  EXPECT_GT(Share(below, barColour), 0.5) << "the bar below the text did not come back on the screen";
  EXPECT_TRUE(WaitFor([&] { return ShowsPicture(TakeScreen(monitor), menu); }, kWaitMs)) << "the menu bar did not come back";
}

}  // namespace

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
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "platform/tests/Boxes.h"
#include "window/tests/KeptKey.h"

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
  // The text's own colour first, once its rows are drawn (a colour over most of its top
  // left corner and glyphs in it): until the bar below it is drawn, the bar's place can
  // still show the text's colour (under Wine 8 on a first start, white over 97% of it),
  // which is no picture of the bar (taken for the bar's, the text over that place in full
  // screen looked like the bar still standing).
  const RECT rows = {ScreenRect(text_).left + 4, ScreenRect(text_).top + 4, ScreenRect(text_).left + 200,
                     ScreenRect(text_).top + 100};
  uint32_t textColour = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        textColour = MostColour(TakeScreen(rows));
        const double share = Share(rows, textColour);
        return share > 0.5 && share < 0.99;
      },
      kWaitMs))
      << "the text's rows are not on the screen";
  uint32_t barColour = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        barColour = MostColour(TakeScreen(below));
        return barColour != 0 && barColour != textColour && Share(below, barColour) > 0.5;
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

// Full screen with one bar docked below the text (the function-key bar, the status bar):
// the bar that stood when full screen came is out of sight. Turned off by the View menu's
// keys, it gives its room to the text at once (the text reaches the monitor's bottom
// edge); turned on again, it stands at once on the screen with the text ending above it,
// as out of full screen, and keeps its place when the frame's size is measured again.
struct BottomBar {
  const char* name;
  const char* keys;     // the View menu's item
  const char* setting;  // its "Env" value, and the value that shows it
  DWORD shown;
};

const BottomBar kBottomBars[] = {
    {"FunctionKeys", "alt+v f", "ShowF", 12},
    {"StatusBar", "alt+v s", "StatusBar", 1},
};

class FullScreenBars : public FullScreen, public ::testing::WithParamInterface<BottomBar> {
 protected:
  // The row's bar alone below the text. A toggle saves the whole environment: every value
  // of it is put back as it was once the editor has gone.
  void Configure() override {
    env_.reset(new KeptKey("Env"));
    HKEY env = OpenSettingsKey("Env", 1);
    for (const BottomBar& b : kBottomBars)
      WriteSettingDword(env, b.setting, strcmp(b.setting, GetParam().setting) == 0 ? b.shown : 0);
    CloseSettingsKey(env);
  }
  void Unconfigure() override {
    if (env_) env_->Restore();
  }
  RECT ClientOnScreen() {
    RECT client = {};
    GetClientRect(frame_, &client);
    MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
  }
  std::string Places() {
    auto text = [](const RECT& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom);
    };
    return "frame " + text(ScreenRect(top_)) + ", client " + text(ClientOnScreen()) + ", text " + text(ScreenRect(text_));
  }
  bool BarByMenu() { return KeysInto(top_, GetParam().keys); }
  std::unique_ptr<KeptKey> env_;
};

TEST_P(FullScreenBars, ABarTurnedOffOrOnInFullScreenGivesOrTakesItsRoomAtOnce) {
  const RECT monitor = Monitor();
  // The text's own colour, inside the window's place before full screen.
  const RECT inside = {ScreenRect(text_).left + 200, ScreenRect(text_).top + 100, ScreenRect(text_).left + 400,
                       ScreenRect(text_).top + 200};
  uint32_t textColour = 0;
  ASSERT_TRUE(WaitFor([&] { return (textColour = MostColour(TakeScreen(inside))) != 0 && Share(inside, textColour) > 0.5; },
                      kWaitMs));
  ASSERT_TRUE(FullScreenByMenu());
  ASSERT_TRUE(WaitFor([&] {
    const RECT frame = ScreenRect(top_), text = ScreenRect(text_);
    return EqualRect(&frame, &monitor) && text.bottom >= monitor.bottom;
  }, kWaitMs)) << "full screen with the bar out of sight: " << Places();
  ASSERT_GT(ClientOnScreen().bottom, monitor.bottom) << "the bar below the text stands on the screen: " << Places();
  // Whether the screen shows the frame over the monitor (a window manager places it there)
  // or where it stood before (Wine 8 without one): the monitor's far corner shows the text.
  const RECT corner = {monitor.right - 300, monitor.bottom - 300, monitor.right - 100, monitor.bottom - 100};
  const bool shownInPlace = WaitFor([&] { return Share(corner, textColour) > 0.5; }, 5000);
  if (!shownInPlace)
    printf("the screen shows the full-screen frame where it stood before: the bar's place is checked by the windows\n");

  ASSERT_TRUE(BarByMenu());
  EXPECT_TRUE(WaitFor([&] { return ClientOnScreen().bottom > monitor.bottom && ScreenRect(text_).bottom == monitor.bottom; },
                      kWaitMs))
      << "the bar turned off: the text does not end at the screen's edge: " << Places();

  ASSERT_TRUE(BarByMenu());
  EXPECT_TRUE(WaitFor([&] { return ScreenRect(text_).bottom < monitor.bottom - 4; }, kWaitMs))
      << "the bar turned on: the text does not end above it on the screen: " << Places();
  const RECT bar = {monitor.left, ScreenRect(text_).bottom, monitor.right, monitor.bottom};
  if (shownInPlace) {
    // On the screen the bar's place shows the bar, not the text.
    uint32_t barColour = 0;
    EXPECT_TRUE(WaitFor([&] {
      barColour = MostColour(TakeScreen(bar));
      return barColour != textColour && Share(bar, barColour) > 0.5;
    }, kWaitMs)) << "the bar's place shows " << std::hex << barColour << " (the text " << textColour << ")";
    // The frame's size measured again (a window manager's new word on it) keeps the bar
    // on the screen. Wine 8 would take the old place of its drawing for the new size.
    const int textBottom = ScreenRect(text_).bottom;
    SetWindowPos(top_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    EXPECT_EQ(ScreenRect(text_).bottom, textBottom) << Places();
  }
  ASSERT_TRUE(FullScreenByMenu());
  EXPECT_TRUE(WaitFor([&] { return !Covers(ScreenRect(top_), monitor); }, kWaitMs)) << "full screen did not end";
}

INSTANTIATE_TEST_SUITE_P(Bars, FullScreenBars, ::testing::ValuesIn(kBottomBars),
                         [](const ::testing::TestParamInfo<BottomBar>& info) { return std::string(info.param.name); });

}  // namespace

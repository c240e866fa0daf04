// A toolbar button's tooltip in a real editor goes with its bar: hiding the toolbar, or
// turning tab mode off (the window leaves the tab frame whose bar showed the tip), while
// the tip stands leaves no tip window and no picture of it on the screen. The pointer
// rests where it was, on the button, all the while.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "window/tests/OnScreenEditor.h"
#include "window/tests/KeptKey.h"
#include "window/tests/ScreenShot.h"
#include "platform/tests/Wait.h"

namespace {

// Both switches store the environment: it is put back once the editor has ended.
class Tooltip : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-tooltip.txt"; }
  std::string DocumentText() override { return "a row under the toolbar\r\n"; }
  void TearDown() override {
    SetCursorPos(900, 900);
    // Tab mode gives the window a frame of its own anew: the close goes to the one it has.
    if (IsWindow(text_)) frame_ = GetParent(text_);
    OnScreenEditor::TearDown();
    for (KeptKey& k : kept_) k.Restore();
  }
  void Command(uint16_t command) {
    DWORD_PTR answer = 0;
    HWND frame = IsWindow(text_) ? GetParent(text_) : frame_;
    SendMessageTimeoutW(frame, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
    Settle();
  }
  // The tooltip windows shown on the screen (of the lane's editors: the tab frame may be
  // another process's).
  static std::vector<HWND> Tips() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          WCHAR name[32] = L"";
          GetClassNameW(w, name, 32);
          if (IsWindowVisible(w) && wcscmp(name, L"tooltips_class32") == 0) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The shown button bar of the toolbar of the window's top-level frame.
  HWND Buttons() {
    HWND found = nullptr;
    EnumChildWindows(
        GetAncestor(text_, GA_ROOT),
        [](HWND w, LPARAM p) -> BOOL {
          WCHAR name[32] = L"", parentName[32] = L"";
          GetClassNameW(w, name, 32);
          if (HWND parent = GetParent(w)) GetClassNameW(parent, parentName, 32);
          if (wcscmp(name, L"ToolbarWindow32") != 0 || wcscmp(parentName, L"TW32TOOLBAR") != 0 || !IsWindowVisible(w))
            return TRUE;
          *reinterpret_cast<HWND*>(p) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The pointer rests on the toolbar's third button until its tip shows; the tip's place.
  bool TipShown(RECT* place) {
    HWND bar = Buttons();
    if (!bar) return false;
    RECT r;
    GetWindowRect(bar, &r);
    const int height = r.bottom - r.top;
    for (int step = 0; step < 3; ++step) {
      SetCursorPos(r.left + height * 2 + height / 2 + step, r.top + height / 2);
      if (WaitFor([&] { return !Tips().empty(); }, 4000)) {
        GetWindowRect(Tips()[0], place);
        return true;
      }
    }
    return false;
  }
  static bool Same(const Shot& a, const Shot& b) { return a.width == b.width && a.height == b.height && a.pixels == b.pixels; }
  // The tip goes: no tip window stands, and the screen where it stood no longer shows it.
  void ExpectTipGone(const RECT& place, const Shot& tip) {
    EXPECT_TRUE(WaitFor([&] { return Tips().empty(); }, 5000)) << "the tip window outlived its bar";
    EXPECT_TRUE(WaitFor([&] { return !Same(TakeScreen(place), tip); }, 5000)) << "the tip's picture stayed on the screen";
  }
  std::vector<KeptKey> kept_ = {KeptKey("Env")};
};

TEST_F(Tooltip, HidingTheToolbarTakesItsTipAway) {
  RECT place;
  ASSERT_TRUE(TipShown(&place)) << "no tip came";
  Settle();
  const Shot tip = TakeScreen(place);
  Command(CMD_TOOLBAR);
  ExpectTipGone(place, tip);
  Command(CMD_TOOLBAR);
}

TEST_F(Tooltip, TabModeOffTakesTheTipOfTheTabFramesBarAway) {
  Command(CMD_TAB_MODE);
  ASSERT_NE(GetAncestor(text_, GA_ROOT), top_) << "tab mode did not come";
  RECT place;
  ASSERT_TRUE(TipShown(&place)) << "no tip came";
  Settle();
  const Shot tip = TakeScreen(place);
  Command(CMD_TAB_MODE);
  ASSERT_EQ(GetAncestor(text_, GA_ROOT), GetParent(text_)) << "tab mode did not end";
  ExpectTipGone(place, tip);
}

}  // namespace

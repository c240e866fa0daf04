// Ctrl+Tab among real editors on the display, with the switch in the order of last use:
// while Ctrl stays down each Tab goes one window further back in that order, and once Ctrl
// is let go the window left behind is the most recent one again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr int kRecentOrderSwitchByte = 26;

std::string NameOf(HWND window, HWND a, HWND b, HWND c) {
  return window == a ? "A" : window == b ? "B" : window == c ? "C" : "another window";
}

TEST(Switch, CtrlTabWalksTheEditorsInTheOrderOfLastUse) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  ExEnv2ByteForTest setting(kRecentOrderSwitchByte, 1);
  RunningEditor a, b, c;
  const std::wstring files[] = {WriteTempFile(L"tw_switch_a.txt", "a\r\n"), WriteTempFile(L"tw_switch_b.txt", "b\r\n"),
                                WriteTempFile(L"tw_switch_c.txt", "c\r\n")};
  RunningEditor* editors[] = {&a, &b, &c};
  // Used in the order A, B, C: C is the most recent, then B, then A.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(editors[i]->Start(files[i])) << WindowsOfProcess(editors[i]->editor);
    SetWindowPos(editors[i]->frame, HWND_TOP, 60 * i, 40 * i, 500, 360, SWP_SHOWWINDOW);
    RECT client = {};
    GetClientRect(editors[i]->text, &client);
    ASSERT_TRUE(ClickInto(editors[i]->text, POINT{client.right / 2, client.bottom / 2}));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == editors[i]->frame; }, kWaitMs));
  }
  auto front = [&] { return NameOf(GetForegroundWindow(), a.frame, b.frame, c.frame); };

  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, true));
  ASSERT_TRUE(KeysInto(c.frame, "Tab"));
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == b.frame; }, kWaitMs))
      << "the first Tab goes to the one used before, not to " << front();
  ASSERT_TRUE(KeysInto(b.frame, "Tab"));
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == a.frame; }, kWaitMs))
      << "a second Tab with Ctrl held goes one further back, not to " << front();
  ASSERT_TRUE(HoldKeyOnDisplay("ctrl", VK_CONTROL, false));

  // Now A is the most recent, and C the one before it: B was only passed through.
  ASSERT_TRUE(KeysInto(a.frame, "ctrl+Tab"));
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == c.frame; }, kWaitMs))
      << "a new Ctrl+Tab goes back to the last window used, not to " << front();

  for (RunningEditor* e : editors) e->Close();
  for (const std::wstring& f : files) DeleteFileW(f.c_str());
}

}  // namespace

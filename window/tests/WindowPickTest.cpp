// Two real editors: with exactly two open, scroll link pairs them without asking, the
// partner's view follows a scroll of the linked one, and a second scroll link ends
// the pairing.
#include <gtest/gtest.h>

#include <string>

#include "config/SettingsStore.h"
#include "window/tests/RunningEditor.h"

namespace {

TEST(ScrollLink, PairsTheTwoEditorsAndAScrollCarriesThePartnerAlong) {
  BindEditorsRegistryTable();
  ASSERT_EQ(0, CountFrames()) << "an editor of another test is still running";
  {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::wstring first = WriteTempFile(L"tw-scroll-link-a.txt", text.c_str());
  const std::wstring second = WriteTempFile(L"tw-scroll-link-b.txt", text.c_str());
  {
    RunningEditor a, b;
    ASSERT_TRUE(a.Start(first));
    ASSERT_TRUE(b.Start(second));
    SetWindowPos(a.frame, HWND_TOP, 0, 0, 600, 400, SWP_SHOWWINDOW);
    SetWindowPos(b.frame, HWND_TOP, 600, 0, 600, 400, SWP_SHOWWINDOW);
    ASSERT_TRUE(a.Loaded());
    ASSERT_TRUE(b.Loaded());
    const int resting = b.BarPosition();
    a.Command(CMD_SCROLL_LINK);
    a.ScrollDown(3);
    const int carried = b.BarPosition();
    EXPECT_GT(carried, resting) << "the partner's view follows";
    a.Command(CMD_SCROLL_LINK);
    a.ScrollDown(3);
    EXPECT_EQ(carried, b.BarPosition()) << "unlinked: the partner stays";
  }
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

}  // namespace

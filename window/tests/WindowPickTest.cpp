// Two real editors: with exactly two open, scroll link pairs them without asking, the
// partner's view follows a scroll of the linked one, and a second scroll link ends
// the pairing.
#include <gtest/gtest.h>

#include <string>

#include "window/tests/RunningEditor.h"

namespace {

TEST(ScrollLink, PairsTheTwoEditorsAndAScrollCarriesThePartnerAlong) {
  PrepareEditorSettings();
  ASSERT_EQ(0, CountFrames()) << "an editor of another test is still running";
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::wstring first = WriteTempFile(L"tw-scroll-link-a.txt", text.c_str());
  const std::wstring second = WriteTempFile(L"tw-scroll-link-b.txt", text.c_str());
  {
    RunningEditor a, b;
    ASSERT_TRUE(RunningEditor::StartPair(a, b, first, second));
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

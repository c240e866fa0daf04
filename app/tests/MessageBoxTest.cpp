#include <gtest/gtest.h>

#include "shell/AppShell.h"
#include "platform/tests/Boxes.h"

namespace {

// The real box runs its own loop on this thread; Escape is pressed in it at its focus.
TEST(MessageBoxes, EscapeAnswersNoOnlyInABoxWithoutCancel) {
  struct Case {
    const char* text;
    UINT flags;
    int answer;
  } cases[] = {{"Escape answers?", MB_YESNO, IDNO}, {"Escape cancels?", MB_YESNOCANCEL, IDCANCEL}};
  for (const Case& c : cases) {
    BoxScript script({BoxDo([](HWND box) { PostKeyToBox(box, VK_ESCAPE); }, "Escape in the box", L"Escape")});
    EXPECT_EQ(AppMessageBox(nullptr, nullptr, c.text, "Test", c.flags), c.answer) << c.text;
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
  }
}

}  // namespace

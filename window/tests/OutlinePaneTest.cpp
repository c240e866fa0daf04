// The outline pane of a real editor: command 338 shows it beside the text with the
// document's headings (read back from its tree by the tree's own messages), a click on
// a heading moves the caret to its line, an edit that adds a heading refreshes the
// pane, the caret's moves select the heading they are under, and the pane's width and
// shown state come from and go to the settings.
#include <gtest/gtest.h>

#include <string>

#include "config/SettingsStore.h"
#include "window/tests/OnScreenEditor.h"

namespace {

class OutlinePane : public OnScreenEditor {
 protected:
  // Sections of an ini file are its outline's headings.
  std::string DocumentText() override { return "[alpha]\r\na=1\r\n[beta]\r\nb=2\r\n[gamma]\r\nc=3\r\n"; }
  const char* DocumentName() override { return "tw-outline-pane.ini"; }
  void Configure() override {
    HKEY key = OpenSettingsKey("Outline", 1);
    WriteSettingDword(key, "cx", 180);
    WriteSettingDword(key, "Right", 1);
    WriteSettingDword(key, "Detail", 0);
    CloseSettingsKey(key);
  }

  HWND Pane() { return FindWindowExW(frame_, nullptr, L"TW32OUTLINE", nullptr); }
  HWND Tree() {
    HWND pane = Pane();
    return pane ? FindWindowExW(pane, nullptr, L"ListBox", nullptr) : nullptr;
  }
  LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = static_cast<DWORD_PTR>(-1);
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<LRESULT>(answer);
  }
  template <typename Done>
  bool WaitFor(Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 10000) return false;
      Settle();
    }
    return true;
  }
  int CaretRow() { return pitch_ ? (Caret().y - origin_.y) / pitch_ : -1; }
  std::string ItemText(HWND tree, int index) {
    const LRESULT n = Ask(tree, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (n <= 0 || n > 200) return "";
    char text[256] = "";
    SendMessageA(tree, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST_F(OutlinePane, ShowsTheHeadingsJumpsRefreshesAndFollowsTheCaret) {
  ASSERT_EQ(nullptr, Tree());
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  HWND pane = Pane();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(IsWindowVisible(pane));
  // Docked at the right beside the text, as wide as the settings say.
  RECT p, t;
  GetWindowRect(pane, &p);
  GetWindowRect(text_, &t);
  EXPECT_GE(p.left, t.right - 1);
  EXPECT_EQ(180, p.right - p.left);
  HWND tree = Tree();
  ASSERT_NE(nullptr, tree);
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCOUNT) == 3; })) << Ask(tree, LB_GETCOUNT);
  EXPECT_EQ(std::string("[beta]"), ItemText(tree, 1).substr(0, 6));

  // A click on the third heading's text puts the caret on its line.
  const int rowHeight = static_cast<int>(Ask(tree, LB_GETITEMHEIGHT));
  ASSERT_GT(rowHeight, 0);
  const LPARAM at = MAKELPARAM(3 * 14 + 10, 2 * rowHeight + rowHeight / 2);
  PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(tree, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(WaitFor([&] { return CaretRow() == 4; })) << "caret row " << CaretRow();
  EXPECT_EQ(2, Ask(tree, LB_GETCURSEL));

  // The caret moving to the first line selects the first heading.
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCURSEL) == 0; })) << Ask(tree, LB_GETCURSEL);

  // A typed heading at the top appears after the pause in typing.
  SetFocus(text_);
  for (char c : std::string("[new]")) SendMessageW(text_, WM_CHAR, static_cast<WPARAM>(c), 1);
  SendMessageW(text_, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(text_, WM_CHAR, '\r', 1);
  ASSERT_TRUE(WaitFor([&] { return Ask(tree, LB_GETCOUNT) == 4; })) << Ask(tree, LB_GETCOUNT);
  EXPECT_EQ(std::string("[new]"), ItemText(tree, 0).substr(0, 5));

  // Off again: the pane goes and the text takes the room back.
  SendMessageW(frame_, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  ASSERT_TRUE(WaitFor([&] { return Pane() == nullptr; }));
  RECT after;
  GetWindowRect(text_, &after);
  EXPECT_GE(after.right, p.right - 4);
}

}  // namespace

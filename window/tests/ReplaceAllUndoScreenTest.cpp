// Replace All from the replace dialog of a real editor, then Undo: the screen shows the
// text as it was before the replacements, in the steps the undo of a replace-all group
// takes (all in one action, or one replacement a step with the caret at the one undone).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "search/SearchDialogIds.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "platform/tests/Boxes.h"

namespace {

// "alpha" on rows 2 and 5; the other rows do not hold it.
constexpr int kFirstRow = 2, kSecondRow = 5, kReplaceAllButton = 155;

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

class ReplaceAllUndo : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-replace-all-undo.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 0; i < 10; ++i) text += (i == kFirstRow || i == kSecondRow) ? "the alpha row\r\n" : "a plain row\r\n";
    return text;
  }
  // The text window as the screen shows it, and where the caret stood.
  struct Screen {
    Shot shot;
    POINT caret;
  };
  Screen Look() {
    Settle();
    return Screen{Take(text_), Caret()};
  }
  int CaretRow() { return (Caret().y - origin_.y) / pitch_; }
  void ReplaceAll(const wchar_t* what, const wchar_t* with) {
    PostMessageW(frame_, WM_COMMAND, CMD_REPLACE, 0);
    HWND dialog = WaitForBoxOf(editor_.pi.dwProcessId, {nullptr, nullptr, IDC_SD_REPLACE}, kWaitMs).window;
    ASSERT_NE(dialog, nullptr) << "no replace dialog;" << BoxesShownBy(editor_.pi.dwProcessId);
    SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), what);
    SetWindowTextW(GetDlgItem(dialog, IDC_SD_REPLACE), with);
    CheckDlgButton(dialog, IDC_SD_PROMPT, BST_UNCHECKED);   // each replacement without a question
    PressBox(dialog, kReplaceAllButton);
    // The count's report ends it.
    ASSERT_NE(AnswerBoxOf(editor_.pi.dwProcessId, IDOK, {nullptr, L"replaced"}).window, nullptr)
        << "no count was reported;" << BoxesShownBy(editor_.pi.dwProcessId);
    WaitBoxGone(dialog);
    DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
    SetForegroundWindow(top_);
    Settle();
  }
  // The same row's pixels on both screens, the columns where either caret stood left out.
  bool SameRow(const Screen& a, const Screen& b, int row) {
    const int top = origin_.y + row * pitch_;
    for (int y = top + 1; y < top + pitch_ - 1 && y < a.shot.height; ++y)
      for (int x = origin_.x; x < origin_.x + 16 * width_ && x < a.shot.width; ++x) {
        if (abs(x - a.caret.x) <= 3 || abs(x - b.caret.x) <= 3) continue;
        if (a.shot.At(x, y) != b.shot.At(x, y)) return false;
      }
    return true;
  }
  // Ctrl+Z typed into the window once no box of the editor stands (a count's report that
  // came late is answered first); a question the undo asks is read and dismissed.
  void TypeUndo() {
    const DWORD pid = editor_.pi.dwProcessId;
    DismissBoxesOf(pid, kWaitMs);
    SetForegroundWindow(top_);
    SettleUntil([&] { return GetForegroundWindow() == top_; });
    Key(VK_CONTROL, false);
    Key('Z', false);
    Key('Z', true);
    Key(VK_CONTROL, true);
    Settle();
    if (HWND box = StandingBoxOf(pid)) {
      const SeenBox seen = ReadBox(box);
      asked_.push_back(seen.Caption() + ": " + seen.Text());
      DismissBox(box);
      WaitBoxGone(box);
    }
    Settle();
  }
  std::vector<std::string> asked_;
};

// Typed as a user types it; the caret's row is drawn in its own colour, so the caret
// stands on the first match's row before, where the undo brings it back.
TEST_F(ReplaceAllUndo, OneUndoShowsTheTextAsItWasBeforeTheReplaceAll) {
  for (int i = 0; i < kFirstRow; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  const Screen before = Look();
  ReplaceAll(L"alpha", L"OMEGA");
  const Screen replaced = Look();
  ASSERT_FALSE(SameRow(replaced, before, kFirstRow)) << "the first match was not replaced";
  ASSERT_FALSE(SameRow(replaced, before, kSecondRow)) << "the second match was not replaced";
  TypeUndo();
  const Screen undone = Look();
  EXPECT_TRUE(asked_.empty()) << "the undo asked: " << (asked_.empty() ? "" : asked_[0]);
  EXPECT_TRUE(SameRow(undone, before, kFirstRow)) << "the first replacement is still shown";
  EXPECT_TRUE(SameRow(undone, before, kSecondRow)) << "the second replacement is still shown";
  // Redo brings both back again, in one step too.
  SendMessageW(frame_, WM_COMMAND, CMD_REDO, 0);
  const Screen redone = Look();
  EXPECT_TRUE(SameRow(redone, replaced, kSecondRow)) << "the redo did not replace the second match again";
}

}  // namespace

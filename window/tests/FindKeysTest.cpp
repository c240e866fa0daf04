// Find next and previous from the keyboard of a real editor, and the highlight of every
// occurrence of the found string: F3 and Shift+F3 typed through the display server move
// the selection between the matches, and the highlight toggle paints the other match.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "search/SearchDialogIds.h"
#include "window/tests/OnScreenEditor.h"
#include "platform/tests/Boxes.h"

namespace {

// "needle" at row 3 column 6 and row 7 column 2; the other rows hold "hay" only.
constexpr int kFirstRow = 3, kFirstColumn = 6, kSecondRow = 7, kSecondColumn = 2, kNeedle = 6;

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

void Press(std::initializer_list<WORD> held, WORD vk) {
  for (WORD h : held) Key(h, false);
  Key(vk, false);
  Key(vk, true);
  for (auto h = held.end(); h != held.begin();) Key(*--h, true);
}

class FindKeys : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-find-keys.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 0; i < 12; ++i) {
      if (i == kFirstRow) text += "hay   needle hay\r\n";
      else if (i == kSecondRow) text += "  needle\r\n";
      else text += "hay hay hay\r\n";
    }
    return text;
  }
  int CaretRow() { return (Caret().y - origin_.y) / pitch_; }
  int WaitForCaretRow(int row) {
    int now = CaretRow();
    SettleUntil([&] { return (now = CaretRow()) == row; });
    return now;
  }
  // The find dialog sets the search string and finds its first match from the top.
  void FindFromDialog(const wchar_t* what) {
    PostMessageW(frame_, WM_COMMAND, CMD_FIND, 0);
    HWND dialog = WaitForBoxOf(editor_.pi.dwProcessId, {}, kWaitMs).window;
    ASSERT_NE(dialog, nullptr) << "no find dialog opened;" << BoxesShownBy(editor_.pi.dwProcessId);
    HWND box = GetDlgItem(dialog, IDC_SD_SEARCH);
    ASSERT_NE(box, nullptr);
    SetWindowTextW(box, what);
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    HWND target = edit ? edit : box;
    PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);
    ASSERT_EQ(WaitForCaretRow(kFirstRow), kFirstRow) << "the dialog's search found no first match";
    DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
    SetForegroundWindow(frame_);
    SetFocus(text_);
    Settle();
  }
  // The pixels of a run of cells on one row, copied from the screen.
  std::vector<COLORREF> Cells(int row, int column, int count) {
    POINT at = {origin_.x + column * width_, origin_.y + row * pitch_};
    ClientToScreen(text_, &at);
    const int w = count * width_, h = pitch_;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, at.x, at.y, SRCCOPY);
    std::vector<COLORREF> all;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) all.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return all;
  }
};

TEST_F(FindKeys, F3AndShiftF3StepBetweenTheMatches) {
  FindFromDialog(L"needle");
  Press({}, VK_F3);
  EXPECT_EQ(WaitForCaretRow(kSecondRow), kSecondRow) << "F3 did not reach the second match";
  Press({VK_SHIFT}, VK_F3);
  EXPECT_EQ(WaitForCaretRow(kFirstRow), kFirstRow) << "Shift+F3 did not go back to the first match";
}

TEST_F(FindKeys, TheFoundStringHighlightPaintsTheOtherMatch) {
  FindFromDialog(L"needle");
  // The first match is selected; the second is painted as plain text or highlighted.
  const std::vector<COLORREF> needle = Cells(kSecondRow, kSecondColumn, kNeedle);
  const std::vector<COLORREF> hay = Cells(kSecondRow + 2, 0, 3);
  PostMessageW(frame_, WM_COMMAND, CMD_HIGHLIGHT_FOUND, 0);
  std::vector<COLORREF> toggled;
  SettleUntil([&] { return (toggled = Cells(kSecondRow, kSecondColumn, kNeedle)) != needle; });
  EXPECT_NE(toggled, needle) << "the highlight toggle changed nothing on the other match";
  EXPECT_EQ(Cells(kSecondRow + 2, 0, 3), hay) << "text that does not match is painted as before";
  PostMessageW(frame_, WM_COMMAND, CMD_HIGHLIGHT_FOUND, 0);
  std::vector<COLORREF> back;
  SettleUntil([&] { return (back = Cells(kSecondRow, kSecondColumn, kNeedle)) == needle; });
  EXPECT_EQ(back, needle) << "toggled again, the match is painted as at first";
}

}  // namespace

// The question of a line that takes too long to colour, in a real editor: with the
// colouring's clock made to run ahead (the program's clock seam, set through the probe),
// painting asks with dialog 1656, and "Yes" paints the window's text without colours.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/tests/OnScreenEditor.h"

namespace {

class SlowLine : public OnScreenEditor {
 protected:
  std::string DocumentText() override {
    return "/* a comment that the C type colours */\r\nint main(void) { return 0; }\r\n";
  }
  const char* DocumentName() override { return "tw-slow-line.c"; }

  void Skew(DWORD milliseconds) {
    ASSERT_EQ(1u, CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "SkewColorClock",
                                reinterpret_cast<void*>(static_cast<uintptr_t>(milliseconds))));
  }
  // The colours of the painted text area that are not grey. Besides the highlighting's
  // colours the caret line and the line-end and end-of-file marks have colours of their
  // own, so a window without highlighting is not grey alone: it lacks the keywords' colour.
  std::set<COLORREF> Colours() {
    RedrawWindow(text_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Settle();
    RECT r;
    GetClientRect(text_, &r);
    POINT origin = {0, 0};
    ClientToScreen(text_, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, origin.x, origin.y, SRCCOPY);
    std::set<COLORREF> colours;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) {
        const COLORREF c = GetPixel(memory, x, y);
        if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) colours.insert(c);
      }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colours;
  }
  HWND Question() {
    HWND found = nullptr;
    WaitFor(
        [&] {
          HWND dialog = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0);
          if (dialog && GetDlgItem(dialog, 1773) && GetDlgItem(dialog, 1161)) found = dialog;
          return found != nullptr;
        },
        kWaitMs);
    return found;
  }
  // How many colours of the first painting are gone from this one.
  static size_t Lost(const std::set<COLORREF>& before, const std::set<COLORREF>& now) {
    size_t lost = 0;
    for (COLORREF c : before) lost += now.count(c) == 0;
    return lost;
  }
};

TEST_F(SlowLine, ASlowLineAsksAndYesPaintsTheWindowWithoutColours) {
  const std::set<COLORREF> before = Colours();
  ASSERT_FALSE(before.empty()) << "the C file is painted in colours";
  Skew(3000);
  InvalidateRect(text_, nullptr, FALSE);
  HWND question = Question();
  ASSERT_NE(question, nullptr) << "painting a slow line did not ask";
  PostMessageW(question, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, kWaitMs)) << "the question stayed";
  Skew(0);
  EXPECT_GT(Lost(before, Colours()), 0u) << "the keywords keep their colour after Yes";
  // Lines painted again (the caret's line moves over them, the cached line changes) stay
  // without the highlighting's colours.
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_UP, 0);
  const std::set<COLORREF> after = Colours();
  EXPECT_GT(Lost(before, after), 0u) << "a line painted again took the highlighting's colours back";
  for (COLORREF c : after) EXPECT_TRUE(before.count(c)) << "a colour the first painting lacked: " << std::hex << c;
}

}  // namespace

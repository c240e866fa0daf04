// What a real editor's window shows while something stands over it and once that is gone:
// a modal dialog or a menu leaves the part of the window it does not cover as it was, and
// what it covered is drawn again in the paint that follows its closing, not a timer later.
// The screen is compared pixel by pixel with a picture taken before.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"
#include "platform/tests/Boxes.h"
#include "search/SearchDialogIds.h"

namespace {

// The frame's client area as the screen shows it, in frame coordinates.
struct Picture {
  Shot shot;
  POINT origin = {};   // the frame client's screen position
};

class CoveredScreen : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-covered-screen.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + " of the text behind the dialog WWWW\r\n";
    return text;
  }
  Picture Frame() {
    Picture p;
    p.shot = Take(frame_);
    ClientToScreen(frame_, &p.origin);
    return p;
  }
  // The screen strip of the caret's cell and of its mark on the ruler above it: the caret
  // blinks and goes with the focus, the mark follows it, so their pixels are no part of the
  // comparison.
  RECT CaretCell() {
    POINT at = Caret();
    ClientToScreen(text_, &at);
    POINT top = {0, 0};
    ClientToScreen(text_, &top);
    return RECT{at.x - 3, top.y, at.x + 2 * width_ + 3, at.y + pitch_ + 2};
  }
  // How many pixels of the two pictures differ outside the screen rectangles given, and
  // where the first of them is.
  int Differences(const Picture& a, const Picture& b, std::initializer_list<RECT> skip, POINT* first) {
    if (a.shot.width != b.shot.width || a.shot.height != b.shot.height) return -1;
    int count = 0;
    for (int y = 0; y < a.shot.height; ++y)
      for (int x = 0; x < a.shot.width; ++x) {
        POINT screen = {a.origin.x + x, a.origin.y + y};
        bool skipped = false;
        for (const RECT& r : skip) skipped = skipped || PtInRect(&r, screen);
        if (skipped || a.shot.At(x, y) == b.shot.At(x, y)) continue;
        if (count++ == 0 && first) *first = POINT{x, y};
      }
    return count;
  }
  // The visible popup menu window of the editor, or null.
  HWND MenuWindow() {
    struct Find {
      DWORD pid;
      HWND found;
    } find = {editor_.pi.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          WCHAR name[16] = L"";
          GetClassNameW(w, name, 16);
          if (owner == f->pid && IsWindowVisible(w) && wcscmp(name, L"#32768") == 0) f->found = w;
          return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  // The frame drawn as it stands, before anything covers it.
  Picture Settled() {
    RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    return Frame();
  }
};

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

std::string Where(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// Each dialog a user opens over the text: the window behind it stays drawn where the
// dialog leaves it free, and all of it is back as it was once the dialog closed.
TEST_F(CoveredScreen, ADialogLeavesTheWindowBehindItDrawnAndWhatItCoveredComesBackAtOnce) {
  struct Case {
    int command;
    const char* name;
  };
  const Case cases[] = {
      {CMD_FIND, "find"},
      {CMD_REPLACE, "replace"},
      {CMD_GREP, "grep"},
      {CMD_JUMP_TO_LINE, "jump"},
      {CMD_OPEN, "open"},
      {CMD_SAVE_AS, "save as"},
      {CMD_ENVIRONMENT, "environment"},
      {CMD_FILETYPE_CONFIG, "file-type configuration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture before = Settled();
    const RECT caret = CaretCell();
    PostMessageW(frame_, WM_COMMAND, c.command, 0);
    HWND dialog = WaitForBoxOf(editor_.pi.dwProcessId, {}, kWaitMs).window;
    ASSERT_NE(dialog, nullptr) << "no dialog came;" << BoxesShownBy(editor_.pi.dwProcessId);
    // The dialog where it covers the frame's lower right only.
    RECT frameRect;
    GetWindowRect(frame_, &frameRect);
    SetWindowPos(dialog, HWND_TOP, frameRect.left + (frameRect.right - frameRect.left) / 2,
                 frameRect.top + (frameRect.bottom - frameRect.top) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT covered;
    GetWindowRect(dialog, &covered);
    InflateRect(&covered, 2, 2);
    Settle();
    POINT first = {};
    const Picture during = Frame();
    EXPECT_EQ(Differences(before, during, {covered, caret}, &first), 0)
        << "the window beside the dialog changed, first at " << Where(first);
    DismissBox(dialog);
    ASSERT_TRUE(WaitBoxGone(dialog));
    DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
    SetForegroundWindow(top_);
    Settle();
    const Picture after = Frame();
    EXPECT_EQ(Differences(before, after, {caret}, &first), 0)
        << "what the dialog covered was not drawn again, first at " << Where(first);
  }
}

// A menu opened from the menu bar and closed with Escape: the text it covered is drawn in
// the paint that follows, the same as before it opened.
TEST_F(CoveredScreen, WhatAMenuCoveredIsTheSameAfterItClosesAsBeforeItOpened) {
  const Picture before = Settled();
  const RECT caret = CaretCell();
  SetForegroundWindow(top_);
  SettleUntil([&] { return GetForegroundWindow() == top_; });
  Key(VK_MENU, false);
  Key('F', false);
  Key('F', true);
  Key(VK_MENU, true);
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = MenuWindow()) != nullptr; }, kWaitMs)) << "no menu opened";
  Settle();
  RECT covered;
  GetWindowRect(menu, &covered);
  InflateRect(&covered, 2, 2);
  POINT first = {};
  const Picture during = Frame();
  // The menu bar's item stands highlighted while its menu is open: above the client area.
  EXPECT_EQ(Differences(before, during, {covered, caret}, &first), 0)
      << "the window beside the menu changed, first at " << Where(first);
  Key(VK_ESCAPE, false);
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  Key(VK_ESCAPE, true);
  ASSERT_TRUE(WaitFor([&] { return MenuWindow() == nullptr; }, kWaitMs)) << "the menu stayed";
  Settle();
  const Picture after = Frame();
  EXPECT_EQ(Differences(before, after, {caret}, &first), 0)
      << "what the menu covered was not drawn again at once, first at " << Where(first);
}

// A long Replace All shows its progress box above the text: the box's face stays its own
// while the text window repaints the replaced rows behind it.
class ReplaceAllProgress : public CoveredScreen {
 protected:
  const char* DocumentName() override { return "tw-replace-progress.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 4000; ++i) text += "alpha " + std::to_string(i) + " alpha alpha\r\n";
    return text;
  }
};

TEST_F(ReplaceAllProgress, TheProgressBoxStandsAboveTheRowsTheTextWindowRepaints) {
  PostMessageW(frame_, WM_COMMAND, CMD_REPLACE, 0);
  HWND dialog = WaitForBoxOf(editor_.pi.dwProcessId, {nullptr, nullptr, IDC_SD_REPLACE}, kWaitMs).window;
  ASSERT_NE(dialog, nullptr) << "no replace dialog;" << BoxesShownBy(editor_.pi.dwProcessId);
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_SEARCH), L"alpha");
  SetWindowTextW(GetDlgItem(dialog, IDC_SD_REPLACE), L"OMEGA");
  CheckDlgButton(dialog, IDC_SD_PROMPT, BST_UNCHECKED);   // each replacement without a question
  PressBox(dialog, 155);
  // The box while the replacements go on: most of its face is the button face, not the
  // text's white rows.
  BoxMatch progress;
  progress.caption = L"All Replace";
  HWND box = WaitForBoxOf(editor_.pi.dwProcessId, progress, kWaitMs).window;
  ASSERT_NE(box, nullptr) << "no progress box;" << BoxesShownBy(editor_.pi.dwProcessId);
  const uint32_t button = GetSysColor(COLOR_BTNFACE);
  const uint32_t faceColour = ((button & 0xFF) << 16) | (button & 0xFF00) | ((button >> 16) & 0xFF);
  // 1: the box shows its own face, 0: something else stands over most of it, -1: gone.
  const auto look = [&] {
    const Shot face = Take(box);
    if (face.width <= 0 || !IsWindowVisible(box)) return -1;
    int own = 0;
    for (uint32_t px : face.pixels) own += (px & 0xFFFFFF) == faceColour;
    return IsWindowVisible(box) ? (own * 2 >= static_cast<int>(face.pixels.size()) ? 1 : 0) : -1;
  };
  // Looked at once its first paint is on the screen: a window just shown stands there a
  // moment with what was behind it.
  int seen = -1;
  WaitFor([&] { return (seen = look()) != 0; }, kWaitMs);
  EXPECT_NE(seen, 0) << "the progress box stood with the text over it and never showed its face";
  int looks = 0, covered = 0;
  for (; seen == 1 && looks < 10; ++looks) {
    const int now = look();
    if (now < 0) break;
    if (now == 0) ++covered;
  }
  EXPECT_EQ(covered, 0) << covered << " of " << looks << " looks at the progress box found the text over it";
  AnswerBoxOf(editor_.pi.dwProcessId, IDOK, {nullptr, L"replaced"});
  DismissBoxesOf(editor_.pi.dwProcessId, kWaitMs);
}

}  // namespace

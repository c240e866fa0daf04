// A real editor divides its text window: the frozen half shows the same document as the
// live half, an edit made in the live half appears in the frozen half's picture too, the
// switch command makes the frozen half live, and the file is saved byte for byte.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/ScreenShot.h"

namespace {

constexpr DWORD kDividedViewFlag = 0x8000;   // "SpecialFlags": command 140 divides the view

class DividedViewProcess : public OnScreenEditor {
 protected:
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + " holds word " + std::to_string(i * 37 % 101) + "\r\n";
    return text;
  }
  const char* DocumentName() override { return "tw-divided-view.txt"; }
  void Configure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    savedFlags_ = ReadSettingDword(env, "SpecialFlags", 0);
    WriteSettingDword(env, "SpecialFlags", savedFlags_ | kDividedViewFlag);
    CloseSettingsKey(env);
  }
  void Unconfigure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "SpecialFlags", savedFlags_);
    CloseSettingsKey(env);
  }
  void Command(int command) {
    SendMessageW(frame_, WM_COMMAND, command, 0);
    RedrawWindow(text_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
  }
  // The text part of a row (the margin and the caret's neighbourhood left out), y its top.
  std::vector<uint32_t> Row(const Shot& shot, int y) {
    std::vector<uint32_t> row;
    for (int j = 1; j < pitch_ - 1; ++j)
      for (int x = origin_.x + 2; x < origin_.x + 2 + 28 * width_ && x < shot.width; ++x) row.push_back(shot.At(x, y + j));
    return row;
  }
  // The first y below `from` whose row shows exactly these pixels; -1 none.
  int Find(const Shot& shot, const std::vector<uint32_t>& wanted, int from) {
    for (int y = from; y + pitch_ <= shot.height; ++y)
      if (Row(shot, y) == wanted) return y;
    return -1;
  }
  bool Modified() {
    DWORD_PTR answer = 1;
    SendMessageTimeoutW(text_, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return answer != 0;
  }
  DWORD savedFlags_ = 0;
};

TEST_F(DividedViewProcess, AnEditInTheLiveHalfShowsInTheFrozenHalfAndIsSavedByteForByte) {
  ASSERT_GT(pitch_, 4);
  ASSERT_GT(width_, 2);
  Command(CMD_DIVIDE_WINDOW);
  // The caret was on the first row: the upper half is live, the lower one frozen. Walk the
  // caret down the live half until the row above it is one the frozen half shows as well.
  int pictureY = -1, caretY = 0;
  std::vector<uint32_t> before;
  for (int step = 0; step < 60 && pictureY < 0; ++step) {
    Command(CMD_CURSOR_DOWN);
    caretY = Caret().y;
    if (caretY - pitch_ < origin_.y) continue;
    const Shot shot = Take(text_);
    before = Row(shot, caretY - pitch_);
    pictureY = Find(shot, before, caretY + 2 * pitch_);
  }
  ASSERT_GE(pictureY, 0) << "no row of the live half is also in the frozen half";
  EXPECT_GT(pictureY, caretY) << "the frozen half is the lower one";

  // Typed at the start of that row, the text shows in both halves.
  Command(CMD_CURSOR_UP);
  Command(CMD_TO_TOP_OF_LINE);
  for (char c : std::string("ZQZ")) SendMessageW(text_, WM_CHAR, c, 1);
  Command(CMD_CURSOR_DOWN);
  ASSERT_EQ(Caret().y, caretY) << "the live half did not scroll";
  const Shot typed = Take(text_);
  const std::vector<uint32_t> after = Row(typed, caretY - pitch_);
  EXPECT_NE(after, before) << "the live row shows the typed text";
  EXPECT_EQ(Row(typed, pictureY), after) << "the frozen half shows the edit too";

  // The switch makes the frozen half live: the caret goes down into it.
  Command(CMD_SWITCH_DIVIDED);
  EXPECT_GT(Caret().y, pictureY - pitch_);
  Command(CMD_SWITCH_DIVIDED);
  EXPECT_EQ(Caret().y, caretY) << "and back to where it was typed";

  Command(CMD_SAVE);
  for (int i = 0; i < 100 && Modified(); ++i) Sleep(50);
  ASSERT_FALSE(Modified());
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::string saved(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(file, &saved[0], static_cast<DWORD>(saved.size()), &read, nullptr);
  CloseHandle(file);
  saved.resize(read);
  // The file is the document with the three characters at the start of one line.
  const size_t at = saved.find("ZQZ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(at == 0 || saved[at - 1] == '\n');
  EXPECT_EQ(saved.substr(0, at) + saved.substr(at + 3), DocumentText());
  EXPECT_EQ(saved.find("ZQZ", at + 1), std::string::npos);
}

// Next window goes to the other half of a divided view first and only then to the other
// editor; with two editors, repeated switches alternate between them.
TEST_F(DividedViewProcess, NextWindowServesTheOtherHalfFirstAndThenAlternatesBetweenEditors) {
  const std::wstring second = WriteTempFile(L"tw-divided-second.txt", "the second editor\r\n");
  Editor other;
  ASSERT_TRUE(other.Start(L"\"" + second + L"\""));
  HWND otherFrame = FindWindowOf(other.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(otherFrame, nullptr);
  SetWindowPos(otherFrame, HWND_TOP, 720, 0, 400, 300, SWP_SHOWWINDOW);
  SetForegroundWindow(frame_);
  SettleUntil([&] { return GetForegroundWindow() == frame_; });
  ASSERT_EQ(GetForegroundWindow(), frame_);

  Command(CMD_DIVIDE_WINDOW);
  const int upperY = Caret().y;
  Command(CMD_NEXT_EDITOR);
  EXPECT_GT(Caret().y, upperY) << "the lower half became live";
  EXPECT_EQ(GetForegroundWindow(), frame_) << "and the switch stayed in this window";
  // Then the other editor, and from there back here, where a switch that came forward
  // finds the upper half live; the next one goes to the lower half again before it leaves.
  auto next = [&](HWND from, HWND expected) {
    SendMessageW(from, WM_COMMAND, CMD_NEXT_EDITOR, 0);
    SettleUntil([&] { return GetForegroundWindow() == expected; });
    EXPECT_EQ(GetForegroundWindow(), expected);
  };
  next(frame_, otherFrame);
  next(otherFrame, frame_);
  EXPECT_EQ(Caret().y, upperY);
  Command(CMD_NEXT_EDITOR);
  EXPECT_GT(Caret().y, upperY);
  EXPECT_EQ(GetForegroundWindow(), frame_);
  next(frame_, otherFrame);
  PostMessageW(otherFrame, WM_CLOSE, 0, 0);
  other.Wait(10000);
  DeleteFileW(second.c_str());
}

}  // namespace

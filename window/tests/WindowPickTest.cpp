// Two real editors: with exactly two open, scroll link pairs them without asking, the
// partner's view follows a scroll of the linked one, and a second scroll link ends
// the pairing.
#include <gtest/gtest.h>

#include <string>

#include "app/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"

namespace {

constexpr DWORD kWaitMs = 20000;

struct RunningEditor {
  Editor editor;
  HWND frame = nullptr, text = nullptr;
  bool Start(const std::wstring& path) {
    if (!editor.Start(L"\"" + path + L"\"")) return false;
    frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    text = frame ? FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr) : nullptr;
    return text != nullptr;
  }
  void Command(uint16_t command) {
    DWORD_PTR answer;
    SendMessageTimeoutW(frame, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  void ScrollDown(int rows) {
    DWORD_PTR answer;
    for (int i = 0; i < rows; ++i) SendMessageTimeoutW(text, WM_VSCROLL, SB_LINEDOWN, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  // Where the view stands: its vertical scroll bar's position, asked of the bar control.
  int BarPosition() {
    for (HWND bar = FindWindowExW(text, nullptr, L"ScrollBar", nullptr); bar;
         bar = FindWindowExW(text, bar, L"ScrollBar", nullptr))
      if (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(bar, SBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        return static_cast<int>(answer);
      }
    return -1;
  }
  int CaretY() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<short>(HIWORD(answer));
  }
  bool Loaded() {
    for (int i = 0; i < 200; ++i, Sleep(50)) {
      Command(CMD_TOP_OF_FILE);
      const int top = CaretY();
      Command(CMD_BOTTOM_OF_FILE);
      if (CaretY() != top) {
        Command(CMD_TOP_OF_FILE);
        return true;
      }
    }
    return false;
  }
  ~RunningEditor() {
    if (frame && IsWindow(frame)) PostMessageW(frame, WM_CLOSE, 0, 0);
    editor.Wait(10000);
  }
};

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

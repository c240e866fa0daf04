// The mouse on a real editor window: input sent the way the system sends it, and what
// the window then reports: the caret's pixel position (its own query), the selected text
// (what a drag of the selection would carry, read inside the editor by a probe) and the
// timers it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "app/MouseState.h"
#include "window/WindowInput.h"
#include "window/tests/TextProbe.h"

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr int kLines = 3000;

void SendMouse(DWORD flags, POINT screen, int data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.mouseData = static_cast<DWORD>(data);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof in);
}

// The text of line n (1-based) of the test document.
std::string LineText(int n) {
  char text[64];
  snprintf(text, sizeof text, "line%04d alpha beta", n);
  return text;
}

// The mouse-click settings turn the physical keys of a click into the keys it acts with.
TEST(ClickModifiers, SettingsMapThePhysicalKeys) {
  struct Case {
    int shift, ctrl, alt;   // pressed
    uint8_t value;          // the setting of that combination
    int wantShift, wantCtrl, wantAlt;
  } cases[] = {
      {1, 0, 0, 1, 0, 0, 0},   // 1: no key
      {1, 0, 0, 2, 1, 0, 0},   // 2: Shift
      {0, 1, 0, 3, 1, 0, 1},   // 3: Shift+Alt, a box extension
      {0, 0, 1, 4, 0, 1, 0},   // 4: Ctrl
      {1, 1, 0, 5, 0, 1, 1},   // 5: Ctrl+Alt
      {1, 0, 1, 6, 1, 1, 0},   // 6: Shift+Ctrl
      {0, 1, 1, 7, 1, 1, 1},   // 7: all three
      {0, 1, 0, 9, 0, 0, 0},   // out of range: no key
  };
  for (const Case& c : cases) {
    uint8_t map[6] = {2, 6, 3, 4, 5, 4};   // Shift, Shift+Ctrl, Shift+Alt, Ctrl, Ctrl+Alt, Alt
    const int index = c.shift && !c.ctrl && !c.alt ? 0 : c.shift && c.ctrl ? 1 : c.shift ? 2 : c.ctrl && !c.alt ? 3 : c.ctrl ? 4 : 5;
    map[index] = c.value;
    int shift = c.shift, ctrl = c.ctrl, alt = c.alt;
    RemapClickModifiers(map, &shift, &ctrl, &alt);
    EXPECT_EQ(c.wantShift, shift) << "value " << (int)c.value;
    EXPECT_EQ(c.wantCtrl, ctrl) << "value " << (int)c.value;
    EXPECT_EQ(c.wantAlt, alt) << "value " << (int)c.value;
  }
  const uint8_t map[6] = {2, 6, 3, 4, 5, 4};
  int shift = 1, ctrl = 1, alt = 1;
  RemapClickModifiers(map, &shift, &ctrl, &alt);
  EXPECT_EQ(0, shift + ctrl + alt) << "Shift+Ctrl+Alt takes value 1: no key";
  shift = 0, ctrl = 1, alt = 0;
  RemapClickModifiers(nullptr, &shift, &ctrl, &alt);
  EXPECT_EQ(1, ctrl) << "without settings the keys stay";
}

class MouseInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "tw-mouse-input.txt";
    std::string text;
    for (int i = 1; i <= kLines; ++i) text += LineText(i) + (i < kLines ? "\r\n" : "");
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);

    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TextProbeBlock),
                                  kTextProbeBlockName);
    ASSERT_NE(mapping_, nullptr);
    block_ = static_cast<TextProbeBlock*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TextProbeBlock)));
    ASSERT_NE(block_, nullptr);

    ASSERT_TRUE(editor_.Start(L"\"" + std::wstring(path_.begin(), path_.end()) + L"\""));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
    // A known place, with free screen below it for drags past the window.
    SetWindowPos(frame_, HWND_TOP, 0, 0, 700, 400, SWP_SHOWWINDOW);
    SetForegroundWindow(frame_);
    std::wstring probe = BinFolder() + L"\\WindowTextProbe.dll";
    ASSERT_TRUE(LoadLibraryInProcess(editor_.pi.hProcess, probe));
    local_ = LoadLibraryW(probe.c_str());
    ASSERT_NE(local_, nullptr);
    ASSERT_TRUE(WaitForLoaded());
    Measure();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
    if (local_) FreeLibrary(local_);
    if (block_) UnmapViewOfFile(block_);
    if (mapping_) CloseHandle(mapping_);
    DeleteFileA(path_.c_str());
  }

  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
  }
  // Waits (up to 10 s, not a measured time) for the posted input to be taken.
  void Settle() {
    DWORD_PTR answer;
    for (int i = 0; i < 3; ++i) {
      Sleep(60);
      SendMessageTimeoutW(text_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    }
  }
  bool WaitForLoaded() {
    // The document has loaded once the caret can go to its last line.
    for (int i = 0; i < 200; ++i) {
      SendMessageW(frame_, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
      SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
      if (IsWindowVisible(text_)) return true;
      Sleep(50);
    }
    return false;
  }
  // The text's origin, row pitch and column width, from where the caret stands.
  void Measure() {
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    origin_ = Caret();
    SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
    pitch_ = Caret().y - origin_.y;
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
    width_ = Caret().x - origin_.x;
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  }
  // Screen point of the middle of the character cell at (screen row, column).
  POINT Cell(int row, int column, int xShift = 0) {
    POINT p = {origin_.x + column * width_ + width_ / 2 + xShift, origin_.y + row * pitch_ + pitch_ / 2};
    ClientToScreen(text_, &p);
    return p;
  }
  POINT CellCaret(int row, int column) { return POINT{origin_.x + column * width_, origin_.y + row * pitch_}; }
  void Click(POINT at) {
    SendMouse(0, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    SendMouse(MOUSEEVENTF_LEFTUP, at);
    Settle();
  }
  void DoubleClick(POINT at) {
    SendMouse(0, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    SendMouse(MOUSEEVENTF_LEFTUP, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    SendMouse(MOUSEEVENTF_LEFTUP, at);
    Settle();
    Sleep(GetDoubleClickTime() + 50);   // the next press is no triple click
  }
  std::wstring Selection() {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1)
      return L"<probe failed>";
    if (block_->selectionUnits < 0) return L"<none>";
    return std::wstring(block_->selection, static_cast<size_t>(block_->selectionUnits));
  }
  std::vector<UINT> Timers() {
    std::vector<UINT> ids;
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadTimers", nullptr) != 1) return {9999};
    for (LONG i = 0; i < block_->timerCount && i < 64; ++i) ids.push_back(block_->timers[i]);
    return ids;
  }
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  std::string path_;
  Editor editor_;
  HWND frame_ = nullptr, text_ = nullptr;
  HANDLE mapping_ = nullptr;
  TextProbeBlock* block_ = nullptr;
  HMODULE local_ = nullptr;
  POINT origin_ = {};
  int pitch_ = 0, width_ = 0;
};

TEST_F(MouseInput, ClicksDragsAndDoubleClicksSelect) {
  ASSERT_GT(pitch_, 0);
  ASSERT_GT(width_, 0);
  // A click in the left half of a character puts the caret before it.
  Click(Cell(2, 5, -width_ / 4));
  EXPECT_EQ(CellCaret(2, 5).x, Caret().x);
  EXPECT_EQ(CellCaret(2, 5).y, Caret().y);
  EXPECT_EQ(L"<none>", Selection());

  // A drag from column 0 to column 8 of a row selects the characters between.
  SendMouse(0, Cell(3, 0, -width_ / 2 + 1));
  SendMouse(MOUSEEVENTF_LEFTDOWN, Cell(3, 0, -width_ / 2 + 1));
  SendMouse(0, Cell(3, 4));
  SendMouse(0, Cell(3, 8, -width_ / 2 + 1));
  SendMouse(MOUSEEVENTF_LEFTUP, Cell(3, 8, -width_ / 2 + 1));
  Settle();
  EXPECT_EQ(Wide(LineText(4).substr(0, 8)), Selection());
  EXPECT_EQ(CellCaret(3, 8).x, Caret().x) << "the caret stands at the end the drag moved";

  // A double click selects the word under the cursor.
  DoubleClick(Cell(5, 11));
  EXPECT_EQ(L"alpha", Selection());
  // A plain click cancels the selection.
  Click(Cell(6, 2));
  EXPECT_EQ(L"<none>", Selection());
}

TEST_F(MouseInput, MarginClickSelectsTheLine) {
  // Line numbers give the window a left margin.
  if (origin_.x <= 4) {
    SendMessageW(frame_, WM_COMMAND, CMD_LINE_NUMBERS, 0);
    Settle();
    Measure();
  }
  ASSERT_GT(origin_.x, 4) << "no left margin to click in";
  POINT margin = {origin_.x / 2, origin_.y + 2 * pitch_ + pitch_ / 2};
  ClientToScreen(text_, &margin);
  Click(margin);
  EXPECT_EQ(CellCaret(3, 0).x, Caret().x);
  EXPECT_EQ(CellCaret(3, 0).y, Caret().y) << "the caret stands at the start of the next line, the selection's end";
  EXPECT_EQ(L"<none>", Selection()) << "the selection runs past the line end, so it is no one-line text";

  // On the last line the selection stops before the end mark: the line's text alone.
  SendMessageW(frame_, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
  Settle();
  POINT last = Caret();
  POINT lastMargin = {origin_.x / 2, last.y + pitch_ / 2};
  ClientToScreen(text_, &lastMargin);
  Click(lastMargin);
  EXPECT_EQ(Wide(LineText(kLines)), Selection());
}

TEST_F(MouseInput, WheelScrollsThreeRowsANotch) {
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_EQ(3u, lines) << "the display's wheel setting";
  SendMouse(0, Cell(4, 4));
  Settle();
  // Screen row 3 shows line 4; after one notch towards the user line 7, and so on. What a
  // double click there selects is that line's first word.
  SendMouse(MOUSEEVENTF_WHEEL, Cell(4, 4), -WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(7).substr(0, 8)), Selection());
  SendMouse(MOUSEEVENTF_WHEEL, Cell(4, 4), -2 * WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(13).substr(0, 8)), Selection()) << "a delta of two notches scrolls six rows";
  SendMouse(MOUSEEVENTF_WHEEL, Cell(4, 4), WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(10).substr(0, 8)), Selection()) << "away from the user scrolls back";
}

// The drag-scroll timer runs only while a selection drag is held past the window's rows.
TEST_F(MouseInput, LiveTimersOfAnIdleWindowAndOfADrag) {
  std::vector<UINT> idle = Timers();
  EXPECT_EQ(idle.end(), std::find(idle.begin(), idle.end(), static_cast<UINT>(TIMER_DRAG_SCROLL)));
  EXPECT_EQ(std::vector<UINT>{}, idle) << "an idle window runs none of its own timers";

  Click(Cell(3, 3));
  ASSERT_EQ(CellCaret(3, 3).y, Caret().y) << "the window takes clicks";
  // Below the last whole row: in the part row at the bottom of the text window. (Past the
  // window the system hands the moves to no one under this display.)
  RECT client;
  GetClientRect(text_, &client);
  // The horizontal scroll bar, a child control at the bottom, takes its own mouse moves.
  for (HWND child = GetWindow(text_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    if (!IsWindowVisible(child) || !GetWindowRect(child, &r)) continue;
    MapWindowPoints(nullptr, text_, reinterpret_cast<POINT*>(&r), 2);
    if (r.top > client.bottom / 2 && r.right - r.left > r.bottom - r.top && r.top < client.bottom) client.bottom = r.top;
  }
  ASSERT_NE(0, (client.bottom - origin_.y) % pitch_) << "no part row at the bottom";
  POINT below = {client.right / 2, client.bottom - 2};
  ClientToScreen(text_, &below);
  SendMouse(0, Cell(2, 3));
  SendMouse(MOUSEEVENTF_LEFTDOWN, Cell(2, 3));
  SendMouse(0, Cell(4, 3));
  SendMouse(0, below);
  Settle();
  std::vector<UINT> dragging = Timers();
  EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(TIMER_DRAG_SCROLL)}, dragging)
      << "caret y " << Caret().y << " client bottom " << client.bottom << " below " << below.y;

  SendMouse(MOUSEEVENTF_LEFTUP, below);
  Settle();
  EXPECT_EQ(std::vector<UINT>{}, Timers()) << "the button-up ends the drag and its timer";
  DoubleClick(Cell(2, 2));
  EXPECT_NE(Wide(LineText(3).substr(0, 8)), Selection()) << "the drag scrolled the view";
}

}  // namespace

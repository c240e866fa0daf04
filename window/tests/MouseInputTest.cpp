// The mouse on a real editor window: input sent the way the system sends it, and what
// the window then reports: the caret's pixel position (its own query), the selected text
// (what a drag of the selection would carry, read inside the editor by a probe) and the
// timers it runs.
#include <gtest/gtest.h>

#include <string.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "shell/MouseState.h"
#include "window/WindowInput.h"
#include "window/tests/OnScreenEditor.h"
#include "window/tests/TextProbe.h"

namespace {

constexpr int kLines = 3000;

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

// The drag-select settings are six bytes of ExEnv2 (Shift, Ctrl, Alt, Ctrl+Shift, Ctrl+Alt,
// Alt+Shift), each an action code; 0 stands for the combination's default.
TEST(ClickModifiers, TheDragSelectSettingsAreReadFromTheirBytes) {
  struct Case {
    uint8_t bytes[6];        // ExEnv2 62..67
    int shift, ctrl, alt;    // pressed
    int wantShift, wantCtrl, wantAlt;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, 1, 0, 0, 1, 0, 0},   // Shift: selection end
      {{0, 0, 0, 0, 0, 0}, 0, 1, 0, 0, 1, 0},   // Ctrl: box
      {{0, 0, 0, 0, 0, 0}, 0, 0, 1, 0, 1, 0},   // Alt: box as well
      {{0, 0, 0, 0, 0, 0}, 1, 1, 0, 0, 1, 1},   // Ctrl+Shift: multi selected box
      {{0, 0, 0, 0, 0, 0}, 0, 1, 1, 1, 0, 1},   // Ctrl+Alt: multi select
      {{0, 0, 0, 0, 0, 0}, 1, 0, 1, 1, 1, 0},   // Alt+Shift: box selection end
      {{1, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 0, 0},   // Shift set to "None"
      {{0, 2, 0, 0, 0, 0}, 0, 1, 0, 1, 0, 0},   // Ctrl set to "Selection end"
      {{0, 0, 6, 0, 0, 0}, 0, 0, 1, 1, 1, 0},   // Alt set to "Box selection end"
      {{0, 0, 0, 0, 0, 1}, 1, 0, 1, 0, 0, 0},   // Alt+Shift set to "None"
  };
  for (const Case& c : cases) {
    uint8_t env[78] = {};
    memcpy(env + 62, c.bytes, 6);
    uint8_t map[6];
    ClickModifierMap(env, map);
    int shift = c.shift, ctrl = c.ctrl, alt = c.alt;
    RemapClickModifiers(map, &shift, &ctrl, &alt);
    EXPECT_EQ(c.wantShift, shift) << c.shift << c.ctrl << c.alt << " byte " << (int)c.bytes[0];
    EXPECT_EQ(c.wantCtrl, ctrl) << c.shift << c.ctrl << c.alt;
    EXPECT_EQ(c.wantAlt, alt) << c.shift << c.ctrl << c.alt;
  }
}

// The text window's own cursors are in the program: the left margin's line selection
// (153, its hot spot at the arrow's tip, up and right), the free-cursor mode (152) and
// vertical writing (237).
TEST(OwnCursors, TheProgramCarriesThemWithTheirHotSpots) {
  HMODULE program = LoadLibraryExW((BinFolder() + L"\\Vessa.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  struct Case {
    int id;
    int minX, maxX, maxY;   // where the hot spot may stand
  } cases[] = {{153, 16, 31, 4}, {152, 4, 20, 31}, {237, 4, 28, 31}};
  for (const Case& c : cases) {
    HRSRC group = FindResourceW(program, MAKEINTRESOURCEW(c.id), RT_GROUP_CURSOR);
    ASSERT_NE(group, nullptr) << c.id;
    auto* directory = static_cast<PBYTE>(LockResource(LoadResource(program, group)));
    ASSERT_NE(directory, nullptr) << c.id;
    const int image = LookupIconIdFromDirectoryEx(directory, FALSE, 32, 32, LR_MONOCHROME);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(image), RT_CURSOR);
    ASSERT_NE(found, nullptr) << c.id;
    auto* bytes = static_cast<PBYTE>(LockResource(LoadResource(program, found)));
    HCURSOR cursor = reinterpret_cast<HCURSOR>(
        CreateIconFromResourceEx(bytes, SizeofResource(program, found), FALSE, 0x00030000, 32, 32, LR_MONOCHROME));
    ASSERT_NE(cursor, nullptr) << c.id;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info)) << c.id;
    EXPECT_FALSE(info.fIcon) << c.id;
    EXPECT_GE((int)info.xHotspot, c.minX) << c.id;
    EXPECT_LE((int)info.xHotspot, c.maxX) << c.id;
    EXPECT_LE((int)info.yHotspot, c.maxY) << c.id;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
  }
  FreeLibrary(program);
}

class MouseInput : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-mouse-input.txt"; }
  std::string DocumentText() override {
    std::string text;
    for (int i = 1; i <= kLines; ++i) text += LineText(i) + (i < kLines ? "\r\n" : "");
    return text;
  }
  // Screen point of the middle of the character cell at (screen row, column).
  POINT Cell(int row, int column, int xShift = 0) {
    POINT p = {origin_.x + column * width_ + width_ / 2 + xShift, origin_.y + row * pitch_ + pitch_ / 2};
    ClientToScreen(text_, &p);
    return p;
  }
  POINT CellCaret(int row, int column) { return POINT{origin_.x + column * width_, origin_.y + row * pitch_}; }
  void Click(POINT at) {
    SendMouseInput(0, at);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN, at);
    SendMouseInput(MOUSEEVENTF_LEFTUP, at);
    Settle();
  }
  void DoubleClick(POINT at) {
    SendMouseInput(0, at);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN, at);
    SendMouseInput(MOUSEEVENTF_LEFTUP, at);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN, at);
    SendMouseInput(MOUSEEVENTF_LEFTUP, at);
    Settle();
    Sleep(GetDoubleClickTime() + 50);   // the next press is no triple click
  }
  // What get() reads once the input sent before has reached the editor: it is read until it
  // equals what the test expects, or the settling bound passes.
  template <typename T, typename Get>
  T Soon(const T& want, Get get) {
    SettleUntil([&] { return get() == want; });
    return get();
  }
  LONG CaretXSoon(LONG want) { return Soon(want, [&] { return Caret().x; }); }
  LONG CaretYSoon(LONG want) { return Soon(want, [&] { return Caret().y; }); }
  std::wstring SelectionSoon(const std::wstring& want) { return Soon(want, [&] { return Selection(); }); }
  std::wstring Selection() {
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1)
      return L"<probe failed>";
    if (block_->selectionUnits < 0) return L"<none>";
    return std::wstring(block_->selection, static_cast<size_t>(block_->selectionUnits));
  }
  LONG NowBottom() {
    RECT r;
    GetClientRect(text_, &r);
    return r.bottom;
  }
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
};

TEST_F(MouseInput, ClicksDragsAndDoubleClicksSelect) {
  ASSERT_GT(pitch_, 0);
  ASSERT_GT(width_, 0);
  // A click in the left half of a character puts the caret before it.
  Click(Cell(2, 5, -width_ / 4));
  EXPECT_EQ(CellCaret(2, 5).x, CaretXSoon(CellCaret(2, 5).x));
  EXPECT_EQ(CellCaret(2, 5).y, CaretYSoon(CellCaret(2, 5).y));
  EXPECT_EQ(L"<none>", Selection());

  // A drag from column 0 to column 8 of a row selects the characters between.
  SendMouseInput(0, Cell(3, 0, -width_ / 2 + 1));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, Cell(3, 0, -width_ / 2 + 1));
  SendMouseInput(0, Cell(3, 4));
  SendMouseInput(0, Cell(3, 8, -width_ / 2 + 1));
  SendMouseInput(MOUSEEVENTF_LEFTUP, Cell(3, 8, -width_ / 2 + 1));
  EXPECT_EQ(Wide(LineText(4).substr(0, 8)), SelectionSoon(Wide(LineText(4).substr(0, 8))));
  EXPECT_EQ(CellCaret(3, 8).x, CaretXSoon(CellCaret(3, 8).x)) << "the caret stands at the end the drag moved";

  // A double click selects the word under the cursor.
  DoubleClick(Cell(5, 11));
  EXPECT_EQ(L"alpha", SelectionSoon(L"alpha"));
  // A plain click cancels the selection.
  Click(Cell(6, 2));
  EXPECT_EQ(L"<none>", SelectionSoon(L"<none>"));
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
  EXPECT_EQ(CellCaret(3, 0).y, CaretYSoon(CellCaret(3, 0).y)) << "the caret stands at the start of the next line, the selection's end";
  EXPECT_EQ(CellCaret(3, 0).x, Caret().x);
  EXPECT_EQ(L"<none>", Selection()) << "the selection runs past the line end, so it is no one-line text";

  // On the last line the selection stops before the end mark: the line's text alone.
  SendMessageW(frame_, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
  Settle();
  POINT last = Caret();
  POINT lastMargin = {origin_.x / 2, last.y + pitch_ / 2};
  ClientToScreen(text_, &lastMargin);
  Click(lastMargin);
  EXPECT_EQ(Wide(LineText(kLines)), SelectionSoon(Wide(LineText(kLines))));
}

TEST_F(MouseInput, WheelScrollsThreeRowsANotch) {
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_EQ(3u, lines) << "the display's wheel setting";
  SendMouseInput(0, Cell(4, 4));
  Settle();
  // Screen row 3 shows line 4; after one notch towards the user line 7, and so on. What a
  // double click there selects is that line's first word.
  SendMouseInput(MOUSEEVENTF_WHEEL, Cell(4, 4), -WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(7).substr(0, 8)), SelectionSoon(Wide(LineText(7).substr(0, 8))));
  SendMouseInput(MOUSEEVENTF_WHEEL, Cell(4, 4), -2 * WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(13).substr(0, 8)), SelectionSoon(Wide(LineText(13).substr(0, 8)))) << "a delta of two notches scrolls six rows";
  SendMouseInput(MOUSEEVENTF_WHEEL, Cell(4, 4), WHEEL_DELTA);
  Settle();
  DoubleClick(Cell(3, 2));
  EXPECT_EQ(Wide(LineText(10).substr(0, 8)), SelectionSoon(Wide(LineText(10).substr(0, 8)))) << "away from the user scrolls back";
}

// The drag-scroll timer runs only while a selection drag is held past the window's rows.
TEST_F(MouseInput, LiveTimersOfAnIdleWindowAndOfADrag) {
  // The one-off timers of the window's start (the status bar's count after the load) end
  // on their own.
  SettleUntil([&] { return Timers().empty(); });
  std::vector<UINT> idle = Timers();
  EXPECT_EQ(idle.end(), std::find(idle.begin(), idle.end(), static_cast<UINT>(TIMER_DRAG_SCROLL)));
  EXPECT_EQ(std::vector<UINT>{}, idle) << "an idle window runs none of its own timers";

  Click(Cell(3, 3));
  ASSERT_EQ(CellCaret(3, 3).y, CaretYSoon(CellCaret(3, 3).y)) << "the window takes clicks";
  Sleep(GetDoubleClickTime() + 50);   // the drag's press is no second click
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
  SendMouseInput(0, Cell(2, 3));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, Cell(2, 3));
  SendMouseInput(0, Cell(4, 3));
  SendMouseInput(0, below);
  const std::vector<UINT> scrolling = {static_cast<UINT>(TIMER_DRAG_SCROLL)};
  SettleUntil([&] { return Timers() == scrolling; });
  std::vector<UINT> dragging = Timers();
  EXPECT_EQ(scrolling, dragging)
      << "caret y " << Caret().y << " origin " << origin_.y << " pitch " << pitch_ << " client bottom " << client.bottom << " below " << below.y
      << " window there " << (WindowFromPoint(below) == text_ ? "text" : "other") << " now bottom " << NowBottom();

  SendMouseInput(MOUSEEVENTF_LEFTUP, below);
  SettleUntil([&] { return Timers().empty(); });
  EXPECT_EQ(std::vector<UINT>{}, Timers()) << "the button-up ends the drag and its timer";
  DoubleClick(Cell(2, 2));
  EXPECT_NE(Wide(LineText(3).substr(0, 8)), Selection()) << "the drag scrolled the view";
}

// Tab mode with each tab in a frame of its own: the tab bar stands in the frame between the
// caption and the text, so a text drag that goes up over it never reaches the text's top
// edge. While the drag holds the pointer over the bar, timer 122 runs and moves the caret
// up, and the view scrolls toward the start (the caret that follows the pointer over the
// bar moves it as well, more slowly: the scroll alone does not tell the timer is there);
// the timer ends with the drag.
class TabBarDrag : public MouseInput {
 protected:
  void Configure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "TabEdit", 1);
    WriteSettingDword(key, "TabEditCommFrame", 1);
    CloseSettingsKey(key);
    ASSERT_TRUE(resident_.Start(L"/&"));
  }
  void Unconfigure() override {
    HKEY key = OpenSettingsKey("Env", 1);
    RegistryApi.DeleteValue(key, "TabEdit");
    RegistryApi.DeleteValue(key, "TabEditCommFrame");
    CloseSettingsKey(key);
  }
  // The first line the view shows: the number of the word a double click on screen row 0
  // selects ("lineNNNN"), or -1.
  int TopLine() {
    DoubleClick(Cell(0, 2));
    const std::wstring word = Selection();
    return word.size() == 8 && word.compare(0, 4, L"line") == 0 ? _wtoi(word.c_str() + 4) : -1;
  }
  bool DropScrollRuns() {
    const std::vector<UINT> t = Timers();
    return std::find(t.begin(), t.end(), static_cast<UINT>(TIMER_DROP_SCROLL)) != t.end();
  }
  Editor resident_;
};

TEST_F(TabBarDrag, HoldingATextDragOverTheTabBarScrollsTowardTheStart) {
  HWND bar = FindWindowExW(frame_, nullptr, L"TW32TABEDIT", nullptr);
  ASSERT_NE(bar, nullptr) << "no tab bar in the frame";
  RECT barRect, textRect;
  GetWindowRect(bar, &barRect);
  GetWindowRect(text_, &textRect);
  ASSERT_LE(barRect.bottom, textRect.top) << "the tab bar stands above the text";
  ASSERT_GT(barRect.bottom - barRect.top, 4);

  SendMessageW(frame_, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
  Settle();
  const int before = TopLine();
  ASSERT_GT(before, 2000) << "the view shows the end of the document";
  EXPECT_FALSE(DropScrollRuns()) << "no drag, no timer";

  // The selected word on screen row 1, pressed and dragged: the system's drag loop takes over.
  DoubleClick(Cell(1, 2));
  ASSERT_EQ(8u, Selection().size());
  const POINT press = Cell(1, 2);
  SendMouseInput(0, press);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, press);
  SendMouseInput(0, {press.x + 12, press.y + 4});
  GUITHREADINFO info = {sizeof info};
  SettleUntil([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(text_, nullptr), &info) && info.hwndCapture &&
           info.hwndCapture != text_;
  });
  ASSERT_TRUE(info.hwndCapture && info.hwndCapture != text_) << "the drag loop runs";
  const POINT overBar = {(textRect.left + textRect.right) / 2, (barRect.top + barRect.bottom) / 2};
  int nudge = 0;
  SettleUntil([&] {
    // The drag loop looks for the window under the pointer when the pointer moves.
    SendMouseInput(0, {overBar.x + (++nudge & 1), overBar.y});
    return DropScrollRuns();
  });
  EXPECT_TRUE(DropScrollRuns()) << "timer 122 runs while the drag holds";
  // Let go where no window takes the drop: the caption, outside the frame's visible part on
  // this display (the window manager's). Nothing is dropped and the text stays as it is.
  RECT frameRect;
  GetWindowRect(top_, &frameRect);
  const POINT away = {frameRect.left + 40, frameRect.top + 2};
  SendMouseInput(0, away);
  SendMouseInput(MOUSEEVENTF_LEFTUP, away);
  SettleUntil([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(text_, nullptr), &info) && info.hwndCapture == nullptr;
  });
  ASSERT_EQ(info.hwndCapture, nullptr) << "the drag loop ends with the release";
  SettleUntil([&] { return !DropScrollRuns(); });
  EXPECT_FALSE(DropScrollRuns()) << "the timer ends with the drag";
  const int after = TopLine();
  EXPECT_GT(after, 0);
  EXPECT_LT(after, before - 5) << "the view did not scroll toward the start";
}

// Links and the wrap-column commands on a document that holds a URL, a mail address and a
// line long enough to wrap. The browser and the mail program are a stand-in
// (WindowLinkHandler.exe) that writes down the command line it was given.
constexpr const char* kUrl = "http://example.com/a?b=1&c=2";
constexpr const char* kMail = "me@example.org";

class LinkInput : public MouseInput {
 protected:
  static void SetUpTestSuite() {
    BindEditorsRegistryTable();
    WCHAR folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    handlerOut_ = std::wstring(folder) + L"tw-link-handler.txt";
    SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", handlerOut_.c_str());
    const std::wstring handler = L"\"" + BinFolder() + L"\\WindowLinkHandler.exe\" %1";
    char path[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, handler.c_str(), -1, path, sizeof path, nullptr, nullptr);
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "Mybrowser", 1);
    WriteSettingDword(key, "Mymailer", 1);
    WriteSettingStringWide(key, "MybrowserPath", path);
    WriteSettingStringWide(key, "MymailerPath", path);
    CloseSettingsKey(key);
  }
  static void TearDownTestSuite() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "Mybrowser", 0);
    WriteSettingDword(key, "Mymailer", 0);
    WriteSettingStringWide(key, "MybrowserPath", "");
    WriteSettingStringWide(key, "MymailerPath", "");
    CloseSettingsKey(key);
    SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", nullptr);
  }
  std::string DocumentText() override {
    std::string text = std::string("see ") + kUrl + " now\r\nmail " + kMail + " now\r\n";
    for (int i = 0; i < 60; ++i) {
      char word[8];
      snprintf(word, sizeof word, "w%03d ", i);
      text += word;
    }
    return text + "\r\ntail";
  }
  void SetUp() override {
    DeleteFileW(handlerOut_.c_str());
    MouseInput::SetUp();
  }
  void TearDown() override {
    MouseInput::TearDown();
    DeleteFileW(handlerOut_.c_str());
  }
  void Command(int command, int times = 1) {
    for (int i = 0; i < times; ++i) SendMessageW(frame_, WM_COMMAND, command, 0);
  }
  // The caret to (line, byte column) of the first lines, by caret commands.
  void CaretTo(int line, int column) {
    Command(CMD_TOP_OF_FILE);
    Command(CMD_CURSOR_DOWN, line - 1);
    Command(CMD_CURSOR_RIGHT, column);
  }
  // The command line the stand-in was started with (waits up to 10 s, not a measured time).
  std::wstring HandedOver() {
    for (int i = 0; i < 200; ++i) {
      HANDLE file = CreateFileW(handlerOut_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        WCHAR line[2048] = {};
        DWORD read = 0;
        ReadFile(file, line, sizeof line - sizeof(WCHAR), &read, nullptr);
        CloseHandle(file);
        DeleteFileW(handlerOut_.c_str());
        return std::wstring(line, read / sizeof(WCHAR));
      }
      Sleep(50);
    }
    return L"<not started>";
  }
  // A link handler the editor started runs.
  bool HandlerRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {sizeof entry};
    bool running = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !running; more = Process32NextW(snapshot, &entry))
      running = entry.th32ParentProcessID == editor_.pi.dwProcessId && _wcsicmp(entry.szExeFile, L"WindowLinkHandler.exe") == 0;
    CloseHandle(snapshot);
    return running;
  }
  static std::wstring Argument(const char* link) { return L" \"" + Wide(link) + L"\""; }
  static bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  static std::wstring handlerOut_;
};
std::wstring LinkInput::handlerOut_;

TEST_F(LinkInput, OpenItHandsTheLinkUnderTheCaretOverAsOneArgument) {
  struct Case {
    int line, column;
    const char* argument;   // the mail program takes the bare address
  } cases[] = {{1, 8, kUrl}, {1, 4, kUrl}, {2, 6, kMail}};
  for (const Case& c : cases) {
    CaretTo(c.line, c.column);
    Command(CMD_OPEN_IT);
    const std::wstring line = HandedOver();
    EXPECT_TRUE(EndsWith(line, Argument(c.argument))) << "line " << c.line << " column " << c.column << ": " << line.c_str();
  }
  // Off the link nothing is started. The command starts its program before it returns: a
  // handler would be running now, or would have written its line before it ended.
  CaretTo(1, 1);
  Command(CMD_OPEN_IT);
  EXPECT_FALSE(HandlerRunning()) << "a program was started off the link";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(handlerOut_.c_str()));
}

TEST_F(LinkInput, CopyItPutsTheLinkOnTheClipboard) {
  CaretTo(2, 8);
  Command(CMD_COPY_IT);
  Settle();
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string text = data ? static_cast<const char*>(GlobalLock(data)) : "<none>";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(kMail, text) << "a copied mail address has no mailto:";
}

TEST_F(LinkInput, AClickSelectsTheLinkAndADoubleClickOpensIt) {
  // The link-click mode's default: a click selects the link, a double click opens it.
  Click(Cell(0, 10));
  EXPECT_EQ(Wide(kUrl), SelectionSoon(Wide(kUrl)));
  DoubleClick(Cell(0, 12));
  EXPECT_TRUE(EndsWith(HandedOver(), Argument(kUrl)));
  // Beside the link a click keeps its meaning.
  Click(Cell(0, 1));
  EXPECT_EQ(L"<none>", SelectionSoon(L"<none>"));
}

TEST_F(LinkInput, WrapColumnCommandsKeepTheCaretOnItsText) {
  // The long third line wraps; its second row begins a few words in.
  CaretTo(3, 0);
  const POINT lineStart = Caret();
  Command(CMD_CURSOR_DOWN);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_RIGHT, 4);
  Settle();
  const std::wstring selected = Selection();
  ASSERT_EQ(4u, selected.size()) << selected.c_str();
  ASSERT_NE(std::wstring::npos, Wide(DocumentText()).find(selected));
  ASSERT_NE(L"tail", selected) << "the long line does not wrap";
  ASSERT_GT(Caret().y, lineStart.y) << "the long line does not wrap";
  // No wrap: the line is one row, the caret and the selection stay on their text.
  Command(CMD_COLUMN_MAX);
  Settle();
  EXPECT_EQ(lineStart.y, Caret().y);
  EXPECT_EQ(selected, Selection());
  // The configured column wraps it again.
  Command(CMD_COLUMN_FIX);
  Settle();
  EXPECT_GT(Caret().y, lineStart.y);
  EXPECT_EQ(selected, Selection());
}

}  // namespace

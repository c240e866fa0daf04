// The mouse pointer over a real editor on the display: a key typed into the text hides it
// (it would stand over the characters being typed), and a move of the mouse brings it back;
// a middle click starts the auto-scroll, which scrolls the view by the pointer's distance
// from the click until Esc. The pointer's state is the display's, read as the foreground
// window's input sees it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kWaitMs = 30000;

bool PointerShows() {
  CURSORINFO info = {sizeof info};
  return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
}

TEST(Pointer, HidesWhileTypingAndComesBackOnAMove) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::wstring file = WriteTempFile(L"tw_pointer.txt", "one\r\ntwo\r\nthree\r\n");
  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + file + L"\""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  RECT client = {};
  GetClientRect(text, &client);
  // The click leaves the pointer over the text and the keyboard focus in it.
  ASSERT_TRUE(ClickInto(text, POINT{client.right / 2, client.bottom / 2}));
  ASSERT_TRUE(WaitFor(
      [&] {
        GUITHREADINFO info = {sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) && info.hwndFocus == text;
      },
      kWaitMs))
      << "the text window never took the focus";
  ASSERT_TRUE(WaitFor(PointerShows, kWaitMs)) << "the pointer does not show before typing";

  ASSERT_TRUE(KeysInto(frame, "x"));
  EXPECT_TRUE(WaitFor([] { return !PointerShows(); }, kWaitMs)) << "typing left the pointer over the text";

  POINT at = {};
  GetCursorPos(&at);
  SetCursorPos(at.x + 15, at.y + 10);
  EXPECT_TRUE(WaitFor(PointerShows, kWaitMs)) << "the pointer stayed hidden after a move";

  // The typed x is thrown away: the close asks, and No keeps the file as it was.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  AnswerBoxOf(editor.pi.dwProcessId, IDNO, {}, kWaitMs);
  EXPECT_EQ(editor.Wait(kWaitMs), 0u) << WindowsOfProcess(editor);
  DeleteFileW(file.c_str());
}

// Over a selection the pointer tells that the text can be dragged: it is another pointer
// than over the text beside it, whichever way the selection was made.
TEST(Pointer, OverTheSelectionThePointerChanges) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::wstring file = WriteTempFile(L"tw_pointer_selection.txt", "one two three four\r\nfive\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(file)) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  editor.Measure();
  const POINT top = editor.Caret();
  editor.Command(CMD_CURSOR_RIGHT);
  const int width = editor.Caret().x - top.x;
  ASSERT_GT(width, 0);
  ASSERT_GT(editor.pitch, 0);
  auto onScreen = [&](int column) {
    POINT p = {top.x + column * width + width / 2, top.y + editor.pitch / 2};
    ClientToScreen(editor.text, &p);
    return p;
  };
  auto shape = [] {
    CURSORINFO info = {sizeof info};
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
  };
  // The pointer moved onto the column (from a pixel below, so that it moves even when it
  // stood there), and whether its shape then passes the test.
  auto pointerAt = [&](int column, auto test) {
    POINT p = onScreen(column);
    if (!MovePointerOnDisplay(POINT{p.x, p.y + 1}) || !MovePointerOnDisplay(p)) return false;
    return WaitFor([&] { return test(shape()); }, kWaitMs);
  };
  struct Case {
    const char* name;
    std::vector<uint16_t> commands;
  } cases[] = {
      {"made forwards", {CMD_TOP_OF_FILE, CMD_BEGIN_SELECTION, CMD_CURSOR_RIGHT, CMD_CURSOR_RIGHT, CMD_CURSOR_RIGHT}},
      {"made backwards",
       {CMD_TOP_OF_FILE, CMD_CURSOR_RIGHT, CMD_CURSOR_RIGHT, CMD_CURSOR_RIGHT, CMD_BEGIN_SELECTION, CMD_CURSOR_LEFT,
        CMD_CURSOR_LEFT, CMD_CURSOR_LEFT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A click beside the text gives the window the keys and takes any selection away; each
    // case's at a column of its own (a second click at the place of the first, soon after it,
    // is a double click, which selects the word there).
    const int column = 12 + 2 * static_cast<int>(&c - cases);
    const POINT beside = {top.x + column * width + width / 2, top.y + editor.pitch / 2};
    ASSERT_TRUE(ClickInto(editor.text, beside));
    HCURSOR overText = nullptr;
    ASSERT_TRUE(pointerAt(12, [&](HCURSOR h) { return (overText = h) != nullptr; }));
    for (uint16_t command : c.commands) editor.Command(command);
    EXPECT_TRUE(pointerAt(1, [&](HCURSOR h) { return h && h != overText; })) << "over the selected \"one\"";
    EXPECT_TRUE(pointerAt(5, [&](HCURSOR h) { return h == overText; })) << "over \"two\" beside the selection";
  }
  editor.Close();
  DeleteFileW(file.c_str());
}

TEST(Pointer, AMiddleClickAndAMoveScrollTheViewUntilEscape) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  std::string lines;
  for (int i = 1; i <= 400; ++i) lines += "row " + std::to_string(i) + "\r\n";
  const std::wstring file = WriteTempFile(L"tw_autoscroll.txt", lines.c_str());
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(file)) << WindowsOfProcess(editor.editor);
  SetWindowPos(editor.frame, HWND_TOP, 0, 0, 700, 500, SWP_SHOWWINDOW);
  ASSERT_TRUE(editor.Loaded());
  ASSERT_EQ(editor.BarPosition(), 0);
  RECT client = {};
  GetClientRect(editor.text, &client);
  const POINT middle = {client.right / 2, client.bottom / 3};
  ASSERT_TRUE(ClickInto(editor.text, middle));
  ASSERT_TRUE(ClickInto(editor.text, middle, 2));
  HWND marker = FindWindowOf(editor.editor.pi.dwProcessId, L"TwWheelMiddleScroll", kWaitMs);
  ASSERT_NE(marker, nullptr) << "no marker where the middle click was: " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(editor.BarPosition(), 0) << "the view scrolled before the pointer moved";

  POINT at = middle;
  ClientToScreen(editor.text, &at);
  SetCursorPos(at.x, at.y + 120);
  EXPECT_TRUE(WaitFor([&] { return editor.BarPosition() > 0; }, kWaitMs)) << "a move below the click did not scroll";

  PostMessageW(editor.text, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(marker); }, kWaitMs)) << "Esc left the auto-scroll running";
  editor.Close();
  DeleteFileW(file.c_str());
}

// Full screen leaves no caption to grab: a 3-pixel strip along the top edge of the frame
// stands in for it while the window is full screen, and goes when it is restored. A click
// on it offers "Restore window", which ends full screen.
TEST(Pointer, FullScreenHasARestoreStripAlongTheTopEdge) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::wstring file = WriteTempFile(L"tw_fullscreen.txt", "one\r\ntwo\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(file)) << WindowsOfProcess(editor.editor);
  SetWindowPos(editor.frame, HWND_TOP, 100, 100, 600, 400, SWP_SHOWWINDOW);
  ASSERT_TRUE(editor.Loaded());
  auto strip = [&]() -> HWND {
    for (HWND child = FindWindowExW(editor.frame, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(editor.frame, child, L"Static", nullptr)) {
      RECT r = {};
      GetClientRect(child, &r);
      if (r.bottom == 3 && IsWindowVisible(child)) return child;
    }
    return nullptr;
  };
  auto fullScreen = [&] {
    editor.Command(CMD_FULL_SCREEN);
    return WaitFor([&] { return IsZoomed(editor.frame) && strip(); }, kWaitMs);
  };
  ASSERT_EQ(strip(), nullptr) << "a strip before full screen";
  ASSERT_TRUE(fullScreen()) << "full screen shows no restore strip: " << WindowsOfProcess(editor.editor);
  RECT band = {}, client = {};
  GetWindowRect(strip(), &band);
  GetClientRect(editor.frame, &client);
  MapWindowPoints(editor.frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(band.top, client.top) << "the strip is not at the frame's top edge";
  EXPECT_GE(band.right - band.left, GetSystemMetrics(SM_CXSCREEN));
  // Full screen toggled off again (the strip's own menu item is this command).
  editor.Command(CMD_FULL_SCREEN);
  EXPECT_TRUE(WaitFor([&] { return !IsZoomed(editor.frame); }, kWaitMs)) << "full screen stayed on";
  EXPECT_EQ(strip(), nullptr) << "the restored window kept its strip";

  // The strip pressed where the pointer stands (it reads the pointer's place, as the system's
  // own press would give it) and let go: it offers "Restore window".
  const DWORD pid = editor.editor.pi.dwProcessId;
  auto shownMenu = [&]() -> HWND {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
  };
  ASSERT_TRUE(fullScreen()) << "full screen the second time";
  HWND pressed = strip();
  GetWindowRect(pressed, &band);
  SetCursorPos(band.left + 200, band.top + 1);
  PostMessageW(pressed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 1));
  PostMessageW(pressed, WM_LBUTTONUP, 0, MAKELPARAM(200, 1));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = shownMenu()) != nullptr; }, kWaitMs)) << "a click on the strip showed no menu";
  // Its one item, "Restore window", taken by the keyboard of the menu.
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsZoomed(editor.frame) && !strip(); }, kWaitMs))
      << "\"Restore window\" did not end full screen";

  // Pressed and dragged down instead: the window comes back from full screen under the
  // pointer, its caption where the pointer is, and the strip goes with full screen.
  ASSERT_TRUE(fullScreen()) << "full screen the third time";
  HWND dragged = strip();
  // Pressed where the pointer stands (the screen's top row), then the pointer goes down.
  GetWindowRect(dragged, &band);
  SetCursorPos(band.left + 300, 0);
  // Under a window manager its late answer to full screen (the frame's activation) can take
  // the mouse back from a press that came right after: that press is given once more.
  auto captured = [&] {
    GUITHREADINFO info = {sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(dragged, nullptr), &info) && info.hwndCapture == dragged;
  };
  bool taken = false;
  for (int attempt = 0; attempt < 2 && !taken; ++attempt) {
    PostMessageW(dragged, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, -band.top));
    taken = WaitFor(captured, attempt ? kWaitMs : kWaitMs / 4);
  }
  ASSERT_TRUE(taken) << "the press on the strip did not take the mouse";
  SetCursorPos(band.left + 300, 120);
  PostMessageW(dragged, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 120 - band.top));
  EXPECT_TRUE(WaitFor([&] { return !IsZoomed(editor.frame); }, kWaitMs))
      << "the drag did not end full screen (a menu " << (shownMenu() ? "shows" : "does not show") << ")";
  EXPECT_TRUE(WaitFor([&] { return !strip(); }, kWaitMs)) << "the window left full screen but kept its strip";
  POINT pointer = {};
  GetCursorPos(&pointer);
  RECT placed = {}, inside = {};
  GetWindowRect(editor.frame, &placed);
  GetClientRect(editor.frame, &inside);
  MapWindowPoints(editor.frame, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  EXPECT_TRUE(pointer.x >= placed.left && pointer.x < placed.right && pointer.y >= placed.top && pointer.y < inside.top)
      << "the pointer at " << pointer.x << "," << pointer.y << " is not on the caption of the window at " << placed.left
      << "," << placed.top << "-" << placed.right << "," << placed.bottom << " (client from y " << inside.top << ")";
  // The move that follows the pointer ends with the button's release.
  PostMessageW(editor.frame, WM_LBUTTONUP, 0, 0);

  editor.Close();
  DeleteFileW(file.c_str());
}

}  // namespace

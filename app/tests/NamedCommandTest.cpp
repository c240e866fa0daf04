// Commands of the menus and keys that once did nothing, as a user meets them in a real
// editor on the display: each one's key or menu item, its dialog answered by typing, and
// the file read back after Ctrl+S to see where it led.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/TypedEditorTest.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CrashReport.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"
#include "window/tests/TraceReader.h"

namespace {

using namespace typed;

class NamedCommand : public TypedEditorTest {
 protected:
  const wchar_t* FolderName() const override { return L"tw-named-commands"; }
};

// Ctrl+J asks for a line; the caret goes there (a mark typed and saved shows where), and a
// line past the end asks before it takes the last one.
TEST_F(NamedCommand, JumpGoesToTheTypedLine) {
  const std::string lines = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
  struct Case {
    const char* keys;        // xdotool's key names: "-5" typed would read as an option of its own
    const char* answerBox;   // the "Line not found" question, answered OK
    std::string want;
  } cases[] = {
      {"3", nullptr, "one\r\ntwo\r\n#three\r\nfour\r\nfive\r\n"},
      {"plus 2", nullptr, "one\r\ntwo\r\nthree\r\n#four\r\nfive\r\n"},   // from line 2 (the caret after Down)
      {"minus 5", nullptr, "#one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"},   // before the first line: the first
      {"9 9", "Line not found", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::wstring path = File(L"jump.txt", lines);
    Editor editor;
    HWND frame = Start(editor, path, L"jump.txt");
    ASSERT_NE(frame, nullptr) << "the editor's window for the file did not stand";
    ASSERT_TRUE(KeysInto(frame, "ctrl+Home Down"));
    ASSERT_TRUE(KeysInto(frame, "ctrl+j"));
    BoxMatch jumpDialog;
    jumpDialog.part = L"Jump";
    SeenBox jump = WaitForBoxOf(editor.pi.dwProcessId, jumpDialog, kWaitMs);
    ASSERT_NE(jump.window, nullptr) << "Ctrl+J showed no Jump dialog;" << BoxesShownBy(editor.pi.dwProcessId);
    ASSERT_TRUE(KeysInto(jump.window, c.keys));
    ASSERT_TRUE(KeysInto(jump.window, "Return"));
    if (c.answerBox) {
      BoxMatch match;
      match.part = L"Line not found";
      SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, match, kWaitMs);
      ASSERT_NE(box.window, nullptr) << "a line past the end asked nothing;" << BoxesShownBy(editor.pi.dwProcessId);
    }
    ASSERT_TRUE(WaitBoxGone(jump.window, kWaitMs)) << "the Jump dialog stayed";
    ASSERT_TRUE(TypeInto(frame, L"#"));
    ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
    EXPECT_EQ(BytesOnceThey(path, c.want), c.want);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(kWaitMs), 0u) << "the saved window closed without a question";
  }
}

// A popup menu of the editor's process stands (the context menu of a right click).
HWND PopupMenuOf(DWORD pid) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr))
          if (IsWindowVisible(w) && ProcessOf(w) == pid) found = w;
        return found != nullptr;
      },
      kWaitMs);
  return found;
}

// Change case (the menu's command): the letter at the caret, and every letter of a selection.
TEST_F(NamedCommand, ChangeCaseSwapsTheLetterOrTheSelection) {
  const std::wstring path = File(L"case.txt", "abc Def\r\nxY1z\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"case.txt");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
  PostMessageW(frame, WM_COMMAND, CMD_CHANGE_CASE, 0);   // "a" becomes "A", the caret moves on
  PostMessageW(frame, WM_COMMAND, CMD_CHANGE_CASE, 0);   // "b" becomes "B"
  ASSERT_TRUE(KeysInto(frame, "Down Home shift+End"));
  PostMessageW(frame, WM_COMMAND, CMD_CHANGE_CASE, 0);   // "xY1z" becomes "Xy1Z"
  ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
  const std::string want = "ABc Def\r\nXy1Z\r\n";
  EXPECT_EQ(BytesOnceThey(path, want), want);
  CloseEditorFrame(frame);
}

// Insert file: the open dialog's choice goes in at the caret, and one Undo takes it out.
TEST_F(NamedCommand, InsertFilePutsTheChosenFileAtTheCaretAsOneStep) {
  const std::wstring path = File(L"into.txt", "first\r\nlast\r\n");
  const std::wstring other = File(L"inserted.txt", "\x93\xFC\x82\xEA\x82\xE9\r\nmore\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"into.txt");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(KeysInto(frame, "ctrl+Home Down"));
  PostMessageW(frame, WM_COMMAND, CMD_INSERT_FILE, 0);
  SeenBox dialog = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
  ASSERT_NE(dialog.window, nullptr) << "Insert file showed no dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  ASSERT_TRUE(TypeInto(dialog.window, other)) << "insert dialog '" << dialog.Caption() << "'";
  ASSERT_TRUE(KeysInto(dialog.window, "Return"));
  ASSERT_TRUE(WaitBoxGone(dialog.window, kWaitMs));
  std::wstring title;
  EXPECT_TRUE(WaitFor([&] { return (title = Title(frame)).find(L"(updated)") != std::wstring::npos; }, kWaitMs))
      << "the title after the insert: " << std::string(title.begin(), title.end());
  ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
  const std::string inserted = "first\r\n\x93\xFC\x82\xEA\x82\xE9\r\nmore\r\nlast\r\n";
  EXPECT_EQ(BytesOnceThey(path, inserted), inserted) << "the file went in at the caret";
  ASSERT_TRUE(KeysInto(frame, "ctrl+z ctrl+s"));
  EXPECT_EQ(BytesOnceThey(path, "first\r\nlast\r\n"), "first\r\nlast\r\n") << "one Undo takes the insert out";
  CloseEditorFrame(frame);
}

// A file opened for browsing ("/b") holds the free cursor off while it browses; leaving
// browsing gives the configuration's setting back, also one read while it browsed (another
// editor saved the configuration). Two steps right past a line's end and a mark typed
// show it: with the free cursor the mark stands two columns out, blanks before it.
TEST_F(NamedCommand, LeavingBrowsingGivesTheFreeCursorOfTheConfigurationBack) {
  struct Case {
    DWORD atStart;
    int whileBrowsing;   // -1: unchanged
    const char* want;
  } cases[] = {
      {1, -1, "abc  #\r\nxyz\r\n"},
      {0, 1, "abc  #\r\nxyz\r\n"},
      {1, 0, "abc\r\nx#yz\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FreeCursor " << c.atStart << " then " << c.whileBrowsing);
    KeptValues kept;
    kept.Write("Default", "FreeCursor", c.atStart);
    const std::wstring path = File(L"browse.zzq", "abc\r\nxyz\r\n");
    Editor editor;
    ASSERT_TRUE(editor.Start(L"/b \"" + path + L"\""));
    HWND frame = FrameNaming(L"browse.zzq", kWaitMs);
    ASSERT_NE(frame, nullptr) << "the editor's window for the file did not stand";
    Activate(frame);
    ASSERT_NE(Title(frame).find(L"(Browsing)"), std::wstring::npos) << "\"/b\" does not browse";
    if (c.whileBrowsing >= 0) {
      kept.Write("Default", "FreeCursor", static_cast<DWORD>(c.whileBrowsing));
      HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
      DWORD_PTR answer = 0;
      ASSERT_TRUE(SendMessageTimeoutW(text, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer));
    }
    PostMessageW(frame, WM_COMMAND, CMD_BROWSE_MODE, 0);
    ASSERT_TRUE(WaitFor([&] { return Title(frame).find(L"(Browsing)") == std::wstring::npos; }, kWaitMs))
        << "command 187 did not end browsing";
    ASSERT_TRUE(KeysInto(frame, "ctrl+Home End Right Right"));
    ASSERT_TRUE(TypeInto(frame, L"#"));
    ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
    EXPECT_EQ(BytesOnceThey(path, c.want), c.want);
    CloseEditorFrame(frame);
  }
}

// Esc in a browsing window ("/b") first ends what stands over the text, one state a
// press, and only then closes the window. Each case sets its states up by their commands;
// the window must stand through as many presses as there are states (range edit, which
// the title shows, going first) and close at the next one.
TEST_F(NamedCommand, EscEndsOneStateAPressBeforeItClosesABrowsingWindow) {
  struct Case {
    std::vector<int> commands;
    int pressesThatStay;
    const char* what;
  } cases[] = {
      {{}, 0, "nothing to end: the window closes"},
      {{CMD_HIGHLIGHT_FOUND}, 1, "found strings highlighted"},
      {{CMD_RANGE_EDIT_IN}, 1, "range edit"},
      {{CMD_HIGHLIGHT_FOUND, CMD_RANGE_EDIT_IN}, 2, "range edit over highlighted found strings"},
      {{CMD_GET_FIND_TEXT, CMD_COLOR_MARKER_ALL_FOUND}, 1, "found strings colour-marked"},
  };
  const wchar_t* const kRangeTag = L"[In Range-edit]";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = File(L"esc.zzq", "alpha one\r\nbeta alpha\r\ngamma\r\nalpha\r\ndelta\r\n");
    Editor editor;
    ASSERT_TRUE(editor.Start(L"/b \"" + path + L"\""));
    HWND frame = FrameNaming(L"esc.zzq", kWaitMs);
    ASSERT_NE(frame, nullptr) << "the editor's window for the file did not stand";
    HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text, nullptr);
    const TraceReader trace(editor.pi.hProcess);
    for (int command : c.commands) PostMessageW(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
    ASSERT_TRUE(PostedBarrier(trace, text, TRACE_TAG_TEXT_WINDOW)) << "the editor did not take the commands";
    const bool ranged = Title(frame).find(kRangeTag) != std::wstring::npos;
    for (int command : c.commands)
      if (command == CMD_RANGE_EDIT_IN) {
        ASSERT_TRUE(ranged) << "range edit did not begin";
      }
    // The key as the keyboard gives it: one press of scan code 1.
    const LPARAM press = 1 | (1 << 16);
    for (int i = 0; i < c.pressesThatStay; ++i) {
      PostMessageW(text, WM_KEYDOWN, VK_ESCAPE, press);
      // A close the key posts comes after the first barrier, before the second.
      ASSERT_TRUE(PostedBarrier(trace, text, TRACE_TAG_TEXT_WINDOW) && PostedBarrier(trace, text, TRACE_TAG_TEXT_WINDOW) &&
                  IsWindow(frame))
          << "Esc " << i + 1 << " closed the window";
      if (ranged && i == 0) {
        EXPECT_EQ(Title(frame).find(kRangeTag), std::wstring::npos) << "the first Esc left range edit on";
      }
    }
    PostMessageW(text, WM_KEYDOWN, VK_ESCAPE, press);
    EXPECT_EQ(editor.Wait(kWaitMs), 0u) << "Esc " << c.pressesThatStay + 1 << " did not close the window;"
                                        << WindowsOfProcess(editor);
  }
}

// F1 without a help file beside the program says so, once, instead of doing nothing.
TEST_F(NamedCommand, HelpWithoutAHelpFileSaysSo) {
  const std::wstring path = File(L"help.txt", "text\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"help.txt");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(KeysInto(frame, "F1"));
  BoxMatch match;
  match.part = L"Cannot execute Help.";
  SeenBox box = AnswerBoxOf(editor.pi.dwProcessId, IDOK, match, kWaitMs);
  ASSERT_NE(box.window, nullptr) << "F1 said nothing;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_EQ(StandingBoxOf(editor.pi.dwProcessId), nullptr) << "a second box followed";
  CloseEditorFrame(frame);
}

// The right click in the text opens the editor's menu: with a selection its Cut works.
TEST_F(NamedCommand, RightClickOpensTheContextMenu) {
  const std::wstring path = File(L"menu.txt", "cut me\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"menu.txt");
  ASSERT_NE(frame, nullptr);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  RECT client = {};
  GetClientRect(text, &client);
  ASSERT_TRUE(ClickInto(text, POINT{client.right / 2, client.bottom / 2}, 3));
  HWND menu = PopupMenuOf(editor.pi.dwProcessId);
  ASSERT_NE(menu, nullptr) << "a right click without a selection opened no menu";
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(menu); }, kWaitMs)) << "Escape left the menu open";

  ASSERT_TRUE(KeysInto(frame, "ctrl+Home shift+End"));
  // On the selected text, just before the caret at its end (the left edge is the margin's).
  DWORD_PTR caret = 0;
  SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &caret);
  const POINT onSelection = {static_cast<short>(LOWORD(caret)) - 6, static_cast<short>(HIWORD(caret)) + 4};
  ASSERT_TRUE(ClickInto(text, onSelection, 3));
  menu = PopupMenuOf(editor.pi.dwProcessId);
  ASSERT_NE(menu, nullptr) << "a right click on a selection opened no menu";
  // The menu's first item is Cut (the right-click menu's keys are the keyboard's, in the
  // menu's own loop).
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(menu); }, kWaitMs)) << "the menu's Cut left it open";
  ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
  EXPECT_EQ(BytesOnceThey(path, "\r\n"), "\r\n") << "the context menu's Cut took the selection";
  CloseEditorFrame(frame);
}


// Folder history > Macro file folder: the open dialog stands in the macro folder the
// settings name, so a bare name typed there opens the file of that folder.
TEST_F(NamedCommand, MacroFileFolderOpensTheDialogInTheMacroFolder) {
  const std::wstring macros = folder_ + L"\\macros";
  CreateDirectoryW(macros.c_str(), nullptr);
  const std::wstring marker = macros + L"\\macro-folder-marker.txt";
  WriteBytes(marker, "in the macro folder\r\n");
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(env, "MacroPath", std::string(macros.begin(), macros.end()).c_str());
  CloseSettingsKey(env);
  const std::wstring path = File(L"elsewhere.txt", "text\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"elsewhere.txt");
  if (frame) {
    PostMessageW(frame, WM_COMMAND, CMD_MACRO_FILE_FOLDER, 0);
    SeenBox open = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
    EXPECT_NE(open.window, nullptr) << "Macro file folder showed no open dialog;" << BoxesShownBy(editor.pi.dwProcessId);
    if (open.window && TypeInto(open.window, L"macro-folder-marker.txt") && KeysInto(open.window, "Return")) {
      EXPECT_NE(FrameNaming(L"macro-folder-marker.txt", kWaitMs), nullptr) << "the dialog was not in the macro folder";
    }
  }
  env = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(env, "MacroPath", "");
  CloseSettingsKey(env);
  ASSERT_NE(frame, nullptr);
  for (HWND other : VisibleEditorFrames())
    if (Title(other).find(L"macro-folder-marker.txt") != std::wstring::npos) CloseEditorFrame(other);
  CloseEditorFrame(frame);
  DeleteFileW(marker.c_str());
  RemoveDirectoryW(macros.c_str());
}

// Whatever the editor of the window had posted to itself (the rest of its start) is done.
bool Settled(HWND frame) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  const bool taken = PostedBarrier(TraceReader(process), frame, TRACE_TAG_FRAME_WINDOW);
  CloseHandle(process);
  return taken;
}

std::string RectText(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  char text[80];
  snprintf(text, sizeof text, "%ld,%ld-%ld,%ld", r.left, r.top, r.right, r.bottom);
  return text;
}

// Window > Window vertical puts the editors one above the other over the work area, and
// All minimize minimises them all.
TEST_F(NamedCommand, ArrangeAndMinimiseReachEveryEditor) {
  Editor first, second;
  HWND a = Start(first, File(L"arrange-a.txt", "a\r\n"), L"arrange-a.txt");
  ASSERT_NE(a, nullptr);
  HWND b = Start(second, File(L"arrange-b.txt", "b\r\n"), L"arrange-b.txt");
  ASSERT_NE(b, nullptr);
  MONITORINFO monitor = {sizeof monitor};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(a, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT work = monitor.rcWork;
  const int half = (work.bottom - work.top) / 2;
  ASSERT_TRUE(Settled(a) && Settled(b)) << "the editors did not take a message posted after their start";
  PostMessageW(b, WM_COMMAND, CMD_WINDOW_VERTICAL, 0);
  auto placed = [&](HWND w, int top) {
    RECT r = {};
    GetWindowRect(w, &r);
    // An odd work-area height gives the second band one row more.
    return r.left == work.left && r.right == work.right && r.top == top && abs(r.bottom - r.top - half) <= 1;
  };
  EXPECT_TRUE(WaitFor([&] { return placed(b, work.top) && placed(a, work.top + half); }, kWaitMs))
      << "the editor given the command is on top, the other below it; work area " << work.left << "," << work.top
      << "-" << work.right << "," << work.bottom << "; " << RectText(b) << " and " << RectText(a) << "; "
      << VisibleEditorFrames().size() << " editor frames shown";
  PostMessageW(a, WM_COMMAND, CMD_MINIMIZE_ALL, 0);
  EXPECT_TRUE(WaitFor([&] { return IsIconic(a) && IsIconic(b); }, kWaitMs)) << "every editor minimised";
  CloseEditorFrame(a);
  CloseEditorFrame(b);
}

}  // namespace

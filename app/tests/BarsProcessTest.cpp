// A real editor with its status bar and function-key bar: the status bar's parts, read
// from this process out of the editor's memory, follow the caret as commands move it and
// characters are typed, and the view command takes the bar away and gives its room to
// the text window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"

namespace {

// The text of a part of another process's status control.
std::wstring RemotePartText(HANDLE process, HWND status, int part) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(status, SB_GETTEXTLENGTHW, part, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"(no answer)";
  const SIZE_T bytes = (LOWORD(length) + 1) * sizeof(WCHAR);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"(no memory)";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(status, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &ignored);
  std::wstring text(LOWORD(length) + 1, L'\0');
  SIZE_T read = 0;
  ReadProcessMemory(process, remote, &text[0], bytes, &read);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  text.resize(wcslen(text.c_str()));
  return text;
}

// Waits until the part shows the text, or the second form when one is given (the editor
// updates it on its own thread).
bool PartShows(HANDLE process, HWND status, int part, const std::wstring& wanted, std::wstring* last,
               const std::wstring& otherForm = L"") {
  for (int i = 0; i < 100; ++i) {
    *last = RemotePartText(process, status, part);
    if (*last == wanted || (!otherForm.empty() && *last == otherForm)) return true;
    Sleep(50);
  }
  return false;
}

RECT InFrame(HWND frame, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

struct SavedEnv {
  DWORD statusBar, showF, docking, inputMode;
  char info[200];
};

TEST(BarsProcess, TheStatusBarOfARealEditorFollowsTheCaret) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  HKEY env = OpenSettingsKey("Env", 1);
  SavedEnv saved = {};
  saved.statusBar = ReadSettingDword(env, "StatusBar", 0);
  saved.showF = ReadSettingDword(env, "ShowF", 12);
  saved.docking = ReadSettingDword(env, "DockingStatusBar", 1);
  saved.inputMode = ReadSettingDword(env, "InputMode", 1);
  ReadSettingString(env, "StatusBarInfo", saved.info, sizeof saved.info);
  // The status bar on its own line with the caret's position and code shown.
  uint8_t options[17];
  int32_t order[17];
  DefaultStatusBarItems(options, 17, order);
  options[12] |= 1;
  options[13] |= 1;
  char info[200];
  FormatStatusBarInfo(info, sizeof info, options, order);
  WriteSettingDword(env, "StatusBar", 1);
  WriteSettingDword(env, "ShowF", 12);
  WriteSettingDword(env, "DockingStatusBar", 0);
  WriteSettingString(env, "StatusBarInfo", info);
  WriteSettingDword(env, "InputMode", 0);
  CloseSettingsKey(env);
  HKEY root = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(root);

  std::wstring file = WriteTempFile(L"tw_bars.txt", "abc\r\ndef\r\n");
  {
    Editor e;
    ASSERT_TRUE(e.Start(L"/; \"" + file + L"\""));
    HWND frame = FindWindowOf(e.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(frame, nullptr);
    HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
    HWND container = FindWindowExW(frame, nullptr, L"TW32STATUSBAR", nullptr);
    ASSERT_NE(container, nullptr);
    HWND status = FindWindowExW(container, nullptr, STATUSCLASSNAMEW, nullptr);
    ASSERT_NE(status, nullptr);
    // The parts in the default order: the caret position is part 13, its code 14, the
    // insert mode 15.
    const int position = 13, code = 14, mode = 15;
    std::wstring shown;
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, position, L"1 : 1", &shown)) << "position: " << std::string(shown.begin(), shown.end());
    // A code-page document shows the byte, a Unicode one the character.
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, code, L"0x61", &shown, L"U+0061"));
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, mode, L"Insert", &shown));
    SendMessageW(text, WM_COMMAND, CMD_CURSOR_DOWN, 0);
    SendMessageW(text, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, position, L"2 : 2", &shown)) << std::string(shown.begin(), shown.end());
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, code, L"0x65", &shown, L"U+0065"));
    SendMessageW(text, WM_CHAR, 'x', 1);
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, position, L"2 : 3", &shown)) << std::string(shown.begin(), shown.end());
    SendMessageW(text, WM_COMMAND, CMD_TO_BOTTOM_OF_LINE, 0);
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, code, L"0x0D 0x0A", &shown));
    // The mode is one for every editor (not each window's own, as set above): another
    // editor's bar follows a switch at once, and a switch there shows here.
    std::wstring otherFile = WriteTempFile(L"tw_bars_other.txt", "other\r\n");
    Editor other;
    ASSERT_TRUE(other.Start(L"/; \"" + otherFile + L"\""));
    HWND otherFrame = FindWindowOf(other.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(otherFrame, nullptr);
    HWND otherContainer = nullptr;
    for (int i = 0; i < 200 && !otherContainer; ++i, Sleep(50))
      otherContainer = FindWindowExW(otherFrame, nullptr, L"TW32STATUSBAR", nullptr);
    HWND otherStatus = otherContainer ? FindWindowExW(otherContainer, nullptr, STATUSCLASSNAMEW, nullptr) : nullptr;
    ASSERT_NE(otherStatus, nullptr);
    EXPECT_TRUE(PartShows(other.pi.hProcess, otherStatus, mode, L"Insert", &shown));
    SendMessageW(text, WM_COMMAND, CMD_INSERT_OVERWRITE, 0);
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, mode, L"Overwrite", &shown));
    EXPECT_TRUE(PartShows(other.pi.hProcess, otherStatus, mode, L"Overwrite", &shown))
        << "the other editor shows " << std::string(shown.begin(), shown.end());
    SendMessageW(FindWindowExW(otherFrame, nullptr, L"TW32CLIENT", nullptr), WM_COMMAND, CMD_INSERT_OVERWRITE, 0);
    EXPECT_TRUE(PartShows(e.pi.hProcess, status, mode, L"Insert", &shown)) << std::string(shown.begin(), shown.end());
    TerminateProcess(other.pi.hProcess, 0);
    other.Wait(5000);
    DeleteFileW(otherFile.c_str());

    // The view command takes the bar away; the text window reaches the function keys.
    const RECT before = InFrame(frame, text);
    const RECT bar = InFrame(frame, container);
    EXPECT_LE(before.bottom, bar.top);
    SendMessageW(frame, WM_COMMAND, CMD_STATUS_BAR, 0);
    EXPECT_FALSE(IsWindow(container));
    const RECT after = InFrame(frame, text);
    EXPECT_EQ(after.bottom - before.bottom, bar.bottom - bar.top);
    SendMessageW(frame, WM_COMMAND, CMD_STATUS_BAR, 0);
    EXPECT_NE(FindWindowExW(frame, nullptr, L"TW32STATUSBAR", nullptr), nullptr);
    EXPECT_EQ(InFrame(frame, text).bottom, before.bottom);
    TerminateProcess(e.pi.hProcess, 0);
    e.Wait(5000);
  }
  DeleteFileW(file.c_str());
  env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "StatusBar", saved.statusBar);
  WriteSettingDword(env, "ShowF", saved.showF);
  WriteSettingDword(env, "DockingStatusBar", saved.docking);
  WriteSettingString(env, "StatusBarInfo", saved.info);
  WriteSettingDword(env, "InputMode", saved.inputMode);
  CloseSettingsKey(env);
}

// While the find dialog stands, the bars around the text take no clicks (their commands
// would run inside the dialog's loop); they take them again once it closed.
TEST(BarsProcess, TheFindDialogHoldsTheBarsOfARealEditor) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  HKEY env = OpenSettingsKey("Env", 1);
  const DWORD keptStatusBar = ReadSettingDword(env, "StatusBar", 0);
  const DWORD keptToolbar = ReadSettingDword(env, "Toolbar", 1);
  WriteSettingDword(env, "StatusBar", 1);
  WriteSettingDword(env, "Toolbar", 1);
  CloseSettingsKey(env);
  std::wstring file = WriteTempFile(L"tw_bars_find.txt", "abc\r\ndef\r\n");
  {
    Editor e;
    ASSERT_TRUE(e.Start(L"/; \"" + file + L"\""));
    const DWORD pid = e.pi.dwProcessId;
    HWND frame = FindWindowOf(pid, L"Tarnwick32Class", 20000);
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<const wchar_t*, HWND>> bars = {{L"TW32STATUSBAR", nullptr}, {L"TW32TOOLBAR", nullptr}};
    for (auto& bar : bars)
      ASSERT_TRUE(WaitFor([&] { return (bar.second = FindWindowExW(frame, nullptr, bar.first, nullptr)) != nullptr; }, 10000))
          << "no " << std::string(bar.first, bar.first + wcslen(bar.first));
    for (auto& bar : bars) EXPECT_TRUE(IsWindowEnabled(bar.second));
    PostMessageW(frame, WM_COMMAND, CMD_FIND, 0);
    HWND find = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (find = DialogOf(pid, L"Find")) != nullptr; }, 10000)) << "the find dialog";
    for (auto& bar : bars)
      EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(bar.second); }, 5000))
          << std::string(bar.first, bar.first + wcslen(bar.first)) << " takes clicks while the find dialog stands";
    PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(find); }, 5000)) << "Cancel closed the find dialog";
    for (auto& bar : bars)
      EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(bar.second) != FALSE; }, 5000))
          << std::string(bar.first, bar.first + wcslen(bar.first)) << " stays disabled after the find dialog";
    TerminateProcess(e.pi.hProcess, 0);
    e.Wait(5000);
  }
  DeleteFileW(file.c_str());
  env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "StatusBar", keptStatusBar);
  WriteSettingDword(env, "Toolbar", keptToolbar);
  CloseSettingsKey(env);
}

}  // namespace

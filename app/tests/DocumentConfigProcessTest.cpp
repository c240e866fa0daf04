// A document takes the file-type configuration its type names: a real editor on a C file
// lays it out with what "Config\C source file" holds, not with the default configuration,
// and a rename to a type without a configuration of its own goes back to the default one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DocumentIds.h"
#include "platform/Messages.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"

namespace {

constexpr DWORD kWaitMs = 20000;

POINT CaretPixel(HWND text) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  return {static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
}

// The caret's x at the end of the first and of the second line.
std::pair<int, int> LineEnds(HWND text) {
  SendMessageW(text, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  SendMessageW(text, WM_COMMAND, CMD_TO_BOTTOM_OF_LINE, 0);
  const int first = CaretPixel(text).x;
  SendMessageW(text, WM_COMMAND, CMD_CURSOR_DOWN, 0);
  SendMessageW(text, WM_COMMAND, CMD_TO_BOTTOM_OF_LINE, 0);
  return {first, CaretPixel(text).x};
}

bool WaitLoaded(HWND text) {
  for (int i = 0; i < 400; ++i) {
    SendMessageW(text, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    const int top = CaretPixel(text).y;
    SendMessageW(text, WM_COMMAND, CMD_BOTTOM_OF_FILE, 0);
    if (CaretPixel(text).y > top) return true;
    Sleep(50);
  }
  return false;
}

TEST(DocumentConfigProcess, ACFileUsesItsOwnConfigurationAndARenameChoosesAgain) {
  BindEditorsRegistryTable();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  // The C configuration exists (no first-start creation overwrites it) and ".c" names it.
  KeptValues kept;
  kept.Write("Config\\C source file", "Tab", 2);
  kept.Write("Default", "Tab", 8);
  NameTheCConfiguration();
  // With a tab width of 2 "\tX" ends where "abc" does; with 8 it ends further right.
  const std::string path = TempFolderPath() + "tw-config-choice.c";
  const std::string renamed = TempFolderPath() + "tw-config-choice.zzq";
  {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char bytes[] = "\tX\r\nabc\r\nend\r\n";
    DWORD written = 0;
    WriteFile(file, bytes, sizeof bytes - 1, &written, nullptr);
    CloseHandle(file);
  }
  DeleteFileA(renamed.c_str());

  Editor editor;
  ASSERT_TRUE(editor.Start(L"\"" + std::wstring(path.begin(), path.end()) + L"\""));
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(WaitLoaded(text)) << "the document never loaded";

  std::pair<int, int> ends = LineEnds(text);
  EXPECT_EQ(ends.first, ends.second) << "the C file is not laid out with the C configuration's tab width 2";

  // Renamed (inside the editor only) to a type without an association: the default
  // configuration's tab width 8 applies.
  PostMessageW(text, WM_COMMAND, CMD_RENAME_FILE, 0);
  BoxMatch rename;
  rename.item = IDC_RENAME_NEW;
  HWND dialog = WaitForBoxOf(editor.pi.dwProcessId, rename, kWaitMs).window;
  ASSERT_NE(dialog, nullptr) << "no rename dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  SetDlgItemTextA(dialog, IDC_RENAME_NEW, renamed.c_str());
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  for (DWORD start = GetTickCount(); IsWindow(dialog) && GetTickCount() - start < kWaitMs;) Sleep(50);
  ASSERT_FALSE(IsWindow(dialog)) << "the rename was refused";
  ends = LineEnds(text);
  EXPECT_GT(ends.first, ends.second) << "the renamed document kept the C configuration";

  // The renamed document is modified: saved under its new name, it closes without a question.
  PostMessageW(frame, WM_COMMAND, 5, 0);
  for (DWORD start = GetTickCount(); GetFileAttributesA(renamed.c_str()) == INVALID_FILE_ATTRIBUTES &&
                                     GetTickCount() - start < kWaitMs;)
    Sleep(50);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(editor.Wait(kWaitMs), static_cast<DWORD>(STILL_ACTIVE)) << "the editor did not end";
  DeleteFileA(path.c_str());
  DeleteFileA(renamed.c_str());
}

}  // namespace

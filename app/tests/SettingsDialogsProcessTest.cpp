// The small settings dialogs in a real editor, opened by their commands as the menus send
// them: the character code at the caret for documents of three encodings.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "dialogs/SmallDialogIds.h"

namespace {

HWND Child(HWND frame, const WCHAR* cls) { return FindWindowExW(frame, nullptr, cls, nullptr); }

std::string ItemText(HWND dialog, int id) {
  char text[128] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// One editor on a file of the text; ended, and the file deleted, with the object.
struct EditorOnFile {
  Editor editor;
  HWND frame = nullptr, client = nullptr;
  std::wstring file;
  bool Start(const wchar_t* name, const char* text) {
    BindEditorsRegistryTable();
    if (CountFrames() != 0) return false;
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
    file = WriteTempFile(name, text);
    if (!editor.Start(L"\"" + file + L"\"")) return false;
    frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
    client = frame ? Child(frame, L"TW32CLIENT") : nullptr;
    return client != nullptr;
  }
  ~EditorOnFile() {
    if (editor.pi.hProcess) {
      TerminateProcess(editor.pi.hProcess, 0);
      editor.Wait(5000);
    }
    if (!file.empty()) DeleteFileW(file.c_str());
  }
};

}  // namespace

// The same text in three encodings: the second character is HIRAGANA A wherever it came from.
TEST(SettingsDialogsProcess, TheCharacterCodeOfTheCaretInEveryEncoding) {
  const struct {
    const wchar_t* name;
    const char* text;
  } files[] = {
      {L"tw_charcode_sjis.txt", "a\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8 \x82\xA9\x82\xAB\x82\xAD\r\n"},
      // The trail byte 0xFE of the kanji after the blank has no place in Shift-JIS: read as EUC.
      {L"tw_charcode_euc.txt", "a\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA \xB0\xFE\xA4\xAD\xA4\xAF\r\n"},
      {L"tw_charcode_utf8.txt",
       "a\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A \xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F\r\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(testing::Message() << "file " << f.text);
    EditorOnFile e;
    ASSERT_TRUE(e.Start(f.name, f.text)) << "an editor on the file (none of another test running)";
    Editor& editor = e.editor;
    HWND frame = e.frame, client = e.client;
    PostMessageW(client, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(frame, WM_COMMAND, CMD_SHOW_CHARACTER_CODE, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(editor.pi.dwProcessId, L"Show character code")) != nullptr; },
                        10000))
        << WindowsOfProcess(editor);
    EXPECT_EQ("Shift-JIS:", ItemText(dialog, IDC_CHAR_CODE_CP_LABEL));
    EXPECT_EQ("0x82A0", ItemText(dialog, IDC_CHAR_CODE_CP));
    EXPECT_EQ("0xA4A2", ItemText(dialog, IDC_CHAR_CODE_EUC));
    EXPECT_EQ("0x2422", ItemText(dialog, IDC_CHAR_CODE_JIS));
    EXPECT_EQ("0x3042", ItemText(dialog, IDC_CHAR_CODE_UNICODE));
    EXPECT_EQ("0xE38182", ItemText(dialog, IDC_CHAR_CODE_UTF8));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed it";
  }
}

// "C&lear history..." opens the environment dialog at its Privacy page.
TEST(SettingsDialogsProcess, ClearHistoryOpensThePrivacyPage) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_clear_history.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  PostMessageW(e.frame, WM_COMMAND, CMD_CLEAR_HISTORY, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(e.editor.pi.dwProcessId, L"Environment")) != nullptr; }, 10000))
      << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2100)) != nullptr && IsWindowVisible(page); }, 5000))
      << "the Privacy page shown";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

// "R&egister macro..." opens the registration dialog at its first group.
TEST(SettingsDialogsProcess, RegisterMacroOpensItsDialog) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_register_macro.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  PostMessageW(e.frame, WM_COMMAND, CMD_REGISTER_MACRO, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(e.editor.pi.dwProcessId, L"Macro Registration")) != nullptr; },
                      10000))
      << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_MACRO_TITLE)) != nullptr && IsWindowVisible(page); },
                      5000))
      << "the rows of 1-10";
  char label[32] = "";
  if (page) GetDlgItemTextA(page, IDC_MACRO_LABEL + 9, label, sizeof label);
  EXPECT_STREQ("macro1&0:", label);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

// Marks in a real editor, as a user meets them: three lines marked with "Mark current
// line", the Mark list showing them, "Search marked line down/up" walking them, and the
// marks still there for the file after the editor closed and a new one opened it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/SettingsStore.h"
#include "lists/Marks.h"
#include "window/tests/RunningEditor.h"

namespace {

class MarksWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEditorSettings();
    // No marks of an earlier run: the first editor loads the table from the settings.
    DeleteMarkValues(0, MARK_TABLE_MAX - 1);
    HKEY key = OpenSettingsKey("MarkDlg", 1);
    WriteSettingDword(key, "c", 0);
    WriteSettingDword(key, "c2", 0);
    CloseSettingsKey(key);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "tw-marks.txt";
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\r\n";
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }
  std::wstring Path() const { return std::wstring(path_.begin(), path_.end()); }

  static bool Open(RunningEditor& e, const std::wstring& path) {
    if (!e.Start(path)) return false;
    SetWindowPos(e.frame, HWND_TOP, 0, 0, 600, 400, SWP_SHOWWINDOW);
    if (!e.Loaded()) return false;
    e.Measure();
    return e.pitch > 0;
  }
  static void GoToLine(RunningEditor& e, int line) {
    e.Command(CMD_TOP_OF_FILE);
    for (int i = 1; i < line; ++i) e.Command(CMD_CURSOR_DOWN);
  }
  // The texts of the Mark list's lines.
  static std::vector<std::string> ListLines(HWND dialog) {
    std::vector<std::string> lines;
    HWND list = GetDlgItem(dialog, IDC_MARK_LIST_BOX);
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &n);
    for (int i = 0; i < static_cast<int>(n); ++i) {
      WCHAR text[512] = L"";
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      std::string narrow;
      for (const WCHAR* c = text; *c; ++c) narrow += static_cast<char>(*c);
      lines.push_back(narrow);
    }
    return lines;
  }

  std::string path_;
};

TEST_F(MarksWindow, MarkedLinesAreListedWalkedAndKeptForTheFile) {
  {
    RunningEditor e;
    ASSERT_TRUE(Open(e, Path()));
    for (int line : {2, 5, 8}) {
      GoToLine(e, line);
      e.Command(CMD_MARK_LINE);
    }
    // The list shows the three marks by file, line and the text of the line.
    e.Post(CMD_MARK_LIST);
    HWND dialog = e.DialogWith(L"&All clear");
    ASSERT_NE(dialog, nullptr) << "the Mark list did not open";
    EXPECT_EQ(ListLines(dialog), (std::vector<std::string>{"tw-marks.txt - 2: line 2", "tw-marks.txt - 5: line 5",
                                                           "tw-marks.txt - 8: line 8"}));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000)) << "the Mark list stayed open";

    // The marked-line search walks them down and up; past the last one the caret stays.
    e.Command(CMD_TOP_OF_FILE);
    std::vector<int> walked;
    for (uint16_t command : {CMD_MARKED_LINE_DOWN, CMD_MARKED_LINE_DOWN, CMD_MARKED_LINE_DOWN,
                             CMD_MARKED_LINE_DOWN, CMD_MARKED_LINE_UP}) {
      e.Command(command);
      walked.push_back(e.CaretLine());
    }
    EXPECT_EQ(walked, (std::vector<int>{2, 5, 8, 8, 5}));

    // Unmarking the caret's line takes it out of the walk.
    e.Command(CMD_MARK_LINE);
    e.Close();
    ASSERT_NE(e.editor.Wait(0), static_cast<DWORD>(STILL_ACTIVE)) << "the editor did not close";
  }
  // The settings kept the two marks of the saved file.
  HKEY key = OpenSettingsKey("MarkDlg", 0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(QuerySettingDword(key, "c", 0), 2u);
  CloseSettingsKey(key);
  char label[64] = "";
  ReadMarkLabel(1, label, sizeof label);
  EXPECT_STREQ(label, "line 8");

  // A new editor on the file takes its marks again.
  RunningEditor again;
  ASSERT_TRUE(Open(again, Path()));
  again.Command(CMD_TOP_OF_FILE);
  again.Command(CMD_MARKED_LINE_DOWN);
  EXPECT_EQ(again.CaretLine(), 2);
  again.Command(CMD_MARKED_LINE_DOWN);
  EXPECT_EQ(again.CaretLine(), 8) << "line 5 was unmarked";
}

}  // namespace

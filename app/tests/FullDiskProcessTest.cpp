// A save to a file system that is full, in a real editor, by the menu's command and by the
// macro statement: the editor says the write failed, the document stays modified (its
// title says so), and the old file is whole, with nothing of the failed save left beside
// it. The file system is a tmpfs of 2 MB that the tests' set-up mounts (FullDisk.sh) and
// names in TW_FULL_DISK (its path on the machine; Wine's drive Z: is its root). A file
// made read-only while the document is open is told the same
// way (it needs no file system of its own).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "config/CommandNumbers.h"
#include "files/tests/FileTestUtil.h"
#include "window/tests/RunningEditor.h"

namespace {

// The mounted folder as a Windows path ending in a backslash; "" when the set-up could not
// mount one (*why then says so).
std::string FullDiskFolder(std::string* why) {
  const char* unix = getenv("TW_FULL_DISK");
  if (!unix || unix[0] != '/') {
    *why = "TW_FULL_DISK names no folder (the test runs without its set-up)";
    return "";
  }
  std::string path = std::string("Z:") + unix;
  for (char& c : path)
    if (c == '/') c = '\\';
  path += "\\";
  if (GetFileAttributesA((path + "not-mounted").c_str()) != INVALID_FILE_ATTRIBUTES) {
    *why = "the set-up could not mount a file system (it needs root)";
    return "";
  }
  return path;
}

// 1.2 MB of lines: on 2 MB, the safe save's new copy beside it does not fit.
std::string Document() {
  std::string text;
  char line[80];
  for (int i = 0; text.size() < 1200000; ++i) {
    snprintf(line, sizeof line, "line %06d of a document on a file system that is nearly full\r\n", i);
    text += line;
  }
  return text;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

// After the save was started: the write error is told (its box answered Abort), the title
// still says the document is modified, and the folder holds the old file alone, whole.
void ExpectFailedSaveTold(RunningEditor& editor, const std::string& folder, const std::string& path,
                          const std::string& old) {
  BoxMatch match;
  match.part = L"Error at file write";
  const SeenBox box = AnswerBoxOf(editor.editor.pi.dwProcessId, IDABORT, match, RunningEditor::kWaitMs);
  ASSERT_NE(box.window, nullptr) << "the failed write was not told: " << BoxesShownBy(editor.editor.pi.dwProcessId);
  DismissBoxesOf(editor.editor.pi.dwProcessId, 2000);
  EXPECT_TRUE(WaitTitleHolds(editor.frame, L"(updated)", 5000)) << TitleText(editor.frame);
  // The save goes on after the box: the new copy is taken away.
  std::vector<std::string> left;
  EXPECT_TRUE(WaitFor(
      [&] {
        left = FilesIn(folder);
        return left.size() == 1;
      },
      5000))
      << "the failed save left " << (left.size() > 1 ? left[0] + ", " + left[1] : "");
  EXPECT_TRUE(SameBytes(ReadFileBytes(path), old)) << "the old file was not kept whole";
}

TEST(FullDiskProcess, ASaveByTheMenuThatDoesNotFitIsToldAndKeepsTheOldFile) {
  std::string why;
  const std::string folder = FullDiskFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::string path = folder + "menu.txt";
  const std::string old = Document();
  ASSERT_TRUE(WriteWholeFile(path, old));
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  SendMessageW(editor.text, WM_CHAR, 'x', 1);
  ASSERT_TRUE(WaitTitleHolds(editor.frame, L"(updated)", 5000)) << TitleText(editor.frame);
  editor.Post(CMD_SAVE);
  ExpectFailedSaveTold(editor, folder, path, old);
  TerminateProcess(editor.editor.pi.hProcess, 99);
  editor.editor.Wait(10000);
  DeleteFileA(path.c_str());
}

TEST(FullDiskProcess, ASaveByTheMacroThatDoesNotFitIsToldAndKeepsTheOldFile) {
  std::string why;
  const std::string folder = FullDiskFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::string path = folder + "macro.txt";
  const std::string old = Document();
  ASSERT_TRUE(WriteWholeFile(path, old));
  const std::string macro = TempFolderPath() + "tw-full-disk-save.mac";
  ASSERT_TRUE(WriteWholeFile(macro, "insert \"x\";\r\nsave;\r\n"));
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(L"/x\"" + Wide(macro) + L"\" \"" + Wide(path) + L"\"")) << WindowsOfProcess(editor.editor);
  ExpectFailedSaveTold(editor, folder, path, old);
  TerminateProcess(editor.editor.pi.hProcess, 99);
  editor.editor.Wait(10000);
  DeleteFileA(path.c_str());
  DeleteFileA(macro.c_str());
}

// The file made read-only after the load: the save says it could not write, and the
// document stays modified.
TEST(FullDiskProcess, ASaveToAFileMadeReadOnlyIsToldAndTheDocumentStaysModified) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::string path = TempFolderPath() + "tw-save-read-only.txt";
  const std::string old = "a document whose file cannot be written\r\n";
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(WriteWholeFile(path, old));
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path))) << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(editor.Loaded());
    SendMessageW(editor.text, WM_CHAR, 'x', 1);
    ASSERT_TRUE(WaitTitleHolds(editor.frame, L"(updated)", 5000)) << TitleText(editor.frame);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    editor.Post(CMD_SAVE);
    const SeenBox box = WaitForBoxOf(editor.editor.pi.dwProcessId, BoxMatch{}, RunningEditor::kWaitMs);
    EXPECT_NE(box.window, nullptr) << "the failed save was not told: " << WindowsOfProcess(editor.editor);
    DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
    EXPECT_TRUE(WaitTitleHolds(editor.frame, L"(updated)", 5000)) << TitleText(editor.frame);
    TerminateProcess(editor.editor.pi.hProcess, 99);
    editor.editor.Wait(10000);
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(ReadFileBytes(path), old)) << "the old file changed";
  DeleteFileA(path.c_str());
}

}  // namespace

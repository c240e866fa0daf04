// Real editors and their swap files: an editor ended by force leaves its swap file and
// its count in "HangCheckVer", and the next start offers to delete what was left; an
// editor closed on an unchanged document keeps its swap file, and the next open of the
// same unchanged file takes its rows from there, also when its last line has no line end.
// A save cut short by a forced end leaves its temporary file beside the document: the next
// start's question deletes it with the swap files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "config/SettingsAccessors.h"
#include "files/tests/FileTestUtil.h"
#include "window/tests/RunningEditor.h"

namespace {

// The swap files ("tar*.tmp") in the temporary folder, the editors' swap folder.
std::vector<std::wstring> SwapFiles() {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((std::wstring(folder) + L"tar*.tmp").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(std::wstring(folder) + data.cFileName);
  while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  for (const std::wstring& n : names)
    if (_wcsicmp(n.c_str(), name.c_str()) == 0) return true;
  return false;
}

// A file bigger than the smallest page budget (32 pages of 8 KB): its pages go to a swap file.
std::string PagedText() {
  std::string text;
  char line[64];
  for (int i = 0; text.size() < (1u << 20); ++i) {
    snprintf(line, sizeof line, "row %06d of a file that pages through its swap file\r\n", i);
    text += line;
  }
  return text;
}

// The swap files made since `before` was taken.
std::vector<std::wstring> NewSwapFiles(const std::vector<std::wstring>& before) {
  std::vector<std::wstring> made;
  for (const std::wstring& f : SwapFiles())
    if (!Contains(before, f)) made.push_back(f);
  return made;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

TEST(SwapFileProcess, AnEditorEndedByForceLeavesItsSwapFileToTheNextStart) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "CacheMax", 0);
  const std::string path = TempFolderPath() + "tw-swap-paged.txt";
  ASSERT_TRUE(WriteWholeFile(path, PagedText()));
  const std::vector<std::wstring> before = SwapFiles();

  std::wstring left;
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path)));
    ASSERT_TRUE(editor.Loaded());
    // The editor's swap file, and its count in "HangCheckVer".
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const std::wstring& f : SwapFiles())
            if (!Contains(before, f)) left = f;
          return !left.empty();
        },
        RunningEditor::kWaitMs))
        << "no swap file was made";
    EXPECT_EQ(1u, SwapFileCountOf(ReadHangCheckVer())) << std::hex << ReadHangCheckVer();
    TerminateProcess(editor.editor.pi.hProcess, 99);
    EXPECT_EQ(99u, editor.editor.Wait(10000));
  }
  ASSERT_NE(GetFileAttributesW(left.c_str()), INVALID_FILE_ATTRIBUTES) << "the swap file went with the editor";

  // The next start asks; Yes deletes what was left and the count starts again at 0.
  Editor next;
  ASSERT_TRUE(next.Start(L""));
  HWND question = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = FindWindowOf(next.pi.dwProcessId, L"#32770", 0);
        return question && ReadBox(question).Text().find("terminated by force") != std::string::npos;
      },
      RunningEditor::kWaitMs))
      << "the next start did not ask: " << WindowsOfProcess(next);
  PostMessageW(question, WM_COMMAND, IDYES, 0);
  HWND frame = FindWindowOf(next.pi.dwProcessId, L"Tarnwick32Class", RunningEditor::kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(next);
  EXPECT_EQ(GetFileAttributesW(left.c_str()), INVALID_FILE_ATTRIBUTES) << "the left swap file is still there";
  EXPECT_EQ(0u, SwapFileCountOf(ReadHangCheckVer())) << std::hex << ReadHangCheckVer();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, next.Wait(10000));
  DeleteFileA(path.c_str());
}

// A copy of the program without the INI settings library, so that its editors keep their
// settings in the registry, as an installed editor does: an editor whose settings travel
// in an INI file beside it keeps no swap file in a temporary folder of the machine it ran on.
// The test reads and writes the settings in the registry meanwhile.
class RegistryProgram {
 public:
  RegistryProgram() : folder_(Wide(TempFolderPath()) + L"tw-registry-program") {
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : {L"Vessa.exe", L"TARNMSUB.DLL", L"TARNMAC.DLL", L"TWJRE.DLL", L"TwOutputPane.dll",
                                L"DEFAULT.KEY"})
      copied_ = CopyFileW((BinFolder() + L"\\" + name).c_str(), (folder_ + L"\\" + name).c_str(), FALSE) && copied_;
    BindSystemRegistryApi();
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
  }
  ~RegistryProgram() {
    BindEditorsRegistryTable();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do DeleteFileW((folder_ + L"\\" + data.cFileName).c_str());
      while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(folder_.c_str());
  }
  bool Ready() const { return copied_; }
  // Opens the file in a new editor of this copy and waits for it to load.
  bool OpenLoaded(RunningEditor& editor, const std::string& path) const {
    editor.editor.folder = folder_;
    return editor.Start(Wide(path)) && editor.Loaded();
  }

 private:
  std::wstring folder_;
  bool copied_ = true;
};

// Opened in a real editor and closed unchanged: the swap file stays, no longer counted as
// live; *kept is its name.
void OpenAndCloseUnchanged(RegistryProgram& program, const std::string& path, const std::vector<std::wstring>& before,
                           std::wstring* kept) {
  {
    RunningEditor editor;
    ASSERT_TRUE(program.OpenLoaded(editor, path)) << WindowsOfProcess(editor.editor);
    ASSERT_TRUE(WaitFor([&] { return NewSwapFiles(before).size() == 1; }, RunningEditor::kWaitMs)) << "no swap file";
    *kept = NewSwapFiles(before)[0];
    editor.Close();
    ASSERT_EQ(0u, editor.editor.Wait(0));
  }
  ASSERT_NE(GetFileAttributesW(kept->c_str()), INVALID_FILE_ATTRIBUTES) << "the swap file was not kept";
}

// The next open takes the kept file (no other swap file is made), counts it live again, and
// holds the text a fresh load holds, byte for byte (Save as writes it to copy).
void ReopenTakesKept(RegistryProgram& program, const std::string& path, const std::string& copy, const std::string& text,
                     const std::vector<std::wstring>& before, const std::wstring& kept) {
  RunningEditor editor;
  ASSERT_TRUE(program.OpenLoaded(editor, path)) << WindowsOfProcess(editor.editor);
  const std::vector<std::wstring> made = NewSwapFiles(before);
  ASSERT_EQ(1u, made.size()) << Narrow(made.empty() ? L"" : made.back());
  EXPECT_EQ(kept, made[0]) << "the kept file was not taken";
  EXPECT_EQ(1u, SwapFileCountOf(ReadHangCheckVer())) << std::hex << ReadHangCheckVer();
  editor.Command(CMD_BOTTOM_OF_FILE);
  const int end = editor.CaretY();
  editor.Command(CMD_TOP_OF_FILE);
  EXPECT_NE(end, editor.CaretY());
  editor.Post(CMD_SAVE_AS);
  ASSERT_TRUE(AnswerSaveDialog(editor, copy)) << "no save dialog: " << WindowsOfProcess(editor.editor);
  EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(copy) == text; }, RunningEditor::kWaitMs))
      << "the reopened document holds " << ReadFileBytes(copy).size() << " bytes, not the file's " << text.size();
  editor.Close();
}

TEST(SwapFileProcess, AnUnchangedDocumentKeepsItsSwapFileForTheNextOpen) {
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  RegistryProgram program;
  ASSERT_TRUE(program.Ready()) << "the program was not copied";
  KeptValues kept;
  kept.Write("Env", "CacheMax", 0);
  kept.Write("Env", "LeaveTemp", 1);
  const std::string path = TempFolderPath() + "tw-swap-kept.txt";
  const std::string copy = TempFolderPath() + "tw-swap-kept-copy.txt";
  DeleteFileA(copy.c_str());
  const std::string text = PagedText();
  ASSERT_TRUE(WriteWholeFile(path, text));
  const std::vector<std::wstring> before = SwapFiles();

  // Closed unchanged: the swap file stays, no longer counted as live.
  std::wstring first;
  ASSERT_NO_FATAL_FAILURE(OpenAndCloseUnchanged(program, path, before, &first));
  EXPECT_EQ(0u, SwapFileCountOf(ReadHangCheckVer())) << std::hex << ReadHangCheckVer();

  // The file changed since (its time): the kept file is of no use and goes; the file loads.
  {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written = {}, later = {};
    GetFileTime(file, nullptr, nullptr, &written);
    ULARGE_INTEGER t = {{written.dwLowDateTime, written.dwHighDateTime}};
    t.QuadPart += 20000000;   // two seconds on
    later.dwLowDateTime = t.LowPart;
    later.dwHighDateTime = t.HighPart;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &later));
    CloseHandle(file);
  }
  std::wstring second;
  {
    RunningEditor editor;
    ASSERT_TRUE(program.OpenLoaded(editor, path)) << WindowsOfProcess(editor.editor);
    EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES) << "the stale kept file is still there";
    ASSERT_TRUE(WaitFor([&] { return NewSwapFiles(before).size() == 1; }, RunningEditor::kWaitMs)) << "no swap file";
    second = NewSwapFiles(before)[0];
    EXPECT_NE(first, second) << "a changed file was taken from its old swap file";
    EXPECT_EQ(1u, SwapFileCountOf(ReadHangCheckVer())) << std::hex << ReadHangCheckVer();
    editor.Close();
  }
  ASSERT_NE(GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES) << "the swap file was not kept";

  // Unchanged since: the next open takes the kept file.
  ASSERT_NO_FATAL_FAILURE(ReopenTakesKept(program, path, copy, text, before, second));
  for (const std::wstring& f : NewSwapFiles(before)) DeleteFileW(f.c_str());
  DeleteFileA(path.c_str());
  DeleteFileA(copy.c_str());
}

// A last line without a line end holds "[EOF]" behind its text in the kept rows too: the
// next open takes them, and the document saves without a line end added.
TEST(SwapFileProcess, AFileWithoutALastLineEndIsTakenFromItsKeptSwapFileToo) {
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  RegistryProgram program;
  ASSERT_TRUE(program.Ready()) << "the program was not copied";
  KeptValues kept;
  kept.Write("Env", "CacheMax", 0);
  kept.Write("Env", "LeaveTemp", 1);
  const std::string path = TempFolderPath() + "tw-swap-kept-open.txt";
  const std::string copy = TempFolderPath() + "tw-swap-kept-open-copy.txt";
  DeleteFileA(copy.c_str());
  std::string text = PagedText();
  text.resize(text.size() - 2);
  ASSERT_TRUE(WriteWholeFile(path, text));
  const std::vector<std::wstring> before = SwapFiles();
  std::wstring first;
  ASSERT_NO_FATAL_FAILURE(OpenAndCloseUnchanged(program, path, before, &first));
  ASSERT_NO_FATAL_FAILURE(ReopenTakesKept(program, path, copy, text, before, first));
  for (const std::wstring& f : NewSwapFiles(before)) DeleteFileW(f.c_str());
  DeleteFileA(path.c_str());
  DeleteFileA(copy.c_str());
}

// The temporary files of a save ("SAV*.tmp") in the folder.
std::vector<std::string> SaveTemporariesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "SAV*.tmp").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(folder + data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

TEST(SwapFileProcess, ASaveCutShortByAForcedEndLeavesNothingAfterTheNextStartsQuestion) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::string folder = TempFolderPath() + "tw-save-cut\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const std::string& f : SaveTemporariesIn(folder)) DeleteFileA(f.c_str());
  const std::string path = folder + "large.txt";
  // Large enough that the save is still writing its temporary file when it is seen.
  std::string text = PagedText();
  while (text.size() < (24u << 20)) text += text;
  ASSERT_TRUE(WriteWholeFile(path, text));
  std::string left;
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.Start(Wide(path)));
    ASSERT_TRUE(editor.Loaded());
    SendMessageW(editor.text, WM_CHAR, 'x', 1);
    editor.Post(CMD_SAVE);
    // Ended by force as soon as the save's temporary file stands beside the document.
    const DWORD start = GetTickCount();
    while (left.empty() && GetTickCount() - start < static_cast<DWORD>(RunningEditor::kWaitMs)) {
      const std::vector<std::string> made = SaveTemporariesIn(folder);
      if (!made.empty()) left = made[0];
      else Sleep(1);
    }
    TerminateProcess(editor.editor.pi.hProcess, 99);
    EXPECT_EQ(99u, editor.editor.Wait(10000));
  }
  ASSERT_FALSE(left.empty()) << "the save made no temporary file beside the document";
  ASSERT_TRUE(Exists(left)) << "the save ended before the editor did: nothing was cut short";

  // The next start asks; Yes deletes the save's temporary file too.
  Editor next;
  ASSERT_TRUE(next.Start(L""));
  HWND question = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = FindWindowOf(next.pi.dwProcessId, L"#32770", 0);
        return question && ReadBox(question).Text().find("terminated by force") != std::string::npos;
      },
      RunningEditor::kWaitMs))
      << "the next start did not ask: " << WindowsOfProcess(next);
  PostMessageW(question, WM_COMMAND, IDYES, 0);
  HWND frame = FindWindowOf(next.pi.dwProcessId, L"Tarnwick32Class", RunningEditor::kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(next);
  EXPECT_FALSE(Exists(left)) << left << " is still there";
  EXPECT_TRUE(SameBytes(ReadFileBytes(path), text)) << "the document's file changed";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, next.Wait(10000));
  DeleteFileA(path.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

// Real editors and their swap files: an editor ended by force leaves its swap file and
// its count in "HangCheckVer", and the next start offers to delete what was left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "config/SettingsAccessors.h"
#include "window/tests/RunningEditor.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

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

void WriteAll(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

TEST(SwapFileProcess, AnEditorEndedByForceLeavesItsSwapFileToTheNextStart) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "CacheMax", 0);
  const std::string path = TempFolderPath() + "tw-swap-paged.txt";
  WriteAll(path, PagedText());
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
        return question && RunningEditor::Texts(question).find("terminated by force") != std::string::npos;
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

}  // namespace

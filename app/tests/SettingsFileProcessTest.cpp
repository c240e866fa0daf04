// Real editors and a settings file (TwRegIni.ini) they cannot read whole: held open by
// another program without sharing, too large, or with lines the reader cannot use. The
// editor says so once at its start, runs on what it has, and never writes over what it
// did not read; the lines it left out stay in the file.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "files/tests/FileTestUtil.h"

namespace {

// A copy of the program with the INI library in a folder of its own, so that the test
// owns the settings file beside it.
class IniProgram {
 public:
  IniProgram() : folder_(Wide(TempFolderPath()) + L"tw-settings-file-program") {
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : {L"Vessa.exe", L"TARNMSUB.DLL", L"TARNMAC.DLL", L"TWJRE.DLL", L"TwOutputPane.dll",
                                L"TwRegIni.dll", L"DEFAULT.KEY"})
      copied_ = CopyFileW((BinFolder() + L"\\" + name).c_str(), (folder_ + L"\\" + name).c_str(), FALSE) && copied_;
  }
  ~IniProgram() {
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
  std::string Ini() const { return Narrow(folder_) + "\\TwRegIni.ini"; }
  bool Start(Editor& editor) const {
    editor.folder = folder_;
    return editor.Start(L"");
  }

 private:
  static std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
  std::wstring folder_;
  bool copied_ = true;
};

// A settings file with a key the editor does not know and twenty entries in it.
std::string KnownSettings() {
  std::string text = "; settings tree of TwRegIni\r\n[HKEY_CURRENT_USER\\Software\\Orvande\\Vessa\\NotTheEditors]\r\n";
  for (int i = 0; i < 20; ++i) text += "Entry" + std::to_string(i) + "=sz:C:\\files\\kept " + std::to_string(i) + ".txt\r\n";
  return text;
}

// The start's box of the editor that holds `part`, answered OK; its text, "" when none came.
std::string AnswerStartBox(const Editor& editor, const char* part) {
  HWND box = nullptr;
  std::string text;
  WaitFor(
      [&] {
        box = FindWindowOf(editor.pi.dwProcessId, L"#32770", 0);
        if (box) text = ReadBox(box).Text();
        return box && text.find(part) != std::string::npos;
      },
      RunningEditor::kWaitMs);
  if (!box || text.find(part) == std::string::npos) return "";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return text;
}

// Starts an editor on the file, expects the start's box with `part` (none when null),
// and closes the editor again; the box's text.
std::string StartAndClose(const IniProgram& program, const char* part) {
  Editor editor;
  if (!program.Start(editor)) return "no start";
  std::string text;
  if (part) {
    text = AnswerStartBox(editor, part);
    if (text.empty()) return "no box: " + WindowsOfProcess(editor);
  }
  HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", RunningEditor::kWaitMs);
  if (!frame) return "no window: " + WindowsOfProcess(editor);
  if (!part && FindWindowOf(editor.pi.dwProcessId, L"#32770", 0))
    return "a box came: " + ReadBox(FindWindowOf(editor.pi.dwProcessId, L"#32770", 0)).Text();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  if (editor.Wait(15000) != 0) return "did not end: " + WindowsOfProcess(editor);
  return text;
}

TEST(SettingsFileProcess, AFileHeldByAnotherProgramIsNotWrittenOver) {
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  IniProgram program;
  ASSERT_TRUE(program.Ready());
  const std::string known = KnownSettings();
  ASSERT_TRUE(WriteWholeFile(program.Ini(), known));
  // A backup or scan tool: the file open without sharing for the editor's whole life.
  HANDLE held = CreateFileA(program.Ini().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string box = StartAndClose(program, "in use by another program");
  CloseHandle(held);
  EXPECT_NE(box.find("TwRegIni.ini"), std::string::npos) << box;
  EXPECT_EQ(ReadFileBytes(program.Ini()), known) << "the held file was written over";

  // Let go while the editor runs: its exit writes its own settings on top of the whole file.
  held = CreateFileA(program.Ini().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    Editor editor;
    ASSERT_TRUE(program.Start(editor));
    ASSERT_FALSE(AnswerStartBox(editor, "in use by another program").empty()) << WindowsOfProcess(editor);
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", RunningEditor::kWaitMs);
    ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
    CloseHandle(held);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(0u, editor.Wait(15000)) << WindowsOfProcess(editor);
  }
  const std::string after = ReadFileBytes(program.Ini());
  for (int i = 0; i < 20; ++i)
    EXPECT_NE(after.find("Entry" + std::to_string(i) + "=sz:C:\\files\\kept " + std::to_string(i) + ".txt"),
              std::string::npos)
        << "entry " << i << " went:\n" << after.substr(0, 2000);
}

TEST(SettingsFileProcess, AFileTooLargeToReadIsNotWrittenOver) {
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  IniProgram program;
  ASSERT_TRUE(program.Ready());
  const std::string known = KnownSettings();
  ASSERT_TRUE(WriteWholeFile(program.Ini(), known));
  // 1 GiB: the file's end set there (sparse on the disk), the settings at its start.
  {
    HANDLE f = CreateFileA(program.Ini().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 0x40000000;
    ASSERT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
  }
  WIN32_FILE_ATTRIBUTE_DATA before, after;
  ASSERT_TRUE(GetFileAttributesExA(program.Ini().c_str(), GetFileExInfoStandard, &before));
  const std::string box = StartAndClose(program, "too large");
  EXPECT_NE(box.find("TwRegIni.ini"), std::string::npos) << box;
  ASSERT_TRUE(GetFileAttributesExA(program.Ini().c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(after.nFileSizeLow, before.nFileSizeLow);
  EXPECT_EQ(after.nFileSizeHigh, before.nFileSizeHigh);
  EXPECT_EQ(0, CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime)) << "the large file was written";
  HANDLE f = CreateFileA(program.Ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::string head(known.size(), '\0');
  DWORD got = 0;
  ReadFile(f, &head[0], static_cast<DWORD>(head.size()), &got, nullptr);
  CloseHandle(f);
  EXPECT_EQ(head, known);
  DeleteFileA(program.Ini().c_str());
}

TEST(SettingsFileProcess, TheLinesADamagedFileLosesAreNamedOnceAndKept) {
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  IniProgram program;
  ASSERT_TRUE(program.Ready());
  std::string text = KnownSettings();
  text += "Cut=dword:12\r\n";                                // line 23
  text += "Fine=sz:still read\r\n";
  text += "[HKEY_CURRENT_USER\\Software\\Orvande\\Vessa\\Half\r\n";   // lines 25-26: a key cut, its value
  text += "Lost=sz:under the cut key\r\n";
  text += "\x01\x02garbage\r\n";                             // line 27, in the same run
  ASSERT_TRUE(WriteWholeFile(program.Ini(), text));
  const std::string box = StartAndClose(program, "could not be read");
  EXPECT_NE(box.find("Line 23: Cut=dword:12"), std::string::npos) << box;
  EXPECT_NE(box.find("Lines 25-27: [HKEY_CURRENT_USER\\Software\\Orvande\\Vessa\\Half"), std::string::npos) << box;
  EXPECT_EQ(box.find("Fine"), std::string::npos) << box;
  const std::string after = ReadFileBytes(program.Ini());
  for (const char* kept : {";Cut=dword:12", ";Lost=sz:under the cut key", "Fine=sz:still read", "Entry19="})
    EXPECT_NE(after.find(kept), std::string::npos) << kept << " went:\n" << after.substr(0, 3000);
  // Named once: the next start reads the kept lines as comments and says nothing.
  const std::string again = StartAndClose(program, nullptr);
  EXPECT_EQ(again, "");
}

}  // namespace

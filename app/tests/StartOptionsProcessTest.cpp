// The options of the editor's command line as a user meets them: each row starts a real
// Vessa.exe with its options and a file of thirty numbered lines, then reads what the
// option did: where the caret stands (an "X" typed there and the file saved read back
// from disk), the window's configuration and encoding, whether its frame shows, or the
// dialog or box the start brings up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "config/CommandNumbers.h"
#include "config/SettingsAccessors.h"
#include "files/EncodingKinds.h"
#include "files/tests/FileTestUtil.h"
#include "platform/CrossProcess.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"
#include "window/tests/RunningEditor.h"

namespace {

constexpr DWORD kWaitMs = RunningEditor::kWaitMs;

std::string NumberedLines() {
  std::string text;
  char line[16];
  for (int i = 1; i <= 30; ++i) {
    snprintf(line, sizeof line, "line %02d\r\n", i);
    text += line;
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The frame of the process, shown or not, once its text window stands.
HWND AnyFrameOf(DWORD pid) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"Tarnwick32Class", nullptr); w;
             w = FindWindowExW(nullptr, w, L"Tarnwick32Class", nullptr)) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          // (A hidden frame is found as soon as it is made, before its text window.)
          if (owner == pid && FindWindowExW(w, nullptr, L"TW32CLIENT", nullptr)) found = w;
        }
        return found != nullptr;
      },
      kWaitMs);
  return found;
}

std::string ConfigNameOf(HWND frame) {
  char name[300] = "";
  RequestTextViaMapping(frame, WMX_QUERY_CONFIGNAME, name, sizeof name);
  return name;
}

enum class Check {
  kCaretAt,      // the typed X lands on `line` (1-based; 0: a line of its own at the end), after `column` bytes
  kConfigOf,     // the configuration is the one a file named `expect` gets
  kEncoding,     // the document's encoding kind is `line`
  kHidden,       // the frame stands but does not show
  kOpenDialog,   // the open dialog comes, holding `expect`
  kBox,          // a box holding `expect`, and the start goes on to its window
  kTitleHas,     // the frame's title holds `expect` once the file is there
};

struct Row {
  const char* what;
  const wchar_t* options;   // before the file; a {} in it is the test folder
  Check check;
  int line;
  int column;
  const char* expect;
  bool noFile;              // the file part is the options' own
};

const Row kRows[] = {
    {"/j jumps to the line", L"/j12", Check::kCaretAt, 12, 0, nullptr, false},
    {"/j with a byte column", L"/j12,4", Check::kCaretAt, 12, 3, nullptr, false},
    {"/jx with a display column", L"/jx7,6", Check::kCaretAt, 7, 5, nullptr, false},
    {"/je goes to the end", L"/je", Check::kCaretAt, 0, 0, nullptr, false},
    {"capital letters, and options without a blank between", L"/J10/j9", Check::kCaretAt, 9, 0, nullptr, false},
    {"/r opens the file read-only", L"/R", Check::kTitleHas, 0, 0, "(readonly)", false},
    {"/k puts the caret on the row, counted from 0", L"/k4", Check::kCaretAt, 5, 0, nullptr, false},
    {"/s finds the text from the top", L"/s,\"line 17\"", Check::kCaretAt, 17, -1, nullptr, false},
    {"/s with letters before the comma", L"/swC,line", Check::kCaretAt, 1, -1, nullptr, false},
    {"/c chooses the configuration by extension", L"/ccpp", Check::kConfigOf, 0, 0, "tw-start-ref.cpp", false},
    {"/c takes a file name too", L"/cany.cpp", Check::kConfigOf, 0, 0, "tw-start-ref.cpp", false},
    {"/fu8 reads the file as UTF-8", L"/fu8", Check::kEncoding, ENC_UTF8, 0, nullptr, false},
    {"/fe reads the file as EUC-JP", L"/fe", Check::kEncoding, ENC_EUCJP, 0, nullptr, false},
    {"/h keeps the window hidden", L"/h", Check::kHidden, 0, 0, nullptr, false},
    {"a wildcard opens the open dialog there", L"\"{}\\*.txt\"", Check::kOpenDialog, 0, 0, "*.txt", true},
    {"a folder opens the open dialog in it", L"\"{}\"", Check::kOpenDialog, 0, 0, "*.*", true},
    {"an unknown option is said and the start goes on", L"/q", Check::kBox, 0, 0, "Invalid option: q", false},
    {"/a arguments reach the start-up macro, a doubled quote as one",
     L"/a\"one\" /a\"two \"\"q\"\"\" /x\"{}\\tw-args.mac\"", Check::kBox, 0, 0, "one|two \"q\"|2", false},
    {"a share that does not exist is refused, never waited for", L"\"\\\\tw-no-such-server\\share\\a.txt\"",
     Check::kBox, 0, 0, "tw-no-such-server", true},
};

class StartOptions : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    PrepareEditorSettings();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    folder_ = TempFolderPath() + "tw-start-options";
    CreateDirectoryA(folder_.c_str(), nullptr);
    // A file of its own for each row: what an editor remembers of a file (its caret in the
    // history, a kept swap file) stays out of the next row.
    static int rows = 0;
    path_ = folder_ + "\\numbered-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++rows) + ".txt";
    ASSERT_TRUE(WriteWholeFile(path_, NumberedLines()));
    ASSERT_TRUE(WriteWholeFile(folder_ + "\\tw-args.mac",
                               "message getarg(0) + \"|\" + getarg(1) + \"|\" + str(argcount);\r\n"));
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }

  std::wstring Arguments(const Row& row) const {
    std::wstring options = row.options;
    const size_t at = options.find(L"{}");
    if (at != std::wstring::npos) options.replace(at, 2, Wide(folder_));
    return row.noFile ? options : options + L" \"" + Wide(path_) + L"\"";
  }

  std::string folder_, path_;
};

// Typed into the window after everything the start posted has run: the process is idle
// once its queue is empty, and the typed key and the save queue behind anything left.
void TypeXAndSave(Editor& editor, HWND frame, HWND text) {
  WaitForInputIdle(editor.pi.hProcess, kWaitMs);
  PostMessageW(text, WM_CHAR, 'X', 1);
  PostMessageW(frame, WM_COMMAND, CMD_SAVE, 0);
}

TEST_P(StartOptions, HaveTheirEffect) {
  const Row& row = GetParam();
  Editor editor;
  ASSERT_TRUE(editor.Start(Arguments(row)));
  SCOPED_TRACE(row.what);

  if (row.check == Check::kBox || row.check == Check::kOpenDialog) {
    BoxMatch match;
    const std::wstring part = Wide(row.expect);
    match.part = part.c_str();
    SeenBox box = WaitForBoxOf(editor.pi.dwProcessId, match, kWaitMs);
    ASSERT_NE(box.window, nullptr) << "no box holding " << row.expect << ": " << WindowsOfProcess(editor);
    EXPECT_EQ(BoxesShownBy(editor.pi.dwProcessId).find("Invalid"), std::string::npos)
        << "the name was refused: " << BoxesShownBy(editor.pi.dwProcessId);
    DismissBox(box.window);
    ASSERT_TRUE(WaitBoxGone(box.window)) << WindowsOfProcess(editor);
    HWND frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame, nullptr) << "the start did not go on: " << WindowsOfProcess(editor);
    if (row.check == Check::kOpenDialog) {
      char title[300] = "";
      GetWindowTextA(frame, title, sizeof title);
      EXPECT_EQ(std::string(title).find("*"), std::string::npos) << "the pattern became a document: " << title;
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(kWaitMs), 0u) << WindowsOfProcess(editor);
    return;
  }

  HWND frame = row.check == Check::kHidden ? AnyFrameOf(editor.pi.dwProcessId)
                                            : FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(editor);
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);

  switch (row.check) {
    case Check::kCaretAt: {
      TypeXAndSave(editor, frame, text);
      std::string saved;
      ASSERT_TRUE(WaitFor([&] { return (saved = ReadFileBytes(path_)).find('X') != std::string::npos; }, kWaitMs))
          << "the typed X never reached the file: " << WindowsOfProcess(editor) << " "
          << BoxesShownBy(editor.pi.dwProcessId) << BoxTextsOf(editor.pi.dwProcessId);
      const std::vector<std::string> lines = SplitLines(saved);
      if (row.line == 0) {
        ASSERT_EQ(lines.size(), 31u) << saved;
        EXPECT_EQ(lines.back(), "X") << saved;
        break;
      }
      ASSERT_GE(lines.size(), static_cast<size_t>(row.line));
      const std::string& got = lines[row.line - 1];
      if (row.column < 0) {
        // A found text is selected: the X takes its place.
        EXPECT_NE(got.find('X'), std::string::npos) << "line " << row.line << " is \"" << got << "\"\n" << saved;
      } else {
        EXPECT_EQ(got.find('X'), static_cast<size_t>(row.column)) << "line " << row.line << " is \"" << got << "\"";
      }
      break;
    }
    case Check::kConfigOf: {
      const std::string given = ConfigNameOf(frame);
      PostMessageW(frame, WM_CLOSE, 0, 0);
      ASSERT_EQ(editor.Wait(kWaitMs), 0u) << WindowsOfProcess(editor);
      const std::string reference = folder_ + "\\" + row.expect;
      ASSERT_TRUE(WriteWholeFile(reference, "int main() {}\r\n"));
      Editor other;
      ASSERT_TRUE(other.Start(L"\"" + Wide(reference) + L"\""));
      HWND otherFrame = FindWindowOf(other.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
      ASSERT_NE(otherFrame, nullptr) << WindowsOfProcess(other);
      const std::string expected = ConfigNameOf(otherFrame);
      PostMessageW(otherFrame, WM_CLOSE, 0, 0);
      other.Wait(kWaitMs);
      DeleteFileA(reference.c_str());
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(given, expected) << "the .txt file kept its own configuration";
      return;
    }
    case Check::kEncoding: {
      DWORD_PTR kind = 0;
      EXPECT_TRUE(WaitFor(
          [&] {
            SendMessageTimeoutW(text, WMX_QUERY_ENCODING, 0, 0, SMTO_ABORTIFHUNG, 5000, &kind);
            return static_cast<int>(kind) == row.line;
          },
          kWaitMs))
          << "the document is in encoding " << kind;
      break;
    }
    case Check::kTitleHas: {
      char title[400] = "";
      EXPECT_TRUE(WaitFor(
          [&] {
            GetWindowTextA(frame, title, sizeof title);
            return strstr(title, row.expect) != nullptr;
          },
          kWaitMs))
          << "the title is \"" << title << "\"";
      break;
    }
    case Check::kHidden:
      WaitForInputIdle(editor.pi.hProcess, kWaitMs);
      EXPECT_FALSE(IsWindowVisible(frame)) << "a /h start showed its window";
      break;
    default:
      break;
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor.Wait(kWaitMs), 0u) << WindowsOfProcess(editor);
}

// A hidden start ("/h") whose window would come up where another editor's stands is moved
// aside as any new window is, and stays hidden all the same.
TEST(HiddenStart, BesideAnEditorAtItsPlaceStaysHidden) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::wstring file = WriteTempFile(L"tw_hidden_beside.txt", "one\r\n");
  const std::wstring other = WriteTempFile(L"tw_hidden_beside2.txt", "two\r\n");
  RunningEditor shown;
  ASSERT_TRUE(shown.Start(file)) << WindowsOfProcess(shown.editor);
  Editor hidden;
  ASSERT_TRUE(hidden.Start(L"/h \"" + other + L"\""));
  HWND frame = AnyFrameOf(hidden.pi.dwProcessId);
  ASSERT_NE(frame, nullptr) << WindowsOfProcess(hidden);
  WaitForInputIdle(hidden.pi.hProcess, kWaitMs);
  WINDOWPLACEMENT a = {sizeof a}, b = {sizeof b};
  GetWindowPlacement(GetAncestor(shown.frame, GA_ROOT), &a);
  GetWindowPlacement(frame, &b);
  EXPECT_FALSE(IsWindowVisible(frame)) << "the hidden start showed its window (placed at " << b.rcNormalPosition.left
                                       << "," << b.rcNormalPosition.top << ", the other editor at "
                                       << a.rcNormalPosition.left << "," << a.rcNormalPosition.top << ")";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(hidden.Wait(kWaitMs), 0u) << WindowsOfProcess(hidden);
  shown.Close();
  DeleteFileW(file.c_str());
  DeleteFileW(other.c_str());
}

// "/-" starts an editor that waits hidden in the standby table; the next new window an
// editor asks for comes up in it instead of in a process of its own.
TEST(StandbyStart, WaitsHiddenAndTakesTheNextNewWindow) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  Editor standby;
  ASSERT_TRUE(standby.Start(L"/-"));
  HWND waiting = AnyFrameOf(standby.pi.dwProcessId);
  ASSERT_NE(waiting, nullptr) << WindowsOfProcess(standby);
  // Idle: its start is over, the table entry made under the start mutex included.
  WaitForInputIdle(standby.pi.hProcess, kWaitMs);
  EXPECT_FALSE(IsWindowVisible(waiting)) << "the standby editor shows its window";

  const std::wstring file = WriteTempFile(L"tw_standby.txt", "one\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(file)) << WindowsOfProcess(editor.editor);
  editor.Command(CMD_NEW);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(waiting); }, kWaitMs))
      << "the new window did not come up in the standby editor";
  EXPECT_EQ(CountFrames(), 2) << "the new window got a process of its own";
  PostMessageW(waiting, WM_CLOSE, 0, 0);
  EXPECT_EQ(standby.Wait(kWaitMs), 0u) << WindowsOfProcess(standby);
  editor.Close();
  DeleteFileW(file.c_str());
}

// The files after the first wait for the window to run the open event macro on the first:
// while the macro's box stands, the first editor has started no other, and once it is
// answered the second file comes up in an editor of its own, with the options the first got.
TEST(StartOptionsOfMoreFiles, WaitForTheOpenEventMacro) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const std::wstring first = WriteTempFile(L"tw_deferred_first.txt", "one\r\n");
  const std::wstring second = WriteTempFile(L"tw_deferred_second.txt", "two\r\n");
  const std::string macro = TempFolderPath() + "tw_deferred_opened.mac";
  // The "/a" argument goes with the second file into its editor.
  ASSERT_TRUE(WriteWholeFile(macro, "message \"tw-opened-macro:\" + getarg(0) + \":\" + str(argcount);\r\n"));
  constexpr int kOpenedEvent = 1;
  WriteEventMacro(nullptr, kOpenedEvent, 0, macro.c_str(), 0);
  WriteEventMacro(nullptr, 0, 1u | (1u << (2 + kOpenedEvent - 1)), nullptr, 0);
  struct Reset {
    ~Reset() {
      WriteEventMacro(nullptr, 0, 0, nullptr, 0);
      WriteEventMacro(nullptr, kOpenedEvent, 0, "", 0);
    }
  } reset;

  Editor editor;
  ASSERT_TRUE(editor.Start(L"/r /a\"tw-arg\" \"" + first + L"\" \"" + second + L"\""));
  BoxMatch match;
  match.part = L"tw-opened-macro";
  BoxMatch withArgument;
  withArgument.part = L"tw-opened-macro:tw-arg:1";
  SeenBox box = WaitForBoxOf(editor.pi.dwProcessId, match, kWaitMs);
  ASSERT_NE(box.window, nullptr) << "the open event macro showed no box in the first editor, which started "
                                 << ChildrenNamed(editor.pi.dwProcessId, L"Vessa.exe")
                                 << " editors before it: " << WindowsOfProcess(editor);
  EXPECT_EQ(ChildrenNamed(editor.pi.dwProcessId, L"Vessa.exe"), 0)
      << "the second file's editor was started before the open event macro ran";
  EXPECT_TRUE(box.Holds(withArgument.part)) << "the macro did not get the /a argument: " << box.Text();
  DismissBox(box.window);

  HWND other = nullptr;
  char title[400] = "";
  EXPECT_TRUE(WaitFor(
      [&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"Tarnwick32Class", nullptr); w;
             w = FindWindowExW(nullptr, w, L"Tarnwick32Class", nullptr)) {
          GetWindowTextA(w, title, sizeof title);
          if (strstr(title, "tw_deferred_second")) other = w;
        }
        return other != nullptr;
      },
      kWaitMs))
      << "the second file got no editor after the macro";
  if (other) {
    EXPECT_TRUE(WaitFor(
        [&] {
          GetWindowTextA(other, title, sizeof title);
          return strstr(title, "(readonly)") != nullptr;
        },
        kWaitMs))
        << "the second file opened writable: \"" << title << "\"";
    // Its own open runs the macro too.
    DWORD pid = 0;
    GetWindowThreadProcessId(other, &pid);
    SeenBox its = WaitForBoxOf(pid, withArgument, kWaitMs);
    EXPECT_NE(its.window, nullptr) << "the second editor's open event macro did not get the /a argument";
    if (!its.window) its = WaitForBoxOf(pid, match, kWaitMs);
    if (its.window) {
      EXPECT_TRUE(its.Holds(withArgument.part)) << its.Text();
      DismissBox(its.window);
    }
    CloseEditorFrame(other);
  }
  HWND own = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
  if (own) PostMessageW(own, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor.Wait(kWaitMs), 0u) << WindowsOfProcess(editor);
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
  DeleteFileA(macro.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, StartOptions, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    if (isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name.substr(0, 40) + "_" + std::to_string(info.index);
});

}  // namespace

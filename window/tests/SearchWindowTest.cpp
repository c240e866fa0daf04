// A real editor on a file, driven as a user drives it: the find dialog from its command,
// a word typed and Enter, then find next; a grep from the window; a key macro recorded and
// played. What moved is read back through the window's caret query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CrossProcess.h"
#include "platform/Messages.h"
#include "search/GrepStrings.h"
#include "search/SearchDialogIds.h"
#include "window/WindowRecord.h"

namespace {

constexpr DWORD kWaitMs = 20000;

std::string TempPath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A visible dialog of the process, or null once the time is up.
HWND WaitForDialog(DWORD pid, DWORD timeoutMs) { return FindWindowOf(pid, L"#32770", timeoutMs); }

class SearchWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void Start(const std::wstring& arguments) {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    ASSERT_TRUE(editor_.Start(arguments));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
    text_ = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
    ASSERT_NE(text_, nullptr);
  }
  void TearDown() override {
    for (HWND dialog; (dialog = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0)) != nullptr;)
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    editor_.Wait(10000);
    for (const std::string& path : files_) DeleteFileA(path.c_str());
  }

  // The caret's pixel position in the text window (x, y).
  POINT Caret() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(text_, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return {static_cast<SHORT>(LOWORD(answer)), static_cast<SHORT>(HIWORD(answer))};
  }
  // Waits until the caret stands somewhere else than `from`.
  POINT CaretMovedFrom(POINT from) {
    POINT now = Caret();
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
      now = Caret();
      if (now.x != from.x || now.y != from.y) break;
    }
    return now;
  }
  bool DocumentLoaded() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(100)) {
      HANDLE block = CreateSharedMemory(64);
      auto* view = static_cast<uint8_t*>(MapSharedMemory(block));
      memset(view, 0xAB, 64);
      DWORD_PTR answer = 0;
      if (HANDLE remote = DuplicateHandleToWindow(frame_, block))
        SendMessageTimeoutW(frame_, WMX_QUERY_STATUS, reinterpret_cast<WPARAM>(remote), 64, SMTO_ABORTIFHUNG, 5000,
                            &answer);
      WindowStatusRecord head;
      memcpy(&head, view, offsetof(WindowStatusRecord, configName));
      UnmapViewOfFile(view);
      CloseHandle(block);
      if (head.empty == 0) return true;
    }
    return false;
  }
  void Command(int command) { PostMessageW(frame_, WM_COMMAND, static_cast<WPARAM>(command), 0); }
  // Command 59, the dialog filled in and its OK pressed; false when no dialog opened.
  bool GrepFromDialog(const std::string& text, const std::string& masks, const std::string& folder) {
    Command(CMD_GREP);
    HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
    if (!dialog) return false;
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_SEARCH), Wide(text).c_str());
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FILES), Wide(masks).c_str());
    SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FOLDER), Wide(folder).c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
  }

  Editor editor_;
  HWND frame_ = nullptr;
  HWND text_ = nullptr;
  std::vector<std::string> files_;
};

// Rows 0-9; "needle" at row 3 column 6 and row 7 column 2, nothing before row 3.
std::string NeedleText() {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    if (i == 3) text += "hay   needle hay\r\n";
    else if (i == 7) text += "  needle\r\n";
    else text += "hay hay hay\r\n";
  }
  return text;
}

TEST_F(SearchWindow, FindDialogEnterAndFindNextMoveTheCaretToEachMatch) {
  std::string path = TempPath("tw-search-window.txt");
  files_.push_back(path);
  WriteFileText(path, NeedleText());
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const POINT top = Caret();

  Command(CMD_FIND);
  HWND dialog = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "command 62 opened no find dialog";
  HWND box = GetDlgItem(dialog, IDC_SD_SEARCH);
  ASSERT_NE(box, nullptr);
  SetWindowTextW(box, L"needle");
  HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
  HWND target = edit ? edit : box;
  PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);

  const POINT first = CaretMovedFrom(top);
  EXPECT_GT(first.y, top.y) << "Enter did not move the caret down to the match";
  EXPECT_GT(first.x, top.x) << "the match stands in from the row start";

  // The dialog closes after a search unless kept open; then find next.
  if (HWND open = FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0)) PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0);)
    Sleep(50);
  Command(CMD_FIND_NEXT);
  const POINT second = CaretMovedFrom(first);
  EXPECT_GT(second.y, first.y) << "find next did not reach the second match";
  EXPECT_LT(second.x, first.x) << "the second match stands nearer the row start";

  Command(CMD_FIND_PREVIOUS);
  const POINT back = CaretMovedFrom(second);
  EXPECT_EQ(back.y, first.y) << "find previous went back to the first match";
}

// An empty untitled window takes the grep's results itself: the result lines name the
// files that hold the word, and the window's find reaches the word in them.
TEST_F(SearchWindow, GrepFromTheDialogListsTheHitsInTheWindow) {
  std::string folder = TempPath("tw-grep-window");
  CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    const char* name;
    const char* text;
  } files[] = {{"a.txt", "one\r\nfind the needle here\r\n"}, {"b.txt", "nothing\r\n"}, {"c.txt", "  needle again\r\n"}};
  for (const auto& f : files) {
    files_.push_back(folder + "\\" + f.name);
    WriteFileText(files_.back(), f.text);
  }
  Start(L"");
  ASSERT_TRUE(GrepFromDialog("needle", "*.txt", folder)) << "command 59 opened no grep dialog";
  ASSERT_TRUE(DocumentLoaded()) << "the window holds no grep results";

  Command(CMD_TOP_OF_FILE);
  Sleep(200);
  const POINT top = Caret();
  Command(CMD_FIND_NEXT);
  const POINT hit = CaretMovedFrom(top);
  EXPECT_GT(hit.x, top.x) << "no result line holds the word after its file name";
  Command(CMD_FIND_NEXT);
  const POINT next = CaretMovedFrom(hit);
  EXPECT_GT(next.y, hit.y) << "the second file's hit is on a line of its own";
  RemoveDirectoryA(folder.c_str());
}

// A macro started with the window runs its search statement through the window's search.
TEST_F(SearchWindow, AMacroSearchStatementMovesTheWindowsCaret) {
  std::string path = TempPath("tw-search-macro.txt");
  std::string macro = TempPath("tw-search-macro.mac");
  files_.push_back(path);
  files_.push_back(macro);
  WriteFileText(path, NeedleText());
  WriteFileText(macro, "searchdown \"needle\";\r\nsearchdown \"needle\";\r\n");
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  // The caret starts on the first row (below the ruler, when one is shown) unless the
  // macro already moved it.
  const POINT initial = Caret();
  POINT found = initial;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000 && found.y == initial.y; Sleep(100)) found = Caret();
  Command(CMD_TOP_OF_FILE);
  const POINT top = CaretMovedFrom(found);
  EXPECT_GT(found.y, top.y) << "the macro's searches left the caret at the top";
  // The second statement went on from the first match: row 7, two columns in.
  Command(CMD_FIND_NEXT);
  const POINT first = CaretMovedFrom(top);
  EXPECT_GT(found.y, first.y) << "the macro stopped at the first match";
}

std::string ReadFileText(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!text.empty()) ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

// The file as it stands once it has become `expected`, or as it stands when the time is up.
std::string WaitForFileText(const std::string& path, const std::string& expected) {
  std::string now = ReadFileText(path);
  for (DWORD start = GetTickCount(); now != expected && GetTickCount() - start < kWaitMs; Sleep(100))
    now = ReadFileText(path);
  return now;
}

struct MacroRunCase {
  const char* name;
  const char* document;
  const char* macro;   // Shift-JIS source
  const char* saved;   // the file afterwards, byte for byte
};

// A start-up macro moves the caret, inserts Japanese text, replaces and saves; the other
// runs edit through the window's own engine (its undo groups, its line commands) with
// drawing switched off meanwhile.
const MacroRunCase kMacroRuns[] = {
    {"move_insert_replace_save", "first line\r\nsecond old line\r\nthird old\r\n",
     "movetolineno 6, 2;\r\ninsert \"\x93\xfa\x96\x7b\x8c\xea\";\r\nreplaceallfast \"old\", \"new\";\r\nsave;\r\n",
     "first line\r\nsecond\x93\xfa\x96\x7b\x8c\xea new line\r\nthird new\r\n"},
    {"group_undo_and_line_commands", "one\r\ntwo\r\nthree\r\n",
     "disabledraw;\r\nbegingroupundo;\r\ninsert \"A\";\r\ninsert \"B\";\r\nendgroupundo;\r\nundo;\r\n"
     "movetolineno 0, 2;\r\ndeleteline;\r\ntitle \"\x83\x7d\x83\x4e\x83\x8d\";\r\nenabledraw;\r\n"
     "clearupdated;\r\ninsert \"\x81\x9a\";\r\nsave;\r\n",
     "one\r\n\x81\x9athree\r\n"},
};

class MacroRuns : public SearchWindow, public ::testing::WithParamInterface<MacroRunCase> {};

TEST_P(MacroRuns, TheFileOnDiskIsWhatTheMacroMadeOfIt) {
  const MacroRunCase& c = GetParam();
  std::string path = TempPath((std::string("tw-macro-") + c.name + ".txt").c_str());
  std::string macro = TempPath((std::string("tw-macro-") + c.name + ".mac").c_str());
  files_.push_back(path);
  files_.push_back(macro);
  WriteFileText(path, c.document);
  WriteFileText(macro, c.macro);
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(path) + L"\"");
  EXPECT_EQ(WaitForFileText(path, c.saved), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Table, MacroRuns, ::testing::ValuesIn(kMacroRuns),
                         [](const ::testing::TestParamInfo<MacroRunCase>& i) { return std::string(i.param.name); });

// Every text of a dialog's controls, joined.
std::string DialogTexts(HWND dialog) {
  std::string all;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[512] = "";
    GetWindowTextA(child, text, sizeof text);
    all += text;
    all += "\n";
  }
  return all;
}

// One macro at a time across editors: while the first editor's macro waits in its box,
// the second editor's start-up macro is refused and its file stays as it was.
TEST_F(SearchWindow, ASecondEditorsMacroIsRefusedWhileOneRuns) {
  std::string first = TempPath("tw-macro-hold.txt"), holding = TempPath("tw-macro-hold.mac");
  std::string second = TempPath("tw-macro-refused.txt"), editing = TempPath("tw-macro-refused.mac");
  for (const std::string* p : {&first, &holding, &second, &editing}) files_.push_back(*p);
  WriteFileText(first, "a\r\n");
  WriteFileText(second, "b\r\n");
  WriteFileText(holding, "message \"hold\";\r\n");
  WriteFileText(editing, "insert \"x\";\r\nsave;\r\n");
  Start(L"/x \"" + Wide(holding) + L"\" \"" + Wide(first) + L"\"");
  HWND hold = WaitForDialog(editor_.pi.dwProcessId, kWaitMs);
  ASSERT_NE(hold, nullptr) << "the first macro's box did not show";

  Editor other;
  ASSERT_TRUE(other.Start(L"/x \"" + Wide(editing) + L"\" \"" + Wide(second) + L"\""));
  HWND refusal = WaitForDialog(other.pi.dwProcessId, kWaitMs);
  ASSERT_NE(refusal, nullptr) << "the second editor showed no refusal";
  EXPECT_NE(DialogTexts(refusal).find("Other Vessa Editor is executing macro."), std::string::npos)
      << DialogTexts(refusal);
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  if (HWND frame = FindWindowOf(other.pi.dwProcessId, L"Tarnwick32Class", kWaitMs)) PostMessageW(frame, WM_CLOSE, 0, 0);
  other.Wait(10000);
  EXPECT_EQ(ReadFileText(second), "b\r\n");
  PostMessageW(hold, WM_COMMAND, IDOK, 0);
}

// A window that shows a file sends the grep to a new editor, which runs it from its
// command line and lists the hits.
TEST_F(SearchWindow, GrepFromAWindowWithADocumentOpensANewResultWindow) {
  std::string folder = TempPath("tw-grep-newwindow");
  CreateDirectoryA(folder.c_str(), nullptr);
  files_.push_back(folder + "\\a.txt");
  WriteFileText(files_.back(), "x\r\nthe needle\r\n");
  std::string path = TempPath("tw-grep-source.txt");
  files_.push_back(path);
  WriteFileText(path, NeedleText());
  Start(L"\"" + Wide(path) + L"\"");
  ASSERT_TRUE(DocumentLoaded());
  const int framesBefore = CountFrames();
  ASSERT_TRUE(GrepFromDialog("needle", "*.txt", folder));

  HWND result = nullptr;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs && !result; Sleep(100)) {
    struct Find {
      HWND self, found;
    } find = {frame_, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          WCHAR name[64];
          GetClassNameW(w, name, 64);
          if (w != f->self && wcscmp(name, L"Tarnwick32Class") == 0 && IsWindowVisible(w)) f->found = w;
          return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    result = find.found;
  }
  ASSERT_NE(result, nullptr) << "no new editor window took the grep (" << framesBefore << " frames before)";
  HWND savedFrame = frame_;
  frame_ = result;   // the queries below ask the result window
  const bool listed = DocumentLoaded();
  frame_ = savedFrame;
  EXPECT_TRUE(listed) << "the new window lists no hits";
  DWORD pid = 0;
  GetWindowThreadProcessId(result, &pid);
  PostMessageW(result, WM_CLOSE, 0, 0);
  if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 99);
    CloseHandle(process);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

// The grep as a user meets it in a real editor: grep-replace from its dialog and from a
// macro changing files in a temporary folder (bytes on disk compared, backups kept), the
// macro grep statements, load mode; and the word at the caret handed to help (through the
// resident window's request, read here) or, on a link, the link opened instead.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
#include "platform/CrossProcess.h"
#include "platform/HelperBlock.h"
#include "platform/Messages.h"
#include "search/GrepDialogs.h"
#include "search/GrepStrings.h"
#include "search/KeywordHelp.h"
#include "platform/tests/Boxes.h"
#include "window/tests/TraceReader.h"

namespace {

constexpr DWORD kWaitMs = 20000;

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// "<missing>" when the file does not exist.
std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// The file once it holds `part` (or as it stands when the time is up).
std::string WaitForContent(const std::string& path, const std::string& part) {
  std::string now = ReadBytes(path);
  for (DWORD start = GetTickCount(); now.find(part) == std::string::npos && GetTickCount() - start < kWaitMs; Sleep(100))
    now = ReadBytes(path);
  return now;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Forward slashes: the macro's strings need no escapes then.
std::string MacroName(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A macro of the statements followed by the save of what the window then shows.
std::string ThenSaveAs(const std::string& statements, const std::string& out) {
  return statements + "\r\nsaveas \"" + MacroName(out) + "\";\r\n";
}

std::string TextOf(HWND window) {
  // Room for the status lines of a run, which are longer than any caption.
  std::vector<WCHAR> text(8192, L'\0');
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  std::string out;
  for (const WCHAR* p = text.data(); *p; ++p) out += *p < 128 ? static_cast<char>(*p) : '?';
  return out;
}

// Every text of a dialog's controls, joined.
std::string DialogTexts(HWND dialog) {
  SeenBox seen = ReadBox(dialog);
  return seen.Caption() + "\n" + seen.Text() + "\n";
}

// A folder of files for one test, removed with everything in it.
struct TempTree {
  std::string folder;
  explicit TempTree(const std::string& name) : folder(TempPath(name)) {
    Clear();
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  ~TempTree() { Clear(); }
  std::string Path(const std::string& name) const { return folder + "\\" + name; }
  void Put(const std::string& name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }
  void Clear() const {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string path = folder + "\\" + entry.cFileName;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      } while (FindNextFileA(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }
};

// One environment value set for a test and put back after it (to its default when it
// was not stored).
struct EnvValue {
  const char* name;
  DWORD kept;
  EnvValue(const char* n, DWORD value, DWORD defaultValue) : name(n) {
    HKEY key = OpenSettingsKey("Env", 1);
    kept = ReadSettingDword(key, name, defaultValue);
    WriteSettingDword(key, name, value);
    CloseSettingsKey(key);
  }
  ~EnvValue() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, name, kept);
    CloseSettingsKey(key);
  }
};

class GrepWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void Start(const std::wstring& arguments) {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(key);
    before_ = VisibleEditorFrames();
    ASSERT_TRUE(editor_.Start(arguments));
    frame_ = FindWindowOf(editor_.pi.dwProcessId, L"Tarnwick32Class", kWaitMs);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    DismissBoxesOf(editor_.pi.dwProcessId, 5000);
    // Editors the test's grep or macro started.
    for (HWND frame : VisibleEditorFrames())
      if (frame != frame_ && std::find(before_.begin(), before_.end(), frame) == before_.end()) CloseEditorFrame(frame);
    if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    // A document the macro changed asks whether to save it: no.
    for (DWORD start = GetTickCount(); editor_.Wait(100) == STILL_ACTIVE && GetTickCount() - start < 10000;)
      if (HWND question = StandingBoxOf(editor_.pi.dwProcessId)) PressBox(question, IDNO);
    for (const std::string& path : files_) DeleteFileA(path.c_str());
  }
  HWND Dialog() { return WaitForBoxOf(editor_.pi.dwProcessId, {}, kWaitMs).window; }
  // A dialog of the editor whose caption or texts hold `text` (ASCII), or null when none came.
  HWND DialogWith(const std::string& text) {
    const std::wstring part(text.begin(), text.end());
    BoxMatch match;
    match.part = part.c_str();
    return WaitForBoxOf(editor_.pi.dwProcessId, match, kWaitMs).window;
  }
  static void Press(HWND dialog, int id) { PressBox(dialog, id); }
  void WaitGone(HWND dialog) { WaitBoxGone(dialog, kWaitMs); }
  std::string Temp(const std::string& name) {
    files_.push_back(TempPath(name));
    DeleteFileA(files_.back().c_str());
    return files_.back();
  }

  Editor editor_;
  HWND frame_ = nullptr;
  std::vector<HWND> before_;
  std::vector<std::string> files_;
};

// "old" in three files of which one has no match, one is Shift-JIS with Japanese text
// around the word and one is UTF-8 with a byte-order mark.
const char kPlain[] = "one old line\r\nno match\r\nold again\r\n";
const char kSjis[] = "\x93\xfa\x96\x7b old \x8c\xea\r\n";
const char kUtf8[] = "\xEF\xBB\xBF\xE6\x97\xA5 old\n";
const char kNoMatch[] = "nothing here\r\n";

void PutReplaceTree(const TempTree& tree) {
  tree.Put("a.txt", kPlain);
  tree.Put("b.txt", kNoMatch);
  tree.Put("c.txt", kSjis);
  tree.Put("d.txt", kUtf8);
}

// The bytes every file of PutReplaceTree holds after "old" became "new".
void ExpectReplaced(const TempTree& tree) {
  EXPECT_EQ(ReadBytes(tree.Path("a.txt")), "one new line\r\nno match\r\nnew again\r\n");
  EXPECT_EQ(ReadBytes(tree.Path("b.txt")), kNoMatch);
  EXPECT_EQ(ReadBytes(tree.Path("c.txt")), "\x93\xfa\x96\x7b new \x8c\xea\r\n") << "the Shift-JIS file kept its encoding";
  EXPECT_EQ(ReadBytes(tree.Path("d.txt")), "\xEF\xBB\xBF\xE6\x97\xA5 new\n") << "the UTF-8 file kept its mark and line end";
}

// --- the macro grep statements -------------------------------------------------------------------

struct StatementCase {
  const char* name;
  const char* statement;     // %F the folder, without the result's save after it
  const char* resultHolds;   // in the saved result window
};

const StatementCase kStatements[] = {
    {"grep_lists_hit_lines", "grep \"old\", \"*.txt\", \"%F\";", "a.txt(3): old again"},
    {"grepreplace_saves_each_changed_file", "grepreplace \"old\", \"new\", \"*.txt\", \"%F\";",
     "4 items was replaced."},
};

class GrepStatements : public GrepWindow, public ::testing::WithParamInterface<StatementCase> {};

// The macro starts in an empty window: the grep runs there and the macro goes on after it,
// saving what the window lists.
TEST_P(GrepStatements, RunTheGrepInTheMacrosWindow) {
  const StatementCase& c = GetParam();
  TempTree tree(std::string("tw-grepstmt-") + c.name);
  PutReplaceTree(tree);
  const std::string out = Temp(std::string("tw-grepstmt-") + c.name + ".out");
  const std::string macro = Temp(std::string("tw-grepstmt-") + c.name + ".mac");
  std::string statement = c.statement;
  statement.replace(statement.find("%F"), 2, MacroName(tree.folder));
  WriteBytes(macro, ThenSaveAs(statement, out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  const std::string result = WaitForContent(out, c.resultHolds);
  EXPECT_NE(result.find(c.resultHolds), std::string::npos) << result;
  if (strstr(c.statement, "grepreplace")) {
    EXPECT_NE(result.find("4 files was searched."), std::string::npos) << result;
    EXPECT_NE(result.find("3 files was replaced and saved."), std::string::npos) << result;
    ExpectReplaced(tree);
  } else {
    EXPECT_NE(result.find("a.txt(1): one old line"), std::string::npos) << result;
    EXPECT_EQ(result.find("b.txt"), std::string::npos) << "a file without the word is listed";
    EXPECT_EQ(ReadBytes(tree.Path("a.txt")), kPlain);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GrepStatements, ::testing::ValuesIn(kStatements),
                         [](const ::testing::TestParamInfo<StatementCase>& i) { return std::string(i.param.name); });

// A folder that cannot be entered ends the macro with its message; nothing after it runs.
TEST_F(GrepWindow, AGrepStatementIntoAMissingFolderStopsTheMacro) {
  const std::string out = Temp("tw-grepstmt-missing.out"), macro = Temp("tw-grepstmt-missing.mac");
  const std::string missing = TempPath("tw-grep-no-such-folder");
  RemoveDirectoryA(missing.c_str());
  WriteBytes(macro, ThenSaveAs("grep \"old\", \"*.txt\", \"" + MacroName(missing) + "\";", out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  HWND box = DialogWith(" is no-existing folder.");
  ASSERT_NE(box, nullptr) << "no message about the folder";
  EXPECT_NE(DialogTexts(box).find("Macro stops."), std::string::npos) << DialogTexts(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitGone(box);
  // A save that would follow runs before the editor takes what is posted after the box.
  TraceReader trace(editor_.pi.hProcess);
  EXPECT_TRUE(PostedBarrier(trace, frame_, TRACE_TAG_FRAME_WINDOW)) << "the editor took nothing after the box";
  EXPECT_EQ(ReadBytes(out), "<missing>");
}

// A window that shows a document sends a grep-replace to a new editor, which replaces and
// saves there; the macro follows it and saves that window's report.
TEST_F(GrepWindow, AGrepReplaceFromAWindowWithADocumentRunsInANewEditorAndTheMacroFollows) {
  TempTree tree("tw-grepstmt-follow");
  PutReplaceTree(tree);
  const std::string doc = Temp("tw-grepstmt-follow-doc.txt");
  WriteBytes(doc, "old stays here\r\n");
  const std::string out = Temp("tw-grepstmt-follow.out"), macro = Temp("tw-grepstmt-follow.mac");
  WriteBytes(macro, ThenSaveAs("grepreplace \"old\", \"new\", \"*.txt\", \"" + MacroName(tree.folder) + "\";", out));
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(doc) + L"\"");
  const std::string result = WaitForContent(out, "files was replaced and saved.");
  EXPECT_NE(result.find("3 files was replaced and saved."), std::string::npos) << result;
  ExpectReplaced(tree);
  EXPECT_EQ(ReadBytes(doc), "old stays here\r\n") << "the macro's own document was saved over";
}

// --- grep-replace from its dialog ------------------------------------------------------------------

// Command 385 opens the dialog in replace mode; OK asks the confirmation, whose OK stays
// off until both boxes are ticked; a read-only target is reported and skipped; the others
// are replaced, each with its backup.
TEST_F(GrepWindow, GrepReplaceFromTheDialogConfirmsSkipsAReadOnlyFileAndKeepsBackups) {
  TempTree tree("tw-grepdlg-replace");
  PutReplaceTree(tree);
  tree.Put("e.txt", "old but locked\r\n");
  SetFileAttributesA(tree.Path("e.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EnvValue prompt("GrepDlg", 2, 2);   // the new dialog, the confirmation asked
  Start(L"");
  PostMessageW(frame_, WM_COMMAND, CMD_GREP_REPLACE, 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "command 385 opened no dialog";
  ASSERT_NE(GetDlgItem(dialog, IDC_GREP_REPLACE), nullptr);
  SetWindowTextW(GetDlgItem(dialog, IDC_GREP_SEARCH), L"old");
  SetWindowTextW(GetDlgItem(dialog, IDC_GREP_REPLACE), L"new");
  SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FILES), L"*.txt");
  SetWindowTextW(GetDlgItem(dialog, IDC_GREP_FOLDER), Wide(tree.folder).c_str());
  SendMessageW(GetDlgItem(dialog, IDC_GREP_BACKUP), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(GetDlgItem(dialog, IDC_GREP_PREVIEW), BM_SETCHECK, BST_UNCHECKED, 0);
  Press(dialog, IDOK);

  HWND confirm = DialogWith("Back-up option is enabled.");
  ASSERT_NE(confirm, nullptr) << "no confirmation before replacing";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(confirm, IDOK)));
  SendMessageW(GetDlgItem(confirm, IDC_GREP_CONFIRM_YES), BM_SETCHECK, BST_CHECKED, 0);
  Press(confirm, IDC_GREP_CONFIRM_YES);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(confirm, IDOK))) << "one box is not enough";
  SendMessageW(GetDlgItem(confirm, IDC_GREP_CONFIRM_NO), BM_SETCHECK, BST_CHECKED, 0);
  Press(confirm, IDC_GREP_CONFIRM_NO);
  for (DWORD start = GetTickCount(); !IsWindowEnabled(GetDlgItem(confirm, IDOK)) && GetTickCount() - start < kWaitMs;)
    Sleep(50);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(confirm, IDOK)));
  Press(confirm, IDOK);

  HWND error = DialogWith(" - this file is read-only.");
  ASSERT_NE(error, nullptr) << "the read-only file was not reported";
  Press(error, IDIGNORE);
  for (const char* name : {"a.txt", "c.txt", "d.txt"})
    for (DWORD start = GetTickCount(); ReadBytes(tree.Path(name)).find("new") == std::string::npos &&
                                       GetTickCount() - start < kWaitMs;)
      Sleep(100);
  ExpectReplaced(tree);
  EXPECT_EQ(ReadBytes(tree.Path("e.txt")), "old but locked\r\n");
  // Backups are named after the file without its extension; only changed files have one.
  EXPECT_EQ(ReadBytes(tree.Path("a.BAK")), kPlain);
  EXPECT_EQ(ReadBytes(tree.Path("c.BAK")), kSjis);
  EXPECT_EQ(ReadBytes(tree.Path("b.BAK")), "<missing>");
  EXPECT_EQ(ReadBytes(tree.Path("e.BAK")), "<missing>");
}

// "No limit" lines make a plain grep load each file as a document: the same lines come out.
TEST_F(GrepWindow, APlainGrepInLoadModeListsTheSameLines) {
  TempTree tree("tw-grep-loadmode");
  PutReplaceTree(tree);
  EnvValue noLimit("GrepDlg", 2 | (1u << 10), 2);
  const std::string out = Temp("tw-grep-loadmode.out"), macro = Temp("tw-grep-loadmode.mac");
  WriteBytes(macro, ThenSaveAs("grep \"old\", \"*.txt\", \"" + MacroName(tree.folder) + "\";", out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  const std::string result = WaitForContent(out, "d.txt(1)");
  for (const char* line : {"a.txt(1): one old line", "a.txt(3): old again", "d.txt(1)"})
    EXPECT_NE(result.find(line), std::string::npos) << line << "\n" << result;
  EXPECT_EQ(result.find("b.txt"), std::string::npos) << result;
  EXPECT_EQ(ReadBytes(tree.Path("a.txt")), kPlain);
  EXPECT_EQ(ReadBytes(tree.Path("a.BAK")), "<missing>");
}

// --- help and links at the caret -----------------------------------------------------------------

// Stands in for the resident process: takes the help request the editor sends and answers
// that help was shown.
struct ResidentStandIn {
  HWND window = nullptr;
  TarnwickSharedMem* helper = nullptr;
  HMODULE library = nullptr;
  uint64_t kept = 0;
  static inline HELP_REQUEST request;
  static inline int requests = 0;

  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WMX_TSR_SHOWHELP) return DefWindowProcW(w, message, wParam, lParam);
    HANDLE mapping = reinterpret_cast<HANDLE>(wParam);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view) {
      MEMORY_BASIC_INFORMATION region = {};
      VirtualQuery(view, &region, sizeof region);
      if (ReadHelpRequest(view, region.RegionSize, &request)) ++requests;
      UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return 1;
  }
  ResidentStandIn() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwHelpResidentStandIn";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    library = LoadLibraryW((BinFolder() + L"\\TARNMSUB.DLL").c_str());
    auto get = library ? reinterpret_cast<void* (*)()>(GetProcAddress(library, HELPERMEM_EXPORT)) : nullptr;
    helper = get ? static_cast<TarnwickSharedMem*>(get()) : nullptr;
    requests = 0;
    request = HELP_REQUEST{};
  }
  // Only while an editor already stands: its start talks to the resident process.
  void Serve() {
    if (!helper) return;
    kept = helper->residentWindow;
    helper->residentWindow = reinterpret_cast<uintptr_t>(window);
  }
  void Stop() {
    if (helper && helper->residentWindow == reinterpret_cast<uintptr_t>(window)) helper->residentWindow = kept;
  }
  ~ResidentStandIn() {
    Stop();
    DestroyWindow(window);
    if (library) FreeLibrary(library);
  }
  // Pumps this thread (the window is its) until a request came; false when none did.
  bool WaitForRequest(int count) {
    for (DWORD start = GetTickCount(); requests < count && GetTickCount() - start < kWaitMs;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(20);
    }
    return requests >= count;
  }
};

struct HelpSetting {
  const char* name;
  char kept[1040] = "";
  HelpSetting(const char* n, const std::string& value) : name(n) {
    HKEY key = OpenSettingsKey("Env", 1);
    ReadSettingStringWide(key, name, kept, sizeof kept);
    WriteSettingStringWide(key, name, value.c_str());
    CloseSettingsKey(key);
  }
  ~HelpSetting() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingStringWide(key, name, kept);
    CloseSettingsKey(key);
  }
};

// The external help commands ask the resident process for their own help file at the word
// under the caret (or at the file's start when the caret stands on no word).
TEST_F(GrepWindow, ExternalHelpAsksTheResidentProcessForTheFileAndTheWordAtTheCaret) {
  const std::string first = TempPath("tw-help-first.chm"), second = TempPath("tw-help-second.hlp");
  HelpSetting one("HelpFile", first), two("HelpFile2", second);
  const std::string doc = Temp("tw-help-doc.txt");
  WriteBytes(doc, "CreateWindowEx here\r\n\r\n");
  Start(L"\"" + Wide(doc) + L"\"");
  ResidentStandIn resident;
  ASSERT_NE(resident.helper, nullptr);
  // The window stands once it answers a query.
  DWORD_PTR answer = 0;
  HWND text = FindWindowExW(frame_, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_TRUE(SendMessageTimeoutW(text, WMX_QUERY_CARET_PIXEL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer));
  resident.Serve();

  struct Case {
    int command;
    const std::string* file;
    int downs;                // caret rows down from the top
    const char* keyword;      // null: the request names the file's start (topic 0)
  } cases[] = {{CMD_HELP1, &first, 0, "CreateWindowEx"}, {CMD_HELP2, &second, 1, nullptr}};
  int count = 0;
  for (const Case& c : cases) {
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    for (int i = 0; i < c.downs; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_DOWN, 0);
    PostMessageW(frame_, WM_COMMAND, c.command, 0);
    ASSERT_TRUE(resident.WaitForRequest(++count)) << "command " << c.command << " sent no help request";
    EXPECT_EQ(std::string(ResidentStandIn::request.file), *c.file);
    if (c.keyword) {
      EXPECT_FALSE(ResidentStandIn::request.byTopic);
      EXPECT_EQ(std::string(ResidentStandIn::request.keyword), c.keyword);
    } else {
      EXPECT_TRUE(ResidentStandIn::request.byTopic);
      EXPECT_EQ(ResidentStandIn::request.topic, 0u);
    }
  }
  resident.Stop();
  EXPECT_EQ(StandingBoxOf(editor_.pi.dwProcessId), nullptr) << "a message box after help was shown";
}

// A help command whose file was never set says so and asks nobody.
TEST_F(GrepWindow, ExternalHelpWithoutAFileSaysSo) {
  HelpSetting none("HelpFile3", "");
  const std::string doc = Temp("tw-help-none.txt");
  WriteBytes(doc, "word\r\n");
  Start(L"\"" + Wide(doc) + L"\"");
  ResidentStandIn resident;
  resident.Serve();
  PostMessageW(frame_, WM_COMMAND, CMD_HELP3, 0);
  HWND box = DialogWith("Help file was not specified yet.");
  resident.Stop();
  ASSERT_NE(box, nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ResidentStandIn::requests, 0);
}

// Direct tag jump on a link opens the link (here the browser stand-in gets it) instead of
// looking the word up; on a plain word without a tags file it says the file is missing.
TEST_F(GrepWindow, DirectTagJumpOpensALinkAtTheCaretInsteadOfLookingItUp) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring handlerOut = std::wstring(folder) + L"tw-tagjump-link.txt";
  DeleteFileW(handlerOut.c_str());
  SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", handlerOut.c_str());
  const std::wstring handler = L"\"" + BinFolder() + L"\\WindowLinkHandler.exe\" %1";
  char path[MAX_PATH * 3];
  WideCharToMultiByte(CP_UTF8, 0, handler.c_str(), -1, path, sizeof path, nullptr, nullptr);
  EnvValue browser("Mybrowser", 1, 0);
  {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingStringWide(key, "MybrowserPath", path);
    CloseSettingsKey(key);
  }
  const std::string doc = Temp("tw-tagjump-link-doc.txt");
  WriteBytes(doc, "http://example.com/tag?x=1 linkless\r\n");
  Start(L"\"" + Wide(doc) + L"\"");
  SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
  for (int i = 0; i < 3; ++i) SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_RIGHT, 0);
  PostMessageW(frame_, WM_COMMAND, CMD_DIRECT_TAG_JUMP, 0);
  std::wstring handed = L"<not started>";
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
    HANDLE file = CreateFileW(handlerOut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    WCHAR line[2048] = {};
    DWORD read = 0;
    ReadFile(file, line, sizeof line - sizeof(WCHAR), &read, nullptr);
    CloseHandle(file);
    handed.assign(line, read / sizeof(WCHAR));
    break;
  }
  DeleteFileW(handlerOut.c_str());
  EXPECT_NE(handed.find(L"http://example.com/tag?x=1"), std::wstring::npos) << handed.c_str();
  EXPECT_EQ(StandingBoxOf(editor_.pi.dwProcessId), nullptr) << "the link's word was looked up";

  // "linkless" is no link: it is looked up, and the tags file is not there.
  SendMessageW(frame_, WM_COMMAND, CMD_GO_LOGICAL_LINE_END, 0);
  SendMessageW(frame_, WM_COMMAND, CMD_CURSOR_LEFT, 0);
  PostMessageW(frame_, WM_COMMAND, CMD_DIRECT_TAG_JUMP, 0);
  HWND box = DialogWith("tags file does not exist. Make it!");
  EXPECT_NE(box, nullptr) << "a word off the link was not looked up";
  if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(GetFileAttributesW(handlerOut.c_str()), INVALID_FILE_ATTRIBUTES) << "the word was opened as a link";
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(key, "MybrowserPath", "");
  CloseSettingsKey(key);
  SetEnvironmentVariableW(L"TW_LINK_HANDLER_OUT", nullptr);
}

}  // namespace

namespace {

// A file loaded with errors in the encoding it was asked for is never replaced by "&Force"
// unless the question after it is answered Yes; No goes back to the choice, and skipping
// leaves the file as it was while the others are replaced.
TEST_F(GrepWindow, AFileWithDecodeErrorsIsOnlyForcedAfterAnExplicitYes) {
  TempTree tree("tw-grep-decode");
  tree.Put("a.txt", kPlain);
  tree.Put("c.txt", kSjis);
  const std::string out = Temp("tw-grep-decode.out"), macro = Temp("tw-grep-decode.mac");
  WriteBytes(macro,
             ThenSaveAs("grepreplace \"old\", \"new\", \"*.txt\", \"" + MacroName(tree.folder) + "\", utf8;", out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  HWND error = DialogWith(" - error at decode of encoding.");
  ASSERT_NE(error, nullptr) << "the Shift-JIS file read as UTF-8 was not reported";
  EXPECT_NE(DialogTexts(error).find("c.txt"), std::string::npos) << DialogTexts(error);
  Press(error, IDC_GREP_FORCE);
  HWND sure = DialogWith("Are you sure?");
  ASSERT_NE(sure, nullptr) << "Force replaced without asking";
  PostMessageW(sure, WM_COMMAND, IDNO, 0);
  WaitGone(sure);
  error = DialogWith(" - error at decode of encoding.");
  ASSERT_NE(error, nullptr) << "No did not go back to the choice";
  Press(error, IDIGNORE);
  const std::string result = WaitForContent(out, "items was replaced.");
  EXPECT_NE(result.find("1 files was replaced and saved."), std::string::npos) << result;
  EXPECT_EQ(ReadBytes(tree.Path("c.txt")), kSjis);
  EXPECT_EQ(ReadBytes(tree.Path("a.txt")), "one new line\r\nno match\r\nnew again\r\n");
}

// The names of the temporary copies in the temporary folder.
std::vector<std::string> TemporaryCopies() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(TempPath("TARN*.tmp*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(entry.cFileName);
  while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

// localgrep lists the changed document's own lines in a new window (from a copy of the
// text, which does not stay behind), under the document's name, and the macro goes on there.
TEST_F(GrepWindow, LocalGrepListsTheChangedDocumentInANewWindowAndTheMacroFollows) {
  const std::string doc = Temp("tw-localgrep.txt");
  WriteBytes(doc, "alpha\r\nneedle one\r\nbeta\r\n");
  const std::string out = Temp("tw-localgrep.out"), macro = Temp("tw-localgrep.mac");
  WriteBytes(macro, ThenSaveAs("insert \"needle added \";\r\nlocalgrep \"needle\";", out));
  const std::vector<std::string> copiesBefore = TemporaryCopies();
  Start(L"/x \"" + Wide(macro) + L"\" \"" + Wide(doc) + L"\"");
  const std::string result = WaitForContent(out, "needle one");
  // The hit lines name the editor the grep was started over: the first editor below the
  // result window.
  EXPECT_NE(result.find("tw-localgrep.txt(1): needle added alpha"), std::string::npos) << result;
  EXPECT_NE(result.find("tw-localgrep.txt(2): needle one"), std::string::npos) << result;
  EXPECT_EQ(result.find("beta"), std::string::npos) << result;
  EXPECT_EQ(ReadBytes(doc), "alpha\r\nneedle one\r\nbeta\r\n") << "the document was saved";
  EXPECT_EQ(TemporaryCopies(), copiesBefore) << "a temporary copy stayed behind";
}

// grepdialog2 opens the grep dialog filled with the statement's text, files and folder;
// its OK runs the grep in the macro's empty window and the macro goes on there.
TEST_F(GrepWindow, GrepDialog2OpensThePresetDialogAndTheMacroGoesOnAfterIt) {
  TempTree tree("tw-grepdialog2");
  PutReplaceTree(tree);
  const std::string out = Temp("tw-grepdialog2.out"), macro = Temp("tw-grepdialog2.mac");
  WriteBytes(macro, ThenSaveAs("grepdialog2 \"again\", \"a*.txt\", \"" + MacroName(tree.folder) + "\";", out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "no grep dialog";
  ASSERT_NE(GetDlgItem(dialog, IDC_GREP_SEARCH), nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_GREP_SEARCH)), "again");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_GREP_FILES)), "a*.txt");
  // The window's folder browser and the additional rules stand behind their buttons.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GREP_BROWSE))) << "the folder button is off";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GREP_RULE))) << "the rule switch is off";
  Press(dialog, IDOK);
  const std::string result = WaitForContent(out, "a.txt(3): old again");
  EXPECT_NE(result.find("a.txt(3): old again"), std::string::npos) << result;
  EXPECT_EQ(result.find("a.txt(1)"), std::string::npos) << result;
}

// With "outputsingle" the grep goes to the window that took the last grep's results, and
// the macro follows it there: the second grep's lines replace the first's in that window.
TEST_F(GrepWindow, OutputSingleSendsTheGrepToTheLastResultWindowAndTheMacroFollows) {
  TempTree tree("tw-grep-single");
  PutReplaceTree(tree);
  const std::string firstOut = Temp("tw-grep-single-1.out"), firstMacro = Temp("tw-grep-single-1.mac");
  WriteBytes(firstMacro, ThenSaveAs("grep \"one\", \"*.txt\", \"" + MacroName(tree.folder) + "\";", firstOut));
  Start(L"/x \"" + Wide(firstMacro) + L"\"");
  ASSERT_NE(WaitForContent(firstOut, "a.txt(1)").find("a.txt(1)"), std::string::npos);
  // The first window saved its results under a name: it still is the last result window.
  const std::string doc = Temp("tw-grep-single-doc.txt");
  WriteBytes(doc, "here\r\n");
  const std::string secondOut = Temp("tw-grep-single-2.out"), secondMacro = Temp("tw-grep-single-2.mac");
  WriteBytes(secondMacro,
             ThenSaveAs("grep \"again\", \"*.txt\", \"" + MacroName(tree.folder) + "\", outputsingle;", secondOut));
  Editor second;
  ASSERT_TRUE(second.Start(L"/x \"" + Wide(secondMacro) + L"\" \"" + Wide(doc) + L"\""));
  const std::string result = WaitForContent(secondOut, "a.txt(3): old again");
  EXPECT_NE(result.find("a.txt(3): old again"), std::string::npos) << result;
  EXPECT_EQ(result.find("a.txt(1)"), std::string::npos) << "the first grep's lines stayed: " << result;
  EXPECT_EQ(ReadBytes(doc), "here\r\n");
  // The first editor shows the second results now; the second editor ends with the test.
  if (HWND frame = FindWindowOf(second.pi.dwProcessId, L"Tarnwick32Class", 0)) CloseEditorFrame(frame);
}

// --- the grep dialog's own buttons ---------------------------------------------------------------

// A window of the editor that is not `except`: a dialog or a popup menu.
HWND OtherWindow(DWORD process, const wchar_t* className, HWND except) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(50)) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w; w = FindWindowExW(nullptr, w, className, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process && w != except && IsWindowVisible(w)) return w;
    }
  }
  return nullptr;
}

// "&..." opens the folder browser, "&\" a menu of the file types whose choice fills the
// Files field, and the additional rule's "..." its dialog.
TEST_F(GrepWindow, TheNewDialogsFolderFileTypeAndRuleButtonsOpenWhatTheyName) {
  EnvValue kind("GrepDlg", 2, 2);
  Start(L"");
  PostMessageW(frame_, WM_COMMAND, CMD_GREP, 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "command 59 opened no dialog";
  // The Files field comes from the history, which an earlier test of the lane may have left
  // at "(current content)", where the folder button is off: file masks are typed first.
  SetDlgItemTextW(dialog, IDC_GREP_FILES, L"*.txt");
  SendMessageW(dialog, GREP_MSG_DIALOG_CHECK, IDC_GREP_FILES, 0);
  for (int id : {IDC_GREP_BROWSE, IDC_GREP_FILE_TYPES, IDC_GREP_RULE})
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << "button " << id << " is disabled";

  Press(dialog, IDC_GREP_BROWSE);
  HWND browser = OtherWindow(editor_.pi.dwProcessId, L"#32770", dialog);
  ASSERT_NE(browser, nullptr) << "the folder button opened no browser";
  EXPECT_EQ(GetWindow(browser, GW_OWNER), dialog) << "the browser is not the grep dialog's";
  PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
  WaitGone(browser);

  SetForegroundWindow(dialog);
  Press(dialog, IDC_GREP_FILE_TYPES);
  HWND menu = OtherWindow(editor_.pi.dwProcessId, L"#32768", nullptr);
  ASSERT_NE(menu, nullptr) << "the file-type button opened no menu";
  // The second file type of the default filter list.
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  std::string files;
  for (DWORD start = GetTickCount(); (files = TextOf(GetDlgItem(dialog, IDC_GREP_FILES))) != "*.txt" &&
                                     GetTickCount() - start < kWaitMs;)
    Sleep(50);
  EXPECT_EQ(files, "*.txt") << "the chosen file type's mask is not in the Files field";

  SendMessageW(GetDlgItem(dialog, IDC_GREP_RULE), BM_SETCHECK, BST_CHECKED, 0);
  Press(dialog, IDC_GREP_RULE);
  HWND rule = OtherWindow(editor_.pi.dwProcessId, L"#32770", dialog);
  ASSERT_NE(rule, nullptr) << "checking the additional rule opened no rule dialog";
  PostMessageW(rule, WM_COMMAND, IDCANCEL, 0);
  WaitGone(rule);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_GREP_RULE), BM_GETCHECK, 0, 0), BST_UNCHECKED)
      << "a cancelled rule dialog leaves the rule checked";
}


// The status bar's control among the frame's windows, or null.
HWND StatusControl(HWND frame) {
  HWND found = nullptr;
  EnumChildWindows(
      GetAncestor(frame, GA_ROOT),
      [](HWND child, LPARAM out) {
        WCHAR name[64] = L"";
        GetClassNameW(child, name, 64);
        if (_wcsicmp(name, L"msctls_statusbar32") != 0 || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The report one click on the status bar's message part (its first) opens, or null when
// none came. One click only: a second one queued meanwhile would open a second report
// from within the first one's loop.
HWND ClickForLastGrepStatus(HWND status, DWORD process) {
  PostMessageW(status, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(status, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  HWND dialog = nullptr;
  // The caption is the report's once the dialog has set itself up.
  WaitFor(
      [&] {
        dialog = FindWindowOf(process, L"#32770", 0);
        return dialog && TextOf(dialog) == "Last grep status";
      },
      kWaitMs);
  return dialog && TextOf(dialog) == "Last grep status" ? dialog : nullptr;
}

// After a grep the status bar shows its summary; a click on it shows "Last grep status"
// with the status lines of the run.
TEST_F(GrepWindow, AClickOnTheGrepSummaryShowsTheLastGrepStatus) {
  TempTree tree("tw-grep-last-status");
  PutReplaceTree(tree);
  EnvValue bar("StatusBar", 1, 0), line("DockingStatusBar", 0, 1);
  const std::string macro = Temp("tw-grep-last-status.mac"), out = Temp("tw-grep-last-status.out");
  WriteBytes(macro, ThenSaveAs("grep \"old\", \"a.txt\", \"" + MacroName(tree.folder) + "\";", out));
  Start(L"/x \"" + Wide(macro) + L"\"");
  ASSERT_NE(WaitForContent(out, "a.txt(3)").find("a.txt(3)"), std::string::npos) << "the grep did not run";
  HWND status = StatusControl(frame_);
  ASSERT_NE(status, nullptr) << "the window shows no status bar";
  HWND report = ClickForLastGrepStatus(status, editor_.pi.dwProcessId);
  ASSERT_NE(report, nullptr) << "a click on the grep summary showed no \"Last grep status\"";
  EXPECT_NE(TextOf(GetDlgItem(report, IDC_GREP_PROGRESS_TEXT)).find("a.txt"), std::string::npos)
      << TextOf(GetDlgItem(report, IDC_GREP_PROGRESS_TEXT));
  PostMessageW(report, WM_COMMAND, IDCANCEL, 0);
  WaitGone(report);
}

// A grep that an output pane ran in a hidden editor sends its summary (pane request 109)
// and then the status lines of every file (110) to the window that asked for it: a click
// on that summary shows those lines, however long, and no others.
TEST_F(GrepWindow, TheStatusLinesAnotherProcessSentShowUnderItsSummary) {
  EnvValue bar("StatusBar", 1, 0), line("DockingStatusBar", 0, 1);
  Start(L"");
  HWND status = StatusControl(frame_);
  ASSERT_NE(status, nullptr) << "the window shows no status bar";
  // Lines and blocks that are not what a grep sends: refused quietly.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE notABlock = DuplicateHandleToWindow(frame_, event);
  CloseHandle(event);
  ASSERT_NE(notABlock, nullptr);
  DWORD_PTR answer = 77;
  ASSERT_TRUE(SendMessageTimeoutW(frame_, WMX_PANE_REQUEST, PANEREQ_STATUSBUFFER, reinterpret_cast<LPARAM>(notABlock),
                                  SMTO_ABORTIFHUNG, kWaitMs, &answer));
  EXPECT_EQ(answer, 0u);
  // Without its end: the block's own size bounds it.
  const char cut[3] = {'c', 'u', 't'};
  EXPECT_EQ(SendViaMapping(frame_, WMX_PANE_REQUEST, PANEREQ_STATUSBUFFER, cut, sizeof cut, kWaitMs), 0);
  std::string lines;
  for (int i = 0; i < 80; i++) lines += "C:\\work\\file" + std::to_string(i) + ".txt -- Found(1)\r\n";
  lines += "80 found.\r\n";
  ASSERT_GT(lines.size(), 2048u) << "the lines must be longer than one message text";
  const char summary[] = "grep target files=80 hit files=80";
  EXPECT_EQ(SendViaMapping(frame_, WMX_PANE_REQUEST, PANEREQ_STATUSTEXT, summary, sizeof summary, kWaitMs), 0);
  EXPECT_EQ(SendViaMapping(frame_, WMX_PANE_REQUEST, PANEREQ_STATUSBUFFER, lines.c_str(),
                           static_cast<uint32_t>(lines.size() + 1), kWaitMs),
            0);
  HWND report = ClickForLastGrepStatus(status, editor_.pi.dwProcessId);
  ASSERT_NE(report, nullptr) << "a click on the summary another process sent showed no \"Last grep status\"";
  const std::string shown = TextOf(GetDlgItem(report, IDC_GREP_PROGRESS_TEXT));
  EXPECT_NE(shown.find("file0.txt -- Found(1)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("80 found."), std::string::npos) << "the lines were cut: " << shown.size() << " bytes shown";
  EXPECT_EQ(shown.find("cut"), std::string::npos) << "an earlier summary's lines are shown";
  PostMessageW(report, WM_COMMAND, IDCANCEL, 0);
  WaitGone(report);
  // Cleared with the summary (timer 29 would do it after 20 s), the lines go with it.
  EXPECT_EQ(SendViaMapping(frame_, WMX_PANE_REQUEST, PANEREQ_STATUSTEXT, "", 1, kWaitMs), 0);
  // Sent, so that the click has been handled when the send returns (a dialog it opened
  // would hold the send until its time-out).
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(status, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4), SMTO_ABORTIFHUNG, 5000, &ignored);
  SendMessageTimeoutW(status, WM_LBUTTONUP, 0, MAKELPARAM(4, 4), SMTO_ABORTIFHUNG, 5000, &ignored);
  EXPECT_EQ(FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0), nullptr) << "a click on an empty message opened a dialog";
}

// A window started only for the grep dialog with tab start mode 1 ("/!1 /g", as a tab's
// grep starts one) goes away without a question when the dialog is cancelled.
TEST_F(GrepWindow, AWindowStartedOnlyForTheGrepDialogClosesWhenItIsCancelled) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "HangCheckVer", 0xFFFFFFFF);
  CloseSettingsKey(key);
  ASSERT_TRUE(editor_.Start(L"/!1 /g"));
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "no grep dialog";
  ASSERT_NE(GetDlgItem(dialog, IDC_GREP_SEARCH), nullptr);
  Press(dialog, IDCANCEL);
  EXPECT_NE(editor_.Wait(kWaitMs), STILL_ACTIVE) << "the window stayed after the cancelled dialog";
  EXPECT_EQ(FindWindowOf(editor_.pi.dwProcessId, L"#32770", 0), nullptr) << "a question came instead";
}

}  // namespace

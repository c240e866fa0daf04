// Macros as the program runs them: a real editor started on a document with a start-up
// macro ("/x"), each statement checked by the files it leaves on disk or by what the
// window answers, and Macro > Execute macro... with its file dialog answered as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/DocumentTestSupport.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "config/CommandNumbers.h"
#include "config/StoredWords.h"
#include "files/tests/FileTestUtil.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "window/tests/RunningEditor.h"

namespace {

struct FileBytes {
  const char* name;
  std::string bytes;
};

// A path as a macro string literal writes it: the backslash is the literal's escape.
std::string MacroText(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// "%D" in a macro stands for the test folder (with its trailing backslash).
std::string Expand(const std::string& macro, const std::string& folder) {
  std::string out;
  for (size_t i = 0; i < macro.size(); ++i) {
    if (macro.compare(i, 2, "%D") == 0) {
      out += MacroText(folder);
      ++i;
    } else {
      out += macro[i];
    }
  }
  return out;
}

// The folder's name has a blank, so that a name in it must be quoted on the command line.
struct MacroFolder {
  std::string path = TempFolderPath() + "tw macros\\";
  std::vector<std::string> made;
  MacroFolder() { CreateDirectoryA(path.c_str(), nullptr); }
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string full = path + name;
    made.push_back(full);
    EXPECT_TRUE(WriteWholeFile(full, bytes)) << full;
    return full;
  }
  std::string Name(const std::string& name) {
    made.push_back(path + name);
    DeleteFileA((path + name).c_str());
    return path + name;
  }
  ~MacroFolder() {
    for (const std::string& f : made) DeleteFileA(f.c_str());
    RemoveDirectoryA(path.c_str());
  }
};

struct MacroCase {
  const char* what;
  std::vector<FileBytes> before;   // the first is the document the editor opens
  const char* macro;
  std::vector<FileBytes> after;    // the files as the macro leaves them
  std::vector<const char*> gone;   // files the macro took away
};

// A file's size read without opening it: a test that opened the file while the editor
// saves it would make the save fail.
int64_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Waits until the file has the bytes: its size first, then (once) what it holds.
bool WaitFileHolds(const std::string& path, const std::string& bytes) {
  return WaitFor([&] { return SizeOf(path) == static_cast<int64_t>(bytes.size()) && ReadFileBytes(path) == bytes; },
                 RunningEditor::kWaitMs);
}

// A tenth of a second of 8-bit mono sound at 8000 samples a second.
std::string Wave() {
  const uint32_t samples = 800;
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { w += static_cast<char>(v); w += static_cast<char>(v >> 8); };
  u32(36 + samples);
  w += "WAVEfmt ";
  u32(16);
  u16(1);      // PCM
  u16(1);      // mono
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  w += "data";
  u32(samples);
  for (uint32_t i = 0; i < samples; ++i) w += static_cast<char>(i % 16 < 8 ? 0x60 : 0xA0);
  return w;
}

const std::string kUtf16A = std::string("\xFF\xFE" "A\0\r\0\n\0", 8);

// The command line of a start-up macro on a document, both names quoted: a quoted macro
// name once made the editor open the macro as its document.
std::wstring StartupMacroLine(const std::string& macro, const std::string& document) {
  return L"/x\"" + Wide(macro) + L"\" \"" + Wide(document) + L"\"";
}

// One editor start per macro: the macro runs once the document is loaded, as the program
// runs a start-up macro; the case holds when the files on disk say so.
const MacroCase kWindowStatementCases[] = {
    {"insertfile puts the other file's text at the caret",
     {{"doc.txt", "A"}, {"ins.txt", "B\r\n"}},
     "gofileend;\r\ninsertfile \"%Dins.txt\";\r\nsave;\r\n",
     {{"doc.txt", "AB\r\n"}, {"ins.txt", "B\r\n"}}, {}},
    {"appendsave writes the document at the other file's end and leaves its own file",
     {{"doc.txt", "A\r\n"}, {"other.txt", "X\r\n"}},
     "gofileend;\r\ninsert \"Z\";\r\nappendsave \"%Dother.txt\";\r\n",
     {{"doc.txt", "A\r\n"}, {"other.txt", "X\r\nA\r\nZ"}}, {}},
    {"changename renames the document's file",
     {{"doc.txt", "A\r\n"}},
     "changename \"%Drenamed.txt\";\r\n",
     {{"renamed.txt", "A\r\n"}}, {"doc.txt"}},
    {"saveas takes the encoding and its line ends and byte-order mark",
     {{"doc.txt", "A\r\n"}},
     "saveas \"%Deuc.txt\", euc;\r\nsaveas \"%Du8.txt\", utf8;\r\nsaveas \"%Du16.txt\", unicode;\r\n",
     {{"doc.txt", "A\r\n"}, {"euc.txt", "A\n"}, {"u8.txt", "A\n"}, {"u16.txt", std::string("\xFF\xFE" "A\0\n\0", 6)}},
     {}},
    {"findspecial 1 goes to the end of the next line with a line feed alone",
     {{"ends.txt", "a\r\nb\nc\r\n"}},
     "findspecial 1, 1, 0;\r\ninsert \"@\";\r\nsave;\r\n",
     {{"ends.txt", "a\r\nb@\nc\r\n"}}, {}},
    {"findspecial 0 goes to the first character the encoding given cannot hold",
     {{"u8.txt", "\xEF\xBB\xBF" "ab\xC3\xA9" "c"}},
     "findspecial 0, 1, 0;\r\ninsert \"@\";\r\nsave;\r\n",
     {{"u8.txt", "\xEF\xBB\xBF" "ab@\xC3\xA9" "c"}}, {}},
    {"configset puts the document under another configuration, which currentconfigset names",
     {{"plain.txt", ""}},
     "configset \"C source file\";\r\ninsert currentconfigset;\r\nsave;\r\n",
     {{"plain.txt", "C source file"}}, {}},
    {"savekeyassign and loadkeyassign give the same file back",
     {{"doc.txt", ""}},
     "savekeyassign \"%Dk1.KEY\", 0;\r\nloadkeyassign \"%Dk1.KEY\";\r\nsavekeyassign \"%Dk2.KEY\", 0;\r\n"
     "insert \"done\";\r\nsave;\r\n",
     {{"doc.txt", "done"}}, {}},
    {"the value function filter converts its text with the default library's filter",
     {{"doc.txt", ""}},
     "insert filter(\"\", \"ToUpper\", \"\", \"abc\") + \"|\" + filter(\"\", \"NoSuchFilter\", \"\", \"kept\");\r\n"
     "save;\r\n",
     {{"doc.txt", "ABC|kept"}}, {}},
    {"getcolormarker reads the colours of the marker under the caret",
     {{"doc.txt", "xy"}},
     "colormarker 0x112233, 0x445566, 0, 0, 0, \"L\", 0, 0, 1, 0;\r\ngofiletop;\r\n"
     "$c = getcolormarker(0x23, \"L\") + \"|\" + getcolormarker(0x23, \"L\");\r\nright;\r\n"
     "$c = $c + \"|\" + getcolormarker(0x23, \"L\");\r\ngofileend;\r\ninsert $c;\r\nsave;\r\n",
     {{"doc.txt", "xy0011223300445566|0011223300445566|"}}, {}},
    {"loadhilight recolours the view: the plain text's colour at the caret is the file's",
     {{"doc.txt", "x"}, {"c.hilight", "<ColorSet>\r\n/[0][0]:0x00123456\r\n"}},
     "$a = getcolormarker(0x31);\r\nloadhilight \"%Dc.hilight\", 0, 8;\r\n$b = getcolormarker(0x31);\r\n"
     "gofileend;\r\ninsert $b;\r\nif ($a == $b) {\r\n  insert \"=before\";\r\n}\r\nsave;\r\n",
     {{"doc.txt", "x00123456"}}, {}},
    // Read at one moment, the colours inside the highlighted word and past it are the
    // line highlight's, and no longer the plain text's read before the load.
    {"getcolormarker past a highlighted line's text reads the line highlight's colours",
     {{"key.c", "KEY\r\n"}, {"w.hilight", "<ColorSet>\r\n/[6][0]:0x00ABCDEF\r\n<HilightWord>\r\n5,KEY\r\n"}},
     "golineend;\r\n$p = getcolormarker(0x31);\r\nloadhilight \"%Dw.hilight\", 0, 9;\r\ngolinetop;\r\n"
     "$i = getcolormarker(0x31);\r\ngolineend;\r\n$e = getcolormarker(0x31);\r\ngofileend;\r\n"
     "insert str($i == $e) + str($e != $p);\r\nsave;\r\n",
     {{"key.c", "KEY\r\n11"}}, {}},
    // The found string was at the fourth row; the lines above it went.
    {"foundtopy and foundendy of a found string past the shortened document are the last row",
     {{"doc.txt", "a\r\nb\r\nc\r\nX"}},
     "searchdown \"X\";\r\ngofiletop;\r\ndeleteline;\r\ndeleteline;\r\ndeleteline;\r\n"
     "$y = str(foundtopy) + str(foundendy);\r\ngofileend;\r\ninsert $y;\r\nsave;\r\n",
     {{"doc.txt", "X00"}}, {}},
    // The compatibility flags' paste option: 1 keeps the caret where the text went in,
    // 2 puts it after the text, whatever the window's own option says.
    {"setcompatiblemode 0x1000 leaves the caret before what paste put in",
     {{"doc.txt", ""}},
     "setclipboard \"ab\";\r\nsetcompatiblemode 0x1000;\r\npaste;\r\ninsert \"@\";\r\nsave;\r\n",
     {{"doc.txt", "@ab"}}, {}},
    {"setcompatiblemode 0x2000 leaves the caret after what paste put in",
     {{"doc.txt", ""}},
     "setclipboard \"ab\";\r\nsetcompatiblemode 0x2000;\r\npaste;\r\ninsert \"@\";\r\nsave;\r\n",
     {{"doc.txt", "ab@"}}, {}},
    // With the system's sound device or without it (the plain sound call then), the
    // macro goes on after play and after playsync has played the sound out.
    {"play and playsync play a sound file and go on",
     {{"doc.txt", ""}, {"tone.wav", Wave()}},
     "play \"%Dtone.wav\";\r\nplaysync \"%Dtone.wav\";\r\nplay \"%Dtone.wav\";\r\ninsert \"played\";\r\nsave;\r\n",
     {{"doc.txt", "played"}}, {}},
    {"marked tells a marked line",
     {{"doc.txt", "a\r\nb\r\n"}},
     "clearallmark;\r\n$m = str(marked);\r\nsetmark;\r\n$m = $m + str(marked);\r\ndown;\r\n$m = $m + str(marked);\r\n"
     "gofileend;\r\ninsert $m;\r\nsave;\r\n",
     {{"doc.txt", "a\r\nb\r\n010"}}, {}},
};

// A case's name in the test's output.
void PrintTo(const MacroCase& c, std::ostream* os) { *os << c.what; }

class MacroWindowStatement : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroWindowStatement, LeavesItsFiles) {
  PrepareEditorSettings();
  NameTheCConfiguration();
  const MacroCase& c = GetParam();
  {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    MacroFolder folder;
    for (const FileBytes& f : c.before) folder.Put(f.name, f.bytes);
    for (const FileBytes& f : c.after) folder.made.push_back(folder.path + f.name);
    for (const char* k : {"k1.KEY", "k2.KEY"}) folder.Name(k);
    const std::string macro = folder.Put("case.mac", Expand(c.macro, folder.path));
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, folder.path + c.before[0].name)))
        << WindowsOfProcess(editor.editor);
    for (const FileBytes& f : c.after) {
      const std::string path = folder.path + f.name;
      EXPECT_TRUE(WaitFileHolds(path, f.bytes))
          << f.name << " holds \"" << ReadFileBytes(path) << "\"; " << WindowsOfProcess(editor.editor);
    }
    for (const char* g : c.gone) {
      const std::string path = folder.path + g;
      EXPECT_TRUE(WaitFor([&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                          RunningEditor::kWaitMs))
          << g << " is still there";
    }
    const std::string k1 = ReadFileBytes(folder.path + "k1.KEY");
    if (GetFileAttributesA((folder.path + "k1.KEY").c_str()) != INVALID_FILE_ATTRIBUTES) {
      EXPECT_GT(k1.size(), 7000u) << "a key file holds the whole table";
      EXPECT_EQ(ReadFileBytes(folder.path + "k2.KEY"), k1) << "the assignment read back is the one written";
    }
    EXPECT_EQ(FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0), nullptr)
        << "a statement asked or failed: " << WindowsOfProcess(editor.editor);
    DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
    editor.Close();
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, MacroWindowStatement, ::testing::ValuesIn(kWindowStatementCases));

// The question of a file another program holds for writing: the settings decide it
// ("NewFilePrompt" bit 1 set: never ask), unless a running macro chose with seterrormode 2
// (bits 12-15: 1 ask, other values do not). The window the macro opened the file in
// says whether it was opened for writing.
TEST(MacroProcess, AMacroDecidesWhetherAWriteDeniedOpenAsks) {
  PrepareEditorSettings();
  const struct {
    const char* what;
    DWORD newFilePrompt;
    const char* macroWord;
    bool asks;
    int answer;          // to the question
    const char* readOnly;  // the opened window's readonly
  } cases[] = {
      {"the settings ask; answered Yes the file opens for writing", 1, "0", true, IDYES, "0"},
      {"the settings never ask: read only", 3, "0", false, 0, "1"},
      {"the macro asks where the settings never do; answered No", 3, "0x1000", true, IDNO, "1"},
      {"the macro does not ask where the settings do", 1, "0x2000", false, 0, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    KeptValues kept;
    kept.Write("Env", "NewFilePrompt", c.newFilePrompt);
    MacroFolder folder;
    const std::string doc = folder.Put("doc.txt", "A\r\n");
    const std::string locked = folder.Put("locked.txt", "L\r\n");
    const std::string result = folder.Name("result.ini");
    // Held open for reading, shared for reading only: nobody else may write it meanwhile.
    HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const std::string macro = folder.Put(
        "open.mac", Expand(std::string("seterrormode 2, ") + c.macroWord +
                               ";\r\nopenfile \"%Dlocked.txt\";\r\n"
                               "writeininum \"%Dresult.ini\", \"open\", \"readonly\", readonly;\r\n",
                           folder.path));
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
    HWND question = nullptr;
    WaitFor([&] {
      if (GetFileAttributesA(result.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
      EnumWindows(
          [](HWND w, LPARAM p) -> BOOL {
            WCHAR name[16] = L"";
            GetClassNameW(w, name, 16);
            if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(w) && ReadBox(w).Holds(L"write-denied")) {
              *reinterpret_cast<HWND*>(p) = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&question));
      return question != nullptr;
    }, RunningEditor::kWaitMs);
    EXPECT_EQ(question != nullptr, c.asks) << "the write-denied question";
    if (question) {
      EXPECT_TRUE(ReadBox(question).Holds(L"Do you open by force?"));
      PressBox(question, c.answer);
    }
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesA(result.c_str()) != INVALID_FILE_ATTRIBUTES; },
                        RunningEditor::kWaitMs))
        << "the macro did not go on after the open; " << WindowsOfProcess(editor.editor);
    char got[16] = "";
    WaitFor([&] {
      GetPrivateProfileStringA("open", "readonly", "", got, sizeof got, result.c_str());
      return got[0] != 0;
    }, 5000);
    EXPECT_STREQ(got, c.readOnly) << "readonly in the window of the opened file";
    CloseHandle(hold);
    for (HWND frame : VisibleEditorFrames())
      if (frame != editor.frame) {
        DWORD pid = 0;
        GetWindowThreadProcessId(frame, &pid);
        DismissBoxesOf(pid, 2000);
        CloseEditorFrame(frame);
      }
    editor.Close();
  }
}

// autocomplete with a negative mode opens the completion list and waits while the user
// works it; Escape closes it and the macro goes on with the next statement.
TEST(MacroProcess, AutocompleteWithANegativeModeWaitsForTheListToClose) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("words.txt", "alphabet\r\n");
  const std::string macro = folder.Put("complete.mac", "gofileend;\r\ninsert \"al\";\r\nautocomplete -1;\r\n"
                                                       "insert \"|\";\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    list = FindWindowOf(editor.editor.pi.dwProcessId, L"TarnwickAutocomp", 0);
    return list && IsWindowVisible(list);
  }, RunningEditor::kWaitMs)) << "no completion list; " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(ReadFileBytes(doc), "alphabet\r\n") << "the macro went on while the list stood";
  HWND text = FindWindowExW(editor.frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  PostMessageW(text, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(text, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  EXPECT_TRUE(WaitFileHolds(doc, "alphabet\r\nal|")) << ReadFileBytes(doc) << "; " << WindowsOfProcess(editor.editor);
  EXPECT_FALSE(IsWindowVisible(list));
  editor.Close();
}

// config changes what the view shows, not only the record: the tab width a config string
// sets moves the caret's display column at the end of "\tX". currentconfigset names the
// configuration the document runs under; filetype is that window's name for it, as
// another program asking the window reads it.
TEST(MacroProcess, ConfigurationStatementsReachTheView) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Config\\C source file", "Tab", 8);
  NameTheCConfiguration();
  MacroFolder folder;
  const std::string doc = folder.Put("tabs.c", "\tX\r\n");
  const std::string macro = folder.Put(
      "config.mac", "config \"t12\";\r\ngofileend;\r\ninsert currentconfigset + \"|\" + filetype;\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return SizeOf(doc) > 4; }, RunningEditor::kWaitMs))
      << WindowsOfProcess(editor.editor);
  const std::string names = ReadFileBytes(doc).substr(4);
  const size_t bar = names.find('|');
  ASSERT_NE(bar, std::string::npos) << names;
  EXPECT_EQ(names.substr(0, bar), "C source file") << "currentconfigset: the configuration of a C file";
  EXPECT_EQ(names.substr(bar + 1), "c source file") << "filetype: the window's own name of it";
  auto column = [&] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(editor.frame, WMX_QUERY_RULER, 1, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return static_cast<int>(answer);
  };
  editor.Command(CMD_TOP_OF_FILE);
  editor.Command(CMD_TO_BOTTOM_OF_LINE);
  EXPECT_EQ(column(), 13) << "the caret after a tab of 12 and one letter";
  editor.Close();
}

// The values that read the window back, as a start-up macro meets them beside another
// editor: gettitle 1 is the status bar's text the title statement put there (2-4 are
// empty without an outline pane or tabs); gettagsfile names each file of the tags setting
// (empty for one that is not there); filetype of the other editor is its configuration;
// getfocus tells the text window once setfocus gave it the focus.
TEST(MacroProcess, ValuesReadBackWhatTheWindowShows) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  NameTheCConfiguration();
  KeptValues kept;
  kept.Write("Env", "StatusBar", 1);
  MacroFolder folder;
  folder.Put("one.tags", "");
  folder.Put("two.tags", "");
  HKEY env = OpenSettingsKey("Env", 1);
  const std::string tags = "\"" + folder.path + "one.tags\" missing \"" + folder.path + "two.tags\"";
  WriteSettingString(env, "Tags", tags.c_str());
  CloseSettingsKey(env);
  const std::string other = folder.Put("other.c", "int a;\r\n");
  const std::string doc = folder.Put("doc.txt", "");
  const std::string macro = folder.Put(
      "values.mac", Expand("title \"from macro\", 1;\r\n"
                           "$t = gettitle(1) + \"|\" + gettitle(2) + \"|\" + gettitle(3) + \"|\" + gettitle(4);\r\n"
                           "$g = gettagsfile(0) + \"|\" + gettagsfile(1) + \"|\" + gettagsfile(2) + \"|\" + gettagsfile(3);\r\n"
                           "$o = filetype(findtarnwick(\"%Dother.c\"));\r\n"
                           "setfocus 1;\r\n$f = str(getfocus);\r\n"
                           "insert $t + \"#\" + $g + \"#\" + $o + \"#\" + $f;\r\nsave;\r\n",
                           folder.path));
  RunningEditor beside;
  ASSERT_TRUE(beside.Start(Wide(other))) << WindowsOfProcess(beside.editor);
  ASSERT_TRUE(beside.Loaded());
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return SizeOf(doc) > 0; }, RunningEditor::kWaitMs)) << WindowsOfProcess(editor.editor);
  EXPECT_EQ(ReadFileBytes(doc), "from macro|||#" + folder.path + "one.tags||" + folder.path + "two.tags|#c source file#1");
  editor.Close();
  beside.Close();
  env = OpenSettingsKey("Env", 1);
  RegistryApi.DeleteValue(env, "Tags");
  CloseSettingsKey(env);
}

// `macrodir` is the macro folder the settings name (lower case, without its trailing
// backslash), not the program's folder.
TEST(MacroProcess, MacroDirIsTheFolderTheSettingsName) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  struct StoredMacroPath {
    explicit StoredMacroPath(const std::string& path) {
      HKEY env = OpenSettingsKey("Env", 1);
      WriteSettingString(env, "MacroPath", path.c_str());
      CloseSettingsKey(env);
    }
    ~StoredMacroPath() {
      HKEY env = OpenSettingsKey("Env", 1);
      RegistryApi.DeleteValue(env, "MacroPath");
      CloseSettingsKey(env);
    }
  } stored(folder.path);
  const std::string doc = folder.Put("dir.txt", "");
  const std::string macro = folder.Put("dir.mac", "insert macrodir;\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return SizeOf(doc) > 0; }, RunningEditor::kWaitMs)) << WindowsOfProcess(editor.editor);
  std::string expected = folder.path.substr(0, folder.path.size() - 1);
  for (char& c : expected) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  EXPECT_EQ(ReadFileBytes(doc), expected);
  editor.Close();
}

// "/d" makes its folder the window's current folder from the start, as a tag jump starts
// an editor with the folder of the tags file and the file name written in it: a relative
// document name is the file in that folder, not one beside the program or the caller.
TEST(MacroProcess, TheStartFolderOptionIsWhereARelativeNameIsFound) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string sub = folder.path + "sub";
  CreateDirectoryA(sub.c_str(), nullptr);
  const std::string doc = folder.Put("sub\\rel.txt", "text\r\n");
  const std::string macro = folder.Put("folder.mac", "insert \"@\";\r\nsave;\r\n");
  {
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(L"/d\"" + Wide(sub) + L"\" /x\"" + Wide(macro) + L"\" rel.txt"))
        << WindowsOfProcess(editor.editor);
    EXPECT_TRUE(WaitFileHolds(doc, "@text\r\n")) << "sub\\rel.txt holds \"" << ReadFileBytes(doc) << "\"; "
                                                << WindowsOfProcess(editor.editor);
    editor.Close();
  }
  DeleteFileA(doc.c_str());
  RemoveDirectoryA(sub.c_str());
}

// The stored configurations, sorted, and the name ".c" is associated with.
std::vector<std::string> StoredConfigurations() {
  std::vector<std::string> out;
  HKEY key = OpenSettingsKey("Config", 0);
  if (!key) return out;
  char name[300];
  for (DWORD i = 0; RegistryApi.EnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; i++) out.push_back(name);
  CloseSettingsKey(key);
  std::sort(out.begin(), out.end());
  return out;
}

std::string CAssociation() {
  HKEY key = OpenSettingsKey(".c", 0);
  if (!key) return "<none>";
  char value[300] = "";
  ReadSettingString(key, nullptr, value, sizeof value);
  CloseSettingsKey(key);
  return value;
}

// Runs the macro on the document in one editor start and closes the editor once the
// document has grown (the macro saved it); the document's bytes then.
std::string RunOnce(MacroFolder& folder, const std::string& doc, const std::string& text) {
  const std::string macro = folder.Put("once.mac", text);
  RunningEditor editor;
  EXPECT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  const int64_t before = SizeOf(doc);
  EXPECT_TRUE(WaitFor([&] { return SizeOf(doc) > before; }, RunningEditor::kWaitMs))
      << "the macro did not save: " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0), nullptr)
      << "a statement asked or failed: " << WindowsOfProcess(editor.editor);
  DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
  editor.Close();
  EXPECT_NE(editor.editor.Wait(0), STILL_ACTIVE) << "the editor did not end";
  return ReadFileBytes(doc);
}

// The words of a configuration as stored (the entries' bytes), or "" without any.
std::string StoredWords(const std::string& config) {
  HKEY key = OpenSettingsKey(("Config\\" + config).c_str(), 0);
  if (!key) return "";
  void* block = nullptr;
  int size = 0;
  ReadStoredHilightWords(key, &block, &size);
  CloseSettingsKey(key);
  std::string words(static_cast<const char*>(block ? block : ""), block ? size : 0);
  if (block) TW_FREE(block);
  return words;
}

// loadhilight mode 0 loads the words into the window's configuration and marks it changed;
// any other mode stores them at once. Either way the stored configurations and the
// associations stay as they were once the editor has ended, and the next editor opens the
// file type under its configuration. (Later editors once opened C files under no
// configuration after such a load: a test before it in the lane had written under "Config"
// before any editor's first start, which the program takes for a tree a user emptied.)
TEST(MacroProcess, LoadingHighlightWordsKeepsTheStoredConfigurations) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  NameTheCConfiguration();
  OwnConfiguration own(".twhl", "TwHilightTest");
  MacroFolder folder;
  folder.Put("w.hilight", "<HilightWord>\r\n5,TWHLWORD\r\n");
  const std::string name = "insert currentconfigset;\r\nsave;\r\n";
  struct Case {
    const char* document;
    const char* mode;
    const char* config;
    bool stored;   // the words are in the stored configuration afterwards
  } cases[] = {
      {"key.c", "0", "C source file", false},
      {"key.twhl", "1", "TwHilightTest", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + ", mode " + c.mode);
    const std::vector<std::string> stored = StoredConfigurations();
    ASSERT_NE(std::find(stored.begin(), stored.end(), c.config), stored.end());
    const std::string doc = folder.Put(c.document, "");
    EXPECT_EQ(RunOnce(folder, doc, Expand(std::string("loadhilight \"%Dw.hilight\", ") + c.mode + ", 1;\r\n" + name,
                                         folder.path)),
              c.config);
    EXPECT_EQ(StoredConfigurations(), stored);
    EXPECT_EQ(CAssociation(), "C source file");
    EXPECT_EQ(StoredWords(c.config).find("TWHLWORD") != std::string::npos, c.stored);
    const std::string later = folder.Put(std::string("later") + strchr(c.document, '.'), "");
    EXPECT_EQ(RunOnce(folder, later, name), c.config) << "the next editor's file";
  }
}

// findspecial 2 goes to what the load made of a NUL byte (NullCharConv 2 keeps it as the
// escape of the unit 0): the macro runs once the load's report about the NUL is closed, as
// a user closes it, and the file written back holds the NUL where it was. (The file is
// not called "nul.txt": that name is the system's null device.)
TEST(MacroProcess, FindSpecialTwoGoesToTheNulTheLoadKept) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  KeptValues kept;
  kept.Write("Env", "NullCharConv", 2);
  MacroFolder folder;
  const std::string doc = folder.Put("zero.txt", std::string("ab\0cd\r\n", 7));
  const std::string macro = folder.Put("zero.mac", "findspecial 2, 0, 0;\r\ninsert \"@\";\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
  const std::string want("ab@\0cd\r\n", 8);
  std::string answered;
  EXPECT_TRUE(WaitFor(
      [&] {
        if (HWND box = StandingBoxOf(editor.editor.pi.dwProcessId)) {
          // The load's report ("File information") is closed with Cancel, as a user closes it.
          answered += ReadBox(box).Caption() + "; ";
          PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
          WaitBoxGone(box);
        }
        return SizeOf(doc) == static_cast<int64_t>(want.size()) && ReadFileBytes(doc) == want;
      },
      RunningEditor::kWaitMs))
      << "the document holds \"" << ReadFileBytes(doc) << "\"; boxes answered: " << answered
      << WindowsOfProcess(editor.editor);
  editor.Close();
}

// The macro-file dialog of the editor (Execute macro, Load record, Save record): its name
// box, once it stands.
HWND MacroFileDialogName(RunningEditor& editor, HWND* dialog) {
  constexpr int kNameCombo = 185;
  HWND box = nullptr;
  WaitFor(
      [&] {
        *dialog = FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0);
        box = *dialog ? EditIn(GetDlgItem(*dialog, kNameCombo)) : nullptr;
        return box != nullptr;
      },
      RunningEditor::kWaitMs);
  return box;
}

// Names the file in the dialog and takes it, as a user types it and presses OK.
bool AnswerMacroFileDialog(RunningEditor& editor, const std::string& path) {
  HWND dialog = nullptr;
  HWND name = MacroFileDialogName(editor, &dialog);
  if (!name) return false;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()), SMTO_ABORTIFHUNG, 5000,
                      &answer);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return true;
}

std::wstring TextOf(HWND window) {
  WCHAR text[600] = L"";
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 600, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &answer);
  return text;
}

// The title statement puts its text on the frame for the macro's run: the document's
// title comes back when the run ends (a save inside the run does not take the text away),
// unless the macro kept its text ("title -1").
TEST(MacroProcess, TheTitleStatementHoldsTheFramesTitleForTheRun) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("titled.txt", "line\r\n");
  auto title = [](HWND frame) {
    WCHAR text[512] = L"";
    GetWindowTextW(frame, text, 512);
    return std::wstring(text);
  };
  struct Case {
    const char* macro;
    bool kept;
  } cases[] = {
      {"title \"by macro\";\r\ngofileend;\r\ninsert \"x\";\r\nsave;\r\nmessage \"wait\";\r\n", false},
      {"title \"by macro\";\r\ntitle -1;\r\nmessage \"wait\";\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    const std::string macro = folder.Put("title.mac", c.macro);
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
    SeenBox box = WaitForBoxOf(editor.editor.pi.dwProcessId, {nullptr, L"wait"});
    ASSERT_NE(box.window, nullptr) << WindowsOfProcess(editor.editor);
    EXPECT_EQ(title(editor.frame), L"by macro") << "while the macro runs";
    PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitBoxGone(box.window));
    if (c.kept) {
      // The run's end comes right after the box: the kept text is still there once the
      // window answers again.
      DWORD_PTR answer = 0;
      for (int i = 0; i < 100 && SendMessageTimeoutW(editor.frame, WMX_QUERY_MACRO_RUNNING, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                                     &answer) && answer; ++i)
        Sleep(50);
      EXPECT_EQ(title(editor.frame), L"by macro") << "kept after the run";
    } else {
      // (The document's title: its name, with the folder while the window is active.)
      EXPECT_TRUE(WaitFor([&] { return title(editor.frame).find(L"titled.txt") != std::wstring::npos; },
                          RunningEditor::kWaitMs))
          << "after the run the frame says \"" << BoxUtf8(title(editor.frame)) << "\"";
    }
    editor.Close();
  }
}

// Macro > Execute macro... opens the macro-file dialog on the macro folder; the macro named
// there runs in the window, and the dialog offers its name the next time.
TEST(MacroProcess, ExecuteMacroRunsTheFileChosenInItsDialog) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("menu.txt", "line\r\n");
  const std::string macro = folder.Put("menu.mac", "gofileend;\r\ninsert \"ran\";\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  editor.Post(CMD_EXECUTE_MACRO);
  ASSERT_TRUE(AnswerMacroFileDialog(editor, macro)) << "no macro-file dialog came: " << WindowsOfProcess(editor.editor);
  EXPECT_TRUE(WaitFileHolds(doc, "line\r\nran"))
      << "the document holds \"" << ReadFileBytes(doc) << "\"; " << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0) == nullptr; },
                      RunningEditor::kWaitMs));
  editor.Post(CMD_EXECUTE_MACRO);
  HWND dialog = nullptr;
  HWND name = MacroFileDialogName(editor, &dialog);
  ASSERT_NE(name, nullptr) << "the dialog did not come again: " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(TextOf(name), Wide(macro)) << "the dialog offers the macro run last";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  editor.Close();
}

// A macro file run while a key macro is recorded is part of the recording: playing the
// recording runs the file again.
TEST(MacroProcess, AMacroRunWhileRecordingRunsAgainWhenTheRecordingPlays) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("recorded.txt", "line\r\n");
  const std::string macro = folder.Put("inner.mac", "gofileend;\r\ninsert \"ran\";\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  editor.Command(CMD_RECORD);
  editor.Post(CMD_EXECUTE_MACRO);
  ASSERT_TRUE(AnswerMacroFileDialog(editor, macro)) << "no macro-file dialog came: " << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFileHolds(doc, "line\r\nran")) << "the macro did not run: \"" << ReadFileBytes(doc) << "\"";
  ASSERT_TRUE(WaitFor([&] { return FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0) == nullptr; },
                      RunningEditor::kWaitMs));
  editor.Command(CMD_RECORD);
  editor.Post(CMD_PLAY);
  EXPECT_TRUE(WaitFileHolds(doc, "line\r\nranran"))
      << "the recording played \"" << ReadFileBytes(doc) << "\"; " << WindowsOfProcess(editor.editor);
  editor.Close();
}

// Macro > Save record... after a hand-written macro ran: the dialog does not offer that
// macro's name (OK would have written the recording over it), and a name that exists is
// written over only after the question.
TEST(MacroProcess, SaveRecordOffersNoFileItDidNotRecordAndAsksBeforeWritingOverOne) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("record.txt", "line\r\n");
  const std::string handWritten = "gofileend;\r\ninsert \"ran\";\r\n";
  const std::string macro = folder.Put("hand.mac", handWritten);
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  editor.Post(CMD_EXECUTE_MACRO);
  ASSERT_TRUE(AnswerMacroFileDialog(editor, macro)) << "no macro-file dialog came: " << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(WaitFor([&] { return FindWindowOf(editor.editor.pi.dwProcessId, L"#32770", 0) == nullptr; },
                      RunningEditor::kWaitMs));
  // A recording of a typed letter and a command.
  editor.Command(CMD_RECORD);
  SendMessageW(editor.text, WM_CHAR, 'k', 1);
  editor.Command(CMD_TOP_OF_FILE);
  editor.Command(CMD_RECORD);
  editor.Post(CMD_SAVE_RECORD);
  HWND dialog = nullptr;
  HWND name = MacroFileDialogName(editor, &dialog);
  ASSERT_NE(name, nullptr) << "no Save record dialog: " << WindowsOfProcess(editor.editor);
  EXPECT_NE(TextOf(name), Wide(macro)) << "Save record offers the hand-written macro";
  // Named by the user all the same: asked, and No writes nothing.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(macro).c_str()), SMTO_ABORTIFHUNG, 5000,
                      &answer);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  BoxMatch match;
  match.part = L"is already exists";
  const SeenBox question = AnswerBoxOf(editor.editor.pi.dwProcessId, IDNO, match, RunningEditor::kWaitMs);
  EXPECT_NE(question.window, nullptr) << "no question before writing over it: " << WindowsOfProcess(editor.editor);
  EXPECT_EQ(ReadFileBytes(macro), handWritten) << "the recording went over the hand-written macro";
  DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
  EXPECT_EQ(ReadFileBytes(macro), handWritten);
  editor.Close();
  DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
}

// loadkeyassign on a file that is no key file (empty, noise, a key file cut short): the
// editor says so, and the assignment saved after it is the one saved before.
TEST(MacroProcess, LoadKeyAssignRefusesAFileThatIsNoKeyFileAndKeepsTheAssignment) {
  PrepareEditorSettings();
  const std::wstring bin = BinFolder();
  const std::string shipped = ReadFileBytes(std::string(bin.begin(), bin.end()) + "\\DEFAULT.KEY");
  ASSERT_GT(shipped.size(), 7000u);
  std::string noise(7291, '\0');
  uint32_t seed = 11;
  for (char& b : noise) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"noise", noise}, {"cut", shipped.substr(0, 6000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    MacroFolder folder;
    const std::string doc = folder.Put("keys.txt", "");
    folder.Put("bad.KEY", c.bytes);
    const std::string k1 = folder.Name("k1.KEY"), k2 = folder.Name("k2.KEY");
    const std::string macro = folder.Put(
        "keys.mac", Expand("savekeyassign \"%Dk1.KEY\", 0;\r\nloadkeyassign \"%Dbad.KEY\";\r\n", folder.path));
    const std::string after = folder.Put(
        "after.mac", Expand("savekeyassign \"%Dk2.KEY\", 0;\r\ninsert \"done\";\r\nsave;\r\n", folder.path));
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
    BoxMatch match;
    match.part = L"bad.KEY";
    const SeenBox box = AnswerBoxOf(editor.editor.pi.dwProcessId, IDOK, match, RunningEditor::kWaitMs);
    EXPECT_NE(box.window, nullptr) << "the refused file was not told: " << WindowsOfProcess(editor.editor);
    // The statement failed: the macro's own error ends its run.
    WaitForBoxOf(editor.editor.pi.dwProcessId, BoxMatch{}, 5000);
    DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
    // The assignment the window holds now, saved by another macro from the menu.
    editor.Post(CMD_EXECUTE_MACRO);
    ASSERT_TRUE(AnswerMacroFileDialog(editor, after)) << "no macro-file dialog: " << WindowsOfProcess(editor.editor);
    EXPECT_TRUE(WaitFileHolds(doc, "done")) << WindowsOfProcess(editor.editor);
    EXPECT_GT(ReadFileBytes(k1).size(), 7000u);
    EXPECT_TRUE(ReadFileBytes(k1) == ReadFileBytes(k2)) << "the assignment changed";
    editor.Close();
    DismissBoxesOf(editor.editor.pi.dwProcessId, 5000);
  }
}

// The outline statements with the pane shown: once the pane stands, a macro run from the
// menu refreshes it and steps to the second function's head, and gettitle reads the
// pane's title and the heading its list then selects.
TEST(MacroProcess, OutlineStatementsStepThroughThePanesHeadlines) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  MacroFolder folder;
  const std::string doc = folder.Put("heads.c", "int a(void) {\r\n  return 1;\r\n}\r\nint b(void) {\r\n  return 2;\r\n}\r\n");
  const std::string macro = folder.Put("heads.mac", "refreshoutline;\r\nnextoutlineitem;\r\n"
                                                    "$t = \"|\" + gettitle(2) + \"|\" + gettitle(4);\r\n"
                                                    "insert \"@\";\r\ngofileend;\r\ninsert $t;\r\nsave;\r\n");
  RunningEditor editor;
  ASSERT_TRUE(editor.Start(Wide(doc))) << WindowsOfProcess(editor.editor);
  ASSERT_TRUE(editor.Loaded());
  editor.Command(CMD_OUTLINE_PANE);
  // The pane shown, docked in the frame or floating beside it.
  auto listed = [&] {
    HWND pane = FindWindowOf(editor.editor.pi.dwProcessId, L"TW32OUTLINE", 0);
    if (!pane) {
      EnumChildWindows(
          editor.frame,
          [](HWND w, LPARAM p) -> BOOL {
            WCHAR cls[32] = L"";
            GetClassNameW(w, cls, 32);
            if (wcscmp(cls, L"TW32OUTLINE") != 0 || !IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&pane));
    }
    return pane != nullptr;
  };
  ASSERT_TRUE(WaitFor(listed, RunningEditor::kWaitMs)) << "the outline pane did not show";
  editor.Post(CMD_EXECUTE_MACRO);
  ASSERT_TRUE(AnswerMacroFileDialog(editor, macro)) << WindowsOfProcess(editor.editor);
  const std::string text = "int a(void) {\r\n  return 1;\r\n}\r\n@int b(void) {\r\n  return 2;\r\n}\r\n";
  EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(doc).compare(0, text.size(), text) == 0; }, RunningEditor::kWaitMs))
      << "the document holds \"" << ReadFileBytes(doc) << "\"; " << WindowsOfProcess(editor.editor);
  // gettitle 2 is the pane's own title (a docked pane has none, a floating one its caption)
  // and 4 the heading the list now selects, as the list writes it.
  HWND pane = FindWindowOf(editor.editor.pi.dwProcessId, L"TW32OUTLINE", 0);
  if (!pane) pane = FindWindowExW(editor.frame, nullptr, L"TW32OUTLINE", nullptr);
  ASSERT_NE(pane, nullptr);
  WCHAR title[256] = L"";
  GetWindowTextW(pane, title, 256);
  EXPECT_EQ(ReadFileBytes(doc).substr(text.size()), "|" + BoxUtf8(title) + "|b") << "gettitle 2 and 4";
  editor.Close();
}

}  // namespace

// A macro that never ends by itself stops at the user's word, given on the display as a
// user gives it: a click into the text or Escape asks "Do you want to stop macro
// execution?"; No goes on with the loop (the next press asks again), Yes ends the run and
// the window takes typing again. The editor starts with the loop as its start-up macro, so
// the first click is also what makes its window the active one (the test display has no
// window manager to do that), and the keys only come after it.
TEST(MacroProcess, ALoopStopsAtTheUsersEscapeOrClick) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  struct Press {
    bool click;   // else Escape
    int answer;
  };
  const struct {
    const char* what;
    const char* macro;
    std::vector<Press> presses;
  } loops[] = {
      {"a while loop stopped by Escape", "while (1) { #a = #a + 1; }\r\n",
       {{true, IDNO}, {false, IDNO}, {false, IDYES}}},
      {"a goto loop stopped by a click", "top: goto top;\r\n", {{true, IDNO}, {false, IDNO}, {true, IDYES}}},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.what);
    MacroFolder folder;
    const std::string doc = folder.Put("loop.txt", "line\r\n");
    const std::string macro = folder.Put("loop.mac", loop.macro);
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
    BoxMatch question;
    question.part = L"stop macro execution";
    RECT client = {};
    GetClientRect(editor.text, &client);
    int n = 0;
    for (const Press& press : loop.presses) {
      SCOPED_TRACE(++n);
      ASSERT_TRUE(press.click ? ClickInto(editor.text, POINT{client.right / 2, client.bottom / 2})
                              : KeysInto(editor.frame, "Escape"));
      const SeenBox asked = AnswerBoxOf(editor.editor.pi.dwProcessId, press.answer, question);
      ASSERT_NE(asked.window, nullptr) << (press.click ? "the click" : "Escape") << " did not ask; "
                                       << WindowsOfProcess(editor.editor);
    }
    ASSERT_TRUE(KeysInto(editor.frame, "x ctrl+s"));
    EXPECT_TRUE(WaitFileHolds(doc, "xline\r\n")) << "the document holds \"" << ReadFileBytes(doc) << "\"";
    editor.Close();
  }
}

// A start-up macro the compiler refuses names its line and what is wrong in the box the
// editor shows, in the texts of the macro library's string table.
TEST(MacroProcess, ARefusedStartUpMacroSaysWhatIsWrong) {
  PrepareEditorSettings();
  ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
  const struct {
    const char* what;
    std::string macro;
    const char* box;   // the end of the box's text
  } cases[] = {
      {"a number past 64 bits", "beep;\r\n#a = 99999999999999999999;\r\n",
       "(2): Error: number too large (at most 18446744073709551615, or 0xFFFFFFFF in hexadecimal)."},
      {"a string the file ends in", "beep;\r\nmessage \"unfinished",
       "(2): Error: string not closed: the text ends inside it."},
      {"a NUL in the file", std::string("beep;\r\nbeep;\0beep;\r\n", 20),
       "(2): Error: the macro text contains a NUL character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MacroFolder folder;
    const std::string doc = folder.Put("refused.txt", "line\r\n");
    const std::string macro = folder.Put("refused.mac", c.macro);
    RunningEditor editor;
    ASSERT_TRUE(editor.StartWith(StartupMacroLine(macro, doc))) << WindowsOfProcess(editor.editor);
    BoxMatch match;
    match.part = L"refused.mac(";
    const SeenBox box = AnswerBoxOf(editor.editor.pi.dwProcessId, IDOK, match);
    ASSERT_NE(box.window, nullptr) << WindowsOfProcess(editor.editor);
    const std::string text = box.Text(), end = c.box;
    EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) << text;
    editor.Close();
  }
}

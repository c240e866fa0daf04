// TarnTags.exe run as the user and the editor run it: the golden folders, the
// settings it keeps, (Auto) rules from the editor's file-type configurations, and its
// dialogs under the display.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/StoredWords.h"
#include "platform/tests/Boxes.h"
#include "platform/CheckedAlloc.h"
#include "tags/TagsIds.h"

namespace fs = std::filesystem;

namespace {

const char kRoot[] = "Software\\Orvande\\Vessa\\";

fs::path BinFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// A folder of its own with TarnTags.exe and TWJRE.DLL but no TwRegIni.dll: the program
// keeps its settings in the registry, apart from the INI file of the build's folder.
fs::path ProgramFolder() {
  static fs::path folder;
  if (folder.empty()) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = fs::path(temp) / ("TarnTagsTests" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(BinFolder() / "TarnTags.exe", folder / "TarnTags.exe");
    fs::copy_file(BinFolder() / "TWJRE.DLL", folder / "TWJRE.DLL");
  }
  return folder;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Narrow(const fs::path& path) {
  char out[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, path.wstring().c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// Runs TarnTags.exe in the folder; its exit code, or -1 when it did not end in time.
DWORD RunTags(const fs::path& folder, const std::string& arguments, HANDLE* keep = nullptr) {
  std::wstring line = L"\"" + (ProgramFolder() / "TarnTags.exe").wstring() + L"\" ";
  wchar_t wide[2048];
  MultiByteToWideChar(CP_ACP, 0, arguments.c_str(), -1, wide, 2048);
  line += wide;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.wstring().c_str(), &si, &pi))
    return (DWORD)-2;
  CloseHandle(pi.hThread);
  if (keep) {
    *keep = pi.hProcess;
    return 0;
  }
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 9);
  CloseHandle(pi.hProcess);
  return code;
}

HKEY CreateKey(const std::string& subkey) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, (kRoot + subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

void SetEnv(const char* name, const std::string* text, DWORD number = 0) {
  HKEY key = CreateKey("Env");
  if (!text) RegDeleteValueA(key, name);
  else if (*text == "#") RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
  else RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()), (DWORD)text->size() + 1);
  RegCloseKey(key);
}

// Every key the tests write, removed again afterwards so that other programs' tests
// find the registry as it was.
class TagsRegistry : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"SettingPath", "GrepDlg", "JreDll"}) SetEnv(name, nullptr);
    for (const char* k : {"Tarntags", ".PLX", ".PLY", "Config\\TagTestPerl", "Config\\TagTestLong",
                          "Config\\TagTestPieces", "Config\\TagTestNoRules", "Default"})
      RegDeleteKeyTree(HKEY_CURRENT_USER, (kRoot + std::string(k)).c_str());
  }
};

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// --- golden folders -----------------------------------------------------------------------

using TagsGolden = TagsRegistry;

// Each folder of tagsgolden/: tree/ is copied to a fresh folder, TarnTags.exe runs there
// with the switches of args.txt (the editor's SettingPath is setting/ when there is one),
// and every file under expect/ must equal the file of the same path, %CWD% standing for
// the folder.
TEST_F(TagsGolden, Folders) {
  fs::path golden = BinFolder() / "tagsgolden";
  int cases = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(golden)) {
    if (!entry.is_directory()) continue;
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++cases;
    fs::path work = ProgramFolder() / "golden" / name;
    fs::remove_all(work);
    CopyTree(entry.path() / "tree", work);
    std::string setting = Narrow(entry.path() / "setting");
    SetEnv("SettingPath", fs::exists(entry.path() / "setting") ? &setting : nullptr);
    std::string arguments = ReadAll(entry.path() / "args.txt");
    while (!arguments.empty() && (arguments.back() == '\n' || arguments.back() == '\r')) arguments.pop_back();
    ASSERT_EQ(1u, RunTags(work, arguments));
    int compared = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(entry.path() / "expect")) {
      if (!e.is_regular_file()) continue;
      fs::path relative = fs::relative(e.path(), entry.path() / "expect");
      std::string expected = ReplaceAll(ReadAll(e.path()), "%CWD%", Narrow(work));
      ASSERT_TRUE(fs::exists(work / relative)) << relative.string();
      EXPECT_EQ(expected, ReadAll(work / relative)) << relative.string();
      ++compared;
    }
    EXPECT_GT(compared, 0);
  }
  EXPECT_GE(cases, 6);
}

// --- runs without a dialog ----------------------------------------------------------------

using TagsProgram = TagsRegistry;

std::string TagsValue(const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (kRoot + std::string("Tarntags")).c_str(), 0, KEY_READ, &key)) return "<none>";
  char value[300] = "";
  DWORD size = sizeof value, type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (r) return "<none>";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(value));
  return value;
}

TEST_F(TagsProgram, SwitchesSaveTheSettingsOnlyWhenAsked) {
  fs::path work = ProgramFolder() / "save";
  fs::remove_all(work);
  WriteAll(work / "a.c", "int a(void) { return 0; }\n");
  struct {
    const char* arguments;
    bool saved;
  } cases[] = {{"/A /N*.c", false}, {"/A /V1 /N*.c /S1", true}, {"/V1 /A /Nb*.c /F1", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    RegDeleteKeyTree(HKEY_CURRENT_USER, (kRoot + std::string("Tarntags")).c_str());
    EXPECT_EQ(1u, RunTags(work, c.arguments));
    if (!c.saved) {
      EXPECT_EQ("<none>", TagsValue("wildcard"));
      continue;
    }
    EXPECT_NE("<none>", TagsValue("wildcard"));
  }
  EXPECT_EQ("b*.c", TagsValue("wildcard"));
  EXPECT_EQ("1", TagsValue("fullpath"));
  EXPECT_EQ("0", TagsValue("subdir"));
  EXPECT_EQ("tags", TagsValue("tagsfile"));
}

TEST_F(TagsProgram, FolderThatCannotBeEnteredEndsTheRun) {
  fs::path work = ProgramFolder() / "nofolder";
  fs::remove_all(work);
  fs::create_directories(work);
  EXPECT_EQ(1u, RunTags(work, "/A /Nmissing\\*.c"));
  EXPECT_FALSE(fs::exists(work / "tags"));
}

// An unattended run with its standard error in a file of the test's (the report), which
// is ended at once should a box of it stand: nobody would answer one. Its exit code, -1
// when it did not end in time, -3 when it showed a box (its texts then in *report).
DWORD RunTagsReporting(const fs::path& folder, const std::string& arguments, std::string* report) {
  const fs::path reportFile = ProgramFolder() / "report.txt";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(reportFile.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                           nullptr);
  if (out == INVALID_HANDLE_VALUE) return (DWORD)-2;
  std::wstring line = L"\"" + (ProgramFolder() / "TarnTags.exe").wstring() + L"\" ";
  wchar_t wide[2048];
  MultiByteToWideChar(CP_ACP, 0, arguments.c_str(), -1, wide, 2048);
  line += wide;
  STARTUPINFOW si = {sizeof si};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = out;
  PROCESS_INFORMATION pi = {};
  BOOL started =
      CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.wstring().c_str(), &si, &pi);
  CloseHandle(out);
  if (!started) return (DWORD)-2;
  CloseHandle(pi.hThread);
  DWORD code = (DWORD)-1;
  std::string boxes;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &code);
      break;
    }
    for (HWND box : StandingBoxesOf(pi.dwProcessId)) {
      const SeenBox seen = ReadBox(box);
      if (seen.caption == L"TarnTags - Processing") continue;   // the progress, which asks nothing
      // A window still being made has neither caption nor text yet (the progress, caught
      // before its dialog set them): looked at again on the next round.
      if (seen.caption.empty() && seen.text.empty()) continue;
      boxes = seen.Caption() + ": " + seen.Text();
      code = (DWORD)-3;
    }
    if (code == (DWORD)-3) break;
  }
  if (code == (DWORD)-1 || code == (DWORD)-3) {
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  *report = code == (DWORD)-3 ? "a box: " + boxes : ReadAll(reportFile);
  return code;
}

// A name as the system takes a path of any length: "\\?\" and the full path.
std::wstring LongForm(const fs::path& path) { return L"\\\\?\\" + path.wstring(); }

void WriteLong(const fs::path& path, const std::string& bytes) {
  HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(file);
}

// The lines of a text, sorted: the order in which a folder lists its files is the file
// system's.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// An unattended run never waits for a person: a source it cannot open (another program
// holds it without sharing) is left out and named in the report on its standard error;
// paths too long for the narrow calls (a file, a folder with all under it) are named as
// skipped; everything else is scanned.
TEST_F(TagsProgram, AnUnattendedRunReportsWhatItSkipsAndNeverWaits) {
  fs::path work = ProgramFolder() / "skips";
  fs::remove_all(work);
  WriteAll(work / "a.c", "int a(void) { return 0; }\n");
  WriteAll(work / "locked.c", "int locked(void) { return 0; }\n");
  // The folder's full path stays under 260 characters, a file or folder in it goes over.
  const std::string atEdge(230 - work.wstring().size(), 'd');
  const std::string longFile(60, 'f'), longFolder(60, 'e');
  WriteAll(work / atEdge / "ok.c", "int ok(void) { return 0; }\n");
  // What only the long form reaches goes with the case, whatever happens in it.
  struct LongTree {
    fs::path folder, file, inner;
    ~LongTree() {
      DeleteFileW(LongForm(inner).c_str());
      RemoveDirectoryW(LongForm(folder).c_str());
      DeleteFileW(LongForm(file).c_str());
    }
  } tree = {work / atEdge / longFolder, work / atEdge / (longFile + ".c"), work / atEdge / longFolder / "in.c"};
  WriteLong(tree.file, "int longfile(void) { return 0; }\n");
  ASSERT_TRUE(CreateDirectoryW(LongForm(tree.folder).c_str(), nullptr));
  WriteLong(tree.inner, "int in(void) { return 0; }\n");
  HANDLE held = CreateFileW((work / "locked.c").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string report;
  const DWORD code = RunTagsReporting(work, "/A /S1 /N*.c", &report);
  CloseHandle(held);
  EXPECT_EQ(1u, code) << report;
  EXPECT_EQ(SortedLines("a.c(1) : int a(void) { return 0; }\r\n" + atEdge + "\\ok.c(1) : int ok(void) { return 0; }\r\n"),
            SortedLines(ReadAll(work / "tags")));
  EXPECT_EQ(SortedLines("locked.c - Error at open file.\r\n" + atEdge + "\\" + longFile +
                        ".c - Path too long, skipped.\r\n" + atEdge + "\\" + longFolder + "\\ - Path too long, skipped.\r\n"),
            SortedLines(report))
      << report;
}

// The packed word list of a configuration as the editor stores it, from its entries.
struct WordList {
  SettingsPart* part;
  WordList() { part = static_cast<SettingsPart*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SettingsPart))); }
  ~WordList() {
    ClearHilightWords(part);
    TW_FREE(part);
  }
  void Add(int attribute, const std::string& text) { ASSERT_TRUE(AddHilightWord(part, attribute, text.c_str())); }
  int Size() const { return part->live.words ? (int)strlen(part->live.words) : 0; }
  // Stored as the editor's writer does: the long names once a word outgrows the short form.
  void Store(const std::string& subkey, bool longForm) {
    HKEY key = CreateKey(subkey);
    if (longForm) {
      WriteSettingPieces(key, kHilightLongValueNames, part->live.words, Size());
      const unsigned char zero = 0;
      WriteSettingBinary(key, "HilightWord", &zero, 1);
    } else {
      WriteSettingPieces(key, kHilightWordValueNames, part->live.words, Size());
    }
    RegCloseKey(key);
  }
};

void NameConfig(const char* extension, const char* config) {
  HKEY key = CreateKey(extension);
  RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(config), (DWORD)strlen(config) + 1);
  RegCloseKey(key);
}

const char kPerl[] =
    "package Demo;\n"
    "sub first { 1 }\n"
    "my $x = first();\n"
    "int c_like(void) { return 0; }\n";

TEST_F(TagsProgram, AutoRulesFollowTheConfiguration) {
  fs::path work = ProgramFolder() / "auto";
  struct {
    const char* name;
    std::string rulesAt;       // "", "long", "pieces", "none", "default"
    std::string expected;
  } cases[] = {
      {"short words", "", "t.plx(1) : package Demo;\r\nt.plx(2) : sub first { 1 }\r\n"},
      {"the long form of a word longer than 249 bytes", "long",
       "t.plx(2) : sub first { 1 }\r\nt.plx(3) : my $x = first();\r\n"},
      {"rules in the third piece of the list", "pieces", "t.plx(1) : package Demo;\r\n"},
      {"no line-highlight entry: the C scanner", "none", "t.plx(4) : int c_like(void) { return 0; }\r\n"},
      {"an extension without a configuration takes Default", "default", "t.ply(1) : package Demo;\r\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work);
    const char* file = c.rulesAt == "default" ? "t.ply" : "t.plx";
    WriteAll(work / file, kPerl);
    WordList words;
    if (c.rulesAt == "") {
      words.Add(0x15, "^(package|sub)\\s");
      words.Add(0x01, "my");
      words.Store("Config\\TagTestPerl", false);
    } else if (c.rulesAt == "long") {
      words.Add(0x01, std::string(300, 'w'));
      words.Add(0x24, "first");
      words.Store("Config\\TagTestPerl", true);
    } else if (c.rulesAt == "pieces") {
      // Filler words without the rule bit fill the first two pieces of 16128 bytes.
      for (int i = 0; words.Size() < 2 * SETTING_PIECE_BYTES + 100; ++i) words.Add(0x01, "w" + std::to_string(100000 + i));
      words.Add(0x14, "^package");
      words.Store("Config\\TagTestPerl", false);
    } else if (c.rulesAt == "none") {
      words.Add(0x11, "^package");
      words.Store("Config\\TagTestPerl", false);
    } else {
      words.Add(0x14, "^package");
      words.Store("Default", false);
    }
    NameConfig(".PLX", "TagTestPerl");
    EXPECT_EQ(1u, RunTags(work, std::string("/A /N") + file + " /Ra"));
    EXPECT_EQ(c.expected, ReadAll(work / "tags"));
    RegDeleteKeyTree(HKEY_CURRENT_USER, (kRoot + std::string("Config\\TagTestPerl")).c_str());
    RegDeleteKeyTree(HKEY_CURRENT_USER, (kRoot + std::string("Default")).c_str());
  }
}

// --- the dialogs ------------------------------------------------------------------------

struct FoundWindow {
  DWORD process;
  const wchar_t* title;
  HWND window;
};

BOOL CALLBACK FindByProcess(HWND window, LPARAM data) {
  FoundWindow* f = reinterpret_cast<FoundWindow*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t title[100];
  GetWindowTextW(window, title, 100);
  if (pid == f->process && IsWindowVisible(window) && wcscmp(title, f->title) == 0) {
    f->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(HANDLE process, const wchar_t* title) {
  FoundWindow f = {GetProcessId(process), title, nullptr};
  for (int i = 0; i < 300 && !f.window; ++i) {
    EnumWindows(FindByProcess, reinterpret_cast<LPARAM>(&f));
    if (!f.window) Sleep(50);
  }
  return f.window;
}

std::string ControlText(HWND dialog, int id) {
  char text[600] = "";
  SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

DWORD WaitExit(HANDLE& process) {
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(process, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 9);
  CloseHandle(process);
  process = nullptr;
  return code;
}

// A dialog test that stops early leaves its program waiting; it is ended here.
class TagsDialog : public TagsRegistry {
 protected:
  void TearDown() override {
    if (process) {
      TerminateProcess(process, 9);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    TagsRegistry::TearDown();
  }
  // A fresh folder of the program's holding x.c with the text; the program started in it
  // with the dialog kind of Env "GrepDlg" and no arguments. The dialog, or null.
  HWND StartInFolder(const fs::path& work, const char* source, int dialogKind) {
    fs::remove_all(work);
    WriteAll(work / "x.c", source);
    std::string number = "#";
    SetEnv("GrepDlg", &number, dialogKind);
    if (RunTags(work, "", &process) != 0) return nullptr;
    return WaitForWindow(process, L"TarnTags");
  }
  HANDLE process = nullptr;
};

TEST_F(TagsDialog, CompactDialogTakesTheValuesAndTheFolder) {
  fs::path work = ProgramFolder() / "dialog";
  fs::remove_all(work);
  WriteAll(work / "sub" / "x.c", "int from_dialog(void)\n{\n}\n");
  WriteAll(work / "setting" / "Mine.hilight", "04,from\r\n");
  std::string setting = Narrow(work / "setting");
  SetEnv("SettingPath", &setting);
  std::string number = "#";
  SetEnv("GrepDlg", &number, 1);
  HKEY key = CreateKey("Tarntags");
  const char history[] = "C:\\old\\*.h";
  RegSetValueExA(key, "FileHist0", 0, REG_SZ, reinterpret_cast<const BYTE*>(history), sizeof history);
  const char rule[] = "Mine.hilight";
  RegSetValueExA(key, "hilight", 0, REG_SZ, reinterpret_cast<const BYTE*>(rule), sizeof rule);
  RegCloseKey(key);

  ASSERT_EQ(0u, RunTags(work, "/C932", &process));
  HWND dialog = WaitForWindow(process, L"TarnTags");
  ASSERT_NE(nullptr, dialog);
  HWND names = GetDlgItem(dialog, IDC_TAGS_NAMES);
  char cls[32] = "";
  GetClassNameA(names, cls, sizeof cls);
  EXPECT_STREQ("ComboBox", cls);
  EXPECT_EQ(1, SendMessageA(names, CB_GETCOUNT, 0, 0));
  EXPECT_EQ("*.c;*.cpp", ControlText(dialog, IDC_TAGS_NAMES));
  HWND rules = GetDlgItem(dialog, IDC_TAGS_RULE);
  EXPECT_EQ(3, SendMessageA(rules, CB_GETCOUNT, 0, 0));   // Mine.hilight, the C scanner, (Auto)
  EXPECT_EQ(0, SendMessageA(rules, CB_GETCURSEL, 0, 0));

  // Down in the closed list opens it with the history entry in the field.
  HWND field = FindWindowExA(names, nullptr, "Edit", nullptr);
  ASSERT_NE(nullptr, field);
  SendMessageA(names, CB_SETCURSEL, 0, 0);
  // The list stays open only while the combo has the focus of the dialog's thread.
  DWORD dialogThread = GetWindowThreadProcessId(dialog, nullptr);
  AttachThreadInput(GetCurrentThreadId(), dialogThread, TRUE);
  SetForegroundWindow(dialog);
  SetFocus(field);
  SendMessageA(field, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(SendMessageA(names, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ("C:\\old\\*.h", ControlText(dialog, IDC_TAGS_NAMES));
  SendMessageA(field, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(SendMessageA(names, CB_GETDROPPEDSTATE, 0, 0));
  AttachThreadInput(GetCurrentThreadId(), dialogThread, FALSE);

  SetWindowTextA(names, "sub\\*.c");
  SendMessageA(rules, CB_SETCURSEL, 1, 0);
  SendMessageA(GetDlgItem(dialog, IDC_TAGS_FULLPATH), BM_SETCHECK, BST_CHECKED, 0);
  SetWindowTextA(GetDlgItem(dialog, IDC_TAGS_OUTPUT), "out.tags");
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1u, WaitExit(process));

  EXPECT_EQ(Narrow(work / "sub") + "\\x.c(1) : int from_dialog(void)\r\n", ReadAll(work / "sub" / "out.tags"));
  EXPECT_EQ("*.c", TagsValue("wildcard"));
  EXPECT_EQ("", TagsValue("hilight"));
  EXPECT_EQ(Narrow(work / "sub") + "\\*.c", TagsValue("FileHist0"));
  EXPECT_EQ("C:\\old\\*.h", TagsValue("FileHist1"));
}

// With a person at the dialog a source that cannot be opened still asks Retry or Cancel,
// and Cancel goes on without it.
TEST_F(TagsDialog, ASourceThatCannotBeOpenedAsksThePerson) {
  fs::path work = ProgramFolder() / "askopen";
  HWND dialog = StartInFolder(work, "int x(void) { return 0; }\n", 1);
  ASSERT_NE(nullptr, dialog);
  WriteAll(work / "y.c", "int y(void) { return 0; }\n");
  HANDLE held = CreateFileW((work / "y.c").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SetWindowTextA(GetDlgItem(dialog, IDC_TAGS_NAMES), "y.c");
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  BoxMatch match;
  match.part = L"y.c - Error at open file.";
  const SeenBox box = AnswerBoxOf(GetProcessId(process), IDCANCEL, match);
  CloseHandle(held);
  ASSERT_NE(nullptr, box.window) << BoxesShownBy(GetProcessId(process));
  EXPECT_EQ(1u, WaitExit(process));
  EXPECT_EQ("", ReadAll(work / "tags"));
}

TEST_F(TagsDialog, CancelWritesNothing) {
  fs::path work = ProgramFolder() / "cancel";
  HWND dialog = StartInFolder(work, "int x(void) { }\n", 2);
  ASSERT_NE(nullptr, dialog);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(0u, WaitExit(process));
  EXPECT_FALSE(fs::exists(work / "tags"));
  EXPECT_EQ("<none>", TagsValue("wildcard"));
}

TEST_F(TagsDialog, OldStyleOpenDialogCarriesTheControls) {
  fs::path work = ProgramFolder() / "oldstyle";
  HWND dialog = StartInFolder(work, "int old_style_dialog(void) { }\n", 0);
  ASSERT_NE(nullptr, dialog);
  EXPECT_NE(nullptr, GetDlgItem(dialog, IDC_TAGS_FOLDERS));
  EXPECT_EQ(2, SendMessageA(GetDlgItem(dialog, IDC_TAGS_RULE), CB_GETCOUNT, 0, 0));
  SetWindowTextA(GetDlgItem(dialog, IDC_TAGS_NAMES), "*.c");
  SetFocus(nullptr);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1u, WaitExit(process));
  EXPECT_EQ("x.c(1) : int old_style_dialog(void) { }\r\n", ReadAll(work / "tags"));
}

}  // namespace

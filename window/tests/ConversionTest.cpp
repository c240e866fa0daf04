// The conversions of the selected text: the default filter library's functions as the
// editor calls them, the filter menu built from the configured libraries, and a real
// editor indenting the lines of a selection with Tab, converting a selection by command,
// typing spaces to its manual tab stops and opening a link found in a search folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <tlhelp32.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "shell/EditorInstance.h"
#include "platform/RegistryTable.h"
#include "search/ConversionFilter.h"
#include "window/FilterCommands.h"
#include "window/tests/MenuTestSupport.h"
#include "window/tests/KeyInput.h"
#include "window/tests/OnScreenEditor.h"

namespace {

// Values the test writes into the editors' settings, put back as they were at its end.
class KeptSettings {
 public:
  void Write(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY k = OpenSettingsKey(key, 1);
    Kept kept = {key, name, 0, {}, false};
    BYTE old[512];
    DWORD oldSize = sizeof old;
    kept.present = RegistryApi.QueryValueEx(k, name, nullptr, &kept.type, old, &oldSize) == ERROR_SUCCESS;
    if (kept.present) kept.bytes.assign(old, old + oldSize);
    kept_.push_back(kept);
    RegistryApi.SetValueEx(k, name, 0, type, static_cast<const BYTE*>(data), size);
    CloseSettingsKey(k);
  }
  void Dword(const char* key, const char* name, DWORD value) { Write(key, name, REG_DWORD, &value, sizeof value); }
  void Text(const char* key, const char* name, const std::string& text) {
    Write(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }
  void Restore() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      HKEY k = OpenSettingsKey(it->key, 1);
      if (it->present) RegistryApi.SetValueEx(k, it->name, 0, it->type, it->bytes.data(), static_cast<DWORD>(it->bytes.size()));
      else RegistryApi.DeleteValue(k, it->name);
      CloseSettingsKey(k);
    }
    kept_.clear();
  }
  ~KeptSettings() { Restore(); }

 private:
  struct Kept {
    const char* key;
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    bool present;
  };
  std::vector<Kept> kept_;
};

// --- the default library, called as the editor calls it -----------------------------------

struct FilterLibraryModule {
  HMODULE module = LoadLibraryW((BinFolder() + L"\\TwFilter.twf64").c_str());
  ~FilterLibraryModule() {
    if (module) FreeLibrary(module);
  }
  const FilterEntry* Entry(const char* name) {
    auto enumerate = reinterpret_cast<PFN_EnumTarnwickFilter>(
        reinterpret_cast<void*>(GetProcAddress(module, "EnumTarnwickFilter")));
    for (const FilterEntry* e = enumerate ? enumerate() : nullptr; e && e->size == 40; ++e)
      if (strcmp(e->exportName, name) == 0) return e;
    return nullptr;
  }
  // The result as UTF-16 (a text filter's bytes widened one by one), or "<null>".
  std::wstring Run(const char* name, const char* parameter, const std::wstring& text) {
    const FilterEntry* entry = Entry(name);
    if (!entry) return L"<no entry>";
    void* function = reinterpret_cast<void*>(GetProcAddress(module, name));
    char buffer[261] = {};
    strcpy(buffer, parameter);
    HGLOBAL result;
    if (entry->codePageText) {
      std::string bytes;
      for (wchar_t c : text) bytes.push_back(static_cast<char>(c));
      result = reinterpret_cast<PFN_FilterText>(function)(nullptr, bytes.c_str(), 932, buffer, 260);
    } else {
      result = reinterpret_cast<PFN_FilterWide>(function)(nullptr, text.c_str(), buffer, 260);
    }
    if (!result) return L"<null>";
    std::wstring out;
    if (entry->codePageText) {
      for (const char* p = static_cast<const char*>(GlobalLock(result)); *p; ++p)
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    } else {
      out = static_cast<const wchar_t*>(GlobalLock(result));
    }
    GlobalUnlock(result);
    GlobalFree(result);
    return out;
  }
};

TEST(DefaultFilters, ConvertTheTextTheEditorGivesThem) {
  FilterLibraryModule library;
  ASSERT_NE(nullptr, library.module);
  struct Case {
    const char* function;
    const char* parameter;
    std::wstring text, want;
  } cases[] = {
      {"Indent", "8", L"a\r\nb\r\n", L"\ta\r\n\tb\r\n"},
      {"Indent", "4s", L"a\n\nb", L"    a\n\n    b"},   // an empty line stays empty
      {"Indent", "", L"x\ry", L"\tx\r\ty"},            // CR alone ends a line too
      // An escape's bytes may look like line ends: it is one character.
      {"Indent", "8", L"\x1A\x0A\x0D\x41z\r\n", L"\t\x1A\x0A\x0D\x41z\r\n"},
      {"UnIndent", "4s", L"    a\r\n  b\r\n\tc\r\nd\r\n      e", L"a\r\nb\r\nc\r\nd\r\n  e"},
      {"UnIndent", "4", L" \tx\r\n", L"x\r\n"},        // blanks and then a tab: one level
      {"UnIndent", "4", L"a\r\nb\r\n", L"<null>"},      // nothing to take away
      {"ToSpace", "4", L"a\tb\r\n\t\tc", L"a   b\r\n        c"},
      {"ToSpace", "4", L"\x3042\tb", L"\x3042  b"},    // a full-width character takes two columns
      {"ToTab", "4", L"a   b\r\n        x\r\na b", L"a\tb\r\n\t\tx\r\na b"},
      {"ToUpper", "", L"abc\xFF41", L"ABC\xFF21"},
      {"ToLower", "", L"ABC", L"abc"},
      {"ToZenkakuAlnum", "", L"A1 !", L"\xFF21\xFF11\x3000\xFF01"},
      {"ToHankakuAlnum", "", L"\xFF21\xFF11\x3000\x3042", L"A1 \x3042"},
      {"ToHankakuKataOnly", "", L"\x30A2\xFF21", L"\xFF71\xFF21"},   // the letter stays full width
      {"ToZenkakuKataOnly", "", L"\xFF71" L"A", L"\x30A2" L"A"},
      {"ToZenkakuHira", "", L"\x30A2", L"\x3042"},
      {"ToZenkakuKata", "", L"\x3042", L"\x30A2"},
      {"ToHankaku", "", L"\xFF21", L"A"},
      // Each position keeps its line end: the last line stays without one.
      {"Sort", "0", L"b\r\nc\na", L"a\r\nb\nc"},
      {"Sort", "1", L"b\r\nc\r\na\r\n", L"c\r\nb\r\na\r\n"},
      // The column sort's form: by a named TSV field upwards, by a CSV field downwards.
      {"Sort", "0     100001011\"1", L"x\t2\r\ny\t1\r\nz\t3", L"y\t1\r\nx\t2\r\nz\t3"},
      {"Sort", "1     110001011\"1", L"a,2\nb,3\nc,1", L"b,3\na,2\nc,1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, library.Run(c.function, c.parameter, c.text)) << c.function << " " << c.parameter;
  // The indents take whole lines of the editor's own text; the rest whatever is selected.
  const FilterEntry* indent = library.Entry("Indent");
  ASSERT_NE(nullptr, indent);
  EXPECT_EQ(1, indent->wholeLines);
  EXPECT_EQ(1, indent->codePageText);
  EXPECT_EQ(0, library.Entry("ToUpper")->wholeLines);
}

TEST(FilterMenu, ListsEveryLibrarysFiltersByTheirCommands) {
  struct Text {
    const char* name;
    char key;
    bool free;
    const char* want;
  } texts[] = {
      {"Upper case", 'U', true, "Upper case(&U)"},
      {"Sort...", 'O', true, "Sort(&O)..."},
      {"Upper case", 'U', false, "Upper case"},   // the letter is taken already
      {"Plain", 0, true, "Plain"},
  };
  for (const Text& t : texts) {
    char out[100];
    FilterMenuText(t.name, t.key, t.free, out, sizeof out);
    EXPECT_STREQ(t.want, out);
  }

  MenuTestInstance t;
  // The test library as the second library, its second filter switched off.
  FilterAddinEntry addin = {};
  strcpy(addin.path, "TwTestFilter");
  memcpy(addin.name, "101", 3);
  addin.nameLength = 3;
  SettingsRecord& live = t.get()->config.live;
  live.filterAddins = &addin;
  live.filterAddinCount = 1;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 9999, L"old");
  FillFilterMenu(t.get(), menu);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  ASSERT_EQ(14u + 1 + 2, ids.size());
  EXPECT_EQ(CMD_FILTER_FIRST, static_cast<int>(ids[0]));
  EXPECT_EQ(CMD_FILTER_FIRST + 13, static_cast<int>(ids[13]));
  EXPECT_TRUE(GetMenuState(menu, 14, MF_BYPOSITION) & MF_SEPARATOR) << "a separator between the libraries";
  EXPECT_EQ((std::vector<UINT>{CMD_FILTER_FIRST + 32, CMD_FILTER_FIRST + 34}), std::vector<UINT>(ids.begin() + 15, ids.end()));
  WCHAR text[100];
  GetMenuStringW(menu, 0, text, 100, MF_BYPOSITION);
  EXPECT_STREQ(L"Indent(&I)", text);
  GetMenuStringW(menu, CMD_FILTER_FIRST + 13, text, 100, MF_BYCOMMAND);
  EXPECT_STREQ(L"Sort(&O)...", text);
  GetMenuStringW(menu, CMD_FILTER_FIRST + 32, text, 100, MF_BYCOMMAND);
  EXPECT_STREQ(L"Upper", text) << "U is Upper case's already";
  EXPECT_TRUE(GetMenuState(menu, CMD_FILTER_FIRST, MF_BYCOMMAND) & MF_GRAYED) << "nothing is selected";
  DestroyMenu(menu);
  live.filterAddins = nullptr;
  live.filterAddinCount = 0;
}

// --- a real editor ----------------------------------------------------------------------------

class ConversionEditor : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-conversions.txt"; }
  std::string DocumentText() override { return "alpha\r\nbeta\r\n\r\ngamma\r\n"; }
  void Configure() override { kept_.Dword("Default", "Tab", 4); }
  void Unconfigure() override { kept_.Restore(); }

  void Command(uint16_t command) {
    DWORD_PTR answer;
    SendMessageTimeoutW(frame_, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  bool Modified() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(frame_, WMX_QUERY_MODIFIED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return answer != 0;
  }
  // Keys reach the editor through the display server: waits until they made the document
  // modified (a query), then saves it and reads the file back.
  std::string SavedAfterKeys() {
    SettleUntil([&] { return Modified(); });
    return Saved();
  }
  std::string Saved() {
    Command(CMD_SAVE);
    std::string bytes;
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    char buffer[512];
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr)) bytes.assign(buffer, got);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return bytes;
  }

  KeptSettings kept_;
};

TEST_F(ConversionEditor, TabIndentsTheSelectedLinesAndShiftTabTakesTheIndentBack) {
  Press({VK_SHIFT}, VK_DOWN);
  Press({VK_SHIFT}, VK_DOWN);
  Press({}, VK_TAB);
  EXPECT_EQ("\talpha\r\n\tbeta\r\n\r\ngamma\r\n", SavedAfterKeys());
  // The caret stands behind the indented lines: the next two lines, empty one included.
  Press({VK_SHIFT}, VK_DOWN);
  Press({VK_SHIFT}, VK_DOWN);
  Press({}, VK_TAB);
  EXPECT_EQ("\talpha\r\n\tbeta\r\n\r\n\tgamma\r\n", SavedAfterKeys()) << "an empty line gets no indent";
  Command(CMD_TOP_OF_FILE);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_CURSOR_DOWN);
  Command(CMD_CURSOR_DOWN);
  Press({VK_SHIFT}, VK_TAB);
  EXPECT_EQ("alpha\r\nbeta\r\n\r\n\tgamma\r\n", SavedAfterKeys());
  Command(CMD_UNDO);
  EXPECT_EQ("\talpha\r\n\tbeta\r\n\r\n\tgamma\r\n", Saved()) << "one undo takes the whole unindent back";
}

TEST_F(ConversionEditor, ConversionCommandsWorkOnTheSelection) {
  Command(CMD_SELECT_ALL);
  Command(CMD_TO_UPPER_CASE);
  EXPECT_EQ("ALPHA\r\nBETA\r\n\r\nGAMMA\r\n", Saved());
  Command(CMD_SELECT_ALL);
  Command(CMD_SORT);
  EXPECT_EQ("\r\nALPHA\r\nBETA\r\nGAMMA\r\n", Saved());
  Command(CMD_UNDO);
  EXPECT_EQ("ALPHA\r\nBETA\r\n\r\nGAMMA\r\n", Saved());
  // The filter menu's first item of the default library is Indent.
  Command(CMD_SELECT_ALL);
  Command(CMD_FILTER_FIRST);
  EXPECT_EQ("\tALPHA\r\n\tBETA\r\n\r\n\tGAMMA\r\n", Saved());
  Command(CMD_SELECT_ALL);
  Command(CMD_UNINDENT);
  EXPECT_EQ("ALPHA\r\nBETA\r\n\r\nGAMMA\r\n", Saved());
  Command(CMD_SELECT_ALL);
  Command(CMD_INDENT);
  Command(CMD_SELECT_ALL);
  Command(CMD_SHIFT_TAB);
  EXPECT_EQ("ALPHA\r\nBETA\r\n\r\nGAMMA\r\n", Saved());
}

// A 32-bit filter library with the bridge allowed ("X64" bit 2): its filters come from
// the helper process (this build's stand-in runs the library's x64 twin) and run from the
// filter menu's commands; the helper is gone when the run is over.
class BridgedFilterLibrary : public ConversionEditor {
 protected:
  const char* DocumentName() override { return "tw-bridged-filter.txt"; }
  void Configure() override {
    name_ = "tw-bridged-" + std::to_string(GetCurrentProcessId());
    const std::string bin = Narrow(BinFolder());
    std::string bytes;
    HANDLE in = CreateFileA((bin + "\\BridgeTestLib.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in != INVALID_HANDLE_VALUE) {
      bytes.resize(GetFileSize(in, nullptr));
      DWORD got = 0;
      ReadFile(in, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
      CloseHandle(in);
    }
    ASSERT_GT(bytes.size(), 512u) << "BridgeTestLib.dll is missing";
    LONG pe;
    memcpy(&pe, &bytes[60], 4);
    bytes[pe + 4] = 0x4C;   // the x86 machine: the editor cannot load it itself
    bytes[pe + 5] = 0x01;
    library_ = bin + "\\" + name_ + ".twf";
    HANDLE out = CreateFileA(library_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(out);
    kept_.Dword("Env", "X64", 2);
    kept_.Dword("Env\\Filter64", "c", 1);
    kept_.Text("Env\\Filter64", "filter00", name_ + ",");
  }
  void Unconfigure() override {
    kept_.Restore();
    DeleteFileA(library_.c_str());
  }
  static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
  bool HelperRuns() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e = {sizeof e};
    bool found = false;
    for (BOOL ok = Process32FirstW(snap, &e); ok && !found; ok = Process32NextW(snap, &e))
      found = e.th32ParentProcessID == editor_.pi.dwProcessId && _wcsicmp(e.szExeFile, L"TwDll64x32.bin") == 0;
    CloseHandle(snap);
    return found;
  }
  std::string name_, library_;
};

TEST_F(BridgedFilterLibrary, FilterMenuCommandRunsTheLibraryInTheHelper) {
  Command(CMD_SELECT_ALL);
  // The second library's block starts at 6032: its first filter upper-cases.
  Command(CMD_FILTER_FIRST + 32);
  EXPECT_EQ("ALPHA\r\nBETA\r\n\r\nGAMMA\r\n", Saved());
  EXPECT_FALSE(HelperRuns()) << "the helper stays after the filter ran";
}

// Manual tab stops at every sixth column (the stored stop widths): Tab types the blanks to
// the next of them, where the fixed width of 4 would stop at 4 and 8.
class ManualTabStops : public ConversionEditor {
 protected:
  const char* DocumentName() override { return "tw-manual-stops.txt"; }
  std::string DocumentText() override { return "ab\r\n"; }
  void Configure() override {
    kept_.Dword("Default", "Tab", static_cast<DWORD>(-4));
    kept_.Dword("Default", "TabMode", 2);
    const uint16_t stops[2] = {6, 0};
    kept_.Write("Default", "TabStop", REG_BINARY, stops, sizeof stops);
  }
};

TEST_F(ManualTabStops, TabTypesBlanksToTheNextStop) {
  Press({}, VK_END);
  Press({}, VK_TAB);
  EXPECT_EQ("ab    \r\n", SavedAfterKeys());
  Press({}, VK_TAB);
  EXPECT_EQ("ab" + std::string(10, ' ') + "\r\n", SavedAfterKeys());
}

// A link the user opens in the editor that is not where the document stands is looked for
// in the file search folders.
class LinkInSearchFolder : public ConversionEditor {
 protected:
  const char* DocumentName() override { return "tw-link-source.txt"; }
  std::string DocumentText() override { return "tw-linked-target.txt\r\n"; }
  void Configure() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "tw-search-folder";
    CreateDirectoryA(folder_.c_str(), nullptr);
    target_ = folder_ + "\\tw-linked-target.txt";
    HANDLE file = CreateFileA(target_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    kept_.Text("Env", "SearchPath", folder_);
    kept_.Dword("Env", "TacidOpen", 1);
  }
  void Unconfigure() override {
    kept_.Restore();
    DeleteFileA(target_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  std::string folder_, target_;
};

TEST_F(LinkInSearchFolder, OpensTheFileFoundThere) {
  Command(CMD_TOP_OF_FILE);
  Command(CMD_BEGIN_SELECTION);
  Command(CMD_TO_BOTTOM_OF_LINE);
  PostMessageW(frame_, WM_COMMAND, CMD_OPEN_IT_IN_EDITOR, 0);
  // A second editor starts on the found file.
  HWND other = nullptr;
  for (int i = 0; i < 200 && !other; ++i, Sleep(100)) {
    for (HWND w = FindWindowW(L"Tarnwick32Class", nullptr); w; w = FindWindowExW(nullptr, w, L"Tarnwick32Class", nullptr)) {
      WCHAR title[300] = L"";
      GetWindowTextW(w, title, 300);
      if (w != frame_ && wcsstr(title, L"tw-linked-target")) other = w;
    }
  }
  ASSERT_NE(nullptr, other) << "no editor opened the file of the search folder";
  DWORD pid = 0;
  GetWindowThreadProcessId(other, &pid);
  PostMessageW(other, WM_CLOSE, 0, 0);
  if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

}  // namespace

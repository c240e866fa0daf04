// The small settings dialogs in a real editor, opened by their commands as the menus send
// them: the character code at the caret for documents of three encodings.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "dialogs/ConfigDialogIds.h"
#include "config/SettingsStore.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/SmallDialogIds.h"
#include "platform/Messages.h"

namespace {

HWND Child(HWND frame, const WCHAR* cls) { return FindWindowExW(frame, nullptr, cls, nullptr); }

std::string ItemText(HWND dialog, int id) {
  char text[128] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// One editor on a file of the text; ended, and the file deleted, with the object.
struct EditorOnFile {
  Editor editor;
  HWND frame = nullptr, client = nullptr;
  std::wstring file;
  bool Start(const wchar_t* name, const char* text) {
    BindEditorsRegistryTable();
    if (CountFrames() != 0) return false;
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
    file = WriteTempFile(name, text);
    if (!editor.Start(L"\"" + file + L"\"")) return false;
    frame = FindWindowOf(editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
    client = frame ? Child(frame, L"TW32CLIENT") : nullptr;
    return client != nullptr;
  }
  ~EditorOnFile() {
    if (editor.pi.hProcess) {
      TerminateProcess(editor.pi.hProcess, 0);
      editor.Wait(5000);
    }
    if (!file.empty()) DeleteFileW(file.c_str());
  }
};

}  // namespace

// The same text in three encodings: the second character is HIRAGANA A wherever it came from.
TEST(SettingsDialogsProcess, TheCharacterCodeOfTheCaretInEveryEncoding) {
  const struct {
    const wchar_t* name;
    const char* text;
  } files[] = {
      {L"tw_charcode_sjis.txt", "a\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8 \x82\xA9\x82\xAB\x82\xAD\r\n"},
      // The trail byte 0xFE of the kanji after the blank has no place in Shift-JIS: read as EUC.
      {L"tw_charcode_euc.txt", "a\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA \xB0\xFE\xA4\xAD\xA4\xAF\r\n"},
      {L"tw_charcode_utf8.txt",
       "a\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A \xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F\r\n"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(testing::Message() << "file " << f.text);
    EditorOnFile e;
    ASSERT_TRUE(e.Start(f.name, f.text)) << "an editor on the file (none of another test running)";
    Editor& editor = e.editor;
    HWND frame = e.frame, client = e.client;
    PostMessageW(client, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(frame, WM_COMMAND, CMD_SHOW_CHARACTER_CODE, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(editor.pi.dwProcessId, L"Show character code")) != nullptr; },
                        10000))
        << WindowsOfProcess(editor);
    EXPECT_EQ("Shift-JIS:", ItemText(dialog, IDC_CHAR_CODE_CP_LABEL));
    EXPECT_EQ("0x82A0", ItemText(dialog, IDC_CHAR_CODE_CP));
    EXPECT_EQ("0xA4A2", ItemText(dialog, IDC_CHAR_CODE_EUC));
    EXPECT_EQ("0x2422", ItemText(dialog, IDC_CHAR_CODE_JIS));
    EXPECT_EQ("0x3042", ItemText(dialog, IDC_CHAR_CODE_UNICODE));
    EXPECT_EQ("0xE38182", ItemText(dialog, IDC_CHAR_CODE_UTF8));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed it";
  }
}

// "C&lear history..." opens the environment dialog at its Privacy page.
TEST(SettingsDialogsProcess, ClearHistoryOpensThePrivacyPage) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_clear_history.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  PostMessageW(e.frame, WM_COMMAND, CMD_CLEAR_HISTORY, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(e.editor.pi.dwProcessId, L"Environment")) != nullptr; }, 10000))
      << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2100)) != nullptr && IsWindowVisible(page); }, 5000))
      << "the Privacy page shown";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

// The ruler menu's Tab stop "S&pecify..." with a width of the menu's own opens the
// file-type configuration at its Tab page, where the width is typed.
TEST(SettingsDialogsProcess, TabStopSpecifyOpensTheTabPage) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_tab_specify.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(e.frame, WM_COMMAND, CMD_TAB_WIDTH_4, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  PostMessageW(e.frame, WM_COMMAND, CMD_TAB_WIDTH_SPECIFY, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(e.editor.pi.dwProcessId, L"Configration for each file type")) != nullptr; },
                      10000))
      << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_TAB_WIDTH)) != nullptr && IsWindowVisible(page); }, 5000))
      << "the Tab page shown";
  if (page) EXPECT_NE(ItemText(page, IDC_TAB_WIDTH), "") << "the width box of the page";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

// "R&egister macro..." opens the registration dialog at its first group.
TEST(SettingsDialogsProcess, RegisterMacroOpensItsDialog) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_register_macro.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  PostMessageW(e.frame, WM_COMMAND, CMD_REGISTER_MACRO, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(e.editor.pi.dwProcessId, L"Macro Registration")) != nullptr; },
                      10000))
      << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_MACRO_TITLE)) != nullptr && IsWindowVisible(page); },
                      5000))
      << "the rows of 1-10";
  char label[32] = "";
  if (page) GetDlgItemTextA(page, IDC_MACRO_LABEL + 9, label, sizeof label);
  EXPECT_STREQ("macro1&0:", label);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

namespace {

// The environment dialog's Window page (the one with the toolbar's and the tab mode's buttons).
HWND WindowPageOf(HWND dialog) {
  for (HWND w = FindWindowExW(dialog, nullptr, L"#32770", nullptr); w; w = FindWindowExW(dialog, w, L"#32770", nullptr))
    if (GetDlgItem(w, 303) && GetDlgItem(w, 1240)) return w;
  return nullptr;
}

DWORD StoredEnvDword(const char* name) {
  HKEY key = OpenSettingsKey("Env", 0);
  const DWORD v = QuerySettingDword(key, name, 0xDEADBEEF);
  CloseSettingsKey(key);
  return v;
}

}  // namespace

// The Window page's "D&etail..." of the tab mode and "De&sign..." of the toolbar open their
// dialogs over the environment dialog; their OK stores at once, whatever the environment
// dialog's own ending.
TEST(SettingsDialogsProcess, TheWindowPageOpensTabModeAndToolbarCustomize) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_tab_mode_detail.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  const DWORD tabEditBefore = StoredEnvDword("TabEdit");
  PostMessageW(e.frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 10000)) << WindowsOfProcess(e.editor);
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = WindowPageOf(dialog)) != nullptr; }, 5000)) << "the Window page";
  if (IsDlgButtonChecked(page, 1331) != BST_CHECKED) PostMessageW(GetDlgItem(page, 1331), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(page, 303)) != 0; }, 5000)) << "Ta&b mode enables D&etail...";
  PostMessageW(GetDlgItem(page, 303), BM_CLICK, 0, 0);
  HWND tabs = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tabs = DialogOf(pid, L"Detail of tab mode")) != nullptr; }, 10000))
      << WindowsOfProcess(e.editor);
  HWND order = PageWith(tabs, 1442);
  ASSERT_NE(nullptr, order) << "the Order page made with the dialog";
  SendDlgItemMessageW(order, 1442, CB_SETCURSEL, 2, 0);   // "Insert right"
  PostMessageW(tabs, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(tabs); }, 5000)) << "OK closed it";
  EXPECT_TRUE(WaitFor([&] { return (StoredEnvDword("TabEdit") & 0x700) == 0x200; }, 5000))
      << "the new tab position stored: " << std::hex << StoredEnvDword("TabEdit");
  const DWORD tabModeBefore = tabEditBefore == 0xDEADBEEF ? 0 : tabEditBefore & 1;
  EXPECT_EQ(tabModeBefore, StoredEnvDword("TabEdit") & 1) << "the Window page's own check waits for its OK";

  PostMessageW(GetDlgItem(page, 1240), BM_CLICK, 0, 0);
  HWND toolbar = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (toolbar = DialogOf(pid, L"Toolbar customize")) != nullptr; }, 10000))
      << WindowsOfProcess(e.editor);
  HWND design = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (design = PageWith(toolbar, 2342)) != nullptr && IsWindowVisible(design); }, 5000))
      << "De&sign... opens the Design page";
  const DWORD tbFlatBefore = StoredEnvDword("TbFlat");
  const bool flat = tbFlatBefore != 0xDEADBEEF && (tbFlatBefore & 1) != 0;
  PostMessageW(GetDlgItem(design, 1244), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return (IsDlgButtonChecked(design, 1244) == BST_CHECKED) != flat; }, 5000));
  PostMessageW(toolbar, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(toolbar); }, 5000)) << "OK closed it";
  EXPECT_TRUE(WaitFor([&] { return ((StoredEnvDword("TbFlat") & 1) != 0) != flat; }, 5000)) << "&Flat stored";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed the environment dialog";
  EXPECT_NE(0u, StoredEnvDword("TabEdit") & 0x700) << "Cancel of the environment takes back nothing the tab dialog stored";
  // The lane's other editors start with the values found here.
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "TabEdit", tabEditBefore == 0xDEADBEEF ? 0 : tabEditBefore);
  WriteSettingDword(key, "TbFlat", tbFlatBefore == 0xDEADBEEF ? 0 : tbFlatBefore);
  CloseSettingsKey(key);
}

// The ruler menu's "&Detail of ruler..." opens the environment's ruler dialog over the
// window; its OK stores at once.
TEST(SettingsDialogsProcess, TheRulerDetailStoresItsMargins) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_ruler_detail.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  HKEY key = OpenSettingsKey("Env", 1);
  uint8_t before[128] = {};
  int size = 0;
  ReadSettingBinary(key, "ExEnv2", before, sizeof before, &size);
  CloseSettingsKey(key);
  PostMessageW(e.frame, WM_COMMAND, CMD_RULER_DETAIL, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Detail of ruler (environment)")) != nullptr; }, 10000))
      << WindowsOfProcess(e.editor);
  SetDlgItemTextA(dialog, 2029, "6");
  SetDlgItemTextA(dialog, 2025, "5");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed it";
  uint8_t after[128] = {};
  EXPECT_TRUE(WaitFor([&] {
    HKEY k = OpenSettingsKey("Env", 0);
    ReadSettingBinary(k, "ExEnv2", after, sizeof after, nullptr);
    CloseSettingsKey(k);
    return after[3] == 6 && after[4] == 5;
  }, 5000)) << "the margins stored: " << int(after[3]) << ", " << int(after[4]);
  // The lane's other editors start with the margins found here.
  after[3] = before[3];
  after[4] = before[4];
  key = OpenSettingsKey("Env", 1);
  WriteSettingBinary(key, "ExEnv2", after, size > 78 ? size : 78);
  CloseSettingsKey(key);
}

namespace {

// A control of the id under any visible dialog of the process (the system's file dialogs
// hold the program's controls in a child dialog of their own).
HWND ControlOf(DWORD pid, int id) {
  struct Find {
    DWORD pid;
    int id;
    HWND found;
  } find = {pid, id, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || !IsWindowVisible(w)) return TRUE;
        EnumChildWindows(
            w,
            [](HWND child, LPARAM q) -> BOOL {
              auto* g = reinterpret_cast<Find*>(q);
              if (GetDlgCtrlID(child) != g->id || !IsWindowVisible(child)) return TRUE;
              g->found = child;
              return FALSE;
            },
            p);
        return f->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The Env value, or `missing` when there is none.
DWORD EnvDwordOr(const char* name, DWORD missing) {
  HKEY key = OpenSettingsKey("Env", 0);
  const DWORD v = QuerySettingDword(key, name, missing);
  CloseSettingsKey(key);
  return v;
}

// An Env value put back as the test found it, however the test ends: the lane's other
// editors start with it.
constexpr DWORD kMissing = 0xDEADBEEF;
struct KeptEnvDword {
  const char* name;
  DWORD before;
  explicit KeptEnvDword(const char* n) : name(n), before(EnvDwordOr(n, kMissing)) {}
  void Set(DWORD value) const {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, name, value);
    CloseSettingsKey(key);
  }
  ~KeptEnvDword() {
    HKEY key = OpenSettingsKey("Env", 1);
    if (before == kMissing) RegistryApi.DeleteValue(key, name);
    else WriteSettingDword(key, name, before);
    CloseSettingsKey(key);
  }
};

}  // namespace

// "Setting of auto..." of the system's open dialogs (hooked, of both generations) opens
// "Auto sense encoding" over the dialog; its OK stores the environment at once, the open
// dialog still standing.
TEST(SettingsDialogsProcess, TheOpenDialogsAutoButtonOpensTheAutoSenseDialog) {
  const struct {
    const char* what;
    DWORD openDlg;
  } cases[] = {{"explorer-style", 13}, {"old-style", 15}};
  BindEditorsRegistryTable();
  const KeptEnvDword openDlg("OpenDlg"), autoSense("AutoCharCode");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openDlg.Set(c.openDlg);
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_open_auto_sense.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    const DWORD pid = e.editor.pi.dwProcessId;
    const bool sense = EnvDwordOr("AutoCharCode", 1) != 0;
    PostMessageW(e.frame, WM_COMMAND, CMD_OPEN, 0);
    HWND button = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (button = ControlOf(pid, 1393)) != nullptr && IsWindowEnabled(button); }, 15000))
        << "the open dialog with its \"Setting of auto...\":" << WindowsOfProcess(e.editor);
    HWND open = GetAncestor(button, GA_ROOT);
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Auto sense encoding")) != nullptr; }, 10000))
        << WindowsOfProcess(e.editor);
    EXPECT_EQ(open, GetWindow(dialog, GW_OWNER)) << "over the open dialog";
    EXPECT_EQ(sense, IsDlgButtonChecked(dialog, 1022) == BST_CHECKED) << "the environment's switch shown";
    PostMessageW(GetDlgItem(dialog, 1022), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return (IsDlgButtonChecked(dialog, 1022) == BST_CHECKED) != sense; }, 5000));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed it";
    EXPECT_TRUE(WaitFor([&] { return (EnvDwordOr("AutoCharCode", 1) != 0) != sense; }, 5000)) << "the switch stored";
    EXPECT_TRUE(IsWindowVisible(open)) << "the open dialog stands";
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(open); }, 5000)) << "Cancel closed the open dialog";
  }
}

// A library named in the environment by another editor reaches this one: after the
// environment's change the window's search binds the named library, and the Environment
// page shows its name (the page binds through the window's own copy of the name, and a
// copy left behind bound the library named before, for good).
TEST(SettingsDialogsProcess, ALibraryNamedElsewhereIsTheOneTheWindowBinds) {
  BindEditorsRegistryTable();
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring copy = std::wstring(temp) + L"tw-regex-named-" + std::to_wstring(GetCurrentProcessId()) + L".dll";
  ASSERT_TRUE(CopyFileW((BinFolder() + L"\\TWJRE.DLL").c_str(), copy.c_str(), FALSE)) << "the library beside the editor";
  char named[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, copy.c_str(), -1, named, sizeof named, nullptr, nullptr);
  const KeptEnvDword preSelect("PreSelect");
  // The library's name and its copy go again however the test ends (the copy once the
  // editor that loaded it has ended).
  struct KeptLibrary {
    std::wstring copy;
    char before[MAX_PATH] = "";
    explicit KeptLibrary(const std::wstring& c) : copy(c) {
      HKEY key = OpenSettingsKey("Env", 0);
      ReadSettingString(key, "JreDll64", before, sizeof before);
      CloseSettingsKey(key);
    }
    ~KeptLibrary() {
      HKEY key = OpenSettingsKey("Env", 1);
      WriteSettingString(key, "JreDll64", before);
      CloseSettingsKey(key);
      DeleteFileW(copy.c_str());
    }
  } kept(copy);
  {
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_regex_named.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    const DWORD pid = e.editor.pi.dwProcessId;
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingString(key, "JreDll64", named);
    CloseSettingsKey(key);
    // As another editor's Environment page tells every editor of a new library.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(e.frame, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored));
    preSelect.Set(ENV_PAGE_ENVIRONMENT);
    PostMessageW(e.frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 10000))
        << WindowsOfProcess(e.editor);
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 1322)) != nullptr && IsWindowVisible(page); }, 5000))
        << "the Environment page";
    const std::string shown = ItemText(page, 349);
    EXPECT_EQ(0u, shown.find(std::string(named) + " V")) << "shown: " << shown;
    const std::wstring base = copy.substr(copy.rfind(L'\\') + 1);
    EXPECT_NE(nullptr, RemoteModule(e.editor.pi.hProcess, base.c_str())) << "the named library bound";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
  }
}

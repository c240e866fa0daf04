// The small settings dialogs in a real editor, opened by their commands as the menus send
// them (the character code at the caret for documents of three encodings), and the
// environment pages' buttons that open dialogs or act at once.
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
#include "platform/HistoryList.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"
#include "shell/SharedMemLink.h"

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
// The dialog only shows: after it the window has its caret on the same character.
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
    // The dialog changes nothing: the window takes the keys again where its caret stood.
    SetForegroundWindow(frame);
    GUITHREADINFO info = {sizeof info};
    EXPECT_TRUE(WaitFor([&] {
      return GetGUIThreadInfo(GetWindowThreadProcessId(client, nullptr), &info) && info.hwndFocus == client &&
             info.hwndCaret == client;
    }, 5000)) << "the text window has the focus and the caret again";
    PostMessageW(frame, WM_COMMAND, CMD_SHOW_CHARACTER_CODE, 0);
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(editor.pi.dwProcessId, L"Show character code")) != nullptr; },
                        10000));
    EXPECT_EQ("0x3042", ItemText(dialog, IDC_CHAR_CODE_UNICODE)) << "the caret stayed on the character";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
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
  if (page) {
    EXPECT_NE(ItemText(page, IDC_TAB_WIDTH), "") << "the width box of the page";
  }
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
  // The dialog opens at the page it was left at, which the tests before this one chose.
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "PreSelect", ENV_PAGE_WINDOW);
  CloseSettingsKey(env);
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

namespace {

// The shown page of a paged dialog that holds the control (several pages use one id).
HWND ShownPageWith(HWND frame, int control) {
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control) && IsWindowVisible(w)) return w;
  return nullptr;
}

// The environment dialog of the editor opened at a page (Env "PreSelect", with "&Advanced"
// on so that every row is listed; both put back after), with the page that holds the
// control once it is shown. The editor stores the page it showed when the dialog has gone:
// Cancel waits for that store, so that the next opening's page is not overwritten by it.
struct EnvironmentAt {
  static constexpr DWORD kUnstored = 0xFFFFFFF0;
  HWND dialog = nullptr, page = nullptr;
  const KeptEnvDword preSelect{"PreSelect"};
  bool Open(EditorOnFile& e, int pageIndex, int control) {
    const KeptEnvDword advanced("Maniac");
    preSelect.Set(static_cast<DWORD>(pageIndex));
    if (EnvDwordOr("Maniac", 0) != 1) {
      // The editor takes the stored environment again, as when another editor changed it.
      advanced.Set(1);
      DWORD_PTR ignored = 0;
      if (!SendMessageTimeoutW(e.frame, WMX_ENV_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored)) return false;
    }
    PostMessageW(e.frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
    const DWORD pid = e.editor.pi.dwProcessId;
    if (!WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 10000)) return false;
    if (!WaitFor([&] { return (page = ShownPageWith(dialog, control)) != nullptr; }, 5000)) return false;
    preSelect.Set(kUnstored);   // read at the opening; the editor's store at the end replaces it
    return true;
  }
  bool Cancel() {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return WaitFor([&] { return !IsWindow(dialog) && EnvDwordOr("PreSelect", kUnstored) != kUnstored; }, 5000);
  }
};

// A history of the shared blocks holds one record of the text.
void AddHistory(HistoryRef list, const wchar_t* text) {
  uint8_t rec[600];
  ASSERT_NE(0u, HistoryMakeStringRecord(rec, reinterpret_cast<const uint16_t*>(text), static_cast<int>(wcslen(text)), 0));
  ASSERT_EQ(1, HistoryInsert(list, rec, 0, 20, 0, 1));
}

// The dialog of the caption opened over the page by its button, closed by Cancel.
void OpensOverPage(DWORD pid, HWND page, int button, const WCHAR* caption) {
  SCOPED_TRACE(testing::Message() << "button " << button);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, button)));
  PostMessageW(GetDlgItem(page, button), BM_CLICK, 0, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, caption)) != nullptr; }, 10000)) << "the dialog opened";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
}

}  // namespace

// The "search dialog" page's delete buttons stand enabled while their history holds
// anything, empty it at a click (every editor's shared block) and go disabled; its
// "Au&to complete..." and the Auto complete page's "Complete at any dialogs..." open the
// dialog of the places that complete.
TEST(SettingsDialogsProcess, TheSearchDialogPageDeletesHistoriesAndOpensCompletion) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_search_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link());
  AddHistory(ShareSearchHistory(blocks.link.view), L"tw-searched");
  AddHistory(ShareReplaceHistory(blocks.link.view), L"tw-replaced");
  {
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_SEARCH_DIALOG, 1028)) << WindowsOfProcess(e.editor);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(env.page, 1028)) != 0; }, 5000)) << "a search history";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 1029))) << "a replace history";
    PostMessageW(GetDlgItem(env.page, 1028), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(GetDlgItem(env.page, 1028)); }, 5000)) << "disabled once used";
    EXPECT_EQ(0, HistoryCount(ShareSearchHistory(blocks.link.view))) << "the search history emptied";
    EXPECT_NE(0, HistoryCount(ShareReplaceHistory(blocks.link.view))) << "the replace history kept";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 1029)));
    PostMessageW(GetDlgItem(env.page, 1029), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(GetDlgItem(env.page, 1029)); }, 5000)) << "disabled once used";
    EXPECT_EQ(0, HistoryCount(ShareReplaceHistory(blocks.link.view))) << "the replace history emptied";
    OpensOverPage(pid, env.page, 1804, L"Complete at any dialogs");
    EXPECT_TRUE(env.Cancel());
  }
  {
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_AUTO_COMPLETE, 1855)) << WindowsOfProcess(e.editor);
    OpensOverPage(pid, env.page, 1855, L"Complete at any dialogs");
    EXPECT_TRUE(env.Cancel());
  }
  blocks.Unlink();
}

namespace {

// The process's shown message box whose text holds part, or null.
HWND BoxWith(DWORD pid, const wchar_t* part) {
  struct Find {
    DWORD pid;
    const wchar_t* part;
    HWND found;
  } find = {pid, part, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        WCHAR cls[16] = L"", text[256] = L"";
        GetClassNameW(w, cls, 16);
        if (owner != f->pid || !IsWindowVisible(w) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
        GetDlgItemTextW(w, 0xFFFF, text, 256);
        if (!wcsstr(text, f->part)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The box of the text came and was answered OK.
bool AnswerBoxWith(DWORD pid, const wchar_t* part) {
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = BoxWith(pid, part)) != nullptr; }, 10000)) return false;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return WaitFor([&] { return !IsWindow(box); }, 5000);
}

std::string TextOf(HWND page, int id) {
  char text[256] = "";
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

}  // namespace

// The Character Drawing page's accelerated drawing asks for the renderer library beside the
// program. Without it the page says so, its buttons and OK refuse it and the option is
// saved off; with a stand-in there the page shows its version, and Cancel stores nothing.
TEST(SettingsDialogsProcess, TheCharacterDrawingPageProbesTheRendererLibrary) {
  BindEditorsRegistryTable();
  const std::wstring beside = BinFolder() + L"\\TwDWrite.dll";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(beside.c_str())) << "no renderer library beside the program";
  const KeptEnvDword dwrite("DWrite");
  dwrite.Set(0);
  {
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_char_drawing.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    const DWORD pid = e.editor.pi.dwProcessId;
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_CHARACTER_DRAWING, 2252)) << WindowsOfProcess(e.editor);
    EXPECT_EQ("", TextOf(env.page, 2260));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2262)));
    PostMessageW(GetDlgItem(env.page, 2252), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TextOf(env.page, 2260) == "(Cannot load DirectWrite library)"; }, 5000))
        << "shown: " << TextOf(env.page, 2260);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 2262))) << "the speed check follows the option";
    PostMessageW(GetDlgItem(env.page, 2262), BM_CLICK, 0, 0);
    EXPECT_TRUE(AnswerBoxWith(pid, L"Cannot load DirectWrite library.")) << "the speed check refused";
    PostMessageW(env.dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(AnswerBoxWith(pid, L"Cannot load DirectWrite library.")) << "OK refuses the option";
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(env.dialog); }, 5000)) << "OK closed the dialog";
    EXPECT_EQ(0u, EnvDwordOr("DWrite", 0) & 0x40) << "saved off";
  }
  ASSERT_TRUE(CopyFileW((BinFolder() + L"\\dwrite2\\TwDWrite.dll").c_str(), beside.c_str(), FALSE))
      << "the stand-in beside the program";
  {
    struct Gone {
      std::wstring path;
      ~Gone() { DeleteFileW(path.c_str()); }
    } gone{beside};
    dwrite.Set(0);
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_char_drawing.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_CHARACTER_DRAWING, 2252)) << WindowsOfProcess(e.editor);
    PostMessageW(GetDlgItem(env.page, 2252), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TextOf(env.page, 2260) == "TwDWrite Version fake 2"; }, 5000))
        << "shown: " << TextOf(env.page, 2260);
    EXPECT_TRUE(env.Cancel());
    EXPECT_EQ(0u, EnvDwordOr("DWrite", 0)) << "Cancel stores nothing";
    TerminateProcess(e.editor.pi.hProcess, 0);
    e.editor.Wait(5000);
  }
}

// The Bookmark page's "&Edit bookmark..." opens the bookmark editor over the page.
TEST(SettingsDialogsProcess, TheBookmarkPageOpensTheBookmarkEditor) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_bookmark_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_BOOKMARK, 2146)) << WindowsOfProcess(e.editor);
  OpensOverPage(e.editor.pi.dwProcessId, env.page, 2146, L"Edit bookmark");
  EXPECT_TRUE(env.Cancel());
}

// The Debug page's "&Detail..." shows the slider's row as the five switches; a combination
// of no row turns the page to "User customized", and the environment's OK stores it.
// Cancel of the detail dialog leaves the page as it was.
TEST(SettingsDialogsProcess, TheDebugPageSetsItsSwitchesOneByOne) {
  BindEditorsRegistryTable();
  const KeptEnvDword ruler("BuggyRuler"), cursor("BuggyTextOut"), scroll("NewScroll"), flags("SpecialFlags");
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_debug_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_DEBUG, 1395)) << WindowsOfProcess(e.editor);
  SendMessageW(env.page, WMX_PAGE_RESET, 0, 0);   // the default row: cursor line only, safety scroll
  HWND custom = GetDlgItem(env.page, 1399);
  ASSERT_FALSE(IsWindowVisible(custom));
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    PostMessageW(GetDlgItem(env.page, 1395), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Debug")) != nullptr && GetDlgItem(dialog, 558); }, 10000))
        << WindowsOfProcess(e.editor);
    const int boxes[5] = {558, 2322, 261, 262, 1328};
    const bool row3[5] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(row3[i], IsDlgButtonChecked(dialog, boxes[i]) == BST_CHECKED) << "box " << boxes[i];
    PostMessageW(GetDlgItem(dialog, 262), BM_CLICK, 0, 0);   // "Special paint for &ruler bug"
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(dialog, 262) == BST_CHECKED; }, 5000));
    PostMessageW(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
    if (!ok) {
      EXPECT_FALSE(IsWindowVisible(custom)) << "Cancel leaves the row";
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 1054)));
    }
  }
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(custom) != 0; }, 5000)) << "no row has the ruler alone: customized";
  EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(GetDlgItem(env.page, 1054)); }, 5000))
      << "the slider is off in custom mode";
  PostMessageW(env.dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(env.dialog); }, 5000)) << "OK closed the dialog";
  EXPECT_TRUE(WaitFor([&] { return EnvDwordOr("BuggyRuler", 0) == 1; }, 5000)) << "the ruler switch stored";
  EXPECT_EQ(1u, EnvDwordOr("BuggyTextOut", 0)) << "the cursor line kept";
}

namespace {

std::string EnvString(const char* name) {
  HKEY key = OpenSettingsKey("Env", 0);
  char text[MAX_PATH] = "";
  ReadSettingString(key, name, text, sizeof text);
  CloseSettingsKey(key);
  return text;
}

struct KeptEnvString {
  const char* name;
  std::string before;
  explicit KeptEnvString(const char* n) : name(n), before(EnvString(n)) {}
  ~KeptEnvString() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingString(key, name, before.c_str());
    CloseSettingsKey(key);
  }
};

}  // namespace

// The Link page's "&Browser..." opens the browser and mailer dialog: a customised browser
// takes its program's path; Cancel stores nothing, OK stores both at once.
TEST(SettingsDialogsProcess, TheLinkPageSetsTheBrowser) {
  BindEditorsRegistryTable();
  const KeptEnvDword browser("Mybrowser"), urlClick("UrlClick");
  const KeptEnvString path("MybrowserPath");
  browser.Set(0);
  urlClick.Set(2);
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_link_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_LINK, 1141)) << WindowsOfProcess(e.editor);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 1141))) << "with the mouse action on";
  const std::string program = "C:\\tw-browser-" + std::to_string(GetCurrentProcessId()) + ".exe";
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    PostMessageW(GetDlgItem(env.page, 1141), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Browser and mailer")) != nullptr; }, 10000))
        << WindowsOfProcess(e.editor);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, 1145)) << "the official browser";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1143)));
    PostMessageW(GetDlgItem(dialog, 1146), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, 1143)) != 0; }, 5000)) << "&Customize";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1144)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1149))) << "the mailer stays official";
    SetDlgItemTextA(dialog, 1143, program.c_str());
    PostMessageW(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
    if (!ok) {
      EXPECT_EQ(0u, EnvDwordOr("Mybrowser", 0)) << "Cancel stores nothing";
      EXPECT_NE(program, EnvString("MybrowserPath"));
    }
  }
  EXPECT_TRUE(WaitFor([&] { return EnvDwordOr("Mybrowser", 0) == 1; }, 5000)) << "the customised browser stored";
  EXPECT_EQ(program, EnvString("MybrowserPath"));
  EXPECT_TRUE(env.Cancel());
  EXPECT_EQ(1u, EnvDwordOr("Mybrowser", 0)) << "stored at once: the environment's Cancel keeps it";
}

namespace {

// The preview component's registration, as its DllRegisterServer makes it, gone.
void ForgetPreviewComponent() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"twpv.MainCls");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{6A1C3E52-7F0B-4C1E-9A3D-2B5E8C0F4D71}");
}

std::string FileText(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  char text[256] = "";
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  return std::string(text, read);
}

}  // namespace

// The Print page's preview component: without it "Use &Quillmark" says so and falls back to
// the newer system dialog, and "&Version..." stays off; with a stand-in beside the program
// the choice holds (the component registers itself), "&Version..." opens once it is
// registered and calls the component's About over the page, and OK stores the choice.
TEST(SettingsDialogsProcess, ThePrintPageOffersThePreviewComponentOnlyWhenThere) {
  BindEditorsRegistryTable();
  const std::wstring beside = BinFolder() + L"\\twpv.dll";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(beside.c_str())) << "no component beside the program";
  const KeptEnvDword addin("PrintAddin"), type("PrintType");
  addin.Set(0);
  type.Set(1);
  ForgetPreviewComponent();
  {
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_print_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_PRINT, 1220)) << WindowsOfProcess(e.editor);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(env.page, 1205)) << "\"Old type\" stored";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2086))) << "no version without the component";
    PostMessageW(GetDlgItem(env.page, 1220), BM_CLICK, 0, 0);
    EXPECT_TRUE(AnswerBoxWith(e.editor.pi.dwProcessId, L"Not found print addin."));
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(env.page, 1206) == BST_CHECKED; }, 5000)) << "Windows2000 type";
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(env.page, 1220));
    EXPECT_TRUE(env.Cancel());
    EXPECT_EQ(1u, EnvDwordOr("PrintType", 0)) << "Cancel stores nothing";
  }
  ASSERT_TRUE(CopyFileW((BinFolder() + L"\\preview\\twpv.dll").c_str(), beside.c_str(), FALSE))
      << "the stand-in beside the program";
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring about = std::wstring(temp) + L"tw-preview-about-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  struct Gone {
    std::wstring dll, about;
    ~Gone() {
      DeleteFileW(dll.c_str());
      DeleteFileW(about.c_str());
      SetEnvironmentVariableW(L"TW_PREVIEW_ABOUT", nullptr);
      ForgetPreviewComponent();
    }
  } gone{beside, about};
  SetEnvironmentVariableW(L"TW_PREVIEW_ABOUT", about.c_str());
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_print_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  {
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_PRINT, 1220)) << WindowsOfProcess(e.editor);
    PostMessageW(GetDlgItem(env.page, 1220), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(env.page, 1220) == BST_CHECKED; }, 5000));
    EXPECT_TRUE(WaitFor([&] {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"twpv.MainCls", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
      RegCloseKey(key);
      return true;
    }, 5000)) << "the component registered itself";
    EXPECT_EQ(nullptr, BoxWith(e.editor.pi.dwProcessId, L"Not found print addin."));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(env.page, 1220)) << "the choice holds";
    EXPECT_TRUE(env.Cancel());
  }
  {
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_PRINT, 2086)) << WindowsOfProcess(e.editor);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 2086))) << "the version of a registered component";
    PostMessageW(GetDlgItem(env.page, 2086), BM_CLICK, 0, 0);
    char expected[64];
    snprintf(expected, sizeof expected, "about %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(env.page)));
    EXPECT_TRUE(WaitFor([&] { return FileText(about) == expected; }, 10000)) << "About over the page: " << FileText(about);
    PostMessageW(GetDlgItem(env.page, 1220), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(env.page, 1220) == BST_CHECKED; }, 5000));
    PostMessageW(env.dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(env.dialog); }, 5000)) << "OK closed the dialog";
    EXPECT_TRUE(WaitFor([&] { return EnvDwordOr("PrintAddin", 0) == 1; }, 5000)) << "the component chosen";
  }
  TerminateProcess(e.editor.pi.hProcess, 0);
  e.editor.Wait(5000);
}

// Ctrl+P opens the common print dialog ("PrintType" 0), whose "Printer:" label names the
// printer it prints to, the default printer (the test bed's print server has one): the
// system's dialog here leaves the template's label standing without the name.
TEST(SettingsDialogsProcess, TheCommonPrintDialogNamesItsPrinter) {
  char device[400] = "";
  GetProfileStringA("windows", "device", "", device, sizeof device);
  if (!getenv("CUPS_SERVER") || !device[0]) GTEST_SKIP() << "no printer: scripts/test starts the test bed's print server";
  if (char* comma = strchr(device, ',')) *comma = 0;
  BindEditorsRegistryTable();
  const KeptEnvDword addin("PrintAddin"), type("PrintType");
  addin.Set(0);
  type.Set(0);
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_print_dialog.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  SetForegroundWindow(e.frame);
  // Nothing activates a new window on this display (no window manager): a click into its
  // text does, as it would for a user.
  RECT r;
  GetWindowRect(e.client, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == e.frame; }, 10000)) << "the click did not make the editor active";
  PressKey({VK_CONTROL}, 'P');
  const SeenBox dialog = WaitForBoxOf(e.editor.pi.dwProcessId, BoxMatch{L"Print", nullptr, 1088});
  ASSERT_NE(nullptr, dialog.window) << "Ctrl+P opened no print dialog: " << WindowsOfProcess(e.editor);
  // The label names the printer: after the template's "Printer: ", or alone where the
  // system's dialog writes the name into the label itself (Wine 10 does).
  const std::string label = ItemText(dialog.window, 1088);
  EXPECT_TRUE(label == std::string("Printer: ") + device || label == device) << "the label says \"" << label << "\"";
  DismissBox(dialog.window);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog.window); }, 5000)) << "Cancel closed the dialog";
}

// The File page's ">" beside the wildcards of the open dialog offers its choices in a menu;
// the one picked stands in the box, and Cancel keeps what was stored.
TEST(SettingsDialogsProcess, TheFilePagesWildcardMenuFillsTheBox) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_file_wildcards.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  std::string stored;
  {
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_FILE, 1428)) << WindowsOfProcess(e.editor);
    stored = ItemText(env.page, 262);
    auto shownMenu = [&] {
      for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
      }
      return static_cast<HWND>(nullptr);
    };
    PostMessageW(GetDlgItem(env.page, 1428), BM_CLICK, 0, 0);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = shownMenu()) != nullptr; }, 10000)) << "\">\" opened no menu";
    // The second choice, "&1 Text file".
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(WaitFor([&] { return shownMenu() == nullptr; }, 10000)) << "the menu stayed";
    EXPECT_TRUE(WaitFor([&] { return ItemText(env.page, 262) == "*.txt"; }, 5000)) << "the box shows " << ItemText(env.page, 262);
    EXPECT_TRUE(env.Cancel());
  }
  EnvironmentAt again;
  ASSERT_TRUE(again.Open(e, ENV_PAGE_FILE, 1428));
  EXPECT_EQ(stored, ItemText(again.page, 262)) << "Cancel stored nothing";
  EXPECT_TRUE(again.Cancel());
}

// The File page's add-ins. Without them the file manager's controls stay hidden and the
// network explorer's box and version are off; with the file manager's stand-in beside the
// program its controls show, its detail and version dialogs open over the page, and its
// radio chosen with OK stores the add-in's dialog.
TEST(SettingsDialogsProcess, TheFilePageShowsTheAddinsThatAreThere) {
  BindEditorsRegistryTable();
  const std::wstring beside = BinFolder() + L"\\Mossgate.dll";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(beside.c_str())) << "no file manager beside the program";
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls");   // a stand-in another test left registered
  const KeptEnvDword mossgate("ExplorerMossgate"), openDlg("OpenDlg");
  {
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_file_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_FILE, 1331)) << WindowsOfProcess(e.editor);
    for (int id : {2234, 1773, 2237, 2238, 2240}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(env.page, id))) << id;
    for (int id : {1331, 1229, 2086}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, id))) << id;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(env.page, 2086)));
    EXPECT_TRUE(env.Cancel());
  }
  ASSERT_TRUE(CopyFileW((BinFolder() + L"\\addinstandins\\Mossgate.dll").c_str(), beside.c_str(), FALSE))
      << "the stand-in beside the program";
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring log = std::wstring(temp) + L"tw-mossgate-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  struct Gone {
    std::wstring dll, log;
    ~Gone() {
      DeleteFileW(dll.c_str());
      DeleteFileW(log.c_str());
      SetEnvironmentVariableW(L"TW_MOSSGATE_LOG", nullptr);
    }
  } gone{beside, log};
  SetEnvironmentVariableW(L"TW_MOSSGATE_LOG", log.c_str());
  mossgate.Set(1);   // the add-in used, its radio not chosen
  openDlg.Set(15);   // "Windows2000 type"
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_file_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_FILE, 2237)) << WindowsOfProcess(e.editor);
  for (int id : {2234, 2237, 2238, 2240}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(env.page, id))) << id;
  EXPECT_EQ("Use &Mossgate add-in", TextOf(env.page, 2237));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(env.page, 2237));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 2234))) << "its radio offered";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 1773))) << "\">\" only with the radio chosen";
  char page[32];
  snprintf(page, sizeof page, "%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(env.page)));
  PostMessageW(GetDlgItem(env.page, 2238), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return FileText(log) == std::string("detail ") + page; }, 10000)) << FileText(log);
  PostMessageW(GetDlgItem(env.page, 2240), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return FileText(log) == std::string("version ") + page; }, 10000)) << FileText(log);
  PostMessageW(GetDlgItem(env.page, 2234), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(env.page, 1773)) != 0; }, 5000)) << "the radio chosen";
  PostMessageW(env.dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(env.dialog); }, 5000)) << "OK closed the dialog";
  EXPECT_TRUE(WaitFor([&] { return EnvDwordOr("ExplorerMossgate", 0) == 3; }, 5000)) << "the add-in's dialog chosen";
  EXPECT_EQ(15u, EnvDwordOr("OpenDlg", 0)) << "looking like the Windows2000 type it stood for";
  TerminateProcess(e.editor.pi.hProcess, 0);
  e.editor.Wait(5000);
}

// The Arrangement page while a macro or a search forces the fixed tab order: the order
// radios are off and "..." offers to end that; Yes ends it for every editor.
TEST(SettingsDialogsProcess, TheArrangementPageEndsAForcedFixedTabOrder) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_arrangement_page.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link());
  blocks.link.view->fixedSwitchOrder = 1;
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_ARRANGEMENT, 2199)) << WindowsOfProcess(e.editor);
  HWND button = GetDlgItem(env.page, 2199);
  EXPECT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button)) << "\"...\" offered";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2181)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2182)));
  PostMessageW(button, BM_CLICK, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = BoxWith(pid, L"Tab mode order is force to 'Fix'")) != nullptr; }, 10000));
  PostMessageW(box, WM_COMMAND, IDYES, 0);
  EXPECT_TRUE(WaitFor([&] { return blocks.link.view->fixedSwitchOrder == 0; }, 5000)) << "the forced order ended";
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(button); }, 5000));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 2181)));
  EXPECT_TRUE(env.Cancel());
  blocks.Unlink();
}

// The Link page's Linkscout box: without the add-in it says so and stays off; with a
// stand-in beside the program the page shows its version, "&Detail..." opens its settings
// over the page, and OK stores the choice.
TEST(SettingsDialogsProcess, TheLinkPageUsesLinkscoutOnlyWhenItLoads) {
  BindEditorsRegistryTable();
  const std::wstring beside = BinFolder() + L"\\Linkscout.dll";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(beside.c_str())) << "no Linkscout beside the program";
  const KeptEnvDword linkscout("Linkscout"), urlClick("UrlClick");
  linkscout.Set(0);
  urlClick.Set(2);
  {
    EditorOnFile e;
    ASSERT_TRUE(e.Start(L"tw_linkscout.txt", "one\r\n")) << "an editor on the file (none of another test running)";
    EnvironmentAt env;
    ASSERT_TRUE(env.Open(e, ENV_PAGE_LINK, 2249)) << WindowsOfProcess(e.editor);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2251)));
    PostMessageW(GetDlgItem(env.page, 2249), BM_CLICK, 0, 0);
    EXPECT_TRUE(AnswerBoxWith(e.editor.pi.dwProcessId, L"Cannot load Linkscout."));
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(env.page, 2249) == BST_UNCHECKED; }, 5000));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(env.page, 2251)));
    EXPECT_EQ("", TextOf(env.page, 2253));
    EXPECT_TRUE(env.Cancel());
  }
  ASSERT_TRUE(CopyFileW((BinFolder() + L"\\linkscoutfull\\Linkscout.dll").c_str(), beside.c_str(), FALSE))
      << "the stand-in beside the program";
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring log = std::wstring(temp) + L"tw-linkscout-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  struct Gone {
    std::wstring dll, log;
    ~Gone() {
      DeleteFileW(dll.c_str());
      DeleteFileW(log.c_str());
      SetEnvironmentVariableW(L"TW_LINKSCOUT_LOG", nullptr);
    }
  } gone{beside, log};
  SetEnvironmentVariableW(L"TW_LINKSCOUT_LOG", log.c_str());
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_linkscout.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_LINK, 2249)) << WindowsOfProcess(e.editor);
  PostMessageW(GetDlgItem(env.page, 2249), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return TextOf(env.page, 2253) == "Linkscout V1.23b4"; }, 5000)) << TextOf(env.page, 2253);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(env.page, 2251)));
  char page[32];
  snprintf(page, sizeof page, "%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(env.page)));
  PostMessageW(GetDlgItem(env.page, 2251), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return FileText(log) == std::string("detail ") + page; }, 10000)) << FileText(log);
  PostMessageW(env.dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(env.dialog); }, 5000)) << "OK closed the dialog";
  EXPECT_TRUE(WaitFor([&] { return EnvDwordOr("Linkscout", 0) == 1; }, 5000)) << "the add-in chosen";
  TerminateProcess(e.editor.pi.hProcess, 0);
  e.editor.Wait(5000);
}

// The environment dialog's system-menu command "Advanced Environment..." runs the
// Advanced Env page as a dialog of its own over the environment dialog.
TEST(SettingsDialogsProcess, TheSystemMenusAdvancedEnvironmentOpensItsPageAsADialog) {
  EditorOnFile e;
  ASSERT_TRUE(e.Start(L"tw_advanced_env.txt", "one\r\n")) << "an editor on the file (none of another test running)";
  const DWORD pid = e.editor.pi.dwProcessId;
  EnvironmentAt env;
  ASSERT_TRUE(env.Open(e, ENV_PAGE_WINDOW, 1331)) << WindowsOfProcess(e.editor);
  PostMessageW(env.dialog, WM_SYSCOMMAND, 1414, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Advanced Env")) != nullptr && GetDlgItem(dialog, 1704); },
                      10000))
      << WindowsOfProcess(e.editor);
  EXPECT_EQ(env.dialog, GetWindow(dialog, GW_OWNER)) << "over the environment dialog";
  EXPECT_EQ(0, GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) << "a dialog of its own";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
  EXPECT_TRUE(IsWindow(env.dialog));
  EXPECT_TRUE(env.Cancel());
}

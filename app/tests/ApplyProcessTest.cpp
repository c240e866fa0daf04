// Two real editors: a bar toggled in one is saved and broadcast (1138), and the other
// rebuilds the same bar; a configuration saved by one reaches the other with 1167 (sent
// here as the configuration dialog sends it), which opens the outline pane there too.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "app/tests/RealEditorAnswers.h"
#include "app/tests/WindowShows.h"
#include "window/tests/TraceReader.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ConfigDetailIds.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/EnvDialogIds.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"

namespace {

HWND Child(HWND frame, const WCHAR* cls) { return FindWindowExW(frame, nullptr, cls, nullptr); }

// The outline pane docked in the frame, or floating and owned by it.
bool HasOutlinePane(HWND frame) {
  if (Child(frame, L"TW32OUTLINE")) return true;
  for (HWND w = FindWindowExW(nullptr, nullptr, L"TW32OUTLINE", nullptr); w;
       w = FindWindowExW(nullptr, w, L"TW32OUTLINE", nullptr))
    if (GetWindow(w, GW_OWNER) == frame) return true;
  return false;
}

// The file-name box of a common file dialog: the edit inside cmb13, or edt1.
HWND FileNameEditOf(HWND dialog) {
  HWND edit = EditIn(GetDlgItem(dialog, 0x47C));
  return edit ? edit : EditIn(GetDlgItem(dialog, 0x480));
}

struct Started {
  Editor editor;
  HWND frame = nullptr, text = nullptr;
};

// Two editors, each on a file of its own, with the status bar on; the Env values the test
// changes are given back and the editors ended when it ends.
class ApplyProcess : public ::testing::Test {
 protected:
  void Start(const wchar_t* tag, std::initializer_list<const char*> kept, const wchar_t* extension = L".txt",
             const char* text = nullptr) {
    BindEditorsRegistryTable();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    HKEY env = OpenSettingsKey("Env", 1);
    for (const char* name : kept) saved.push_back({name, ReadSettingDword(env, name, 0)});
    WriteSettingDword(env, "StatusBar", 1);
    CloseSettingsKey(env);
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
    for (int i = 0; i < 2; ++i) {
      files[i] = WriteTempFile((std::wstring(tag) + (i ? L"_b" : L"_a") + extension).c_str(),
                               text ? text : i ? "two\r\n" : "one\r\n");
      ASSERT_TRUE(editors[i].editor.Start(L"\"" + files[i] + L"\""));
      editors[i].frame = FindWindowOf(editors[i].editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
      ASSERT_NE(editors[i].frame, nullptr) << i;
      editors[i].text = Child(editors[i].frame, L"TW32CLIENT");
    }
    ASSERT_TRUE(WaitFor([&] { return Child(editors[1].frame, L"TW32STATUSBAR") != nullptr; }, 10000))
        << "the status bar at the start";
    // Each editor's start has ended (the steps it posts itself, the margins laid out after
    // the load among them) before a case measures what it shows.
    for (Started& s : editors)
      ASSERT_TRUE(PostedBarrier(TraceReader(s.editor.pi.hProcess), s.frame, TRACE_TAG_FRAME_WINDOW)) << "the start ended";
  }
  // The width the tab at the start of the line takes in editor i, as its caret shows it:
  // from the line's start (Home) to past the tab (Right), the caret left past the tab. It
  // does not depend on the margins left of the text. -1 when the caret did not move.
  int TabShown(int i) {
    const int past = CaretLeft(editors[i].frame, editors[i].text);
    PostMessageW(editors[i].text, WM_KEYDOWN, VK_HOME, 0);
    int home = -1, after = -1;
    if (!WaitFor([&] { return (home = CaretLeft(editors[i].frame, editors[i].text)) > 0 && home < past; }, 5000)) return -1;
    PostMessageW(editors[i].text, WM_KEYDOWN, VK_RIGHT, 0);
    if (!WaitFor([&] { return (after = CaretLeft(editors[i].frame, editors[i].text)) > home; }, 5000)) return -1;
    return after - home;
  }
  // What editor i's text shows of its font on its first line (one without a tab): where the
  // caret stands at the line's start (the margins left of the text), how far it goes to the
  // line's end, and its height (the rows'). Each is -1 when the caret did not show it.
  struct FontShown {
    int start = -1, line = -1, height = -1;
  };
  FontShown ShownFont(int i) {
    FontShown shown;
    const Started& e = editors[i];
    int home = CaretLeft(e.frame, e.text), end = -1;
    PostMessageW(e.text, WM_KEYDOWN, VK_END, 0);
    if (!WaitFor([&] { return (end = CaretLeft(e.frame, e.text)) > home; }, 5000)) return shown;
    PostMessageW(e.text, WM_KEYDOWN, VK_HOME, 0);
    if (!WaitFor([&] { return (home = CaretLeft(e.frame, e.text)) >= 0 && home < end; }, 5000)) return shown;
    shown.start = home;
    shown.line = end - home;
    shown.height = CaretHeight(e.frame, e.text);
    return shown;
  }
  void TearDown() override {
    for (Started& s : editors) {
      if (!s.editor.pi.hProcess) continue;
      TerminateProcess(s.editor.pi.hProcess, 0);
      s.editor.Wait(5000);
    }
    for (const std::wstring& f : files)
      if (!f.empty()) DeleteFileW(f.c_str());
    HKEY env = OpenSettingsKey("Env", 1);
    for (const auto& v : saved) WriteSettingDword(env, v.first, v.second);
    CloseSettingsKey(env);
  }
  Started editors[2];
  std::wstring files[2];
  std::vector<std::pair<const char*, DWORD>> saved;
};

}  // namespace

TEST_F(ApplyProcess, ABroadcastChangeIsAppliedByTheOtherEditor) {
  Start(L"tw_apply", {"StatusBar"});
  if (HasFatalFailure()) return;
  HWND first = editors[0].frame, second = editors[1].frame;

  // The environment: the first editor's toggle saves and broadcasts; the second rebuilds.
  SendMessageW(first, WM_COMMAND, CMD_STATUS_BAR, 0);
  EXPECT_EQ(nullptr, Child(first, L"TW32STATUSBAR"));
  EXPECT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") == nullptr; }, 5000))
      << "the other editor took its status bar away";
  SendMessageW(first, WM_COMMAND, CMD_STATUS_BAR, 0);
  EXPECT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") != nullptr; }, 5000))
      << "and made it again";

  // The configuration: the first editor's outline pane is saved with the file type; the
  // other editor, told, opens its own.
  const bool hadPane = HasOutlinePane(second);
  SendMessageW(first, WM_COMMAND, CMD_OUTLINE_PANE, 0);
  EXPECT_NE(hadPane, HasOutlinePane(first));
  EXPECT_EQ(hadPane, HasOutlinePane(second)) << "nothing before the notice";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(editors[1].text, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  EXPECT_TRUE(WaitFor([&] { return HasOutlinePane(second) != hadPane; }, 5000)) << "the other editor's outline pane";
  // Told again with nothing changed, it keeps the pane it has.
  SendMessageTimeoutW(editors[1].text, WMX_CONFIG_CHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  EXPECT_NE(hadPane, HasOutlinePane(second));
  SendMessageW(first, WM_COMMAND, CMD_OUTLINE_PANE, 0);   // the file type as it was
}

// The environment dialog of one editor: its Window page's "Status ba&r" cleared and OK
// pressed; the editor saves and applies it, and the other editor, told by 1138, takes its
// status bar away too.
TEST_F(ApplyProcess, TheEnvironmentDialogsOkReachesTheOtherEditor) {
  Start(L"tw_envdlg", {"StatusBar", "PreSelect"});
  if (HasFatalFailure()) return;
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "PreSelect", 0);   // the Window page
  CloseSettingsKey(env);
  HWND first = editors[0].frame, second = editors[1].frame;

  PostMessageW(first, WM_COMMAND, CMD_ENVIRONMENT, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(editors[0].editor.pi.dwProcessId, L"Environment")) != nullptr; },
                      10000))
      << "Other > Environment... opened the dialog";
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 1268)) != nullptr; }, 5000)) << "the Window page";
  EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(page, 1268, BM_GETCHECK, 0, 0)) << "the page shows the stored value";
  SendDlgItemMessageW(page, 1268, BM_SETCHECK, BST_UNCHECKED, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed the dialog";
  EXPECT_TRUE(WaitFor([&] { return Child(first, L"TW32STATUSBAR") == nullptr; }, 5000)) << "applied to its editor";
  EXPECT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") == nullptr; }, 5000))
      << "the other editor took its status bar away";
  env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(0u, ReadSettingDword(env, "StatusBar", 1)) << "saved";
  CloseSettingsKey(env);
}

// The find dialog's "Environment..." opens the dialog at the Search page, over the find
// dialog; Cancel there leaves the find dialog open.
TEST_F(ApplyProcess, TheFindDialogsLinkOpensTheSearchPage) {
  Start(L"tw_envfind", {"StatusBar"});
  if (HasFatalFailure()) return;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FIND, 0);
  HWND find = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (find = DialogOf(pid, L"Find")) != nullptr; }, 10000)) << "the find dialog";
  PostMessageW(find, WM_COMMAND, 1531, 0);   // its menu's "&Environment..."
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 10000))
      << "the environment dialog from the find dialog";
  EXPECT_TRUE(WaitFor([&] { return PageWith(dialog, 1907) != nullptr; }, 5000)) << "the Search page shown";
  EXPECT_EQ(find, GetWindow(dialog, GW_OWNER)) << "owned by the find dialog";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed it";
  EXPECT_TRUE(IsWindow(find));
  PostMessageW(find, WM_CLOSE, 0, 0);
}

namespace {

// The file dialog of the caption given the name and OK, as the user's typing would.
bool AnswerFileDialogOf(DWORD pid, const wchar_t* caption, const std::wstring& path) {
  BoxMatch match;
  match.caption = caption;
  HWND dialog = WaitForBoxOf(pid, match).window;
  if (!dialog) return false;
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = FileNameEditOf(dialog)) != nullptr; }, 10000)) return false;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, &answer);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return true;
}

// Other > Backup/Restore environment... with its choice: Next>> on "&Save settings to
// file" (1002) or "&Restore settings from file" (1003).
bool ChooseBackupOrRestore(DWORD pid, int radio) {
  BoxMatch match;
  match.caption = L"Backup/Restore environment...";
  HWND dialog = WaitForBoxOf(pid, match).window;
  if (!dialog) return false;
  DWORD_PTR answer = 0;
  for (int id : {1002, 1003})
    SendMessageTimeoutW(GetDlgItem(dialog, id), BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0,
                        SMTO_ABORTIFHUNG, 5000, &answer);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return true;
}

}  // namespace

// The settings backed up with the status bar off, the bar switched on again, and the
// backup restored: the editor reads the restored environment and takes its bar away, and
// so does the other editor, told by the broadcast.
TEST_F(ApplyProcess, TheEnvironmentBackedUpAndRestoredComesBackInEveryEditor) {
  Start(L"tw_backup", {"StatusBar"});
  if (HasFatalFailure()) return;
  HWND first = editors[0].frame, second = editors[1].frame;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring backup = std::wstring(temp) + L"tw backup of the settings.twereg";
  DeleteFileW(backup.c_str());

  SendMessageW(first, WM_COMMAND, CMD_STATUS_BAR, 0);   // off, saved and broadcast
  ASSERT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") == nullptr; }, 5000));
  PostMessageW(first, WM_COMMAND, CMD_BACKUP_ENVIRONMENT, 0);
  ASSERT_TRUE(ChooseBackupOrRestore(pid, 1002)) << "the backup dialog";
  ASSERT_TRUE(AnswerFileDialogOf(pid, L"Save settings", backup)) << "the save dialog";
  BoxMatch saved;
  saved.part = L"Environment has been saved.";
  EXPECT_NE(nullptr, AnswerBoxOf(pid, IDOK, saved).window) << "the backup said it was done";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(backup.c_str())) << "the backup file";

  SendMessageW(first, WM_COMMAND, CMD_STATUS_BAR, 0);   // on again
  ASSERT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") != nullptr; }, 5000));
  PostMessageW(first, WM_COMMAND, CMD_BACKUP_ENVIRONMENT, 0);
  ASSERT_TRUE(ChooseBackupOrRestore(pid, 1003)) << "the restore dialog";
  ASSERT_TRUE(AnswerFileDialogOf(pid, L"Restore settings", backup)) << "the open dialog";
  EXPECT_TRUE(WaitFor([&] { return Child(first, L"TW32STATUSBAR") == nullptr; }, 10000))
      << "the editor applied the restored environment";
  EXPECT_TRUE(WaitFor([&] { return Child(second, L"TW32STATUSBAR") == nullptr; }, 10000))
      << "and so did the other editor";
  HKEY env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(0u, ReadSettingDword(env, "StatusBar", 1)) << "the stored value came back";
  CloseSettingsKey(env);
  DeleteFileW(backup.c_str());
}

// The Compare page's "..." opens the colour marker's settings over the environment dialog;
// cancelled, the environment dialog is there as it was.
TEST_F(ApplyProcess, TheComparePageOpensTheColorMarkerSettings) {
  constexpr DWORD kComparePage = 38;   // the row of the environment dialog's page table
  Start(L"tw_envcompare", {"PreSelect"});
  if (HasFatalFailure()) return;
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "PreSelect", kComparePage);
  CloseSettingsKey(env);
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
  HWND dialog = nullptr, page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2123)) != nullptr; }, 5000)) << "the Compare page";
  ASSERT_EQ(BST_CHECKED, SendDlgItemMessageW(page, 2109, BM_GETCHECK, 0, 0)) << "marking differences is on by default";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 2123)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1824))) << "\"Ignore null line\" gives way to the marker";
  PostMessageW(page, WM_COMMAND, 2123, 0);
  HWND marker = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (marker = DialogOf(pid, L"Color marker")) != nullptr; }, 10000))
      << "no colour marker settings";
  EXPECT_EQ(dialog, GetWindow(marker, GW_OWNER)) << "owned by the environment dialog";
  PostMessageW(marker, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(marker); }, 5000));
  EXPECT_TRUE(IsWindow(dialog));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
}

// Other > Configure for each file type... (54) opens the dialog on the Font page; a larger
// size there and "&Apply without save" (the Font page stores as for OK, and nothing is
// saved for the editors of other tests): the editor's rows grow.
TEST_F(ApplyProcess, TheConfigDialogsFontReachesTheView) {
  Start(L"tw_cfgdlg", {"StatusBar"});
  if (HasFatalFailure()) return;
  HKEY cfg = OpenSettingsKey("Config", 1);
  const DWORD preSelect = ReadSettingDword(cfg, "PreSelect", 0);
  WriteSettingDword(cfg, "PreSelect", 0);   // the Font page
  CloseSettingsKey(cfg);

  HWND first = editors[0].frame;
  const int before = CaretHeight(first, editors[0].text);
  EXPECT_GT(before, 0) << "the caret shows the row height";
  PostMessageW(first, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (dialog = DialogOf(editors[0].editor.pi.dwProcessId, L"Configration for each file type")) != nullptr;
  }, 10000)) << "command 54 opened the dialog";
  HWND page = nullptr;
  if (dialog) {
    EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2337)) != nullptr; }, 5000)) << "the Font page";
  }
  if (page) {
    ChooseOutlineFace(page);
    SetDlgItemTextW(page, 122, L"28");
    PostMessageW(dialog, WM_COMMAND, 520, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
    // The caret takes the row height when the text window gets the focus back.
    int now = 0;
    EXPECT_TRUE(WaitFor([&] { return (now = CaretHeight(first, editors[0].text)) > before; }, 10000))
        << "the editor's rows grew from " << before << " to " << now;
  }
  cfg = OpenSettingsKey("Config", 1);
  WriteSettingDword(cfg, "PreSelect", preSelect);
  CloseSettingsKey(cfg);
}

// OK of the configuration dialog: its Font page's face and larger size are saved under the
// configuration of the file type (an association of the test's own, so that no other
// test's configuration changes), and the editor's rows grow.
TEST_F(ApplyProcess, TheConfigDialogsOkSavesTheTypesConfiguration) {
  const char* kConfig = "TwCfgOkTest";
  OwnConfiguration own(".twcfgok", kConfig);
  PreSelectedPage opensAt(0);   // the Font page
  Start(L"tw_cfgok", {"StatusBar"}, L".twcfgok");
  if (!HasFatalFailure()) {
    HWND first = editors[0].frame;
    const int before = CaretHeight(first, editors[0].text);
    PostMessageW(first, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr, page = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      return (dialog = DialogOf(editors[0].editor.pi.dwProcessId, L"Configration for each file type")) != nullptr;
    }, 10000)) << "command 54 opened the dialog";
    if (dialog) {
      EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 122)) != nullptr; }, 5000)) << "the Font page";
    }
    if (page) {
      ChooseOutlineFace(page);
      SetDlgItemTextW(page, 122, L"28");
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed the dialog";
      // The editor saves once the dialog is gone.
      DWORD point = 0;
      EXPECT_TRUE(WaitFor([&] {
        HKEY saved = OpenSettingsKey((std::string("Config\\") + kConfig).c_str(), 0);
        if (saved) {
          point = ReadSettingDword(saved, "FontPoint", 0);
          CloseSettingsKey(saved);
        }
        return point == 28;
      }, 5000)) << "OK saved the size under the type's configuration; it holds " << point;
      int now = 0;
      EXPECT_TRUE(WaitFor([&] { return (now = CaretHeight(first, editors[0].text)) > before; }, 10000))
          << "the editor's rows grew from " << before << " to " << now;
    }
  }
}

// Two editors of one file type whose configuration gives the size in points and no face (the
// window makes "FixedSys"): the Font page left as shown and OK leaves both editors' text as it
// was (the other one reloads the saved configuration, told by 1167), and a size picked there
// and OK reaches both alike, larger than before.
TEST_F(ApplyProcess, TheFontPagesSizeReachesBothEditorsAlike) {
  const char* kConfig = "TwCfgSizeTest";
  OwnConfiguration own(".twcfgsize", kConfig);
  PreSelectedPage opensAt(0);   // the Font page
  Start(L"tw_cfgsize", {"StatusBar"}, L".twcfgsize", "abcdefghijklmnop\r\n");
  if (HasFatalFailure()) return;
  const FontShown before[2] = {ShownFont(0), ShownFont(1)};
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(before[i].start >= 0 && before[i].line > 0 && before[i].height > 0) << "editor " << i << "'s caret";
  EXPECT_EQ(before[0].line, before[1].line) << "both editors start with one font";
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  const TraceReader other(editors[1].editor.pi.hProcess);
  for (const wchar_t* size : {static_cast<const wchar_t*>(nullptr), L"14"}) {
    SCOPED_TRACE(size ? "14 points picked" : "the Font page left as shown");
    const uint64_t mark = PostedMark(other, editors[1].frame, TRACE_TAG_FRAME_WINDOW);
    ASSERT_NE(0u, mark) << "the other editor's barrier";
    PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr, page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
        << "command 54 opened the dialog";
    ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 122)) != nullptr; }, 5000)) << "the Font page";
    if (size) SetDlgItemTextW(page, 122, size);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed the dialog";
    ASSERT_TRUE(WaitFor([&] { return TakenSinceMark(other, mark, TRACE_TAG_FRAME_WINDOW, WMX_CONFIG_CHANGED); }, 10000))
        << "the other editor was told of the saved configuration";
    for (Started& e : editors)
      ASSERT_TRUE(PostedBarrier(TraceReader(e.editor.pi.hProcess), e.frame, TRACE_TAG_FRAME_WINDOW)) << "the apply ended";
    HKEY saved = OpenSettingsKey((std::string("Config\\") + kConfig).c_str(), 0);
    char face[40] = "";
    if (saved) ReadSettingString(saved, "Font", face, sizeof face);
    const DWORD points = saved ? ReadSettingDword(saved, "FontPoint", 0) : 0, pixels = saved ? ReadSettingDword(saved, "FontSize", 0) : 0;
    if (saved) CloseSettingsKey(saved);
    const std::string stored = std::string("saved \"") + face + "\" " + std::to_string(points) + " pt, FontSize " + std::to_string(pixels);
    const FontShown now[2] = {ShownFont(0), ShownFont(1)};
    if (!size) {
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(before[i].line, now[i].line) << "editor " << i << "'s characters changed width; " << stored;
        EXPECT_EQ(before[i].height, now[i].height) << "editor " << i << "'s rows changed height; " << stored;
        EXPECT_EQ(before[i].start, now[i].start) << "editor " << i << "'s text moved; " << stored;
      }
    } else {
      EXPECT_EQ(14u, points) << stored;
      EXPECT_GT(now[0].line, before[0].line) << "the dialog's editor's characters grew; " << stored;
      EXPECT_GT(now[0].height, before[0].height) << "the dialog's editor's rows grew; " << stored;
      EXPECT_EQ(now[0].line, now[1].line) << "both editors show one width; " << stored;
      EXPECT_EQ(now[0].height, now[1].height) << "both editors show one height; " << stored;
      EXPECT_EQ(now[0].start, now[1].start) << "both editors' text starts at one place; " << stored;
    }
  }
}

// The Design page: "Normal text" chosen in its list, a palette colour for its background
// through the swatch's chooser, and OK: the editor's text window shows that background (at
// a point right of the text, where only the background is painted), and so does the other
// editor on a file of the same type, told by 1167.
TEST_F(ApplyProcess, TheDesignPagesBackgroundReachesBothEditorsScreens) {
  OwnConfiguration own(".twcfgdesign", "TwCfgDesignTest");
  PreSelectedPage opensAt(6);   // the Design page
  Start(L"tw_cfgdesign", {"StatusBar"}, L".twcfgdesign");
  constexpr int kCell = 4;
  const COLORREF chosen = PaletteColor(kCell) & 0xFFFFFF;
  // The colour at a point of an editor's text window, brought to the front.
  auto shown = [&](const Started& e) {
    SetForegroundWindow(e.frame);
    RECT client = {};
    GetClientRect(e.text, &client);
    return ScreenPixel(e.text, client.right * 3 / 4, client.bottom / 2);
  };
  if (!HasFatalFailure()) {
    EXPECT_NE(chosen, shown(editors[0])) << "the test's colour is not the background already";
    PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr, page = nullptr;
    const DWORD pid = editors[0].editor.pi.dwProcessId;
    EXPECT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
        << "command 54 opened the dialog";
    if (dialog) {
      EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_DESIGN_BACK)) != nullptr; }, 5000)) << "the Design page";
    }
    if (page) {
      HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
      SendMessageW(list, LB_SETCURSEL, 0, 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      ChoosePaletteCell(pid, page, IDC_DESIGN_BACK, kCell);
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
      for (int i = 0; i < 2; ++i) {
        COLORREF now = 0;
        EXPECT_TRUE(WaitFor([&] { return (now = shown(editors[i])) == chosen; }, 10000))
            << std::hex << "editor " << i << "'s text window shows 0x" << now << ", not the chosen 0x" << chosen;
      }
    }
  }
}

// The Design page gives "Highlight5" (colour slot 36) a palette colour the windows do not
// show yet, the Highlight page adds a word of the document with that colour, and OK: the word
// shows in it in both editors of the file type. The word stands on the second line (the
// caret's line shows in the cursor line's colour whatever its words are), and the two frames
// are moved apart so that each is read on the screen by itself. Nothing about the font or
// the margins changed, so the dialog's own editor's text starts where it did (the caret at
// the start of a line stands where it stood).
TEST_F(ApplyProcess, AHighlightWordShowsInTheColourOfItsKind) {
  OwnConfiguration own(".twcfghl", "TwCfgHilightTest");
  HKEY config = OpenSettingsKey("Config\\TwCfgHilightTest", 1);
  WriteSettingDword(config, "Hilight", 1);   // the user's words
  CloseSettingsKey(config);
  PreSelectedPage opensAt(6);   // the Design page
  Start(L"tw_cfghl", {"StatusBar"}, L".twcfghl", "caret\r\nzzzzzz zzzzzz zzzzzz\r\n");
  if (HasFatalFailure()) return;
  constexpr int kRows = 60;   // the text window's top: the ruler and the first rows
  for (int i = 0; i < 2; ++i) {
    const int top = i * 500;
    SetWindowPos(editors[i].frame, nullptr, 0, top, 900, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] {
      RECT r = {};
      GetWindowRect(editors[i].frame, &r);
      return r.top == top && r.bottom - r.top == 480;
    }, 5000)) << "editor " << i << " moved apart";
  }
  auto shows = [&](int i, COLORREF colour) {
    SetForegroundWindow(editors[i].frame);
    return ColourShownIn(editors[i].text, colour, kRows);
  };
  int chosenCell = -1;
  for (int cell : {9, 10, 11, 12, 14, 15}) {
    if (!shows(0, PaletteColor(cell) & 0xFFFFFF) && !shows(1, PaletteColor(cell) & 0xFFFFFF)) {
      chosenCell = cell;
      break;
    }
  }
  ASSERT_GE(chosenCell, 0) << "every colour the test could give the word is on the screen already";
  const COLORREF chosen = PaletteColor(chosenCell) & 0xFFFFFF;
  const int lineStart = CaretLeft(editors[0].frame, editors[0].text);   // the caret at 1:1
  ASSERT_GE(lineStart, 0) << "the caret of the dialog's editor";
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr, design = nullptr, hilight = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
      << "command 54 opened the dialog";
  ASSERT_TRUE(WaitFor([&] {
    design = PageWith(dialog, IDC_DESIGN_BACK);
    hilight = PageWith(dialog, IDC_HL_AUTO);   // the comment and list pages have lists and buttons of the same ids
    return design && hilight;
  }, 5000)) << "the Design and Highlight pages";
  int row = 0;
  while (row < COLOR_ITEM_COUNT && ColorItemTable[row].nameId != IDS_CI_HILIGHT5) ++row;
  ASSERT_EQ(36, ColorItemTable[row].slot);
  HWND items = GetDlgItem(design, IDC_DESIGN_LIST);
  SendMessageW(items, LB_SETCURSEL, row, 0);
  SendMessageW(design, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(items));
  ChoosePaletteCell(pid, design, IDC_DESIGN_TEXT, chosenCell);
  PostMessageW(hilight, WM_COMMAND, MAKEWPARAM(IDC_HL_INSERT, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(hilight, IDC_HL_INSERT)));
  HWND word = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (word = DialogOf(pid, L"Add Highlight")) != nullptr; }, 10000))
      << "\"&Insert...\" opened the word's property dialog";
  SetDlgItemTextW(word, IDC_HW_WORD, L"zzzzzz");
  SendDlgItemMessageW(word, IDC_HW_COLOR, CB_SETCURSEL, 4, 0);   // Highlight5
  PostMessageW(word, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(word); }, 5000)) << "the property dialog closed";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(WaitFor([&] { return shows(i, chosen); }, 10000))
        << std::hex << "editor " << i << " shows the word in 0x" << chosen;
  }
  // Read once the word shows there: the apply that laid the margins out has ended.
  EXPECT_EQ(lineStart, CaretLeft(editors[0].frame, editors[0].text))
      << "the dialog's own editor's text moved at OK";
}

// The Highlight page's "Sa&ve..." opens the settings-file dialog; its "&Browse..." puts a
// file chosen in the folder the dialog shows into the name box as its name alone, and one
// chosen elsewhere with its whole path.
TEST_F(ApplyProcess, TheSettingsFileDialogsBrowseFillsTheName) {
  PreSelectedPage opensAt(9);   // the Highlight page
  Start(L"tw_cfgbrowse", {"StatusBar"});
  if (HasFatalFailure()) return;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr, page = nullptr, files = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
      << "command 54 opened the dialog";
  if (dialog) {
    EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_HL_AUTO)) != nullptr; }, 5000)) << "the Highlight page";
  }
  if (!page) return;
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_HL_SAVE, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_HL_SAVE)));
  ASSERT_TRUE(WaitFor([&] { return (files = DialogOf(pid, L"Save highlights")) != nullptr; }, 10000))
      << "\"Sa&ve...\" opened the settings-file dialog";
  WCHAR folder[MAX_PATH] = L"";
  GetDlgItemTextW(files, IDC_SF_FOLDER, folder, MAX_PATH);
  EXPECT_NE(0, folder[0]) << "the dialog shows its folder";
  WCHAR temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const std::wstring outside = std::wstring(temp) + L"tw_elsewhere.hilight";
  const struct {
    std::wstring chosen, shown;
  } cases[] = {{std::wstring(folder) + L"\\tw_browse.hilight", L"tw_browse.hilight"}, {outside, outside}};
  for (const auto& c : cases) {
    SCOPED_TRACE(BoxUtf8(c.chosen));
    PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDC_SF_BROWSE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(files, IDC_SF_BROWSE)));
    HWND browse = nullptr, box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (browse = DialogOf(pid, L"Browse")) != nullptr; }, 10000)) << "the file dialog";
    EXPECT_TRUE(WaitFor([&] { return (box = FileNameEditOf(browse)) != nullptr; }, 5000)) << "its name box";
    if (box) SetWindowTextW(box, c.chosen.c_str());
    PostMessageW(browse, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(browse, IDOK)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(browse); }, 10000)) << "the file dialog closed";
    WCHAR name[MAX_PATH] = L"";
    EXPECT_TRUE(WaitFor([&] {
      GetDlgItemTextW(files, IDC_SF_NAME, name, MAX_PATH);
      return _wcsicmp(name, c.shown.c_str()) == 0;
    }, 5000)) << "the name box shows " << BoxUtf8(name);
  }
  PostMessageW(files, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(files); }, 5000));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
}

// The folding margin switched on in the configuration dialog and the dialog cancelled: the
// text starts where it did, and nothing is stored; the same switch applied moves the text,
// so the first check is not one of a switch without effect.
TEST_F(ApplyProcess, TheConfigDialogsCancelLeavesTheMargin) {
  OwnConfiguration own(".twcfgmargin", "TwCfgMarginTest");
  HKEY config = OpenSettingsKey("Config\\TwCfgMarginTest", 1);
  WriteSettingDword(config, "FoldingTwigBar", 0);
  CloseSettingsKey(config);
  Start(L"tw_cfgmargin", {"StatusBar"}, L".twcfgmargin");
  if (HasFatalFailure()) return;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  const int before = CaretLeft(editors[0].frame, editors[0].text);
  EXPECT_GE(before, 0) << "the caret's place at the start";
  for (int ending : {IDCANCEL, 520}) {
    PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr, page = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
        << "command 54 opened the dialog";
    if (dialog) {
      EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_FOLD_DOTS)) != nullptr; }, 5000)) << "the Folding page";
    }
    if (!page) return;
    EXPECT_NE(BST_CHECKED, IsDlgButtonChecked(page, IDC_FOLD_MARGIN)) << "the margin is off at the start";
    CheckDlgButton(page, IDC_FOLD_MARGIN, BST_CHECKED);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FOLD_MARGIN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_FOLD_MARGIN)));
    PostMessageW(dialog, WM_COMMAND, ending, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
    int now = -1;
    if (ending == IDCANCEL) {
      now = CaretLeft(editors[0].frame, editors[0].text);
      EXPECT_EQ(before, now) << "Cancel left the text where it started";
      HKEY saved = OpenSettingsKey("Config\\TwCfgMarginTest", 0);
      EXPECT_EQ(0u, saved ? ReadSettingDword(saved, "FoldingTwigBar", 9) : 9) << "and stored nothing";
      if (saved) CloseSettingsKey(saved);
    } else {
      EXPECT_TRUE(WaitFor([&] { return (now = CaretLeft(editors[0].frame, editors[0].text)) > before; }, 10000))
          << "the applied margin moves the text from " << before << "; the caret stands at " << now;
    }
  }
}

// The Tab page: a tab width of 2 and OK; the caret after a tab at the start of the line
// stands nearer the left edge in both editors of the file type, without a restart.
TEST_F(ApplyProcess, TheTabPagesWidthReachesBothEditors) {
  OwnConfiguration own(".twcfgtab", "TwCfgTabTest");
  PreSelectedPage opensAt(4);   // the Tab page
  Start(L"tw_cfgtab", {"StatusBar"}, L".twcfgtab", "\tone\r\n");
  if (!HasFatalFailure()) {
    int before[2];
    for (int i = 0; i < 2; ++i) {
      // Past the file's first character, the tab.
      const int start = CaretLeft(editors[i].frame, editors[i].text);
      PostMessageW(editors[i].text, WM_KEYDOWN, VK_RIGHT, 0);
      int left = -1;
      EXPECT_TRUE(WaitFor([&] { return (left = CaretLeft(editors[i].frame, editors[i].text)) > start; }, 5000))
          << "editor " << i << ": the caret passed the tab from " << start;
      before[i] = left - start;   // the tab's width
    }
    PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr, page = nullptr;
    const DWORD pid = editors[0].editor.pi.dwProcessId;
    EXPECT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
        << "command 54 opened the dialog";
    if (dialog) {
      EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_TAB_OTHER)) != nullptr; }, 5000)) << "the Tab page";
    }
    if (page) {
      for (int id : {IDC_TAB_4, IDC_TAB_8, IDC_TAB_OTHER, IDC_TAB_MANUAL, IDC_TAB_TSV, IDC_TAB_CSV})
        CheckDlgButton(page, id, BST_UNCHECKED);
      CheckDlgButton(page, IDC_TAB_2, BST_CHECKED);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_TAB_2, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_TAB_2)));
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
      DWORD tab = 0;
      EXPECT_TRUE(WaitFor([&] {
        HKEY saved = OpenSettingsKey("Config\\TwCfgTabTest", 0);
        if (saved) {
          tab = ReadSettingDword(saved, "Tab", 0);
          CloseSettingsKey(saved);
        }
        return tab == 2;
      }, 5000)) << "OK saved the width; it holds " << tab;
      for (int i = 0; i < 2; ++i) {
        int now = -1;
        EXPECT_TRUE(WaitFor([&] { return (now = TabShown(i)) > 0 && now < before[i]; }, 10000))
            << "editor " << i << ": the tab still takes " << now << " pixels (was " << before[i] << ")";
      }
    }
  }
}

// The Tab page's manual tab stops: "&Manual", "Tab st&op..." with the columns 4 and 12
// typed, OK of both dialogs; the stops are stored and the caret after the tab at the start
// of the line stands at the first stop in both editors of the file type.
TEST_F(ApplyProcess, TheTabPagesManualStopsReachBothEditors) {
  OwnConfiguration own(".twcfgstops", "TwCfgStopsTest");
  PreSelectedPage opensAt(4);   // the Tab page
  Start(L"tw_cfgstops", {"StatusBar"}, L".twcfgstops", "\tone\r\n");
  if (HasFatalFailure()) return;
  int before[2];
  for (int i = 0; i < 2; ++i) {
    const int start = CaretLeft(editors[i].frame, editors[i].text);
    PostMessageW(editors[i].text, WM_KEYDOWN, VK_RIGHT, 0);
    int left = -1;
    EXPECT_TRUE(WaitFor([&] { return (left = CaretLeft(editors[i].frame, editors[i].text)) > start; }, 5000))
        << "editor " << i << ": the caret passed the tab from " << start;
    before[i] = left - start;   // the tab's width
  }
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr, page = nullptr, stops = nullptr;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
      << "command 54 opened the dialog";
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_TAB_OTHER)) != nullptr; }, 5000)) << "the Tab page";
  for (int id : {IDC_TAB_2, IDC_TAB_4, IDC_TAB_8, IDC_TAB_OTHER, IDC_TAB_TSV, IDC_TAB_CSV}) CheckDlgButton(page, id, BST_UNCHECKED);
  CheckDlgButton(page, IDC_TAB_MANUAL, BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_TAB_MANUAL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_TAB_MANUAL)));
  // Posted: the editor runs the modal dialog while this test works it.
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_TAB_STOPS, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_TAB_STOPS)));
  ASSERT_TRUE(WaitFor([&] { return (stops = DialogOf(pid, L"Manual Tab")) != nullptr; }, 10000)) << "Tab st&op... opened";
  SetDlgItemTextW(stops, IDC_MANUAL_TAB_TEXT, L"4 12");
  PostMessageW(stops, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(stops); }, 5000)) << "Manual Tab closed";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
  uint16_t stored[4] = {};
  EXPECT_TRUE(WaitFor([&] {
    HKEY saved = OpenSettingsKey("Config\\TwCfgStopsTest", 0);
    if (saved) {
      ReadSettingBinary(saved, "TabStop", stored, sizeof stored, nullptr);
      CloseSettingsKey(saved);
    }
    return stored[0] == 4 && stored[1] == 12;
  }, 5000)) << "OK saved the stops; they begin " << stored[0] << ", " << stored[1];
  for (int i = 0; i < 2; ++i) {
    int now = -1;
    EXPECT_TRUE(WaitFor([&] { return (now = TabShown(i)) > 0 && now < before[i]; }, 10000))
        << "editor " << i << ": the tab still takes " << now << " pixels (was " << before[i] << ")";
  }
}

// Other > Environment... at the Convert page: a filter of the default library unchecked
// and OK stores the library with that filter's flag off, which the filter menu of every
// editor follows.
TEST_F(ApplyProcess, TheConvertPageLeavesAFilterOutOfTheFilterMenu) {
  Start(L"tw_envconvert", {"PreSelect", "Maniac"});
  if (HasFatalFailure()) return;
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "PreSelect", 18);   // the Convert page
  WriteSettingDword(env, "Maniac", 1);       // which lies under Edit, among the advanced pages
  CloseSettingsKey(env);
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(editors[0].editor.pi.dwProcessId, L"Environment")) != nullptr; },
                      10000));
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, IDC_CONVERT_FILTERS)) != nullptr; }, 5000))
      << "the Convert page";
  HWND filters = GetDlgItem(page, IDC_CONVERT_FILTERS);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(filters, LB_GETCOUNT, 0, 0) > 5; }, 5000)) << "the default library's filters";
  WCHAR version[80] = L"";
  GetDlgItemTextW(page, IDC_CONVERT_VERSION, version, 80);
  EXPECT_STREQ(L"TwFilter.twf64 Version: 1.04", version);
  const int count = static_cast<int>(SendMessageW(filters, LB_GETCOUNT, 0, 0));
  ASSERT_NE(0, SendMessageW(filters, LB_GETITEMDATA, 0, 0)) << "every filter is in the menu at first";
  // Space toggles the current filter, as the user's key would.
  SendMessageW(filters, LB_SETCURSEL, 0, 0);
  PostMessageW(filters, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(filters, LB_GETITEMDATA, 0, 0) == 0; }, 5000)) << "Space did not toggle";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "OK closed the dialog";
  // The dialog is gone before the environment is saved: the value is waited for.
  HKEY stored = OpenSettingsKey("Env\\Filter64", 1);
  const std::string want = ",0" + std::string(static_cast<size_t>(count - 1), '1');
  char text[300] = "";
  EXPECT_TRUE(WaitFor([&] { return ReadSettingStringWide(stored, "filter00", text, sizeof text), want == text; }, 5000))
      << "the default library with its first filter off: " << text;
  RegistryApi.DeleteValue(stored, "filter00");
  RegistryApi.DeleteValue(stored, "c");
  CloseSettingsKey(stored);
}

// Enter in the lists of the Multi line comment, Highlight and List pages opens the focused
// row's property dialog and leaves the configuration dialog open (the paged dialog sends
// Enter from its other controls to OK); with Ctrl held, the two highlight lists show the
// row's colour on the Design page. Each list gets a row through its "&Insert..." first.
TEST_F(ApplyProcess, EnterInAPagesListOpensItsRow) {
  OwnConfiguration own(".twcfgenter", "TwCfgEnterTest");
  HKEY config = OpenSettingsKey("Config\\TwCfgEnterTest", 1);
  WriteSettingDword(config, "Hilight", 1);   // the user's words: the Highlight page's list is enabled
  CloseSettingsKey(config);
  PreSelectedPage opensAt(8);   // the Multi line comment page
  Start(L"tw_cfgenter", {"StatusBar"}, L".twcfgenter");
  if (HasFatalFailure()) return;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
      << "command 54 opened the dialog";
  auto front = [&] {
    SetForegroundWindow(dialog);
    return WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000);
  };
  HWND design = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (design = PageWith(dialog, IDC_DESIGN_BACK)) != nullptr; }, 5000)) << "the Design page";
  const struct {
    const char* name;
    int pageControl, list, insert, text, color;
    const WCHAR *adder, *property;
    int steps;          // Ctrl+Page Down from the page shown before (the Design page after a jump)
    int slot;           // the colour item Ctrl+Enter selects; -1: no jump
    void (*prepare)(HWND page);
  } cases[] = {
      {"Multi line comment", IDC_COMMENT_USER, IDC_COMMENT_LIST, IDC_COMMENT_INSERT, IDC_MP_BEGIN, 0,
       L"Add multi line highlight", L"Multi line highlight property", 0, 0,
       [](HWND page) { PostMessageW(GetDlgItem(page, IDC_COMMENT_USER), BM_CLICK, 0, 0); }},
      {"Highlight", IDC_HL_AUTO, IDC_HL_WORDS, IDC_HL_INSERT, IDC_HW_WORD, IDC_HW_COLOR, L"Add Highlight",
       L"Highlight property", 3, 36, nullptr},
      {"List", IDC_LIST_TREE_WORDS, IDC_LIST_TREE_WORDS, IDC_LIST_TREE_INSERT, IDC_TP_STRING, 0, L"Add Tree",
       L"Tree property", 5, -1, [](HWND page) { PostMessageW(GetDlgItem(page, IDC_LIST_TREE), BM_CLICK, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(front()) << "the dialog in front";
    for (int i = 0; i < c.steps; ++i) PressKey({VK_CONTROL}, VK_NEXT);
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, c.pageControl)) != nullptr && IsWindowVisible(page); }, 5000))
        << "the page shown";
    if (c.prepare) c.prepare(page);
    HWND list = GetDlgItem(page, c.list);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) && IsWindowEnabled(list); }, 5000)) << "the list usable";
    PostMessageW(GetDlgItem(page, c.insert), BM_CLICK, 0, 0);
    HWND adder = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (adder = DialogOf(pid, c.adder)) != nullptr; }, 10000)) << "\"&Insert...\"";
    SetDlgItemTextW(adder, c.text, L"zzz");
    if (c.text == IDC_MP_BEGIN) SetDlgItemTextW(adder, IDC_MP_END, L"yyy");
    if (c.color) SendDlgItemMessageW(adder, c.color, CB_SETCURSEL, 4, 0);   // Highlight5
    PostMessageW(adder, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(adder); }, 5000)) << "the new row taken";
    ASSERT_TRUE(WaitFor([&] { return ListView_GetNextItem(list, -1, LVNI_SELECTED) >= 0; }, 5000)) << "a row selected";
    PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    GUITHREADINFO info = {sizeof info};
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == list; }, 5000))
        << "the list took the focus";
    ASSERT_TRUE(front());
    PressKey({}, VK_RETURN);
    HWND property = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (property = DialogOf(pid, c.property)) != nullptr || !IsWindow(dialog); }, 10000));
    ASSERT_TRUE(IsWindow(dialog)) << "Enter in the list closed the configuration dialog";
    ASSERT_NE(nullptr, property) << "Enter opened the row's property dialog";
    PostMessageW(property, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(property); }, 5000)) << "the property dialog closed";
    if (c.slot < 0) continue;
    ASSERT_TRUE(WaitFor([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == list; }, 5000))
        << "the list has the focus again";
    ASSERT_TRUE(front());
    PressKey({VK_CONTROL}, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(design) != 0; }, 5000)) << "Ctrl+Enter showed the Design page";
    EXPECT_TRUE(IsWindow(dialog) && !DialogOf(pid, c.property)) << "and nothing else";
    if (c.slot > 0) {
      const LRESULT at = SendDlgItemMessageW(design, IDC_DESIGN_LIST, LB_GETCURSEL, 0, 0);
      const LRESULT row = at >= 0 ? SendDlgItemMessageW(design, IDC_DESIGN_LIST, LB_GETITEMDATA, at, 0) & 0xFFFF : -1;
      EXPECT_TRUE(row >= 0 && row < COLOR_ITEM_COUNT && ColorItemTable[row].slot == c.slot)
          << "the item of slot " << c.slot << " selected, not row " << row;
    }
  }
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
}

// "Detail..." of the Design page's "Outline pane" item: "Tree level 1" given a palette
// background and switched on, the outline made a tree on the List page, and OK in both
// dialogs: the outline pane draws its first level's heading on that background, and the
// switch is stored (byte 6 of ExConfig2).
TEST_F(ApplyProcess, AnOutlineLevelsColourShowsInThePane) {
  OwnConfiguration own(".twcfglevel", "TwCfgLevelTest");
  HKEY config = OpenSettingsKey("Config\\TwCfgLevelTest", 1);
  WriteSettingDword(config, "Outline", 1);
  WriteSettingDword(config, "HilightList", 0x20);   // the C function list
  CloseSettingsKey(config);
  PreSelectedPage opensAt(6);   // the Design page
  Start(L"tw_cfglevel", {"StatusBar"}, L".twcfglevel", "int first(void) {\r\n}\r\nint second(void) {\r\n}\r\n");
  if (HasFatalFailure()) return;
  constexpr int kCell = 13;
  const COLORREF chosen = PaletteColor(kCell) & 0xFFFFFF;
  const DWORD pid = editors[0].editor.pi.dwProcessId;
  HWND pane = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    pane = Child(editors[0].frame, L"TW32OUTLINE");
    return pane && IsWindowVisible(pane);
  }, 10000)) << "the outline pane shown";
  SetForegroundWindow(editors[0].frame);
  EXPECT_FALSE(ColourShownIn(pane, chosen, 60)) << "the test's colour is not in the pane already";
  PostMessageW(editors[0].frame, WM_COMMAND, CMD_FILETYPE_CONFIG, 0);
  HWND dialog = nullptr, design = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Configration for each file type")) != nullptr; }, 10000))
      << "command 54 opened the dialog";
  ASSERT_TRUE(WaitFor([&] { return (design = PageWith(dialog, IDC_DESIGN_BACK)) != nullptr; }, 5000)) << "the Design page";
  int row = 0;
  while (row < COLOR_ITEM_COUNT && ColorItemTable[row].nameId != IDS_CI_OUTLINE_PANE) ++row;
  HWND items = GetDlgItem(design, IDC_DESIGN_LIST);
  SendMessageW(items, LB_SETCURSEL, row, 0);
  SendMessageW(design, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(items));
  PostMessageW(GetDlgItem(design, IDC_DESIGN_DETAIL), BM_CLICK, 0, 0);
  HWND detail = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (detail = DialogOf(pid, L"Detail of outline color")) != nullptr; }, 10000))
      << "\"Detail...\" of the outline item";
  HWND levels = GetDlgItem(detail, IDC_DESIGN_LIST);
  EXPECT_EQ(8, SendMessageW(levels, LB_GETCOUNT, 0, 0)) << "eight levels";
  EXPECT_EQ(0, SendMessageW(levels, LB_GETCURSEL, 0, 0)) << "the first selected";
  auto switched = [&] { return (SendMessageW(levels, LB_GETITEMDATA, 0, 0) >> 16) & 0xFFFF; };
  EXPECT_EQ(0, switched()) << "the first level's switch is off";
  ChoosePaletteCell(pid, detail, IDC_DESIGN_BACK, kCell);
  PostMessageW(levels, WM_KEYDOWN, VK_SPACE, 0);   // the list's own toggle
  EXPECT_TRUE(WaitFor([&] { return switched() == 1; }, 5000)) << "Space switched the first level on";
  PostMessageW(detail, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(detail); }, 5000)) << "the detail dialog closed";
  // The level colours are the tree's: the List page makes the outline a tree whose one
  // definition, the line top "int", gives both functions level 1 (the one at the caret
  // shows as selected, the other in its level's colours).
  SetForegroundWindow(dialog);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000)) << "the dialog in front";
  for (int i = 0; i < 5; ++i) PressKey({VK_CONTROL}, VK_NEXT);
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (list = PageWith(dialog, IDC_LIST_TREE_WORDS)) != nullptr && IsWindowVisible(list); }, 5000))
      << "the List page";
  PostMessageW(GetDlgItem(list, IDC_LIST_TREE), BM_CLICK, 0, 0);
  PostMessageW(GetDlgItem(list, IDC_LIST_TREE_INSERT), BM_CLICK, 0, 0);
  HWND adder = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (adder = DialogOf(pid, L"Add Tree")) != nullptr; }, 10000)) << "\"&Insert...\"";
  SendMessageW(GetDlgItem(adder, IDC_TP_STRING_KIND), BM_CLICK, 0, 0);
  SetDlgItemTextW(adder, IDC_TP_STRING, L"int");
  PostMessageW(adder, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(adder); }, 5000)) << "the definition taken";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";
  EXPECT_TRUE(WaitFor([&] {   // a new kind of list comes in a new pane
    SetForegroundWindow(editors[0].frame);
    pane = Child(editors[0].frame, L"TW32OUTLINE");
    return pane && ColourShownIn(pane, chosen, 60);
  }, 10000)) << std::hex << "the pane shows the first level on 0x" << chosen;
  uint8_t stored[19] = {};
  config = OpenSettingsKey("Config\\TwCfgLevelTest", 0);
  ReadSettingBinary(config, "ExConfig2", stored, sizeof stored, nullptr);
  CloseSettingsKey(config);
  EXPECT_EQ(1, stored[6]) << "the first level's switch stored";
  EXPECT_EQ(0, stored[7]) << "the second's left off";
}

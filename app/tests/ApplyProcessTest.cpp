// Two real editors: a bar toggled in one is saved and broadcast (1138), and the other
// rebuilds the same bar; a configuration saved by one reaches the other with 1167 (sent
// here as the configuration dialog sends it), which opens the outline pane there too.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"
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

// A visible dialog of the process with the caption.
HWND DialogOf(DWORD pid, const WCHAR* caption) {
  struct Find {
    DWORD pid;
    const WCHAR* caption;
    HWND found;
  } find = {pid, caption, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        WCHAR cls[16] = L"", text[64] = L"";
        GetClassNameW(w, cls, 16);
        InternalGetWindowText(w, text, 64);
        if (owner == f->pid && IsWindowVisible(w) && lstrcmpW(cls, L"#32770") == 0 && lstrcmpW(text, f->caption) == 0) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The page of a paged dialog that holds the control.
HWND PageWith(HWND frame, int control) {
  for (HWND w = FindWindowExW(frame, nullptr, L"#32770", nullptr); w; w = FindWindowExW(frame, w, L"#32770", nullptr))
    if (GetDlgItem(w, control)) return w;
  return nullptr;
}

struct Started {
  Editor editor;
  HWND frame = nullptr, text = nullptr;
};

// Two editors, each on a file of its own, with the status bar on; the Env values the test
// changes are given back and the editors ended when it ends.
class ApplyProcess : public ::testing::Test {
 protected:
  void Start(const wchar_t* tag, std::initializer_list<const char*> kept) {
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
      files[i] = WriteTempFile((std::wstring(tag) + (i ? L"_b.txt" : L"_a.txt")).c_str(), i ? "two\r\n" : "one\r\n");
      ASSERT_TRUE(editors[i].editor.Start(L"\"" + files[i] + L"\""));
      editors[i].frame = FindWindowOf(editors[i].editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
      ASSERT_NE(editors[i].frame, nullptr) << i;
      editors[i].text = Child(editors[i].frame, L"TW32CLIENT");
    }
    ASSERT_TRUE(WaitFor([&] { return Child(editors[1].frame, L"TW32STATUSBAR") != nullptr; }, 10000))
        << "the status bar at the start";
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

// The height of the caret of the editor's text window, brought to the front: its rows'
// height (a window thread shows its caret only while it has the focus).
int CaretHeight(HWND frame, HWND text) {
  SetForegroundWindow(frame);
  int height = 0;
  WaitFor([&] {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(text, nullptr), &info) || info.hwndCaret != text) return false;
    height = info.rcCaret.bottom - info.rcCaret.top;
    return height > 0;
  }, 5000);
  return height;
}

}  // namespace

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
  if (dialog) EXPECT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2337)) != nullptr; }, 5000)) << "the Font page";
  if (page) {
    // An outline face: a bitmap face (the shipped "FixedSys") has one size only.
    HWND faces = GetDlgItem(page, 121);
    const int count = static_cast<int>(SendMessageW(faces, LB_GETCOUNT, 0, 0));
    int outline = -1;
    std::wstring listed;
    for (int i = 0; i < count && outline < 0; ++i) {
      WCHAR face[64] = L"";
      if (SendMessageW(faces, LB_GETTEXTLEN, i, 0) >= 64) continue;
      SendMessageW(faces, LB_GETTEXT, i, reinterpret_cast<LPARAM>(face));
      listed += std::wstring(face) + L";";
      if (lstrcmpiW(face, L"FixedSys") && lstrcmpiW(face, L"Terminal") && lstrcmpiW(face, L"System") && face[0] != L'@')
        outline = i;
    }
    EXPECT_GE(outline, 0) << "an outline face among " << BoxUtf8(listed);
    SendMessageW(faces, LB_SETCURSEL, outline, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(121, LBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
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

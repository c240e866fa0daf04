// The resident window made in this process, linked to blocks of its own memory: its
// system menu, hot keys, icon clicks and menus (read while they are open), its modal
// state, always on top, the close that keeps frames alive, the standby editors it trims,
// the settings reload, and the clipboard history dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/AppShell.h"
#include "files/ClipHistory.h"
#include "app/ClipHistoryWatch.h"
#include "platform/Messages.h"
#include "app/Program.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "shell/SharedMemLink.h"
#include "app/tests/LocalInstance.h"
#include "app/tests/ResidentTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/LateBound.h"
#include "platform/HelperBlock.h"
#include "window/HistoryMenus.h"
#include "window/WindowProcs.h"
#include "app/InstanceLife.h"

namespace {

constexpr const char* kRoot = "Software\\TwTestResident\\";
constexpr uint16_t kMenuHotKey = ((HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | VK_F11;
constexpr uint16_t kHistoryHotKey = ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | VK_F12;

// Whether the key combination is taken by another registration (this test's own attempt
// fails then).
bool HotKeyTaken(uint16_t value) {
  if (!RegisterHotKey(nullptr, 0xBFFF, ResidentHotKeyModifiers(value), LOBYTE(value))) return true;
  UnregisterHotKey(nullptr, 0xBFFF);
  return false;
}

// The items of a menu as "id text" lines, a popup as "-1", separators left out, and the
// system's own commands (0xF000 and up) too: the system adds some of its own under Wine.
std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
    char text[200] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, 200, MF_BYPOSITION);
    const int id = GetSubMenu(menu, i) ? -1 : static_cast<int>(GetMenuItemID(menu, i));
    if (id >= 0xF000) continue;
    items.push_back(std::to_string(id) + " " + text);
  }
  return items;
}

// Runs while a modal loop of this thread (a menu, a dialog) is open: the probe is called
// every 30 ms until it answers true, or for at most 5 s.
struct WhileModal {
  static std::function<bool()>& Probe() {
    static std::function<bool()> probe;
    return probe;
  }
  static DWORD& Started() {
    static DWORD started;
    return started;
  }
  UINT_PTR timer;
  explicit WhileModal(std::function<bool()> probe) {
    Probe() = std::move(probe);
    Started() = GetTickCount();
    timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
      if (!Probe() || Probe()() || GetTickCount() - Started() > 5000) {
        KillTimer(nullptr, id);
        Probe() = nullptr;
        EndMenu();
      }
    });
  }
  ~WhileModal() {
    KillTimer(nullptr, timer);
    Probe() = nullptr;
  }
};

// The open popup menu of this thread, or null.
HMENU OpenMenu() {
  HWND menuWindow = FindWindowW(L"#32768", nullptr);
  return menuWindow && IsWindowVisible(menuWindow) ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0))
                                                   : nullptr;
}

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
}

struct ResidentWindow : ::testing::Test {
  LocalInstance local;
  EditorInstance* instance = local.get();
  HWND window = nullptr;

  static void SetUpTestSuite() {
    InitOsVersionFlags();
    BindSystemRegistryApi();
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestResident");
    SetSettingsRootPathForTest(kRoot);
  }
  static void TearDownTestSuite() {
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestResident");
  }
  void SetEnv(std::initializer_list<EnvValue> values) {
    HKEY env = OpenSettingsKey("Env", 1);
    for (const EnvValue& v : values) WriteSettingDword(env, v.name, v.value);
    CloseSettingsKey(env);
  }
  // The window as an "/&" start makes it, with the settings given.
  void Create(std::initializer_list<EnvValue> values) {
    SetEnv({{"Resident", 1}, {"ClipHistFlag", 1}, {"ClipHistNum", 100}, {"ResidentHotKey", kMenuHotKey},
            {"ClipHistHotKey", kHistoryHotKey}, {"PreExec", 1}, {"PreExecMax", 3}});
    SetEnv(values);
    ASSERT_TRUE(InitAppObject(instance));
    LoadEnvSettings(&instance->config);
    instance->fResident = 1;
    instance->fNoTray = instance->config.live.fields.env.Resident ? 0 : 1;
    ASSERT_TRUE(RegisterEditorClasses(GetModuleHandleW(nullptr)));
    ASSERT_EQ(CreateMainWindow(instance, SW_HIDE, nullptr, 0), 1);
    window = instance->hwndFrame;
    ASSERT_NE(window, nullptr);
    Pump(50);
  }
  void TearDown() override {
    if (window && IsWindow(window)) DestroyWindow(window);
    Pump(20);
    ExitInstance(instance);
  }
  LRESULT Command(UINT command) { return SendMessageW(window, WM_COMMAND, command, 0); }
};

TEST(ResidentRules, HotKeyModifiersAndMenuPlacement) {
  struct HotKey {
    uint16_t value;
    UINT modifiers;
  } keys[] = {
      {0x0041, 0},
      {(HOTKEYF_SHIFT << 8) | 'A', MOD_SHIFT},
      {(HOTKEYF_CONTROL << 8) | 'A', MOD_CONTROL},
      {(HOTKEYF_ALT << 8) | 'A', MOD_ALT},
      {((HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | 'A', MOD_SHIFT | MOD_CONTROL | MOD_ALT},
  };
  for (const HotKey& k : keys) EXPECT_EQ(ResidentHotKeyModifiers(k.value), k.modifiers) << std::hex << k.value;
  const RECT monitor = {0, 0, 1280, 1024};
  struct Place {
    const char* where;
    RECT taskbar;
    ResidentMenuPlace place;
  } places[] = {
      {"bottom", {0, 984, 1280, 1024}, {1276, 988, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 3}},
      {"top", {0, 0, 1280, 40}, {1276, 36, TPM_RIGHTALIGN | TPM_TOPALIGN, 2}},
      {"left", {0, 0, 60, 1024}, {56, 1020, TPM_LEFTALIGN | TPM_BOTTOMALIGN, 0}},
      {"right", {1220, 0, 1280, 1024}, {1224, 1020, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 1}},
  };
  for (const Place& p : places) {
    const ResidentMenuPlace got = ResidentMenuPlacement(p.taskbar, monitor);
    EXPECT_EQ(got.x, p.place.x) << p.where;
    EXPECT_EQ(got.y, p.place.y) << p.where;
    EXPECT_EQ(got.flags, p.place.flags) << p.where;
    EXPECT_EQ(got.side, p.place.side) << p.where;
  }
}

// The system menu reads New, Open, Restore Desktop, grep, Folder, then Close and the
// clipboard history; the hot keys hold their combinations; a reload follows the settings.
TEST_F(ResidentWindow, TheSystemMenuAndTheHotKeysFollowTheSettings) {
  Create({});
  HMENU menu = GetSystemMenu(window, FALSE);
  std::vector<std::string> items = Items(menu);
  const std::vector<std::string> expected = {"1 &New", "4 &Open...", "131 &Restore Desktop", "59 &grep...", "-1 &Folder",
                                             "4098 Close the Resident Vessa Editor(&C)", "230 Clipboard &History..."};
  EXPECT_EQ(items, expected);
  for (UINT gone : {SC_MINIMIZE, SC_RESTORE, SC_MAXIMIZE, SC_SIZE, SC_MOVE, SC_CLOSE})
    EXPECT_EQ(GetMenuState(menu, gone, MF_BYCOMMAND), static_cast<UINT>(-1)) << std::hex << gone;
  EXPECT_TRUE(HotKeyTaken(kMenuHotKey));
  EXPECT_TRUE(HotKeyTaken(kHistoryHotKey));
  EXPECT_EQ(GetClipboardViewer(), window) << "the viewer chain was not joined";

  // History off and no menu key: the item, the history's key and the watch go.
  SetEnv({{"ClipHistFlag", 0}, {"ResidentHotKey", 0}});
  SendMessageW(window, WMX_ENV_CHANGED, 0, 0);
  items = Items(menu);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), "4098 Close the Resident Vessa Editor(&C)");
  EXPECT_FALSE(HotKeyTaken(kMenuHotKey));
  EXPECT_FALSE(HotKeyTaken(kHistoryHotKey));
  EXPECT_NE(GetClipboardViewer(), window);
  // Back on, through the format listener this time.
  SetEnv({{"ClipHistFlag", 1}, {"ResidentHotKey", kMenuHotKey}, {"SpecialFlags", 0x40000000}});
  SendMessageW(window, WMX_ENV_CHANGED, 0, 0);
  EXPECT_EQ(Items(menu), expected);
  EXPECT_TRUE(HotKeyTaken(kMenuHotKey));
  EXPECT_TRUE(HotKeyTaken(kHistoryHotKey));
  EXPECT_NE(GetClipboardViewer(), window) << "the listener needs no viewer chain";
  SetEnv({{"SpecialFlags", 0}});
}

// The "&Folder" popup of the system menu is filled at each opening from the folder
// history the editors share, with the macro and setting folders under it; its items open
// the open dialog there (and, like the other dialogs, not while one of them is open).
TEST_F(ResidentWindow, TheFolderPopupListsTheFolderHistoryAndItsItemsOpenTheOpenDialog) {
  Create({});
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  snprintf(local.helper()->folders[0].text, FOLDER_FLAG_OFFSET, "%s", temp);
  snprintf(local.helper()->folders[1].text, FOLDER_FLAG_OFFSET, "C:\\");
  HMENU menu = GetSystemMenu(window, FALSE);
  HMENU popup = nullptr;
  int at = -1;
  for (int i = 0; i < GetMenuItemCount(menu) && !popup; ++i)
    if ((popup = GetSubMenu(menu, i)) != nullptr) at = i;
  ASSERT_NE(popup, nullptr) << "no Folder popup";
  auto ids = [&] {
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(at, TRUE));
    std::vector<int> list;
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
      list.push_back((GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
                         ? 0
                         : static_cast<int>(GetMenuItemID(popup, i)));
    return list;
  };
  EXPECT_EQ(ids(), (std::vector<int>{CMD_FOLDER_HISTORY_FIRST, CMD_FOLDER_HISTORY_FIRST + 1, 0,
                                     CMD_MACRO_FILE_FOLDER, CMD_SETTING_FILE_FOLDER}));
  // The history changed in another editor: the next opening shows it, nothing twice.
  local.helper()->folders[1].text[0] = 0;
  EXPECT_EQ(ids(), (std::vector<int>{CMD_FOLDER_HISTORY_FIRST, 0, CMD_MACRO_FILE_FOLDER, CMD_SETTING_FILE_FOLDER}));
  char text[300] = "";
  ASSERT_TRUE(MenuListItemText(instance, CMD_FOLDER_HISTORY_FIRST, 0, text, sizeof text));
  EXPECT_NE(std::string(text).find(temp), std::string::npos) << text;

  // The first item opens the open dialog in its folder; Cancel leaves the folder as it was.
  bool shown = false;
  {
    WhileModal cancel([&] {
      HWND dialog = nullptr;
      for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr))
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) dialog = w;
      if (!dialog) return false;
      shown = true;
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    Command(CMD_FOLDER_HISTORY_FIRST);
  }
  EXPECT_TRUE(shown) << "no open dialog";
  // A dialog of this thread refuses the folder items as it refuses Open.
  HWND dialog = CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Command(CMD_MACRO_FILE_FOLDER), 1);
  EXPECT_EQ(Command(CMD_SETTING_FILE_FOLDER), 1);
  DestroyWindow(dialog);
}

// A left click opens the system menu by the icon, a right click the icon's own popup, a
// double click runs "KeyEx" word 0 without a menu.
TEST_F(ResidentWindow, TheIconsClicks) {
  Create({});
  struct Click {
    const char* what;
    UINT mouse;
    UINT firstItem;   // of the menu that opened, 0 for none
  } clicks[] = {
      {"a left click: the system menu", WM_LBUTTONUP, CMD_NEW},
      {"a right click: the popup", WM_RBUTTONUP, CMD_ENVIRONMENT},
  };
  for (const Click& c : clicks) {
    UINT seen = 0;
    int state = -1;
    {
      WhileModal probe([&] {
        HMENU open = OpenMenu();
        if (!open) return false;
        seen = GetMenuItemID(open, 0);
        state = g_resident.menuState;
        return true;
      });
      SendMessageW(window, WMX_TRAY_NOTIFY, 100, c.mouse);
      Pump(400);
    }
    EXPECT_EQ(seen, c.firstItem) << c.what;
    EXPECT_EQ(state, RESIDENT_MENU_TRAY) << c.what;
    EXPECT_EQ(g_resident.menuState, RESIDENT_MENU_NONE) << c.what << ": the menu state is back";
  }
  // The double-click command: always on top flips the shared byte.
  uint8_t* keyEx = local.helper()->keyEx;
  keyEx[0] = LOBYTE(CMD_ALWAYS_ON_TOP);
  keyEx[1] = HIBYTE(CMD_ALWAYS_ON_TOP);
  local.helper()->residentTopmost = 0;
  bool menuOpened = false;
  {
    WhileModal probe([&] { return (menuOpened = OpenMenu() != nullptr); });
    SendMessageW(window, WMX_TRAY_NOTIFY, 100, WM_LBUTTONDBLCLK);
    SendMessageW(window, WMX_TRAY_NOTIFY, 100, WM_LBUTTONUP);  // the button's release after a double click
    Pump(300);
  }
  EXPECT_EQ(local.helper()->residentTopmost, 1);
  EXPECT_FALSE(menuOpened) << "the release right after a double click opened a menu";
}

// Hot key 101 opens the clipboard history; with a console window in front it does so
// only later, once the key has been let go.
TEST_F(ResidentWindow, AHotKeyWaitsWhileAConsoleIsInFront) {
  Create({});
  WNDCLASSW tty = {};
  tty.lpfnWndProc = DefWindowProcW;
  tty.hInstance = GetModuleHandleW(nullptr);
  tty.lpszClassName = L"tty";
  RegisterClassW(&tty);
  HWND console = CreateWindowExW(0, L"tty", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, tty.hInstance, nullptr);
  SetForegroundWindow(console);
  ASSERT_EQ(GetForegroundWindow(), console);
  DWORD opened = 0;
  const DWORD pressed = GetTickCount();
  {
    WhileModal probe([&] {
      HWND dialog = ClipHistoryDialogWindow();
      if (!dialog) return false;
      opened = GetTickCount();
      EndDialog(dialog, IDCANCEL);
      return true;
    });
    SendMessageW(window, WM_HOTKEY, RESIDENT_HOTKEY_HISTORY, 0);
    EXPECT_EQ(ClipHistoryDialogWindow(), nullptr) << "opened at once";
    Pump(1000);
  }
  EXPECT_NE(opened, 0u) << "the dialog never opened";
  EXPECT_GE(opened - pressed, 250u);
  DestroyWindow(console);
  UnregisterClassW(L"tty", tty.hInstance);
}

// The resident window's own commands and its close: with a tab-mode frame still in use
// it stays, out of sight and without its keys, until the user asks again or the frame
// goes.
TEST_F(ResidentWindow, CommandsAndTheCloseThatKeepsFramesAlive) {
  Create({});
  // Always on top flips the byte and checks nothing (the item is not in the menu).
  EXPECT_EQ(Command(CMD_ALWAYS_ON_TOP), 0);
  EXPECT_EQ(local.helper()->residentTopmost, 1);
  EXPECT_FALSE(IsWindowVisible(window));
  Command(CMD_ALWAYS_ON_TOP);
  EXPECT_EQ(local.helper()->residentTopmost, 0);
  // Stop macro only while one runs.
  Command(CMD_STOP_MACRO);
  EXPECT_EQ(local.view()->stopMacros, 0);
  local.helper()->macroState = 1;
  Command(CMD_STOP_MACRO);
  EXPECT_EQ(local.view()->stopMacros, 1);
  local.helper()->macroState = 0;
  // The modal state shows the window minimised and hides it again.
  SetResidentModal(instance, 1);
  EXPECT_TRUE(IsWindowVisible(window) && IsIconic(window));
  SetResidentModal(instance, 1);
  SetResidentModal(instance, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  SetResidentModal(instance, 0);
  EXPECT_EQ(g_resident.modalDepth, 0);
  // A dialog of this thread refuses the commands that would open another.
  HWND dialog = CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Command(CMD_OPEN), 1);
  EXPECT_EQ(Command(CMD_GREP), 1);
  DestroyWindow(dialog);

  // A frame of tab mode in use.
  HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  local.view()->tabGroups[3].commonFrame = reinterpret_cast<uintptr_t>(frame);
  local.view()->tabGroups[3].windowCount = 1;
  ASSERT_EQ(ResidentFramesOrPanesInUse(instance), 1);
  Command(CMD_CLOSE_RESIDENT);
  ASSERT_TRUE(IsWindow(window)) << "closed with a frame in use";
  EXPECT_EQ(instance->fNoTray, 1);
  EXPECT_FALSE(HotKeyTaken(kMenuHotKey) || HotKeyTaken(kHistoryHotKey)) << "the hot keys stayed";
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window)) << "a temporarily resident process closes only when nothing is in use";
  // The user asks for it again: resident by choice.
  Command(CMD_CLOSE_RESIDENT);
  EXPECT_EQ(instance->fNoTray, 0);
  EXPECT_TRUE(HotKeyTaken(kMenuHotKey) && HotKeyTaken(kHistoryHotKey));
  // Temporarily resident again, then the frame goes: the process ends.
  Command(CMD_CLOSE_RESIDENT);
  EXPECT_EQ(instance->fNoTray, 1);
  SendMessageW(window, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
  EXPECT_TRUE(IsWindow(window)) << "the frame is still in use";
  local.view()->tabGroups[3] = TAB_GROUP{};
  DestroyWindow(frame);
  SendMessageW(window, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
  EXPECT_FALSE(IsWindow(window)) << "the last frame went and the process stays";
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop is not told to end";
}

// The standby editors beyond the wanted number are closed, the first ones kept; a reload
// with standby editors off closes them all.
TEST_F(ResidentWindow, TheStandbyEditorsAreTrimmed) {
  Create({});
  HWND standby[4];
  for (HWND& w : standby) {
    w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    local.view()->standbyWindows[&w - standby] = reinterpret_cast<uintptr_t>(w);
  }
  local.helper()->standbyCount = local.helper()->standbyCount2 = 4;
  TrimStandbyEditors(instance, 2);
  EXPECT_TRUE(IsWindow(standby[0]) && IsWindow(standby[1]));
  EXPECT_FALSE(IsWindow(standby[2]) || IsWindow(standby[3])) << "the ones beyond the number were not closed";
  EXPECT_EQ(local.helper()->standbyCount, 2);
  EXPECT_EQ(local.helper()->standbyCount2, 2);
  EXPECT_EQ(local.view()->standbyWindows[2], 0u);
  SetEnv({{"PreExec", 0}});
  SendMessageW(window, WMX_ENV_CHANGED, 0, 0);
  EXPECT_FALSE(IsWindow(standby[0]) || IsWindow(standby[1]));
  EXPECT_EQ(local.helper()->standbyCount, 0);
  SetEnv({{"PreExec", 1}});
}

std::wstring ItemText(HWND list, int index) {
  WCHAR text[600] = L"";
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

int Height(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r.bottom - r.top;
}

// The clipboard history dialog lists the entries by number and first line, previews
// the selected one, keeps its splitter between the list's and the preview's template
// heights, erases, and a digit takes its entry to the clipboard and the front.
TEST_F(ResidentWindow, TheHistoryDialog) {
  Create({});
  Pump(400);  // the clipboard at the start is read
  ClipHistory* history = ResidentClipHistory();
  ASSERT_TRUE(ClipHistAllocate(history));
  ClipHistClearAll(history);
  const std::wstring texts[] = {L"fourth", L"third", L"\r\n  second start\r\nrest", L"alpha & beta"};
  for (const std::wstring& t : texts) ClipHistAddWide(history, t.c_str(), (t.size() + 1) * sizeof(WCHAR), 0);
  bool checked = false;
  {
    WhileModal probe([&] {
      HWND dialog = ClipHistoryDialogWindow();
      if (!dialog || !IsWindowVisible(dialog)) return false;
      HWND list = GetDlgItem(dialog, 457);
      EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
      EXPECT_EQ(ItemText(list, 0), L"1 alpha & beta");
      EXPECT_EQ(ItemText(list, 1), L"2 ") << "cut at the first line end";
      WCHAR preview[200] = L"";
      GetDlgItemTextW(dialog, 458, preview, 200);
      EXPECT_STREQ(preview, L"alpha & beta");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1331))) << "no editor window to paste into";
      // The splitter: the dialog made taller gives the list room, a drag up gives it to
      // the preview, a drag beyond the list's template height is refused.
      const int listMin = Height(dialog, 457), previewMin = Height(dialog, 458);
      RECT r;
      GetWindowRect(dialog, &r);
      SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 100, SWP_NOMOVE | SWP_NOZORDER);
      EXPECT_EQ(Height(dialog, 457), listMin + 100);
      EXPECT_EQ(Height(dialog, 458), previewMin);
      HWND splitter = GetDlgItem(dialog, 1927);
      auto drag = [&](int dy) {
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 2 + dy));
        SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 + dy));
      };
      drag(-40);
      EXPECT_EQ(Height(dialog, 458), previewMin + 40);
      EXPECT_EQ(Height(dialog, 457), listMin + 60);
      drag(-100);
      EXPECT_EQ(Height(dialog, 457), listMin + 60) << "the list went below its template height";
      drag(+80);
      EXPECT_EQ(Height(dialog, 458), previewMin + 40) << "the preview went below its template height";
      // Erase the newest; then "3" of the menu takes the third of what is left.
      SendMessageW(dialog, WM_COMMAND, 459, 0);
      EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
      GetDlgItemTextW(dialog, 458, preview, 200);
      EXPECT_STREQ(preview, texts[2].c_str()) << "the preview follows the selection";
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      SendMessageW(dialog, WM_MENUCHAR, MAKEWPARAM('3', MF_POPUP), 0);
      EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), MAKELRESULT(0, MNC_CLOSE));
      checked = true;
      return true;
    });
    Command(CMD_CLIPBOARD_HISTORY);
  }
  ASSERT_TRUE(checked) << "the dialog never showed";
  EXPECT_EQ(ClipboardText(), L"fourth");
  ASSERT_EQ(history->count, 3);
  int units = 0;
  const WCHAR* front = ClipHistText(history, 0, &units);
  EXPECT_EQ(std::wstring(front, static_cast<size_t>(units)), L"fourth") << "moved to the front";
  EXPECT_EQ(ClipHistoryDialogWindow(), nullptr);

  // Erase All empties it, and with auto save the history files of both places go; the
  // buttons that need an entry go grey; the auto-save box goes into the environment when
  // the dialog closes.
  instance->config.live.fields.env.ClipHistFlags[0] = 1;
  std::wstring files[2];
  for (int program = 0; program < 2; ++program) {
    WCHAR name[MAX_PATH * 2];
    ASSERT_TRUE(ClipHistFileName(program, name, MAX_PATH * 2));
    files[program] = name;
    CloseHandle(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  {
    WhileModal probe([&] {
      HWND dialog = ClipHistoryDialogWindow();
      if (!dialog || !IsWindowVisible(dialog)) return false;
      EXPECT_EQ(IsDlgButtonChecked(dialog, 1550), static_cast<UINT>(BST_CHECKED));
      SendMessageW(dialog, WM_COMMAND, 460, 0);
      EXPECT_EQ(SendDlgItemMessageW(dialog, 457, LB_GETCOUNT, 0, 0), 0);
      for (const std::wstring& f : files) EXPECT_EQ(GetFileAttributesW(f.c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 459)));
      CheckDlgButton(dialog, 1550, BST_UNCHECKED);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    Command(CMD_CLIPBOARD_HISTORY);
  }
  EXPECT_EQ(history->count, 0);
  EXPECT_EQ(instance->config.live.fields.env.ClipHistFlags[0], 0);
  HKEY env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(QuerySettingDword(env, "ClipHistFlag", 0x100) & 0x101, 1u) << "auto save stayed in the environment";
  CloseSettingsKey(env);
  SetEnv({{"ClipHistFlag", 1}});
}

}  // namespace

// The network explorer add-in's client against the stand-in twnetex.dll (a COM object of
// the tests): the one registration of a present but unregistered library, the members and
// their result types, the bars in a frame, and a real editor whose address bar opens the
// file typed into it.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <string>

#include "config/CommandNumbers.h"
#include "platform/RegistryTable.h"
#include "shell/NetExClient.h"
#include "platform/tests/Boxes.h"
#include "window/tests/OnScreenEditor.h"

namespace {

std::wstring Bin() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return path;
}

void Unregister() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{6B1C2D84-3E5F-4A71-9C0B-2F4E8D6A1B37}");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvande\\NetExStandIn");
}

DWORD RegisterCalls() {
  DWORD n = 0, size = sizeof n;
  RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvande\\NetExStandIn", L"RegisterCalls", RRF_RT_REG_DWORD, nullptr, &n,
               &size);
  return n;
}

// Registers the stand-in of the tests' folder (not the program folder's copy).
void RegisterStandIn() {
  HMODULE m = LoadLibraryW((Bin() + L"\\addinstandins\\twnetex.dll").c_str());
  ASSERT_TRUE(m);
  auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(m, "DllRegisterServer")));
  ASSERT_TRUE(reg);
  reg();
  FreeLibrary(m);
}

struct NetEx : ::testing::Test {
  void SetUp() override {
    CoInitialize(nullptr);
    Unregister();
    ResetNetExRegistration();
  }
  void TearDown() override {
    CoFreeUnusedLibrariesEx(0, 0);
    Unregister();
    ResetNetExRegistration();
    CoUninitialize();
  }
};

TEST_F(NetEx, PresentButUnregisteredLibraryRegistersOnce) {
  const std::wstring copy = Bin() + L"\\twnetex.dll";
  NetExClient client;
  InitNetExClient(&client);
  // Neither registered nor present: 0 without a registration attempt.
  DeleteFileW(copy.c_str());
  EXPECT_EQ(CreateNetExClient(&client, 0), 0);
  EXPECT_EQ(RegisterCalls(), 0u);
  ResetNetExRegistration();

  ASSERT_TRUE(CopyFileW((Bin() + L"\\addinstandins\\twnetex.dll").c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(ProbeNetExAddin(&client), 1);
  EXPECT_EQ(RegisterCalls(), 1u);
  EXPECT_EQ(IsNetExRegistered(0), 1);
  EXPECT_EQ(IsNetExRegistered(1), 0) << "no Uninstall key of the add-in";
  ASSERT_EQ(CreateNetExClient(&client, 0), 1);
  EXPECT_EQ(RegisterCalls(), 1u) << "the class was found: no second registration";
  ReleaseNetExClient(&client);
  EXPECT_EQ(client.dispatch, nullptr);
  CoFreeUnusedLibrariesEx(0, 0);
  DeleteFileW(copy.c_str());
}

TEST_F(NetEx, MembersAnswerByTheirResultTypes) {
  RegisterStandIn();
  NetExClient client;
  InitNetExClient(&client);
  ASSERT_EQ(CreateNetExClient(&client, 0), 1);
  char text[10];
  EXPECT_EQ(NetExCallText(&client, "Version", DISPATCH_METHOD, nullptr, 0, text, sizeof text), 1);
  EXPECT_STREQ(text, "2.07 stan") << "a longer text is cut to the buffer";
  int ok = 0;
  EXPECT_EQ(NetExCallNumber(&client, "Version", DISPATCH_METHOD, nullptr, 0, &ok), 0);
  EXPECT_EQ(ok, 0) << "a text is not a number";
  EXPECT_EQ(NetExCapability(&client), 3);
  EXPECT_EQ(NetExCallNumber(&client, "NoSuchMember", DISPATCH_METHOD, nullptr, 0, &ok), 0);
  EXPECT_EQ(ok, 0);
  struct Key {
    int key, state, taken;
  } keys[] = {{'L', 2, 1}, {'L', 0, 0}, {'K', 2, 0}};
  for (const Key& k : keys) EXPECT_EQ(NetExToolbarKeyEvent(&client, k.key, k.state), k.taken) << k.key << k.state;

  // The top bar in a frame: a "TW32ADDINBAR" child 130 holding the add-in's toolbar.
  HWND frame = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_EQ(CreateAddinToolbar(&client, frame), 1);
  HWND bar = GetDlgItem(frame, NETEX_BAR_ID);
  ASSERT_EQ(bar, client.topBar);
  WCHAR cls[40];
  GetClassNameW(bar, cls, 40);
  EXPECT_STREQ(cls, L"TW32ADDINBAR");
  EXPECT_TRUE(IsWindowVisible(bar) || !IsWindowVisible(frame));
  EXPECT_EQ(client.topHeight, 24);
  ASSERT_TRUE(client.topToolbar && GetParent(client.topToolbar) == bar);
  EXPECT_EQ(NetExSetToolbarAddress(&client, "file://C:\\a b\\c.txt"), 1);
  char address[NETEX_ADDRESS_BYTES];
  EXPECT_EQ(NetExGetToolbarAddress(&client, address, sizeof address), 1);
  EXPECT_STREQ(address, "file://C:\\a b\\c.txt");
  MoveAddinToolbar(&client, 0, 26);
  RECT r;
  GetWindowRect(bar, &r);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.bottom - r.top, 24);
  DestroyNetExBars(&client);
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_EQ(client.topHeight, 0);
  DestroyWindow(frame);
  FreeNetExClient(&client);
}

// --- a real editor -------------------------------------------------------------------------

class NetExEditor : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-netex-doc.txt"; }
  std::string DocumentText() override { return "first\r\n"; }
  void Configure() override {
    Unregister();
    RegisterStandIn();
    HKEY env = OpenSettingsKey("Env", 1);
    DWORD old = 0, size = sizeof old;
    hadOption_ = RegistryApi.QueryValueEx(env, "UseTwnetex", nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size) ==
                 ERROR_SUCCESS;
    oldOption_ = old;
    const DWORD on = 1;
    RegistryApi.SetValueEx(env, "UseTwnetex", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    CloseSettingsKey(env);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    other_ = std::string(temp) + "tw-netex-other.txt";
    HANDLE f = CreateFileA(other_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
  }
  void Unconfigure() override {
    HKEY env = OpenSettingsKey("Env", 1);
    if (hadOption_)
      RegistryApi.SetValueEx(env, "UseTwnetex", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&oldOption_), sizeof oldOption_);
    else
      RegistryApi.DeleteValue(env, "UseTwnetex");
    CloseSettingsKey(env);
    DeleteFileA(other_.c_str());
    Unregister();
  }
  void Command(uint16_t command) {
    DWORD_PTR answer;
    SendMessageTimeoutW(frame_, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  }
  // The address bar by its command, and the stand-in's toolbar (an edit control) in it.
  void ShowBar(HWND* bar, HWND* edit) {
    Command(CMD_WEB_TOOLBAR);
    SettleUntil([&] { return (*bar = FindWindowExW(frame_, nullptr, L"TW32ADDINBAR", nullptr)) != nullptr; });
    *edit = *bar ? FindWindowExW(*bar, nullptr, L"EDIT", nullptr) : nullptr;
  }
  std::wstring Title() {
    WCHAR t[512] = L"";
    GetWindowTextW(top_, t, 512);
    return t;
  }
  // A visible editor frame of another process whose title holds titlePart, waited for.
  HWND WaitForOtherEditor(const std::wstring& titlePart) {
    struct Find {
      DWORD own;
      const std::wstring* part;
      HWND found;
    } find = {editor_.pi.dwProcessId, &titlePart, nullptr};
    for (const DWORD start = GetTickCount(); !find.found && GetTickCount() - start < 20000; Settle())
      EnumWindows(
          [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            WCHAR cls[32] = L"";
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == f->own || !IsWindowVisible(w) || !GetClassNameW(w, cls, 32) || wcscmp(cls, L"Tarnwick32Class") != 0)
              return TRUE;
            WCHAR title[512] = L"";
            GetWindowTextW(GetAncestor(w, GA_ROOT), title, 512);
            if (std::wstring(title).find(*f->part) != std::wstring::npos) f->found = w;
            return f->found == nullptr;
          },
          reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  // Closes an editor this test made start, and waits for its process to end.
  void EndOtherEditor(HWND frame) {
    DWORD pid = 0;
    GetWindowThreadProcessId(frame, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    if (process) {
      EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "the started editor did not end";
      CloseHandle(process);
    }
  }
  bool hadOption_ = false;
  DWORD oldOption_ = 0;
  std::string other_;
};

TEST_F(NetExEditor, AddressBarShowsTheDocumentAndOpensWhatIsTyped) {
  HWND bar = nullptr, edit = nullptr;
  ShowBar(&bar, &edit);
  ASSERT_TRUE(bar && edit) << "no address bar came";
  // Another process's edit control: its text comes by WM_GETTEXT, not from the caption.
  WCHAR text[600] = L"";
  SendMessageW(edit, WM_GETTEXT, 600, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"file://" + std::wstring(path_.begin(), path_.end()));
  // The text window makes room for the bar below the frame's top.
  RECT barRect, textRect;
  GetWindowRect(bar, &barRect);
  GetWindowRect(text_, &textRect);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_GE(textRect.top, barRect.bottom);

  const std::wstring typed = L"file://" + std::wstring(other_.begin(), other_.end());
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  Command(CMD_WEB_ADDRESS_BAR);
  SettleUntil([&] { return Title().find(L"tw-netex-other") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"tw-netex-other"), std::wstring::npos) << "the typed file did not open";

  Command(CMD_WEB_TOOLBAR);
  EXPECT_FALSE(IsWindowVisible(bar)) << "the second toggle hides the bar";
}

// A web address typed into the bar is fetched by the add-in (the stand-in writes a page
// naming it) and shown in this window.
TEST_F(NetExEditor, WebAddressIsFetchedThroughTheAddin) {
  HWND bar = nullptr, edit = nullptr;
  ShowBar(&bar, &edit);
  ASSERT_TRUE(bar && edit) << "no address bar came";
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"http://standin.invalid/page.html"));
  Command(CMD_WEB_ADDRESS_BAR);
  SettleUntil([&] { return Title().find(L"standin.invalid") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"standin.invalid"), std::wstring::npos) << "the page did not open: " << BoxUtf8(Title());
  // Open source of this page: another editor shows the page's source.
  Command(CMD_WEB_OPEN_PAGE_SOURCE);
  HWND source = WaitForOtherEditor(L"standin.invalid");
  ASSERT_NE(source, nullptr) << "no editor came with the page's source";
  EndOtherEditor(source);
}

// A local page between its two forms: Web browse mode shows it as a page, Source as the
// text it came as, and the switch between them goes each way. A document that is no page
// stays as it is.
class NetExPage : public NetExEditor {
 protected:
  const char* DocumentName() override { return "tw-netex-page.html"; }
  std::string DocumentText() override { return "<b>bold</b> word"; }
  // The first word: "bold" in the page, the tag's bracket in the source.
  std::wstring FirstWord() {
    // (The page may begin with blank lines.)
    std::wstring word = L"<none>";
    for (int row = 0; row < 4 && word == L"<none>"; ++row) {
      Command(CMD_TOP_OF_FILE);
      for (int i = 0; i < row; ++i) Command(CMD_CURSOR_DOWN);
      Command(CMD_SELECT_WORD);
      if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1)
        return L"<probe failed>";
      if (block_->selectionUnits > 0) word.assign(block_->selection, static_cast<size_t>(block_->selectionUnits));
    }
    Command(CMD_TOP_OF_FILE);
    return word;
  }
  // Waits until the document shows its source or its page.
  bool Shows(bool source) {
    std::wstring word;
    auto shown = [&] {
      word = FirstWord();
      return source ? word.find(L"<") == 0 : word == L"bold";
    };
    SettleUntil(shown);
    if (shown()) return true;
    ADD_FAILURE() << (source ? "not the source: " : "not the page: ") << BoxUtf8(word);
    return false;
  }
};

TEST_F(NetExPage, SourceAndWebBrowseModeSwitchTheLocalPagesForm) {
  ASSERT_TRUE(Shows(true)) << "a page opened plainly shows its source";
  Command(CMD_WEB_BROWSE_MODE);
  ASSERT_TRUE(Shows(false));
  Command(CMD_WEB_SOURCE);
  ASSERT_TRUE(Shows(true));
  Command(CMD_WEB_SWITCH_SOURCE);
  ASSERT_TRUE(Shows(false)) << "the switch from the source";
  Command(CMD_WEB_SWITCH_SOURCE);
  EXPECT_TRUE(Shows(true)) << "the switch from the page";
}

// Web browse mode in a window whose document was closed: the empty page "http://",
// read-only, with the add-in's bar; Source takes the window back to an empty document.
TEST_F(NetExPage, TheEmptyPageOfAnEmptyWindowAndBackAgain) {
  Command(CMD_CLOSE_FILE);
  SettleUntil([&] { return Title().find(L"tw-netex-page") == std::wstring::npos; });
  ASSERT_EQ(Title().find(L"tw-netex-page"), std::wstring::npos) << "the document did not close";
  Command(CMD_WEB_BROWSE_MODE);
  SettleUntil([&] { return Title().find(L"http://") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"http://"), std::wstring::npos) << BoxUtf8(Title());
  HWND bar = FindWindowExW(frame_, nullptr, L"TW32ADDINBAR", nullptr);
  EXPECT_TRUE(bar && IsWindowVisible(bar)) << "the add-in's bar for the empty page";
  Command(CMD_WEB_SOURCE);
  SettleUntil([&] { return Title().find(L"http://") == std::wstring::npos; });
  EXPECT_EQ(Title().find(L"http://"), std::wstring::npos) << BoxUtf8(Title());
  EXPECT_EQ(FindWindowExW(frame_, nullptr, L"TW32ADDINBAR", nullptr), nullptr) << "the bar went with the page";
  // New web browse mode in the empty window takes this window.
  Command(CMD_WEB_NEW);
  SettleUntil([&] { return Title().find(L"http://") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"http://"), std::wstring::npos) << BoxUtf8(Title());
}

// New web browse mode in a window that holds a document starts another editor for it.
TEST_F(NetExPage, NewWebBrowseModeBesideADocumentStartsAnotherEditor) {
  Command(CMD_WEB_NEW);
  HWND started = WaitForOtherEditor(L"");
  ASSERT_NE(started, nullptr) << "no other editor came";
  EXPECT_NE(Title().find(L"tw-netex-page"), std::wstring::npos) << "this window keeps its document";
  EndOtherEditor(started);
}

// FTP Save as: the add-in's dialog is handed a copy of the document and the address it
// answers becomes the document's name; the copy in the temporary folder is gone after.
TEST_F(NetExEditor, FtpSaveAsHandsTheAddinACopyAndTakesTheAddress) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string saved = std::string(temp) + "tw-netex-ftp-saved.txt";
  DeleteFileA(saved.c_str());
  Command(CMD_FTP_SAVE_AS);
  SettleUntil([&] { return Title().find(L"standin.invalid") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"standin.invalid"), std::wstring::npos) << BoxUtf8(Title());
  HANDLE f = CreateFileA(saved.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << "the add-in was given no copy";
  char bytes[64] = "";
  DWORD got = 0;
  ReadFile(f, bytes, sizeof bytes - 1, &got, nullptr);
  CloseHandle(f);
  EXPECT_EQ(std::string(bytes, got), "first\r\n");
  DeleteFileA(saved.c_str());
}

// FTP Open: the add-in's address dialog in its FTP form (the stand-in has the open type),
// and the address it answers opened in this empty window as the open type says (read only).
TEST_F(NetExEditor, FtpOpenTakesTheAddressOfTheAddinsDialog) {
  Command(CMD_CLOSE_FILE);
  SettleUntil([&] { return Title().find(L"tw-netex-doc") == std::wstring::npos; });
  ASSERT_EQ(Title().find(L"tw-netex-doc"), std::wstring::npos) << "the document did not close";
  Command(CMD_FTP_OPEN);
  SettleUntil([&] { return Title().find(L"standin.invalid") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"ftp-form.txt"), std::wstring::npos) << BoxUtf8(Title());
  EXPECT_NE(Title().find(L"(readonly)"), std::wstring::npos) << "open type 1 is read only: " << BoxUtf8(Title());
}

// The add-in's options: from the Web menu beside the window (the window takes commands
// while it is open), from the settings' way in over a window it holds; either ends with
// Cancel and stores nothing, OK stores the browse-mode box.
TEST_F(NetExEditor, TheAddinsOptionsOpenBesideTheWindowOrOverIt) {
  auto options = [&] {
    struct Find {
      DWORD pid;
      HWND found;
    } find = {editor_.pi.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          DWORD pid = 0;
          WCHAR caption[80] = L"";
          GetWindowThreadProcessId(w, &pid);
          if (pid == f->pid && IsWindowVisible(w) && GetWindowTextW(w, caption, 80) &&
              wcscmp(caption, L"Detail of using Skyvane Explorer") == 0)
            f->found = w;
          return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  };
  auto waitFor = [&](bool open) {
    const DWORD start = GetTickCount();
    while ((options() != nullptr) != open && GetTickCount() - start < 20000) Settle();
    return options();
  };
  auto browseMode = [] {
    HKEY env = OpenSettingsKey("Env", 0);
    DWORD value = 0, size = sizeof value;
    RegistryApi.QueryValueEx(env, "TwnetexBrowseMode", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    CloseSettingsKey(env);
    return value;
  };
  const DWORD before = browseMode();

  PostMessageW(frame_, WM_COMMAND, CMD_WEB_DETAIL, 0);
  HWND dialog = waitFor(true);
  ASSERT_NE(dialog, nullptr) << "Detail... showed no dialog";
  EXPECT_TRUE(IsWindowEnabled(top_)) << "the window stays usable beside it";
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) << "the window answers";
  PostMessageW(frame_, WM_COMMAND, CMD_WEB_DETAIL, 0);
  Settle();
  EXPECT_EQ(options(), dialog) << "a second Detail... brings the same one forward";
  // OK with the browse-mode box turned over stores it.
  SendMessageW(GetDlgItem(dialog, 1332), BM_CLICK, 0, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(waitFor(false), nullptr) << "OK did not end it";
  EXPECT_EQ(browseMode(), before ? 0u : 1u) << "OK stores the box";

  PostMessageW(frame_, WM_COMMAND, CMD_NETWORK_SETTINGS, 0);
  dialog = waitFor(true);
  ASSERT_NE(dialog, nullptr) << "the settings' way in showed no dialog";
  EXPECT_FALSE(IsWindowEnabled(top_)) << "over the window it holds";
  SendMessageW(GetDlgItem(dialog, 1332), BM_CLICK, 0, 0);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(waitFor(false), nullptr) << "Cancel did not end it";
  SettleUntil([&] { return IsWindowEnabled(top_) != 0; });
  EXPECT_TRUE(IsWindowEnabled(top_));
  EXPECT_EQ(browseMode(), before ? 0u : 1u) << "Cancel stores nothing";

  // Put the user's choice back.
  HKEY env = OpenSettingsKey("Env", 1);
  RegistryApi.SetValueEx(env, "TwnetexBrowseMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), sizeof before);
  CloseSettingsKey(env);
}

}  // namespace

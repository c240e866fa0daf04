// A real editor's menu bar: on a first start (no stored key assignment, no stored menu
// bar) the bar shows the default popups with the key names the shipped DEFAULT.KEY
// assigns, an item picked from the keyboard reaches the frame as its command, and so
// does an assigned key pressed in the text; the environment dialog's Bookmark page puts
// "&Bookmark" on the bar and takes it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/MenuProbe.h"
#include "app/tests/RealEditorAnswers.h"
#include "shell/SharedMemLink.h"
#include "platform/HistoryList.h"
#include "platform/ShareLock.h"
#include "platform/SharedMem.h"
#include "config/CommandNumbers.h"
#include "platform/Messages.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"

namespace {

struct DumpedItem {
  int level;
  UINT id;
  std::wstring text;
};

std::vector<DumpedItem> ParseDump(const MenuProbeBlock* block) {
  std::vector<DumpedItem> items;
  std::wstring all(block->dump, block->dumpUnits);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(L'\n', at);
    if (end == std::wstring::npos) break;
    std::wstring line = all.substr(at, end - at);
    at = end + 1;
    size_t tab1 = line.find(L'\t'), tab2 = line.find(L'\t', tab1 + 1);
    if (tab1 == std::wstring::npos || tab2 == std::wstring::npos) continue;
    items.push_back({_wtoi(line.substr(0, tab1).c_str()), (UINT)_wtoi(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str()),
                     line.substr(tab2 + 1)});
  }
  return items;
}

// The text of the item id inside the top-level popup title, or "" when it is not there.
std::wstring ItemText(const std::vector<DumpedItem>& items, const std::wstring& title, UINT id) {
  bool inside = false;
  for (const DumpedItem& item : items) {
    if (item.level == 0) inside = item.text == title;
    else if (inside && item.id == id) return item.text;
  }
  return L"";
}

void Press(std::initializer_list<WORD> held, WORD vk) { PressKey(held, vk); }

// Waits (up to 10 s, not a measured time) until the frame has noted count commands.
// Whether WINDOW became the active window within 10 s (a click into it makes it so).
bool WaitForeground(HWND window) {
  for (int i = 0; i < 200 && GetForegroundWindow() != window; ++i) Sleep(50);
  return GetForegroundWindow() == window;
}

bool WaitForCommands(const MenuProbeBlock* block, LONG count) {
  for (int i = 0; i < 200 && block->commandCount < count; ++i) Sleep(50);
  return block->commandCount >= count;
}

class MenuBarProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    SkipHangCheck();
    // A first start: neither a key assignment nor a menu bar of an earlier run.
    DeleteSettingsKey("Assign.dat");
    DeleteSettingsKey("Tarnwick.dat\\MenuBar");
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MenuProbeBlock),
                                  kMenuProbeBlockName);
    ASSERT_NE(mapping_, nullptr);
    block_ = static_cast<MenuProbeBlock*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(MenuProbeBlock)));
    ASSERT_NE(block_, nullptr);
    memset(block_, 0, sizeof *block_);
  }
  void TearDown() override {
    if (block_) UnmapViewOfFile(block_);
    if (mapping_) CloseHandle(mapping_);
  }
  // An editor closed before its start was counted as done leaves the mark of a start
  // under way, and the next start would ask about a hang: starts after a close skip it.
  static void SkipHangCheck() {
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
  }
  // Starts an editor and puts the probe into it; the frame, or null.
  HWND StartProbed(Editor* e, const std::wstring& arguments = L"") {
    if (!e->Start(arguments)) return nullptr;
    HWND frame = FindWindowOf(e->pi.dwProcessId, L"Tarnwick32Class", 60000);
    if (!frame) return nullptr;
    std::wstring probe = BinFolder() + L"\\AppMenuProbe.dll";
    if (!LoadLibraryInProcess(e->pi.hProcess, probe)) return nullptr;
    local_ = LoadLibraryW(probe.c_str());
    if (!local_ || CallInProcess(e->pi.hProcess, L"AppMenuProbe.dll", local_, "WatchFrameCommands", nullptr) != 1)
      return nullptr;
    return frame;
  }
  DWORD Dump(Editor* e) { return CallInProcess(e->pi.hProcess, L"AppMenuProbe.dll", local_, "DumpMenuBar", nullptr); }

  HANDLE mapping_ = nullptr;
  MenuProbeBlock* block_ = nullptr;
  HMODULE local_ = nullptr;
};

TEST_F(MenuBarProcess, FirstStartShowsTheDefaultBarWithItsKeys) {
  Editor e;
  HWND frame = StartProbed(&e);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Dump(&e), 7u);
  std::vector<DumpedItem> items = ParseDump(block_);
  std::vector<std::wstring> bar;
  for (const DumpedItem& item : items)
    if (item.level == 0) bar.push_back(item.text);
  EXPECT_EQ(bar, (std::vector<std::wstring>{L"&File", L"&Edit", L"&View", L"&Search", L"&Window", L"&Macro", L"&Other"}));

  struct Case {
    const wchar_t* popup;
    UINT id;
    const wchar_t* text;
  };
  // Built-in texts behind the tab give way to the keys the assignment gives.
  const Case cases[] = {
      {L"&File", CMD_NEW, L"&New\tCtrl+N"},
      {L"&File", CMD_OPEN, L"&Open...\tCtrl+O"},
      {L"&File", CMD_SAVE, L"&Save\tCtrl+S"},
      {L"&File", CMD_SAVE_AS, L"Save &as...\tShift+Ctrl+S"},
      {L"&File", CMD_EXIT, L"E&xit\tAlt+F4"},
      {L"&Edit", CMD_UNDO, L"&Undo\tCtrl+Z"},
      {L"&Edit", CMD_COPY, L"&Copy\tCtrl+C"},
      {L"&Edit", CMD_PASTE, L"&Paste\tCtrl+V"},
      {L"&Search", CMD_FIND_NEXT, L"&Next\tF3"},
      {L"&Search", CMD_REPLACE, L"&Replace...\tCtrl+R"},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemText(items, c.popup, c.id), c.text) << "item " << c.id;
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
}

TEST_F(MenuBarProcess, KeyboardPicksReachTheFrameAsCommands) {
  // A document with a file: Save writes it in place (an untitled one would ask for a name).
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"tw-menu-keys.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "text\r\n", 6, &written, nullptr);
  CloseHandle(file);
  Editor e;
  HWND frame = StartProbed(&e, L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  SetForegroundWindow(frame);
  // Nothing activates a new window on this display (no window manager): a click into its
  // text does, as it would for a user.
  RECT r;
  GetWindowRect(frame, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  ASSERT_TRUE(WaitForeground(frame)) << "the click did not make the editor active";
  // Alt, F opens the File menu; S picks "&Save".
  Press({VK_MENU}, 'F');
  Press({}, 'S');
  ASSERT_TRUE(WaitForCommands(block_, 1)) << "no command after Alt+F, S";
  EXPECT_EQ(block_->commands[0], (UINT)CMD_SAVE);
  // Ctrl+S in the text runs the command the first start's key assignment gives it.
  Press({VK_CONTROL}, 'S');
  ASSERT_TRUE(WaitForCommands(block_, 2)) << "no command after Ctrl+S";
  EXPECT_EQ(block_->commands[1], (UINT)CMD_SAVE);
  // Alt, F, X: "E&xit" ends the editor.
  Press({VK_MENU}, 'F');
  Press({}, 'X');
  EXPECT_EQ(e.Wait(10000), 0u);
  EXPECT_EQ(block_->commands[2], (UINT)CMD_EXIT);
  DeleteFileW(path.c_str());
}

}  // namespace

namespace {

std::vector<std::wstring> HistoryNames(SharedMemLink* link) {
  std::vector<std::wstring> names;
  HistoryRef list = ShareFileHistory(link->view);
  ShareLock(list);
  for (int i = 0; i < HistoryCount(list); ++i) {
    uint16_t units[1100];
    if (HistoryRecordText(HistoryGetAt(list, i), units, 1100) > 0) names.push_back(reinterpret_cast<WCHAR*>(units));
  }
  ShareUnlock(list);
  return names;
}

bool HistoryPinned(SharedMemLink* link, int n) {
  HistoryRef list = ShareFileHistory(link->view);
  ShareLock(list);
  uint8_t* rec = HistoryGetAt(list, n);
  const bool pinned = rec && (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED);
  ShareUnlock(list);
  return pinned;
}

void Click(DWORD down, DWORD up) {
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = down;
  click[1].mi.dwFlags = up;
  SendInput(2, click, sizeof(INPUT));
}

// The editor's shown popup menu windows.
std::vector<HWND> Menus(DWORD pid) {
  std::vector<HWND> shown;
  for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) shown.push_back(w);
  }
  return shown;
}

// Waits (up to 10 s) for a shown popup menu window that is not among known; null when
// none came. (Wine may leave a closed popup's window shown: only new windows count.)
HWND WaitForNewMenu(DWORD pid, const std::vector<HWND>& known) {
  for (int i = 0; i < 200; ++i) {
    for (HWND w : Menus(pid))
      if (std::find(known.begin(), known.end(), w) == known.end()) return w;
    Sleep(50);
  }
  return nullptr;
}

bool InHistory(SharedMemLink* link, const std::wstring& path) {
  for (const std::wstring& name : HistoryNames(link))
    if (_wcsicmp(name.c_str(), path.c_str()) == 0) return true;
  return false;
}

}  // namespace

// A right click on a recent file in the open File menu offers the entry's own menu: "Resident
// on history" pins the entry while the File menu stays open; "Delete from history" asks
// about the pinned entry and takes it away, and the File menu opens again without it;
// "Menu edit..." opens the menu-editing dialog.
TEST_F(MenuBarProcess, ARightClickInTheFileMenuPinsAndDeletesARecentFile) {
  std::wstring earlier = WriteTempFile(L"tw-menu-hist-a.txt", "a\r\n");
  std::wstring current = WriteTempFile(L"tw-menu-hist-b.txt", "b\r\n");
  {
    // A file opened and closed is the first entry of the file history.
    Editor first;
    ASSERT_TRUE(first.Start(L"\"" + earlier + L"\""));
    HWND frame = FindWindowOf(first.pi.dwProcessId, L"Tarnwick32Class", 60000);
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(first.Wait(10000), 0u);
  }
  SkipHangCheck();
  Editor e;
  HWND frame = StartProbed(&e, L"\"" + current + L"\"");
  ASSERT_NE(frame, nullptr);
  SharedBlocks blocks;
  ASSERT_TRUE(blocks.Link()) << "the editor's block";
  SharedMemLink& link = blocks.link;
  ASSERT_NE(link.view, nullptr);
  // The editor records its own document at the head of the history once the load is
  // done, which can be after its frame stands; every entry moves down by one then. An
  // index read before that names another file by the time the menu is built (the fault
  // showed once the history held this test's file of an earlier run).
  std::vector<std::wstring> names;
  for (int i = 0; i < 200; ++i) {
    names = HistoryNames(&link);
    if (!names.empty() && _wcsicmp(names[0].c_str(), current.c_str()) == 0) break;
    Sleep(50);
  }
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(_wcsicmp(names[0].c_str(), current.c_str()), 0) << "the editor's own file heads the history";
  int entry = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (_wcsicmp(names[i].c_str(), earlier.c_str()) == 0) entry = static_cast<int>(i);
  ASSERT_GE(entry, 0) << "the closed file is in the history";
  ASSERT_FALSE(HistoryPinned(&link, entry));

  RECT r;
  GetWindowRect(frame, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitForeground(frame)) << "the click did not make the editor active";
  const DWORD pid = e.pi.dwProcessId;
  std::vector<HWND> known = Menus(pid);
  Press({VK_MENU}, 'F');
  HWND fileMenu = WaitForNewMenu(pid, known);
  ASSERT_NE(fileMenu, nullptr) << "the File menu";
  known.push_back(fileMenu);
  block_->queryId = 1024 + static_cast<UINT>(entry);
  ASSERT_EQ(CallInProcess(e.pi.hProcess, L"AppMenuProbe.dll", local_, "FindItemRect", nullptr), 1u)
      << "the entry in the open File menu";
  // The pointer on the entry highlights it, as a user's would. Wine's menu loop turns no
  // right click into WM_MENURBUTTONUP: the test sends the frame the message the system
  // sends on Windows, with the open popup and the entry's place in it.
  const RECT item = block_->itemRect;
  SetCursorPos((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  const LPARAM popup = static_cast<LPARAM>(block_->itemMenu);
  PostMessageW(frame, WM_MENURBUTTONUP, block_->itemPosition, popup);
  HWND own = WaitForNewMenu(pid, known);
  ASSERT_NE(own, nullptr) << "the entry's own menu";
  known.push_back(own);
  Press({}, 'R');
  for (int i = 0; i < 200 && !HistoryPinned(&link, entry); ++i) Sleep(50);
  EXPECT_TRUE(HistoryPinned(&link, entry));

  // (On Windows the File menu is still open; Wine's ends with the inner menu. Either way
  // the frame takes the message for the popup it built.) The pin may have moved the
  // entry within the popup: its place is asked again.
  CallInProcess(e.pi.hProcess, L"AppMenuProbe.dll", local_, "FindItemRect", nullptr);
  ASSERT_EQ(block_->itemMenu, static_cast<UINT64>(popup));
  PostMessageW(frame, WM_MENURBUTTONUP, block_->itemPosition, popup);
  own = WaitForNewMenu(pid, known);
  ASSERT_NE(own, nullptr) << "the entry's own menu again";
  known.push_back(own);
  Press({}, 'D');
  SeenBox ask = AnswerBoxOf(pid, IDYES, {}, 10000);
  ASSERT_NE(ask.window, nullptr) << "a pinned entry asks before it goes;" << BoxesShownBy(pid);
  EXPECT_TRUE(ask.Holds(L"Resident but Delete OK?")) << ask.Text();
  for (int i = 0; i < 200 && InHistory(&link, earlier); ++i) Sleep(50);
  EXPECT_FALSE(InHistory(&link, earlier));
  HWND again = WaitForNewMenu(pid, known);
  ASSERT_NE(again, nullptr) << "the File menu opens again";
  known.push_back(again);

  // The last item of the entry's menu, "&Menu edit...", opens the menu-editing dialog.
  block_->queryId = 1024;   // the editor's own file heads the list
  ASSERT_EQ(CallInProcess(e.pi.hProcess, L"AppMenuProbe.dll", local_, "FindItemRect", nullptr), 1u)
      << "the editor's own entry in the open File menu";
  PostMessageW(frame, WM_MENURBUTTONUP, block_->itemPosition, static_cast<LPARAM>(block_->itemMenu));
  ASSERT_NE(WaitForNewMenu(pid, known), nullptr) << "the entry's own menu once more";
  Press({}, 'M');
  HWND editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = DialogOf(pid, L"Edit menu")) != nullptr; }, 20000))
      << "&Menu edit... opened no dialog;" << BoxesShownBy(pid);
  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }, 10000)) << "Cancel closed the dialog";
  blocks.Unlink();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
  DeleteFileW(earlier.c_str());
  DeleteFileW(current.c_str());
}

namespace {

// A dialog's item reached across processes, as the dialog's own controls would be used.
LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer);
  return static_cast<LRESULT>(answer);
}
void ClickBox(HWND dialog, int box) {
  SendTo(GetDlgItem(dialog, box), BM_SETCHECK, BST_CHECKED, 0);
  SendTo(dialog, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, box)));
}
bool PickItem(HWND dialog, int list, const wchar_t* text) {
  const LRESULT at = SendTo(GetDlgItem(dialog, list), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(text));
  if (at < 0) return false;
  SendTo(GetDlgItem(dialog, list), LB_SETCURSEL, at, 0);
  SendTo(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
  return true;
}

}  // namespace

// Other > Key assignment...: Shift+Ctrl+Q given "Select all" in one editor shows in the
// menu of both editors, is kept in "Assign.dat", and pressed in the text runs the command.
TEST_F(MenuBarProcess, AKeyAssignedInTheDialogRunsAndShowsInEveryEditor) {
  Editor e, other;
  HWND frame = StartProbed(&e);
  ASSERT_NE(frame, nullptr);
  HWND second = StartProbed(&other);
  ASSERT_NE(second, nullptr);
  std::vector<DumpedItem> items;
  ASSERT_EQ(Dump(&other), 7u);
  items = ParseDump(block_);
  EXPECT_NE(ItemText(items, L"&Edit", CMD_SELECT_ALL), L"&Select all\tShift+Ctrl+Q");
  // Side by side: the click that gives the first editor the keyboard lands in its text.
  SetWindowPos(frame, HWND_TOP, 0, 0, 600, 400, SWP_SHOWWINDOW);
  SetWindowPos(second, HWND_TOP, 620, 0, 600, 400, SWP_SHOWWINDOW);

  PostMessageW(frame, WM_COMMAND, CMD_KEY_ASSIGN, 0);
  BoxMatch match;
  match.caption = L"Key assign";
  HWND dialog = WaitForBoxOf(e.pi.dwProcessId, match).window;
  ASSERT_NE(dialog, nullptr) << "Other > Key assignment... opened the dialog";
  ClickBox(dialog, 146);   // "&Shift"
  ClickBox(dialog, 147);   // "C&trl"
  ASSERT_TRUE(PickItem(dialog, 136, L"Shift+Ctrl+Q")) << "the key list of Shift and Ctrl";
  // the group that lists "Select all"
  bool picked = false;
  for (int group = 0; group < 10 && !picked; ++group) {
    SendTo(GetDlgItem(dialog, 167), CB_SETCURSEL, group, 0);
    SendTo(dialog, WM_COMMAND, MAKEWPARAM(167, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 167)));
    picked = PickItem(dialog, 137, L"Select all");
  }
  ASSERT_TRUE(picked) << "a group lists Select all";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000)) << "OK closed the dialog";

  // Both menu bars carry the new key (the later key of the command wins the text).
  block_->dumpUnits = 0;
  ASSERT_EQ(Dump(&e), 7u);
  items = ParseDump(block_);
  EXPECT_EQ(ItemText(items, L"&Edit", CMD_SELECT_ALL), L"&Select all\tShift+Ctrl+Q");
  block_->dumpUnits = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        block_->dumpUnits = 0;
        if (Dump(&other) != 7u) return false;
        return ItemText(ParseDump(block_), L"&Edit", CMD_SELECT_ALL) == L"&Select all\tShift+Ctrl+Q";
      },
      10000))
      << "the other editor rebuilt its menu";

  // Kept: "Assign.dat" holds the slot (Ctrl+Shift row, Q).
  HKEY key = OpenSettingsKey("Assign.dat", 0);
  uint8_t table[1806] = {};
  int got = 0;
  ReadSettingBinary(key, "Key", table, sizeof table, &got);
  CloseSettingsKey(key);
  const int slot = 547 + 23 + ('Q' - 'A');
  EXPECT_EQ(CMD_SELECT_ALL, table[2 * slot] | (table[2 * slot + 1] << 8)) << "saved to Assign.dat";

  // Pressed in the text of the first editor, the key runs the command. The click and the
  // key go through the display, as a user's do: with a window manager the editor that the
  // click brings forward is the one the manager gives the keyboard.
  HWND text = FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr);
  ASSERT_NE(text, nullptr);
  RECT r;
  GetClientRect(text, &r);
  ASSERT_TRUE(ClickInto(text, POINT{r.right / 2, r.bottom / 2}));
  ASSERT_TRUE(WaitForeground(frame)) << "the click did not bring the first editor forward: " << GetForegroundWindow();
  const LONG before = block_->commandCount;
  ASSERT_TRUE(KeysInto(frame, "shift+ctrl+q"));
  ASSERT_TRUE(WaitFor(
      [&] {
        for (LONG i = before; i < block_->commandCount && i < 256; ++i)
          if (block_->commands[i] == CMD_SELECT_ALL) return true;
        return false;
      },
      10000))
      << "Shift+Ctrl+Q ran Select all";
  PostMessageW(second, WM_CLOSE, 0, 0);
  EXPECT_EQ(other.Wait(10000), 0u);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
}

TEST_F(MenuBarProcess, TheBookmarkPagePutsTheBookmarkMenuOnTheBar) {
  constexpr DWORD kBookmarkPage = 32;   // the row of the environment dialog's page table
  HKEY env = OpenSettingsKey("Env", 1);
  const DWORD preSelect = ReadSettingDword(env, "PreSelect", 0);
  WriteSettingDword(env, "PreSelect", kBookmarkPage);
  CloseSettingsKey(env);

  Editor e;
  HWND frame = StartProbed(&e);
  ASSERT_NE(frame, nullptr);
  const DWORD pid = e.pi.dwProcessId;
  auto barHasBookmark = [&] {
    Dump(&e);
    for (const DumpedItem& item : ParseDump(block_))
      if (item.level == 0 && item.text == L"&Bookmark") return true;
    return false;
  };
  EXPECT_FALSE(barHasBookmark()) << "the default bar has no Bookmark menu";
  // Opened once by the menu's command, once by the message another program posts to the
  // text window.
  for (bool on : {true, false}) {
    if (on) PostMessageW(frame, WM_COMMAND, CMD_ENVIRONMENT, 0);
    else PostMessageW(FindWindowExW(frame, nullptr, L"TW32CLIENT", nullptr), WMX_OPEN_ENV_DIALOG, 0, 0);
    HWND dialog = nullptr, page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Environment")) != nullptr; }, 20000))
        << (on ? "Other > Environment... opened no dialog" : "the message opened no dialog");
    ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 2145)) != nullptr; }, 10000)) << "the Bookmark page";
    EXPECT_EQ(on ? BST_UNCHECKED : BST_CHECKED, SendDlgItemMessageW(page, 2145, BM_GETCHECK, 0, 0))
        << "the page shows the bar as it is";
    SendDlgItemMessageW(page, 2145, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000)) << "OK closed the dialog";
    EXPECT_TRUE(WaitFor([&] { return barHasBookmark() == on; }, 10000))
        << (on ? "no Bookmark menu on the bar" : "the Bookmark menu stayed on the bar");
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
  // The bar the editor saved is a customised one: the next test starts from none again.
  DeleteSettingsKey("Tarnwick.dat\\MenuBar");
  env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "PreSelect", preSelect);
  CloseSettingsKey(env);
}

namespace {

// Space on a check list's selected item flips its tick, as the user's key does.
void TickSelected(HWND page, int list) { SendTo(GetDlgItem(page, list), WM_KEYDOWN, VK_SPACE, 0); }
LRESULT Selection(HWND page, int list) { return SendTo(GetDlgItem(page, list), LB_GETCURSEL, 0, 0); }
LRESULT FindInList(HWND page, int list, const wchar_t* text) {
  return SendTo(GetDlgItem(page, list), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

}  // namespace

// Other > Edit user-menu...: the Menu bar page puts "&Tool" and its "User Menu 1" on the
// bar, the User menu page gives Menu1 the item Z "Select all" (a key of two letters is
// refused); unticking the dialog's own item in "&Other" makes OK refuse and point at it.
// After OK the editor's bar shows the new popup with the new item.
TEST_F(MenuBarProcess, TheMenuEditorPutsAUserMenuOnTheBar) {
  Editor e;
  HWND frame = StartProbed(&e);
  ASSERT_NE(frame, nullptr);
  const DWORD pid = e.pi.dwProcessId;
  ASSERT_EQ(Dump(&e), 7u);
  EXPECT_EQ(ItemText(ParseDump(block_), L"&Tool", CMD_SELECT_ALL), L"") << "no Tool menu on the default bar";

  PostMessageW(frame, WM_COMMAND, CMD_EDIT_USER_MENU, 0);
  HWND dialog = nullptr, bar = nullptr, user = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = DialogOf(pid, L"Edit menu")) != nullptr; }, 20000))
      << "Other > Edit user-menu... opened no dialog";
  ASSERT_TRUE(WaitFor([&] { return (bar = PageWith(dialog, 1475)) && (user = PageWith(dialog, 171)); }, 10000))
      << "the Menu bar and the User menu pages";

  // Menu bar: "&Tool" ticked, and in it "User Menu 1".
  ASSERT_TRUE(PickItem(bar, 1475, L"&Tool"));
  TickSelected(bar, 1475);
  ASSERT_TRUE(PickItem(bar, 1476, L"User Menu 1")) << "the Tool popup's contents";
  TickSelected(bar, 1476);
  // ... and the dialog's own item taken out of "&Other" (Tool's is not shown either).
  ASSERT_TRUE(PickItem(bar, 1475, L"&Other"));
  ASSERT_TRUE(PickItem(bar, 1476, L"Edit user-&menu..."));
  TickSelected(bar, 1476);

  // User menu: Menu1 is shown first; "&Add..." opens the item dialog.
  EXPECT_EQ(0, SendTo(GetDlgItem(user, 171), CB_GETCURSEL, 0, 0));
  PostMessageW(user, WM_COMMAND, MAKEWPARAM(172, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(user, 172)));
  HWND item = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (item = DialogOf(pid, L"Menu item")) != nullptr; }, 10000)) << "&Add... opened no dialog";
  bool picked = false;
  for (int group = 0; group < 10 && !picked; ++group) {
    SendTo(GetDlgItem(item, 167), CB_SETCURSEL, group, 0);
    SendTo(item, WM_COMMAND, MAKEWPARAM(167, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(item, 167)));
    picked = PickItem(item, 137, L"Select all");
  }
  ASSERT_TRUE(picked) << "a group lists Select all";
  SendTo(GetDlgItem(item, 174), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"zq"));
  PostMessageW(item, WM_COMMAND, IDOK, 0);
  BoxMatch specify;
  specify.part = L"Specify key.";   // not the item dialog, which stands until the box comes
  SeenBox refused = AnswerBoxOf(pid, IDOK, specify, 10000);
  ASSERT_NE(refused.window, nullptr) << "a key of two letters is refused;" << BoxesShownBy(pid);
  EXPECT_TRUE(refused.Holds(L"Specify key.")) << refused.Text();
  ASSERT_TRUE(IsWindow(item)) << "the item dialog stays for another key";
  SendTo(GetDlgItem(item, 174), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"z"));
  PostMessageW(item, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(item); }, 10000)) << "OK closed the item dialog";
  EXPECT_EQ(0, FindInList(user, 170, L"Z|Select all")) << "Menu1's first item, its letter upper-cased";

  // OK refuses while the bar would lose the way back to this dialog, and points at it.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  BoxMatch notExist;
  notExist.part = L"Not exist \"Edit menu\"";
  SeenBox noEditor = AnswerBoxOf(pid, IDOK, notExist, 10000);
  ASSERT_NE(noEditor.window, nullptr) << "OK let the bar lose Edit user-menu;" << BoxesShownBy(pid);
  EXPECT_TRUE(noEditor.Holds(L"Not exist \"Edit menu\" at menu bar.")) << noEditor.Text();
  ASSERT_TRUE(IsWindow(dialog)) << "the dialog stays";
  EXPECT_EQ(FindInList(bar, 1475, L"&Other"), Selection(bar, 1475));
  EXPECT_EQ(FindInList(bar, 1476, L"Edit user-&menu..."), Selection(bar, 1476));
  TickSelected(bar, 1476);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000)) << "OK closed the dialog";

  // The bar has "&Tool" with Menu1's item in its "User Menu 1".
  std::wstring text;
  EXPECT_TRUE(WaitFor(
      [&] {
        block_->dumpUnits = 0;
        Dump(&e);
        text = ItemText(ParseDump(block_), L"&Tool", CMD_SELECT_ALL);
        return !text.empty();
      },
      10000))
      << "no Select all under the Tool menu";
  EXPECT_NE(text.find(L"Select all"), std::wstring::npos) << std::wstring(block_->dump, block_->dumpUnits);
  EXPECT_NE(text.find(L"Z"), std::wstring::npos) << text;
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(e.Wait(10000), 0u);
  // What the editor saved is not the first start's: the next test starts from none again.
  DeleteSettingsKey("Tarnwick.dat\\MenuBar");
  DeleteSettingsKey("Assign.dat");
}

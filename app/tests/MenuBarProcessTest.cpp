// A real editor's menu bar: on a first start (no stored key assignment, no stored menu
// bar) the bar shows the default popups with the key names the shipped DEFAULT.KEY
// assigns, an item picked from the keyboard reaches the frame as its command, and so
// does an assigned key pressed in the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/MenuProbe.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"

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

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

void Press(std::initializer_list<WORD> held, WORD vk) {
  for (WORD h : held) Key(h, false);
  Key(vk, false);
  Key(vk, true);
  for (auto h = held.end(); h != held.begin();) Key(*--h, true);
}

// Waits (up to 10 s, not a measured time) until the frame has noted count commands.
bool WaitForCommands(const MenuProbeBlock* block, LONG count) {
  for (int i = 0; i < 200 && block->commandCount < count; ++i) Sleep(50);
  return block->commandCount >= count;
}

class MenuBarProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void SetUp() override {
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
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
  Sleep(300);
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

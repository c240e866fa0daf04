// Every command number the program can send has a row of the command table. The numbers
// are collected from where a user reaches them: the menu resources of Vessa.exe, the
// menu-bar definition with its run-time lists and placeholders, the default key
// assignment (which also fills the function-key bar), the built-in right-click menu, the
// toolbar's pictures and default set, the bar menus and the macro language's command
// names. A number with no row is a command that does nothing and says nothing. And every
// one of them, sent to a real window as a menu sends it, is taken by a family of its rows
// (or refused for the window's state of the moment): no family answers that it has no such
// command.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/tests/LocalInstance.h"
#include "bars/BarMenu.h"
#include "bars/Toolbar.h"
#include "config/DefaultKeys.h"
#include "config/KeyTable.h"
#include "config/MenuDef.h"
#include "macrocompiler/MacroVocab.h"
#include "platform/tests/Boxes.h"
#include "text/TextLoad.h"
#include "window/CommandTable.h"

namespace {

// Numbers whose handler another open piece of work builds; each line names it. The list
// shrinks to nothing as those land.
struct Owned {
  uint16_t first, last;
  const char* owner;
};
// (A vector: an array cannot be empty.)
const std::vector<Owned> kLedger = {};

const char* LedgerOwner(uint16_t command) {
  for (const Owned& o : kLedger)
    if (command >= o.first && command <= o.last) return o.owner;
  return nullptr;
}

// Number -> the first place it was found.
using Reached = std::map<uint16_t, std::string>;

void Add(Reached* reached, uint16_t command, const std::string& where) {
  if (command == MENU_SEPARATOR || IsMenuPopupId(command) || IsMenuPlaceholderId(command)) return;
  reached->emplace(command, where);
}
void AddRange(Reached* reached, uint16_t first, uint16_t last, const std::string& where) {
  for (unsigned c = first; c <= last; c++) Add(reached, static_cast<uint16_t>(c), where);
}

// What a placeholder of the menu-bar definition turns into when the menu opens.
struct PlaceRange {
  uint16_t place;
  uint16_t first, last;
};
constexpr PlaceRange kPlaces[] = {
    {MENU_PLACE_FILE_HISTORY, CMD_FILE_HISTORY_FIRST, CMD_FILE_HISTORY_LAST},
    {MENU_PLACE_FOLDER_HISTORY, CMD_FOLDER_HISTORY_FIRST, CMD_FOLDER_HISTORY_LAST},
    {MENU_PLACE_FOLDER_HISTORY, CMD_MACRO_FILE_FOLDER, CMD_MACRO_FILE_FOLDER},
    {MENU_PLACE_FOLDER_HISTORY, CMD_SETTING_FILE_FOLDER, CMD_SETTING_FILE_FOLDER},
    {MENU_PLACE_USER_MENU1, CMD_USER_MENU_FIRST, CMD_USER_MENU_LAST},
    {MENU_PLACE_WINDOW_LIST, CMD_WINDOW_LIST_FIRST, CMD_WINDOW_LIST_LAST},
    {MENU_PLACE_MACRO_LIST, CMD_MACRO_BLOCK1, CMD_MACRO_BLOCK1 + 14},
    {MENU_PLACE_MACRO_LIST, CMD_MACRO_BLOCK2, CMD_MACRO_BLOCK2 + 14},
    {MENU_PLACE_MACRO_LIST, CMD_MACRO_BLOCK3, CMD_MACRO_BLOCK3_LAST},
    {MENU_PLACE_CONVERT, CMD_FILTER_FIRST, CMD_FILTER_LAST},
    {MENU_PLACE_DESKTOP_HISTORY, CMD_DESKTOP_HISTORY_FIRST, CMD_DESKTOP_HISTORY_LAST},
    {MENU_PLACE_BOOKMARKS, CMD_BOOKMARK_FIRST, CMD_BOOKMARK_LAST},
    {MENU_PLACE_BOOKMARKS, CMD_BOOKMARK_FOLDER_FIRST, CMD_BOOKMARK_FOLDER_LAST},
    {MENU_PLACE_PROJECT_HISTORY, CMD_PROJECT_HISTORY_FIRST, CMD_PROJECT_HISTORY_LAST},
};

void AddMenuDefinition(Reached* reached) {
  for (const MenuDefPopup* p = MenuBarDefinition; p->items; ++p) {
    for (const MenuDefItem* item = p->items; item->id; ++item) {
      if (IsMenuPlaceholderId(item->id)) {
        bool known = false;
        for (const PlaceRange& r : kPlaces) {
          if (r.place != item->id) continue;
          AddRange(reached, r.first, r.last, "menu list " + std::to_string(item->id));
          known = true;
        }
        if (!known) ADD_FAILURE() << "placeholder " << item->id << " of popup " << p->id << " fills no known list";
        continue;
      }
      Add(reached, item->id, "menu popup " + std::to_string(p->id));
    }
    if (const MenuListItem* list = DynamicMenuList(p->id))
      for (; list->id; ++list) Add(reached, list->id, "menu list of popup " + std::to_string(p->id));
  }
}

void WalkMenu(HMENU menu, Reached* reached, const std::string& where) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      WalkMenu(sub, reached, where);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != 0xFFFFFFFFu) Add(reached, static_cast<uint16_t>(id), where);
  }
}

BOOL CALLBACK OneMenu(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param) {
  if (HMENU menu = LoadMenuW(module, name)) {
    const std::string where = IS_INTRESOURCE(name) ? "Vessa.exe menu " + std::to_string(LOWORD(name)) : "Vessa.exe menu";
    WalkMenu(menu, reinterpret_cast<Reached*>(param), where);
    DestroyMenu(menu);
  }
  return TRUE;
}

// The menus of the program itself, as it is installed beside this test.
void AddProgramMenus(Reached* reached) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  std::wstring exe(path, n);
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"Vessa.exe";
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << "Vessa.exe is not beside the test";
  const size_t before = reached->size();
  EnumResourceNamesW(module, reinterpret_cast<LPCWSTR>(RT_MENU), OneMenu, reinterpret_cast<LONG_PTR>(reached));
  FreeLibrary(module);
  EXPECT_GT(reached->size(), before) << "Vessa.exe's menus gave no command";
}

Reached CollectReachable() {
  Reached reached;
  AddProgramMenus(&reached);
  AddMenuDefinition(&reached);
  for (int i = 0; i < kDefaultKeyCount; i++) Add(&reached, kDefaultKeys[i].command, std::string("key ") + kDefaultKeys[i].key);
  const uint8_t* rightClick = DefaultRightClickMenu();
  for (int i = 0; i < MENU_RECORD_ITEMS; i++) {
    uint16_t command;
    memcpy(&command, rightClick + 2 * MENU_RECORD_ITEMS + 2 * i, 2);
    if (command) Add(&reached, command, "right-click menu");
  }
  for (uint16_t command : ToolbarImageTable)
    if (command) Add(&reached, command, "toolbar picture");
  for (uint16_t command : DefaultToolbarButtons)
    if (command) Add(&reached, command, "default toolbar");
  for (int i = 0; i < kBarMenuCommandCount; i++) Add(&reached, kBarMenuCommands[i], "bar menu");
  for (unsigned n = 1; n <= 498; n++)
    if (const char* name = MacroCommandName(n); name && *name) Add(&reached, static_cast<uint16_t>(n), std::string("macro name ") + name);
  return reached;
}

TEST(CommandTable, EveryReachableCommandHasARow) {
  const Reached reached = CollectReachable();
  ASSERT_GT(reached.size(), 300u);
  for (const auto& [command, where] : reached) {
    if (FindCommandRow(command)) continue;
    if (LedgerOwner(command)) continue;
    ADD_FAILURE() << "command " << command << " (" << where << ") has no row: it does nothing";
  }
}

// A ledger line whose numbers all have rows has landed and goes.
TEST(CommandTable, LedgerHoldsOnlyNumbersWithoutRows) {
  for (const Owned& o : kLedger)
    for (unsigned c = o.first; c <= o.last; c++)
      EXPECT_EQ(FindCommandRow(static_cast<uint16_t>(c)), nullptr)
          << "command " << c << " has a row now: its ledger line (" << o.owner << ") goes";
}

TEST(CommandTable, RowsAreWellFormed) {
  int count = 0;
  const CommandRow* rows = CommandTableRows(&count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; i++) {
    EXPECT_LE(rows[i].first, rows[i].last) << "row " << i;
    EXPECT_NE(rows[i].run, nullptr) << "row " << i;
    EXPECT_NE(rows[i].first, CMD_NONE) << "row " << i;
  }
}

// --- every reachable number sent to a real window --------------------------------------------

uint64_t StartedAt(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return UINT64_MAX;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes a command started from this one (a new editor, a help viewer, the shell's
// program for a file), ended by their own pid once the command is over. A process whose
// parent ended long ago names that parent's pid, which the system may since have given to
// this process: one that began before this process did (the display's desktop, a service
// of the prefix) is nobody's child here.
void EndOwnChildren() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const uint64_t ownStart = StartedAt(GetCurrentProcess());
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() || entry.th32ProcessID == GetCurrentProcessId()) continue;
    HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               entry.th32ProcessID);
    if (!child) continue;
    if (StartedAt(child) >= ownStart) {
      TerminateProcess(child, 0);
      WaitForSingleObject(child, 5000);
    }
    CloseHandle(child);
  }
  CloseHandle(snapshot);
}

// A popup menu a command tracks ends at once: the thread's timer turns inside its loop.
void CALLBACK EndMenuTurn(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// The answer to every box through the wrapper: the way out it offers.
int WayOut(const SeenBox& box) {
  switch (box.flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

// The item's state as the menu bar shows it once each of its popups has opened, as the
// menu loop opens them: 1 enabled, 0 grey, -1 the bar has no such item.
int MenuShows(HWND frame, HMENU menu, UINT command) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(i, FALSE));
      if (!IsMenu(sub)) return -1;   // the bar was built again meanwhile
      const int state = MenuShows(frame, sub, command);
      if (state >= 0) return state;
    } else if (GetMenuItemID(menu, i) == command) {
      return (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
    }
  }
  return -1;
}

int MenuShows(HWND frame, UINT command) {
  HMENU bar = GetMenu(frame);
  return bar ? MenuShows(frame, bar, command) : -1;
}

constexpr int8_t kNotReached = 99;   // the answer before a number is sent
constexpr int kSlices = 12;          // the reachable numbers in twelve cases, each well under a minute

class CommandAnswers : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "tw-command-answers.txt";
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + " (of every command) {x};\r\n";
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    menuTimer_ = SetTimer(nullptr, 0, 100, EndMenuTurn);
  }
  void TearDown() override {
    local_.reset();
    LocalInstance::Pump();
    EndOwnChildren();
    KillTimer(nullptr, menuTimer_);
    DeleteFileA(path_.c_str());
  }
  // A window with the document, made again after a command that closed it.
  bool Window() {
    if (local_ && local_->get()->hwndFrame && IsWindow(local_->get()->hwndFrame)) return true;
    local_.reset();
    LocalInstance::Pump();
    local_ = std::make_unique<LocalInstance>(LocalInstance::kWindowReady, "TwTestCommandAnswers");
    if (!local_->Ready() || !local_->OpenWindow() || !local_->OpenDocument(path_)) return false;
    LocalInstance::Pump();
    return true;
  }
  // The number sent as the menu sends it; what the window's families answered.
  int Send(uint16_t command) {
    EditorInstance* instance = local_->get();
    instance->input.lastAnswer = kNotReached;
    SendMessageW(instance->hwndFrame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    const int answer = instance->input.lastAnswer;
    LocalInstance::Pump();
    EndOwnChildren();
    return answer;
  }

  std::string path_;
  std::unique_ptr<LocalInstance> local_;
  UINT_PTR menuTimer_ = 0;
};

TEST_P(CommandAnswers, AFamilyTakesEveryReachableNumber) {
  const Reached reached = CollectReachable();
  ASSERT_GT(reached.size(), 300u);
  BoxAnswers boxes(WayOut);                                          // outlives the windows
  BoxScript dialogs({}, BoxScript::AnswerEvery(IDCANCEL));            // every dialog a command opens
  size_t index = 0;
  for (const auto& [command, where] : reached) {
    if (static_cast<int>(index++ % kSlices) != GetParam()) continue;
    if (command == CMD_RELOAD_IN_ENCODING) continue;   // the frame's own, with the kind in lParam
    ASSERT_TRUE(Window()) << "no window for command " << command;
    // In the plain state (no load running, the window open and active, no search dialog's
    // loop, no button held) an item the menu offers is one its family must carry out.
    const EditorInstance* i = local_->get();
    const bool plain = !(i->pLoad && i->pLoad->loading) && !i->fClosing && !i->client.inactive &&
                       !i->client.modalSearch && !GetCapture() && !i->keys.macroCaretOnly;
    const int offered = plain ? MenuShows(i->hwndFrame, command) : -1;
    const int answer = Send(command);
    EXPECT_NE(answer, COMMAND_NOT_MINE) << "command " << command << " (" << where
                                        << ") has rows, but no family of them takes it";
    if (offered == 1)
      EXPECT_NE(answer, COMMAND_NOT_NOW) << "command " << command << " (" << where
                                         << ") is enabled in the menu, but its family refused it as not now";
    EXPECT_NE(answer, kNotReached) << "command " << command << " (" << where << ") never reached the dispatcher";
  }
}
INSTANTIATE_TEST_SUITE_P(Slices, CommandAnswers, ::testing::Range(0, kSlices));

}  // namespace

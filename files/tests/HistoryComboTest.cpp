// History combo boxes: path records pinned, unpinned and deleted through one combo while
// the other combo's pin keeps them; combos filled from a history; the keys of a history
// combo's edit; the drop-down list lengthened on first show; the row menu's commands.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/HistoryCombo.h"
#include "files/tests/FileDialogTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

using Record = std::pair<std::wstring, int>;

// Histories in memory; every walk must hold the list's lock.
struct FakeHistories {
  HistoryAccess access = {};
  std::vector<Record> lists[4];
  int held[4] = {};
  int unlockedWalks = 0;
  bool lockFails = false;
  std::vector<std::wstring> searchDeleted;
  int confirmAnswer = 1, confirmAsked = 0;

  static FakeHistories* Of(HistoryAccess* h) { return static_cast<FakeHistories*>(h->context); }
  void Walk(int list) {
    if (!held[list]) unlockedWalks++;
  }
  FakeHistories() {
    access.context = this;
    access.lock = [](HistoryAccess* h, int list) {
      FakeHistories* f = Of(h);
      if (f->lockFails) return 0;
      f->held[list]++;
      return 1;
    };
    access.unlock = [](HistoryAccess* h, int list) { Of(h)->held[list]--; };
    access.count = [](HistoryAccess* h, int list) {
      Of(h)->Walk(list);
      return (int)Of(h)->lists[list].size();
    };
    access.text = [](HistoryAccess* h, int list, int index, WCHAR* out, int capacity) {
      FakeHistories* f = Of(h);
      f->Walk(list);
      if (index < 0 || index >= (int)f->lists[list].size()) return -1;
      const std::wstring& t = f->lists[list][index].first;
      lstrcpynW(out, t.c_str(), capacity);
      return (int)t.size();
    };
    access.flags = [](HistoryAccess* h, int list, int index) {
      Of(h)->Walk(list);
      return Of(h)->lists[list][index].second;
    };
    access.setFlags = [](HistoryAccess* h, int list, int index, int flags) {
      Of(h)->Walk(list);
      Of(h)->lists[list][index].second = flags;
    };
    access.remove = [](HistoryAccess* h, int list, int index) {
      Of(h)->Walk(list);
      auto& l = Of(h)->lists[list];
      l.erase(l.begin() + index);
    };
    access.searchTextDeleted = [](HistoryAccess* h, const WCHAR* text) { Of(h)->searchDeleted.push_back(text); };
    access.confirmDeletePinned = [](HistoryAccess* h, HWND) {
      Of(h)->confirmAsked++;
      return Of(h)->confirmAnswer;
    };
  }
  bool Balanced() const { return !held[0] && !held[1] && !held[2] && !held[3] && !unlockedWalks; }
};

struct CombinedCase {
  const char* what;
  std::vector<Record> before;
  int mode;
  const wchar_t* row;
  int op;
  int result;
  std::vector<Record> after;
};

TEST(HistoryRecords, PathRecordsChangeThroughOneComboAndKeepTheOtherCombosPin) {
  const int P = HISTORY_PIN, PP = HISTORY_PIN_PATTERN, PF = HISTORY_PIN_FOLDER;
  const CombinedCase cases[] = {
      {"query: pattern pinned by the pattern combo", {{L"C:\\a\\*.txt", P | PP}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_QUERY, 1, {{L"C:\\a\\*.txt", P | PP}}},
      {"query: the plain pin bit alone is not enough", {{L"C:\\a\\*.txt", P}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_QUERY, 0, {{L"C:\\a\\*.txt", P}}},
      {"query: the folder combo compares the part before", {{L"C:\\a\\*.txt", P | PF}}, HISTORY_ROW_BEFORE, L"C:\\a", HISTORY_QUERY, 1, {{L"C:\\a\\*.txt", P | PF}}},
      {"pin: the last match is pinned",
       {{L"C:\\a\\*.txt", 0}, {L"C:\\b\\*.txt", 0}, {L"C:\\b\\*.c", 0}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_PIN_OP, 1,
       {{L"C:\\a\\*.txt", 0}, {L"C:\\b\\*.txt", P | PP}, {L"C:\\b\\*.c", 0}}},
      {"pin: nothing changes when a match is pinned already",
       {{L"C:\\a\\*.txt", P | PP}, {L"C:\\b\\*.txt", 0}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_PIN_OP, 0,
       {{L"C:\\a\\*.txt", P | PP}, {L"C:\\b\\*.txt", 0}}},
      {"pin: no match", {{L"C:\\a\\*.txt", 0}}, HISTORY_ROW_AFTER, L"*.c", HISTORY_PIN_OP, 0, {{L"C:\\a\\*.txt", 0}}},
      {"pin: the case of the part counts", {{L"C:\\a\\*.TXT", 0}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_PIN_OP, 0, {{L"C:\\a\\*.TXT", 0}}},
      {"unpin: the other combo's pin stays with the plain pin",
       {{L"C:\\a\\*.txt", P | PP | PF}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_UNPIN, 1, {{L"C:\\a\\*.txt", P | PF}}},
      {"unpin: the only pin goes entirely", {{L"C:\\a\\*.txt", P | PF}}, HISTORY_ROW_BEFORE, L"C:\\a", HISTORY_UNPIN, 1, {{L"C:\\a\\*.txt", 0}}},
      {"unpin: a pin of the other combo is left", {{L"C:\\a\\*.txt", P | PF}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_UNPIN, 0, {{L"C:\\a\\*.txt", P | PF}}},
      {"unpin: the whole record loses every pin", {{L"C:\\a\\*.txt", P | PP | PF}}, HISTORY_ROW_WHOLE, L"C:\\a\\*.txt", HISTORY_UNPIN, 1, {{L"C:\\a\\*.txt", 0}}},
      {"delete: a record pinned by the other combo is kept",
       {{L"C:\\a\\*.txt", 0}, {L"C:\\a\\*.c", P | PP}, {L"D:\\*.txt", 0}}, HISTORY_ROW_BEFORE, L"C:\\a", HISTORY_DELETE, 0,
       {{L"C:\\a\\*.c", P | PP}, {L"D:\\*.txt", 0}}},
      {"delete: every unpinned match goes",
       {{L"C:\\a\\*.txt", 0}, {L"D:\\*.txt", P | PP}, {L"E:\\*.c", 0}}, HISTORY_ROW_AFTER, L"*.txt", HISTORY_DELETE, 1,
       {{L"E:\\*.c", 0}}},
      {"delete: the whole record goes whatever its pins",
       {{L"C:\\a\\*.txt", P | PF}}, HISTORY_ROW_WHOLE, L"C:\\a\\*.txt", HISTORY_DELETE, 1, {}},
  };
  for (const CombinedCase& c : cases) {
    FakeHistories f;
    f.lists[HISTORY_LIST_PATH] = c.before;
    EXPECT_EQ(c.result, ChangeCombinedHistory(&f.access, c.mode, c.row, c.op)) << c.what;
    EXPECT_EQ(c.after, f.lists[HISTORY_LIST_PATH]) << c.what;
    EXPECT_TRUE(f.Balanced()) << c.what;
  }
}

TEST(HistoryRecords, NothingChangesWhenTheLockIsNotHad) {
  FakeHistories f;
  f.lists[HISTORY_LIST_PATH] = {{L"C:\\a\\*.txt", 0}};
  f.lockFails = true;
  EXPECT_EQ(0, ChangeCombinedHistory(&f.access, HISTORY_ROW_AFTER, L"*.txt", HISTORY_DELETE));
  EXPECT_EQ(1u, f.lists[HISTORY_LIST_PATH].size());
  EXPECT_EQ(-1, FindHistoryRecord(&f.access, HISTORY_LIST_PATH, HISTORY_ROW_AFTER, L"*.txt"));
}

TEST(HistoryRecords, TheRecordStandingForARow) {
  struct Case {
    int list, mode;
    std::vector<Record> records;
    const wchar_t* row;
    int found;
  } cases[] = {
      {HISTORY_LIST_PATH, HISTORY_ROW_AFTER, {{L"C:\\a\\*.txt", 0}, {L"C:\\b\\*.txt", HISTORY_PIN_PATTERN}, {L"C:\\c\\*.txt", 0}}, L"*.txt", 1},
      {HISTORY_LIST_PATH, HISTORY_ROW_AFTER, {{L"C:\\a\\*.txt", 0}, {L"C:\\b\\*.txt", HISTORY_PIN_FOLDER}, {L"C:\\c\\*.c", 0}}, L"*.txt", 1},
      {HISTORY_LIST_PATH, HISTORY_ROW_BEFORE, {{L"C:\\a\\*.txt", HISTORY_PIN_FOLDER}, {L"C:\\a\\*.c", 0}}, L"C:\\a", 0},
      {HISTORY_LIST_PATH, HISTORY_ROW_BEFORE, {{L"C:\\a\\*.txt", 0}}, L"C:\\b", -1},
      {HISTORY_LIST_SEARCH, HISTORY_ROW_WHOLE, {{L"alpha", 0}, {L"Beta", 0}}, L"BETA", 1},
      {HISTORY_LIST_SEARCH, HISTORY_ROW_WHOLE, {{L"alpha", 0}}, L"alph", -1},
  };
  for (const Case& c : cases) {
    FakeHistories f;
    f.lists[c.list] = c.records;
    EXPECT_EQ(c.found, FindHistoryRecord(&f.access, c.list, c.mode, c.row)) << "row " << (int)(&c - cases);
    EXPECT_TRUE(f.Balanced());
  }
}

std::vector<std::wstring> Rows(HWND combo) {
  std::vector<std::wstring> rows;
  int n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    WCHAR text[300] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

// A top-level window of the test with history combos in it.
struct ComboWindow : ::testing::Test {
  HWND window = nullptr;
  FakeHistories f;
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == HISTCOMBO_ROW_COPIED) {
      SetPropW(w, L"copied", reinterpret_cast<HANDLE>(wp));
      return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwHistoryComboTest";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"history", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 500, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    SetForegroundWindow(window);
  }
  void TearDown() override {
    UnhookComboLists();
    ClearCurrentHistoryList();
    DestroyWindow(window);
  }
  // A drop-down combo whose list shows about `rows` rows before it is lengthened.
  HWND Combo(int id, int rows, int y = 10) {
    HWND combo = CreateWindowExW(0, L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                 10, y, 200, 24 + rows * 16, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    return combo;
  }
  HWND Edit(HWND combo) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
  }
  HWND List(HWND combo) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndList;
  }
  void Fill(HWND combo, int n) {
    for (int i = 0; i < n; i++) {
      WCHAR row[20];
      wsprintfW(row, L"row %d", i);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
  }
  static std::wstring Text(HWND w) {
    WCHAR text[300] = {};
    GetWindowTextW(w, text, 300);
    return text;
  }
};

TEST_F(ComboWindow, FilledFromTheHistoriesNewestFirstAndPathPartsOnce) {
  f.lists[HISTORY_LIST_PATH] = {{L"C:\\a\\*.txt", 0}, {L"C:\\a\\*.c", 0}, {L"D:\\*.txt", 0}, {L"plain", 0}};
  f.lists[HISTORY_LIST_SEARCH] = {{L"find", 0}, {L"other", 0}, {L"find", 0}};
  struct Case {
    int list, mode;
    std::vector<std::wstring> rows;
  } cases[] = {
      {HISTORY_LIST_PATH, HISTORY_ROW_BEFORE, {L"C:\\a", L"D:"}},
      {HISTORY_LIST_PATH, HISTORY_ROW_AFTER, {L"*.txt", L"*.c", L"plain"}},
      {HISTORY_LIST_PATH, HISTORY_ROW_WHOLE, {L"C:\\a\\*.txt", L"C:\\a\\*.c", L"D:\\*.txt", L"plain"}},
      {HISTORY_LIST_SEARCH, HISTORY_ROW_WHOLE, {L"find", L"other", L"find"}},
  };
  for (const Case& c : cases) {
    HWND combo = Combo(300, 5);
    FillHistoryCombo(combo, &f.access, c.list, c.mode);
    EXPECT_EQ(c.rows, Rows(combo));
    DestroyWindow(combo);
  }
  EXPECT_TRUE(f.Balanced());
}

TEST_F(ComboWindow, TheTextLimitOfAHistoryComboHolds) {
  HWND combo = Combo(139, 5);
  SubclassHistoryCombo(window, 139);
  SendMessageW(combo, CB_LIMITTEXT, 5, 0);
  HWND edit = Edit(combo);
  for (const wchar_t* c = L"abcdefgh"; *c; c++) SendMessageW(edit, WM_CHAR, *c, 1);
  EXPECT_EQ(L"abcde", Text(edit));
}

TEST_F(ComboWindow, TypingWhileTheListIsOpenClosesItAndKeepsTheText) {
  HWND combo = Combo(139, 5);
  Fill(combo, 4);
  SubclassHistoryCombo(window, 139);
  HWND edit = Edit(combo);
  SetFocus(edit);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  SetWindowTextW(edit, L"typed");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_KEYDOWN, 'X', 1);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(L"typed", Text(edit));
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(5u, start);
  EXPECT_EQ(5u, end);
}

TEST_F(ComboWindow, DownOpensTheListAndCopiesTheSelectedRow) {
  HWND combo = Combo(139, 5);
  Fill(combo, 4);
  SubclassHistoryCombo(window, 139);
  HWND edit = Edit(combo);
  SetFocus(edit);
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(L"row 2", Text(edit));
  fdtest::Pump();
  EXPECT_EQ(139, (int)reinterpret_cast<INT_PTR>(GetPropW(window, L"copied")));
  // Return closes the list and keeps the copied row.
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(L"row 2", Text(edit));
  RemovePropW(window, L"copied");
}

TEST_F(ComboWindow, DownOpensADropDownListCombo) {
  HWND combo = CreateWindowExW(0, L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 200,
                               200, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(401)), nullptr, nullptr);
  Fill(combo, 3);
  SubclassDlgCombo(window, 401);
  SetFocus(combo);
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(0, (int)SendMessageW(combo, CB_GETCURSEL, 0, 0));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// A short list is lengthened to all its rows the first time it opens; a long one is not.
TEST_F(ComboWindow, AShortListIsLengthenedOnItsFirstShow) {
  HWND few = Combo(139, 3, 10), many = Combo(154, 3, 200);
  Fill(few, 5);
  Fill(many, 25);
  HookComboLists(window, 0, &f.access);
  EXPECT_GE(HookedComboListCount(), 2);
  struct Case {
    HWND combo;
    bool lengthened;
  } cases[] = {{few, true}, {many, false}};
  for (const Case& c : cases) {
    HWND list = List(c.combo);
    int itemHeight = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    SendMessageW(c.combo, CB_SHOWDROPDOWN, TRUE, 0);
    fdtest::Pump();
    RECT r;
    GetClientRect(list, &r);
    int rows = (int)SendMessageW(c.combo, CB_GETCOUNT, 0, 0);
    // Every row shows (the list may round its height to whole rows).
    if (c.lengthened) EXPECT_GE(r.bottom - r.top, rows * itemHeight);
    else EXPECT_LT(r.bottom - r.top, rows * itemHeight);
    SendMessageW(c.combo, CB_SHOWDROPDOWN, FALSE, 0);
    fdtest::Pump();
  }
}

TEST_F(ComboWindow, TheRowMenuDeletesAndPinsSearchRecords) {
  f.lists[HISTORY_LIST_SEARCH] = {{L"first", 0}, {L"second", 0}, {L"third", HISTORY_PIN}};
  HWND combo = Combo(HISTORY_KIND_SEARCH, 5);
  FillHistoryCombo(combo, &f.access, HISTORY_LIST_SEARCH, HISTORY_ROW_WHOLE);
  HookComboLists(window, 0, &f.access);
  SetCurrentHistoryList(window, HISTORY_KIND_SEARCH, HISTORY_KIND_SEARCH);
  HWND list = List(combo);

  HistoryRowCommand(list, 0, HISTORY_MENU_PIN);
  EXPECT_EQ(HISTORY_PIN, f.lists[HISTORY_LIST_SEARCH][0].second);
  HistoryRowCommand(list, 1, HISTORY_MENU_DELETE);
  EXPECT_EQ((std::vector<Record>{{L"first", HISTORY_PIN}, {L"third", HISTORY_PIN}}), f.lists[HISTORY_LIST_SEARCH]);
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"third"}), Rows(combo));
  EXPECT_EQ(std::vector<std::wstring>{L"second"}, f.searchDeleted);
  EXPECT_EQ(0, f.confirmAsked);

  // A pinned row asks first; No keeps it.
  f.confirmAnswer = 0;
  HistoryRowCommand(list, 1, HISTORY_MENU_DELETE);
  EXPECT_EQ(1, f.confirmAsked);
  EXPECT_EQ(2u, f.lists[HISTORY_LIST_SEARCH].size());
  EXPECT_TRUE(f.Balanced());
}

TEST_F(ComboWindow, DeletingAFolderRowPinnedByThePatternComboKeepsItAndSaysSo) {
  f.lists[HISTORY_LIST_PATH] = {{L"C:\\a\\*.txt", HISTORY_PIN | HISTORY_PIN_PATTERN}, {L"D:\\b\\*.c", 0}};
  HWND folder = Combo(HISTORY_KIND_FOLDER, 5);
  Combo(HISTORY_KIND_PATTERN, 5, 200);
  FillHistoryCombo(folder, &f.access, HISTORY_LIST_PATH, HISTORY_ROW_BEFORE);
  HookComboLists(window, 0, &f.access);
  SetCurrentHistoryList(window, HISTORY_KIND_FOLDER, HISTORY_KIND_FOLDER);
  HWND list = List(folder);
  BoxAnswers boxes(IDOK);
  HistoryRowCommand(list, 0, HISTORY_MENU_DELETE);
  EXPECT_EQ(1u, boxes.Count());
  EXPECT_EQ(2u, f.lists[HISTORY_LIST_PATH].size());
  EXPECT_EQ(2, (int)SendMessageW(folder, CB_GETCOUNT, 0, 0));
  HistoryRowCommand(list, 1, HISTORY_MENU_DELETE);
  EXPECT_EQ(1u, boxes.Count());
  EXPECT_EQ((std::vector<Record>{{L"C:\\a\\*.txt", HISTORY_PIN | HISTORY_PIN_PATTERN}}), f.lists[HISTORY_LIST_PATH]);
  EXPECT_EQ(std::vector<std::wstring>{L"C:\\a"}, Rows(folder));
  EXPECT_TRUE(f.Balanced());
}

}  // namespace

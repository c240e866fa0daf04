// Bookmark and project trees in the system's own tree control, as the explorer pane
// keeps them: a file read and written back; moving items and whole groups with every
// record kept; deleting a group asks first when it has children; a folder list lists its
// files when opened and loses them when edited.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "lists/OwnBookmarkTree.h"
#include "lists/TreeInfo.h"

namespace {

std::vector<int> g_answers;
std::vector<std::string> g_messages;

int Message(void*, HWND, const char* text, UINT) {
  g_messages.push_back(text);
  if (g_answers.empty()) return IDNO;
  const int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

// The tree's owner frees each deleted item's record and lists a folder list's files
// when it opens, as the explorer pane does.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* n = reinterpret_cast<NMHDR*>(lParam);
    if (n->code == TVN_DELETEITEMW) FreeOwnBookmarkRecord(n);
    if (n->code == TVN_ITEMEXPANDINGW) {
      auto* tv = reinterpret_cast<NMTREEVIEWW*>(n);
      TreeInfoCtrl* s = TreeInfoFromHwnd(n->hwndFrom);
      const int row = TreeInfoIndexOf(s, reinterpret_cast<intptr_t>(tv->itemNew.hItem));
      if (tv->action == TVE_EXPAND && OwnTreeItemKind(n->hwndFrom, row) == BOOKMARK_FOLDER_LIST &&
          s->items[TreeInfoSlotAt(s, row)].forcedChildren) {
        ExpandOwnFolderList(n->hwndFrom, row);
        return 1;
      }
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The item dialogs of the thread are answered by a timer inside their loop.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        WCHAR cls[16];
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
      },
      0);
}

class OwnBookmarkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    g_answers.clear();
    g_messages.clear();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwOwnBookmarkTreeOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowW(L"TwOwnBookmarkTreeOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    RECT r = {0, 0, 280, 280};
    tree_ = CreateTreeInfoCtrl(nullptr, nullptr, &r, 150, owner_);
    ASSERT_TRUE(tree_);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    folder_ = folder;
    file_ = folder_ + "tw-own-tree.twbook";
    host_ = {nullptr, GetModuleHandleW(nullptr), nullptr, nullptr, Message, nullptr};
  }
  void TearDown() override {
    DestroyWindow(owner_);
    DeleteFileA(file_.c_str());
    for (const std::string& f : made_) DeleteFileA(f.c_str());
  }
  void WriteLines(const std::string& path, const std::string& lines, const char* type = "bookmark") {
    std::wstring text = L"\xFEFF//type=" + std::wstring(type, type + strlen(type)) + L"\r\n" + std::wstring(lines.begin(), lines.end());
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * 2), &written, nullptr);
    CloseHandle(file);
  }
  void Load(const std::string& lines) {
    WriteLines(file_, lines);
    SendMessageW(tree_, LB_RESETCONTENT, 0, 0);
    ASSERT_EQ(1, LoadOwnBookmarkTree(tree_, nullptr, file_.c_str()));
  }
  TreeInfoCtrl* S() { return TreeInfoFromHwnd(tree_); }
  // The tree as "text/level" in list order; every item keeps its record.
  std::string Shape() {
    std::string out;
    TreeInfoCtrl* s = S();
    for (int i = 0; i < s->count; ++i) {
      const int64_t slot = TreeInfoSlotAt(s, i);
      char text[128];
      TreeInfoGetItemText(s, slot, text, sizeof text);
      if (!out.empty()) out += " ";
      out += std::string(text) + "/" + std::to_string(s->items[slot].effectiveLevel);
      EXPECT_NE(s->items[slot].userData, nullptr) << "every item keeps its record: " << text;
    }
    return out;
  }
  void Select(int index) { SendMessageW(tree_, WMX_TREE_SELECT, static_cast<WPARAM>(index), 0); }
  std::string Read(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    return bytes;
  }
  HWND owner_ = nullptr, tree_ = nullptr;
  std::string folder_, file_;
  std::vector<std::string> made_;
  BookmarkDialogHost host_;
};

TEST_F(OwnBookmarkTree, AFileReadIsWrittenBackWithItsItemsKindsAndOpenStates) {
  Load("\"C:\\a.txt\",name=\"A\"\r\n\"G\",group,expand\r\n\t\"C:\\b.txt\",name=\"B\"\r\n\t\"Closed\",group\r\n\t\t\"C:\\c.txt\",name=\"C\"\r\n"
       "----------\r\n\"C:\\src\\*.c\",name=\"Sources\",folder\r\n");
  EXPECT_EQ("A/0 G/0 B/1 Closed/1 C/2 ----/0 Sources/0", Shape());
  const std::string saved = folder_ + "tw-own-tree-saved.twbook";
  made_.push_back(saved);
  ASSERT_EQ(1, SaveOwnBookmarkTree(tree_, nullptr, 0, saved.c_str(), 1));
  const std::string bytes = Read(saved);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_NE(text.find(L"type=project"), std::wstring::npos);
  EXPECT_NE(text.find(L"\"G\",group,expand\r\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"\t\"Closed\",group\r\n"), std::wstring::npos) << "a closed group stays closed";
  EXPECT_NE(text.find(L"\t\t\"C:\\c.txt\",name=\"C\"\r\n"), std::wstring::npos);
  SendMessageW(tree_, LB_RESETCONTENT, 0, 0);
  ASSERT_EQ(1, LoadOwnBookmarkTree(tree_, nullptr, saved.c_str()));
  EXPECT_EQ("A/0 G/0 B/1 Closed/1 C/2 ----/0 Sources/0", Shape());
  // Into the shared list and back: the same tree.
  std::vector<uint8_t> area(BOOKMARK_LIST_CAPACITY);
  HistoryRef list = {area.data(), BOOKMARK_LIST_CAPACITY};
  HistoryInit(list);
  ASSERT_EQ(1, SaveOwnBookmarkTree(tree_, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0));
  SendMessageW(tree_, LB_RESETCONTENT, 0, 0);
  ASSERT_EQ(1, LoadOwnBookmarkTree(tree_, &list, nullptr));
  EXPECT_EQ("A/0 G/0 B/1 Closed/1 C/2 ----/0 Sources/0", Shape());
}

TEST_F(OwnBookmarkTree, ItemsMoveByTheGroupRulesWithTheirSubtreesAndRecords) {
  struct Case {
    int select;
    int up;
    const char* shape;
  } cases[] = {
      // Up below an open group: the item becomes that group's last child.
      {3, 1, "G/0 a/1 b/1 x/1 H/0 c/1"},
      // The first child of a group up: it leaves the group, above it.
      {1, 1, "a/0 G/0 b/1 x/0 H/0 c/1"},
      // Down onto an open group: the item becomes its first child.
      {3, 0, "G/0 a/1 b/1 H/0 x/1 c/1"},
      // A group moves with its whole subtree.
      {0, 0, "x/0 G/0 a/1 b/1 H/0 c/1"},
      // The last child down: out of the group, after it.
      {2, 0, "G/0 a/1 b/0 x/0 H/0 c/1"},
      // The first top-level item up stays.
      {0, 1, "G/0 a/1 b/1 x/0 H/0 c/1"},
  };
  for (const Case& c : cases) {
    Load("\"G\",group,expand\r\n\t\"C:\\a\",name=\"a\"\r\n\t\"C:\\b\",name=\"b\"\r\n\"C:\\x\",name=\"x\"\r\n\"H\",group,expand\r\n\t\"C:\\c\",name=\"c\"\r\n");
    ASSERT_EQ("G/0 a/1 b/1 x/0 H/0 c/1", Shape());
    Select(c.select);
    MoveOwnBookmarkItem(tree_, c.up);
    EXPECT_EQ(c.shape, Shape()) << "item " << c.select << (c.up ? " up" : " down");
  }
  // Down past a closed group with children: after it and its subtree.
  Load("\"C:\\x\",name=\"x\"\r\n\"G\",group\r\n\t\"C:\\a\",name=\"a\"\r\n\"C:\\y\",name=\"y\"\r\n");
  Select(0);
  MoveOwnBookmarkItem(tree_, 0);
  EXPECT_EQ("G/0 a/1 x/0 y/0", Shape());
  EXPECT_EQ(2, S()->selection) << "the moved item stays selected";
}

TEST_F(OwnBookmarkTree, AGroupWithChildrenIsDeletedOnlyWhenTheUserSaysYes) {
  Load("\"G\",group,expand\r\n\t\"C:\\a\",name=\"a\"\r\n\"E\",group\r\n\"C:\\x\",name=\"x\"\r\n");
  Select(0);
  g_answers = {IDNO};
  EXPECT_EQ(0, DeleteOwnBookmarkItem(&host_, owner_, tree_));
  ASSERT_EQ(1u, g_messages.size());
  EXPECT_EQ("Delete with all items in group?", g_messages[0]);
  EXPECT_EQ("G/0 a/1 E/0 x/0", Shape());
  g_answers = {IDYES};
  EXPECT_EQ(1, DeleteOwnBookmarkItem(&host_, owner_, tree_));
  EXPECT_EQ("E/0 x/0", Shape());
  // A group without children goes without a question.
  Select(0);
  EXPECT_EQ(1, DeleteOwnBookmarkItem(&host_, owner_, tree_));
  EXPECT_EQ(2u, g_messages.size());
  EXPECT_EQ("x/0", Shape());
}

TEST_F(OwnBookmarkTree, AFolderListListsItsFilesWhenOpenedAndLosesThemWhenEdited) {
  const std::string src = folder_ + "tw-own-src";
  CreateDirectoryA(src.c_str(), nullptr);
  for (const char* name : {"b.c", "a.c", "x.h", "note.txt1"}) {
    made_.push_back(src + "\\" + name);
    HANDLE f = CreateFileA(made_.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
  }
  Load("\"" + src + "\\*.c;*.h;*.txt\",name=\"Src\",folder\r\n\"C:\\x\",name=\"x\"\r\n");
  EXPECT_EQ("Src/0 x/0", Shape());
  Select(0);
  SendMessageW(tree_, WM_KEYDOWN, VK_RIGHT, 0);
  // The .c files first, then the .h file; "*.txt" does not take note.txt1.
  const std::string shape = Shape();
  EXPECT_TRUE(shape == "Src/0 a.c/1 b.c/1 x.h/1 x/0" || shape == "Src/0 b.c/1 a.c/1 x.h/1 x/0") << shape;
  EXPECT_EQ(BOOKMARK_FOLDER_ENTRY, OwnTreeItemKind(tree_, 1));
  // Listed files are never written out.
  const std::string saved = folder_ + "tw-own-tree-list.twbook";
  made_.push_back(saved);
  ASSERT_EQ(1, SaveOwnBookmarkTree(tree_, nullptr, 0, saved.c_str(), 0));
  const std::string bytes = Read(saved);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_EQ(std::wstring::npos, text.find(L"a.c")) << "a listed file was written";
  // Its properties changed (the dialog confirmed as it stands): the list is closed again.
  Select(0);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerDialog);
  EXPECT_EQ(1, EditOwnBookmarkItem(&host_, owner_, tree_));
  KillTimer(nullptr, timer);
  EXPECT_EQ("Src/0 x/0", Shape());
  RemoveDirectoryA(src.c_str());
}

}  // namespace

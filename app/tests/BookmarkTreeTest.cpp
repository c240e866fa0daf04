// The editor's bookmark tree, a real system tree view: a file loaded into it and its
// items written to the shared list; moving items and whole groups up and down as the
// rules say, every record kept; deleting a group asks first when it has children; a
// list that cannot take the tree, or one more bookmark, says "Too many items.".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/BookmarkTree.h"
#include "lists/OwnBookmarkTree.h"
#include "lists/TreeInfo.h"
#include "app/tests/LocalInstance.h"
#include "shell/WindowWrappers.h"
#include "files/BookmarkFile.h"
#include "platform/tests/Boxes.h"

namespace {

// The tree's owner frees each deleted item's record, as the dialogs do.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) OnBookmarkItemDeleted(reinterpret_cast<NMHDR*>(lParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

class BookmarkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwBookmarkTreeOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowW(L"TwBookmarkTreeOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    tree_ = CreateHiddenTreeView(owner_, 77);
    ASSERT_NE(tree_, nullptr);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    file_ = std::string(folder) + "tw-tree.twbook";
  }
  void TearDown() override {
    ClearBookmarkTree(tree_);
    DestroyWindow(owner_);
    DeleteFileA(file_.c_str());
  }
  // Loads the tree from a bookmark file of these lines.
  void LoadLines(const std::string& lines) {
    std::wstring text = L"\xFEFF//type=bookmark\r\n" + std::wstring(lines.begin(), lines.end());
    HANDLE file = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * 2), &written, nullptr);
    CloseHandle(file);
    ClearBookmarkTree(tree_);
    ASSERT_EQ(LoadBookmarkTree(tree_, nullptr, file_.c_str()), 1);
  }
  // The same from lines in UTF-16.
  void LoadLinesWide(const std::wstring& lines) {
    std::wstring text = L"\xFEFF//type=bookmark\r\n" + lines;
    HANDLE file = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * 2), &written, nullptr);
    CloseHandle(file);
    ClearBookmarkTree(tree_);
    ASSERT_EQ(LoadBookmarkTree(tree_, nullptr, file_.c_str()), 1);
  }
  static std::string ReadAll(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    std::string bytes(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    return bytes;
  }
  // The tree as "name/depth" in pre-order, collapsed parts included.
  std::string Shape() {
    std::string out;
    Walk(TVI_ROOT, 0, &out);
    return out;
  }
  void Walk(HTREEITEM parent, int depth, std::string* out) {
    HTREEITEM c = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree_, TVM_GETNEXTITEM, parent == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; c; c = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
      WCHAR text[64] = L"";
      TVITEMW it = {};
      it.mask = TVIF_TEXT | TVIF_HANDLE;
      it.hItem = c;
      it.pszText = text;
      it.cchTextMax = 64;
      SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      if (!out->empty()) *out += " ";
      *out += std::string(text, text + wcslen(text)) + "/" + std::to_string(depth);
      EXPECT_NE(BookmarkItemRecord(tree_, c), nullptr) << "every item keeps its record";
      Walk(c, depth + 1, out);
    }
  }
  HTREEITEM Find(const wchar_t* name, HTREEITEM parent = TVI_ROOT) {
    HTREEITEM c = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree_, TVM_GETNEXTITEM, parent == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; c; c = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
      WCHAR text[64] = L"";
      TVITEMW it = {};
      it.mask = TVIF_TEXT | TVIF_HANDLE;
      it.hItem = c;
      it.pszText = text;
      it.cchTextMax = 64;
      SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      if (wcscmp(text, name) == 0) return c;
      if (HTREEITEM inner = Find(name, c)) return inner;
    }
    return nullptr;
  }
  void Select(const wchar_t* name) {
    HTREEITEM item = Find(name);
    ASSERT_NE(item, nullptr);
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }

  BoxAnswers boxes_{IDNO};   // answered in order (Next), No once the answers run out
  HWND owner_ = nullptr, tree_ = nullptr;
  std::string file_;
  LocalInstance local_;
};

// "Open" is a group shown open, "Shut" one the test closes, both with children.
const char kTree[] =
    "\"C:\\a.txt\",name=\"A\"\r\n"
    "\"Open\",group,expand\r\n"
    "\t\"C:\\o1.txt\",name=\"O1\"\r\n"
    "\t\"C:\\o2.txt\",name=\"O2\"\r\n"
    "\"C:\\b.txt\",name=\"B\"\r\n"
    "\"Shut\",group\r\n"
    "\t\"C:\\s1.txt\",name=\"S1\"\r\n"
    "\"C:\\c.txt\",name=\"C\"\r\n";

TEST_F(BookmarkTree, MovesFollowTheRules) {
  struct Case {
    const wchar_t* item;
    int up;
    const char* shape;
  } cases[] = {
      // Up below an open group: its last child. Down onto it: its first child.
      {L"B", 1, "A/0 Open/0 O1/1 O2/1 B/1 Shut/0 S1/1 C/0"},
      {L"A", 0, "Open/0 A/1 O1/1 O2/1 B/0 Shut/0 S1/1 C/0"},
      // The first child up, the last child down: out of the group, above or below it.
      {L"O1", 1, "A/0 O1/0 Open/0 O2/1 B/0 Shut/0 S1/1 C/0"},
      {L"O2", 0, "A/0 Open/0 O1/1 O2/0 B/0 Shut/0 S1/1 C/0"},
      // Past a closed group with children, as one item.
      {L"B", 0, "A/0 Open/0 O1/1 O2/1 Shut/0 S1/1 B/0 C/0"},
      {L"C", 1, "A/0 Open/0 O1/1 O2/1 B/0 C/0 Shut/0 S1/1"},
      // A group moves with its subtree.
      {L"Open", 1, "Open/0 O1/1 O2/1 A/0 B/0 Shut/0 S1/1 C/0"},
      {L"Shut", 1, "A/0 Open/0 O1/1 O2/1 Shut/0 S1/1 B/0 C/0"},
      // The first and the last top-level items stay.
      {L"A", 1, "A/0 Open/0 O1/1 O2/1 B/0 Shut/0 S1/1 C/0"},
      {L"C", 0, "A/0 Open/0 O1/1 O2/1 B/0 Shut/0 S1/1 C/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item, c.item + wcslen(c.item)) + (c.up ? " up" : " down"));
    LoadLines(kTree);
    SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(Find(L"Shut")));
    ASSERT_EQ(Shape(), "A/0 Open/0 O1/1 O2/1 B/0 Shut/0 S1/1 C/0");
    Select(c.item);
    MoveBookmarkItem(tree_, c.up);
    EXPECT_EQ(Shape(), c.shape);
  }
}

TEST_F(BookmarkTree, SavedIntoTheListAndReadBack) {
  LoadLines(kTree);
  std::vector<uint8_t> area(BOOKMARK_LIST_CAPACITY);
  HistoryRef list = {area.data(), static_cast<uint32_t>(area.size())};
  ASSERT_EQ(SaveBookmarkTree(tree_, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0), 1);
  ASSERT_EQ(HistoryCount(list), 8);
  BookmarkData d;
  uint8_t* open = HistoryGetAt(list, 1);
  ASSERT_EQ(ReadBookmarkRecord(open, HistoryRecordLength(open), &d), 1);
  EXPECT_STREQ(d.name, "Open");
  EXPECT_EQ(d.children, 2);
  EXPECT_EQ(d.expanded, 1) << "loaded groups are shown open";
  ClearBookmarkTree(tree_);
  ASSERT_EQ(LoadBookmarkTree(tree_, &list, nullptr), 1);
  EXPECT_EQ(Shape(), "A/0 Open/0 O1/1 O2/1 B/0 Shut/0 S1/1 C/0");
  // A list too small keeps what fitted and says so; the capacity check tells the user.
  std::string many;
  for (int i = 0; i < 250; ++i) many += "\"C:\\folder\\and\\a\\long\\name" + std::to_string(i) + ".txt\"\r\n";
  LoadLines(many);
  EXPECT_EQ(SaveBookmarkTree(tree_, &list, BOOKMARK_LIST_CAPACITY, nullptr, 0), 0);
  EXPECT_EQ(CheckBookmarkCapacity(local_.get(), owner_, tree_), 0);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Text(0), "Too many items.");
}

TEST_F(BookmarkTree, DeletingAGroupWithItemsAsksFirst) {
  LoadLines(kTree + std::string("\"Empty\",group\r\n"));
  Select(L"Empty");
  EXPECT_EQ(DeleteBookmarkItem(local_.get(), owner_, tree_), 1);
  EXPECT_EQ(boxes_.Count(), 0u) << "an empty group goes without a question";
  Select(L"Open");
  boxes_.Next({IDNO});
  EXPECT_EQ(DeleteBookmarkItem(local_.get(), owner_, tree_), 0);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Text(0), "Delete with all items in group?");
  boxes_.Next({IDYES});
  EXPECT_EQ(DeleteBookmarkItem(local_.get(), owner_, tree_), 1);
  EXPECT_EQ(Shape(), "A/0 B/0 Shut/0 S1/1 C/0");
}

TEST_F(BookmarkTree, AddingToAFullSharedListIsRefused) {
  HistoryRef list = ShareBookmarkList(local_.view());
  HistoryInit(list);
  BookmarkData d = {};
  snprintf(d.name, sizeof d.name, "one more");
  snprintf(d.path, sizeof d.path, "C:\\x.txt");
  uint8_t record[BOOKMARK_RECORD_MAX + 2];
  while (BuildBookmarkRecord(&d, record, BOOKMARK_RECORD_MAX) && HistoryAppend(list, record)) {
  }
  const int before = HistoryCount(list);
  {
    // The item dialog is answered OK: the list has no room for what it gives.
    BoxScript script({BoxPress(IDOK)});
    EXPECT_EQ(AddFileBookmark(local_.get(), owner_, "one more", "C:\\x.txt"), 0);
    script.Finish();
    EXPECT_TRUE(script.Done()) << script.Report();
  }
  EXPECT_EQ(HistoryCount(list), before);
  ASSERT_NE(boxes_.Count(), 0u);
  EXPECT_EQ(boxes_.Last(), "Too many items.");
  // With room the item dialog's values go in.
  HistoryInit(list);
  BoxScript script({BoxPress(IDOK)});
  EXPECT_EQ(AddFileBookmark(local_.get(), owner_, "one more", "C:\\x.txt"), 1);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  ASSERT_EQ(HistoryCount(list), 1);
  ASSERT_EQ(ReadBookmarkRecord(HistoryGetAt(list, 0), BOOKMARK_RECORD_MAX, &d), 1);
  EXPECT_STREQ(d.name, "one more");
  EXPECT_STREQ(d.path, "C:\\x.txt");
}

// The explorer pane keeps its bookmark and project trees in the system's own tree control;
// written out, such a tree gives the very file the editor's tree gives. (The editor's tree
// opens every group it reads, so the groups here are open ones; the pane's tree keeps a
// closed group closed.)
TEST_F(BookmarkTree, TheExplorerPanesOwnTreeWritesTheFileTheEditorsTreeWrites) {
  const std::string lines =
      "\"C:\\a.txt\",name=\"A\"\r\n\"Group\",group,expand\r\n\t\"sub\\b.txt\",name=\"\x93\xfa\x96\x7b\"\r\n\t\"Inner\",group,expand\r\n"
      "\t\t\"C:\\c.txt\",name=\"C\"\r\n----------\r\n\"C:\\src\\*.c;*.h\",name=\"Sources\",folder\r\n";
  std::wstring wide(lines.size() + 1, L'\0');
  wide.resize(MultiByteToWideChar(932, 0, lines.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
  LoadLinesWide(wide);
  const std::string editors = file_ + ".editor", panes = file_ + ".pane";
  ASSERT_EQ(SaveBookmarkTree(tree_, nullptr, 0, editors.c_str(), 0), 1);
  RECT r = {0, 0, 200, 200};
  HWND own = CreateTreeInfoCtrl(nullptr, nullptr, &r, 78, owner_);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(LoadOwnBookmarkTree(own, nullptr, file_.c_str()), 1);
  ASSERT_EQ(SaveOwnBookmarkTree(own, nullptr, 0, panes.c_str(), 0), 1);
  const std::string a = ReadAll(editors), b = ReadAll(panes);
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
  DestroyWindow(own);
  DeleteFileA(editors.c_str());
  DeleteFileA(panes.c_str());
}

}  // namespace

// The recent-file lists in the File menu (pinned entries kept visible, the "More" popup),
// the window list, mnemonics typed into these menus, and owner-drawn items.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/HistoryList.h"
#include "shell/RecentFiles.h"
#include "config/CommandNumbers.h"
#include "platform/Messages.h"
#include "window/HistoryMenus.h"
#include "window/WindowProcs.h"
#include "window/MenuHelpers.h"
#include "window/tests/MenuTestSupport.h"

namespace {

std::vector<int> Slots(const FileHistoryLayout& layout, int shown) {
  std::vector<int> v;
  for (int k = 0; k < shown; ++k)
    if (layout.slotRecord[k] >= 0) v.push_back(layout.slotRecord[k]);
  return v;
}

std::vector<int> More(const FileHistoryLayout& layout) {
  return std::vector<int>(layout.moreRecord, layout.moreRecord + layout.moreCount);
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FileHistoryLayout, PinnedEntriesStayInTheMenu) {
  struct Case {
    int records, shown;
    std::vector<int> pinned;
    std::vector<int> menu, more;
    const char* what;
  };
  const Case cases[] = {
      {20, 10, {12, 15}, Join(Range(0, 7), {12, 15}), Join(Join(Range(8, 11), {13, 14}), Range(16, 19)),
       "two pinned behind the cut pull it to 8"},
      {20, 10, {}, Range(0, 9), Range(10, 19), "nothing pinned"},
      {20, 10, {3, 12}, Join(Range(0, 8), {12}), Join({9, 10, 11}, Range(13, 19)), "a pinned entry above the cut keeps its place"},
      {20, 3, {0, 1, 2, 5}, {0, 1, 2}, Join({5}, Join({3, 4}, Range(6, 19))), "more pinned than shown"},
      {20, 20, {5}, Range(0, 19), {}, "twenty shown: every record in its slot"},
      {5, 10, {4}, Range(0, 4), {}, "fewer records than slots"},
      {25, 3, {}, Range(0, 2), Range(3, 24), "a long history"},
      {20, 0, {}, {}, Range(0, 19), "none shown"},
  };
  for (const Case& c : cases) {
    uint8_t pinned[256] = {};
    for (int p : c.pinned) pinned[p] = 1;
    FileHistoryLayout layout;
    LayOutFileHistory(pinned, c.records, c.shown, &layout);
    EXPECT_EQ(c.menu, Slots(layout, c.shown)) << c.what;
    EXPECT_EQ(c.more, More(layout)) << c.what;
  }
}

void AddFile(HistoryRef list, const wchar_t* name, bool pinned) {
  uint8_t rec[2000];
  const uint32_t len = MakeFileRecord(rec, reinterpret_cast<const uint16_t*>(name), (int)wcslen(name), 0);
  HistoryAppend(list, rec);
  if (pinned) HistorySetRecordFlags(HistoryGetAt(list, HistoryCount(list) - 1), HISTORY_FLAG_PINNED);
  (void)len;
}

struct FileMenuFixture {
  MenuTestInstance t;
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  FileMenuFixture() {
    AppendMenuText(file, MF_STRING, CMD_NEW, "&New");
    AppendMenuText(file, MF_STRING, CMD_EXIT, "E&xit");
    AppendMenuText(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    t.instance->hMenu = bar;
    t.instance->menus.ready = 1;
    for (int& s : t.instance->menus.slots) s = -1;
    t.instance->menus.slots[MENUSLOT_FILE_MENU] = 0;
    t.instance->menus.slots[MENUSLOT_INLINE_FILES] = 2;  // behind "Exit"
    t.env().ExEnv2[77] = 1;                             // plain items
    HistoryInit(ShareFileHistory(t.view()));
  }
  ~FileMenuFixture() { DestroyMenu(bar); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(file); ++i)
      texts.push_back(IsSeparatorAt(file, i) ? "-" : (GetSubMenu(file, i) ? "[" + MenuText(file, i) + "]" : MenuText(file, i)));
    return texts;
  }
};

TEST(HistoryMenus, TheInlineListComesAndGoesWithItsSeparator) {
  FileMenuFixture f;
  HistoryRef list = ShareFileHistory(f.t.view());
  AddFile(list, L"C:\\a\\one.txt", false);
  AddFile(list, L"C:\\a\\two.txt", false);
  AddFile(list, L"C:\\b\\three.txt", false);
  f.t.env().FileHist = 2;
  RebuildHistoryMenus(f.t.get(), 0, 0);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"&New", "E&xit", "-", "&1 C:\\a\\one.txt", "&2 C:\\a\\two.txt", "[More(&\\)]"}));
  EXPECT_EQ(1024, (int)GetMenuItemID(f.file, 3));
  RebuildHistoryMenus(f.t.get(), 0, 0);
  EXPECT_EQ(6, GetMenuItemCount(f.file)) << "a second rebuild replaces the list";
  f.t.env().FileHistShowingNumber = 2;
  f.t.env().ExEnv2[24] = 1;
  RebuildHistoryMenus(f.t.get(), 0, 0);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"&New", "E&xit", "-", "&1 one.txt", "&2 two.txt"}));
  f.t.env().FileHist = 0;
  RebuildHistoryMenus(f.t.get(), 1, 0);  // after the settings changed: a full clear
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"&New", "E&xit"})) << "FileHist 0 removes the block and its separator";
}

// Another editor changed a history and told every editor: the lists are built again.
TEST(HistoryMenus, AHistoryChangedMessageRebuildsTheLists) {
  FileMenuFixture f;
  f.t.env().FileHist = 2;
  RebuildHistoryMenus(f.t.get(), 0, 0);
  ASSERT_EQ(f.Texts(), (std::vector<std::string>{"&New", "E&xit"}));
  AddFile(ShareFileHistory(f.t.view()), L"C:\\a\\one.txt", false);
  LRESULT result = -1;
  EXPECT_TRUE(TextPrivateMessage(f.t.get(), nullptr, WMX_HISTORY_CHANGED, 0, 0, &result));
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"&New", "E&xit", "-", "&1 C:\\a\\one.txt"}));
}

TEST(HistoryMenus, TheMorePopupListsTheRest) {
  FileMenuFixture f;
  HistoryRef list = ShareFileHistory(f.t.view());
  for (int i = 0; i < 6; ++i) {
    wchar_t name[40];
    swprintf(name, 40, L"C:\\f%d.txt", i);
    AddFile(list, name, i == 4);
  }
  f.t.env().FileHist = 2;
  RebuildHistoryMenus(f.t.get(), 0, 0);
  ASSERT_NE(f.t.instance->menus.moreInline, nullptr);
  FillMoreFilesPopup(f.t.get(), f.t.instance->menus.moreInline);
  std::vector<int> ids;
  for (int i = 0; i < GetMenuItemCount(f.t.instance->menus.moreInline); ++i)
    ids.push_back((int)GetMenuItemID(f.t.instance->menus.moreInline, i));
  EXPECT_EQ(ids, (std::vector<int>{1025, 1026, 1027, 1029})) << "the pinned record 4 is in the menu itself";
  EXPECT_EQ(1024, (int)GetMenuItemID(f.file, 3));
  EXPECT_EQ(1028, (int)GetMenuItemID(f.file, 4));
}

// A menu bar of the instance with a Window menu of one item as its first popup.
HMENU WindowMenuOf(MenuTestInstance& t, HMENU* bar) {
  *bar = CreateMenu();
  HMENU window = CreatePopupMenu();
  AppendMenuText(window, MF_STRING, CMD_WINDOW_CASCADE, "&Cascade");
  AppendMenuText(*bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
  t.instance->hMenu = *bar;
  for (int& s : t.instance->menus.slots) s = -1;
  t.instance->menus.slots[MENUSLOT_WINDOW_MENU] = 0;
  return window;
}

TEST(HistoryMenus, TheWindowListShowsThirtyAndTheListItem) {
  MenuTestInstance t;
  HMENU bar = nullptr;
  HMENU window = WindowMenuOf(t, &bar);
  t.instance->menus.slots[MENUSLOT_WINDOW_LIST] = 1;
  t.env().ExEnv2[77] = 1;
  std::vector<HWND> frames;
  for (int i = 0; i < 31; ++i) {
    frames.push_back(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    WINDOW_RECORD& rec = t.view()->windows[i];
    rec.frame = reinterpret_cast<uintptr_t>(frames.back());
    snprintf(rec.windowTitle, sizeof rec.windowTitle, "doc%d.txt - Vessa", i);
  }
  t.view()->windowCount = 31;
  RebuildWindowMenu(t.get());
  int listed = 0;
  for (int i = 0; i < GetMenuItemCount(window); ++i) {
    const UINT id = GetMenuItemID(window, i);
    if (id >= 2048 && id < 2148) listed++;
  }
  EXPECT_EQ(30, listed);
  EXPECT_EQ("&1 doc0.txt - Vessa", TextOfCommand(window, 2048));
  EXPECT_EQ("&0 doc9.txt - Vessa", TextOfCommand(window, 2057));
  EXPECT_EQ("Window list...(&W)", TextOfCommand(window, CMD_WINDOW_LIST));
  EXPECT_TRUE(IsSeparatorAt(window, 1));
  RebuildWindowMenu(t.get());
  EXPECT_EQ(1 + 1 + 30 + 1, GetMenuItemCount(window)) << "a second rebuild replaces the list";
  for (HWND w : frames) DestroyWindow(w);
  DestroyMenu(bar);
}

// With two windows the scroll-link and compare items name the other one; a compare that
// always asks keeps its dialog's item; a linked window is named, checked, in its item.
TEST(HistoryMenus, TheScrollLinkAndCompareItemsNameTheOtherWindow) {
  MenuTestInstance t;
  HMENU bar = nullptr;
  HMENU window = WindowMenuOf(t, &bar);
  t.instance->menus.slots[MENUSLOT_SCROLL_LINK] = 1;
  t.instance->menus.slots[MENUSLOT_COMPARE] = 2;
  HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND otherText = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, other, nullptr, nullptr, nullptr);
  const HWND frames[2] = {t.frame, other};
  for (int i = 0; i < 2; ++i) {
    WINDOW_RECORD& rec = t.view()->windows[i];
    rec.frame = reinterpret_cast<uintptr_t>(frames[i]);
    snprintf(rec.fileTitle, sizeof rec.fileTitle, "%s", i ? "other.txt" : "own.txt");
  }
  t.view()->windowCount = 2;
  t.view()->activationList[1] = reinterpret_cast<uintptr_t>(other);
  auto checked = [&](int command) { return (GetMenuState(window, command, MF_BYCOMMAND) & MF_CHECKED) != 0; };

  t.env().CompfileFirst = 0;
  RebuildWindowMenu(t.get());
  EXPECT_EQ("other.txt - Compare &File", TextOfCommand(window, CMD_COMPARE_FILE));
  EXPECT_EQ("other.txt - Scroll &Link", TextOfCommand(window, CMD_SCROLL_LINK));
  EXPECT_FALSE(checked(CMD_SCROLL_LINK));
  t.env().CompfileFirst = 1;
  t.instance->view.scrollLinkWindow = otherText;
  RebuildWindowMenu(t.get());
  EXPECT_EQ("Compare &File...", TextOfCommand(window, CMD_COMPARE_FILE));
  EXPECT_EQ("other.txt - Scroll &Link", TextOfCommand(window, CMD_SCROLL_LINK));
  EXPECT_TRUE(checked(CMD_SCROLL_LINK));
  t.instance->view.scrollLinkWindow = nullptr;
  DestroyWindow(other);
  DestroyMenu(bar);
}

// A menu of n recent-file items (item data = place) with the item at highlighted lit.
HMENU FileItems(int n, int highlighted) {
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_STATE;
    info.wID = 1024 + i;
    info.dwItemData = i;
    info.fState = i == highlighted ? MFS_HILITE : 0;
    info.dwTypeData = const_cast<LPWSTR>(L"f");
    InsertMenuItemW(menu, i, TRUE, &info);
  }
  return menu;
}

TEST(MenuChar, DigitsPickListItemsAndZeroWalksTheLaterOnes) {
  MenuTestInstance t;
  struct Case {
    int items, highlighted;
    UINT character;
    LRESULT expected;
    const char* what;
  };
  const Case cases[] = {
      {12, -1, '3', MAKELRESULT(2, MNC_EXECUTE), "3 runs the third item"},
      {12, -1, '0', MAKELRESULT(9, MNC_SELECT), "0 selects the tenth"},
      {12, 9, '0', MAKELRESULT(10, MNC_SELECT), "then the eleventh"},
      {12, 11, '0', MAKELRESULT(9, MNC_SELECT), "and wraps to the tenth"},
      {10, -1, '0', MAKELRESULT(9, MNC_EXECUTE), "a single 0 item runs"},
      {12, -1, '!', MAKELRESULT(10, MNC_EXECUTE), "shifted 1 is the eleventh without inline folders"},
      {5, -1, '7', 0, "no seventh item"},
      {12, -1, 'x', 0, "a letter is not a list mnemonic"},
  };
  for (const Case& c : cases) {
    HMENU menu = FileItems(c.items, c.highlighted);
    EXPECT_EQ(c.expected, MenuCharHandler(t.get(), c.character, menu)) << c.what;
    DestroyMenu(menu);
  }
}

TEST(OwnerDrawnItems, MeasureOnlyItemsWithText) {
  MenuTestInstance t;
  HistoryRef list = ShareFileHistory(t.view());
  HistoryInit(list);
  AddFile(list, L"C:\\a\\one.txt", false);
  t.env().HistDetailA = 1;  // icons
  MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 1024, 0, 0, 0};
  ASSERT_EQ(1, MeasureMenuItem(t.get(), &measure));
  EXPECT_GE(measure.itemHeight, 20u) << "icons make the item at least 16 high, plus 4";
  EXPECT_GT(measure.itemWidth, 22u);
  MEASUREITEMSTRUCT missing = {ODT_MENU, 0, 1025, 0, 0, 0};
  EXPECT_EQ(0, MeasureMenuItem(t.get(), &missing)) << "record 1 does not exist";
  MEASUREITEMSTRUCT button = {ODT_BUTTON, 0, 1024, 0, 0, 0};
  EXPECT_EQ(0, MeasureMenuItem(t.get(), &button));
}

// Draws item id into a white bitmap; the number of pixels that changed, or -1 when the
// item was not drawn.
int DrawnPixels(MenuTestInstance& t, int id, UINT state) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 24);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 300, 24};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT draw = {ODT_MENU, 0, (UINT)id, ODA_DRAWENTIRE, state, nullptr, dc, all, 0};
  int changed = -1;
  if (DrawMenuItem(t.get(), &draw)) {
    changed = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 300; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return changed;
}

TEST(OwnerDrawnItems, DrawTheItemsOfExistingRecords) {
  MenuTestInstance t;
  HistoryRef list = ShareFileHistory(t.view());
  HistoryInit(list);
  AddFile(list, L"C:\\a\\one.txt", true);
  t.env().HistDetailA = 1;
  t.env().HistDetailD = 1;
  EXPECT_GT(DrawnPixels(t, 1024, 0), 0);
  EXPECT_GT(DrawnPixels(t, 1024, ODS_SELECTED), 0);
  EXPECT_EQ(-1, DrawnPixels(t, 1025, 0)) << "no record, nothing drawn";
}

TEST(OwnerDrawnItems, WhichListsAreOwnerDrawn) {
  struct Case {
    uint8_t icons, colour, bold, pinned, plain;
    bool files, folders, windows;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, true, true, true},
      {0, 0, 1, 0, 0, true, false, true},
      {0, 0, 0, 1, 0, true, true, false},
      {0, 0, 0, 0, 0, false, false, false},
      {1, 1, 1, 1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    MenuTestInstance t;
    t.env().HistDetailA = c.icons;
    t.env().HistDetailB = c.colour;
    t.env().HistDetailC = c.bold;
    t.env().HistDetailD = c.pinned;
    t.env().ExEnv2[77] = c.plain;
    EXPECT_EQ(c.files, IsListOwnerDrawn(t.get(), 0));
    EXPECT_EQ(c.folders, IsListOwnerDrawn(t.get(), 1));
    EXPECT_EQ(c.windows, IsListOwnerDrawn(t.get(), 4));
  }
}

}  // namespace

// The explorer pane's logic without a window: settings texts, item-id list arithmetic,
// the name lists, the icon rule for slow media, wildcards, and the small rules of the
// views (mode order, list font, history numbers, key fallbacks, the splitter share).
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "explorerpane/ExplorerPane.h"
#include "explorerpane/ShellItems.h"

namespace {

// --- settings texts ------------------------------------------------------------------------------------

TEST(PaneSettingsText, FontTextsReadAsTheSizeAndFaceAndWriteBackTheSame) {
  // The text and the expected written form differ because saving normalises: "11" becomes 110
  // tenths and is written as "11.0,", with one decimal and the comma even when no face follows.
  // Empty text means no custom font and is written back empty, so that state survives a save.
  struct Case {
    const char* text;
    int custom, tenths;
    const char* face;
    const char* written;
  } cases[] = {
      {"10.5,MS Gothic", 1, 105, "MS Gothic", "10.5,MS Gothic"},
      // A comma straight after the whole number: what follows it is taken as the tenths,
      // and no comma follows that, so there is no face.
      {"12,Meiryo", 1, 120, "", "12.0,"},
      {"9.0,Face,rest", 1, 90, "Face", "9.0,Face"},
      {"11", 1, 110, "", "11.0,"},
      {"", 0, 0, "", ""},
      // A face longer than the member holds keeps its first 31 characters.
      {"8.0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, 80, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "8.0,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
  };
  for (const Case& c : cases) {
    PaneFontSetting font;
    ParsePaneFont(c.text, &font);
    EXPECT_EQ(c.custom, font.custom) << c.text;
    EXPECT_EQ(c.tenths, font.tenths) << c.text;
    EXPECT_STREQ(c.face, font.face) << c.text;
    // The longest row needs 36 bytes: "8.0,", 31 face characters and the terminating zero.
    char out[64];
    FormatPaneFont(&font, out, sizeof out);
    EXPECT_STREQ(c.written, out) << c.text;
  }
}

TEST(PaneSettingsText, ColourTextsReadTheTextColourThenTheBackground) {
  struct Case {
    const char* text;
    int custom;
    // The two colours stand in the text without a separator, so the first takes up to eight digits
    // and the second starts wherever the first stopped.
    uint32_t text_, back;
  } cases[] = {
      {"00112233FFEEDDCC", 1, 0x00112233, 0xFFEEDDCC},
      {"0000ff00abc", 1, 0x0000FF00, 0xABC},   // a shorter text: the background from what remains
      {"12", 1, 0x12, 0},                      // nothing remains for the background
      {"", 0, 0, 0xFFFFFF},                    // no custom colours: white background
      {"zz", 1, 0, 0},                         // no digits: nothing read
  };
  for (const Case& c : cases) {
    PaneColorSetting color;
    ParsePaneColor(c.text, &color);
    EXPECT_EQ(c.custom, color.custom) << c.text;
    EXPECT_EQ(c.text_, color.text) << c.text;
    EXPECT_EQ(c.back, color.background) << c.text;
  }
  // Each colour is padded to eight upper-case digits, so 0x123456 is written as 00123456. Without
  // the padding the reader would take digits of the background into the text colour.
  PaneColorSetting color = {1, 0x123456, 0xABCDEF};
  char out[32];
  FormatPaneColor(&color, out, sizeof out);
  EXPECT_STREQ("0012345600ABCDEF", out);
  // The parser moves the caller's pointer past the digits it used. That is how the second colour
  // is found, so both the value and the remaining "9" are checked.
  const char* p = "123456789";
  EXPECT_EQ(0x12345678u, ParseHex8(&p));
  EXPECT_STREQ("9", p) << "at most eight digits";
}

// The pane's own values in a scratch part of the settings tree.
class PaneSettingsStore : public ::testing::Test {
 protected:
  // The root path must be redirected before a test opens or loads settings; otherwise it would
  // read and overwrite the user's own values.
  void SetUp() override {
    BindSystemRegistryApi();
    SetSettingsRootPathForTest("Software\\Orvande\\TwExplorerPaneTest\\");
    // The object is constructed in zeroed calloc memory, so it has to be released with free, as
    // TearDown does, and not with delete.
    pane_ = static_cast<EXPLORERPANE_SV*>(calloc(1, sizeof(EXPLORERPANE_SV)));
    new (pane_) EXPLORERPANE_SV();
  }
  // The project path is cleared while the lock and the structure still exist; free then runs no
  // destructor. The deleted key repeats the path given in SetUp, so both must change together or
  // values would remain for the next test.
  void TearDown() override {
    ProjectPathSet(pane_, nullptr);
    DeleteCriticalSection(&pane_->projectLock);
    free(pane_);
    RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Orvande\\TwExplorerPaneTest");
    SetSettingsRootPathForTest(nullptr);
  }
  EXPLORERPANE_SV* pane_ = nullptr;
};

TEST_F(PaneSettingsStore, ValuesReadWithTheirDefaultsClampsAndWriteBack) {
  // This load runs before any value is written, so the checks below see the defaults. It relies on
  // TearDown having emptied the scratch tree.
  LoadPaneSettings(pane_);
  EXPECT_EQ(1, pane_->fileListShowSubFolder) << "FiliListShowSubFolder defaults to 1";
  EXPECT_EQ(1, pane_->explorer2Pane);
  EXPECT_EQ(500, pane_->explorer2PaneSize);
  EXPECT_EQ(1, pane_->confirmDelete);
  EXPECT_FALSE(HasProjectPath(pane_));
  HKEY key = OpenPaneSettingsKey(nullptr, 1);
  ASSERT_TRUE(key);
  // The values from here on are chosen to be out of range or oddly typed. The first has 3 as its
  // largest setting, so 7 must come back as 3.
  WriteSettingDword(key, "FolderShowFile", 7);
  WriteSettingDword(key, "FileListShowFile", 0xFFFFFFFF);   // negative: read as the largest
  WriteSettingString(key, "Mode", "12");                     // a decimal string
  WriteSettingString(key, "Explorer2PaneSize", "1234567890123456789012345678901234567");   // too long for a number
  // One stored number carries two switches: 5 must turn saveAtOnce on and confirmDelete, which
  // defaults to 1, off. Saving has to pack them into the same 5 again.
  WriteSettingDword(key, "ProjectFlag", 5);
  WriteSettingString(key, "Project", "C:\\work\\app.twbook");
  WriteSettingString(key, "Font", "10.5,MS Gothic");
  // 6 is 4 + 2 with the lowest bit clear: two of the three start-up switches checked below come
  // out on, and showAtFirstLaunch comes out off.
  WriteSettingDword(key, "Show", 6);
  // The reader returns the plain 12; limiting it to the last mode is the work of LoadPaneSettings.
  EXPECT_EQ(12, ReadSettingInt(key, "Mode", 0));
  ClosePaneSettingsKey(key);
  LoadPaneSettings(pane_);
  EXPECT_EQ(3, pane_->folderShowFile);
  EXPECT_EQ(2, pane_->fileListShowFile);
  EXPECT_EQ(MODE_COUNT - 1, pane_->mode) << "a mode out of range is clamped";
  EXPECT_EQ(500, pane_->explorer2PaneSize) << "a string longer than 32 bytes is not a number";
  EXPECT_EQ(1, pane_->saveAtOnce);
  EXPECT_EQ(0, pane_->confirmDelete);
  EXPECT_EQ(0, pane_->showAtFirstLaunch);
  EXPECT_EQ(1, pane_->rememberShowState);
  EXPECT_EQ(1, pane_->startInCurrentFolder);
  char project[260];
  EXPECT_TRUE(ProjectPathCopy(pane_, project, sizeof project));
  EXPECT_STREQ("C:\\work\\app.twbook", project);
  // Saving writes the limited values from memory, so the 7 and the 0xFFFFFFFF in the registry are
  // replaced by 3 and 2.
  SavePaneSettings(pane_);
  key = OpenPaneSettingsKey(nullptr, 0);
  // The fallback of -1 tells a missing value from a stored 0, which matters for LastFocus below.
  EXPECT_EQ(3, ReadSettingInt(key, "FolderShowFile", -1));
  EXPECT_EQ(2, ReadSettingInt(key, "FileListShowFile", -1));
  EXPECT_EQ(0, ReadSettingInt(key, "LastFocus", -1));
  EXPECT_EQ(6, ReadSettingInt(key, "Show", -1));
  EXPECT_EQ(5, ReadSettingInt(key, "ProjectFlag", -1));
  char text[64];
  ReadSettingText(key, "Font", text, sizeof text);
  EXPECT_STREQ("10.5,MS Gothic", text);
  // The buffer still holds the font text, so an empty result also shows that the read overwrote
  // it.
  ReadSettingText(key, "Color", text, sizeof text);
  EXPECT_STREQ("", text);
  ClosePaneSettingsKey(key);
  // Nothing is written while the pane starts.
  pane_->initializing = 1;
  // The member now differs from the stored 3, so a save that ignored the initializing flag would
  // show up as 0.
  pane_->folderShowFile = 0;
  SavePaneSettings(pane_);
  key = OpenPaneSettingsKey(nullptr, 0);
  EXPECT_EQ(3, ReadSettingInt(key, "FolderShowFile", -1));
  ClosePaneSettingsKey(key);
}

// --- item-id lists ---------------------------------------------------------------------------------------

// A list of items made of the given byte strings (each item: its count, then the bytes).
ITEMIDLIST* MakeList(std::initializer_list<std::string> items) {
  // The first 2 bytes are for the closing zero count. {"aa", "bbb"} needs 2 + 4 + 5 = 11 bytes.
  size_t size = 2;
  for (const auto& i : items) size += 2 + i.size();
  ITEMIDLIST* list = PidlAlloc(static_cast<UINT>(size));
  BYTE* p = reinterpret_cast<BYTE*>(list);
  for (const auto& i : items) {
    // An item's count includes its own two bytes, so "aa" gets 4. It is copied with memcpy because
    // an item after one of odd length starts at an odd address.
    const USHORT n = static_cast<USHORT>(2 + i.size());
    memcpy(p, &n, 2);
    memcpy(p + 2, i.data(), i.size());
    p += n;
  }
  p[0] = p[1] = 0;
  return list;
}

// Copies the payloads out so that lists can be compared by content and not by address. A size of 2
// means only the closing count is left, which ends the walk, as does a null pointer.
std::vector<std::string> Items(const ITEMIDLIST* list) {
  std::vector<std::string> out;
  for (const ITEMIDLIST* p = list; p && PidlSize(p) > 2; p = PidlNext(p)) {
    USHORT n;
    memcpy(&n, p, 2);
    out.emplace_back(reinterpret_cast<const char*>(p) + 2, n - 2);
  }
  return out;
}

TEST(ItemIdLists, ArithmeticOverTheShellAllocator) {
  ITEMIDLIST* empty = MakeList({});
  ITEMIDLIST* one = MakeList({"aa"});
  ITEMIDLIST* folder = MakeList({"aa", "bbb"});
  ITEMIDLIST* child = MakeList({"aa", "bbb", "c"});
  EXPECT_EQ(2u, PidlSize(empty));
  EXPECT_EQ(0u, PidlSize(nullptr));
  EXPECT_EQ(2u + 4 + 5 + 3, PidlSize(child));
  EXPECT_EQ(3, PidlItemCount(child));
  // With one item the result is null and not an empty list, so callers must expect a null pointer
  // here.
  EXPECT_EQ(nullptr, PidlSkipFirst(one)) << "nothing remains";
  ITEMIDLIST* skipped = PidlSkipFirst(child);
  EXPECT_EQ((std::vector<std::string>{"bbb", "c"}), Items(skipped));
  ITEMIDLIST* relative = PidlRelative(child, folder);
  EXPECT_EQ((std::vector<std::string>{"c"}), Items(relative)) << "a folder's child against the folder";
  // A null first part makes combining a plain copy, with its own memory.
  ITEMIDLIST* copy = PidlCombine(nullptr, folder);
  EXPECT_EQ(Items(folder), Items(copy));
  EXPECT_NE(folder, copy);
  ITEMIDLIST* joined = PidlCombine(folder, relative);
  EXPECT_EQ(Items(child), Items(joined));
  ITEMIDLIST* parent = nullptr;
  // Splitting yields two lists of their own and leaves the child whole; it is used again further
  // down.
  ITEMIDLIST* last = PidlSplitLast(child, &parent);
  EXPECT_EQ((std::vector<std::string>{"c"}), Items(last));
  EXPECT_EQ(Items(folder), Items(parent));
  ITEMIDLIST* lonely = nullptr;
  ITEMIDLIST* only = PidlSplitLast(one, &lonely);
  EXPECT_EQ(nullptr, lonely) << "one item has no parent";
  ITEMIDLIST* first = PidlCloneFirst(child);
  EXPECT_EQ((std::vector<std::string>{"aa"}), Items(first));
  EXPECT_EQ(nullptr, PidlNext(empty));
  EXPECT_EQ(nullptr, PidlClone(nullptr));
  // Each result is a separate allocation and is freed once. The parent of the single item is left
  // out because it stayed null.
  for (ITEMIDLIST* l : {empty, one, folder, child, skipped, relative, copy, joined, parent, last, only, first}) PidlFree(l);
  PidlFree(nullptr);
}

// --- name lists ------------------------------------------------------------------------------------------

TEST(ItemLists, GrowBy256AndKeepEqualNamesInTheOrderTheyCame) {
  ItemList list;
  ASSERT_TRUE(InitItemList(&list));
  EXPECT_EQ(100, list.capacity);
  char name[16];
  for (int i = 0; i < 100; ++i) {
    wsprintfA(name, "n%03d", i);
    ASSERT_TRUE(AddItemListEntry(&list, name, nullptr, false, false, false));
  }
  EXPECT_EQ(100, list.capacity);
  ASSERT_TRUE(AddItemListEntry(&list, "n100", nullptr, false, false, false));
  EXPECT_EQ(356, list.capacity) << "the 101st entry grows the list by 256";
  FreeItemList(&list);
  ASSERT_TRUE(InitItemList(&list));
  // These are markers and not real lists. They work only while the list stores the pointers
  // without following or freeing them.
  auto* a = reinterpret_cast<ITEMIDLIST*>(1);
  auto* b = reinterpret_cast<ITEMIDLIST*>(2);
  // With the last argument true, names are placed in sorted order: same, b, same, a ends up as a,
  // b, same, same. The two markers show which equal name came first.
  AddItemListEntry(&list, "same", a, false, false, true);
  AddItemListEntry(&list, "b", nullptr, false, false, true);
  AddItemListEntry(&list, "same", b, false, false, true);
  AddItemListEntry(&list, "a", nullptr, false, false, true);
  ASSERT_EQ(4, list.count);
  EXPECT_STREQ("a", list.entries[0].name);
  EXPECT_EQ(a, list.entries[2].item) << "a new name goes after the names equal to it";
  EXPECT_EQ(b, list.entries[3].item);
  FreeItemList(&list);
}

TEST(ItemLists, AFolderBeyondTheSixteenBitCapacityListsItsFirstEntries) {
  ItemList list;
  ASSERT_TRUE(InitItemList(&list));
  int added = 0;
  while (AddItemListEntry(&list, "x", nullptr, false, false, false)) ++added;
  // A full list refuses the next entry by returning false, which is what ends the loop. The
  // capacity must stop at exactly the maximum, even where a whole step of 256 would pass it.
  EXPECT_EQ(ITEMLIST_MAX, added);
  EXPECT_EQ(ITEMLIST_MAX, list.capacity);
  FreeItemList(&list);
}

// --- icons ---------------------------------------------------------------------------------------------------

struct IconProbe {
  std::vector<UINT> flags;
  std::vector<std::wstring> names;
  UINT drive = DRIVE_REMOVABLE;
};
// The shell calls are plain function pointers with no room for context, so the probe functions
// reach the test's record through this global.
IconProbe* g_probe;

UINT ProbeDrive(const WCHAR*) { return g_probe->drive; }
DWORD_PTR ProbeInfo(const void* pathOrList, DWORD, SHFILEINFOW* info, UINT, UINT flags) {
  g_probe->flags.push_back(flags);
  // With SHGFI_PIDL the argument is an item-id list, so reading it as text would be wrong; a fixed
  // label is recorded.
  g_probe->names.push_back(flags & SHGFI_PIDL ? L"<list>" : static_cast<const WCHAR*>(pathOrList));
  info->iIcon = 7;
  return 1;
}

TEST(PaneIcons, AddressesAndSlowDrivesAreNeverAskedForTheirMedium) {
  IconProbe probe;
  g_probe = &probe;
  // The replaced calls are global and must be put back at the end. Otherwise later tests would run
  // the probe functions with a null g_probe.
  ShellIconCalls kept = *IconCalls();
  IconCalls()->driveType = ProbeDrive;
  IconCalls()->fileInfo = ProbeInfo;
  int open = 0;
  EXPECT_EQ(-1, IconIndexOfPath("https://example.invalid/a.txt", false, &open));
  EXPECT_EQ(-1, open);
  EXPECT_TRUE(probe.flags.empty()) << "an address needs no shell call";
  struct Case {
    const char* path;
    bool folder;
    const WCHAR* asked;
  } cases[] = {
      {"E:\\docs\\memo.txt", false, L"memo.txt"},   // a removable drive: by the name alone
      {"E:\\", true, L"E:\\"},                         // a root: by the whole path
      {"E:\\docs", true, L""},                         // a folder: by an empty name
      {"\\\\server\\share\\a.c", false, L"a.c"},       // a network path
      {"\\\\server\\share", true, L"\\\\server\\share"},
  };
  for (const Case& c : cases) {
    probe.flags.clear();
    probe.names.clear();
    EXPECT_EQ(7, IconIndexOfPath(c.path, c.folder, &open)) << c.path;
    ASSERT_EQ(1u, probe.flags.size()) << c.path;
    // This flag makes the shell choose the icon from the name and the attributes passed in,
    // without opening the file, so a slow medium is not touched.
    EXPECT_TRUE(probe.flags[0] & SHGFI_USEFILEATTRIBUTES) << c.path;
    EXPECT_EQ(c.asked, probe.names[0]) << c.path;
    EXPECT_EQ(7, open);
  }
  *IconCalls() = kept;
  g_probe = nullptr;
}

// --- wildcards ------------------------------------------------------------------------------------------------

TEST(PaneWildcards, NamesMatchALists) {
  // One matching entry of the semicolon list is enough, and only the name after the last real
  // backslash counts. In the last row a byte-wise search would stop at the trail byte 0x5C and
  // leave ".csv", which does not match.
  struct Case {
    const char* name;
    const char* list;
    bool match;
  } cases[] = {
      {"D:\\dir\\Makefile", "*.*", true},         // a name without extension matches "*.*"
      {"D:\\dir\\Makefile", "*.c;*.h", false},
      {"a.TXT", "*.txt", true},                    // letters without case
      {"readme.md", "readme", true},               // an entry without a dot takes any extension
      {"readme", "readme", true},
      {"x.c", ";;*.h;;*.c", true},                 // empty entries are skipped
      {"x.cpp", "*.c", false},
      {"x.c", "?.c", true},
      {"xy.c", "?.c", false},
      {"archive.tar.gz", "*.gz", true},
      {"archive.tar.gz", "*.tar", false},
      {"name.txt  ", "*.txt", true},               // trailing blanks are dropped first
      {"a.c", "", false},
      {"\x82\xa0.txt", "*.txt", true},             // a double-byte name
      {"D:\\\x95\x5c\\a.txt", "a.*", true},         // the trail byte 0x5C of the folder is no backslash
      {"D:\\x\\\x95\x5c.csv", "\x95\x5c.*", true}, // nor that of the name
  };
  for (const Case& c : cases) EXPECT_EQ(c.match, MatchWildcardList(c.name, c.list)) << c.name << " / " << c.list;
  // A star may stand for nothing, while a question mark needs one character.
  EXPECT_TRUE(MatchWildcard("*", ""));
  EXPECT_FALSE(MatchWildcard("?", ""));
  EXPECT_TRUE(MatchWildcard("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(MatchWildcard("a*b*c", "aXXbYY"));
}

// --- small rules of the views ------------------------------------------------------------------------------------

TEST(PaneViewRules, CtrlPageDownWalksTheMenuOrderAndReturnsAfterSeven) {
  int mode = MODE_FOLDER;
  std::vector<int> walked;
  for (int i = 0; i < 7; ++i) walked.push_back(mode = NextModeOf(mode));
  EXPECT_EQ((std::vector<int>{MODE_FILE_LIST, MODE_FOLDER_FILE_LIST, MODE_HISTORY, MODE_WINDOW_LIST, MODE_BOOKMARK,
                              MODE_PROJECT, MODE_FOLDER}),
            walked);
  // Going forward and then back must return to the start from each mode, so a change to one order
  // has to be made in the other too.
  for (int m = 0; m < MODE_COUNT; ++m) EXPECT_EQ(m, PreviousModeOf(NextModeOf(m)));
}

TEST(PaneViewRules, TheListFontHeight) {
  // Custom sizes give a negative height, which Windows takes as character height: 10.5 points at
  // 144 dpi is 105 * 144 / 720 = 21. The default is a positive 12 that grows with the dpi, 18 at
  // 144, but does not shrink: 72 dpi would give 9 and still yields 12.
  struct Case {
    int custom;
    const char* face;
    int tenths, dpi, height;
  } cases[] = {
      {0, "", 0, 96, 12},    {0, "", 0, 144, 18},   {0, "", 0, 72, 12},
      {1, "MS Gothic", 100, 96, -13},                // 10 points at 96 dpi
      {1, "MS Gothic", 105, 144, -21},
      {1, "", 100, 96, 12},                          // a custom size without a face is no custom font
  };
  for (const Case& c : cases) {
    PaneFontSetting f = {};
    f.custom = static_cast<uint8_t>(c.custom);
    lstrcpyA(f.face, c.face);
    f.tenths = c.tenths;
    EXPECT_EQ(c.height, ListFontHeight(&f, c.dpi)) << c.tenths << " at " << c.dpi;
  }
}

TEST(PaneViewRules, HistoryNumbersUnderlineTheFirstNineOnlyWhileFocused) {
  // The index counts from 0 and the shown number from 1. The ampersand marks a key, so it is set
  // only for single digits; from index 99 on the number would need three digits and the prefix is
  // empty.
  struct Case {
    int index;
    bool focused;
    const char* prefix;
  } cases[] = {{0, false, " 1 "}, {0, true, " &1 "}, {8, true, " &9 "}, {9, true, "10 "},
               {9, false, "10 "}, {98, false, "99 "}, {99, true, ""},   {400, false, ""}};
  for (const Case& c : cases) {
    char out[16];
    HistoryNumberPrefix(c.index, c.focused, out);
    EXPECT_STREQ(c.prefix, out) << c.index;
  }
}

TEST(PaneViewRules, KeysWithoutAssignmentFallBackToTheEditorsFixedCommands) {
  // Command 0 means no fallback. Ctrl with 1 to 9 runs from 146 to 154 and 0 follows as 155. The
  // modifiers must fit exactly: adding Shift to Ctrl+1, or Ctrl to Alt with VK_OEM_4, gives 0.
  struct Case {
    bool alt, ctrl, shift;
    int key, command;
  } cases[] = {
      {false, false, false, VK_TAB, 339},  {false, false, true, VK_TAB, 474}, {false, true, false, VK_TAB, 61},
      {false, true, true, VK_TAB, 120},    {false, false, true, VK_INSERT, 41}, {false, false, true, VK_DELETE, 42},
      {false, true, false, '1', 146},      {false, true, false, '9', 154},    {false, true, false, '0', 155},
      {true, false, false, VK_OEM_4, 355}, {true, false, false, VK_OEM_6, 356}, {true, true, false, VK_OEM_4, 0},
      {false, false, false, 'A', 0},       {false, true, true, '1', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.command, FallbackKeyCommand(c.alt, c.ctrl, c.shift, c.key)) << c.key << " alt " << c.alt << " ctrl " << c.ctrl;
  EXPECT_TRUE(IsFocusKeepingCommand(148));
  EXPECT_FALSE(IsFocusKeepingCommand(339));
}

TEST(PaneViewRules, TheSplitterSharesThePaneInPerMille) {
  // The arguments are the position, the start and the end. A position before the start gives 0,
  // and 35 between 10 and 110 gives 25 * 1000 / 100 = 250.
  EXPECT_EQ(0, SplitterShare(5, 10, 110));
  EXPECT_EQ(1000, SplitterShare(110, 10, 110)) << "at or past the list's end";
  EXPECT_EQ(1000, SplitterShare(500, 10, 110));
  EXPECT_EQ(250, SplitterShare(35, 10, 110));
}

}  // namespace

/*
 * Checks how the two shared blocks travel to and from the stored settings: a test fills or presets
 * one pair of blocks, saves it, loads a second, zeroed pair and compares the two. Other tests
 * write the stored values by hand first, to reach old layouts, full lists or random bytes. Two
 * stored facts steer a load: "DatVersion" decides whether old values are converted, and the
 * presence of "Assign.dat" decides whether a key file is read and the user folders are set up. The
 * fixture keeps its settings under a registry root of its own, while the last test binds the
 * registry and the INI back end in turn.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/RecentFiles.h"
#include "shell/SharedDat.h"
#include "config/KeyFile.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

// The deletes in SetUp and TearDown name this same key without the final backslash. Both spellings
// have to change together, or stored values would leak from one test into the next.
constexpr const char* kRoot = "Software\\TwTestSharedDat\\";

class SharedDatTest : public ::testing::Test {
 public:
  // Stands for the memory of one program run. It owns both blocks and the link merely points into
  // them, so the link must not outlive it. The blocks start zeroed, which means a value found
  // after a load was put there by that load.
  struct Blocks {
    std::unique_ptr<TarnwickShareMem2ex> view{new TarnwickShareMem2ex()};
    std::unique_ptr<TarnwickSharedMem> helper{new TarnwickSharedMem()};
    SharedMemLink link = {};
    Blocks() {
      link.view = view.get();
      link.helper = helper.get();
    }
  };
  // Handed to each load and save of the fixture's tests. Its settings pointer stays null except in
  // the user folder test, which attaches a SettingsPart.
  DatContext context = {};
  // A key file that cannot be read is reported in a box; the tests answer it.
  std::unique_ptr<BoxAnswers> boxes;
  // The tree is deleted before the test as well as after it, so a run that was cut short cannot
  // turn the next first start into a later one.
  void SetUp() override {
    BindSystemRegistryApi();
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestSharedDat");
    SetSettingsRootPathForTest(kRoot);
    context.programFolder = "C:\\Prog\\";
    context.tabMode = 1;
    context.tabEditCommFrame = 5;
    boxes = std::make_unique<BoxAnswers>(IDOK);
  }
  void TearDown() override {
    boxes.reset();
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestSharedDat");
  }
  // The text and its record header have to fit the 600-byte buffer. A failing ASSERT here leaves
  // this helper but not the calling test.
  static void AddText(HistoryRef list, const wchar_t* text, bool pinned) {
    uint8_t rec[600];
    HistoryMakeStringRecord(rec, reinterpret_cast<const uint16_t*>(text), (int)wcslen(text), pinned ? 1 : 0);
    ASSERT_EQ(1, HistoryAppend(list, rec));
  }
  // Walks the list until HistoryGetAt returns null. An entry with flag bit 0 set gets an asterisk
  // at its end, so one vector comparison covers text, order and pinning: a pinned "s1" reads
  // "s1*", and a pinned "*.c" reads "*.c*".
  static std::vector<std::wstring> Texts(HistoryRef list) {
    std::vector<std::wstring> out;
    for (int i = 0;; i++) {
      uint8_t* rec = HistoryGetAt(list, i);
      if (!rec) break;
      uint16_t text[4100];
      HistoryRecordText(rec, text, 4100);
      std::wstring t = reinterpret_cast<wchar_t*>(text);
      if (HistoryRecordFlags(rec) & 1) t += L"*";
      out.push_back(t);
    }
    return out;
  }
  static void WriteValue(const char* subkey, const char* name, const void* data, int size) {
    HKEY key = OpenSettingsKey(subkey, 1);
    ASSERT_NE(nullptr, key);
    WriteSettingBinary(key, name, data, size);
    CloseSettingsKey(key);
  }
  // Asks for presence alone, with no buffer for type, data or size. A key that cannot be opened
  // counts as a missing value.
  static bool HasValue(const char* subkey, const char* name) {
    HKEY key = OpenSettingsKey(subkey, 0);
    bool has = key && RegistryApi.QueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    CloseSettingsKey(key);
    return has;
  }
  // A missing value reads as 0xFFFFFFFF, which no test here expects, so it cannot pass for a
  // stored number.
  static DWORD Dword(const char* subkey, const char* name) {
    HKEY key = OpenSettingsKey(subkey, 0);
    DWORD v = ReadSettingDword(key, name, 0xFFFFFFFF);
    CloseSettingsKey(key);
    return v;
  }
};

TEST_F(SharedDatTest, RoundTripThroughTheSettings) {
  Blocks a;
  // a first start on empty settings: afterwards the stored layout is version 3
  ASSERT_EQ(1, LoadDatSettings(&a.link, &context, 0));
  EXPECT_EQ(3u, Dword("Tarnwick.dat", "DatVersion"));
  // The first start left presets in both blocks. Clearing them makes the following lines the one
  // source of what gets saved.
  memset(a.view.get(), 0, sizeof(TarnwickShareMem2ex));
  memset(a.helper.get(), 0, sizeof(TarnwickSharedMem));
  TarnwickSharedMem* h = a.helper.get();
  TarnwickShareMem2ex* s = a.view.get();
  // The cast wraps at 256, so byte 37 holds 259 - 256 = 3. Neighbouring bytes differ, which makes
  // a shifted or shortened copy show up in the comparison.
  for (int i = 0; i < 1806; i++) h->keyTable[i] = (uint8_t)(i * 7);
  strcpy(h->macros[0].path, "C:\\macro\\one.mac");
  strcpy(h->macros[0].title, "One");
  strcpy(h->macros[79].path, "last.mac");
  for (int i = 0; i < 217; i++) h->macroGroups[i] = (uint8_t)i;
  h->keyEx[0] = 2;
  h->keyEx2[100] = 9;
  h->searchOptions[1] = 1;
  strcpy(h->searchText, "legacy");
  h->searchLinkNext = 1;
  h->recordFlag = 3;
  h->recordCopy[10] = 4;
  strcpy(h->str[0], "C:\\windows");
  strcpy(h->str[2], "*.cpp");
  h->general[12] = 8;
  strcpy(h->folders[0].text, "C:\\work");
  // The flag is a byte inside the text array, past the end of the string. That is why the folders
  // are compared with memcmp further down: a string comparison would miss it.
  h->folders[0].text[FOLDER_FLAG_OFFSET] = 1;
  strcpy(h->programs[1].text, "cmd /c dir");
  h->openDialog[2] = 3;
  h->autoSmooth[0] = 5;
  h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED] = 1;
  h->macroWindow = 0x1234;  // run time: never stored
  h->generalShare1 = 77;
  s->searchEx[0] = 0;
  s->searchEx[30] = 1;
  s->keyMacro.length = 3;
  memcpy(s->keyMacro.code, "\x01\x02\x03", 3);
  s->openDialogExt = 2;
  s->defaultFolderKind = 1;
  strcpy(s->defaultFolder, "D:\\docs");
  s->multiLineEdit[1] = 1;
  wcscpy(reinterpret_cast<wchar_t*>(s->searchW), L"find me");
  wcscpy(reinterpret_cast<wchar_t*>(s->replaceW), L"with this");
  AddText(ShareSearchHistory(s), L"s0", false);
  AddText(ShareSearchHistory(s), L"s1", true);
  AddText(ShareReplaceHistory(s), L"r0", false);
  AddText(ShareGrepFileHistory(s), L"C:\\src\\*.c", true);
  AddText(ShareDesktopHistory(s), L"C:\\d\\one.twdesk", false);
  AddText(ShareProjectHistory(s), L"C:\\p\\a.twbook", false);
  AddText(ShareBookmarkList(s), L"bookmark", false);
  uint8_t rec[200];
  MakeFileRecord(rec, reinterpret_cast<const uint16_t*>(L"C:\\work\\a.txt"), 13, 0x101);
  ASSERT_EQ(1, HistoryAppend(ShareFileHistory(s), rec));
  // The recent-file slot gets the same name and flags as the record just appended. If the two
  // disagreed, the load would repair the file history and the list would no longer match what was
  // saved.
  strcpy(h->recent[0].name, "C:\\work\\a.txt");
  h->recent[0].flags = 0x101;
  s->markCount = 2;
  s->marks[0].window = 99;
  s->marks[0].line = 12;
  wcscpy(reinterpret_cast<wchar_t*>(s->marks[0].path), L"C:\\m.txt");
  s->marks[1].line = 40;
  s->menuBar.customised = 1;
  s->menuBar.popupCount = 2;
  s->menuBar.popups[0].popupId = 5000;
  s->menuBar.popups[0].itemCount = 2;
  memcpy(s->menuBar.popups[0].items, "\x01\x00\x01\x00\x02\x00\x00\x00", 8);
  s->menuBar.popups[1].popupId = 5013;
  s->explorerPaneWidth = 250;
  s->explorerPaneSide = 1;
  s->outputPaneSide = 3;
  ASSERT_EQ(1, SaveDatSettings(&a.link, &context, 1));

  Blocks b;
  ASSERT_EQ(1, LoadDatSettings(&b.link, &context, 0));
  TarnwickSharedMem* h2 = b.helper.get();
  TarnwickShareMem2ex* s2 = b.view.get();
  EXPECT_EQ(0, memcmp(h->keyTable, h2->keyTable, 1806));
  EXPECT_EQ(0, memcmp(h->macros, h2->macros, sizeof h->macros));
  // This comparison runs on past the end of macroGroups into the field behind it, as several below
  // do. It depends on the order of the fields in the block, so moving a field means changing these
  // lengths.
  EXPECT_EQ(0, memcmp(h->macroGroups, h2->macroGroups, 217 + 20));  // with "KeyEx"
  EXPECT_EQ(0, memcmp(h->keyEx2 + 8, h2->keyEx2 + 8, 736));
  EXPECT_EQ(0, memcmp(h->searchOptions, h2->searchOptions, 530 + 506));  // "Search", "Record"
  EXPECT_EQ(0, memcmp(h->str, h2->str, sizeof h->str));
  EXPECT_EQ(0, memcmp(h->general, h2->general, 14 + sizeof h->recent));
  EXPECT_EQ(0, memcmp(h->folders, h2->folders, sizeof h->folders));
  EXPECT_EQ(0, memcmp(h->programs, h2->programs, sizeof h->programs + 16));  // with the dialog values
  EXPECT_EQ(0, memcmp(h->autoSmooth, h2->autoSmooth, AUTOSMOOTH_KEPT_BYTES));
  EXPECT_EQ(0u, h2->macroWindow);
  EXPECT_EQ(77, h2->generalShare1);
  EXPECT_EQ(0, memcmp(s->searchEx, s2->searchEx, 32));
  // Five bytes cover the length field and the three code bytes in use.
  EXPECT_EQ(0, memcmp(&s->keyMacro, &s2->keyMacro, 5));
  EXPECT_EQ(2, s2->openDialogExt);
  EXPECT_EQ(1, s2->defaultFolderKind);
  EXPECT_STREQ("D:\\docs", s2->defaultFolder);
  EXPECT_EQ(1, s2->multiLineEdit[1]);
  EXPECT_STREQ(L"find me", reinterpret_cast<wchar_t*>(s2->searchW));
  EXPECT_STREQ(L"with this", reinterpret_cast<wchar_t*>(s2->replaceW));
  EXPECT_EQ((std::vector<std::wstring>{L"s0", L"s1*"}), Texts(ShareSearchHistory(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"r0"}), Texts(ShareReplaceHistory(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\src\\*.c*"}), Texts(ShareGrepFileHistory(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\d\\one.twdesk"}), Texts(ShareDesktopHistory(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\p\\a.twbook"}), Texts(ShareProjectHistory(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"bookmark"}), Texts(ShareBookmarkList(s2)));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\work\\a.txt"}), Texts(ShareFileHistory(s2)));
  EXPECT_EQ(2, s2->markCount);
  EXPECT_EQ(0u, s2->marks[0].window) << "the window belonged to the saving process";
  EXPECT_EQ(12, s2->marks[0].line);
  EXPECT_STREQ(L"C:\\m.txt", reinterpret_cast<wchar_t*>(s2->marks[0].path));
  EXPECT_EQ(40, s2->marks[1].line);
  EXPECT_EQ(1, s2->menuBar.customised);
  EXPECT_EQ(2, s2->menuBar.popupCount);
  // Six bytes stand before the items, and the two items in use take four bytes each. Bytes behind
  // the used items are not compared.
  EXPECT_EQ(0, memcmp(&s->menuBar.popups[0], &s2->menuBar.popups[0], 6 + 8));
  EXPECT_EQ(5013, s2->menuBar.popups[1].popupId);
  EXPECT_EQ(250, s2->explorerPaneWidth);
  EXPECT_EQ(1, s2->explorerPaneSide);
  EXPECT_EQ(3, s2->outputPaneSide);
  // This and the next value come from the context given to the load. The saved block had both at
  // zero after the memset.
  EXPECT_EQ(1, s2->tabMode);
  EXPECT_EQ(5, s2->tabEditCommFrame);
  EXPECT_EQ(0, h2->keyChanged);
}

TEST_F(SharedDatTest, VersionZeroMigration) {
  // No "DatVersion" is stored in this test, so the load takes these for the old layout: fixed
  // slots of 260 bytes, ten for searches, five for replacements and nine for file patterns, and
  // one block of 5968 bytes for the marks.
  std::vector<char> search(10 * 260, 0), replace(5 * 260, 0), grep(9 * 260, 0), marks(5968, 0);
  strcpy(&search[0], "newest");
  strcpy(&search[260], "middle");
  strcpy(&search[520], "oldest");
  strcpy(&replace[0], "rep");
  // The second slot is filled while the first stays empty. The single entry expected below shows
  // that an empty slot is passed over and does not end the list.
  strcpy(&grep[260], "C:\\g\\*.h");
  int32_t count = 1, line = 33, column = 4;
  // The old block keeps the fields of the first mark far apart: line at 80, column at 200, path at
  // 680, with the count of marks at 5880.
  memcpy(&marks[5880], &count, 4);
  memcpy(&marks[80], &line, 4);
  memcpy(&marks[200], &column, 4);
  strcpy(&marks[680], "C:\\old.txt");
  WriteValue("Tarnwick.dat", "SearchHist", search.data(), (int)search.size());
  WriteValue("Tarnwick.dat", "ReplaceHist", replace.data(), (int)replace.size());
  WriteValue("Tarnwick.dat", "GrepFileHist", grep.data(), (int)grep.size());
  WriteValue("Tarnwick.dat", "Mark", marks.data(), (int)marks.size());
  std::vector<char> searchRecord(530, 0);
  // The search text starts at byte 9 of the old record. The load has to widen it to UTF-16 for
  // searchW.
  strcpy(&searchRecord[9], "legacy find");
  WriteValue("Tarnwick.dat", "Search", searchRecord.data(), 530);

  Blocks b;
  ASSERT_EQ(1, LoadDatSettings(&b.link, &context, 0));
  TarnwickShareMem2ex* s = b.view.get();
  EXPECT_EQ((std::vector<std::wstring>{L"newest", L"middle", L"oldest"}), Texts(ShareSearchHistory(s)));
  EXPECT_EQ((std::vector<std::wstring>{L"rep"}), Texts(ShareReplaceHistory(s)));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\g\\*.h"}), Texts(ShareGrepFileHistory(s)));
  EXPECT_STREQ(L"legacy find", reinterpret_cast<wchar_t*>(s->searchW));
  ASSERT_EQ(1, s->markCount);
  EXPECT_EQ(33, s->marks[0].line);
  EXPECT_EQ(4, s->marks[0].lineColumn);
  EXPECT_STREQ(L"C:\\old.txt", reinterpret_cast<wchar_t*>(s->marks[0].path));
  EXPECT_EQ(3u, Dword("Tarnwick.dat", "DatVersion"));
  for (const char* gone : {"SearchHist", "ReplaceHist", "GrepFileHist", "Mark"})
    EXPECT_FALSE(HasValue("Tarnwick.dat", gone)) << gone;

  // the next save writes the version-3 layout, which loads back the same
  ASSERT_EQ(1, SaveDatSettings(&b.link, &context, 0));
  // The old values are gone by now, so this load can take the lists only from what the save wrote.
  Blocks c;
  LoadDatSettings(&c.link, &context, 0);
  EXPECT_EQ(Texts(ShareSearchHistory(s)), Texts(ShareSearchHistory(c.view.get())));
  EXPECT_EQ(Texts(ShareGrepFileHistory(s)), Texts(ShareGrepFileHistory(c.view.get())));
  EXPECT_EQ(1, c.view->markCount);
}

// A key file in the test's program folder whose slot 100 holds value.
void WriteKeyFileWithSlot100(const std::string& path, uint16_t value) {
  std::unique_ptr<TarnwickSharedMem> h(new TarnwickSharedMem());
  // Slots are two bytes wide, so slot 100 begins at byte 200.
  memcpy(h->keyTable + 200, &value, 2);
  h->keyEx[0] = 1;
  KeyFileState state = {nullptr, h.get(), 1};
  ASSERT_EQ(1, WriteKeyFile(&state, path.c_str(), 0));
}

// The table is an array of bytes; copying two of them out avoids any demand on alignment.
uint16_t Slot100(const TarnwickSharedMem* h) {
  uint16_t v;
  memcpy(&v, h->keyTable + 200, 2);
  return v;
}

TEST_F(SharedDatTest, FirstStartReadsTheKeyFileAndSavesAssign) {
  // no key file in the program folder: reported with its path, the presets stay, and
  // the first save still writes "Assign.dat"
  {
    Blocks b;
    LoadDatSettings(&b.link, &context, 0);
    ASSERT_EQ(1u, boxes->Count());
    EXPECT_NE(std::string::npos, boxes->Text(0).find("C:\\Prog\\default.key"));
    // The flag stays set from a first start until a save has stored the keys, which the loop below
    // checks with its 0 after SaveDatSettings. It is set even though no key file was found.
    EXPECT_EQ(1, b.helper->keyChanged);
    EXPECT_EQ(1, b.helper->keyEx[0]) << "KeyEx preset";
    EXPECT_EQ(0, b.view->searchEx[1]);
    EXPECT_EQ(1, b.view->searchEx[2]) << "SearchEx preset";
    EXPECT_EQ(3, b.view->outputPaneSide) << "the output pane docks at the bottom by default";
    SaveDatSettings(&b.link, &context, 0);
    EXPECT_TRUE(HasValue("Assign.dat", "Key"));
  }
  // the setup's choice of key file ("DefaultKeyFile") is looked for in the program folder
  struct Case {
    // The stored names differ in case from two of the files written below, "OLD.KEY" and
    // "vzlike.key", so a match must not depend on case. With nothing stored, "default.key"
    // supplies 42.
    const char* chosen;  // null: none stored
    uint16_t slot100;
  } cases[] = {{nullptr, 42}, {"old.key", 43}, {"VZLIKE.KEY", 44}};
  std::string program = MakeScratchFolder("SharedDat");
  // The context keeps a bare pointer into this string, so program must stay unchanged and alive
  // for as long as the context is in use.
  context.programFolder = program.c_str();
  WriteKeyFileWithSlot100(program + "default.key", 42);
  WriteKeyFileWithSlot100(program + "OLD.KEY", 43);
  WriteKeyFileWithSlot100(program + "vzlike.key", 44);
  for (const Case& c : cases) {
    // Removes the "Assign.dat" saved by the previous case, so each case is a first start again. It
    // has to come before "DefaultKeyFile" is written, because that value lies in the same tree.
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestSharedDat");
    if (c.chosen) {
      HKEY env = OpenSettingsKey("Env", 1);
      WriteSettingString(env, "DefaultKeyFile", c.chosen);
      CloseSettingsKey(env);
    }
    boxes->Clear();
    Blocks b;
    LoadDatSettings(&b.link, &context, 0);
    EXPECT_EQ(0u, boxes->Count()) << c.slot100;
    EXPECT_EQ(c.slot100, Slot100(b.helper.get()));
    EXPECT_EQ(1, b.helper->keyChanged);
    SaveDatSettings(&b.link, &context, 0);
    EXPECT_EQ(0, b.helper->keyChanged);
  }
  // "Assign.dat" exists now: the key file is not read again
  WriteKeyFileWithSlot100(program + "vzlike.key", 99);
  Blocks again;
  LoadDatSettings(&again.link, &context, 0);
  // The last case saved 44 from "vzlike.key", and the file now says 99. Reading 44 proves that the
  // stored keys were used.
  EXPECT_EQ(44, Slot100(again.helper.get()));
  EXPECT_EQ(0, again.helper->keyChanged);
  RemoveFolderTree(program);
}

// The user folders are set up once, by the start that finds no "Assign.dat".
TEST_F(SharedDatTest, FirstStartSetsUpTheUserFolders) {
  std::string appData = MakeScratchFolder("SharedDat");
  // The scratch folder's name ends in a backslash, while the paths below are joined with one of
  // their own. The clean-up at the end puts it back.
  appData.pop_back();
  SetAppDataFolderForTest(appData.c_str());
  std::unique_ptr<SettingsPart> part(new SettingsPart());
  context.settings = part.get();
  Blocks b;
  LoadDatSettings(&b.link, &context, 0);
  const std::string tarnwick = appData + "\\Orvande\\Tarnwick";
  EXPECT_EQ(tarnwick + "\\Macro", part->live.fields.env.MacroPath);
  char setting[260];
  ReadSettingPath(setting, sizeof setting);
  EXPECT_EQ(tarnwick + "\\Setting", setting);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tarnwick + "\\Setting\\DEFAULT.KEY").c_str()))
      << "the shipped key file beside the program";
  // Creates "Assign.dat", which marks the set-up as done. Without this save the next load would be
  // another first start and would fill the emptied folders in again.
  SaveDatSettings(&b.link, &context, 0);

  // a later start leaves folders the user emptied alone
  WriteMacroPath(part.get(), "");
  WriteSettingPathValue(part.get(), "");
  Blocks again;
  LoadDatSettings(&again.link, &context, 0);
  EXPECT_STREQ("", part->live.fields.env.MacroPath);
  ReadSettingPath(setting, sizeof setting);
  EXPECT_STREQ("", setting);
  FreeSettingsRecord(&part->live);
  // Ends the override before the folder is deleted, so later tests are not sent to a folder that
  // is gone.
  SetAppDataFolderForTest(nullptr);
  RemoveFolderTree(appData + "\\");
}

// The shared filter list of the open dialog is read when the blocks are reset: the
// stored "Spec", or the built-in list.
TEST_F(SharedDatTest, ResetReadsTheOpenDialogFilterList) {
  Blocks b;
  // ResetSharedBlocks reaches the load through these services, and servicesContext hands over the
  // DatContext that other tests pass directly.
  b.link.services = &g_DatSharedServices;
  b.link.servicesContext = &context;
  ASSERT_EQ(1, ResetSharedBlocks(&b.link, 0));
  EXPECT_STREQ("*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h", b.helper->openFilterSpec);
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingString(env, "Spec", "*.md;*.rst");
  CloseSettingsKey(env);
  ASSERT_EQ(1, ResetSharedBlocks(&b.link, 1));
  EXPECT_STREQ("*.md;*.rst", b.helper->openFilterSpec);
  // a value too long for the shared field leaves the built-in list, never a cut one
  std::string tooLong(300, 'x');
  env = OpenSettingsKey("Env", 1);
  WriteSettingString(env, "Spec", tooLong.c_str());
  CloseSettingsKey(env);
  ASSERT_EQ(1, ResetSharedBlocks(&b.link, 1));
  EXPECT_STREQ("*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h", b.helper->openFilterSpec);
}

TEST_F(SharedDatTest, OlderKeyEx2IsClearedNotMisread) {
  struct Case {
    // Position of the one extra byte set to 1. At 0 or 6 it marks the value as older and the whole
    // table is dropped, so the 5 at byte 100 reads back as 0. At 4 or 20 the table is kept and the
    // 5 survives.
    int offset;
    bool cleared;
  } cases[] = {{0, true}, {6, true}, {4, false}, {20, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> keyEx2(744, 0);
    keyEx2[100] = 5;
    keyEx2[c.offset] = 1;
    WriteValue("Assign.dat", "KeyEx2", keyEx2.data(), 744);
    Blocks b;
    LoadDatSettings(&b.link, &context, 0);
    EXPECT_EQ(c.cleared ? 0 : 5, b.helper->keyEx2[100]) << c.offset;
  }
}

TEST_F(SharedDatTest, MenuBarValues) {
  // a version above 1 is ignored: the built-in menu bar is used
  uint8_t v2[12] = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // The first four bytes are the version, 2 in little-endian order, and the 1 after them would set
  // customised. Finding customised at 0 shows that the whole value was dropped, not just its
  // version corrected.
  WriteValue("Tarnwick.dat\\MenuBar", "MenuBar", v2, 12);
  Blocks b;
  LoadDatSettings(&b.link, &context, 0);
  EXPECT_EQ(1u, b.view->menuBar.version);
  EXPECT_EQ(0, b.view->menuBar.customised);

  // 18 popups: 16 go to "MenuBar", Bookmark (5013) and Multi select (5125) to "MenuBar2"
  MENUBAR_RECORD& bar = b.view->menuBar;
  bar.customised = 1;
  bar.popupCount = 20;
  for (int i = 0; i < 20; i++) {
    bar.popups[i].popupId = (uint16_t)(6000 + i);
    bar.popups[i].itemCount = 1;
  }
  bar.popups[3].popupId = 5013;
  bar.popups[7].popupId = 5125;
  SaveDatSettings(&b.link, &context, 0);
  Blocks c;
  LoadDatSettings(&c.link, &context, 0);
  // Taking 5013 and 5125 out of the 20 popups leaves 18 ordinary ones: 6000 to 6002, 6004 to 6006
  // and 6008 to 6019. The first 16 of them end at 6017, so 6018 and 6019 are lost. The two special
  // ones follow behind, which makes 16 + 2 = 18.
  EXPECT_EQ(18, c.view->menuBar.popupCount);
  EXPECT_EQ(6017, c.view->menuBar.popups[15].popupId) << "the 16th that fit";
  EXPECT_EQ(5013, c.view->menuBar.popups[16].popupId);
  EXPECT_EQ(5125, c.view->menuBar.popups[17].popupId);
}

TEST_F(SharedDatTest, FavouritesMergeIntoAFullHistory) {
  // 40 stored entries, the last two pinned; one favourite already there, one new
  HKEY dat = OpenSettingsKey("Tarnwick.dat", 1);
  // Without version 3 the load would treat the stored data as the old layout and convert it.
  WriteSettingDword(dat, "DatVersion", 3);
  CloseSettingsKey(dat);
  HKEY key = OpenSettingsKey("Tarnwick.dat\\SearchHist", 1);
  for (int i = 0; i < 40; i++) {
    std::wstring t = L"t" + std::to_wstring(i);
    char name[4];
    sprintf(name, "%02d", i);
    // The size is in bytes: two for each UTF-16 unit and two for the terminator.
    WriteSettingBinary(key, name, t.c_str(), (int)(2 * t.size() + 2));
  }
  std::vector<uint8_t> favo;
  for (auto [flags, text] : {std::pair<uint16_t, std::wstring>{1, L"t38"}, {1, L"t39"}, {1, L"T5"}, {1, L"fresh"}}) {
    // Entries in "Favo" follow each other without padding: two flag bytes, low byte first, then
    // the text with its terminator. The high byte is written as 0, so this loop can only carry
    // flags below 256.
    favo.push_back((uint8_t)flags);
    favo.push_back(0);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.c_str());
    favo.insert(favo.end(), p, p + 2 * text.size() + 2);
  }
  WriteSettingBinary(key, "Favo", favo.data(), (int)favo.size());
  CloseSettingsKey(key);
  Blocks b;
  LoadDatSettings(&b.link, &context, 0);
  auto texts = Texts(ShareSearchHistory(b.view.get()));
  // The list is full, so its size may not grow. "T5" matches "t5" regardless of case and keeps the
  // stored spelling and place. "fresh" matches nothing and needs room: the entries at 38 and 39
  // are pinned, so the last unpinned one, "t37" at index 37, gives way.
  ASSERT_EQ(40u, texts.size());
  EXPECT_EQ(L"t0", texts[0]);
  EXPECT_EQ(L"t5*", texts[5]) << "an existing text only gains the flags";
  EXPECT_EQ(L"fresh*", texts[37]) << "the new one replaced the 38th";
  EXPECT_EQ(L"t38*", texts[38]);
  EXPECT_EQ(L"t39*", texts[39]);
}

TEST_F(SharedDatTest, FileHistoryLeavesTrailingEmptyRecordsOut) {
  Blocks b;
  HistoryRef files = ShareFileHistory(b.view.get());
  uint8_t rec[200];
  for (const wchar_t* name : {L"C:\\1", L"C:\\2", L"", L"C:\\4", L""}) {
    MakeFileRecord(rec, reinterpret_cast<const uint16_t*>(name), (int)wcslen(name), 0);
    ASSERT_EQ(1, HistoryAppend(files, rec));
  }
  SaveDatSettings(&b.link, &context, 0);
  // The last named record stands at index 3, so four are kept, "000" to "003". The empty one at
  // index 2 is among them and the records behind it keep their numbers.
  EXPECT_EQ(4u, Dword("Tarnwick.dat\\FileHist", "c"));
  EXPECT_TRUE(HasValue("Tarnwick.dat\\FileHist", "002")) << "an empty record before a named one stays";
  EXPECT_FALSE(HasValue("Tarnwick.dat\\FileHist", "004"));
}

TEST_F(SharedDatTest, RecentFileRepairRebuildsTheFileHistory) {
  Blocks a;
  uint8_t rec[200];
  MakeFileRecord(rec, reinterpret_cast<const uint16_t*>(L"C:\\other.txt"), 12, 0);
  HistoryAppend(ShareFileHistory(a.view.get()), rec);
  // Neither recent file is in the file history, which holds only "other.txt". The load takes the
  // recent table as the authority and puts its names in front, in table order, with the old entry
  // behind them.
  strcpy(a.helper->recent[0].name, "C:\\first.txt");
  strcpy(a.helper->recent[1].name, "C:\\second.txt");
  a.helper->recent[1].flags = RECENT_FLAG_PINNED;
  SaveDatSettings(&a.link, &context, 0);
  Blocks b;
  LoadDatSettings(&b.link, &context, 0);
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\first.txt", L"C:\\second.txt*", L"C:\\other.txt"}),
            Texts(ShareFileHistory(b.view.get())));
  // After the repair, history entry 1 and recent slot 1 have to agree, pin included.
  EXPECT_EQ(1, IsRecentFileInSync(&b.link, HistoryGetAt(ShareFileHistory(b.view.get()), 1), 1));
}

// A reload while editors run holds the file history's lock itself: the repair inside it
// must not wait for that lock, and the lock is free afterwards.
TEST_F(SharedDatTest, ReloadWhileRunningKeepsTheLockUsable) {
  Blocks a;
  uint8_t rec[200];
  MakeFileRecord(rec, reinterpret_cast<const uint16_t*>(L"C:\\other.txt"), 12, 0);
  HistoryAppend(ShareFileHistory(a.view.get()), rec);
  strcpy(a.helper->recent[0].name, "C:\\first.txt");
  SaveDatSettings(&a.link, &context, 0);
  Blocks b;
  // The context says 5. Keeping 9 shows that a reload, the 1 in the load below, leaves the running
  // value alone.
  b.view->tabEditCommFrame = 9;
  DWORD start = GetTickCount();
  ASSERT_EQ(1, LoadDatSettings(&b.link, &context, 1));
  // Waiting for a lock that is not released takes at least about 900 ms before ShareLock gives up,
  // so a load below 800 ms cannot have sat through such a wait.
  EXPECT_LT(GetTickCount() - start, 800u);
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\first.txt", L"C:\\other.txt"}), Texts(ShareFileHistory(b.view.get())));
  uint32_t lock;
  // The lock word is the first four bytes of the list; 0 means free.
  memcpy(&lock, b.view->fileHistory, 4);
  EXPECT_EQ(0u, lock);
  EXPECT_EQ(9, b.view->tabEditCommFrame) << "kept on a reload";
}

TEST_F(SharedDatTest, StrFolderOffAFixedDiskBecomesTheProgramFolder) {
  struct Case {
    const char* folder;
    const char* saved;
  } cases[] = {{"C:\\windows", "C:\\windows"}, {"Q:\\gone", "C:\\Prog"}};
  for (const Case& c : cases) {
    Blocks b;
    strcpy(b.helper->str[0], c.folder);
    SaveDatSettings(&b.link, &context, 0);
    Blocks loaded;
    LoadDatSettings(&loaded.link, &context, 0);
    // The program folder comes back without its final backslash: "C:\Prog\" becomes "C:\Prog". The
    // cases assume that C: is a fixed disk and that Q: is not.
    EXPECT_STREQ(c.saved, loaded.helper->str[0]) << c.folder;
  }
}

// Stored values are outside data (another version, the INI file, a hand edit): random
// bytes in them load into sound lists and bounded counts, and save again.
TEST_F(SharedDatTest, RandomStoredValuesLoadBounded) {
  HKEY dat = OpenSettingsKey("Tarnwick.dat", 1);
  WriteSettingDword(dat, "DatVersion", 3);
  CloseSettingsKey(dat);
  // A fixed seed repeats the same bytes on each run, so the round number in a failure message is
  // enough to find the case again.
  uint32_t seed = 4242;
  // Unsigned arithmetic wraps by definition, which the generator needs. The shift drops the low
  // bits, which repeat after short periods in this kind of generator.
  auto next = [&]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
  auto randomBytes = [&](int max) {
    // The length runs from 0 to max inclusive, so empty values are tried too.
    std::vector<uint8_t> v(next() % (max + 1));
    for (auto& b : v) b = (uint8_t)next();
    // plausible small length words make the readers go deeper
    if (v.size() >= 8 && (next() & 1)) {
      // Makes the first 16-bit word an even number from 8 to 66, since next() % 30 is at most 29.
      // A wholly random word would mostly be far too large and be turned away at the first check.
      v[0] = (uint8_t)(8 + 2 * (next() % 30));
      v[1] = 0;
    }
    return v;
  };
  struct Target {
    const char* subkey;
    const char* name;
    int max;
  } targets[] = {
      {"Tarnwick.dat\\MenuBar", "MenuBar", 7000},  {"Tarnwick.dat\\MenuBar", "MenuBar2", 600},
      {"Tarnwick.dat\\SearchHist", "Favo", 3000},  {"Tarnwick.dat\\SearchHist", "00", 300},
      {"Tarnwick.dat\\FileHist", "000", 3000},     {"Tarnwick.dat\\FileHist", "001", 200},
      {"Tarnwick.dat\\Bookmark", "000", 1700},     {"MarkDlg", "00", 700},
      {"Tarnwick.dat", "RecordNew", 17000},          {"Tarnwick.dat", "Open", 11400},
      {"Tarnwick.dat", "DefaultFolder", 600},        {"Assign.dat", "Amacro", 24000},
  };
  // The tree is not cleared between rounds. A later round therefore reads fresh random values
  // mixed with what the save at the end of the round before left behind.
  for (int round = 0; round < 40; round++) {
    for (const Target& t : targets) {
      auto v = randomBytes(t.max);
      WriteValue(t.subkey, t.name, v.data(), (int)v.size());
    }
    HKEY key = OpenSettingsKey("Tarnwick.dat\\FileHist", 1);
    // The count, 0 to 4, is drawn independently of the records, so it can promise more records
    // than are stored or fewer.
    WriteSettingDword(key, "c", next() % 5);
    CloseSettingsKey(key);
    key = OpenSettingsKey("Tarnwick.dat\\Bookmark", 1);
    WriteSettingDword(key, "c", 1);
    CloseSettingsKey(key);
    key = OpenSettingsKey("MarkDlg", 1);
    WriteSettingDword(key, "c", next() % 3);
    WriteSettingDword(key, "c2", next() % 1000);
    CloseSettingsKey(key);

    Blocks b;
    ASSERT_EQ(1, LoadDatSettings(&b.link, &context, 0)) << round;
    TarnwickShareMem2ex* s = b.view.get();
    for (HistoryRef list : {ShareFileHistory(s), ShareSearchHistory(s), ShareBookmarkList(s)})
      ASSERT_EQ(1, HistoryCheck(list)) << round;
    ASSERT_LE(HistoryCount(ShareSearchHistory(s)), 40) << round;
    ASSERT_LE(s->menuBar.popupCount, MENUBAR_POPUPS) << round;
    for (int i = 0; i < s->menuBar.popupCount; i++) ASSERT_LE(s->menuBar.popups[i].itemCount, 64) << round;
    ASSERT_LE(s->markCount, MARK_TABLE_MAX) << round;
    ASSERT_LE(s->keyMacro.length, KEYMACRO_CODE_BYTES) << round;
    // Shows that the terminator lies inside the field even when the stored value was longer than
    // the field.
    ASSERT_LT(strlen(s->defaultFolder), sizeof s->defaultFolder) << round;
    ASSERT_EQ(1, SaveDatSettings(&b.link, &context, 1)) << round;
  }
}

// The whole road under both settings back ends: a first start from a key file with
// macros, the shared filter list, a save, and a later start from "Assign.dat" alone.
// Both back ends store the same values.
TEST(SharedDatBackendTest, FirstStartAndLaterStartThroughBothBackEnds) {
  BoxAnswers boxes(IDOK);
  std::string dumps[2];
  const Backend backends[2] = {Backend::Registry, Backend::Ini};
  for (int k = 0; k < 2; k++) {
    ASSERT_TRUE(BindTestBackend(backends[k], "dat"));
    std::string program = MakeScratchFolder("SharedDat");
    std::unique_ptr<TarnwickSharedMem> keys(new TarnwickSharedMem());
    for (int i = 0; i < 1806; i++) keys->keyTable[i] = (uint8_t)(i * 5 + 1);
    strcpy(keys->macros[0].path, "C:\\macro\\\x83\x7d\x83\x4e\x83\x8d.mac");
    strcpy(keys->macros[0].title, "\x83\x7d\x83\x4e\x83\x8d");
    // With the terminator, already there from the zeroed block, this makes 260 bytes, the length
    // of MAX_PATH.
    memset(keys->macros[40].path, 'p', 259);
    strcpy(keys->macros[79].title, "last");
    strcpy(reinterpret_cast<char*>(keys->macroGroups) + 31, "group");
    keys->keyEx[0] = 1;
    keys->keyEx[6] = 3;
    // The constant counts from the start of the whole block, so the offset of keyEx2 is taken off
    // to index within the array.
    keys->keyEx2[HM_KEYEX2_ALT_32 - offsetof(TarnwickSharedMem, keyEx2)] = 0x44;
    KeyFileState file = {nullptr, keys.get(), 0};
    ASSERT_EQ(1, WriteKeyFile(&file, (program + "default.key").c_str(), 1));
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingString(env, "Spec", "*.txt;*.md");
    CloseSettingsKey(env);

    DatContext context = {};
    context.programFolder = program.c_str();
    SharedDatTest::Blocks a;
    a.link.services = &g_DatSharedServices;
    a.link.servicesContext = &context;
    ASSERT_EQ(1, ResetSharedBlocks(&a.link, 0));
    // The key file has to reproduce the block it was written from, so any preset that the load
    // left standing over a value from the file would show here.
    EXPECT_EQ(0, memcmp(keys.get(), a.helper.get(), HELPERMEM_FRESH_BYTES)) << k;
    EXPECT_EQ(0, memcmp(keys->keyEx2, a.helper->keyEx2, sizeof keys->keyEx2)) << k;
    EXPECT_STREQ("*.txt;*.md", a.helper->openFilterSpec) << k;
    SharedDatTest::AddText(ShareSearchHistory(a.view.get()), L"\u691c\u7d22", true);
    strcpy(a.helper->folders[0].text, "C:\\work");
    ASSERT_EQ(1, SaveSharedBlocks(&a.link));

    // With the key file gone, the second start can get its keys only from "Assign.dat". Clearing
    // the boxes makes the count below speak for that start alone.
    DeleteFileA((program + "default.key").c_str());
    boxes.Clear();
    SharedDatTest::Blocks b;
    b.link.services = &g_DatSharedServices;
    b.link.servicesContext = &context;
    ASSERT_EQ(1, ResetSharedBlocks(&b.link, 0));
    EXPECT_EQ(0u, boxes.Count()) << "no key file is looked for once Assign.dat exists";
    EXPECT_EQ(0, memcmp(a.helper.get(), b.helper.get(), HELPERMEM_FRESH_BYTES)) << k;
    EXPECT_EQ(0, memcmp(a.helper->keyEx2, b.helper->keyEx2, sizeof a.helper->keyEx2)) << k;
    EXPECT_STREQ("*.txt;*.md", b.helper->openFilterSpec) << k;
    EXPECT_STREQ("C:\\work", b.helper->folders[0].text) << k;
    EXPECT_EQ(SharedDatTest::Texts(ShareSearchHistory(a.view.get())), SharedDatTest::Texts(ShareSearchHistory(b.view.get())));
    EXPECT_EQ(0, b.helper->keyChanged);
    // The dump has to be taken while the back end is still bound, since the next line lets go of
    // it.
    dumps[k] = DumpTree(TestRootKeyPath());
    UnbindTestBackend();
    RemoveFolderTree(program);
  }
  // Two empty dumps would be equal as well, so the comparison below means something only after
  // this check.
  EXPECT_FALSE(dumps[0].empty());
  EXPECT_TRUE(dumps[0] == dumps[1]) << "the registry and the INI file hold the same values";
}

}  // namespace

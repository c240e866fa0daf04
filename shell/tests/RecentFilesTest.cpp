/*
 * Tests the recent-file records and the histories of files, folders, programs and search texts on
 * two private blocks in place of shared ones. Opening a document updates several places at once:
 * the recent records in the helper block, the file history in the view block and the folder
 * history. The tests therefore compare them with each other, above all in order and pins. View
 * positions are stored on an entry that an earlier update has created, so those tests record the
 * document first. The last test works on real files in the temp folder.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/RecentFiles.h"
#include "platform/ShareLock.h"
#include "platform/tests/Boxes.h"

namespace {

// The tests count on both blocks starting out empty, without a HistoryInit call. link holds plain
// pointers to blocks owned by the two unique_ptr members, so it must not be used after this object
// is gone.
struct Blocks {
  std::unique_ptr<TarnwickShareMem2ex> view{new TarnwickShareMem2ex()};
  std::unique_ptr<TarnwickSharedMem> helper{new TarnwickSharedMem()};
  SharedMemLink link = {};
  Blocks() {
    link.view = view.get();
    link.helper = helper.get();
  }
  HistoryRef files() { return ShareFileHistory(view.get()); }
  std::vector<std::wstring> FileNames() {
    std::vector<std::wstring> out;
    for (int i = 0;; i++) {
      uint8_t* rec = HistoryGetAt(files(), i);
      if (!rec) break;
      uint16_t text[1100];
      HistoryRecordText(rec, text, 1100);
      out.push_back(reinterpret_cast<wchar_t*>(text));
    }
    return out;
  }
  // Writes the helper block only and replaces the flags as a whole, so no encoding or charset bits
  // are left. A test that needs the file history to agree must call AddFileRecord as well.
  void SetRecent(int i, const char* name, bool pinned) {
    strcpy(helper->recent[i].name, name);
    helper->recent[i].flags = pinned ? RECENT_FLAG_PINNED : 0;
  }
  // Appends, so calls run from the newest entry to the oldest, in the same order as the SetRecent
  // indexes. The 100 extra bytes give room for what a file record holds besides its name.
  void AddFileRecord(const std::wstring& name, bool pinned) {
    std::vector<uint8_t> rec(2 * name.size() + 100);
    MakeFileRecord(rec.data(), reinterpret_cast<const uint16_t*>(name.c_str()), (int)name.size(), 0);
    HistorySetRecordFlags(rec.data(), pinned ? 1 : 0);
    WriteCheckWord(rec.data());
    ASSERT_EQ(1, HistoryAppend(files(), rec.data()));
  }
};

// The strings are borrowed, not copied, so a name built at run time must outlive the document.
// Code page 932 makes the names double-byte text, which the path and search tests need.
RecentDocument Doc(const char* name, const char* folder = "C:\\work", int kind = 0) {
  RecentDocument d = {};
  d.name = name;
  d.folder = folder;
  d.kind = kind;
  d.encoding = 1;
  d.charset = 128;
  d.codePage = 932;
  return d;
}

TEST(RecentFiles, FullNames) {
  // A backslash and "x.txt" bring this to 265 bytes. The output buffer has 1040, so the empty
  // result comes from a limit on the path length and not from the buffer.
  std::string longFolder = "C:\\" + std::string(256, 'f');  // 259 bytes
  struct Case {
    const char* name;
    const char* folder;
    const char* expected;
  } cases[] = {
      {"readme.txt", "C:\\work", "C:\\work\\readme.txt"},
      {"D:\\a\\b.txt", "C:\\work", "D:\\a\\b.txt"},
      {"http://host/x", "C:\\work", "http://host/x"},
      {"readme.txt", "C:\\", "C:\\readme.txt"},
      // the trail byte 0x5C of a double-byte character is not a backslash
      {"\x95\x5C.txt", "C:\\w", "C:\\w\\\x95\x5C.txt"},
      {"x.txt", longFolder.c_str(), ""},
      {"", "C:\\work", ""},
  };
  for (const Case& c : cases) {
    RecentDocument d = Doc(c.name, c.folder);
    char out[1040];
    RecentFullName(&d, out, sizeof out);
    EXPECT_STREQ(c.expected, out) << c.name;
  }
}

TEST(RecentFiles, ReopenedFileMovesToTheFrontKeepingItsPin) {
  Blocks b;
  b.SetRecent(0, "C:\\work\\a.txt", false);
  b.SetRecent(1, "C:\\work\\b.txt", false);
  b.SetRecent(2, "C:\\work\\C.TXT", true);
  b.AddFileRecord(L"C:\\work\\a.txt", false);
  b.AddFileRecord(L"C:\\work\\b.txt", false);
  b.AddFileRecord(L"C:\\work\\C.TXT", true);
  RecentDocument d = Doc("c.txt");
  int calls = 0;
  // Counts through the context pointer, to show that one update notifies once even though it
  // changes several lists.
  auto changed = [](void* c) { ++*static_cast<int*>(c); };
  EXPECT_EQ(1, UpdateRecentFileEntry(&b.link, &d, nullptr, changed, &calls));
  EXPECT_EQ(1, calls);
  // The two lists differ in spelling after a match without regard to case: the recent record keeps
  // its old name, while the file history takes the name just opened.
  EXPECT_STREQ("C:\\work\\C.TXT", b.helper->recent[0].name);
  // The encoding lies in the low bits and the charset from bit 8 up. SetRecent had left only the
  // pin, so the update filled both in and kept the pin.
  EXPECT_EQ(RECENT_FLAG_PINNED | 1 | (128 << 8), b.helper->recent[0].flags);
  EXPECT_STREQ("C:\\work\\a.txt", b.helper->recent[1].name);
  EXPECT_STREQ("C:\\work\\b.txt", b.helper->recent[2].name);
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\work\\c.txt", L"C:\\work\\a.txt", L"C:\\work\\b.txt"}), b.FileNames());
  EXPECT_EQ(1, HistoryRecordFlags(HistoryGetAt(b.files(), 0)) & 1) << "pinned in the file history too";
  EXPECT_STREQ("C:\\work", b.helper->folders[0].text);
}

// The recent records and the file history decide separately. With 20 pinned recent records there
// is no room for the new one, yet the call still returns 1 because the file history, where only
// the last entry is pinned, takes it.
TEST(RecentFiles, AllRecentPinnedStillAddsToTheFileHistory) {
  Blocks b;
  for (int i = 0; i < 20; i++) {
    std::string name = "C:\\p\\" + std::to_string(i) + ".txt";
    b.SetRecent(i, name.c_str(), true);
    std::wstring wide(name.begin(), name.end());
    b.AddFileRecord(wide, i == 19);
  }
  // A byte copy also catches changes to fields other than name and flags.
  RECENT_FILE_RECORD before[20];
  memcpy(before, b.helper->recent, sizeof before);
  RecentDocument d = Doc("new.txt");
  EXPECT_EQ(1, UpdateRecentFileEntry(&b.link, &d, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, memcmp(before, b.helper->recent, sizeof before));
  auto names = b.FileNames();
  ASSERT_EQ(20u, names.size());
  EXPECT_EQ(L"C:\\work\\new.txt", names[0]);
  EXPECT_EQ(L"C:\\p\\19.txt", names[19]) << "the pinned last entry stays";
  EXPECT_EQ(L"C:\\p\\17.txt", names[18]) << "the oldest unpinned one fell off";
}

// Records 0 to 16 move down by one and 17 falls off. The pinned 18 and 19 stay at their indexes,
// since the shift ends at the freed record.
TEST(RecentFiles, NewFileReplacesTheLastUnpinnedRecentRecord) {
  Blocks b;
  for (int i = 0; i < 20; i++) b.SetRecent(i, ("C:\\p\\" + std::to_string(i)).c_str(), i >= 18);
  RecentDocument d = Doc("new.txt");
  UpdateRecentFileEntry(&b.link, &d, nullptr, nullptr, nullptr);
  EXPECT_STREQ("C:\\work\\new.txt", b.helper->recent[0].name);
  EXPECT_STREQ("C:\\p\\16", b.helper->recent[17].name) << "record 17 was the last unpinned one";
  EXPECT_STREQ("C:\\p\\18", b.helper->recent[18].name);
}

TEST(RecentFiles, WhenNothingIsRecorded) {
  struct Case {
    const char* name;
    RecentDocument doc;
    RecentOptions options;
    bool macroSwitch;
    bool folderOnly;
  } cases[] = {
      {"closing", [] { auto d = Doc("a.txt"); d.closing = 1; return d; }(), {}, false, false},
      {"no-history window", [] { auto d = Doc("a.txt"); d.noHistory = 1; return d; }(), {}, false, false},
      {"kept out by option", Doc("a.txt"), {1, 0, 0, 0}, false, false},
      {"macro history switch", Doc("a.txt"), {}, true, false},
      {"no name", Doc(""), {}, false, false},
      {"bare http:// page", Doc("http://", "", 4), {0, 0, 0x100000, 0}, false, false},
      {"URL without the add-in", Doc("http://host/a", "", 0), {}, false, false},
      {"grep result", Doc("grep.txt", "C:\\work", 2), {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New blocks for each case, so a macro switch or a recorded folder can't carry over into the
    // next one.
    Blocks b;
    if (c.macroSwitch) {
      b.helper->macroState = 1;
      b.view->historySwitches = HISTORY_SWITCH_FILE;
    }
    EXPECT_EQ(0, UpdateRecentFileEntry(&b.link, &c.doc, &c.options, nullptr, nullptr));
    EXPECT_EQ(0, HistoryCount(b.files()));
    EXPECT_EQ(0, b.helper->recent[0].name[0]);
    EXPECT_EQ(c.folderOnly ? std::string("C:\\work") : std::string(), std::string(b.helper->folders[0].text));
  }
  Blocks b;
  RecentDocument url = Doc("http://host/a", "", 4);
  RecentOptions admit = {0, 0, 0x100000, 0};
  EXPECT_EQ(1, UpdateRecentFileEntry(&b.link, &url, &admit, nullptr, nullptr));
  EXPECT_STREQ("http://host/a", b.helper->recent[0].name);
  EXPECT_EQ(0, b.helper->folders[0].text[0]) << "a URL has no folder";
}

TEST(RecentFiles, FolderHistory) {
  Blocks b;
  std::string f255(255, 'x'), f256(256, 'y');
  EXPECT_EQ(1, AddFolderHistory(&b.link, "C:\\one"));
  EXPECT_EQ(1, AddFolderHistory(&b.link, "C:\\two"));
  // The pin is a byte inside the folder's own text array, at a fixed offset. The newest folder is
  // in front, so "C:\one" is at index 1 by now.
  b.helper->folders[1].text[FOLDER_FLAG_OFFSET] = 1;  // pin "C:\one"
  EXPECT_EQ(1, GetFolderHistoryPinned(&b.link, 1));
  // Matching ignores case, and the entry takes the new spelling as it moves to the front.
  EXPECT_EQ(1, AddFolderHistory(&b.link, "c:\\ONE"));
  EXPECT_STREQ("c:\\ONE", b.helper->folders[0].text);
  EXPECT_EQ(1, GetFolderHistoryPinned(&b.link, 0)) << "the pin moves with the entry";
  EXPECT_STREQ("C:\\two", b.helper->folders[1].text);
  EXPECT_EQ(0, AddFolderHistory(&b.link, f256.c_str()));
  EXPECT_EQ(1, AddFolderHistory(&b.link, f255.c_str()));
  // A folder of the greatest length, 255 bytes, must not reach the pin byte, or it would read as
  // pinned.
  EXPECT_EQ(0, GetFolderHistoryPinned(&b.link, 0));

  // with entries 1-8 pinned except 3, a new folder drops entry 3
  Blocks p;
  // Counting down leaves f0 in front and puts f0 to f8 at indexes 0 to 8.
  for (int i = 8; i >= 0; i--) AddFolderHistory(&p.link, ("C:\\f" + std::to_string(i)).c_str());
  for (int i = 1; i < 9; i++)
    if (i != 3) p.helper->folders[i].text[FOLDER_FLAG_OFFSET] = 1;
  // Entries 0 and 3 are the unpinned ones and the later is dropped. f0 to f2 move down into the
  // gap, while f4 to f8 keep their places.
  AddFolderHistory(&p.link, "C:\\new");
  const char* expected[9] = {"C:\\new", "C:\\f0", "C:\\f1", "C:\\f2", "C:\\f4", "C:\\f5", "C:\\f6", "C:\\f7", "C:\\f8"};
  for (int i = 0; i < 9; i++) EXPECT_STREQ(expected[i], p.helper->folders[i].text) << i;
  RemoveFolderHistoryAt(&p.link, 0);
  EXPECT_STREQ("C:\\f0", p.helper->folders[0].text);
  EXPECT_EQ(0, p.helper->folders[8].text[0]);
}

TEST(RecentFiles, ProgramHistory) {
  Blocks b;
  // Fills the nine places with prog0 in front. PROG4 then replaces prog4 and moves only the four
  // entries ahead of it, which is why prog5 stays at index 5.
  for (int i = 8; i >= 0; i--) AddExecProgramHistory(&b.link, ("prog" + std::to_string(i)).c_str());
  AddExecProgramHistory(&b.link, "PROG4");
  EXPECT_STREQ("PROG4", b.helper->programs[0].text);
  EXPECT_STREQ("prog3", b.helper->programs[4].text);
  EXPECT_STREQ("prog5", b.helper->programs[5].text);
  AddExecProgramHistory(&b.link, "other");
  EXPECT_STREQ("other", b.helper->programs[0].text);
  EXPECT_STREQ("prog7", b.helper->programs[8].text) << "prog8 was dropped";
}

TEST(RecentFiles, SearchHistoryTexts) {
  Blocks b;
  // 2046 bytes is the longest text accepted; one more is refused outright, not cut.
  std::string t2046(2046, 's'), t2047(2047, 't');
  EXPECT_EQ(0, AddSearchHistory(&b.link, t2047.c_str(), 932, 0));
  EXPECT_EQ(1, AddSearchHistory(&b.link, t2046.c_str(), 932, 0));
  EXPECT_EQ(0, AddSearchHistory(&b.link, "held", 932, 1));
  EXPECT_EQ(1, AddSearchHistory(&b.link, "\x8C\x9F\x8D\xF5", 932, 0));  // 検索
  HistoryRef list = ShareSearchHistory(b.view.get());
  // The long text and the Japanese one are in; the refused two left nothing behind.
  ASSERT_EQ(2, HistoryCount(list));
  uint16_t text[8];
  HistoryRecordText(HistoryGetAt(list, 0), text, 8);
  EXPECT_EQ(std::wstring(L"\u691C\u7D22"), std::wstring(reinterpret_cast<wchar_t*>(text)));
  b.helper->macroState = 1;
  // The switch bits act per history while a macro runs: this one stops search texts, and the
  // replace history still accepts its entry.
  b.view->historySwitches = HISTORY_SWITCH_SEARCH;
  EXPECT_EQ(0, AddSearchHistory(&b.link, "in a macro", 932, 0));
  EXPECT_EQ(1, AddReplaceHistory(&b.link, "replace is still on", 932, 0));

  EXPECT_EQ(1, AddGrepFileHistory(&b.link, "*.txt", "C:\\src"));
  EXPECT_EQ(1, AddGrepFileHistory(&b.link, "\\\\server\\share\\*.c", "C:\\src"));
  // Index 1 is the older "*.txt", stored with the folder in front. The buffer takes seven
  // characters and a terminator, so just "C:\src\" is compared. A pattern that already has a full
  // path comes next to it at index 0.
  HistoryRecordText(HistoryGetAt(ShareGrepFileHistory(b.view.get()), 1), text, 8);
  EXPECT_EQ(std::wstring(L"C:\\src\\"), std::wstring(reinterpret_cast<wchar_t*>(text)));
}

// Mode 0 asks: No removes the unpinned entries, Yes removes everything and Cancel changes nothing
// and returns 0. Mode 1 gives the result of No and mode 2 that of Yes, both without a box.
TEST(RecentFiles, ClearingAHistoryWithPinnedEntries) {
  struct Case {
    int mode, answer;
    int result;
    int left;
  } cases[] = {{0, IDNO, 1, 2}, {0, IDYES, 1, 0}, {0, IDCANCEL, 0, 4}, {1, 0, 1, 2}, {2, 0, 1, 0}};
  for (const Case& c : cases) {
    // Must exist before the clear call, since it supplies the answer to the box and counts how
    // many were shown.
    BoxAnswers boxes(c.answer);
    Blocks b;
    for (const char* t : {"a", "b", "c", "d"}) AddSearchHistory(&b.link, t, 932, 0);
    HistoryRef list = ShareSearchHistory(b.view.get());
    HistorySetRecordFlags(HistoryGetAt(list, 1), 1);
    HistorySetRecordFlags(HistoryGetAt(list, 3), 1);
    // The current search text goes with the history, but a cancelled clear must leave it alone.
    b.view->searchW[0] = 'x';
    EXPECT_EQ(c.result, ClearSearchHistory(&b.link, c.mode, nullptr)) << c.mode << " " << c.answer;
    EXPECT_EQ(c.left, HistoryCount(list)) << c.mode << " " << c.answer;
    EXPECT_EQ(c.result ? 0 : 'x', b.view->searchW[0]);
    for (int i = 0; c.left == 2 && i < 2; i++) EXPECT_EQ(1, HistoryRecordFlags(HistoryGetAt(list, i)) & 1);
    EXPECT_EQ(c.mode == 0 ? 1u : 0u, boxes.Count()) << "only the asking mode asks";
  }
}

TEST(RecentFiles, ViewPositionRoundTrip) {
  Blocks b;
  RecentDocument d = Doc("view.txt");
  UpdateRecentFileEntry(&b.link, &d, nullptr, nullptr, nullptr);
  // The placement is stored as left, top, width and height, so the bottom edge reads back as 20 +
  // 400 = 420. Its last value, 3, comes back as maximized.
  RecentView v = {120, 7, 130, 3, {10, 20, 300, 400, 3}};
  RecentOptions withPlacement = {0, 0, 0, 2};
  EXPECT_EQ(1, StoreViewInHistory(&b.link, &d, &withPlacement, &v));
  int column = 0;
  EXPECT_EQ(120, GetStoredCaret(&b.link, &d, &column));
  EXPECT_EQ(7, column);
  RECT r;
  int maximized = 0;
  ASSERT_EQ(1, GetWindowRectFromHistory(&b.link, &d, &r, &maximized));
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(420, r.bottom);
  EXPECT_EQ(1, maximized);
  EXPECT_EQ(120, b.helper->recent[0].line);
  EXPECT_EQ(130, b.helper->recent[0].row);

  RecentOptions without = {};
  // Storing again without the option wipes the placement kept before, so an old window position
  // can't come back.
  StoreViewInHistory(&b.link, &d, &without, &v);
  EXPECT_EQ(0, GetWindowRectFromHistory(&b.link, &d, &r, &maximized)) << "20 zero bytes without LastWinPos bit 1";
  RecentDocument other = Doc("other.txt");
  EXPECT_EQ(-1, GetStoredCaret(&b.link, &other, nullptr));
}

// Three outcomes are kept apart: the stored line on success, -1 when the lookup gives no usable
// line, and 0 when a setting, a selection, a missing name or a busy pane rules out restoring. The
// last line itself still counts as inside the text.
TEST(RecentFiles, RestoringTheCaret) {
  Blocks b;
  RecentDocument d = Doc("caret.txt");
  UpdateRecentFileEntry(&b.link, &d, nullptr, nullptr, nullptr);
  RecentView v = {50, 3, 60, 0, {}};
  StoreViewInHistory(&b.link, &d, nullptr, &v);
  RecentDocument unknown = Doc("unknown.txt"), unnamed = Doc("");
  struct Case {
    const char* name;
    const RecentDocument* doc;
    int saveLastPos, selection, lastLine, busy;
    int result;
  } cases[] = {
      {"restored", &d, 1, 0, 100, 0, 50},       {"last line itself", &d, 1, 0, 50, 0, 50},
      {"beyond the last line", &d, 1, 0, 49, 0, -1}, {"not in the history", &unknown, 1, 0, 100, 0, -1},
      {"setting off", &d, 0, 0, 100, 0, 0},     {"no name", &unnamed, 1, 0, 100, 0, 0},
      {"selection", &d, 1, 1, 100, 0, 0},       {"output pane busy", &d, 1, 0, 100, 1, 0},
  };
  for (const Case& c : cases) {
    // Set for every case, because they share one Blocks and a busy pane would otherwise stay on.
    b.view->outputPaneBusy = (uint8_t)c.busy;
    // The start value must survive unless a line is restored, so a caller's column is left
    // untouched on failure.
    int column = -7;
    EXPECT_EQ(c.result, RestoreCaretFromHistory(&b.link, c.doc, c.saveLastPos, c.selection, c.lastLine, &column))
        << c.name;
    EXPECT_EQ(c.result > 0 ? 3 : -7, column) << c.name;
  }
}

TEST(RecentFiles, DeletingAnEntryShiftsTheRecentRecords) {
  Blocks b;
  for (const char* n : {"c.txt", "b.txt", "a.txt"}) {
    RecentDocument d = Doc(n);
    UpdateRecentFileEntry(&b.link, &d, nullptr, nullptr, nullptr);
  }
  // One index serves both lists. The recent records behind it move up, and the freed last one is
  // emptied.
  DeleteFileHistoryEntry(&b.link, 1);
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\work\\a.txt", L"C:\\work\\c.txt"}), b.FileNames());
  EXPECT_STREQ("C:\\work\\c.txt", b.helper->recent[1].name);
  EXPECT_EQ(0, b.helper->recent[2].name[0]);
  EXPECT_EQ(1, IsRecentFileInSync(&b.link, HistoryGetAt(b.files(), 0), 0));
  // Changes the pin on one side only: the same name at the same index is not enough to be in sync.
  b.helper->recent[0].flags |= RECENT_FLAG_PINNED;
  EXPECT_EQ(0, IsRecentFileInSync(&b.link, HistoryGetAt(b.files(), 0), 0));
}

TEST(RecentFiles, KeptSwapFiles) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  char folder[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, temp, -1, folder, sizeof folder, nullptr, nullptr);
  std::string swap = std::string(folder) + "tarTEST1.tmp";
  std::string other = std::string(folder) + "keepme.dat";
  for (const std::string& path : {swap, other}) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(h, "12345", 5, &written, nullptr);
    // The file is opened without sharing, so the handle must be closed before the tests below read
    // or delete it.
    CloseHandle(h);
  }
  Blocks b;
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(swap.c_str(), GetFileExInfoStandard, &data);
  strcpy(b.helper->recent[0].swapName, swap.c_str());
  // Joins the two halves of the FILETIME into one 64-bit value, the form in which the record keeps
  // the write time. Together with the size of 5 bytes it identifies the file.
  b.helper->recent[0].swapTime =
      ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
  b.helper->recent[0].swapSize = 5;
  EXPECT_EQ(1, IsKeptSwapFileValid(&b.link, 0));
  EXPECT_EQ(1, HasShortKeptSwapName(&b.link, 0));
  b.helper->recent[0].swapSize = 6;  // the file changed since it was kept
  // The check has side effects: on a mismatch it deletes the swap file and clears the name in the
  // record, so it can't be called just to look.
  EXPECT_EQ(0, IsKeptSwapFileValid(&b.link, 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(swap.c_str()));
  EXPECT_EQ(0, b.helper->recent[0].swapName[0]);

  // a name of another form, written by whoever, is never deleted
  strcpy(b.helper->recent[1].swapName, other.c_str());
  EXPECT_EQ(0, IsKeptSwapFileValid(&b.link, 1));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(other.c_str()));
  // The test has to remove this file itself, as the check left it in place.
  DeleteFileA(other.c_str());
}

}  // namespace

// Bookmark and project files and records: the item record's layout, the line
// attributes, the reader's nesting, names and paths (relative names, a directory line, a
// moved folder), the writer's lines and a file written and read back, the shared record
// list, and random text that must never break the reader.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "files/BookmarkFile.h"
#include "platform/CheckedAlloc.h"

namespace {

// Builds a zeroed item and fills it. snprintf cuts a text that is too long for its field and still
// ends it with a null, so child count and expanded state stay 0 until a test sets them.
BookmarkData Data(uint8_t kind, const char* name, const char* path, const char* stored = "", uint32_t flags = 0) {
  BookmarkData d = {};
  d.kind = kind;
  snprintf(d.name, sizeof d.name, "%s", name);
  snprintf(d.path, sizeof d.path, "%s", path);
  snprintf(d.stored, sizeof d.stored, "%s", stored);
  d.flags = flags;
  return d;
}

// One item as the reader handed it over, with the nesting depth that comes beside the data and not
// inside it.
struct Item {
  int depth;
  BookmarkData data;
};

// The sink callback. It stores a copy of the data, so the collected items don't depend on how long
// the reader keeps the object behind the pointer. The context must point to a vector of Item.
int Collect(void* context, int depth, const BookmarkData* data) {
  static_cast<std::vector<Item>*>(context)->push_back(Item{depth, *data});
  return 1;
}

// Runs the reader over text in memory. The folder stands for the place of the bookmark file and is
// what relative names are resolved against; it ends with a backslash.
std::vector<Item> Parse(const std::string& text, const char* folder = "C:\\books\\") {
  std::vector<Item> items;
  BookmarkItemSink sink = {&items, Collect};
  ParseBookmarkText(text.data(), static_cast<int>(text.size()), folder, &sink);
  return items;
}

// Records with depths, handed out in order.
struct RecordSource {
  std::vector<std::vector<uint8_t>> records;
  std::vector<int> depths;
  // Index of the next record to hand out. It only moves forward, so a source is used up after one
  // pass, and a second write needs a new RecordSource.
  size_t at = 0;
  // Builds into a buffer of the largest size and then shrinks it to the length the builder
  // returned, so each stored record has exactly its own size.
  void Add(int depth, const BookmarkData& d) {
    std::vector<uint8_t> r(BOOKMARK_RECORD_MAX);
    r.resize(static_cast<size_t>(BuildBookmarkRecord(&d, r.data(), BOOKMARK_RECORD_MAX)));
    records.push_back(r);
    depths.push_back(depth);
  }
  // The source callback: 0 means the end, and 1 means that depth and record were set. The record
  // pointer refers to memory owned by this object, so nothing may be added while a reader still
  // uses it.
  static int Next(void* context, int* depth, const uint8_t** record) {
    auto* s = static_cast<RecordSource*>(context);
    if (s->at >= s->records.size()) return 0;
    *depth = s->depths[s->at];
    *record = s->records[s->at].data();
    ++s->at;
    return 1;
  }
  // The returned source holds a pointer to this object, which must therefore stay alive and in
  // place until the writer is done.
  BookmarkItemSource source() { return BookmarkItemSource{this, Next}; }
};

TEST(BookmarkRecord, LayoutAndMalformedRecords) {
  BookmarkData d = Data(BOOKMARK_GROUP, "Grp", "C:\\x", "x", BOOKMARK_FLAG_FILE_RELATIVE);
  d.children = 3;
  d.expanded = 1;
  uint8_t r[BOOKMARK_RECORD_MAX];
  const int size = BuildBookmarkRecord(&d, r, sizeof r);
  // Each character takes two bytes, and 16 more units are fixed. With name 3, path 4 and stored
  // name 1 that makes 2 * 24 = 48 bytes.
  ASSERT_EQ(size, 2 * (3 + 4 + 1 + 16));
  // The first two bytes hold the size of the whole record, low byte first. The offsets below add 6
  // for the name (2 * 3 bytes) and, from the path on, 8 more (2 * 4 bytes).
  EXPECT_EQ(r[0] | (r[1] << 8), size);
  EXPECT_EQ(r[4], 3);                       // n
  EXPECT_EQ(r[6], 'G');
  EXPECT_EQ(r[8 + 6], 3);                   // child count at 8 + 2n
  EXPECT_EQ(r[10 + 6], BOOKMARK_GROUP);
  EXPECT_EQ(r[11 + 6], 1);
  EXPECT_EQ(r[16 + 6], 1);                  // flags
  EXPECT_EQ(r[20 + 6], 4);                  // m
  EXPECT_EQ(r[24 + 6 + 8], 1);              // k
  BookmarkData back;
  ASSERT_EQ(ReadBookmarkRecord(r, size, &back), 1);
  EXPECT_STREQ(back.name, "Grp");
  EXPECT_STREQ(back.path, "C:\\x");
  EXPECT_STREQ(back.stored, "x");
  EXPECT_EQ(back.children, 3);
  EXPECT_EQ(back.expanded, 1);
  EXPECT_EQ(back.flags, BOOKMARK_FLAG_FILE_RELATIVE);
  // Changes child count and expanded state in place. The record keeps its length, so the same size
  // is valid for the read that follows.
  SetBookmarkRecordState(r, 7, 0);
  ReadBookmarkRecord(r, size, &back);
  EXPECT_EQ(back.children, 7);
  EXPECT_EQ(back.expanded, 0);
  // A record whose lengths run past its size, or past what can be read, is refused.
  EXPECT_EQ(ReadBookmarkRecord(r, size - 1, &back), 0);
  uint8_t bad[64];
  memcpy(bad, r, sizeof bad);
  // A name length of 200 would need 400 bytes, far beyond the 64 that can be read here.
  bad[4] = 200;
  EXPECT_EQ(ReadBookmarkRecord(bad, sizeof bad, &back), 0);
  // Too big for the scratch area.
  BookmarkData big = Data(BOOKMARK_FILE, std::string(250, 'n').c_str(), std::string(1000, 'p').c_str());
  // Uncut, these texts would need 2 * (250 + 1000 + 16) = 2532 bytes. The builder reports a record
  // that doesn't fit with 0 and not with a shortened record.
  EXPECT_EQ(BuildBookmarkRecord(&big, r, sizeof r), 0);
}

// Each call takes one attribute, returns its value as a number and moves the pointer to where the
// next call goes on. A line end stops it even inside an open quote, and a number is read from the
// leading digits, so '7 days' gives 7.
TEST(BookmarkLineAttributes, KeysValuesAndNumbers) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    int number;
    int noNumber;
    const char* rest;   // where the next call starts
  } cases[] = {
      {",name=\"My file\",group", "name", "My file", 0, 1, ",group"},
      {"group,expand", "group", "", 0, 1, ",expand"},
      {"child=3\r\n", "child", "3", 3, 0, "\r\n"},
      {" x=-12,y", "x", "-12", -12, 0, ",y"},
      {"h=0x1F", "h", "0x1F", 31, 0, ""},
      {"v='7 days' z", "v", "7 days", 7, 0, " z"},
      {"n=\"open\r\nnext", "n", "open", 0, 1, "\r\nnext"},
      {"a=def,b", "a", "", 0, 1, "def,b"},   // an unquoted word is read as the next key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const char* p = c.line;
    // Starts at a value that no case expects, which shows that the call sets it both with and
    // without a number.
    int noNumber = -1;
    char key[100], value[260];
    EXPECT_EQ(ParseLineAttribute(&p, c.line + strlen(c.line), &noNumber, key, value), c.number);
    EXPECT_STREQ(key, c.key);
    EXPECT_STREQ(value, c.value);
    EXPECT_EQ(noNumber, c.noNumber);
    EXPECT_STREQ(p, c.rest);
  }
  // Keys and values are cut at 99 and 259 bytes.
  const std::string longLine = std::string(150, 'k') + "=\"" + std::string(400, 'v') + "\"";
  const char* p = longLine.c_str();
  int noNumber = 0;
  char key[100], value[260];
  ParseLineAttribute(&p, longLine.c_str() + longLine.size(), &noNumber, key, value);
  EXPECT_EQ(strlen(key), 99u);
  EXPECT_EQ(strlen(value), 259u);
  // Only the copies are cut. The pointer still passes the whole attribute of 150 + 2 + 400 + 1 =
  // 553 bytes, so the cut-off rest isn't taken for another key.
  EXPECT_EQ(p, longLine.c_str() + longLine.size());
}

// Counting starts behind the line pointed to and takes lines exactly one tab deeper than the given
// depth. From the group these are a and b: the deeper line and the blank one are passed over, and
// "after" ends the count, so "not" belongs to the next one.
TEST(BookmarkLineAttributes, DirectChildLinesCount) {
  const std::string text = "\"g\",group\r\n\ta\r\n\t\tdeep\r\n\r\n\tb\r\nafter\r\n\tnot";
  EXPECT_EQ(CountChildLines(text.c_str(), text.c_str() + text.size(), 0), 2);
  const char* a = text.c_str() + text.find("\ta");
  EXPECT_EQ(CountChildLines(a, text.c_str() + text.size(), 1), 1);
  const char* after = text.c_str() + text.find("after");
  EXPECT_EQ(CountChildLines(after, text.c_str() + text.size(), 0), 1);
}

// Covers the two ways a group gets its children: by tabs, as under Work, or by a child count, as
// with Counted, whose one child stands unindented on the next line and still gets depth 1. The
// comment line, the blank line, the lone comma and the overlong name give no item.
TEST(BookmarkText, NestingNamesAndPaths) {
  const std::string text =
      "//type=bookmark\r\n"
      "\"C:\\docs\\a.txt\",name=\"Alpha\"\r\n"
      "\"Work\",group,expand\r\n"
      "\t\"C:\\work\\b.txt\"\r\n"
      "\t\"Inner\",group\r\n"
      "\t\t\"sub\\c.txt\",name=\"C\"\r\n"
      "\t---\r\n"
      "\t\"C:\\src\\*.c;*.h\",name=\"Sources\",folder\r\n"
      "\r\n"
      "\"..\\up.txt\"\r\n"
      "\"http://example.org/x\",name=\"Site\"\r\n"
      "\"Counted\",child=1\r\n"
      "\"C:\\in-counted.txt\"\r\n"
      "\"C:\\top.txt\"\r\n"
      "\"Empty\",group\r\n"
      ",\r\n" +
      std::string("\"") + std::string(1100, 'x') + "\",name=\"too long\"\r\n";
  const std::vector<Item> items = Parse(text);
  struct Want {
    int depth;
    int kind;
    const char* name;
    const char* path;
    const char* stored;
    int children;
    int expanded;
  } want[] = {
      {0, BOOKMARK_FILE, "Alpha", "C:\\docs\\a.txt", "", 0, 0},
      {0, BOOKMARK_GROUP, "Work", "", "", 4, 1},
      {1, BOOKMARK_FILE, "b.txt", "C:\\work\\b.txt", "", 0, 0},
      {1, BOOKMARK_GROUP, "Inner", "", "", 1, 0},
      {2, BOOKMARK_FILE, "C", "C:\\books\\sub\\c.txt", "sub\\c.txt", 0, 0},
      {1, BOOKMARK_SEPARATOR, "", "", "", 0, 0},
      {1, BOOKMARK_FOLDER_LIST, "Sources", "C:\\src\\*.c;*.h", "", 0, 0},
      {0, BOOKMARK_FILE, "up.txt", "C:\\up.txt", "..\\up.txt", 0, 0},
      {0, BOOKMARK_FILE, "Site", "http://example.org/x", "", 0, 0},
      {0, BOOKMARK_GROUP, "Counted", "", "", 1, 0},
      {1, BOOKMARK_FILE, "in-counted.txt", "C:\\in-counted.txt", "", 0, 0},
      {0, BOOKMARK_FILE, "top.txt", "C:\\top.txt", "", 0, 0},
      {0, BOOKMARK_GROUP, "Empty", "", "", 0, 0},
  };
  // Must stop the test on a mismatch, because the loop indexes the wanted rows by the number of
  // items read.
  ASSERT_EQ(items.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const BookmarkData& d = items[i].data;
    EXPECT_EQ(items[i].depth, want[i].depth);
    EXPECT_EQ(d.kind, want[i].kind);
    EXPECT_STREQ(d.name, want[i].name);
    EXPECT_STREQ(d.path, want[i].path);
    EXPECT_STREQ(d.stored, want[i].stored);
    EXPECT_EQ(d.children, want[i].children);
    EXPECT_EQ(d.expanded, want[i].expanded);
    // The flag and the stored name go together: "sub\c.txt" keeps its written form beside the full
    // path, while an absolute name or a web address has neither.
    EXPECT_EQ((d.flags & BOOKMARK_FLAG_FILE_RELATIVE) != 0, want[i].stored[0] != 0) << "relative to the file's folder";
  }
}

TEST(BookmarkText, ADirectoryLineAndAMovedFolder) {
  // Relative names follow the directory line; they are not relative to the file then.
  std::vector<Item> items = Parse("//directory=\"D:\\proj\",type=project\r\n\"a\\b.txt\"\r\n");
  ASSERT_EQ(items.size(), 1u);
  // The directory line wins over the folder passed in, C:\books\, and the item then carries no
  // relative flag.
  EXPECT_STREQ(items[0].data.path, "D:\\proj\\a\\b.txt");
  EXPECT_EQ(items[0].data.flags, 0u);
  // The folder the file was written in is gone: absolute names under it, and in its
  // sibling folders, are looked for at the same places under the file's folder.
  items = Parse("//directory=\"Z:\\gone\\old\\proj\"\r\n"
                "\"Z:\\gone\\old\\proj\\a.txt\"\r\n"
                "\"Z:\\gone\\old\\other\\b.txt\"\r\n"
                "\"Y:\\elsewhere\\c.txt\"\r\n",
                "C:\\new\\place\\proj\\");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[0].data.path, "C:\\new\\place\\proj\\a.txt");
  EXPECT_STREQ(items[1].data.path, "C:\\new\\place\\other\\b.txt");
  EXPECT_STREQ(items[2].data.path, "Y:\\elsewhere\\c.txt") << "nothing in common";
}

TEST(BookmarkText, WrittenAndReadBack) {
  char folder[MAX_PATH];
  // The path comes back with a trailing backslash, so file names are appended directly, and the
  // check of the directory line below drops the last character.
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tw-bookmarks.twbook";
  auto tree = [](RecordSource* s, bool relative) {
    BookmarkData g = Data(BOOKMARK_GROUP, "Work", "");
    // Two, though three records follow at depth 1: the folder entry isn't written, which leaves
    // the file and the separator.
    g.children = 2;
    g.expanded = 1;
    s->Add(0, Data(BOOKMARK_FILE, "Alpha", "C:\\docs\\a.txt"));
    s->Add(0, g);
    s->Add(1, relative ? Data(BOOKMARK_FILE, "Rel", "C:\\x\\r.txt", "r.txt", BOOKMARK_FLAG_FILE_RELATIVE)
                       : Data(BOOKMARK_FILE, "Abs", "C:\\x\\r.txt"));
    s->Add(1, Data(BOOKMARK_FOLDER_ENTRY, "listed.c", "C:\\src\\listed.c"));
    s->Add(1, Data(BOOKMARK_SEPARATOR, "", ""));
    s->Add(0, Data(BOOKMARK_FOLDER_LIST, "Sources", "C:\\src\\*.c"));
  };
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative);
    RecordSource s;
    tree(&s, relative);
    BookmarkItemSource source = s.source();
    ASSERT_EQ(WriteBookmarkFile(path.c_str(), 1, &source), 1);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char raw[4096];
    DWORD got = 0;
    ReadFile(file, raw, sizeof raw, &got, nullptr);
    CloseHandle(file);
    // The file is UTF-16 behind a two-byte mark, so the text starts at byte 2 and has half as many
    // characters as the remaining bytes.
    std::wstring text(reinterpret_cast<WCHAR*>(raw + 2), (got - 2) / 2);
    ASSERT_EQ(static_cast<uint8_t>(raw[0]), 0xFF);
    const std::wstring dir = L"//directory=\"" + std::wstring(folder, folder + strlen(folder) - 1) + L"\", type=project\r\n";
    // The first line is a // line in both rounds; only its directory part depends on whether a
    // relative name is present.
    EXPECT_EQ(text.find(L"//"), 0u);
    EXPECT_EQ(text.find(dir) == 0, !relative) << "a name relative to its file keeps the directory out";
    EXPECT_NE(text.find(L"\"Work\",group,expand\r\n\t"), std::wstring::npos);
    EXPECT_NE(text.find(relative ? L"\t\"r.txt\",name=\"Rel\"\r\n" : L"\t\"C:\\x\\r.txt\",name=\"Abs\"\r\n"),
              std::wstring::npos);
    EXPECT_EQ(text.find(L"listed.c"), std::wstring::npos) << "a listed file is never written";
    // The separator has the tab of its group, and the next line has none, which is how the group
    // ends in the file.
    EXPECT_NE(text.find(L"\t----------\r\n\"C:\\src\\*.c\",name=\"Sources\",folder\r\n"), std::wstring::npos);

    std::vector<Item> items;
    BookmarkItemSink sink = {&items, Collect};
    // The return value is the number of items: six records went in and the folder entry was left
    // out.
    ASSERT_EQ(ReadBookmarkFile(path.c_str(), &sink), 5);
    EXPECT_STREQ(items[1].data.name, "Work");
    EXPECT_EQ(items[1].data.children, 2);
    EXPECT_EQ(items[1].data.expanded, 1);
    EXPECT_EQ(items[2].depth, 1);
    // For the relative item the stored name was written, not the path. Reading resolves r.txt
    // against the folder of the bookmark file, so the result lies in the temp folder and no longer
    // in C:\x.
    EXPECT_STREQ(items[2].data.path, relative ? (std::string(folder) + "r.txt").c_str() : "C:\\x\\r.txt");
    EXPECT_EQ(items[3].data.kind, BOOKMARK_SEPARATOR);
    EXPECT_EQ(items[4].depth, 0);
    EXPECT_EQ(items[4].data.kind, BOOKMARK_FOLDER_LIST);
  }
  DeleteFileA(path.c_str());
  std::vector<Item> none;
  BookmarkItemSink sink = {&none, Collect};
  // A file that can't be opened gives -1, which keeps it apart from a file without items.
  EXPECT_EQ(ReadBookmarkFile((std::string(folder) + "tw-no-such.twbook").c_str(), &sink), -1);
}

TEST(BookmarkRecords, ThroughTheSharedListAndAFullList) {
  std::vector<uint8_t> area(BOOKMARK_LIST_CAPACITY);
  // The reference only points at the area, so the vector must outlive each use of the list.
  HistoryRef list = {area.data(), static_cast<uint32_t>(area.size())};
  RecordSource s;
  BookmarkData g = Data(BOOKMARK_GROUP, "G", "");
  g.children = 1;
  s.Add(0, g);
  s.Add(1, Data(BOOKMARK_FILE, "f", "C:\\f.txt"));
  s.Add(1, Data(BOOKMARK_FOLDER_ENTRY, "e", "C:\\e"));
  s.Add(0, Data(BOOKMARK_FILE, "t", "C:\\t.txt"));
  BookmarkItemSource source = s.source();
  ASSERT_EQ(WriteBookmarkRecords(list, BOOKMARK_LIST_CAPACITY, &source), 1);
  EXPECT_EQ(HistoryCount(list), 3) << "no listed file goes into the list";
  EXPECT_EQ(HistoryCheck(list), 1);
  std::vector<Item> items;
  BookmarkItemSink sink = {&items, Collect};
  // The depths 0, 1, 0 come back in line with the child count: G has one child, f, and t is at the
  // top level again.
  ASSERT_EQ(ReadBookmarkRecords(list, &sink), 3);
  EXPECT_EQ(items[0].depth, 0);
  EXPECT_EQ(items[1].depth, 1);
  EXPECT_EQ(items[2].depth, 0);
  // A list too small for the tree keeps what fitted and says so.
  RecordSource many;
  // Each record takes 2 * (4 + 28 + 16) = 96 bytes, so all 400 need 38400, more than the list
  // holds.
  for (int i = 0; i < 400; ++i) many.Add(0, Data(BOOKMARK_FILE, "name", "C:\\some\\longer\\path\\file.txt"));
  BookmarkItemSource all = many.source();
  EXPECT_EQ(WriteBookmarkRecords(list, BOOKMARK_LIST_CAPACITY, &all), 0);
  EXPECT_GT(HistoryCount(list), 0);
  EXPECT_EQ(HistoryCheck(list), 1);
}

// Random text from the pieces the reader reacts to: it never reads past the text, never
// nests deeper than one level below the item before, and stops at 1000 items.
TEST(BookmarkText, RandomTextKeepsTheNesting) {
  static const char* const kPieces[] = {
      "\"", ",", "name=", "group", "folder", "expand", "child=", "-1", "3", "0x2", "\t", " ", "\r\n", "\n", "\r",
      "//", "//directory=\"Z:\\x\"", "---", "C:\\", "..\\", "\\\\", "http:", "a", "\x82\xA0", "\x83", "=", "'",
  };
  // A fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(71);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 80);
    for (int i = 0; i < n; ++i) text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    // Every 97th round, starting with round 0, puts a line with 3000 tabs in front, to show that
    // indentation alone can't push the depth to the limit.
    if (round % 97 == 0) text = std::string(3000, '\t') + "x\r\n" + text;
    std::vector<char> exact(text.begin(), text.end());   // no terminator behind it
    std::vector<Item> items;
    BookmarkItemSink sink = {&items, Collect};
    ParseBookmarkText(exact.data(), static_cast<int>(exact.size()), "C:\\f\\", &sink);
    ASSERT_LE(items.size(), static_cast<size_t>(BOOKMARK_FILE_MAX_ITEMS));
    // With -1 as the start, the first item can only have depth 0. Later items may drop back any
    // number of levels but go down just one at a time.
    int previous = -1;
    for (const Item& item : items) {
      ASSERT_GE(item.depth, 0);
      ASSERT_LE(item.depth, previous + 1) << text;
      ASSERT_LT(item.depth, BOOKMARK_MAX_DEPTH);
      previous = item.depth;
      uint8_t r[BOOKMARK_RECORD_MAX];
      const int size = BuildBookmarkRecord(&item.data, r, sizeof r);
      BookmarkData back;
      // A size of 0 is accepted, since an item may be too large for a record; a record that was
      // built must be readable again.
      if (size) {
        ASSERT_EQ(ReadBookmarkRecord(r, size, &back), 1);
      }
    }
  }
  // The limit of items.
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "\"C:\\a.txt\"\r\n";
  // Of the 1200 valid lines the reader keeps only as many as the limit allows and drops the rest,
  // still returning the items it has.
  EXPECT_EQ(Parse(many).size(), static_cast<size_t>(BOOKMARK_FILE_MAX_ITEMS));
}

}  // namespace

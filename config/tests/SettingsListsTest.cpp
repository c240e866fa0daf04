/*
 * Drives the bookmark, mark table and favourites code against a settings store kept in INI form,
 * then reads the stored values back by name. FakeList holds the history records in memory, and
 * OpsFor wraps it in the table of callbacks that the code under test works through. MakeRecord
 * fixes the byte layout that TextOf and FlagsOf rely on, so the three have to change together.
 * Keys a test opens are closed before the fixture unbinds the store.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "config/SettingsLists.h"
#include "config/tests/ConfigTestSupport.h"

namespace {

// A history list as plain records, standing in for the shell's packed list.
struct FakeList {
  std::vector<std::vector<uint8_t>> records;
  // Rises by one for a lock and falls by one for an unlock, so zero after a call means the two
  // were balanced.
  int locks = 0;
};

// Bytes 0-1 hold the record's whole size, 2-3 the flags, 4-5 the count of UTF-16 units, and the
// text starts at 6. The last two bytes are not written here and stay zero from the vector, which
// ends the text. "a.txt" has 5 units and so takes 18 bytes.
std::vector<uint8_t> MakeRecord(const std::u16string& text, uint16_t flags) {
  int n = (int)text.size();
  std::vector<uint8_t> r(2 * n + 8);
  uint16_t len = (uint16_t)(2 * n + 8);
  memcpy(&r[0], &len, 2);
  memcpy(&r[2], &flags, 2);
  uint16_t units = (uint16_t)n;
  memcpy(&r[4], &units, 2);
  memcpy(&r[6], text.data(), 2 * n);
  return r;
}

std::u16string TextOf(const std::vector<uint8_t>& r) {
  uint16_t n;
  memcpy(&n, &r[4], 2);
  return std::u16string(reinterpret_cast<const char16_t*>(&r[6]), n);
}

uint16_t FlagsOf(const std::vector<uint8_t>& r) {
  uint16_t f;
  memcpy(&f, &r[2], 2);
  return f;
}

SettingsHistoryOps OpsFor(FakeList* list) {
  SettingsHistoryOps ops = {};
  ops.list = list;
  ops.count = [](void* l) { return (int)static_cast<FakeList*>(l)->records.size(); };
  ops.at = [](void* l, int i) -> const uint8_t* { return static_cast<FakeList*>(l)->records[i].data(); };
  // Compares without regard to case and returns the first matching index, or -1. The text has to
  // end in a zero unit, because its length is taken from there.
  ops.find = [](void* l, const uint16_t* text) {
    auto& r = static_cast<FakeList*>(l)->records;
    std::u16string t(reinterpret_cast<const char16_t*>(text));
    for (size_t i = 0; i < r.size(); i++) {
      std::u16string a = TextOf(r[i]);
      if (a.size() != t.size()) continue;
      bool same = true;
      for (size_t k = 0; k < a.size(); k++)
        if (towlower(a[k]) != towlower(t[k])) same = false;
      if (same) return (int)i;
    }
    return -1;
  };
  ops.setFlags = [](void* l, int i, uint16_t f) { memcpy(&static_cast<FakeList*>(l)->records[i][2], &f, 2); };
  ops.append = [](void* l, const uint16_t* t, int n, uint16_t f) {
    static_cast<FakeList*>(l)->records.push_back(MakeRecord(std::u16string(reinterpret_cast<const char16_t*>(t), n), f));
    return 1;
  };
  ops.replaceAt = [](void* l, int i, const uint16_t* t, int n, uint16_t f) {
    // Assigning the new record frees the old buffer, so a pointer that at returned earlier for
    // this index must not be used afterwards.
    static_cast<FakeList*>(l)->records[i] = MakeRecord(std::u16string(reinterpret_cast<const char16_t*>(t), n), f);
    return 1;
  };
  ops.lock = [](void* l) { static_cast<FakeList*>(l)->locks++; };
  ops.unlock = [](void* l) { static_cast<FakeList*>(l)->locks--; };
  return ops;
}

class SettingsListsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BindTestBackend(Backend::Ini, "lists")); }
  void TearDown() override { UnbindTestBackend(); }
};

TEST_F(SettingsListsTest, BookmarksAreStoredRecordByRecord) {
  FakeList list;
  for (const char16_t* t : {u"a.txt", u"b.txt", u"c.txt", u"d.txt", u"e.txt"}) list.records.push_back(MakeRecord(t, 1));
  SettingsHistoryOps ops = OpsFor(&list);
  SaveBookmarkValues(&ops, 1);
  // The second save is shorter, so it has to remove "003" and "004", which the first one stored.
  list.records.resize(3);
  SaveBookmarkValues(&ops, 1);
  EXPECT_EQ(list.locks, 0);
  HKEY k = OpenSettingsKey("Tarnwick.dat\\Bookmark", 0);
  EXPECT_EQ(QuerySettingDword(k, "c", 0), 3u);
  uint8_t back[64];
  int got = 0;
  ASSERT_EQ(ReadSettingBinary(k, "002", back, sizeof(back), &got), 1);
  ASSERT_EQ(got, (int)list.records[2].size());   // without the check word
  EXPECT_EQ(memcmp(back, list.records[2].data(), got), 0);
  EXPECT_EQ(QuerySettingSize(k, "003"), 0);
  CloseSettingsKey(k);
}

TEST_F(SettingsListsTest, MarksDropTheOwnerAndSplitAt64) {
  std::vector<MARK_ENTRY> table(70);
  for (int i = 0; i < 70; i++) {
    table[i].window = 0xEEEEEEEE12345678ull;   // the owner's handle
    table[i].row = 0x11111111;
    table[i].line = i;
    table[i].path[0] = u'm';
  }
  SaveMarkTable(table.data(), 70);
  HKEY k = OpenSettingsKey("MarkDlg", 0);
  EXPECT_EQ(QuerySettingDword(k, "c", 0), 64u);
  EXPECT_EQ(QuerySettingDword(k, "c2", 0), 6u);
  uint8_t back[64];
  int got = 0;
  ASSERT_EQ(ReadSettingBinary(k, "69", back, sizeof(back), &got), 1);
  // 24 bytes of fixed fields, one path unit and its terminator make 28. The stored value starts at
  // entry byte 4, so an entry offset is 4 more than the index into back.
  EXPECT_EQ(got, 2 * 1 + 26);
  EXPECT_EQ(back[0] | back[1] | back[2] | back[3], 0) << "the high half of the window is written as zero";
  EXPECT_EQ(back[4], 0x11) << "the row follows";
  EXPECT_EQ(back[12], 69) << "the line at entry byte 16";
  EXPECT_EQ(back[24], 'm') << "the path at entry byte 28";
  EXPECT_EQ(back[26] | back[27], 0) << "and its terminator";
  CloseSettingsKey(k);
  // A shorter table leaves no values of the longer one behind.
  SaveMarkTable(table.data(), 3);
  k = OpenSettingsKey("MarkDlg", 0);
  EXPECT_EQ(QuerySettingDword(k, "c", 0), 3u);
  EXPECT_EQ(QuerySettingDword(k, "c2", 0), 0u);
  EXPECT_EQ(QuerySettingSize(k, "03"), 0);
  EXPECT_EQ(QuerySettingSize(k, "69"), 0);
  CloseSettingsKey(k);
}

TEST_F(SettingsListsTest, FavouritesMergeAndCollect) {
  FakeList list;
  list.records.push_back(MakeRecord(u"C:\\Known", 0));
  list.records.push_back(MakeRecord(u"C:\\Pinned", 1));
  list.records.push_back(MakeRecord(u"C:\\Loose", 0));
  SettingsHistoryOps ops = OpsFor(&list);

  uint8_t* buffer = AllocFavourites();
  std::vector<std::pair<std::u16string, uint16_t>> elements = {
      {u"c:\\KNOWN", 1}, {u"C:\\New", 1}, {std::u16string(259, u'x'), 1}, {u"C:\\Newer", 3}};
  int at = 0;
  for (auto& e : elements) {
    memcpy(buffer + at, &e.second, 2);
    memcpy(buffer + at + 2, e.first.data(), 2 * e.first.size());
    // The two terminator bytes are stepped over, not written, so the buffer must arrive zeroed.
    // The four elements take 20 + 16 + 522 + 20 = 578 bytes.
    at += 2 + 2 * (int)e.first.size() + 2;
  }
  HKEY k = OpenSettingsKey("Tarnwick.dat", 1);
  WriteFavourites(k, buffer);
  EXPECT_EQ(QuerySettingSize(k, "Favo"), at);
  memset(buffer, 0x55, FAVOURITES_BYTES);
  ReadFavourites(k, buffer);
  // With a limit of 4, "C:\New" takes the last free place. "C:\Newer" then has to replace index 2,
  // because bit 0 pins index 1 and also index 3, which was just added.
  MergeFavourites(buffer, &ops, 4);
  ASSERT_EQ(list.records.size(), 4u);
  EXPECT_EQ(FlagsOf(list.records[0]), 1);            // flags OR-ed into the known entry
  EXPECT_EQ(TextOf(list.records[3]), u"C:\\New");
  // The list is full: "C:\Newer" replaces the last unpinned record; the 259-unit text is skipped.
  EXPECT_EQ(TextOf(list.records[2]), u"C:\\Newer");

  int bytes = CollectFavourites(buffer, &ops);
  EXPECT_EQ(bytes, 4 * 4 + 2 * (8 + 9 + 8 + 6));   // four pinned records: flags, text, terminator
  WriteFavourites(k, buffer);
  EXPECT_EQ(QuerySettingSize(k, "Favo"), bytes);
  for (auto& r : list.records) {
    uint16_t none = 0;
    memcpy(&r[2], &none, 2);
  }
  CollectFavourites(buffer, &ops);
  WriteFavourites(k, buffer);   // nothing pinned: the value goes
  EXPECT_EQ(QuerySettingSize(k, "Favo"), 0);
  CloseSettingsKey(k);
  FreeFavourites(buffer);
}

}  // namespace

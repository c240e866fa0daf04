/*
 * Runs the history list functions on byte areas the tests own, so no shared mapping is needed.
 * Helpers turn strings into records, pass them to the list code and read the area back as Entry
 * values to compare with an expected list. Reading is not passive: a walk such as HistoryCount
 * cuts a broken list by writing a terminator, so the tests on damaged bytes walk first and call
 * HistoryCheck afterwards. A table covers the rules for adding, a random run follows a plain
 * model, and the last test starts from garbage.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "platform/HistoryList.h"

namespace {

// Text is compared with its case, so a test can tell whether an add kept the old spelling or took
// the new one.
struct Entry {
  std::wstring text;
  bool pinned;
  bool operator==(const Entry& o) const { return text == o.text && pinned == o.pinned; }
};

// googletest finds this by argument-dependent lookup and prints readable lists on a mismatch. Wide
// characters are cut to char, which is enough for the ASCII texts used here.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  std::string narrow(e.text.begin(), e.text.end());
  return os << narrow << (e.pinned ? "*" : "");
}

// A list area of its own with helpers that speak in strings; "text*" is a pinned entry.
struct TestList {
  // ref() and the pointers from HistoryGetAt lead into this storage, so it must keep its size
  // while they are in use.
  std::vector<uint8_t> area;
  // The 0xEE fill makes list code that counts on zeroed memory behind the head show up in the
  // results.
  explicit TestList(uint32_t capacity = 20800) : area(capacity, 0xEE) { HistoryInit(ref()); memset(area.data(), 0, 4); }
  HistoryRef ref() { return {area.data(), (uint32_t)area.size()}; }

  // An entry is its text, with a trailing '*' when it is pinned.
  static std::vector<uint8_t> Record(const std::wstring& entry) {
    bool pinned = !entry.empty() && entry.back() == L'*';
    std::wstring text = pinned ? entry.substr(0, entry.size() - 1) : entry;
    // Text starts at byte 6 and ends with a zero character, so "ab" has length 6 + 4 + 2 = 12,
    // followed by a two-byte check word. The zeroed rest is needed too: a test may raise the
    // length field and take in more bytes, and HistoryInsert can write an old record back into
    // this buffer.
    std::vector<uint8_t> rec(2 * text.size() + 16 + 8192);
    HistoryMakeStringRecord(rec.data(), reinterpret_cast<const uint16_t*>(text.c_str()), (int)text.size(),
                            pinned ? HISTORY_FLAG_PINNED : 0);
    return rec;
  }
  // Appending keeps the given order, so entries[0] becomes the front. A failed ASSERT leaves only
  // this function; the calling test goes on.
  void Fill(const std::vector<std::wstring>& entries) {
    for (const auto& s : entries) ASSERT_EQ(1, HistoryAppend(ref(), Record(s).data()));
  }
  // Places just the text and its terminator, from byte 6 on, and leaves the six bytes before them
  // zero. Record() differs in that it delivers a finished record.
  int Add(const std::wstring& text, int exact, int maxCount, int noEvict = 0) {
    std::vector<uint8_t> buf(8 + 2 * text.size() + 8);
    memcpy(buf.data() + 6, text.c_str(), 2 * (text.size() + 1));
    return HistoryAdd(ref(), buf.data(), noEvict, exact, maxCount);
  }
  // Goes by index until HistoryGetAt returns null, so a list that was cut at a bad record ends
  // here at the cut.
  std::vector<Entry> Entries() {
    std::vector<Entry> out;
    for (int i = 0;; i++) {
      uint8_t* rec = HistoryGetAt(ref(), i);
      if (!rec) break;
      uint16_t text[4100];
      HistoryRecordText(rec, text, 4100);
      out.push_back({reinterpret_cast<wchar_t*>(text), (HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED) != 0});
    }
    return out;
  }
};

// Reads the trailing '*' the way Record() does, so input and expected lists share one notation.
std::vector<Entry> Parse(const std::vector<std::wstring>& entries) {
  std::vector<Entry> out;
  for (const auto& s : entries) {
    bool pinned = !s.empty() && s.back() == L'*';
    out.push_back({pinned ? s.substr(0, s.size() - 1) : s, pinned});
  }
  return out;
}

std::vector<std::wstring> Numbered(const wchar_t* stem, int n) {
  std::vector<std::wstring> v;
  for (int i = 0; i < n; i++) v.push_back(stem + std::to_wstring(i));
  return v;
}

// The cases are plain aggregates, so the field order counts. Lists run from front to back. A
// result of 0 means refused, and those cases expect the list unchanged.
struct AddCase {
  const char* name;
  std::vector<std::wstring> before;
  std::wstring text;
  int exact, maxCount, noEvict;
  uint32_t capacity;
  int result;
  std::vector<std::wstring> after;
};

class HistoryAddTable : public ::testing::TestWithParam<AddCase> {};

TEST_P(HistoryAddTable, GivesTheExpectedList) {
  const AddCase& c = GetParam();
  TestList list(c.capacity);
  list.Fill(c.before);
  EXPECT_EQ(c.result, list.Add(c.text, c.exact, c.maxCount, c.noEvict));
  EXPECT_EQ(Parse(c.after), list.Entries());
  EXPECT_EQ(1, HistoryCheck(list.ref()));
}

std::vector<std::wstring> FortyWithPinnedLast() {
  auto v = Numbered(L"e", 40);
  v[39] += L"*";
  return v;
}
// Expected are new, e0 to e37 and e39*, which makes 1 + 38 + 1 = 40 entries with the pinned one
// still at index 39.
std::vector<std::wstring> FortyAfterNew() {
  auto v = Numbered(L"e", 38);
  v.insert(v.begin(), L"new");
  v.push_back(L"e39*");
  return v;
}

// The two limits treat pins differently. At the entry limit a list of pinned entries refuses a new
// text, but when bytes run out a pinned entry is dropped if no unpinned one is left. In the
// 52-byte cases a two-letter record takes 14 bytes with its check word, so three make 4 + 42 + 2 =
// 48 used. Dropping one leaves 34, and another 14 then fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryAddTable,
    ::testing::Values(
        AddCase{"ExactMatchMovesToFront", {L"x", L"abc", L"y"}, L"abc", 1, 40, 0, 20800, 1, {L"abc", L"x", L"y"}},
        AddCase{"CaseInsensitiveReplacesKeepingPin", {L"x", L"y", L"abc*"}, L"ABC", 0, 40, 0, 20800, 1,
                {L"ABC*", L"x", L"y"}},
        AddCase{"ExactKeepsOtherCase", {L"x", L"abc"}, L"ABC", 1, 40, 0, 20800, 1, {L"ABC", L"x", L"abc"}},
        AddCase{"NewEntryTrimsOldestToMax", {L"a", L"b", L"c"}, L"d", 1, 3, 0, 20800, 1, {L"d", L"a", L"b"}},
        // the unpinned entry 38 falls off instead of the pinned entry 39
        AddCase{"PinnedLastSurvivesFullList", FortyWithPinnedLast(), L"new", 1, 40, 0, 20800, 1, FortyAfterNew()},
        AddCase{"AllPinnedRefusesNew", {L"a*", L"b*", L"c*"}, L"d", 1, 3, 0, 20800, 0, {L"a*", L"b*", L"c*"}},
        AddCase{"AllPinnedStillMovesExisting", {L"a*", L"b*", L"c*"}, L"c", 1, 3, 0, 20800, 1, {L"c*", L"a*", L"b*"}},
        // 4 + 3 records of 12 + 2 + 2 = 48 bytes used; a fourth record needs 14 more
        AddCase{"NoEvictRefusesWhenFull", {L"aa", L"bb", L"cc"}, L"dd", 1, 40, 1, 52, 0, {L"aa", L"bb", L"cc"}},
        AddCase{"EvictionDropsLastUnpinnedFirst", {L"aa*", L"bb", L"cc*"}, L"dd", 1, 40, 0, 52, 1,
                {L"dd", L"aa*", L"cc*"}},
        AddCase{"EvictionDropsPinnedWhenNoneElse", {L"aa*", L"bb*", L"cc*"}, L"dd", 1, 40, 0, 52, 1,
                {L"dd", L"aa*", L"bb*"}},
        AddCase{"TooLongForTheAreaIsRefused", {L"aa"}, std::wstring(40, L'z'), 1, 40, 0, 52, 0, {L"aa"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST(HistoryList, DamagedCheckWordCutsTheList) {
  TestList list;
  list.Fill({L"one", L"two", L"three"});
  uint8_t* second = HistoryGetAt(list.ref(), 1);
  // The check word is the complement of the length and sits right behind the record. "two" has
  // length 14, so the word is 0xFFF1 and becomes 0xFFB1. "three" is lost as well, because it can
  // only be reached across this record.
  second[HistoryRecordLength(second)] ^= 0x40;
  EXPECT_EQ(1, HistoryCount(list.ref()));
  // the walk wrote the terminator: the list stays cut and sound
  EXPECT_EQ(0, HistoryRecordLength(second));
  EXPECT_EQ(1, HistoryCheck(list.ref()));
  EXPECT_EQ(Parse({L"one"}), list.Entries());
}

// "ab" takes bytes 4 to 17 with its check word, so the bad record starts at offset 18. With length
// 44 its check word would fill the last two bytes, 18 + 44 + 2 = 64, and the list's two-byte
// terminator would have no place.
TEST(HistoryList, RecordsThatLeaveTheAreaAreCut) {
  struct Bad {
    const char* name;
    uint16_t len;
  } cases[] = {{"past the end", 0x7000}, {"one byte long", 1}, {"leaves no terminator", 44}};
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    TestList list(64);
    list.Fill({L"ab"});
    uint8_t* rec = HistoryGetAt(list.ref(), 0);
    uint8_t* next = rec + HistoryRecordLength(rec) + 2;  // offset 18
    next[0] = (uint8_t)b.len;
    next[1] = (uint8_t)(b.len >> 8);
    // a check word that would match, wherever it can be placed inside the area
    if (18u + b.len + 2 <= 64) {
      next[b.len] = (uint8_t)~b.len;
      next[b.len + 1] = (uint8_t)(~b.len >> 8);
    }
    EXPECT_EQ(1, HistoryCount(list.ref()));
    EXPECT_EQ(1, HistoryCheck(list.ref()));
  }
}

// Together the two sizes pin down the comparison: the sum of 22 has to stay below the capacity, so
// an area of exactly 22 bytes refuses the record.
TEST(HistoryList, AppendStopsWhereTheCapacityIsReached) {
  // "ab": len 12. Used bytes of an empty list: 6; 6 + 12 + 4 = 22.
  TestList exact(22), roomy(23);
  EXPECT_EQ(0, HistoryAppend(exact.ref(), TestList::Record(L"ab").data()));
  EXPECT_EQ(0, HistoryCount(exact.ref()));
  EXPECT_EQ(1, HistoryAppend(roomy.ref(), TestList::Record(L"ab").data()));
  EXPECT_EQ(1, HistoryCount(roomy.ref()));
}

// With index 3 on an empty list, the filler record is written at 0, 1 and 2. Later calls pass null
// as filler, since the index already exists. The refused text needs 6 + 38 + 2 = 46 bytes, more
// than the whole 40-byte area.
TEST(HistoryList, SetAtPastTheEndAppendsFillers) {
  TestList list;
  EXPECT_EQ(1, HistorySetAt(list.ref(), 3, TestList::Record(L"fourth").data(), TestList::Record(L"").data()));
  EXPECT_EQ(Parse({L"", L"", L"", L"fourth"}), list.Entries());
  // a longer and then a shorter replacement in the middle keep the rest intact
  EXPECT_EQ(1, HistorySetAt(list.ref(), 1, TestList::Record(L"a much longer text").data(), nullptr));
  EXPECT_EQ(1, HistorySetAt(list.ref(), 3, TestList::Record(L"4").data(), nullptr));
  EXPECT_EQ(Parse({L"", L"a much longer text", L"", L"4"}), list.Entries());
  TestList tiny(40);
  EXPECT_EQ(0, HistorySetAt(tiny.ref(), 0, TestList::Record(L"far too long for it").data(),
                            TestList::Record(L"").data()));
}

TEST(HistoryList, RemoveAtAndFind) {
  TestList list;
  list.Fill({L"Alpha", L"beta", L"gamma"});
  // The odd start value shows that the index is really written, also on a miss, where it becomes
  // -1.
  int index = 7;
  EXPECT_NE(nullptr, HistoryFind(list.ref(), reinterpret_cast<const uint16_t*>(L"BETA"), &index));
  EXPECT_EQ(1, index);
  EXPECT_EQ(nullptr, HistoryFindExact(list.ref(), reinterpret_cast<const uint16_t*>(L"BETA"), &index));
  EXPECT_EQ(-1, index);
  HistoryRemoveAt(list.ref(), 5);  // past the end: nothing
  HistoryRemoveAt(list.ref(), 0);
  EXPECT_EQ(Parse({L"beta", L"gamma"}), list.Entries());
}

// The longest record here is 16 bytes plus its check word, so 256 of them need at most 4608 bytes.
// The count is therefore the limit, not the space. Records go in at the front, so t299 leads and
// t44 is the oldest of the 256 kept.
TEST(HistoryList, HoldsAtMost256Records) {
  TestList list(65536);
  uint8_t rec[64];
  for (int i = 0; i < 300; i++) {
    std::wstring text = L"t" + std::to_wstring(i);
    HistoryMakeStringRecord(rec, reinterpret_cast<const uint16_t*>(text.c_str()), (int)text.size(), 0);
    ASSERT_EQ(1, HistoryInsert(list.ref(), rec, 0, 0, 0, 1));
  }
  EXPECT_EQ(256, HistoryCount(list.ref()));
  EXPECT_EQ(1, HistoryCheck(list.ref()));
  auto e = list.Entries();
  EXPECT_EQ(L"t299", e.front().text);
  EXPECT_EQ(L"t44", e.back().text);
}

// A record that keeps more than its name (like a file record): a new length for the
// same name replaces the old record; returnOld brings the old one back to the front.
TEST(HistoryList, LongerRecordOfTheSameName) {
  TestList list;
  list.Fill({L"a", L"doc.txt", L"b"});
  std::vector<uint8_t> rec = TestList::Record(L"DOC.TXT");
  // "DOC.TXT" has length 22 and becomes 28. No check word is placed at the new end, so the insert
  // has to supply one for the list to be walkable afterwards.
  uint16_t len = HistoryRecordLength(rec.data()) + 6;  // six more payload bytes
  rec[0] = (uint8_t)len;
  rec[1] = (uint8_t)(len >> 8);
  ASSERT_EQ(1, HistoryInsert(list.ref(), rec.data(), 0, 20, 0, 0));
  EXPECT_EQ(Parse({L"DOC.TXT", L"a", L"b"}), list.Entries());
  EXPECT_EQ(len, HistoryRecordLength(HistoryGetAt(list.ref(), 0)));

  std::vector<uint8_t> ask = TestList::Record(L"B");
  uint16_t askLen = HistoryRecordLength(ask.data()) + 4;
  ask[0] = (uint8_t)askLen;
  ask[1] = (uint8_t)(askLen >> 8);
  ASSERT_EQ(1, HistoryInsert(list.ref(), ask.data(), 0, 20, 1, 0));
  EXPECT_EQ(Parse({L"b", L"DOC.TXT", L"a"}), list.Entries());
  // With returnOld set, the caller's buffer is overwritten: the length asked for was 14, the
  // stored "b" has 6 + 2 + 2 = 10. The buffer must have room for the old record.
  EXPECT_EQ(10, HistoryRecordLength(ask.data()));  // the old record came back
}

TEST(HistoryList, MoveRecordAfter) {
  TestList list;
  list.Fill({L"x", L"yy", L"zzz", L"w"});
  // Records change place, so pointers are fetched again for the next call. That one asks to move a
  // record behind an earlier one, which is refused.
  EXPECT_EQ(1, MoveRecordAfter(list.ref(), HistoryGetAt(list.ref(), 0), HistoryGetAt(list.ref(), 2)));
  EXPECT_EQ(Parse({L"yy", L"zzz", L"x", L"w"}), list.Entries());
  EXPECT_EQ(0, MoveRecordAfter(list.ref(), HistoryGetAt(list.ref(), 2), HistoryGetAt(list.ref(), 0)));
}

TEST(HistoryList, ClearKeepsPinnedOnRequest) {
  TestList list;
  list.Fill({L"a", L"b*", L"c", L"d*"});
  HistoryClear(list.ref(), 1);
  EXPECT_EQ(Parse({L"b*", L"d*"}), list.Entries());
  HistoryClear(list.ref(), 0);
  EXPECT_EQ(0, HistoryCount(list.ref()));
}

// Random adds, removals and pin changes against a plain model of the rules.
TEST(HistoryList, RandomOperationsFollowTheModel) {
  TestList list(65536);
  std::vector<Entry> model;
  const int maxCount = 8;
  uint32_t seed = 12345;
  // The low bits of such a generator repeat quickly, so they are shifted out. The fixed seed makes
  // a failing step number repeatable.
  auto next = [&]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int step = 0; step < 4000; step++) {
    uint32_t op = next() % 10;
    if (op < 6) {
      // Fourteen words against a limit of eight give both repeats and new texts on a full list.
      std::wstring text = L"w" + std::to_wstring(next() % 14);
      size_t e = 0;
      while (e < model.size() && model[e].text != text) e++;
      int expected = 1;
      if (e < model.size()) {
        Entry moved = model[e];
        model.erase(model.begin() + e);
        model.insert(model.begin(), moved);
      } else {
        int n = (int)model.size();
        int u = -1;
        // Leaves u at the last unpinned entry, or at -1 when there is none, in which case a full
        // list refuses the text.
        for (int i = 0; i < n && i < maxCount; i++)
          if (!model[i].pinned) u = i;
        if (n >= maxCount && u < 0) {
          expected = 0;
        } else {
          // The entry to be dropped is moved to the last place, so the resize below removes it and
          // not a pinned one. With u = 5 and entries 6 and 7 pinned, 5 goes to index 7 and the
          // pinned ones shift to 5 and 6 before the new entry is put in front.
          if (n >= maxCount && u < maxCount - 1 && model[maxCount - 1].pinned) {
            Entry moved = model[u];
            model.erase(model.begin() + u);
            model.insert(model.begin() + maxCount - 1, moved);
          }
          model.insert(model.begin(), {text, false});
          if ((int)model.size() > maxCount) model.resize(maxCount);
        }
      }
      ASSERT_EQ(expected, list.Add(text, 1, maxCount)) << "step " << step;
    } else if (op < 8) {
      if (model.empty()) continue;
      int n = (int)(next() % model.size());
      model.erase(model.begin() + n);
      HistoryRemoveAt(list.ref(), n);
    } else {
      if (model.empty()) continue;
      int n = (int)(next() % model.size());
      model[n].pinned = !model[n].pinned;
      uint8_t* rec = HistoryGetAt(list.ref(), n);
      // Flags can change in place because the check word depends on the length alone.
      HistorySetRecordFlags(rec, (uint16_t)(HistoryRecordFlags(rec) ^ HISTORY_FLAG_PINNED));
    }
    ASSERT_EQ(1, HistoryCheck(list.ref())) << "step " << step;
    ASSERT_EQ(model, list.Entries()) << "step " << step;
  }
}

// Another process may leave any bytes in a list area: walks and changes must stay
// inside the area and leave a sound list behind.
TEST(HistoryList, GarbageAreasStayBounded) {
  uint32_t seed = 777;
  auto next = [&]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int round = 0; round < 300; round++) {
    uint32_t capacity = 16 + next() % 600;
    // the area sits at the end of a larger buffer whose tail shows any write past it
    std::vector<uint8_t> buffer(capacity + 64, 0xA5);
    // The list code is told only the capacity; the 64 bytes behind it must still be 0xA5 at the
    // end of the round.
    HistoryRef ref = {buffer.data(), capacity};
    for (uint32_t i = 0; i < capacity; i++) buffer[i] = (uint8_t)next();
    if (round % 3 == 0) {  // plausible lengths make deeper walks
      for (uint32_t off = 4; off + 2 <= capacity; off += 2 + (next() % 40)) {
        uint16_t len = (uint16_t)(8 + 2 * (next() % 20));
        buffer[off] = (uint8_t)len;
        buffer[off + 1] = 0;
        if (off + len + 2 <= capacity) {
          buffer[off + len] = (uint8_t)~len;
          buffer[off + len + 1] = 0xFF;
          // Together with the loop's own step of at least 2, which passes the check word, the next
          // length can land directly behind this record and form a chain.
          off += len;
        }
      }
    }
    HistoryCount(ref);
    ASSERT_EQ(1, HistoryCheck(ref)) << "round " << round;
    std::vector<uint8_t> rec = TestList::Record(L"fresh entry");
    // Return values are ignored, as a small area may rightly refuse: this record has length 30 and
    // the smallest area is 16 bytes.
    HistoryInsert(ref, rec.data(), (int)(next() & 1), (int)(next() % 5), 0, 0);
    HistoryAppend(ref, rec.data());
    HistorySetAt(ref, (int)(next() % 4), rec.data(), TestList::Record(L"").data());
    HistoryRemoveAt(ref, 0);
    ASSERT_EQ(1, HistoryCheck(ref)) << "round " << round;
    for (size_t i = capacity; i < buffer.size(); i++) ASSERT_EQ(0xA5, buffer[i]) << "round " << round;
  }
}

}  // namespace

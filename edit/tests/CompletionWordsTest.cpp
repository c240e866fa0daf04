// Word completion's pure part: the word before the caret by word mode, the candidate list's
// orders and merges, plain-text matching and narrowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/Completion.h"

namespace {

std::vector<std::string> Joined(WORDLIST* list) {
  int length = 0;
  const char* p = WordListJoin(list, 0, &length);
  std::vector<std::string> out;
  for (; *p; p += strlen(p) + 1) out.push_back(p);
  return out;
}

struct WordCase {
  int mode;
  const char* line;     // the caret at its end
  int kind;
  int allowSymbol;
  const char* want;     // null: no word
};

TEST(CompletionWord, BeforeTheCaretByMode) {
  const WordCase cases[] = {
      {0, "int pri", 1, 0, "pri"},
      {0, "x = foo_bar9", 1, 0, "foo_bar9"},
      {0, "x = 9abc", 1, 0, "abc"},              // a digit may not begin a word
      {0, "text ", 1, 0, nullptr},               // a space before the caret: no word
      {0, "a + (", 1, 1, "("},                   // a lone symbol when one is asked for
      {0, "a + (", 1, 0, nullptr},
      {3, "<p>&am", 1, 0, "&am"},                // markup: the prefix character belongs to the word
      {3, "text <di", 1, 0, "<di"},
      {2, "obj.memb", 1, 0, "obj.memb"},         // dotted names run over the dot
      {0, "\x82\xa0\x82\xa2\x83\x41\x83\x43", 2, 0, "\x83\x41\x83\x43"},  // the katakana run after hiragana
      {0, "\x8a\xbf\x8e\x9a", 2, 0, "\x8a\xbf\x8e\x9a"},                  // kanji
      {0, "\x81\x40\x81\x40", 2, 0, nullptr},    // full-width spaces are no Japanese word
  };
  uint8_t table[128];
  BuildWordCharTable(table, "", "", "");
  for (const WordCase& c : cases) {
    CompletionClassifiers k;
    ChooseCompletionClassifiers(&k, c.mode, table);
    int start = -1, chars = 0;
    const int caret = static_cast<int>(strlen(c.line));
    const int found = FindWordBeforeColumn(c.line, caret, &k, c.kind, c.allowSymbol, &start, &chars);
    if (!c.want) {
      EXPECT_EQ(found, 0) << c.line;
      continue;
    }
    ASSERT_EQ(found, 1) << c.line;
    EXPECT_EQ(std::string(c.line + start), c.want) << c.line;
  }
}

TEST(CompletionWord, EightyOneCharactersAreTooMany) {
  CompletionClassifiers k;
  ChooseCompletionClassifiers(&k, 0, nullptr);
  int start = 0, chars = 0;
  const std::string eighty(80, 'a'), more(81, 'a');
  EXPECT_EQ(FindWordBeforeColumn(eighty.c_str(), 80, &k, 1, 0, &start, &chars), 1);
  EXPECT_EQ(chars, 80);
  EXPECT_EQ(FindWordBeforeColumn(more.c_str(), 81, &k, 1, 0, &start, &chars), 0);
}

TEST(CompletionWord, TableModeTakesTheExtraLists) {
  uint8_t config[64] = {64, 0};
  // An empty UTF-16 text at +34, then "$" (prefix and start), "-" (continues), "!" (ends).
  const char lists[] = "$\0-\0!\0";
  memcpy(config + 36, lists, sizeof lists);
  char read[3][32];
  ReadWordCharLists(config, sizeof config, read);
  EXPECT_STREQ(read[0], "$");
  EXPECT_STREQ(read[1], "-");
  EXPECT_STREQ(read[2], "!");
  uint8_t table[128];
  BuildWordCharTable(table, read[0], read[1], read[2]);
  EXPECT_EQ(table['$'], 9);
  EXPECT_EQ(table['a'], 3);
  EXPECT_EQ(table['7'], 2);
  CompletionClassifiers k;
  ChooseCompletionClassifiers(&k, 15, table);
  int start = 0, chars = 0;
  ASSERT_EQ(FindWordBeforeColumn("x $ab-c", 7, &k, 1, 0, &start, &chars), 1);
  EXPECT_EQ(start, 2);
}

TEST(CompletionList, OrdersCaseAndJoin) {
  WORDLIST list;
  WordListInit(&list, 0);
  EXPECT_EQ(std::string(WordListJoin(&list, 0, nullptr), 1), std::string("\0", 1));
  int length = 0;
  WordListJoin(&list, 0, &length);
  EXPECT_EQ(length, 1);   // an empty list joins to one NUL
  WordListAdd(&list, "Abc", 3, 20, 0);
  WordListAdd(&list, "abc", 3, 10, 0);   // the same word without case: the better rank stays
  WordListAdd(&list, "abcd", 4, 10, 0);  // equal ranks keep their order of arrival
  WordListAdd(&list, "ab", 2, 30, 0);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(Joined(&list), (std::vector<std::string>{"Abc", "abcd", "ab"}));
  // Text order: "ab" before "abc" before "abcd".
  EXPECT_STREQ(list.pool.data + WordListEntry(&list, list.firstText)->offset, "ab");
  WordListFree(&list);

  WordListInit(&list, 0);
  WordListAdd(&list, "Abc", 3, 1, 1);
  WordListAdd(&list, "abc", 3, 1, 1);
  EXPECT_EQ(list.count, 2);   // with case: two words
  WordListFree(&list);
}

TEST(CompletionList, KeepLargerAndAppend) {
  WORDLIST above, main;
  WordListInit(&above, 1);
  WordListInit(&main, 0);
  WordListAdd(&above, "far", 3, 0xFFFFFFF0u, 0);
  WordListAdd(&above, "near", 4, 0xFFFFFFF8u, 0);
  WordListAdd(&above, "far", 3, 0xFFFFFFFEu, 0);   // found again nearer: the larger rank wins
  EXPECT_EQ(Joined(&above), (std::vector<std::string>{"near", "far"}));
  WordListAdd(&main, "below", 5, 1, 0);
  WordListAppend(&main, &above);
  EXPECT_EQ(Joined(&main), (std::vector<std::string>{"below", "near", "far"}));
  WordListFree(&above);
  WordListFree(&main);
}

TEST(CompletionList, SectionIsBoundedByItsSize) {
  WORDLIST src, dst;
  WordListInit(&src, 0);
  WordListInit(&dst, 0);
  WordListAdd(&src, "alpha", 5, 7, 0);
  WordListAdd(&src, "beta", 4, 3, 0);
  std::vector<uint8_t> section(sizeof(WORDLIST));
  memcpy(section.data(), &src, sizeof(WORDLIST));
  section.insert(section.end(), src.pool.data, src.pool.data + src.pool.length);
  section.insert(section.end(), src.entries.data, src.entries.data + src.count * sizeof(WORDLIST_ENTRY));
  // One byte short: the answer is refused, not read past its end.
  EXPECT_EQ(WordListAddFromSection(&dst, section.data(), static_cast<uint32_t>(section.size() - 1), 0, 1, nullptr, nullptr), 0);
  ASSERT_EQ(WordListAddFromSection(&dst, section.data(), static_cast<uint32_t>(section.size()), 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(Joined(&dst), (std::vector<std::string>{"beta", "alpha"}));
  EXPECT_EQ(WordListEntry(&dst, dst.firstRank)->rank, 4u);   // another window's words follow on equal distance
  WordListFree(&src);
  WordListFree(&dst);
}

struct ScanCase {
  const char* text;
  const char* prefix;
  int findMiddle, lineMode, sort, caseSensitive;
  std::vector<std::string> want;
};

TEST(CompletionText, Matching) {
  const ScanCase cases[] = {
      {"print private pri\n", "pri", 0, 0, 1, 0, {"print", "private", "pri"}},
      {"foo_bar bar_x\n", "bar", 0, 0, 1, 0, {"bar_x"}},                   // not inside foo_bar
      {"foo_bar bar_x\n", "bar", 1, 0, 1, 0, {"foo_bar", "bar_x"}},        // find-middle: the whole word
      {"Print print\n", "pri", 0, 0, 1, 1, {"print"}},                     // the prefix with case
      {"print printf\n", "pri", 0, 0, 3, 0, {"printf", "print"}},          // sort 3: longer first
      {"a for b\nnothing\nx forth\r\n", "for", 0, 1, 1, 0, {"a for b", "x forth"}},  // line mode: whole lines
      {"\x83\x70pri\n", "pri", 0, 0, 1, 0, {"pri"}},                       // after a double-byte pair
  };
  uint8_t table[128];
  BuildWordCharTable(table, "", "", "");
  CompletionClassifiers k;
  ChooseCompletionClassifiers(&k, 0, table);
  for (const ScanCase& c : cases) {
    WORDLIST list;
    WordListInit(&list, 0);
    CompletionScan scan = {&k, c.caseSensitive, c.caseSensitive, c.sort, c.findMiddle, c.lineMode};
    ASSERT_EQ(CollectTextWords(&list, c.prefix, static_cast<int>(strlen(c.prefix)), c.text,
                               static_cast<int>(strlen(c.text)), &scan, kRankText, nullptr, nullptr), 1);
    EXPECT_EQ(Joined(&list), c.want) << c.text;
    WordListFree(&list);
  }
}

TEST(CompletionText, NarrowingKeepsWhatMatches) {
  struct Case {
    const char* item;
    const char* word;
    int caseSensitive, contain, loose, fileBox, want;
  } cases[] = {
      {"printf", "pri", 0, 0, 0, 0, 1},
      {"Printf", "pri", 0, 0, 0, 0, 1},
      {"Printf", "pri", 1, 0, 0, 0, 0},
      {"sprintf", "pri", 0, 0, 0, 0, 0},
      {"sprintf", "pri", 0, 1, 0, 0, 1},         // containment
      {"sprintf", "pri", 0, 0, 1, 0, 1},         // byte +5: contains it, does not begin with "pr"
      {"prxpri", "pri", 0, 0, 1, 0, 0},          // ... but begins with "pr": dropped
      {"pr", "pri", 0, 0, 0, 0, 0},              // shorter than the word
      {"src\\main.c", "ma", 0, 0, 0, 1, 1},      // a file box matches the name part
      {"\x01 (Folder)\tsrc", "sr", 0, 0, 0, 0, 1},  // a labelled item matches by its text
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompletionItemMatches(c.item, c.word, c.caseSensitive, c.contain, c.loose, c.fileBox), c.want)
        << c.item << " / " << c.word;
}

}  // namespace

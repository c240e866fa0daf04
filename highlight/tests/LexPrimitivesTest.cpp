/*
 * Calls the scanning helpers directly on byte ranges, without running a whole language pass. Lex
 * supplies the text object and view that many of them ask for, and the symbol lists are built by
 * hand in the zero-separated form of the settings. The region stack test works on a stack of its
 * own instead of the view's. The pattern tests go through the shared regular-expression library.
 */
#include <gtest/gtest.h>
#include <string.h>
#include "highlight/tests/HighlightTestSupport.h"
#include "regex/RegexCalls.h"

namespace {

struct Lex {
  HighlightDoc d;
  CText* t() { return d.doc.t; }
};

}  // namespace

TEST(LexPrimitives, Scanners) {
  Lex x;
  {
    const char s[] = "  \t\x81\x40x";
    const char* p = s;
    EXPECT_TRUE(SkipBlanks(&p, s + sizeof s - 1));
    EXPECT_EQ('x', *p);   // past the full-width space
  }
  struct NumberCase {
    const char* text;
    int result;
  } const numbers[] = {{"x2", 0}, {"a+12", 1}, {"0x1F", 1}, {"g0x1F", 0}, {"12", 1}, {"x", 0}, {"a_0x10", 0}};
  // The helper gets the last character and the start of the text and looks backwards. "a+12" ends
  // in a number because "+" separates it, while the 2 of "x2" belongs to a name.
  for (const NumberCase& c : numbers) {
    size_t n = strlen(c.text);
    EXPECT_EQ(c.result, EndsWithNumber(x.t(), c.text + n - 1, c.text)) << c.text;
  }
  struct RegexCase {
    const char* text;
    int result;
  } const regexes[] = {{"split", 0}, {"if", 1}, {"elif", 0}, {"x=", 1}, {"(", 1}, {"$a", 0}, {"print", 1},
                       {"or", 1},    {"for", 0}};
  // The whole word before the position decides: "if" may precede a regular expression, but "elif",
  // which merely ends in it, may not.
  for (const RegexCase& c : regexes) {
    size_t n = strlen(c.text);
    EXPECT_EQ(c.result, PrecedesRegex(x.t(), c.text + n - 1, c.text)) << c.text;
  }
  {
    const char s[] = "\"\\\"\"tail";
    int closed = 0;
    // Bytes 1 and 2 are an escaped quote, so the quote at 3 closes and the result is the byte
    // after it. An unclosed string gives the end of the range and closed 0.
    EXPECT_EQ(s + 4, SkipQuotedString(s, s + strlen(s), '"', x.t(), &closed));
    EXPECT_EQ(1, closed);
    const char open[] = "\"abc";
    EXPECT_EQ(open + 4, SkipQuotedString(open, open + 4, '"', x.t(), &closed));
    EXPECT_EQ(0, closed);
    // the trail byte 0x5C of this pair is no backslash
    const char pair[] = "\"\x95\x5C\"x";
    EXPECT_EQ(pair + 4, SkipQuotedString(pair, pair + 5, '"', x.t(), &closed));
  }
  const char w[] = "Define(x)";
  EXPECT_TRUE(MatchWordAt(x.t(), w, w + 9, "define", 6));
  // "def" is refused because the word in the text goes on; the match above ignores case.
  EXPECT_FALSE(MatchWordAt(x.t(), w, w + 9, "def", 3));
  char c = '{';
  CloseBracketOf(&c);
  EXPECT_EQ('}', c);
}

TEST(LexPrimitives, PreprocessorLists) {
  Lex x;
  // Same layout as HighlightDoc::SetList: a zero after each item and one more at the end.
  auto list = [](std::vector<std::string> items) {
    std::string s;
    for (auto& i : items) s += i + std::string(1, '\0');
    return s + std::string(1, '\0');
  };
  std::string colored = list({"//color:3", "FOO"});
  DefinedMatch m;
  const char foo[] = " FOO rest";
  EXPECT_EQ(1, MatchDefinedSymbol(x.t(), foo, foo + strlen(foo), colored.data(), &m));
  // The class comes from the "//color:3" entry ahead of FOO, and the length leaves out the blank
  // before the symbol.
  EXPECT_EQ(22, m.cls);
  EXPECT_EQ(3, m.length);
  std::string all = list({"//all"});
  // "//all" matches a symbol that is not listed, and the result 2 tells this from a match by name.
  EXPECT_EQ(2, MatchDefinedSymbol(x.t(), foo, foo + strlen(foo), all.data(), &m));
  EXPECT_EQ(0, MatchDefinedSymbol(x.t(), "FOOD", "FOOD" + 4, colored.data(), &m));
  std::string conditions = list({"defined(X)"});
  // Blanks and the trailing comment do not count, so this equals the listed "defined(X)".
  const char cond[] = "defined ( X ) /* note */";
  EXPECT_EQ(1, MatchIfExpression(cond, cond + strlen(cond), conditions.data(), &m));
  char buffer[8];
  EXPECT_EQ(3, CompactExpression("a b c d e f g h", "a b c d e f g h" + 15, buffer, buffer + 3));
  EXPECT_STREQ("ab", buffer);
}

TEST(LexPrimitives, RegionStackLimitsAndRows) {
  Lex x;
  x.d.Load("a\nb\nc\n");
  REGION_STACK s;
  InitRegionStack(&s, &x.d.view);
  // The stack takes eight entries; the ninth push leaves the depth at 8.
  for (int i = 0; i < 9; i++) PushRegion(&s, 0, "EOT", 3, 0, 0, 1, 1, 25, nullptr, 0, 0, nullptr);
  EXPECT_EQ(8, s.depth);
  EXPECT_EQ(1, s.startRows[0]);
  SetRegionEndRows(&s, 1);
  // The end is stored as the row after the one given: row 1 becomes 2.
  EXPECT_EQ(2, s.endRows[7]);
  PopRegion(&s);
  EXPECT_EQ(7, s.depth);
  EXPECT_STREQ("EOT", s.entries[0].endText);
  // a longer end text in a reused slot gets a buffer of its own
  ClearRegionStack(&s);
  PushRegion(&s, 0, "LONGER_NAME", 11, 0, 0, 1, 1, 25, nullptr, 0, 0, nullptr);
  EXPECT_STREQ("LONGER_NAME", s.entries[0].endText);
  FreeRegionStack(&s);
  EXPECT_EQ(0, s.slotsInUse);
}

TEST(LexPrimitives, EndPatternFromBeginGroups) {
  Lex x;
  REGEX_LIBRARY* lib = TestRegexLibrary();
  ASSERT_TRUE(IsRegexLibraryBound(lib));
  JRE2_RECORD begin;
  ASSERT_TRUE(OpenHilightRegex(lib, 932, &begin, "<<(\\w+)", nullptr));
  struct Case {
    const char* text;
    int escape;
    const char* expected;
  } const cases[] = {{"<<EOT", 1, "^EOT$"}, {"<<a_b", 0, "^a_b$"}};
  for (const Case& c : cases) {
    // The record is reused for each text, so its start goes back to 0 before matching.
    begin.start = 0;
    ASSERT_TRUE(CallJre2Match(lib, &begin, c.text, (int)strlen(c.text)));
    const char templ[] = "^\\1$";
    // The reference \1 in the template is replaced by what group 1 of the begin match caught, here
    // EOT. With escape 1, characters special to the pattern are quoted, as the a.b case below
    // shows.
    char* p = BuildEndPattern(&x.d.view, &begin, "<<(\\w+)", 0, templ, 4, c.escape, c.text);
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ(c.expected, p);
    FreeEndPattern(p);
  }
  JRE2_RECORD dot;
  ASSERT_TRUE(OpenHilightRegex(lib, 932, &dot, "=(.+)", nullptr));
  dot.start = 0;
  ASSERT_TRUE(CallJre2Match(lib, &dot, "=a.b", 4));
  char* p = BuildEndPattern(&x.d.view, &dot, "=(.+)", 0, "^\\1$", 4, 1, "=a.b");
  EXPECT_STREQ("^a\\.b$", p);
  FreeEndPattern(p);
  // a reference to a group that does not exist becomes a reference of the end itself
  p = BuildEndPattern(&x.d.view, &dot, "=(.+)", 0, "(x)\\2", 5, 1, "=a.b");
  EXPECT_STREQ("(x)\\1", p);
  FreeEndPattern(p);
  // too long a result gives no pattern
  std::string longText = "=" + std::string(300, 'z');
  dot.start = 0;
  ASSERT_TRUE(CallJre2Match(lib, &dot, longText.c_str(), (int)longText.size()));
  EXPECT_EQ(nullptr, BuildEndPattern(&x.d.view, &dot, "=(.+)", 0, "\\1", 2, 0, longText.c_str()));
  CloseHilightRegex(lib, &begin);
  CloseHilightRegex(lib, &dot);
}

TEST(LexPrimitives, PartsSeparatedByFormFeed) {
  REGEX_LIBRARY* lib = TestRegexLibrary();
  // The separator is the two characters backslash and f. Parts a+, b+ and c+ match aa, bbb and c,
  // so they end at 2, 5 and 6; part 0 and a part beyond the third give 0.
  const char pattern[] = "a+\\fb+\\fc+";
  const char found[] = "aabbbc";
  EXPECT_EQ(0, TagPartEnd(lib, 932, 1, pattern, 0, found, 6));
  EXPECT_EQ(2, TagPartEnd(lib, 932, 1, pattern, 1, found, 6));
  EXPECT_EQ(5, TagPartEnd(lib, 932, 1, pattern, 2, found, 6));
  EXPECT_EQ(6, TagPartEnd(lib, 932, 1, pattern, 3, found, 6));
  EXPECT_EQ(0, TagPartEnd(lib, 932, 1, pattern, 5, found, 6));
}

// Highlight words, found strings, links and numbers.
#include <gtest/gtest.h>
#include <string.h>
#include "highlight/GenericPasses.h"
#include "highlight/tests/HighlightTestSupport.h"
#include "regex/RegexCalls.h"

namespace {

// The runs of line 1 after the passes of the paint mode.
std::string Line1(HighlightDoc& d, const std::string& text) {
  d.Load(text + "\n");
  return d.Describe(0);
}

std::string Map1(HighlightDoc& d, const std::string& text) {
  d.Load(text + "\n");
  COLOR_LINE line;
  InitColorLine(&line);
  ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_PAINT);
  std::string m = ClassMap(&line);
  FreeColorLine(&line);
  return m;
}

}  // namespace

TEST(HighlightWords, PlainWordsTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> words;
    const char* text;
    const char* classes;
  } const cases[] = {
      // for and foreach share a first byte: both colour; the overlay keeps the first
      {"overlapping words", {{"for", 0x01}, {"foreach", 0x41}}, "foreach x", "7777777.."},
      {"whole word only", {{"if", 0x21}}, "if elif", "44....."},
      {"ignore case", {{"Select", 0x09}}, "SELECT x", "444444.."},
      {"especially class", {{"x", 0xC3}}, "a x", "..y"},
      {"not inside a double-byte character", {{"A", 0x01}}, "\x83\x41 A", "...4"},
  };
  for (const Case& c : cases) {
    HighlightDoc d;
    for (const auto& w : c.words) d.AddWord(w.first, w.second);
    EXPECT_EQ(c.classes, Map1(d, c.text).substr(0, strlen(c.text))) << c.name;
  }
}

TEST(HighlightWords, LineHighlightColoursTheLineOnce) {
  HighlightDoc d;
  d.AddWord("TODO", 0x45);
  d.Load("TODO a TODO\n");
  COLOR_LINE line;
  InitColorLine(&line);
  ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_PAINT);
  EXPECT_EQ((uint32_t)CLASS_LINE_HIGHLIGHT2, line.lineClass);
  EXPECT_EQ("0:9|11", DescribeLine(&line));
  FreeColorLine(&line);
}

TEST(HighlightWords, RegularExpressionWords) {
  HighlightDoc d;
  ASSERT_TRUE(IsRegexLibraryBound(TestRegexLibrary()));
  d.AddWord("[0-9]*", 0x11);   // can match empty: the search steps on, it does not loop
  d.AddWord("b+", 0x31);       // whole word only
  EXPECT_EQ("..444.44...44", Map1(d, "ab123 bb a bb").substr(0, 13));
  EXPECT_NE(nullptr, d.settings->wordPatterns);
}

TEST(FoundStrings, PlainAndExpressionSearches) {
  struct Case {
    const char* name;
    const char* search;
    uint32_t options;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"ignore case", "abc", 0, "x ABC abc", "0:0 2:0+10000 5:0 6:0+10000|9"},
      {"case sensitive", "abc", FOUND_CASE, "x ABC abc", "0:0 6:0+10000|9"},
      {"whole word", "ab", FOUND_WHOLE_WORD | FOUND_CASE, "ab abc", "0:0+10000 2:0|6"},
      {"expression", "b+", FOUND_REGEX | FOUND_CASE, "abbcb", "0:0 1:0+10000 3:0 4:0+10000|5"},
  };
  for (const Case& c : cases) {
    HighlightDoc d;
    d.view.foundHighlightOn = 1;
    JRE2_RECORD expression;
    d.view.found.text = c.search;
    d.view.found.length = (int32_t)strlen(c.search);
    d.view.found.options = c.options;
    if (c.options & FOUND_REGEX) {
      ASSERT_TRUE(OpenHilightRegex(TestRegexLibrary(), 932, &expression, c.search, nullptr));
      d.view.found.expression = &expression;
      d.view.found.expressionOpen = 1;
    }
    EXPECT_EQ(c.expected, Line1(d, c.text)) << c.name;
    if (c.options & FOUND_REGEX) CloseHilightRegex(TestRegexLibrary(), &expression);
  }
}

TEST(FoundStrings, LookaheadWithALineBreakFlagsNothing) {
  HighlightDoc d;
  d.view.foundHighlightOn = 1;
  JRE2_RECORD expression;
  ASSERT_TRUE(OpenHilightRegex(TestRegexLibrary(), 932, &expression, "a(?!b)", nullptr));
  d.view.found = FoundHighlight{"a(?!b)", 6, FOUND_REGEX | FOUND_CASE, &expression, nullptr, 1, 1, 0, 0, 0};
  EXPECT_EQ("0:0|3", Line1(d, "aaa"));
  CloseHilightRegex(TestRegexLibrary(), &expression);
}

TEST(FoundStrings, AdditionalRuleOnlyInComments) {
  HighlightDoc d(5);
  d.view.foundHighlightOn = 1;
  d.view.found = FoundHighlight{"x", 1, FOUND_CASE | FOUND_RULE, nullptr, nullptr, 0, 0, 0, 0, 0xC00000 | 0x20000};
  EXPECT_EQ("0:0 4:3 6:3+10000|7", Line1(d, "x = /*x"));
}

TEST(Links, UrlMailFileNumberTable) {
  struct Case {
    const char* name;
    const char* text;
    const char* classes;   // b URL, c mail, l file name
  } const cases[] = {
      {"web url", "see http://a.b/c d", "....bbbbbbbbbbbb.."},
      {"in parentheses", "(http://a.b/c)", ".bbbbbbbbbbbb."},
      {"balanced parentheses stay", "http://a/b(c)d x", "bbbbbbbbbbbbbb.."},
      {"after <", "<http://a b>", ".bbbbbbbb..."},
      {"japanese host", "http://\x93\xfa\x96\x7b.jp/x y", "bbbbbbbbbbbbbbbb.."},
      {"runs into double-byte text", "http://ab\x93\xfa", "bbbbbbbbb.."},
      {"not after a letter", "xhttp://a", "........."},
      {"mail", "to a.b@c.d?x", "...ccccccc.."},
      {"mail without a dot", "a@bc x", "......"},
      {"file with drive", "C:\\dir\\a.txt", "llllllllllll"},
      {"relative file", "..\\a\\b.c", "llllllll"},
      {"dot after a separator", "a\\.x b", "......"},
      {"digit extension", "a.1x", "...."},
  };
  for (const Case& c : cases) {
    HighlightDoc d;
    FileTypeFields& m = d.settings->fields.config.more;
    m.ColorUrl = m.ColorEmail = m.ColorFN = 1;
    EXPECT_EQ(c.classes, Map1(d, c.text).substr(0, strlen(c.text))) << c.name;
  }
}

// Number class 37 shows as '|'.
TEST(Links, Numbers) {
  struct Case {
    const char* text;
    const char* classes;
  } const cases[] = {
      {"-12 (1)-3 1.e5 1e+5 0x1F", "|||..|..|......||||.||||"},
      {"0b101l 0b2 x1 1.5f", "||||||........||||"},
      // the minus is no word character: "-1" stands as a word after a letter too
      {"a-1 ;-1", ".||..||"},
  };
  for (const Case& c : cases) {
    HighlightDoc d;
    d.settings->fields.config.more.ColorNum = 1;
    EXPECT_EQ(c.classes, Map1(d, c.text).substr(0, strlen(c.text))) << c.text;
  }
}

TEST(Links, OnlyInsideComments) {
  HighlightDoc d(6);
  FileTypeFields& m = d.settings->fields.config.more;
  m.ColorUrl = 1;
  m.CustomEUF = 0x2000;
  EXPECT_EQ("0:0 13:3 15:11+400|25", Line1(d, "x http://a.b ' http://c.d"));
}

TEST(Links, CustomUrlPattern) {
  HighlightDoc d;
  FileTypeFields& m = d.settings->fields.config.more;
  m.ColorUrl = 1;
  m.CustomEUF = 0x10 | 0x20 | 0x40;
  m.EufAnyFirst = 1;
  d.settings->further.LinkMaster = 1;
  d.settings->further.LinkEnable[1] = 1;
  strcpy(d.settings->further.LinkPattern[1], "wiki:[a-z]+");
  EXPECT_EQ("0:0 2:11+400 11:0|12", Line1(d, "a wiki:page "));
}

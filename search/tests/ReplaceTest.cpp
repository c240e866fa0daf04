/*
 * Runs the replace commands on small in-memory documents and compares the text, the edit counts,
 * the undo groups and the message boxes they leave behind. A test gives a SearchDoc its text,
 * pattern, replacement and options, then calls a command on d.st; what the command reports to its
 * host is read back from the same object. Replace mode has to be on before a search command will
 * replace, and ReplaceEverything turns it on itself. Table-driven tests build a new SearchDoc for
 * each case, so no caret, range or undo state carries over. The conversion tests also need the
 * TwTestFilter library in the folder of the test program.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "platform/InternalText.h"
#include "search/ConversionFilter.h"
#include "search/ReplaceAll.h"
#include "search/SearchCommands.h"
#include "search/SearchLoops.h"
#include "search/SearchReplace.h"
#include "search/SearchStrings.h"
#include "search/tests/SearchTestSupport.h"

namespace {

// One table row: the document before and after, the two option values, and the number of
// replacements the command must return. The name is printed when a row fails.
struct ReplaceCase {
  const char* name;
  std::string text, find, replace;
  int regex, caseSensitive;
  std::string after;
  int count;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Replace all from the top, as the replace dialog's "Replace All" runs it.
int ReplaceEverything(SearchDoc& d) {
  d.options.replaceMode = 1;
  // Gives the number of replacements: 0 when nothing matched and -2 when the document is
  // read-only.
  return ReplaceAllCommand(d.st, 0, 0, 1);
}

// Gives eight bytes, four for each half of the pair, so a match boundary can fall between the
// halves.
std::string Pair() {   // U+1F600 as the document holds it: two escapes
  char out[16];
  const WCHAR units[2] = {0xD83D, 0xDE00};
  int n = EncodeInternalCp(932, out, sizeof out, units, 2, 1, nullptr);
  return std::string(out, (size_t)n);
}

}  // namespace

// Besides the text, each row checks the bookkeeping: one undo group, no edit outside it, the group
// closed again, and one message box with the count.
TEST(Replace, ReplaceAllGivesTheExpectedText) {
  // Rows worth tracing: "x*" on "abc" matches empty before a, b and c and at the line end, so four
  // dashes go in. "a*" on "aab" takes "aa" and then the line end; the place between "aa" and b
  // gives no extra empty match, hence two. In Shift-JIS the second byte of 表 equals a backslash,
  // so that row fails if bytes are taken for characters. An \f in the pattern cuts the match into
  // parts: for "key=value", \0 is "key=" and \1 is "value".
  const ReplaceCase cases[] = {
      {"plain", "a-b-a\n", "a", "x", 0, 1, "x-b-x\n", 2},
      {"plain text keeps backslashes", "ab\n", "a", "\\0\\t", 0, 1, "\\0\\tb\n", 1},
      {"whole match twice", "ab cd\n", "[a-z]+", "\\0\\0", 1, 1, "abab cdcd\n", 2},
      {"groups", "john smith\n", "(\\w+) (\\w+)", "\\2, \\1", 1, 1, "smith, john\n", 1},
      {"missing group is empty", "ab\n", "(a)b", "[\\1\\2]", 1, 1, "[a]\n", 1},
      {"escapes", "a\n", "a", "\\t\\x41\\\\\\q", 1, 1, "\tA\\q\n", 1},
      {"empty match advances", "abc\n", "x*", "-", 1, 1, "-a-b-c-\n", 4},
      {"greedy empty-capable match", "aab\n", "a*", "-", 1, 1, "-b-\n", 2},
      {"line starts", "ab\ncd\n", "^", "> ", 1, 1, "> ab\n> cd\n", 2},
      {"line ends", "ab\ncd\n", "$", ";", 1, 1, "ab;\ncd;\n", 2},
      {"line break into the text", "a b c\n", " ", "\\n", 1, 1, "a\nb\nc\n", 2},
      {"lines joined", "a\nb\nx\n", "a\\nb", "ab", 1, 1, "ab\nx\n", 1},
      {"plain text of two lines", "one\ntwo\nthree\n", "one\ntwo", "X", 0, 1, "X\nthree\n", 1},
      {"double-byte", Sjis("表示表\n"), Sjis("表"), "x", 0, 1, Sjis("x示x\n"), 2},
      {"a to aa ends", "aaa\n", "a", "aa", 0, 1, "aaaaaa\n", 3},
      {"folded", "Ab aB\n", "ab", "x", 0, 0, "x x\n", 2},
      {"parts keep the document's case", "Ab aB\n", "ab", "\\0\\0", 1, 0, "AbAb aBaB\n", 2},
      {"part separator", "key=value\n", "\\w+=\\f\\w+", "\\1", 1, 1, "value\n", 1},
      {"parts of a separated pattern", "ab12\n", "[a-z]+\\f[0-9]+", "\\1\\0", 1, 1, "12ab\n", 1},
  };
  for (const ReplaceCase& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find(c.find);
    d.Replace(c.replace);
    d.Options(c.regex, c.caseSensitive);
    int n = ReplaceEverything(d);
    EXPECT_EQ(c.count, n) << c.name;
    EXPECT_EQ(c.after, d.All()) << c.name;
    EXPECT_STORE_OK(d.doc);
    EXPECT_EQ(1, d.undoGroups) << c.name;
    EXPECT_EQ(0, d.editsOutsideGroup) << c.name;
    EXPECT_EQ(0, d.undoDepth) << c.name;
    ASSERT_EQ(1u, d.boxes.size()) << c.name;
    // The wording is the same for every count, so a single replacement also reads "1 items was
    // replaced."
    EXPECT_EQ(std::to_string(c.count) + " items was replaced.", d.boxes[0].text);
    EXPECT_EQ("Vessa Editor", d.boxes[0].caption);
  }
}

TEST(Replace, ReplaceAllIsOneUndoGroupAndRecordsIt) {
  // linkNext and macro each suppress the two group records, which leaves only the record of the
  // replace all.
  struct Case {
    int linkNext, macro;
    size_t records;
  } const cases[] = {{0, 0, 3}, {1, 0, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    SearchDoc d;
    // One match per row, so 40 rows give 40 replacements and 40 edits.
    d.Text(Repeat("word x\n", 40));
    d.Find("x");
    d.Replace("yy");
    d.Options(0);
    d.options.linkNext = (uint8_t)c.linkNext;
    d.macroState = (uint8_t)c.macro;
    EXPECT_EQ(40, ReplaceEverything(d));
    EXPECT_EQ(40, d.edits);
    // The condition reads as (macro and not linkNext): a running macro without linking opens no
    // group here, while the other two cases open one.
    EXPECT_EQ(c.macro && !c.linkNext ? 0 : 1, d.undoGroups);
    EXPECT_EQ(0, d.undoDepth);
    // Begin and end of the group (outside macros, without linking) and the replace all itself.
    ASSERT_EQ(c.records, d.records.size()) << c.linkNext << c.macro;
    if (c.records == 3) {
      EXPECT_EQ(SEARCH_RECORD_REPLACE_GROUP, d.records[0].kind);
      // Value 0 marks the beginning of the group and 1 its end, with the replace all recorded
      // between them.
      EXPECT_EQ(0u, d.records[0].value);
      EXPECT_EQ(SEARCH_RECORD_REPLACE_ALL, d.records[1].kind);
      EXPECT_EQ(SEARCH_RECORD_REPLACE_GROUP, d.records[2].kind);
      EXPECT_EQ(1u, d.records[2].value);
    }
  }
}

// A replacement that contains the search text must not be searched again, or replacing "a" with
// "aa" would never finish.
TEST(Replace, AToAaInARangeEndsAfterTheMatchesItHadBefore) {
  for (int regex = 0; regex <= 1; regex++) {
    SearchDoc d;
    d.Text("a\na a\na\na\n");
    d.Find("a");
    d.Replace("aa");
    d.Options(regex);
    // The range runs from row 1, column 0 to row 2, column 0. The match that starts right at its
    // end still counts: two in row 1 and one in row 2 make three, while rows 0 and 3 stay as they
    // are.
    d.st->range = {1, 1, 0, 2, 0};
    d.CaretAt(1, 0);
    EXPECT_EQ(3, ReplaceEverything(d));
    EXPECT_EQ("a\naa aa\naa\na\n", d.All());
  }
  // A replacement that adds lines moves the range's end with it.
  SearchDoc d;
  d.Text("a\nb\nb\nb\n");
  d.Find("b");
  d.Replace("c\\nc");
  d.Options(1);
  d.st->range = {1, 1, 0, 2, 0};
  d.CaretAt(1, 0);
  EXPECT_EQ(2, ReplaceEverything(d));
  EXPECT_EQ("a\nc\nc\nc\nc\nb\n", d.All());
  // Each of the two replacements turns one row into two, so the last row moves from 2 to 4. The
  // "b" that now stands in row 5 lies outside the range and is kept.
  EXPECT_EQ(4u, d.st->range.lastRow);
}

TEST(Replace, ExpansionGrowsWithExpressionsAndFailsPastItsLimit) {
  // A 1000-byte match: "\0" 20 times needs 20000 bytes, more than the first buffer.
  SearchDoc d;
  std::string match(1000, 'm');
  d.Text("<" + match + ">\n");
  d.Find("m+");
  d.Replace(Repeat("\\0", 20));
  d.Options(1);
  d.options.replaceMode = 1;
  d.CaretAt(0, 0);
  // In replace mode a single find-next both finds the match and replaces it, which takes it
  // through the growing buffer.
  EXPECT_EQ(1, SearchDownCommand(d.st, 0));
  EXPECT_EQ("<" + Repeat(match, 20) + ">\n", d.All());
  EXPECT_TRUE(d.boxes.empty());
  // 1100 copies need more than six doublings: string 510, the text as it was.
  SearchDoc e;
  e.Text("<" + match + ">\n");
  e.Find("m+");
  // 1100 copies of 1000 bytes come to 1,100,000 bytes.
  e.Replace(Repeat("\\0", 1100));
  e.Options(1);
  e.options.replaceMode = 1;
  e.CaretAt(0, 0);
  SearchDownCommand(e.st, 0);
  EXPECT_EQ("<" + match + ">\n", e.All());
  ASSERT_EQ(1u, e.boxes.size());
  EXPECT_EQ("Replacement string too long.", e.boxes[0].text);
  EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), e.boxes[0].flags);
  // The caret stands at column 1, the start of the match after "<": the search itself succeeded
  // and only the replacement was given up, before any edit.
  EXPECT_EQ((std::pair<uint32_t, uint32_t>(0, 1)), e.Caret());
  EXPECT_EQ(0, e.edits);
}

// The limit counts text bytes only, with none set aside for a terminator: four bytes fit a size of
// 4 and a fifth gives -1. "\0\0" on "xy" makes exactly four and a third copy makes six. A lone
// backslash at the end adds nothing, so "\x41\" yields the one byte "A".
TEST(Replace, ExpansionReportsWhatDoesNotFit) {
  struct Case {
    int regex;
    const char* replace;
    int size;
    int expected;
  } const cases[] = {
      {0, "abcd", 4, 4}, {0, "abcde", 4, -1}, {1, "\\0\\0", 4, 4}, {1, "\\0\\0\\0", 4, -1}, {1, "\\x41\\", 4, 1},
  };
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text("xy\n");
    d.Find("xy");
    d.Replace(c.replace);
    d.Options(c.regex);
    // Prepare has to come before the search, and the search before the expansion, because \0
    // copies the match that SearchDown found.
    ASSERT_EQ(1, d.Prepare());
    d.CaretAt(0, 0);
    ASSERT_EQ(1, SearchDown(d.st));
    // Larger than the sizes passed in, so it is the size argument that sets the limit and not the
    // array.
    char out[8];
    uint32_t flags = 0;
    EXPECT_EQ(c.expected, ExpandReplaceText(d.st, out, c.size, &flags)) << c.replace;
  }
}

TEST(Replace, FindNextInReplaceModeReplacesOneMatchEachTime) {
  SearchDoc d;
  d.Text("a a a\n");
  d.Find("a");
  d.Replace("bb");
  d.Options(0);
  d.options.replaceMode = 1;
  // Each call goes on behind the text it has just put in; the fourth finds nothing more and
  // returns 0.
  const char* steps[] = {"bb a a\n", "bb bb a\n", "bb bb bb\n"};
  for (const char* after : steps) {
    EXPECT_EQ(1, SearchDownCommand(d.st, 0));
    EXPECT_EQ(after, d.All());
  }
  EXPECT_EQ(0, SearchDownCommand(d.st, 0));
  // Backward, the caret stays before each replacement.
  SearchDoc u;
  u.Text("a a\n");
  u.Find("a");
  u.Replace("bb");
  u.Options(0);
  u.options.replaceMode = 1;
  // Column 3 is the end of "a a". The first step up replaces the "a" at column 2 and leaves the
  // caret there, in front of "bb", so that the next step up reaches the "a" at column 0.
  u.CaretAt(0, 3);
  EXPECT_EQ(1, SearchUpCommand(u.st, 0));
  EXPECT_EQ("a bb\n", u.All());
  EXPECT_EQ((std::pair<uint32_t, uint32_t>(0, 2)), u.Caret());
  EXPECT_EQ(1, SearchUpCommand(u.st, 0));
  EXPECT_EQ("bb bb\n", u.All());
}

TEST(Replace, AnEmptyMatchReplacedByNothingMovesOn) {
  SearchDoc d;
  d.Text("abc\n");
  d.Find("x*");
  d.Replace("");
  d.Options(1);
  d.options.replaceMode = 1;
  std::vector<uint32_t> columns;
  // The bound of 10 ends the loop even if the command stopped moving, so such an error shows as a
  // wrong list instead of a hang.
  for (int i = 0; i < 10 && SearchDownCommand(d.st, 0); i++) columns.push_back(d.Caret().second);
  // One character on each time, over the line end, then nothing more to find.
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 0}), columns);
  EXPECT_EQ("abc\n", d.All());
}

// Forward, the answer "all" puts the remaining replacements into one group. Backward, the same
// answer makes four separate edits with no group around them.
TEST(Replace, PromptReplaceAllIsOneUndoGroupOnlyForward) {
  for (int up = 0; up <= 1; up++) {
    SearchDoc d;
    d.Text("x x x x\n");
    d.Find("x");
    d.Replace("y");
    d.Options(0);
    d.options.replaceMode = 1;
    d.options.prompt = 1;
    // Stands in for the prompt bar: no window is shown, and the first question is answered at once
    // with Replace All.
    d.replacePrompt = [&](SEARCH_STATE* s) { return ReplacePromptCommand(s, nullptr, SEARCHDLG_REPLACE_ALL); };
    // Column 7 is the end of the line, so that the upward search has all four matches before it.
    if (up) d.CaretAt(0, 7);
    EXPECT_EQ(1, up ? SearchUpCommand(d.st, 0) : SearchDownCommand(d.st, 0));
    EXPECT_EQ("y y y y\n", d.All()) << up;
    if (up) {
      EXPECT_EQ(4, d.editsOutsideGroup);
    } else {
      EXPECT_EQ(1, d.undoGroups);
      EXPECT_EQ(0, d.editsOutsideGroup);
    }
    EXPECT_EQ(0, d.undoDepth);
  }
}

TEST(Replace, ReplaceAllOnAReadOnlyDocumentChangesNothing) {
  SearchDoc d;
  d.Text("x\n");
  d.Find("x");
  d.Replace("y");
  d.Options(0);
  d.readOnly = 1;
  // -2 keeps the refusal apart from 0, which means that nothing was found. The user gets a beep.
  EXPECT_EQ(-2, ReplaceEverything(d));
  EXPECT_EQ(1, d.beeps);
  EXPECT_EQ("x\n", d.All());
}

TEST(Replace, NothingToReplaceShowsTheNotFoundBox) {
  SearchDoc d;
  d.Text("x\n");
  d.Find("zz");
  d.Replace("y");
  d.Options(0);
  EXPECT_EQ(0, ReplaceEverything(d));
  ASSERT_EQ(1u, d.boxes.size());
  EXPECT_EQ("zz - was not found", d.boxes[0].text);
}

TEST(Replace, APartNeverSplitsASurrogatePair) {
  // "a" + U+1F600 + "b": the first part ends inside the pair; each part takes it whole.
  const std::string pair = Pair();
  ASSERT_EQ(8u, pair.size());
  struct Case {
    const char* replace;
    std::string after;
  } const cases[] = {{"\\1", pair + "b\n"}, {"\\0", "a" + pair + "\n"}};
  for (const auto& c : cases) {
    SearchDoc d;
    d.Text("a" + pair + "b\n");
    // Each dot takes one half of the pair, and \f puts the boundary between them. Part 0 is "a"
    // with the pair and part 1 is the pair with "b"; neither may hold just one half.
    d.Find("a.\\f.b");
    d.Replace(c.replace);
    d.Options(1);
    ReplaceEverything(d);
    EXPECT_EQ(c.after, d.All()) << c.replace;
  }
}

// --- conversions ----------------------------------------------------------------------------

TEST(Replace, ConversionsRunTheNamedFilter) {
  // A conversion names its source, a function, a library and a parameter. The source is a group
  // number or another conversion, which runs first: the inner one turns "ab" into "AB[q]", and
  // Twice then doubles that. With a source alone, as in \(0), the text is copied unchanged. The
  // last row shows that state lasts from one match to the next within a run: the first match gets
  // an empty parameter and the second gets "kept".
  const ReplaceCase cases[] = {
      {"internal text", "ab\n", "ab", "\\(0,Upper,TwTestFilter,p1)", 1, 1, "AB[p1]\n", 1},
      {"quoted arguments", "ab\n", "ab", "\\(0, \"Upper\" , \"TwTestFilter.twf64\", \"a,b\")", 1, 1, "AB[a,b]\n", 1},
      {"wide text", "ab\n", "ab", "<\\(0,Twice,TwTestFilter)>", 1, 1, "<abab>\n", 1},
      {"two conversions", "ab\n", "ab", "\\((0,Upper,TwTestFilter,q),Twice,TwTestFilter)", 1, 1, "AB[q]AB[q]\n", 1},
      {"no arguments", "ab\n", "ab", "\\(0)!", 1, 1, "ab!\n", 1},
      {"a group", "ab-cd\n", "(\\w+)-(\\w+)", "\\(2,Upper,TwTestFilter,x)", 1, 1, "CD[x]\n", 1},
      {"an empty parameter is remembered in the run", "ab ab\n", "ab", "\\(0,Upper,TwTestFilter,)", 1, 1,
       "AB[] AB[kept]\n", 2},
  };
  for (const ReplaceCase& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find(c.find);
    d.Replace(c.replace);
    d.Options(1);
    EXPECT_EQ(c.count, ReplaceEverything(d)) << c.name;
    EXPECT_EQ(c.after, d.All()) << c.name;
  }
}

// Names with a folder, a drive or a wildcard are refused, and so are plain names of libraries that
// are not filters. The message shows the name after its escapes are resolved, with single
// backslashes. In the last row the library is found and only the function is missing, which has a
// message of its own.
TEST(Replace, ConversionsRefuseLibrariesOutsideTheirFolders) {
  struct Case {
    const char* replace;
    const char* message;
  } const cases[] = {
      {"\\(0,Upper,..\\\\bin\\\\TwTestFilter)", "Convert module not found, Module name = ..\\bin\\TwTestFilter"},
      {"\\(0,Upper,C:\\\\TwTestFilter)", "Convert module not found, Module name = C:\\TwTestFilter"},
      {"\\(0,Upper,sub/TwTestFilter)", "Convert module not found, Module name = sub/TwTestFilter"},
      {"\\(0,Upper,TwTest*)", "Convert module not found, Module name = TwTest*"},
      {"\\(0,Upper,kernel32)", "Convert module not found, Module name = kernel32"},
      {"\\(0,Upper,TWJRE.DLL)", "Convert module not found, Module name = TWJRE.DLL"},
      {"\\(0,Nope,TwTestFilter)", "Convert module function not found, Function name = Nope"},
  };
  for (const auto& c : cases) {
    SearchDoc d;
    d.Text("ab\n");
    d.Find("ab");
    d.Replace(c.replace);
    d.Options(1);
    d.options.replaceMode = 1;
    SearchDownCommand(d.st, 0);
    EXPECT_EQ("ab\n", d.All());
    // Stops the test here when no box came up, as the next line reads the first one.
    ASSERT_FALSE(d.boxes.empty()) << c.replace;
    EXPECT_EQ(c.message, d.boxes[0].text);
  }
  // A filter that gives no text, or a malformed conversion, leaves the match.
  for (const char* replace : {"\\(0,Nothing,TwTestFilter)", "\\(0,Upper,TwTestFilter", "\\(x)"}) {
    SearchDoc d;
    d.Text("ab\n");
    d.Find("ab");
    d.Replace(replace);
    d.Options(1);
    d.options.replaceMode = 1;
    SearchDownCommand(d.st, 0);
    EXPECT_EQ("ab\n", d.All()) << replace;
  }
}

TEST(Replace, ConversionLibrariesAreLookedForInTwoFoldersOnly) {
  WCHAR module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  *wcsrchr(module, L'\\') = 0;
  char bin[MAX_PATH];
  // The folders are passed as internal text, so the wide path is converted before it goes into the
  // table.
  WideToInternalN(bin, module, MAX_PATH);
  char empty[MAX_PATH];
  GetTempPathA(MAX_PATH, empty);
  // GetTempPathA ends its result with a backslash, so the folder name can be appended directly.
  strcat(empty, "tw-no-filters");
  CreateDirectoryA(empty, nullptr);
  // The extension may be left out and case does not matter. The library lies in bin, so each 0
  // with bin as the program folder is a refusal of the name itself, while the 0 rows with the
  // empty folder show that no other place is searched.
  struct Case {
    const char* name;
    const char* program;
    const char* filters;
    int found;
  } const cases[] = {
      {"TwTestFilter", bin, "", 1},
      {"TwTestFilter.twf64", bin, "", 1},
      {"twtestfilter", bin, "", 1},
      {"TwTestFilter", empty, bin, 1},
      {"TwTestFilter", empty, "", 0},   // the current folder and the PATH are never tried
      {"TwTestFilter", empty, empty, 0},
      {"SearchTests.exe", bin, "", 0},
      {"..\\TwTestFilter", bin, "", 0},
      {"", bin, "", 0},
      {".", bin, "", 0},
  };
  for (const auto& c : cases) {
    WCHAR path[MAX_PATH] = L"";
    EXPECT_EQ(c.found, ResolveConversionModule(c.name, c.program, c.filters, path, MAX_PATH))
        << c.name << " " << c.program << " " << c.filters;
  }
  RemoveDirectoryA(empty);
}

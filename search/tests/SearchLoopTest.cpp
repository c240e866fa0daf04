/*
 * Runs the forward and backward searches over small documents and compares the matches as line,
 * offset and length, counted in bytes of the code page 932 text. The lower-level tests set text,
 * search string and options, call Prepare, place the caret and then collect matches with AllDown
 * or AllUp or take single steps. Tests of the command functions leave Prepare out and look at what
 * the fake host recorded: boxes, beeps, selections and opened dialogs. Many texts hold double-byte
 * characters whose second byte equals an ASCII character, which a plain byte comparison would
 * mistake for a match.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "search/SearchCommands.h"
#include "search/SearchLoops.h"
#include "search/SearchMatch.h"
#include "search/tests/SearchTestSupport.h"
#include "platform/InternalText.h"
#include "text/CharClass.h"
#include "text/Rows.h"

using Matches = std::vector<std::vector<uint32_t>>;

namespace {

// Each half of the surrogate pair becomes a four-byte escape that begins with 0x1A, so the result
// takes 8 of the 16 bytes.
std::string Pair() {   // U+1F600 as the document holds it: two escapes
  char out[16];
  const WCHAR units[2] = {0xD83D, 0xDE00};
  return std::string(out, (size_t)EncodeInternalCp(932, out, sizeof out, units, 2, 1, nullptr));
}

struct LoopCase {
  const char* name;
  std::string text;
  std::string find;
  int regex, caseSensitive, wholeWord;
  // The backward test uses the same field for its own order, with the last match first.
  Matches down;   // every match from the top: line, offset, length
};

}  // namespace

TEST(SearchLoops, ForwardFindsEveryMatchAndNothingElse) {
  // The second byte of the first two is 0x5C, the backslash, and that of the third is 0x41, the
  // letter A. In the third followed by "b Ab", a byte search would find "Ab" at offset 1; the only
  // true match is at 4.
  const std::string hyo = "\x95\x5C", so = "\x83\x5C", a = "\x83\x41";   // 表 ソ ア
  // A line break counts as one byte: "beta\nGamma" has length 10. For whole words, "_" and digits
  // belong to the word, so "_alpha" and "alpha1" are passed over and the second match is at 29.
  // The "$" case also shows that an empty match doesn't hold the loop in place.
  const LoopCase cases[] = {
      {"plain", "alpha beta\nGamma alpha\n", "alpha", 0, 1, 0, {{0, 0, 5}, {1, 6, 5}}},
      {"case folded", "Alpha ALPHA\nalpha\n", "alpha", 0, 0, 0, {{0, 0, 5}, {0, 6, 5}, {1, 0, 5}}},
      {"case kept", "Alpha ALPHA\nalpha\n", "alpha", 0, 1, 0, {{1, 0, 5}}},
      {"backslash never on a trail byte", hyo + "\\" + so + "\n", "\\", 0, 1, 0, {{0, 2, 1}}},
      {"expression backslash never on a trail byte", hyo + so + "\\\n", "\\\\", 1, 1, 0, {{0, 4, 1}}},
      {"A never on the trail byte of a pair", a + "b Ab\n", "Ab", 0, 1, 0, {{0, 4, 2}}},
      {"folded A never on a trail byte", a + "b ab\n", "AB", 0, 0, 0, {{0, 4, 2}}},
      {"expression A never on a trail byte", a + "b Ab\n", "A.", 1, 1, 0, {{0, 4, 2}}},
      {"whole word", "alpha alphabet _alpha alpha1 alpha\n", "alpha", 0, 1, 1, {{0, 0, 5}, {0, 29, 5}}},
      {"line break in a plain text", "alpha beta\nGamma alpha\n", "beta\nGamma", 0, 1, 0, {{0, 6, 10}}},
      {"expression over a line end", "ab\ncd\nab\nxd\n", "b\\nc", 1, 1, 0, {{0, 1, 3}}},
      {"expression anchors per line", "ab\nab\n", "^a", 1, 1, 0, {{0, 0, 1}, {1, 0, 1}}},
      {"no match on the end mark", "text\n", "EOF", 0, 1, 0, {}},
      {"no expression match on the end mark", "text\n", "\\[EOF\\]", 1, 1, 0, {}},
      {"no end-of-line match on the end mark", "a\n", "$", 1, 1, 0, {{0, 1, 0}}},
      {"double-byte text", Sjis("日本語の日本\n"), Sjis("日本"), 0, 1, 0, {{0, 0, 4}, {0, 8, 4}}},
  };
  for (const LoopCase& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find(c.find);
    d.Options(c.regex, c.caseSensitive, c.wholeWord);
    ASSERT_EQ(1, d.Prepare()) << c.name;
    d.CaretAt(0, 0);
    EXPECT_EQ(c.down, d.AllDown()) << c.name;
  }
}

TEST(SearchLoops, BackwardFindsTheMatchesInReverse) {
  // An expression found backward still has its full length: in "a1 a22" the match is "a22" at 3
  // with length 3, not a shorter piece nearer to the caret.
  const LoopCase cases[] = {
      {"plain", "alpha beta\nGamma alpha alpha\n", "alpha", 0, 1, 0, {{1, 12, 5}, {1, 6, 5}, {0, 0, 5}}},
      {"folded", "ALPHA\nalpha\n", "Alpha", 0, 0, 0, {{1, 0, 5}, {0, 0, 5}}},
      {"expression", "a1 a22\nb a333\n", "a[0-9]+", 1, 1, 0, {{1, 2, 4}, {0, 3, 3}, {0, 0, 2}}},
      {"trail byte", "\x95\x5C\\\n", "\\", 0, 1, 0, {{0, 2, 1}}},
  };
  for (const LoopCase& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find(c.find);
    d.Options(c.regex, c.caseSensitive, c.wholeWord);
    ASSERT_EQ(1, d.Prepare()) << c.name;
    // The last row lies below all the text, so every match is above the caret and the search
    // upward can reach them all.
    d.CaretAt(d.doc.s->lastRow, 0);
    d.st->caret.row = d.doc.s->lastRow;
    d.st->caret.column = 0;
    EXPECT_EQ(c.down, d.AllUp()) << c.name;
  }
}

TEST(SearchLoops, WrapsOnlyWithTheLoopOptionAndStopsAtTheStart) {
  for (int loop = 0; loop <= 1; loop++) {
    SearchDoc d;
    d.Text("one two\nthree two\n");
    d.Find("one");
    d.Options(0);
    d.Loop(loop);
    ASSERT_EQ(1, d.Prepare());
    d.CaretAt(1, 0);
    // "one" stands only in the first line, above the caret, so the search can succeed only by
    // wrapping; the result therefore equals the loop option.
    EXPECT_EQ(loop, SearchDown(d.st)) << loop;
    if (loop) EXPECT_EQ(0u, d.st->caret.row);
    else EXPECT_EQ(1u, d.st->caret.row);   // the caret is back where it was
    d.CaretAt(0, 1);
    d.Find("two");
    // The first preparation is ended before the search is prepared again for the new string.
    d.End();
    ASSERT_EQ(1, d.Prepare());
    // Column 7 is inside the "two" that begins at 6. The backward search takes a match that starts
    // before the caret, even though it ends behind it.
    d.CaretAt(1, 7);
    // Backward from the second line's end: "two" of line 1, then of line 0.
    EXPECT_EQ(1, SearchUp(d.st));
    EXPECT_EQ(6u, d.st->caret.column);
  }
  // Wrapped, a match that begins before the start is found; with none the search ends
  // with the caret where it was.
  struct Case {
    const char* text;
    uint32_t startColumn;
    int found;
    uint32_t caretColumn;
  } const cases[] = {{"one xx\n", 1, 1, 0}, {"xx one\n", 4, 1, 3}, {"xx xx\n", 2, 0, 2}};
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text(c.text);
    d.Find("one");
    d.Options(0);
    d.Loop(1);
    ASSERT_EQ(1, d.Prepare());
    d.CaretAt(0, c.startColumn);
    EXPECT_EQ(c.found, SearchDown(d.st)) << c.text;
    EXPECT_EQ(c.caretColumn, d.st->caret.column) << c.text;
  }
}

TEST(SearchLoops, TheRangeLimitsTheRows) {
  SearchDoc d;
  d.Text("key 0\nkey 1\nkey 2\nkey 3\n");
  d.Find("key");
  d.Options(0);
  // Rows 1 and 2 both belong to the range: their keys are found, those of rows 0 and 3 are not.
  d.st->range = {1, 1, 0, 2, 0};
  ASSERT_EQ(1, d.Prepare());
  d.CaretAt(1, 0);
  EXPECT_EQ((Matches{{1, 0, 3}, {2, 0, 3}}), d.AllDown());
  // With the loop option the range wraps to its own first row, never to row 0.
  d.Loop(1);
  d.st->range = {1, 1, 0, 2, 0};
  // Column 1 is already past the start of the key in row 2, so the next match can only come from
  // wrapping.
  d.CaretAt(2, 1);
  ASSERT_EQ(1, SearchDown(d.st));
  EXPECT_EQ(1u, d.st->caret.row);
}

TEST(SearchLoops, AHundredKilobyteLineIsSearchedWhole) {
  // The line is spread over many rows; the line buffer grows before each row is copied.
  for (int wrap : {0, 80}) {
    for (int folded = 0; folded <= 1; folded++) {
      for (int regex = 0; regex <= 1; regex++) {
        SearchDoc d;
        d.host.settings.wrapColumns = wrap;
        std::string line(100000, 'a');
        // Text follows the match, so it lies neither at the end of the line nor in its last row.
        d.Text(line + "Needle" + std::string(3000, 'b') + "\nafter\n");
        d.Find(regex ? "Ne+dle" : "Needle");
        d.Options(regex, !folded);
        ASSERT_EQ(1, d.Prepare());
        ASSERT_STORE_OK(d.doc);
        // Makes sure the line really is split over many rows, without which the test would prove
        // nothing. It must hold with wrapping off as well.
        ASSERT_GT(d.doc.s->lastRow, 20u);
        d.CaretAt(0, 0);
        Matches m = d.AllDown();
        // The offset counts from the start of the line, not of the row, so it is 100000 with
        // either wrap setting.
        ASSERT_EQ((Matches{{0, 100000, 6}}), m) << wrap << folded << regex;
        d.CaretAt(1, 0);
        m = d.AllUp();
        ASSERT_EQ((Matches{{0, 100000, 6}}), m) << wrap << folded << regex;
      }
    }
  }
}

TEST(SearchLoops, NotFoundIsReportedAsTheSettingSays) {
  struct Case {
    int prompt, macro;
    size_t boxes;
    int beeps;
  } const cases[] = {{1, 0, 1, 0}, {2, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 0}};
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text("text\n");
    d.Find("missing");
    d.Options(0);
    d.host.settings.notFoundPrompt = c.prompt;
    d.macroState = (uint8_t)c.macro;
    // A value other than 0, so that the check below shows the failed search really wrote its
    // result.
    d.st->result = 7;
    d.CaretAt(0, 2);
    EXPECT_EQ(0, SearchDownCommand(d.st, 0));
    ASSERT_EQ(c.boxes, d.boxes.size()) << c.prompt;
    EXPECT_EQ(c.beeps, d.beeps);
    if (c.boxes) {
      EXPECT_EQ("missing - was not found", d.boxes[0].text);
      EXPECT_EQ("Find", d.boxes[0].caption);
    } else if (c.prompt == 2 || c.macro) {
      EXPECT_EQ(0, d.st->result);
    }
    EXPECT_EQ((std::pair<uint32_t, uint32_t>(0, 2)), d.Caret());
  }
}

TEST(SearchLoops, ALongStringIsCutInTheNotFoundBox) {
  struct Case {
    std::string find;
    // The limit counts characters, not bytes. Exactly 260 are shown whole; in the third case one
    // double-byte character and 259 "y" make 260 characters in 261 bytes.
    std::string shown;
  } const cases[] = {
      {std::string(260, 'x'), std::string(260, 'x')},
      {std::string(261, 'x'), std::string(260, 'x') + " ... "},
      {Sjis("あ") + std::string(300, 'y'), Sjis("あ") + std::string(259, 'y') + " ... "},
  };
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text("text\n");
    d.Find(c.find);
    d.Options(0);
    EXPECT_EQ(0, SearchDownCommand(d.st, 0));
    ASSERT_EQ(1u, d.boxes.size());
    EXPECT_EQ(c.shown + " - was not found", d.boxes[0].text);
  }
}

TEST(SearchLoops, FindNextStepsAsSearchCursorNextSays) {
  // The caret stands on a match; 2 never steps, so the match is found again.
  struct Case {
    int cursorNext, selection;
    uint32_t foundAt;
  } const cases[] = {{0, 0, 0}, {0, 1, 4}, {1, 0, 4}, {2, 0, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text("ab  ab\n");
    d.Find("ab");
    d.Options(0);
    d.host.settings.searchCursorNext = c.cursorNext;
    d.CaretAt(0, 0);
    if (c.selection) d.Select(0, 0, 0, 2);
    EXPECT_EQ(1, SearchDownRecorded(d.st, 0));
    EXPECT_EQ(c.foundAt, d.Caret().second) << c.cursorNext << c.selection;
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(c.cursorNext == 0 ? 105u : 126u, d.records[0].value);
  }
}

TEST(SearchLoops, AnEmptySearchStringOpensTheDialogForTheDirection) {
  struct Case {
    int replace, up;
  } const cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (const Case& c : cases) {
    SearchDoc d;
    // No search string is set, which is what sends the command to a dialog.
    d.Text("text\n");
    d.options.replaceMode = (uint8_t)c.replace;
    int finds = 0, replaces = 0;
    d.findDialog = [&](SEARCH_STATE* s) {
      finds++;
      EXPECT_EQ(c.up, s->up);
      return 0;
    };
    d.replaceDialog = [&](SEARCH_STATE*) { return replaces++, 0; };
    // The command returns 1 although the dialog callbacks return 0.
    EXPECT_EQ(1, c.up ? SearchUpCommand(d.st, 0) : SearchDownCommand(d.st, 0));
    EXPECT_EQ(c.replace ? 0 : 1, finds);
    EXPECT_EQ(c.replace ? 1 : 0, replaces);
  }
}

TEST(SearchLoops, FoundMatchIsSelectedAsFoundFixSays) {
  struct Case {
    int fix, kind;
  } const cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}};
  for (const Case& c : cases) {
    SearchDoc d;
    d.Text("xx key\n");
    d.Find("key");
    d.Options(0);
    d.host.settings.foundFix = c.fix;
    EXPECT_EQ(1, SearchDownCommand(d.st, 0));
    EXPECT_EQ(c.kind, d.lastSelectKind);
    EXPECT_EQ(3u, d.lastSelectLength);
    EXPECT_EQ(3u, d.caretColumn);
  }
}

TEST(SearchLoops, SelectAllFoundSelectsTheMatchAtTheCaret) {
  SearchDoc d;
  d.Text("ab ab\nab\n");
  d.Find("ab");
  d.Options(0);
  // The caret stands between the first two matches. All 3 are counted, including the one before
  // it, but the caret moves forward to the match at 3.
  d.CaretAt(0, 2);
  EXPECT_EQ(3, SelectAllFound(d.st));
  EXPECT_EQ(3, d.st->result);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>(0, 3)), d.Caret());
  EXPECT_EQ(1, d.lastSelectKind);
}

TEST(SearchLoops, InsideACharacterAgreesWithAWalkFromTheRowStart) {
  // Rows of single bytes, pairs (some with a trail byte that could lead), escapes and
  // stray 0x1A bytes; every column is judged against stepping over the characters (a
  // 0x1A that begins no escape is no place for a match to start either).
  const std::string pieces[] = {"a", "\\", "\x95\x5C", "\x83\x41", "\x82\xA0", "\x88\x9F", "\x1A", Pair(), "\xB1",
                                "\x81\x81", " "};
  // A fixed seed gives the same rows in each run, so a failing round can be repeated. The
  // multiplication wraps at 32 bits, which is defined for unsigned values.
  uint32_t seed = 12345;
  for (int round = 0; round < 200; round++) {
    std::string row;
    while (row.size() < 60) {
      seed = seed * 1103515245 + 12345;
      // Takes the upper half of the value, because the low bits of such a generator repeat after
      // very few steps.
      row += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    SearchDoc d;
    d.Text(row + "\n");
    std::vector<int> inside(row.size(), 0);
    for (size_t at = 0; at < row.size();) {
      const unsigned char b = (unsigned char)row[at];
      size_t step = 1;
      // The length is tested first so that an escape is accepted only if all four bytes are in the
      // row.
      if (b == 0x1A && at + 4 <= row.size() && EscapeAt(row.data() + at, row.data() + row.size())) step = 4;
      else if (b == 0x1A) inside[at] = 1;
      else if (IsLeadByte(d.doc.t, b) && at + 1 < row.size()) step = 2;
      // The first byte of a character stays 0 and the others are marked 1, so a four-byte escape
      // gives 0, 1, 1, 1.
      for (size_t k = 1; k < step; k++) inside[at + k] = 1;
      at += step;
    }
    for (uint32_t c = 0; c < row.size(); c++) ASSERT_EQ(inside[c], SearchInsideChar(d.st, 0, c)) << round << " " << c;
  }
}

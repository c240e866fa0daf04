// What a file compare does to one document: line values under the options, the line
// texts it reads from the caret, the marks it sets over a differing range (exact to the
// character inside the range's first and last line), and how those marks move with edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/CompareText.h"
#include "text/Folds.h"
#include "edit/tests/EditTestSupport.h"

namespace {

struct CompareText : EditFixture {
  // The fields are, in order, ignore blanks, case sensitive and skip empty lines: here every byte
  // counts and empty lines are read like others.
  CompareOptions exact = {0, 1, 0};
  // Renders mark i as "startLine:startOffset-endLine:endOffset #number", with lines counted from 1
  // and offsets in bytes from 0. A missing list or a missing entry gives "none", so a failed
  // expectation prints a readable difference.
  std::string Mark(int i) {
    const ColorMarkerList* list = doc->t->markers[COMPARE_MARK_LAYER];
    if (!list || i >= list->count) return "none";
    const COLORMARKER_INFO& m = list->entries[i];
    return std::to_string(m.startLine) + ":" + std::to_string(m.startOffset) + "-" + std::to_string(m.endLine) + ":" +
           std::to_string(m.endOffset) + " #" + std::to_string(m.user);
  }
  int Marks() {
    const ColorMarkerList* list = doc->t->markers[COMPARE_MARK_LAYER];
    return list ? list->count : 0;
  }
  // The length comes from the string, not from a terminator. `from` is the value of the bytes that
  // come before, 0 at the start of a line.
  uint32_t Crc(const std::string& s, int ignoreBlanks, int caseSensitive, uint32_t from = 0) {
    return LineCrc(doc->t, s.data(), static_cast<int>(s.size()), from, ignoreBlanks, caseSensitive);
  }
};

TEST_F(CompareText, LineValuesFollowTheOptions) {
  // This is the published CRC-32 check value, so one comparison pins the polynomial, the start
  // value and the final inversion.
  EXPECT_EQ(0xCBF43926u, Crc("123456789", 0, 1)) << "the standard check value";
  // A finished value goes back in as `from` with no closing step in between, which lets a line
  // that is wrapped over rows be hashed row by row.
  EXPECT_EQ(Crc("123456789", 0, 1), Crc("6789", 0, 1, Crc("12345", 0, 1))) << "rows chain into one line value";
  struct Case {
    const char* a;
    const char* b;
    int ignoreBlanks, caseSensitive;
    bool equal;
  } const cases[] = {
      {"a b", "ab", 1, 1, true},
      {"a b", "ab", 0, 1, false},
      {"a\tb  ", "ab", 1, 1, true},
      {"ABC", "abc", 0, 0, true},
      {"ABC", "abc", 0, 1, false},
      {"A B", "ab", 1, 0, true},
      // The trail byte 0x41 is an "A": it stays as it is without case.
      {"\x83\x41", "\x83\x61", 0, 0, false},
      {"x\x83\x41", "X\x83\x41", 0, 0, true},
  };
  // Both texts of a pair are hashed under the same options and only their equality counts, so the
  // cases do not fix which case the folding turns letters into.
  for (const Case& c : cases)
    EXPECT_EQ(c.equal, Crc(c.a, c.ignoreBlanks, c.caseSensitive) == Crc(c.b, c.ignoreBlanks, c.caseSensitive))
        << c.a << " / " << c.b << " blanks " << c.ignoreBlanks << " case " << c.caseSensitive;
}

TEST_F(CompareText, LineTextsCompareToTheirDifferenceColumns) {
  // Each column is a byte offset into its own text, so the two can differ: in "a  x" against "ay"
  // without blanks, the "x" stands at 3 and the "y" at 1.
  struct Case {
    const char* a;
    const char* b;
    int ignoreBlanks, caseSensitive;
    int equal, columnA, columnB;
  } const cases[] = {
      {"abcdef", "abcdef", 0, 1, 1, 0, 0},
      {"abcXef", "abcYef", 0, 1, 0, 3, 3},
      {"abc", "abcdef", 0, 1, 0, 3, 3},
      {"", "x", 0, 1, 0, 0, 0},
      {"a b", "ab", 1, 1, 1, 0, 0},
      {"a  x", "ay", 1, 1, 0, 3, 1},
      {"ab ", "ab", 1, 1, 1, 0, 0},
      {"ABC", "abd", 0, 0, 0, 2, 2},
      {"ABC", "abc", 0, 1, 0, 0, 0},
      // The lead bytes match, the trail bytes do not: the columns stand after the lead byte.
      {"x\x82\xa0", "x\x82\xa2", 0, 0, 0, 2, 2},
      {"\x82\xa0y", "\x82\xa0z", 1, 1, 0, 2, 2},
  };
  for (const Case& c : cases) {
    const CompareOptions o = {c.ignoreBlanks, c.caseSensitive, 0};
    // The -1 matches no expected column, so a call that reports a difference without setting both
    // columns fails.
    int a = -1, b = -1;
    const int equal = CompareLineTexts(doc->t, c.a, (int)strlen(c.a), c.b, (int)strlen(c.b), &o, &a, &b);
    EXPECT_EQ(c.equal, equal) << c.a << " / " << c.b;
    // For equal texts the zeros in the table are only fillers and are not compared.
    if (!equal) {
      EXPECT_EQ(c.columnA, a) << c.a << " / " << c.b;
      EXPECT_EQ(c.columnB, b) << c.a << " / " << c.b;
    }
  }
}

TEST_F(CompareText, LinesAreReadFromTheCaretAndEmptyOnesSkippedOnRequest) {
  // A backslash at the end of a row means that its line goes on in the next row: rows 3 and 4 are
  // one line.
  Rows({"first line", "", "  \t", "wrapped \\", "line", "last"});
  static char out[COMPARE_LINE_MAX + 1];
  Put(0, 6);
  EXPECT_EQ(4, CopyLineText(v, out, &exact));
  EXPECT_STREQ("line", out);
  // Reading leaves the caret on the line it read, so the caller has to step on before it reads the
  // next one.
  ASSERT_EQ(1, StepToNextLineStart(v));
  EXPECT_EQ(0, CopyLineText(v, out, &exact)) << "an empty line is read when nothing is skipped";
  const CompareOptions skipEmpty = {0, 1, 1}, skipBlank = {1, 1, 1};
  // The caret is still on the empty row 1. That row is skipped and the two spaces and the TAB of
  // row 2 are the answer; the caret moves there with it.
  EXPECT_EQ(3, CopyLineText(v, out, &skipEmpty)) << "a line of blanks is not empty while blanks count";
  EXPECT_EQ(2u, v->nRow);
  Put(1, 0);
  EXPECT_EQ(12, CopyLineText(v, out, &skipBlank)) << "blanks alone count as empty; the rows of a line join";
  EXPECT_STREQ("wrapped line", out);
  EXPECT_EQ(3u, v->nRow);
  // Nothing is left of "last" behind the caret, so that rest counts as empty and is skipped too.
  Put(5, 4);
  EXPECT_EQ(COMPARE_TEXT_END, CopyLineText(v, out, &skipEmpty)) << "nothing qualifies before the end";
}

TEST_F(CompareText, ALineBeyondTheLimitIsReportedAsTooLong) {
  std::vector<std::string> rows;
  const std::string piece(4000, 'x');
  // Sixteen rows make 64000 bytes, and the row of "y" below fills the line up to exactly
  // COMPARE_LINE_MAX. The pieces are short enough for each to stay one row.
  for (int i = 0; i < 16; ++i) rows.push_back(piece + "\\");
  rows.push_back(std::string(COMPARE_LINE_MAX - 16 * 4000, 'y'));
  rows.push_back("after");
  Rows(rows);
  // The extra byte is for the terminator, which a line of exactly the limit still needs.
  static char out[COMPARE_LINE_MAX + 1];
  Put(0, 0);
  EXPECT_EQ(COMPARE_LINE_MAX, CopyLineText(v, out, &exact)) << "exactly the limit still goes";
  Put(0, 0);
  // One more byte takes the line just over the limit.
  ASSERT_EQ(1, InsertStringAtCaret(e, "z"));
  Put(0, 0);
  EXPECT_EQ(COMPARE_TEXT_TOO_LONG, CopyLineText(v, out, &exact));
  // A line that is too long leaves an empty string, not its first part.
  EXPECT_STREQ("", out);
}

TEST_F(CompareText, LineValuesStartAtTheCaretColumnAndJoinWrappedRows) {
  Rows({"skip me", "ab\\", "cd", "e f", "last"});
  const CompareOptions blanks = {1, 1, 0};
  uint32_t values[8] = {};
  Put(0, 5);
  // The five lines are the rest of "skip me", the joined "abcd", "e f", "last" and the empty line
  // after the last line end, whose value is that of no bytes.
  ASSERT_EQ(5, LineCrcs(v, values, 0, 8, &exact)) << "every line to the end, the last one too";
  EXPECT_EQ(Crc("me", 0, 1), values[0]) << "the caret's line from the caret column";
  EXPECT_EQ(Crc("abcd", 0, 1), values[1]);
  EXPECT_EQ(Crc("", 0, 1), values[4]);
  // The caret has not moved, so a skip of 2 counts from its line and reaches "e f". With blanks
  // ignored that hashes like "ef".
  ASSERT_EQ(2, LineCrcs(v, values, 2, 2, &blanks));
  EXPECT_EQ(Crc("ef", 0, 1), values[0]);
  EXPECT_EQ(0, LineCrcs(v, values, 6, 2, &exact)) << "a skip past the end hashes nothing";
}

TEST_F(CompareText, TheLinePairIsTheRangesFirstLineFromTheCaretAndItsLastLine) {
  std::vector<std::string> rows = {"one two", "middle"};
  for (int i = 0; i < 3; ++i) rows.push_back(std::string(4000, 'a' + i) + "\\");
  rows.push_back("tail end");
  Rows(rows);
  // Room for two texts, each with its terminator.
  static char out[2 * COMPARE_PAIR_TEXT_MAX + 2];
  Put(0, 4);
  int n = GetLinePairText(v, 0, 2, out);
  EXPECT_STREQ("two", out);
  EXPECT_STREQ("middle", out + 4);
  // "two" and "middle" with their terminators: 4 + 7 bytes.
  EXPECT_EQ(4 + 7, n);
  n = GetLinePairText(v, 1, 2, out);
  EXPECT_STREQ("middle", out);
  // The long last line: its end, in whole rows, since the common end is walked from there.
  const std::string second = out + 7;
  // The line has 12008 bytes and is cut at its front: the row of "a" is dropped whole, and the
  // last 8008 bytes stay.
  EXPECT_EQ(std::string(4000, 'b') + std::string(4000, 'c') + "tail end", second);
  n = GetLinePairText(v, 0, 0, out);
  EXPECT_STREQ("one two", out) << "one text: the caret's whole line";
}

// Marks of a range on the partner's side: skip and count from the caret, the other side's
// first and last line as the texts, the other side's count as the mode.
TEST_F(CompareText, MarksLeaveOutTheCommonBeginningAndEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int caretRow, caretCol, skip, n, otherCount;
    std::string first, last;
    CompareOptions options;
    const char* mark;
    int prefix, suffix;
  } const cases[] = {
      {"one changed character", {"abcXdef"}, 0, 0, 0, 1, 1, "abcYdef", "abcYdef", {0, 1, 0}, "1:3-1:4 #1", 3, 3},
      {"from the caret column", {"zz abcXdef"}, 0, 3, 0, 1, 1, "abcYdef", "q abcYdef", {0, 1, 0}, "1:6-1:7 #1", 3, 3},
      {"a line below the caret", {"top", "abcXdef"}, 0, 1, 1, 1, 1, "abcYdef", "abcYdef", {0, 1, 0}, "2:3-2:4 #1", 3, 3},
      {"blanks passed on either side", {"a b  cX d"}, 0, 0, 0, 1, 1, "ab cY d", "ab cY d", {1, 1, 0}, "1:6-1:7 #1", 4, 2},
      {"case folded", {"ABCxDEF"}, 0, 0, 0, 1, 1, "abcydef", "abcydef", {0, 0, 0}, "1:3-1:4 #1", 3, 3},
      {"the end stops at the beginning", {"aaa"}, 0, 0, 0, 1, 1, "aa", "aa", {0, 1, 0}, "1:2-1:3 #1", 2, 0},
      // An empty mark is not stored: what stands for the insertion is the other side's mark.
      {"an inserted character", {"abcd"}, 0, 0, 0, 1, 1, "abxcd", "abxcd", {0, 1, 0}, "none", 2, 2},
      {"two lines against two", {"abX1", "2Yde"}, 0, 0, 0, 2, 2, "abZ1", "2Wde", {0, 1, 0}, "1:2-2:2 #1", 2, 2},
      {"a double-byte character differs in its trail byte",
       {"x\x82\xa0y"}, 0, 0, 0, 1, 1, "x\x82\xa2y", "x\x82\xa2y", {0, 1, 0}, "1:1-1:3 #1", 1, 1},
      {"whole lines when the other side has none", {"a", "b", "c"}, 0, 0, 0, 2, 0, "", "", {0, 1, 0}, "1:0-3:0 #1", 0, 0},
      {"whole lines past the last one end at the text's end", {"a", "b"}, 0, 0, 1, 5, 0, "", "", {0, 1, 0}, "2:0-3:0 #1", 0, 0},
  };
  for (const Case& c : cases) {
    // Marks are numbered on within a view, so each case needs a fresh one to get number 1.
    SetUp();
    Rows(c.rows);
    Put(c.caretRow, c.caretCol);
    // Both texts carry their own terminator and the size counts both, so two empty texts still
    // make two bytes.
    std::string strings = c.first + std::string(1, '\0') + c.last + std::string(1, '\0');
    int32_t prefix = -1, suffix = -1;
    const uint32_t id = MarkLineDifference(v, c.skip, c.n, strings.data(), (int)strings.size(), c.otherCount, &c.options,
                                           &prefix, &suffix);
    EXPECT_EQ(1u, id) << c.name;
    // Where only the trail byte differs, the mark starts at the lead byte: 1 to 3 covers the whole
    // character.
    EXPECT_EQ(c.mark, Mark(0)) << c.name;
    // Prefix and suffix count bytes of the texts passed in, not of the marked line. In the blanks
    // case "ab c" gives 4, while the mark starts at 6, behind "a b  c".
    EXPECT_EQ(c.prefix, prefix) << c.name;
    // The suffix may not use bytes the prefix has taken: "aaa" against "aa" has prefix 2 and
    // nothing left for a suffix, so the third "a" is marked.
    EXPECT_EQ(c.suffix, suffix) << c.name;
    TearDown();
  }
  // The loop tore down its last document, and the test framework calls TearDown once more after
  // the body.
  SetUp();
}

TEST_F(CompareText, EmptyRangesTextsWithoutTerminatorAndPlacesPastTheEnd) {
  Rows({"abcXdef", "second"});
  Put(0, 0);
  int32_t prefix, suffix;
  EXPECT_EQ(1u, MarkLineDifference(v, 1, 0, "", 1, 3, &exact, &prefix, &suffix)) << "the other side's lines, none here";
  EXPECT_EQ(0, Marks()) << "an empty mark stores nothing, but it has its number";
  // A refused call uses up no number: the next mark gets 2.
  EXPECT_EQ(0u, MarkLineDifference(v, 5, 1, "", 1, 1, &exact, &prefix, &suffix)) << "past the end";
  // The texts run to the end of what the mapping holds without a terminator: no prefix.
  const char unterminated[3] = {'a', 'b', 'c'};
  // The size of 3 is the only bound here. Although "abc" begins the line too, the unfinished text
  // matches nothing and the whole line is marked.
  EXPECT_EQ(2u, MarkLineDifference(v, 0, 1, unterminated, 3, 1, &exact, &prefix, &suffix));
  EXPECT_EQ(0, prefix);
  EXPECT_EQ(0, suffix);
  EXPECT_EQ("1:0-1:7 #2", Mark(0));
}

// One side matches the other side's texts, the other side marks itself with the byte
// counts it gets back: both marks cover the one differing character each.
TEST_F(CompareText, BothSidesOfARangeMarkTheSameCharacters) {
  Rows({"abcXdef", "abcYdef"});
  static char pair[2 * COMPARE_PAIR_TEXT_MAX + 2];
  Put(0, 0);
  // With a count of 1 the same line serves as the first and the last text.
  const int bytes = GetLinePairText(v, 0, 1, pair);
  int32_t prefix, suffix;
  EXPECT_EQ(1u, MarkLineDifference(v, 1, 1, pair, bytes, 1, &exact, &prefix, &suffix));
  // The counts 3 and 3 that came back refer to this line's text: of its 7 bytes, 3 to 4 remain.
  EXPECT_EQ(2u, MarkCompareRange(v, 0, 1, prefix, suffix, 1));
  EXPECT_EQ("1:3-1:4 #2", Mark(0));
  EXPECT_EQ("2:3-2:4 #1", Mark(1));
  // Freeing also sets the numbering back, which is why the next mark is number 1 again.
  FreeCompareMarks(v);
  EXPECT_EQ(0, HasCompareMarks(v));
  EXPECT_EQ(0u, v->nCompareMarks);
  Put(0, 2);
  EXPECT_EQ(1u, MarkRestOfFile(v));
  EXPECT_EQ("1:2-3:0 #1", Mark(0));
}

TEST_F(CompareText, MarksMoveWithTheEditsAroundThem) {
  Text("head\nabcXdef\ntail\n");
  Put(1, 0);
  // Leaves out 3 bytes at the front and 3 at the back of "abcXdef", which leaves the "X".
  ASSERT_EQ(1u, MarkCompareRange(v, 0, 1, 3, 3, 1));
  ASSERT_EQ("2:3-2:4 #1", Mark(0));
  CaretAt(1);   // inside "head"
  ASSERT_EQ(1, InsertStringAtCaret(e, "new line\nh"));
  EXPECT_EQ("3:3-3:4 #1", Mark(0)) << "a line inserted above";
  // The place is looked up anew because the insertion above has shifted all later offsets.
  CaretAt(Doc().find("abc"));
  ASSERT_EQ(1, InsertStringAtCaret(e, ">>"));
  EXPECT_EQ("3:5-3:6 #1", Mark(0)) << "text inserted before the mark on its line";
  CaretAt(Doc().find("def") + 1);
  ASSERT_EQ(1, InsertStringAtCaret(e, "!"));
  EXPECT_EQ("3:5-3:6 #1", Mark(0)) << "text after the mark leaves it";
  // One undo for each of the three insertions, the last one first.
  UndoExecute(u);
  UndoExecute(u);
  UndoExecute(u);
  EXPECT_EQ("2:3-2:4 #1", Mark(0)) << "undone edits take it back";
}

TEST_F(CompareText, TheCaretAdvancesWithinItsLineOnly) {
  Rows({"ab\\", "cd\\", "ef", "next", "x\x82\xa0z"});
  Put(0, 1);
  // The two steps pass "b" and "c"; the row end between them costs none.
  AdvanceCaretForCompare(v, 2);
  EXPECT_EQ(RowCol(1, 1), At()) << "across the row end of a wrapped line";
  Put(0, 0);
  AdvanceCaretForCompare(v, 2);
  EXPECT_EQ(RowCol(1, 0), At()) << "the end of a row that goes on is the next row's start";
  Put(0, 0);
  // The wrapped line has 6 bytes, so 50 stops behind "ef" and does not enter "next".
  AdvanceCaretForCompare(v, 50);
  EXPECT_EQ(RowCol(2, 2), At()) << "not past the line's end";
  Put(4, 0);
  // Two bytes from the start would land between the lead and the trail byte, so the caret falls
  // back to 1.
  AdvanceCaretForCompare(v, 2);
  EXPECT_EQ(RowCol(4, 1), At()) << "inside a double-byte character: its start";
}

}  // namespace

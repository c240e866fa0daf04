/*
 * The tests place the caret with MoveCaretTo, run a jump or a found-string selection, and read
 * back the caret position, messages, beeps and highlight state. The jumps depend on colour
 * classes, which Colours supplies through caretHost.colors from its static fields. Those fields
 * outlive a test, so SetUp clears them, and a test sets them only after that. The found-string
 * tests instead set foundBytes on the host and look at the selection or the widened caret that
 * results.
 */
#include <gtest/gtest.h>

#include "draw/CaretRows.h"
#include "edit/CaretFound.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

// The colour runs the tests give the caret: a comment area of one row, and the markup
// tag class inside "<...>" of the document's rows.
struct Colours {
  // A commentRow of -1 matches no row and so turns the comment area off; both of its end columns
  // are inclusive.
  static inline int commentRow = -1, commentFrom = 0, commentTo = -1;
  static inline TestDoc* doc = nullptr;
  // The comment area wins over tags, and without a doc everything outside it has class 0.
  static uint32_t At(uint32_t row, int column) {
    if ((int)row == commentRow && column >= commentFrom && column <= commentTo) return CLASS_COMMENT;
    if (!doc) return 0;
    std::string text = doc->RowText(row);
    bool inside = false;
    // The scan starts at the beginning of the row, so a tag never carries over from the row above.
    // '<' switches the state on before the column test and '>' switches it off after it, so both
    // brackets belong to the tag: in "<b>x" columns 0-2 are CLASS_TAG and column 3 is 0.
    for (int i = 0; i <= column && i < (int)text.size(); i++) {
      if (text[i] == '<') inside = true;
      if (i == column) return inside ? CLASS_TAG : 0;
      if (text[i] == '>') inside = false;
    }
    return 0;
  }
};

struct CaretFound : CaretFixture {
  void SetUp() override {
    CaretFixture::SetUp();
    Colours::commentRow = -1;
    Colours::doc = nullptr;
    caretHost.colors = Colours::At;
    Window(20, 60);
  }
};

struct BracketCase {
  const char* name;
  std::vector<std::string> rows;
  std::string start;
  std::string end;      // where the caret stands afterwards
  // Cases that give only {-1} leave the two columns at 0, which has no effect while the row is -1.
  int comment[3];       // row, first and last column of a comment area; row -1: none
  int beeps, messages;
};

// "2:0" gives row 2 and column 0.
std::pair<uint32_t, int32_t> Parse(const std::string& at) {
  size_t colon = at.find(':');
  return {(uint32_t)std::stoi(at.substr(0, colon)), std::stoi(at.substr(colon + 1))};
}

// A bracket pairs only with one of the same colour class. In "(x(y)z)" with columns 2-4 as
// comment, the jump from 0 passes over 2 and 4 and ends at 6. With columns 1-3 as comment, the
// bracket at 2 is comment and the one at 4 is code, so no partner is found. Having no bracket to
// start from gives a beep, while a bracket without a partner gives a message. Full-width brackets
// take two bytes, which is why the corner pair ends at column 4.
TEST_F(CaretFound, JumpToTheMatchingBracket) {
  const std::vector<BracketCase> cases = {
      {"outer pair", {"(a(b)c)"}, "0:0", "0:6", {-1}, 0, 0},
      {"inner pair", {"(a(b)c)"}, "0:2", "0:4", {-1}, 0, 0},
      {"backward from a closing bracket", {"(a(b)c)"}, "0:6", "0:0", {-1}, 0, 0},
      {"just after a closing bracket", {"(ab)x"}, "0:4", "0:0", {-1}, 0, 0},
      {"no bracket at or before the caret", {"ab x"}, "0:3", "0:3", {-1}, 1, 0},
      {"no partner", {"(ab"}, "0:0", "0:0", {-1}, 0, 1},
      {"across rows", {"{", "  x", "}"}, "0:0", "2:0", {-1}, 0, 0},
      {"angle and square brackets", {"<[a]>"}, "0:1", "0:3", {-1}, 0, 0},
      {"full-width corner brackets", {SJ_OPEN SJ_A SJ_CLOSE}, "0:0", "0:4", {-1}, 0, 0},
      {"full-width lenticular brackets", {SJ_LENT_OPEN "a" SJ_LENT_CLOSE}, "0:3", "0:0", {-1}, 0, 0},
      {"different full-width pairs do not match", {SJ_OPEN "\x81\x7a"}, "0:0", "0:0", {-1}, 0, 1},
      {"code skips brackets in a comment", {"(x(y)z)"}, "0:0", "0:6", {0, 2, 4}, 0, 0},
      {"a comment pairs within itself", {"(x(y)z)"}, "0:2", "0:4", {0, 2, 4}, 0, 0},
      {"a comment never pairs with code", {"(x(y)z)"}, "0:2", "0:2", {0, 1, 3}, 0, 1},
  };
  for (const BracketCase& c : cases) {
    // Each case gets a fresh fixture, so the beep and message counts start again. The extra calls
    // stay balanced with the SetUp before the body and the TearDown after it.
    TearDown();
    SetUp();
    Rows(c.rows);
    // This follows SetUp, which would otherwise reset the row to -1.
    Colours::commentRow = c.comment[0];
    Colours::commentFrom = c.comment[1];
    Colours::commentTo = c.comment[2];
    auto [row, col] = Parse(c.start);
    MoveCaretTo(v, row, col, PLACE_SCROLL);
    JumpToMatchingBracket(v);
    EXPECT_EQ(At(), c.end) << c.name;
    EXPECT_EQ(caretHost.beeps, c.beeps) << c.name;
    EXPECT_EQ((int)caretHost.messageIds.size(), c.messages) << c.name;
    if (c.messages) {
      EXPECT_EQ(caretHost.messageIds[0], CARET_STR_PAREN_NOT_FOUND) << c.name;
    }
    EXPECT_EQ(tv.nBracketClass, 0u) << c.name;
  }
}

TEST_F(CaretFound, PairHighlightFollowsTheCaret) {
  Rows({"f(a, (b))", "x"});
  config().more.ActiveKakko = 1;
  MoveCaretTo(v, 0, 1, PLACE_SCROLL);
  ASSERT_TRUE(HasPairHighlight(view));
  // Entry 0 holds the partner and entry 1 the bracket at the caret. In "f(a, (b))" the outer pair
  // stands at columns 1 and 8, the inner one at 5 and 7.
  EXPECT_EQ(view->pairs[0].byteColumn, 8) << "the partner";
  EXPECT_EQ(view->pairs[1].byteColumn, 1);
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  EXPECT_FALSE(HasPairHighlight(view)) << "no bracket under the caret";
  MoveCaretTo(v, 0, 7, PLACE_SCROLL);
  EXPECT_TRUE(HasPairHighlight(view));
  EXPECT_EQ(view->pairs[0].byteColumn, 5);
  // The jump takes the highlighted partner at once.
  JumpToMatchingBracket(v);
  EXPECT_EQ(At(), "0:5");
  // Moving off the bracket first drops the old highlight, so the next check sees only what the
  // move with a selection does.
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  caretHost.selectionBits = CARET_SEL_ACTIVE;
  MoveCaretTo(v, 0, 1, PLACE_SCROLL);
  EXPECT_FALSE(HasPairHighlight(view)) << "not while a selection is shown";
  caretHost.selectionBits = 0;
  config().more.ActiveKakko = 0;
  MoveCaretTo(v, 0, 5, PLACE_SCROLL);
  EXPECT_FALSE(HasPairHighlight(view)) << "not with the option off";
}

TEST_F(CaretFound, EnclosingBraces) {
  Rows({"{ a { b } c }", "{"});
  // From column 10 the inner pair at 4 and 8 is already closed and is passed over, so the start is
  // at 0.
  MoveCaretTo(v, 0, 10, PLACE_SCROLL);
  JumpToBlockStart(v);
  EXPECT_EQ(At(), "0:0");
  // Going forward from column 2, the inner pair is again skipped and the end is at 12.
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  JumpToBlockEnd(v);
  EXPECT_EQ(At(), "0:12");
  MoveCaretTo(v, 1, 1, PLACE_SCROLL);
  JumpToBlockEnd(v);
  EXPECT_EQ(At(), "1:1") << "no closing brace: the caret stays";
  EXPECT_EQ(caretHost.messageIds, (std::vector<int>{CARET_STR_PAREN_NOT_FOUND}));
}

struct TagCase {
  const char* name;
  std::string text;
  int start, end;
};

TEST_F(CaretFound, JumpBetweenStartAndEndTags) {
  // The tags start at columns 0, 5, 8, 14, 20 and 24. From 0 the inner div at 8 raises the nesting
  // and its end tag at 14 lowers it, so the partner is at 24.
  const std::string nested = "<div><p><div>x</div></p></div>";
  const std::vector<TagCase> cases = {
      {"over a nested pair of the same name", nested, 0, 24},
      {"end tag back to its start tag", nested, 14, 8},
      {"from inside the tag name", nested, 6, 20},
      {"names without case", "<DIV>a</div>", 2, 6},
      {"an empty-element tag does not jump", "<br/>x<br/>", 0, 0},
      {"outside a tag nothing happens", nested, 13, 13},
  };
  for (const TagCase& c : cases) {
    TearDown();
    SetUp();
    Rows({c.text});
    // SetUp makes a new document for each case and clears this pointer, so it is set again here.
    Colours::doc = doc;
    MoveCaretTo(v, 0, c.start, PLACE_SCROLL);
    JumpToMatchingTag(v);
    EXPECT_EQ(At(), RowCol(0, c.end)) << c.name;
  }
}

TEST_F(CaretFound, TagNamesAndKinds) {
  Rows({"<a:b-c_1 x>", "</end>", "<e/>"});
  Colours::doc = doc;
  char name[100];
  int kind = -1;
  MoveCaretTo(v, 0, 1, PLACE_SCROLL);
  EXPECT_EQ(ReadTagName(v, name, sizeof name, &kind), 7);
  EXPECT_STREQ(name, "a:b-c_1");
  EXPECT_EQ(kind, TAG_START);
  EXPECT_EQ(At(), "0:1") << "the caret returns";
  MoveCaretTo(v, 1, 1, PLACE_SCROLL);
  ReadTagName(v, name, sizeof name, &kind);
  EXPECT_STREQ(name, "end");
  EXPECT_EQ(kind, TAG_END);
  MoveCaretTo(v, 2, 1, PLACE_SCROLL);
  ReadTagName(v, name, sizeof name, &kind);
  EXPECT_EQ(kind, TAG_EMPTY);
  MoveCaretTo(v, 0, 1, PLACE_SCROLL);
  // A buffer of 4 bytes holds three characters and the terminator.
  EXPECT_EQ(ReadTagName(v, name, 4, &kind), 3) << "cut to the buffer";
  MoveCaretTo(v, 0, 3, PLACE_SCROLL);
  // Argument 0 seeks forward and 1 backward. The result is 1 when a tag start was found and 0 when
  // none is left, as at the first tag of the text.
  EXPECT_EQ(SeekTagStart(v, 0), 1);
  EXPECT_EQ(At(), "1:0");
  EXPECT_EQ(SeekTagStart(v, 1), 1);
  EXPECT_EQ(At(), "0:0");
  EXPECT_EQ(SeekTagStart(v, 1), 0);
}

TEST_F(CaretFound, FoundStringAsASelection) {
  Rows({"say hello there"});
  caretHost.foundBytes = 5;
  env().SelectFound = 1;
  // The found string starts at the caret, column 4, and is 5 bytes long, so its end column is 9.
  MoveCaretTo(v, 0, 4, PLACE_SCROLL);
  EXPECT_EQ(SelectFoundAtCaret(v), 9u);
  EXPECT_EQ(caretHost.activations, 1);
  EXPECT_EQ(At(), "0:4") << "the caret at the start of the selection";
  EXPECT_EQ(tv.nFoundSelLen, 5u);
  EXPECT_EQ(tv.nFoundHiLen, 5u);
  EXPECT_EQ(tv.nFoundEndCol, 9u);
  // The selection the window reports is exactly the found string: it is kept.
  caretHost.selectionBits |= CARET_SEL_BY_SEARCH;
  view->selection.startRow = view->selection.endRow = 0;
  view->selection.startByte = 4;
  view->selection.endByte = 9;
  UpdateCaretAfterSelection(v);
  EXPECT_EQ(caretHost.cancels, 1) << "only the one before the selection was made";
  EXPECT_EQ(tv.nFoundSelLen, 5u);
  // Another selection: the found string is selected again.
  view->selection.endByte = 7;
  UpdateCaretAfterSelection(v);
  EXPECT_EQ(caretHost.cancels, 3);
  EXPECT_EQ(caretHost.activations, 2);
}

TEST_F(CaretFound, FoundStringWidensTheCaretUntilTheNextMove) {
  Rows({"say hello there", "next"});
  caretHost.foundBytes = 5;
  // The caret's width can be seen only while the view has a caret, which needs both the focus flag
  // and the real window focus.
  tv.fFocus = 1;
  view->textWindow = paint.window;
  SetFocus(paint.window);
  UpdateScrollMargins(v, 0);
  MoveCaretTo(v, 0, 4, PLACE_SCROLL);
  const int normalWidth = tv.cxCaret;
  // Here SelectFound is not set, so the string is shown by a caret five characters wide and the
  // result is 0.
  EXPECT_EQ(SelectFoundAtCaret(v), 0u);
  EXPECT_EQ(caretHost.activations, 0) << "no selection";
  EXPECT_EQ(tv.cxCaret, 5 * fontSet->charWidth);
  EXPECT_EQ(tv.nFoundSelLen, 5u);
  EXPECT_EQ(tv.fFoundSel, 1u);
  MoveCaretTo(v, 1, 0, PLACE_SCROLL);
  EXPECT_EQ(tv.cxCaret, normalWidth);
  EXPECT_EQ(tv.nFoundSelLen, 0u);
  // The caret is given up before the focus flag is cleared, so none is left on the window.
  CaretOnKillFocus(v);
  tv.fFocus = 0;
}

TEST_F(CaretFound, NothingFoundPlacesTheCaretOnly) {
  Rows({"abc"});
  MoveCaretTo(v, 0, 2, PLACE_SCROLL);
  // With no found bytes the end column equals the caret's own column, 2.
  EXPECT_EQ(SelectFoundAtCaret(v), 2u);
  EXPECT_EQ(tv.nFoundRow, 0u);
  EXPECT_EQ(tv.nFoundEndCol, 2u);
  EXPECT_EQ(caretHost.activations, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "highlight/ColorRuns.h"
#include "text/Folds.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "text/TextSave.h"
#include "platform/ProgressDialog.h"
#include "platform/TextUtil.h"
#include "edit/CaretMove.h"
#include "edit/tests/EditTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

struct EditCases : EditFixture {};

// A CR-only document: replacing a selection by text with CR line ends keeps every CR a
// line end of its own kind; nothing is merged and no CR stays in row text.
TEST_F(EditCases, CrOnlyLinesStayLines) {
  doc->AppendLines({{"one", ROW_CR}, {"two", ROW_CR}, {"three", ROW_CR}});
  TextViewRebase(&tv, doc->t);
  Select(4, 7);   // "two"
  ASSERT_EQ(1, ReplaceSelectionWithText(e, "2a\r2b\r2c"));
  std::vector<TestLine> want = {{"one", ROW_CR}, {"2a", ROW_CR}, {"2b", ROW_CR}, {"2c", ROW_CR}, {"three", ROW_CR}};
  EXPECT_EQ(want, doc->Lines());
  char out[64];
  int n = 0;
  for (const TestLine& l : doc->Lines()) n += snprintf(out + n, sizeof out - n, "%s\r", l.text.c_str());
  EXPECT_STREQ("one\r2a\r2b\r2c\rthree\r", out);
  UndoExecute(u);
  EXPECT_EQ((std::vector<TestLine>{{"one", ROW_CR}, {"two", ROW_CR}, {"three", ROW_CR}}), doc->Lines());
}

struct IndentCase {
  const char* before;   // the caret at '|'
  int indent;           // Indent bits
  int switchNo;
  int tabSpaces;
  const char* after;
};

// Enter with the indentation rules: the document after the break, the caret at '|'.
TEST_F(EditCases, EnterIndentation) {
  const IndentCase cases[] = {
      {"\tabc|\n", 0, 0, 0, "\tabc\n|\n"},
      {"\tabc|\n", INDENT_AUTO, 0, 0, "\tabc\n\t|\n"},
      {"  \x81\x40x|\n", INDENT_AUTO, 0, 0, "  \x81\x40x\n  |\n"},
      {"  \x81\x40x|\n", INDENT_AUTO | INDENT_FULL_WIDTH, 0, 0, "  \x81\x40x\n  \x81\x40|\n"},
      {"\tif (a) {|\n", INDENT_AUTO | INDENT_SMART_C, 0, 0, "\tif (a) {\n\t\t|\n"},
      {"\tswitch (a) {|\n", INDENT_AUTO | INDENT_SMART_C, 1, 0, "\tswitch (a) {\n\t|\n"},
      {"\tswitch (a) {|\n", INDENT_AUTO | INDENT_SMART_C, 0, 0, "\tswitch (a) {\n\t\t|\n"},
      {"\tif (a) {|\n", INDENT_AUTO | INDENT_SMART_C, 0, 1, "\tif (a) {\n        |\n"},
      {"foo(a,\n    b) {|\n", INDENT_AUTO | INDENT_SMART_C, 0, 0, "foo(a,\n    b) {\n\t|\n"},
      {"  ifx {|\n", INDENT_AUTO | INDENT_SMART_C, 0, 0, "  ifx {\n\t|\n"},
  };
  for (const IndentCase& c : cases) {
    SetUp();
    std::string before = c.before;
    size_t at = before.find('|');
    before.erase(at, 1);
    Text(before);
    config().more.Indent = (uint8_t)c.indent;
    env().SwitchNo = (uint8_t)c.switchNo;
    config().more.TabInsertsSpaces = (uint8_t)c.tabSpaces;
    CaretAt(at);
    InsertNewline(e);
    std::string got = Doc();
    got.insert(CaretOffset(), "|");
    EXPECT_EQ(c.after, got) << c.before;
    UndoExecute(u);
    EXPECT_EQ(before, Doc()) << "one undo step: " << c.before;
    TearDown();
  }
  SetUp();
}

// A "}" typed on a blank line moves out to the block's opening line, as one undo step.
std::pair<int, int> g_commentFrom, g_commentTo;

// Smart indentation looks past a comment after the "{", also one that began on a line
// before the caret's: the comment is what the colouring marks as one.
TEST_F(EditCases, SmartIndentLooksPastATrailingComment) {
  struct Case {
    const char* before;   // the caret at '|'; the comment from the first '/' on
    const char* after;
  } cases[] = {
      {"\tif (a) { // go|\n", "\tif (a) { // go\n\t\t|\n"},
      {"\tif (a) { /* one\n  two */ |\n", "\tif (a) { /* one\n  two */ \n\t\t|\n"},
      {"\tif (a) // {|\n", "\tif (a) // {\n\t|\n"},
  };
  for (const Case& c : cases) {
    std::string before = c.before;
    const size_t at = before.find('|');
    before.erase(at, 1);
    Text(before);
    // Comment bytes: from the first '/' to the "*/" that closes it, or to the line's end,
    // as (row, column): the lines are short, each one row.
    auto rowCol = [&](size_t pos) {
      const size_t lineStart = before.rfind('\n', pos ? pos - 1 : 0);
      const int row = (int)std::count(before.begin(), before.begin() + (long)pos, '\n');
      const int col = (int)(lineStart == std::string::npos || row == 0 ? pos : pos - lineStart - 1);
      return std::make_pair(row, col);
    };
    const size_t close = before.find("*/");
    g_commentFrom = rowCol(before.find('/'));
    g_commentTo = rowCol(close == std::string::npos ? before.find('\n') : close + 2);
    caretHost.colors = [](uint32_t row, int column) -> uint32_t {
      const std::pair<int, int> at = {(int)row, column};
      return at >= g_commentFrom && at < g_commentTo ? CLASS_COMMENT : 0;
    };
    config().more.Indent = INDENT_AUTO | INDENT_SMART_C;
    CaretAt(at);
    InsertNewline(e);
    std::string got = Doc();
    got.insert(CaretOffset(), "|");
    EXPECT_EQ(c.after, got) << c.before;
    TearDown();
    SetUp();
  }
}

TEST_F(EditCases, CloseBraceOutdent) {
  Text("\tif (a) {\n\t\tx;\n\t\t\n");
  config().more.Indent = INDENT_AUTO | INDENT_SMART_C;
  Put(2, 2);
  InsertCharAtCaret(e, '}', 0);
  EXPECT_EQ("\tif (a) {\n\t\tx;\n\t}\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("\tif (a) {\n\t\tx;\n\t\t\n", Doc());
}

TEST_F(EditCases, ReadOnlyRefusesWithTheMessage) {
  Text("abc\n");
  ed.doc->readOnly = 1;
  Put(0, 1);
  InsertCharAtCaret(e, 'x', 0);
  EXPECT_EQ("Can not edit at read only mode.", editHost.lastBox);
  ed.macroRunning = 1;
  int boxes = editHost.boxes;
  DeleteCharAtCaret(e, 0);
  EXPECT_EQ(boxes, editHost.boxes) << "a running macro only beeps";
  EXPECT_GT(editHost.beeps, 0);
  EXPECT_EQ("abc\n", Doc());
}

// At the line limit an edit that needs a row gets none: Enter puts nothing in, records
// nothing (a record of text that never went in made the next undo step report the ring
// broken) and leaves the document unchanged, while text typed on the empty last line goes
// into the row "[EOF]" ends; an edit within the rows, a cut and a paste that meets the
// limit half way are undone as they went in.
TEST_F(EditCases, EditsAtTheLineLimitAreUndoneAsTheyWentIn) {
  BoxAnswers boxes;
  const std::string original = "one\ntwo\nthree\n";
  Text(original);
  doc->t->maxLastRow = (int32_t)doc->s->lastRow;   // not one row more
  Put(doc->s->lastRow, 0);
  InsertCharAtCaret(e, 'x', 0);
  EXPECT_EQ(original + "x", Doc()) << "the last row takes text before its [EOF]";
  EXPECT_STORE_OK(*doc);
  UndoExecute(u);
  EXPECT_EQ(original, Doc());
  e->doc->modified = 0;   // as after a save
  Put(doc->s->lastRow, 0);
  InsertNewline(e);
  EXPECT_EQ(original, Doc()) << "no row for a break at the end";
  EXPECT_EQ(0, e->doc->modified) << "a break that went nowhere marked the document changed";
  EXPECT_EQ("", RingProblem());
  Put(1, 3);
  InsertNewline(e);
  EXPECT_EQ(original, Doc()) << "no row for the break";
  InsertCharAtCaret(e, 'x', 0);
  EXPECT_EQ("one\ntwox\nthree\n", Doc());
  Select(0, 9);
  DeleteSelection(e);
  EXPECT_EQ("three\n", Doc()) << "two rows free";
  CaretAt(0);
  InsertStringAtCaret(e, "a\nb\nc\nd\n");
  EXPECT_EQ("a\nbthree\n", Doc()) << "what fits goes in, the rest of the line after it";
  EXPECT_STORE_OK(*doc);
  EXPECT_EQ("", RingProblem());
  EXPECT_GE(doc->host.lineLimitPosts, 1) << "the window is told";
  for (const char* before : {"three\n", "one\ntwox\nthree\n", "one\ntwo\nthree\n"}) {
    UndoExecute(u);
    EXPECT_EQ(before, Doc());
    EXPECT_EQ("", RingProblem());
  }
  EXPECT_STORE_OK(*doc);
  EXPECT_EQ(boxes.Count(), 0u) << "no internal error: " << boxes.Last();
}

struct KeyCase {
  const char* before;
  int key;   // 'D' Delete, 'B' Backspace, 'O' overwrite with 'x', 'W' overwrite with a wide char
  const char* after;
};

TEST_F(EditCases, DeleteBackspaceOverwrite) {
  const KeyCase cases[] = {
      {"ab|\ncd\n", 'D', "ab|cd\n"},                 // the line end joins the lines
      {"ab\n|cd\n", 'B', "ab|cd\n"},
      {"a|\x82\xa0" "b\n", 'D', "a|b\n"},             // a double-byte character goes whole
      {"a\x82\xa0|b\n", 'B', "a|b\n"},
      {"ab\n|", 'D', "ab\n|"},                        // the document end: nothing
      {"|ab\n", 'B', "|ab\n"},
      {"a|\x82\xa0" "b\n", 'O', "ax| b\n"},           // narrow over wide keeps the columns
      {"a|bcd\n", 'W', "a\x82\xa0|d\n"},              // wide over narrow takes two
      {"ab|\n", 'O', "abx|\n"},                        // at the row end it inserts
  };
  for (const KeyCase& c : cases) {
    SetUp();
    std::string before = c.before;
    size_t at = before.find('|');
    before.erase(at, 1);
    Text(before);
    CaretAt(at);
    if (c.key == 'D') DeleteCharAtCaret(e, 0);
    if (c.key == 'B') BackspaceCommand(e);
    if (c.key == 'O') OverwriteCharAtCaret(e, 'x', 0);
    if (c.key == 'W') OverwriteCharAtCaret(e, 0x82a0, 0);
    std::string got = Doc();
    got.insert(CaretOffset(), "|");
    EXPECT_EQ(c.after, got) << c.before << " key " << (char)c.key;
    EXPECT_EQ("", doc->Check());
    TearDown();
  }
  SetUp();
}

// A line of 10000 bytes without breaks becomes rows of at most 4007 bytes, one logical line.
TEST_F(EditCases, LongLineIsOneLogicalLine) {
  Text("ab\n");
  Put(0, 1);
  std::string big(10000, 'w');
  InsertStringAtCaret(e, big.c_str());
  EXPECT_EQ("a" + big + "b\n", Doc());
  EXPECT_EQ(1u, doc->Lines().size());
  for (uint32_t r = 0; r < doc->s->lastRow; r++) EXPECT_LE(RowLength(&doc->s->rows[r]), MAX_ROW_BYTES);
  UndoExecute(u);
  EXPECT_EQ("ab\n", Doc());
}

// A short text goes into its row and the line wraps anew around it: the inserted range,
// the caret after it and the undo follow the text whichever rows it ends up in.
TEST_F(EditCases, AShortInsertIntoAWrappedLineFollowsTheRewrap) {
  struct Case {
    size_t at;
    const char* text;
  } cases[] = {{8, "XYZ"}, {10, "XYZ"}, {0, "12345678901"}, {19, "Q"}};
  for (const Case& c : cases) {
    if (&c != cases) Renew();
    doc->t->layout.wrapColumn = 10;
    Rows({"abcdefghij\\", "klmnopqrst", "next"});   // one line of two rows
    const std::string before = Doc();
    CaretAt(c.at);
    InsertStringAtCaret(e, c.text);
    std::string want = before;
    want.insert(c.at, c.text);
    EXPECT_EQ(want, Doc()) << c.at;
    EXPECT_EQ(c.at + strlen(c.text), CaretOffset()) << "the caret after the text, " << c.at;
    for (uint32_t r = 0; r + 1 < doc->s->lastRow; r++) {
      if (!(doc->s->rows[r].flags & ROW_LINE_END)) {
        EXPECT_LE(RowLength(&doc->s->rows[r]), 10u) << c.at;
      }
    }
    UndoExecute(u);
    EXPECT_EQ(before, Doc()) << c.at;
  }
}

// With range edit the range's bounds hold: the line end of its last line and the place
// before its first line stay, and deleting the last row takes its bytes only.
TEST_F(EditCases, RangeEditBoundsTheDeletingCommands) {
  struct Case {
    const char* name;
    uint32_t row;
    int32_t col;
    void (*command)(EditState*);
    const char* after;
    int beeps;
  } cases[] = {
      {"Delete at the last line's end", 2, 2, [](EditState* e) { DeleteCharAtCaret(e, 0); }, "a\nbb\ncc\ndd\n", 1},
      {"Delete inside the range", 1, 2, [](EditState* e) { DeleteCharAtCaret(e, 0); }, "a\nbbcc\ndd\n", 0},
      {"Backspace at the first line's start", 1, 0, [](EditState* e) { BackspaceCommand(e); }, "a\nbb\ncc\ndd\n", 1},
      {"delete row on the last row", 2, 1, [](EditState* e) { DeleteRowCommand(e, 0); }, "a\nbb\n\ndd\n", 0},
      {"delete row inside the range", 1, 0, [](EditState* e) { DeleteRowCommand(e, 0); }, "a\ncc\ndd\n", 0},
  };
  for (const Case& c : cases) {
    if (&c != cases) Renew();
    CaretEditableRange range = {1, 1, 2};
    caretHost.editable = &range;
    Text("a\nbb\ncc\ndd\n");
    Put(c.row, c.col);
    c.command(e);
    EXPECT_EQ(c.after, Doc()) << c.name;
    EXPECT_EQ(c.beeps, editHost.beeps) << c.name;
    caretHost.editable = nullptr;
  }
}

TEST_F(EditCases, BoxDelete) {
  Text("abcdef\nab\nabcdef\n");
  BoxCutDelete(e, 0, 2, 1, 3, 0, 0);
  EXPECT_EQ("adef\na\nadef\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("abcdef\nab\nabcdef\n", Doc());
}

// With a proportional font a box's edges are pixels: each row gives up the characters that
// lie between them at its own widths ('i' 3 px, 'W' 12 px here), not the same columns.
TEST_F(EditCases, BoxDeleteByPixelEdges) {
  doc->host.fitTextToWidth = [](TextHost*, const char* bytes, int length, int width) {
    int x = 0, n = 0;
    while (n < length && x + (bytes[n] == 'W' ? 12 : 3) <= width) x += bytes[n++] == 'W' ? 12 : 3;
    return n;
  };
  Text("iiiiWW\nWWii\niW\n");
  fontSet->proportional = 1;
  EditSetSelection(e, 0, 2, 2, 1, 1);
  view->selection.startX = 6;
  view->selection.endX = 27;
  DeleteSelection(e);
  EXPECT_EQ("iiW\ni\ni\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("iiiiWW\nWWii\niW\n", Doc());
  fontSet->proportional = 0;
}

// A long box delete shows its progress box; Cancel asks whether to stop. Yes leaves the
// rows done from the bottom up deleted and the caret at the row reached, all one undo step;
// No goes on to the first row.
TEST_F(EditCases, ACancelledBoxDeleteAsksAndStopsWhereItIs) {
  for (int answer : {IDYES, IDNO}) {
    if (answer == IDNO) {
      TearDown();
      SetUp();
    }
    CancelledProgress progress;
    if (!progress.Start(&editHost, view)) GTEST_SKIP() << "the program is not built beside the tests";
    constexpr int kRows = 300;
    std::string original;
    for (int i = 0; i < kRows; i++) original += "abc\n";
    Text(original);
    editHost.answer = answer;
    BoxCutDelete(e, 0, kRows - 1, 1, 2, 0, 0);
    progress.Stop(view);
    EXPECT_EQ("Processing BOX cut/delete...", CancelledProgress::caption);
    const std::string now = Doc();
    size_t kept = 0;
    while (now.compare(kept * 4, 4, "abc\n") == 0) kept++;
    if (answer == IDYES) {
      EXPECT_EQ(std::string(kBoxStopped), editHost.lastBox);
      EXPECT_GT(kept, 0u);
      EXPECT_LT(kept, (size_t)kRows);
      EXPECT_EQ(RowCol((uint32_t)kept, 0), At()) << "the caret at the row reached";
    } else {
      EXPECT_EQ(std::string(kBoxStopQuestion), editHost.lastBox);
      EXPECT_EQ(0u, kept) << "No went on to the first row";
    }
    std::string expected;
    for (size_t i = 0; i < (size_t)kRows; i++) expected += i < kept ? "abc\n" : "ac\n";
    EXPECT_EQ(expected, now);
    UndoExecute(u);
    EXPECT_EQ(original, Doc());
  }
}

// Undoing a long group shows "Processing undo..."; Cancel leaves the rest of the group in
// the ring as an open group, which the next undos take back record by record.
TEST_F(EditCases, ACancelledGroupUndoLeavesTheRestOpen) {
  constexpr int kLines = 400;
  std::string original;
  for (int i = 0; i < kLines; i++) original += "a\n";
  Text(original);
  UndoBeginGroup(u);
  for (int i = 0; i < kLines; i++) {
    Put((uint32_t)i, 0);
    InsertCharAtCaret(e, 'x', 0);
  }
  UndoEndGroup(u);
  auto left = [&] {
    const std::string now = Doc();
    return std::count(now.begin(), now.end(), 'x');
  };
  ASSERT_EQ(kLines, left());
  CancelledProgress progress;
  if (!progress.Start(&editHost, view)) GTEST_SKIP() << "the program is not built beside the tests";
  UndoExecute(u);
  progress.Stop(view);
  EXPECT_EQ("Processing undo...", CancelledProgress::caption);
  const auto after = left();
  EXPECT_GT(after, 0) << "the cancel stopped the group";
  EXPECT_LT(after, kLines);
  UndoExecute(u);
  EXPECT_EQ(after - 1, left()) << "one record at a time now";
  while (u->ringEnd) UndoExecute(u);
  EXPECT_EQ(original, Doc());
}

// Text copied from a mail in ISO-2022-JP: with the setting on, from the first ESC $ B the
// text is decoded into Shift-JIS (line breaks stay breaks); off, the bytes go in as they are.
TEST_F(EditCases, IsoJisPasteDecodesFromTheFirstEscape) {
  const std::string mail = "Re: \x1b$B$\"4A;z\x1b(B ok\r\n\x1b$B$J\x1b(B";
  struct Case {
    int setting;
    std::string want;
  } cases[] = {
      {1, "Re: " SJ_A SJ_KAN SJ_JI " ok\n" SJ_NA "\n"},
      {0, "Re: \x1b$B$\"4A;z\x1b(B ok\n\x1b$B$J\x1b(B\n"},
  };
  for (const Case& c : cases) {
    Text("\n");
    env().AutoJisPaste[0] = static_cast<uint8_t>(c.setting);
    ASSERT_EQ(1, InsertTextBlock(e, mail.c_str(), INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0));
    EXPECT_EQ(c.want, Doc()) << "setting " << c.setting;
    TearDown();
    SetUp();
  }
  env().AutoJisPaste[0] = 0;
}

// Lines that were folded when they were copied are folded again where they go in; a run
// still open at the text's last break ends with the last inserted line.
TEST_F(EditCases, FoldInformationFoldsTheInsertedLines) {
  struct Case {
    const char* info;
    std::vector<std::pair<uint32_t, uint32_t>> hidden;   // line numbers, inclusive
  } cases[] = {
      {"0110", {{3, 4}}},
      {"1001", {{2, 2}, {5, 5}}},
      {"0", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Text("top\nend\n");
    Put(1, 0);
    ASSERT_EQ(1, InsertTextBlock(e, "a\nb\nc\nd\n", INSERT_ANY_BREAK, INSERT_NORMAL, c.info, 0, 0));
    ASSERT_EQ("top\na\nb\nc\nd\nend\n", Doc()) << c.info;
    std::vector<std::pair<uint32_t, uint32_t>> got;
    FoldList* f = doc->t->folds;
    for (int32_t i = 0; f && i < f->count; i++)
      got.push_back({RowToLineNumber(doc->t, f->entries[i].firstRow), RowToLineNumber(doc->t, f->entries[i].lastRow)});
    EXPECT_EQ(c.hidden, got) << c.info;
    TearDown();
    SetUp();
  }
}

// A multiple selection: ranges of the range layer, in (1-based line, offset).
using LineRanges = std::vector<std::vector<uint32_t>>;   // {line, offset, end line, end offset}

bool MarkRanges(CText* t, const LineRanges& ranges) {
  ColorMarkerList* layer = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 1);
  if (!layer) return false;
  for (const auto& r : ranges) {
    if (!GrowColorMarkerList(layer)) return false;
    layer->entries[layer->count - 1] = {r[0], r[1], r[2], r[3], MARKER_NO_COLOR, MARKER_NO_COLOR, MARKER_NO_STYLE, 0,
                                        NextColorMarkerId()};
  }
  t->markerLayersExist = 1;
  return true;
}

LineRanges MarkedRanges(CText* t) {
  LineRanges got;
  if (ColorMarkerList* now = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 0))
    for (int32_t i = 0; i < now->count; i++) {
      const COLORMARKER_INFO& m = now->entries[i];
      got.push_back({m.startLine, m.startOffset, m.endLine, m.endOffset});
    }
  return got;
}

struct MultiCase {
  const char* what;
  LineRanges ranges;
  std::function<void(EditState*)> act;
  const char* after;
  LineRanges rangesAfter;
};

// Typing, Enter, Delete and Backspace act at every range in one undo step, and the ranges
// follow the text: they end up empty after what was typed.
TEST_F(EditCases, MultipleSelectionEditsEveryRange) {
  const char* original = "ab cd\nef gh\nij\n";
  const MultiCase cases[] = {
      {"typing at three carets", {{1, 2, 1, 2}, {2, 2, 2, 2}, {3, 0, 3, 0}}, [](EditState* e) { InsertCharAtCaret(e, 'X', 0); },
       "abX cd\nefX gh\nXij\n", {{1, 3, 1, 3}, {2, 3, 2, 3}, {3, 1, 3, 1}}},
      {"typing over two ranges", {{1, 0, 1, 2}, {2, 3, 2, 5}}, [](EditState* e) { InsertCharAtCaret(e, 'Z', 0); },
       "Z cd\nef Z\nij\n", {{1, 1, 1, 1}, {2, 4, 2, 4}}},
      {"a string", {{1, 2, 1, 2}, {2, 2, 2, 2}}, [](EditState* e) { InsertStringAtCaret(e, "--"); },
       "ab-- cd\nef-- gh\nij\n", {{1, 4, 1, 4}, {2, 4, 2, 4}}},
      {"Enter", {{1, 2, 1, 2}, {2, 2, 2, 2}}, [](EditState* e) { InsertNewline(e); },
       "ab\n cd\nef\n gh\nij\n", {{2, 0, 2, 0}, {4, 0, 4, 0}}},
      {"Delete", {{1, 2, 1, 2}, {2, 0, 2, 0}, {3, 1, 3, 1}}, [](EditState* e) { DeleteAtAllRanges(e, 0); },
       "abcd\nf gh\ni\n", {{1, 2, 1, 2}, {2, 0, 2, 0}, {3, 1, 3, 1}}},
      {"Delete joins at a line end", {{1, 5, 1, 5}, {2, 5, 2, 5}}, [](EditState* e) { DeleteAtAllRanges(e, 0); },
       "ab cdef ghij\n", {{1, 5, 1, 5}, {1, 10, 1, 10}}},
      {"Backspace", {{1, 2, 1, 2}, {2, 0, 2, 0}, {3, 1, 3, 1}}, [](EditState* e) { BackspaceCommand(e); },
       "a cdef gh\nj\n", {{1, 1, 1, 1}, {1, 4, 1, 4}, {2, 0, 2, 0}}},
      {"two carets at one place delete once", {{1, 1, 1, 1}, {1, 1, 1, 1}}, [](EditState* e) { DeleteAtAllRanges(e, 0); },
       "a cd\nef gh\nij\n", {{1, 1, 1, 1}}},
      {"deleting the ranges' text", {{1, 0, 1, 2}, {2, 3, 2, 5}, {3, 0, 3, 1}}, [](EditState* e) { DeleteSelection(e); },
       " cd\nef \nj\n", {{1, 0, 1, 0}, {2, 3, 2, 3}, {3, 0, 3, 0}}},
      {"overwriting", {{1, 0, 1, 0}, {2, 1, 2, 1}}, [](EditState* e) { OverwriteCharAtCaret(e, 'Q', 0); },
       "Qb cd\neQ gh\nij\n", {{1, 1, 1, 1}, {2, 2, 2, 2}}},
      // Ranges over several lines take exactly the characters between their ends, line
      // ends included, and the ranges after them move up by the lines that went.
      {"a range over two lines", {{1, 3, 2, 2}}, [](EditState* e) { DeleteSelection(e); }, "ab  gh\nij\n",
       {{1, 3, 1, 3}}},
      {"a range over three lines", {{1, 1, 3, 1}}, [](EditState* e) { DeleteSelection(e); }, "aj\n", {{1, 1, 1, 1}}},
      {"from a line end to the next line's start", {{1, 5, 2, 0}}, [](EditState* e) { DeleteSelection(e); },
       "ab cdef gh\nij\n", {{1, 5, 1, 5}}},
      {"whole lines, to the next line's start", {{2, 0, 3, 0}}, [](EditState* e) { DeleteSelection(e); },
       "ab cd\nij\n", {{2, 0, 2, 0}}},
      {"a range to the end of the text", {{2, 3, 4, 0}}, [](EditState* e) { DeleteSelection(e); }, "ab cd\nef ",
       {{2, 3, 2, 3}}},
      {"a two-line range, then one on a later line", {{1, 4, 2, 1}, {3, 0, 3, 1}}, [](EditState* e) { DeleteSelection(e); },
       "ab cf gh\nj\n", {{1, 4, 1, 4}, {2, 0, 2, 0}}},
      {"two multi-line ranges", {{1, 1, 2, 1}, {2, 4, 3, 1}}, [](EditState* e) { DeleteSelection(e); }, "af gj\n",
       {{1, 1, 1, 1}, {1, 4, 1, 4}}},
      {"a range on one line, then one over the rest", {{1, 0, 1, 1}, {1, 5, 3, 2}}, [](EditState* e) { DeleteSelection(e); },
       "b cd\n", {{1, 0, 1, 0}, {1, 4, 1, 4}}},
      {"typing over a multi-line range", {{1, 2, 3, 1}}, [](EditState* e) { InsertCharAtCaret(e, 'X', 0); }, "abXj\n",
       {{1, 3, 1, 3}}},
  };
  for (const MultiCase& c : cases) {
    Text(original);
    ASSERT_TRUE(MarkRanges(doc->t, c.ranges));
    ASSERT_EQ(1, IsSelectionActive(e, 0)) << c.what;
    c.act(e);
    EXPECT_EQ(c.after, Doc()) << c.what;
    EXPECT_EQ(c.rangesAfter, MarkedRanges(doc->t)) << c.what;
    UndoExecute(u);
    EXPECT_EQ(original, Doc()) << c.what << ": one undo takes it all back";
    TearDown();
    SetUp();
  }
}

// A selection made into one range a line has gone into the ranges: Delete and typing then
// work on each line, not on the selection taken in again as one range over the lines.
TEST_F(EditCases, ASelectionMadeIntoRangesIsNotTakenInAgain) {
  const std::string original = "ab\ncd\nef\n";
  const struct {
    const char* what;
    std::function<void(EditState*)> act;
    const char* after;
  } cases[] = {
      {"Delete", [](EditState* e) { DeleteSelection(e); }, "\n\n\n"},
      {"typing", [](EditState* e) { InsertCharAtCaret(e, 'X', 0); }, "X\nX\nX\n"},
  };
  for (const auto& c : cases) {
    Renew();
    Text(original);
    Select(0, original.size() - 1);
    SelectionToMarkers(e, 1);
    EXPECT_EQ((LineRanges{{1, 0, 1, 2}, {2, 0, 2, 2}, {3, 0, 3, 2}}), MarkedRanges(doc->t)) << c.what;
    c.act(e);
    EXPECT_EQ(c.after, Doc()) << c.what;
    UndoExecute(u);
    EXPECT_EQ(original, Doc()) << c.what;
  }
}

// Invert selection: the selection joins the ranges, and the ranges become the rest of the
// text, "[EOF]" left out; Delete then leaves just what was marked before.
TEST_F(EditCases, InvertingTheRangesMarksTheRestOfTheText) {
  const struct {
    const char* what;
    const char* text;
    LineRanges ranges;
    size_t from, to;   // the selection, in bytes of text
    LineRanges inverted;
    const char* afterDelete;
  } cases[] = {
      {"a selection over two lines", "ab cd\nef gh\nij\n", {}, 3, 8, {{1, 0, 1, 3}, {2, 2, 4, 0}}, "cd\nef"},
      {"ranges and a selection", "ab cd\nef gh\nij\n", {{1, 0, 1, 2}, {3, 0, 3, 1}}, 9, 11,
       {{1, 2, 2, 3}, {2, 5, 3, 0}, {3, 1, 4, 0}}, "abghi"},
      {"the text ends without a line end", "ab\ncd", {}, 1, 4, {{1, 0, 1, 1}, {2, 1, 2, 2}}, "b\nc"},
      {"the whole text: nothing is left", "ab\ncd\n", {}, 0, 6, {}, "ab\ncd\n"},
  };
  for (const auto& c : cases) {
    Renew();
    Text(c.text);
    if (std::string(c.text).back() != '\n') doc->EndWithoutLineEnd();
    ASSERT_EQ(c.text, Doc()) << c.what;
    ASSERT_TRUE(MarkRanges(doc->t, c.ranges)) << c.what;
    Select(c.from, c.to);
    InvertMarkedRanges(e);
    EXPECT_EQ(c.inverted, MarkedRanges(doc->t)) << c.what;
    if (IsSelectionActive(e, 0)) DeleteSelection(e);
    EXPECT_EQ(c.afterDelete, Doc()) << c.what;
  }
}

// Deleting the text of ranges that run over lines and wrapped rows, against a string
// model: each range takes exactly the bytes between its ends, the ranges end up empty at
// their starts, and one undo gives the document back.
TEST_F(EditCases, DeletingMultiLineRangesMatchesAModel) {
  std::mt19937 random(491);
  auto below = [&](uint32_t n) { return n ? (uint32_t)(random() % n) : 0u; };
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Lines of 0 to 13 characters (letters, blanks, a quarter double-byte), wrapped every 4
    // columns (a double-byte character takes two).
    constexpr size_t kWrap = 4;
    std::vector<std::string> rows;
    std::string text;
    // Every position between characters in (line, offset), with its byte offset in text.
    std::vector<std::vector<uint32_t>> positions;
    std::vector<size_t> at;
    const uint32_t lineCount = 2 + below(5);
    for (uint32_t l = 0; l < lineCount; l++) {
      std::string line, row;
      positions.push_back({l + 1, 0});
      at.push_back(text.size());
      for (uint32_t n = below(14); n > 0; n--) {
        const uint32_t kind = below(8);
        const std::string c =
            kind < 2 ? std::string(SJ_KAN) : kind == 2 ? std::string(" ") : std::string(1, (char)('a' + below(26)));
        if (row.size() + c.size() > kWrap) {
          rows.push_back(row + "\\");
          row.clear();
        }
        row += c;
        line += c;
        positions.push_back({l + 1, (uint32_t)line.size()});
        at.push_back(text.size() + line.size());
      }
      rows.push_back(row);
      text += line + "\n";
    }
    // Half the texts end without a line end: their last line runs into "[EOF]".
    const bool openEnd = below(2) == 0;
    if (openEnd) {
      text.pop_back();
    } else {
      positions.push_back({lineCount + 1, 0});
      at.push_back(text.size());
    }
    // 1 to 3 ranges, separate, in order.
    std::vector<size_t> picks;
    for (uint32_t n = 2 * (1 + below(3)); n > 0; n--) picks.push_back(below((uint32_t)positions.size()));
    std::sort(picks.begin(), picks.end());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    if (picks.size() % 2) picks.pop_back();
    if (picks.empty()) continue;
    LineRanges ranges, emptied;
    std::string expected;
    size_t from = 0;
    for (size_t k = 0; k < picks.size(); k += 2) {
      const auto& a = positions[picks[k]];
      const auto& b = positions[picks[k + 1]];
      ranges.push_back({a[0], a[1], b[0], b[1]});
      expected += text.substr(from, at[picks[k]] - from);
      from = at[picks[k + 1]];
      // Where the range stands afterwards; ranges that meet become one.
      const size_t lineStart = expected.rfind('\n') == std::string::npos ? 0 : expected.rfind('\n') + 1;
      const uint32_t line = 1 + (uint32_t)std::count(expected.begin(), expected.end(), '\n');
      const std::vector<uint32_t> place = {line, (uint32_t)(expected.size() - lineStart), line,
                                           (uint32_t)(expected.size() - lineStart)};
      if (emptied.empty() || emptied.back() != place) emptied.push_back(place);
    }
    expected += text.substr(from);

    Renew();
    doc->t->layout.wrapColumn = kWrap;
    Rows(rows);
    if (openEnd) doc->EndWithoutLineEnd();
    ASSERT_EQ(text, Doc());
    ASSERT_TRUE(MarkRanges(doc->t, ranges));
    ASSERT_EQ(1, IsSelectionActive(e, 0));
    DeleteSelection(e);
    ASSERT_EQ(expected, Doc()) << "ranges from " << ::testing::PrintToString(ranges) << " in " << ::testing::PrintToString(text);
    EXPECT_EQ(emptied, MarkedRanges(doc->t));
    UndoExecute(u);
    ASSERT_EQ(text, Doc()) << "one undo takes it back";
  }
}

// Key-in search: with the option on, a character typed while a selection stands moves the
// caret and the selection's moving end to the character's next occurrence and leaves the
// text alone; nothing found (or a control character) beeps and moves nothing.
TEST_F(EditCases, KeyInSearchMovesTheSelectionsEnd) {
  const char* original = "one two three\nfour\n";
  const struct {
    const char* keys;   // '\r' is Enter
    size_t caret;
    int beeps;
  } cases[] = {
      {"T", 4, 0},  {"Tz", 4, 1}, {"Tt", 8, 0}, {"T\r", 13, 0}, {"f", 14, 0},
      {"E", 2, 0},  {"\x01", 1, 1},
  };
  for (const auto& c : cases) {
    Text(original);
    settings->fields.env.SrchSel[0] = 1;
    Select(0, 1);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\r') InsertNewline(e);
      else InsertCharAtCaret(e, (unsigned char)*k, 0);
    }
    EXPECT_EQ(original, Doc()) << c.keys;
    EXPECT_EQ(c.caret, CaretOffset()) << c.keys;
    EXPECT_EQ(c.beeps, editHost.beeps) << c.keys;
    ASSERT_TRUE(e->selectionExists) << c.keys;
    const ViewSelectionExtent& x = e->view->selection;
    EXPECT_EQ(0, x.startRow) << c.keys;
    EXPECT_EQ(0, x.startByte) << c.keys;
    EXPECT_EQ((int32_t)tv.nRow, x.endRow) << c.keys;
    EXPECT_EQ(tv.nCol, x.endByte) << c.keys;
    TearDown();
    SetUp();
  }
  // With the option off the character replaces the selection.
  Text(original);
  Select(0, 4);
  InsertCharAtCaret(e, 'X', 0);
  EXPECT_EQ("Xtwo three\nfour\n", Doc());
}

// Edits at the end of the text keep "[EOF]" at the end of the last row, after the last
// line's text when that line has no line end: the store's check fails on an end row of its
// own after a row that runs on into it, which the window shows as one more line. The
// caret stands at the end of the text; one undo gives the text back as it was.
TEST_F(EditCases, EditsAtTheEndOfTheTextKeepTheMarkAtTheEndOfTheLastRow) {
  struct Case {
    const char* what;
    const char* text;   // a last line without "\n" has no line end
    std::function<void(EditCases*)> edit;
    const char* after;
    uint32_t rows;
  } cases[] = {
      {"a character typed", "abc", [](EditCases* f) { InsertCharAtCaret(f->e, 'X', 0); }, "abcX", 1},
      {"a character typed on the empty last line", "abc\n", [](EditCases* f) { InsertCharAtCaret(f->e, 'X', 0); },
       "abc\nX", 2},
      {"a character typed over nothing", "abc", [](EditCases* f) { OverwriteCharAtCaret(f->e, 'X', 0); }, "abcX", 1},
      {"Enter", "abc", [](EditCases* f) { InsertNewline(f->e); }, "abc\n", 2},
      {"Backspace over the last line end", "abc\n", [](EditCases* f) { BackspaceCommand(f->e); }, "abc", 1},
      {"Delete of the line end before the last line", "a\nbc",
       [](EditCases* f) {
         f->CaretAt(1);
         DeleteCharAtCaret(f->e, 0);
       },
       "abc", 1},
      {"Delete at the end of the text", "abc", [](EditCases* f) { DeleteCharAtCaret(f->e, 0); }, "abc", 1},
      {"text with a line break", "abc", [](EditCases* f) { InsertStringAtCaret(f->e, "x\ny"); }, "abcx\ny", 2},
      {"text ending in a line break", "abc", [](EditCases* f) { InsertStringAtCaret(f->e, "x\n"); }, "abcx\n", 2},
      {"text after the last line end", "abc\n", [](EditCases* f) { InsertStringAtCaret(f->e, "x\ny"); },
       "abc\nx\ny", 3},
      {"the last row deleted", "a\nbc", [](EditCases* f) { DeleteRowCommand(f->e, 0); }, "a\n", 2},
      {"to the line end deleted", "a\nbc",
       [](EditCases* f) {
         f->CaretAt(2);
         DeleteToLineEnd(f->e);
       },
       "a\n", 2},
      {"everything selected and deleted", "a\nbc",
       [](EditCases* f) {
         f->Select(0, 4);
         DeleteSelection(f->e);
       },
       "", 1},
      {"the last line's text selected and replaced", "a\nbc",
       [](EditCases* f) {
         f->Select(2, 4);
         ReplaceSelectionWithText(f->e, "z");
       },
       "a\nz", 2},
  };
  for (const Case& c : cases) {
    Renew();
    Text(c.text);
    if (std::string(c.text).back() != '\n') doc->EndWithoutLineEnd();
    ASSERT_EQ(c.text, Doc()) << c.what;
    ASSERT_EQ("", doc->Check()) << c.what;
    UndoClear(u);
    GoFileBottom(&tv);
    EXPECT_EQ(doc->s->lastRow, tv.nRow) << c.what << ": Ctrl+End goes to the last row";
    EXPECT_EQ(doc->s->lastEntry->flags & ROW_LENGTH_MASK, (uint32_t)tv.nCol + 5) << c.what << ": before \"[EOF]\"";
    c.edit(this);
    EXPECT_EQ(c.after, Doc()) << c.what;
    EXPECT_EQ("", doc->Check()) << c.what;
    EXPECT_EQ(c.rows, doc->s->lastRow + 1) << c.what;
    if (u->ringEnd) UndoExecute(u);
    EXPECT_EQ(c.text, Doc()) << c.what << ", undone";
    EXPECT_EQ("", doc->Check()) << c.what << ", undone";
  }
}

}  // namespace

// A long loop over the ranges shows the "Processing..." box; its Cancel ends the loop with
// the ranges done so far, and one undo takes back what was done.
TEST_F(EditCases, TheRangeLoopsProgressBoxCancels) {
  CancelledProgress progress;
  if (!progress.Start(&editHost, view)) GTEST_SKIP() << "the program is not built beside the tests";
  HWND owner = progress.owner;
  constexpr int kRanges = 400;
  std::string original;
  for (int i = 0; i < kRanges; i++) original += "ab\n";
  Text(original);
  ColorMarkerList* layer = MarkerLayerList(doc->t, MARKER_LAYER_MULTI_SELECTION, 1);
  ASSERT_NE(nullptr, layer);
  for (uint32_t row = 0; row < kRanges; row++) {
    ASSERT_TRUE(GrowColorMarkerList(layer));
    layer->entries[layer->count - 1] = {row, 0, row, 2, MARKER_NO_COLOR, MARKER_NO_COLOR, MARKER_NO_STYLE, 0,
                                        NextColorMarkerId()};
  }
  doc->t->markerLayersExist = 1;
  ASSERT_EQ(1, IsSelectionActive(e, 0));
  DeleteSelection(e);

  EXPECT_NE(nullptr, CancelledProgress::box) << "the box never showed";
  EXPECT_EQ("Processing...", CancelledProgress::caption);
  EXPECT_FALSE(IsWindow(CancelledProgress::box)) << "the box closes with the loop";
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the window is enabled again";
  // The ranges before the cancel lost their text, the others kept it.
  const std::string now = Doc();
  size_t emptied = 0;
  while (now.compare(emptied, 1, "\n") == 0) emptied++;
  EXPECT_GT(emptied, 0u);
  EXPECT_LT(emptied, static_cast<size_t>(kRanges)) << "the cancel did not end the loop";
  std::string expected(emptied, '\n');
  for (size_t i = emptied; i < kRanges; i++) expected += "ab\n";
  EXPECT_EQ(expected, now);
  UndoExecute(u);
  EXPECT_EQ(original, Doc()) << "one undo takes back the ranges done";
  progress.Stop(view);
}

/*
 * Runs the caret movement commands on small texts and checks where the caret and the view end up.
 * The fixture's view carries the state: tv holds the caret, view->topRow the scroll position, and
 * nScreenRow is the caret's row counted from topRow, so a scroll test checks them together.
 * caretHost plays the surroundings, counting beeps and message boxes and supplying answers,
 * selection bits and the editable range. Options, window size and text are set up before the caret
 * is placed. Table-driven tests renew the fixture for each case.
 */
#include <gtest/gtest.h>

#include "config/CommandNumbers.h"
#include "edit/CaretCommands.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

using CaretMove = CaretFixture;

// Two bits of the unit are lost when bit 7 is set in its data bytes, so the last byte repeats
// them; 8 marks a wide character. 0x4E00 with wide set becomes 1A 80 CE 0C.
std::string Esc4(WCHAR u, bool wide) {
  unsigned char b[4] = {0x1A, (unsigned char)((u & 0xFF) | 0x80), (unsigned char)((u >> 8) | 0x80),
                        (unsigned char)(4 + ((u >> 7) & 1) + 2 * ((u >> 15) & 1) + (wide ? 8 : 0))};
  return std::string(reinterpret_cast<char*>(b), 4);
}

#define SJ_KA_H "\x82\xa9"   // か
#define SJ_NA_K "\x83\x69"   // ナ

struct ClassCase {
  std::string text;
  int wordMode;
  int cls;
  int word;   // IsWordCharAt
};

TEST_F(CaretMove, CharacterClassesOfWordSteps) {
  // Class and word test are separate answers. A space has the word class but is no word character,
  // while the ideographic comma is a stopper and still passes IsWordCharAt. Word mode 1 moves "+"
  // into the word class and the escaped Latin letter out of it.
  const std::vector<ClassCase> cases = {
      {"a", 0, WORD_CLASS_WORD, 1},
      {"_", 0, WORD_CLASS_WORD, 1},
      {"7", 0, WORD_CLASS_WORD, 1},
      {" ", 0, WORD_CLASS_WORD, 0},
      {"\x01", 0, WORD_CLASS_WORD, 0},
      {SJ_HALF_A, 0, WORD_CLASS_HALF_KANA, 1},
      {"+", 0, WORD_CLASS_SYMBOL, 0},
      {"+", 1, WORD_CLASS_WORD, 0},
      {"\x81\x60", 0, WORD_CLASS_SYMBOL, 1},         // a double-byte symbol
      {"\x82\x60", 0, WORD_CLASS_FULL_ALNUM, 1},     // full-width A
      {SJ_A, 0, WORD_CLASS_HIRAGANA, 1},
      {SJ_KA, 0, WORD_CLASS_KATAKANA, 1},
      {SJ_KAN, 0, WORD_CLASS_KANJI, 1},
      {"\x81\x58", 0, WORD_CLASS_KANJI, 1},
      {SJ_LONG, 0, WORD_CLASS_PROLONGED, 1},
      {SJ_IDEO_SPACE, 0, WORD_CLASS_IDEOGRAPHIC_SPACE, 1},
      {"\x84\x40", 0, WORD_CLASS_WORD, 1},           // Cyrillic of the double-byte set
      {"\x87\x40", 0, WORD_CLASS_SYMBOL, 1},         // another row of the set
      {"(", 0, WORD_CLASS_STOPPER, 0},
      {"\"", 0, WORD_CLASS_STOPPER, 0},
      {"\x81\x41", 0, WORD_CLASS_STOPPER, 1},        // ideographic comma
      {SJ_OPEN, 0, WORD_CLASS_STOPPER, 1},
      {Esc4(0xE9, false), 0, WORD_CLASS_WORD, 1},    // Latin letter
      {Esc4(0x430, false), 0, WORD_CLASS_WORD, 1},   // Cyrillic letter
      {Esc4(0x3B1, false), 0, WORD_CLASS_ESCAPE, 0}, // Greek
      {Esc4(0xE9, false), 1, WORD_CLASS_ESCAPE, 0},
  };
  std::vector<std::string> rows;
  // Each case gets its own row, so its index is also the row number. The added "z" keeps the
  // tested character from being the last one in the row.
  for (const ClassCase& c : cases) rows.push_back(c.text + "z");
  Rows(rows);
  for (size_t i = 0; i < cases.size(); i++) {
    tv.fWordMode = (uint32_t)cases[i].wordMode;
    EXPECT_EQ(CharClassAt(v, (uint32_t)i, 0), cases[i].cls) << i;
    EXPECT_EQ(IsWordCharAt(v, (uint32_t)i, 0) != 0, cases[i].word != 0) << i;
  }
  tv.fWordMode = 0;
  EXPECT_EQ(CharClassAt(v, 0, 5), WORD_CLASS_NONE) << "past the row end";
}

TEST_F(CaretMove, ClassesOutsideTheJapaneseCodePage) {
  // With this mode off "+" has the word class, yet IsWordCharAt still refuses it. The double-byte
  // character keeps its kanji class.
  doc->t->layout.cp932Mode = 0;
  Rows({"+" SJ_KAN "a"});
  EXPECT_EQ(CharClassAt(v, 0, 0), WORD_CLASS_WORD);
  EXPECT_EQ(CharClassAt(v, 0, 1), WORD_CLASS_KANJI);
  EXPECT_EQ(IsWordCharAt(v, 0, 0), 0);
  EXPECT_NE(IsWordCharAt(v, 0, 1), 0);
}

enum WordCommand { WORD_RIGHT, WORD_LEFT, WORD_END, STEP_WORD_END, TO_WORD_START, TO_WORD_END };

struct WordCase {
  const char* name;
  std::vector<std::string> rows;
  WordCommand command;
  std::string start;
  std::vector<std::string> stops;   // after each repetition
};

void RunWord(TextView* v, WordCommand c) {
  switch (c) {
    case WORD_RIGHT: CaretWordRight(v); break;
    case WORD_LEFT: CaretWordLeft(v); break;
    case WORD_END: CaretWordEndRight(v); break;
    case STEP_WORD_END: StepWordEndRight(v); break;
    case TO_WORD_START: CaretToWordStart(v); break;
    case TO_WORD_END: CaretToWordEnd(v); break;
  }
}

TEST_F(CaretMove, WordStepsByClassRuns) {
  // Seven double-byte characters, 14 bytes. The long mark is the fifth and belongs to the katakana
  // before it, so the word border is at byte 10 from either side.
  const std::string katakanaThenHiragana = SJ_KA SJ_TA SJ_KA SJ_NA_K SJ_LONG SJ_KA_H SJ_NA;
  // "foo  +-bar" shows how the two end commands differ. WORD_END skips spaces and punctuation and
  // stops at 3 and 10, the ends of the words; STEP_WORD_END also stops at 5 and 7, where the runs
  // of spaces and of punctuation end.
  const std::vector<WordCase> cases = {
      {"katakana word with its mark, then hiragana", {katakanaThenHiragana}, WORD_RIGHT, "0:0", {"0:10", "0:14", "1:0"}},
      {"kanji then hiragana", {SJ_KAN SJ_JI SJ_KA_H SJ_NA}, WORD_RIGHT, "0:0", {"0:4", "0:8"}},
      {"hiragana word with the mark is one word", {SJ_KA_H SJ_NA SJ_LONG " x"}, WORD_RIGHT, "0:0", {"0:7"}},
      {"a full stop is not a word", {"foo.bar"}, WORD_RIGHT, "0:0", {"0:4", "0:7"}},
      {"stoppers end a run", {"ab(cd"}, WORD_RIGHT, "0:0", {"0:3"}},
      {"wrapped rows do not stop a step", {"abc\\", "def ghi"}, WORD_RIGHT, "0:0", {"1:4"}},
      {"line ends stop", {"ab", "cd"}, WORD_RIGHT, "0:0", {"0:2", "1:0"}},
      {"left: the mark between katakana and hiragana is the katakana's",
       {katakanaThenHiragana}, WORD_LEFT, "0:14", {"0:10", "0:0"}},
      {"left at a line start stops at the end of the line before", {"abc def", "xyz"}, WORD_LEFT, "1:0",
       {"0:7", "0:4", "0:0"}},
      {"left across a wrapped row", {"abc\\", "def ghi"}, WORD_LEFT, "1:4", {"0:0"}},
      {"word end: from between words to the end of the next", {"foo  +-bar"}, WORD_END, "0:0", {"0:3", "0:10"}},
      {"end step: a word, a run of spaces, a run of punctuation", {"foo  +-bar"}, STEP_WORD_END, "0:0",
       {"0:3", "0:5", "0:7", "0:10"}},
      {"to word start from inside a word", {"one two"}, TO_WORD_START, "0:6", {"0:4"}},
      {"to word end from inside a word", {"one two"}, TO_WORD_END, "0:5", {"0:7"}},
  };
  for (const WordCase& c : cases) {
    TearDown();
    SetUp();
    Rows(c.rows);
    size_t colon = c.start.find(':');
    Put((uint32_t)std::stoi(c.start.substr(0, colon)), std::stoi(c.start.substr(colon + 1)));
    std::vector<std::string> got;
    // The command runs once for each listed stop, so a case may end before the text does.
    for (size_t i = 0; i < c.stops.size(); i++) {
      RunWord(v, c.command);
      got.push_back(At());
    }
    EXPECT_EQ(got, c.stops) << c.name;
  }
}

TEST_F(CaretMove, WordRightAtTheTextEndBeeps) {
  Rows({"ab"});
  Put(1, 0);
  CaretWordRight(v);
  EXPECT_EQ(caretHost.beeps, 1);
  Put(0, 0);
  CaretWordLeft(v);
  EXPECT_EQ(caretHost.beeps, 2) << "and word left at the very start";
}

TEST_F(CaretMove, RowStepsScrollOneRowPastTheMargin) {
  // With 20 rows and a bottom margin of 5, screen row 14 is the lowest the caret reaches. Row 15
  // therefore scrolls the view by one, and on row 100 the top is 100 - 14 = 86. Going up, the
  // caret moves inside the margins first and the view stays.
  Start(20, 100, 6);   // margins 5 and 5
  for (int i = 0; i < 14; i++) CaretDown(v, 1);
  EXPECT_EQ(tv.nRow, 14u);
  EXPECT_EQ(view->topRow, 0u);
  CaretDown(v, 1);
  EXPECT_EQ(view->topRow, 1u);
  EXPECT_EQ(tv.nScreenRow, 14);
  CaretDown(v, 500);
  EXPECT_EQ(tv.nRow, 100u) << "the [EOF] row";
  EXPECT_EQ(view->topRow, 86u) << "no more than the bottom margin of empty rows";
  EXPECT_EQ(tv.nScreenRow, 14);
  CaretUp(v, 1);
  EXPECT_EQ(tv.nScreenRow, 13);
  EXPECT_EQ(view->topRow, 86u);
  CaretUp(v, 1000);
  EXPECT_EQ(tv.nRow, 0u);
  EXPECT_EQ(view->topRow, 0u);
  EXPECT_EQ(tv.nScreenRow, 0);
}

TEST_F(CaretMove, RowStepsKeepTheWantedColumnAndTheLineNumber) {
  config().more.CorrectLineNo = 1;
  Window(20, 60);
  Rows({"abcdefgh", "ab\\", "cd", "abcdefgh"});
  UpdateScrollMargins(v, 0);
  Put(0, 5);
  std::vector<std::string> got;
  std::vector<int> lines;
  for (int i = 0; i < 4; i++) {
    CaretDown(v, 1);
    got.push_back(At());
    lines.push_back(tv.nLine);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"1:1", "2:2", "3:5", "4:0"}));
  EXPECT_EQ(lines, (std::vector<int>{2, 2, 3, 4}));
  CaretUp(v, 2);
  EXPECT_EQ(At(), "2:2");
  EXPECT_EQ(tv.nLine, 2);
}

TEST_F(CaretMove, RowStepsStayInTheEditableRange) {
  Start(20, 30, 0);
  // Rows 2 to 5 are open, so a step of ten rows ends at the border instead of being refused.
  CaretEditableRange range = {1, 2, 5};
  caretHost.editable = &range;
  MoveCaretTo(v, 3, 0, PLACE_SCROLL);
  CaretDown(v, 10);
  EXPECT_EQ(tv.nRow, 5u);
  CaretUp(v, 10);
  EXPECT_EQ(tv.nRow, 2u);
  caretHost.editable = nullptr;
}

struct HorizontalCase {
  const char* name;
  int breakCR, freeCursor;
  bool right;
  std::string start;
  std::vector<std::string> stops;
};

TEST_F(CaretMove, RightAndLeftAtLineEnds) {
  const std::vector<HorizontalCase> cases = {
      {"right: no line break without the setting", 0, 0, true, "0:2", {"0:2"}},
      {"right: into the next line with it", 1, 0, true, "0:2", {"1:0", "1:1"}},
      {"right: into the free area", 0, 1, true, "0:2", {"0:3", "0:4"}},
      {"right: wrapped rows are crossed either way", 0, 0, true, "1:1", {"2:0"}},
      {"left: no line break without the setting", 0, 0, false, "1:0", {"1:0"}},
      {"left: into the line before with it", 1, 0, false, "1:0", {"0:2", "0:1"}},
      {"left: out of the free area", 0, 1, false, "0:5", {"0:4", "0:3", "0:2"}},
  };
  for (const HorizontalCase& c : cases) {
    TearDown();
    SetUp();
    env().CursorBreakCR = (uint8_t)c.breakCR;
    config().FreeCursor = (uint8_t)c.freeCursor;
    Window(20, 60);
    Rows({"ab", "cd\\", "ef"});
    size_t colon = c.start.find(':');
    uint32_t row = (uint32_t)std::stoi(c.start.substr(0, colon));
    int32_t col = std::stoi(c.start.substr(colon + 1));
    Put(row, 0);
    // The column is written straight into the view, since a start such as 0:5 lies in the free
    // area behind "ab". Display and byte column are equal because the rows hold only single-byte
    // characters.
    tv.nCol = col;
    tv.nDispCol = col;
    std::vector<std::string> got;
    for (size_t i = 0; i < c.stops.size(); i++) {
      if (c.right) CaretRightCommand(v);
      else CaretLeftCommand(v);
      got.push_back(At());
    }
    EXPECT_EQ(got, c.stops) << c.name;
  }
}

TEST_F(CaretMove, FreeCursorRightEndsAtTheWrapColumn) {
  config().FreeCursor = 1;
  doc->t->layout.wrapColumn = 10;
  Window(20, 60);
  Rows({"ab", "cd"});
  Put(0, 2);
  // Seven steps from column 2 reach 9, the last column before the wrap column 10.
  for (int i = 0; i < 7; i++) CaretRightCommand(v);
  EXPECT_EQ(At(), "0:9");
  CaretRightCommand(v);
  EXPECT_EQ(At(), "1:0") << "past the last free column: the next line";
}

TEST_F(CaretMove, RightAtTheEndOfTheTextDoesNothing) {
  Window(20, 60);
  Text("ab\n");
  // Puts text into the last row itself, so the text ends at 1:2 and not at column 0 of an empty
  // row. Every command that goes right must stop there.
  InsertBytesInRow(doc->t, doc->s->lastRow, 0, 2, "xy");   // a last line without line end
  Put(1, 0);
  GoFileBottom(v);
  EXPECT_EQ(At(), "1:2") << "before [EOF]";
  CaretRightCommand(v);
  EXPECT_EQ(At(), "1:2");
  CaretToRowEnd(v, 0);
  EXPECT_EQ(At(), "1:2");
  GoLineEnd(v);
  EXPECT_EQ(At(), "1:2");
}

TEST_F(CaretMove, LineRowAndFileEnds) {
  Window(20, 60);
  Rows({"abc\\", "def", "gh"});
  Put(0, 1);
  std::vector<std::string> got;
  // Line commands work on the logical line "abcdef" and row commands on one row. On a wrapped row
  // CaretToRowEnd with 0 stops on the last character, 0:2, and with 1 behind it, 0:3.
  GoLineEnd(v), got.push_back(At());
  GoLineStart(v), got.push_back(At());
  CaretToRowEnd(v, 0), got.push_back(At());
  CaretToRowEnd(v, 1), got.push_back(At());
  GoFileBottom(v), got.push_back(At());
  GoFileTop(v), got.push_back(At());
  CaretDown(v, 1), CaretToRowStart(v), got.push_back(At());
  EXPECT_EQ(got, (std::vector<std::string>{"1:3", "0:0", "0:2", "0:3", "3:0", "0:0", "1:0"}));
}

struct PageCase {
  int half;
  int rows;
  int paged;
};

TEST_F(CaretMove, PageSizeByTheHalfSetting) {
  // A page is normally one row less than the window. Half 1 gives half the window, 5 leaves five
  // rows over (30 - 5 = 25), and 12 acts like 0. With 10 in a window of 8 rows nothing would
  // remain, so the page is held at one row.
  const std::vector<PageCase> cases = {{0, 30, 29}, {1, 30, 15}, {5, 30, 25}, {12, 30, 29}, {10, 8, 1}};
  for (const PageCase& c : cases) {
    TearDown();
    SetUp();
    env().Half = (uint8_t)c.half;
    Start(c.rows, 400, 0);
    CaretPageDown(v, 0, 1);
    EXPECT_EQ(view->topRow, (uint32_t)c.paged) << "Half " << c.half;
    EXPECT_EQ(tv.nRow, (uint32_t)c.paged) << "Half " << c.half;
    CaretPageUp(v, 0, 1);
    EXPECT_EQ(view->topRow, 0u) << "Half " << c.half;
    EXPECT_EQ(tv.nRow, 0u) << "Half " << c.half;
  }
}

// The half-page commands move half the window's rows whatever "Half" sets for a page.
TEST_F(CaretMove, HalfPageCommandsMoveHalfTheWindow) {
  const std::vector<PageCase> cases = {{0, 30, 15}, {5, 30, 15}, {0, 7, 3}};
  for (const PageCase& c : cases) {
    TearDown();
    SetUp();
    env().Half = (uint8_t)c.half;
    Start(c.rows, 400, 0);
    // The assertion ends the test if the command is not accepted, because the positions checked
    // after it would mean nothing.
    ASSERT_EQ(1, RunCaretCommand(v, CMD_HALF_NEXT_PAGE, 1));
    EXPECT_EQ(tv.nRow, (uint32_t)c.paged) << "Half " << c.half << ", " << c.rows << " rows";
    EXPECT_EQ(view->topRow, (uint32_t)c.paged) << "Half " << c.half << ", " << c.rows << " rows";
    ASSERT_EQ(1, RunCaretCommand(v, CMD_HALF_PREV_PAGE, 1));
    EXPECT_EQ(tv.nRow, 0u) << "Half " << c.half << ", " << c.rows << " rows";
  }
}

TEST_F(CaretMove, PageDownNearTheEndMovesTheCaretOnceTheLastRowIsHalfWayUp) {
  Start(30, 100, 0);   // row 100 is [EOF]
  MoveCaretTo(v, 0, 3, PLACE_SCROLL);
  // Pages of 29 rows would bring the top to 87, but it stops at 85, where row 100 is on screen row
  // 15, half way up. Only the next page moves the caret alone, to the last row, and a further one
  // changes nothing.
  std::vector<uint32_t> tops, rows;
  for (int i = 0; i < 5; i++) {
    CaretPageDown(v, 0, 1);
    tops.push_back(view->topRow);
    rows.push_back(tv.nRow);
  }
  EXPECT_EQ(tops, (std::vector<uint32_t>{29, 58, 85, 85, 85}));
  EXPECT_EQ(rows, (std::vector<uint32_t>{29, 58, 85, 100, 100}));
  MoveCaretTo(v, 90, 3, PLACE_SCROLL);
  CaretPageUp(v, 0, 1);
  EXPECT_EQ(tv.nCol, 3) << "the wanted column is kept";
}

TEST_F(CaretMove, DetachedPageMovesOnlyTheView) {
  Start(20, 100, 0);
  MoveCaretTo(v, 3, 0, PLACE_SCROLL);
  // While detached, paging leaves the caret on row 3, so its screen row becomes negative.
  // UpdateCaret attaches the view again and scrolls back until the caret's row is no longer above
  // the top.
  DetachView(v);
  CaretPageDown(v, 0, 1);
  EXPECT_EQ(view->topRow, 19u);
  EXPECT_EQ(tv.nRow, 3u) << "the caret stays on its row";
  EXPECT_EQ(tv.nScreenRow, 3 - 19);
  UpdateCaret(v, 1);
  EXPECT_EQ(tv.fViewDetached, 0);
  EXPECT_LE(view->topRow, 3u) << "the view came back to the caret";
}

TEST_F(CaretMove, LineScrollingKeepsOrMovesTheCaret) {
  Start(20, 100, 0);
  MoveCaretTo(v, 10, 0, PLACE_SCROLL);
  // Named for the text, which moves up while the view goes down. With a scroll command as second
  // argument the caret stays on its row and only its screen row changes; with 0 it moves along
  // with the view, here from row 10 to 12.
  ScrollLineDown(v, CMD_SCROLL_UP, 1);
  EXPECT_EQ(view->topRow, 1u);
  EXPECT_EQ(tv.nRow, 10u);
  EXPECT_EQ(tv.nScreenRow, 9);
  ScrollLineDown(v, 0, 2);
  EXPECT_EQ(view->topRow, 3u);
  EXPECT_EQ(tv.nRow, 12u);
  ScrollLineUp(v, CMD_SCROLL_DOWN, 3);
  EXPECT_EQ(view->topRow, 0u);
  EXPECT_EQ(tv.nRow, 12u);
  ScrollLineUp(v, CMD_SCROLL_DOWN, 1);
  EXPECT_EQ(view->topRow, 0u) << "nothing above row 0";
}

TEST_F(CaretMove, CaretlessBrowseArrowsScroll) {
  Start(20, 100, 0);
  caretHost.browse = CARET_BROWSE_CARETLESS;
  CaretDown(v, 1);
  EXPECT_EQ(view->topRow, 1u);
  CaretUp(v, 1);
  EXPECT_EQ(view->topRow, 0u);
}

// Answers the first box with retry and later ones with cancel, so that a retry loop ends. The
// count must be 0 beforehand, or even the first answer is cancel.
int AnswerSequence(CaretHost* h, const char* text, UINT) {
  auto* r = static_cast<RecordingCaretHost*>(h);
  r->boxes++;
  r->lastBox = text;
  return r->boxes == 1 ? IDRETRY : IDCANCEL;
}

TEST_F(CaretMove, GotoLineAsksBeforeGoingToTheEnd) {
  Window(20, 60);
  Rows({"ab\\", "cd", "e" + Esc4(0x4E00, true) + "fg", "hij"});
  Put(0, 0);
  GotoLine(v, 0, GOTO_LINES, 0);
  EXPECT_EQ(At(), "0:0");
  EXPECT_EQ(caretHost.boxes, 0);
  GotoLine(v, 3, GOTO_LINES, 2);
  EXPECT_EQ(At(), "3:1");
  GotoLine(v, 1, GOTO_LINES, 3);
  EXPECT_EQ(At(), "1:0") << "the end of a wrapped row is the next row's start";
  GotoLine(v, 2, GOTO_LINES, 4);
  EXPECT_EQ(At(), "2:5") << "a wide escape counts two columns";
  GotoLine(v, 2, GOTO_LINES_BYTES, 7);
  EXPECT_EQ(At(), "2:6") << "bytes";
  GotoLine(v, 2, GOTO_ROWS, 0);
  EXPECT_EQ(At(), "1:0") << "counted in rows";
  caretHost.boxAnswer = IDCANCEL;
  GotoLine(v, 50, GOTO_LINES, 0);
  EXPECT_EQ(caretHost.lastBox, "Line not found: 50\n\nOK to jump to bottom of file.");
  EXPECT_EQ(At(), "1:0");
  caretHost.boxAnswer = IDOK;
  GotoLine(v, 50, GOTO_LINES, 0);
  EXPECT_EQ(At(), "4:0");
  caretHost.boxes = 0;
  caretHost.messageBox = AnswerSequence;
  // While loading is reported, a missing line brings up a different message, and retry searches
  // again instead of jumping to the bottom.
  caretHost.loading = [](CaretHost*) { return 1; };
  GotoLine(v, 50, GOTO_LINES, 0);
  EXPECT_EQ(caretHost.boxes, 2) << "retry asks again";
  EXPECT_EQ(caretHost.lastBox, "Not found in area of already read.");
  caretHost.loading = nullptr;
}

TEST_F(CaretMove, ChangedLineJumpsSkipTheCurrentBlock) {
  Start(20, 30, 0);
  // Rows 3 and 4 form one block and row 9 another. From row 3 the next jump skips 4, and with
  // nothing behind row 9 the caret stays and the host beeps. Going back enters a block at its last
  // row, 4.
  for (uint32_t r : {3u, 4u, 9u}) doc->s->rows[r].flags |= ROW_CHANGED;
  int shown = 0;
  // The callback is a lambda without captures, so it can reach the local count only through a
  // static pointer. The pointer is assigned separately because a static initializer would run only
  // once.
  static int* counter;
  counter = &shown;
  caretHost.showLineNumbers = [](CaretHost*) { ++*counter; };
  std::vector<uint32_t> got;
  NextChangedLine(v), got.push_back(tv.nRow);
  NextChangedLine(v), got.push_back(tv.nRow);
  NextChangedLine(v), got.push_back(tv.nRow);
  EXPECT_EQ(got, (std::vector<uint32_t>{3, 9, 9}));
  EXPECT_EQ(caretHost.beeps, 1);
  PrevChangedLine(v);
  EXPECT_EQ(tv.nRow, 4u);
  // Four jumps were made, but the one that found nothing does not ask.
  EXPECT_EQ(shown, 3) << "line numbers are asked for on every jump while hidden";
  caretHost.showLineNumbers = nullptr;
}

TEST_F(CaretMove, TabStopSteps) {
  Window(20, 60);
  Rows({"abcdefghijklmnopqrstuvwxyz", "abc"});
  Put(0, 3);
  std::vector<std::string> got;
  // Stops lie every eight columns. From column 10 a step left goes to 8 and then to 0; on "abc"
  // the stop at 8 is behind the text, so the caret ends at 3 and stays.
  TabStopStep(v, 1), got.push_back(At());
  TabStopStep(v, 1), got.push_back(At());
  TabStopStep(v, 0), got.push_back(At());
  Put(0, 10);
  TabStopStep(v, 0), got.push_back(At());
  TabStopStep(v, 0), got.push_back(At());
  Put(1, 0);
  TabStopStep(v, 1), got.push_back(At());
  TabStopStep(v, 1), got.push_back(At());
  EXPECT_EQ(got, (std::vector<std::string>{"0:8", "0:16", "0:8", "0:8", "0:0", "1:3", "1:3"}));
}

TEST_F(CaretMove, MarkedAreasBecomeTheSelection) {
  Window(20, 60);
  Rows({"abcdef", "ghijklmn", "op"});
  // Marks columns 4 to 6 of row 1. A jump from either side selects them and leaves the caret
  // behind the area at 1:7, so the direction of the search does not change where it ends.
  caretHost.colors = [](uint32_t row, int column) { return (row == 1 && column >= 4 && column < 7) ? 0x400u : 0u; };
  Put(0, 0);
  JumpMarkedArea(v, 1);
  EXPECT_EQ(caretHost.activations, 1);
  EXPECT_EQ(At(), "1:7");
  caretHost.selectionBits = 0;
  Put(2, 1);
  JumpMarkedArea(v, 0);
  EXPECT_EQ(caretHost.activations, 2);
  EXPECT_EQ(At(), "1:7");
  Put(2, 1);
  JumpMarkedArea(v, 1);
  EXPECT_EQ(caretHost.beeps, 1) << "none after the caret";
  EXPECT_EQ(At(), "2:1");
}

}  // namespace

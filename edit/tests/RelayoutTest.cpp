#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/FontSet.h"
#include "draw/WidthCache.h"
#include "text/Rows.h"
#include "edit/tests/EditTestSupport.h"

namespace {

struct Relayout : EditFixture {
  std::vector<int32_t> widths = std::vector<int32_t>(RELAYOUT_COLUMNS, 0);
  int32_t count = 0;

  // TSV/CSV mode with the columns laid out by the view's fonts; the options as the
  // settings dialog leaves them by default (all on, delay 50).
  void Tsv(bool comma) {
    config().TabMode = 1;
    doc->t->layout.columnMode = 1;
    doc->t->layout.commaSeparator = comma ? 1 : 0;
    view->columnSeparator = comma ? ',' : '\t';
    env().TsvAutoFlags[1] = env().TsvAutoFlags[2] = env().TsvAutoFlags[3] = 1;
    env().TsvAutoNumber = 50;
    BuildColumnXTable(fontSet, 4);
  }
  int Cw() const { return fontSet->charWidth; }
  // A field's column width: its text rounded up to whole characters and one more.
  int Field(const std::string& text) {
    int w = text.empty() ? 0 : TextRunWidth(view, text.data(), (int)text.size(), nullptr);
    return (w + 2 * Cw() - 1) / Cw() * Cw();
  }
  int Compute() {
    count = 0;
    return ComputeTsvColumnWidths(e, widths.data(), &count, 0, doc->s->lastRow, 0, nullptr, 0);
  }
  int ColumnWidth(int i) const { return fontSet->columnX[i] - (i ? fontSet->columnX[i - 1] : 0); }
};

struct SplitCase {
  const char* line;
  char separator;
  int quoteAware;
  std::vector<std::string> fields;
};

TEST(TsvFields, SplitAtTheSeparatorWithTheQuoteRules) {
  const SplitCase cases[] = {
      {"a\tb\tc", '\t', 1, {"a", "b", "c"}},
      {"", '\t', 1, {""}},
      {"a,", ',', 1, {"a", ""}},
      {"\"x,y\",z", ',', 1, {"\"x,y\"", "z"}},
      {"\"x,y\",z", ',', 0, {"\"x,y\"", "z"}},          // a line starting with a quote quotes anyway
      {"k,\"x,y\",z", ',', 0, {"k", "\"x", "y\"", "z"}},
      {"a\"b,c", ',', 1, {"a\"b", "c"}},                 // a quote inside an unquoted field is text
      {"\"a\"\"b,c\",d", ',', 1, {"\"a\"\"b,c\"", "d"}},  // a doubled quote reopens
      {"\"a\"b,c", ',', 1, {"\"a\"b", "c"}},
      {"\"open,to end", ',', 1, {"\"open,to end"}},
  };
  for (const SplitCase& c : cases) {
    int32_t starts[16], lengths[16];
    const std::string line = c.line;
    int n = SplitTsvFields(line.data(), (int)line.size(), c.separator, c.quoteAware, starts, lengths, 16);
    std::vector<std::string> got;
    for (int i = 0; i < n; i++) got.push_back(line.substr(starts[i], lengths[i]));
    EXPECT_EQ(c.fields, got) << c.line;
  }
}

// Each column is as wide as its widest field over all lines; the quoted comma keeps its
// field whole.
TEST_F(Relayout, ColumnsTakeTheirWidestField) {
  struct Case {
    bool comma;
    const char* text;
    std::vector<std::vector<std::string>> columns;   // the fields of each column
  };
  const Case cases[] = {
      {false, "a\tbbbb\tc\nlonger field\tb\n\t\t\tlast\n", {{"a", "longer field", ""}, {"bbbb", "b", ""}, {"c", ""}, {"last"}}},
      {true, "\"x, y, z\",1\nab,22222\n", {{"\"x, y, z\"", "ab"}, {"1", "22222"}}},
      {true, SJ_KAN SJ_JI "," SJ_A "\n", {{SJ_KAN SJ_JI}, {SJ_A}}},
  };
  for (const Case& c : cases) {
    SetUp();
    Tsv(c.comma);
    Text(c.text);
    ASSERT_EQ(1, Compute()) << c.text;
    ASSERT_EQ((int)c.columns.size(), count) << c.text;
    for (size_t i = 0; i < c.columns.size(); i++) {
      int want = 0;
      for (const std::string& f : c.columns[i]) want = std::max(want, Field(f));
      EXPECT_EQ(want, widths[i]) << c.text << " column " << i;
    }
    TearDown();
  }
  SetUp();   // the fixture's own TearDown follows
}

TEST_F(Relayout, ALineGivesAtMost4006Columns) {
  Tsv(false);
  Text(std::string(5000, '\t') + "x\nshort\n");
  ASSERT_EQ(1, Compute());
  EXPECT_EQ(RELAYOUT_MAX_COLUMNS, count);
  EXPECT_EQ(Field("short"), widths[0]);
  EXPECT_EQ(Field(""), widths[RELAYOUT_MAX_COLUMNS - 1]);
}

// Merging widens a column and moves every later one by as much; narrower widths move
// nothing.
TEST_F(Relayout, MergeOnlyWidens) {
  Tsv(false);
  const int before0 = fontSet->columnX[0], before1 = fontSet->columnX[1], last = fontSet->columnX[RELAYOUT_COLUMNS - 1];
  std::vector<int32_t> w = {before0 + 3 * Cw(), 1};
  EXPECT_EQ(1, MergeTsvColumnWidths(e, w.data(), 2));
  EXPECT_EQ(before0 + 3 * Cw(), fontSet->columnX[0]);
  EXPECT_EQ(before1 + 3 * Cw(), fontSet->columnX[1]);
  EXPECT_EQ(last + 3 * Cw(), fontSet->columnX[RELAYOUT_COLUMNS - 1]);
  std::vector<int32_t> narrow = {Cw(), Cw()};
  EXPECT_EQ(0, MergeTsvColumnWidths(e, narrow.data(), 2));
  EXPECT_EQ(before0 + 3 * Cw(), fontSet->columnX[0]);
}

// Typing a letter widens the column of its field at once; deleting it leaves the column as
// it is until a full computation, which narrows it back. A typed separator asks for the full
// computation (timer 23) instead.
TEST_F(Relayout, TypingWidensAndTheFullComputationNarrows) {
  Tsv(false);
  Text("abc\tx\nabc\ty\n");
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  const int narrow = ColumnWidth(0);
  EXPECT_EQ(Field("abc"), narrow);
  Put(0, 3);
  std::string typed;
  while (Field("abc" + typed) == narrow) {
    InsertCharAtCaret(e, 'w', 0);
    typed += 'w';
  }
  EXPECT_EQ(Field("abc" + typed), ColumnWidth(0));
  EXPECT_EQ("abc" + typed + "\tx\nabc\ty\n", Doc());
  for (size_t i = 0; i < typed.size(); i++) BackspaceCommand(e);
  EXPECT_EQ("abc\tx\nabc\ty\n", Doc());
  EXPECT_GT(ColumnWidth(0), narrow);
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  EXPECT_EQ(narrow, ColumnWidth(0));

  e->relayoutTimerPending = 0;
  InsertCharAtCaret(e, '\t', 0);
  EXPECT_EQ(0, e->tsvWidthsDirty);
  EXPECT_EQ(1, e->relayoutTimerPending);

  // An inserted text with a separator that fits into its row notes the same for the
  // next look at the widths.
  ASSERT_EQ(1, InsertTextBlock(e, "p\tq", INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0));
  EXPECT_EQ(1, e->tsvWidthsDirty);
}

// A macro's edits widen the columns as they go but start no timer: the full computation
// is noted for the end of the run and the note goes with it.
TEST_F(Relayout, AMacrosEditsLeaveTheFullComputationToItsEnd) {
  Tsv(false);
  Text("abc\tx\n");
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  const int narrow = ColumnWidth(0);
  e->macroRunning = 1;
  Put(0, 3);
  while (ColumnWidth(0) == narrow) InsertCharAtCaret(e, 'w', 0);
  EXPECT_EQ(1, e->relayoutAfterMacro);
  e->relayoutAfterMacro = 0;
  InsertCharAtCaret(e, '\t', 0);
  EXPECT_EQ(0, e->relayoutTimerPending);
  EXPECT_EQ(1, e->relayoutAfterMacro);
  e->macroRunning = 0;
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  EXPECT_EQ(0, e->relayoutAfterMacro);
}

// Without the after-insert option the rows of an edit leave the columns alone.
TEST_F(Relayout, AfterInsertOptionOff) {
  Tsv(false);
  env().TsvAutoFlags[2] = 0;
  Text("a\tb\n");
  const int before = ColumnWidth(0);
  Put(0, 1);
  for (int i = 0; i < 12; i++) InsertCharAtCaret(e, 'w', 0);
  EXPECT_EQ(before, ColumnWidth(0));
}

// A full computation that does not give way to input shows its box when it runs long;
// Cancel stops it with the columns measured so far.
TEST_F(Relayout, TheFullComputationsBoxCancelsWithWhatWasMeasured) {
  Tsv(false);
  std::string text;
  for (int i = 0; i < 400; i++) text += "a\tb\n";
  text += "a very long first field\tb\n";
  Text(text);
  CancelledProgress progress;
  if (!progress.Start(&editHost, view)) GTEST_SKIP() << "the program is not built beside the tests";
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  progress.Stop(view);
  EXPECT_EQ("Processing calculate column width...", CancelledProgress::caption);
  EXPECT_GE(ColumnWidth(0), Field("a"));
  EXPECT_LT(ColumnWidth(0), Field("a very long first field")) << "the last line was not measured";
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  EXPECT_EQ(Field("a very long first field"), ColumnWidth(0));
}

// A deleted box of whole TSV columns takes those columns out of the layout: the columns
// after them move down with their widths.
TEST_F(Relayout, DeletingTsvColumnsMovesTheLaterColumnsDown) {
  Tsv(false);
  Text("a\tbbbbbbbbbbbb\tcc\td\n");
  RelayoutAfterEdit(e, 0, RELAYOUT_WITH_PROGRESS, 0, 0, 0);
  const int first = ColumnWidth(0), third = ColumnWidth(2), fourth = ColumnWidth(3);
  ASSERT_GT(ColumnWidth(1), third);
  e->tsvFirstColumn = e->tsvLastColumn = 1;
  BoxCutDelete(e, 0, 0, ByteToDisplayColumn(doc->t, 0, 2), ByteToDisplayColumn(doc->t, 0, 15), 0, 1);
  EXPECT_EQ("a\tcc\td\n", Doc());
  EXPECT_EQ(first, ColumnWidth(0));
  EXPECT_EQ(third, ColumnWidth(1));
  EXPECT_EQ(fourth, ColumnWidth(2));
}

}  // namespace

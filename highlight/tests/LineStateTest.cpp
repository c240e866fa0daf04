// The lexer states in the row table: filled lazily from the nearest valid line, kept
// across edits that do not change them, dropped from the first line that changed.
#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include "highlight/tests/HighlightTestSupport.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {

bool Valid(HighlightDoc& d, int line) { return (d.doc.s->rows[d.LineRow(line)].flags & ROW_COLOR_VALID) != 0; }

// What the edit code does after changing the line of row: recheck the next line.
int Edited(HighlightDoc& d, uint32_t row) {
  ClearColorStateOfLine(d.doc.t, row);   // the changed line's own flags (its start state stays valid below)
  uint32_t first = row;
  LineStartRow(d.doc.t, &first);
  UpdateLineStates(&d.view, first);
  return RecheckNextLineState(&d.view, row);
}

std::string Lines(int n, const char* first, const char* rest) {
  std::string s = first;
  s += "\n";
  for (int i = 1; i < n; i++) s += std::string(rest) + "\n";
  return s;
}

}  // namespace

TEST(LineStates, TypesWithoutStatesNeverSetTheValidBit) {
  HighlightDoc d(8);   // assembly
  d.Load("a \"x\nb\n");
  EXPECT_EQ(0u, d.StateAt(2));
  d.Describe(0);
  d.Describe(d.LineRow(2));
  for (uint32_t r = 0; r <= d.doc.s->lastRow; r++) EXPECT_FALSE(d.doc.s->rows[r].flags & ROW_COLOR_VALID) << r;
}

TEST(LineStates, FilledOnceFromTheNearestValidLine) {
  HighlightDoc d(5);
  d.Load(Lines(1001, "/* open", "inside"));
  EXPECT_EQ(1u, d.StateAt(1000));
  EXPECT_TRUE(Valid(d, 999));
  EXPECT_TRUE(Valid(d, 1000));
  EXPECT_FALSE(Valid(d, 1001));
  // line 500 loses its state; line 1001 is lexed from line 1000 alone and leaves it so
  d.doc.s->rows[d.LineRow(500)].flags &= ~ROW_COLOR_VALID;
  EXPECT_EQ(1u, d.StateAt(1001));
  EXPECT_FALSE(Valid(d, 500));
  EXPECT_TRUE(Valid(d, 1001));
}

TEST(LineStates, EditsInsideACommentKeepLaterStates) {
  HighlightDoc d(5);
  d.Load("x\n/* a\nb\nc\n*/\nd\n");
  std::vector<uint32_t> before = d.States();
  ASSERT_EQ((std::vector<uint32_t>{0, 1, 1, 1, 0, 0}), before);
  uint32_t row = d.LineRow(3);
  ASSERT_TRUE(InsertBytesInRow(d.doc.t, row, 0, 3, "zzz"));
  EXPECT_EQ(0, Edited(d, row));
  EXPECT_TRUE(Valid(d, 5));
  EXPECT_TRUE(Valid(d, 6));
  // deleting the opening changes the next line's start: later states are dropped
  row = d.LineRow(2);
  ASSERT_TRUE(DeleteBytesInRow(d.doc.t, row, 0, 2));
  EXPECT_EQ(1, Edited(d, row));
  EXPECT_FALSE(Valid(d, 4));
  EXPECT_FALSE(Valid(d, 6));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0}), d.States());
}

// A line inside a here document whose stack entries were overwritten meanwhile is
// relexed from the opening line, so its body gets the here document's colour.
TEST(LineStates, StaleRegionRowsMakeTheCacheWalkBack) {
  HighlightDoc d(9);
  FileTypeFields& m = d.settings->fields.config.more;
  m.CommentPropNumber = 1;
  m.CommentPropFlags[0] = m.CommentPropFlags[1] = m.CommentPropFlags[2] = 1;
  d.Load("x\nprint <<EOT;\na\nb\nc\nEOT\n");
  EXPECT_EQ(0x8Fu, d.StateAt(5));
  ClearRegionStack(d.view.activeStack);
  PushRegion(d.view.activeStack, 0, "OTHER", 5, 0, 0, 1, 1, CLASS_STRING, nullptr, 0, 0, nullptr);
  d.view.activeStack->startRows[0] = 100;   // covers nothing of this document
  COLOR_LINE line;
  InitColorLine(&line);
  ComputeColorRuns(&d.view, d.LineRow(5), &line, nullptr, COLOR_MODE_LISTS);
  EXPECT_EQ("0:25|1", DescribeLine(&line));
  FreeColorLine(&line);
  EXPECT_STREQ("EOT", d.view.activeStack->entries[0].endText);
}

// Random edits: after each one the edit-side recheck runs, and every state the cache
// then holds (or fills on demand) equals a lexing from the top.
void RandomEdits(int type, const std::vector<const char*>& pieces, uint32_t seed) {
  std::mt19937 rng(seed);
  HighlightDoc d(type);
  FileTypeFields& m = d.settings->fields.config.more;
  m.CommentPropNumber = 1;
  m.CommentPropFlags[0] = m.CommentPropFlags[1] = m.CommentPropFlags[2] = 1;
  size_t n = pieces.size();
  std::string text;
  for (int i = 0; i < 60; i++) text += std::string(pieces[rng() % n]) + pieces[rng() % n] + "\n";
  d.Load(text);
  d.States();
  for (int step = 0; step < 400; step++) {
    CText* t = d.doc.t;
    uint32_t lines = RowToLineNumber(t, d.doc.s->lastRow) - 1;
    uint32_t row = d.LineRow(1 + (int)(rng() % lines));
    uint32_t len = RowLength(&d.doc.s->rows[row]);
    if (rng() % 2 || len == 0) {
      const char* piece = pieces[rng() % n];
      ASSERT_TRUE(InsertBytesInRow(t, row, len ? rng() % (len + 1) : 0, (uint32_t)strlen(piece), piece));
    } else {
      ASSERT_TRUE(DeleteBytesInRow(t, row, rng() % len, 1 + rng() % 2));
    }
    Edited(d, row);
    // colour a few lines as the painter would, which fills states and region stacks
    for (int k = 0; k < 3; k++) ColorRunsForLine(&d.view, d.LineRow(1 + (int)(rng() % lines)));
    std::vector<uint32_t> cached;
    for (uint32_t r = 1; r <= d.doc.s->lastRow; r++)
      if (d.doc.s->rows[r - 1].flags & ROW_LINE_END) cached.push_back(UpdateLineStates(&d.view, r));
    std::vector<uint32_t> fresh = d.States();
    ASSERT_EQ(fresh, cached) << "type " << type << ", step " << step;
  }
}

TEST(LineStates, RandomEditsAgainstAFreshLex) {
  RandomEdits(5, {"/*", "*/", "x", "\"", "//", " ", "'"}, 1234);
  RandomEdits(9, {"<<E;", "E", "\"", "#", "=pod", "=cut", "x", " ", "q{", "}"}, 99);
  RandomEdits(1, {"<", ">", "<!--", "-->", "<script>", "</script>", "\"", "'", "x", "/*", "*/"}, 5);
}

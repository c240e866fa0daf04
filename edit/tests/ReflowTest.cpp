#include <gtest/gtest.h>

#include "edit/CaretPlace.h"
#include "edit/EditInt.h"
#include "edit/Reflow.h"
#include "text/Rows.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

using Reflow = CaretFixture;

std::vector<std::string> AllRows(TestDoc* doc) {
  std::vector<std::string> rows;
  for (uint32_t r = 0; r < doc->s->lastRow; r++) rows.push_back(doc->RowText(r));
  return rows;
}

std::string LineAt(CText* t, uint32_t row, int32_t col) {
  uint32_t line, offset;
  EditLineOf(t, row, col, &line, &offset);
  return std::to_string(line) + ":" + std::to_string(offset);
}

// Narrowing and widening the wrap column moves every row boundary while the caret, the
// selection's ends and the top row stay on the same characters of the same lines.
TEST_F(Reflow, TheWholeDocumentFollowsTheWrapWidthAndPositionsStayOnTheirText) {
  Window(20, 60);
  Text("abcdefghijklmnopqrstuvwxyz\nshort\n0123456789ABCDEFGHIJ\n");
  ASSERT_EQ(3u, doc->s->lastRow) << "one row per line before, then [EOF]";
  Put(2, 13);   // "D" of the third line
  view->selection = {};
  view->selection.startRow = 0, view->selection.startByte = 12;
  view->selection.endRow = 2, view->selection.endByte = 5;

  doc->t->layout.wrapColumn = 10;
  ASSERT_EQ(1, ReflowWholeDocument(doc->t, v, view));
  // A line that fills its last row exactly puts its line end on a row of its own.
  EXPECT_EQ((std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxyz", "short", "0123456789", "ABCDEFGHIJ", ""}),
            AllRows(doc));
  EXPECT_EQ("3:13", LineAt(doc->t, v->nRow, v->nCol)) << At();
  EXPECT_EQ("1:12", LineAt(doc->t, view->selection.startRow, view->selection.startByte));
  EXPECT_EQ("3:5", LineAt(doc->t, view->selection.endRow, view->selection.endByte));
  EXPECT_EQ(0, view->relayoutActive);

  doc->t->layout.wrapColumn = 4000;
  ASSERT_EQ(1, ReflowWholeDocument(doc->t, v, view));
  EXPECT_EQ((std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz", "short", "0123456789ABCDEFGHIJ"}), AllRows(doc));
  EXPECT_EQ("2:13", At());
}

TEST_F(Reflow, DoubleByteCharactersAreNeverCutAndAnEmptyDocumentIsLeftAlone) {
  Window(20, 60);
  doc->t->layout.wrapColumn = 5;
  EXPECT_EQ(0, ReflowWholeDocument(doc->t, v, view)) << "only the [EOF] row";
  Text(SJ_A SJ_A SJ_A SJ_A "\n");
  ASSERT_EQ(1, ReflowWholeDocument(doc->t, v, view));
  EXPECT_EQ((std::vector<std::string>{SJ_A SJ_A, SJ_A SJ_A}), AllRows(doc));
  view->relayoutActive = 1;
  doc->t->layout.wrapColumn = 4000;
  EXPECT_EQ(0, ReflowWholeDocument(doc->t, v, view)) << "a re-layout already runs";
  EXPECT_EQ(2u, doc->s->lastRow);
}

}  // namespace

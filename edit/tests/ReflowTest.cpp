#include <gtest/gtest.h>

#include "edit/CaretFixup.h"
#include "edit/CaretPlace.h"
#include "edit/EditInt.h"
#include "edit/Reflow.h"
#include "text/Rows.h"
#include "edit/tests/CaretTestSupport.h"
#include "platform/CheckedAlloc.h"
#include "text/TextStore.h"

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

// A pass that stops, whether cancelled or out of memory at any of its requests, leaves the
// rows, the caret, the row limit and the limit flag exactly as they were; one that runs
// through has every line laid out anew. The "[EOF]" row stays the last either way.
TEST_F(Reflow, AStoppedPassLeavesTheDocumentAsItWas) {
  Window(20, 60);
  const std::string text = "abcdefghijklmnopqrstuvwxyz\nshort\n" SJ_A SJ_A SJ_A SJ_A SJ_A SJ_A "\n0123456789ABCDEFGHIJ\n";
  const std::vector<std::string> before = {"abcdefghijklmnopqrstuvwxyz", "short", SJ_A SJ_A SJ_A SJ_A SJ_A SJ_A,
                                           "0123456789ABCDEFGHIJ"};
  const std::vector<std::string> after = {"abcdefghij", "klmnopqrst", "uvwxyz", "short", SJ_A SJ_A SJ_A SJ_A SJ_A,
                                          SJ_A, "0123456789", "ABCDEFGHIJ", ""};
  // A document of its own for every attempt.
  auto fresh = [&] {
    NewDocument();
    Window(20, 60);
    Text(text);
    Put(3, 4);
  };
  auto expectIntact = [&](const char* what) {
    EXPECT_EQ(before, AllRows(doc)) << what;
    EXPECT_EQ("[EOF]", doc->RowText(doc->s->lastRow)) << what;
    EXPECT_EQ("4:4", LineAt(doc->t, v->nRow, v->nCol)) << what;   // lines count from 1
    EXPECT_EQ(0, view->relayoutActive) << what;
  };

  // Cancelled at the third line.
  fresh();
  const int32_t limit = doc->t->maxLastRow;
  ReflowOptions cancel = {};
  cancel.step = [](void*, uint32_t rowsDone, uint32_t) { return rowsDone >= 2 ? 1 : 0; };
  doc->t->layout.wrapColumn = 10;
  EXPECT_EQ(REFLOW_STOPPED, ReflowWholeDocument(doc->t, v, view, &cancel));
  expectIntact("cancelled");
  EXPECT_EQ(limit, doc->t->maxLastRow) << "the row limit is put back";

  // Every request of the pass refused in turn, once and from then on.
  for (int persistent = 0; persistent <= 1; ++persistent) {
    for (uint32_t n = 1; n < 200; ++n) {
      SCOPED_TRACE(testing::Message() << "request " << n << (persistent ? " and on" : ""));
      fresh();
      doc->t->layout.wrapColumn = 10;
      CheckedAllocFailAt(n, persistent);
      const int result = ReflowWholeDocument(doc->t, v, view);
      const uint32_t failures = CheckedAllocFailures();
      CheckedAllocFailAt(0, 0);
      EXPECT_EQ(limit, doc->t->maxLastRow);
      EXPECT_EQ(0, doc->t->lineLimitReached);
      if (result == REFLOW_DONE) {
        EXPECT_EQ(after, AllRows(doc));
        EXPECT_EQ("[EOF]", doc->RowText(doc->s->lastRow));
      } else {
        expectIntact("refused");
      }
      if (failures == 0) break;   // past the pass's last request
    }
  }
}

// Text converted to a code page that lacks some of its characters keeps them as escapes
// and gets them back when converted again.
TEST_F(Reflow, ACodePageRoundTripKeepsEveryCharacter) {
  Window(20, 60);
  Text("abc" SJ_A "def\nline two\n");
  ReflowOptions toWestern = {};
  toWestern.fromCodePage = 932;
  toWestern.toCodePage = 1252;
  ASSERT_EQ(REFLOW_DONE, ReflowWholeDocument(doc->t, v, view, &toWestern));
  const std::string converted = doc->RowText(0);
  EXPECT_NE(std::string::npos, converted.find("abc"));
  EXPECT_EQ(std::string::npos, converted.find(SJ_A)) << "the character is an escape in the western code page";
  EXPECT_EQ("line two", doc->RowText(1));
  ReflowOptions back = {};
  back.fromCodePage = 1252;
  back.toCodePage = 932;
  ASSERT_EQ(REFLOW_DONE, ReflowWholeDocument(doc->t, v, view, &back));
  EXPECT_EQ((std::vector<std::string>{"abc" SJ_A "def", "line two"}), AllRows(doc));
  EXPECT_EQ("[EOF]", doc->RowText(doc->s->lastRow));
}

// The rows other parts keep stay on their lines: range edit's editable rows, the search
// range and the window's marks.
TEST_F(Reflow, RangeEditTheSearchRangeAndMarksStayOnTheirLines) {
  Window(20, 60);
  Text("abcdefghijklmnopqrstuvwxyz\nshort\n0123456789ABCDEFGHIJ\nlast\n");
  CaretEditableRange range = {1, 1, 2};   // "short" and the digits
  static uint32_t marks[2];
  marks[0] = 2;   // the digits
  marks[1] = 3;   // "last"
  uint32_t searchOn = 1, searchFirst = 2, searchLast = 3;
  EditRangeRecord editRange = {};
  CaretFixupTargets targets = {};
  targets.editRange = &editRange;
  targets.searchOn = &searchOn;
  targets.searchFirst = &searchFirst;
  targets.searchLast = &searchLast;
  targets.markRows = [](CaretFixupTargets*, uint32_t** rows, int max) {
    int n = 0;
    for (uint32_t& m : marks)
      if (n < max) rows[n++] = &m;
    return n;
  };
  caretHost.editable = &range;
  caretHost.fixup = &targets;
  doc->t->layout.wrapColumn = 10;
  ASSERT_EQ(REFLOW_DONE, ReflowWholeDocument(doc->t, v, view));
  // Rows now: 0-2 the alphabet, 3 "short", 4-5 the digits and letters, 6 its line end, 7 "last".
  EXPECT_EQ("short", doc->RowText(3));
  EXPECT_EQ(3u, range.first);
  EXPECT_EQ(4u, range.last);
  EXPECT_EQ(4u, searchFirst);
  EXPECT_EQ(7u, searchLast);
  EXPECT_EQ(4u, marks[0]);
  EXPECT_EQ(7u, marks[1]);
  EXPECT_EQ("last", doc->RowText(7));
  caretHost.editable = nullptr;
  caretHost.fixup = nullptr;
}

}  // namespace

#include <gtest/gtest.h>
#include "highlight/ColorView.h"
#include "lists/tests/ListTestSupport.h"

namespace {

const char kSource[] =
    "#include <stdio.h>\n"       // 1
    "\n"                         // 2
    "int one(void)\n"            // 3
    "{\n"                        // 4
    "  return 1;\n"              // 5
    "}\n"                        // 6
    "/* between */\n"            // 7
    "\n"                         // 8
    "int two(int x)\n"           // 9
    "{\n"                        // 10
    "  if (x) {\n"               // 11
    "    return 2;\n"            // 12
    "  }\n"                      // 13
    "  return 0;\n"              // 14
    "}\n"                        // 15
    "int three(void) { return 3; }\n"  // 16
    "int last;\n";               // 17

struct Functions : ListFixture {
  Functions() : ListFixture(".c") {
    d.Load(kSource);
    Make(CL_FUNCTIONS);
    Build();
  }
  uint32_t Row(int line) { return d.LineRow(line); }
};

// The item of a row: the last item at or before it, from wherever the selection stands.
TEST(ListNavigation, EntryIndexForRow) {
  struct Case {
    int line;
    int selectedBefore;
    int index;
  } const cases[] = {
      {1, 0, -1}, {2, 2, -1}, {3, 2, 0}, {8, 0, 0}, {9, 0, 1}, {15, 2, 1}, {16, 0, 2}, {17, 1, 2},
  };
  Functions f;
  ASSERT_EQ(3, ClistItemCount(&f.c, f.control));
  for (const Case& k : cases) {
    ClistSelectIndex(&f.c, f.control, k.selectedBefore);
    EXPECT_EQ(k.index, EntryIndexForRow(&f.c, f.control, f.Row(k.line), 1)) << "line " << k.line;
  }
}

// The rows of the function holding a row: from its head to the row after its closing
// brace (type 0), or to the next head (type 2).
TEST(ListNavigation, FunctionLineRange) {
  struct Case {
    int line;
    int type;
    int first, end;   // lines; end is the first line after the range
    int found;
  } const cases[] = {
      {5, 0, 3, 7, 1}, {5, 2, 3, 9, 1}, {13, 0, 9, 16, 1}, {16, 0, 16, 18, 1}, {1, 0, 0, 3, 0},
  };
  Functions f;
  for (const Case& k : cases) {
    uint32_t first = 99, end = 99;
    int found = -1;
    ClistEntryLineRange(&f.c, f.Row(k.line), &first, &end, k.type, &found, 0);
    uint32_t wantFirst = k.first ? f.Row(k.first) : 0;
    EXPECT_EQ(wantFirst, first) << "line " << k.line << " type " << k.type;
    EXPECT_EQ(f.Row(k.end), end) << "line " << k.line << " type " << k.type;
    EXPECT_EQ(k.found, found) << "line " << k.line;
  }
}

// The previous- and next-function commands move the caret to the head before or after it.
TEST(ListNavigation, PreviousAndNextFunction) {
  struct Case {
    int caretLine;
    int previous;   // 0: none (row 0)
    int next;       // 0: the last row
  } const cases[] = {
      {1, 0, 3}, {3, 0, 9}, {5, 3, 9}, {9, 3, 16}, {12, 9, 16}, {16, 9, 0}, {17, 16, 0},
  };
  for (const Case& k : cases) {
    Functions f;
    f.caretRow = f.Row(k.caretLine);
    uint32_t previous = GoPrevFunction(&f.c, 0);
    uint32_t next = GoNextFunction(&f.c, 0);
    EXPECT_EQ(k.previous ? f.Row(k.previous) : 0u, previous) << "caret line " << k.caretLine;
    EXPECT_EQ(k.next ? f.Row(k.next) : ClistLastRow(&f.c), next) << "caret line " << k.caretLine;
    EXPECT_TRUE(f.calls.empty());
    GoNextFunction(&f.c, 1);
    if (k.next) {
      ASSERT_EQ(1u, f.calls.size()) << "caret line " << k.caretLine;
      EXPECT_EQ("move " + std::to_string(f.Row(k.next)) + " 0 mode 1", f.calls[0]);
    }
  }
}

// The jump goes through the host's moveCaret to the entry's row; selecting the lines after
// it asks the host to select the function's rows.
TEST(ListNavigation, JumpAndSelectGoThroughTheHost) {
  Functions f;
  ClistSelectIndex(&f.c, f.control, 1);
  ASSERT_TRUE(JumpToSelectedEntry(&f.c, f.control));
  ASSERT_EQ(1u, f.calls.size());
  EXPECT_EQ("move 8 0 mode 1", f.calls[0]);
  EXPECT_EQ(8u, f.caretRow);
  SelectEntryLines(&f.c, f.control, 0, 1);
  ASSERT_EQ(2u, f.calls.size());
  EXPECT_EQ("select 8:0-15:0", f.calls[1]);
}

// Outside the range-edit region the jump moves nothing.
TEST(ListNavigation, NoJumpOutsideTheRangeEditRegion) {
  Functions f;
  f.d.view.rangeEdit = RowRange{1, 0, 5};
  ClistSelectIndex(&f.c, f.control, 1);
  JumpToSelectedEntry(&f.c, f.control);
  EXPECT_TRUE(f.calls.empty());
  ClistSelectIndex(&f.c, f.control, 0);
  JumpToSelectedEntry(&f.c, f.control);
  EXPECT_EQ(1u, f.calls.size());
}

// The search walks the item texts from the selection on, forward or backward; a search
// that finds nothing beeps.
TEST(ListNavigation, SearchInTheItemTexts) {
  struct Case {
    const char* search;
    int selectedBefore;
    int button;
    int selectedAfter;
    bool beep;
  } const cases[] = {
      {"int x", 0, SEARCH_NEXT_BUTTON, 1, false},
      {"void", 0, SEARCH_NEXT_BUTTON, 2, false},
      {"void", 2, SEARCH_PREV_BUTTON, 0, false},
      {"void", 2, SEARCH_NEXT_BUTTON, 2, true},
      {"nothing", 1, SEARCH_PREV_BUTTON, 1, true},
  };
  for (const Case& k : cases) {
    Functions f;
    f.searchText = k.search;
    ClistSelectIndex(&f.c, f.control, k.selectedBefore);
    SearchInClist(&f.c, f.parent, f.control, k.button);
    EXPECT_EQ(k.selectedAfter, ClistSelectedIndex(&f.c, f.control)) << k.search;
    EXPECT_EQ(k.beep, !f.calls.empty() && f.calls.back() == "beep") << k.search;
  }
}

// The selection follows the caret.
TEST(ListNavigation, SelectionFollowsTheCaret) {
  Functions f;
  for (int line : {16, 4, 10}) {
    f.caretRow = f.Row(line);
    SyncClistSelection(&f.c, f.control);
    int index = ClistSelectedIndex(&f.c, f.control);
    EXPECT_EQ(EntryIndexForRow(&f.c, f.control, f.caretRow, 1), index) << line;
  }
}

}  // namespace

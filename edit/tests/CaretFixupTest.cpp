/*
 * The tests change row positions through AdjustPositionsAfterEdit and check that each stored row
 * ends where the edit should have left it. Stored owns the rows and lends out pointers to them
 * through its targets, which the fixture hands to caretHost before each test. Edit writes the
 * start of the change into the edit record and then makes the call, so the record is filled before
 * it is read. Fixed cases come first, then random edits of a real store compared with a model of
 * row ids, and last AdjustPositionSet called on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "edit/CaretFixup.h"
#include "text/Folds.h"
#include "text/RowEdit.h"
#include "edit/tests/CaretTestSupport.h"

namespace {

// The stored rows of a window as its parts keep them.
struct Stored {
  // The targets hold addresses of this object's own members, so a Stored has to stay where it was
  // built: a copy would still point into the object it came from.
  EditRangeRecord edit = {};
  uint32_t divided[6] = {};
  // A set whose active flag is 0 is left alone by an edit, which the selection test shows with
  // splitOn.
  int32_t dividedOn = 1;
  uint32_t split[6] = {};
  int32_t splitOn = 1;
  uint32_t searchOn = 1, searchFirst = 0, searchLast = 0;
  std::vector<uint32_t> marks;
  int searchUpdates = 0, numberWidth = 0;
  std::vector<std::pair<uint32_t, int32_t>> outline, tsv;
  CaretFixupTargets targets = {};
  Stored() {
    targets.context = this;
    targets.editRange = &edit;
    for (int i = 0; i < 6; i++) targets.dividedView.rows[i] = &divided[i], targets.splitPane.rows[i] = &split[i];
    targets.dividedView.active = &dividedOn;
    targets.splitPane.active = &splitOn;
    targets.searchOn = &searchOn;
    targets.searchFirst = &searchFirst;
    targets.searchLast = &searchLast;
    // The callbacks capture nothing. They reach the object through context, which the constructor
    // sets to this.
    targets.updateSearchRangeMarks = [](CaretFixupTargets* t, uint32_t, uint32_t, uint32_t, int) {
      Self(t)->searchUpdates++;
    };
    targets.markRows = [](CaretFixupTargets* t, uint32_t** rows, int max) {
      int n = 0;
      // The pointers lead straight into the vector, so marks must not be resized while a caller
      // still holds them. At most max of them are handed out.
      for (uint32_t& m : Self(t)->marks)
        if (n < max) rows[n++] = &m;
      return n;
    };
    targets.outlineShift = [](CaretFixupTargets* t, uint32_t row, int32_t d) { Self(t)->outline.push_back({row, d}); };
    targets.tsvWidthsAfterEdit = [](CaretFixupTargets* t, uint32_t row, int32_t n) { Self(t)->tsv.push_back({row, n}); };
    targets.numberWidthChanged = [](CaretFixupTargets* t) { Self(t)->numberWidth++; };
  }
  static Stored* Self(CaretFixupTargets* t) { return static_cast<Stored*>(t->context); }
};

struct CaretFixup : CaretFixture {
  Stored stored;
  CaretEditableRange range = {1, 0, 0};
  void SetUp() override {
    CaretFixture::SetUp();
    caretHost.fixup = &stored.targets;
    caretHost.editable = &range;
  }
  // A positive delta means rows inserted and a negative one rows removed, both starting at row S.
  // The column matters for inserts: at 0 the whole row S moves down, further in it keeps its
  // place.
  int Edit(uint32_t S, uint32_t col, int32_t delta) {
    stored.edit.startRow = S;
    stored.edit.startCol = col;
    return AdjustPositionsAfterEdit(v, delta, 1);
  }
};

struct FixupCase {
  const char* name;
  uint32_t S, col;
  int32_t delta;
  // The result is 1 only where an insert at column 0 hits a row that carries a mark.
  std::vector<uint32_t> before, after;   // marks
  int result;
};

// Deleting rows 10-14 is S = 10 with delta -5: marks 12 and 14 stood on removed rows and land on
// 10, 15 becomes 10, 20 becomes 15, and 9 stays. Marks that meet on one row are kept as
// duplicates, so the count never changes.
TEST_F(CaretFixup, MarksFollowInsertsAndDeletes) {
  const std::vector<FixupCase> cases = {
      {"deleting rows 10-14", 10, 0, -5, {9, 10, 12, 14, 15, 20}, {9, 10, 10, 10, 10, 15}, 0},
      {"inserting 3 rows at column 0 of row 10", 10, 0, 3, {9, 10, 11}, {9, 13, 14}, 1},
      {"inserting 3 rows inside row 10", 10, 4, 3, {9, 10, 11}, {9, 10, 14}, 0},
      {"inserting at column 0 with no mark on the row", 10, 0, 3, {9, 11}, {9, 14}, 0},
      {"deleting from row 0", 0, 0, -2, {0, 1, 2}, {0, 0, 0}, 0},
  };
  for (const FixupCase& c : cases) {
    stored.marks = c.before;
    EXPECT_EQ(Edit(c.S, c.col, c.delta), c.result) << c.name;
    EXPECT_EQ(stored.marks, c.after) << c.name;
  }
}

TEST_F(CaretFixup, SelectionViewsRangesAndOutlineFollowTheSameRules) {
  view->selection.startRow = 10;
  view->selection.endRow = 12;
  for (int i = 0; i < 6; i++) stored.divided[i] = stored.split[i] = 8 + 2 * (uint32_t)i;   // 8 10 ... 18
  // Both sets start with equal rows, so the inactive one shows that the flag alone decides.
  stored.splitOn = 0;
  stored.searchFirst = 10;
  stored.searchLast = 10;
  range.first = 10;
  range.last = 10;
  // Two rows go in after the start of row 10, so positions on row 10 stay and those below gain 2,
  // as 12 becomes 14. The last rows of the search and editable ranges stand on row 10 too, yet
  // grow to 12, because a range end follows the end of its row.
  Edit(10, 4, 2);   // inside row 10
  EXPECT_EQ(view->selection.startRow, 10);
  EXPECT_EQ(view->selection.endRow, 14);
  EXPECT_EQ(std::vector<uint32_t>(stored.divided, stored.divided + 6), (std::vector<uint32_t>{8, 10, 14, 16, 18, 20}));
  EXPECT_EQ(stored.split[5], 18u) << "an inactive set stays";
  EXPECT_EQ(stored.searchFirst, 10u);
  EXPECT_EQ(stored.searchLast, 12u) << "a search range ending on the row grows at its end";
  EXPECT_EQ(stored.searchUpdates, 1);
  EXPECT_EQ(range.first, 10u) << "the editable range's first row never changes";
  EXPECT_EQ(range.last, 12u);
  EXPECT_EQ(stored.tsv, (std::vector<std::pair<uint32_t, int32_t>>{{10, 2}}));
  // The selection end at 14 lies just past the removed rows and moves up by 3 to 11. The range
  // ends at 12 lie inside them and fall to the first removed row, also 11.
  Edit(11, 0, -3);   // rows 11-13 go
  EXPECT_EQ(view->selection.endRow, 11);
  EXPECT_EQ(stored.searchLast, 11u);
  EXPECT_EQ(range.last, 11u);
  EXPECT_EQ(stored.searchUpdates, 2);
  // The outline and number width callbacks still run for this edit, although no stored row moves.
  Edit(50, 0, -3);   // below everything
  EXPECT_EQ(stored.searchUpdates, 2) << "nothing changed: no repaint of the range marks";
  EXPECT_EQ(stored.outline,
            (std::vector<std::pair<uint32_t, int32_t>>{{10, 2}, {11, -3}, {50, -3}}));
  EXPECT_EQ(stored.numberWidth, 3);
  EXPECT_EQ(stored.tsv.size(), 1u) << "only inserts reach the tab-stop layout";
}

TEST_F(CaretFixup, FoldsAndFoldMarginMarksMove) {
  NumberedLines(60);
  doc->t->folds = TextFoldList(doc->t);
  doc->t->foldActive = 1;
  ASSERT_EQ(FoldInfoAdd(doc->t->folds, 20, 24), 1);
  config().more.FoldingTwigBar = 1;
  Window(10, 60);
  view->topRow = 5;
  // Distinct nonzero values make a shifted entry easy to tell from a cleared one.
  for (int i = 0; i < 10; i++) view->foldMarkCache[i] = (uint8_t)(i + 1);
  // With topRow 5, row 7 is screen row 2. Two cleared entries open there, and the last two values,
  // 9 and 10, drop off the bottom.
  Edit(7, 0, 2);   // screen row 2
  EXPECT_EQ(doc->t->folds->entries[0].firstRow, 22u);
  EXPECT_EQ(std::vector<uint8_t>(view->foldMarkCache, view->foldMarkCache + 10),
            (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 5, 6, 7, 8}));
  // Entries 3-5 (values 0, 3 and 4) go, the rest move up, and three cleared entries fill the
  // bottom.
  Edit(8, 0, -3);   // screen rows 3-5 go
  EXPECT_EQ(doc->t->folds->entries[0].firstRow, 19u);
  EXPECT_EQ(std::vector<uint8_t>(view->foldMarkCache, view->foldMarkCache + 10),
            (std::vector<uint8_t>{1, 2, 0, 5, 6, 7, 8, 0, 0, 0}));
  Edit(1, 0, 2);   // above the view: the screen rows stay
  EXPECT_EQ(view->foldMarkCache[0], 1);
}

// Random row edits of a real store; every stored row is checked against a model that
// knows which row each one stood on. A stored row on removed rows goes with the row that
// takes their place; the end of a range on a row that an insert split follows the row's
// end into the new rows.
TEST_F(CaretFixup, RandomEditsKeepEveryStoredRowOnItsRow) {
  std::vector<int> ids;   // the row ids of the model, without the [EOF] row
  int nextId = 0;
  std::string all;
  for (int i = 0; i < 40; i++) {
    all += "row" + std::to_string(nextId) + "\n";
    ids.push_back(nextId++);
  }
  Text(all);
  const int EOF_ID = -1;
  // The [EOF] row has no entry in ids; its row number is the number of real rows.
  auto rowOf = [&](int id) {
    if (id == EOF_ID) return (uint32_t)ids.size();
    return (uint32_t)(std::find(ids.begin(), ids.end(), id) - ids.begin());
  };
  auto idAt = [&](uint32_t row) { return row < ids.size() ? ids[row] : EOF_ID; };
  // What the model tracks: marks, selection ends, the divided view, the search range and
  // the editable range's last row. "End" rows follow a split row's end.
  struct Tracked {
    uint32_t* row;
    bool end;
    int id;
  };
  stored.marks.assign(12, 0);
  // The fixed seed repeats the same edits on every run, so a reported step can be reached again.
  std::mt19937 random(29);
  std::vector<Tracked> tracked;
  // The range includes ids.size(), so a position can start on the [EOF] row. The pointer is kept
  // for the whole test, hence marks gets its final size first.
  auto track = [&](uint32_t* row, bool end) {
    *row = (uint32_t)(random() % (ids.size() + 1));
    tracked.push_back({row, end, idAt(*row)});
  };
  for (uint32_t& m : stored.marks) track(&m, false);
  // The selection rows are tracked through uint32_t pointers, which works only while they have
  // that size.
  static_assert(sizeof(view->selection.startRow) == 4, "rows are 32-bit");
  track(reinterpret_cast<uint32_t*>(&view->selection.startRow), false);
  track(reinterpret_cast<uint32_t*>(&view->selection.endRow), false);
  for (uint32_t& r : stored.divided) track(&r, false);
  stored.splitOn = 0;
  track(&stored.searchFirst, false);
  track(&stored.searchLast, true);
  track(&range.last, true);
  for (int step = 0; step < 400; step++) {
    const uint32_t rows = (uint32_t)ids.size();
    const int kind = (int)(random() % 3);
    // A removal takes up to three rows, so stopping below five keeps the model from running empty.
    if (kind != 0 && rows < 5) continue;
    // Only an insert may use the row after the last real one, that is, go in before [EOF].
    const uint32_t S = (uint32_t)(random() % (rows + (kind == 0 ? 1 : 0)));
    int expectedResult = 0;
    int32_t delta = 0;
    uint32_t col = 0;
    if (kind == 0) {   // empty lines before row S
      const int k = 1 + (int)(random() % 4);
      ASSERT_EQ(InsertRowEntries(doc->t, S, k, 0, 1), k);
      for (int i = 0; i < k; i++) ids.insert(ids.begin() + S + i, nextId++);
      // Tracked ids need no change here, since the row of an id follows from its place in ids. The
      // address check picks the marks out of the tracked rows, as only they affect the result.
      for (const Tracked& t : tracked)
        if (!t.end && t.row >= &stored.marks.front() && t.row <= &stored.marks.back() && *t.row == S)
          expectedResult = 1;
      delta = k;
    } else if (kind == 1) {   // a line break inside row S
      const uint32_t length = RowLength(&doc->s->rows[S]);
      if (length < 2) continue;
      // The column lies between 1 and length - 1, so the break never falls at either end of the
      // row.
      col = 1 + (uint32_t)(random() % (length - 1));
      ASSERT_TRUE(SplitRow(doc->t, S, col, 0, 1));
      // The first half keeps the old id and the second gets a new one; only range ends move on to
      // it.
      const int tail = nextId++;
      ids.insert(ids.begin() + S + 1, tail);
      for (Tracked& t : tracked)
        if (t.end && t.id == ids[S]) t.id = tail;
      delta = 1;
    } else {   // rows [S, S + k) removed
      uint32_t k = 1 + (uint32_t)(random() % 3);
      if (S + k > rows) k = rows - S;
      ASSERT_TRUE(DeleteRowRange(doc->t, S, k));
      std::vector<int> gone(ids.begin() + S, ids.begin() + S + k);
      ids.erase(ids.begin() + S, ids.begin() + S + k);
      // This has to follow the erase, because idAt(S) must give the row that moved up. If the last
      // rows went, it gives EOF_ID.
      for (Tracked& t : tracked)
        if (std::find(gone.begin(), gone.end(), t.id) != gone.end()) t.id = idAt(S);
      delta = -(int32_t)k;
    }
    ASSERT_EQ(doc->s->lastRow, (uint32_t)ids.size()) << step;
    // The store has already changed when the positions are adjusted, the order the test keeps for
    // all three kinds of edit.
    EXPECT_EQ(Edit(S, col, delta), expectedResult) << "step " << step;
    for (size_t i = 0; i < tracked.size(); i++)
      ASSERT_EQ(*tracked[i].row, rowOf(tracked[i].id)) << "step " << step << " kind " << kind << " item " << i;
  }
  ASSERT_STORE_OK(*doc);
}

TEST_F(CaretFixup, PositionSetRules) {
  uint32_t rows[6] = {3, 5, 7, 9, 11, 13};
  PositionSetRef set = {{&rows[0], &rows[1], &rows[2], &rows[3], &rows[4], &rows[5]}, nullptr};
  // Rows from 5 up to but not including 8 fall to 5, and rows from 8 on lose 3: 7 becomes 5 and 9
  // becomes 6. The result equals the last row of the set after the change. The set has no active
  // flag and is still adjusted.
  EXPECT_EQ(AdjustPositionSet(&set, 5, 8, -3), 10u);
  EXPECT_EQ(std::vector<uint32_t>(rows, rows + 6), (std::vector<uint32_t>{3, 5, 5, 6, 8, 10}));
  // With both bounds at 6 nothing lies between them, so rows from 6 on simply gain 4.
  EXPECT_EQ(AdjustPositionSet(&set, 6, 6, 4), 14u);
  EXPECT_EQ(std::vector<uint32_t>(rows, rows + 6), (std::vector<uint32_t>{3, 5, 5, 10, 12, 14}));
}

}  // namespace

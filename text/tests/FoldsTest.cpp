/*
 * Checks fold lists, the kinds of preprocessor rows and the colour marker layers against small
 * documents built in memory. Each test makes changes through the list functions, turns the list
 * into a string of bracketed ranges and compares that string, so order, bounds and entry count are
 * tested together. The consistency checks for the lists run on top of this in many of the tests.
 * Folds are stored as 0-based rows, while markers use 1-based lines and byte offsets, so the tests
 * with wrapped lines depend on the conversion between the two.
 */
#include <gtest/gtest.h>
#include "TextTestSupport.h"
#include "text/Folds.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {

// Prints the entries in stored order, nested ones included. It does not follow the nextTop chain,
// so a broken chain has to be tested separately.
std::string FoldText(const FoldList* list) {
  std::string s;
  for (int32_t i = 0; i < list->count; i++)
    s += "[" + std::to_string(list->entries[i].firstRow) + "," + std::to_string(list->entries[i].lastRow) + "]";
  return s;
}

// The check writes its reason into the buffer, which starts empty so that the failure message can
// be printed even if nothing was written.
void ExpectFoldsOk(const FoldList* list) {
  char why[200] = "";
  EXPECT_TRUE(FoldListCheck(list, why, sizeof why)) << why;
}

TEST(Folds, NestedFoldsAreSkippedByTheOuterOne) {
  TestDoc doc;
  FoldList* f = TextFoldList(doc.t);
  ASSERT_NE(nullptr, f);
  // The folds go in out of order on purpose: the list has to sort them by first row itself.
  ASSERT_EQ(1, FoldInfoAdd(f, 20, 29));
  ASSERT_EQ(1, FoldInfoAdd(f, 5, 14));
  ASSERT_EQ(1, FoldInfoAdd(f, 8, 10));   // inside [5,14]
  ExpectFoldsOk(f);
  EXPECT_EQ("[5,14][8,10][20,29]", FoldText(f));
  EXPECT_EQ(1u, doc.t->foldActive);
  EXPECT_EQ(0, f->head);
  // The chain from head to tail holds outer folds only. Here it goes from entry 0 straight to
  // entry 2, and entry 1, nested in entry 0, has -1 as its link.
  EXPECT_EQ(2, f->entries[0].nextTop);   // the nested fold is not linked
  EXPECT_EQ(-1, f->entries[1].nextTop);
  EXPECT_EQ(2, f->tail);

  // A row outside the folds gives itself for both values. A folded row gives the first row after
  // the outermost fold and the last row before it: row 9 lies in [8,10] as well, yet gives 15 and
  // 4, not 11 and 7.
  struct { uint32_t row; uint32_t skip; uint32_t before; } const visible[] = {
      {3, 3, 3}, {5, 15, 4}, {9, 15, 4}, {14, 15, 4}, {15, 15, 15}, {25, 30, 19}, {30, 30, 30},
  };
  for (const auto& c : visible) {
    EXPECT_EQ(c.skip, SkipFoldedRows(f, c.row)) << c.row;
    EXPECT_EQ(c.before, FoldStartBefore(f, c.row)) << c.row;
  }
  // Each step lands on a visible row, here 0-4, 15-19 and 30 onwards. From row 15, ten steps
  // forward pass 16-19 (four) and then 30-35 (six), so the walk ends at 35.
  struct { uint32_t row; int32_t n; uint32_t want; } const walks[] = {
      {0, 4, 4}, {0, 5, 15}, {4, 1, 15}, {4, 6, 30}, {15, 10, 35}, {30, -1, 19}, {15, -1, 4}, {35, -10, 15},
      {4, -2, 2}, {19, 1, 30},
  };
  for (const auto& c : walks) EXPECT_EQ(c.want, VisibleRowForward(f, c.row, c.n)) << c.row << "+" << c.n;
  EXPECT_EQ(2, VisibleRowDistance(f, 4, 16));
  EXPECT_EQ(-2, VisibleRowDistance(f, 16, 4));
  // Visible rows 0-4 and 15-19 are the ten steps to row 30. The sign of a distance follows the
  // direction, as the pair above shows.
  EXPECT_EQ(10, VisibleRowDistance(f, 0, 30));
}

TEST(Folds, FollowInsertedAndRemovedRows) {
  // A positive delta inserts rows at the given row and a negative one removes rows from there on.
  // Removing five rows at 12 takes rows 12-16, which cuts into [10,14] and drops it whole, while
  // [30,39] moves up to [25,34].
  struct { const char* name; uint32_t row; int32_t delta; const char* want; } const cases[] = {
      {"insert before all", 0, 3, "[13,17][33,42]"},
      {"insert inside a fold grows it", 12, 2, "[10,16][32,41]"},
      {"insert after all", 50, 5, "[10,14][30,39]"},
      {"remove before", 0, -5, "[5,9][25,34]"},
      {"remove through a fold drops it", 12, -5, "[25,34]"},
      {"remove between", 20, -5, "[10,14][25,34]"},
      {"remove after", 40, -5, "[10,14][30,39]"},
  };
  for (const auto& c : cases) {
    TestDoc doc;
    FoldList* f = TextFoldList(doc.t);
    FoldInfoAdd(f, 10, 14);
    FoldInfoAdd(f, 30, 39);
    ShiftFolds(f, c.row, c.delta);
    EXPECT_EQ(c.want, FoldText(f)) << c.name;
    ExpectFoldsOk(f);
  }
  TestDoc doc;
  FoldList* f = TextFoldList(doc.t);
  FoldInfoAdd(f, 10, 14);
  // Rows 9-18 go, and the whole fold with them. An emptied list must also clear foldActive in the
  // text.
  ShiftFolds(f, 9, -10);
  EXPECT_EQ(0, f->count);
  EXPECT_EQ(0u, doc.t->foldActive);
  FoldInfoAdd(f, 10, 14);
  FoldInfoAdd(f, 11, 12);
  EXPECT_EQ(11, FoldInfoRemoveAt(f, 12));   // both contain the row; the last removed starts at 11
  EXPECT_EQ(0, f->count);
}

TEST(Folds, SurviveARelayoutAsLineNumbers) {
  TestDoc doc;
  std::string text;
  for (int i = 0; i < 40; i++) text += (i == 3 ? std::string(9000, 'q') : "line") + "\n";
  doc.AppendText(text);   // line 4 takes three rows
  FoldList* f = TextFoldList(doc.t);
  FoldInfoAdd(f, LineNumberToRow(doc.t, 3), LineNumberToRow(doc.t, 7) - 1);   // lines 3-6
  FoldsToLineNumbers(f);
  EXPECT_EQ("[3,6]", FoldText(f));
  // A re-layout of line 4 into one more row, then back to rows.
  ASSERT_EQ(1, SplitRow(doc.t, 4, 100, 0, 0));
  doc.s->rows[4].flags &= ~ROW_LINE_END;
  FoldsFromLineNumbers(f);
  EXPECT_EQ("[2,8]", FoldText(f));
  ExpectFoldsOk(f);
  EXPECT_STORE_OK(doc);
}

TEST(Folds, PreprocessorKinds) {
  // Case does not matter, and leading blanks are passed over, the two-byte Shift-JIS space
  // included. A lone or incomplete directive still counts as kind 4, but a # after other text
  // gives 0.
  struct { const char* row; int kind; } const cases[] = {
      {"#if X", 1}, {"  #IFDEF X", 1}, {"\t#ifndef X", 1}, {"#else", 2}, {"#elif Y", 2}, {"#endif", 3},
      {"#region a", 5}, {"#endregion", 6}, {"#define Q", 4}, {"#", 4}, {"#en", 4}, {"x #if", 0}, {"", 0},
      {"\x81\x40#if", 1},
  };
  std::string text;
  for (const auto& c : cases) text += std::string(c.row) + "\n";
  TestDoc doc;
  doc.AppendText(text);
  // Each string was added as a line of its own, so the index of a case is also its row.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(cases[i].kind, PreprocessorFoldKind(doc.t, (uint32_t)i)) << cases[i].row;
}

// --- colour markers ----------------------------------------------------------------

std::string MarkerText(const ColorMarkerList* list) {
  std::string s;
  for (int32_t i = 0; i < list->count; i++) {
    const COLORMARKER_INFO& m = list->entries[i];
    s += "[" + std::to_string(m.startLine) + ":" + std::to_string(m.startOffset) + "-" + std::to_string(m.endLine) +
         ":" + std::to_string(m.endOffset) + "]";
  }
  return s;
}

// The end offset is exclusive: a marker ending at 1:5 touches one that starts there. Markers made
// with the default colour and kind are equal in all but position, which lets them merge.
COLORMARKER_INFO Marker(uint32_t sl, uint32_t so, uint32_t el, uint32_t eo, uint32_t kind = 0, uint32_t color = 0x0000FF) {
  return COLORMARKER_INFO{sl, so, el, eo, color, 0xFFFFFF, 0, kind, 7};
}

// Four lines of ten characters with one named layer, created on request by the last argument 1.
// The list pointer is taken from the document's own marker table, so it is of use only while doc
// keeps that layer.
struct MarkerDoc {
  TestDoc doc;
  ColorMarkerList* list;
  MarkerDoc() {
    doc.AppendText("0123456789\n0123456789\n0123456789\n0123456789\n");
    int layer = GetMarkerLayer(doc.t, "test", 1);
    list = doc.t->markers[layer];
  }
  void Check() {
    char why[200] = "";
    EXPECT_TRUE(ColorMarkerListCheck(list, why, sizeof why)) << why;
  }
};

TEST(ColorMarkers, InsertMergesTouchingEqualMarkers) {
  MarkerDoc m;
  COLORMARKER_INFO a = Marker(1, 2, 1, 5), b = Marker(1, 5, 2, 3), c = Marker(2, 3, 2, 4, 0, 0x00FF00);
  // The later marker goes in first, so the merge has to work with a neighbour on the right as well
  // as on the left.
  ColorMarkerInsert(m.list, &b);
  ColorMarkerInsert(m.list, &a);
  ColorMarkerInsert(m.list, &c);   // other colour: stays apart
  EXPECT_EQ("[1:2-2:3][2:3-2:4]", MarkerText(m.list));
  EXPECT_EQ(1, m.doc.t->markerLayersExist);
  // A marker over part of another cuts it out.
  COLORMARKER_INFO d = Marker(1, 4, 1, 6, 0, 0x00FF00);
  ColorMarkerInsert(m.list, &d);
  // The merged marker is cut in two around d. Although d has the colour of the last marker, it
  // does not touch it, so four entries remain.
  EXPECT_EQ("[1:2-1:4][1:4-1:6][1:6-2:3][2:3-2:4]", MarkerText(m.list));
  m.Check();

  MarkerDoc n;
  n.list->noMerge = 1;
  ColorMarkerInsert(n.list, &a);
  ColorMarkerInsert(n.list, &b);
  EXPECT_EQ("[1:2-1:5][1:5-2:3]", MarkerText(n.list));
  // The start value 9 is none of the expected results, which shows that the first call writes cmp.
  // In these calls cmp tells where the position lies relative to the start of the returned entry:
  // 1 after it, 0 on it, -1 before it.
  int cmp = 9;
  EXPECT_EQ(1, ColorMarkerFind(n.list, 1, 7, &cmp));
  EXPECT_EQ(1, cmp);
  EXPECT_EQ(0, ColorMarkerFind(n.list, 1, 2, &cmp));
  EXPECT_EQ(0, cmp);
  EXPECT_EQ(0, ColorMarkerFind(n.list, 0, 9, &cmp));
  EXPECT_EQ(-1, cmp);
  EXPECT_EQ(1, ColorMarkerAt(n.list, 1, 6));   // row 1 is line 2... of this document: offset 6 of line 2
}

TEST(ColorMarkers, RemoveRangeCutsSplitsAndDropsKindTwo) {
  // The ranges fill in only the four position fields and leave the colours zero, yet they cut
  // markers of another colour. The range 2:4-4:2 reaches into both markers, taking the end of the
  // first and the start of the second.
  struct { const char* name; COLORMARKER_INFO range; const char* want; } const cases[] = {
      {"wholly inside", {1, 0, 3, 0}, "[4:0-4:5]"},
      {"cut the end", {2, 5, 3, 0}, "[2:2-2:5][4:0-4:5]"},
      {"cut the start", {2, 4, 4, 2}, "[2:2-2:4][4:2-4:5]"},
      {"split", {2, 4, 2, 6}, "[2:2-2:4][2:6-2:8][4:0-4:5]"},
      {"nothing", {3, 0, 3, 9}, "[2:2-2:8][4:0-4:5]"},
  };
  for (const auto& c : cases) {
    MarkerDoc m;
    m.list->noMerge = 1;
    COLORMARKER_INFO a = Marker(2, 2, 2, 8), b = Marker(4, 0, 4, 5);
    ColorMarkerInsert(m.list, &a);
    ColorMarkerInsert(m.list, &b);
    ColorMarkerRemoveRange(m.list, &c.range);
    EXPECT_EQ(c.want, MarkerText(m.list)) << c.name;
    m.Check();
  }
  MarkerDoc m;
  // A marker of this kind is not cut: a range covering one byte of it, 2:4-2:5, removes it whole.
  COLORMARKER_INFO k2 = Marker(2, 2, 2, 8, MARKER_KIND_REMOVE);
  ColorMarkerInsert(m.list, &k2);
  COLORMARKER_INFO r = {2, 4, 2, 5, 0, 0, 0, 0, 0};
  ColorMarkerRemoveRange(m.list, &r);
  EXPECT_EQ("", MarkerText(m.list));
}

TEST(ColorMarkers, FollowInsertedText) {
  // Each case gives the start and end of the inserted text, with the marker at [2:2-2:6]. A line
  // break at 2:1 carries the rest of the line to 3:0, so offset 2 becomes 1 and the marker
  // [3:1-3:5]. Text put in exactly at the start counts as before the marker, so even the kind that
  // does not survive an insertion inside it only moves.
  struct { const char* name; uint32_t kind; uint32_t l, o, el, eo; const char* want; } const cases[] = {
      {"before on the same line", 0, 2, 1, 2, 4, "[2:5-2:9]"},
      {"a line break before", 0, 2, 1, 3, 0, "[3:1-3:5]"},
      {"lines before", 0, 1, 3, 3, 0, "[4:2-4:6]"},
      {"inside grows", 0, 2, 3, 2, 5, "[2:2-2:8]"},
      {"inside a kind-1 marker splits it", MARKER_KIND_SPLIT, 2, 3, 2, 5, "[2:2-2:3][2:5-2:8]"},
      {"inside a kind-2 marker removes it", MARKER_KIND_REMOVE, 2, 3, 2, 5, ""},
      {"at its start moves it", MARKER_KIND_REMOVE, 2, 2, 2, 4, "[2:4-2:8]"},
      {"after", 0, 2, 7, 2, 9, "[2:2-2:6]"},
  };
  for (const auto& c : cases) {
    MarkerDoc m;
    COLORMARKER_INFO a = Marker(2, 2, 2, 6, c.kind);
    ColorMarkerInsert(m.list, &a);
    ColorMarkersAfterInsertLC(m.list, c.l, c.o, c.el, c.eo);
    EXPECT_EQ(c.want, MarkerText(m.list)) << c.name;
    m.Check();
  }
}

TEST(ColorMarkers, FollowDeletedText) {
  struct { const char* name; uint32_t l, o, el, eo; const char* want; } const cases[] = {
      {"before on the same line", 2, 0, 2, 1, "[2:1-2:5][3:2-3:4]"},
      {"lines before", 1, 5, 2, 0, "[1:7-1:11][2:2-2:4]"},
      {"the gap between joins equal markers", 2, 6, 3, 2, "[2:2-2:8]"},
      {"through the start", 2, 1, 2, 3, "[2:1-2:4][3:2-3:4]"},
  };
  for (const auto& c : cases) {
    MarkerDoc m;
    m.list->noMerge = 0;
    COLORMARKER_INFO a = Marker(2, 2, 2, 6), b = Marker(3, 2, 3, 4);
    ColorMarkerInsert(m.list, &a);
    ColorMarkerInsert(m.list, &b);
    ColorMarkersAfterDeleteLC(m.list, c.l, c.o, c.el, c.eo);
    EXPECT_EQ(c.want, MarkerText(m.list)) << c.name;
    m.Check();
  }
}

TEST(ColorMarkers, RowColumnPositionsFollowAWrappedLine) {
  MarkerDoc m;
  std::string longLine(5000, 'z');
  ASSERT_EQ(1, InsertBytesInRow(m.doc.t, 1, 0, (uint32_t)longLine.size(), longLine.data()));   // line 2 now wraps
  COLORMARKER_INFO a = Marker(3, 2, 3, 6);
  ColorMarkerInsert(m.list, &a);
  // Insert "ab" at line 2 offset 4500: row 2 (the continuation row), column 493.
  ASSERT_EQ(1, InsertBytesInRow(m.doc.t, 2, 493, 2, "ab"));
  ColorMarkersAfterInsert(m.list, 2, 493, 2, 495);
  EXPECT_EQ("[3:2-3:6]", MarkerText(m.list));
  // A line break at the same place moves the marker a line down.
  ASSERT_EQ(1, SplitRow(m.doc.t, 2, 495, 0, 1));
  ColorMarkersAfterInsert(m.list, 2, 495, 3, 0);
  EXPECT_EQ("[4:2-4:6]", MarkerText(m.list));
  EXPECT_STORE_OK(m.doc);
}

TEST(ColorMarkers, LayersByNumberAndName) {
  TestDoc doc;
  CText* t = doc.t;
  EXPECT_EQ(0, GetMarkerLayer(t, nullptr, 1));
  EXPECT_EQ(0, GetMarkerLayer(t, "", 1));
  EXPECT_EQ(FOUND_ALL_LAYER, GetMarkerLayer(t, "\x01#allfound", 1));
  // A small number passed in place of a name pointer selects that slot directly, so it must be
  // told apart before the name is read as a string.
  EXPECT_EQ(3, GetMarkerLayer(t, (const char*)(uintptr_t)3, 1));
  ASSERT_NE(nullptr, t->markers[3]);
  // With 0 as the last argument the call only looks up, and an unknown name gives -1.
  EXPECT_EQ(-1, GetMarkerLayer(t, "nobody", 0));
  // Names fill the free slots from 1 on, passing the numbered one and the found-all slot.
  std::vector<int> got;
  for (int i = 0; i < 14; i++) got.push_back(GetMarkerLayer(t, ("name" + std::to_string(i)).c_str(), 1));
  // Slots 0, 3 and 13 are not given to these names, which leaves 13 of the 16 for 14 names. The
  // last one finds no slot and gets -1.
  std::vector<int> want = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, -1};
  EXPECT_EQ(want, got);
  EXPECT_EQ(5, GetMarkerLayer(t, "name3", 0));
  EXPECT_EQ(1, t->markerLayersExist);
  // The macro form clears with the attribute triple (-1, -1, 11).
  EXPECT_EQ(1, AddColorMarkerFromMacro(t, 1, 2, 3, 0, 9, "name0", 1, 0, 1, 5));
  EXPECT_EQ(1, t->markers[1]->count);
  EXPECT_EQ(1, AddColorMarkerFromMacro(t, 0xFFFFFFFF, 0xFFFFFFFF, 11, 0, 0, "name0", 1, 1, 1, 4));
  EXPECT_EQ("[1:0-1:1][1:4-1:5]", MarkerText(t->markers[1]));
  // Clearing the middle cut the marker into two pieces. Both kept the identifier 9, so one call
  // removes them both.
  RemoveMarkersById(t->markers[1], 9);
  EXPECT_EQ(0, t->markers[1]->count);
  // Emptying the text drops all the layers, named and numbered, and resets markerLayersExist.
  InitEmptyText(t);
  EXPECT_EQ(0, t->markerLayersExist);
  for (int i = 0; i < 16; i++) EXPECT_EQ(nullptr, t->markers[i]);
}

}  // namespace

/*
 * Checks how markers are put into layers, erased, searched and copied to the multi-range
 * selection, and which rows a line can fold. The marker tests fill a layer through one put
 * function and read it back as a string of ranges, or search it from a caret position. The fold
 * tests run a single document through the indent, directive and paragraph rules, switching rules
 * off with an exclude mask. They finish by adding a real fold, which changes what the same queries
 * return, so that part has to come last.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/FoldRanges.h"
#include "text/MarkerWalk.h"

namespace {

// The identifier goes into user, which the search filter and the copy to the selection look at.
// Unlike the colours and the style it is different from marker to marker in these tests.
COLORMARKER_INFO Marker(uint32_t l0, uint32_t o0, uint32_t l1, uint32_t o1, uint32_t id, uint32_t back = 0xFF) {
  COLORMARKER_INFO m = {};
  m.startLine = l0, m.startOffset = o0, m.endLine = l1, m.endOffset = o1;
  m.color1 = 0xFFFFFF, m.color2 = back, m.style = 1, m.user = id;
  return m;
}

// What makes this an eraser is the combination: neither colour, no style and identifier 0. Putting
// it into a layer removes what it covers and adds no entry.
COLORMARKER_INFO Eraser(uint32_t l0, uint32_t o0, uint32_t l1, uint32_t o1) {
  COLORMARKER_INFO m = Marker(l0, o0, l1, o1, 0, MARKER_NO_COLOR);
  m.color1 = MARKER_NO_COLOR;
  m.style = MARKER_NO_STYLE;
  return m;
}

// Takes the marker by value so that a test can pass a temporary, while the function called gets
// the address of a real object.
int Put(CText* t, int layer, COLORMARKER_INFO m) { return PutColorMarker(t, layer, &m); }

// Looks the layer up without creating it. A missing layer and an empty one both give an empty
// string, so tests that care about the difference look at the pointer.
std::string Ranges(CText* t, int layer) {
  std::string s;
  ColorMarkerList* list = MarkerLayerList(t, layer, 0);
  for (int32_t i = 0; list && i < list->count; i++) {
    const COLORMARKER_INFO& m = list->entries[i];
    s += "[" + std::to_string(m.startLine) + ":" + std::to_string(m.startOffset) + "-" + std::to_string(m.endLine) +
         ":" + std::to_string(m.endOffset) + "]";
  }
  return s;
}

TEST(MarkerWalk, TheTemporaryLayerIsSlotZeroAndAnEmptyMarkerErases) {
  TestDoc doc;
  doc.AppendText("alpha beta gamma\nsecond line\nthird\n");
  EXPECT_EQ(nullptr, MarkerLayerList(doc.t, 0, 0));
  ASSERT_EQ(1, Put(doc.t, 0, Marker(1, 0, 1, 5, 1)));
  ASSERT_EQ(1, Put(doc.t, 0, Marker(2, 0, 2, 6, 2)));
  EXPECT_EQ(doc.t->markers[0], MarkerLayerList(doc.t, 0, 0));
  EXPECT_EQ(1, doc.t->markerLayersExist);
  EXPECT_EQ("[1:0-1:5][2:0-2:6]", Ranges(doc.t, 0));

  // Nothing to paint and no identifier: the markers inside the range go, those that
  // reach out of it are cut back.
  ASSERT_EQ(1, Put(doc.t, 0, Eraser(1, 3, 2, 3)));
  EXPECT_EQ("[1:0-1:3][2:3-2:6]", Ranges(doc.t, 0));
  ASSERT_EQ(1, Put(doc.t, 0, Eraser(1, 0, 3, 0)));
  EXPECT_EQ("", Ranges(doc.t, 0));
  // Erasing in a layer that does not exist makes none.
  ASSERT_EQ(1, Put(doc.t, 7, Eraser(1, 0, 3, 0)));
  EXPECT_EQ(nullptr, doc.t->markers[7]);

  ASSERT_EQ(1, Put(doc.t, 0, Marker(3, 1, 3, 2, 3)));
  // The first call finds the layer and returns 1, the second has nothing left to free and returns
  // 0.
  EXPECT_EQ(1, FreeMarkerLayer(doc.t, 0));
  EXPECT_EQ(0, FreeMarkerLayer(doc.t, 0));
}

TEST(MarkerWalk, FindsTheNextAndPreviousEnds) {
  TestDoc doc;
  doc.AppendText("0123456789\n0123456789\n0123456789\n");
  ASSERT_EQ(1, Put(doc.t, 0, Marker(1, 2, 1, 4, 10)));
  ASSERT_EQ(1, Put(doc.t, 0, Marker(2, 5, 2, 8, 20)));
  ASSERT_EQ(1, Put(doc.t, 0, Marker(3, 0, 3, 3, 10)));
  ColorMarkerList* list = MarkerLayerList(doc.t, 0, 0);
  // The bits in tests add up: 1 looks at starts, 2 at ends, 4 keeps only markers with the given
  // identifier, and 8 lets a position equal to the caret count. From 1:3 with 1 | 4 and identifier
  // 10, the start at 2:5 is passed over because its identifier is 20, and entry 2 at 3:0 is found.
  struct Case {
    const char* name;
    uint32_t line, offset;
    int forward, tests;
    uint32_t id;
    int32_t index;
    uint32_t toLine, toOffset;
  } const cases[] = {
      {"forward to the next start", 1, 0, 1, 1, 0, 0, 1, 2},
      {"a caret on a start skips it", 1, 2, 1, 1, 0, 1, 2, 5},
      {"unless equal positions count", 1, 2, 1, 1 | 8, 0, 0, 1, 2},
      {"inside a marker its end comes first", 1, 3, 1, 1 | 2, 0, 0, 1, 4},
      {"only starts: the next marker", 1, 3, 1, 1, 0, 1, 2, 5},
      {"identifier filter", 1, 0, 1, 1 | 4, 10, 0, 1, 2},
      {"identifier filter passes others", 1, 3, 1, 1 | 4, 10, 2, 3, 0},
      {"nothing after the last", 3, 3, 1, 1 | 2, 0, -1, 3, 3},
      {"backward: the end before the caret", 3, 0, 0, 1 | 2, 0, 1, 2, 8},
      {"backward on a start skips it", 2, 5, 0, 1, 0, 0, 1, 2},
      {"backward inclusive takes it", 2, 5, 0, 1 | 8, 0, 1, 2, 5},
      {"backward nothing before the first", 1, 1, 0, 1 | 2, 0, -1, 1, 1},
  };
  for (const Case& c : cases) {
    // The search overwrites the position it is given, so each case works on copies. When it
    // returns -1 the position stays as it was, which the cases with equal start and target check.
    uint32_t line = c.line, offset = c.offset;
    EXPECT_EQ(c.index, FindMarkerTarget(list, &line, &offset, c.forward, c.tests, c.id)) << c.name;
    EXPECT_EQ(c.toLine, line) << c.name;
    EXPECT_EQ(c.toOffset, offset) << c.name;
  }
  uint32_t line = 1, offset = 0;
  // A layer without a list is a valid thing to search and simply finds nothing.
  EXPECT_EQ(-1, FindMarkerTarget(nullptr, &line, &offset, 1, 3, 0));
}

TEST(MarkerWalk, ALayerBecomesTheMultiRangeSelection) {
  TestDoc doc;
  doc.AppendText("0123456789\n0123456789\n");
  uint32_t id = 100;
  // The source layer does not exist yet, so nothing is copied and the identifier counter stays at
  // 100. The final value of 102 proves this, since two markers are copied later.
  EXPECT_EQ(0, CopyLayerToMultiSelection(doc.t, MARKER_LAYER_RESERVED, 1, 2, 11, &id));
  ASSERT_EQ(1, Put(doc.t, MARKER_LAYER_RESERVED, Marker(1, 1, 1, 3, 5)));
  ASSERT_EQ(1, Put(doc.t, MARKER_LAYER_RESERVED, Marker(2, 4, 2, 9, 5)));
  // Stands for an earlier selection. The copy replaces the target layer, so this marker must be
  // gone afterwards.
  ASSERT_EQ(1, Put(doc.t, MARKER_LAYER_MULTI_SELECTION, Marker(1, 8, 1, 9, 1)));
  ASSERT_EQ(1, CopyLayerToMultiSelection(doc.t, MARKER_LAYER_RESERVED, 0x111111, 0x222222, 11, &id));
  EXPECT_EQ("[1:1-1:3][2:4-2:9]", Ranges(doc.t, MARKER_LAYER_MULTI_SELECTION));
  ColorMarkerList* selection = MarkerLayerList(doc.t, MARKER_LAYER_MULTI_SELECTION, 0);
  EXPECT_EQ(0x222222u, selection->entries[0].color2);
  // The copies do not keep the source identifier 5. The counter is raised before each use, giving
  // 101 and 102, and is left at the last value handed out.
  EXPECT_EQ(101u, selection->entries[0].user);
  EXPECT_EQ(102u, selection->entries[1].user);
  EXPECT_EQ(102u, id);
}

// The rows of a folded range as "first-last", "" when the line heads none.
std::string Range(CText* t, uint32_t row, uint32_t exclude = 0) {
  uint32_t first = 0, last = 0;
  const uint32_t kind = TextFoldRange(t, row, exclude, UINT32_MAX, 0, &first, &last);
  if (!kind) return "";
  // Asks again without output pointers, which are optional, and must get the same kind as before.
  EXPECT_EQ(kind, TextFoldRange(t, row, exclude, UINT32_MAX, 0, nullptr, nullptr)) << row;
  return std::to_string(kind) + ":" + std::to_string(first) + "-" + std::to_string(last);
}

TEST(FoldRanges, IndentDirectiveAndParagraphRules) {
  TestDoc doc;
  doc.AppendText(
      "int f()\n"          // 0
      "  a;\n"             // 1
      "\n"                 // 2
      "  b;\n"             // 3
      "done\n"             // 4
      "#ifdef X\n"         // 5
      "#if Y\n"            // 6
      "y\n"                // 7
      "#endif\n"           // 8
      "x\n"                // 9
      "#else\n"            // 10
      "z\n"                // 11
      "#endif\n"           // 12
      "\n"                 // 13
      "para one\n"         // 14
      "para two\n"         // 15
      "\n"                 // 16
      "tail\n");           // 17
  doc.t->layout.tabWidth = 4;
  // The number before the colon is the rule that matched: 2 for indent, 16 for directives, 64 for
  // paragraphs. Row 5 skips the nested #if and #endif at rows 6 and 8 and stops before the #else
  // at row 10, giving 6-9. With the indent rule excluded, row 0 falls through to the paragraph
  // rule, which ends at the blank row 2.
  struct Case {
    uint32_t row, exclude;
    const char* want;
  } const cases[] = {
      {0, 0, "2:1-3"},           // a blank line inside the block does not end it
      {1, 0, ""},                // nothing deeper below
      {2, 0, ""},                // a blank line heads nothing
      {5, 0, "16:6-9"},          // to the #else of its own depth
      {6, 0, "16:7-7"},
      {8, 0, ""},                // a closing directive heads nothing
      {8, FOLD_IFDEF, ""},
      {10, 0, "16:11-11"},
      {14, 0, "64:15-15"},       // a paragraph after a blank line
      {14, FOLD_NULLLINE, ""},
      {0, FOLD_INDENT, "64:1-1"},  // without the indent rule: row 0 counts as after a blank line
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Range(doc.t, c.row, c.exclude)) << c.row << " excl " << c.exclude;

  int blank = 0;
  EXPECT_EQ(2, LineIndentWidth(doc.t, 1, 0, &blank));
  EXPECT_EQ(0, blank);
  EXPECT_EQ(0, LineIndentWidth(doc.t, 1, 2, &blank));
  // A blank line has width 0, just like a line with no indent, so only the blank flag tells them
  // apart.
  EXPECT_EQ(0, LineIndentWidth(doc.t, 2, 0, &blank));
  EXPECT_EQ(1, blank);

  // A folded line heads no further range and reports itself folded.
  FoldList* folds = TextFoldList(doc.t);
  ASSERT_NE(nullptr, folds);
  ASSERT_EQ(1, FoldInfoAdd(folds, 1, 3));
  // The fold hides rows 1-3. The line reported as folded is row 0, the visible one right above
  // them.
  EXPECT_EQ(1, IsLineFolded(doc.t, 0));
  EXPECT_EQ(0, IsLineFolded(doc.t, 4));
  EXPECT_EQ("", Range(doc.t, 0));
}

}  // namespace

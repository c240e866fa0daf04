/*
 * Builds the colour runs of a single line by hand and compares them with a short text form.
 * Ranges, flags and markers are laid over a line of 10 bytes in a chosen order, since the order
 * decides ties and where runs are split. Later tests cut the finished runs into display rows, copy
 * them, and grow them with random input. DescribeLine shows the result, while EXPECT_LINE_OK and
 * CheckColorLine test that the runs are still consistent.
 */
#include <gtest/gtest.h>
#include <random>
#include "highlight/tests/HighlightTestSupport.h"

namespace {

// A line of its own, owned by a view whose colour table the test can shape.
struct LineFixture {
  HighlightDoc d;
  COLOR_LINE line;
  ColorEntry colors[COLOR_TABLE_ENTRIES] = {};
  LineFixture() {
    // Both tables point at the fixture's own array, so a test can change an entry later and the
    // line code sees it.
    d.view.colors.current = d.view.colors.configured = colors;
    InitColorLine(&line);
    ResetColorLine(&line, &d.view, 10);
    line.length = 10;
  }
  ~LineFixture() { FreeColorLine(&line); }
  void Unset(int cls, bool text, bool back, bool style) {
    // The table is ordered by slot, not by class, so the class has to be mapped first.
    ColorEntry& e = colors[ColorSlotOfIndex(cls)];
    if (text) e.text = 0xFFFFFFFFu;
    if (back) e.back = 0xFFFFFFFFu;
    if (style) e.style = 11;
  }
};

}  // namespace

TEST(ColorRuns, FreshLineAndFirstRange) {
  LineFixture f;
  // Each item reads start:class, with flags in hex after a plus sign, and the line length follows
  // the bar.
  EXPECT_EQ("0:0|10", DescribeLine(&f.line));
  ASSERT_TRUE(AddColorRange(&f.line, CLASS_COMMENT, 2, 5));
  EXPECT_EQ("0:0 2:3 5:0|10", DescribeLine(&f.line));
  EXPECT_LINE_OK(&f.line);
}

// Overlays in a row: each case starts from a fresh line of 10 bytes.
TEST(ColorRuns, PriorityOverlayTable) {
  struct Op {
    int cls, begin, end;
  };
  // Splits stay even when both sides end up with one class: class 4 over 2 to 6 cuts the line in
  // three, and class 3 over all of it then gives 0:3 2:3 6:3.
  struct Case {
    const char* name;
    std::vector<Op> ops;
    const char* expected;
  } const cases[] = {
      {"comment beats a word", {{4, 2, 6}, {3, 0, 10}}, "0:3 2:3 6:3|10"},
      {"a word under a comment stays comment", {{3, 0, 10}, {4, 2, 6}}, "0:3 2:3 6:3|10"},
      {"equal priority: the first wins", {{13, 1, 4}, {14, 1, 4}}, "0:0 1:13 4:0|10"},
      // The last run keeps its higher class whole: no split at the end.
      {"starts and ends inside higher runs", {{3, 0, 4}, {3, 6, 10}, {4, 2, 8}}, "0:3 2:3 4:4 6:3|10"},
      {"range clipped to the line", {{20, -5, 3}, {20, 8, 40}}, "0:20 3:0 8:20|10"},
      {"empty and inverted ranges do nothing", {{3, 4, 4}, {3, 6, 2}}, "0:0|10"},
      {"EOF class wins over everything", {{3, 0, 10}, {16, 5, 10}}, "0:3 5:16|10"},
      {"split exactly at run edges", {{20, 2, 4}, {20, 4, 6}, {3, 2, 6}}, "0:0 2:3 4:3 6:0|10"},
  };
  for (const Case& c : cases) {
    LineFixture f;
    for (const Op& op : c.ops) ASSERT_TRUE(AddColorRange(&f.line, op.cls, op.begin, op.end)) << c.name;
    EXPECT_EQ(c.expected, DescribeLine(&f.line)) << c.name;
    EXPECT_LINE_OK(&f.line);
  }
}

TEST(ColorRuns, ComponentsComeFromTheStrongestClassThatSetsThem) {
  LineFixture f;
  f.Unset(CLASS_COMMENT, true, false, false);   // the comment's entry sets no text colour
  AddColorRange(&f.line, CLASS_COMMENT, 0, 10);
  AddColorRange(&f.line, CLASS_HIGHLIGHT1, 2, 6);
  // The second range split the comment at 2 and 6, so run 1 is the part where both classes meet.
  // The comment keeps the class, background and style, and only the text colour it leaves unset
  // comes from the highlight.
  const COLOR_RUN& r = f.line.runs[1];
  EXPECT_EQ((uint32_t)CLASS_COMMENT, r.attribute & CLASS_MASK);
  EXPECT_EQ(CLASS_HIGHLIGHT1, r.textClass);
  EXPECT_EQ(CLASS_COMMENT, r.backClass);
  EXPECT_EQ(CLASS_COMMENT, r.styleClass);
}

TEST(ColorRuns, EndClassIsRecordedEvenForAnEmptyRangeAtTheEnd) {
  LineFixture f;
  // The range covers no byte, so no run appears, but it touches the line end and is remembered
  // there.
  AddColorRange(&f.line, CLASS_STRING, 10, 10);
  EXPECT_EQ(CLASS_STRING, f.line.endClass);
  EXPECT_EQ("0:0|10", DescribeLine(&f.line));
}

TEST(ColorRuns, RunFlagsAndTheEdgeRule) {
  LineFixture f;
  AddColorRange(&f.line, CLASS_COMMENT, 3, 6);
  ASSERT_TRUE(AddRunFlags(&f.line, RUN_FOUND | RUN_EDGE, 2, 8));
  // The found flag covers all three runs from 2 to 8, while the edge bit 0x800000 is set on the
  // first only. The comment keeps its class beneath the flag.
  EXPECT_EQ("0:0 2:0+810000 3:3+10000 6:0+10000 8:0|10", DescribeLine(&f.line));
  // flags without the edge clear an edge already on the first covered run
  ASSERT_TRUE(AddRunFlags(&f.line, RUN_SELECTED, 2, 4));
  EXPECT_EQ(0u, f.line.runs[1].attribute & RUN_EDGE);
  EXPECT_LINE_OK(&f.line);
}

TEST(ColorRuns, MarkerInterruptedByARangeShowsItsEdgeAgain) {
  LineFixture f;
  AddMarkerRange(&f.line, RUN_MARKER, 0, 10, 1);
  // The selection splits the marker into runs at 0, 2 and 4, so run 2 is where the marker becomes
  // visible again.
  AddRunFlags(&f.line, RUN_SELECTED, 2, 4);
  EXPECT_TRUE(f.line.runs[2].attribute & RUN_EDGE);   // the marker run after the selection
  AddRunFlags(&f.line, RUN_ZERO_WIDTH | RUN_SELECTED, 6, 7);
  // The runs now start at 0, 2, 4, 6 and 7. Run 4 follows a zero-width selection, which does not
  // make the marker show a new edge.
  EXPECT_FALSE(f.line.runs[4].attribute & RUN_EDGE);
}

TEST(ColorRuns, PointMarkerInsideAMarkerKeepsBothReferences) {
  LineFixture f;
  // The top byte of a reference is the layer, here 3 for the outer marker and 15 for the point
  // marker.
  f.line.markerRefs[0] = (3u << 24) | 7;
  f.line.markerRefs[1] = (15u << 24) | 2;
  AddRunFlags(&f.line, RUN_FOUND, 0, 10);
  AddMarkerRange(&f.line, RUN_MARKER, 0, 10, 0);
  AddMarkerRange(&f.line, RUN_POINT_MARKER, 4, 5, 1);
  const COLOR_RUN& r = f.line.runs[1];
  EXPECT_EQ(1, r.markerSlot);
  EXPECT_TRUE(r.attribute & RUN_POINT_MARKER);
  EXPECT_FALSE(r.attribute & RUN_FOUND);   // a layer-15 mark hides the found flag
  // The slot of the inner marker now holds two references: its own in the high 32 bits and that of
  // the marker it covers in the low 32 bits.
  EXPECT_EQ(((uint64_t)((15u << 24) | 2) << 32) | ((3u << 24) | 7), f.line.markerRefs[1]);
}

TEST(ColorRuns, WordAndLineHighlightClasses) {
  // In these cases the top two bits alone decide the line class, whereas the word class also
  // depends on the low two: 0x01, 0x02 and 0x03 give words 4, 29 and 5 but the same line class 6.
  struct Case {
    int attribute;
    int word, line;
  } const cases[] = {{0x01, 4, 6}, {0x41, 7, 9}, {0x81, 22, 35}, {0xC1, 23, 36}, {0x03, 5, 6},
                     {0xC3, 34, 36}, {0x02, 29, 6}, {0xC2, 32, 36}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.word, WordAttributeClass(c.attribute, 0)) << c.attribute;
    EXPECT_EQ(c.line, WordAttributeClass(c.attribute, 1)) << c.attribute;
  }
  LineFixture f;
  f.colors[ColorSlotOfIndex(CLASS_LINE_HIGHLIGHT2)].back = 0x123456;
  // 0x45 is 0x41 with the whole-line bit 4 added.
  AddLineHighlight(&f.line, 0x45);
  EXPECT_EQ((uint32_t)CLASS_LINE_HIGHLIGHT2, f.line.lineClass);
  EXPECT_EQ(1, f.d.view.lineBackgrounds);
  // a lower line class gives way only to a stronger one that fills a run whole
  AddLineHighlight(&f.line, 0x05);
  EXPECT_EQ((uint32_t)CLASS_LINE_HIGHLIGHT2, f.line.lineClass);
}

TEST(ColorRuns, RowWindowsOfAWrappedLine) {
  LineFixture f;
  AddColorRange(&f.line, CLASS_COMMENT, 2, 7);
  // rows [0,4) [4,8) [8, line end)
  SelectRowRuns(&f.line, 0, 4, 0);
  EXPECT_EQ(2, f.line.rowRunCount);
  EXPECT_EQ(0u, f.line.incomingAttribute);
  SelectRowRuns(&f.line, 4, 8, 0);
  // the row starts inside the comment run: that run's attribute comes in, row start 0
  EXPECT_EQ((uint32_t)CLASS_COMMENT, f.line.incomingAttribute);
  EXPECT_EQ(0, f.line.rowRuns[0].rowStart);
  // Starts are counted from the row: the comment ends at 7, which is 3 in a row that begins at 4.
  EXPECT_EQ(3, f.line.rowRuns[1].rowStart);
  // The entry after the last run holds the row's length, 8 - 4 = 4, so a run's end can be read
  // from its successor.
  EXPECT_EQ(4, f.line.rowRuns[2].rowStart);
  SelectRowRuns(&f.line, 8, ROW_END_OPEN, 0);
  EXPECT_EQ(1, f.line.rowRunCount);
  EXPECT_EQ(2, f.line.rowRuns[1].rowStart);
  EXPECT_LINE_OK(&f.line);
  EXPECT_EQ(0, RunIndexAtOffset(&f.line, 1));
  // The lookup uses the row selected last, which has 2 bytes, so offset 2 is already outside it.
  EXPECT_EQ(-1, RunIndexAtOffset(&f.line, 2));
}

TEST(ColorRuns, AfterClassFollowsASelectionToTheRowEnd) {
  LineFixture f;
  f.line.savedAfterClass = CLASS_NONE;
  AddRunFlags(&f.line, RUN_SELECTED, 6, 10);
  SelectRowRuns(&f.line, 0, 10, 1);
  EXPECT_EQ((uint32_t)CLASS_SELECTION, f.line.afterClass);
  // The first run block is freed before the line is set up anew; the fixture's destructor then
  // frees the second one.
  FreeColorLine(&f.line);
  InitColorLine(&f.line);
  ResetColorLine(&f.line, &f.d.view, 10);
  f.line.lineClass = CLASS_SELECTION;
  f.line.savedAfterClass = CLASS_LINE_HIGHLIGHT1;
  SelectRowRuns(&f.line, 0, 10, 1);
  EXPECT_EQ((uint32_t)CLASS_LINE_HIGHLIGHT1, f.line.afterClass);
}

TEST(ColorRuns, CopyRebasesTheRowWindow) {
  LineFixture f;
  AddColorRange(&f.line, CLASS_STRING, 3, 9);
  // The window is selected before the copy, so rowRuns points into the middle of the source's run
  // block.
  SelectRowRuns(&f.line, 4, 8, 0);
  COLOR_LINE copy;
  InitColorLine(&copy);
  CopyColorLine(&f.line, &copy);
  EXPECT_EQ(DescribeLine(&f.line), DescribeLine(&copy));
  ASSERT_NE(nullptr, copy.rowRuns);
  // The copy must point at the same index within its own block; a pointer into the source's runs
  // would dangle once that line is freed.
  EXPECT_EQ(copy.runs + (f.line.rowRuns - f.line.runs), copy.rowRuns);
  EXPECT_LINE_OK(&copy);
  FreeColorLine(&copy);
}

// Many ranges grow the run block past its first 8 KB and keep the line consistent.
TEST(ColorRuns, GrowthKeepsRunsOrdered) {
  HighlightDoc d;
  COLOR_LINE line;
  InitColorLine(&line);
  ResetColorLine(&line, &d.view, 100000);
  line.length = 100000;
  // A fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; i++) {
    // Ranges are 0 to 49 bytes long and may pass the line end, so empty and clipped ranges are
    // covered as well.
    int a = (int)(rng() % 100000), b = a + (int)(rng() % 50);
    int cls = (int)(rng() % 38);
    if (rng() % 3) {
      ASSERT_TRUE(AddColorRange(&line, cls, a, b));
    } else {
      // One flag from bit 6 to bit 23, clear of the class numbers up to 37, which fit in the six
      // bits below.
      ASSERT_TRUE(AddRunFlags(&line, 1u << (6 + rng() % 18), a, b));
    }
    if (i % 500 == 0) {
      ASSERT_EQ(nullptr, CheckColorLine(&line)) << i;
    }
  }
  // Shows that the block did grow; otherwise the test could pass without reaching that path.
  EXPECT_GT(line.capacity, 512);
  EXPECT_EQ(nullptr, CheckColorLine(&line));
  FreeColorLine(&line);
}

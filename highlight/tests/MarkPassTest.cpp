// Marks for spaces, tabs and control characters, colour markers, the selection and the
// row ranges, as flags on the runs.
#include <gtest/gtest.h>
#include "highlight/GenericPasses.h"
#include "highlight/tests/HighlightTestSupport.h"
#include "text/Folds.h"
#include "text/Rows.h"

namespace {

std::string Flags(HighlightDoc& d, uint32_t row = 0) { return d.Describe(row); }

// The display line of row as the painter gets it.
std::string Painted(HighlightDoc& d, uint32_t row) {
  InvalidateColorCache(d.doc.t);
  COLOR_LINE* line = ColorRunsForLine(&d.view, row);
  std::string s = DescribeLine(line);
  const char* problem = CheckColorLine(line);
  return problem ? s + " <" + problem + ">" : s;
}

}  // namespace

TEST(MarkPasses, SpacesTabsAndControlCharacters) {
  struct Case {
    const char* name;
    int showBox;
    int tabMode;
    int comma;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"full and half spaces", 3, 0, 0, "\x81\x40\x81\x40  x", "0:0+40 4:0+80 6:0|7"},
      {"a trail byte 0x81 is no space", 1, 0, 0, "\x81\x81\x40", "0:0|3"},
      {"tabs", 0, 0, 0, "a\t\tb", "0:0 1:0+4000 3:0|4"},
      {"control characters", 0, 0, 0, "a\x01\x02" "b\x7F", "0:0 1:0+200 3:0 4:0+200|5"},
      // a TAB in a quoted field of a quote-aware TSV is a control character
      {"tab in quotes", 0, 1, 0, "\"a\tb\"\tc", "0:0 2:0+200 3:0 5:0+4000 6:0|7"},
      {"comma separator", 0, 1, 1, "a,\"b,c\",d", "0:0 1:0+4000 2:0 7:0+4000 8:0|9"},
      {"escaped NUL", 0, 0, 0, "a\x1A\x80\x80\x04" "b", "0:0 1:0+200 5:0|6"},
  };
  for (const Case& c : cases) {
    HighlightDoc d;
    FileTypeFields& m = d.settings->fields.config.more;
    m.ShowBox = (uint8_t)c.showBox;
    d.settings->fields.config.TabMode = (uint8_t)c.tabMode;
    m.TsvComma = (uint8_t)c.comma;
    d.Load(std::string(c.text) + "\n");
    EXPECT_EQ(c.expected, Flags(d)) << c.name;
  }
}

TEST(MarkPasses, DoubleByteRunsAndProportionalChunks) {
  HighlightDoc d;
  d.view.doubleByteRuns = 1;
  d.Load("a\x82\xa0\x82\xa2" "b\n");
  EXPECT_EQ("0:0 1:0+200000 5:0|6", Flags(d));
  HighlightDoc p;
  p.view.proportionalFont = 1;
  p.view.textWidthValue = 1;
  p.view.fontCharWidth = 2;   // chunks of 4 bytes
  p.Load("abcdefghij\n");
  EXPECT_EQ("0:0 4:0 8:0|10", Flags(p));
}

TEST(MarkPasses, ColourMarkers) {
  HighlightDoc d;
  d.Load("abcdef\nghij\nklm\n");
  CText* t = d.doc.t;
  int layer = GetMarkerLayerByNumber(t, 2, 1);
  ASSERT_EQ(2, layer);
  COLORMARKER_INFO m = {1, 2, 2, 1, 0, 0, 0, 0, 0};   // line 1 col 2 .. line 2 col 1
  ColorMarkerInsert(t->markers[2], &m);
  // An empty marker in line 3 (the insert operation refuses empty ranges; other
  // producers, such as the found-all marks, make them).
  ColorMarkerList* list = t->markers[2];
  ASSERT_TRUE(GrowColorMarkerList(list));
  list->entries[list->count - 1] = COLORMARKER_INFO{3, 1, 3, 1, 0, 0, 0, 0, 0};
  UpdateMarkerLayerFlag(t);
  EXPECT_EQ("0:0 2:0+80000|6", Painted(d, 0));
  EXPECT_EQ(1, d.view.current->markerContinues);
  EXPECT_EQ("0:0+80000 1:0|4", Painted(d, 1));
  EXPECT_EQ("0:0 1:0+100000 2:0|3", Painted(d, 2));
}

TEST(MarkPasses, StreamAndBoxSelections) {
  HighlightDoc d;
  d.Load("abcdef\nghij\n");
  ViewSelection& s = d.view.selection;
  s = ViewSelection{1, 0, 0, 0, 1, 2, 2, 0, 0, 0};
  EXPECT_EQ("0:0 2:0+100|6", Painted(d, 0));
  EXPECT_EQ("0:0+100 2:0|4", Painted(d, 1));
  // past the line end with the return mark hidden: the rest of the row is selected
  d.settings->fields.config.more.HideCR = 1;
  Painted(d, 0);
  EXPECT_EQ((uint32_t)CLASS_SELECTION, d.view.current->afterClass);
  // a box of zero width shows a bar on each row
  s = ViewSelection{1, 0, 1, 0, 1, 0, 0, 3, 3, 0};
  EXPECT_EQ("0:0 3:0+400100 4:0|6", Painted(d, 0));
  EXPECT_EQ("0:0 3:0+400100|4", Painted(d, 1));
  // an empty stream selection in one row marks the character at the caret
  s = ViewSelection{1, 0, 0, 0, 0, 4, 4, 0, 0, 0};
  EXPECT_EQ("0:0 4:0+400100 5:0|6", Painted(d, 0));
}

TEST(MarkPasses, SearchRangeAndRangeEdit) {
  HighlightDoc d;
  d.Load("a\nb\nc\n");
  d.view.searchRange = RowRange{1, 1, 1};
  d.view.rangeEdit = RowRange{1, 0, 1};
  EXPECT_EQ("0:0|1", Painted(d, 0));
  EXPECT_EQ("0:0+8000|1", Painted(d, 1));
  EXPECT_EQ("0:0+40000|1", Painted(d, 2));
}

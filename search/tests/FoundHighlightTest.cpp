#include <gtest/gtest.h>
#include <string.h>

#include "highlight/tests/HighlightTestSupport.h"
#include "search/SearchMarks.h"
#include "search/tests/SearchTestSupport.h"
#include "text/CharClass.h"

// The search's options and its highlight copy reach the colouring engine, which marks
// every occurrence in the rows it colours (flag 0x10000 on the runs).
TEST(FoundHighlight, TheColouringEngineMarksWhatTheSearchWouldFind) {
  struct Case {
    const char* name;
    const char* find;
    int regex, caseSensitive, wholeWord;
    const char* runs;
  } const cases[] = {
      {"ignore case", "abc", 0, 0, 0, "0:0 2:0+10000 5:0 6:0+10000|9"},
      {"case kept", "abc", 0, 1, 0, "0:0 6:0+10000|9"},
      {"expression", "b+", 1, 1, 0, "0:0 1:0+10000 3:0 4:0+10000|5"},
      {"whole word", "ab", 0, 1, 1, "0:0+10000 2:0|6"},
  };
  const char* texts[] = {"x ABC abc", "x ABC abc", "abbcb", "ab abc"};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const Case& c = cases[i];
    HighlightDoc h;
    h.Load(std::string(texts[i]) + "\n");
    SearchDoc d;
    d.text = h.doc.t;
    d.colours = &h.view;
    InitByteClassTable(h.doc.t);
    InitLeadByteTable(h.doc.t);
    d.Find(c.find);
    d.Options(c.regex, c.caseSensitive, c.wholeWord);
    d.st->highlightOn = 1;
    UpdateFoundHighlight(d.st, 1);
    EXPECT_EQ(1, h.view.foundHighlightOn) << c.name;
    EXPECT_EQ(c.runs, h.Describe(h.LineRow(1))) << c.name;
    // Off again: nothing is marked.
    d.st->highlightOn = 0;
    UpdateFoundHighlight(d.st, 2);
    EXPECT_EQ(std::string::npos, h.Describe(h.LineRow(1)).find("+10000")) << c.name;
  }
}

// The pass driver: what the passes see of a line, the modes, the painter's one-line
// cache, the slow-pass question, and the lookups that read colours back.
#include <gtest/gtest.h>
#include <string.h>
#include "highlight/SlowPassDialog.h"
#include "platform/ModalDialog.h"
#include "highlight/tests/HighlightTestSupport.h"
#include "platform/tests/Boxes.h"
#include "text/Rows.h"

TEST(Driver, EndOfFileMarkStaysOutsideThePasses) {
  HighlightDoc d(5);
  d.Load("a\n");
  uint32_t eof = d.doc.s->lastRow;
  EXPECT_EQ("0:16|5", d.Describe(eof));
  d.settings->fields.config.more.HideEOF = 1;
  EXPECT_EQ("|0", d.Describe(eof));
}

TEST(Driver, LongLinesOverSeveralRows) {
  struct Case {
    size_t length;
  } const cases[] = {{100}, {9000}, {16000}};
  for (const Case& c : cases) {
    HighlightDoc d(5);
    std::string body(c.length - 4, 'x');
    d.Load("/*" + body + "*/\nx\n");
    ASSERT_GT(RowToLineNumber(d.doc.t, d.LineRow(2)), 1u);
    COLOR_LINE line;
    InitColorLine(&line);
    ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_PAINT);
    EXPECT_EQ("0:3|" + std::to_string(c.length), DescribeLine(&line)) << c.length;
    EXPECT_EQ(0u, d.StateAt(2)) << c.length;
    FreeColorLine(&line);
  }
}

TEST(Driver, ModesChooseThePasses) {
  HighlightDoc d(5);
  d.settings->fields.config.more.ColorNum = 1;
  d.Load("/* 12 */ 34\n");
  EXPECT_EQ("0:3 3:3 5:3 8:0 9:37|11", d.Describe(0, COLOR_MODE_PAINT));   // the number stays under the comment
  EXPECT_EQ("0:3 8:0|11", d.Describe(0, COLOR_MODE_LISTS));   // no numbers
  EXPECT_EQ("0:0|11", d.Describe(0, COLOR_MODE_OUTLINE));     // no language pass
}

TEST(Driver, NoHitBitAndLookupMode) {
  HighlightDoc d;
  d.AddWord("zz", 1);
  d.Load("plain\nzz\n");
  d.Describe(0, COLOR_MODE_LOOKUP);
  EXPECT_FALSE(d.doc.s->rows[0].flags & ROW_NOTHING_TO_COLOR);
  d.Describe(0, COLOR_MODE_PAINT);
  EXPECT_TRUE(d.doc.s->rows[0].flags & ROW_NOTHING_TO_COLOR);
  d.Describe(1, COLOR_MODE_PAINT);
  EXPECT_FALSE(d.doc.s->rows[1].flags & ROW_NOTHING_TO_COLOR);
  // a line with the bit skips the word passes until the words change
  d.AddWord("plain", 1);
  EXPECT_EQ("0:0|5", d.Describe(0));
  InvalidateFoundMarks(d.doc.t);
  EXPECT_EQ("0:4|5", d.Describe(0));
}

// Rows of one logical line share the cached runs; another line recomputes them.
TEST(Driver, PainterCacheIsPerLogicalLine) {
  HighlightDoc d;
  d.Load(std::string(5000, '1') + "\n2\n");
  d.settings->fields.config.more.ColorNum = 0;
  ColorRunsForLine(&d.view, 0);
  EXPECT_EQ(0u, d.doc.t->colorCacheRow);
  d.settings->fields.config.more.ColorNum = 1;   // changed without telling the cache
  COLOR_LINE* second = ColorRunsForLine(&d.view, 1);
  EXPECT_EQ(0u, d.doc.t->colorCacheRow);
  EXPECT_EQ(0u, second->runs[0].attribute & CLASS_MASK);
  uint32_t other = d.LineRow(2);
  EXPECT_EQ((uint32_t)CLASS_NUMBER, ColorRunsForLine(&d.view, other)->runs[0].attribute & CLASS_MASK);
  // per display row with SpecialFlags 0x2000
  d.settings->fields.env.SpecialFlags = 0x2000;
  ColorRunsForLine(&d.view, 1);
  EXPECT_EQ(1u, d.doc.t->colorCacheRow);
  // a row past the end gives an empty line and forgets the cache
  EXPECT_EQ(0, ColorRunsForLine(&d.view, 1000)->rowRunCount);
  EXPECT_EQ(NO_ROW, d.doc.t->colorCacheRow);
}

TEST(Driver, SlowLineQuestion) {
  struct Case {
    std::vector<int> answers;
    int asked;            // after two slow lines
    int highlightingOn;
  } const cases[] = {
      {{SLOW_CANCEL, SLOW_CANCEL}, 2, 1},   // asks again on the next slow line
      {{SLOW_NO}, 1, 1},                    // never again in this view
      {{SLOW_YES}, 1, 0},                   // highlighting off for the window
  };
  for (const Case& c : cases) {
    HighlightDoc d(5);
    d.Load("/* a */\n/* b */\n");
    d.useFakeTick = true;
    d.tickStep = 1500;
    d.slowAnswers = c.answers;
    d.Describe(0);
    d.Describe(1);
    EXPECT_EQ(c.asked, d.slowAsked);
    EXPECT_EQ(c.highlightingOn, HilightOn(&d.view));
    if (!c.highlightingOn) {
      EXPECT_EQ(0, HighlightType(&d.view));
      EXPECT_EQ(1, d.view.keepSettingsLocal);
      EXPECT_EQ("0:0|7", d.Describe(0));
    }
  }
}

TEST(Driver, SlowLineDetailNamesTheSlowestPass) {
  HighlightDoc d(5);
  BoxAnswers boxes(IDOK);   // after the document, which answers boxes itself
  d.AddWord("x+", 0x11);
  d.Load("xxxx\n");
  d.useFakeTick = true;
  d.tickStep = 900;
  d.slowAnswers = {SLOW_DETAIL, SLOW_NO};
  d.Describe(0);
  EXPECT_EQ(2, d.slowAsked);
  ASSERT_EQ(1u, boxes.Seen().size());
  const std::wstring text = boxes.Seen()[0].text;
  EXPECT_NE(std::wstring::npos, text.find(L"Maybe too long time processing..."));
  EXPECT_NE(std::wstring::npos, text.find(L"Type : "));
  EXPECT_NE(std::wstring::npos, text.find(L"Highlight string : \"x+\""));
}

TEST(Driver, DisabledEngineGivesNormalText) {
  HighlightDoc d(5);
  d.Load("/* a */\n");
  g_fHighlightDisabled = 1;
  std::string s = d.Describe(0);
  g_fHighlightDisabled = 0;
  EXPECT_EQ("0:0|7", s);
}

TEST(Driver, ClassAtLineEnd) {
  struct Case {
    int type;
    const char* text;
    int cls;
  } const cases[] = {
      {5, "a /* b\nc\n", CLASS_COMMENT},
      {5, "a /* b */\nc\n", 0},
      {1, "<script>\nx\n", CLASS_TAG},            // the tag's ">" was the last range
      {1, "<script>// c\nx\n", CLASS_SCRIPT},     // a comment that ends with its line
      {1, "<script> /* a\nx\n", CLASS_COMMENT},
      {21, "/* a\nb\n", CLASS_COMMENT},
  };
  for (const Case& c : cases) {
    HighlightDoc d(c.type);
    d.Load(c.text);
    COLOR_LINE line;
    InitColorLine(&line);
    ComputeColorRuns(&d.view, 0, &line, nullptr, COLOR_MODE_LISTS);
    EXPECT_EQ(c.cls, ColorClassAtLineEnd(&d.view, 0, &line)) << c.text;
    FreeColorLine(&line);
  }
}

TEST(Driver, LookupsAcrossRows) {
  HighlightDoc d(5);
  std::string text = "x \"" + std::string(4100, 's') + "\" y\n";
  d.Load(text);
  ASSERT_FALSE(d.doc.s->rows[0].flags & ROW_LINE_END);   // the string spans two rows
  COLOR_LINE* line = ColorRunsForLine(&d.view, 0);
  EXPECT_EQ((uint32_t)CLASS_STRING, ColorAtColumn(&d.view, 5) & CLASS_MASK);
  EXPECT_EQ(0u, ColorAtColumn(&d.view, 0));
  EXPECT_EQ(1, RunIndexAtColumn(&d.view, 2));
  EXPECT_EQ(line, d.view.current);
  // the string area from row 1 back to its start in row 0 and forward to its end
  uint32_t row = 1;
  ColorRunsForLine(&d.view, row);
  int k = RunIndexAtColumn(&d.view, 0);
  ColorAreaStart(&d.view, &row, &k, CLASS_MASK);
  EXPECT_EQ(0u, row);
  EXPECT_EQ(2, d.view.current->rowRuns[k].rowStart);
  ColorAreaEnd(&d.view, &row, &k, CLASS_MASK);
  EXPECT_EQ(1u, row);
  char buffer[16];
  row = 0;
  ColorRunsForLine(&d.view, 0);
  k = 1;
  EXPECT_EQ(15, CopyColorArea(&d.view, nullptr, &row, &k, buffer, sizeof buffer, CLASS_MASK));
  EXPECT_STREQ("\"ssssssssssssss", buffer);
}

TEST(Driver, AdvanceRunToColumn) {
  HighlightDoc d(5);
  d.Load("ab/*c\x82\xa0*/d\n");
  ColorRunsForLine(&d.view, 0);
  EXPECT_EQ(0, AdvanceRunToColumn(&d.view, 0, 0));
  EXPECT_EQ(3, AdvanceRunToColumn(&d.view, 0, 3));   // mid-run start allowed
  EXPECT_EQ(1, d.view.current->painterRun);
  // a column inside the double-byte character moves back to its first byte
  EXPECT_EQ(5, AdvanceRunToColumn(&d.view, 0, 6));
  EXPECT_EQ(5, d.view.current->painterByte);
  // an italic comment makes the painter back up to the run start
  ColorEntry colors[COLOR_TABLE_ENTRIES] = {};
  colors[CLASS_COMMENT].style = 4;
  d.view.colors.configured = colors;
  EXPECT_EQ(2, AdvanceRunToColumn(&d.view, 0, 4));
}

// The question of dialog 1656 answered for real: "No more this message" then "No".
TEST(Driver, SlowPassDialog) {
  HighlightDoc d(5);
  BoxAnswers boxes(IDOK);
  // The window asks through its dialog runner; here the dialog runs as a plain modal one.
  d.view.services.askSlowPass = [](ColorView* view) {
    const INT_PTR r = RunModalDialog(view->resources, MAKEINTRESOURCEW(IDD_SLOW_PASS), view->window,
                                     SlowPassDialogProc, reinterpret_cast<LPARAM>(view));
    return r <= 0 ? static_cast<int>(SLOW_CANCEL) : static_cast<int>(r);
  };
  int saved = 0;
  static int* s_saved;
  s_saved = &saved;
  d.view.services.saveEnvironment = [](ColorView*) { (*s_saved)++; };
  d.view.resources = GetModuleHandleW(nullptr);
  d.Load("/* a */\n");
  d.useFakeTick = true;
  d.tickStep = 1500;
  BoxScript script({BoxDo(
      [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, 1161), BM_CLICK, 0, 0);
        PressBox(dialog, IDNO);
      },
      "\"No more this message\", then No", L"Highlight calicurating")});
  d.Describe(0);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(1, saved);
  EXPECT_TRUE(d.settings->fields.env.SpecialFlags & 0x800);
  EXPECT_EQ(1, d.view.slowAnswered);
  ASSERT_EQ(1u, boxes.Seen().size());
  EXPECT_NE(std::wstring::npos, boxes.Seen()[0].text.find(L"[Other]-[Environment]-[Debug]"));
}

/*
 * Checks how logical lines are cut into rows, first as bare byte lengths, then as rows stored in a
 * document. Flow does the cutting, at most FLOW_MAX_ROWS rows a call, and reports through
 * flowMadeLastRow whether the line is finished. RewrapLine and FlowAppendLine put such rows into
 * the store, and several tests compare them with what Flow gives for the same text and settings.
 * Width and rules come from the document's layout, so a test changes them before the call they are
 * meant for. The random tests at the end look for split characters and changed text.
 */
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include "TextTestSupport.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/WordDivision.h"

namespace {

class FlowFixture : public ::testing::Test {
 protected:
  TestDoc doc;
  // The rules take effect once a test points layout.flowRules at them; until then the plain cut
  // applies.
  PreparedRules kin{kNoBegin, kNoEnd, kHanging};

  // All rows of a whole logical line, 128 rows per call as the callers do it.
  std::vector<int> Cut(const std::string& text, int width, int hangMode = 0, int lineEndHang = 0) {
    std::vector<int> rows;
    // Flow updates column and indent, and both go back in as they are for the next call, since a
    // continuation depends on where the last row left off.
    int column = 0, indent = 0, done = 0;
    uint16_t lengths[FLOW_MAX_ROWS];
    for (int calls = 0; calls < 1000; calls++) {
      int n = doc.t->Flow(text.data() + done, (int)text.size() - done, &column, &indent, width, hangMode,
                          lineEndHang, lengths);
      EXPECT_LE(n, FLOW_MAX_ROWS);
      for (int k = 0; k < n; k++) {
        rows.push_back(lengths[k]);
        done += lengths[k];
      }
      if (doc.t->flowMadeLastRow) break;
      EXPECT_EQ(FLOW_MAX_ROWS, n);
    }
    // The lengths must add up to the text, so a dropped or doubled byte fails here even if the row
    // count is right.
    EXPECT_EQ((int)text.size(), done);
    return rows;
  }
  std::string Escape(WCHAR unit) {
    unsigned char e[4];
    EncodeEscapeForView(doc.t, unit, e);
    return std::string((const char*)e, 4);
  }
};

TEST_F(FlowFixture, PlainCutsAtTheWrapColumn) {
  std::string wide = Escape(0x4E00);   // two cells
  ASSERT_TRUE(IsEscapeWide(wide.data()));
  std::string pair = Escape(0xD83D) + Escape(0xDE00);
  // Rows are byte lengths while width counts cells. In "ab\tcdefghi" the tab runs from cell 2 to
  // 8, so 3 bytes fill the first row and 7 are left. Eight letters at width 8 leave no cell for
  // the line end, which gets an empty row of its own unless lineEndHang is set.
  struct Case {
    const char* name;
    std::string text;
    int width, lineEndHang;
    std::vector<int> rows;
  } cases[] = {
      {"short", "abc", 8, 0, {3}},
      {"empty", "", 8, 0, {0}},
      {"exact width, line end on its own row", "abcdefgh", 8, 0, {8, 0}},
      {"exact width, line end hangs", "abcdefgh", 8, 1, {8}},
      {"two rows", "abcdefghij", 8, 0, {8, 2}},
      {"double-byte at the column goes whole", "abcdefg\x82\xA0xy", 8, 0, {7, 4}},
      {"wide escape at the column goes whole", "abcdefg" + wide + "x", 8, 0, {7, 5}},
      {"surrogate pair of escapes goes whole", "abcdefg" + pair + "x", 8, 0, {7, 9}},
      {"tab advances to the stop", "ab\tcdefghi", 8, 0, {3, 7}},
      {"no rules: a full stop begins the row", "abcdefgh.", 8, 1, {8, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rows, Cut(c.text, c.width, 0, c.lineEndHang)) << c.name;
}

TEST_F(FlowFixture, LongLinesAreCutAt4000BytesAnd128RowsPerCall) {
  std::string big(10000, 'x');
  EXPECT_EQ((std::vector<int>{4000, 4000, 2000}), Cut(big, 100000));
  // Double-byte characters never straddle the 4000-byte cut.
  std::string dbcs = "x";
  for (int i = 0; i < 3000; i++) dbcs += "\x82\xA0";
  std::vector<int> rows = Cut(dbcs, 100000);
  ASSERT_EQ(2u, rows.size());
  // One letter and 1999 pairs make 3999 bytes; byte 4000 would be the first half of the next pair.
  EXPECT_EQ(3999, rows[0]);
  // 129 full rows and a short one need two calls.
  std::string many(129 * 8 + 3, 'y');
  // 129 * 8 + 3 = 1035 bytes give 130 rows: 128 from the first call and 2 from the second.
  rows = Cut(many, 8);
  ASSERT_EQ(130u, rows.size());
  EXPECT_EQ(3, rows.back());
}

TEST_F(FlowFixture, LineBreakRules) {
  doc.t->layout.flowRules = &kin.rules;
  // Two cases put the opening parenthesis on cell 15 of 16, yet it moves down in the first and
  // stays in the second. It has 15 bytes before it in one and 8 in the other, so the three-quarter
  // mark, 12, is held against bytes and not cells. Where a full stop may not hang, the letter
  // before it moves down too: "abcdefgh.xyz" becomes "abcdefg" and "h.xyz".
  struct Case {
    const char* name;
    std::string text;
    int width, hangMode, hangWidth, lineEndHang, wordWrap;
    std::vector<int> rows;
  } cases[] = {
      {"full stop hangs", "abcdefgh.xyz", 8, 1, 1, 0, 0, {9, 3}},
      {"full stop hangs with the line end", "abcdefgh.", 8, 1, 1, 1, 0, {9}},
      {"no hanging: the character before goes along", "abcdefgh.xyz", 8, 0, 1, 0, 0, {7, 5}},
      {"opening parenthesis moves down deep in the row", "abcdefghijklmno(xyz", 16, 1, 1, 0, 0, {15, 4}},
      {"but not before three quarters", "\tabcdefg(hijk", 16, 1, 1, 0, 0, {9, 4}},
      {"closing parenthesis takes the character before", "abcdefgh)x", 8, 1, 1, 0, 0, {7, 3}},
      {"hang only never pushes down", "abcdefgh)x", 8, 2, 1, 0, 0, {8, 2}},
      {"double-byte full stop hangs", "abcdefgh\x81\x42z", 8, 1, 2, 0, 0, {10, 1}},
      {"double-byte closing bracket", "abcdefgh\x81\x76z", 8, 1, 2, 0, 0, {7, 4}},
      {"double-byte opening bracket may not end a row", "abcdef\x81\x75xyz", 8, 1, 1, 0, 0, {6, 5}},
      {"word wrap breaks after the space", "hello world", 8, 1, 1, 0, 1, {6, 5}},
      {"a long word is split", "ab abcdefghij", 8, 1, 1, 0, 1, {8, 5}},
      {"a space at the break hangs with word wrap", "abcdefgh ijk", 8, 1, 1, 0, 1, {9, 3}},
      {"quote after a word hangs", "abcdefgh\"ij", 8, 1, 1, 0, 1, {9, 2}},
  };
  for (const Case& c : cases) {
    kin.rules.hangMode = c.hangMode;
    kin.rules.hangWidth = c.hangWidth;
    kin.rules.wordWrap = c.wordWrap;
    EXPECT_EQ(c.rows, Cut(c.text, c.width, c.hangMode, c.lineEndHang)) << c.name;
  }
}

TEST_F(FlowFixture, WordDivisionLibrary) {
  doc.t->layout.flowRules = &kin.rules;
  kin.rules.noDiv = 1;
  // The binding is global and outlives the fixture, so it is reset before the first load and again
  // at the end; otherwise the library would carry over into other tests.
  ResetRaVedOdoBinding();
  LoadRaVedOdoFrom("C:\\nonexistent-folder", 0);   // no library: the stubs keep every break
  EXPECT_EQ((std::vector<int>{8, 4}), Cut("xxxxxABCDxxx", 8, 1));
  ResetRaVedOdoBinding();
  char exe[MAX_PATH];
  GetModuleFileNameA(0, exe, MAX_PATH);
  std::string folder(exe);
  folder = folder.substr(0, folder.rfind('\\')) + "\\nodiv";
  LoadRaVedOdoFrom(folder.c_str(), 0);
  ASSERT_NE(NODIV_NOT_FOUND, g_noDiv.module);
  // A cut at 8 falls between C and D; with the library the break goes back to 5, before "ABCD",
  // and the remaining 7 bytes fit the next row.
  EXPECT_EQ((std::vector<int>{5, 7}), Cut("xxxxxABCDxxx", 8, 1));
  ResetRaVedOdoBinding();
}

TEST_F(FlowFixture, ContinuationRowsTakeTheWrapIndent) {
  static const uint16_t spaces[] = {' ', 0};
  doc.t->layout.indentChars = spaces;
  doc.t->layout.wrapIndentMode = 1;
  doc.t->layout.wrapColumn = 20;
  std::string text = "    " + std::string(36, 'k');
  // The first row takes 20 bytes with its 4 spaces. Rows after it start at cell 4 and have room
  // for 16, so the 20 bytes left become 16 and 4.
  EXPECT_EQ((std::vector<int>{20, 16, 4}), Cut(text, 20));
  // The indent and the start column carry over from one call of 128 rows to the next.
  std::string many = "    " + std::string(20 + 16 * 200, 'k');
  int column = 0, indent = 0;
  uint16_t lengths[FLOW_MAX_ROWS];
  ASSERT_EQ(FLOW_MAX_ROWS, doc.t->Flow(many.data(), (int)many.size(), &column, &indent, 20, 0, 0, lengths));
  EXPECT_EQ(0, doc.t->flowMadeLastRow);
  EXPECT_EQ(4, indent);
  // The carried column adds up the cells of text so far, without the repeated indent: 20 + 16 *
  // 127 = 2052.
  EXPECT_EQ(20 + 16 * 127, column);
  // Without the option the indent is known to be 0.
  doc.t->layout.wrapIndentMode = 0;
  column = 0, indent = 0;
  ASSERT_EQ(FLOW_MAX_ROWS, doc.t->Flow(many.data(), (int)many.size(), &column, &indent, 20, 0, 0, lengths));
  // The 0 passed in means the indent is not yet known, so a known indent of 0 has to come back as
  // another value.
  EXPECT_EQ(-1, indent);
  EXPECT_EQ(20 * 128, column);
}

TEST_F(FlowFixture, ProportionalFontsMeasureThroughTheHost) {
  FlowRules prop = {};
  prop.proportional = 1;
  prop.averageCharWidth = 10;
  doc.t->layout.flowRules = &prop;
  // 'i' is half as wide as the other letters.
  doc.host.fitTextToWidth = [](TextHost*, const char* bytes, int length, int pixels) {
    int used = 0, n = 0;
    while (n < length && used + (bytes[n] == 'i' ? 5 : 10) <= pixels) used += bytes[n++] == 'i' ? 5 : 10;
    return n;
  };
  // Width 8 at an average of 10 pixels gives 80 pixels, enough for 16 of the 5-pixel letters or 8
  // of the others.
  EXPECT_EQ((std::vector<int>{16, 2}), Cut(std::string(18, 'i'), 8));
  EXPECT_EQ((std::vector<int>{8, 2}), Cut(std::string(10, 'm'), 8));
  // With measured text the long line is cut at 3999 bytes, one fewer than in the plain cut: 3999 +
  // 3999 + 2002 = 10000.
  EXPECT_EQ((std::vector<int>{3999, 3999, 2002}), Cut(std::string(10000, 'i'), 1000000));
}

TEST_F(FlowFixture, CombiningBytesStayWithTheirCharacter) {
  doc.t->layout.codePage = 874;
  doc.t->layout.doubleByteMode = 0;
  doc.t->layout.cp932Mode = 0;
  // In Shift-JIS E8 is a lead byte, so a table left from that code page could pair it with A8. It
  // is rebuilt once the settings above are in place.
  InitLeadByteTable(doc.t);
  FlowRules thai = {};
  doc.t->layout.flowRules = &thai;
  const std::string text = "\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xD4\xE8\xA8";   // a vowel and a tone mark on the 7th
  EXPECT_EQ((std::vector<int>{7, 3}), Cut(text, 7));
  thai.combining = 1;
  // With combining on, D4 and E8 take no cell and stay with A7, so 9 bytes fill 7 cells. With it
  // off, each byte counts as a cell.
  EXPECT_EQ((std::vector<int>{9, 1}), Cut(text, 7));
}

// --- rows in the document ---------------------------------------------------------

std::vector<std::string> RowTexts(TestDoc& d) {
  std::vector<std::string> out;
  for (uint32_t r = 0; r <= d.s->lastRow; r++) out.push_back(d.RowText(r));
  return out;
}

TEST_F(FlowFixture, RewrapLineFollowsTheWrapColumn) {
  doc.AppendText("first\n" + std::string(25, 'a') + "\nlast\n");
  const std::vector<TestLine> before = doc.Lines();
  doc.t->layout.wrapColumn = 10;
  ASSERT_EQ(1, RewrapLine(doc.t, 1));
  EXPECT_EQ((std::vector<std::string>{"first", std::string(10, 'a'), std::string(10, 'a'), "aaaaa", "last", "[EOF]"}),
            RowTexts(doc));
  EXPECT_EQ(before, doc.Lines());
  EXPECT_FALSE(doc.s->rows[1].flags & ROW_LINE_END);
  EXPECT_EQ(ROW_LINE_END | ROW_LF, doc.s->rows[3].flags & (ROW_LINE_END | ROW_CR | ROW_LF));
  EXPECT_STORE_OK(doc);
  // Re-wrapping from a continuation row starts at the row before it, and tells whether
  // that row changed.
  ASSERT_EQ(1, RewrapLine(doc.t, 2));
  EXPECT_EQ(0, doc.t->reflowInsideLine);
  doc.t->layout.wrapColumn = 12;
  ASSERT_EQ(1, RewrapLine(doc.t, 2));
  // Started on row 2, the re-wrap begins at row 1, which grows from 10 to 12 bytes; hence the
  // flag.
  EXPECT_EQ(1, doc.t->reflowInsideLine);
  EXPECT_EQ((std::vector<std::string>{"first", std::string(12, 'a'), std::string(12, 'a'), "a", "last", "[EOF]"}),
            RowTexts(doc));
  // Widening only joins from the row before the edited one; the whole line from its first row.
  doc.t->layout.wrapColumn = 80;
  // Row 3 holds "a". The re-wrap starts at row 2 and joins the two to 13 bytes, while row 1 keeps
  // its 12 although all 25 would fit.
  ASSERT_EQ(1, RewrapLine(doc.t, 3));
  EXPECT_EQ((std::vector<std::string>{"first", std::string(12, 'a'), std::string(13, 'a'), "last", "[EOF]"}),
            RowTexts(doc));
  ASSERT_EQ(1, RewrapLine(doc.t, 1));
  EXPECT_EQ((std::vector<std::string>{"first", std::string(25, 'a'), "last", "[EOF]"}), RowTexts(doc));
  EXPECT_EQ(before, doc.Lines());
  EXPECT_STORE_OK(doc);
}

TEST_F(FlowFixture, RewrapKeepsEofOnTheLastRow) {
  doc.AppendText("top\n" + std::string(23, 'z') + "\n");
  doc.t->layout.wrapColumn = 10;
  ASSERT_EQ(1, RewrapLine(doc.t, 1));
  ASSERT_EQ(1, RewrapLine(doc.t, doc.s->lastRow));
  EXPECT_EQ((std::vector<std::string>{"top", std::string(10, 'z'), std::string(10, 'z'), "zzz", "[EOF]"}),
            RowTexts(doc));
  EXPECT_STORE_OK(doc);
  // A last line that lost its line end runs on into "[EOF]": the re-wrap puts the mark
  // behind its text, on its last row.
  doc.s->rows[3].flags &= ~(ROW_LINE_END | ROW_LF);
  doc.t->layout.wrapColumn = 2;
  ASSERT_EQ(1, RewrapLine(doc.t, doc.s->lastRow));
  EXPECT_EQ((std::vector<std::string>{"top", std::string(10, 'z'), std::string(10, 'z'), "zz", "z[EOF]"}),
            RowTexts(doc));
  EXPECT_TRUE(doc.s->rows[4].flags & ROW_LINE_END);
  EXPECT_FALSE(doc.s->rows[4].flags & (ROW_CR | ROW_LF));
  TestDoc empty;
  ASSERT_EQ(1, RewrapLine(empty.t, 0));
  EXPECT_EQ((std::vector<std::string>{"[EOF]"}), RowTexts(empty));
  EXPECT_STORE_OK(empty);
}

TEST(FlowLineLimit, AFullTableKeepsTheOldRows) {
  TestDoc doc(0, 30);   // room for 20 rows
  doc.AppendText(std::string(300, 'a') + "\n");
  doc.t->layout.wrapColumn = 10;
  // Width 10 needs at least 30 rows for the text, more than there is room for, so the call returns
  // 0 and the one old row must be left as it was.
  EXPECT_EQ(0, RewrapLine(doc.t, 0));
  EXPECT_EQ((std::vector<std::string>{std::string(300, 'a'), "[EOF]"}), RowTexts(doc));
  EXPECT_STORE_OK(doc);
  doc.t->layout.wrapColumn = 20;
  EXPECT_EQ(1, RewrapLine(doc.t, 0));
  // 300 bytes fill 15 rows of 20 exactly, so the line end takes an empty sixteenth row and "[EOF]"
  // lands on index 16.
  EXPECT_EQ(16u, doc.s->lastRow);
  EXPECT_STORE_OK(doc);
}

TEST_F(FlowFixture, RewrapTracksTheWidestRow) {
  doc.AppendText(std::string(30, 'w') + "\n");
  doc.t->widestRow = 0;
  doc.t->layout.wrapColumn = 20;
  ASSERT_EQ(1, RewrapLine(doc.t, 0));
  EXPECT_EQ(20 * doc.t->layout.cellWidth, doc.t->widestRow);
}

TEST_F(FlowFixture, AnAppendedLineNarrowInBytesButWideInColumnsIsCutAsTheBreakerCutsIt) {
  // Tabs widen a line of few bytes past the width; with the comma option but no column
  // mode they stay the separator. Lines of each kind are laid out as Flow cuts them.
  doc.t->layout.wrapColumn = 20;
  struct Case {
    int columnMode, comma;
    std::string line;
  } cases[] = {
      {0, 0, "\t\t\tx"}, {0, 1, "\t\t\tx"}, {1, 1, ",,,x,,,y"}, {0, 0, "short"}, {0, 1, "a,b,c,d,e,f"},
  };
  for (const Case& c : cases) {
    doc.t->layout.columnMode = c.columnMode;
    doc.t->layout.commaSeparator = c.comma;
    // Flow's answer is taken under the settings the append will see. Three tabs and an x are 4
    // bytes, but the tabs alone reach cell 24 at stops of 8, past the 20, so a test on the byte
    // count would wrongly take one row.
    std::vector<int> want = Cut(c.line, FlowWidth(doc.t));
    uint32_t first = doc.s->lastRow + 1;
    ASSERT_EQ(1, FlowAppendLine(doc.t, first, (int)c.line.size(), c.line.data(), 0, 1));
    std::vector<int> made;
    for (uint32_t r = first; r <= doc.s->lastRow; r++) made.push_back((int)RowLength(&doc.s->rows[r]));
    EXPECT_EQ(want, made) << c.line << " column mode " << c.columnMode << " comma " << c.comma;
  }
  // The lines above went in behind the empty document's own "[EOF]" row. A new one closes the text
  // and the old one at row 0 is dropped before the store is checked.
  ASSERT_EQ(1, FlowAppendLine(doc.t, doc.s->lastRow + 1, 5, "[EOF]", 0, 0));
  ASSERT_TRUE(DeleteRowRange(doc.t, 0, 1));
  EXPECT_STORE_OK(doc);
}

TEST_F(FlowFixture, AppendedLinesAreCutAsTheBreakerCutsThemAtEveryWidth) {
  // A line that fits one row skips the breaker: around that edge (one byte under, at and
  // over the width; tabs; a double-byte character or an escape on the last column; Thai
  // combining bytes) the rows must be the breaker's, with the rules off and on, from the
  // narrowest width to one past the longest row.
  auto escape = [&](WCHAR unit) {
    unsigned char e[4];
    EncodeEscapeForView(doc.t, unit, e);
    return std::string(reinterpret_cast<char*>(e), 4);
  };
  const std::string wide = "\x82\xA0", sub = escape(0x20AC), wideSub = escape(0x4E00);
  for (int combining = 0; combining <= 1; ++combining) {
    // The code page belongs to the document, so the Thai pass gets one of its own and the
    // Shift-JIS one stays as it is.
    TestDoc thaiDoc;
    TestDoc& d = combining ? thaiDoc : doc;
    FlowRules rules = kin.rules;
    rules.combining = combining;
    if (combining) {
      d.t->layout.codePage = 874;
      d.t->layout.doubleByteMode = 0;
      d.t->layout.cp932Mode = 0;
      InitLeadByteTable(d.t);
    }
    for (int withRules = 0; withRules <= 1; ++withRules) {
      rules.kinsoku = withRules;
      rules.lineEndHang = withRules;
      d.t->layout.flowRules = &rules;
      for (int width : {1, 2, 3, 8, 20, 80, 4000, 4001}) {
        d.t->layout.wrapColumn = width;
        int w = FlowWidth(d.t);
        // At w = 8, six letters and a double-byte character fill the row exactly, while after
        // seven letters the character would have its second half past the edge.
        std::vector<std::string> lines = {
            "",
            std::string((size_t)w - 1, 'a'),
            std::string((size_t)w, 'a'),
            std::string((size_t)w + 1, 'a'),
            "\t" + std::string((size_t)w / 2, 'b'),
            std::string((size_t)(w > 9 ? w - 9 : 0), 'c') + "\t",
            std::string((size_t)w - 1, 'd') + "\t",
            std::string((size_t)w - 2, 'e') + wide,
            std::string((size_t)w - 1, 'e') + wide,
            std::string((size_t)(w > 3 ? w - 3 : 0), 'f') + sub,
            std::string((size_t)(w > 3 ? w - 3 : 0), 'f') + wideSub,
            std::string((size_t)w - 1, 'g') + sub + "h",
        };
        if (combining) {
          lines.push_back(std::string((size_t)w - 1, '\xA1') + "\xD4\xE8");
          lines.push_back(std::string((size_t)w, '\xA1') + "\xD4");
        }
        for (const std::string& line : lines) {
          if (line.size() > FLOW_MAX_ROW_TEXT + 8u) continue;
          int hangMode, lineEndHang;
          FlowHangFlags(d.t, &hangMode, &lineEndHang);
          // Cut works on the fixture's doc, so the loop is written out here for d, which is the
          // Thai document in the second pass.
          std::vector<int> want;   // the breaker's rows, 128 a call
          int column = 0, indent = 0, done = 0;
          uint16_t lengths[FLOW_MAX_ROWS];
          for (int calls = 0; calls < 100; calls++) {
            int n = d.t->Flow(line.data() + done, (int)line.size() - done, &column, &indent, w, hangMode, lineEndHang,
                              lengths);
            for (int k = 0; k < n; k++) want.push_back(lengths[k]), done += lengths[k];
            if (d.t->flowMadeLastRow) break;
          }
          uint32_t first = d.s->lastRow + 1;
          ASSERT_EQ(1, FlowAppendLine(d.t, first, (int)line.size(), line.data(), 1, 1));
          std::vector<int> made;
          for (uint32_t r = first; r <= d.s->lastRow; r++) made.push_back((int)RowLength(&d.s->rows[r]));
          EXPECT_EQ(want, made) << "width " << width << " rules " << withRules << " combining " << combining
                                << " line of " << line.size() << " bytes";
        }
      }
    }
    ASSERT_EQ(1, FlowAppendLine(d.t, d.s->lastRow + 1, 5, "[EOF]", 0, 0));
    ASSERT_TRUE(DeleteRowRange(d.t, 0, 1));
    EXPECT_STORE_OK(d);
  }
}

TEST_F(FlowFixture, FlowAppendLineBuildsRowsAtTheEnd) {
  doc.t->layout.wrapColumn = 10;
  std::vector<std::string> expected = RowTexts(doc);
  std::string line(25, 'q');
  ASSERT_EQ(1, FlowAppendLine(doc.t, doc.s->lastRow + 1, (int)line.size(), line.data(), 1, 1));
  for (const char* r : {"qqqqqqqqqq", "qqqqqqqqqq", "qqqqq"}) expected.push_back(r);
  EXPECT_EQ(expected, RowTexts(doc));
  EXPECT_EQ(ROW_LINE_END | ROW_CR | ROW_LF, doc.s->lastEntry->flags & (ROW_LINE_END | ROW_CR | ROW_LF));
  EXPECT_FALSE(doc.s->rows[doc.s->lastRow - 1].flags & ROW_LINE_END);
  // Enough lines to push the edit buffer's head out to pages many times over.
  for (int i = 0; i < 3000; i++) {
    std::string l = "line " + std::to_string(i) + (i % 7 == 0 ? std::string(30, '-') : "");
    ASSERT_EQ(1, FlowAppendLine(doc.t, doc.s->lastRow + 1, (int)l.size(), l.data(), 0, 1)) << i;
    // Line lengths run from 6 to 9 bytes, or 36 to 39 with the dashes, so no length is a multiple
    // of 10. A line that fills its last row exactly could need an empty row more, which this loop
    // does not add.
    for (size_t at = 0; at < l.size(); at += 10) expected.push_back(l.substr(at, 10));
  }
  EXPECT_EQ(expected, RowTexts(doc));
  // Closed as a loaded document is: "[EOF]" last, the empty document's own one dropped.
  ASSERT_EQ(1, FlowAppendLine(doc.t, doc.s->lastRow + 1, 5, "[EOF]", 0, 0));
  ASSERT_TRUE(DeleteRowRange(doc.t, 0, 1));
  expected.erase(expected.begin());
  expected.push_back("[EOF]");
  EXPECT_EQ(expected, RowTexts(doc));
  EXPECT_STORE_OK(doc);
}

// A load empties its "[EOF]" row for a step and fills it with the next line's first row;
// put in while the limit let it in, that row may lie past the limit.
TEST_F(FlowFixture, AnEmptiedLastRowPastTheLineLimitTakesNoRow) {
  for (int past : {0, 1}) {
    TestDoc d;
    d.t->layout.wrapColumn = 10;
    for (int i = 0; i < 20; i++) ASSERT_EQ(1, FlowAppendLine(d.t, d.s->lastRow + 1, 3, "abc", 0, 1));
    ASSERT_TRUE(DeleteBytesInRow(d.t, d.s->lastRow, 0, 3));
    // With past 0 the emptied row is the last one allowed; with past 1 it lies one beyond.
    d.t->maxLastRow = (int32_t)d.s->lastRow - past;
    const uint32_t last = d.s->lastRow;
    // The line is put at the empty last row, not behind it, so lastRow stays the same either way.
    // In the refused case the call returns 0, the row stays empty and lineLimitReached is 1.
    EXPECT_EQ(past ? 0 : 1, FlowAppendLine(d.t, last, 4, "line", 0, 1)) << past;
    EXPECT_EQ(last, d.s->lastRow) << past;
    EXPECT_EQ(past ? "" : "line", d.RowText(last)) << past;
    EXPECT_EQ(past, d.t->lineLimitReached) << past;
  }
}

}  // namespace

namespace {

// Random lines of every kind of character the breaker must keep whole.
std::string RandomLine(TestDoc& doc, std::mt19937& rng, int length) {
  static const char* const pieces[] = {"a", "b", "x", " ", ".", ",", "(", ")", "\t", "\"", "\x82\xA0",
                                       "\x81\x42", "\x81\x75", "\x81\x76", "\x88\x9F"};
  // length is a lower bound: pieces go in whole, and an 8-byte surrogate pair can overshoot it by
  // 7. Of 20 picks, 15 take a piece, 3 an escape and 2 a surrogate pair.
  std::string s;
  while ((int)s.size() < length) {
    int pick = (int)(rng() % 20);
    if (pick < 15) {
      s += pieces[pick];
    } else if (pick < 18) {
      unsigned char e[4];
      EncodeEscapeForView(doc.t, pick == 15 ? 0x00E9 : 0x4E00, e);
      s.append((const char*)e, 4);
    } else {
      unsigned char hi[4], lo[4];
      EncodeEscapeForView(doc.t, 0xD83D, hi);
      EncodeEscapeForView(doc.t, 0xDE00, lo);
      s.append((const char*)hi, 4);
      s.append((const char*)lo, 4);
    }
  }
  return s;
}

// A cut between two bytes of one character (or between the halves of a surrogate pair).
bool SplitsACharacter(TestDoc& doc, const std::string& text, int at) {
  // Walks from the start, since a byte inside the text does not tell whether it begins a
  // character. For "a" 82 A0 the starts are 0 and 1 and the end is 3, so a cut at 2 is a split;
  // one at the end of the text is not.
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < (int)text.size();) {
    if (i == at) return false;
    if (i > at) return true;
    i += CharBytesAt(doc.t, p + i, end);
  }
  return false;
}

}  // namespace

TEST_F(FlowFixture, RandomLinesAreCutBetweenWholeCharacters) {
  std::mt19937 rng(20261216);
  doc.t->layout.flowRules = &kin.rules;
  for (int round = 0; round < 400; round++) {
    std::string text = RandomLine(doc, rng, (int)(rng() % (round % 50 == 0 ? 9000 : 300)));
    int width = 2 + (int)(rng() % 60);
    kin.rules.kinsoku = (int)(rng() % 2);
    kin.rules.hangMode = (int)(rng() % 3);
    kin.rules.hangWidth = 1 + (int)(rng() % 4);
    kin.rules.wordWrap = (int)(rng() % 2);
    int lineEndHang = (int)(rng() % 2);
    std::vector<int> rows = Cut(text, width, kin.rules.kinsoku ? kin.rules.hangMode : 0, lineEndHang);
    int at = 0;
    for (size_t k = 0; k < rows.size(); k++) {
      SCOPED_TRACE("round " + std::to_string(round) + " row " + std::to_string(k));
      EXPECT_LE(rows[k], FLOW_MAX_ROW_TEXT + 1);
      // An empty row is allowed at the end alone, for a text that is empty or fills the row
      // before. Elsewhere it would mean Flow made no progress.
      if (k + 1 < rows.size()) {
        EXPECT_GT(rows[k], 0);
      }
      at += rows[k];
      EXPECT_FALSE(SplitsACharacter(doc, text, at));
    }
  }
}

TEST(FlowDocument, RandomRewrapsKeepTheText) {
  std::mt19937 rng(7);
  TestDoc doc;
  PreparedRules kin{kNoBegin, kNoEnd, kHanging};
  doc.t->layout.flowRules = &kin.rules;
  std::vector<TestLine> lines;
  for (int i = 0; i < 60; i++)
    lines.push_back({RandomLine(doc, rng, (int)(rng() % (i % 20 == 0 ? 3500 : 200))), ROW_CR | ROW_LF});
  doc.AppendLines(lines);
  for (int round = 0; round < 120; round++) {
    doc.t->layout.wrapColumn = 4 + (int)(rng() % 120);
    kin.rules.kinsoku = (int)(rng() % 2);
    kin.rules.wordWrap = (int)(rng() % 2);
    // A re-wrap touches one line, so the document comes to hold rows cut at many widths and rules.
    // The row picked may also be a continuation row or "[EOF]".
    uint32_t row = (uint32_t)(rng() % (doc.s->lastRow + 1));
    ASSERT_EQ(1, RewrapLine(doc.t, row)) << round;
    ASSERT_STORE_OK(doc);
    ASSERT_EQ(lines, doc.Lines()) << round;
  }
  // From each line's first row, a re-wrap gives the rows a plain cut of the line gives.
  for (uint32_t row = 0; row < doc.s->lastRow; NextLineStartRow(doc.t, &row)) {
    ASSERT_EQ(1, RewrapLine(doc.t, row));
    std::string line;
    std::vector<int> made;
    uint32_t r = row;
    for (;; r++) {
      std::string t = doc.RowText(r);
      made.push_back((int)t.size());
      line += t;
      if (doc.s->rows[r].flags & ROW_LINE_END) break;
    }
    int width = FlowWidth(doc.t), hangMode, lineEndHang;
    FlowHangFlags(doc.t, &hangMode, &lineEndHang);
    std::vector<int> expected;
    int column = 0, indent = 0, done = 0;
    uint16_t lengths[FLOW_MAX_ROWS];
    // An empty line still gives one row of 0 bytes, so Flow has to run before the test.
    do {
      int n = doc.t->Flow(line.data() + done, (int)line.size() - done, &column, &indent, width, hangMode, lineEndHang,
                          lengths);
      for (int k = 0; k < n; k++) expected.push_back(lengths[k]), done += lengths[k];
    } while (!doc.t->flowMadeLastRow);
    ASSERT_EQ(expected, made) << "row " << row;
  }
}

#include <gtest/gtest.h>
#include "TextTestSupport.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Rows.h"

namespace {

std::string Escape(CText* t, WCHAR u) {
  unsigned char e[4];
  EncodeEscapeForView(t, u, e);
  return std::string((char*)e, 4);
}

struct ColumnCase {
  const char* name;
  std::string row;
  int tab;
  int byteColumn;
  int displayColumn;
};

TEST(Rows, ByteAndDisplayColumns) {
  TestDoc doc;
  CText* t = doc.t;
  const std::string wide = Escape(t, 0x4E02), narrow = Escape(t, 0x00E9);
  const std::string pair = Escape(t, 0xD83D) + Escape(t, 0xDE00);
  const ColumnCase cases[] = {
      {"plain", "abcdef", 4, 3, 3},
      {"past the end counts single cells", "abc", 4, 7, 7},
      {"tab in column 7 stops at 8", "abcdefg\tx", 4, 8, 8},
      {"tab at a stop moves a whole width", "abcd\tx", 4, 5, 8},
      {"two tabs", "\t\tx", 8, 2, 16},
      {"double-byte counts two", "\x82\xA0\x82\xA0x", 4, 4, 4},
      {"wide escape counts two", "a" + wide + "b", 4, 5, 3},
      {"narrow escape counts one", "a" + narrow + "b", 4, 5, 2},
      {"surrogate pair counts two, not four", "a" + pair + "b", 4, 9, 3},
      {"tab after a wide escape", wide + "\tx", 4, 5, 4},
  };
  for (const ColumnCase& c : cases) {
    TestDoc d;
    d.t->layout.tabWidth = c.tab;
    d.AppendText(c.row + "\n");
    EXPECT_EQ(c.displayColumn, ByteToDisplayColumn(d.t, 0, c.byteColumn)) << c.name;
    EXPECT_EQ(c.byteColumn, DisplayColumnToByte(d.t, 0, c.displayColumn)) << c.name;
  }
}

TEST(Rows, DisplayColumnInsideAWideCharacter) {
  TestDoc doc;
  CText* t = doc.t;
  const std::string wide = Escape(t, 0x4E02);
  doc.AppendText("\x82\xA0" "ab" + wide + "\tcz\n");
  struct { int display; int flags; int byte; int reached; } const cases[] = {
      {1, 0, 0, 0}, {1, COLUMN_ROUND_UP, 2, 2},   // inside the double-byte character
      {5, 0, 4, 4}, {5, COLUMN_ROUND_UP, 8, 6},   // inside the wide escape
      {7, 0, 8, 6}, {7, COLUMN_ROUND_UP, 9, 8},   // inside the tab
      {12, 0, 13, 12},                            // past the end (the row ends at 10)
  };
  for (const auto& c : cases) {
    int display = c.display;
    EXPECT_EQ(c.byte, DisplayColumnToByteEx(t, 0, &display, c.flags)) << c.display << "/" << c.flags;
    EXPECT_EQ(c.reached, display) << c.display << "/" << c.flags;
  }
  EXPECT_EQ(0, DisplayColumnToByte(t, 0, 1));   // fast path of a row without tabs: back to the lead byte
  EXPECT_EQ(9, ColumnsOfBytes(t, 0, 11));    // no tab expansion; the escape counts two
  EXPECT_EQ(11, ColumnsOfBytes(t, 0, 13));   // bytes past the end count one each
}

TEST(Rows, ContinuationRowsStartAtTheirLineColumn) {
  TestDoc doc;
  CText* t = doc.t;
  t->layout.tabWidth = 4;
  doc.AppendText("ab\tcd\tx\nnext\n");
  ASSERT_EQ(1, SplitRow(t, 0, 4, 0, 0));
  t->store->rows[0].flags &= ~ROW_LINE_END;   // "ab\tc" | "d\tx" as one wrapped line
  EXPECT_EQ(5, RowStartColumn(t, 1));
  EXPECT_EQ(3, ByteToDisplayColumn(t, 1, 2));   // the tab stops where the line's stops are
  EXPECT_EQ(4, ByteToDisplayColumn(t, 1, 3));
  t->layout.tabWidth = 8;
  doc.AppendText(std::string("\tx") + "\n");
  uint32_t row = t->store->lastRow - 1;
  ASSERT_EQ(1, SplitRow(t, row, 1, 0, 0));
  t->store->rows[row].flags &= ~ROW_LINE_END;   // a row ending in a tab restarts the count
  EXPECT_EQ(0, RowStartColumn(t, row + 1));
  EXPECT_STORE_OK(doc);
}

TEST(Rows, WrapIndentOfContinuationRows) {
  static const uint16_t indentChars[] = {' ', '\t', 0x4081 /* full-width space */, '*', 'a', 0};
  struct { const char* name; std::string first; int skipAlnum; int want; } const cases[] = {
      {"blanks", "    text", 0, 4},
      {"tab", "\ttext", 0, 4},
      {"full-width space counts two", "\x81\x40x", 0, 2},
      {"bullet and blank", "* item", 0, 2},
      {"letter not in the list ends at once", "x   y", 0, 0},
      {"trailing letters counted", "  aax", 0, 4},
      {"trailing letters left out", "  aax", 1, 2},
      {"at the limit the indent is dropped", std::string(20, ' ') + "x", 0, 0},
  };
  for (const auto& c : cases) {
    TestDoc doc;
    CText* t = doc.t;
    t->layout.tabWidth = 4;
    t->layout.wrapColumn = 40;   // limit (40 / 2 / 4) * 4 = 20
    t->layout.wrapIndentMode = 1;
    t->layout.indentChars = indentChars;
    t->layout.indentSkipAlnum = c.skipAlnum;
    doc.AppendText(c.first + "tail\n");
    ASSERT_EQ(1, SplitRow(t, 0, (uint32_t)c.first.size(), 0, 0));
    t->store->rows[0].flags &= ~ROW_LINE_END;
    EXPECT_EQ(0, WrapIndentColumns(t, 0)) << c.name;
    EXPECT_EQ(c.want, WrapIndentColumns(t, 1)) << c.name;
    EXPECT_EQ(c.want + 1, ByteToDisplayColumn(t, 1, 1)) << c.name;
  }
}

TEST(Rows, LineNumbersAndTheirCache) {
  TestDoc doc;
  CText* t = doc.t;
  std::string text;
  for (int i = 0; i < 300; i++) text += (i % 7 == 0 ? std::string(5000, 'w') : "line") + "\n";
  doc.AppendText(text);
  // Count by hand for every row: rows of long lines share their line's number.
  uint32_t line = 1;
  for (uint32_t r = 0; r <= t->store->lastRow; r++) {
    EXPECT_EQ(line, RowToLineNumber(t, r)) << r;
    uint32_t start = r;
    LineStartRow(t, &start);
    EXPECT_EQ(start, LineNumberToRow(t, line)) << r;
    if (t->store->rows[r].flags & ROW_LINE_END) line++;
    EXPECT_STORE_OK(doc);
  }
  EXPECT_EQ(301u, RowToLineNumber(t, t->store->lastRow + 50));
  EXPECT_EQ(t->store->lastRow, LineNumberToRow(t, 5000));
  // Backwards from a cached far row as well.
  RowToLineNumber(t, t->store->lastRow);
  EXPECT_EQ(8u, RowToLineNumber(t, LineNumberToRow(t, 8)));
  EXPECT_STORE_OK(doc);
  // A near move after the cached row leaves the cache as it is.
  uint32_t row = LineNumberToRow(t, 200);
  uint32_t cachedRow = t->lineCacheRow;
  RowToLineNumber(t, row + 3);
  EXPECT_EQ(cachedRow, t->lineCacheRow);
  // Edits before the cached row forget it.
  SplitRow(t, 0, 2, 0, 1);
  EXPECT_EQ(0u, t->lineCacheLine);
  EXPECT_EQ(201u, RowToLineNumber(t, row + 1));
}

TEST(Rows, BytePositionsAcrossRowsAndLines) {
  TestDoc doc;
  CText* t = doc.t;
  doc.AppendText(std::string(5000, 'x') + "\nab\n");
  // Row 0 is cut at 4007; row 1 holds the rest of the line.
  ASSERT_EQ(MAX_ROW_BYTES, RowLength(&t->store->rows[0]));
  struct { uint32_t row, col, count, wantRow, wantCol; } const cases[] = {
      {0, 4000, 7, 1, 0},      // a wrapped row's end is the next row's start
      {0, 4000, 10, 1, 3},
      {1, 993, 0, 1, 993},
      {1, 990, 3, 1, 993},     // may stand at the line's end
      {1, 990, 4, 2, 0},       // the line end counts one byte
      {2, 0, 100, 3, 0},       // stops before "[EOF]"
  };
  for (const auto& c : cases) {
    uint32_t row = c.row, col = c.col;
    AdvanceBytePosition(t, &row, &col, c.count);
    EXPECT_EQ(c.wantRow, row) << c.row << ":" << c.col << "+" << c.count;
    EXPECT_EQ(c.wantCol, col) << c.row << ":" << c.col << "+" << c.count;
  }
  EXPECT_EQ(0, WalkCrossesLineEnd(t, 0, 10, 4990));
  EXPECT_EQ(1, WalkCrossesLineEnd(t, 0, 10, 4991));
  uint32_t row = 1, col = 5;
  TextRowColToLineCol(t, &row, &col);
  EXPECT_EQ(1u, row);
  EXPECT_EQ(4012u, col);
  TextLineColToRowCol(t, &row, &col);
  EXPECT_EQ(1u, row);
  EXPECT_EQ(5u, col);
  row = 2, col = 2;
  TextLineColToRowCol(t, &row, &col);
  EXPECT_EQ(2u, row);
  EXPECT_EQ(2u, col);
}

TEST(Rows, ScratchBuffersAndColourInvalidation) {
  char* a = AcquireScratchBuffer();
  char* b = AcquireScratchBuffer();
  char* c = AcquireScratchBuffer();
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  EXPECT_EQ(0, c[8191]);
  ReleaseScratchBuffer(&c);
  EXPECT_EQ(nullptr, c);
  char* first = a;
  ReleaseScratchBuffer(&a);
  char* again = AcquireScratchBuffer();
  EXPECT_EQ(first, again);
  ReleaseScratchBuffer(&again);
  ReleaseScratchBuffer(&b);

  TestDoc doc;
  CText* t = doc.t;
  doc.AppendText("a\nb\nc\nd\n");
  for (uint32_t r = 0; r <= t->store->lastRow; r++) t->store->rows[r].flags |= ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR;
  t->store->rows[3].flags &= ~ROW_COLOR_VALID;
  ClearColorStateFrom(t, 1);   // stops at the first row without a valid state
  EXPECT_TRUE(t->store->rows[0].flags & ROW_COLOR_VALID);
  EXPECT_FALSE(t->store->rows[1].flags & (ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR));
  EXPECT_FALSE(t->store->rows[2].flags & ROW_COLOR_VALID);
  EXPECT_TRUE(t->store->rows[3].flags & ROW_NOTHING_TO_COLOR);
  InvalidateFoundMarks(t);
  EXPECT_FALSE(t->store->rows[3].flags & ROW_NOTHING_TO_COLOR);
  EXPECT_TRUE(t->store->rows[0].flags & ROW_COLOR_VALID);
  InvalidateHighlightState(t);
  EXPECT_FALSE(t->store->rows[0].flags & ROW_COLOR_VALID);
}

TEST(Rows, WholeWordMatches) {
  TestDoc doc;
  struct { const char* text; int pos, len, want; } const cases[] = {
      {"a cat sat", 2, 3, 1}, {"concat", 3, 3, 0}, {"cats", 0, 3, 0}, {"(cat)", 1, 3, 1},
      {"\x82\xA0" "cat", 2, 3, 1},                 // a double-byte neighbour is another kind
      {"\x82\xA0\x82\xA2\x82\xA4", 2, 2, 0},        // inside a run of double-byte characters
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.want, IsWholeWordMatch(doc.t, c.text, (int)strlen(c.text), c.pos, c.len)) << c.text;
}

}  // namespace

namespace {

TEST(Rows, ColumnModesUseTheColumnBoundaries) {
  static const int32_t bounds[] = {80, 200, 400};   // columns 10, 25, 50 at 8 pixels a cell
  struct { const char* name; int mode; int comma; const char* row; int byteColumn; int want; } const cases[] = {
      {"TSV: tab to the next boundary", 2, 0, "ab\tcd\tx", 3, 10},
      {"TSV: second boundary", 2, 0, "ab\tcd\tx", 6, 25},
      {"TSV: a character after it", 2, 0, "ab\tcd\tx", 7, 26},
      {"CSV: comma separates", 1, 1, "ab,cd,x", 6, 25},
      {"CSV: a quoted comma is plain", 1, 1, "\"a,b\",x", 6, 10},
      {"normal mode ignores the boundaries", 0, 0, "ab\tcd", 3, 8},
  };
  for (const auto& c : cases) {
    TestDoc doc;
    CText* t = doc.t;
    t->layout.columnMode = c.mode;
    t->layout.commaSeparator = c.comma;
    t->layout.columnBounds = bounds;
    t->layout.columnBoundCount = 3;
    t->layout.cellWidth = 8;
    t->layout.wrapColumn = 200;
    doc.AppendText(std::string(c.row) + "\n");
    EXPECT_EQ(c.want, ByteToDisplayColumn(t, 0, c.byteColumn)) << c.name;
  }
}

TEST(Rows, RedrawAndReflowStartInsideAWrappedLine) {
  TestDoc doc;
  CText* t = doc.t;
  doc.AppendText(std::string(5000, 'r') + "\nnext\n");
  struct { uint32_t row, col; int wholeLines, lookBehind; uint32_t wantRow, wantCol; } const cases[] = {
      {1, 10, 0, 0, 1, 5},        // five bytes before the change
      {1, 2, 0, 0, 0, 4004},      // into the previous row of the line
      {2, 2, 0, 0, 2, 0},         // never into the previous line
      {1, 100, 0, 40, 1, 60},     // the configured look-behind
      {1, 100, 1, 0, 0, 0},       // colouring by whole lines starts at the line
  };
  for (const auto& c : cases) {
    t->layout.wholeLineColoring = c.wholeLines;
    t->layout.lookBehindBytes = c.lookBehind;
    uint32_t row = c.row, col = c.col;
    RedrawStartForChange(t, &row, &col);
    EXPECT_EQ(c.wantRow, row) << c.row << ":" << c.col;
    EXPECT_EQ(c.wantCol, col) << c.row << ":" << c.col;
  }
  uint32_t row = 1;
  RowEntry* entry = nullptr;
  EXPECT_EQ(0, ReflowStartRow(t, &row, &entry));   // row 1 continues row 0: start there
  EXPECT_EQ(0u, row);
  EXPECT_EQ(&t->store->rows[0], entry);
  EXPECT_EQ(1, t->reflowInsideLine);
  EXPECT_EQ((int32_t)MAX_ROW_BYTES, t->reflowPrevLength);
  row = 2;
  EXPECT_EQ(0, ReflowStartRow(t, &row, &entry));
  EXPECT_EQ(2u, row);
  t->layout.horizontalScrollBar = 1;
  t->layout.cellWidth = 8;
  RecomputeWidestRow(t);
  EXPECT_EQ((int32_t)MAX_ROW_BYTES * 8, t->widestRow);
}

}  // namespace

namespace {

TEST(Rows, PixelsOfFixedAndMeasuredFonts) {
  TestDoc doc;
  CText* t = doc.t;
  t->layout.cellWidth = 10;
  doc.AppendText("ab\x82\xA0" "cd\n");
  struct { int x; int freeCursor; int want; } const cases[] = {
      {0, 0, 0}, {15, 0, 1}, {30, 0, 2}, {35, 0, 2},   // inside the double-byte character: before it
      {40, 0, 4}, {200, 0, 6}, {200, 1, 19},            // past the text with the free cursor
  };
  for (const auto& c : cases) {
    t->layout.freeCursor = c.freeCursor;
    EXPECT_EQ(c.want, PixelToColumn(t, 0, c.x)) << c.x;
  }
  // A proportional font answers through the host.
  doc.host.fitTextToWidth = [](TextHost*, const char*, int length, int width) { return width / 3 < length ? width / 3 : length; };
  doc.host.measureTextWidth = [](TextHost*, const char*, int length) { return length * 3; };
  t->layout.freeCursor = 0;
  EXPECT_EQ(5, PixelToColumn(t, 0, 16));
  static const uint16_t indentChars[] = {' ', 0};
  t->layout.indentChars = indentChars;
  t->layout.wrapIndentMode = 1;
  doc.AppendText("    " + std::string(40, 'w') + "\n");
  uint32_t row = t->store->lastRow - 1;
  ASSERT_EQ(1, SplitRow(t, row, 20, 0, 0));
  t->store->rows[row].flags &= ~ROW_LINE_END;
  int out = -1;
  EXPECT_EQ(12, WrapIndentPixels(t, row + 1, &out));   // four blanks of 3 pixels
  EXPECT_EQ(12, out);
  EXPECT_EQ(0, WrapIndentPixels(t, row, &out));
}

}  // namespace

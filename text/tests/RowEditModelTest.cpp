// Random edit sequences against a plain model of the document's lines. The budget of 32
// pages is far below the document's size, so pages keep going to the swap file and back.
#include <gtest/gtest.h>
#include <random>
#include "TextTestSupport.h"
#include "text/CharClass.h"
#include "text/RowEdit.h"
#include "text/Flow.h"
#include "text/Rows.h"

namespace {

// Holds the document and a plain list of its lines, and applies each edit to both. The model knows
// only whole lines and their ends, whereas the document may spread a line over several rows, so
// each step has to translate between line offsets and row positions.
struct ModelRun {
  TestDoc doc;
  std::vector<TestLine> model;
  std::mt19937 rng;
  explicit ModelRun(uint32_t seed) : doc(0, 200000), rng(seed) {}

  // Returns 0 for an empty range instead of dividing by zero. All choices come from the seeded
  // generator, so a seed repeats the same run.
  int Rand(int n) { return n <= 0 ? 0 : (int)(rng() % (uint32_t)n); }

  // Mixes characters of one, two, four and eight bytes so that edits and row breaks meet each
  // width. Out of 100 draws about 62 give one byte, 28 two, 6 four and 4 eight.
  std::string RandomChar() {
    // Some second bytes, such as 0x5C, are also ASCII codes, so code that looks at single bytes
    // without knowing where a character starts goes wrong on them.
    static const char* const pairs[] = {"\x82\xA0", "\x83\x41", "\x88\x9F", "\x81\x40", "\x95\x5C", "\x83\x5C"};
    int k = Rand(100);
    if (k < 55) return std::string(1, (char)('a' + Rand(26)));
    if (k < 60) return k & 1 ? "\t" : " ";
    if (k < 62) return std::string(1, (char)(0xB1 + Rand(10)));   // half-width katakana, one byte
    if (k < 90) return pairs[Rand(6)];
    unsigned char e[8];
    if (k < 96) {
      static const WCHAR units[] = {0x00E9, 0x4E02, 0x0101, 0xFF76, 0x2460};
      EncodeEscapeForView(doc.t, units[Rand(5)], e);
      return std::string((char*)e, 4);
    }
    // A surrogate pair, written as two four-byte escapes, one for each half. The low half varies,
    // which covers U+1F600 to U+1F63F.
    EncodeEscapeForView(doc.t, 0xD83D, e);
    EncodeEscapeForView(doc.t, (WCHAR)(0xDE00 + Rand(64)), e + 4);
    return std::string((char*)e, 8);
  }

  std::string RandomText(int chars) {
    std::string s;
    for (int i = 0; i < chars; i++) s += RandomChar();
    return s;
  }

  // Character starts of a line's text, and its end.
  std::vector<uint32_t> Boundaries(const std::string& text) {
    // Walks from the start of the text, because a byte in the middle does not tell whether it
    // begins a character. The end is always added, so the result is never empty: an empty line
    // gives {0}, and edits at the end of a line can be picked.
    std::vector<uint32_t> b;
    const char* p = text.data();
    const char* end = p + text.size();
    uint32_t at = 0;
    while (at < text.size()) {
      b.push_back(at);
      at += (uint32_t)CharBytesAt(doc.t, p + at, end);
    }
    b.push_back((uint32_t)text.size());
    return b;
  }

  // Row and column of a byte offset in a model line (0-based line index).
  void Locate(size_t line, uint32_t offset, uint32_t* row, uint32_t* col) {
    // The conversion works in place: line and offset go in, and row and column come out in the
    // same two variables. Lines are 1-based there and 0-based in the model.
    uint32_t l = (uint32_t)line + 1, o = offset;
    TextLineColToRowCol(doc.t, &l, &o);
    *row = l;
    *col = o;
  }

  uint32_t FirstRowOfLine(size_t line) { return LineNumberToRow(doc.t, (uint32_t)line + 1); }

  void Build(int lines) {
    for (int i = 0; i < lines; i++) {
      // About one line in fifty gets 3000 to 5999 characters, which brings in lines that wrap over
      // several rows.
      int len = Rand(100) < 2 ? 3000 + Rand(3000) : Rand(60);
      TestLine line{RandomText(len), (uint32_t)(Rand(4) == 0 ? ROW_CR | ROW_LF : ROW_LF)};
      model.push_back(line);
    }
    doc.AppendLines(model);
  }

  // Makes one random edit and describes it in what. An ASSERT in here only leaves this function,
  // so the caller has to look for a fatal failure itself. A join picked for the last line does
  // nothing and leaves the previous description in place.
  void Step(std::string* what) {
    int op = Rand(100);
    char buf[160];
    if (model.empty()) {   // an empty document gets a line before "[EOF]"
      snprintf(buf, sizeof buf, "new line in an empty document");
      // Without this branch the line picked below would be model[0] of an empty vector. Splitting
      // the last row at column 0 puts an empty line in front of the end mark.
      ASSERT_EQ(1, SplitRow(doc.t, doc.s->lastRow, 0, 0, 1)) << buf;
      model.push_back({"", ROW_LF});
      *what = buf;
      return;
    }
    size_t li = (size_t)Rand((int)model.size());
    if (op < 30) {   // lengthen a row
      std::vector<uint32_t> b = Boundaries(model[li].text);
      uint32_t off = b[(size_t)Rand((int)b.size())];
      std::string text = RandomText(Rand(20) == 0 ? 1500 + Rand(1500) : 1 + Rand(40));
      uint32_t row, col;
      Locate(li, off, &row, &col);
      snprintf(buf, sizeof buf, "insert %zu bytes at line %zu offset %u (row %u col %u)", text.size(), li, off, row, col);
      ASSERT_EQ(1, InsertBytesInRow(doc.t, row, col, (uint32_t)text.size(), text.data())) << buf;
      model[li].text.insert(off, text);
    } else if (op < 55) {   // shorten a row
      uint32_t row = FirstRowOfLine(li);
      uint32_t rowsInLine = 1;
      while (!(doc.s->rows[row + rowsInLine - 1].flags & ROW_LINE_END)) rowsInLine++;
      // This deletion stays within one row, so the row is picked first and the character
      // boundaries are taken from its text, not from the whole line.
      uint32_t pick = row + (uint32_t)Rand((int)rowsInLine);
      std::string rowText = doc.RowText(pick);
      std::vector<uint32_t> b = Boundaries(rowText);
      size_t from = (size_t)Rand((int)b.size());
      // The upper bound keeps the index inside b even when from is its last entry. Both ends may
      // be the same, which makes a deletion of 0 bytes that must also succeed.
      size_t to = from + (size_t)Rand(std::min<int>(30, (int)(b.size() - from)));
      uint32_t col = b[from], count = b[to] - b[from];
      uint32_t lineOffset = col;
      // The model needs the offset in the line, so the lengths of the line's earlier rows are
      // added. Column 10 in a second row after a first row of 4000 bytes is offset 4010.
      for (uint32_t r = row; r < pick; r++) lineOffset += RowLength(&doc.s->rows[r]);
      snprintf(buf, sizeof buf, "delete %u bytes at row %u col %u", count, pick, col);
      ASSERT_EQ(1, DeleteBytesInRow(doc.t, pick, col, count)) << buf;
      model[li].text.erase(lineOffset, count);
    } else if (op < 70) {   // split
      std::vector<uint32_t> b = Boundaries(model[li].text);
      uint32_t off = b[(size_t)Rand((int)b.size())];
      int cr = Rand(2), lf = Rand(2);
      uint32_t row, col;
      Locate(li, off, &row, &col);
      snprintf(buf, sizeof buf, "split line %zu at %u (row %u col %u)", li, off, row, col);
      ASSERT_EQ(1, SplitRow(doc.t, row, col, cr, lf)) << buf;
      // The rest is copied before the line is cut, and takes the old line end with it. The first
      // part gets the new one, which may have neither CR nor LF and still ends a line.
      TestLine rest{model[li].text.substr(off), model[li].ending};
      model[li].text.resize(off);
      model[li].ending = (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
      model.insert(model.begin() + (long)li + 1, rest);
    } else if (op < 82) {   // join
      // The last line of the model has only the end mark after it, so there is no line to join.
      if (li + 1 >= model.size()) return;
      // The row before the next line's first row is the last row of this line, however many rows
      // it takes.
      uint32_t row = FirstRowOfLine(li + 1) - 1;
      snprintf(buf, sizeof buf, "join line %zu (row %u)", li, row);
      ASSERT_EQ(1, JoinWithNextLine(doc.t, row)) << buf;
      model[li].text += model[li + 1].text;
      model[li].ending = model[li + 1].ending;
      model.erase(model.begin() + (long)li + 1);
    } else if (op < 88) {   // remove whole lines
      size_t n = 1 + (size_t)Rand(Rand(10) == 0 ? 200 : 4);
      if (li + n > model.size()) n = model.size() - li;
      uint32_t first = FirstRowOfLine(li);
      // When the range reaches the last line it stops before the last row, which holds the end
      // mark and has to stay.
      uint32_t end = li + n >= model.size() ? doc.s->lastRow : FirstRowOfLine(li + n);
      snprintf(buf, sizeof buf, "remove lines %zu+%zu (rows %u..%u)", li, n, first, end);
      // Two ways to remove rows get the same range and must leave the same lines behind.
      int ok = Rand(2) ? DeleteRowRange(doc.t, first, end - first) : ClearAndRemoveRows(doc.t, first, end - first);
      ASSERT_EQ(1, ok) << buf;
      model.erase(model.begin() + (long)li, model.begin() + (long)(li + n));
    } else if (op < 93) {   // empty lines before a line
      int n = 1 + Rand(3);
      int cr = Rand(2), lf = Rand(2);
      uint32_t row = FirstRowOfLine(li);
      snprintf(buf, sizeof buf, "insert %d empty rows at row %u", n, row);
      ASSERT_EQ(n, InsertRowEntries(doc.t, row, n, cr, lf)) << buf;
      // The first new row takes the given line end, the others the default one.
      std::vector<TestLine> empty((size_t)n, TestLine{"", 0});
      empty[0].ending = (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
      model.insert(model.begin() + (long)li, empty.begin(), empty.end());
    } else if (op < 95) {   // many lines after a line, through spare rows
      uint32_t last = FirstRowOfLine(li);
      while (!(doc.s->rows[last].flags & ROW_LINE_END)) last++;
      int n = 1 + Rand(Rand(4) == 0 ? 60 : 10);
      snprintf(buf, sizeof buf, "paste %d lines after line %zu (row %u)", n, li, last);
      // Only 1 to 8 rows are reserved for up to 60 lines, some of which wrap, so the reserve often
      // runs out and has to be renewed during the paste.
      ASSERT_EQ(1, ReserveSpareRows(doc.t, last, 1 + Rand(8))) << buf;
      std::vector<TestLine> lines;
      for (int k = 0; k < n; k++) {
        TestLine line{RandomText(Rand(30) == 0 ? 2500 + Rand(2000) : Rand(50)), (uint32_t)(Rand(2) ? ROW_LF : ROW_CR | ROW_LF)};
        ASSERT_EQ(1, SplitRowUsingSpare(doc.t, doc.t->firstSpareRow, 0, (line.ending & ROW_CR) != 0, 1)) << buf << " line " << k;
        // The split has moved firstSpareRow past the line it just ended, so the row before it is
        // the new empty line. Appending may wrap and move it again, so it is read afresh for each
        // line.
        uint32_t row = doc.t->firstSpareRow - 1;
        if (!line.text.empty()) {
          ASSERT_EQ(1, AppendToRowUsingSpare(doc.t, row, (uint32_t)line.text.size(), line.text.data())) << buf << " line " << k;
        }
        lines.push_back(line);
      }
      // Unused spare rows belong to no line, so they must go before the document is compared with
      // the model.
      RemoveSpareRows(doc.t);
      model.insert(model.begin() + (long)li + 1, lines.begin(), lines.end());
    } else {   // paging without a change
      uint32_t row = (uint32_t)Rand((int)doc.s->rowCount);
      int k = Rand(4);
      snprintf(buf, sizeof buf, "paging %d at row %u", k, row);
      if (k == 0) {
        ASSERT_EQ(1, EnsureLinePage(doc.s, row)) << buf;
      } else if (k == 1) {
        ASSERT_EQ(1, OpenRowsForEdit(doc.s, row)) << buf;
      } else if (k == 2) {
        ASSERT_EQ(1, FlushEditBuffer(doc.s)) << buf;
      }
      if (k == 3) {
        uint32_t line = RowToLineNumber(doc.t, row);
        // Line numbers start at 1 and grow by one for each line end in the rows above. This slow
        // count checks the faster lookup, and the reverse lookup must lead back to the first row
        // of that line.
        uint32_t counted = 1;
        for (uint32_t r = 0; r < row; r++) counted += (doc.s->rows[r].flags & ROW_LINE_END) ? 1 : 0;
        ASSERT_EQ(counted, line) << buf;
        uint32_t start = row;
        LineStartRow(doc.t, &start);
        ASSERT_EQ(start, LineNumberToRow(doc.t, line)) << buf;
      }
    }
    *what = buf;
  }
};

void RunModel(uint32_t seed, int lines, bool pagesMustSwap) {
  ModelRun run(seed);
  run.Build(lines);
  ASSERT_STORE_OK(run.doc);
  ASSERT_TRUE(run.model == run.doc.Lines());
  if (pagesMustSwap) {
    // A used slot shows that pages have already gone to the swap file. Without it the run would
    // pass without testing any paging.
    ASSERT_GT(run.doc.s->slotsUsed, 0) << "the document must not fit in the page budget";
  }
  std::string what, before;
  for (int step = 0; step < 1000; step++) {
    before = what;
    run.Step(&what);
    // Stops at the first failed edit, since from there on the document and the model no longer
    // match and later messages would mislead.
    if (::testing::Test::HasFatalFailure()) return;
    // The structure is checked before the text, so a damaged row table is reported as such and not
    // as a difference in some line.
    std::string fault = run.doc.Check();
    ASSERT_EQ("", fault) << "step " << step << ": " << what;
    ASSERT_TRUE(run.model == run.doc.Lines()) << "step " << step << ": " << what << " (before: " << before << ")";
  }
  EXPECT_EQ(0u, g_dwBugDetection);
  EXPECT_EQ(0, run.doc.host.fileErrors);
  EXPECT_EQ(0, run.doc.host.outOfMemory);
}

class RowEditModel : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RowEditModel, TextAndLinesFollowTheModelWhilePagesSwap) { RunModel(GetParam(), 2000, true); }

// Small documents run empty now and then and keep editing next to "[EOF]".
TEST_P(RowEditModel, SmallDocumentsEmptyAndFillAgain) { RunModel(GetParam() + 1000, 20, false); }

// Fixed seeds make a failure repeatable. Each seed runs both tests, and the small-document test
// adds 1000 to it to get a different sequence.
INSTANTIATE_TEST_SUITE_P(Seeds, RowEditModel, ::testing::Values(1u, 77u, 4242u));

}  // namespace

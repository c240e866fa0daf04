// The line commands and the paragraph commands over a real text store: each case is a
// document before and after, the caret written '|' and the selection '[' ... ']'.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "edit/Clipboard.h"
#include "edit/EditInt.h"
#include "edit/EditLines.h"
#include "text/Rows.h"
#include "edit/tests/ClipTestSupport.h"

namespace {

struct EditLines : ClipEditFixture {
  ClipHost clip = {};
  ClipHost* h = &clip;
  void SetUp() override {
    ClipEditFixture::SetUp();
    editHost.context = this;
    editHost.copySelection = [](EditHost* host, int append) {
      EditLines* self = static_cast<EditLines*>(host->context);
      return ClipboardCopyForCut(self->e, self->h, append);
    };
  }

  size_t OffsetOf(uint32_t row, int32_t col) {
    uint32_t line, offset;
    EditLineOf(doc->t, row, col, &line, &offset);
    std::string d = Doc();
    size_t at = 0;
    for (uint32_t l = 1; l < line; l++) at = d.find('\n', at) + 1;
    return at + offset;
  }

  // The case's text without its marks becomes the document; the marks place the caret
  // and the selection (the caret stands at the selection's end unless '|' says otherwise).
  void Start(std::string marked) {
    size_t open = std::string::npos, close = std::string::npos, caret = std::string::npos;
    std::string plain;
    for (char c : marked) {
      if (c == '[') open = plain.size();
      else if (c == ']') close = plain.size();
      else if (c == '|') caret = plain.size();
      else plain += c;
    }
    NewText(plain);
    if (open != std::string::npos) Select(open, close);
    if (caret != std::string::npos) CaretAt(caret);
  }

  // The document with the caret and the selection marked as the cases write them.
  std::string Marked() {
    std::string d = Doc();
    size_t caret = CaretOffset(), open = std::string::npos, close = std::string::npos;
    uint32_t r0, r1;
    int32_t c0, c1;
    if (EditSelectionRange(e, &r0, &c0, &r1, &c1)) {
      open = OffsetOf(r0, c0);
      close = OffsetOf(r1, c1);
    }
    std::string out;
    for (size_t i = 0; i <= d.size(); i++) {
      if (i == open) out += '[';
      if (i == close) out += ']';
      if (i == caret) out += '|';
      if (i < d.size()) out += d[i];
    }
    return out;
  }

  std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<closed>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  }
};

struct Case {
  const char* name;
  const char* before;
  const char* after;
};

TEST_F(EditLines, SelectLineCoversTheLogicalLine) {
  const Case cases[] = {
      {"a middle line: to the start of the next, caret at its start", "one\nt|wo\nthree\n", "one\n[|two\n]three\n"},
      {"the first line", "o|ne\ntwo\n", "[|one\n]two\n"},
      {"an empty line", "a\n|\nb\n", "a\n[|\n]b\n"},
      {"a selection is widened to its lines", "o[ne\ntw]o\nthree\n", "[one\ntwo\n]|three\n"},
      {"a selection ending at a line start keeps its end", "o[ne\n]two\n", "[one\n]|two\n"},
  };
  for (const Case& c : cases) {
    Start(c.before);
    SelectLine(e, e->selectionExists);
    EXPECT_EQ(c.after, Marked()) << c.name;
  }
}

// Rows that wrap one line are one line: the selection runs through all of them, and on
// the last line it stops before "[EOF]".
TEST_F(EditLines, SelectLineThroughWrappedRowsAndAtTheEnd) {
  NewText("");
  Rows({"first\\", "second\\", "third", "after"});
  Put(1, 2);
  SelectLine(e, 0);
  uint32_t r0, r1;
  int32_t c0, c1;
  ASSERT_TRUE(EditSelectionRange(e, &r0, &c0, &r1, &c1));
  EXPECT_EQ(RowCol(0, 0), RowCol(r0, c0));
  EXPECT_EQ(RowCol(3, 0), RowCol(r1, c1));
  EXPECT_EQ(RowCol(0, 0), At());

  Put(doc->s->lastRow, 0);
  SelectLine(e, 0);
  ASSERT_TRUE(EditSelectionRange(e, &r0, &c0, &r1, &c1));
  EXPECT_EQ(doc->s->lastRow, r1);
  EXPECT_EQ((int32_t)RowLength(&doc->s->rows[r1]) - 5, c1) << "the selection must stop before [EOF]";
}

TEST_F(EditLines, CopyAndCutLine) {
  Start("one\nt|wo\nthree\n");
  ASSERT_EQ(1, CopyLineCommand(e, h, 0));
  EXPECT_EQ("two\r\n", ClipboardText());
  EXPECT_EQ("one\nt|wo\nthree\n", Marked()) << "copy line leaves the caret and selects nothing";

  CutLineCommand(e, 0);
  EXPECT_EQ("two\r\n", ClipboardText());
  EXPECT_EQ("one\n|three\n", Marked()) << "cut line leaves the caret at the following line";
  UndoExecute(u);
  EXPECT_EQ("one\ntwo\nthree\n", Doc());

  Start("[one\ntw]o\nthree\n");
  CutLineCommand(e, 1);
  EXPECT_EQ("one\r\ntwo\r\n", ClipboardText());
  EXPECT_EQ("|three\n", Marked());
}

TEST_F(EditLines, DuplicateLine) {
  const Case cases[] = {
      {"the caret's line, caret kept", "one\nt|wo\nthree\n", "one\nt|wo\ntwo\nthree\n"},
      {"the first line", "|one\ntwo\n", "|one\none\ntwo\n"},
      {"three selected lines: one copy after them, the source selected again", "a\n[b\nc\nd]\ne\n",
       "a\n[b\nc\nd\n]|b\nc\nd\ne\n"},
  };
  for (const Case& c : cases) {
    Start(c.before);
    ASSERT_EQ(1, DuplicateLineCommand(e, e->selectionExists)) << c.name;
    EXPECT_EQ(c.after, Marked()) << c.name;
    UndoExecute(u);
    std::string plain;
    for (const char* p = c.before; *p; ++p)
      if (*p != '[' && *p != ']' && *p != '|') plain += *p;
    EXPECT_EQ(plain, Doc()) << c.name << ": one undo step takes the copy back";
  }
}

TEST_F(EditLines, DuplicateRefusedInAReadOnlyDocument) {
  Start("o|ne\n");
  e->doc->readOnly = 1;
  EXPECT_EQ(0, DuplicateLineCommand(e, 0));
  EXPECT_EQ("one\n", Doc());
  EXPECT_EQ(1, editHost.beeps);
}

TEST_F(EditLines, BeginLineSelectionGivesTheAnchor) {
  Start("one\nt|wo\nthree\n");
  EXPECT_EQ(1u, BeginLineSelection(e, 0));
  EXPECT_EQ("one\n[|two\n]three\n", Marked());
  // With a selection over two lines and the caret at its end, the anchor is the first row.
  Start("o[ne\ntw]o\nthree\n");
  EXPECT_EQ(0u, BeginLineSelection(e, 1));
}

// Form turns every row a line wraps into a line of its own; Unform joins them back; both
// are one undo step.
TEST_F(EditLines, FormAndUnformRoundTrip) {
  NewText("");
  doc->t->layout.wrapColumn = 10;
  Rows({"aaaa bbbb \\", "cccc dddd \\", "eeee", "next."});
  Put(1, 3);
  ASSERT_EQ(1, FormLines(e));
  EXPECT_EQ("aaaa bbbb \ncccc dddd \neeee\nnext.\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("aaaa bbbb cccc dddd eeee\nnext.\n", Doc());
  RedoExecute(u);
  EXPECT_EQ("aaaa bbbb \ncccc dddd \neeee\nnext.\n", Doc());

  Select(0, Doc().find("eeee") + 2);
  ASSERT_EQ(1, UnformLines(e));
  EXPECT_EQ("aaaa bbbb cccc dddd eeee\nnext.\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("aaaa bbbb \ncccc dddd \neeee\nnext.\n", Doc());
}

TEST_F(EditLines, UnformJoinsOnlyLinesThatBrokeForRoom) {
  struct JoinCase {
    const char* name;
    const char* text;   // all of it selected
    const char* after;
  } cases[] = {
      {"a full stop ends the paragraph", "aaaaaaaaa.\nbb\n", "aaaaaaaaa.\nbb\n"},
      {"a full-width full stop too", "aaaaaaaa\x81\x42\nbb\n", "aaaaaaaa\x81\x42\nbb\n"},
      {"a line that filled the width joins", "aaaaaaaaaa\nbb\n", "aaaaaaaaaabb\n"},
      {"a short line whose next word would fit does not", "aa\nbb\n", "aa\nbb\n"},
      {"a short line whose next word would not fit does", "aaaaaaa\nbbbbb\n", "aaaaaaabbbbb\n"},
      {"equal indentation: the second line's blanks go", "  aaaaaaaa\n  bbb\n", "  aaaaaaaabbb\n"},
      {"a tab does not match spaces", "\taaaaaaaaa\n  bbb\n", "\taaaaaaaaa\n  bbb\n"},
      {"a blank line stays", "aaaaaaaaaa\n  \nbb\n", "aaaaaaaaaa\n  \nbb\n"},
  };
  for (const JoinCase& c : cases) {
    NewText(c.text);
    doc->t->layout.wrapColumn = 10;
    Select(0, Doc().size() - 1);
    UnformLines(e);
    EXPECT_EQ(c.after, Doc()) << c.name;
  }
  NewText("aaaaaaaaaa\nbb\n");
  Put(0, 2);
  EXPECT_EQ(0, UnformLines(e)) << "unform without a selection does nothing";
  EXPECT_EQ("aaaaaaaaaa\nbb\n", Doc());
}

// A piece of one logical line replaced in place, counted from the line start or after its
// leading blanks; pieces reaching past the line are cut to it; one undo takes it back.
TEST_F(EditLines, ReplaceInLineAtAnOffsetOfTheLogicalLine) {
  struct ReplaceCase {
    const char* name;
    const char* before;
    int line;              // the row given is the first row of this line
    int offset, length;
    const char* text;
    int afterIndent;
    const char* after;
  } cases[] = {
      {"a headline's text", "one\n  old name\nthree\n", 1, 2, 3, "new", 0, "one\n  new name\nthree\n"},
      {"after the indentation", "one\n\t  old name\n", 1, 0, 3, "new", 1, "one\n\t  new name\n"},
      {"an insertion", "ab\n", 0, 1, 0, "XY", 0, "aXYb\n"},
      {"a removal to the line's end", "abcdef\nnext\n", 0, 2, 99, "", 0, "ab\nnext\n"},
      {"an offset past the end appends", "ab\nnext\n", 0, 9, 2, "!", 0, "ab!\nnext\n"},
  };
  for (const ReplaceCase& c : cases) {
    NewText(c.before);
    uint32_t row = 0;
    for (int l = 0; l < c.line; ++l) NextLineStartRow(doc->t, &row);
    ASSERT_EQ(1, ReplaceInLogicalLine(e, row, c.offset, c.length, c.text, (int)strlen(c.text), c.afterIndent)) << c.name;
    EXPECT_EQ(c.after, Doc()) << c.name;
    UndoExecute(u);
    EXPECT_EQ(c.before, Doc()) << c.name << ": one undo step";
  }
  // A row in the middle of a wrapped line stands for the whole line.
  NewText("");
  Rows({"first \\", "second \\", "third", "after"});
  ASSERT_EQ(1, ReplaceInLogicalLine(e, 2, 6, 6, "2nd", 3, 0));
  EXPECT_EQ(0u, Doc().find("first 2nd third\nafter")) << Doc();
}

// Every range of a multiple selection takes its whole lines; ranges whose lines overlap
// become one, and the last range stops before "[EOF]".
TEST_F(EditLines, MultipleRangesWidenToWholeLines) {
  struct Range {
    uint32_t r0;
    int32_t c0;
    uint32_t r1;
    int32_t c1;
  };
  auto ranges = [&]() {
    std::vector<Range> out;
    for (int32_t i = 0; i < RangeCount(e); ++i) {
      Range r;
      RangeRows(e, i, &r.r0, &r.c0, &r.r1, &r.c1);
      out.push_back(r);
    }
    return out;
  };
  NewText("aaa\nbbb\nccc\nddd\neee");
  auto add = [&](uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) {
    EditSetSelection(e, r0, c0, r1, c1, 0);
    SelectionToMarkers(e, 0);
  };
  add(0, 1, 0, 2);   // inside line 0
  add(1, 1, 2, 1);   // lines 1 and 2
  add(2, 2, 2, 3);   // inside line 2: its line overlaps the range before
  add(4, 1, 4, 2);   // the last line
  ASSERT_EQ(3, WidenRangesToLines(e, doc->s->lastRow));
  const std::vector<Range> got = ranges();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(RowCol(0, 0), RowCol(got[0].r0, got[0].c0));
  EXPECT_EQ(RowCol(1, 0), RowCol(got[0].r1, got[0].c1));
  EXPECT_EQ(RowCol(1, 0), RowCol(got[1].r0, got[1].c0));
  EXPECT_EQ(RowCol(3, 0), RowCol(got[1].r1, got[1].c1));
  EXPECT_EQ(RowCol(4, 0), RowCol(got[2].r0, got[2].c0));
  EXPECT_EQ(RowCol(doc->s->lastRow, 0), RowCol(got[2].r1, got[2].c1)) << "the last line ends at the end of the text";
  // A limit row cuts the ranges there: the line of row 1 is the last one taken.
  NewText("aaa\nbbb\nccc\nddd\n");
  add(1, 1, 2, 1);
  ASSERT_EQ(1, WidenRangesToLines(e, 1));
  const std::vector<Range> cut = ranges();
  ASSERT_EQ(1u, cut.size());
  EXPECT_EQ(RowCol(2, 0), RowCol(cut[0].r1, cut[0].c1));
}

}  // namespace

// The line commands and the paragraph commands over a real text store: each case is a
// document before and after, the caret written '|' and the selection '[' ... ']'.
#include <gtest/gtest.h>

#include <string>

#include "text/Clipboard.h"
#include "text/EditInt.h"
#include "text/EditLines.h"
#include "text/tests/ClipTestSupport.h"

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
  e->readOnly = 1;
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

}  // namespace

// Random edits through the editing commands against a std::string model, with the store's
// and the undo ring's checks after every step; then undo back to the start and redo to
// the end. The document outgrows the page budget so that rows go to the swap file. One
// run also follows the rows that other parts of the window keep (marks, the frozen place
// of a divided view, the search range) through every edit, undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edit/CaretFixup.h"
#include "text/Rows.h"
#include "edit/tests/EditTestSupport.h"

namespace {

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed) {}
  int operator()(int n) {
    s = s * 1103515245u + 12345u;
    return (int)((s >> 8) % (uint32_t)n);
  }
};

std::string RandomPiece(Rng& rnd, int maxLen, bool breaks) {
  static const char* const kPieces[] = {"a", "b", "xyz", " ", "\t", "\x82\xa0", "\x8a\xbf", "}", "(", "q"};
  std::string s;
  int n = 1 + rnd(maxLen);
  while ((int)s.size() < n) {
    if (breaks && rnd(12) == 0) s += rnd(3) == 0 ? "\r\n" : "\n";
    else s += kPieces[rnd(10)];
  }
  return s;
}

// What the text of an insert becomes: CR LF and CR alone end lines like LF.
std::string Lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') i++;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Byte length of the character at an offset of the model (Shift-JIS pairs).
size_t CharLen(const std::string& m, size_t at) { return ((unsigned char)m[at] >= 0x81 && at + 1 < m.size()) ? 2 : 1; }

// Offsets where a character starts.
size_t CharStart(const std::string& m, size_t want) {
  size_t at = 0;
  while (at < m.size()) {
    size_t n = m[at] == '\n' ? 1 : CharLen(m, at);
    if (at + n > want) break;
    at += n;
  }
  return at;
}

// Rows kept outside the text, where the fix-up after an edit moves them, and beside each
// the row a model says it must stand on. The model sees every edit as text: bytes [at, at
// + removed) replaced by the inserted ones, and moves a row by the line ends that went and
// came. A removal of lines [S, S + k) takes rows inside them to S and rows below up by k;
// an insertion of k line ends in line S moves rows from S + 1 down (from S when it went in
// at the line's start) and a range's last row from S. The document keeps a last line that
// no edit touches, so that every line is one row (no wrapping) and "[EOF]" a row of its own.
struct StoredRows {
  enum Kind { START, END };
  struct Row {
    uint32_t* stored;
    uint32_t expected;
    Kind kind;
    const char* name;
  };
  EditRangeRecord edit = {};
  CaretFixupTargets targets = {};
  uint32_t marks[8] = {};
  uint32_t divided[6] = {};
  int32_t dividedOn = 1;
  uint32_t searchOn = 1, searchFirst = 0, searchLast = 0;
  std::vector<Row> rows;

  StoredRows() {
    targets.context = this;
    targets.editRange = &edit;
    for (int i = 0; i < 6; i++) targets.dividedView.rows[i] = &divided[i];
    targets.dividedView.active = &dividedOn;
    targets.searchOn = &searchOn;
    targets.searchFirst = &searchFirst;
    targets.searchLast = &searchLast;
    targets.markRows = [](CaretFixupTargets* t, uint32_t** out, int max) {
      StoredRows* self = static_cast<StoredRows*>(t->context);
      int n = 0;
      for (uint32_t& m : self->marks)
        if (n < max) out[n++] = &m;
      return n;
    };
    for (uint32_t& m : marks) rows.push_back({&m, 0, START, "mark"});
    for (uint32_t& d : divided) rows.push_back({&d, 0, START, "divided view"});
    rows.push_back({&searchFirst, 0, START, "search range's first row"});
    rows.push_back({&searchLast, 0, END, "search range's last row"});
  }
  // Every row on a random row of the text's lines.
  void Scatter(Rng& rnd, uint32_t lines) {
    for (Row& r : rows) *r.stored = r.expected = (uint32_t)rnd((int)lines);
    if (searchFirst > searchLast) std::swap(searchFirst, searchLast);
    for (Row& r : rows) r.expected = *r.stored;
  }
  static uint32_t LineOf(const std::string& text, size_t at) {
    return (uint32_t)std::count(text.begin(), text.begin() + (ptrdiff_t)at, '\n');
  }
  static bool AtLineStart(const std::string& text, size_t at) { return at == 0 || text[at - 1] == '\n'; }
  void Removed(const std::string& text, size_t at, const std::string& gone) {
    const uint32_t k = (uint32_t)std::count(gone.begin(), gone.end(), '\n');
    if (!k) return;
    const uint32_t S = LineOf(text, at);
    for (Row& r : rows)
      if (r.expected >= S) r.expected = r.expected < S + k ? S : r.expected - k;
  }
  void Inserted(const std::string& text, size_t at, const std::string& came) {
    const uint32_t k = (uint32_t)std::count(came.begin(), came.end(), '\n');
    if (!k) return;
    const uint32_t S = LineOf(text, at), L = AtLineStart(text, at) ? S : S + 1;
    for (Row& r : rows)
      if (r.expected >= (r.kind == END ? S : L)) r.expected += k;
  }
  std::string Problem() const {
    for (const Row& r : rows)
      if (*r.stored != r.expected)
        return std::string(r.name) + " on row " + std::to_string(*r.stored) + ", expected " + std::to_string(r.expected);
    return "";
  }
};

// One edit as text, for the model's undo and redo.
struct TextEdit {
  size_t at;
  std::string removed, inserted;
};

struct EditModel : EditFixture {
  std::string model;
  StoredRows* stored = nullptr;          // set by a run that follows the stored rows
  std::vector<TextEdit> done, undone;    // the model's history (with stored rows only)

  // The model takes an edit the engine made: the text and the stored rows' places.
  void Change(size_t at, size_t removeCount, const std::string& text) {
    TextEdit edit{at, model.substr(at, removeCount), text};
    if (edit.removed == edit.inserted) return;
    Apply(edit, false);
    if (stored) {
      done.push_back(edit);
      undone.clear();
    }
  }
  void Apply(const TextEdit& edit, bool inverse) {
    const std::string& gone = inverse ? edit.inserted : edit.removed;
    const std::string& came = inverse ? edit.removed : edit.inserted;
    if (stored) stored->Removed(model, edit.at, gone);
    model.erase(edit.at, gone.size());
    if (stored) stored->Inserted(model, edit.at, came);
    model.insert(edit.at, came);
  }
  // After one undo (redo) step of the engine: the model takes back (again) as many of its
  // edits as the step took, which may be several typed characters kept as one record.
  ::testing::AssertionResult FollowUndo(bool redo) {
    const std::string now = Doc();
    std::vector<TextEdit>& from = redo ? undone : done;
    std::vector<TextEdit>& to = redo ? done : undone;
    while (model != now && !from.empty()) {
      Apply(from.back(), !redo);
      to.push_back(from.back());
      from.pop_back();
    }
    if (model != now) return ::testing::AssertionFailure() << "the model has no edit left that gives the document";
    const std::string problem = stored->Problem();
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    return ::testing::AssertionSuccess();
  }

  void Run(uint32_t seed, int steps, int startLines) {
    Rng rnd(seed);
    std::string start;
    for (int i = 0; i < startLines; i++) start += "line " + std::to_string(i) + " " + std::string(40 + i % 50, 'k') + "\n";
    // With stored rows a last line stays that no edit reaches.
    const std::string fence = stored ? "END\n" : "";
    start += fence;
    Text(start);
    UndoClear(u);
    model = Doc();
    ASSERT_EQ(start, model);
    if (stored) {
      stored->Scatter(rnd, (uint32_t)startLines + 1);
      caretHost.fixup = &stored->targets;
    }
    const std::string original = model;
    char what[160] = "";
    for (int step = 0; step < steps; step++) {
      const size_t end = model.size() - fence.size();   // edits stay before this
      size_t at = CharStart(model, (size_t)rnd((int)end + 1));
      int op = rnd(10);
      // With stored rows a line stays shorter than a row, and nothing reaches the last line.
      if (stored && (op == 5 || op == 8) && at >= end) continue;
      if (stored && op <= 3) {
        const size_t lineStart = model.rfind('\n', at ? at - 1 : 0);
        const size_t lineEnd = model.find('\n', at);
        if (lineEnd - (lineStart == std::string::npos ? 0 : lineStart) > 3000) continue;
      }
      if (op <= 2) {
        std::string piece = RandomPiece(rnd, rnd(8) == 0 ? 300 : 12, true);
        snprintf(what, sizeof what, "step %d: insert %zu bytes at %zu", step, piece.size(), at);
        CaretAt(at);
        InsertStringAtCaret(e, piece.c_str());
        Change(at, 0, Lines(piece));
      } else if (op == 3) {
        snprintf(what, sizeof what, "step %d: type at %zu", step, at);
        CaretAt(at);
        if (rnd(3) == 0) {
          InsertCharAtCaret(e, 0x82a0, 0);
          Change(at, 0, "\x82\xa0");
        } else {
          InsertCharAtCaret(e, 'c', 0);
          Change(at, 0, "c");
        }
      } else if (op == 4) {
        snprintf(what, sizeof what, "step %d: enter at %zu", step, at);
        CaretAt(at);
        InsertNewline(e);
        Change(at, 0, "\n");
      } else if (op == 5) {
        snprintf(what, sizeof what, "step %d: delete at %zu", step, at);
        CaretAt(at);
        DeleteCharAtCaret(e, 0);
        if (at < model.size()) Change(at, model[at] == '\n' ? 1 : CharLen(model, at), "");
      } else if (op == 6) {
        snprintf(what, sizeof what, "step %d: backspace at %zu", step, at);
        CaretAt(at);
        BackspaceCommand(e);
        if (at > 0) {
          size_t prev = CharStart(model, at - 1);
          Change(prev, at - prev, "");
        }
      } else if (op == 7) {
        size_t to = CharStart(model, at + (size_t)rnd(rnd(6) == 0 ? 2000 : 60));
        if (to > end) to = end;
        snprintf(what, sizeof what, "step %d: delete selection %zu..%zu", step, at, to);
        Select(at, to);
        DeleteSelection(e);
        if (to > at) Change(at, to - at, "");
      } else if (op == 8) {
        snprintf(what, sizeof what, "step %d: overwrite at %zu", step, at);
        CaretAt(at);
        // A TAB wider than one cell takes the character in front of it.
        bool wideTab = at < model.size() && model[at] == '\t' &&
                       ByteToDisplayColumn(doc->t, tv.nRow, tv.nCol + 1) - ByteToDisplayColumn(doc->t, tv.nRow, tv.nCol) > 1;
        OverwriteCharAtCaret(e, 'o', 0);
        if (at >= model.size() || model[at] == '\n' || wideTab) {
          Change(at, 0, "o");
        } else if (CharLen(model, at) == 2) {
          Change(at, 2, "o ");
        } else {
          Change(at, 1, "o");
        }
      } else {
        snprintf(what, sizeof what, "step %d: undo and redo", step);
        std::string before = Doc();
        UndoExecute(u);
        ASSERT_EQ("", doc->Check()) << what;
        if (stored) {
          ASSERT_TRUE(FollowUndo(false)) << what;
        }
        RedoExecute(u);
        ASSERT_EQ(before, Doc()) << what;
        if (stored) {
          ASSERT_TRUE(FollowUndo(true)) << what;
        }
      }
      ASSERT_EQ("", doc->Check()) << what;
      ASSERT_EQ("", RingProblem()) << what;
      // The line-number cache survives edits below it: a line number read at a random row
      // must still be the count of line ends above it.
      const uint32_t probe = (uint32_t)rnd((int)doc->s->lastRow + 1);
      uint32_t ends = 0;
      for (uint32_t r = 0; r < probe; r++) ends += (doc->s->rows[r].flags & ROW_LINE_END) ? 1 : 0;
      ASSERT_EQ(ends + 1, RowToLineNumber(doc->t, probe)) << what << ", row " << probe;
      if (model.size() < 20000 || step % 100 == 0 || step == steps - 1) {
        ASSERT_EQ(model, Doc()) << what;
      }
      if (stored) {
        ASSERT_EQ("", stored->Problem()) << what;
      }
    }
    if (!stored) {
      ASSERT_GT(doc->s->committedPages, 0);
    }
    const std::string final = model;
    int undos = 0;
    while (u->ringEnd && undos < 100000) {
      UndoExecute(u);
      undos++;
      ASSERT_EQ("", doc->Check()) << "undo " << undos;
      if (stored) {
        ASSERT_TRUE(FollowUndo(false)) << "undo " << undos;
      }
    }
    ASSERT_EQ(original, Doc());
    EXPECT_EQ(0, ed.doc->modified) << "back at the loaded state";
    int redos = 0;
    while (RedoTopRecord(u) && redos < 100000) {
      RedoExecute(u);
      redos++;
      ASSERT_EQ("", doc->Check()) << "redo " << redos;
      if (stored) {
        ASSERT_TRUE(FollowUndo(true)) << "redo " << redos;
      }
    }
    ASSERT_EQ(final, Doc());
    ASSERT_EQ("", RingProblem());
  }
};

TEST_F(EditModel, RandomEditsUndoAllRedoAll) {
  Window(30, 100);
  Run(1, 600, 7000);
}

TEST_F(EditModel, RandomEditsOnSmallDocument) {
  Window(10, 40);
  Run(77, 1500, 3);
}

// The marks, a divided view's frozen place and the search range stay on the rows a model
// gives them through every edit, and undo and redo move them back and forth with the text.
TEST_F(EditModel, StoredRowsFollowEditsUndoAndRedo) {
  Window(20, 200);
  StoredRows rows;
  stored = &rows;
  Run(31, 1500, 40);
}

}  // namespace

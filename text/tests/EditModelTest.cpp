// Random edits through the editing commands against a std::string model, with the store's
// and the undo ring's checks after every step; then undo back to the start and redo to
// the end. The document outgrows the page budget so that rows go to the swap file.
#include <gtest/gtest.h>

#include "text/Rows.h"
#include "text/tests/EditTestSupport.h"

namespace {

// The same seed gives the same run, so a failing step can be replayed. Results lie in 0..n-1, and
// n must be above 0. The shift drops the low 8 bits, which repeat after few steps in a generator
// with a power-of-two modulus.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed) {}
  int operator()(int n) {
    s = s * 1103515245u + 12345u;
    return (int)((s >> 8) % (uint32_t)n);
  }
};

// maxLen bounds the target length, not the result: the last piece goes in whole, so with a target
// of 5 and 4 bytes so far, "xyz" makes 7. Whole pieces keep a double-byte character from being
// cut.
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
  // The walk starts at offset 0 because a trail byte such as A0 also passes for a lead byte when
  // seen alone. In "a" 82 A0 "b", want 2 falls inside the pair and gives 1. A want at or past the
  // end gives the size.
  size_t at = 0;
  while (at < m.size()) {
    size_t n = m[at] == '\n' ? 1 : CharLen(m, at);
    if (at + n > want) break;
    at += n;
  }
  return at;
}

struct EditModel : EditFixture {
  void Run(uint32_t seed, int steps, int startLines) {
    Rng rnd(seed);
    std::string start;
    for (int i = 0; i < startLines; i++) start += "line " + std::to_string(i) + " " + std::string(40 + i % 50, 'k') + "\n";
    Text(start);
    UndoClear(u);
    std::string model = Doc();
    ASSERT_EQ(start, model);
    const std::string original = model;
    char what[160] = "";
    for (int step = 0; step < steps; step++) {
      size_t at = CharStart(model, (size_t)rnd((int)model.size() + 1));
      int op = rnd(10);
      if (op <= 2) {
        std::string piece = RandomPiece(rnd, rnd(8) == 0 ? 300 : 12, true);
        snprintf(what, sizeof what, "step %d: insert %zu bytes at %zu", step, piece.size(), at);
        CaretAt(at);
        InsertStringAtCaret(e, piece.c_str());
        model.insert(at, Lines(piece));
      } else if (op == 3) {
        snprintf(what, sizeof what, "step %d: type at %zu", step, at);
        CaretAt(at);
        if (rnd(3) == 0) {
          InsertCharAtCaret(e, 0x82a0, 0);
          model.insert(at, "\x82\xa0");
        } else {
          InsertCharAtCaret(e, 'c', 0);
          model.insert(at, "c");
        }
      } else if (op == 4) {
        snprintf(what, sizeof what, "step %d: enter at %zu", step, at);
        CaretAt(at);
        InsertNewline(e);
        model.insert(at, "\n");
      } else if (op == 5) {
        snprintf(what, sizeof what, "step %d: delete at %zu", step, at);
        CaretAt(at);
        DeleteCharAtCaret(e, 0);
        if (at < model.size()) model.erase(at, model[at] == '\n' ? 1 : CharLen(model, at));
      } else if (op == 6) {
        snprintf(what, sizeof what, "step %d: backspace at %zu", step, at);
        CaretAt(at);
        BackspaceCommand(e);
        if (at > 0) {
          // at is itself a character start, so at - 1 lies in the character before it and
          // CharStart finds that one's first byte.
          size_t prev = CharStart(model, at - 1);
          model.erase(prev, at - prev);
        }
      } else if (op == 7) {
        // CharStart stops at the size, so a span that runs over the end selects up to the end. The
        // span can also be empty, and then neither side may change.
        size_t to = CharStart(model, at + (size_t)rnd(rnd(6) == 0 ? 2000 : 60));
        if (to > model.size()) to = model.size();
        snprintf(what, sizeof what, "step %d: delete selection %zu..%zu", step, at, to);
        Select(at, to);
        DeleteSelection(e);
        if (to > at) model.erase(at, to - at);
      } else if (op == 8) {
        snprintf(what, sizeof what, "step %d: overwrite at %zu", step, at);
        CaretAt(at);
        // A TAB wider than one cell takes the character in front of it.
        bool wideTab = at < model.size() && model[at] == '\t' &&
                       ByteToDisplayColumn(doc->t, tv.nRow, tv.nCol + 1) - ByteToDisplayColumn(doc->t, tv.nRow, tv.nCol) > 1;
        OverwriteCharAtCaret(e, 'o', 0);
        if (at >= model.size() || model[at] == '\n' || wideTab) {
          model.insert(at, "o");
        } else if (CharLen(model, at) == 2) {
          // The space fills the second cell of the pair, so the text behind it keeps its column.
          model.replace(at, 2, "o ");
        } else {
          model.replace(at, 1, "o");
        }
      } else {
        snprintf(what, sizeof what, "step %d: undo and redo", step);
        std::string before = Doc();
        UndoExecute(u);
        ASSERT_EQ("", doc->Check()) << what;
        RedoExecute(u);
        ASSERT_EQ(before, Doc()) << what;
      }
      ASSERT_EQ("", doc->Check()) << what;
      ASSERT_EQ("", RingProblem()) << what;
      // Comparing the whole text costs time in proportion to its size, so from 20000 bytes on it
      // is done at every hundredth step and the last; the checks above still run on each step.
      if (model.size() < 20000 || step % 100 == 0 || step == steps - 1) ASSERT_EQ(model, Doc()) << what;
    }
    ASSERT_GT(doc->s->committedPages, 0);
    const std::string final = model;
    int undos = 0;
    while (u->ringEnd && undos < 100000) {
      UndoExecute(u);
      undos++;
      ASSERT_EQ("", doc->Check()) << "undo " << undos;
    }
    ASSERT_EQ(original, Doc());
    EXPECT_EQ(0, ed.modified) << "back at the loaded state";
    int redos = 0;
    while (RedoTopRecord(u) && redos < 100000) {
      RedoExecute(u);
      redos++;
      ASSERT_EQ("", doc->Check()) << "redo " << redos;
    }
    ASSERT_EQ(final, Doc());
    ASSERT_EQ("", RingProblem());
  }
};

// 7000 lines of about 75 bytes make some 528,000 bytes, so the text is compared at steps 0, 100 to
// 500 and 599.
TEST_F(EditModel, RandomEditsUndoAllRedoAll) {
  Window(30, 100);
  Run(1, 600, 7000);
}

// The three lines start with 147 bytes, so edits crowd around the same places, and the start and
// end of the text come up far more often than in the large run.
TEST_F(EditModel, RandomEditsOnSmallDocument) {
  Window(10, 40);
  Run(77, 1500, 3);
}

}  // namespace

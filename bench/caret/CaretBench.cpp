// Caret movement over a large document: 100,000 single-row steps down (the view scrolls one
// row per step past the margin, nothing is painted) at the top of a 100 MB document of
// Japanese text and at its end, and the jumps to the start and the end of the file on
// 100 MB against 1 KB. The caret runs on a real text store and a real view state without a
// window, so only the caret's own work and the store's row access are timed.
//
// Lines of the form "NAME: ours X, peer Y, ratio Z" (ratio = peer / ours): for the steps
// the peer column is the time per step at the top and ours the time at the end (goal: the
// same within noise, ratio near 1); for the jumps the peer column is the 1 KB time and ours
// the 100 MB time (goal: at most 2x, ratio >= 0.5). The figures with logical line numbers
// on (CorrectLineNo, ShowLineNo) follow as a second set.
#include <windows.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "bench/BenchClock.h"
#include "bench/BenchText.h"
#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "platform/MessageBoxHook.h"
#include "platform/PipelineKnobs.h"
#include "edit/Caret.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/RowEdit.h"
#include "text/TextStore.h"

namespace {

uint64_t g_seed = 0x2545F4914F6CDD1Dull;
uint32_t Rand() {
  g_seed ^= g_seed << 13;
  g_seed ^= g_seed >> 7;
  g_seed ^= g_seed << 17;
  return (uint32_t)g_seed;
}

// Lines of kana, kanji, ASCII and punctuation (Shift-JIS), mostly short, some long.
std::string MakeText(size_t total) {
  static const char* const words[] = {"\x82\xB1\x82\xEA\x82\xCD", "\x83\x65\x83\x4C\x83\x58\x83\x67",
                                      "\x93\xFA\x96\x7B\x8C\xEA", "\x95\xB6\x8E\x9A", "\x81\x41", "\x81\x42",
                                      "\x82\xC5\x82\xB7", "abc ", "2026 ", "\t", "\x8A\xBF\x8E\x9A"};
  std::string text;
  text.reserve(total + 16384);
  while (text.size() < total) {
    uint32_t k = Rand() % 1000;
    size_t len = k < 5 ? 2000 + Rand() % 3000 : k < 100 ? 200 + Rand() % 400 : Rand() % 120;
    size_t start = text.size();
    while (text.size() - start < len) text += words[Rand() % 11];
    text += '\n';
  }
  return text;
}

// A document as the editor holds one: no page protection, lines up to 20 million bytes.
struct Document : BenchText {
  explicit Document(uint32_t cacheMaxMb) : BenchText(cacheMaxMb, 20000000, false) {}
};

// A caret over a document in a view of 40 rows and 100 columns without a window.
struct Caret {
  SettingsRecord* settings;
  CFontSet* fontSet;
  ViewDrawState* view;
  ViewDrawHost viewHost = {};
  CaretHost host = {};
  TextView tv = {};
  Caret(Document& d, bool lineNumbers) {
    settings = new SettingsRecord();
    ClearSettingsRecord(settings);
    settings->fields.env.CaretKeeps = 6;
    settings->fields.env.DosCaretInv = 1;
    settings->fields.config.more.CorrectLineNo = lineNumbers;
    settings->fields.config.more.ShowLineNo = lineNumbers;
    fontSet = new CFontSet();
    InitFontSet(fontSet, nullptr, 0, settings);
    view = static_cast<ViewDrawState*>(calloc(1, sizeof(ViewDrawState)));
    InitViewDrawState(view, nullptr, &viewHost, fontSet, settings);
    view->text = d.t;
    view->textBase = d.t->textBase;
    view->geometry.visibleRows = 40;
    view->geometry.visibleColumns = 100;
    view->geometry.textAreaHeight = 40 * fontSet->rowPitch;
    view->geometry.textAreaWidth = view->geometry.textExtent = 100 * fontSet->charWidth;
    InitTextView(&tv, nullptr, d.t, view, &host);
    UpdateScrollMargins(&tv, 0);
  }
  ~Caret() {
    free(view);
    delete fontSet;
    FreeSettingsRecord(settings);
    delete settings;
  }
  void Top() {
    view->topRow = 0;
    view->topLineNumber = 1;
    MoveCaretTo(&tv, 0, 0, PLACE_JUMP);
  }
};

// Seconds per step of n single-row steps down from the row.
double StepsDown(Caret& c, uint32_t fromRow, int n) {
  MoveCaretTo(&c.tv, fromRow, 0, PLACE_JUMP);
  double t0 = BenchSeconds();
  for (int i = 0; i < n; i++) CaretDown(&c.tv, 1);
  double t = BenchSeconds() - t0;
  if (c.tv.nRow != fromRow + (uint32_t)n) fprintf(stderr, "the caret went to row %u, not %u\n", c.tv.nRow, fromRow + n);
  return t / n;
}

// Seconds of one jump to the start of the file and one back to its end (Ctrl+Home and
// Ctrl+End, each a far jump that scrolls the whole text), per pair.
double JumpsHomeAndEnd(Caret& c, int pairs) {
  c.Top();
  double t0 = BenchSeconds();
  for (int i = 0; i < pairs; i++) {
    GoFileTop(&c.tv);
    GoFileBottom(&c.tv);
  }
  double t = BenchSeconds() - t0;
  if (c.tv.nRow != c.tv.text->store->lastRow) fprintf(stderr, "the caret is not on the last row\n");
  return t / pairs;
}

void Report(const char* name, double ours, double peer, const char* unit, double scale, const char* note) {
  printf("%s: ours %.3f %s, peer %.3f %s, ratio %.2f  %s\n", name, ours * scale, unit, peer * scale, unit,
         ours > 0 ? peer / ours : 0.0, note);
}

void Run(Document& big, Document& small, bool lineNumbers) {
  const char* suffix = lineNumbers ? ", line numbers on" : "";
  const int steps = 100000;
  char name[128];
  Caret c(big, lineNumbers);
  if (big.s->lastRow < 2u * steps) {
    fprintf(stderr, "the document has fewer than %d rows\n", 2 * steps);
    return;
  }
  const uint32_t endStart = big.s->lastRow - (uint32_t)steps - 1;
  // Each position twice, the better time kept: the first pass also pays for page faults.
  double top = 1e9, end = 1e9;
  for (int round = 0; round < 2; round++) {
    top = std::min(top, StepsDown(c, 0, steps));
    end = std::min(end, StepsDown(c, endStart, steps));
  }
  snprintf(name, sizeof name, "caret down per step, end of 100MB vs top%s", suffix);
  Report(name, end, top, "us", 1e6, "(peer: the same steps at the top; goal ratio near 1)");
  const int pairs = lineNumbers ? 200 : 20000;
  double bigJump = JumpsHomeAndEnd(c, pairs);
  Caret k(small, lineNumbers);
  double smallJump = JumpsHomeAndEnd(k, pairs);
  snprintf(name, sizeof name, "file start and end jumps, 100MB vs 1KB%s", suffix);
  Report(name, bigJump, smallJump, "us", 1e6, "(peer: the same jumps in 1 KB; goal ratio >= 0.5)");
}

}  // namespace

int main(int argc, char** argv) {
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  size_t megabytes = argc > 1 ? (size_t)atoi(argv[1]) : 100;
  std::string text = MakeText(megabytes << 20);
  Document big((uint32_t)(megabytes * 13 / 10 + 8));
  if (!big.Build(text)) {
    fprintf(stderr, "the %zu MB document could not be built\n", megabytes);
    return 1;
  }
  std::string little = MakeText(1024);
  Document small(8);
  if (!small.Build(little)) return 1;
  printf("# Caret: %zu MB document of %u rows; 1 KB document of %u rows; view of 40 rows, no window.\n", megabytes,
         big.s->lastRow, small.s->lastRow);
  Run(big, small, false);
  Run(big, small, true);
  return 0;
}

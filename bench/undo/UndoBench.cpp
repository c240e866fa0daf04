// Undo and redo of one large group: a replace of 100,000 small pieces spread over a 100 MB
// document, made as a replace-all makes it (one group; each piece a selection replaced by
// text), then the undo of the whole group and its redo. The editing code runs on a real
// text store, caret and view state without a window, so only the edits, the undo ring and
// its replay are timed.
//
// Lines "NAME: ours X, peer Y, ratio Z" (ratio = peer / ours): the peer column is the time
// of making the edits, ours the undo (and the redo) of them (goal: at most 2x, ratio >= 0.5).
#include <windows.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench/BenchClock.h"
#include "bench/BenchText.h"
#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "platform/MessageBoxHook.h"
#include "edit/Caret.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "text/TextCheck.h"
#include "text/TextStore.h"
#include "edit/Undo.h"

namespace {

constexpr int kPieces = 100000;
constexpr size_t kLineBytes = 100;   // with its line end

// Lines of 98 bytes: an eight-digit number, then Japanese text and ASCII.
std::string MakeText(size_t total) {
  std::string text;
  text.reserve(total + 256);
  char line[160];
  for (int n = 0; text.size() < total; n++) {
    snprintf(line, sizeof line,
             "%08d \x82\xB1\x82\xEA\x82\xCD\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42 "
             "undo bench text of the editor, replaced piece by piece %010d....",
             n, n);
    std::string l(line);
    l.resize(kLineBytes - 1, '.');
    text += l + '\n';
  }
  return text;
}

// A document of the editor's kind with its caret, view, undo ring and editing part.
struct Editing {
  BenchText doc;
  SettingsRecord* settings = new SettingsRecord();
  CFontSet* fontSet = new CFontSet();
  ViewDrawState* view = static_cast<ViewDrawState*>(calloc(1, sizeof(ViewDrawState)));
  ViewDrawHost viewHost = {};
  CaretHost caretHost = {};
  EditHost editHost = {};
  TextView tv = {};
  EditState ed = {};
  UndoState undo = {};

  explicit Editing(uint32_t cacheMb) : doc(cacheMb, 20000000, false) {
    ClearSettingsRecord(settings);
    settings->fields.env.UndoBuffer = 10240;
    InitFontSet(fontSet, nullptr, 0, settings);
    InitViewDrawState(view, nullptr, &viewHost, fontSet, settings);
    editHost.messageBox = [](EditHost*, const char*, UINT) { return IDOK; };
    // "Undo replace all": all in one action.
    editHost.askUndoReplaceAll = [](EditHost*, int* oneByOne) {
      *oneByOne = 0;
      return 1;
    };
  }
  bool Bind() {
    doc.t->layout.wrapColumn = 4000;
    view->text = doc.t;
    view->textBase = doc.t->textBase;
    view->geometry.visibleRows = 40;
    view->geometry.visibleColumns = 100;
    InitTextView(&tv, nullptr, doc.t, view, &caretHost);
    EditBind(&ed, nullptr, doc.t, &tv, view, &undo, &editHost, nullptr);
    return UndoBufferInit(&undo, 0) != 0;
  }
  ~Editing() {
    UndoBufferFree(&undo);
    free(view);
    delete fontSet;
    FreeSettingsRecord(settings);
    delete settings;
  }
  // The eight digits at the start of a row.
  std::string Head(uint32_t row) {
    static char bytes[TEXT_PAGE_BYTES];
    int n = PeekRowBytes(doc.t, row, bytes);
    return std::string(bytes, n >= 8 ? 8 : (n > 0 ? n : 0));
  }
};

}  // namespace

int main(int argc, char** argv) {
  SetPlatformMessageBoxHook([](HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; });
  const size_t megabytes = argc > 1 ? (size_t)atoi(argv[1]) : 100;
  const std::string text = MakeText(megabytes << 20);
  Editing w((uint32_t)(megabytes * 13 / 10 + 8));
  if (!w.doc.Build(text) || !w.Bind()) {
    fprintf(stderr, "the %zu MB document could not be built\n", megabytes);
    return 1;
  }
  const uint32_t rows = w.doc.s->lastRow;
  const uint32_t stride = rows / kPieces;
  if (stride < 1) {
    fprintf(stderr, "the document has fewer than %d rows\n", kPieces);
    return 1;
  }
  // The pieces: the eight digits of every stride-th row become letters.
  double t0 = BenchSeconds();
  UndoBeginGroup(&w.undo);
  for (int i = 0; i < kPieces; i++) {
    const uint32_t row = (uint32_t)i * stride;
    PlaceCaretAt(&w.tv, row, 0);
    EditSetSelection(&w.ed, row, 0, row, 8, 0);
    ReplaceSelectionWithText(&w.ed, "ABCDEFGH");
  }
  UndoEndGroupEx(&w.undo, 1);
  const double edits = BenchSeconds() - t0;
  const uint32_t last = (uint32_t)(kPieces - 1) * stride;
  if (w.Head(0) != "ABCDEFGH" || w.Head(last) != "ABCDEFGH") {
    fprintf(stderr, "the replacements did not go in\n");
    return 1;
  }
  t0 = BenchSeconds();
  UndoExecute(&w.undo);
  const double undo = BenchSeconds() - t0;
  if (w.Head(0) != "00000000" || w.Head(last) != text.substr((size_t)last * kLineBytes, 8)) {
    fprintf(stderr, "the undo did not take the group back whole (%s, %s; edits %.3f s, undo %.3f s; ring %u of %u bytes, floor %u)\n",
            w.Head(0).c_str(), w.Head(last).c_str(), edits, undo, w.undo.ringEnd, w.undo.capacity, w.undo.groupFloor);
    return 1;
  }
  t0 = BenchSeconds();
  RedoExecute(&w.undo);
  const double redo = BenchSeconds() - t0;
  if (w.Head(0) != "ABCDEFGH" || w.Head(last) != "ABCDEFGH") {
    fprintf(stderr, "the redo did not bring the group back whole\n");
    return 1;
  }
  printf("# %d pieces replaced in one undo group over a %zu MB document of %u rows, no window\n", kPieces, megabytes,
         rows);
  printf("undo of the group vs making it: ours %.3f s, peer %.3f s, ratio %.2f (goal: at least 0.5)\n", undo, edits,
         edits / undo);
  printf("redo of the group vs making it: ours %.3f s, peer %.3f s, ratio %.2f (goal: at least 0.5)\n", redo, edits,
         edits / redo);
  return 0;
}

#include "edit/Reflow.h"

#include <windows.h>

#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/EditInt.h"
#include "text/Flow.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

// A position kept across the re-layout as its logical line and byte offset.
struct KeptPosition {
  uint32_t line, offset;
};

KeptPosition Keep(CText* t, uint32_t row, int32_t col) {
  KeptPosition k;
  EditLineOf(t, row, col, &k.line, &k.offset);
  return k;
}

void Restore(CText* t, const KeptPosition& k, uint32_t* row, int32_t* col) { EditRowOf(t, k.line, k.offset, row, col); }

}  // namespace

int ReflowWholeDocument(CText* t, TextView* caret, ViewDrawState* view) {
  if (!t || !t->store || t->store->lastRow == 0) return 0;
  if (view && view->relayoutActive) return 0;
  if (view) {
    view->relayoutActive = 1;
    view->relayoutRowLimit = t->store->lastRow;
  }

  KeptPosition caretAt = {}, top = {}, selStart = {}, selEnd = {};
  if (caret) caretAt = Keep(t, caret->nRow, caret->nCol);
  if (view) {
    top = Keep(t, view->topRow, 0);
    selStart = Keep(t, static_cast<uint32_t>(view->selection.startRow), view->selection.startByte);
    selEnd = Keep(t, static_cast<uint32_t>(view->selection.endRow), view->selection.endByte);
  }
  if (t->folds) FoldsToLineNumbers(t->folds);
  TextHost* host = t->instance;
  if (host && host->rewrapStarting) host->rewrapStarting(host);

  int ok = 1;
  t->lineCacheLine = 0;
  for (uint32_t row = 0; row < t->store->lastRow;) {
    if (!RewrapLine(t, row)) {
      ok = 0;
      break;
    }
    NextLineStartRow(t, &row);
  }
  t->lineCacheLine = 0;

  if (t->folds) FoldsFromLineNumbers(t->folds);
  if (host && host->rewrapEnded) host->rewrapEnded(host);
  if (view) {
    uint32_t row;
    int32_t col;
    Restore(t, top, &row, &col);
    view->topRow = row;
    Restore(t, selStart, &row, &col);
    view->selection.startRow = static_cast<int32_t>(row);
    view->selection.startByte = col;
    Restore(t, selEnd, &row, &col);
    view->selection.endRow = static_cast<int32_t>(row);
    view->selection.endByte = col;
    view->relayoutActive = 0;
    view->relayoutRowLimit = 0;
  }
  if (caret) {
    uint32_t row;
    int32_t col;
    Restore(t, caretAt, &row, &col);
    if (view && view->textWindow) MoveCaretTo(caret, row, col, 0);
    else PlaceCaretAt(caret, row, col);
  }
  if (view && view->textWindow) InvalidateRect(view->textWindow, nullptr, FALSE);
  return ok;
}

#include "window/DispatchSelection.h"

#include "shell/EditorInstance.h"
#include "draw/CaretRows.h"
#include "draw/SelectionRepaint.h"
#include "highlight/ColorView.h"
#include "edit/CaretPlace.h"
#include "text/MarkerWalk.h"
#include "text/TextStore.h"
#include "bars/Toolbar.h"

namespace {

EditorInstance* Of(CaretHost* host) { return static_cast<EditorInstance*>(host->context); }

void RepaintRows(EditorInstance* instance, uint32_t a, uint32_t b) {
  ViewDrawState* view = &instance->view;
  if (!view->textWindow) return;
  if (a > b) {
    uint32_t t = a;
    a = b;
    b = t;
  }
  int first = (int)a - (int)view->topRow;
  int end = (int)b - (int)view->topRow + 1;
  InvalidateScreenRows(view, first < 0 ? 0 : first, end);
}

// The colouring's copy and the edit part's byte from the engine's selection.
void Publish(EditorInstance* instance) {
  EditState* e = &instance->editing;
  ColorView* cv = instance->colorView;
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = 0, c1 = 0;
  const int shown = EditSelectionRange(e, &r0, &c0, &r1, &c1);
  const uint8_t before = instance->edit.selection;
  instance->edit.selection = shown ? (e->box ? 2 : 1) : 0;
  if ((before != 0) != (instance->edit.selection != 0)) UpdateEditButtons(instance);
  // The view's own flags, which its geometry code (the selection repaints, the ruler) reads.
  instance->view.selectionShown = shown ? 1 : 0;
  instance->view.selectionBox = shown && e->box ? 1 : 0;
  if (!cv) return;
  ViewSelection& s = cv->selection;
  s.shown = shown;
  s.box = shown && e->box;
  s.firstRow = r0;
  s.lastRow = r1;
  s.startColumn = c0;
  s.endColumn = c1;
  if (s.box) {
    const ViewSelectionExtent& x = instance->view.selection;
    s.boxLeft = x.startColumn < x.endColumn ? x.startColumn : x.endColumn;
    s.boxRight = x.startColumn < x.endColumn ? x.endColumn : x.startColumn;
  }
}

SelectionCaret CaretPlace(EditorInstance* instance) {
  const TextView& v = instance->caret;
  return {v.nRow, v.nCol, v.nDispCol, v.xInLine};
}

void Activate(CaretHost* host, int box) { BeginSelectionAtCaret(Of(host), box); }
void Cancel(CaretHost* host, int) { CancelSelectionNow(Of(host)); }
void Follow(CaretHost* host) { SelectionFollowCaret(Of(host)); }

}  // namespace

void BeginSelectionAtCaret(EditorInstance* instance, int box) {
  if (instance->editing.selectionExists) CancelSelectionNow(instance);
  // The ends live in the view; the view's selection code keeps them ordered and repaints
  // only what a move of the caret changes. The engine reads the same ends.
  const SelectionCaret caret = CaretPlace(instance);
  ActivateSelection(&instance->view, box, &caret);
  EditState* e = &instance->editing;
  e->selectionExists = 1;
  e->box = box ? 1 : 0;
  e->selectionInProgress = 1;
  const uint8_t before = instance->edit.selection;
  instance->edit.selection = box ? 2 : 1;
  // Cut and Copy come alive with it (a selection made by keys passes nowhere else).
  if (!before) UpdateEditButtons(instance);
  // The caret line does not run through a selection.
  RepaintCaretRows(&instance->view, -1, 1);
}

void SelectionFollowCaret(EditorInstance* instance) {
  EditState* e = &instance->editing;
  if (!e->selectionExists || !e->selectionInProgress) return;
  const SelectionCaret caret = CaretPlace(instance);
  // A line selection (Begin line selection) keeps its anchor's line whichever way it grows.
  instance->view.lineSelecting = instance->mouse.lineSelection && !e->box;
  instance->view.lineAnchorRow = instance->mouse.lineAnchor;
  if (!instance->view.selectionShown) ActivateSelection(&instance->view, e->box, &caret);
  else RepaintSelectionChange(&instance->view, &caret);
}

void CancelSelectionNow(EditorInstance* instance) {
  EditState* e = &instance->editing;
  ViewDrawState* view = &instance->view;
  // The ranges of a multiple selection end with it.
  if (instance->doc.text.store && FreeMarkerLayer(&instance->doc.text, MARKER_LAYER_MULTI_SELECTION)) {
    e->multiMode = 0;
    if (view->textWindow) InvalidateRect(view->textWindow, nullptr, FALSE);
  }
  const bool had = e->selectionExists || view->selectionShown;
  if (e->selectionExists) EditClearSelection(e);
  instance->input.keyboardSelection = 0;
  instance->mouse.lineSelection = 0;
  view->lineSelecting = 0;
  if (view->selectionShown) CancelSelection(view);
  Publish(instance);
  // The caret's row takes the caret line again.
  if (had && view->caretScreenRow < 0 && instance->caret.text) RepaintCaretRows(view, instance->caret.nScreenRow, 1);
}

void SelectRange(EditorInstance* instance, uint32_t startRow, int32_t startCol, uint32_t endRow, int32_t endCol) {
  CancelSelectionNow(instance);
  EditSetSelection(&instance->editing, startRow, startCol, endRow, endCol, 0);
  Publish(instance);
  RepaintRows(instance, startRow, endRow);
}

void SetSelectionEnds(EditorInstance* instance, uint32_t row0, int32_t col0, uint32_t row1, int32_t col1, int box) {
  if (row0 == row1 && col0 == col1) {
    CancelSelectionNow(instance);
    return;
  }
  if (row1 < row0 || (row1 == row0 && col1 < col0)) {
    const uint32_t r = row0;
    row0 = row1, row1 = r;
    const int32_t c = col0;
    col0 = col1, col1 = c;
  }
  EditSetSelection(&instance->editing, row0, col0, row1, col1, box);
  ShowSelectionChange(instance);
}

int SelectionEnds(EditorInstance* instance, uint32_t* row0, int32_t* col0, uint32_t* row1, int32_t* col1) {
  return EditSelectionRange(&instance->editing, row0, col0, row1, col1);
}

void ShowSelectionChange(EditorInstance* instance) {
  ColorView* cv = instance->colorView;
  if (cv && cv->selection.shown) RepaintRows(instance, cv->selection.firstRow, cv->selection.lastRow);
  Publish(instance);
  if (cv && cv->selection.shown) RepaintRows(instance, cv->selection.firstRow, cv->selection.lastRow);
}

void SelectAllText(EditorInstance* instance) {
  CText* t = &instance->doc.text;
  if (!t->rows || !t->store) return;
  // In range edit only the range is the text.
  const ClientPart* client = &instance->client;
  uint32_t first = 0, last = t->store->lastRow;
  if (client->rangeEditState) {
    first = client->rangeFirstRow < last ? client->rangeFirstRow : last;
    if (client->rangeLastRow < last && client->rangeLastRow >= first) last = client->rangeLastRow;
  }
  // The document's last row ends in the 5-byte "[EOF]" mark, which no selection takes.
  const int32_t length = (int32_t)RowLength(&t->store->rows[last]);
  const int32_t end = last == t->store->lastRow && length >= 5 ? length - 5 : length;
  SelectRange(instance, first, 0, last, end);
  // The caret goes to the start, where the view then stands.
  MoveCaretTo(&instance->caret, first, 0, PLACE_SCROLL);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void SyncSelectionShown(EditorInstance* instance) {
  ColorView* cv = instance->colorView;
  const bool shown = cv && cv->selection.shown;
  if (!instance->editing.selectionExists && (shown || instance->edit.selection)) {
    const uint32_t first = shown ? cv->selection.firstRow : 0, last = shown ? cv->selection.lastRow : 0;
    instance->input.keyboardSelection = 0;
    Publish(instance);
    if (shown) RepaintRows(instance, first, last);
  }
}

void FillSelectionCallbacks(CaretHost* host) {
  host->activateSelection = Activate;
  host->cancelSelection = Cancel;
  host->selectionFollowsCaret = Follow;
}

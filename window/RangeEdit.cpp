#include "window/RangeEdit.h"

#include <windows.h>

#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "highlight/ColorView.h"
#include "edit/CaretPlace.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "window/DispatchSelection.h"
#include "window/Folding.h"
#include "window/ViewScrolling.h"
#include "window/WindowLayout.h"

namespace {

bool HasText(EditorInstance* instance) { return instance->doc.text.rows && instance->doc.text.store; }
uint32_t State(EditorInstance* instance) { return static_cast<uint32_t>(instance->client.rangeEditState); }
void SetState(EditorInstance* instance, uint32_t state) { instance->client.rangeEditState = static_cast<int32_t>(state); }

FoldList* ActiveFolds(CText* t) { return t->foldActive && t->folds && t->folds->count > 0 ? t->folds : nullptr; }

void RepaintWhole(EditorInstance* instance, uint32_t stateBefore) {
  // The headline bar comes with range edit and goes with it: the client is laid out again.
  if ((stateBefore != 0) != (State(instance) != 0)) RelayoutClient(instance, 0);
  // The title tells range edit and whether a selection made it.
  if (stateBefore != State(instance) && instance->program && instance->program->updateWindowTitle)
    instance->program->updateWindowTitle(instance);
  UpdateScrollBarsAndHBar(instance);
  InvalidateColorCache(&instance->doc.text);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  if (instance->hwndFrame) InvalidateRect(instance->hwndFrame, nullptr, FALSE);   // the headline bar
}

void RangeOff(EditorInstance* instance) {
  instance->rangeEditRows.on = 0;
  RangeEditFollowRows(instance);
}

// The rows of the list entry around the caret, as the file type's list finds them (a
// function in the function list, a heading's section in the outline tree): its head row
// and the row its range ends before (the next head, or the last row), untrimmed. False
// when no entry holds it.
bool EntryAroundCaret(EditorInstance* instance, uint32_t* first, uint32_t* end) {
  uint32_t entryFirst = 0, entryEnd = 0;
  int found = 0;
  if (!HeadlineEntryAt(instance, instance->caret.nRow, 2, &entryFirst, &entryEnd, &found) || !found) return false;
  *first = entryFirst, *end = entryEnd;
  return true;
}

// Steps 2 and 3 of entering (also a nested block range taken again after a level is
// left). The state word is set by the caller.
void TakeRange(EditorInstance* instance, bool fromSelection) {
  CText* t = &instance->doc.text;
  TextPageStore* s = t->store;
  TextView* v = &instance->caret;
  const uint32_t caretRow = v->nRow;
  const int32_t caretCol = v->nCol;
  uint32_t first = 0, end = s->lastRow;
  uint32_t r0, r1;
  int32_t c0, c1;
  if (fromSelection && SelectionEnds(instance, &r0, &c0, &r1, &c1)) {
    first = r0;
    LineStartRow(t, &first);
    end = r1;
    if (!(c1 == 0 && IsLineStartRow(t, r1))) NextLineStartRow(t, &end);
  } else {
    // The entry's lines, found over the whole document, and at least the caret's line
    // (all there is when no entry holds it).
    uint32_t entryFirst = caretRow, entryEnd = 0;
    EntryAroundCaret(instance, &entryFirst, &entryEnd);
    first = entryFirst;
    LineStartRow(t, &first);
    uint32_t after = caretRow;
    NextLineStartRow(t, &after);
    end = entryEnd > after ? entryEnd : after;
  }
  if (end > s->lastRow) end = s->lastRow;
  if (instance->edit.selection) CancelSelectionNow(instance);
  if (first == 0 && end >= s->lastRow) {
    // The whole text: nothing to limit.
    SetState(instance, 0);
    RangeOff(instance);
    MoveCaretTo(v, caretRow, caretCol, PLACE_JUMP);
    return;
  }
  if (first < end && end < s->lastRow) {
    // The range ends before the line that follows it.
    --end;
  }
  if (FoldList* folds = ActiveFolds(t))
    if (SkipFoldedRows(folds, end) != end) FoldInfoRemoveAt(folds, end);
  instance->rangeEditRows.on = 1;
  instance->rangeEditRows.first = first;
  instance->rangeEditRows.last = end;
  RangeEditFollowRows(instance);
  ScrollToRangeStart(instance);
  // The caret goes back where it stood, inside the range.
  uint32_t row = caretRow;
  int32_t col = caretCol;
  if (row > end) row = end, col = 0;
  if (row < first) row = first, col = 0;
  MoveCaretTo(v, row, col, PLACE_JUMP);
}

}  // namespace

void RangeEditFollowRows(EditorInstance* instance) {
  const CaretEditableRange* r = &instance->rangeEditRows;
  instance->caretHost.editable = &instance->rangeEditRows;
  ClientPart* client = &instance->client;
  if (r->on) {
    client->rangeFirstRow = r->first;
    client->rangeLastRow = r->last;
  }
  if (ColorView* cv = instance->colorView) {
    cv->rangeEdit.on = r->on ? 1 : 0;
    cv->rangeEdit.firstRow = r->first;
    cv->rangeEdit.lastRow = r->last;
  }
}

void HoldRangeEdit(EditorInstance* instance, int32_t held[2], int release) {
  if (!release) {
    held[0] = instance->client.rangeEditState;
    held[1] = static_cast<int32_t>(instance->rangeEditRows.on);
    instance->client.rangeEditState = 0;
    instance->rangeEditRows.on = 0;
  } else {
    instance->client.rangeEditState = held[0];
    instance->rangeEditRows.on = static_cast<uint32_t>(held[1]);
  }
  RangeEditFollowRows(instance);
}

void RetakeRangeEdit(EditorInstance* instance) {
  const uint32_t state = State(instance);
  if (!HasText(instance) || !state || (state & kRangeEditFromSelection)) return;
  if (instance->edit.selection) CancelSelectionNow(instance);
  TakeRange(instance, false);
  RepaintWhole(instance, state);
}

void ScrollToRangeStart(EditorInstance* instance) {
  if (!HasText(instance) || !instance->client.rangeEditState || !instance->rangeEditRows.on) return;
  if (!(instance->config.live.fields.config.more.RangeEdit & kRangeEditScrollToStart)) return;
  const uint32_t top = instance->view.topRow, first = instance->rangeEditRows.first;
  if (top >= first) return;
  FoldList* folds = ActiveFolds(&instance->doc.text);
  const int rows = folds ? VisibleRowDistance(folds, top, first) : static_cast<int>(first - top);
  if (rows > 0) ScrollTextViewRows(instance, rows);
}

void SetRangeEdit(EditorInstance* instance, int enter) {
  if (!HasText(instance)) return;
  uint32_t state = State(instance);
  const uint32_t before = state;
  TextView* v = &instance->caret;
  if (!enter) {
    if (!state) return;
    if (instance->edit.selection) CancelSelectionNow(instance);
    if (state & kRangeEditFromSelection) state &= ~kRangeEditFromSelection;
    else --state;
    SetState(instance, state);
    if (!state) {
      RangeOff(instance);
      MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    } else {
      TakeRange(instance, false);
    }
    RepaintWhole(instance, before);
    return;
  }
  const bool fromSelection = instance->edit.selection != 0;
  if (fromSelection) state |= kRangeEditFromSelection;
  else state = (state & ~kRangeEditFromSelection) + 1;
  SetState(instance, state);
  TakeRange(instance, fromSelection);
  RepaintWhole(instance, before);
}

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/CaretRows.h"
#include "draw/ViewDrawState.h"
#include "platform/MessageBoxHook.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

const char kReadOnlyMessage[] = "Can not edit at read only mode.";
const char kUndoOverMessage[] = "Undo buffer over.\nUndo has canceled.";
const char kUndoInternalError[] = "Undo buffer internal error.";
const char kBoxStopQuestion[] = "When stopped BOX cut/delete, contents will be not completed.\nAre you sure?";
const char kBoxStopped[] = "Stopped BOX cut/delete process.\n(Processed from the under sequentially.) ";

void EditBind(EditState* e, void* instance, CText* text, TextView* caret, ViewDrawState* view, UndoState* undo,
              EditHost* host, EditDocumentFlags* doc) {
  static EditHost none = {};
  e->instance = instance;
  e->doc = doc ? doc : &e->ownDoc;
  e->text = text;
  e->caret = caret;
  e->view = view;
  e->undo = undo;
  e->host = host ? host : &none;
  if (undo && !undo->edit) UndoBind(undo, instance, e);
}

SettingsRecord* EditSettings(EditState* e) { return e && e->view ? e->view->settings : nullptr; }

void EditBeep(EditState* e) {
  if (e->host->errorBeep) e->host->errorBeep(e->host);
  else MessageBeep(MB_OK);
}

int EditMessageBox(EditState* e, const char* text, UINT flags) {
  if (e && e->host->messageBox) return e->host->messageBox(e->host, text, flags);
  return PlatformMessageBoxA(nullptr, text, nullptr, flags);
}

void EditSearchArea(EditState* e, SearchAreaRange* out) {
  memset(out, 0, sizeof *out);
  if (e->host->getSearchArea) e->host->getSearchArea(e->host, out);
}

int IsDocReadOnly(EditState* e) {
  if (e->doc->readOnly) return 1;
  return e->host->lockState && e->host->lockState(e->host) != EDIT_LOCK_NONE;
}

int ShowReadOnlyMessage(EditState* e) {
  int lock = e->host->lockState ? e->host->lockState(e->host) : EDIT_LOCK_NONE;
  if (lock == EDIT_LOCK_HANDOVER) {
    if (e->host->activateLockingWindow) e->host->activateLockingWindow(e->host);
    return 0;
  }
  if (!e->macroRunning && e->doc->readOnly) {
    EditMessageBox(e, kReadOnlyMessage, MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  return 0;
}

int CheckSelection(EditState* e) {
  if (!e->selectionExists && !IsDocReadOnly(e)) return 1;
  if (!ShowReadOnlyMessage(e)) EditBeep(e);
  return 0;
}

int CheckEditable(EditState* e) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return 0;
  }
  if (e->selectionExists) EditClearSelection(e);
  return 1;
}

// --- the selection ends (kept in the view for the painter) ------------------------------------
int EditSelectionRange(EditState* e, uint32_t* r0, int32_t* c0, uint32_t* r1, int32_t* c1) {
  if (!e->selectionExists || !e->view) return 0;
  const ViewSelectionExtent& s = e->view->selection;
  uint32_t ar = (uint32_t)s.startRow, br = (uint32_t)s.endRow;
  int32_t ac = s.startByte, bc = s.endByte;
  if (br < ar || (br == ar && bc < ac)) {
    uint32_t tr = ar;
    ar = br;
    br = tr;
    int32_t tc = ac;
    ac = bc;
    bc = tc;
  }
  *r0 = ar;
  *c0 = ac;
  *r1 = br;
  *c1 = bc;
  return 1;
}

void EditSetSelection(EditState* e, uint32_t startRow, int32_t startCol, uint32_t endRow, int32_t endCol, int box) {
  if (!e->view) return;
  ViewSelectionExtent& s = e->view->selection;
  s.startRow = (int32_t)startRow;
  s.startByte = startCol;
  s.endRow = (int32_t)endRow;
  s.endByte = endCol;
  s.startColumn = ByteToDisplayColumn(e->text, startRow, startCol);
  s.endColumn = ByteToDisplayColumn(e->text, endRow, endCol);
  e->selectionExists = 1;
  e->box = box ? 1 : 0;
}

void EditClearSelection(EditState* e) {
  e->selectionExists = 0;
  e->selectionInProgress = 0;
  e->box = 0;
  e->tsvColumnSelection = 0;
}

// --- repainting ----------------------------------------------------------------------------------
namespace {

int ScreenRowOf(EditState* e, uint32_t row) { return e->view ? (int)row - (int)e->view->topRow : (int)row; }

void RepaintFrom(EditState* e, int screenRow) {
  if (!e->view) return;
  int end = e->view->geometry.visibleRows + 1;
  if (screenRow < 0) screenRow = 0;
  if (screenRow < end) InvalidateScreenRows(e->view, screenRow, end);
}

void RepaintOne(EditState* e, int screenRow) {
  if (!e->view || screenRow < 0 || screenRow > e->view->geometry.visibleRows) return;
  InvalidateScreenRows(e->view, screenRow, screenRow + 1);
}

}  // namespace

void FlushEditRedraw(EditState* e, uint32_t row, int32_t column) {
  uint32_t bits = e->pendingRepaint;
  e->pendingRepaint = 0;
  if (!bits || !e->view) return;
  CText* t = e->text;
  if (row > t->store->lastRow) row = t->store->lastRow;
  if (bits & REPAINT_ALL) {
    RedrawAllRows(e->view);
  } else if (bits & REPAINT_FROM_ROW) {
    int d = ScreenRowOf(e, row);
    if (d > 0 && row > 0) RepaintOne(e, d - 1);
    RepaintFrom(e, d);
  } else if (bits & REPAINT_FROM_REWRAP) {
    uint32_t r = row;
    uint32_t c = (uint32_t)column;
    RedrawStartForChange(t, &r, &c);
    int d = ScreenRowOf(e, r);
    if ((bits & REPAINT_ROW_OR_PREVIOUS) && d > 0) d--;
    RepaintFrom(e, d);
  } else if (bits & REPAINT_ROW_OR_PREVIOUS) {
    uint32_t r = row;
    if (r > 0 && !(t->store->rows[r - 1].flags & ROW_LINE_END)) r--;
    RepaintOne(e, ScreenRowOf(e, r));
    if (r != row) RepaintOne(e, ScreenRowOf(e, row));
  } else {
    // One row, from the column or whole: the invalidation is of the whole row either way.
    RepaintOne(e, ScreenRowOf(e, row));
  }
}

// --- modification state ------------------------------------------------------------------------
void SetDocModified(EditState* e) {
  if (!e->doc->modified) {
    e->doc->modified = 1;
    if (e->host->modifiedChanged) e->host->modifiedChanged(e->host, 1);
  }
  // What an interrupted column computation measured no longer holds.
  e->widthsCached = 0;
  ScheduleAutoRelayout(e);
  UpdateEditEventTimer(e);
}

void UpdateEditEventTimer(EditState* e) {
  if (!e->host->updateEvent) return;
  if (e->multiEdit || e->multiEditByte || e->typingIntoBox || e->multipleDeletion || e->nestedEdits > 0 ||
      e->macroRunning) {
    e->host->updateEvent(e->host, 1, nullptr);
    return;
  }
  const int32_t values[6] = {e->caret ? (int32_t)e->caret->nRow : 0, e->caret ? e->caret->nCol : 0, e->newlineFlag,
                             e->lastTypedChar, e->editKind, 0};
  e->host->updateEvent(e->host, 0, values);
}

void NoteEditDone(EditState* e) {
  SetDocModified(e);
  if (e->caret) e->caret->nWantCol = e->caret->nDispCol;
  if (e->host->editDone) e->host->editDone(e->host);
}

namespace {

void MarkRows(EditState* e, uint32_t first, uint32_t last, int quiet) {
  CText* t = e->text;
  TextPageStore* s = t->store;
  if (last > s->lastRow) last = s->lastRow;
  if (first > last) first = last;
  uint32_t a = first, b = last;
  LineStartRow(t, &a);
  while (b < s->lastRow && !(s->rows[b].flags & ROW_LINE_END)) b++;
  if (t->lineCacheLine && t->lineCacheRow > a) t->lineCacheLine = 0;
  int fresh = 0;
  for (uint32_t r = a; r <= b; r++) {
    uint32_t& f = s->rows[r].flags;
    if (e->doc->docKind != 1) {
      if (!(f & ROW_CHANGED)) fresh = 1;
      f |= ROW_CHANGED;
    }
    f &= ~ROW_NOTHING_TO_COLOR;
  }
  if (fresh && !quiet && e->view) {
    // The line-number margin shows the marks: those rows are painted again.
    int d0 = ScreenRowOf(e, a), d1 = ScreenRowOf(e, b) + 1;
    if (d0 < 0) d0 = 0;
    if (d1 > e->view->geometry.visibleRows) d1 = e->view->geometry.visibleRows;
    if (d0 < d1) InvalidateScreenRows(e->view, d0, d1);
  }
}

}  // namespace

void MarkChangedRows(EditState* e, uint32_t firstRow, uint32_t lastRow) {
  NoteEditDone(e);
  MarkRows(e, firstRow, lastRow, 0);
  if (e->host->afterEditTimer) e->host->afterEditTimer(e->host);
}

void MarkChangedRowsQuiet(EditState* e, uint32_t firstRow, uint32_t lastRow) { MarkRows(e, firstRow, lastRow, 1); }

void AfterLineEdit(EditState* e) {
  NoteEditDone(e);
  uint32_t row = e->caret ? e->caret->nRow : 0;
  MarkRows(e, row, row, 0);
  if (e->host->afterEditTimer) e->host->afterEditTimer(e->host);
}

void ClearChangedLineMarks(EditState* e) {
  TextPageStore* s = e->text->store;
  int any = 0;
  for (uint32_t r = 0; r <= s->lastRow; r++) {
    if (s->rows[r].flags & ROW_CHANGED) any = 1;
    s->rows[r].flags &= ~ROW_CHANGED;
  }
  if (any && e->view) RedrawAllRows(e->view);
  if (e->undo) UndoMarkChangeMarksCleared(e->undo);
}

int InvalidateLineHighlight(EditState* e, uint32_t row) {
  CText* t = e->text;
  if (!t->layout.multiLineColoring || (int32_t)row < 0) return 0;
  uint32_t next = row;
  NextLineStartRow(t, &next);
  if (next > t->store->lastRow) return 0;
  // Without the colouring's own state machine here, a multi-line state is taken as possibly
  // changed: the colouring from the next line on is recomputed.
  ClearColorStateFrom(t, next);
  e->pendingRepaint |= REPAINT_FROM_REWRAP;
  return 1;
}

void EditProgressBegin(EditState* e, EditProgress* p, int32_t total, const char* text) {
  *p = EditProgress{};
  HWND window = e->view ? e->view->textWindow : nullptr;
  if (!window || e->macroRunning) return;
  ProgressBind(&p->box, window);
  p->box.tick = e->host->progressTick;
  ProgressInit(&p->box, 0, total, IDD_PROGRESS);
  ProgressSetText(&p->box, text);
  ProgressEnableCancel(&p->box, 1);
  p->open = 1;
}

int EditProgressStep(EditProgress* p) {
  if (!p->open) return 1;
  ProgressStep(&p->box, ++p->done);
  return !p->box.cancelled;
}

void EditProgressResume(EditProgress* p) { p->box.cancelled = 0; }

void EditProgressEnd(EditProgress* p) {
  if (p->open) ProgressClose(&p->box);
  p->open = 0;
}

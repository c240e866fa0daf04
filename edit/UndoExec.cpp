#include <string.h>

#include "config/SettingsRecord.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "edit/Undo.h"

namespace {

CText* Text(UndoState* u) { return u->edit->text; }

// (line, offset) of a record into (row, column), checked against the text; 0 on failure
// with the reason kept for the crash report.
int TakePosition(UndoState* u, uint32_t line, uint32_t offset, int isEnd, uint32_t* row, int32_t* col) {
  CText* t = Text(u);
  TextPageStore* s = t->store;
  uint32_t l = line, o = offset;
  TextLineColToRowCol(t, &l, &o);
  if (line == 0 || l > s->lastRow) {
    g_dwUndoCheckReason = isEnd ? 17 : 1;
    return 0;
  }
  uint32_t len = RowLength(&s->rows[l]);
  if (l == s->lastRow) len -= len >= 5 ? 5 : len;
  if (o > len) {
    g_dwUndoCheckReason = isEnd ? 19 : 3;
    return 0;
  }
  *row = l;
  *col = (int32_t)o;
  return 1;
}

void InternalError(UndoState* u) {
  ReportInternalError(kUndoInternalError, "Undo", __LINE__);
  UndoClear(u);
}

void SetRange(UndoState* u, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) {
  u->rangeStartRow = r0;
  u->rangeStartCol = c0;
  u->rangeEndRow = r1;
  u->rangeEndCol = c1;
}

void GiveBackArea(UndoState* u, const uint8_t* area) {
  EditState* e = u->edit;
  if (!e->host->setSearchArea) return;
  SearchAreaRange a;
  memcpy(&a, area, sizeof a);
  e->host->setSearchArea(e->host, &a);
}

// Marks of the logical lines the rows first..last touch, one byte per line.
void RestoreMarks(UndoState* u, uint32_t first, uint32_t last, const uint8_t* marks, uint32_t count) {
  CText* t = Text(u);
  TextPageStore* s = t->store;
  uint32_t r = first;
  LineStartRow(t, &r);
  // "[EOF]" alone is no line that carries a mark.
  auto marked = [&](uint32_t row) { return row < s->lastRow || RowLength(&s->rows[row]) > 5; };
  for (uint32_t i = 0; i < count && r <= last && marked(r); i++) {
    for (;;) {
      if (marks[i]) s->rows[r].flags |= ROW_CHANGED;
      else s->rows[r].flags &= ~ROW_CHANGED;
      int end = (s->rows[r].flags & ROW_LINE_END) != 0;
      r++;
      if (end || r > s->lastRow || !marked(r)) break;
    }
  }
}

void Finish(UndoState* u, int marksCleared, int insertion) {
  EditState* e = u->edit;
  if (marksCleared) {
    if (insertion) RefreshRangeEndRows(e);
    else AfterLineEdit(e);
  } else {
    SetDocModified(e);
  }
}

// Replays a range record (delete what came in) from `rec`; into: 0 the redo buffer, 1 the ring.
int ReplayRange(UndoState* u, const uint8_t* rec, int intoRing) {
  EditState* e = u->edit;
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!TakePosition(u, UndoGet32(rec + UR_START_LINE), UndoGet32(rec + UR_START_OFFSET), 0, &r0, &c0) ||
      !TakePosition(u, UndoGet32(rec + UR_END_LINE), UndoGet32(rec + UR_END_OFFSET), 1, &r1, &c1))
    return 0;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  // Text reaching past the edited range's last row is taken out with range edit ended.
  const CaretEditableRange* range = EditableRange(e);
  if (range && r1 > range->last && e->host->leaveRangeEdit) e->host->leaveRangeEdit(e->host);
  SetRange(u, r0, c0, r1, c1);
  if (intoRing) UndoSaveTextKeepRedo(u, &area);
  else RedoSaveText(u, &area);
  SetCaretRowCol(e->caret, r0, c0);
  DeleteTextRange(e, r0, r1, c0, c1, 1, 1);
  if (!rec[UR_MARKS_CLEARED]) {
    uint8_t m = rec[UR_MARK];
    RestoreMarks(u, e->caret->nRow, e->caret->nRow, &m, 1);
  }
  GiveBackArea(u, rec + UR_AREA);
  return 1;
}

// Replays a text record (insert what went).
int ReplayText(UndoState* u, const uint8_t* rec, int intoRing) {
  EditState* e = u->edit;
  uint32_t r0;
  int32_t c0;
  if (!TakePosition(u, UndoGet32(rec + UR_START_LINE), UndoGet32(rec + UT_START_OFFSET), 0, &r0, &c0)) return 0;
  EditPlaceCaret(e, r0, c0, PLACE_SCROLL_QUIET);
  // Text deleted forwards brings the caret back to its start, deleted backwards to its end.
  e->cursorFixOverride = rec[0] == UNDO_TEXT_AT_CARET ? 2 : 1;
  InsertTextBlock(e, reinterpret_cast<const char*>(rec + UT_TEXT), INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 1, 1);
  e->cursorFixOverride = 0;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  if (intoRing) UndoSaveCaretKeepRedo(u, &area);
  else RedoSaveCaret(u, &area);
  if (!rec[UT_MARKS_CLEARED]) {
    uint32_t L = UndoGet32(rec + UT_LENGTH), K = UndoGet32(rec + UT_LINES);
    RestoreMarks(u, u->rangeStartRow, u->rangeEndRow, rec + UT_TEXT + L, K);
  }
  GiveBackArea(u, rec + UT_AREA);
  return 1;
}

// Replays a short-text record (the replaced text back in place of the range).
int ReplayShort(UndoState* u, const uint8_t* rec, int intoRing) {
  EditState* e = u->edit;
  CText* t = Text(u);
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!TakePosition(u, UndoGet32(rec + UR_START_LINE), UndoGet32(rec + UR_START_OFFSET), 0, &r0, &c0) ||
      !TakePosition(u, UndoGet32(rec + UR_END_LINE), UndoGet32(rec + UR_END_OFFSET), 1, &r1, &c1))
    return 0;
  SetCaretRowCol(e->caret, r0, c0);
  int32_t rowsBefore = t->store->rowCount;
  uint32_t l0, o0, l1, o1;
  EditLineOf(t, r0, c0, &l0, &o0);
  EditLineOf(t, r1, c1, &l1, &o1);
  int v = l1 == l0 ? (int)(o1 - o0) : 0;
  char small[256];
  char* buffer = small;
  int large = v >= 256;
  if (large) buffer = static_cast<char*>(TW_ALLOC(LPTR, (uint32_t)v + 16));
  if (!buffer) return 1;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  e->pendingRepaint = REPAINT_ROW_FROM_COLUMN;
  if (large) {
    SetRange(u, r0, c0, r1, c1);
    if (intoRing) {
      UndoWriteMark(u, UNDO_GROUP_BEGIN);
      UndoSaveTextKeepRedo(u, &area);
    } else {
      RedoWriteMark(u, UNDO_GROUP_BEGIN);
      RedoSaveText(u, &area);
    }
  }
  const char* stored = reinterpret_cast<const char*>(rec + US_TEXT);
  ReplaceBytesAtCaret(e, v, (int)strlen(stored), stored, buffer, large ? v + 16 : (int)sizeof small);
  if (!large) {
    if (intoRing) UndoSaveShortTextKeepRedo(u, buffer, 0, &area);
    else RedoSaveShortText(u, buffer, 0, &area);
  } else {
    if (intoRing) {
      UndoSaveCaretKeepRedo(u, &area);
      UndoWriteMark(u, UNDO_GROUP_END);
    } else {
      RedoSaveCaret(u, &area);
      RedoWriteMark(u, UNDO_GROUP_END);
    }
    TW_FREE(buffer);
  }
  if (!rec[US_MARKS_CLEARED]) {
    uint8_t m = rec[US_MARK];
    RestoreMarks(u, u->rangeStartRow, u->rangeStartRow, &m, 1);
  }
  GiveBackArea(u, rec + US_AREA);
  if (r1 != r0 || t->store->rowCount != rowsBefore) e->pendingRepaint |= REPAINT_FROM_REWRAP;
  FlushEditRedraw(e, e->caret->nRow, e->caret->nCol);
  EditPlaceCaret(e, e->caret->nRow, e->caret->nCol, PLACE_SCROLL);
  return 1;
}

// A macro's count of open groups follows the marks that undo and redo carry over.
void MacroGroups(UndoState*, int) {}

int GroupStep(UndoState* u, uint8_t type, uint32_t id, int redo);

// The steps after a reading went back to the input method: the second text step undone
// after it cancels the composition that the reading opened. One for the process, as there
// is one input method.
int g_imeCountdown;

void CancelComposition(UndoState* u) {
  EditHost* host = u->edit->host;
  if (host->imeCancelComposition) host->imeCancelComposition(host);
}

void CountImeStep(UndoState* u) {
  if (g_imeCountdown > 0 && --g_imeCountdown == 0) CancelComposition(u);
}

// A recorded change played back (redo: forwards), its record taken off its stack and the
// caret and the marks brought in line; 0 after an internal error.
int ReplayStep(UndoState* u, uint8_t* rec, int redo) {
  int cleared, replayed, insertion = 0;
  if (!redo && rec[0] != UNDO_SHORT_TEXT) CountImeStep(u);
  switch (rec[0]) {
    case UNDO_RANGE:
      cleared = rec[UR_MARKS_CLEARED];
      replayed = ReplayRange(u, rec, redo);
      break;
    case UNDO_SHORT_TEXT:
      cleared = rec[US_MARKS_CLEARED];
      replayed = ReplayShort(u, rec, redo);
      break;
    default:   // UNDO_TEXT, UNDO_TEXT_AT_CARET
      cleared = rec[UT_MARKS_CLEARED];
      replayed = ReplayText(u, rec, redo);
      insertion = 1;
      break;
  }
  if (!replayed) {
    InternalError(u);
    return 0;
  }
  if (redo) RedoRemoveTop(u);
  else UndoRemoveTop(u);
  Finish(u, cleared, insertion);
  return 1;
}

// One step; returns 1 when one more step at once is asked for.
int StepUndo(UndoState* u) {
  EditState* e = u->edit;
  uint8_t* rec = u->top;
  int more = 0;
  switch (rec[0]) {
    case UNDO_RANGE:
    case UNDO_TEXT_AT_CARET:
    case UNDO_TEXT:
    case UNDO_SHORT_TEXT:
      if (!ReplayStep(u, rec, 0)) return 0;
      break;
    case UNDO_READING:
      if (EditSettings(e) && EditSettings(e)->fields.env.KKCUndo && e->host->imeReconvert) {
        e->host->imeReconvert(e->host, reinterpret_cast<const char*>(rec + 2));
        g_imeCountdown = 2;
      }
      UndoRemoveTop(u);
      break;
    case UNDO_GROUP_BEGIN:
      UndoRemoveTop(u);
      MacroGroups(u, -1);
      RedoWriteMark(u, UNDO_CARRIED_BEGIN);
      more = 1;
      break;
    case UNDO_CARRIED_BEGIN:
      UndoRemoveTop(u);
      RedoWriteMark(u, UNDO_GROUP_BEGIN);
      more = 1;
      break;
    case 10:
    case 11:
    case UNDO_CARRIED_REPLACE_ALL_END:
      UndoRemoveTop(u);
      more = 1;
      break;
    case UNDO_GROUP_END_REPLACE_ALL: {
      int oneByOne = 1;
      // An answer already given for this group, else the window's choice (0 ask).
      SettingsRecord* s = EditSettings(e);
      int choice = u->oneByOneAnswer >= 0 ? (u->oneByOneAnswer ? 1 : 2) : (s ? s->fields.env.UndoReplaceAllChoice : 0);
      if (choice > 2) choice = 0;
      if (!choice) {
        if (e->host->askUndoReplaceAll) {
          if (!e->host->askUndoReplaceAll(e->host, &oneByOne)) return 0;
        }
        u->oneByOneAnswer = oneByOne;
      } else {
        oneByOne = choice == 1;
      }
      if (oneByOne) {
        uint32_t id = UndoGet32(rec + UG_ID);
        if (u->groupDepth < UNDO_GROUP_STACK) u->groupIds[u->groupDepth] = id;
        u->groupDepth++;
        RedoWriteMark(u, UNDO_CARRIED_REPLACE_ALL_END);
        UndoRemoveTop(u);
        more = 1;
        break;
      }
      GroupStep(u, rec[0], UndoGet32(rec + UG_ID), 0);
      break;
    }
    case UNDO_GROUP_END:
    case UNDO_GROUP_END_LARGE:
      GroupStep(u, rec[0], UndoGet32(rec + UG_ID), 0);
      break;
    default:
      UndoRemoveTop(u);
      break;
  }
  return more;
}

int StepRedo(UndoState* u) {
  EditState* e = u->edit;
  uint8_t* rec = RedoTopRecord(u);
  int more = 0;
  switch (rec[0]) {
    case UNDO_RANGE:
    case UNDO_TEXT_AT_CARET:
    case UNDO_TEXT:
    case UNDO_SHORT_TEXT:
      if (!ReplayStep(u, rec, 1)) return 0;
      break;
    case UNDO_GROUP_BEGIN:
      RedoRemoveTop(u);
      UndoWriteMark(u, UNDO_CARRIED_BEGIN);
      break;
    case UNDO_CARRIED_BEGIN:
      RedoRemoveTop(u);
      UndoWriteMark(u, UNDO_GROUP_BEGIN);
      more = 1;
      break;
    case UNDO_CARRIED_REPLACE_ALL_END:
    case 10:
    case 11:
      RedoRemoveTop(u);
      more = 1;
      break;
    case UNDO_GROUP_END_REPLACE_ALL: {
      int oneByOne = 1;
      SettingsRecord* s = EditSettings(e);
      const int choice = s ? s->fields.env.UndoReplaceAllChoice : 0;
      if (u->oneByOneAnswer >= 0) oneByOne = u->oneByOneAnswer;
      else if (choice == 1 || choice == 2) oneByOne = choice == 1;
      else if (e->host->askUndoReplaceAll && !e->host->askUndoReplaceAll(e->host, &oneByOne)) return 0;
      if (oneByOne) {
        UndoWriteMark(u, UNDO_CARRIED_REPLACE_ALL_END);
        RedoRemoveTop(u);
        more = 1;
        break;
      }
      GroupStep(u, UNDO_GROUP_END_LARGE, 0, 1);
      break;
    }
    case UNDO_GROUP_END:
    case UNDO_GROUP_END_LARGE:
      GroupStep(u, rec[0], 0, 1);
      break;
    default:
      RedoRemoveTop(u);
      break;
  }
  return more;
}

// The record at the top of the buffer a step takes from: the undo ring, or the redo buffer.
uint8_t* StepSourceTop(UndoState* u, bool redo) {
  return redo ? RedoTopRecord(u) : (u->ringEnd ? u->top : nullptr);
}

// The undo (redo) of a whole group: its end mark is at the top.
int GroupStep(UndoState* u, uint8_t type, uint32_t id, int redo) {
  EditState* e = u->edit;
  if (!redo && id < u->groupFloor) {
    // Its begin mark was discarded: the group can no longer be taken back whole.
    EditMessageBox(e, kUndoOverMessage, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  int large = type == UNDO_GROUP_END_LARGE || type == UNDO_GROUP_END_REPLACE_ALL;
  u->largeGroupDepth += large;
  if (redo) {
    UndoWriteMark(u, UNDO_GROUP_BEGIN);
    RedoRemoveTop(u);
  } else {
    RedoWriteMark(u, UNDO_GROUP_BEGIN);
    UndoRemoveTop(u);
  }
  int32_t oldMulti = e->multiEdit;
  e->multiEdit = 1;
  // The outermost group step makes the progress box; nested ones count on it. Cancel stops
  // the step: what is left stays in the ring as an open group.
  EditProgress ownProgress = {};
  EditProgress* progress = static_cast<EditProgress*>(u->progress);
  if (!progress) {
    EditProgressBegin(e, &ownProgress, 0, "Processing undo...");
    progress = &ownProgress;
    u->progress = progress;
  }
  u->groupStepDepth++;
  int overflow = 0, atBegin = 0;
  for (;;) {
    uint8_t* top = StepSourceTop(u, redo);
    if (!top) {
      overflow = !redo;
      break;
    }
    if (top[0] == UNDO_GROUP_BEGIN) {
      atBegin = 1;
      break;
    }
    e->nestedEdits++;
    int more = redo ? StepRedo(u) : StepUndo(u);
    while (more) {
      uint8_t* next = StepSourceTop(u, redo);
      if (!next || next[0] == UNDO_GROUP_BEGIN) break;
      more = redo ? StepRedo(u) : StepUndo(u);
    }
    e->nestedEdits--;
    if (!u->ringBlock) break;
    if (!EditProgressStep(progress)) break;
  }
  u->groupStepDepth--;
  if (progress == &ownProgress) {
    EditProgressEnd(&ownProgress);
    u->progress = nullptr;
  }
  e->multiEdit = oldMulti;
  if (atBegin) {
    if (redo) RedoRemoveTop(u);
    else UndoRemoveTop(u);
  }
  if (redo) {
    // The ring's end mark takes the id of the begin written above.
    UndoWriteMark(u, type);
  } else {
    RedoWriteMark(u, type);
  }
  u->largeGroupDepth -= large;
  if (large) InvalidateFoundMarks(e->text);
  if (overflow) EditMessageBox(e, kUndoOverMessage, MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

void AfterStep(UndoState* u) {
  UndoCheckSavedState(u);
}

// Undo and redo are one walk in two directions: it takes a step from one buffer and writes
// the marks it carries into the other.
void ExecuteStep(UndoState* u, bool redo) {
  EditState* e = u->edit;
  if (!redo && u->largeGroupDepth == 0 && u->groupStepDepth == 0) u->oneByOneAnswer = -1;
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return;
  }
  if (e->selectionExists) EditClearSelection(e);
  if (redo ? !RedoTopRecord(u) : (!u->ringBlock || !u->ringEnd)) {
    if (!redo) CancelComposition(u);
    EditBeep(e);
    return;
  }
  auto removeTop = [u, redo] { redo ? RedoRemoveTop(u) : UndoRemoveTop(u); };
  auto writeMark = [u, redo](uint8_t type) { redo ? UndoWriteMark(u, type) : RedoWriteMark(u, type); };
  int nested = u->groupStepDepth > 0;
  if (!nested) u->undoRunning = 1;
  u->recording++;
  int more = redo ? StepRedo(u) : StepUndo(u);
  AfterStep(u);
  while (more && StepSourceTop(u, redo)) {
    more = redo ? StepRedo(u) : StepUndo(u);
    AfterStep(u);
  }
  // Carried and unmatched marks at the top move into the other buffer with the step.
  while (StepSourceTop(u, redo) && u->groupStepDepth == 0) {
    uint8_t t = StepSourceTop(u, redo)[0];
    if (t == UNDO_CARRIED_BEGIN) {
      removeTop();
      writeMark(UNDO_GROUP_BEGIN);
      AfterStep(u);
      break;
    }
    if (t == UNDO_CARRIED_REPLACE_ALL_END) {
      removeTop();
      writeMark(UNDO_GROUP_END_REPLACE_ALL);
      AfterStep(u);
      continue;
    }
    if (t == UNDO_GROUP_BEGIN) {
      removeTop();
      writeMark(UNDO_CARRIED_BEGIN);
      if (!redo && u->groupDepth > 0) u->groupDepth--;
      AfterStep(u);
      break;
    }
    break;
  }
  u->recording--;
  if (!nested) {
    u->undoRunning = 0;
    UpdateEditEventTimer(e);
    // The text changed as by any edit: what follows edits (the outline pane's refresh,
    // auto-save) hears of it; the replayed steps only shifted their rows.
    if (e->host->editDone) e->host->editDone(e->host);
  }
}

}  // namespace

void UndoExecute(UndoState* u) {
  ExecuteStep(u, false);
}

void RedoExecute(UndoState* u) {
  ExecuteStep(u, true);
}

void UndeleteText(UndoState* u) {
  EditState* e = u->edit;
  if (IsDocReadOnly(e) || !u->ringEnd || !u->undeleteRecord) {
    EditBeep(e);
    return;
  }
  uint8_t* r = u->undeleteRecord;
  while (r && r[0] != UNDO_TEXT_AT_CARET && r[0] != UNDO_TEXT) r = UndoPrevRecord(u, r);
  if (!r) {
    u->undeleteRecord = nullptr;
    return;
  }
  uint8_t* older = UndoPrevRecord(u, r);
  uint32_t L = UndoGet32(r + UT_LENGTH);
  char* copy = static_cast<char*>(TW_ALLOC(LPTR, L + 1));
  if (!copy) return;
  memcpy(copy, r + UT_TEXT, L);
  e->cursorFixOverride = r[0] == UNDO_TEXT_AT_CARET ? 2 : 1;
  InsertTextBlock(e, copy, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 1, 1);
  e->cursorFixOverride = 0;
  TW_FREE(copy);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  UndoSaveCaret(u, &area);
  AfterLineEdit(e);
  SetLastEditPosition(u, e->caret->nRow, e->caret->nCol, 0);
  u->undeleteRecord = older;
}

void GoLastEditPosition(UndoState* u) {
  EditState* e = u->edit;
  CText* t = Text(u);
  if (u->lastEditRow < 0 || (uint32_t)u->lastEditRow > t->store->lastRow) {
    EditBeep(e);
    return;
  }
  uint32_t row = (uint32_t)u->lastEditRow;
  int32_t col = u->lastEditCol;
  while (row < t->store->lastRow && !(t->store->rows[row].flags & ROW_LINE_END) &&
         (uint32_t)col >= RowLength(&t->store->rows[row])) {
    col -= (int32_t)RowLength(&t->store->rows[row]);
    row++;
  }
  if (e->view && e->view->textWindow) JumpCaretTo(e->caret, row, col);
  else PlaceCaretAt(e->caret, row, col);
}

int UndoCanRestoreOvertype(UndoState* u) {
  if (!u->ringEnd) return 0;
  uint8_t* r = u->top;
  int skipped = 0;
  if (r[0] == UNDO_GROUP_BEGIN) {
    r = UndoPrevRecord(u, r);
    if (!r) return 0;
    skipped = 1;
  }
  if (r[0] == UNDO_GROUP_END) {
    uint8_t* p = UndoPrevRecord(u, r);
    if (!p) return 0;
    if (p[0] == UNDO_READING) {
      r = UndoPrevRecord(u, p);
      if (!r) return 0;
      skipped += 2;
    } else {
      r = p;
      skipped += 1;
    }
  }
  if (r[0] != UNDO_SHORT_TEXT || !r[US_OVERTYPE]) return 0;
  TextView* v = u->edit->caret;
  uint32_t line, offset;
  EditLineOf(Text(u), v->nRow, v->nCol, &line, &offset);
  if (UndoGet32(r + UR_END_LINE) != line) return 0;
  if (offset != UndoGet32(r + UR_END_OFFSET) && offset != UndoGet32(r + UR_START_OFFSET) + 1) return 0;
  while (skipped-- > 0) UndoRemoveTop(u);
  return 1;
}

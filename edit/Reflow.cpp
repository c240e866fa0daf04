#include "edit/Reflow.h"

#include <windows.h>
#include <string.h>

#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretFixup.h"
#include "edit/CaretPlace.h"
#include "edit/EditInt.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/Folds.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

const char kEof[5] = {'[', 'E', 'O', 'F', ']'};
constexpr unsigned kNoMemorySite = 36978;   // the site a failed work buffer reports
constexpr int kMarksKept = 256;

// A position kept across the pass as its logical line and byte offset.
struct KeptPosition {
  uint32_t line, offset;
};

KeptPosition Keep(CText* t, uint32_t row, int32_t col) {
  KeptPosition k = {};
  if (row > t->store->lastRow) row = t->store->lastRow;
  EditLineOf(t, row, col, &k.line, &k.offset);
  return k;
}

void Restore(CText* t, const KeptPosition& k, uint32_t* row, int32_t* col) { EditRowOf(t, k.line, k.offset, row, col); }

uint32_t RestoreRow(CText* t, const KeptPosition& k) {
  uint32_t row;
  int32_t col;
  Restore(t, k, &row, &col);
  return row;
}

// The rows other parts keep besides the caret and the view, as lines across the pass.
struct KeptRows {
  CaretEditableRange* editable;
  KeptPosition editableFirst, editableLast;
  uint32_t* searchOn;
  uint32_t* searchFirst;
  uint32_t* searchLast;
  KeptPosition searchFirstAt, searchLastAt;
  uint32_t* marks[kMarksKept];
  KeptPosition markAt[kMarksKept];
  int markCount;
};

void KeepRows(CText* t, TextView* caret, KeptRows* k) {
  memset(k, 0, sizeof *k);
  CaretHost* host = caret ? caret->host : nullptr;
  if (!host) return;
  if (host->editable && host->editable->on) {
    k->editable = host->editable;
    k->editableFirst = Keep(t, host->editable->first, 0);
    k->editableLast = Keep(t, host->editable->last, 0);
  }
  CaretFixupTargets* fix = host->fixup;
  if (!fix) return;
  if (fix->searchOn && *fix->searchOn && fix->searchFirst && fix->searchLast) {
    k->searchOn = fix->searchOn;
    k->searchFirst = fix->searchFirst;
    k->searchLast = fix->searchLast;
    k->searchFirstAt = Keep(t, *fix->searchFirst, 0);
    k->searchLastAt = Keep(t, *fix->searchLast, 0);
  }
  if (fix->markRows) {
    k->markCount = fix->markRows(fix, k->marks, kMarksKept);
    for (int i = 0; i < k->markCount; ++i) k->markAt[i] = Keep(t, *k->marks[i], 0);
  }
}

void RestoreRows(CText* t, KeptRows* k) {
  if (k->editable) {
    k->editable->first = RestoreRow(t, k->editableFirst);
    k->editable->last = RestoreRow(t, k->editableLast);
  }
  if (k->searchOn) {
    *k->searchFirst = RestoreRow(t, k->searchFirstAt);
    *k->searchLast = RestoreRow(t, k->searchLastAt);
  }
  for (int i = 0; i < k->markCount; ++i) *k->marks[i] = RestoreRow(t, k->markAt[i]);
}

// The work buffers of the pass: one logical line, and its UTF-16 form while converting.
struct WorkBuffers {
  char* line;
  uint32_t capacity;   // nominal; the block is four times as large (every byte may become an escape)
  WCHAR* wide;
  uint32_t wideUnits;
};

// The UTF-16 buffer holds a unit for every byte the line block can hold.
bool EnsureWide(WorkBuffers* w) {
  if (w->wide && w->wideUnits >= w->capacity * 4) return true;
  WCHAR* block = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, w->capacity * 4 * sizeof(WCHAR)));
  if (!block) return false;
  if (w->wide) TW_FREE(w->wide);
  w->wide = block;
  w->wideUnits = w->capacity * 4;
  return true;
}

bool GrowLine(WorkBuffers* w, uint32_t used) {
  const uint32_t capacity = w->capacity + REFLOW_LINE_BUFFER;
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED, capacity * 4));
  if (!block) return false;
  memcpy(block, w->line, used);
  TW_FREE(w->line);
  w->line = block;
  w->capacity = capacity;
  return true;
}

void ReportNoMemory(CText* t) {
  TextHost* h = t->instance;
  if (h && h->showOutOfMemory) h->showOutOfMemory(h, kNoMemorySite);
}

// The logical line that starts at row `first` (ending at the first row with the line-end
// flag, or the old last row) copied into the line buffer. -1 when a page could not be read
// or the buffer not grown.
int CopyLine(CText* t, WorkBuffers* w, uint32_t first, uint32_t lastOld, uint32_t* endRow) {
  TextPageStore* s = t->store;
  uint32_t used = 0;
  uint32_t row = first;
  for (;; ++row) {
    if (!EnsureLinePage(s, row)) return -1;
    const uint32_t length = RowLength(&s->rows[row]);
    if (used + length > w->capacity - REFLOW_LINE_SLACK && !GrowLine(w, used)) return -1;
    if (length) memcpy(w->line + used, RowBytes(s, row), length);
    used += length;
    if ((s->rows[row].flags & ROW_LINE_END) || row >= lastOld) break;
  }
  *endRow = row;
  return static_cast<int>(used);
}

// The line's bytes from one code page to the other, escapes decoded and made again where
// the target lacks a character. The new length, or -1 without a buffer.
int ConvertLine(CText* t, WorkBuffers* w, int length, UINT from, UINT to) {
  if (!EnsureWide(w)) return -1;
  const int units = DecodeInternalCp(from, w->wide, w->line, length, nullptr) / 2;
  const int written = EncodeInternalCp(to, w->line, static_cast<int>(w->capacity * 4), w->wide, units, 1, nullptr);
  if (memchr(w->line, ESCAPE_LEAD, static_cast<size_t>(written))) t->escapesPresent = 1;
  return written;
}

}  // namespace

int ReflowWholeDocument(CText* t, TextView* caret, ViewDrawState* view, const ReflowOptions* options) {
  if (!t || !t->store || !t->rows) return REFLOW_NOTHING;
  TextPageStore* s = t->store;
  if (s->lastRow == 0 && RowLength(&s->rows[0]) <= 5) return REFLOW_NOTHING;
  if (view && view->relayoutActive) return REFLOW_NOTHING;
  const UINT from = options ? options->fromCodePage : 0, to = options ? options->toCodePage : 0;
  const bool converting = from != 0 || to != 0;

  WorkBuffers w = {};
  w.capacity = REFLOW_LINE_BUFFER;
  w.line = static_cast<char*>(TW_ALLOC(LMEM_FIXED, w.capacity * 4));
  if (!w.line || (converting && !EnsureWide(&w))) {
    if (w.line) TW_FREE(w.line);
    ReportNoMemory(t);
    return REFLOW_NO_MEMORY;
  }

  if (view) {
    view->relayoutActive = 1;
    view->relayoutRowLimit = s->lastRow;
  }
  KeptPosition caretAt = {}, top = {}, selStart = {}, selEnd = {};
  if (caret) caretAt = Keep(t, caret->nRow, caret->nCol);
  if (view) {
    top = Keep(t, view->topRow, 0);
    selStart = Keep(t, static_cast<uint32_t>(view->selection.startRow), view->selection.startByte);
    selEnd = Keep(t, static_cast<uint32_t>(view->selection.endRow), view->selection.endByte);
  }
  KeptRows kept;
  KeepRows(t, caret, &kept);
  if (t->folds) FoldsToLineNumbers(t->folds);
  TextHost* host = t->instance;
  if (host && host->rewrapStarting) host->rewrapStarting(host);

  const int32_t rowLimit = t->maxLastRow;
  t->maxLastRow = rowLimit > (INT32_MAX - 2) / 2 ? INT32_MAX : rowLimit * 2 + 2;
  const int32_t limitReached = t->lineLimitReached;
  FlushEditBuffer(s);   // the appended rows go to pages; rows left in the buffer stay valid
  const uint32_t lastOld = s->lastRow;
  g_fSwapErrorShown = 0;

  // One append for the whole pass: opened line by line, each line would walk back over the
  // rows of the last page to find its start, and a page holds any number of empty rows.
  const bool appendOpened = !s->appendPage && OpenAppendPage(s);
  int result = REFLOW_DONE;
  for (uint32_t i = 0; i <= lastOld;) {
    if (options && options->step && options->step(options->context, i, lastOld)) {
      result = REFLOW_STOPPED;
      break;
    }
    const uint32_t changed = s->rows[i].flags & ROW_CHANGED;
    uint32_t end = i;
    int length = CopyLine(t, &w, i, lastOld, &end);
    if (length < 0) {
      result = REFLOW_STOPPED;
      break;
    }
    const uint32_t endFlags = s->rows[end].flags;
    const bool lastLine = end >= lastOld;
    // The last line ends in "[EOF]", which is laid out after the loop and then joined to it.
    if (lastLine) length = length >= 5 ? length - 5 : 0;
    if (converting && length > 0) {
      length = ConvertLine(t, &w, length, from, to);
      if (length < 0) {
        result = REFLOW_STOPPED;
        break;
      }
    }
    if (t->escapesPresent && length > 0) RewidthEscapes(t, w.line, length);
    if (length > 0 || !lastLine) {
      const uint32_t firstNew = s->lastRow + 1;
      const int cr = !lastLine && (endFlags & ROW_CR) ? 1 : 0, lf = !lastLine && (endFlags & ROW_LF) ? 1 : 0;
      if (!FlowAppendLine(t, firstNew, length, w.line, cr, lf) || g_fSwapErrorShown) {
        g_fSwapErrorShown = 0;
        result = REFLOW_STOPPED;
        break;
      }
      for (uint32_t r = firstNew; r <= s->lastRow; ++r) s->rows[r].flags = (s->rows[r].flags & ~ROW_CHANGED) | changed;
      // A last line without its own line end runs on into the "[EOF]" row until the join.
      if (lastLine) s->lastEntry->flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
    }
    i = end + 1;
  }
  if (result == REFLOW_DONE) {
    static const uint16_t eofLength = 5;
    const uint32_t before = s->lastRow;
    if (!FlowAppendLaidOutLine(t, s->lastRow + 1, kEof, &eofLength, 1, 0, 0) || s->lastRow != before + 1) {
      result = REFLOW_STOPPED;
    } else {
      s->lastEntry->flags = (s->lastEntry->flags & ~(ROW_CR | ROW_LF | ROW_CHANGED)) | ROW_LINE_END |
                            (s->rows[lastOld].flags & ROW_CHANGED);
    }
  }
  if (appendOpened) CloseAppendPage(s);
  TW_FREE(w.line);
  if (w.wide) TW_FREE(w.wide);

  if (result == REFLOW_DONE) {
    // The old rows go at once; the new ones move up to row 0. The run of the old last row
    // may hold the first new rows (the append went on in its page): it is opened first, so
    // that a failure leaves every old row as it was.
    if (!OpenRowsForEdit(s, lastOld) || !DeleteRowRange(t, 0, lastOld + 1)) {
      DropTrailingRows(t, lastOld + 1);
      result = REFLOW_STOPPED;
    } else {
      // A last line without a line end takes "[EOF]" into its last row again.
      JoinEndRowToLastLine(t);
    }
  } else if (s->lastRow > lastOld) {
    DropTrailingRows(t, lastOld + 1);
  }
  t->maxLastRow = rowLimit;
  if (result != REFLOW_DONE) t->lineLimitReached = limitReached;
  t->lineCacheLine = 0;

  if (t->folds) FoldsFromLineNumbers(t->folds);
  RestoreRows(t, &kept);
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
  // A document the limit cut already told its user (a load cut at the limit lays out again
  // with the window's width): only a reflow that brings the rows up to it tells.
  if (result == REFLOW_DONE && static_cast<int64_t>(s->lastRow) >= rowLimit && !limitReached)
    NotifyLineLimitReached(t);
  if (view && view->textWindow) InvalidateRect(view->textWindow, nullptr, FALSE);
  return result;
}

// Column widths of the TSV/CSV layout and the widest line, kept up to date after edits: a
// full computation over the document (which can run between messages, stop on input and
// go on later from where it stopped), the incremental update for the rows an edit
// touched, and the timer that defers the full computation until the typing pauses.
//
// Column positions live in the font set (columnX: where column i + 1 begins, cumulative);
// the incremental path only widens them, a full computation lays them out anew.
#include <limits.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "draw/WidthCache.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "edit/Caret.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "edit/Reflow.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr int kScratchLine = 8171;        // longer lines are gathered in a heap block
constexpr int kEncodingBinary = 26;
constexpr UINT kShortDelayMs = 100;       // the period base when the delay is below 10 units

// What the TSV/CSV options ask for. The Env value "TsvAuto" holds them as flags of the
// settings dialog: [1] "Calculate last separated" (the columns and the last field follow
// their widest text), [2] "Auto adjust when insert" (the rows of an edit widen their
// columns), [3] "Auto adjust when delete, return or insert tab (all text)" (a deferred
// full computation), and the delay in 10 ms units.
struct Options {
  int tabMode = 0;         // 0 normal, 1 TSV/CSV, 2 manual tab stops
  int autoWidth = 0;       // TSV/CSV mode with auto width
  int afterEdit = 0;
  int autoRelayout = 0;
  int delay = 0;
  int followWidth = 0;     // the horizontal scroll range follows the widest line
  int pixelLayout = 0;     // the columns are laid out in pixels by the view's fonts
};

Options Read(EditState* e) {
  Options o;
  SettingsRecord* s = EditSettings(e);
  if (!s) return o;
  const EnvFields& env = s->fields.env;
  o.tabMode = s->fields.config.TabMode & 0x0F;
  if (o.tabMode > 2) o.tabMode = 0;
  o.autoWidth = o.tabMode == 1 && env.TsvAutoFlags[1];
  o.afterEdit = env.TsvAutoFlags[2];
  o.autoRelayout = env.TsvAutoFlags[3];
  o.delay = env.TsvAutoNumber;
  // Outside TSV/CSV mode the range follows the widest line only by an option not kept here.
  o.followWidth = env.HorzScrollShown && env.HorzScroll2 && o.tabMode == 1;
  o.pixelLayout = e->view && e->view->fontSet;
  return o;
}

int CharWidthOf(EditState* e) {
  int cw = e->view && e->view->fontSet ? e->view->fontSet->charWidth : 0;
  return cw > 0 ? cw : 8;
}

bool NoLayout(EditState* e) { return e->host->noLayout && e->host->noLayout(e->host); }

void RelayoutTimer(EditState* e, UINT periodMs) {
  if (e->host->relayoutTimer) e->host->relayoutTimer(e->host, periodMs);
}

void StopPendingTimer(EditState* e) {
  if (!e->relayoutTimerPending) return;
  e->relayoutTimerPending = 0;
  RelayoutTimer(e, 0);
}

bool InputWaiting() {
  MSG m;
  return PeekMessageW(&m, nullptr, WM_KEYFIRST, 0x109, PM_NOREMOVE | PM_NOYIELD) ||
         PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD) ||
         PeekMessageW(&m, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD);
}

void PumpOne(EditState* e) {
  if (e->host->pumpOneMessage) {
    e->host->pumpOneMessage(e->host);
    return;
  }
  MSG m;
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return;
  if (m.message == WM_QUIT) {
    PostQuitMessage((int)m.wParam);
    return;
  }
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

// The bytes of the logical line that begins at row, and the row after it.
struct LineBuffer {
  char* scratch = nullptr;
  char* heap = nullptr;
  uint32_t heapSize = 0;

  ~LineBuffer() {
    if (scratch) ReleaseScratchBuffer(&scratch);
    if (heap) TW_FREE(heap);
  }

  // Null when a long line's block could not be had.
  const char* Gather(TextPageStore* s, uint32_t row, uint32_t* next, uint32_t* length) {
    // The line's rows, "[EOF]" at the end of the last one left out.
    uint32_t total = 0, r = row;
    for (; r <= s->lastRow; r++) {
      total += RowLength(&s->rows[r]);
      if (r == s->lastRow) total = total >= 5 ? total - 5 : 0;
      if (s->rows[r].flags & ROW_LINE_END) break;
    }
    *next = r + 1;
    char* out;
    if (total <= (uint32_t)kScratchLine) {
      if (!scratch) scratch = AcquireScratchBuffer();
      out = scratch;
    } else {
      if (total > heapSize) {
        uint32_t size = (total + 8191) / 8192 * 8192 + 21;
        char* grown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, size));
        if (!grown) return nullptr;
        if (heap) TW_FREE(heap);
        heap = grown;
        heapSize = size;
      }
      out = heap;
    }
    if (!out) return nullptr;
    uint32_t at = 0;
    for (uint32_t k = row; k < *next && k <= s->lastRow; k++) {
      if (!(s->rows[k].flags & ROW_RESIDENT) && !EnsureLinePage(s, k)) continue;
      uint32_t n = RowLength(&s->rows[k]);
      if (k == s->lastRow) n = n >= 5 ? n - 5 : 0;
      memcpy(out + at, RowBytes(s, k), n);
      at += n;
    }
    *length = at;
    return out;
  }
};

uint32_t LineStartRow(TextPageStore* s, uint32_t row) {
  if (row > s->lastRow) row = s->lastRow;
  while (row > 0 && !(s->rows[row - 1].flags & ROW_LINE_END)) row--;
  return row;
}

void ApplyWidestLine(EditState* e) {
  if (e->widestLine == e->widestLineApplied) return;
  e->widestLineApplied = e->widestLine;
  CText* t = e->text;
  if (t->widestRow != INT_MAX && t->widestRow < e->widestLine) t->widestRow = e->widestLine;
  // The window gives the horizontal scroll bar its range (and shows it) when the command ends.
  if (e->host->scheduleRelayout) e->host->scheduleRelayout(e->host);
}

// The progress box of a computation that does not give way to input; Cancel keeps what was
// measured so far.
struct WidthProgress {
  EditProgress progress = {};
  bool on;
  WidthProgress(EditState* e, bool on, int tabMode, uint32_t rows) : on(on) {
    if (on)
      EditProgressBegin(e, &progress, (int32_t)rows,
                        tabMode == 1 ? "Processing calculate column width..." : "Processing calculate text width...");
  }
  ~WidthProgress() { EditProgressEnd(&progress); }
  bool Step() { return !on || EditProgressStep(&progress); }
};

int32_t* NewWidthBuffer() {
  return static_cast<int32_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(int32_t) * RELAYOUT_COLUMNS));
}

}  // namespace

int SplitTsvFields(const char* p, int length, char sep, int quoteAware, int32_t* starts, int32_t* lengths,
                   int maxFields) {
  if (maxFields <= 0) return 0;
  const bool quotes = quoteAware || (length > 0 && p[0] == '"');
  int count = 0, start = 0;
  enum { PLAIN, QUOTED, CLOSED } state = PLAIN;
  bool atFieldStart = true;
  for (int i = 0; i <= length; i++) {
    if (i == length || (p[i] == sep && state != QUOTED)) {
      starts[count] = start;
      lengths[count] = i - start;
      if (++count >= maxFields || i == length) return count;
      start = i + 1;
      state = PLAIN;
      atFieldStart = true;
      continue;
    }
    if (p[i] == '"') {
      if (state == QUOTED) state = CLOSED;
      else if (state == CLOSED || (atFieldStart && quotes)) state = QUOTED;
    } else if (state == CLOSED) {
      state = PLAIN;
    }
    atFieldStart = false;
  }
  return count;
}

int ComputeTsvColumnWidths(EditState* e, int32_t* widths, int32_t* count, uint32_t firstRow, uint32_t lastRow,
                           int cooperative, uint32_t* resumeRow, int resume) {
  ViewDrawState* v = e->view;
  CText* t = e->text;
  if (!v || !v->fontSet || !t || !t->store) return 1;
  TextPageStore* s = t->store;
  CFontSet* fs = v->fontSet;
  const Options o = Read(e);
  const char sep = t->layout.commaSeparator ? ',' : '\t';
  const int cw = CharWidthOf(e);
  const int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  const int pad = o.tabMode == 1 ? cw : tab * cw;
  const int extra = o.tabMode == 1 ? 2 * cw - 1 : tab * cw;
  if (lastRow >= s->lastRow) lastRow = s->lastRow;
  uint32_t row = LineStartRow(s, resume && resumeRow ? *resumeRow : firstRow);

  static int32_t starts[RELAYOUT_MAX_COLUMNS], lengths[RELAYOUT_MAX_COLUMNS];
  LineBuffer buffer;
  WidthProgress progress(e, !cooperative, o.tabMode, lastRow >= row ? lastRow - row + 1 : 0);
  int widestCellsBefore = fs->cells.layoutWidth;
  int lines = 0;
  while (row <= s->lastRow && row <= lastRow) {
    if (cooperative && (lines++ & 31) == 0) {
      if (InputWaiting()) {
        if (resumeRow) *resumeRow = row;
        return 0;
      }
      PumpOne(e);
      if (NoLayout(e)) return 1;
    }
    uint32_t next, length = 0;
    const char* line = buffer.Gather(s, row, &next, &length);
    if (!line) {
      // The long line's block is refused: what was measured so far stands.
      TW_INTERNAL_ERROR(nullptr);
      return 1;
    }
    const int fields = SplitTsvFields(line, (int)length, sep, 1, starts, lengths, RELAYOUT_MAX_COLUMNS);
    int64_t lineWidth = 0;
    for (int i = 0; i < fields; i++) {
      const int text = lengths[i] ? TextRunWidth(v, line + starts[i], lengths[i], nullptr) : 0;
      const int w = (text + extra) / pad * pad;
      if (o.autoWidth) {
        if (i + 1 > e->autoWidthTop) e->autoWidthTop = i + 1;
        if (i < RELAYOUT_TEXT_WIDTHS) {
          if (text > fs->cells.widths[i]) fs->cells.widths[i] = (int16_t)(text > 0x7FFF ? 0x7FFF : text);
          if (i + 1 > fs->cells.count) fs->cells.count = i + 1;
        }
      }
      if (i >= *count) {
        widths[i] = w;
        *count = i + 1;
      } else if (w > widths[i]) {
        widths[i] = w;
      }
      lineWidth += w;
    }
    if (lineWidth > e->widestLine) e->widestLine = lineWidth > INT_MAX ? INT_MAX : (int32_t)lineWidth;
    row = next;
    if (!progress.Step()) break;
  }
  if (o.autoWidth) {
    fs->cells.layoutWidth = widestCellsBefore;
    if (UpdateCellLayoutWidth(fs)) InvalidateTextWindow(e);
  }
  return 1;
}

int MergeTsvColumnWidths(EditState* e, const int32_t* widths, int32_t count) {
  if (!e->view || !e->view->fontSet) return 0;
  CFontSet* fs = e->view->fontSet;
  if (count > RELAYOUT_COLUMNS) count = RELAYOUT_COLUMNS;
  int32_t* x = fs->columnX;
  int64_t shift = 0;
  int moved = 0;
  for (int i = 0; i < RELAYOUT_COLUMNS; i++) {
    const int32_t previous = i ? x[i - 1] : 0;  // already moved
    int64_t here = x[i] + shift;
    if (i < count && widths[i] > here - previous) {
      shift += widths[i] - (here - previous);
      here = previous + widths[i];
      moved = 1;
    }
    x[i] = here > INT_MAX ? INT_MAX : (int32_t)here;
  }
  const Options o = Read(e);
  if (o.tabMode == 1 && count > 0 && x[count - 1] > e->widestLine) e->widestLine = x[count - 1];
  if (o.autoWidth && UpdateCellLayoutWidth(fs)) InvalidateTextWindow(e);
  return moved;
}

void InvalidateTextWindow(EditState* e) {
  ViewDrawState* v = e->view;
  if (!v || !v->textWindow) return;
  // The client area holds the ruler strip above the text: both go.
  InvalidateRect(v->textWindow, nullptr, FALSE);
}

void RelayoutFree(EditState* e) {
  if (e->cachedWidths) TW_FREE(e->cachedWidths);
  e->cachedWidths = nullptr;
  e->widthsCached = 0;
}

void RelayoutAfterEdit(EditState* e, int forceColumns, int mode, int keepCache, int fromTimer, int noRepaint) {
  if (!keepCache) e->widthsCached = 0;
  if (!e->text || !e->text->store || NoLayout(e) || e->relayoutBusy) return;
  const Options o = Read(e);
  CText* t = e->text;
  const bool follow = o.followWidth != 0;
  const bool autoWidth = o.autoWidth != 0;
  const bool columns = o.tabMode != 0 && o.pixelLayout && (o.tabMode != 2 || forceColumns) && !noRepaint;
  if (!follow && !autoWidth && !columns) return;
  if (fromTimer && o.tabMode == 1 && (t->encoding & 0x3F) == kEncodingBinary) return;
  if (e->macroRunning) mode = RELAYOUT_WITH_PROGRESS;
  // With a proportional font a box's edges are pixels: the columns they fall on move with
  // the layout.
  if (e->selectionExists && e->box && o.pixelLayout && e->view->fontSet->proportional) {
    ViewSelectionExtent& sel = e->view->selection;
    sel.startByte = EditBoxEdgeColumn(e, (uint32_t)sel.startRow, sel.startX, 1, 0);
    sel.endByte = EditBoxEdgeColumn(e, (uint32_t)sel.endRow, sel.endX, 1, 0);
  }

  int32_t* widths = NewWidthBuffer();
  if (!widths) return;
  int32_t count = 0;
  uint32_t resumeRow = 0;
  int resume = 0, widestReset = 0;
  if (mode == RELAYOUT_COOPERATIVE && e->widthsCached && e->cachedWidths) {
    memcpy(widths, e->cachedWidths, sizeof(int32_t) * RELAYOUT_COLUMNS);
    count = e->cachedCount;
    resumeRow = e->cachedResumeRow;
    resume = 1;
  } else {
    if (follow) {
      e->widestLine = 0;
      widestReset = 1;
    }
    if (autoWidth && o.pixelLayout) {
      // The text widths start again; the layout width stays so that its change is seen.
      FontCellState& cells = e->view->fontSet->cells;
      const int32_t layoutWidth = cells.layoutWidth;
      ClearCellWidths(&cells);
      cells.layoutWidth = layoutWidth;
      e->autoWidthTop = 0;
    }
  }

  int finished = 1;
  if (mode != RELAYOUT_FOLLOW_UPS_ONLY) {
    e->relayoutBusy = 1;
    finished = ComputeTsvColumnWidths(e, widths, &count, 0, t->store->lastRow, mode == RELAYOUT_COOPERATIVE,
                                      &resumeRow, resume);
    e->relayoutBusy = 0;
    if (NoLayout(e)) {
      TW_FREE(widths);
      return;
    }
  }
  if (!finished) {
    if (!e->cachedWidths) e->cachedWidths = NewWidthBuffer();
    if (e->cachedWidths) {
      memcpy(e->cachedWidths, widths, sizeof(int32_t) * RELAYOUT_COLUMNS);
      e->cachedCount = count;
      e->cachedResumeRow = resumeRow;
      e->widthsCached = 1;
    }
    const UINT delayMs = o.delay < 10 ? kShortDelayMs : (UINT)o.delay * 10;
    e->relayoutTimerPending = 1;
    RelayoutTimer(e, delayMs / 3 ? delayMs / 3 : 1);
    TW_FREE(widths);
    return;
  }
  e->widthsCached = 0;

  bool rewrapped = false;
  if (columns) {
    BuildColumnXTable(e->view->fontSet, t->layout.tabWidth > 0 ? t->layout.tabWidth : 8);
    MergeTsvColumnWidths(e, widths, count);
    ReflowWholeDocument(t, e->caret, e->view);
    rewrapped = true;
  } else if (autoWidth && o.pixelLayout) {
    if (UpdateCellLayoutWidth(e->view->fontSet)) InvalidateTextWindow(e);
  }
  if (follow && widestReset && !rewrapped) ReflowWholeDocument(t, e->caret, e->view);
  TW_FREE(widths);

  if (!noRepaint && e->view) {
    InvalidateTextWindow(e);
    e->view->rulerLeftColumn = -1;
  }
  e->relayoutAfterMacro = 0;
  StopPendingTimer(e);
  if (follow) ApplyWidestLine(e);
}

void ScheduleAutoRelayout(EditState* e) {
  // The scroll ranges follow every edit once its command ends.
  if (e->host->scheduleRelayout) e->host->scheduleRelayout(e->host);
  if (e->relayoutBusy || !e->text || !e->text->store) return;
  const Options o = Read(e);
  const bool follow = o.followWidth != 0;
  const bool automatic = o.autoRelayout || o.autoWidth;
  if ((!follow && !automatic) || (o.tabMode == 0 && !follow)) return;
  if (e->macroRunning || e->rangeBatch || e->boxPasteRunning) {
    StopPendingTimer(e);
    if (e->macroRunning && o.autoWidth) e->relayoutAfterMacro = 1;
    return;
  }
  if (o.delay > 0) {
    if (!e->relayoutTimerPending) {
      e->relayoutTimerPending = 1;
      UINT period = (UINT)o.delay * 10 / 3;
      RelayoutTimer(e, period ? period : 1);
    }
    return;
  }
  RelayoutAfterEdit(e, 0, RELAYOUT_COOPERATIVE, 0, 0, o.autoRelayout ? 0 : 1);
}

void RelayoutTimerFired(EditState* e) {
  StopPendingTimer(e);
  RelayoutAfterEdit(e, 0, RELAYOUT_COOPERATIVE, 1, 1, 0);
}

int UpdateTsvWidthsAfterEdit(EditState* e, uint32_t firstRow, uint32_t lastRow, int allowManual) {
  if (e->relayoutBusy || !e->text || !e->text->store) return -1;
  const Options o = Read(e);
  const bool applies = o.tabMode != 0 && o.afterEdit && o.pixelLayout && (o.tabMode != 2 || allowManual);
  if (!applies && !o.followWidth && !o.autoWidth) return -1;
  if (applies && e->tsvWidthsDirty) {
    // A separator, a quote or a line break can change which field is which column.
    e->tsvWidthsDirty = 0;
    ScheduleAutoRelayout(e);
    return 0;
  }
  int32_t* widths = NewWidthBuffer();
  if (!widths) return -1;
  int32_t count = 0;
  ComputeTsvColumnWidths(e, widths, &count, firstRow, lastRow, 0, nullptr, 0);
  if (applies && MergeTsvColumnWidths(e, widths, count)) {
    // A macro that edits on sees the positions it moved; the layout is made whole once it ends.
    if (e->macroRunning) e->relayoutAfterMacro = 1;
    e->pendingRepaint |= REPAINT_ALL;
    if (e->view) e->view->rulerLeftColumn = -1;
    if (e->caret && e->caret->text) SetCaretRowCol(e->caret, e->caret->nRow, e->caret->nCol);
  }
  TW_FREE(widths);
  if (o.followWidth) ApplyWidestLine(e);
  return 1;
}

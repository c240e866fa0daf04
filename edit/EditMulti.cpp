// The multiple selection: ranges kept as the markers of colour-marker layer 15, so that
// they move with the text like any marker. Typing, line breaks, deleting and inserting act
// on every range in one undo group. While the ranges are edited one after another, their
// positions are followed here in (line, offset) and the layer is written again at the
// end: the marker bookkeeping of each edit would drop a range that an edit empties.
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/ViewDrawState.h"
#include "platform/CheckedAlloc.h"
#include "platform/ProgressDialog.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr uint32_t kEofMarkBytes = 5;   // "[EOF]" ends the last row

struct Pos {
  uint32_t line, offset;
};

bool Before(const Pos& a, const Pos& b) { return a.line < b.line || (a.line == b.line && a.offset < b.offset); }
bool Same(const Pos& a, const Pos& b) { return a.line == b.line && a.offset == b.offset; }

ColorMarkerList* Layer(EditState* e) { return MarkerLayerList(e->text, MARKER_LAYER_MULTI_SELECTION, 0); }

// The ranges of the layer, copied out with their attributes; their positions are then
// kept by the edits below.
struct RangeSet {
  COLORMARKER_INFO* items = nullptr;
  int32_t count = 0;
  int32_t caretIndex = 0;   // the range the caret stands in (or the one before it)

  bool Load(EditState* e) {
    ColorMarkerList* list = Layer(e);
    if (!list || list->count <= 0) return false;
    items = static_cast<COLORMARKER_INFO*>(
        CheckedAlloc(LMEM_FIXED, (uint32_t)list->count * sizeof(COLORMARKER_INFO), __FILE__, __LINE__));
    if (!items) return false;
    memcpy(items, list->entries, (size_t)list->count * sizeof(COLORMARKER_INFO));
    count = list->count;
    caretIndex = 0;
    if (e->caret) {
      uint32_t line, offset;
      EditLineOf(e->text, e->caret->nRow, e->caret->nCol, &line, &offset);
      const Pos caret = {line, offset};
      for (int32_t i = 0; i < count; i++)
        if (!Before(caret, Start(i))) caretIndex = i;
    }
    return true;
  }
  ~RangeSet() { CheckedFree(items, __FILE__, __LINE__); }

  Pos Start(int32_t i) const { return {items[i].startLine, items[i].startOffset}; }
  Pos End(int32_t i) const { return {items[i].endLine, items[i].endOffset}; }
  bool Empty(int32_t i) const { return Same(Start(i), End(i)); }

  // [s, e) was deleted: later positions move back, positions inside it go to s.
  void AfterDelete(const Pos& s, const Pos& e) {
    for (int32_t i = 0; i < count; i++) {
      MoveForDelete(&items[i].startLine, &items[i].startOffset, s, e);
      MoveForDelete(&items[i].endLine, &items[i].endOffset, s, e);
    }
  }
  // Text went in at s and ends at e: positions at or after s move with it.
  void AfterInsert(const Pos& s, const Pos& e) {
    for (int32_t i = 0; i < count; i++) {
      MoveForInsert(&items[i].startLine, &items[i].startOffset, s, e);
      MoveForInsert(&items[i].endLine, &items[i].endOffset, s, e);
    }
  }
  static void MoveForDelete(uint32_t* line, uint32_t* offset, const Pos& s, const Pos& e) {
    const Pos p = {*line, *offset};
    if (Before(p, s)) return;
    if (!Before(e, p)) {
      *line = s.line, *offset = s.offset;
    } else if (p.line == e.line) {
      *line = s.line, *offset = s.offset + p.offset - e.offset;
    } else {
      *line -= e.line - s.line;
    }
  }
  static void MoveForInsert(uint32_t* line, uint32_t* offset, const Pos& s, const Pos& e) {
    const Pos p = {*line, *offset};
    if (Before(p, s)) return;
    if (p.line == s.line) *line = e.line, *offset = e.offset + p.offset - s.offset;
    else *line += e.line - s.line;
  }

  // The layer takes the ranges as they are now; ranges that came to coincide become one.
  void Store(EditState* e) {
    FreeMarkerLayer(e->text, MARKER_LAYER_MULTI_SELECTION);
    ColorMarkerList* list = MarkerLayerList(e->text, MARKER_LAYER_MULTI_SELECTION, 1);
    if (!list) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; i++) {
      if (i > 0 && Same(Start(i), Start(i - 1)) && Same(End(i), End(i - 1))) {
        if (caretIndex >= i && caretIndex > 0) caretIndex--;
        continue;
      }
      // In order already, and an empty range (a caret) is kept, which an insertion would
      // drop: the entries go in as they are.
      if (!GrowColorMarkerList(list)) break;
      list->entries[list->count - 1] = items[i];
      kept++;
    }
    if (kept == 0) FreeMarkerLayer(e->text, MARKER_LAYER_MULTI_SELECTION);
    else e->text->markerLayersExist = 1;
  }
};

SearchAreaRange NoArea() {
  SearchAreaRange area;
  memset(&area, 0, sizeof area);
  return area;
}

void ToRowCol(EditState* e, const Pos& p, uint32_t* row, int32_t* col) { EditRowOf(e->text, p.line, p.offset, row, col); }

Pos ToPos(EditState* e, uint32_t row, int32_t col) {
  Pos p;
  EditLineOf(e->text, row, col, &p.line, &p.offset);
  return p;
}

// Bytes of a logical line without its line end.
uint32_t LineBytes(CText* t, uint32_t line) {
  TextPageStore* s = t->store;
  uint32_t row = LineNumberToRow(t, line), bytes = 0;
  for (; row <= s->lastRow; row++) {
    bytes += RowLength(&s->rows[row]);
    if (row == s->lastRow) bytes = bytes >= kEofMarkBytes ? bytes - kEofMarkBytes : 0;   // "[EOF]" is no text
    if (s->rows[row].flags & ROW_LINE_END) break;
  }
  return bytes;
}

uint32_t LineCount(CText* t) { return RowToLineNumber(t, t->store->lastRow); }

// The batch state: marker repaints held, the multi-edit flags up, one undo group.
struct Batch {
  EditState* e;
  explicit Batch(EditState* edit) : e(edit) {
    SuspendAllLayerRepaint(e->text, 1);
    UndoBeginGroup(e->undo);
    e->multiEdit = 1;
    e->multiEditByte = 1;
    e->rangeBatch = 1;
  }
  ~Batch() {
    e->rangeBatch = 0;
    e->multiEdit = 0;
    e->multiEditByte = 0;
    UndoEndGroupEx(e->undo, 0);
    SuspendAllLayerRepaint(e->text, 0);
  }
};

// The "Processing..." box of a loop over the ranges; Cancel ends the loop with the ranges
// done so far, all within the loop's one undo step.
struct RangeProgress {
  EditProgress progress;
  RangeProgress(EditState* e, int32_t total) { EditProgressBegin(e, &progress, total, "Processing..."); }
  ~RangeProgress() { EditProgressEnd(&progress); }
  // After one range: false once the user cancelled.
  bool Step() { return EditProgressStep(&progress) != 0; }
};

// The text of every non-empty range goes; the ranges become empty at their starts. False
// when the progress was cancelled.
bool DeleteRangeTexts(EditState* e, RangeSet* set, RangeProgress* progress) {
  const SearchAreaRange area = NoArea();
  UndoState* u = e->undo;
  for (int32_t i = 0; i < set->count; i++) {
    if (!progress->Step()) return false;
    if (set->Empty(i)) continue;
    const Pos s = set->Start(i), end = set->End(i);
    uint32_t r0, r1;
    int32_t c0, c1;
    ToRowCol(e, s, &r0, &c0);
    ToRowCol(e, end, &r1, &c1);
    u->rangeStartRow = r0, u->rangeStartCol = c0, u->rangeEndRow = r1, u->rangeEndCol = c1;
    UndoSaveText(u, &area);
    DeleteRangeCore(e, r0, r1, c0, c1, 2, 1, 0);
    MarkChangedRowsQuiet(e, r0, r0);
    set->AfterDelete(s, end);
  }
  return true;
}

// The caret and an empty selection on the range it stood in; everything repaints.
void FinishOnCaretRange(EditState* e, RangeSet* set) {
  set->Store(e);
  CaretToRange(e, -1);
  e->pendingRepaint |= REPAINT_ALL;
  if (e->caret) FlushEditRedraw(e, e->caret->nRow, e->caret->nCol);
  AfterLineEdit(e);
}

}  // namespace

int IsSelectionActive(EditState* e, int ignoreMacro) {
  ColorMarkerList* list = Layer(e);
  if (!list || list->count <= 0) return 0;
  if (e->macroRunning && !ignoreMacro) {
    // A macro that was not written for several ranges edits at its caret only.
    FreeMarkerLayer(e->text, MARKER_LAYER_MULTI_SELECTION);
    e->pendingRepaint |= REPAINT_ALL;
    return 0;
  }
  return 1;
}

int32_t RangeCount(EditState* e) {
  ColorMarkerList* list = Layer(e);
  return list && list->count > 0 ? list->count : 0;
}

int RangeRows(EditState* e, int32_t index, uint32_t* r0, int32_t* c0, uint32_t* r1, int32_t* c1) {
  ColorMarkerList* list = Layer(e);
  if (!list || index < 0 || index >= list->count) return 0;
  const COLORMARKER_INFO& m = list->entries[index];
  EditRowOf(e->text, m.startLine, m.startOffset, r0, c0);
  EditRowOf(e->text, m.endLine, m.endOffset, r1, c1);
  return 1;
}

void SelectionToMarkers(EditState* e, int perLine) {
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1)) return;
  CText* t = e->text;
  COLORMARKER_INFO m = {};
  const ColorEntry* colours = e->view ? e->view->colors.current : nullptr;
  m.color1 = colours ? colours[17].text : MARKER_NO_COLOR;
  m.color2 = colours ? colours[17].back : MARKER_NO_COLOR;
  m.style = colours && colours[17].style ? colours[17].style : MARKER_NO_STYLE;
  const Pos s = ToPos(e, r0, c0), end = ToPos(e, r1, c1);
  ColorMarkerList* list = Layer(e);
  if (!e->box && Same(s, end) && list) {
    for (int32_t i = 0; i < list->count; i++) {
      const COLORMARKER_INFO& r = list->entries[i];
      if ((r.startLine == s.line && r.startOffset == s.offset) || (r.endLine == s.line && r.endOffset == s.offset))
        return;   // the caret already is an edge of a range
    }
  }
  list = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 1);
  if (!list) return;
  auto add = [&](const Pos& a, const Pos& b) {
    m.startLine = a.line, m.startOffset = a.offset, m.endLine = b.line, m.endOffset = b.offset;
    m.user = NextColorMarkerId();
    ColorMarkerInsert(list, &m);
  };
  if (e->box) {
    // One range per row of the box, between its display columns.
    const ViewSelectionExtent& x = e->view->selection;
    const int32_t left = x.startColumn < x.endColumn ? x.startColumn : x.endColumn;
    const int32_t right = x.startColumn < x.endColumn ? x.endColumn : x.startColumn;
    for (uint32_t row = r0; row <= r1 && row <= t->store->lastRow; row++)
      add(ToPos(e, row, DisplayColumnToByte(t, row, left)), ToPos(e, row, DisplayColumnToByte(t, row, right)));
    e->box = 0;
    e->rangesEmpty = 2;
  } else if (perLine && s.line != end.line) {
    int added = 0;
    for (uint32_t line = s.line; line <= end.line; line++) {
      const Pos a = {line, line == s.line ? s.offset : 0};
      const Pos b = {line, line == end.line ? end.offset : LineBytes(t, line)};
      if (line == end.line && Same(a, b) && added) break;
      add(a, b);
      added++;
    }
    e->multiMode = 1;
    e->rangesEmpty = 2;
  } else {
    add(s, end);
    e->rangesEmpty = Same(s, end) ? 1 : 0;
    if (list->count > 1) e->rangesEmpty = 2;
  }
  t->markerLayersExist = 1;
  EditPlaceCaret(e, r0, c0, PLACE_SCROLL_QUIET);
  // The selection is in the ranges now: it stands empty at the caret. Left as it was, the
  // next command that takes the selection in would add it again as one range over all of
  // them (a selection made into one range a line would be typed over, or deleted, as one).
  EditSetSelection(e, r0, c0, r0, c0, 0);
  e->selectionInProgress = 0;
}

int AreRangesEmpty(EditState* e) {
  ColorMarkerList* list = Layer(e);
  if (!list) return 1;
  for (int32_t i = 0; i < list->count; i++) {
    const COLORMARKER_INFO& m = list->entries[i];
    if (m.startLine != m.endLine || m.startOffset != m.endOffset) return 0;
  }
  return 1;
}

void SubtractMarkedRange(EditState* e, const COLORMARKER_INFO* range) {
  ColorMarkerList* list = Layer(e);
  if (!list) return;
  ColorMarkerRemoveRange(list, range);
  if (list->count == 0) FreeMarkerLayer(e->text, MARKER_LAYER_MULTI_SELECTION);
  e->rangesEmpty = list->count > 1 ? 2 : AreRangesEmpty(e);
}

void InvertMarkedRanges(EditState* e) {
  SelectionToMarkers(e, 0);
  CText* t = e->text;
  ColorMarkerList* stored = Layer(e);
  if (stored && stored->count > 0) {
    // The ranges' list is taken out of the document; the whole text, up to the "[EOF]" mark
    // that no range takes, becomes the one range they are cut out of.
    t->markers[MARKER_LAYER_MULTI_SELECTION] = nullptr;
    TextPageStore* s = t->store;
    const uint32_t n = RowLength(&s->rows[s->lastRow]);
    EditSetSelection(e, 0, 0, s->lastRow, (int32_t)(n >= kEofMarkBytes ? n - kEofMarkBytes : 0), 0);
    SelectionToMarkers(e, 0);
    if (!Layer(e)) {
      // No memory for the new range: the ranges stay as they were.
      t->markers[MARKER_LAYER_MULTI_SELECTION] = stored;
      stored = nullptr;
    }
    for (int32_t i = 0; stored && i < stored->count; i++) SubtractMarkedRange(e, &stored->entries[i]);
    if (stored) {
      ColorMarkerListFree(stored);
      CheckedFree(stored, __FILE__, __LINE__);
    }
    UpdateMarkerLayerFlag(t);
    InvalidateColorCache(t);
  }
  CaretToRange(e, -1);
}

void CaretToRange(EditState* e, int32_t index) {
  ColorMarkerList* list = Layer(e);
  uint32_t row = e->caret ? e->caret->nRow : 0;
  int32_t col = e->caret ? e->caret->nCol : 0;
  if (list && list->count > 0) {
    if (index < 0) index = ColorMarkerAt(list, row, (uint32_t)(col < 0 ? 0 : col));
    if (index >= 0 && index < list->count)
      ToRowCol(e, {list->entries[index].startLine, list->entries[index].startOffset}, &row, &col);
  }
  EditInsertionPoint(e->text, &row, &col);
  EditPlaceCaret(e, row, col, PLACE_SCROLL_QUIET);
  EditSetSelection(e, row, col, row, col, 0);
  e->selectionInProgress = 0;
  e->tsvColumnSelection = 0;
  if (e->host->selectionMoved) e->host->selectionMoved(e->host);
}

int WidenRangesToLines(EditState* e, uint32_t limitRow) {
  RangeSet set;
  if (!set.Load(e)) return 0;
  CText* t = e->text;
  TextPageStore* s = t->store;
  if (limitRow > s->lastRow) limitRow = s->lastRow;
  // The farthest end: the start of the line after the limit row's, or the end of the text
  // when that line is the last (the "[EOF]" mark stays out).
  uint32_t after = limitRow;
  NextLineStartRow(t, &after);
  Pos cap;
  if (after <= s->lastRow && limitRow < s->lastRow) {
    cap = ToPos(e, after, 0);
  } else {
    const uint32_t n = RowLength(&s->rows[s->lastRow]);
    cap = ToPos(e, s->lastRow, (int32_t)(n >= kEofMarkBytes ? n - kEofMarkBytes : 0));
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < set.count; i++) {
    COLORMARKER_INFO m = set.items[i];
    m.startOffset = 0;
    m.endLine = m.endLine + 1, m.endOffset = 0;
    Pos end = {m.endLine, m.endOffset};
    if (Before(cap, end)) m.endLine = cap.line, m.endOffset = cap.offset;
    if (kept > 0) {
      COLORMARKER_INFO& previous = set.items[kept - 1];
      const Pos previousEnd = {previous.endLine, previous.endOffset};
      const Pos start = {m.startLine, m.startOffset};
      if (Before(start, previousEnd)) {
        // Overlapping lines join the range before; one inside it adds nothing.
        end = {m.endLine, m.endOffset};
        if (Before(previousEnd, end)) previous.endLine = m.endLine, previous.endOffset = m.endOffset;
        continue;
      }
    }
    set.items[kept++] = m;
  }
  set.count = kept;
  set.Store(e);
  return kept;
}

void DeleteAllRanges(EditState* e, int noFinalRepaint) {
  if (AreRangesEmpty(e)) return;
  RangeSet set;
  if (!set.Load(e)) return;
  e->editKind = EDIT_KIND_DELETE;
  e->multipleDeletion = 1;
  {
    Batch batch(e);
    RangeProgress progress(e, set.count);
    DeleteRangeTexts(e, &set, &progress);
  }
  set.Store(e);
  CaretToRange(e, -1);
  if (!noFinalRepaint) {
    e->pendingRepaint |= REPAINT_ALL;
    if (e->caret) FlushEditRedraw(e, e->caret->nRow, e->caret->nCol);
  }
  e->multipleDeletion = 0;
  e->editKind = EDIT_KIND_NONE;
  e->rangesEmpty = 1;
  AfterLineEdit(e);
}

void DeleteAtAllRanges(EditState* e, int backward) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return;
  }
  RangeSet set;
  if (!set.Load(e)) return;
  CText* t = e->text;
  e->editKind = backward ? EDIT_KIND_BACKSPACE : EDIT_KIND_DELETE;
  e->multipleDeletion = 1;
  {
    Batch batch(e);
    RangeProgress progress(e, set.count);
    // Backspace walks from the first range, Delete from the last; of several ranges at the
    // same place one deletes.
    for (int32_t k = 0; k < set.count && progress.Step(); k++) {
      const int32_t i = backward ? k : set.count - 1 - k;
      const Pos p = set.Start(i);
      bool repeated = false;
      for (int32_t j = 0; j < set.count && !repeated; j++)
        repeated = j != i && Same(set.Start(j), p) && (backward ? j < i : j > i);
      if (repeated) continue;
      uint32_t row;
      int32_t col;
      ToRowCol(e, p, &row, &col);
      if (!backward && row == t->store->lastRow && col >= (int32_t)RowLength(&t->store->rows[row]) - (int32_t)kEofMarkBytes)
        continue;   // the document's end
      if (backward && p.line <= 1 && p.offset == 0) continue;
      // What went is read back from the line lengths: the same line shorter, or two lines
      // joined into one.
      const uint32_t lines = LineCount(t);
      const uint32_t line = backward && p.offset == 0 ? p.line - 1 : p.line;
      const uint32_t before = LineBytes(t, line);
      EditClearSelection(e);
      PlaceCaretAt(e->caret, row, col);
      if (backward) BackspaceCommand(e);
      else DeleteCharAtCaret(e, 0);
      Pos s = p, end = p;
      if (LineCount(t) < lines) {
        if (backward) s = {line, before};
        else end = {p.line + 1, 0};
      } else {
        const uint32_t after = LineBytes(t, line);
        const uint32_t gone = before > after ? before - after : 0;
        if (backward) s = {p.line, p.offset - (gone < p.offset ? gone : p.offset)};
        else end = {p.line, p.offset + gone};
      }
      set.AfterDelete(s, end);
    }
  }
  FinishOnCaretRange(e, &set);
  e->multipleDeletion = 0;
  e->editKind = EDIT_KIND_NONE;
}

int InsertAtAllRanges(EditState* e, const char* text) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return 0;
  }
  SelectionToMarkers(e, 0);
  RangeSet set;
  if (!set.Load(e)) return 0;
  int ok = 1;
  {
    Batch batch(e);
    RangeProgress progress(e, 2 * set.count);
    const bool whole = DeleteRangeTexts(e, &set, &progress);
    const SearchAreaRange area = NoArea();
    UndoState* u = e->undo;
    for (int32_t i = 0; whole && i < set.count && progress.Step(); i++) {
      if (i > 0 && Same(set.Start(i), set.Start(i - 1))) continue;   // one insertion per place
      const Pos s = set.Start(i);
      uint32_t row;
      int32_t col;
      ToRowCol(e, s, &row, &col);
      EditClearSelection(e);
      PlaceCaretAt(e->caret, row, col);
      if (!InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_SILENT, nullptr, 0, 0)) ok = 0;
      UndoSaveCaret(u, &area);
      set.AfterInsert(s, ToPos(e, u->rangeEndRow, u->rangeEndCol));
    }
  }
  FinishOnCaretRange(e, &set);
  e->rangesEmpty = 1;
  return ok;
}

int InsertNewlineAtAllRanges(EditState* e) { return InsertAtAllRanges(e, "\n"); }

void TypeCharAtAllRanges(EditState* e, uint32_t character, int asEscape) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return;
  }
  SelectionToMarkers(e, 0);
  RangeSet set;
  if (!set.Load(e)) return;
  CText* t = e->text;
  SettingsRecord* settings = EditSettings(e);
  const uint8_t freeCursor = settings ? settings->fields.config.FreeCursor : 0;
  if (settings) settings->fields.config.FreeCursor = 0;
  {
    Batch batch(e);
    RangeProgress progress(e, 2 * set.count);
    const bool whole = DeleteRangeTexts(e, &set, &progress);
    for (int32_t i = 0; whole && i < set.count && progress.Step(); i++) {
      if (i > 0 && Same(set.Start(i), set.Start(i - 1))) continue;
      const Pos p = set.Start(i);
      uint32_t row;
      int32_t col;
      ToRowCol(e, p, &row, &col);
      const uint32_t before = LineBytes(t, p.line);
      EditClearSelection(e);
      PlaceCaretAt(e->caret, row, col);
      OverwriteCharAtCaret(e, character, asEscape);
      // The caret stands after the typed bytes; what they replaced is read from the line.
      const Pos q = ToPos(e, e->caret->nRow, e->caret->nCol);
      if (q.line != p.line || Before(q, p)) continue;
      const uint32_t after = LineBytes(t, p.line);
      const uint32_t typed = q.offset - p.offset;
      const uint32_t removed = before + typed > after ? before + typed - after : 0;
      set.AfterDelete(p, {p.line, p.offset + removed});
      set.AfterInsert(p, q);
    }
  }
  if (settings) settings->fields.config.FreeCursor = freeCursor;
  FinishOnCaretRange(e, &set);
  e->typedCount++;
}

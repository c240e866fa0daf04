/*
 * Turns the state of a search into what the view shows and remembers. UpdateFoundHighlight copies
 * the search string into the state, compiles it and hands the colouring engine addresses inside
 * that state. The selected-area range lives in the state with a copy in the view, and both are set
 * before rows are repainted. Marker records sit in a movable block that stays locked between
 * calls; each record owns its conditions snapshot, so removing a record or the list frees that
 * too. Markers in the found-all layer are tied to their record by id alone.
 */
#include "search/SearchMarks.h"

#include <string.h>

#include "highlight/ColorView.h"
#include "platform/CheckedAlloc.h"
#include "search/SearchCompile.h"
#include "search/SearchStrings.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// --- found-string highlight ------------------------------------------------------------------

// What the colouring engine reads of the search to colour the found strings.
static void FeedColorView(SEARCH_STATE* st) {
  ColorView* v = SearchColours(st->host);
  if (!v) return;
  FoundHighlight& f = v->found;
  // The view gets addresses inside the state, not copies, so the state must stay in place while
  // the view colours by them.
  f.text = st->lastHighlight;
  f.length = st->lastHighlightLength;
  uint32_t o = 0;
  if (st->wholeWord) o |= FOUND_WHOLE_WORD;
  if (st->caseSensitive) o |= FOUND_CASE;
  if (st->regex || st->linesPattern) o |= FOUND_REGEX;
  if (st->fuzzy) o |= FOUND_FUZZY;
  if (st->ruleOn) o |= FOUND_RULE;
  f.options = o;
  f.expression = &st->hilightRecord;
  f.fuzzy = &st->hilightFuzzy;
  f.expressionOpen = st->hilightOpen;
  f.lookaheadWithBreak = st->negativeLookahead && st->lineCount > 0;
  f.replaceAllRunning = st->replaceAllRunning;
  // Bits 16-21 hold the six target bits, bit 22 means rule mode 0, bit 23 rule on. Targets 5 in
  // mode 0 with the rule on give 0xC50000.
  uint32_t rule = (st->ruleTargets & 0x3F) << 16;
  if (st->ruleMode == 0) rule |= 0x400000;
  if (st->ruleOn) rule |= 0x800000;
  f.ruleWord = rule;
  v->foundHighlightOn = st->highlightOn;
}

void UpdateFoundHighlight(SEARCH_STATE* st, int reload) {
  SearchHost* h = st->host;
  if (SearchWindowHas(h, SEARCH_WINDOW_NO_TEXT)) return;
  if (reload == 1) {
    LoadSearchOptions(st);
    FoldSearchString(st);
  }
  // Only outlineFoundChanged receives this; the compile, the view and the repaint are refreshed
  // whether or not anything changed.
  int changed = 1;
  uint32_t options = PackSearchOptions(st, 0);
  if (reload != 2) {
    // The length test comes first and guards memcmp: the remembered length is always below the
    // buffer size, so a longer search string already differs there and is never compared past the
    // buffer. Such a string counts as changed every time.
    changed = st->lastHighlightLength != (int32_t)st->searchLength || st->lastHighlightOptions != options ||
              memcmp(st->lastHighlight, st->searchText, st->searchLength) != 0;
  }
  uint32_t n = st->searchLength < sizeof st->lastHighlight ? st->searchLength : sizeof st->lastHighlight - 1;
  memcpy(st->lastHighlight, st->searchText, n);
  st->lastHighlight[n] = 0;
  st->lastHighlightLength = (int32_t)n;
  st->lastHighlightOptions = options;
  // Compiled before FeedColorView, which passes hilightOpen on by value and would otherwise hand
  // over the state of the previous compile.
  if (st->highlightOn) CompileSearch(st, st->regex, st->fuzzy, SearchCodePage(h), 1);
  FeedColorView(st);
  InvalidateFoundMarks(SearchDocument(h));
  if (h->invalidateText) h->invalidateText(h);
  if (h->barNotice) h->barNotice(h, SEARCH_BAR_FOUND_BUTTON);
  if (h->outlineFoundChanged) h->outlineFoundChanged(h, changed, st->highlightOn);
  if (h->barNotice && st->markers && st->markers->count > 0 && (st->highlightOn || SearchDocument(h)->markerLayersExist))
    h->barNotice(h, SEARCH_BAR_HEADLINE_FOUND);
}

// --- the selected-area range -------------------------------------------------------------------

static uint32_t LineEndRow(CText* t, uint32_t row) {
  // The store's last row ends the walk even when it carries no line end flag.
  uint32_t last = t->store->lastRow;
  while (row < last && !(t->store->rows[row].flags & ROW_LINE_END)) row++;
  return row;
}

// Rows are turned into offsets from the top visible row and clipped to the window. With top 100,
// 40 visible rows and range 90-110, the offsets -10 and 10 become 0 and 10, so 11 is returned,
// repaint or not. Without a viewRows callback visible stays 0 and the result is 0.
int RepaintRangeRows(SEARCH_STATE* st, uint32_t firstRow, uint32_t lastRow, int repaint) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  uint32_t top = 0;
  int32_t visible = 0;
  if (h->viewRows) h->viewRows(h, &top, &visible);
  int32_t first, last;
  if (t->foldActive && t->folds) {
    // The distance is always asked for from the smaller row to the larger; a row above the top
    // gets its sign here.
    first = firstRow >= top ? VisibleRowDistance(t->folds, top, firstRow) : -VisibleRowDistance(t->folds, firstRow, top);
    last = lastRow >= top ? VisibleRowDistance(t->folds, top, lastRow) : -VisibleRowDistance(t->folds, lastRow, top);
  } else {
    first = (int32_t)firstRow - (int32_t)top;
    last = (int32_t)lastRow - (int32_t)top;
  }
  if (first < 0) first = 0;
  if (last >= visible) last = visible - 1;
  if (last < first) return 0;
  if (!repaint) return last - first + 1;
  InvalidateColorCache(t);
  if (h->paintRows) h->paintRows(h, first, last + 1);
  return last - first + 1;
}

static void SyncViewRange(SEARCH_STATE* st) {
  if (ColorView* v = SearchColours(st->host)) {
    v->searchRange.on = st->range.active;
    v->searchRange.firstRow = st->range.firstRow;
    v->searchRange.lastRow = st->range.lastRow;
  }
}

void UpdateSearchRangeMarks(SEARCH_STATE* st, const SearchRange* range, int repaint) {
  CText* t = SearchDocument(st->host);
  SearchRange next = *range;
  next.zero1 = next.zero2 = 0;
  if (next.active) {
    // The start is widened first, because the end is then raised to at least that row before it
    // runs on to its line end. If rows 10-12 form one line, a reversed range 11-5 becomes 10-12.
    LineStartRow(t, &next.firstRow);
    next.lastRow = LineEndRow(t, next.lastRow < next.firstRow ? next.firstRow : next.lastRow);
  }
  SearchRange old = st->range;
  // State and view take the new range before any repaint, so that the rows are drawn with the new
  // membership; old is kept to work out which rows those are.
  st->range = next;
  SyncViewRange(st);
  if (!repaint) return;
  if (!old.active && !next.active) return;
  if (old.active && !next.active) {
    RepaintRangeRows(st, old.firstRow, old.lastRow, 1);
    return;
  }
  if (!old.active) {
    RepaintRangeRows(st, next.firstRow, next.lastRow, 1);
    return;
  }
  // Only the strips between the old and new edges are drawn: 10-20 becoming 15-25 repaints 10-14
  // and 21-25. The strict comparisons keep the "- 1" from wrapping at row 0. For ranges that don't
  // meet, the strips also cover the gap between them.
  if (next.firstRow < old.firstRow) RepaintRangeRows(st, next.firstRow, old.firstRow - 1, 1);
  if (next.firstRow > old.firstRow) RepaintRangeRows(st, old.firstRow, next.firstRow - 1, 1);
  if (next.lastRow > old.lastRow) RepaintRangeRows(st, old.lastRow + 1, next.lastRow, 1);
  if (next.lastRow < old.lastRow) RepaintRangeRows(st, next.lastRow + 1, old.lastRow, 1);
}

void ClearSearchRange(SEARCH_STATE* st) {
  SearchRange off = {};
  UpdateSearchRangeMarks(st, &off, 1);
  // Once closingHandedOver is set, the limit option keeps its value in the state and in the shared
  // conditions; only the marks go.
  if (!st->host->closingHandedOver) {
    st->limitToSelection = 0;
    if (st->host->shared.limitToSelection) *st->host->shared.limitToSelection = 0;
  }
}

int SetRangeFromSelection(SEARCH_STATE* st, int atEnd, int warn) {
  CText* t = SearchDocument(st->host);
  RowEntry* rows = t->store->rows;
  uint32_t last = t->store->lastRow;
  // Saved before anything can fail, so rangeCopy holds the previous range even when 0 is returned,
  // which also happens when there is no selection.
  st->rangeCopy = st->range;
  SearchSelection sel;
  if (!SearchGetSelection(st, &sel)) return 0;
  uint32_t lastRow = sel.lastRow, lastColumn = sel.lastColumn;
  // A selection ending at column 0 takes nothing from that row, so the end moves back to the end
  // of the row before: (3,0)-(7,0) gives rows 3-6 and needs no warning if row 6 ends its line. Box
  // selections keep their last row.
  if (!sel.box && lastColumn == 0 && lastRow > sel.firstRow) {
    lastRow--;
    lastColumn = RowLength(&rows[lastRow]);
  }
  // A box always counts as changed, since the range can only hold whole lines.
  bool changes = sel.box != 0;
  bool endAtLineEnd = lastRow >= last || (lastColumn >= RowLength(&rows[lastRow]) && (rows[lastRow].flags & ROW_LINE_END));
  bool startAtLineStart = sel.firstColumn == 0 && IsLineStartRow(t, sel.firstRow);
  if (!endAtLineEnd || !startAtLineStart) changes = true;
  (void)atEnd;
  if (changes && warn) {
    int answer = SearchMessageBox(st, LoadSearchString(IDS_SEARCH_RANGE_ALIGNED), nullptr, MB_OKCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return 0;
  }
  SearchRange r = {1, sel.firstRow, 0, lastRow, 0};
  UpdateSearchRangeMarks(st, &r, 1);
  SearchCancelSelection(st, 1);
  return 1;
}

// --- find marker records -----------------------------------------------------------------------

void InitFindMarkerList(FINDMARKER_LIST* list) { memset(list, 0, sizeof *list); }

int AddFindMarkerSlot(SEARCH_STATE* st, FINDMARKER_LIST* list) {
  int count = list->count + 1;
  // Growth comes one record early: at capacity 32 the 31st record still fits and the 32nd enlarges
  // the block to 64. So a zeroed spare always follows the last record. The new record is at count
  // - 1, and pointers into records may be stale after this call.
  if (count >= list->capacity) {
    uint32_t bytes = (uint32_t)(list->capacity + 32) * sizeof(FINDMARKER_INFO);
    HLOCAL grown;
    if (!list->handle) {
      grown = static_cast<HLOCAL>(TW_ALLOC(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes));
    } else {
      // A locked block can't be moved, so it is unlocked for the resize and records is dropped
      // meanwhile. If the resize fails, the old block still exists and is locked again, leaving
      // the list as it was.
      CheckedUnlock(list->handle, __FILE__, __LINE__);
      list->records = nullptr;
      grown = static_cast<HLOCAL>(TW_REALLOC(list->handle, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT));
      if (!grown) list->records = static_cast<FINDMARKER_INFO*>(CheckedLock(list->handle, __FILE__, __LINE__));
    }
    if (!grown) {
      SearchMessageBox(st, "FINDMARKER_INFO Not enough memory", nullptr, MB_OK | MB_ICONSTOP);
      return 0;
    }
    list->handle = grown;
    list->records = static_cast<FINDMARKER_INFO*>(CheckedLock(grown, __FILE__, __LINE__));
    list->capacity += 32;
  }
  list->count = count;
  return 1;
}

void RemoveFindMarker(FINDMARKER_LIST* list, int index) {
  if (list->count <= 0 || !list->records) {
    list->count = 0;
    return;
  }
  if (index < 0 || index >= list->count) return;
  // Freed before the move overwrites the only pointer to it.
  if (list->records[index].conditions) TW_FREE(list->records[index].conditions);
  memmove(&list->records[index], &list->records[index + 1],
          (size_t)(list->count - index - 1) * sizeof(FINDMARKER_INFO));
  list->count--;
  // After the move the last record exists twice; clearing the vacated one leaves each conditions
  // pointer with a single owner and gives AddFindMarkerSlot a zeroed record to hand out.
  memset(&list->records[list->count], 0, sizeof(FINDMARKER_INFO));
}

void FreeColorMarkerList(FINDMARKER_LIST* list) {
  for (int i = list->count - 1; i >= 0 && list->records; i--)
    if (list->records[i].conditions) TW_FREE(list->records[i].conditions);
  if (list->handle) {
    CheckedUnlock(list->handle, __FILE__, __LINE__);
    TW_FREE(list->handle);
  }
  memset(list, 0, sizeof *list);
}

void FreeFindMarkerList(SEARCH_STATE* st) {
  if (!st->markers) return;
  FreeColorMarkerList(st->markers);
  st->markers = static_cast<FINDMARKER_LIST*>(TW_FREE(st->markers));
}

static int WideEqual(const uint16_t* a, const uint16_t* b) {
  // Units after the common terminator are ignored, so leftovers in the buffers don't matter. The
  // bound ends the walk for strings without a terminator.
  for (int i = 0; i < SEARCH_SHARED_UNITS; i++) {
    if (a[i] != b[i]) return 0;
    if (!a[i]) return 1;
  }
  return 1;
}

static int ConditionsEqual(const SEARCH_OPTIONS_BLOCK* oa, const uint16_t* wa, const SEARCH_EX_BLOCK* ea,
                           const SEARCH_OPTIONS_BLOCK* ob, const uint16_t* wb, const SEARCH_EX_BLOCK* eb) {
  // Flags are compared as true or false, so 1 and 2 count as equal. The replace string takes no
  // part: two searches differing only in it are equal.
  if (!!oa->wholeWord != !!ob->wholeWord || !!oa->caseSensitive != !!ob->caseSensitive ||
      !!oa->replaceMode != !!ob->replaceMode || !!oa->regex != !!ob->regex || !!oa->fuzzy != !!ob->fuzzy)
    return 0;
  if (!WideEqual(wa, wb)) return 0;
  return !!ea->ruleOn == !!eb->ruleOn && ea->ruleMode == eb->ruleMode &&
         memcmp(&ea->ruleTargets, &eb->ruleTargets, 4) == 0 && memcmp(&ea->ruleWord2, &eb->ruleWord2, 4) == 0;
}

int CompareSnapshots(const SEARCH_SNAPSHOT* a, const SEARCH_SNAPSHOT* b) {
  if (!a || !b) return -1;
  return ConditionsEqual(&a->options, a->searchW, &a->ex, &b->options, b->searchW, &b->ex) ? 0 : -1;
}

// As with CompareSnapshots, 0 means a match, so the result can't be used as a truth value.
int SnapshotMatchesCurrent(const SEARCH_SNAPSHOT* snapshot, const SearchSharedLink* shared) {
  if (!snapshot || !shared || !shared->options || !shared->searchW || !shared->ex) return -1;
  return ConditionsEqual(&snapshot->options, snapshot->searchW, &snapshot->ex, shared->options, shared->searchW,
                         shared->ex)
             ? 0
             : -1;
}

// The string copies take the full buffer size, so the shared buffers must hold SEARCH_SHARED_UNITS
// units each. A part missing from shared stays zero.
SEARCH_SNAPSHOT* TakeSearchSnapshot(const SearchSharedLink* shared) {
  SEARCH_SNAPSHOT* s = static_cast<SEARCH_SNAPSHOT*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SEARCH_SNAPSHOT)));
  if (!s) return nullptr;
  if (shared->options) s->options = *shared->options;
  if (shared->searchW) memcpy(s->searchW, shared->searchW, sizeof s->searchW);
  if (shared->replaceW) memcpy(s->replaceW, shared->replaceW, sizeof s->replaceW);
  if (shared->ex) s->ex = *shared->ex;
  s->searchW[SEARCH_SHARED_UNITS - 1] = s->replaceW[SEARCH_SHARED_UNITS - 1] = 0;
  return s;
}

void RestoreSearchSnapshot(const SEARCH_SNAPSHOT* s, const SearchSharedLink* shared) {
  if (!s) return;
  if (shared->options) *shared->options = s->options;
  if (shared->searchW) memcpy(shared->searchW, s->searchW, sizeof s->searchW);
  if (shared->replaceW) memcpy(shared->replaceW, s->replaceW, sizeof s->replaceW);
  if (shared->ex) *shared->ex = s->ex;
}

void ApplyColourOrderToFindMarkers(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  FINDMARKER_LIST* list = st->markers;
  if (h->settings.markerColorMethod != 0 || !list || !list->records) return;
  CText* t = SearchDocument(h);
  ColorMarkerList* layer = t->markers[FOUND_ALL_LAYER];
  bool any = false;
  for (int i = 0; i < list->count; i++) {
    FINDMARKER_INFO& r = list->records[i];
    // The palette has eight entries and wraps: the ninth marking, index 8, gets the colours of the
    // first.
    const uint32_t* entry = h->settings.markerColorOrder[i % 8];
    if (r.textColor == entry[0] && r.backColor == entry[1] && (uint32_t)r.style == entry[2]) continue;
    r.textColor = entry[0];
    r.backColor = entry[1];
    r.style = (int32_t)entry[2];
    any = true;
    if (!layer) continue;
    for (int k = 0; k < layer->count; k++) {
      COLORMARKER_INFO& m = layer->entries[k];
      // The marker's user value holds the id of its record; markers of other markings in the same
      // layer are left alone.
      if (m.user != r.id) continue;
      m.color1 = entry[0];
      m.color2 = entry[1];
      m.style = entry[2];
    }
  }
  if (any) {
    InvalidateColorCache(t);
    if (h->redrawAll) h->redrawAll(h);
  }
}

int IsLightColour(uint32_t c) {
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  // A weighted brightness with red in the low byte; the weights add up to 16, so white gives 4080
  // and the limit is about half. Grey 128 gives 2048 and is dark, grey 129 gives 2064 and is
  // light; pure green (2550) is light, pure red (1020) is not.
  return 4 * r + 10 * g + 2 * b >= 2050;
}

// The top byte is masked off, so the "none" value 0xFFFFFFFF gives 0, not a marker for none.
uint32_t InvertColour(uint32_t c) { return 0xFFFFFF - (c & 0xFFFFFF); }

LRESULT CALLBACK DigitListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropW(window, L"TwDigitListPrev"));
  bool digit = wParam >= '1' && wParam <= '9';
  // Key up and character messages are swallowed as well, so the list box doesn't run its own
  // search by typed character over the selection just made. A digit beyond the item count is
  // swallowed without effect.
  if (digit && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)) {
    if (message == WM_KEYDOWN) {
      int item = (int)(wParam - '1');
      // LB_SETCURSEL sends the parent no LBN_SELCHANGE, so the parent has to read the selection
      // itself.
      if (item < (int)SendMessageW(window, LB_GETCOUNT, 0, 0)) SendMessageW(window, LB_SETCURSEL, (WPARAM)item, 0);
    }
    return 0;
  }
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

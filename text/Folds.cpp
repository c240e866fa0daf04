/*
 * Keeps two kinds of sorted range lists beside a document and moves them along when the text is
 * edited. Folds are ranges of display rows, both ends included; links through the outermost ones
 * let the row walks jump over hidden rows without looking at nested folds. Colour markers are
 * ranges of logical line and offset, the end excluded, held in up to sixteen layers in which they
 * do not overlap. Inserting a marker first clears its range and then joins equal neighbours. After
 * a change to the fold entries the links must be rebuilt before the next walk.
 */
#include "text/Folds.h"
#include "text/Rows.h"
#include "platform/CheckedAlloc.h"
#include "platform/MessageBoxHook.h"
#include <string.h>

static const char kFoundAllName[] = "\x01#allfound";

// --- folds ------------------------------------------------------------------------
void InitFoldList(FoldList* list, TextHost* instance) {
  memset(list, 0, sizeof(*list));
  list->instance = instance;
  list->head = list->tail = -1;
}

// Empties the list but keeps the list itself, with its text and instance, so folds can be added
// again. The overload for a document also frees the list.
void FreeFoldList(FoldList* list) {
  if (list->entries) TW_FREE(list->entries);
  list->entries = nullptr;
  list->handle = nullptr;
  list->count = list->capacity = 0;
  list->head = list->tail = -1;
}

// Makes the list on first use; null when there is no memory. The document owns it until
// FreeFoldList.
FoldList* TextFoldList(CText* t) {
  if (!t->folds) {
    FoldList* list = (FoldList*)TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FoldList));
    if (!list) return nullptr;
    InitFoldList(list, t->instance);
    list->text = t;
    t->folds = list;
  }
  return t->folds;
}

void FreeFoldList(CText* t) {
  if (t->folds) {
    FreeFoldList(t->folds);
    TW_FREE(t->folds);
    t->folds = nullptr;
  }
  t->foldActive = 0;
}

// Links the folds that lie in no other fold. It relies on the entries being sorted by first row,
// with an outer fold before its inner ones. Folds 2-20, 5-8 and 30-40 give the chain 0, 2; entry 1
// stays out of it with both links at -1.
void RebuildFoldLinks(FoldList* list) {
  FOLDINFO* f = list->entries;
  list->rebuilt = 1;
  if (list->count <= 0) {
    list->head = list->tail = -1;
    return;
  }
  for (int32_t i = 0; i < list->count; i++) f[i].prevTop = f[i].nextTop = -1;
  int32_t i = 0;
  list->head = 0;
  for (;;) {
    int32_t k = i + 1;
    while (k < list->count && f[k].firstRow >= f[i].firstRow && f[k].lastRow <= f[i].lastRow) k++;
    if (k >= list->count) break;
    f[i].nextTop = k;
    f[k].prevTop = i;
    i = k;
  }
  list->tail = i;
}

int FoldInfoAdd(FoldList* list, uint32_t firstRow, uint32_t lastRow) {
  if (list->count == list->capacity) {
    int32_t capacity = list->capacity + 32;
    FOLDINFO* grown = list->entries
        ? (FOLDINFO*)TW_REALLOC(list->entries, (uint32_t)capacity * sizeof(FOLDINFO), LMEM_MOVEABLE)
        : (FOLDINFO*)TW_ALLOC(LMEM_FIXED, (uint32_t)capacity * sizeof(FOLDINFO));
    if (!grown) {
      PlatformMessageBoxA(nullptr, "FOLDINFO Not enough memory", nullptr, MB_OK);
      return 0;
    }
    // The list takes the new block only after success, so a failed call leaves the old entries and
    // capacity in use.
    list->entries = grown;
    list->handle = grown;
    list->capacity = capacity;
  }
  // A fold goes behind those with the same or a smaller first row, which keeps the order the links
  // and walks depend on.
  int32_t at = 0;
  while (at < list->count && list->entries[at].firstRow <= firstRow) at++;
  memmove(&list->entries[at + 1], &list->entries[at], (size_t)(list->count - at) * sizeof(FOLDINFO));
  list->entries[at].firstRow = firstRow;
  list->entries[at].lastRow = lastRow;
  list->count++;
  RebuildFoldLinks(list);
  if (list->text) list->text->foldActive = 1;
  return 1;
}

// Opens all folds that cover the row, nested ones too. The result is the first row of the last one
// removed, which by the sort order is the innermost: with folds 2-20 and 5-8, row 6 removes both
// and gives 5. -1 means no fold covered the row.
int32_t FoldInfoRemoveAt(FoldList* list, uint32_t row) {
  int32_t removed = -1;
  for (int32_t i = 0; i < list->count;) {
    FOLDINFO* f = &list->entries[i];
    if (f->firstRow <= row && row <= f->lastRow) {
      removed = (int32_t)f->firstRow;
      memmove(f, f + 1, (size_t)(list->count - i - 1) * sizeof(FOLDINFO));
      list->count--;
    } else {
      i++;
    }
  }
  if (removed >= 0) {
    RebuildFoldLinks(list);
    if (!list->count && list->text) list->text->foldActive = 0;
  }
  return removed;
}

static inline uint32_t FoldSize(const FOLDINFO* f) { return f->lastRow - f->firstRow + 1; }

// The row itself when it is shown, else the row after the outermost fold around it. The chain runs
// upwards, so the search can stop at the first fold that starts past the row.
uint32_t SkipFoldedRows(FoldList* list, uint32_t row) {
  for (int32_t i = list->head; i >= 0; i = list->entries[i].nextTop) {
    const FOLDINFO* f = &list->entries[i];
    if (f->firstRow > row) break;
    if (row <= f->lastRow) return f->lastRow + 1;
  }
  return row;
}

uint32_t FoldStartBefore(FoldList* list, uint32_t row) {
  for (int32_t i = list->head; i >= 0; i = list->entries[i].nextTop) {
    const FOLDINFO* f = &list->entries[i];
    if (f->firstRow > row) break;
    // The row above the fold is the one still shown as its head; a fold at row 0 has none and
    // gives 0.
    if (row <= f->lastRow) return f->firstRow ? f->firstRow - 1 : 0;
  }
  return row;
}

// Counts the logical lines that end in rows from up to but not including to. Rows past lastRow
// count as one line each and are not looked up, so a walk beyond the end does not read outside the
// table.
static uint32_t LineEndsIn(const RowEntry* rows, uint32_t from, uint32_t to, uint32_t lastRow) {
  uint32_t n = 0;
  for (uint32_t r = from; r < to; r++) n += (r > lastRow) ? 1 : ((rows[r].flags & ROW_LINE_END) ? 1 : 0);
  return n;
}

// Without a document no row counts as past the end, so the row table handed in must then cover the
// whole walk.
static uint32_t ListLastRow(FoldList* list) {
  return list->text ? list->text->store->lastRow : 0xFFFFFFFFu;
}

uint32_t VisibleRowForward(FoldList* list, uint32_t row, int32_t n) {
  if (n < 0) return FoldRowsBackward(list, row, -n);
  // The target starts as if nothing were folded, and each fold met on the way pushes it down by
  // its size. From row 10, three rows on with fold 11-15: 13 becomes 18, and the rows stepped to
  // are 16, 17 and 18. A fold that starts at or before row is not counted. The result is not held
  // to the last row.
  uint32_t target = row + (uint32_t)n;
  for (int32_t i = list->head; i >= 0; i = list->entries[i].nextTop) {
    const FOLDINFO* f = &list->entries[i];
    if (f->lastRow < row || f->firstRow <= row) continue;
    if (f->firstRow > target) break;
    target += FoldSize(f);
  }
  return target;
}

uint32_t FoldRowsBackward(FoldList* list, uint32_t row, int32_t n) {
  if (n < 0) return VisibleRowForward(list, row, -n);
  // The mirror of VisibleRowForward: from row 18, three rows back with fold 11-15, 15 becomes 10.
  // The sum is signed and 64 bits wide because it may pass below row 0 before it is clamped.
  int64_t target = (int64_t)row - n;
  for (int32_t i = list->tail; i >= 0; i = list->entries[i].prevTop) {
    const FOLDINFO* f = &list->entries[i];
    if (f->firstRow > row || f->lastRow >= row) continue;
    if ((int64_t)f->lastRow < target) break;
    target -= FoldSize(f);
  }
  return target < 0 ? 0 : (uint32_t)target;
}

uint32_t VisibleRowForwardCountingLines(FoldList* list, uint32_t row, const RowEntry* rows, int32_t n, uint32_t* lines) {
  uint32_t to = VisibleRowForward(list, row, n);
  *lines += LineEndsIn(rows, row, to, ListLastRow(list));
  return to;
}

// Takes the line ends passed off *lines, where the forward call adds them, so one counter can
// follow a series of moves. It stops at 0 instead of wrapping round.
uint32_t VisibleRowBackwardCountingLines(FoldList* list, uint32_t row, const RowEntry* rows, int32_t n, uint32_t* lines) {
  uint32_t to = FoldRowsBackward(list, row, n);
  uint32_t passed = LineEndsIn(rows, to, row, ListLastRow(list));
  *lines = *lines > passed ? *lines - passed : 0;
  return to;
}

int32_t VisibleRowDistance(FoldList* list, uint32_t fromRow, uint32_t toRow) {
  int sign = 1;
  if (toRow < fromRow) {
    uint32_t x = fromRow;
    fromRow = toRow;
    toRow = x;
    sign = -1;
  }
  // Rows 10 to 18 with fold 11-15 are 8 apart less 5 hidden, so 3; the other way round gives -3.
  // When toRow lies inside a fold, only the hidden rows before it come off: to row 13 the distance
  // is 1.
  int64_t d = (int64_t)toRow - fromRow;
  for (int32_t i = list->head; i >= 0; i = list->entries[i].nextTop) {
    const FOLDINFO* f = &list->entries[i];
    if (f->firstRow >= toRow) break;
    if (f->firstRow > fromRow) {
      uint32_t end = f->lastRow + 1 < toRow ? f->lastRow + 1 : toRow;
      d -= end - f->firstRow;
    }
  }
  return (int32_t)(sign * d);
}

void ShiftFolds(FoldList* list, uint32_t row, int32_t delta) {
  int changed = 0;
  if (delta > 0) {
    for (int32_t i = 0; i < list->count; i++) {
      FOLDINFO* f = &list->entries[i];
      // Both ends are compared on their own, so a fold around the insertion grows: rows 5-8 with 2
      // rows added after row 6 become 5-10. A fold that ends at row itself keeps its end.
      if (f->firstRow > row) f->firstRow += (uint32_t)delta, changed = 1;
      if (f->lastRow > row) f->lastRow += (uint32_t)delta, changed = 1;
    }
  } else if (delta < 0) {
    uint32_t n = (uint32_t)-delta;
    uint32_t endRemoved = row + n;   // rows [row, endRemoved) went
    for (int32_t i = 0; i < list->count;) {
      FOLDINFO* f = &list->entries[i];
      if (f->firstRow >= endRemoved) {
        f->firstRow -= n;
        f->lastRow -= n;
        // Folds below the removed rows move up, and a fold that shared even one row with them is
        // dropped. With 3 rows gone from row 10, fold 13-20 becomes 10-17 and fold 8-10 goes.
        changed = 1;
      } else if (f->lastRow >= row) {
        memmove(f, f + 1, (size_t)(list->count - i - 1) * sizeof(FOLDINFO));
        list->count--;
        changed = 1;
        continue;
      }
      i++;
    }
  }
  if (changed) RebuildFoldLinks(list);
  if (!list->count && list->text) list->text->foldActive = 0;
}

// Turns both ends into logical line numbers, which stay valid while lines are cut into rows anew.
// Until FoldsFromLineNumbers has run, the entries are not rows and the walks must not be used.
void FoldsToLineNumbers(FoldList* list) {
  CText* t = list->text;
  if (!t) return;
  for (int32_t i = 0; i < list->count; i++) {
    list->entries[i].firstRow = RowToLineNumber(t, list->entries[i].firstRow);
    list->entries[i].lastRow = RowToLineNumber(t, list->entries[i].lastRow);
  }
}

void FoldsFromLineNumbers(FoldList* list) {
  CText* t = list->text;
  if (!t) return;
  for (int32_t i = 0; i < list->count; i++) {
    FOLDINFO* f = &list->entries[i];
    f->firstRow = LineNumberToRow(t, f->firstRow);
    // The end goes to the last row of its line, not the first, because the line may now take more
    // rows than before; otherwise its tail would show below the fold.
    uint32_t r = LineNumberToRow(t, f->lastRow);
    NextLineStartRow(t, &r);
    f->lastRow = r - 1;
  }
  RebuildFoldLinks(list);
}

// Looks at the given row itself, not at the start of its logical line, and ignores case. Only the
// start of the word counts, so #IFDEF gives 1; the word must follow the # directly, so other forms
// give 4.
int PreprocessorFoldKind(CText* t, uint32_t row) {
  TextPageStore* s = t->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) return 0;
  const char* p = RowBytes(s, row);
  const char* end = p + RowLength(&s->rows[row]);
  while (p < end) {
    if (*p == ' ' || *p == '\t') p++;
    else if ((unsigned char)p[0] == 0x81 && end - p >= 2 && (unsigned char)p[1] == 0x40) p += 2;
    else break;
  }
  if (p >= end || *p != '#') return 0;
  p++;
  size_t left = (size_t)(end - p);
  struct { const char* word; int kind; } const keys[] = {
      {"endregion", 6}, {"region", 5}, {"endif", 3}, {"else", 2}, {"elif", 2}, {"if", 1}};
  for (const auto& k : keys) {
    size_t n = strlen(k.word);
    if (left >= n && _strnicmp(p, k.word, n) == 0) return k.kind;
  }
  return 4;
}

// --- colour markers ------------------------------------------------------------------
static inline int Compare(uint32_t la, uint32_t oa, uint32_t lb, uint32_t ob) {
  // Lines decide first and offsets only within the same line. In StartCmp and EndCmp a negative
  // result means that the marker's start or end lies before the position.
  if (la != lb) return la < lb ? -1 : 1;
  if (oa != ob) return oa < ob ? -1 : 1;
  return 0;
}
static inline int StartCmp(const COLORMARKER_INFO* m, uint32_t l, uint32_t o) { return Compare(m->startLine, m->startOffset, l, o); }
static inline int EndCmp(const COLORMARKER_INFO* m, uint32_t l, uint32_t o) { return Compare(m->endLine, m->endOffset, l, o); }
static inline int SameAttributes(const COLORMARKER_INFO* a, const COLORMARKER_INFO* b) {
  return a->color1 == b->color1 && a->color2 == b->color2 && a->style == b->style && a->kind == b->kind && a->user == b->user;
}
// Ends are excluded from a marker, so an end equal to the next start leaves no gap and no overlap.
static inline int Touches(const COLORMARKER_INFO* a, const COLORMARKER_INFO* b) {
  return a->endLine == b->startLine && a->endOffset == b->startOffset;
}

void InitColorMarkerList(ColorMarkerList* list, TextHost* instance) {
  memset(list, 0, sizeof(*list));
  list->instance = instance;
}

void ColorMarkerListFree(ColorMarkerList* list) {
  if (list->entries) TW_FREE(list->entries);
  if (list->name) TW_FREE(list->name);
  list->entries = nullptr;
  list->handle = nullptr;
  list->name = nullptr;
  list->count = list->capacity = list->cursor = 0;
}

void UpdateMarkerLayerFlag(CText* t) {
  // A layer counts as soon as its list exists, even with no markers in it.
  t->markerLayersExist = 0;
  for (int i = 0; i < 16; i++)
    if (t->markers[i]) t->markerLayersExist = 1;
}

void FreeAllMarkerLayers(CText* t) {
  for (int i = 0; i < 16; i++) {
    if (t->markers[i]) {
      ColorMarkerListFree(t->markers[i]);
      TW_FREE(t->markers[i]);
      t->markers[i] = nullptr;
    }
  }
  t->markerLayersExist = 0;
}

// The slot must be empty, because its pointer is overwritten. The name is copied; a layer asked
// for by number has none.
static ColorMarkerList* NewLayer(CText* t, int slot, const char* name) {
  ColorMarkerList* list = (ColorMarkerList*)TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ColorMarkerList));
  if (!list) return nullptr;
  InitColorMarkerList(list, t->instance);
  list->text = t;
  if (name) {
    size_t n = strlen(name) + 1;
    list->name = (char*)TW_ALLOC(LMEM_FIXED, (uint32_t)n);
    if (list->name) memcpy(list->name, name, n);
  }
  t->markers[slot] = list;
  t->markerLayersExist = 1;
  return list;
}

int GetMarkerLayerByNumber(CText* t, int number, int create) {
  if (number <= 0 || number > 15) return 0;
  if (create && !t->markers[number] && !NewLayer(t, number, nullptr)) return -1;
  // Without create the number comes back even when the slot is empty, so the caller must still
  // check the pointer. 0 means out of range, -1 no memory.
  return number;
}

int GetMarkerLayer(CText* t, const char* key, int create) {
  uintptr_t k = (uintptr_t)key;
  if (k == 0) return 0;
  // A key below 0x10000 is a layer number passed in place of a pointer, so it must be sorted out
  // before anything reads it as a string.
  if (k < 0x10000) return GetMarkerLayerByNumber(t, (int)k, create);
  // This name has a fixed slot. It is tested before the search so that it cannot end up in an
  // ordinary one, and the loop that hands out free slots passes over its slot.
  if (strcmp(key, kFoundAllName) == 0) {
    if (create && !t->markers[FOUND_ALL_LAYER] && !NewLayer(t, FOUND_ALL_LAYER, key)) return -1;
    return FOUND_ALL_LAYER;
  }
  if (!key[0]) return 0;
  for (int i = 1; i <= 15; i++)
    if (t->markers[i] && t->markers[i]->name && strcmp(t->markers[i]->name, key) == 0) return i;
  if (!create) return -1;
  for (int i = 1; i <= 15; i++) {
    if (i == FOUND_ALL_LAYER || t->markers[i]) continue;
    return NewLayer(t, i, key) ? i : -1;
  }
  return -1;
}

// Makes room and already counts the new entry, whose content is still undefined; InsertAt shifts
// the rest and fills it. On failure count and entries stay as they were.
int GrowColorMarkerList(ColorMarkerList* list) {
  if (list->count + 1 >= list->capacity) {
    int32_t capacity = list->capacity + 32;
    COLORMARKER_INFO* grown = list->entries
        ? (COLORMARKER_INFO*)TW_REALLOC(list->entries, (uint32_t)capacity * sizeof(COLORMARKER_INFO), LMEM_MOVEABLE)
        : (COLORMARKER_INFO*)TW_ALLOC(LMEM_FIXED, (uint32_t)capacity * sizeof(COLORMARKER_INFO));
    if (!grown) {
      PlatformMessageBoxA(nullptr, "COLORMARKER_INFO Not enough memory", nullptr, MB_OK);
      return 0;
    }
    list->entries = grown;
    list->handle = grown;
    list->capacity = capacity;
  }
  list->count++;
  return 1;
}

int32_t ColorMarkerFind(ColorMarkerList* list, uint32_t line, uint32_t offset, int* comparison) {
  if (list->count <= 0) {
    if (comparison) *comparison = -1;
    return 0;
  }
  COLORMARKER_INFO* m = list->entries;
  // The search goes on from the last result, so lookups that move through the text in order take
  // few steps.
  int32_t i = list->cursor;
  if (i >= list->count) i = list->count - 1;
  if (i < 0) i = 0;
  while (i > 0 && StartCmp(&m[i], line, offset) > 0) i--;
  while (i + 1 < list->count && StartCmp(&m[i + 1], line, offset) <= 0) i++;
  list->cursor = i;
  if (comparison) *comparison = -StartCmp(&m[i], line, offset);
  return i;
}

int32_t ColorMarkerAt(ColorMarkerList* list, uint32_t row, uint32_t column) {
  uint32_t line = row, offset = column;
  if (list->text) TextRowColToLineCol(list->text, &line, &offset);
  return ColorMarkerFind(list, line, offset, nullptr);
}

static void RepaintFrom(ColorMarkerList* list, uint32_t line) {
  if (!list->repaintSuspended && list->repaintFromLine) list->repaintFromLine(list, line);
}

static void AfterEmptied(ColorMarkerList* list) {
  if (list->count == 0 && list->text) UpdateMarkerLayerFlag(list->text);
}

void RemoveMarkerAt(ColorMarkerList* list, int32_t index) {
  if (index < 0 || index >= list->count) return;
  memmove(&list->entries[index], &list->entries[index + 1], (size_t)(list->count - index - 1) * sizeof(COLORMARKER_INFO));
  list->count--;
  // The cursor must stay on an existing entry, or at 0 in an empty list.
  if (list->cursor >= list->count) list->cursor = list->count > 0 ? list->count - 1 : 0;
  AfterEmptied(list);
}

void RemoveMarkersById(ColorMarkerList* list, uint32_t user) {
  // Running backwards keeps the entries still to be looked at in their places when one is removed.
  for (int32_t i = list->count - 1; i >= 0; i--)
    if (list->entries[i].user == user) RemoveMarkerAt(list, i);
}

// The marker passed in must be a copy outside the list, since growing can move the entries.
// Pointers into the list taken before the call are no longer valid after it.
static int InsertAt(ColorMarkerList* list, int32_t at, const COLORMARKER_INFO* m) {
  if (!GrowColorMarkerList(list)) return 0;
  memmove(&list->entries[at + 1], &list->entries[at], (size_t)(list->count - 1 - at) * sizeof(COLORMARKER_INFO));
  list->entries[at] = *m;
  return 1;
}

// Clears the range from the list. Markers wholly inside go, and those reaching over an edge are
// cut back to it. A marker (2,0)-(2,10) with the range (2,3)-(2,5) is left as (2,0)-(2,3) and
// (2,5)-(2,10). An empty or reversed range does nothing.
void ColorMarkerRemoveRange(ColorMarkerList* list, const COLORMARKER_INFO* r) {
  if (Compare(r->startLine, r->startOffset, r->endLine, r->endOffset) >= 0) return;
  int removedAny = 0;
  uint32_t firstLine = r->startLine;
  for (int32_t i = 0; i < list->count;) {
    COLORMARKER_INFO* m = &list->entries[i];
    if (StartCmp(m, r->endLine, r->endOffset) >= 0) break;
    if (EndCmp(m, r->startLine, r->startOffset) <= 0) {
      i++;
      continue;
    }
    int startsBefore = StartCmp(m, r->startLine, r->startOffset) < 0;
    int endsAfter = EndCmp(m, r->endLine, r->endOffset) > 0;
    // Markers of this kind are not trimmed: any overlap removes them whole, which may reach above
    // the range, so firstLine is lowered to their start.
    if ((!startsBefore && !endsAfter) || (m->kind & 0xF) == MARKER_KIND_REMOVE) {
      if (m->startLine < firstLine) firstLine = m->startLine;
      RemoveMarkerAt(list, i);
      removedAny = 1;
      continue;
    }
    if (startsBefore && endsAfter) {
      // The tail is copied before the marker is shortened, as its end and attributes come from
      // there.
      COLORMARKER_INFO tail = *m;
      tail.startLine = r->endLine;
      tail.startOffset = r->endOffset;
      m->endLine = r->startLine;
      m->endOffset = r->startOffset;
      InsertAt(list, i + 1, &tail);
      i += 2;
    } else if (startsBefore) {
      m->endLine = r->startLine;
      m->endOffset = r->startOffset;
      i++;
    } else {
      m->startLine = r->endLine;
      m->startOffset = r->endOffset;
      i++;
    }
  }
  AfterEmptied(list);
  if (removedAny) RepaintFrom(list, firstLine);
}

int ColorMarkerInsert(ColorMarkerList* list, const COLORMARKER_INFO* marker) {
  // An empty or reversed marker counts as done and leaves the list alone.
  if (Compare(marker->startLine, marker->startOffset, marker->endLine, marker->endOffset) >= 0) return 1;
  int32_t at = 0;
  if (list->count > 0) {
    // Clearing first makes the new marker win over older ones and keeps the list free of overlaps.
    // It can also empty the list, so count is tested again below.
    ColorMarkerRemoveRange(list, marker);
    int cmp;
    int32_t i = ColorMarkerFind(list, marker->startLine, marker->startOffset, &cmp);
    at = list->count == 0 ? 0 : (cmp >= 0 ? i + 1 : i);
  }
  if (!InsertAt(list, at, marker)) return 0;
  COLORMARKER_INFO* m = list->entries;
  if (!list->noMerge) {
    // Joins with the left neighbour, then the right. After the left join at steps back, so the
    // right test sees the joined marker. A piece set inside a marker with equal attributes is thus
    // split off and ends up in one marker again.
    if (at > 0 && Touches(&m[at - 1], &m[at]) && SameAttributes(&m[at - 1], &m[at])) {
      m[at - 1].endLine = m[at].endLine;
      m[at - 1].endOffset = m[at].endOffset;
      RemoveMarkerAt(list, at);
      at--;
    }
    if (at + 1 < list->count && Touches(&m[at], &m[at + 1]) && SameAttributes(&m[at], &m[at + 1])) {
      m[at].endLine = m[at + 1].endLine;
      m[at].endOffset = m[at + 1].endOffset;
      RemoveMarkerAt(list, at + 1);
    }
  }
  if (list->text) list->text->markerLayersExist = 1;
  return 1;
}

static inline void MoveForInsert(uint32_t* line, uint32_t* offset, uint32_t L, uint32_t O, uint32_t EL, uint32_t EO) {
  // Text went in at (L, O) and now ends at (EL, EO). For an insertion at (3,4) ending at (5,2),
  // (3,10) becomes (5,8) and (4,1) becomes (6,1). A position exactly at the insertion moves too: a
  // marker ending there takes in the new text, and one starting there moves behind it.
  if (Compare(*line, *offset, L, O) < 0) return;
  if (*line == L) {
    *line = EL;
    *offset = *offset - O + EO;
  } else {
    *line += EL - L;
  }
}

void ColorMarkersAfterInsertLC(ColorMarkerList* list, uint32_t L, uint32_t O, uint32_t EL, uint32_t EO) {
  if (list->count <= 0) return;
  int32_t split = -1;
  int moved = 0;
  uint32_t firstLine = 0xFFFFFFFFu;
  for (int32_t i = 0; i < list->count;) {
    COLORMARKER_INFO* m = &list->entries[i];
    // Only a marker with the insertion strictly inside counts. As markers do not overlap, there is
    // at most one, so a single split index is enough.
    int contains = StartCmp(m, L, O) < 0 && EndCmp(m, L, O) > 0;
    if (contains && (m->kind & 0xF) == MARKER_KIND_REMOVE) {
      if (m->startLine < firstLine) firstLine = m->startLine;
      RemoveMarkerAt(list, i);
      moved = 1;
      continue;
    }
    if (contains && (m->kind & 0xF) == MARKER_KIND_SPLIT) split = i;
    uint32_t sl = m->startLine, so = m->startOffset, el = m->endLine, eo = m->endOffset;
    MoveForInsert(&m->startLine, &m->startOffset, L, O, EL, EO);
    MoveForInsert(&m->endLine, &m->endOffset, L, O, EL, EO);
    if (sl != m->startLine || so != m->startOffset || el != m->endLine || eo != m->endOffset) {
      moved = 1;
      if (sl < firstLine) firstLine = sl;
    }
    i++;
  }
  if (split >= 0) {
    // The inserted text stays uncoloured: the marker goes on in two parts around it.
    COLORMARKER_INFO tail = list->entries[split];
    // The end was already moved in the loop. Marker (3,0)-(3,10) with text put in at (3,4)-(3,6)
    // has become (3,0)-(3,12) and is now cut into (3,0)-(3,4) and (3,6)-(3,12).
    tail.startLine = EL;
    tail.startOffset = EO;
    list->entries[split].endLine = L;
    list->entries[split].endOffset = O;
    InsertAt(list, split + 1, &tail);
  }
  if (moved && list->text) {
    InvalidateColorCache(list->text);
    RepaintFrom(list, firstLine);
  }
  AfterEmptied(list);
}

void ColorMarkersAfterDeleteLC(ColorMarkerList* list, uint32_t L, uint32_t O, uint32_t EL, uint32_t EO) {
  if (list->count <= 0) return;
  COLORMARKER_INFO range = {L, O, EL, EO, 0, 0, 0, 0, 0};
  // The deleted range must be cleared before positions move, so that no start or end is left
  // inside it. What remains lies before (L, O) or from (EL, EO) on, and only the latter is pulled
  // back: deleting (3,4)-(5,2) turns (5,8) into (3,10).
  ColorMarkerRemoveRange(list, &range);
  for (int32_t i = 0; i < list->count; i++) {
    COLORMARKER_INFO* m = &list->entries[i];
    uint32_t* pos[2][2] = {{&m->startLine, &m->startOffset}, {&m->endLine, &m->endOffset}};
    for (auto& p : pos) {
      if (Compare(*p[0], *p[1], EL, EO) < 0) continue;
      if (*p[0] == EL) {
        *p[0] = L;
        *p[1] = *p[1] - EO + O;
      } else {
        *p[0] -= EL - L;
      }
    }
  }
  if (!list->noMerge) {
    // Markers on either side of the deletion now meet. A marker that spanned it was cut in two
    // above and becomes one again here; i stays put after a join, as the next entry may touch too.
    for (int32_t i = 1; i < list->count;) {
      COLORMARKER_INFO* m = list->entries;
      if (Touches(&m[i - 1], &m[i]) && SameAttributes(&m[i - 1], &m[i])) {
        m[i - 1].endLine = m[i].endLine;
        m[i - 1].endOffset = m[i].endOffset;
        RemoveMarkerAt(list, i);
      } else {
        i++;
      }
    }
  }
  if (list->text) InvalidateColorCache(list->text);
  AfterEmptied(list);
}

// Rows and columns are converted against the document as it stands at the call, so both positions
// must be valid in it then.
void ColorMarkersAfterInsert(ColorMarkerList* list, uint32_t row, uint32_t column, uint32_t endRow, uint32_t endColumn) {
  if (!list->text) return;
  TextRowColToLineCol(list->text, &row, &column);
  TextRowColToLineCol(list->text, &endRow, &endColumn);
  ColorMarkersAfterInsertLC(list, row, column, endRow, endColumn);
}

void ColorMarkersAfterDelete(ColorMarkerList* list, uint32_t row, uint32_t column, uint32_t endRow, uint32_t endColumn) {
  if (!list->text) return;
  TextRowColToLineCol(list->text, &row, &column);
  TextRowColToLineCol(list->text, &endRow, &endColumn);
  ColorMarkersAfterDeleteLC(list, row, column, endRow, endColumn);
}

void SetMarkerRepaintSuspended(ColorMarkerList* list, int flag) { list->repaintSuspended = flag; }
// Reaches only layers that exist now; one made later starts with repainting on.
void SuspendAllLayerRepaint(CText* t, int flag) {
  for (int i = 0; i < 16; i++)
    if (t->markers[i]) SetMarkerRepaintSuspended(t->markers[i], flag);
}

int AddColorMarkerFromMacro(CText* t, uint32_t color1, uint32_t color2, uint32_t style, uint32_t kind, uint32_t user,
                            const char* layerName, uint32_t startLine, uint32_t startOffset, uint32_t endLine,
                            uint32_t endOffset) {
  int layer = GetMarkerLayer(t, layerName, 1);
  if (layer <= 0) return 0;
  t->markerLayersExist = 1;
  ColorMarkerList* list = t->markers[layer];
  if (!list && !(list = NewLayer(t, layer, nullptr))) return 0;
  COLORMARKER_INFO m = {startLine, startOffset, endLine, endOffset, color1, color2, style, kind, user};
  int ok = 1;
  // This combination of values means no colouring: the range is cleared instead of marked, and
  // that counts as success.
  if (color1 == 0xFFFFFFFFu && color2 == 0xFFFFFFFFu && style == 11 && user == 0) ColorMarkerRemoveRange(list, &m);
  else ok = ColorMarkerInsert(list, &m);
  // ColorMarkerInsert does not ask for a repaint of the new marker, so it is done here.
  RepaintFrom(list, startLine);
  InvalidateColorCache(t);
  return ok;
}

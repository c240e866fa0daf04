/*
 * Keeps an editor's undo history as variable-length records in a ring and its redo history in a
 * separate growing buffer. The caller sets the range fields in UndoState and calls a save
 * function, which reserves bytes through RingAppend or RedoReserve and packs the record into them;
 * the same builders serve both buffers. Records hold no links, so walks go forward by
 * UndoRecordSize, and side lists of offsets give quick access to the record below the top.
 * Positions are stored as line and offset, not as rows. Deleted text must be saved while it is
 * still in the store, because it is copied from there.
 */
#include "edit/Undo.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalError.h"
#include "edit/Caret.h"
#include "edit/Edit.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

uint32_t g_dwUndoCheckReason;

namespace {

CText* Text(UndoState* u) { return u->edit->text; }
TextPageStore* Store(UndoState* u) { return u->edit->text->store; }

uint32_t SettingBytes(UndoState* u) {
  SettingsRecord* s = EditSettings(u->edit);
  uint32_t kb = s ? s->fields.env.UndoBuffer : 0;
  // The loader keeps the setting at 4..10240; an unset record (0) takes the fixed size.
  return kb ? kb * 1024 : UNDO_DEFAULT_BYTES;
}

int KkcUndo(UndoState* u) {
  SettingsRecord* s = EditSettings(u->edit);
  return s && s->fields.env.KKCUndo;
}

// --- blocks from virtual memory: a u32 of the requested size, then the data -------------
uint8_t* BlockAlloc(uint32_t bytes) {
  // The size in front lets BlockResize know how much to copy. The returned pointer is that header,
  // so callers add 4 to reach the data and must hand the header pointer, not the data pointer, to
  // BlockFree.
  void* p = VirtualAlloc(nullptr, (SIZE_T)bytes + 4, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) return nullptr;
  UndoPut32(static_cast<uint8_t*>(p), bytes);
  return static_cast<uint8_t*>(p);
}

void BlockFree(uint8_t* block) {
  // MEM_RELEASE requires a size of 0 and the exact address VirtualAlloc returned.
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// On failure the old block stays valid and still belongs to the caller. On success it is gone, so
// pointers into it must be rebuilt from the new block, while offsets stay good.
uint8_t* BlockResize(uint8_t* block, uint32_t bytes) {
  uint8_t* fresh = BlockAlloc(bytes);
  if (!fresh) return nullptr;
  uint32_t old = UndoGet32(block);
  memcpy(fresh + 4, block + 4, old < bytes ? old : bytes);
  BlockFree(block);
  return fresh;
}

uint32_t Off(UndoState* u, const uint8_t* p) { return (uint32_t)(p - u->ringStart); }

void NotifyStates(UndoState* u) {
  UndoUpdateMenu(u, nullptr);
  if (u->edit && u->edit->host && u->edit->host->undoStatesChanged)
    u->edit->host->undoStatesChanged(u->edit->host, u->menuStates);
}

// Button refreshes are held back while a group is replayed or a multi-range edit runs,
// except during a box paste.
int ButtonsHeld(UndoState* u) { return u->edit->multiEdit && !u->edit->boxPasteRunning; }

// --- the index of record offsets ----------------------------------------------------------
void IndexReset(UndoState* u) {
  // Clearing indexLost is right only when the ring holds no records: offsets skipped while it was
  // set are not filled in later.
  u->indexHead = 0;
  u->indexCount = 0;
  u->indexLost = 0;
}

// Entry i counts from the oldest record. The mask replaces a modulo, so indexCapacity must be a
// power of two: it begins at 1024 and doubles. With a head of 1022, entry 3 lies in slot 1.
uint32_t& IndexAt(UndoState* u, uint32_t i) { return u->index[(u->indexHead + i) & (u->indexCapacity - 1)]; }

void IndexPush(UndoState* u, uint32_t offset) {
  if (u->indexLost) return;
  if (u->indexCount == u->indexCapacity) {
    uint32_t cap = u->indexCapacity ? u->indexCapacity * 2 : 1024;
    uint32_t* fresh = static_cast<uint32_t*>(TW_ALLOC(LMEM_FIXED, cap * 4));
    if (!fresh) {
      // Without the list the previous record is walked from the oldest, as always worked.
      u->indexLost = 1;
      return;
    }
    // Copying through IndexAt unrolls the circular list, so the oldest entry lands in slot 0 and
    // the head can return to 0. Copying the raw array would leave wrapped entries in the wrong
    // slots under the new mask.
    for (uint32_t i = 0; i < u->indexCount; i++) fresh[i] = IndexAt(u, i);
    TW_FREE(u->index);
    u->index = fresh;
    u->indexCapacity = cap;
    u->indexHead = 0;
  }
  IndexAt(u, u->indexCount++) = offset;
}

void IndexPopOldest(UndoState* u) {
  if (u->indexLost || !u->indexCount) return;
  u->indexHead = (u->indexHead + 1) & (u->indexCapacity - 1);
  u->indexCount--;
}

void IndexPopTop(UndoState* u) {
  if (!u->indexLost && u->indexCount) u->indexCount--;
}

// Every kept offset at or above `from` moves by delta (the older part moved in the block).
void IndexShift(UndoState* u, uint32_t from, int64_t delta) {
  if (u->indexLost) return;
  for (uint32_t i = 0; i < u->indexCount; i++) {
    uint32_t& o = IndexAt(u, i);
    if (o >= from) o = (uint32_t)((int64_t)o + delta);
  }
}

void RedoIndexPush(UndoState* u, uint32_t offset) {
  // This list changes only at its end, so slot i is record i and a reallocation keeps the order.
  // After a failed allocation RedoRemoveTop walks the buffer instead, until RedoReserve starts a
  // new block.
  if (u->redoIndexLost) return;
  if (u->redoIndexCount == u->redoIndexCapacity) {
    uint32_t cap = u->redoIndexCapacity ? u->redoIndexCapacity * 2 : 1024;
    void* fresh = u->redoIndex ? TW_REALLOC(u->redoIndex, cap * 4, LMEM_MOVEABLE) : TW_ALLOC(LMEM_FIXED, cap * 4);
    if (!fresh) {
      u->redoIndexLost = 1;
      return;
    }
    u->redoIndex = static_cast<uint32_t*>(fresh);
    u->redoIndexCapacity = cap;
  }
  u->redoIndex[u->redoIndexCount++] = offset;
}

// --- the ring ---------------------------------------------------------------------------------
void DiscardOldest(UndoState* u) {
  // Only does the bookkeeping; the caller still has to advance the oldest pointer by the record's
  // size. Group ids rise with age order, so once a begin mark is dropped, ids below groupFloor
  // belong to groups whose start is gone.
  uint8_t* r = u->oldest;
  if (r[0] == UNDO_GROUP_BEGIN) u->groupFloor = UndoGet32(r + UG_ID) + 1;
  if (r == u->undeleteRecord) u->undeleteRecord = nullptr;
  IndexPopOldest(u);
}

// A ringEnd of 0 is what marks the ring as empty. The top and oldest pointers then address
// ringStart, where there is no valid record, so test ringEnd before reading through them. Neither
// the redo buffer nor savedReachable is touched here.
void EmptyRing(UndoState* u) {
  u->ringEnd = 0;
  u->top = u->oldest = u->ringStart;
  u->gap = 0;
  u->savedEnd = 0;
  u->undeleteRecord = nullptr;
  IndexReset(u);
}

// Room for a record of n bytes (n <= capacity) after the top; returns it (the new top).
uint8_t* RingAppend(UndoState* u, uint32_t n) {
  // Unwrapped, the records run from ringStart to ringEnd. Wrapped, the newer ones run from
  // ringStart through top, then come gap unused bytes, then the older ones from oldest to ringEnd.
  // No record is split across the block end. The caller must fill the returned bytes before the
  // next ring call, since the next append reads the top's size out of the record itself.
  uint32_t cap = u->capacity;
  uint8_t* start = u->ringStart;
  if (u->ringEnd == 0) {
    u->gap = 0;
    u->ringEnd = n;
    u->top = u->oldest = start;
    IndexReset(u);
    IndexPush(u, 0);
  } else {
    uint8_t* p = u->top + UndoRecordSize(u->top);
    u->top = p;
    uint32_t op = Off(u, p);
    if ((uint64_t)op + n > cap) {
      // Dropping records can drop the way back to the saved state, so UndoCheckSavedState must
      // stop relying on savedEnd until the next save or the clearing of an unmodified document.
      u->savedReachable = 0;
      // Everything above P is given up; in a wrapped ring that is the whole older part.
      uint32_t free = cap - op;
      if (u->oldest > p) {
        for (uint8_t* r = u->oldest; Off(u, r) < u->ringEnd; r += UndoRecordSize(r)) {
          if (r[0] == UNDO_GROUP_BEGIN) u->groupFloor = UndoGet32(r + UG_ID) + 1;
          if (r == u->undeleteRecord) u->undeleteRecord = nullptr;
        }
        while (!u->indexLost && u->indexCount && IndexAt(u, 0) >= op) IndexPopOldest(u);
      }
      u->oldest = start;
      // The bytes from P to the block end count as free, and the oldest records are dropped until
      // the new one fits. With a capacity of 100, P at 90 and n = 20, free starts at 10; dropping
      // a 15-byte record makes it 25.
      while (free < n) {
        uint32_t s = UndoRecordSize(u->oldest);
        DiscardOldest(u);
        free += s;
        u->oldest += s;
      }
      if (free >= cap) {
        u->top = u->oldest = start;
        u->ringEnd = n;
        u->gap = 0;
        IndexReset(u);
        IndexPush(u, 0);
      } else {
        uint32_t keep = cap - free;
        uint32_t from = Off(u, u->oldest);
        // The survivors slide up against the block end and the new record takes the start.
        // Continuing those numbers, 75 bytes move from offset 15 to 25, the new record fills 0 to
        // 20, and the gap is 5. The regions can overlap, hence memmove.
        memmove(start + free, u->oldest, keep);
        if (u->undeleteRecord) u->undeleteRecord += free - from;
        // The shift must come before the push, or the new record's offset 0 would be moved along
        // with the old ones.
        IndexShift(u, 0, (int64_t)free - from);
        u->oldest = start + free;
        u->ringEnd = cap;
        u->top = start;
        u->gap = free - n;
        IndexPush(u, 0);
      }
    } else if (u->gap >= n) {
      // Only a wrapped ring has a gap, and filling it leaves the older part where it is.
      u->gap -= n;
      IndexPush(u, op);
    } else if (op + u->gap >= u->ringEnd) {
      // Here the ring is unwrapped: the gap is 0 and the top ended at ringEnd, so the used area
      // simply grows. In a wrapped ring op + gap is the offset of the oldest record, which lies
      // below ringEnd.
      u->ringEnd = op + n;
      u->gap = 0;
      IndexPush(u, op);
    } else {
      // The gap is too small, so the oldest records are eaten until it is large enough. With a gap
      // of 5, n = 20 and an oldest record of 30 bytes, one drop opens 35 bytes and leaves a gap of
      // 15.
      for (;;) {
        u->savedReachable = 0;
        uint32_t s = UndoRecordSize(u->oldest);
        DiscardOldest(u);
        u->oldest += s;
        if (Off(u, u->oldest) >= u->ringEnd) {
          // The older part is used up, so the ring is unwrapped again and ringEnd falls back to
          // the end of the new record. That end is within the capacity, as the first test has
          // shown.
          u->oldest = start;
          u->ringEnd = op + n;
          u->gap = 0;
          break;
        }
        if ((uint32_t)(u->oldest - p) >= n) {
          u->gap = (uint32_t)(u->oldest - p) - n;
          break;
        }
      }
      IndexPush(u, op);
    }
  }
  // The host is called before the record has been filled in, so its callback must not read the top
  // record.
  if (!ButtonsHeld(u)) NotifyStates(u);
  return u->top;
}

uint8_t* WalkPrev(UndoState* u, uint8_t* record) {
  // The predecessor is found as the record whose successor is the given one, so the cost grows
  // with the length of the history. Null means the oldest record, or an address not met before the
  // top.
  if (record == u->oldest) return nullptr;
  uint8_t* r = u->oldest;
  for (;;) {
    uint8_t* next = r + UndoRecordSize(r);
    if (Off(u, next) >= u->ringEnd) next = u->ringStart;
    if (next == record) return r;
    if (r == u->top) return nullptr;
    r = next;
  }
}

// --- positions ------------------------------------------------------------------------------
int RowEndsLine(CText* t, uint32_t row) { return (t->store->rows[row].flags & ROW_LINE_END) != 0; }

// The top two bits of the encoding choose the default: 0x40 and 0x80 give one byte, 0 and 0xC0
// give two.
int DefaultLineEndLength(CText* t) { return (t->encoding & 0xC0) == 0 || (t->encoding & 0xC0) == 0xC0 ? 2 : 1; }

int LineEndLength(CText* t, uint32_t row) {
  uint32_t f = t->store->rows[row].flags;
  if ((f & ROW_CR) && (f & ROW_LF)) return 2;
  if (f & (ROW_CR | ROW_LF)) return 1;
  return DefaultLineEndLength(t);
}

int WriteLineEnd(CText* t, uint32_t row, uint8_t* out) {
  // The bytes written must match LineEndLength for the same row, because the record is sized with
  // that function. A row without CR or LF flags takes the default: LF alone for 0x40, CR alone for
  // 0x80, otherwise both.
  uint32_t f = t->store->rows[row].flags;
  int cr = (f & ROW_CR) != 0, lf = (f & ROW_LF) != 0;
  if (!cr && !lf) {
    uint8_t kind = t->encoding & 0xC0;
    cr = kind != 0x40;
    lf = kind != 0x80;
  }
  int n = 0;
  if (cr) out[n++] = '\r';
  if (lf) out[n++] = '\n';
  return n;
}

// Bytes of the range with line ends and the NUL; UNDO_TEXT_LIMIT + 1 when too large.
uint32_t RangeTextLength(UndoState* u) {
  // With rows "abc" (CR and LF) and "de", a range from column 1 of the first to column 1 of the
  // second counts 2 for "bc", 2 for the line end, 1 for "d" and 1 for the NUL, so 6.
  CText* t = Text(u);
  uint32_t r0 = u->rangeStartRow, r1 = u->rangeEndRow;
  if (r0 == r1) return (uint32_t)(u->rangeEndCol - u->rangeStartCol) + 1;
  uint64_t total = 0;
  RowEntry* rows = t->store->rows;
  for (uint32_t r = r0; r <= r1 && r <= t->store->lastRow; r++) {
    uint32_t len = RowLength(&rows[r]);
    if (r == r0) total += len > (uint32_t)u->rangeStartCol ? len - (uint32_t)u->rangeStartCol : 0;
    else if (r == r1) total += (uint32_t)u->rangeEndCol;
    else total += len;
    if (r != r1 && (rows[r].flags & ROW_LINE_END)) total += (uint32_t)LineEndLength(t, r);
    // Stopping here keeps the result within 32 bits; the caller sees a value above the limit and
    // does not try to grow the ring for it.
    if (total > UNDO_TEXT_LIMIT) return UNDO_TEXT_LIMIT + 1;
  }
  return (uint32_t)total + 1;
}

uint32_t RangeLines(UndoState* u) {
  CText* t = Text(u);
  // One line more than the line ends inside the range. The last row's own line end is not counted,
  // since the copied text stops before it.
  uint32_t k = 1;
  for (uint32_t r = u->rangeStartRow; r < u->rangeEndRow; r++)
    if (RowEndsLine(t, r)) k++;
  return k;
}

// Copies the range's text with its line ends and the NUL to out, then the K mark bytes.
void CopyRangeText(UndoState* u, uint8_t* out, uint32_t k) {
  // The output must have room for RangeTextLength plus k bytes, both worked out for the same
  // unchanged range.
  CText* t = Text(u);
  TextPageStore* s = t->store;
  uint32_t r0 = u->rangeStartRow, r1 = u->rangeEndRow;
  uint8_t* marks = nullptr;
  uint32_t n = 0, line = 0;
  uint8_t* p = out;
  for (uint32_t r = r0; r <= r1; r++) {
    EnsureLinePage(s, r);
    uint32_t len = RowLength(&s->rows[r]);
    uint32_t from = r == r0 ? (uint32_t)u->rangeStartCol : 0;
    uint32_t to = r == r1 ? (uint32_t)u->rangeEndCol : len;
    if (to > len) to = len;
    if (to > from) {
      memcpy(p, RowBytes(s, r) + from, to - from);
      p += to - from;
    }
    if (r != r1 && RowEndsLine(t, r)) p += WriteLineEnd(t, r, p);
  }
  *p++ = 0;
  n = (uint32_t)(p - out);
  marks = p;
  // The mark of each touched line: that of its last row within the range.
  for (uint32_t r = r0; r <= r1 && line < k; r++) {
    if (r == r1 || RowEndsLine(t, r)) marks[line++] = (s->rows[r].flags & ROW_CHANGED) ? 1 : 0;
  }
  (void)n;
}

void ReportUndoError() { ReportInternalError(kUndoBufferError, "Undo", __LINE__); }

// Start at or past the row's end of a continued row moves on; then back to the line's
// earlier row when the start row continues one.
void NormalizeStart(UndoState* u, uint32_t* row, int32_t* col) {
  CText* t = Text(u);
  RowEntry* rows = t->store->rows;
  uint32_t last = t->store->lastRow;
  if (*row > last) {
    ReportUndoError();
    *row = last;
    *col = 0;
    return;
  }
  // A column equal to the row length stays on the row; only a larger one moves on. The column
  // shrinks by each row passed, so the position in the line stays the same.
  while ((uint32_t)*col > RowLength(&rows[*row]) && !RowEndsLine(t, *row) && *row < last) {
    *col -= (int32_t)RowLength(&rows[*row]);
    (*row)++;
  }
  if ((uint32_t)*col > RowLength(&rows[*row]) && *row != last) ReportUndoError();
  // Steps back one row at most, so the column may exceed that row's length. Row 3, column 5 after
  // a continued row of 80 bytes becomes row 2, column 85.
  if (*row > 0 && !RowEndsLine(t, *row - 1)) {
    (*row)--;
    *col += (int32_t)RowLength(&rows[*row]);
  }
}

// Line and offset do not depend on where a long line is split into rows, so a stored position
// still holds after the rows are laid out anew. A negative column counts as 0.
void LineOffset(UndoState* u, uint32_t row, int32_t col, uint32_t* line, uint32_t* offset) {
  uint32_t r = row, c = (uint32_t)(col < 0 ? 0 : col);
  TextRowColToLineCol(Text(u), &r, &c);
  *line = r;
  *offset = c;
}

void MarkersAfterDelete(UndoState* u) {
  // SaveText calls this on its failing paths too, because the markers must follow the deletion
  // even when it cannot be undone.
  CText* t = Text(u);
  if (!t->markerLayersExist) return;
  const uint32_t c0 = (uint32_t)(u->rangeStartCol < 0 ? 0 : u->rangeStartCol);
  const uint32_t c1 = (uint32_t)(u->rangeEndCol < 0 ? 0 : u->rangeEndCol);
  for (int k = 0; k < 16; k++)
    if (t->markers[k] && t->markers[k]->count)
      ColorMarkersAfterDelete(t->markers[k], u->rangeStartRow, c0, u->rangeEndRow, c1);
}

void MarkersAfterInsert(UndoState* u, uint32_t l0, uint32_t o0, uint32_t l1, uint32_t o1) {
  CText* t = Text(u);
  if (!t->markerLayersExist) return;
  for (int k = 0; k < 16; k++)
    if (t->markers[k] && t->markers[k]->count) ColorMarkersAfterInsertLC(t->markers[k], l0, o0, l1, o1);
}

void AreaOrZero(const SearchAreaRange* area, uint8_t* out) {
  if (area) memcpy(out, area, sizeof(SearchAreaRange));
  else memset(out, 0, sizeof(SearchAreaRange));
}

// --- the three record builders, for the ring (redo 0) or the redo buffer (1) -------------
uint8_t* RedoReserve(UndoState* u, uint32_t n);

uint8_t* Reserve(UndoState* u, uint32_t n, int redo) { return redo ? RedoReserve(u, n) : RingAppend(u, n); }

void SaveText(UndoState* u, const SearchAreaRange* area, int redo) {
  // L includes the NUL, and K is one mark byte per touched line. For L = 6 and K = 2 the record
  // takes 47 bytes, the same sum UndoRecordSize later computes from the stored fields.
  uint32_t L = RangeTextLength(u);
  uint32_t K = RangeLines(u);
  uint64_t need = (uint64_t)L + K + 39;
  if (redo) {
    uint32_t setting = SettingBytes(u);
    if ((u->redoUsed && (uint64_t)L + u->redoUsed + 6 >= setting) || need >= setting) {
      // Past the configured size the whole redo history goes, rather than leaving one with a step
      // missing from it.
      RedoClear(u);
      MarkersAfterDelete(u);
      return;
    }
  } else if (need > u->capacity) {
    int grown = 0;
    if (need < UNDO_TEXT_LIMIT) {
      // The ring may grow past the setting to exactly this record's size. The old block is freed
      // only once the new one exists, and its records are not carried over.
      uint8_t* fresh = BlockAlloc((uint32_t)need);
      if (fresh) {
        BlockFree(u->ringBlock);
        u->ringBlock = fresh;
        u->ringStart = fresh + 4;
        u->capacity = (uint32_t)need;
        EmptyRing(u);
        grown = 1;
      }
    }
    if (!grown) {
      // The text is too large to keep, so a ring grown earlier goes back to the configured size if
      // that block can be had; otherwise the present one is kept.
      uint32_t bytes = SettingBytes(u);
      if (u->capacity != bytes) {
        uint8_t* fresh = BlockAlloc(bytes);
        if (fresh) {
          BlockFree(u->ringBlock);
          u->ringBlock = fresh;
          u->ringStart = fresh + 4;
          u->capacity = bytes;
        }
      }
      UndoClear(u);
      // This must follow UndoClear, which sets savedReachable for an unmodified document. The edit
      // about to happen has no record, so the saved state cannot be reached by undoing. The
      // overflow flag tells the end of the group to discard the rest.
      u->savedReachable = 0;
      u->groupOverflow = 1;
      MarkersAfterDelete(u);
      return;
    }
    // A record larger than the ring replaces the whole history.
    u->savedReachable = 0;
  }
  uint8_t* rec = Reserve(u, (uint32_t)need, redo);
  if (!rec) {
    MarkersAfterDelete(u);
    return;
  }
  CopyRangeText(u, rec + UT_TEXT, K);
  TextView* v = u->edit->caret;
  // The caret is compared with the range start as given, before NormalizeStart may express the
  // same place by another row.
  rec[0] = (v && v->nRow == u->rangeStartRow && v->nCol == u->rangeStartCol) ? UNDO_TEXT_AT_CARET : UNDO_TEXT;
  uint32_t row = u->rangeStartRow;
  int32_t col = u->rangeStartCol;
  NormalizeStart(u, &row, &col);
  if (!redo) SetLastEditPosition(u, row, col, 0);
  uint32_t line, offset;
  LineOffset(u, row, col, &line, &offset);
  UndoPut32(rec + UR_START_LINE, line);
  UndoPut32(rec + UT_LENGTH, L);
  UndoPut32(rec + UT_START_OFFSET, offset);
  AreaOrZero(area, rec + UT_AREA);
  UndoPut32(rec + UT_LINES, K);
  rec[UT_MARKS_CLEARED] = 0;
  MarkersAfterDelete(u);
  if (!redo) u->undeleteRecord = rec;
}

// The type and the two ends of a range or short-text record, as (line, offset).
void PutEnds(UndoState* u, uint8_t* rec, uint8_t type, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1,
             uint32_t* l0, uint32_t* o0, uint32_t* l1, uint32_t* o1) {
  LineOffset(u, r0, c0, l0, o0);
  LineOffset(u, r1, c1, l1, o1);
  rec[0] = type;
  UndoPut32(rec + UR_START_LINE, *l0);
  UndoPut32(rec + UR_END_LINE, *l1);
  UndoPut32(rec + UR_START_OFFSET, *o0);
  UndoPut32(rec + UR_END_OFFSET, *o1);
}

void SaveCaret(UndoState* u, const SearchAreaRange* area, int redo) {
  // Only the two ends are stored, not the text between them. They are converted with the current
  // row lengths, so the range must already exist in the rows.
  uint32_t r0 = u->rangeStartRow, r1 = u->rangeEndRow;
  int32_t c0 = u->rangeStartCol, c1 = u->rangeEndCol;
  NormalizeStart(u, &r0, &c0);
  NormalizeStart(u, &r1, &c1);
  if (!redo) SetLastEditPosition(u, r1, c1, 0);
  uint8_t* rec = Reserve(u, UR_RANGE_SIZE, redo);
  if (!rec) return;
  uint32_t l0, o0, l1, o1;
  PutEnds(u, rec, UNDO_RANGE, r0, c0, r1, c1, &l0, &o0, &l1, &o1);
  AreaOrZero(area, rec + UR_AREA);
  rec[UR_MARKS_CLEARED] = 0;
  rec[UR_MARK] = (Store(u)->rows[u->rangeStartRow].flags & ROW_CHANGED) ? 1 : 0;
  MarkersAfterInsert(u, l0, o0, l1, o1);
}

void SaveShortText(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area, int redo) {
  uint32_t len = (uint32_t)strlen(replaced);
  // The stored length includes the NUL and must fit one byte, so 254 text bytes give 255. For "ab"
  // the byte is 3 and the record takes 42 + 3 = 45 bytes.
  if (len > 254) len = 254;
  uint32_t r0 = u->rangeStartRow, r1 = u->rangeEndRow;
  int32_t c0 = u->rangeStartCol, c1 = u->rangeEndCol;
  NormalizeStart(u, &r0, &c0);
  NormalizeStart(u, &r1, &c1);
  if (redo) {
    if ((uint64_t)len + 1 + u->redoUsed + 8 >= SettingBytes(u)) {
      RedoClear(u);
      return;
    }
  } else {
    SetLastEditPosition(u, r1, c1, 0);
    if (len + 1 >= u->capacity - 42) {
      UndoClear(u);
      u->savedReachable = 0;
      u->groupOverflow = 1;
      return;
    }
  }
  uint8_t* rec = Reserve(u, len + 43, redo);
  if (!rec) return;
  uint32_t l0, o0, l1, o1;
  PutEnds(u, rec, UNDO_SHORT_TEXT, r0, c0, r1, c1, &l0, &o0, &l1, &o1);
  rec[US_LENGTH] = (uint8_t)(len + 1);
  rec[US_OVERTYPE] = overtype ? 1 : 0;
  AreaOrZero(area, rec + US_AREA);
  rec[US_MARKS_CLEARED] = 0;
  rec[US_MARK] = (Store(u)->rows[u->rangeStartRow].flags & ROW_CHANGED) ? 1 : 0;
  memcpy(rec + US_TEXT, replaced, len);
  rec[US_TEXT + len] = 0;
  CText* t = Text(u);
  if (t->markerLayersExist)
    for (int k = 0; k < 16; k++)
      if (t->markers[k] && t->markers[k]->count) {
        // Replacing is played to the markers as a delete of the old bytes followed by an insert of
        // the new range. The order matters, as both start at the same place.
        ColorMarkersAfterDeleteLC(t->markers[k], l0, o0, l0, o0 + len);
        ColorMarkersAfterInsertLC(t->markers[k], l0, o0, l1, o1);
      }
}

void WriteMark(UndoState* u, uint8_t type, int redo) {
  // An end mark takes the id of the begin mark it closes: begins numbered 1 and 2 are closed by
  // ends 2 and 1. Levels beyond UNDO_GROUP_STACK are counted but their ids are not kept, so their
  // ends take the latest counter value. Redo marks carry id 0.
  uint32_t id = 0;
  if (!redo) {
    if (type == UNDO_GROUP_BEGIN) {
      id = ++u->groupCounter;
      if (u->groupDepth < UNDO_GROUP_STACK) u->groupIds[u->groupDepth] = id;
      u->groupDepth++;
    } else if (type == UNDO_GROUP_END || type == UNDO_GROUP_END_LARGE || type == UNDO_GROUP_END_REPLACE_ALL) {
      if (u->groupDepth > 0) u->groupDepth--;
      id = u->groupDepth < UNDO_GROUP_STACK ? u->groupIds[u->groupDepth] : u->groupCounter;
    }
  }
  uint8_t* rec = Reserve(u, UG_SIZE, redo);
  if (!rec) return;
  rec[0] = type;
  UndoPut32(rec + UG_ID, id);
}

// --- the redo buffer -------------------------------------------------------------------------
uint8_t* RedoReserve(UndoState* u, uint32_t n) {
  if (!u->redoBlock) {
    // Rounds up to a multiple of the step that is always larger than n, so an n of exactly one
    // step gets two.
    uint32_t cap = (n + REDO_STEP_BYTES) / REDO_STEP_BYTES * REDO_STEP_BYTES;
    u->redoBlock = BlockAlloc(cap);
    if (!u->redoBlock) return nullptr;
    u->redoStart = u->redoBlock + 4;
    u->redoCapacity = cap;
    u->redoUsed = n;
    u->redoTop = u->redoStart;
    // RedoClear leaves the offset list as it was, so it has to be restarted here together with the
    // new block.
    u->redoIndexCount = 0;
    u->redoIndexLost = 0;
  } else {
    if ((uint64_t)u->redoUsed + n > u->redoCapacity) {
      // The buffer at least doubles: growing it by a step each time copied it over and over
      // while a large group was undone record by record into it.
      uint64_t want = (uint64_t)u->redoUsed + n + REDO_STEP_BYTES;
      if (want < (uint64_t)u->redoCapacity * 2) want = (uint64_t)u->redoCapacity * 2;
      want = (want + REDO_STEP_BYTES - 1) / REDO_STEP_BYTES * REDO_STEP_BYTES;
      if (want > 0xFFFF0000u) want = (uint64_t)u->redoUsed + n + REDO_STEP_BYTES;
      uint32_t cap = (uint32_t)want;
      uint8_t* fresh = BlockResize(u->redoBlock, cap);
      if (!fresh) {
        // BlockResize left the old block in place, but without this record the history would have
        // a hole, so all of it is released.
        RedoClear(u);
        return nullptr;
      }
      u->redoBlock = fresh;
      u->redoStart = fresh + 4;
      u->redoCapacity = cap;
    }
    u->redoTop = u->redoStart + u->redoUsed;
    u->redoUsed += n;
  }
  RedoIndexPush(u, (uint32_t)(u->redoTop - u->redoStart));
  NotifyStates(u);
  return u->redoTop;
}

}  // namespace

const char kUndoBufferError[] = "Undo buffer error. Please tell to auther with attach dump.txt.";

uint32_t UndoRecordSize(const uint8_t* r) {
  // Each walk over the ring or the redo buffer steps by this value, so it must equal the size
  // reserved by the matching builder. A wrong length field makes later records unreadable.
  switch (r[0]) {
    case UNDO_RANGE: return UR_RANGE_SIZE;
    case UNDO_TEXT_AT_CARET:
    case UNDO_TEXT: return 39 + UndoGet32(r + UT_LENGTH) + UndoGet32(r + UT_LINES);
    case UNDO_SHORT_TEXT: return 42 + r[US_LENGTH];
    case UNDO_READING: return 2 + r[1];
    default: return UG_SIZE;
  }
}

void UndoBind(UndoState* u, void* instance, EditState* edit) {
  u->instance = instance;
  u->edit = edit;
  u->lastEditRow = -1;
  u->lastEditLineStart = -1;
  u->oneByOneAnswer = -1;
}

void UndoSaveText(UndoState* u, const SearchAreaRange* area) {
  // While recording is set nothing is stored. Otherwise a new edit makes the redo records useless,
  // so they go first; the caret and short-text variants below follow the same order.
  if (u->recording) return;
  RedoClear(u);
  SaveText(u, area, 0);
}

void UndoSaveCaret(UndoState* u, const SearchAreaRange* area) {
  if (u->recording) return;
  RedoClear(u);
  SaveCaret(u, area, 0);
}

void UndoSaveShortText(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area) {
  if (u->recording) return;
  RedoClear(u);
  SaveShortText(u, replaced, overtype, area, 0);
}

// These variants ignore the recording flag and do not drop the redo buffer on their own. A text
// too large for the ring still clears both histories through UndoClear.
void UndoSaveTextKeepRedo(UndoState* u, const SearchAreaRange* area) { SaveText(u, area, 0); }
void UndoSaveCaretKeepRedo(UndoState* u, const SearchAreaRange* area) { SaveCaret(u, area, 0); }
void UndoSaveShortTextKeepRedo(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area) {
  SaveShortText(u, replaced, overtype, area, 0);
}
// The redo variants share the builders but leave the last edit position and undeleteRecord alone.
void RedoSaveText(UndoState* u, const SearchAreaRange* area) { SaveText(u, area, 1); }
void RedoSaveCaret(UndoState* u, const SearchAreaRange* area) { SaveCaret(u, area, 1); }
void RedoSaveShortText(UndoState* u, const char* replaced, int overtype, const SearchAreaRange* area) {
  SaveShortText(u, replaced, overtype, area, 1);
}

void UndoSaveReading(UndoState* u, const char* reading) {
  if (u->recording || !KkcUndo(u)) return;
  RedoClear(u);
  uint32_t len = (uint32_t)strlen(reading);
  // The count includes the NUL and is capped at 255 to fit one byte. "abc" gives n = 4 and a
  // record of 6 bytes, with the NUL at index 5.
  uint32_t n = len + 1 < 255 ? len + 1 : 255;
  if (n + 2 >= u->capacity) {
    UndoClear(u);
    u->savedReachable = 0;
    u->groupOverflow = 1;
    return;
  }
  uint8_t* rec = RingAppend(u, n + 2);
  rec[0] = UNDO_READING;
  rec[1] = (uint8_t)n;
  memcpy(rec + 2, reading, n - 1);
  rec[1 + n] = 0;
}

void UndoWriteMark(UndoState* u, uint8_t type) { WriteMark(u, type, 0); }
void RedoWriteMark(UndoState* u, uint8_t type) { WriteMark(u, type, 1); }

void UndoBeginGroup(UndoState* u) {
  if (u->recording) return;
  u->groupOverflow = 0;
  WriteMark(u, UNDO_GROUP_BEGIN, 0);
}

void UndoEndGroup(UndoState* u) {
  if (u->recording) return;
  // Part of the group was not recorded, so undoing what remains would restore only some of it. The
  // history is cleared and the depth lowered by hand, because no end mark is written.
  if (u->groupOverflow) {
    UndoClear(u);
    if (u->groupDepth > 0) u->groupDepth--;
    return;
  }
  WriteMark(u, UNDO_GROUP_END, 0);
}

void UndoEndGroupEx(UndoState* u, int replaceAll) {
  if (u->recording) return;
  if (u->groupOverflow) {
    UndoClear(u);
    if (u->groupDepth > 0) u->groupDepth--;
    return;
  }
  // A group with nothing in it still has its own begin mark on top. Removing the mark spares the
  // user an undo step that does nothing. The id comparison makes sure the mark belongs to the
  // group being closed.
  if (u->ringEnd && u->top[0] == UNDO_GROUP_BEGIN && u->groupDepth > 0 &&
      UndoGet32(u->top + UG_ID) == (u->groupDepth <= UNDO_GROUP_STACK ? u->groupIds[u->groupDepth - 1] : u->groupCounter)) {
    UndoRemoveTop(u);
    u->groupDepth--;
    return;
  }
  WriteMark(u, replaceAll ? UNDO_GROUP_END_REPLACE_ALL : UNDO_GROUP_END_LARGE, 0);
}

void UndoClear(UndoState* u) {
  if (!u->ringBlock) return;
  EmptyRing(u);
  u->lastEditRow = -1;
  u->lastEditLineStart = -1;
  RedoClear(u);
  NotifyStates(u);
  // An empty ring has ringEnd and savedEnd both at 0, so for an unmodified document this is the
  // saved state.
  if (!u->edit->doc->modified) u->savedReachable = 1;
}

int UndoBufferInit(UndoState* u, uint32_t bytes) {
  RedoClear(u);
  // Zero asks for the configured size, and a failure then shows a message; with an explicit size
  // the failure is only returned. A block that already has the right size is reused, but a
  // successful call still clears the history.
  uint32_t size = bytes ? bytes : SettingBytes(u);
  if (u->ringBlock && u->capacity != size) {
    BlockFree(u->ringBlock);
    u->ringBlock = nullptr;
  }
  if (!u->ringBlock) {
    u->ringBlock = BlockAlloc(size);
    if (!u->ringBlock) {
      u->ringStart = nullptr;
      u->capacity = 0;
      if (!bytes) {
        char text[160];
        snprintf(text, sizeof text, "%s\n\ncode=%u line=%u", TextStringText(TEXT_STR_NOT_ENOUGH_MEMORY),
                 (unsigned)GetLastError(), (unsigned)__LINE__);
        EditMessageBox(u->edit, text, MB_OK | MB_ICONSTOP);
      }
      return 0;
    }
    u->ringStart = u->ringBlock + 4;
    u->capacity = size;
  }
  UndoClear(u);
  return 1;
}

void UndoBufferFree(UndoState* u) {
  BlockFree(u->ringBlock);
  u->ringBlock = u->ringStart = u->top = u->oldest = nullptr;
  u->undeleteRecord = nullptr;
  u->capacity = u->ringEnd = 0;
  BlockFree(u->redoBlock);
  u->redoBlock = u->redoStart = u->redoTop = nullptr;
  u->redoUsed = u->redoCapacity = 0;
  TW_FREE(u->index);
  u->index = nullptr;
  TW_FREE(u->redoIndex);
  u->redoIndex = nullptr;
  u->redoIndexCapacity = u->redoIndexCount = 0;
  // With a capacity of 0 the next IndexPush allocates a fresh list, so the ring can be set up
  // again after this.
  u->indexCapacity = 0;
  IndexReset(u);
}

void UndoMarkSaved(UndoState* u) {
  u->savedEnd = u->ringEnd;
  u->savedReachable = 1;
}

void UndoMarkChangeMarksCleared(UndoState* u) {
  // Sets the flag in records of both buffers, so that undo and redo alike can tell that the change
  // marks were cleared after the record was made. Group marks and readings have no such flag.
  auto mark = [](uint8_t* r) {
    switch (r[0]) {
      case UNDO_RANGE: r[UR_MARKS_CLEARED] = 1; break;
      case UNDO_TEXT_AT_CARET:
      case UNDO_TEXT: r[UT_MARKS_CLEARED] = 1; break;
      case UNDO_SHORT_TEXT: r[US_MARKS_CLEARED] = 1; break;
      default: break;
    }
  };
  if (u->ringEnd) {
    uint8_t* r = u->oldest;
    for (;;) {
      mark(r);
      if (r == u->top) break;
      r += UndoRecordSize(r);
      if (Off(u, r) >= u->ringEnd) r = u->ringStart;
    }
  }
  if (u->redoBlock)
    for (uint8_t* r = u->redoStart; r < u->redoStart + u->redoUsed; r += UndoRecordSize(r)) mark(r);
}

uint8_t* UndoPrevRecord(UndoState* u, uint8_t* record) {
  if (!u->ringEnd || record == u->oldest) return nullptr;
  // The offset list helps only for the top record, whose predecessor is the second entry from the
  // end. Other records are searched from the oldest.
  if (record == u->top && !u->indexLost && u->indexCount >= 2) return u->ringStart + IndexAt(u, u->indexCount - 2);
  return WalkPrev(u, record);
}

void UndoRemoveTop(UndoState* u) {
  if (!u->ringEnd) return;
  if (u->top == u->oldest) {
    u->undeleteRecord = nullptr;
    u->ringEnd = 0;
    u->top = u->oldest = u->ringStart;
    u->gap = 0;
    IndexReset(u);
    NotifyStates(u);
    return;
  }
  // The predecessor has to be found before the index entry is popped and before any bytes move,
  // since both searches rely on the present layout.
  uint8_t* prev = UndoPrevRecord(u, u->top);
  uint32_t s = UndoRecordSize(u->top);
  IndexPopTop(u);
  if (u->top == u->ringStart) {
    // The newer part is this one record: the older part moves down to the ring start.
    s += u->gap;
    uint32_t oldOldest = Off(u, u->oldest);
    // The older part moves down by the removed record plus the gap. With a 20-byte top, a gap of 5
    // and a ringEnd of 100, 75 bytes move from offset 25 to 0 and ringEnd becomes 75. The ring is
    // then unwrapped.
    memmove(u->ringStart, u->oldest, u->ringEnd - oldOldest);
    if (u->undeleteRecord && u->undeleteRecord != u->top) u->undeleteRecord -= s;
    IndexShift(u, oldOldest, -(int64_t)s);
    u->oldest -= s;
    u->ringEnd -= s;
    prev -= s;
    u->gap = 0;
  } else if (u->oldest > u->top) {
    // Other newer records remain below the top, so the older part stays in place and the freed
    // bytes join the gap.
    u->gap += s;
  } else {
    u->ringEnd = Off(u, u->top);
  }
  if (u->undeleteRecord == u->top) u->undeleteRecord = prev;
  u->top = prev;
}

uint8_t* RedoTopRecord(UndoState* u) {
  if (!u->redoBlock || !u->redoUsed) return nullptr;
  return u->redoTop;
}

void RedoRemoveTop(UndoState* u) {
  if (!u->redoBlock) return;
  uint32_t off = (uint32_t)(u->redoTop - u->redoStart);
  // The first record is the only one left. Freeing the block here is what lets a non-null
  // redoBlock stand for "there is something to redo" in UndoUpdateMenu.
  if (off == 0) {
    RedoClear(u);
    return;
  }
  u->redoUsed = off;
  if (!u->redoIndexLost && u->redoIndexCount >= 2) {
    u->redoIndexCount--;
    u->redoTop = u->redoStart + u->redoIndex[u->redoIndexCount - 1];
    return;
  }
  // Without the offset list, the new top is the record that ends exactly where the removed one
  // began.
  uint8_t* r = u->redoStart;
  while (r + UndoRecordSize(r) < u->redoStart + off) r += UndoRecordSize(r);
  u->redoTop = r;
}

void RedoClear(UndoState* u) {
  if (!u->redoBlock) return;
  BlockFree(u->redoBlock);
  u->redoBlock = u->redoStart = u->redoTop = nullptr;
  u->redoUsed = u->redoCapacity = 0;
  if (!ButtonsHeld(u)) NotifyStates(u);
}

void UndoUpdateMenu(UndoState* u, HMENU menu) {
  // A null menu just refreshes the stored states, which is how NotifyStates uses this.
  u->menuStates[0] = u->ringEnd != 0;
  u->menuStates[1] = u->lastEditRow >= 0;
  u->menuStates[2] = u->redoBlock != nullptr;
  u->menuStates[3] = u->ringEnd != 0;
  if (!menu) return;
  static const UINT kItems[4] = {35, 33, 36, 139};
  for (int i = 0; i < 4; i++)
    EnableMenuItem(menu, kItems[i], MF_BYCOMMAND | (u->menuStates[i] ? MF_ENABLED : MF_GRAYED));
}

void UndoCheckSavedState(UndoState* u) {
  // Acts when undo or redo brings ringEnd back to its value at the last save: the document then
  // counts as unmodified and the host is told. Already unmodified documents return early, so the
  // host is not called again.
  if (!u->savedReachable || u->ringEnd != u->savedEnd) return;
  EditState* e = u->edit;
  if (!e->doc->modified) return;
  e->doc->modified = 0;
  if (e->host->modifiedChanged) e->host->modifiedChanged(e->host, 0);
  SettingsRecord* s = EditSettings(e);
  if (s && s->fields.env.ClrUpdMark) ClearChangedLineMarks(e);
}

// --- the last edit position -------------------------------------------------------------------
void SetLastEditPosition(UndoState* u, uint32_t row, int32_t column, int walk) {
  // A call made while another is still updating the fields returns at once.
  if (u->lastEditGuard) return;
  u->lastEditGuard = 1;
  CText* t = Text(u);
  RowEntry* rows = t->store->rows;
  uint32_t last = t->store->lastRow;
  if (row > last) row = last;
  // Taken before the walk below, but still right after it, as the walk crosses only rows that
  // continue the same line.
  uint32_t start = row;
  LineStartRow(t, &start);
  uint32_t atEnd = 0;
  if (walk) {
    while (row < last && !RowEndsLine(t, row) && (uint32_t)column >= RowLength(&rows[row])) {
      column -= (int32_t)RowLength(&rows[row]);
      row++;
    }
  } else {
    // Without walk, a position at the end of a continued row is kept and only flagged, and
    // NormalizeLastEditPosition moves it later. With walk, column 80 of an 80-byte continued row
    // becomes column 0 of the next.
    atEnd = !RowEndsLine(t, row) && row < last && (uint32_t)column >= RowLength(&rows[row]);
  }
  if (RowEndsLine(t, row) && (uint32_t)column > RowLength(&rows[row])) column = (int32_t)RowLength(&rows[row]);
  u->lastEditRow = (int32_t)row;
  u->lastEditCol = column;
  u->lastEditLineStart = (int32_t)start;
  u->lastEditAtRowEnd = atEnd;
  u->lastEditMarkDrawn = 0;
  u->lastEditGuard = 0;
}

void NormalizeLastEditPosition(UndoState* u) {
  if (u->lastEditRow < 0) return;
  CText* t = Text(u);
  // The text may have become shorter since the position was set; a row that no longer exists makes
  // it unset.
  if ((uint32_t)u->lastEditRow > t->store->lastRow) {
    u->lastEditRow = u->lastEditLineStart = -1;
    return;
  }
  if (u->lastEditAtRowEnd || (uint32_t)u->lastEditCol > RowLength(&t->store->rows[u->lastEditRow]))
    SetLastEditPosition(u, (uint32_t)u->lastEditRow, u->lastEditCol, 1);
}

void LastEditPositionToLines(UndoState* u) {
  // Until LastEditPositionFromLines is called, the row, column and line-start fields hold line,
  // offset and line number. The two calls must be paired, and code in between must not read these
  // fields as rows. An unset position stays -1 through both.
  if (u->lastEditRow < 0) return;
  uint32_t line, offset;
  LineOffset(u, (uint32_t)u->lastEditRow, u->lastEditCol, &line, &offset);
  u->lastEditRow = (int32_t)line;
  u->lastEditCol = (int32_t)offset;
  u->lastEditLineStart = (int32_t)RowToLineNumber(Text(u), (uint32_t)u->lastEditLineStart);
}

void LastEditPositionFromLines(UndoState* u) {
  if (u->lastEditRow < 0) return;
  uint32_t r = (uint32_t)u->lastEditRow, c = (uint32_t)u->lastEditCol;
  TextLineColToRowCol(Text(u), &r, &c);
  u->lastEditRow = (int32_t)r;
  u->lastEditCol = (int32_t)c;
  u->lastEditLineStart = (int32_t)LineNumberToRow(Text(u), (uint32_t)u->lastEditLineStart);
}

int ShowLastEditMark(UndoState* u) {
  // Returns 1 once per position: SetLastEditPosition resets the drawn flag. No mark is reported
  // while the caret is on the same row, and the flag then stays clear, so a later call can still
  // report it.
  if (u->lastEditRow < 0 || u->lastEditMarkDrawn || !u->edit) return 0;
  const SettingsRecord* s = EditSettings(u->edit);
  if (!s || !s->fields.config.more.LastColor) return 0;
  TextView* v = u->edit->caret;
  if (!v || v->nRow == (uint32_t)u->lastEditRow) return 0;
  u->lastEditMarkDrawn = 1;
  return 1;
}

// --- the check ----------------------------------------------------------------------------------
int UndoCheckRing(UndoState* u, char* why, size_t whySize) {
  // Returns 1 when the structures agree; on the first mismatch it returns 0 with the reason and
  // two numbers in why. On success why is left untouched, so read it only after a 0.
  auto fail = [&](const char* text, unsigned a, unsigned b) {
    snprintf(why, whySize, "%s (%u, %u)", text, a, b);
    return 0;
  };
  if (!u->ringBlock) return 1;
  if (u->ringEnd > u->capacity) return fail("ring end past capacity", u->ringEnd, u->capacity);
  if (u->ringEnd == 0) {
    if (u->top != u->ringStart || u->oldest != u->ringStart) return fail("empty ring pointers", 0, 0);
    return 1;
  }
  int wrapped = u->oldest > u->top;
  if (!wrapped && u->oldest != u->ringStart) return fail("unwrapped ring not from its start", Off(u, u->oldest), 0);
  if (!wrapped && u->gap) return fail("gap while unwrapped", u->gap, 0);
  // In a wrapped ring the top record plus the gap must reach the oldest record exactly; RingAppend
  // relies on this when it reuses the gap.
  if (wrapped && Off(u, u->oldest) != Off(u, u->top) + UndoRecordSize(u->top) + u->gap)
    return fail("gap does not reach the oldest", Off(u, u->oldest), u->gap);
  uint8_t* r = u->oldest;
  uint32_t n = 0;
  for (;;) {
    uint8_t type = r[0];
    if (type > 12 || type == 10 || type == 11) return fail("bad record type", type, Off(u, r));
    uint32_t s = UndoRecordSize(r);
    if (Off(u, r) + s > u->capacity) return fail("record straddles the block end", Off(u, r), s);
    if (!u->indexLost) {
      // Walking from the oldest, record n must match entry n of the list. The check is skipped
      // once the list is lost, since it is then no longer maintained.
      if (n >= u->indexCount) return fail("more records than the index", n, u->indexCount);
      if (IndexAt(u, n) != Off(u, r)) return fail("index differs", IndexAt(u, n), Off(u, r));
    }
    n++;
    if (r == u->top) break;
    r += s;
    if (Off(u, r) >= u->ringEnd) {
      // The last of the older records must end exactly at ringEnd, because the other walks jump to
      // ringStart there without a further check.
      if (Off(u, r) != u->ringEnd) return fail("older part overruns its end", Off(u, r), u->ringEnd);
      if (!wrapped) return fail("walk passed the end before the top", Off(u, r), 0);
      r = u->ringStart;
    }
    if (!wrapped && Off(u, r) >= u->ringEnd) return fail("walk passed the ring end", Off(u, r), u->ringEnd);
  }
  if (!wrapped && Off(u, u->top) + UndoRecordSize(u->top) != u->ringEnd)
    return fail("top does not end at the ring end", Off(u, u->top), u->ringEnd);
  if (!u->indexLost && n != u->indexCount) return fail("index has more records", u->indexCount, n);
  // The redo buffer does not wrap, so a single pass from its start must end at redoUsed, with the
  // last record met being redoTop.
  if (u->redoBlock) {
    uint8_t* q = u->redoStart;
    uint8_t* lastRec = nullptr;
    while (q < u->redoStart + u->redoUsed) {
      lastRec = q;
      q += UndoRecordSize(q);
    }
    if (q != u->redoStart + u->redoUsed) return fail("redo records overrun", (unsigned)(q - u->redoStart), u->redoUsed);
    if (lastRec != u->redoTop) return fail("redo top", 0, 0);
  }
  return 1;
}

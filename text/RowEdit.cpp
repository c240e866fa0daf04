/*
 * Inserts, deletes, splits and removes text rows by changing the table of row entries and the edit
 * buffer, which holds the bytes of the rows being edited. An edit first brings its row into the
 * buffer with OpenRowsForEdit, then moves bytes there and rewrites the entry's offset and length.
 * The rows in the buffer form one stretch from firstEditRow to lastEditRow. Opening a row or
 * making room can move bytes, so offsets are read again afterwards. Adding or removing entries
 * renumbers the rows behind them, so the line cache, the spare rows and the last-row fields are
 * corrected along with the table.
 */
#include "text/RowEdit.h"
#include "text/CharClass.h"
#include "text/Rows.h"
#include "platform/MessageBoxHook.h"
#include <string.h>

static inline TextPageStore* Store(CText* t) { return t->store; }

static void ShowFatalInternal(CText* t) {
  TextHost* h = t->instance;
  const char* text = TextStringText(TEXT_STR_FATAL_INTERNAL);
  if (h && h->showMessage) h->showMessage(h, text);
  else PlatformMessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

// Sets the limit in the document and its store on every call, but posts to the host only while no
// notice is pending, so a long run of refused rows does not queue one message each.
static void NoteLineLimit(CText* t) {
  t->lineLimitReached = 1;
  t->statusFlags |= 2;
  t->store->lineLimitHit = 1;
  TextHost* h = t->instance;
  if (h && !h->lineLimitNoticePending) {
    h->lineLimitNoticePending = 1;
    if (h->postLineLimitReached) h->postLineLimitReached(h);
  }
}

static void ShowOutOfMemoryAt(CText* t, unsigned line) {
  TextHost* h = t->instance;
  if (h && h->showOutOfMemory) {
    h->showOutOfMemory(h, line);
    return;
  }
  char text[120];
  wsprintfA(text, "%s\n\ncode=%u line=%u", TextStringText(TEXT_STR_NOT_ENOUGH_MEMORY), (unsigned)GetLastError(), line);
  PlatformMessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

// Room in the row table for `count` more entries.
static int EnsureRowRoom(CText* t, uint32_t count) {
  TextPageStore* s = Store(t);
  // The size is computed in 64 bits so that a large count cannot wrap around and pass the test
  // below.
  uint64_t need = ((uint64_t)s->rowCount + count) * sizeof(RowEntry);
  if (need <= s->rowTableCommitted) return 1;
  if (need > (uint64_t)t->rowTableReserved || !GrowRowTable(t, (uint32_t)(need - s->rowTableCommitted))) {
    ShowOutOfMemoryAt(t, __LINE__);
    // lastInsertFailure tells the caller why an insertion failed: 1 is missing table memory, 2 the
    // line limit.
    t->lastInsertFailure = 1;
    return 0;
  }
  return 1;
}

// How many of `count` new rows the line limit allows; 0 sets the limit flags.
static int ClampToLineLimit(CText* t, int count) {
  TextPageStore* s = Store(t);
  // Cuts the request so that lastRow ends exactly at the limit: with lastRow 95, a limit of 100
  // and 10 rows asked, 5 remain. At lastRow 100 nothing remains and the limit is noted.
  if ((int64_t)s->lastRow + count >= t->maxLastRow) count = t->maxLastRow - (int32_t)s->lastRow;
  if (count <= 0) {
    NoteLineLimit(t);
    t->lastInsertFailure = 2;
    return 0;
  }
  return count;
}

// Follows an insertion of count entries at row; the entries behind them must have been moved
// already, because lastEntry is taken from the new lastRow. A cached row behind the insertion is
// forgotten, and the first spare row moves along: 3 rows inserted at 10 take it from 12 to 15.
static void RowsInserted(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  s->rowCount += (int32_t)count;
  s->lastRow += count;
  s->lastEntry = &s->rows[s->lastRow];
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  if (t->spareCount > 0 && t->firstSpareRow >= row) t->firstSpareRow += count;
}

void CompactEditBufferIfPending(CText* t) {
  TextPageStore* s = Store(t);
  if (!s->deferredCompaction) return;
  s->deferredCompaction = 0;
  s->holes = 1;
  CompactEditBuffer(s);
}

// Frees space in rising order of cost: compaction if there are holes, then writing out the head of
// the buffer. Row is in the edit buffer again on success, but perhaps at another offset, so the
// caller must read its entry anew.
int MakeRoomInEditBuffer(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  CompactEditBufferIfPending(t);
  while (s->editUsed + count >= EDIT_INSERT_ROOM) {
    if (s->holes) {
      CompactEditBuffer(s);
      if (s->editUsed + count < EDIT_INSERT_ROOM) break;
    }
    if (!FlushEditBufferHead(s)) return 0;
    // Flushing the head may have taken the row itself; the rest is then flushed too and the buffer
    // starts afresh around that row.
    if (!(s->rows[row].flags & ROW_IN_EDIT)) {
      if (!FlushEditBuffer(s) || !OpenRowsForEdit(s, row)) return 0;
    }
  }
  return 1;
}

// Opens a gap of count bytes in front of row by moving everything from there to the end of the
// buffer. The caller must have made the room and must add count to editUsed itself, as the old
// value is needed here for the size of the move.
void ShiftEditBufferTail(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  uint32_t from = s->rows[row].offset - TEXT_BASE_BIAS;
  memmove(s->editBuffer + from + count, s->editBuffer + from, s->editUsed - from);
  for (uint32_t r = row; r <= s->lastEditRow; r++) s->rows[r].offset += count;
}

// Insert into a row that is in the edit buffer and stays within its limit.
static int InsertFitting(CText* t, uint32_t row, uint32_t column, uint32_t count, const char* bytes) {
  TextPageStore* s = Store(t);
  if (count == 0) return 1;
  RowEntry* e = &s->rows[row];
  uint32_t end = e->offset + RowLength(e);
  // Bytes between the row's end and the next row's start are slack left by earlier edits, and an
  // insertion that fits there moves no other row. A row at 100 with 20 bytes and its neighbour at
  // 125 can take 5 more; for 8, the rows behind move by the missing 3.
  uint32_t limit = row == s->lastEditRow ? TEXT_BASE_BIAS + s->editUsed : s->rows[row + 1].offset;
  if (end + count > limit) {
    if (!MakeRoomInEditBuffer(t, row, count)) return 0;
    // Making room may have compacted or flushed the buffer, so the offset from before is stale.
    e = &s->rows[row];
    end = e->offset + RowLength(e);
    if (row == s->lastEditRow) {
      uint32_t used = end + count - TEXT_BASE_BIAS;
      if (used > s->editUsed) s->editUsed = used;
    } else {
      uint32_t next = s->rows[row + 1].offset;
      if (end + count > next) {
        uint32_t missing = end + count - next;
        ShiftEditBufferTail(t, row + 1, missing);
        s->editUsed += missing;
      }
    }
  }
  char* p = RowAddress(s, e->offset);
  uint32_t len = RowLength(e);
  memmove(p + column + count, p + column, len - column);
  // Without bytes the gap keeps whatever was there, and the caller must fill it.
  if (bytes) memcpy(p + column, bytes, count);
  e->flags = (e->flags & ~ROW_LENGTH_MASK) | (len + count);
  return 1;
}

// Inserts at column, spreading text over further rows of the same line when the row would exceed
// MAX_ROW_BYTES. Were that limit 1000, 900 single-byte characters put at column 400 of a 900-byte
// row would give rows of 1000 and 800: the row is cut at 400, 600 bytes fill the first part and
// 300 go in front of the old tail. A failure midway leaves the pieces already placed.
int InsertBytesInRow(CText* t, uint32_t row, uint32_t column, uint32_t count, const char* bytes) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if (!OpenRowsForEdit(s, row)) return 0;
  uint32_t len = RowLength(&s->rows[row]);
  if (column > len) return 0;
  // A gap without bytes cannot be spread over rows, so it may pass MAX_ROW_BYTES, up to what the
  // length bits of the flags can hold.
  if (!bytes || len + count <= MAX_ROW_BYTES) {
    if (len + count > ROW_LENGTH_MASK) return 0;
    return InsertFitting(t, row, column, count, bytes);
  }
  uint32_t cur = row, col = column;
  while (count > 0) {
    if (!OpenRowsForEdit(s, cur)) return 0;
    if (RowLength(&s->rows[cur]) + count <= MAX_ROW_BYTES) return InsertFitting(t, cur, col, count, bytes);
    if (!SplitRow(t, cur, col, 0, 0)) return 0;
    s->rows[cur].flags &= ~ROW_LINE_END;   // the first part goes on in the next row
    if (!OpenRowsForEdit(s, cur)) return 0;
    // The cut never falls inside a double-byte character, an escape or a surrogate pair.
    uint32_t take = (uint32_t)WholeCharPrefix(t, bytes, (int)count, (int)(MAX_ROW_BYTES - col));
    if (take && !InsertFitting(t, cur, col, take, bytes)) return 0;
    bytes += take;
    count -= take;
    cur++;
    col = 0;
  }
  return 1;
}

int DeleteBytesInRow(CText* t, uint32_t row, uint32_t column, uint32_t count) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if (!OpenRowsForEdit(s, row)) return 0;
  RowEntry* e = &s->rows[row];
  uint32_t len = RowLength(e);
  if (column > len) return 0;
  // A count reaching past the row's end is cut to it; bytes of the next row are not touched.
  if (count > len - column) count = len - column;
  if (count) {
    char* p = RowAddress(s, e->offset);
    memmove(p + column, p + column + count, len - column - count);
    e->flags = (e->flags & ~ROW_LENGTH_MASK) | (len - count);
  }
  // Rows of one line are kept adjoining, since ResizeRowInLine can shift their boundary only when
  // no gap lies between them. With the row now ending at 140 and the next beginning at 150,
  // everything behind slides down by 10. After a row that ends its line, the gap is only marked as
  // a hole for a later compaction.
  if (!(e->flags & ROW_LINE_END) && row < s->lastRow) {
    if (!OpenRowsForEdit(s, row + 1)) return 0;
    // Opening the next row may have moved this one, so both entries are read again.
    RowEntry* a = &s->rows[row];
    RowEntry* b = &s->rows[row + 1];
    if ((a->flags & ROW_IN_EDIT) && (b->flags & ROW_IN_EDIT)) {
      uint32_t end = a->offset + RowLength(a);
      if (b->offset > end) {
        uint32_t gap = b->offset - end;
        uint32_t from = b->offset - TEXT_BASE_BIAS;
        memmove(s->editBuffer + from - gap, s->editBuffer + from, s->editUsed - from);
        for (uint32_t r = row + 1; r <= s->lastEditRow; r++) s->rows[r].offset -= gap;
        s->editUsed -= gap;
      }
    }
  } else {
    s->holes = 1;
  }
  return 1;
}

// Inserts empty rows in front of row, or behind the last row when row lies beyond it. Returns how
// many were made, which the line limit may make fewer than asked, or 0. Only the first new row
// gets the given CR and LF; the others end their lines without either.
int InsertRowEntries(CText* t, uint32_t row, int count, int cr, int lf) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  count = ClampToLineLimit(t, count);
  if (!count) return 0;
  if (!EnsureRowRoom(t, (uint32_t)count)) return 0;
  uint32_t firstOffset, otherOffset;
  if (row <= s->lastRow) {
    if (!OpenRowsForEdit(s, row)) return 0;
    // The new rows join the edit stretch, so they must touch it: either the row before is in the
    // buffer, or row is where the stretch begins.
    if (row > 0 && !(s->rows[row - 1].flags & ROW_IN_EDIT) && row != s->firstEditRow) return 0;
    otherOffset = s->rows[row].offset;
    firstOffset = row == s->firstEditRow ? TEXT_BASE_BIAS
                                         : s->rows[row - 1].offset + RowLength(&s->rows[row - 1]);
    memmove(&s->rows[row + count], &s->rows[row], (size_t)(s->rowCount - row) * sizeof(RowEntry));
  } else {
    row = s->lastRow + 1;
    if (!OpenRowsForEdit(s, s->lastRow)) return 0;
    firstOffset = otherOffset = s->lastEntry->offset + RowLength(s->lastEntry);
  }
  // Only the end of the stretch moves. Rows inserted at its beginning take over the index of
  // firstEditRow, which therefore stays right.
  s->lastEditRow += (uint32_t)count;
  RowsInserted(t, row, (uint32_t)count);
  s->rows[row].offset = firstOffset;
  s->rows[row].flags = ROW_RESIDENT | ROW_IN_EDIT | ROW_LINE_END | (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
  for (int k = 1; k < count; k++) {
    s->rows[row + k].offset = otherOffset;
    s->rows[row + k].flags = ROW_RESIDENT | ROW_IN_EDIT | ROW_LINE_END;
  }
  return count;
}

// Commits table memory only: no row is added and the line limit is not looked at.
int ReserveRowEntries(CText* t, uint32_t count) { return EnsureRowRoom(t, count); }

// Adds all of count rows or none, unlike InsertRowEntries. Each new entry is a copy of the last
// one, with the same offset and length, so the caller has to give the entries their own contents.
int AppendRowEntries(CText* t, int count) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if ((int64_t)s->lastRow + count > t->maxLastRow) {
    NoteLineLimit(t);
    return 0;
  }
  if (!EnsureRowRoom(t, (uint32_t)count)) return 0;
  // Colour state belongs to the old contents of the row, so it is dropped before the entry is
  // copied.
  s->lastEntry->flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
  RowEntry copy = *s->lastEntry;
  uint32_t first = s->lastRow + 1;
  if (t->lineCacheLine && t->lineCacheRow > s->lastRow) t->lineCacheLine = 0;
  for (int k = 0; k < count; k++) s->rows[first + k] = copy;
  if (s->lastEditRow == s->lastRow) s->lastEditRow += (uint32_t)count;
  s->rowCount += count;
  s->lastRow += (uint32_t)count;
  s->lastEntry = &s->rows[s->lastRow];
  return 1;
}

// Cuts a row in two without moving text: a row at offset 500 with 30 bytes, cut at 12, becomes 500
// with 12 bytes and 512 with 18. The first part ends its line with the given CR and LF, and the
// tail keeps the old line end. At column 0 an empty row is inserted in front instead.
int SplitRow(CText* t, uint32_t row, uint32_t column, int cr, int lf) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if (column == 0) return InsertRowEntries(t, row, 1, cr, lf) ? 1 : 0;
  if (!ClampToLineLimit(t, 1) || !EnsureRowRoom(t, 1)) return 0;
  if (!OpenRowsForEdit(s, row)) return 0;
  RowEntry old = s->rows[row];
  uint32_t len = RowLength(&old);
  if (column > len) return 0;
  memmove(&s->rows[row + 2], &s->rows[row + 1], (size_t)(s->rowCount - row - 1) * sizeof(RowEntry));
  RowEntry tail;
  tail.offset = old.offset + column;
  // The tail begins inside the old row's bytes, so it must not carry the mark of a page run's
  // first row.
  tail.flags = (old.flags & ~(ROW_LENGTH_MASK | ROW_PAGE_FIRST | ROW_NOTHING_TO_COLOR)) | (len - column);
  s->rows[row].flags = (old.flags & ~(ROW_LENGTH_MASK | ROW_CR | ROW_LF)) | column | ROW_LINE_END |
                       (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
  s->rows[row + 1] = tail;
  s->lastEditRow++;
  RowsInserted(t, row + 1, 1);
  // RowsInserted spares a cached row equal to row + 1, but that index now means the tail, so it is
  // forgotten here.
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  return 1;
}

// Removes rows [row, row + count), all empty, wherever they live: a page run that lies
// wholly inside gives its page or slot back; a run that goes on after the range gets its
// first-row mark on the row that now starts it.
static void RemoveEmptyRows(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  RowEntry* rows = s->rows;
  uint32_t end = row + count;
  for (uint32_t r = row; r < end; r++) {
    uint32_t f = rows[r].flags;
    if (!(f & ROW_PAGE_FIRST) || (f & ROW_IN_EDIT)) continue;
    uint32_t runEnd = PageRunEnd(s, r);
    if (runEnd <= end) {
      ReleaseTextPage(s, rows[r].offset, (f & ROW_SWAP_VALID) != 0);
    } else {
      // The mark is set while the row still has its old index; the move below carries it along.
      rows[end].flags |= ROW_PAGE_FIRST;
    }
  }
  // The edit rows that remain stay one contiguous stretch.
  if (s->firstEditRow != NO_ROW) {
    uint32_t fe = s->firstEditRow, le = s->lastEditRow;
    // Counts the edit rows inside the removed range. With edit rows 10 to 20 and rows 15 to 24
    // removed, 6 go and 5 remain, as 10 to 14. If the range covers the beginning of the stretch,
    // the first survivor lands on row.
    uint32_t lo = fe > row ? fe : row, hi = le + 1 < end ? le + 1 : end;
    uint32_t removed = hi > lo ? hi - lo : 0;
    uint32_t remaining = le - fe + 1 - removed;
    if (remaining == 0) {
      s->firstEditRow = s->lastEditRow = NO_ROW;
      s->editUsed = 0;
      s->holes = 0;
      s->deferredCompaction = 0;
    } else {
      uint32_t newFirst = fe < row ? fe : (fe >= end ? fe - count : row);
      s->firstEditRow = newFirst;
      s->lastEditRow = newFirst + remaining - 1;
    }
  }
  uint32_t firstFlags = rows[row].flags;
  memmove(&rows[row], &rows[end], (size_t)(s->rowCount - end) * sizeof(RowEntry));
  s->rowCount -= (int32_t)count;
  s->lastRow -= count;
  s->lastEntry = &rows[s->lastRow];
  // When the first removed row ended a line that the row before had left open, that row takes over
  // the line end; otherwise its text would run on into the next line.
  if (row > 0 && (firstFlags & ROW_LINE_END) && !(rows[row - 1].flags & ROW_LINE_END))
    rows[row - 1].flags |= ROW_LINE_END | (firstFlags & (ROW_CR | ROW_LF));
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  if (t->spareCount > 0) {
    if (t->firstSpareRow >= end) t->firstSpareRow -= count;
    else if (t->firstSpareRow >= row) t->spareCount = 0;   // the spare rows themselves went
  }
  // Both fields are row indexes that the page store keeps between calls, so they must not point
  // past the shortened table.
  if (s->clockHand >= (uint32_t)s->rowCount) s->clockHand = 0;
  if (s->lastEvictedRow >= (uint32_t)s->rowCount) s->lastEvictedRow = 0;
}

// Accepts only empty rows and checks the whole range before changing anything; a row with text or
// a range reaching the last row is reported as an internal error.
int RemoveRowEntries(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if (count == 0) return 1;
  if (row + count > s->lastRow) {   // the "[EOF]" row stays
    ShowFatalInternal(t);
    return 0;
  }
  for (uint32_t r = row; r < row + count; r++) {
    if (RowLength(&s->rows[r])) {
      ShowFatalInternal(t);
      return 0;
    }
  }
  if (!OpenRowsForEdit(s, row)) return 0;
  RemoveEmptyRows(t, row, count);
  return 1;
}

int ClearAndRemoveRows(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  if (row + count > s->lastRow) return 0;
  for (uint32_t r = row; r < row + count; r++) {
    // Rows that are already empty are skipped, so their pages need not be opened.
    if (!RowLength(&s->rows[r])) continue;
    if (!OpenRowsForEdit(s, r)) return 0;
    s->rows[r].flags &= ~ROW_LENGTH_MASK;
    s->holes = 1;
  }
  return RemoveRowEntries(t, row, count);
}

// Removes rows with their text, loading only pages that the range covers in part. For rows 10 to
// 29 over runs 5 to 14, 15 to 24 and 25 to 39, the middle run is emptied in the table alone, while
// rows 10 to 14 and 25 to 29 are opened and cleared.
int DeleteRowRange(CText* t, uint32_t row, uint32_t count) {
  TextPageStore* s = Store(t);
  InvalidateColorCache(t);
  if (count == 0) return 1;
  if (row + count > s->lastRow) return 0;
  // The loop below steps from page run to page run, so rows still in the edit buffer go to pages
  // first.
  if (!FlushEditBuffer(s)) return 0;
  uint32_t end = row + count;
  RowEntry* rows = s->rows;
  // Rows of runs wholly inside the range lose their bytes without being read; the runs
  // that reach over either end are opened and emptied row by row.
  uint32_t r = row;
  while (r < end) {
    uint32_t first = PageRunStart(s, r);
    uint32_t runEnd = PageRunEnd(s, first);
    if (first >= row && runEnd <= end) {
      for (uint32_t k = first; k < runEnd; k++) rows[k].flags &= ~ROW_LENGTH_MASK;
    } else {
      uint32_t stop = runEnd < end ? runEnd : end;
      for (uint32_t k = r; k < stop; k++) {
        if (!RowLength(&rows[k])) continue;
        if (!OpenRowsForEdit(s, k)) return 0;
        rows[k].flags &= ~ROW_LENGTH_MASK;
        s->holes = 1;
      }
    }
    // The run's end was found before its rows were opened, since opening takes them out of the
    // run.
    r = runEnd;
  }
  RemoveEmptyRows(t, row, count);
  return 1;
}

// --- spare rows ---------------------------------------------------------------------
int ReserveSpareRows(CText* t, uint32_t row, int count) {
  TextPageStore* s = Store(t);
  // The request is refused rather than cut, and must leave lastRow below the limit;
  // ReserveSpareRowsUpTo trims a count to fit.
  if ((int64_t)s->lastRow + count >= t->maxLastRow) {
    NoteLineLimit(t);
    return 0;
  }
  int got = InsertRowEntries(t, row + 1, count, 0, 0);
  if (!got) return 0;
  for (int k = 0; k < got; k++) s->rows[row + 1 + k].flags &= ~ROW_LINE_END;
  // A spare row is not a line yet: the row it follows keeps ending its line.
  t->firstSpareRow = row + 1;
  t->spareCount = got;
  return 1;
}

int ReserveSpareRowsUpTo(CText* t, uint32_t row, int count) {
  // Spare rows always leave the last row free; a plain split takes that one.
  const int64_t room = (int64_t)t->maxLastRow - Store(t)->lastRow;
  // With no room left, the call goes through only to note the limit and return 0.
  if (room <= 0) return ReserveSpareRows(t, row, count);
  // With lastRow 90 and a limit of 100, a request for 64 becomes 9, so lastRow ends at 99. With
  // room for a single row no spare rows are made, and that counts as success.
  if (room - 1 < count) count = (int)(room - 1);
  return count <= 0 ? 1 : ReserveSpareRows(t, row, count);
}

// Spare rows for the lines still to come after a split or an append that used the last
// ones: none left under the line limit is no failure of what was done (the next line
// meets the limit when it comes).
static void ReserveNextSpareRows(CText* t, uint32_t row) {
  if ((int64_t)t->maxLastRow - Store(t)->lastRow - 1 > 0) ReserveSpareRowsUpTo(t, row, 64);
}

// Turns the first spare row into a line by changing its entry, which avoids moving the table for
// each line. While spare rows exist, the split must fall exactly at the start of the first one;
// any other place is an internal error. Without spare rows it is a plain SplitRow.
int SplitRowUsingSpare(CText* t, uint32_t row, uint32_t column, int cr, int lf) {
  TextPageStore* s = Store(t);
  if (t->spareCount <= 0) return SplitRow(t, row, column, cr, lf);
  if (row != t->firstSpareRow || column != 0) {
    ShowFatalInternal(t);
    return 0;
  }
  // A flush may have moved the empty spare rows to a page; they come back at no cost.
  if (!OpenRowsForEdit(s, row)) return 0;
  RowEntry* prev = row > 0 ? &s->rows[row - 1] : nullptr;
  RowEntry* e = &s->rows[row];
  // The spare row was placed when the row before was shorter, so it is moved to that row's present
  // end.
  if (prev && (prev->flags & ROW_IN_EDIT)) e->offset = prev->offset + RowLength(prev);
  e->flags = (e->flags & ~(ROW_LENGTH_MASK | ROW_CR | ROW_LF)) | ROW_LINE_END | (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  t->firstSpareRow++;
  if (--t->spareCount == 0) ReserveNextSpareRows(t, row);
  return 1;
}

// Fills the row up to MAX_ROW_BYTES and carries the rest into following rows of the same line,
// taking the first spare row when it is the next one and splitting otherwise.
int AppendToRowUsingSpare(CText* t, uint32_t row, uint32_t count, const char* bytes) {
  TextPageStore* s = Store(t);
  while (count > 0) {
    if (!OpenRowsForEdit(s, row)) return 0;
    uint32_t len = RowLength(&s->rows[row]);
    if (len + count <= MAX_ROW_BYTES) break;
    uint32_t take = (uint32_t)WholeCharPrefix(t, bytes, (int)count, (int)(MAX_ROW_BYTES - len));
    if (take && !InsertBytesInRow(t, row, len, take, bytes)) return 0;
    bytes += take;
    count -= take;
    // The line's CR and LF are kept from before the split: they move to the new row, which now
    // ends the line, and are cleared from the full one.
    uint32_t flags = s->rows[row].flags;
    if (t->spareCount > 0 && t->firstSpareRow == row + 1) {
      if (!SplitRowUsingSpare(t, row + 1, 0, 0, 0)) return 0;
      s->rows[row + 1].flags = (s->rows[row + 1].flags & ~(ROW_CR | ROW_LF)) | (flags & (ROW_CR | ROW_LF));
    } else if (!SplitRow(t, row, RowLength(&s->rows[row]), 0, 0)) {
      return 0;
    } else {
      s->rows[row + 1].flags = (s->rows[row + 1].flags & ~(ROW_CR | ROW_LF)) | (flags & (ROW_CR | ROW_LF));
    }
    s->rows[row].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
    row++;
  }
  if (count && !InsertBytesInRow(t, row, RowLength(&s->rows[row]), count, bytes)) return 0;
  if (t->spareCount <= 0) ReserveNextSpareRows(t, row);
  return 1;
}

void RemoveSpareRows(CText* t) {
  if (t->spareCount <= 0) return;
  uint32_t first = t->firstSpareRow;
  int count = t->spareCount;
  // The count is cleared first, so the removal does not treat these rows as spare rows it has to
  // renumber.
  t->spareCount = 0;
  RemoveRowEntries(t, first, (uint32_t)count);
}

// Sets a row's length. A shorter length drops the bytes at its end; a longer one takes them from
// the next row of the line when it can, and otherwise leaves a gap.
int ResizeRowInLine(CText* t, uint32_t row, uint32_t length) {
  TextPageStore* s = Store(t);
  if (!OpenRowsForEdit(s, row)) return 0;
  RowEntry* e = &s->rows[row];
  uint32_t len = RowLength(e);
  if (length <= len) {
    s->holes = 1;
    e->flags = (e->flags & ~ROW_LENGTH_MASK) | length;
    return 1;
  }
  uint32_t need = length - len;
  if (!(e->flags & ROW_LINE_END) && row < s->lastRow) {
    if (!OpenRowsForEdit(s, row + 1)) return 0;
    e = &s->rows[row];
    RowEntry* n = &s->rows[row + 1];
    // Moves only the boundary between the rows: lengths 60 and 40 with a wanted 70 become 70 and
    // 30, and the next row's offset rises by 10. The length sits in the low bits of the flags, so
    // it can be added and subtracted directly; the next row must hold at least that many bytes, or
    // the subtraction would borrow from the flag bits.
    if ((e->flags & ROW_IN_EDIT) && (n->flags & ROW_IN_EDIT) && n->offset == e->offset + len && RowLength(n) >= need) {
      n->offset += need;
      n->flags -= need;
      e->flags += need;
      return 1;
    }
  }
  return InsertBytesInRow(t, row, len, need, nullptr);   // a gap the caller fills
}

// Cuts off everything from row to the end, including the last row, which RemoveRowEntries refuses
// to take. Row 0 is refused, so at least one row remains.
int DropTrailingRows(CText* t, uint32_t row) {
  TextPageStore* s = Store(t);
  if (row == 0 || row > s->lastRow) return 0;
  if (s->appendPage) CloseAppendPage(s);
  InvalidateColorCache(t);
  const uint32_t count = s->lastRow - row + 1;
  for (uint32_t r = row; r <= s->lastRow; r++) {
    if ((s->rows[r].flags & ROW_IN_EDIT) && RowLength(&s->rows[r])) s->holes = 1;
    s->rows[r].flags &= ~ROW_LENGTH_MASK;
  }
  RemoveEmptyRows(t, row, count);
  return 1;
}

// Puts the end mark onto the last line when the row before leaves its line open. Returns 1 also
// when there is nothing to join; the last row is recognised by its length of 5, not by its bytes.
int JoinEndRowToLastLine(CText* t) {
  TextPageStore* s = Store(t);
  if (s->lastRow == 0 || RowLength(s->lastEntry) != 5 || (s->rows[s->lastRow - 1].flags & ROW_LINE_END)) return 1;
  static const char mark[5] = {'[', 'E', 'O', 'F', ']'};
  const uint32_t row = s->lastRow - 1;
  if (s->appendPage) CloseAppendPage(s);
  if (!InsertBytesInRow(t, row, RowLength(&s->rows[row]), 5, mark)) return 0;
  // lastRow is read again because the insertion may have split the row and moved the old end row
  // down.
  if (!DropTrailingRows(t, s->lastRow)) return 0;
  // Dropping the old end row can pass its CR and LF to the row before, so they are cleared here:
  // the joined line ends without either.
  s->lastEntry->flags = (s->lastEntry->flags & ~(ROW_CR | ROW_LF)) | ROW_LINE_END;
  return 1;
}

void NotifyLineLimitReached(CText* t) { NoteLineLimit(t); }

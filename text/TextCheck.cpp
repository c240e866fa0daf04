/*
 * Walks a text store's rows, page runs, swap slots, free lists, line cache, folds and markers, and
 * stops at the first broken rule. A failing check hands Fail's 0 straight up to the caller, so 1
 * means the whole walk got through. Pointer and count checks come first because the later loops
 * index and size their tables with those values. Bytes of rows that are out come through
 * PeekRowBytes, which keeps one swap page between calls. That page and the work buffers are
 * static, so two walks must not run at the same time.
 */
#include "text/TextCheck.h"
#include "text/CharClass.h"
#include "text/Flow.h"
#include "text/Rows.h"
#include <stdio.h>
#include <stdarg.h>
#include <string.h>
#include <limits.h>
#include <vector>

// Gives 0 whatever happens, so a check can fail and return in one statement. A null or zero-sized
// buffer only loses the message, and vsnprintf cuts a long one to fit.
static int Fail(char* why, size_t size, const char* format, ...) {
  if (why && size) {
    va_list args;
    va_start(args, format);
    vsnprintf(why, size, format, args);
    va_end(args);
  }
  return 0;
}

// The slot is widened to 64 bits before the multiplication, so offsets past 4 GB do not wrap. The
// call moves the handle's file pointer, and a short read counts as a failure.
static int ReadSlot(TextPageStore* s, uint32_t slot, char* out) {
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)slot * TEXT_PAGE_BYTES;
  DWORD done = 0;
  return s->swapFile != INVALID_HANDLE_VALUE && SetFilePointerEx(s->swapFile, at, nullptr, FILE_BEGIN) &&
         ReadFile(s->swapFile, out, TEXT_PAGE_BYTES, &done, nullptr) && done == TEXT_PAGE_BYTES;
}

// One page read from the swap file, kept for the rows after it during one walk.
static char s_peekPage[TEXT_PAGE_BYTES];
// Slot whose bytes s_peekPage holds, or NO_SLOT for none. A slot rewritten in the file goes
// unnoticed here until the reset.
static uint32_t s_peekSlot = NO_SLOT;

void PeekRowBytesReset() { s_peekSlot = NO_SLOT; }

// The offset of a resident row leads to its bytes, but that of a row that is out is only its slot
// number. Its place in the page is therefore the sum of the lengths before it in the run: after
// rows of 10 and 20 bytes, the third starts at 30.
int PeekRowBytes(CText* t, uint32_t row, char* buffer) {
  TextPageStore* s = t->store;
  if (row > s->lastRow) return -1;
  RowEntry* rows = s->rows;
  uint32_t len = RowLength(&rows[row]);
  if (rows[row].flags & ROW_RESIDENT) {
    memcpy(buffer, RowBytes(s, row), len);
    return (int)len;
  }
  uint32_t first = row;
  while (first > 0 && !(rows[first].flags & ROW_PAGE_FIRST)) first--;
  uint32_t at = 0;
  for (uint32_t r = first; r < row; r++) at += RowLength(&rows[r]);
  // Lengths that add up past the page would make the copy below read beyond s_peekPage.
  if (at + len > TEXT_PAGE_BYTES) return -1;
  if (s_peekSlot != rows[row].offset) {
    // Forgotten before the read, since a failed read may leave the page half overwritten; the slot
    // is noted again only after success.
    s_peekSlot = NO_SLOT;
    if (!ReadSlot(s, rows[row].offset, s_peekPage)) return -1;
    s_peekSlot = rows[row].offset;
  }
  memcpy(buffer, s_peekPage + at, len);
  return (int)len;
}

int TextCheckStore(CText* t, char* why, size_t n) {
  TextPageStore* s = t->store;
  RowEntry* rows = s->rows;
  PeekRowBytesReset();
  if (!rows || rows != t->rows) return Fail(why, n, "row table pointers differ");
  if (t->textBase != s->textBase) return Fail(why, n, "text base copy differs");
  if (s->rowCount < 1 || (uint32_t)s->rowCount != s->lastRow + 1) return Fail(why, n, "row count %d, last row %u", s->rowCount, s->lastRow);
  if (s->lastEntry != &rows[s->lastRow]) return Fail(why, n, "last entry pointer");
  if ((uint64_t)s->rowCount * sizeof(RowEntry) > s->rowTableCommitted) return Fail(why, n, "rows beyond committed table");
  if ((int32_t)s->lastRow > t->maxLastRow) return Fail(why, n, "last row %u past the limit %d", s->lastRow, t->maxLastRow);
  // A negative count would become a huge size for the pageUse table below.
  if (s->committedPages > s->budget || s->committedPages < 0) return Fail(why, n, "committed %d of budget %d", s->committedPages, s->budget);
  // The range spans five pages more than the budget: a budget of 32 needs 37 pages.
  if ((int64_t)s->rangeSize != (int64_t)(s->budget + 5) * TEXT_PAGE_BYTES) return Fail(why, n, "range size");

  static char bytes[TEXT_PAGE_BYTES];
  // "[EOF]" closes the document at the end of the last row, after the last line's text.
  const uint32_t endLength = RowLength(s->lastEntry);
  // The length is tested before the bytes are compared, because a shorter row would put the
  // comparison in front of the buffer.
  if (endLength < 5 || !(s->lastEntry->flags & ROW_LINE_END)) return Fail(why, n, "end row shape");
  if (PeekRowBytes(t, s->lastRow, bytes) != static_cast<int>(endLength) || memcmp(bytes + endLength - 5, "[EOF]", 5) != 0)
    return Fail(why, n, "end row bytes");
  // A last line without a line end takes "[EOF]" into its own last row: an end row of its
  // own after it shows as one more row. Only a line that fills its rows to the width has
  // one, an empty last row the lay-out made (fixed pitch: within a wide cell of the width).
  if (endLength == 5 && s->lastRow > 0 && !(rows[s->lastRow - 1].flags & ROW_LINE_END) &&
      !(t->layout.flowRules && t->layout.flowRules->proportional)) {
    const uint32_t before = s->lastRow - 1;
    // With a flow width of 80, a previous row ending at display column 78 fails, while 79 passes
    // because a wide cell may not have fitted.
    if (PeekRowBytes(t, before, bytes) >= 0 && RowLength(&rows[before]) < (uint32_t)FLOW_MAX_ROW_TEXT &&
        ByteToDisplayColumn(t, before, (int)RowLength(&rows[before])) < FlowWidth(t) - 1)
      return Fail(why, n, "end row of its own after row %u, which runs on into it", before);
  }

  uint32_t count = (uint32_t)s->rowCount;
  // Edit buffer.
  if (s->firstEditRow == NO_ROW) {
    if (s->lastEditRow != NO_ROW || s->editUsed != 0) return Fail(why, n, "empty edit buffer with rows or bytes");
  } else {
    if (s->firstEditRow > s->lastEditRow || s->lastEditRow >= count) return Fail(why, n, "edit rows %u..%u", s->firstEditRow, s->lastEditRow);
    if (s->editUsed > EDIT_BUFFER_BYTES) return Fail(why, n, "edit buffer used %u", s->editUsed);
    uint32_t at = TEXT_BASE_BIAS;
    // Holes or a postponed compaction allow gaps between edit rows, but never an overlap. After a
    // row ending at offset 10, one at 12 passes only with gaps, and one at 8 always fails.
    int gaps = s->holes || s->deferredCompaction;
    for (uint32_t r = s->firstEditRow; r <= s->lastEditRow; r++) {
      uint32_t f = rows[r].flags;
      // Edit rows must be resident and must not claim a valid swap copy.
      if ((f & (ROW_IN_EDIT | ROW_RESIDENT | ROW_SWAP_VALID)) != (ROW_IN_EDIT | ROW_RESIDENT)) return Fail(why, n, "edit row %u flags %08X", r, f);
      if (rows[r].offset < at || (!gaps && rows[r].offset != at)) return Fail(why, n, "edit row %u at %08X, expected %08X", r, rows[r].offset, at);
      at = rows[r].offset + RowLength(&rows[r]);
    }
    if (at > TEXT_BASE_BIAS + s->editUsed) return Fail(why, n, "edit rows end past the used bytes");
    if (!gaps && at != TEXT_BASE_BIAS + s->editUsed) return Fail(why, n, "used bytes %u, rows end at %u", s->editUsed, at - TEXT_BASE_BIAS);
    // PeekRowBytes walks back to the first row of a run; without this flag it would run on into
    // the edit rows.
    if (s->lastEditRow + 1 < count && !(rows[s->lastEditRow + 1].flags & ROW_PAGE_FIRST)) return Fail(why, n, "row after the edit buffer starts no page");
  }

  // Page runs, pages and slots.
  std::vector<int> pageUse((size_t)s->committedPages, 0);
  std::vector<int> slotUse((size_t)(s->slotsUsed > 0 ? s->slotsUsed : 0), 0);
  int residentRuns = 0;
  // No step in the loop head: edit rows advance by one, a page run jumps to its end.
  for (uint32_t r = 0; r < count;) {
    uint32_t f = rows[r].flags;
    if (f & ROW_IN_EDIT) {
      if (r < s->firstEditRow || r > s->lastEditRow) return Fail(why, n, "row %u in edit outside the edit rows", r);
      r++;
      continue;
    }
    if (!(f & ROW_PAGE_FIRST)) return Fail(why, n, "row %u belongs to no page", r);
    uint32_t end = PageRunEnd(s, r);
    uint32_t total = 0;
    for (uint32_t k = r; k < end; k++) {
      // The XOR leaves the bits in which the row differs from the run's first row, so a run is
      // resident or swapped as a whole.
      if ((rows[k].flags ^ f) & (ROW_RESIDENT | ROW_SWAP_VALID)) return Fail(why, n, "run at %u: row %u differs in residence", r, k);
      total += RowLength(&rows[k]);
    }
    if (total > TEXT_PAGE_BYTES) return Fail(why, n, "run at %u holds %u bytes", r, total);
    if (f & ROW_RESIDENT) {
      uint32_t page = rows[r].offset;
      // The lower bound is tested first, as the unsigned subtraction would wrap below it.
      if (page < FIRST_PAGE_OFFSET || (page - FIRST_PAGE_OFFSET) % TEXT_PAGE_BYTES) return Fail(why, n, "run at %u off a page boundary", r);
      uint32_t index = PageIndexOf(page);
      if ((int32_t)index >= s->committedPages) return Fail(why, n, "run at %u on an uncommitted page", r);
      // The first run on a page finds 0 and passes; a second finds 1 and fails.
      if (pageUse[index]++) return Fail(why, n, "page %u holds two runs", index);
      residentRuns++;
      uint32_t at = page;
      for (uint32_t k = r; k < end; k++) {
        if (rows[k].offset != at) return Fail(why, n, "row %u not back to back in its page", k);
        at += RowLength(&rows[k]);
      }
      int copies = 0;
      // A slot entry holds a page index plus one, so that 0 stays free to mean a slot held by a
      // run that is out.
      for (int32_t i = 0; i < s->slotsUsed; i++)
        if (s->slots[i] == index + 1) copies++;
      if (copies != ((f & ROW_SWAP_VALID) ? 1 : 0)) return Fail(why, n, "page %u has %d swap copies, flag says %d", index, copies, (f & ROW_SWAP_VALID) != 0);
      if (f & ROW_SWAP_VALID) {   // the copy the flag promises holds the same bytes
        // This search needs no bound, because exactly one copy was counted above.
        uint32_t slot = 0;
        while (s->slots[slot] != index + 1) slot++;
        static char copy[TEXT_PAGE_BYTES];
        if (!ReadSlot(s, slot, copy)) return Fail(why, n, "swap copy of page %u unreadable", index);
        // Only the bytes the rows use are compared; the remainder of the page may differ.
        if (memcmp(copy, RowAddress(s, page), total) != 0) return Fail(why, n, "swap copy of page %u differs", index);
        s_peekSlot = NO_SLOT;
      }
    } else {
      // For a run that is out, each row's offset is the same slot number, not a position.
      uint32_t slot = rows[r].offset;
      if (!(f & ROW_SWAP_VALID)) return Fail(why, n, "run at %u out without a swap copy", r);
      if ((int32_t)slot >= s->slotsUsed || s->slots[slot] != 0) return Fail(why, n, "run at %u: slot %u not held", r, slot);
      for (uint32_t k = r; k < end; k++)
        if (rows[k].offset != slot) return Fail(why, n, "row %u of an out run has another slot", k);
      if (slotUse[slot]++) return Fail(why, n, "slot %u holds two runs", slot);
    }
    r = end;
  }
  uint32_t freeSlots = 0;
  for (int32_t i = 0; i < s->slotsUsed; i++) {
    uint32_t v = s->slots[i];
    if (v == SLOT_FREE) {
      freeSlots++;
      // The hint may lie below the lowest free slot but not above it, and INT_MAX stands for no
      // free slot. With hint 3, a lowest free slot of 5 passes and one of 2 fails.
      if ((uint32_t)i < s->lowestFreeSlot && s->lowestFreeSlot != (uint32_t)INT_MAX) return Fail(why, n, "free slot %d below the hint %u", i, s->lowestFreeSlot);
      if (s->lowestFreeSlot == (uint32_t)INT_MAX) return Fail(why, n, "free slot %d with no hint", i);
    } else if (v == 0) {
      if (!slotUse[i]) return Fail(why, n, "slot %d held by no run", i);
    } else if (v - 1 >= (uint32_t)s->committedPages || !pageUse[v - 1]) {
      return Fail(why, n, "slot %d names page %u that holds no run", i, v - 1);
    }
  }
  if (freeSlots != s->freeSlots) return Fail(why, n, "free slots %u, counted %u", s->freeSlots, freeSlots);
  // Must follow the slot loop: marking free pages in pageUse earlier would let a slot that names a
  // free page pass as one holding a run. The same counter catches a page listed twice.
  for (int32_t i = 0; i < s->freePageCount; i++) {
    uint32_t page = s->freePages[i];
    if (page < FIRST_PAGE_OFFSET || (page - FIRST_PAGE_OFFSET) % TEXT_PAGE_BYTES) return Fail(why, n, "free page off its boundary");
    uint32_t index = PageIndexOf(page);
    if ((int32_t)index >= s->committedPages || pageUse[index]++) return Fail(why, n, "free page %u in use", index);
  }
  // Since no page was counted twice, equal sums prove that none is lost: 5 runs and 3 free pages
  // account for 8 committed.
  if (residentRuns + s->freePageCount != s->committedPages) return Fail(why, n, "%d runs + %d free pages != %d committed", residentRuns, s->freePageCount, s->committedPages);

  // Rows: length, line-end flags, and no character cut across two rows.
  for (uint32_t r = 0; r < count; r++) {
    uint32_t f = rows[r].flags;
    if (RowLength(&rows[r]) > MAX_ROW_BYTES) return Fail(why, n, "row %u is %u bytes", r, RowLength(&rows[r]));
    if ((f & (ROW_CR | ROW_LF)) && !(f & ROW_LINE_END)) return Fail(why, n, "row %u has a line-end kind without ending a line", r);
    int len = PeekRowBytes(t, r, bytes);
    if (len < 0) return Fail(why, n, "row %u cannot be read", r);
    if (!(f & ROW_LINE_END) || t->layout.doubleByteMode) {
      int at = 0;
      while (at < len) {
        unsigned char b = (unsigned char)bytes[at];
        // A character that does not fit pushes the position past the length. A lead byte in the
        // last place steps 2, and a 0x1A with two bytes left steps 3, so both end at length + 1.
        int step = 1;
        if (b == 0x1A && len - at >= 4 && IsEscapeSequence(bytes + at)) step = 4;
        else if (b == 0x1A && len - at < 4 && !(f & ROW_LINE_END)) step = len - at + 1;   // escape cut short
        else if (IsLeadByte(t, b)) step = 2;
        at += step;
      }
      if (at > len && !(f & ROW_LINE_END)) return Fail(why, n, "row %u ends inside a character", r);
      if (!(f & ROW_LINE_END) && len >= 4 && EscapeAt(bytes + len - 4, bytes + len)) {
        WCHAR u = DecodeEscapeChar(bytes + len - 4);
        // A high surrogate in the last escape means its low half would begin the next row.
        if (u >= 0xD800 && u <= 0xDBFF) return Fail(why, n, "row %u ends between the halves of a surrogate pair", r);
      }
    }
  }

  // Line-number cache.
  if (t->lineCacheLine) {
    if (t->lineCacheRow > s->lastRow) return Fail(why, n, "line cache row past the end");
    // Row 0 always starts a line; another row does so only if the row before it ends one.
    if (t->lineCacheRow > 0 && !(rows[t->lineCacheRow - 1].flags & ROW_LINE_END)) return Fail(why, n, "line cache row %u starts no line", t->lineCacheRow);
    uint32_t line = 1;
    for (uint32_t r = 0; r < t->lineCacheRow; r++)
      if (rows[r].flags & ROW_LINE_END) line++;
    if (line != t->lineCacheLine) return Fail(why, n, "line cache says %u for row %u, counted %u", t->lineCacheLine, t->lineCacheRow, line);
  }
  // The last row must stay outside the spare rows: three from row 4 cover 4 to 6 and need a last
  // row of at least 7.
  if (t->spareCount > 0 && t->firstSpareRow + (uint32_t)t->spareCount > s->lastRow) return Fail(why, n, "spare rows past the end");
  if (t->folds) {
    if (!FoldListCheck(t->folds, why, n)) return 0;
    for (int32_t i = 0; i < t->folds->count; i++)
      if (t->folds->entries[i].lastRow >= count) return Fail(why, n, "fold %d past the last row", i);
  }
  for (int i = 0; i < 16; i++)
    if (t->markers[i] && !ColorMarkerListCheck(t->markers[i], why, n)) return 0;
  return 1;
}

// First checks the array order by first row, where equal starts are allowed, then follows the
// links through the top folds, those not nested in the linked fold before them.
int FoldListCheck(const FoldList* list, char* why, size_t n) {
  const FOLDINFO* f = list->entries;
  for (int32_t i = 0; i < list->count; i++) {
    if (f[i].firstRow > f[i].lastRow) return Fail(why, n, "fold %d ends before it starts", i);
    if (i && f[i - 1].firstRow > f[i].firstRow) return Fail(why, n, "fold %d out of order", i);
  }
  if (!list->count) return list->head == -1 ? 1 : Fail(why, n, "empty fold list with a head");
  if (list->head != 0 || f[0].prevTop != -1) return Fail(why, n, "fold head");
  int32_t steps = 0, prev = -1;
  for (int32_t i = list->head; i >= 0; i = f[i].nextTop) {
    // More steps than entries means a link leads back, and the walk would not end.
    if (++steps > list->count) return Fail(why, n, "fold links loop");
    if (f[i].prevTop != prev) return Fail(why, n, "fold %d back link", i);
    // After a linked fold over rows 2 to 10, one over 5 to 8 is nested and must not be linked; 5
    // to 12 reaches beyond it and may be.
    if (prev >= 0 && f[i].firstRow <= f[prev].lastRow && f[i].lastRow <= f[prev].lastRow) return Fail(why, n, "nested fold %d linked", i);
    prev = i;
  }
  if (prev != list->tail) return Fail(why, n, "fold tail");
  return 1;
}

int ColorMarkerListCheck(const ColorMarkerList* list, char* why, size_t n) {
  const COLORMARKER_INFO* m = list->entries;
  for (int32_t i = 0; i < list->count; i++) {
    if (m[i].startLine > m[i].endLine || (m[i].startLine == m[i].endLine && m[i].startOffset >= m[i].endOffset))
      return Fail(why, n, "marker %d empty or reversed", i);
    if (i && (m[i - 1].endLine > m[i].startLine || (m[i - 1].endLine == m[i].startLine && m[i - 1].endOffset > m[i].startOffset)))
      return Fail(why, n, "marker %d overlaps its predecessor", i);
  }
  return 1;
}

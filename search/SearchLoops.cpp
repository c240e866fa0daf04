/*
 * Moves the search state's caret to the next or previous hit, and marks all hits in one go.
 * SearchDown and SearchUp check and trim the caret, then run Forward or Backward, which go through
 * the text one logical line at a time. A line searcher puts the caret on a candidate, and CheckHit
 * takes it, asks for one more step, or gives up the line. The result stays in st->caret and the
 * found length fields, with the searched buffer kept as found text for an expression in replace
 * mode. SearchInRange runs the same forward loop without questions and puts the caret back;
 * FindAllMatches compiles the search first and then calls it from hit to hit.
 */
#include "search/SearchLoops.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "search/SearchCompile.h"
#include "search/SearchMatch.h"
#include "search/SearchStrings.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

inline RowEntry* RowsOf(SEARCH_STATE* st) { return SearchDocument(st->host)->store->rows; }
inline uint32_t LastOf(SEARCH_STATE* st) { return SearchDocument(st->host)->store->lastRow; }

// A row past the document, or one whose page can't be loaded, reads as an empty row, so callers
// see no text there instead of an error.
const char* RowText(SEARCH_STATE* st, uint32_t row, uint32_t* length) {
  TextPageStore* s = SearchDocument(st->host)->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  *length = RowLength(&s->rows[row]);
  // A last row holding "abc[EOF]" has length 8 and gives 3; one shorter than five bytes gives 0
  // instead of wrapping below zero.
  if (row == s->lastRow) *length = *length >= 5 ? *length - 5 : 0;   // "[EOF]" is no text
  return RowBytes(s, row);
}

// Last row of the logical line holding row (the document's last row at most).
uint32_t LineLastRow(SEARCH_STATE* st, uint32_t row) {
  RowEntry* rows = RowsOf(st);
  // The document's last row bounds the walk, as it need not carry ROW_LINE_END.
  uint32_t last = LastOf(st);
  while (row < last && !(rows[row].flags & ROW_LINE_END)) row++;
  return row;
}

// The line buffer: the search's scratch buffer while the text fits its reserve, else a
// heap buffer. It grows before a row is copied, so a row longer than the reserve never
// runs past the end.
struct LineBuffer {
  // Either borrowed from st->scratch or owned; heap tells which, and only an owned block may be
  // freed.
  char* data;
  uint32_t length;
  uint32_t capacity;
  bool heap;
};

// The usable part of the scratch buffer: 8182 less four bytes per wrap column, with at most 4000
// taken off. A wrap of 80 gives 8182 - 320 = 7862; no wrap, or one of 1000 and more, gives 4182.
uint32_t ScratchReserve(SEARCH_STATE* st) {
  int wrap = st->host->settings.wrapColumns;
  int cut = wrap > 0 && 4 * wrap < 4000 ? 4 * wrap : 4000;
  return (uint32_t)(8182 - cut);
}

void BufferInit(SEARCH_STATE* st, LineBuffer* b) {
  b->data = st->scratch;
  b->length = 0;
  // Without a scratch buffer the capacity is 0, so the first BufferReserve goes to the heap even
  // for an empty row, because the NUL needs a byte too.
  b->capacity = st->scratch ? ScratchReserve(st) : 0;
  b->heap = false;
}

// Borrowed scratch memory is just forgotten. A caller that passes the block on clears heap first,
// and then this does not free it.
void BufferFree(LineBuffer* b) {
  if (b->heap && b->data) TW_FREE(b->data);
  b->data = nullptr;
  b->heap = false;
  b->capacity = b->length = 0;
}

// Room for `more` bytes and a NUL; `rest` is what is still to come of the lines being
// collected, so that one growth usually does.
bool BufferReserve(LineBuffer* b, uint32_t more, uint64_t rest) {
  if (b->length + more + 1 <= b->capacity) return true;
  // Takes the larger of this request and the announced rest, and at least doubles. With 100 bytes
  // held, 50 asked, a rest of 10000 and a capacity of 7862, the sum is 10116 but the doubling wins
  // with 15724.
  uint64_t want = (uint64_t)b->length + (more > rest ? more : rest) + 16;
  if (want < (uint64_t)b->capacity * 2) want = (uint64_t)b->capacity * 2;
  // The byte searches take their lengths as int, so a buffer must stay below 2 GB.
  if (want > 0x7FFFFFF0u) return false;
  char* grown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)want));
  if (!grown) return false;
  // The old bytes are copied before their block is freed. When the allocation fails, the buffer is
  // still as it was and still belongs to the caller.
  if (b->length) memcpy(grown, b->data, b->length);
  if (b->heap) TW_FREE(b->data);
  b->data = grown;
  b->capacity = (uint32_t)want;
  b->heap = true;
  return true;
}

// Bytes of the rows from..to (inclusive), not paging anything in.
uint64_t RowsBytes(SEARCH_STATE* st, uint32_t from, uint32_t to) {
  RowEntry* rows = RowsOf(st);
  uint32_t last = LastOf(st);
  uint64_t n = 0;
  for (uint32_t r = from; r <= to && r <= last; r++) n += RowLength(&rows[r]) + 1;
  return n;
}

// Appends rows from..to (the caret's column into the first); 0 when memory ran out.
bool AppendRows(SEARCH_STATE* st, LineBuffer* b, uint32_t from, uint32_t column, uint32_t to, uint64_t rest) {
  for (uint32_t r = from; r <= to; r++) {
    uint32_t len;
    const char* p = RowText(st, r, &len);
    // The column applies to the first row alone and is cut to its length, so the subtraction below
    // can't go under zero. Nothing is put between rows; a line break is the caller's to add.
    uint32_t c = r == from ? (column < len ? column : len) : 0;
    if (!BufferReserve(b, len - c, rest)) return false;
    memcpy(b->data + b->length, p + c, len - c);
    b->length += len - c;
  }
  // The NUL is not counted in length. The expression matcher gets -1 for the length and so depends
  // on it.
  b->data[b->length] = 0;
  return true;
}

// --- the area and the progress text ------------------------------------------------------

struct Area {
  // Both bounds are inclusive. Only rows are held here; the ends of a hit are tested against the
  // bounds in CheckHit.
  uint32_t firstRow, endRow;   // rows searched: the range's and range-edit's bounds
};

Area AreaOf(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  // Starts from the whole document and narrows it to what both bounds share: a range of rows 10 to
  // 50 and a range edit of 20 to 80 give 20 to 50. Bounds that don't meet leave firstRow above
  // endRow.
  Area a = {0, LastOf(st)};
  if (st->range.active) {
    a.firstRow = st->range.firstRow;
    a.endRow = st->range.lastRow < a.endRow ? st->range.lastRow : a.endRow;
  }
  if (h->rangeEditOn) {
    if (h->rangeEditFirst > a.firstRow) a.firstRow = h->rangeEditFirst;
    if (h->rangeEditLast < a.endRow) a.endRow = h->rangeEditLast;
  }
  return a;
}

// The window title is borrowed for the progress text. saved holds the title to put back and is
// valid only while shown is set.
struct Progress {
  DWORD last;
  bool shown;
  char saved[300];
  uint32_t from, to;
  int forward;
  uint32_t lines;
};

void ProgressBegin(SEARCH_STATE* st, Progress* p, uint32_t from, uint32_t to, int forward) {
  p->last = SearchTick(st);
  p->shown = false;
  p->saved[0] = 0;
  p->from = from;
  p->to = to;
  p->forward = forward;
  p->lines = 0;
}

void ProgressStep(SEARCH_STATE* st, Progress* p, uint32_t row) {
  SearchHost* h = st->host;
  // The time is read every 256 lines only: a search of a large file passes millions.
  if ((++p->lines & 255) != 0 || !h->setTitle) return;
  DWORD now = SearchTick(st);
  // The unsigned difference stays right when the tick count wraps past zero.
  if (now - p->last <= 999) return;
  p->last = now;
  if (!p->shown) {
    // The title is read once, before the first change, so the progress text itself is never saved
    // as the title to restore.
    if (h->getTitle) h->getTitle(h, p->saved, sizeof p->saved);
    p->shown = true;
  }
  char title[400];
  uint32_t span = p->forward ? p->to - p->from : p->from - p->to;
  // After a wrap the row lies on the other side of the start, and done is held at 0 instead of
  // going negative. Searching from row 1000 to 5000, row 2000 gives 1000 of 4000, so 25%.
  uint32_t done = p->forward ? (row > p->from ? row - p->from : 0) : (p->from > row ? p->from - row : 0);
  if (!p->forward && p->from == 0) {
    h->setTitle(h, p->saved);
    return;
  }
  // The product needs 64 bits: 32 would overflow from about 43 million rows on. An empty span
  // counts as finished.
  unsigned percent = span ? (unsigned)((uint64_t)done * 100 / span) : 100;
  snprintf(title, sizeof title, "[Searching %u%%, %u lines...] %s", percent, p->lines, p->saved);
  h->setTitle(h, title);
}

// May be called more than once, and is called before a message box so that the real title shows
// behind it. A later ProgressStep then saves and replaces the title again.
void ProgressEnd(SEARCH_STATE* st, Progress* p) {
  if (p->shown) RestoreSearchTitle(st, p->saved);
  p->shown = false;
}

// Strict order: equal positions are not before each other, and the stop tests after a wrap rely on
// that.
bool Before(uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) { return r1 < r2 || (r1 == r2 && c1 < c2); }

// The question while the document is still being read (Retry looks again).
bool AskReadMore(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  int answer = SearchMessageBox(st, "Not found in area of already read.Push [Retry] to more search.",
                                LoadSearchString(IDS_SEARCH_FIND_CAPTION), MB_RETRYCANCEL | MB_ICONINFORMATION);
  if (answer != IDRETRY) return false;
  if (h->readMore) h->readMore(h);
  // True says only that the user asked for more, not that text arrived; Forward compares the last
  // row itself.
  return true;
}

// These searches go through MatchExpression on a collected buffer; the others compare bytes with
// the search text.
bool UsesExpression(const SEARCH_STATE* st) { return st->regex || st->fuzzy || st->linesPattern; }

// STEP refuses just this position, so the search goes on one character further. LINE_DONE gives up
// the rest of the line. AREA_END does not come from CheckHit: Forward sets it when no step to the
// right is left.
enum Verdict { ACCEPT, STEP, LINE_DONE, AREA_END };

// The tests a hit at the caret must pass, in their order.
Verdict CheckHit(SEARCH_STATE* st, const Area& area, bool wrapped, uint32_t startRow, uint32_t startColumn,
                 uint32_t ruleWord, int forward) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  uint32_t row = st->caret.row, column = st->caret.column;
  if (row > LastOf(st)) return LINE_DONE;
  if (row == LastOf(st)) {   // never on "[EOF]"
    uint32_t len;
    RowText(st, row, &len);
    if (column >= len) return LINE_DONE;
  }
  // The byte searches know nothing of characters, so a hit may begin on the second byte of a
  // multi-byte one.
  if (SearchInsideChar(st, row, column)) return STEP;
  if (h->settings.combining) {
    int tail = 0;
    if (CombiningAtFound(st, &tail)) {
      if (tail > 0 && h->settings.combiningReject) return STEP;
      if (!st->highlightOn) st->combiningFlag = 1;
    }
  }
  if (st->wholeWord && !st->fuzzy && !IsWholeWordAtCaret(st)) return STEP;
  if (st->range.active && row == st->range.lastRow) {
    // The limit is the end of the range's last row, its line end counted as one byte. In a row of
    // 10 bytes that ends a line, a hit at column 8 may be 3 long but not 4.
    uint32_t len = RowLength(&RowsOf(st)[row]) + ((RowsOf(st)[row].flags & ROW_LINE_END) ? 1 : 0);
    if (column + st->foundLength > len) return LINE_DONE;
  }
  if (h->rangeEditOn && st->foundLength) {
    uint32_t r = row, c = column;
    AdvanceBytePosition(t, &r, &c, st->foundLength);
    // A hit may take in the line end of the last editable row, which puts its end at column 0 of
    // the next row, but nothing beyond that.
    if (r > h->rangeEditLast + 1 || (r == h->rangeEditLast + 1 && c > 0)) return LINE_DONE;
  }
  if (ruleWord & 0x800000) {
    if (CheckAdditionalRule(st, row, column, st->foundLength, ruleWord, nullptr)) return STEP;
  }
  if (wrapped) {
    // After a wrap only the part not yet searched counts: going forward, hits before the start;
    // going backward, hits after it. The start position itself is refused both ways, which ends
    // the second pass.
    bool before = Before(row, column, startRow, startColumn);
    if (forward ? !before : before || (row == startRow && column == startColumn)) return LINE_DONE;
  }
  (void)area;
  return ACCEPT;
}

// --- forward ------------------------------------------------------------------------------

// Plain search of the caret's line from the caret on. 1 with the caret on the hit.
int PlainDown(SEARCH_STATE* st, LineBuffer* b, uint32_t lineLast) {
  uint32_t row = st->caret.row, column = st->caret.column;
  // Folding rewrites the text, so it needs a copy in the buffer. The search text must already be
  // folded the same way, or the bytes won't match.
  const bool fold = !st->caseSensitive && !st->fuzzy;
  const char* text;
  uint32_t length;
  if (row == lineLast && !fold) {
    // A line of one row is searched where it lies.
    uint32_t len;
    const char* p = RowText(st, row, &len);
    if (column > len) column = len;
    text = p + column;
    length = len - column;
  } else {
    // A line wrapped over several rows is joined first, so that a hit across a row boundary is
    // found. Minus one means the memory for it ran out.
    b->length = 0;
    if (!AppendRows(st, b, row, column, lineLast, RowsBytes(st, row, lineLast))) return -1;
    if (fold) FoldSearchText(st, b->data, (int)b->length);
    text = b->data;
    length = b->length;
  }
  int hit = FindBytesForward(text, (int)length, st->searchText, (int)st->searchLength);
  if (hit < 0) return 0;
  // The hit is counted from the caret, where the text began, so the caret moves on by that many
  // bytes.
  AdvanceBytePosition(SearchDocument(st->host), &st->caret.row, &st->caret.column, (uint32_t)hit);
  st->foundLength = st->searchLength;
  return 1;
}

// A plain search that keeps its case, over the rows from the caret's that lie one after
// the other in memory, as a loaded document's rows do: one byte search over many lines.
// The run grows by four times each time nothing was found in it, always to the end of a
// logical line; a hit that runs over a line end is passed. 1 with the caret on a hit; 0
// none up to *runLast (the run's last row, which ends a line); -1 when the caret's line
// does not end within a run (the line path takes it).
int PlainDownRun(SEARCH_STATE* st, uint32_t endRow, uint32_t* runLast) {
  TextPageStore* s = SearchDocument(st->host)->store;
  RowEntry* rows = s->rows;
  const uint32_t last = s->lastRow;
  const uint32_t row = st->caret.row;
  // The last row is left out because its bytes include the "[EOF]" mark.
  if (row >= last || !EnsureLinePage(s, row)) return -1;
  const char* const pattern = st->searchText;
  const int n = (int)st->searchLength;
  const char* base = RowBytes(s, row);
  uint32_t r = row;
  const char* end = base + RowLength(&rows[row]);
  constexpr uint32_t NONE = 0xFFFFFFFFu;
  uint32_t lineEnd = (rows[row].flags & ROW_LINE_END) ? row : NONE;
  const char* lineEndAt = end;
  const char* from = base + (st->caret.column < RowLength(&rows[row]) ? st->caret.column : RowLength(&rows[row]));
  uint32_t cursorRow = row;        // the row holding cursorAt, for mapping hits back
  const char* cursorAt = base;
  // The run sizes go 4096, 16384, 65536 and so on up to 4 MB. A near hit thus costs little, and a
  // long stretch without one is soon read in large pieces.
  size_t target = 4096;
  for (;;) {
    bool more = true;
    while ((size_t)(end - from) < target) {
      if (r + 1 >= last || r + 1 > endRow) {
        more = false;
        break;
      }
      const RowEntry& next = rows[r + 1];
      // No page is loaded here. A row that is not in memory, or doesn't start where the row before
      // it ended, closes the run, since one byte search can't span the gap.
      if (!(next.flags & ROW_RESIDENT) || RowBytes(s, r + 1) != end) {
        more = false;
        break;
      }
      r++;
      end += RowLength(&next);
      if (next.flags & ROW_LINE_END) {
        lineEnd = r;
        lineEndAt = end;
      }
    }
    // Without a line end in the run its bytes are only part of a line, and a 0 could not name a
    // row to go on after.
    if (lineEnd == NONE) return -1;
    // Only whole lines are searched. The unfinished line at the tail waits for the next round or
    // the next call, and no hit is lost at this bound, as one lying across it would cross a line
    // end.
    while (from < lineEndAt) {
      int hit = FindBytesForward(from, (int)(lineEndAt - from), pattern, n);
      if (hit < 0) break;
      const char* p = from + hit;
      while (cursorAt + RowLength(&rows[cursorRow]) <= p) cursorAt += RowLength(&rows[cursorRow++]);
      // Rows of one logical line lie end to end; a line end between them has no byte.
      bool crosses = false;
      // Follows the hit from row to row. With "ab" ending a line and "cd" after it, memory reads
      // "abcd"; "bc" is found at offset 1, runs past the end of "ab", and is passed because that
      // row ends a line.
      const char* e = cursorAt + RowLength(&rows[cursorRow]);
      for (uint32_t k = cursorRow; e < p + n; e += RowLength(&rows[++k])) {
        if (rows[k].flags & ROW_LINE_END) {
          crosses = true;
          break;
        }
      }
      if (crosses) {
        from = p + 1;
        continue;
      }
      st->caret.row = cursorRow;
      st->caret.column = (uint32_t)(p - cursorAt);
      st->foundLength = (uint32_t)n;
      return 1;
    }
    from = lineEndAt;
    // At the largest size control goes back to Forward even when more rows follow, so the progress
    // is stepped between runs.
    if (!more || target >= (1u << 22)) {
      *runLast = lineEnd;
      return 0;
    }
    target *= 4;
  }
}

// Collects the lines an expression may span. first: the row the caret's line is taken
// from (with one row before it when that row continues the line); returns the buffer
// offset of the first line's end.
bool CollectLines(SEARCH_STATE* st, LineBuffer* b, uint32_t first, uint32_t column, bool withPrevious,
                  uint32_t endRow, int32_t* prefix, uint32_t* firstLineEnd) {
  RowEntry* rows = RowsOf(st);
  uint32_t last = LastOf(st);
  b->length = 0;
  *prefix = 0;
  // When the row continues a line, the row before it goes in front, so the expression can see what
  // precedes the caret's row. With 80 bytes in front, a match at offset 85 lies at column 5 of the
  // caret's row.
  if (withPrevious && first > 0 && !(rows[first - 1].flags & ROW_LINE_END)) {
    if (!AppendRows(st, b, first - 1, 0, first - 1, 0)) return false;
    *prefix = (int32_t)b->length;
  }
  uint32_t r = first;
  uint32_t c = column;
  *firstLineEnd = 0;
  // Takes the first line and up to lineCount more, joined by a newline, and stops early at the
  // area's or document's end.
  for (int line = 0; line <= st->lineCount && r <= last; line++) {
    uint32_t lineLast = LineLastRow(st, r);
    bool atEnd = lineLast >= endRow || lineLast >= last;
    uint32_t to = lineLast < endRow ? lineLast : endRow;
    // The size hint guesses four rows for each line still to come; a wrong guess only costs
    // another growth.
    if (!AppendRows(st, b, r, c, to, RowsBytes(st, r, to + (uint32_t)(st->lineCount - line) * 4)))
      return false;
    // Taken before the newline is added, so it marks the end of the first line's own text.
    if (line == 0) *firstLineEnd = b->length;
    if (atEnd) break;
    if (!BufferReserve(b, 1, 0)) return false;
    b->data[b->length++] = '\n';
    b->data[b->length] = 0;
    r = lineLast + 1;
    c = 0;
  }
  return true;
}

// Saves the lines with their case before folding overwrites them, so it must run ahead of
// FoldSearchText. The block grows in steps of 8192, the NUL included: 8192 bytes of text need 8193
// and get 16384.
void KeepUnfolded(SEARCH_STATE* st, const LineBuffer* b) {
  if (st->unfoldedCapacity < b->length + 1) {
    uint32_t want = (b->length + 1 + 8191) / 8192 * 8192;
    char* grown = static_cast<char*>(TW_ALLOC(LMEM_FIXED, want));
    if (!grown) return;
    if (st->unfolded) TW_FREE(st->unfolded);
    st->unfolded = grown;
    st->unfoldedCapacity = want;
  }
  memcpy(st->unfolded, b->data, b->length + 1);
}

// 1 match at the caret, 0 none in the line, -1 an error in the expression.
int ExpressionDown(SEARCH_STATE* st, LineBuffer* b, uint32_t endRow, bool keepCopy) {
  uint32_t row = st->caret.row, column = st->caret.column;
  int32_t prefix;
  uint32_t firstLineEnd;
  // The row is taken from column 0, not from the caret, so that the expression sees the text
  // before it; record.start is what keeps the match from beginning earlier.
  if (!CollectLines(st, b, row, 0, true, endRow, &prefix, &firstLineEnd)) return -1;
  if (!st->caseSensitive && !st->fuzzy) {
    if (keepCopy) KeepUnfolded(st, b);
    FoldSearchText(st, b->data, (int)b->length);
  }
  st->record.start = (uint32_t)prefix + column;
  st->record.error = 0;
  if (!MatchExpression(st, &st->record, &st->fuzzyRecord, b->data, -1, st->fuzzy)) return st->record.error ? -1 : 0;
  uint32_t p = st->record.matchPosition;
  // A match that begins in a following line is left alone: the loop comes to that line later and
  // then has its full count of lines after it. Matches of full lines are exempt.
  if (p > firstLineEnd && !st->fullLineMatch) return 0;
  if (p > b->length) p = b->length;
  st->prefixLength = prefix;
  st->foundOffset = (int32_t)p;
  st->foundTextLength = b->length;
  st->foundLength = st->record.matchLength;
  st->caret.row = row;
  st->caret.column = 0;
  // Match positions count from the buffer's start, so the prefix is taken off before they are
  // turned into a row and column.
  AdvanceBytePosition(SearchDocument(st->host), &st->caret.row, &st->caret.column, p - (uint32_t)prefix);
  FinishFoundLength(st);
  return 1;
}

// RUN_DOWN shows progress, asks questions, reports errors and may wrap. RUN_RANGE does none of
// this and ends quietly at the area's end.
enum RunKind { RUN_DOWN, RUN_RANGE };

// The forward loop of SearchDown (interactive) and SearchInRange.
int Forward(SEARCH_STATE* st, RunKind kind) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  RowEntry* rows = t->store->rows;
  Area area = AreaOf(st);
  const uint32_t ruleWord = SearchRuleWord(st);
  const bool expression = UsesExpression(st);
  const bool keepCopy = kind == RUN_DOWN && st->replaceMode;
  const uint32_t startRow = st->caret.row, startColumn = st->caret.column;
  bool wrapped = false;
  Progress progress;
  ProgressBegin(st, &progress, startRow, area.endRow, 1);
  LineBuffer b;
  BufferInit(st, &b);
  int result = 0;
  for (;;) {
    // Read again on each pass, because the document can grow while it is being loaded.
    uint32_t last = t->store->lastRow;
    if (st->caret.row >= last) {
      st->caret.row = last;
      st->caret.column = 0;
    }
    uint32_t lineLast = LineLastRow(st, st->caret.row);
    if (kind == RUN_DOWN) {
      if (h->loading && h->loading(h) && lineLast >= t->store->lastRow) {
        ProgressEnd(st, &progress);
        // Gives up when the user declines or when the text still doesn't reach past the starting
        // row; otherwise the same line is tried again, now perhaps longer.
        if (!AskReadMore(st) || t->store->lastRow <= startRow) {
          st->foundLength = st->patternLength = 0;
          break;
        }
        continue;
      }
      ProgressStep(st, &progress, st->caret.row);
    }
    if (wrapped && !Before(st->caret.row, st->caret.column, startRow, startColumn)) break;
    int hit = 0;
    if (st->caret.row < last) {
      int run = -1;
      // Runs serve only a plain search that keeps case, before a wrap. In the second pass the loop
      // must test against the start position line by line, which a run of many lines would skip.
      if (!expression && st->caseSensitive && !wrapped) {
        uint32_t runLast = lineLast;
        run = PlainDownRun(st, area.endRow, &runLast);
        // Nothing was found in the whole run, so its last row stands in for the line's and the
        // loop goes on after it.
        if (run == 0) lineLast = runLast;
      }
      hit = run >= 0 ? run : expression ? ExpressionDown(st, &b, area.endRow, keepCopy) : PlainDown(st, &b, lineLast);
    }
    if (hit < 0) {
      // Minus one means an error in the expression or memory that ran out; record.error tells them
      // apart. The caret and the title are put back before the message appears.
      if (kind == RUN_DOWN && st->record.error) {
        st->caret.row = startRow;
        st->caret.column = startColumn;
        ProgressEnd(st, &progress);
        ReportSearchError(st);
      }
      st->foundLength = st->patternLength = 0;
      BufferFree(&b);
      return 0;
    }
    if (hit) {
      Verdict v = CheckHit(st, area, wrapped, startRow, startColumn, ruleWord, 1);
      if (v == ACCEPT) {
        result = 1;
        break;
      }
      if (v == STEP) {
        // One character on and the line is searched again from there. When no step is left, the
        // area counts as finished.
        if (SearchStepRight(st, &st->caret.row, &st->caret.column)) continue;
        v = AREA_END;
      }
      if (v == AREA_END) lineLast = area.endRow;
    }
    if (lineLast >= area.endRow) {
      if (kind == RUN_RANGE) break;
      if (h->hasFilePart && h->hasFilePart(h, 1) && !(h->loading && h->loading(h)) && !st->replaceMode &&
          lineLast >= t->store->lastRow - 1) {
        ProgressEnd(st, &progress);
        if (SearchMessageBox(st, "Not found in area of already read.Push [Retry] to more search.",
                             LoadSearchString(IDS_SEARCH_FIND_CAPTION), MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY &&
            h->openFilePart && h->openFilePart(h, 1)) {
          // Opening another part changes the document, so the caret, the rows and the area are all
          // taken anew before going on.
          SearchGetCaret(st);
          rows = t->store->rows;
          area = AreaOf(st);
          continue;
        }
        st->foundLength = st->patternLength = 0;
        BufferFree(&b);
        return 0;
      }
      // One wrap at most, and none during a replace all, which would otherwise come back to text
      // it has already been through.
      if (wrapped || !SharedLoopOption(st) || st->replaceAllRunning) break;
      wrapped = true;
      st->caret.row = area.firstRow;
      st->caret.column = 0;
      continue;
    }
    st->caret.row = lineLast + 1;
    st->caret.column = 0;
  }
  (void)rows;
  if (result) {
    if (st->replaceMode && expression && b.data) {
      // The buffer becomes the found text and an owned older one is freed. A scratch buffer is
      // handed over as borrowed, with ownsFoundText 0; clearing heap keeps BufferFree from
      // releasing what is still in use.
      if (st->ownsFoundText && st->foundText) TW_FREE(st->foundText);
      st->foundText = b.data;
      st->ownsFoundText = b.heap;
      b.heap = false;   // kept as the found text
    } else {
      st->foundText = nullptr;
      st->ownsFoundText = 0;
    }
    if (!expression) {
      st->prefixLength = 0;
      st->foundOffset = 0;
    }
    BufferFree(&b);
    ProgressEnd(st, &progress);
    return 1;
  }
  BufferFree(&b);
  ProgressEnd(st, &progress);
  // A failed search leaves the user's caret where it was. SearchInRange restores its own.
  if (kind == RUN_DOWN) {
    st->caret.row = startRow;
    st->caret.column = startColumn;
  }
  st->foundLength = st->patternLength = 0;
  return 0;
}

// --- backward -----------------------------------------------------------------------------

// The last plain hit of the line from lineFirst before the caret: 1 with the caret on it.
int PlainUp(SEARCH_STATE* st, LineBuffer* b, uint32_t lineFirst) {
  CText* t = SearchDocument(st->host);
  // Turns the caret into a byte offset from the line's start by adding the rows above it in the
  // same line.
  uint32_t limit = st->caret.column;
  RowEntry* rows = RowsOf(st);
  for (uint32_t r = lineFirst; r < st->caret.row; r++) limit += RowLength(&rows[r]);
  uint32_t lineLast = LineLastRow(st, st->caret.row);
  b->length = 0;
  if (!AppendRows(st, b, lineFirst, 0, lineLast, RowsBytes(st, lineFirst, lineLast))) return -1;
  // Lets a hit begin before the caret but run past it. With the caret at offset 10 and 3 bytes to
  // find, the text ends at 12, so the last possible start is 9.
  uint32_t end = limit + st->searchLength - 1;
  if (end > b->length) end = b->length;
  FoldSearchText(st, b->data, (int)end);
  int hit = FindBytesBackward(b->data, (int)end, st->searchText, (int)st->searchLength);
  if (hit < 0) return 0;
  st->caret.row = lineFirst;
  st->caret.column = 0;
  AdvanceBytePosition(t, &st->caret.row, &st->caret.column, (uint32_t)hit);
  st->foundLength = st->searchLength;
  return 1;
}

// The last expression match of the line that starts at or before the caret.
int ExpressionUp(SEARCH_STATE* st, LineBuffer* b, uint32_t lineFirst, uint32_t endRow, bool wrapped,
                 uint32_t startRow, uint32_t startColumn) {
  CText* t = SearchDocument(st->host);
  RowEntry* rows = RowsOf(st);
  uint32_t limit = st->caret.column;
  for (uint32_t r = lineFirst; r < st->caret.row; r++) limit += RowLength(&rows[r]);
  int32_t prefix;
  uint32_t firstLineEnd;
  if (!CollectLines(st, b, lineFirst, 0, false, endRow, &prefix, &firstLineEnd)) return -1;
  if (!st->caseSensitive && !st->fuzzy) {
    if (st->replaceMode) KeepUnfolded(st, b);
    FoldSearchText(st, b->data, (int)b->length);
  }
  // Matching works only forward, so the line is gone through from its start and the last match
  // that fits is remembered.
  int best = -1;
  uint32_t from = 0;
  for (;;) {
    st->record.start = from;
    st->record.error = 0;
    if (!MatchExpression(st, &st->record, &st->fuzzyRecord, b->data, -1, st->fuzzy)) {
      if (st->record.error) return -1;
      break;
    }
    uint32_t p = st->record.matchPosition;
    // The limit shrinks as Backward steps left from refused hits, while the start position stays
    // the same, so both have to be tested.
    if (p > limit && !st->fullLineMatch) break;
    if (p > firstLineEnd) break;
    uint32_t r = lineFirst, c = 0;
    AdvanceBytePosition(t, &r, &c, p);
    if (st->range.active && r > st->range.lastRow) break;
    if (wrapped) {
      // In the second pass only matches after the start count, and earlier ones are passed over;
      // in the first, a match at or after the start ends the walk.
      if (Before(startRow, startColumn, r, c)) best = (int)p;
    } else {
      if (!Before(r, c, startRow, startColumn)) break;
      best = (int)p;
    }
    // On from one character after this start.
    uint32_t step = 1;
    // An escape that begins with 0x1A takes four bytes and is passed whole.
    if (p < b->length && (unsigned char)b->data[p] == 0x1A && EscapeAt(b->data + p, b->data + b->length)) step = 4;
    from = p + step;
    // For a two-byte character at 4, the next try at 5 would be inside it, so it moves to 6. A try
    // at exactly the text's length is still made, as an empty match may lie there.
    if (from < b->length && IsInsideMultiByte(t, b->data, (int)from)) from++;
    if (from > b->length) break;
  }
  if (best < 0) return 0;
  // The later tries overwrote the match record, so the chosen match is made once more to get its
  // length back.
  st->record.start = (uint32_t)best;
  MatchExpression(st, &st->record, &st->fuzzyRecord, b->data, -1, st->fuzzy);
  st->prefixLength = 0;
  st->foundOffset = best;
  st->foundTextLength = b->length;
  st->foundLength = st->record.matchLength;
  st->caret.row = lineFirst;
  st->caret.column = 0;
  AdvanceBytePosition(t, &st->caret.row, &st->caret.column, (uint32_t)best);
  FinishFoundLength(st);
  return 1;
}

int Backward(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  Area area = AreaOf(st);
  if (st->caret.row < area.firstRow) return 0;
  // A caret below the range is pulled to the end of its last row, and that becomes the start
  // position for the wrap tests as well.
  if (st->range.active && st->caret.row > st->range.lastRow) {
    st->caret.row = st->range.lastRow;
    uint32_t len;
    RowText(st, st->caret.row, &len);
    st->caret.column = len;
  }
  const uint32_t ruleWord = SearchRuleWord(st);
  const bool expression = UsesExpression(st);
  const uint32_t startRow = st->caret.row, startColumn = st->caret.column;
  bool wrapped = false;
  Progress progress;
  ProgressBegin(st, &progress, startRow, area.firstRow, 0);
  LineBuffer b;
  BufferInit(st, &b);
  int result = 0;
  for (;;) {
    uint32_t lineFirst = st->caret.row;
    LineStartRow(t, &lineFirst);
    ProgressStep(st, &progress, st->caret.row);
    // Ends the second pass once the caret is back above the start. An equal position goes on,
    // because a wrap can land exactly there when the search began at the end of the text.
    if (wrapped && !Before(startRow, startColumn, st->caret.row, st->caret.column) &&
        !(st->caret.row == startRow && st->caret.column == startColumn))
      break;
    int hit = expression ? ExpressionUp(st, &b, lineFirst, area.endRow, wrapped, startRow, startColumn)
                         : PlainUp(st, &b, lineFirst);
    if (hit < 0) {
      st->caret.row = startRow;
      st->caret.column = startColumn;
      ProgressEnd(st, &progress);
      if (st->record.error) ReportSearchError(st);
      BufferFree(&b);
      st->foundLength = st->patternLength = 0;
      return 0;
    }
    if (hit) {
      Verdict v = CheckHit(st, area, wrapped, startRow, startColumn, ruleWord, 0);
      if (v == ACCEPT) {
        result = 1;
        break;
      }
      if (v == STEP) {
        // Search again below the rejected one.
        if (SearchStepLeft(st, &st->caret.row, &st->caret.column) &&
            !Before(st->caret.row, st->caret.column, lineFirst, 0))
          continue;
      }
    }
    // Reached when the line has no hit, when its hit was refused for good, or when the step left
    // went out of the line.
    if (lineFirst <= area.firstRow) {
      if (h->hasFilePart && h->hasFilePart(h, 0) && !st->replaceMode && !(h->loading && h->loading(h))) {
        ProgressEnd(st, &progress);
        if (SearchMessageBox(st, "Not found in area of already read.Push [Retry] to more search.",
                             LoadSearchString(IDS_SEARCH_FIND_CAPTION), MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY &&
            h->openFilePart && h->openFilePart(h, 0)) {
          SearchGetCaret(st);
          area = AreaOf(st);
          continue;
        }
        st->foundLength = st->patternLength = 0;
        BufferFree(&b);
        return 0;
      }
      if (wrapped || !SharedLoopOption(st) || st->replaceAllRunning) break;
      wrapped = true;
      if (st->range.active) {
        st->caret.row = st->range.lastRow;
        uint32_t len;
        RowText(st, st->caret.row, &len);
        st->caret.column = len;
      } else {
        st->caret.row = t->store->lastRow;
        uint32_t len;
        RowText(st, st->caret.row, &len);
        st->caret.column = len;
      }
      continue;
    }
    // The caret goes to the end of the row above, so that whole line lies before it. lineFirst is
    // greater than area.firstRow here and so at least 1, which keeps the subtraction from
    // wrapping.
    st->caret.row = lineFirst - 1;
    uint32_t len;
    RowText(st, st->caret.row, &len);
    st->caret.column = len;
  }
  ProgressEnd(st, &progress);
  if (result) {
    if (st->replaceMode && expression && b.data) {
      if (st->ownsFoundText && st->foundText) TW_FREE(st->foundText);
      st->foundText = b.data;
      st->ownsFoundText = b.heap;
      b.heap = false;
    } else {
      st->foundText = nullptr;
      st->ownsFoundText = 0;
    }
    BufferFree(&b);
    return 1;
  }
  BufferFree(&b);
  st->caret.row = startRow;
  st->caret.column = startColumn;
  st->foundLength = st->patternLength = 0;
  return 0;
}

}  // namespace

// --- the steps of the caret ----------------------------------------------------------------

int SearchStepRight(SEARCH_STATE* st, uint32_t* row, uint32_t* column) {
  // A line end counts as a position of its own: from the last character the caret goes to the
  // row's end, and from there to the next row.
  RowEntry* rows = RowsOf(st);
  uint32_t last = LastOf(st);
  if (*row > last) return 0;
  uint32_t len;
  const char* p = RowText(st, *row, &len);
  if (*row == last && *column >= len) return 0;   // at "[EOF]"
  if (*column >= len) {
    *row += 1;
    *column = 0;
    return 1;
  }
  *column += (uint32_t)CharBytesAt(SearchDocument(st->host), p + *column, p + len);
  // The end of a row inside a wrapped line is the same place as the start of the next, and the
  // latter is used: in such a row of 80 single bytes, column 79 leads to column 0 below.
  if (*column >= len && !(rows[*row].flags & ROW_LINE_END)) {
    *row += 1;
    *column = 0;
  }
  return 1;
}

// Counts each line end as one byte and wrapped row ends as none. From row 3 column 4 to row 5
// column 2, with row 3 ending a line at 10 bytes and row 4 a wrapped 20, it is 11 + 20 + 2 - 4 =
// 29. The end must not lie on a row above the start.
uint32_t SearchByteDistance(SEARCH_STATE* st, uint32_t fromRow, uint32_t fromColumn, uint32_t toRow, uint32_t toColumn) {
  RowEntry* rows = RowsOf(st);
  uint64_t n = 0;
  for (uint32_t r = fromRow; r < toRow; r++) n += RowLength(&rows[r]) + ((rows[r].flags & ROW_LINE_END) ? 1 : 0);
  n += toColumn;
  return n > fromColumn ? (uint32_t)(n - fromColumn) : 0;
}

int SearchStepLeft(SEARCH_STATE* st, uint32_t* row, uint32_t* column) {
  if (*column == 0) {
    if (*row == 0) return 0;
    *row -= 1;
    uint32_t len;
    RowText(st, *row, &len);
    *column = len;
    if (!(RowsOf(st)[*row].flags & ROW_LINE_END) && len) {
      // The end of a row inside a line is the next row's start: one character back.
    } else {
      return 1;
    }
  }
  uint32_t len;
  const char* p = RowText(st, *row, &len);
  // Characters vary in size and can't be told apart going backward, so the row is walked from its
  // start. With a two-byte character and then "a", column 3 gives 2.
  uint32_t at = 0, prev = 0;
  while (at < *column && at < len) {
    prev = at;
    at += (uint32_t)CharBytesAt(SearchDocument(st->host), p + at, p + len);
  }
  *column = prev;
  return 1;
}

void RestoreSearchTitle(SEARCH_STATE* st, const char* saved) {
  SearchHost* h = st->host;
  if (h->restoreTitle)
    h->restoreTitle(h, saved);
  else if (h->setTitle)
    h->setTitle(h, saved);
}

// --- the entry points ---------------------------------------------------------------------

int SearchDown(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (h->barNotice) h->barNotice(h, SEARCH_BAR_SEARCHBOX_IDLE);
  // Set to the search text's length for now; an expression match puts its own length in, and a
  // failure sets both to 0.
  st->foundLength = st->patternLength = st->searchLength;
  CText* t = SearchDocument(h);
  Area area = AreaOf(st);
  uint32_t last = t->store->lastRow;
  if ((st->range.active && st->caret.row > st->range.lastRow) || (h->rangeEditOn && st->caret.row > h->rangeEditLast) ||
      st->caret.row > last) {
    st->foundLength = st->patternLength = 0;
    return 0;
  }
  if (h->hideCaret) h->hideCaret(h);
  // A caret above the range starts at the range's first row, while one below it was already turned
  // away.
  if (st->range.active && st->caret.row < area.firstRow) {
    st->caret.row = area.firstRow;
    st->caret.column = 0;
  }
  uint32_t len;
  RowText(st, st->caret.row, &len);
  if (st->caret.column > len) st->caret.column = len;
  return Forward(st, RUN_DOWN);
}

int SearchUp(SEARCH_STATE* st) {
  SearchHost* h = st->host;
  if (h->barNotice) h->barNotice(h, SEARCH_BAR_SEARCHBOX_IDLE);
  st->foundLength = st->patternLength = st->searchLength;
  if (h->rangeEditOn && st->caret.row < h->rangeEditFirst) {
    st->foundLength = st->patternLength = 0;
    return 0;
  }
  if (h->hideCaret) h->hideCaret(h);
  return Backward(st);
}

// Searches from row and column to the area's end. On a hit both are set to its start, not its end,
// so the caller must move on itself or it gets the same hit again. Without a hit the outputs stay
// untouched.
int SearchInRange(SEARCH_STATE* st, uint32_t* row, uint32_t* column, uint32_t* startRow, uint32_t* startColumn,
                  uint32_t* endRow, uint32_t* endColumn) {
  SearchCaret saved = st->caret;
  uint8_t replaceMode = st->replaceMode;
  // Off during the search so that Forward does not hand its buffer over as found text; it is put
  // back together with the caret.
  st->replaceMode = 0;
  st->caret.row = *row;
  st->caret.column = *column;
  st->foundLength = st->patternLength = st->searchLength;
  int found = st->caret.row <= LastOf(st) ? Forward(st, RUN_RANGE) : 0;
  if (found) {
    *row = *startRow = st->caret.row;
    *column = *startColumn = st->caret.column;
    uint32_t r = st->caret.row, c = st->caret.column;
    AdvanceBytePosition(SearchDocument(st->host), &r, &c, st->foundLength);
    *endRow = r;
    *endColumn = c;
  }
  st->replaceMode = replaceMode;
  st->caret = saved;
  return found;
}

int FindAllMatches(SEARCH_STATE* st, const FindAllColors* colors, uint32_t markerValue, int layer) {
  SearchHost* h = st->host;
  CText* t = SearchDocument(h);
  LoadSearchOptions(st);
  // The options are loaded first and the string is folded before it is compiled, so each step
  // works on the result of the one before.
  FoldSearchString(st);
  int compiled = CompileSearch(st, st->regex, st->fuzzy, SearchCodePage(h), 0);
  if (compiled != 1) {
    if (compiled == 2)
      SearchMessageBox(st, LoadSearchString(IDS_SEARCH_INVALID_REGEX), nullptr, MB_OK | MB_ICONSTOP);
    else
      ReportSearchError(st);
    return 0;
  }
  // An empty search text ends here, before the search buffers are begun, so there is nothing to
  // release.
  if (st->searchLength == 0) return 0;
  uint32_t row = h->rangeEditOn ? h->rangeEditFirst : 0, column = 0;
  BeginSearchBuffers(st);
  if (h->progress) h->progress(h, 1);
  COLORMARKER_INFO marker = {};
  // Colours from the caller go to the given layer, with 0 meaning FOUND_ALL_LAYER. Without them
  // the hits take the selection's colours on layer 15, whatever layer was passed, and the caret is
  // moved to one of them at the end.
  if (colors) {
    marker.color1 = colors->text;
    marker.color2 = colors->back;
    marker.style = colors->style;
    marker.kind = colors->flags & 0xF;
    if (layer == 0) layer = FOUND_ALL_LAYER;
  } else {
    marker.color1 = h->settings.selectionTextColor;
    marker.color2 = h->settings.selectionBackColor;
    marker.style = h->settings.selectionStyle ? h->settings.selectionStyle : 11;
    layer = 15;
  }
  marker.user = markerValue;
  int slot = GetMarkerLayerByNumber(t, layer, 1);
  ColorMarkerList* list = slot > 0 ? t->markers[slot] : nullptr;
  int count = 0;
  if (list) {
    int32_t noMerge = list->noMerge;
    // Keeps adjoining hits as separate entries, so that the caret can later be put on a single
    // one; the former setting is restored after the loop.
    list->noMerge = 1;
    for (;;) {
      if (h->progressCancelled && h->progressCancelled(h)) break;
      uint32_t fromRow = row, fromColumn = column;
      uint32_t sr, sc, er, ec;
      if (!SearchInRange(st, &row, &column, &sr, &sc, &er, &ec)) break;
      uint32_t a = sr, b = sc, c = er, d = ec;
      // Markers are kept by logical line and offset, not by row, so the hit's bounds are converted
      // before they are stored.
      TextRowColToLineCol(t, &a, &b);
      TextRowColToLineCol(t, &c, &d);
      marker.startLine = a;
      marker.startOffset = b;
      marker.endLine = c;
      marker.endOffset = d;
      if (!ColorMarkerInsert(list, &marker)) break;
      count++;
      t->markerLayersExist = 1;
      InvalidateColorCache(t);
      // The next search starts at this hit's end. An empty hit ends where it began and would be
      // found forever, so one step right is forced: from column 0 to column 1 in a row of single
      // bytes.
      row = er;
      column = ec;
      if (row == fromRow && column == fromColumn) {
        if (!SearchStepRight(st, &row, &column)) break;
      } else if (row == sr && column == sc) {
        if (!SearchStepRight(st, &row, &column)) break;
      }
    }
    list->noMerge = noMerge;
  }
  if (h->progress) h->progress(h, 0);
  if (!colors && count) {
    SearchGetCaret(st);
    uint32_t line = st->caret.row, offset = st->caret.column;
    TextRowColToLineCol(t, &line, &offset);
    int comparison = 0;
    int32_t k = ColorMarkerFind(list, line, offset, &comparison);
    // With no usable entry for the caret's place the first hit is taken.
    if (k < 0 || k >= list->count) k = 0;
    // The marker found starts at or before the caret; one that ends there is passed for the next.
    const COLORMARKER_INFO& at = list->entries[k];
    bool before = at.startLine < line || (at.startLine == line && at.startOffset < offset);
    bool endsBefore = at.endLine < line || (at.endLine == line && at.endOffset <= offset);
    // A hit that ends at or before the caret gives way to the next one; after the last hit there
    // is none, and that one stays.
    if (before && endsBefore && k + 1 < list->count) k++;
    const COLORMARKER_INFO& m = list->entries[k];
    uint32_t sr = m.startLine, sc = m.startOffset, er = m.endLine, ec = m.endOffset;
    TextLineColToRowCol(t, &sr, &sc);
    TextLineColToRowCol(t, &er, &ec);
    st->caret.row = sr;
    st->caret.column = sc;
    // The caret goes to the hit's start, and the hit's length in bytes goes along with it, worked
    // out from rows since the marker holds only its two ends.
    SearchPutCaret(st, 0, 1, SearchByteDistance(st, sr, sc, er, ec), 1);
  }
  EndSearchBuffers(st);
  if (h->redrawAll) h->redrawAll(h);
  return count;
}

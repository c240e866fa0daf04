/*
 * Converts between the ways of naming a place in wrapped text: row and byte, line number and
 * offset, display column, pixel. A line is a run of rows whose last one has ROW_LINE_END, so most
 * conversions first walk back to the line's start and then forward over its rows. Line numbers are
 * counted from a cached line start, which functions that clear colour state also drop. Functions
 * that look at bytes get them through RowText, which pages the row in; those that need only
 * lengths and flags read the row table. The rest handles scratch buffers, colour flags and
 * whole-word tests.
 */
#include "text/Rows.h"
#include "text/CharClass.h"
#include "platform/CheckedAlloc.h"
#include <emmintrin.h>
#include <string.h>
#include <limits.h>

static inline RowEntry* Rows(CText* t) { return t->store->rows; }
static inline uint32_t LastRow(CText* t) { return t->store->lastRow; }

// Bytes of a row, paged in; an empty string when it cannot be read.
static const char* RowText(CText* t, uint32_t row, uint32_t* length) {
  // A row past the end and a page that fails to load both give length 0, so callers need no error
  // path, but they cannot tell either case from an empty row.
  TextPageStore* s = t->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  *length = RowLength(&s->rows[row]);
  return RowBytes(s, row);
}

// --- rows and lines ---------------------------------------------------------------
int IsLineStartRow(CText* t, uint32_t row) { return row == 0 || (Rows(t)[row - 1].flags & ROW_LINE_END); }

// Walks back until the row before has a line end. A row past the end is first pulled back to the
// last one, so the result is a valid index.
void LineStartRow(CText* t, uint32_t* row) {
  uint32_t r = *row > LastRow(t) ? LastRow(t) : *row;
  RowEntry* rows = Rows(t);
  while (r > 0 && !(rows[r - 1].flags & ROW_LINE_END)) r--;
  *row = r;
}

// From any row of the last line the result is last + 1, which is no row: check it against the last
// row before using it as an index.
void NextLineStartRow(CText* t, uint32_t* row) {
  uint32_t r = *row;
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  while (r < last && !(rows[r].flags & ROW_LINE_END)) r++;
  *row = r + 1;
}

// The cache gets the start of the line before the given one, with its number, so a query one line
// up still counts forward from it. lineCacheRow must be a line start, and lineCacheLine 0 means
// that there is no cache, which works because line numbers begin at 1.
static void RefreshLineCache(CText* t, uint32_t lineStart, uint32_t line) {
  if (lineStart == 0) {
    t->lineCacheRow = 0;
    t->lineCacheLine = 1;
    return;
  }
  uint32_t prev = lineStart - 1;
  LineStartRow(t, &prev);
  t->lineCacheRow = prev;
  t->lineCacheLine = line - 1;
}

// Counts line ends between a known row and the wanted one. The line number is 1-based, and a row
// past the end gives the last line's number.
uint32_t RowToLineNumber(CText* t, uint32_t row) {
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  if (row > last) row = last;
  uint32_t r0 = 0, line = 1;
  int fromCache = 0;
  // Take whichever start is nearer. With the cache at row 1000, row 600 is reached in 400 steps
  // back from it, while row 400 is counted from the top.
  if (t->lineCacheLine && row >= t->lineCacheRow / 2 && t->lineCacheRow <= last) {
    r0 = t->lineCacheRow;
    line = t->lineCacheLine;
    fromCache = 1;
  }
  if (row >= r0) {
    for (uint32_t r = r0; r < row; r++)
      if (rows[r].flags & ROW_LINE_END) line++;
  } else {
    // Going up from row r enters an earlier line just when row r - 1 ends one, so the flag tested
    // is that of the row above.
    for (uint32_t r = r0; r > row; r--)
      if (rows[r - 1].flags & ROW_LINE_END) line--;
  }
  // Up to 16 rows past the cached start the count is cheap, so the cache stays and the walks for a
  // new one are saved.
  if (fromCache && row >= r0 && row - r0 <= 16) return line;
  // A row near the top is as quick to count from row 0 as from the cache: the cache stays
  // where it is, so a jump to the top and back to the end does not walk the whole text.
  if (!fromCache && row <= 16 && t->lineCacheLine) return line;
  // The row may be a continuation row, but RefreshLineCache needs the start of its line.
  uint32_t start = row;
  LineStartRow(t, &start);
  RefreshLineCache(t, start, line);
  return line;
}

uint32_t LineNumberToRow(CText* t, uint32_t line) {
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  if (line < 1) line = 1;
  uint32_t r = 0, cur = 1;
  int fromCache = 0;
  if (t->lineCacheLine && line >= t->lineCacheLine / 2 && t->lineCacheRow <= last) {
    r = t->lineCacheRow;
    cur = t->lineCacheLine;
    fromCache = 1;
  }
  uint32_t r0 = r;
  while (cur < line) {
    uint32_t e = r;
    while (e < last && !(rows[e].flags & ROW_LINE_END)) e++;
    // No line follows this one: r and cur stay on the last line's start and number, so the cache
    // refreshed below gets a matching pair.
    if (e >= last) break;
    r = e + 1;
    cur++;
  }
  while (cur > line && r > 0) {
    // r is a line start here, so one row up is the last row of the line before; LineStartRow then
    // finds that line's first row.
    r--;
    cur--;
    LineStartRow(t, &r);
  }
  if (!(fromCache && r >= r0 && r - r0 <= 16)) RefreshLineCache(t, r, cur);
  return r;
}

// Moves a position forward by count bytes, a line end counting as one whether it is CR, LF or
// both. With "abc" ending a line and "defg" after it, 4 bytes from column 1 of "abc" take "bc",
// the line end and "d", giving column 1 of the next row. What is left over at the end of the text
// is dropped.
void AdvanceBytePosition(CText* t, uint32_t* row, uint32_t* column, uint32_t count) {
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  uint32_t r = *row, c = *column;
  for (;;) {
    if (r >= last) {   // the text ends before "[EOF]"; never inside it
      r = last;
      uint32_t end = RowLength(&rows[r]) >= 5 ? RowLength(&rows[r]) - 5 : 0;
      if (c > end) c = end;
      c += end - c < count ? end - c : count;
      break;
    }
    uint32_t len = RowLength(&rows[r]);
    if (c < len && count > 0) {
      uint32_t take = len - c < count ? len - c : count;
      c += take;
      count -= take;
    }
    // At the end of a row without a line end the loop goes on even with count 0, so the place is
    // given as column 0 of the next row.
    if (c < len) break;
    if (rows[r].flags & ROW_LINE_END) {
      if (count == 0) break;   // standing at the line's end
      count--;
    }
    r++;
    c = 0;
  }
  *row = r;
  *column = c;
}

// Sums the bytes from the position to the end of its line and stops as soon as they cover count.
// Just reaching the line's end is not crossing it; running past the end of the text is.
int WalkCrossesLineEnd(CText* t, uint32_t row, uint32_t column, uint32_t count) {
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  // The bytes of a row less "[EOF]" at the end of the last one.
  auto text = [&](uint32_t r) {
    uint32_t n = RowLength(&rows[r]);
    return r == last ? (n >= 5 ? n - 5 : 0) : n;
  };
  uint32_t rest = text(row) > column ? text(row) - column : 0;
  uint32_t r = row;
  while (!(rows[r].flags & ROW_LINE_END) && r < last) {
    r++;
    rest += text(r);
    if (rest >= count) return 0;
  }
  return count > rest;
}

// The column becomes a byte offset from the start of the line, and the row a 1-based line number.
// Each row beyond the last counts as one more line.
void TextRowColToLineCol(CText* t, uint32_t* row, uint32_t* column) {
  uint32_t r = *row;
  uint32_t last = LastRow(t);
  uint32_t extraLines = 0;
  if (r > last) {
    extraLines = r - last;
    r = last;
  }
  uint32_t start = r;
  LineStartRow(t, &start);
  uint32_t offset = *column;
  RowEntry* rows = Rows(t);
  for (uint32_t k = start; k < r; k++) offset += RowLength(&rows[k]);
  *row = RowToLineNumber(t, r) + extraLines;
  *column = offset;
}

void TextLineColToRowCol(CText* t, uint32_t* line, uint32_t* offset) {
  // Both values are read as signed: a line of 0 or below gives the start of the text, and a
  // negative offset ends up as 0.
  if ((int32_t)*line <= 0) {
    *line = 0;
    *offset = 0;
    return;
  }
  uint32_t r = LineNumberToRow(t, *line);
  RowEntry* rows = Rows(t);
  uint32_t last = LastRow(t);
  int64_t rest = (int32_t)*offset;
  // With rows of 80, 80 and 30 bytes, offset 170 leaves 10 in the third row, and offset 80 is
  // column 0 of the second. On the line's last row the rest may exceed the row's length and is
  // kept.
  while (r < last && !(rows[r].flags & ROW_LINE_END) && rest >= (int64_t)RowLength(&rows[r])) {
    rest -= RowLength(&rows[r]);
    r++;
  }
  *line = r;
  *offset = rest < 0 ? 0 : (uint32_t)rest;
}

// --- columns ----------------------------------------------------------------------
static inline unsigned char SeparatorByte(CText* t) {
  return (t->layout.columnMode && t->layout.commaSeparator) ? ',' : '\t';
}

// The stop is strictly beyond the column, so a tab takes at least one cell: with width 8, column 5
// goes to 8 and column 8 to 16.
static int NextTabStop(CText* t, int column) {
  int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  return (column / tab + 1) * tab;
}

// Next stop for a separator at display column `column` (line-relative).
static int SeparatorStop(CText* t, int column) {
  const TextLayout& l = t->layout;
  if (l.columnMode && l.columnBounds && l.columnBoundCount > 0 && l.cellWidth > 0) {
    // Bounds are divided by the cell width to get cells, and the first one beyond the column wins,
    // so they must ascend. Bounds 80 and 200 with cells of 8 give stops 10 and 25; from column 25
    // on the plain tab stops apply.
    for (int i = 0; i < l.columnBoundCount; i++) {
      int stop = l.columnBounds[i] / l.cellWidth;
      if (stop > column) return stop;
    }
  }
  return NextTabStop(t, column);
}

// Width in cells of the character at p, and its byte count in *step.
static int CharCells(CText* t, const char* p, const char* end, int* step) {
  unsigned char b = (unsigned char)*p;
  if (b == 0x1A && EscapeAt(p, end)) {
    // The pair must be tested first, since its first half is a valid escape by itself and would be
    // taken as 4 bytes.
    if (IsEscapeSurrogatePair(p, end)) {
      *step = 8;
      return 2;
    }
    *step = 4;
    return EscapeWidth(p);
  }
  // A lead byte with nothing after it counts as a single cell, so a step never runs past the end.
  if (IsLeadByte(t, b) && end - p >= 2) {
    *step = 2;
    return 2;
  }
  *step = 1;
  return 1;
}

// When this returns 0, bytes and cells are equal in number, double-byte characters included (2
// bytes, 2 cells), and callers may skip the walk. A tab counts even where the comma is the
// separator.
static int HasSeparatorOrEscape(CText* t, const char* p, int n) {
  unsigned char sep = SeparatorByte(t);
  for (int i = 0; i < n; i++) {
    unsigned char b = (unsigned char)p[i];
    if (b == sep || b == '\t' || b == 0x1A) return 1;
  }
  return 0;
}

// Whether the bytes hold a or b, 16 at a time. A row without either spans one cell a
// byte, so a long wrapped line's rows before the caret's are summed at this speed on
// every keystroke instead of stepped through character by character.
static bool HoldsEither(const char* p, uint32_t n, unsigned char a, unsigned char b) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b));
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)))) return true;
  }
  // The last bytes, fewer than 16, go one by one so that no load reads past the row.
  for (; i < n; i++)
    if (static_cast<unsigned char>(p[i]) == a || static_cast<unsigned char>(p[i]) == b) return true;
  return false;
}

// Display column at which the row begins within its line, wrap indent left out. Tab stops in a
// continuation row depend on it: after a row of 20 cells, a tab of width 8 goes to 24 and so takes
// 4 cells, not 8. Column mode measures each row from 0.
int RowStartColumn(CText* t, uint32_t row) {
  if (t->layout.columnMode || IsLineStartRow(t, row)) return 0;
  uint32_t r = row;
  LineStartRow(t, &r);
  unsigned char sep = SeparatorByte(t);
  int column = 0;
  for (; r < row; r++) {
    uint32_t len;
    const char* p = RowText(t, r, &len);
    if (!HoldsEither(p, len, sep, 0x1A)) {
      column += (int)len;
      continue;
    }
    const char* end = p + len;
    for (const char* q = p; q < end;) {
      if ((unsigned char)*q == sep) {
        column = NextTabStop(t, column);
        q++;
        continue;
      }
      int step;
      column += (*q == 0x1A && EscapeAt(q, end)) ? CharCells(t, q, end, &step) : (step = 1, 1);
      q += step;
    }
    // After a row that ends in a separator, the next row measures its tab stops from its own
    // start.
    if (len && (unsigned char)p[len - 1] == sep) column = 0;
  }
  return column;
}

// Cells from the row's left edge to the byte, wrap indent included. A negative indent means work
// it out here; a caller that has it already passes it. Bytes past the row's end count one cell
// each.
int ByteToDisplayColumnEx(CText* t, uint32_t row, int byteColumn, int indent) {
  if (indent < 0) indent = WrapIndentColumns(t, row);
  uint32_t len;
  const char* p = RowText(t, row, &len);
  int excess = 0;
  if (byteColumn > (int)len) {
    excess = byteColumn - (int)len;
    byteColumn = (int)len;
  }
  if (byteColumn < 0) byteColumn = 0;
  if (t->layout.charset != 222 && !HasSeparatorOrEscape(t, p, byteColumn)) return indent + byteColumn + excess;
  int start = RowStartColumn(t, row);
  int column = start;
  unsigned char sep = SeparatorByte(t);
  int quoted = 0, endedOnSeparator = 0;
  const char* end = p + len;
  for (const char* q = p; q < p + byteColumn;) {
    unsigned char b = (unsigned char)*q;
    endedOnSeparator = 0;
    // In column mode 1 a separator between quotes is an ordinary character, so it goes to
    // CharCells instead of a stop.
    if (b == sep && !(t->layout.columnMode == 1 && quoted)) {
      column = t->layout.columnMode ? SeparatorStop(t, column) : NextTabStop(t, column);
      endedOnSeparator = 1;
      q++;
      continue;
    }
    if (b == '"' && t->layout.columnMode) quoted = !quoted;
    int step;
    column += CharCells(t, q, end, &step);
    q += step;
  }
  int result = indent + column - start + excess;
  // A separator's stop can lie beyond the wrap column; a position just behind it is held at that
  // column.
  if (endedOnSeparator && result > t->layout.wrapColumn && t->layout.wrapColumn > 0) result = t->layout.wrapColumn;
  return result;
}

int ByteToDisplayColumn(CText* t, uint32_t row, int byteColumn) { return ByteToDisplayColumnEx(t, row, byteColumn, -1); }

// The reverse of ByteToDisplayColumnEx. A target inside a character goes to its start, or to its
// end with COLUMN_ROUND_UP, and *displayColumn is set to the column really reached. Inside the
// wrap indent the answer is byte 0.
int DisplayColumnToByteEx(CText* t, uint32_t row, int* displayColumn, int flags) {
  int indent = WrapIndentColumns(t, row);
  int target = *displayColumn - indent;
  if (target <= 0) {
    *displayColumn = indent;
    return 0;
  }
  uint32_t len;
  const char* p = RowText(t, row, &len);
  const char* end = p + len;
  if (t->layout.charset != 222 && !HasSeparatorOrEscape(t, p, (int)len)) {
    if (target >= (int)len) return target;   // past the end: one byte per cell
    int at = 0, step = 1;
    while (at < target) {
      CharCells(t, p + at, end, &step);
      at += step;
    }
    // With three double-byte characters and target 3, the loop stops at 4: the result is byte 2,
    // or 4 when rounding up.
    if (at > target) {   // the cell lies inside a double-byte character
      int result = (flags & COLUMN_ROUND_UP) ? at : at - step;
      *displayColumn = indent + result;
      return result;
    }
    return target;
  }
  int start = RowStartColumn(t, row);
  int column = start;
  unsigned char sep = SeparatorByte(t);
  int quoted = 0;
  const char* q = p;
  while (q < end) {
    unsigned char b = (unsigned char)*q;
    int next, step;
    if (b == sep && !(t->layout.columnMode == 1 && quoted)) {
      next = t->layout.columnMode ? SeparatorStop(t, column) : NextTabStop(t, column);
      step = 1;
    } else {
      if (b == '"' && t->layout.columnMode) quoted = !quoted;
      next = column + CharCells(t, q, end, &step);
    }
    // For a tab of width 8 at the line's start and target 5, next is 8: the result is byte 0 at
    // column 0, or byte 1 at column 8 when rounding up.
    if (next - start > target) {
      if ((flags & COLUMN_ROUND_UP) && column - start < target) {
        *displayColumn = indent + next - start;
        return (int)(q - p) + step;
      }
      *displayColumn = indent + column - start;
      return (int)(q - p);
    }
    column = next;
    q += step;
    if (column - start == target) break;
  }
  int reached = column - start;
  int bytes = (int)(q - p);
  if (reached < target && q >= end) {
    bytes += target - reached;
    reached = target;
  }
  *displayColumn = indent + reached;
  return bytes;
}

int DisplayColumnToByte(CText* t, uint32_t row, int displayColumn) {
  return DisplayColumnToByteEx(t, row, &displayColumn, 0);
}

// Unlike display columns, a tab counts as one here; escapes alone differ from one column a byte.
// An escape that the byte count cuts into is counted whole.
int ColumnsOfBytes(CText* t, uint32_t row, int bytes) {
  uint32_t len;
  const char* p = RowText(t, row, &len);
  const char* end = p + len;
  int columns = 0, at = 0;
  while (at < bytes && at < (int)len) {
    const char* q = p + at;
    if (*q == 0x1A && EscapeAt(q, end)) {
      columns += EscapeWidth(q);
      at += 4;
    } else {
      columns++;
      at++;
    }
  }
  if (bytes > at) columns += bytes - at;
  return columns;
}

// Steps forward by columns as ColumnsOfBytes counts them, running on into later rows of the same
// line and updating *row. It stops at the line's end or the last row even if columns are left.
int ByteOffsetAfterColumns(CText* t, uint32_t* row, int columns) {
  uint32_t r = *row;
  uint32_t last = LastRow(t);
  for (;;) {
    uint32_t len;
    const char* p = RowText(t, r, &len);
    const char* end = p + len;
    int at = 0;
    while (at < (int)len && columns > 0) {
      const char* q = p + at;
      if (*q == 0x1A && EscapeAt(q, end)) {
        columns -= EscapeWidth(q);
        at += 4;
      } else {
        columns--;
        at++;
      }
    }
    if (columns <= 0 || (Rows(t)[r].flags & ROW_LINE_END) || r >= last) {
      *row = r;
      return at;
    }
    r++;
  }
}

static int IsIndentChar(CText* t, uint16_t v) {
  // The list ends with a 0 entry. A double-byte character is stored with its lead byte in the low
  // half, as WrapIndentOfText builds it.
  const uint16_t* list = t->layout.indentChars;
  if (!list) return 0;
  for (; *list; list++)
    if (*list == v) return 1;
  return 0;
}

int WrapIndentOfText(CText* t, const char* p, int length) {
  const TextLayout& l = t->layout;
  int tab = l.tabWidth > 0 ? l.tabWidth : 8;
  // The limit is rounded down to a tab stop: a wrapColumn of 80 with tabs of 8 gives 40, a
  // windowWrapColumn of 100 gives 72. An indent that reaches it is dropped, so continuation rows
  // keep room for text.
  int limit = t->wrapMode ? (l.windowWrapColumn * 3 / 4 / tab) * tab : (l.wrapColumn / 2 / tab) * tab;
  unsigned char sep = SeparatorByte(t);
  const char* end = p + length;
  int column = 0, good = 0;
  for (const char* q = p; q < end;) {
    unsigned char b = (unsigned char)*q;
    if (b == sep) {
      if (l.columnMode == 2) {
        if (q + 1 == end) return 0;
        column = SeparatorStop(t, column);
      } else {
        column = NextTabStop(t, column);
      }
      // good is the column after the last separator or character that is not alphanumeric. If the
      // list holds blanks and digits, "  12abc" gives column 4 but good 2, which is used with
      // indentSkipAlnum.
      good = column;
      q++;
      continue;
    }
    int dbcs = IsLeadByte(t, b) && end - q >= 2;
    uint16_t v = dbcs ? (uint16_t)(b | ((unsigned char)q[1] << 8)) : b;
    if (!IsIndentChar(t, v)) break;
    column += dbcs ? 2 : 1;
    if (!IsAlnumOrKana(v)) good = column;
    q += dbcs ? 2 : 1;
  }
  int indent = l.indentSkipAlnum ? good : column;
  if (column >= limit) return 0;
  return indent;
}

// Continuation rows take their indent from the first row of their line, and from that row's bytes
// alone. Line starts get 0, which also lets the column functions be called on a first row without
// recursion.
int WrapIndentColumns(CText* t, uint32_t row) {
  const TextLayout& l = t->layout;
  if (l.columnMode == 1 || (!t->wrapMode && !l.wrapIndentMode) || row == 0 || IsLineStartRow(t, row)) return 0;
  uint32_t first = row;
  LineStartRow(t, &first);
  uint32_t len;
  const char* p = RowText(t, first, &len);
  return WrapIndentOfText(t, p, (int)len);
}

static int CellWidth(CText* t) { return t->layout.cellWidth > 0 ? t->layout.cellWidth : 8; }

static int MeasureText(CText* t, const char* p, int length) {
  TextHost* h = t->instance;
  if (h && h->measureTextWidth) return h->measureTextWidth(h, p, length);
  const char* end = p + length;
  int cells = 0, step;
  for (const char* q = p; q < end; q += step) cells += CharCells(t, q, end, &step);
  return cells * CellWidth(t);
}

// Returns the bytes of the whole characters that fit into the width; a character that fits only in
// part is left out.
static int FitText(CText* t, const char* p, int length, int width) {
  TextHost* h = t->instance;
  if (h && h->fitTextToWidth) return h->fitTextToWidth(h, p, length, width);
  const char* end = p + length;
  int pixels = 0, step, at = 0;
  while (at < length) {
    int w = CharCells(t, p + at, end, &step) * CellWidth(t);
    if (pixels + w > width) break;
    pixels += w;
    at += step;
  }
  return at;
}

int WrapIndentPixels(CText* t, uint32_t row, int* out) {
  int columns = WrapIndentColumns(t, row);
  int pixels = 0;
  if (columns > 0) {
    uint32_t first = row;
    LineStartRow(t, &first);
    uint32_t len;
    const char* p = RowText(t, first, &len);
    int display = columns;
    // Measures the very text that makes up the indent, so the result follows the host's measuring
    // rather than columns times cell width. The call overwrites its column argument, hence the
    // copy in display.
    int bytes = DisplayColumnToByteEx(t, first, &display, 0);
    if (bytes > (int)len) bytes = (int)len;
    pixels = MeasureText(t, p, bytes);
  }
  if (out) *out = pixels;
  return pixels;
}

int PixelToColumn(CText* t, uint32_t row, int x) {
  uint32_t len;
  const char* p = RowText(t, row, &len);
  x -= WrapIndentColumns(t, row) * CellWidth(t);
  if (x <= 0) return 0;
  int bytes = FitText(t, p, (int)len, x);
  if (bytes >= (int)len && t->layout.freeCursor) {
    int width = MeasureText(t, p, (int)len);
    // With free cursor a click may land behind the text. For cells of 8, a text width of 80 and x
    // 110, (110 - 80) / 8 - 1 gives 2 bytes past the end.
    int extra = (x - width) / CellWidth(t) - 1;
    if (extra > 0) bytes = (int)len + extra;
  }
  return bytes;
}

// widestRow holds a width, not a row number. INT_MAX stands for no horizontal scroll bar, and
// RecomputeWidestRow then skips its scan.
void ResetWidestRowWidth(CText* t) { t->widestRow = t->layout.horizontalScrollBar ? 0 : INT_MAX; }

void RecomputeWidestRow(CText* t) {
  ResetWidestRowWidth(t);
  if (t->widestRow == INT_MAX) return;
  int widest = 0;
  int cell = t->layout.cellWidth > 0 ? t->layout.cellWidth : 8;
  // Measuring goes through RowText, so this pages in the whole document, row by row.
  for (uint32_t r = 0; r <= LastRow(t); r++) {
    int indent = WrapIndentColumns(t, r);
    int width = ByteToDisplayColumnEx(t, r, (int)RowLength(&Rows(t)[r]), indent) * cell;
    if (width > widest) widest = width;
  }
  t->widestRow = widest;
}

void RedrawStartForChange(CText* t, uint32_t* row, uint32_t* column) {
  if (t->layout.wholeLineColoring) {
    LineStartRow(t, row);
    *column = 0;
    return;
  }
  // Goes back at least 5 bytes but never over the line's start. From column 2 with a previous row
  // of 80 bytes in the same line, the start is column 77 of that row.
  int back = t->layout.lookBehindBytes > 5 ? t->layout.lookBehindBytes : 5;
  int64_t c = (int64_t)*column - back;
  uint32_t r = *row;
  while (c < 0 && !IsLineStartRow(t, r)) {
    r--;
    c += RowLength(&Rows(t)[r]);
  }
  *row = r;
  *column = c < 0 ? 0 : (uint32_t)c;
}

// Inside a line the re-wrap begins one row higher, and that row's present length is noted in
// reflowPrevLength. Returns the display column at which the chosen row starts.
int ReflowStartRow(CText* t, uint32_t* row, RowEntry** entry) {
  uint32_t r = *row;
  if (IsLineStartRow(t, r)) {
    *entry = &Rows(t)[r];
    t->reflowInsideLine = 0;
    return 0;
  }
  r--;
  *row = r;
  *entry = &Rows(t)[r];
  t->reflowInsideLine = 1;
  t->reflowPrevLength = (int32_t)RowLength(*entry);
  return RowStartColumn(t, r);
}

// --- scratch buffers and invalidation ------------------------------------------------
static char s_scratch[2][8192];
static int s_scratchBusy[2];

// Hands out one of two static buffers, or a heap block when both are taken. The heap block is
// zeroed, while a static one still holds its last user's bytes. Give it back with
// ReleaseScratchBuffer, which tells the two kinds apart by address and clears the caller's
// pointer.
char* AcquireScratchBuffer() {
  for (int i = 0; i < 2; i++) {
    if (!s_scratchBusy[i]) {
      s_scratchBusy[i] = 1;
      return s_scratch[i];
    }
  }
  return (char*)TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 8192);
}

void ReleaseScratchBuffer(char** buffer) {
  if (!*buffer) return;
  for (int i = 0; i < 2; i++) {
    if (*buffer == s_scratch[i]) {
      s_scratchBusy[i] = 0;
      *buffer = nullptr;
      return;
    }
  }
  TW_FREE(*buffer);
  *buffer = nullptr;
}

void InvalidateColorCache(CText* t) { t->colorCacheRow = NO_ROW; }

void InvalidateHighlightState(CText* t) {
  t->lineCacheLine = 0;
  RowEntry* rows = Rows(t);
  for (uint32_t r = 0; r <= LastRow(t); r++) rows[r].flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
}

// ROW_COLOR_VALID stays set, so the rows keep their colour state and only the shortcut for rows
// with nothing to colour is lost.
void InvalidateFoundMarks(CText* t) {
  t->lineCacheLine = 0;
  RowEntry* rows = Rows(t);
  for (uint32_t r = 0; r <= LastRow(t); r++) rows[r].flags &= ~ROW_NOTHING_TO_COLOR;
  t->colorCacheRow = NO_ROW;
}

void ClearColorStateFrom(CText* t, uint32_t row) {
  // A cached line start at or above the row keeps its number whatever changes from the row on; one
  // below it may not.
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  RowEntry* rows = Rows(t);
  // Stops at the first row without valid state, so the valid rows after `row` must form one
  // unbroken run: with 0 to 50 valid, a call for row 10 clears 10 to 50.
  for (uint32_t r = row; r <= LastRow(t) && (rows[r].flags & ROW_COLOR_VALID); r++)
    rows[r].flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
}

void ClearColorStateOfLine(CText* t, uint32_t row) {
  if (t->lineCacheLine && t->lineCacheRow > row) t->lineCacheLine = 0;
  RowEntry* rows = Rows(t);
  uint32_t r = row;
  LineStartRow(t, &r);
  uint32_t last = LastRow(t);
  // Within the line every row is cleared, valid or not; the early stop applies only to the lines
  // after it.
  for (;; r++) {
    rows[r].flags &= ~(ROW_COLOR_VALID | ROW_NOTHING_TO_COLOR);
    if ((rows[r].flags & ROW_LINE_END) || r >= last) break;
  }
  if (t->layout.multiLineColoring && r < last) ClearColorStateFrom(t, r + 1);
}

static int WordKind(CText* t, const char* bytes, int at, int length) {
  unsigned char b = (unsigned char)bytes[at];
  if (IsLeadByte(t, b) && at + 1 < length) return 2;
  if (IsIdentCharByte(t, b)) return 1;
  return 0;
}

// A match is refused when the character next to it has the same non-zero WordKind as the match's
// edge. "cat" fails in "concat" but passes in "(cat)", and a double-byte character beside a letter
// is a boundary. Both ends of the given bytes count as boundaries too.
int IsWholeWordMatch(CText* t, const char* bytes, int length, int position, int matchLength) {
  if (matchLength <= 0) return 0;
  int firstKind = WordKind(t, bytes, position, length);
  int lastAt = position + matchLength - 1;
  // On the second byte of a character, step back to its lead byte, since WordKind must be asked at
  // a character's start.
  if (lastAt > position && IsInsideMultiByte(t, bytes, lastAt)) lastAt--;
  int lastKind = WordKind(t, bytes, lastAt, length);
  if (position > 0) {
    int before = position - 1;
    if (before > 0 && IsInsideMultiByte(t, bytes, before)) before--;
    int kind = WordKind(t, bytes, before, length);
    if (kind && kind == firstKind) return 0;
  }
  int after = position + matchLength;
  if (after < length) {
    int kind = WordKind(t, bytes, after, length);
    if (kind && kind == lastKind) return 0;
  }
  return 1;
}

/*
 * Decides whether a logical line heads a foldable range and which rows the range covers, from the
 * text and the folds already in place. A row is first brought to the start of its logical line;
 * then the directive, indent and paragraph rules are tried in that order, and the first that fits
 * gives the kind. The scans step from line to line up to the row where the range ends, and the
 * rows to hide are worked out from that. No fold is made or changed here.
 */
#include "text/FoldRanges.h"

#include <string.h>

#include "text/Folds.h"
#include "text/Rows.h"

namespace {

constexpr int kEndMarkBytes = 5;

// A row past the end, or one whose page cannot be had, reads as empty text. The end mark is cut
// off the last row, so it counts neither as text nor against blankness.
const char* Bytes(CText* t, uint32_t row, int* length) {
  TextPageStore* s = t->store;
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  int n = static_cast<int>(RowLength(&s->rows[row]));
  if (row == s->lastRow) n = n > kEndMarkBytes ? n - kEndMarkBytes : 0;
  *length = n;
  return RowBytes(s, row);
}

uint32_t RowCount(CText* t) { return t->store->lastRow + 1; }

// A result not greater than row means there is no further line; a loop over lines must test for it
// or it would not end.
uint32_t NextLine(CText* t, uint32_t row) {
  uint32_t r = row;
  NextLineStartRow(t, &r);
  return r;
}

uint32_t LineOf(CText* t, uint32_t row) {
  uint32_t r = row;
  LineStartRow(t, &r);
  return r;
}

bool Blank(CText* t, uint32_t row) {
  int blank = 0;
  LineIndentWidth(t, row, 0, &blank);
  return blank != 0;
}

// The row is hidden under a fold.
bool Hidden(CText* t, uint32_t row) {
  if (!t->foldActive || !t->folds || t->folds->count <= 0) return false;
  return SkipFoldedRows(t->folds, row) != row;
}

// The first row shown at or after row (rows under a fold are passed).
uint32_t NextShown(CText* t, uint32_t row) {
  if (!t->foldActive || !t->folds || t->folds->count <= 0) return row;
  return SkipFoldedRows(t->folds, row);
}

bool PrefixWord(const char* p, const char* end, const char* word) {
  const size_t n = strlen(word);
  return static_cast<size_t>(end - p) >= n && memcmp(p, word, n) == 0;
}

// Rows of a directive scan from N: the row that ends it, or end.
uint32_t ScanDirectives(CText* t, uint32_t from, uint32_t end, int open, int close, int middle) {
  // Nested pairs are counted so that only a partner on the same level ends the scan: the lines if,
  // else, endif, else give depths 1, 1, 0 and the scan stops at the last else.
  int depth = 0;
  for (uint32_t m = from; m < end; m = NextLine(t, m)) {
    const int c = LineDirectiveClass(t, m);
    if (c == open) depth++;
    else if (middle && c == middle && depth == 0) return m;
    else if (c == close) {
      if (depth == 0) return m;
      depth--;
    }
    if (NextLine(t, m) <= m) break;
  }
  return end;
}

}  // namespace

int LineIndentWidth(CText* t, uint32_t row, int skipColumns, int* blank) {
  const uint32_t first = LineOf(t, row);
  const int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
  int length;
  const char* p = Bytes(t, first, &length);
  int column = 0, width = 0, i = 0;
  for (; i < length; i++) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    int step;
    if (c == ' ') step = 1;
    else if (c == '\t') step = tab - column % tab;
    else if (c == 0x81 && i + 1 < length && static_cast<unsigned char>(p[i + 1]) == 0x40) step = 2;
    else break;
    // A blank counts by the column it starts in: with tabs of 4 and skipColumns 4, two tabs give
    // 4, since the first starts at column 0.
    if (column >= skipColumns) width += step;
    column += step;
    if (step == 2 && c == 0x81) i++;
  }
  if (blank) {
    bool onlyBlanks = i >= length;
    // A long blank line wraps into further rows: they must be blank too.
    for (uint32_t r = first; onlyBlanks && !(t->store->rows[r].flags & ROW_LINE_END) && r < t->store->lastRow;) {
      r++;
      int n;
      const char* q = Bytes(t, r, &n);
      for (int k = 0; k < n && onlyBlanks; k++) onlyBlanks = q[k] == ' ' || q[k] == '\t';
    }
    *blank = onlyBlanks ? 1 : 0;
  }
  return width;
}

int LineDirectiveClass(CText* t, uint32_t row) {
  int length;
  const char* p = Bytes(t, LineOf(t, row), &length);
  const char* end = p + length;
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  if (p >= end || *p != '#') return 0;
  p++;
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  // Only the start of the word is compared, so ifdef and ifndef give 1 as well.
  if (PrefixWord(p, end, "if")) return 1;
  if (PrefixWord(p, end, "else") || PrefixWord(p, end, "elif")) return 2;
  if (PrefixWord(p, end, "endif")) return 3;
  if (PrefixWord(p, end, "endregion")) return 6;
  if (PrefixWord(p, end, "region")) return 5;
  return 4;
}

int IsLineFolded(CText* t, uint32_t row) {
  const uint32_t next = NextLine(t, LineOf(t, row));
  return next < RowCount(t) && Hidden(t, next) ? 1 : 0;
}

uint32_t TextFoldRange(CText* t, uint32_t row, uint32_t exclude, uint32_t endLimit, int skipColumns,
                       uint32_t* first, uint32_t* last) {
  const uint32_t count = RowCount(t);
  if (row >= count) return 0;
  const uint32_t E = endLimit < count ? endLimit : count;
  const uint32_t L = LineOf(t, row);
  const uint32_t N = NextLine(t, L);
  if (N <= L || N >= E) return 0;
  if (Hidden(t, N)) return 0;
  int blank = 0;
  const int I = LineIndentWidth(t, L, skipColumns, &blank);
  if (blank) return 0;

  uint32_t kind = 0, D = 0;
  const int directive = LineDirectiveClass(t, L);
  if (!(exclude & FOLD_IFDEF)) {
    if (directive == 1 || directive == 2) {
      kind = FOLD_IFDEF, D = ScanDirectives(t, N, E, 1, 3, 2);
    } else if (directive == 5) {
      kind = FOLD_IFDEF, D = ScanDirectives(t, N, E, 5, 6, 0);
    } else if (directive == 3 || directive == 6) {
      // A closing directive heads nothing, not even by the indent or paragraph rule.
      return 0;
    }
  }
  if (!kind && !(exclude & FOLD_INDENT)) {
    bool deeper = false;
    uint32_t m = N;
    for (; m < E; m = NextLine(t, m)) {
      int b = 0;
      const int w = LineIndentWidth(t, m, skipColumns, &b);
      // Blank lines do not end the range, and neither do directives at the margin, unless the head
      // is a directive itself.
      if (!b && !(directive == 0 && LineDirectiveClass(t, m) != 0)) {
        if (w <= I) break;
        deeper = true;
      }
      if (NextLine(t, m) <= m) {
        m = E;
        break;
      }
    }
    // With the head at row 10 and indent 0, rows 11 and 12 at indent 4 and row 13 at 0, D is 13
    // and rows 11 to 12 are hidden.
    if (deeper) kind = FOLD_INDENT, D = m < E ? m : E;
  }
  if (!kind && !(exclude & FOLD_NULLLINE)) {
    const bool afterBlank = L == 0 || Blank(t, LineOf(t, L - 1));
    if (afterBlank && !Blank(t, N)) {
      uint32_t m = N;
      while (m < E && !Blank(t, m) && NextLine(t, m) > m) m = NextLine(t, m);
      kind = FOLD_NULLLINE, D = m < E ? m : E;
    }
  }
  if (!kind) return 0;
  if (!first) return kind;

  if (D <= N) return 0;
  // An end inside a fold takes the whole fold.
  if (Hidden(t, D)) D = NextShown(t, D);
  uint32_t lastRow = D - 1;
  if (lastRow >= E) return 0;
  // A range that ends inside an existing fold is stretched to that fold's end, so that the two
  // nest instead of crossing.
  if (Hidden(t, lastRow) && lastRow + 1 < count) lastRow = NextShown(t, lastRow) - 1;
  *first = N;
  *last = lastRow;
  return kind;
}

/*
 * Moves a caret through text stored as rows of bytes, and converts between rows, byte columns,
 * display columns, line numbers and pixels. One position is held in several forms at once, so code
 * that changes the row or byte column has to bring the row pointer, display column and line number
 * along. A wanted column, or a wanted pixel for proportional fonts, is kept apart from them as the
 * target for vertical moves. Columns are adjusted to keep the caret out of the middle of escapes,
 * double-byte characters and clusters of joined marks. Where a fold list exists, row steps and
 * distances are asked of it.
 */
#include "edit/Caret.h"

#include <string.h>

#include "draw/WidthCache.h"
#include "edit/CaretInt.h"

namespace caret {

static const SettingsRecord* Settings(const TextView* v) { return v->view ? v->view->settings : nullptr; }

// A view without settings gets a shared all-zero record, so callers can use the reference without
// a null test.
const EnvFields& Env(const TextView* v) {
  static const EnvFields none = {};
  const SettingsRecord* s = Settings(v);
  return s ? s->fields.env : none;
}

const ConfigFields& Config(const TextView* v) {
  static const ConfigFields none = {};
  const SettingsRecord* s = Settings(v);
  return s ? s->fields.config : none;
}

const char* RowText(TextView* v, uint32_t row, int32_t* length) {
  TextPageStore* s = Store(v);
  // The page has to be loaded before the row entry is read. A row past the end, or a page that
  // fails to load, gives length 0, so callers compare their column with the length before touching
  // a byte.
  if (row > s->lastRow || !EnsureLinePage(s, row)) {
    *length = 0;
    return "";
  }
  *length = (int32_t)RowLength(&s->rows[row]);
  return RowBytes(s, row);
}

// Falls back from the font to the layout and then to 8, so the result is above 0 and HitTestPoint
// can divide by it.
int CharWidth(const TextView* v) {
  const CFontSet* fs = v->view->fontSet;
  if (fs && fs->charWidth > 0) return fs->charWidth;
  return v->text->layout.cellWidth > 0 ? v->text->layout.cellWidth : 8;
}

// Also above 0 in every case, because rows are found by dividing by it.
int RowPitch(const TextView* v) {
  const CFontSet* fs = v->view->fontSet;
  if (fs && fs->rowPitch > 0) return fs->rowPitch;
  return 16;
}

int SpaceWidth(const TextView* v) {
  const CFontSet* fs = v->view->fontSet;
  return fs && fs->spaceWidth > 0 ? fs->spaceWidth : CharWidth(v);
}

int FontHeight(const TextView* v) {
  const CFontSet* fs = v->view->fontSet;
  if (fs && fs->fontHeight > 0) return fs->fontHeight;
  if (fs && fs->rowHeight > 0) return fs->rowHeight;
  return RowPitch(v);
}

int VisibleRows(const TextView* v) { return v->view->geometry.visibleRows; }
int TextColumns(const TextView* v) { return v->view->geometry.textColumns > 1 ? v->view->geometry.textColumns : 1; }

int RowsPerColumn(const TextView* v) {
  const ViewGeometry& g = v->view->geometry;
  // A partly fitting row is not counted: height 100 with pitch 16 gives 6.
  if (g.textColumns > 1 && g.textColumnHeight > 0) return g.textColumnHeight / RowPitch(v);
  return g.visibleRows;
}

int VisibleColumns(const TextView* v) { return v->view->geometry.visibleColumns; }

int WrapColumn(const TextView* v) {
  int w = v->text->layout.wrapColumn;
  return w > 0 ? w : 4001;   // no wrap column: the free cursor goes to column 4000
}

uint32_t PerMilleMargin(const TextView* v) {
  uint32_t value;
  // Copying the four bytes avoids an unaligned read from the byte offset.
  memcpy(&value, Env(v).ExEnv2 + 28, 4);
  return value;
}

void Beep(TextView* v) {
  if (v->host->errorBeep) v->host->errorBeep(v->host);
  else MessageBeep(0);
}

void UnfoldAt(TextView* v, uint32_t row) {
  FoldList* folds = Folds(v);
  // A row that the skip returns unchanged is not folded away, so there is nothing to open.
  if (!folds || SkipFoldedRows(folds, row) == row) return;
  int32_t first = FoldInfoRemoveAt(folds, row);
  // The repaint starts one row above the first row reported by the removal, or at row 0 when there
  // is none above.
  if (first >= 0 && v->host->repaintFromRow) v->host->repaintFromRow(v->host, first > 0 ? (uint32_t)first - 1 : 0);
}

int32_t RowDistance(const TextView* v, uint32_t from, uint32_t to) {
  FoldList* folds = Folds(v);
  if (folds) return VisibleRowDistance(folds, from, to);
  // Subtracting in 64 bits keeps the sign: from row 10 to row 7 gives -3.
  return (int32_t)((int64_t)to - (int64_t)from);
}

// The result is clamped to the text, so row 3 with n -5 gives 0. A negative n is handed to the
// backward fold walk as a positive count.
uint32_t RowAfter(const TextView* v, uint32_t row, int32_t n) {
  FoldList* folds = Folds(v);
  int64_t r;
  if (folds) r = n >= 0 ? (int64_t)VisibleRowForward(folds, row, n) : (int64_t)FoldRowsBackward(folds, row, -n);
  else r = (int64_t)row + n;
  if (r < 0) r = 0;
  if (r > (int64_t)LastRow(v)) r = LastRow(v);
  return (uint32_t)r;
}

}  // namespace caret

using namespace caret;

namespace {

bool IsHighSurrogate(WCHAR u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(WCHAR u) { return u >= 0xDC00 && u <= 0xDFFF; }

void SetRowPointer(TextView* v) { v->pRow = Entry(v, v->nRow); }

// The first byte of the character that holds col (escape, surrogate pair, double byte).
int32_t CharStart(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  RowText(v, row, &len);
  if (col <= 0 || col >= len) return col;
  // A positive k is the distance back to the start of the escape and 0 means col is on that start.
  // A negative k means no escape here, and the double-byte test decides.
  int k = EscapeStartInRow(v->text, row, col);
  if (k > 0) return col - k;
  if (k == 0) return col;
  return IsMidCharInRow(v->text, row, col) ? col - 1 : col;
}

// Bytes of the character at col with the combining characters that go with it.
int32_t CharWithMarks(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  if (col >= len) return 0;
  int32_t step = CharBytesAt(v->text, p + col, p + len);
  // Goes on until the next column starts a character of its own or the row ends.
  for (uint32_t more; col + step < len && (more = CombiningSkipAt(v, row, col + step)) > 0;) step += (int32_t)more;
  return step;
}

// col stands on a mark that belongs to the character before it.
bool OnJoinedMark(TextView* v, uint32_t row, int32_t col) { return col > 0 && CombiningSkipAt(v, row, col) > 0; }

// Steps back past joined marks to a character the caret can stand on. The loop ends at column 0 at
// the latest, since nothing there counts as joined.
int32_t LastCharStart(TextView* v, uint32_t row) {
  int32_t len = RowLen(v, row);
  if (len <= 0) return 0;
  int32_t c = NormalizeColumn(v, row, len - 1, 0);
  while (OnJoinedMark(v, row, c)) c = NormalizeColumn(v, row, c - 1, 0);
  return c;
}

void FinishHorizontalStep(TextView* v) {
  // After a sideways step, vertical moves aim at the new column. fKeepWant protects only the pixel
  // target.
  v->nWantCol = v->nDispCol;
  if (!v->fKeepWant) UpdateWantPixel(v);
}

// The row after `row` that a step right lands on (folds skipped); LastRow + 1 when none.
uint32_t NextVisibleRow(TextView* v, uint32_t row) {
  uint32_t next = row + 1;
  FoldList* folds = Folds(v);
  if (folds) next = SkipFoldedRows(folds, next);
  return next;
}

uint32_t PrevVisibleRow(TextView* v, uint32_t row) {
  // The row must be above 0, because the unsigned subtraction would wrap; CaretLeft tests for row
  // 0 before calling.
  uint32_t prev = row - 1;
  FoldList* folds = Folds(v);
  if (folds) prev = FoldStartBefore(folds, prev);
  return prev;
}

int CountLineEndsBetween(TextView* v, uint32_t from, uint32_t to) {
  int n = 0;
  // Covers from up to, but not including, to. A line wrapped over three rows counts once, at its
  // last row.
  for (uint32_t r = from; r < to; r++) n += EndsLine(v, r) ? 1 : 0;
  return n;
}

}  // namespace

void InitTextView(TextView* v, void* instance, CText* text, ViewDrawState* view, CaretHost* host) {
  v->pInstance = instance;
  v->text = text;
  v->view = view;
  v->host = host;
  v->nRow = 0;
  v->nCol = 0;
  v->nLine = 1;
  v->nShownCol = -1;
  v->nShownLine = 0xFFFFFFFF;
  v->nRulerMarkRow = -1;
  v->xRulerMark = -1;
  // Without a store there is no row entry to point at; TextViewRebase sets both pointers when a
  // text is given later.
  if (text && text->store) {
    v->pTextBase = text->textBase;
    SetRowPointer(v);
  }
}

void TextViewRebase(TextView* v, CText* text) {
  v->text = text;
  v->pTextBase = text->textBase;
  // The order matters: the row is clamped first, then the column is normalized against that row,
  // and the display column is taken from the result.
  if (v->nRow > LastRow(v)) {
    v->nRow = LastRow(v);
    v->nCol = 0;
  }
  SetRowPointer(v);
  v->nCol = NormalizeColumn(v, v->nRow, v->nCol, 0);
  v->nDispCol = ByteToDisplayColumn(text, v->nRow, v->nCol);
  UpdateCaretLine(v);
}

// --- positions -------------------------------------------------------------------------------

void SetCaretRowCol(TextView* v, uint32_t row, int32_t col) {
  v->nRow = row;
  SetRowPointer(v);
  v->nCol = col;
  v->nDispCol = ByteToDisplayColumn(v->text, row, col);
  v->nScreenCol = v->nDispCol - v->view->leftColumn;
  UpdateCaretLine(v);
  UpdateWantPixel(v);
}

// Sets the wanted column along with the place, but leaves the line number, screen column and pixel
// target to the caller.
void PlaceCaretAt(TextView* v, uint32_t row, int32_t col) {
  v->nRow = row;
  SetRowPointer(v);
  v->nCol = col;
  EnsureLinePage(Store(v), row);
  v->nDispCol = v->nWantCol = ByteToDisplayColumn(v->text, row, col);
}

void UpdateCaretLine(TextView* v) {
  // With line number correction off, nLine keeps its old value.
  if (CorrectLineNo(v)) v->nLine = (int32_t)RowToLineNumber(v->text, v->nRow);
}

// Counts from nRow, so it must run while nRow still holds the row being left. With nRow 10 and n
// 3, rows 10 to 12 are looked at; if 10 and 12 end lines, nLine grows by 2.
void AdvanceCaretLine(TextView* v, int n) {
  if (!CorrectLineNo(v) || n <= 0) return;
  FoldList* folds = Folds(v);
  if (folds) {
    uint32_t line = (uint32_t)v->nLine;
    VisibleRowForwardCountingLines(folds, v->nRow, v->text->store->rows, n, &line);
    v->nLine = (int32_t)line;
    return;
  }
  uint32_t end = v->nRow + (uint32_t)n;
  if (end > LastRow(v)) end = LastRow(v);
  v->nLine += CountLineEndsBetween(v, v->nRow, end);
}

void RetreatCaretLine(TextView* v, int n) {
  if (!CorrectLineNo(v) || n <= 0) return;
  FoldList* folds = Folds(v);
  if (folds) {
    uint32_t line = (uint32_t)v->nLine;
    VisibleRowBackwardCountingLines(folds, v->nRow, v->text->store->rows, n, &line);
    v->nLine = line ? (int32_t)line : 1;
    return;
  }
  // Keeps the unsigned subtraction from wrapping: from row 2 with n 5, counting starts at row 0.
  uint32_t from = v->nRow >= (uint32_t)n ? v->nRow - (uint32_t)n : 0;
  v->nLine -= CountLineEndsBetween(v, from, v->nRow);
  if (v->nLine < 1) v->nLine = 1;
}

// Brings col into the row and off the inside of a character. A column on a character's first byte
// is returned as it is, even if that character is a joined mark; callers that must avoid marks
// test for them separately.
int32_t NormalizeColumn(TextView* v, uint32_t row, int32_t col, int roundUp) {
  int32_t len;
  RowText(v, row, &len);
  int32_t limit = len;
  // The free cursor may stand past the row's bytes, up to 4000 in a proportional font or one below
  // the wrap column otherwise. A longer row raises the limit to its own length.
  if (FreeMode(v)) {
    limit = Proportional(v) ? 4000 : WrapColumn(v) - 1;
    if (limit < len) limit = len;
  }
  if (col > limit) col = limit;
  if (col < 0) col = 0;
  // The end of the text bounds the free cursor too; only a box selection may go beyond it.
  if (row == LastRow(v)) {
    int32_t end = TextEndOfLastRow(v);
    if (col > end && !BoxActive(v)) col = end;
  }
  if (col >= len) return col;
  int k = EscapeStartInRow(v->text, row, col);
  // With col 10 and k 2, rounding down gives 8 and rounding up gives 12 plus any marks joined
  // there.
  if (k > 0) {
    col -= k;
    if (roundUp) {
      col += 4;
      for (uint32_t more; (more = CombiningSkipAt(v, row, col)) > 0;) col += (int32_t)more;
    }
    return col;
  }
  // On the second byte of a double-byte character, col 5 becomes 4 rounding down, or 6 plus joined
  // marks rounding up.
  if (k < 0 && IsMidCharInRow(v->text, row, col)) {
    if (!roundUp) return col - 1;
    col += 1;
    for (uint32_t more; (more = CombiningSkipAt(v, row, col)) > 0;) col += (int32_t)more;
  }
  return col;
}

// Returns how many bytes from col still belong to what stands before it, or 0 when col is a place
// of its own. Column 0 is never joined, since the row holds nothing before it.
uint32_t CombiningSkipAt(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  if (col <= 0 || col >= len) return 0;
  const char* end = p + len;
  ViewDrawState* view = v->view;
  if (!EscapeAt(p + col, end)) {
    if (v->text->layout.charset != THAI_CHARSET || v->fNoCombine || !view->fontSet) return 0;
    int run = GetCombiningRun(view, p, col, len, nullptr);
    if (run > 0) return (uint32_t)run;
    // No run starts at col, but col may lie inside one that began up to three marks earlier. A run
    // of 3 bytes that starts 2 bytes back leaves 1 to skip.
    for (int back = 1; back <= 3 && col - back > 0; back++) {
      if (!IsThaiCombining((unsigned char)p[col - back])) break;
      int earlier = GetCombiningRun(view, p, col - back, len, nullptr);
      if (earlier > back) return (uint32_t)(earlier - back);
    }
    return 0;
  }
  uint32_t skip = 0;
  int32_t at = col;
  // The second half of a surrogate pair is never a place of its own.
  if (IsLowSurrogate(DecodeEscapeChar(p + at)) && at >= 4 && EscapeAt(p + at - 4, end) &&
      IsHighSurrogate(DecodeEscapeChar(p + at - 4))) {
    skip = 4;
    // Marks can follow the pair as well, so the search goes on behind its second half and their
    // bytes are added to the 4.
    at += 4;
    if (at >= len || !EscapeAt(p + at, end)) return skip;
  }
  if (v->fNoCombine || !view->fontSet) return skip;
  int cls = CombiningClass(DecodeEscapeChar(p + at));
  if (!cls) return skip;
  int run = GetCombiningRun(view, p, at, len, nullptr);
  if (run > 0) return skip + (uint32_t)run;
  if (cls == 1 || cls == 3) {
    // A mark inside a longer cluster: the cluster started at an earlier mark of its class.
    for (int i = 1; i <= 3 && at - 4 * i > 0; i++) {
      int32_t start = at - 4 * i;
      if (!EscapeAt(p + start, end) || CombiningClass(DecodeEscapeChar(p + start)) != cls) break;
      int earlier = GetCombiningRun(view, p, start, len, nullptr);
      if (start + earlier > at) return skip + (uint32_t)(start + earlier - at);
    }
  }
  return skip;
}

// Moves one place to the right and returns 1, or returns 0 when the caret cannot move. The first
// half handles steps inside the row, the second half leaves the row.
int CaretRight(TextView* v, int force) {
  uint32_t row = v->nRow;
  int32_t len;
  const char* p = RowText(v, row, &len);
  int32_t col = v->nCol;
  const bool last = row == LastRow(v);
  const bool lineEnd = EndsLine(v, row) || last;
  // A wrapped row is finished on its last character: the step leads to the next row.
  bool finished = !lineEnd && col < len && col + CharWithMarks(v, row, col) >= len;
  if (col < len && !finished) {
    unsigned char b = (unsigned char)p[col];
    int k = EscapeStartInRow(v->text, row, col);
    if (b == Separator(v)) {
      // Walks through the separator one cell at a time. If it covers display columns 3 to 7, it
      // takes five steps, and the byte column changes only on the last.
      if (CaretTab(v) == 3 && !SelectionActive(v) && !force) {
        v->nDispCol += 1;
        v->nCol = DisplayColumnToByte(v->text, row, v->nDispCol);
      } else {
        v->nCol = col + 1;
        v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
      }
    } else if (k >= 0) {
      // An escape takes 4 bytes, so k of 4 or more lies in the second half of a pair and the step
      // ends 8 bytes after the pair's start. From the pair's first byte the step is 4, and the
      // joined-character skip below adds the other half.
      v->nCol = col - k + (k < 4 ? 4 : 8);
      v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    } else {
      if (last && col >= TextEndOfLastRow(v) && !BoxActive(v)) return 0;
      // The caret stands on a character's first byte: a lead byte takes its trail along.
      int step = IsLeadByte(v->text, b) && col + 1 < len ? 2 : 1;
      v->nCol = col + step;
      v->nDispCol += step;
    }
    uint32_t more = CombiningSkipAt(v, row, v->nCol);
    if (more) {
      v->nCol += (int32_t)more;
      // When a wrapped row is used up, the branch below sets the display column for the next row
      // instead.
      if (v->nCol < len || lineEnd) v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    }
    // The end of a wrapped row and the start of the next are the same text position, so the caret
    // goes to the latter. The line number stays, because the line goes on.
    if (v->nCol >= len && !lineEnd) {
      uint32_t next = NextVisibleRow(v, row);
      if (next > LastRow(v)) next = LastRow(v);
      v->nRow = next;
      SetRowPointer(v);
      v->nCol = 0;
      EnsureLinePage(Store(v), next);
      v->nDispCol = WrapIndentColumns(v->text, next);
    }
    FinishHorizontalStep(v);
    return 1;
  }
  const CaretEditableRange* range = Range(v);
  // On the last editable row, the caret may move within the row but not leave it, except with a
  // box selection.
  if (range && row >= range->last && !BoxActive(v)) return 0;
  if (!force && Caretless(v)) return 0;
  if (last) return 0;
  uint32_t next = NextVisibleRow(v, row);
  if (next > LastRow(v)) return 0;
  // Line ends in folded rows that are jumped over count too, so nLine stays the real line number.
  if (CorrectLineNo(v)) v->nLine += CountLineEndsBetween(v, row, next);
  v->nRow = next;
  SetRowPointer(v);
  v->nCol = 0;
  EnsureLinePage(Store(v), next);
  v->nDispCol = ByteToDisplayColumn(v->text, next, 0);
  FinishHorizontalStep(v);
  return 1;
}

// Moves one place to the left, and repeats while the caret has landed on a mark joined to the
// character before it. One call therefore crosses a whole cluster.
int CaretLeft(TextView* v, int force) {
  bool moved = false;
  for (;;) {
    uint32_t row = v->nRow;
    int32_t len;
    const char* p = RowText(v, row, &len);
    int32_t col = v->nCol;
    const unsigned char sep = Separator(v);
    const bool walkTabs = CaretTab(v) == 3 && !SelectionActive(v);
    // The free cursor beyond the row's bytes comes back one column at a time.
    if (col > len) {
      v->nCol = col - 1;
      // True when the byte to the left is a separator, or when the caret already stands on a later
      // cell of the separator at col.
      v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    } else if (walkTabs && col > 0 &&
               ((unsigned char)p[col - 1] == sep ||
                (col < len && (unsigned char)p[col] == sep && v->nDispCol > ByteToDisplayColumn(v->text, row, col)))) {
      v->nDispCol -= 1;
      v->nCol = DisplayColumnToByte(v->text, row, v->nDispCol);
      // One display column back can be the second cell of a wide character; the caret then goes to
      // that character's start.
      if (v->nCol < len && (unsigned char)p[v->nCol] != sep && IsMidCharInRow(v->text, row, v->nCol)) {
        v->nCol = NormalizeColumn(v, row, v->nCol - 1, 0);
        v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
      }
    } else if (col > 0) {
      v->nCol = NormalizeColumn(v, row, col - 1, 0);
      v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    } else {
      const CaretEditableRange* range = Range(v);
      if (!force && Caretless(v)) return moved ? 1 : 0;
      // Column 0 can still have cells to walk when the row begins with a separator and the caret
      // stands inside it.
      if (walkTabs && len > 0 && (unsigned char)p[0] == sep && v->nDispCol > ByteToDisplayColumn(v->text, row, 0)) {
        v->nDispCol -= 1;
      } else {
        if (row == 0 || (range && row <= range->first)) return moved ? 1 : 0;
        uint32_t prev = PrevVisibleRow(v, row);
        if (CorrectLineNo(v)) {
          v->nLine -= CountLineEndsBetween(v, prev, row);
          if (v->nLine < 1) v->nLine = 1;
        }
        v->nRow = prev;
        SetRowPointer(v);
        int32_t plen;
        const char* q = RowText(v, prev, &plen);
        // A row that ends a line offers the place after its last byte. A wrapped row does not,
        // since that place is the start of the row just left, so the caret goes to its last
        // character.
        if (EndsLine(v, prev)) {
          v->nCol = plen;
          v->nDispCol = ByteToDisplayColumn(v->text, prev, plen);
        } else {
          v->nCol = LastCharStart(v, prev);
          // A separator that closes a wrapped row is entered from its last cell, so the walk to
          // the left covers all its cells.
          if (walkTabs && plen > 0 && (unsigned char)q[plen - 1] == sep && v->nCol == plen - 1)
            v->nDispCol = ByteToDisplayColumn(v->text, prev, plen) - 1;
          else
            v->nDispCol = ByteToDisplayColumn(v->text, prev, v->nCol);
        }
      }
    }
    moved = true;
    force = 0;
    if (!OnJoinedMark(v, v->nRow, v->nCol)) break;
  }
  FinishHorizontalStep(v);
  return 1;
}

// Steps a row and column held by the caller over one character with its marks; the view's caret is
// not touched. Returns 0 when there is nothing further to step to.
int StepRightAt(TextView* v, uint32_t* row, int32_t* col) {
  int32_t len;
  RowText(v, *row, &len);
  const bool last = *row == LastRow(v);
  if (last && *col >= TextEndOfLastRow(v) && !BoxActive(v)) return 0;
  const bool lineEnd = EndsLine(v, *row) || last;
  if (*col < len) {
    int32_t step = CharWithMarks(v, *row, *col);
    *col += step;
    // At the end of a wrapped row the step runs on to the start of the next visible row.
    if (*col < len || lineEnd) return 1;
  } else {
    const CaretEditableRange* range = Range(v);
    if (range && *row >= range->last) return 0;
    if (last) return 0;
  }
  uint32_t next = NextVisibleRow(v, *row);
  if (next > LastRow(v)) return 0;
  *row = next;
  *col = 0;
  return 1;
}

// Finds the place in nRow that best meets the wanted column or pixel, so nRow must already be set.
// The targets themselves are not changed, so passing a short row does not lose the original
// column.
void ApplyWantedColumn(TextView* v) {
  uint32_t row = v->nRow;
  SetRowPointer(v);
  int32_t len;
  const char* p = RowText(v, row, &len);
  const bool last = row == LastRow(v);
  const bool lineEnd = EndsLine(v, row) || last;
  const int32_t want = v->nWantCol;
  if (Proportional(v)) {
    int indent = WrapIndentPixels(v->text, row, nullptr);
    int fit = FitTextToWidth(v->view, p, len, v->xWant - indent);
    if (fit > len) fit = len;
    v->nCol = fit;
    if (fit >= len) {
      int endX = RowPrefixWidth(v->view, row, len, nullptr);
      // Undoes the extra character width that UpdateWantPixel adds past a line end. With the row
      // ending at 100, both widths 8 and the caret three columns beyond, xWant is 132, and 32 / 8
      // - 1 gives 3 again.
      int extra = (v->xWant - endX) / SpaceWidth(v) - 1;
      if (extra > 0) v->nCol = len + extra;
    }
    v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
  } else {
    v->nDispCol = want;
    v->nCol = DisplayColumnToByteEx(v->text, row, &v->nDispCol, 0);
  }
  // A box corner may stand outside the text, so the limits below do not apply to it.
  if (BoxActive(v)) return;
  if (last && v->nCol > TextEndOfLastRow(v)) {
    v->nCol = TextEndOfLastRow(v);
    v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    return;
  }
  int indent = WrapIndentColumns(v->text, row);
  // A wrapped row's text starts after its indent, and the caret may not stand to the left of it.
  if (v->nDispCol < indent) v->nDispCol = indent;
  if (v->nCol >= len) {
    // Only a row that ends a line lets the free cursor stay past its bytes; NormalizeColumn sets
    // how far.
    if (FreeMode(v) && lineEnd) {
      int32_t limit = NormalizeColumn(v, row, v->nCol, 0);
      if (limit < v->nCol) {
        v->nCol = limit;
        v->nDispCol = ByteToDisplayColumn(v->text, row, limit);
      }
      return;
    }
    v->nCol = lineEnd ? len : LastCharStart(v, row);
    v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
    return;
  }
  if ((unsigned char)p[v->nCol] == Separator(v)) {
    int start = ByteToDisplayColumn(v->text, row, v->nCol);
    int after = ByteToDisplayColumn(v->text, row, v->nCol + 1);
    // The place after a separator that closes a wrapped row belongs to the next row, so it is not
    // offered here.
    bool canAfter = v->nCol + 1 < len || lineEnd;
    int mode = CaretTab(v);
    if (mode == 3 && SelectionActive(v)) mode = 0;
    bool goAfter = false;
    // Mode 1 takes the nearer edge, and a tie goes to the start. For a separator from 4 to 8,
    // wanted column 7 gives 8, while 6 gives 4.
    if (mode == 1) goAfter = canAfter && (after - want) < (want - start);
    else if (mode == 2) goAfter = canAfter;
    if (goAfter) {
      v->nCol += 1;
      v->nDispCol = after;
    } else if (mode == 3) {
      // Mode 3 keeps the wanted cell, held between the separator's first and last cell.
      v->nDispCol = want < start ? start : (want >= after ? after - 1 : want);
    } else {
      v->nDispCol = start;
    }
    return;
  }
  int32_t start = CharStart(v, row, v->nCol);
  while (OnJoinedMark(v, row, start)) start = CharStart(v, row, start - 1);
  if (start != v->nCol) {
    v->nCol = start;
    v->nDispCol = ByteToDisplayColumn(v->text, row, start);
  }
}

void UpdateWantPixel(TextView* v) {
  // With a fixed pitch, nWantCol alone is the target.
  if (!Proportional(v)) return;
  int32_t len = RowLen(v, v->nRow);
  int32_t col = v->nCol < len ? v->nCol : len;
  int x = RowPrefixWidth(v->view, v->nRow, col, nullptr);
  if (v->nCol > len) {
    x += (v->nCol - len) * SpaceWidth(v);
    if (EndsLine(v, v->nRow)) x += CharWidth(v);
  }
  v->xWant = x;
}

// --- pixels ----------------------------------------------------------------------------------

namespace {

// x of (row, col) from the start of the text area before the left margin is added.
int PixelXOf(TextView* v, uint32_t row, int32_t col, int32_t dispCol) {
  // With a fixed pitch the display column gives x directly; a proportional row has to be measured
  // from its start, less the scrolled pixels.
  if (!Proportional(v)) return CharWidth(v) * (dispCol - v->view->leftColumn);
  int32_t len = RowLen(v, row);
  int x = RowPrefixWidth(v->view, row, col < len ? col : len, nullptr) - v->view->scrollPixels;
  if (col > len) x += (col - len) * SpaceWidth(v);
  // In this mode the caret can stand inside a separator, where the byte column alone is not
  // enough. Each cell beyond the separator's start adds one character width.
  if (CaretTab(v) == 3) {
    int at = ByteToDisplayColumn(v->text, row, col);
    if (dispCol > at) x += (dispCol - at) * CharWidth(v);
  }
  return x;
}

int FinishPoint(TextView* v, POINT* out, int x, int y, int columns) {
  const ViewGeometry& g = v->view->geometry;
  // Folding comes before the top of the text area is added, because the column height is measured
  // from the first row.
  if (columns && g.textColumns > 1 && g.textColumnHeight > 0) {
    while (y >= g.textColumnHeight) {
      y -= g.textColumnHeight;
      x += g.textColumnWidth + v->view->leftMargin;
    }
  }
  x += v->view->leftMargin;
  y += v->host->textAreaTop;
  out->x = x;
  out->y = y;
  return y;
}

}  // namespace

int CaretPixelPos(TextView* v, POINT* out, int lowerHalf, int columns) {
  // The fixed-pitch path and y rely on nScreenCol and nScreenRow, which must be up to date;
  // neither is worked out here.
  int x = Proportional(v) ? PixelXOf(v, v->nRow, v->nCol, v->nDispCol) : CharWidth(v) * v->nScreenCol;
  int y = v->nScreenRow * RowPitch(v);
  // With pitch 20 and an adjustment of 2, y moves down by 8. A selection, overwrite mode or a load
  // in progress keeps the caret at the top of the row.
  if (lowerHalf && DosCaret(v) && !SelectionActive(v) && !(v->host->overwriteMode && v->host->overwriteMode(v->host)) &&
      !(v->host->loading && v->host->loading(v->host)))
    y += RowPitch(v) / 2 - Env(v).ExEnvCaretAdjust;
  return FinishPoint(v, out, x, y, columns);
}

int RowColPixelPos(TextView* v, POINT* out, uint32_t row, int32_t col, int columns) {
  int x = PixelXOf(v, row, col, ByteToDisplayColumn(v->text, row, col));
  // Folded rows take no height, and a row above the window gives a negative y.
  int y = RowDistance(v, v->view->topRow, row) * RowPitch(v);
  return FinishPoint(v, out, x, y, columns);
}

void CaretSpanPixels(TextView* v, POINT* start, int* extent, uint32_t bytes) {
  CaretPixelPos(v, start, 0, 1);
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  AdvanceBytePosition(v->text, &row, reinterpret_cast<uint32_t*>(&col), bytes);
  if (row != v->nRow) {
    // The string goes on in the next row: the caret covers the rest of this one.
    col = RowLen(v, v->nRow);
  }
  // A width that is not positive, as at the end of a row, is replaced by one character width so
  // the caret does not vanish.
  POINT end;
  RowColPixelPos(v, &end, v->nRow, col, 1);
  *extent = end.x > start->x ? end.x - start->x : CharWidth(v);
}

void CharInfoAt(TextView* v, uint32_t row, int32_t col, int32_t* onEscape, uint32_t* wide) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  *onEscape = 0;
  *wide = 0;
  // Outside the row's bytes both answers stay 0.
  if (col < 0 || col >= len) return;
  const char* end = p + len;
  if (EscapeAt(p + col, end)) {
    *onEscape = 1;
    *wide = IsEscapeSurrogatePair(p + col, end) || IsEscapeWide(p + col) ? 1 : 0;
    return;
  }
  *wide = CharBytesAt(v->text, p + col, end) == 2 ? 1 : 0;
}

void UpdateCaretCharInfo(TextView* v) { CharInfoAt(v, v->nRow, v->nCol, &v->fOnEscape, &v->fWideChar); }

// Turns a window point into a row and column, always giving a valid row. The result is 0 when the
// point had to be pulled back into the text or the editable range.
int HitTestPoint(TextView* v, int x, int y, uint32_t* outRow, int32_t* outCol, int32_t* outDispCol, int* options) {
  int opts = options ? *options : 0;
  int inside = 1;
  bool frameRule = (opts & HIT_CHAR_FRAME) && !DosCaret(v) && !Env(v).Arrow;
  if (frameRule && Proportional(v) && BoxActive(v)) frameRule = false;
  int frameMode = Env(v).ExEnv2[38] == 0 ? 2 : 1;
  if (!(opts & HIT_Y_RELATIVE)) y -= v->host->textAreaTop;
  x -= v->view->leftMargin;
  int pitch = RowPitch(v);
  // Rounds down for points above the text too: with pitch 16, y -1 is row -1 and y -17 is row -2.
  // Plain division would put y -1 on row 0.
  int screenRow = y >= 0 ? y / pitch : -1 - (-y - 1) / pitch;
  int64_t r = 0;
  FoldList* folds = Folds(v);
  if (folds) r = screenRow >= 0 ? (int64_t)VisibleRowForward(folds, v->view->topRow, screenRow)
                                : (int64_t)FoldRowsBackward(folds, v->view->topRow, -screenRow);
  else r = (int64_t)v->view->topRow + screenRow;
  if (r < 0) r = 0, inside = 0;
  if (r > (int64_t)LastRow(v)) r = LastRow(v), inside = 0;
  const CaretEditableRange* range = Range(v);
  if (range) {
    if (r < range->first) r = range->first, inside = 0;
    if (r > range->last) r = range->last, inside = 0;
  }
  uint32_t row = (uint32_t)r;
  int32_t len;
  const char* p = RowText(v, row, &len);
  const unsigned char sep = Separator(v);
  const int tabMode = CaretTab(v);
  int32_t col;
  // Stays -1 unless the point falls on a cell inside a separator that the caret may walk through;
  // otherwise the display column is computed at the end.
  int32_t disp = -1;
  const int cw = CharWidth(v);
  if (Proportional(v)) {
    int indentPx = WrapIndentColumns(v->text, row) * cw;
    int px = x + v->view->scrollPixels - indentPx;
    col = px <= 0 ? 0 : FitTextToWidth(v->view, p, len, px);
    if (col > len) col = len;
    if (col < len && (unsigned char)p[col] == sep) {
      int left = RowPrefixWidth(v->view, row, col, nullptr) - v->view->scrollPixels;
      int right = RowPrefixWidth(v->view, row, col + 1, nullptr) - v->view->scrollPixels;
      if (tabMode == 2 || (tabMode == 1 && x > (left + right) / 2)) col++;
    } else if (col >= len) {
      int endX = RowPrefixWidth(v->view, row, len, nullptr) - v->view->scrollPixels;
      // The first space width past the end still counts as the end itself; only what lies further
      // gives free columns.
      int extra = (x - endX) / SpaceWidth(v) - 1;
      if (extra > 0) col = len + extra;
    }
  } else {
    int t = (x >= 0 ? x / cw : -1 - (-x - 1) / cw) + v->view->leftColumn;
    if (t < 0) t = 0;
    col = DisplayColumnToByte(v->text, row, t);
    if (col < len && (unsigned char)p[col] == sep) {
      int start = ByteToDisplayColumn(v->text, row, col);
      int after = ByteToDisplayColumn(v->text, row, col + 1);
      bool goAfter = false;
      if (tabMode == 2) goAfter = t != start;
      else if (tabMode == 1) goAfter = (after - t) < (t - start + 1);
      else if (tabMode == 0) goAfter = t == after - 1 && (x - (t - v->view->leftColumn) * cw) * 2 >= cw;
      else disp = t;
      if (goAfter) col++;
    }
  }
  col = NormalizeColumn(v, row, col, 0);
  // Chooses between the two sides of the character that was hit. Separators are left out, since
  // the tab mode has already decided them.
  if (frameRule && col < len && (unsigned char)p[col] != sep) {
    int32_t next = col + CharWithMarks(v, row, col);
    POINT a, b;
    RowColPixelPos(v, &a, row, col, 0);
    RowColPixelPos(v, &b, row, next, 0);
    int left = a.x - v->view->leftMargin, width = b.x - a.x;
    int rel = x - left;
    // For a 16 px character, the first rule needs more than 12 px to pass to the far side, the
    // second at least 8.
    bool after = frameMode == 2 ? rel * 4 > width * 3 : rel * 2 >= width;
    // Rounding up from col + 1 carries the caret over the character's remaining bytes.
    if (width > 0 && after) col = NormalizeColumn(v, row, col + 1, 1);
  }
  *outRow = row;
  *outCol = col;
  if (outDispCol) *outDispCol = disp >= 0 ? disp : ByteToDisplayColumn(v->text, row, col);
  if (options) *options = (opts & ~HIT_INSIDE) | (inside ? HIT_INSIDE : 0);
  return inside;
}

// Takes out the margin and puts the scroll back, which gives x from the start of the row. xCaretPx
// must be current.
void UpdateLinePixelX(TextView* v) { v->xInLine = v->view->scrollPixels + v->xCaretPx - v->view->leftMargin; }

int CaretTabStopIndex(TextView* v) {
  if (!Proportional(v)) {
    // Display column 17 with tab width 8 gives index 2.
    int tab = v->text->layout.tabWidth > 0 ? v->text->layout.tabWidth : 8;
    return v->nDispCol / tab;
  }
  // While a macro runs, the caret's x is computed afresh here instead of being taken from the
  // stored fields.
  if (Macro(v) & CARET_MACRO_RUNNING) {
    POINT pt;
    CaretPixelPos(v, &pt, 0, 0);
    v->xCaretPx = pt.x;
    UpdateLinePixelX(v);
  }
  const CFontSet* fs = v->view->fontSet;
  // Counts the stops at or to the left of the caret, up to the size of the table.
  int n = 0;
  while (n < FONT_COLUMN_STOPS && fs->columnX[n] <= v->xInLine) n++;
  return n;
}

// --- lines ---------------------------------------------------------------------------------------

uint32_t LineToRow(TextView* v, uint32_t line, int byLogical, int* outBeyond) {
  if (outBeyond) *outBeyond = 0;
  if (line < 1) line = 1;
  // Lines are rows here, so only the base changes from 1 to 0. The row is not clamped: a caller
  // that may pass too large a number has to look at outBeyond.
  if (!byLogical) {
    if (line - 1 > LastRow(v)) {
      if (outBeyond) *outBeyond = 1;
    }
    return line - 1;
  }
  uint32_t row = LineNumberToRow(v->text, line);
  // Converting the row back shows whether the line exists; a smaller number means the text ends
  // before it.
  if (RowToLineNumber(v->text, row) < line) {
    if (outBeyond) *outBeyond = 1;
    return LastRow(v);
  }
  return row;
}

void RowColToLineCol(TextView* v, uint32_t* row, uint32_t* col) { TextRowColToLineCol(v->text, row, col); }
void LineColToRowCol(TextView* v, uint32_t* line, uint32_t* offset) { TextLineColToRowCol(v->text, line, offset); }

uint32_t RowColToLineOffset(TextView* v, uint32_t row, int32_t col) {
  uint32_t first = row;
  // Moves first back to the row where the line begins. With two full rows of 80 bytes before it,
  // column 5 of the third row gives 165.
  LineStartRow(v->text, &first);
  uint32_t offset = (uint32_t)col;
  for (uint32_t r = first; r < row; r++) offset += (uint32_t)RowLen(v, r);
  return offset;
}

uint32_t RowColToLineDisplayColumn(TextView* v, uint32_t row, int32_t col) {
  uint32_t first = row;
  LineStartRow(v->text, &first);
  uint32_t columns = 0;
  // The same sum in display columns, where each earlier row adds its full displayed width.
  for (uint32_t r = first; r < row; r++) columns += (uint32_t)ByteToDisplayColumnEx(v->text, r, RowLen(v, r), 0);
  return columns + (uint32_t)ByteToDisplayColumnEx(v->text, row, col, 0);
}

int32_t CaretLineDisplayColumn(TextView* v) { return (int32_t)RowColToLineDisplayColumn(v, v->nRow, v->nCol); }

int32_t CaretColumnFromLineStart(TextView* v) {
  if (!v->text || !v->text->store || !v->text->store->rows) return 0;
  // A caret on a row that no longer exists is put back to the start of the text before anything is
  // measured.
  if (v->nRow > LastRow(v)) {
    v->nRow = 0;
    v->nCol = 0;
    v->nDispCol = 0;
    v->nLine = 1;
    SetRowPointer(v);
  }
  // The column is 1-based and leaves out the wrap indent: display column 10 with indent 4 gives 7.
  int64_t column = (int64_t)v->nDispCol - WrapIndentColumns(v->text, v->nRow) + 1;
  if (CorrectLineNo(v)) {
    uint32_t first = v->nRow;
    LineStartRow(v->text, &first);
    // Stops adding once the cap is passed, which spares the remaining rows of a very long line.
    for (uint32_t r = first; r < v->nRow && column <= 99999; r++)
      column += ByteToDisplayColumnEx(v->text, r, RowLen(v, r), 0);
  }
  return column > 99999 ? 99999 : (int32_t)column;
}

int StepToNextLineStart(TextView* v) {
  uint32_t r = v->nRow;
  while (r < LastRow(v) && !EndsLine(v, r)) r++;
  // No line follows, so the caret goes to the end of the text and 0 is returned.
  if (r >= LastRow(v)) {
    v->nRow = LastRow(v);
    SetRowPointer(v);
    v->nCol = TextEndOfLastRow(v);
    v->nDispCol = ByteToDisplayColumn(v->text, v->nRow, v->nCol);
    return 0;
  }
  v->nRow = r + 1;
  SetRowPointer(v);
  v->nCol = 0;
  v->nDispCol = ByteToDisplayColumn(v->text, v->nRow, 0);
  return 1;
}

uint32_t CaretCharCode(TextView* v) {
  int32_t len;
  const char* p = RowText(v, v->nRow, &len);
  const bool last = v->nRow == LastRow(v);
  if (last && v->nCol >= TextEndOfLastRow(v)) return 0;
  // The end of a line reads as a line feed; the end of a wrapped row has no character and gives 0.
  if (v->nCol >= len) return (EndsLine(v, v->nRow) && !last) ? 10 : 0;
  const char* at = p + v->nCol;
  if (EscapeAt(at, p + len)) return DecodeEscapeChar(at);
  int bytes = CharBytesAt(v->text, at, p + len);
  WCHAR unit = 0;
  UINT cp = v->text->layout.codePage ? v->text->layout.codePage : CP_ACP;
  // There is room for one UTF-16 unit. If the conversion fails or needs more, the raw first byte
  // is returned.
  if (MultiByteToWideChar(cp, 0, at, bytes, &unit, 1) != 1) return (unsigned char)*at;
  return unit;
}

uint32_t BracketCharAt(TextView* v, uint32_t row, int32_t col) {
  int32_t len;
  const char* p = RowText(v, row, &len);
  if (col < 0 || col >= len) return 0;
  unsigned char b = (unsigned char)p[col];
  if (IsLeadByte(v->text, b) && col + 1 < len) {
    // The lead byte stays in the code, so trail byte 0x69 gives 0x8169 and cannot be confused with
    // the single byte 0x69.
    if (b == 0x81 && v->text->layout.cp932Mode) return 0x8100u + (unsigned char)p[col + 1];
    return 0x10000u;   // another double-byte character: never a bracket
  }
  return b;
}

// --- saving ------------------------------------------------------------------------------------

void SaveCaretState(TextView* v) {
  v->saved[0] = (int32_t)v->nRow;
  v->saved[1] = v->nCol;
  v->saved[2] = v->nDispCol;
  v->saved[3] = v->nWantCol;
  v->saved[4] = v->nLine;
  v->saved[5] = v->xWant;
  v->saved[6] = v->xInLine;
}

void RestoreCaretState(TextView* v) {
  v->nRow = (uint32_t)v->saved[0];
  // The text may have become shorter since the save. The row pointer is set last so that it
  // follows the clamped row.
  if (v->nRow > LastRow(v)) v->nRow = LastRow(v);
  v->nCol = v->saved[1];
  v->nDispCol = v->saved[2];
  v->nWantCol = v->saved[3];
  v->nLine = v->saved[4];
  v->xWant = v->saved[5];
  v->xInLine = v->saved[6];
  SetRowPointer(v);
}

// Uses fields apart from the saved array, so this save and SaveCaretState do not overwrite each
// other.
void SaveCaretAndTopRow(TextView* v) {
  v->nSavedRow = (int32_t)v->nRow;
  v->nSavedCol = v->nCol;
  v->nSavedTop = (int32_t)v->view->topRow;
}

#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/FontSet.h"
#include "draw/ViewDrawState.h"
#include "files/CodecJapanese.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "edit/Caret.h"
#include "edit/CaretFixup.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/Flow.h"
#include "text/Folds.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

// --- helpers shared by the editing files ---------------------------------------------------
void EditLineOf(CText* t, uint32_t row, int32_t col, uint32_t* line, uint32_t* offset) {
  uint32_t r = row, c = (uint32_t)(col < 0 ? 0 : col);
  TextRowColToLineCol(t, &r, &c);
  *line = r;
  *offset = c;
}

void EditRowOf(CText* t, uint32_t line, uint32_t offset, uint32_t* row, int32_t* col) {
  uint32_t l = line, o = offset;
  TextLineColToRowCol(t, &l, &o);
  if (l > t->store->lastRow) {
    l = t->store->lastRow;
    o = 0;
  }
  uint32_t end = RowLength(&t->store->rows[l]);
  if (l == t->store->lastRow) end = end >= 5 ? end - 5 : 0;   // never inside "[EOF]"
  if (o > end) o = end;
  *row = l;
  *col = (int32_t)o;
}

uint32_t EditLineBytes(CText* t, uint32_t row) {
  LineStartRow(t, &row);
  uint32_t n = 0;
  for (uint32_t last = t->store->lastRow; row <= last; ++row) {
    n += RowLength(&t->store->rows[row]);
    if (row == last) n = n >= 5 ? n - 5 : 0;   // "[EOF]" is no text of the line
    if (t->store->rows[row].flags & ROW_LINE_END) break;
  }
  return n;
}

int EditRewrapLines(CText* t, uint32_t firstLine, uint32_t lastLine) {
  int ok = 1;
  uint32_t r = LineNumberToRow(t, firstLine);
  for (uint32_t l = firstLine; l <= lastLine && r <= t->store->lastRow; l++) {
    if (!RewrapLine(t, r)) ok = 0;
    NextLineStartRow(t, &r);
  }
  return ok;
}

void EditPlaceCaret(EditState* e, uint32_t row, int32_t col, int mode) {
  if (!e->caret) return;
  if (e->view && e->view->textWindow) MoveCaretTo(e->caret, row, col, mode);
  else PlaceCaretAt(e->caret, row, col);
}

void EditFixPositions(EditState* e, uint32_t startRow, int32_t startCol, int32_t delta) {
  if (!e->caret || delta == 0) return;
  CaretFixupTargets* fx = e->caret->host ? e->caret->host->fixup : nullptr;
  if (fx && fx->editRange) {
    fx->editRange->startRow = startRow;
    fx->editRange->startCol = (uint32_t)startCol;
  }
  AdjustPositionsAfterEdit(e->caret, delta, 1);
  // A window hands the inserted rows on with the other stored places it moves; without
  // such a target they widen their columns here.
  if (delta > 0 && !(fx && fx->editRange && fx->tsvWidthsAfterEdit))
    UpdateTsvWidthsAfterEdit(e, startRow, startRow + (uint32_t)delta - 1, 0);
}

int EditPasteCursorFix(EditState* e) {
  if (e->cursorFixOverride) return e->cursorFixOverride == 2;
  SettingsRecord* s = EditSettings(e);
  return s && s->fields.env.PasteCursorFix;
}

// A position where text may go: on the last row, never inside or after "[EOF]".
void EditInsertionPoint(CText* t, uint32_t* row, int32_t* col) {
  TextPageStore* s = t->store;
  if (*row > s->lastRow) *row = s->lastRow;
  int32_t end = (int32_t)RowLength(&s->rows[*row]);
  if (*row == s->lastRow) end = end >= 5 ? end - 5 : 0;
  if (*col > end) *col = end;
  if (*col < 0) *col = 0;
}

namespace {

// Bytes of one piece of the text as they go into rows: escapes re-made or turned into
// code-page bytes, a lone 0x1A made an escape.
struct Converter {
  CText* t;
  int keepEscapes;
  char* out;
  uint32_t used;
  uint32_t capacity;
  int quoteOrSeparator;
};

void Put(Converter* c, const char* bytes, uint32_t n) {
  memcpy(c->out + c->used, bytes, n);
  c->used += n;
}

void PutEscape(Converter* c, WCHAR unit) {
  unsigned char b[4];
  EncodeEscapeForView(c->t, unit, b);
  Put(c, reinterpret_cast<char*>(b), 4);
  c->t->escapesPresent = 1;
}

// Returns the source bytes consumed.
int ConvertOne(Converter* c, const char* p) {
  unsigned char b = (unsigned char)*p;
  if (b == 0x1A) {
    if (p[1] && p[2] && p[3] && IsEscapeSequence(p)) {
      WCHAR unit = DecodeEscapeChar(p);
      if (!c->keepEscapes && unit != 0 && unit != 0x1A && unit != 0x20) {
        unsigned char cp[2];
        int unmappable = 0;
        int n = WideCharToCodePageChecked(c->t->layout.codePage ? c->t->layout.codePage : 932, unit, cp, &unmappable, 1);
        if (n > 0 && !unmappable) {
          Put(c, reinterpret_cast<char*>(cp), (uint32_t)n);
          return 4;
        }
      }
      if (c->keepEscapes) {
        Put(c, p, 4);
        c->t->escapesPresent = 1;
      } else {
        PutEscape(c, unit);
      }
      return 4;
    }
    PutEscape(c, 0x1A);
    return 1;
  }
  unsigned char sep = c->t->layout.commaSeparator ? ',' : '\t';
  if (b == '"' || b == sep) c->quoteOrSeparator = 1;
  c->out[c->used++] = (char)b;
  return 1;
}

// Of a text of megabytes nearly every byte goes over as it is: a run of such bytes (none
// that ConvertOne or the caller would treat otherwise: the end, a line break, an escape's
// 0x1A, ISO-2022-JP's ESC, a quote or the separator) is copied whole, at most `room`
// bytes. Its length; 0 when the first byte needs ConvertOne.
uint32_t CopyPlainRun(Converter* c, const char* p, uint32_t room) {
  const unsigned char sep = c->t->layout.commaSeparator ? ',' : '\t';
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  uint32_t n = 0;
  while (n < room) {
    const unsigned char x = b[n];
    if (x <= 0x1B && (x == 0 || x == '\r' || x == '\n' || x == 0x1A || x == 0x1B)) break;
    if (x == '"' || x == sep) break;
    n++;
  }
  if (n) Put(c, p, n);
  return n;
}

// Text that arrives in ISO-2022-JP (a mail copied as it was sent): from its first
// ESC $ B on, every byte but the line breaks goes through the decoder into Shift-JIS.
struct JisPaste {
  int on;                 // the setting: decode from the first ESC $ B
  int active;
  JisCodecRecord codec;
};

int IsJisStart(const char* p) { return p[0] == 0x1B && p[1] == '$' && p[2] == 'B'; }

void PutDecoded(Converter* c, JisPaste* jis, const char* p) {
  unsigned char out[4 + CODEC_OUTPUT_SLACK];
  int n = Iso2022JpCodec(&jis->codec, reinterpret_cast<const unsigned char*>(p), 1, out);
  unsigned char sep = c->t->layout.commaSeparator ? ',' : '\t';
  for (int i = 0; i < n; i++)
    if (out[i] == '"' || out[i] == sep) c->quoteOrSeparator = 1;
  if (n > 0) Put(c, reinterpret_cast<char*>(out), (uint32_t)n);
}

// The smooth-edit animation: the rows below the caret slide down over the rows a
// block added, in ten steps of at most about 200 ms of pauses in all.
int AnimationAllowed(EditState* e, int redrawMode) {
  SettingsRecord* s = EditSettings(e);
  ViewDrawState* view = e->view;
  return s && (s->fields.env.SmoothEdit[0] & 1) && redrawMode != INSERT_SILENT && !e->macroRunning && view &&
         view->textWindow && view->fontSet && !ViewIsVertical(view) && view->geometry.textColumns <= 1;
}

void AnimateInsertedRows(EditState* e, int32_t caretScreenRow, int32_t added) {
  ViewDrawState* view = e->view;
  const int32_t pitch = view->fontSet->rowPitch;
  if (pitch <= 0) return;
  RECT clip;
  clip.left = view->leftMargin;
  clip.right = view->leftMargin + view->geometry.textAreaWidth;
  clip.top = view->geometry.textAreaTop + caretScreenRow * pitch;
  clip.bottom = view->geometry.textAreaTop + view->geometry.textAreaHeight;
  const DWORD start = GetTickCount();
  for (int k = 1; k <= 10 && clip.top < clip.bottom; k++) {
    const int32_t step = k * added / 10 - (k - 1) * added / 10;
    if (step > 0) {
      ScrollWindowEx(view->textWindow, 0, step * pitch, &clip, &clip, nullptr, nullptr, SW_INVALIDATE);
      UpdateWindow(view->textWindow);
    }
    clip.top += pitch;
    if (GetTickCount() - start < 200) Sleep(2);
  }
}

// A text without a line break that, once converted, stays below a chunk and the wrap
// column: it goes straight into the row (on the last row, before "[EOF]").
bool InsertFitsItsRow(CText* t, uint32_t row, const char* text, const char* fold, int jisOn) {
  if (fold || row > t->store->lastRow) return false;
  const size_t n = strcspn(text, "\r\n");
  if (text[n]) return false;
  if (jisOn && strstr(text, "\x1b$B")) return false;
  const int32_t wrap = t->layout.wrapColumn > 0 ? t->layout.wrapColumn : 4000;
  return n < 4185 && (int64_t)n < wrap;
}

// (row, column) of a byte offset into the logical line that begins at lineRow: a position
// at the end of a row that runs on is the next row's start, as the rows of the line give it.
void RowOfLineOffset(CText* t, uint32_t lineRow, uint32_t offset, uint32_t* row, int32_t* col) {
  TextPageStore* s = t->store;
  uint32_t r = lineRow;
  uint32_t rest = offset;
  while (r < s->lastRow && !(s->rows[r].flags & ROW_LINE_END) && rest >= RowLength(&s->rows[r])) {
    rest -= RowLength(&s->rows[r]);
    r++;
  }
  uint32_t end = RowLength(&s->rows[r]);
  if (r == s->lastRow) end = end >= 5 ? end - 5 : 0;   // never inside "[EOF]"
  if (rest > end) rest = end;
  *row = r;
  *col = (int32_t)rest;
}

// The bytes into the row at the column (the row splits past 4007 bytes), the line re-wrapped,
// and the range of the text found again by its offsets in the line: no row of the table
// moves unless the re-wrap needs it. 0 when the converted text turned out too long for this
// way (nothing was changed); *ok is 0 when the store refused.
int FastInsert(CText* t, Converter* conv, uint32_t row, int32_t col, const char* text, int* ok, uint32_t* r0,
               int32_t* c0, uint32_t* r1, int32_t* c1) {
  for (const char* p = text; *p;) {
    p += ConvertOne(conv, p);
    if (conv->used >= 4185) return 0;
  }
  const int32_t wrap = t->layout.wrapColumn > 0 ? t->layout.wrapColumn : 4000;
  if ((int64_t)conv->used >= wrap) return 0;
  TextPageStore* s = t->store;
  uint32_t lineRow = row;
  LineStartRow(t, &lineRow);
  uint32_t offset = (uint32_t)col;
  for (uint32_t r = lineRow; r < row; r++) offset += RowLength(&s->rows[r]);
  // A row cut at its longest may need a row the line limit refuses: what went in is what
  // the line grew by.
  const uint32_t lineBefore = EditLineBytes(t, row);
  uint32_t inserted = conv->used;
  if (!InsertBytesInRow(t, row, (uint32_t)col, conv->used, conv->out)) {
    *ok = 0;
    inserted = EditLineBytes(t, lineRow) - lineBefore;
  }
  if (inserted && !RewrapLine(t, row)) *ok = 0;
  RowOfLineOffset(t, lineRow, offset, r0, c0);
  RowOfLineOffset(t, lineRow, offset + inserted, r1, c1);
  return 1;
}

}  // namespace

int InsertTextBlock(EditState* e, const char* text, int lineBreakMode, int redrawMode, const char* foldInfo,
                    int keepLineEnds, int keepEscapes) {
  CText* t = e->text;
  TextPageStore* s = t->store;
  TextView* v = e->caret;
  UndoState* u = e->undo;
  if (redrawMode != INSERT_SILENT && v && (uint32_t)v->nCol > RowLength(&s->rows[v->nRow])) FillFreeCursorGap(e);

  uint32_t row = v ? v->nRow : 0;
  int32_t col = v ? v->nCol : 0;
  EditInsertionPoint(t, &row, &col);
  uint32_t startLine = 0, startOffset = 0;
  int32_t rowsBefore = s->rowCount;
  u->rangeStartRow = u->rangeEndRow = row;
  u->rangeStartCol = u->rangeEndCol = col;
  if (!text || !*text) {
    e->tsvWidthsDirty = 0;
    return 1;
  }

  const uint32_t kChunk = 4185;
  char scratch[8192];
  Converter conv = {t, keepEscapes, scratch, 0, sizeof scratch, 0};
  SettingsRecord* settings = EditSettings(e);
  JisPaste jis = {};
  jis.on = settings && (settings->fields.env.AutoJisPaste[0] & 1);
  // Lines of the text ended by a break that were hidden in a fold when they were copied:
  // runs of them, as (first, last) line indexes from the start of the text.
  const char* fold = foldInfo && *foldInfo ? foldInfo : nullptr;
  uint32_t* hiddenRuns = nullptr;
  uint32_t runCount = 0;
  if (fold) {
    hiddenRuns = static_cast<uint32_t*>(
        CheckedAlloc(LMEM_FIXED, (uint32_t)(strlen(fold) / 2 + 1) * 2 * sizeof(uint32_t), __FILE__, __LINE__));
    if (!hiddenRuns) fold = nullptr;   // the text still goes in, unfolded
  }
  int foldOpen = 0;
  uint32_t foldFirst = 0;
  const int animate = AnimationAllowed(e, redrawMode);
  const int32_t caretScreenRow = animate && v ? v->nScreenRow : 0;
  int ok = 1;
  int breaks = 0;
  uint32_t lastLineBytes = 0;    // bytes of the last line of the text (after its last break)
  uint32_t firstLineBytes = 0;

  uint32_t r0, r1;
  int32_t c0, c1;
  if (InsertFitsItsRow(t, row, text, fold, jis.on) && FastInsert(t, &conv, row, col, text, &ok, &r0, &c0, &r1, &c1)) {
    firstLineBytes = lastLineBytes = conv.used;
  } else {
    conv.used = 0;
    conv.quoteOrSeparator = 0;
    EditLineOf(t, row, col, &startLine, &startOffset);
    // The insertion point becomes the end of a line; every piece is appended to the row that
    // ends the current line, and the tail of the split is joined back at the end. Where the
    // line limit stops the text, the tail follows what went in; the end of the inserted text
    // is found by the tail's length, not by what was meant to go in.
    const uint32_t tailBytes = EditLineBytes(t, row) - startOffset;
    uint32_t cur = row;
    const bool split = SplitRow(t, row, (uint32_t)col, 0, 0) != 0;
    if (!split) ok = 0;
    bool endsWithBreak = false;
    const char* p = text;
    while (ok) {
      unsigned char b = (unsigned char)*p;
      int isBreak = 0, cr = 0, lf = 0;
      if (b == 0) break;
      if (b == '\r' || b == '\n') {
        if (lineBreakMode == INSERT_LF_ONLY) {
          if (b == '\r') {
            p++;
            continue;
          }
          isBreak = 1;
          lf = 1;
          p++;
        } else {
          isBreak = 1;
          if (b == '\r') {
            cr = 1;
            if (p[1] == '\n') {
              lf = 1;
              p++;
            }
          } else {
            lf = 1;
          }
          p++;
        }
      } else if (jis.active || (jis.on && IsJisStart(p))) {
        if (!jis.active) {
          InitIso2022JpCodec(&jis.codec, 0, nullptr);
          jis.active = 1;
        }
        PutDecoded(&conv, &jis, p);
        p++;
      } else if (const uint32_t run = CopyPlainRun(&conv, p, kChunk - conv.used)) {
        p += run;
      } else {
        p += ConvertOne(&conv, p);
      }
      if (conv.used >= kChunk || isBreak) {
        if (conv.used && !AppendToRowUsingSpare(t, cur, conv.used, conv.out)) ok = 0;
        // The append may have cut rows, also when it failed half way.
        while (cur < s->lastRow && !(s->rows[cur].flags & ROW_LINE_END)) cur++;
        if (breaks == 0) firstLineBytes += conv.used;
        lastLineBytes += conv.used;
        conv.used = 0;
      }
      if (ok && isBreak) {
        uint32_t& f = s->rows[cur].flags;
        f &= ~(ROW_CR | ROW_LF);
        if (keepLineEnds) f |= (cr ? ROW_CR : 0) | (lf ? ROW_LF : 0);
        // A break that ends the text needs no row of its own: the tail of the split is the
        // line after it ("[EOF]" alone when the text went in at the end of the document).
        const bool lastBreak = *p == 0 && !jis.active;
        if (!lastBreak) {
          bool madeRow = true;
          if (t->spareCount <= 0 || t->firstSpareRow != cur + 1) {
            RemoveSpareRows(t);
            if (!ReserveSpareRowsUpTo(t, cur, 64)) madeRow = false;
          }
          if (madeRow && !SplitRowUsingSpare(t, cur + 1, 0, 0, 0)) madeRow = false;
          // Any other break that got no row is not made: the text goes on no further.
          if (!madeRow) ok = 0;
        }
        if (!ok) break;
        if (fold) {
          const int hidden = *fold == '1';
          if (!foldOpen && hidden) {
            foldOpen = 1;
            foldFirst = (uint32_t)breaks;
          } else if (foldOpen && !hidden) {
            hiddenRuns[2 * runCount] = foldFirst;
            hiddenRuns[2 * runCount++ + 1] = (uint32_t)breaks - 1;
            foldOpen = 0;
          }
          if (*++fold == 0) fold = nullptr;
        }
        breaks++;
        lastLineBytes = 0;
        if (lastBreak) {
          endsWithBreak = true;
          break;
        }
        cur++;
      }
    }
    if (jis.active)
      conv.used += (uint32_t)FlushIso2022Jp(&jis.codec, 0, reinterpret_cast<unsigned char*>(conv.out + conv.used));
    if (foldOpen && breaks > 0) {
      hiddenRuns[2 * runCount] = foldFirst;
      hiddenRuns[2 * runCount++ + 1] = (uint32_t)breaks - 1;
    }
    if (ok && conv.used) {
      if (!AppendToRowUsingSpare(t, cur, conv.used, conv.out)) ok = 0;
      while (cur < s->lastRow && !(s->rows[cur].flags & ROW_LINE_END)) cur++;
      if (breaks == 0) firstLineBytes += conv.used;
      lastLineBytes += conv.used;
    }
    CompactEditBufferIfPending(t);
    RemoveSpareRows(t);
    // The tail of the split goes back onto the last inserted line (its line end with it).
    if (split && !endsWithBreak && cur < s->lastRow) {
      s->rows[cur].flags &= ~(ROW_LINE_END | ROW_CR | ROW_LF);
      if (t->lineCacheLine && t->lineCacheRow > cur) t->lineCacheLine = 0;
      InvalidateColorCache(t);
    }

    uint32_t endLine = startLine + (uint32_t)breaks;
    if (!EditRewrapLines(t, startLine, endLine)) ok = 0;
    uint32_t endOffset = split ? EditLineBytes(t, LineNumberToRow(t, endLine)) - tailBytes : startOffset;
    (void)firstLineBytes;
    (void)lastLineBytes;
    EditRowOf(t, startLine, startOffset, &r0, &c0);
    EditRowOf(t, endLine, endOffset, &r1, &c1);
    // A range end at a row's end that runs on is the next row's start.
    if (r1 < s->lastRow && (uint32_t)c1 >= RowLength(&s->rows[r1]) && !(s->rows[r1].flags & ROW_LINE_END)) {
      r1++;
      c1 = 0;
    }
  }
  e->tsvWidthsDirty = (conv.quoteOrSeparator || breaks) ? 1 : 0;
  u->rangeStartRow = r0;
  u->rangeStartCol = c0;
  u->rangeEndRow = r1;
  u->rangeEndCol = c1;
  if (e->doc->docKind != 1 && !InsertWasRefused(e, ok))
    for (uint32_t r = r0; r <= r1 && (r < s->lastRow || (r == s->lastRow && RowLength(&s->rows[r]) > 5)); r++)
      s->rows[r].flags |= ROW_CHANGED;

  int32_t added = s->rowCount - rowsBefore;
  if (v) SetCaretRowCol(v, r0, c0);
  EditFixPositions(e, r0, c0, added);
  // The folds come back over the rows their lines have now.
  if (runCount)
    if (FoldList* folds = TextFoldList(t))
      for (uint32_t i = 0; i < runCount; i++) {
        const uint32_t first = LineNumberToRow(t, startLine + hiddenRuns[2 * i]);
        const uint32_t next = LineNumberToRow(t, startLine + hiddenRuns[2 * i + 1] + 1);
        if (next > first && !FoldInfoAdd(folds, first, next - 1)) break;
      }
  CheckedFree(hiddenRuns, __FILE__, __LINE__);
  if (!ok) e->pendingRepaint |= REPAINT_ALL;
  if (redrawMode == INSERT_SILENT) {
    ClearColorStateOfLine(t, r0);
    ClearColorStateOfLine(t, r1);
    return ok;
  }
  if (animate && added > 1 && v) {
    const int32_t visible = e->view->geometry.visibleRows;
    const int32_t below = caretScreenRow + added;
    if (below < visible && (EditPasteCursorFix(e) || below < visible - v->nMarginBottom))
      AnimateInsertedRows(e, caretScreenRow, added);
  }
  ClearColorStateOfLine(t, r0);
  if (added || breaks) {
    ClearColorStateFrom(t, r0);
    e->pendingRepaint |= REPAINT_FROM_ROW;
  } else {
    e->pendingRepaint |= REPAINT_ROW;
  }
  InvalidateLineHighlight(e, r1);
  FlushEditRedraw(e, r0, c0);
  if (EditPasteCursorFix(e)) EditPlaceCaret(e, r0, c0, redrawMode ? PLACE_SCROLL_QUIET : PLACE_SCROLL);
  else EditPlaceCaret(e, r1, c1, redrawMode ? PLACE_SCROLL_QUIET : PLACE_SCROLL);
  return ok;
}

int InsertWasRefused(const EditState* e, int ok) {
  const UndoState* u = e->undo;
  return !ok && u->rangeStartRow == u->rangeEndRow && u->rangeStartCol == u->rangeEndCol;
}

void RefreshRangeEndRows(EditState* e) {
  UndoState* u = e->undo;
  uint32_t endRow = u->rangeEndRow;
  if (u->rangeEndCol == 0 && endRow > u->rangeStartRow) endRow--;
  MarkChangedRowsQuiet(e, u->rangeStartRow, u->rangeStartRow);
  MarkChangedRows(e, endRow, endRow);
}

int InsertStringAtCaret(EditState* e, const char* text) {
  if (!e->rangeBatch && IsSelectionActive(e, 0)) return InsertAtAllRanges(e, text);
  if (e->selectionExists) DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return 0;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  int ok = InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0);
  if (InsertWasRefused(e, ok)) return 0;
  UndoSaveCaret(e->undo, &area);
  RefreshRangeEndRows(e);
  return ok;
}

int ReplaceSelectionWithText(EditState* e, const char* text) {
  if (IsDocReadOnly(e)) {
    if (!ShowReadOnlyMessage(e)) EditBeep(e);
    return 0;
  }
  UndoState* u = e->undo;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  UndoBeginGroup(u);
  uint32_t r0, r1;
  int32_t c0, c1;
  if (EditSelectionRange(e, &r0, &c0, &r1, &c1) && !e->box) {
    EditClearSelection(e);
    u->rangeStartRow = r0;
    u->rangeStartCol = c0;
    u->rangeEndRow = r1;
    u->rangeEndCol = c1;
    UndoSaveText(u, &area);
    e->noMarkRemoval = 1;
    DeleteTextRange(e, r0, r1, c0, c1, 0, 1);
    e->noMarkRemoval = 0;
  } else if (e->selectionExists) {
    DeleteSelection(e);
  }
  // CR, LF and CR LF each end a line and keep their kind: a CR-only text stays CR-only.
  int ok = InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 1, 0);
  UndoSaveCaret(u, &area);
  UndoEndGroup(u);
  RefreshRangeEndRows(e);
  return ok;
}

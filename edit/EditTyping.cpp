/*
 * Puts typed characters into the text store at the caret, over the character there, at the
 * selected ranges or down a box, and moves a selection's end when keys search instead. A key
 * passes first through the range, box and key search branches, then selection deletion and gap
 * filling, and last reaches the byte routines that insert or remove and rewrap the line. Since
 * rewrapping can change rows, positions that must outlive an edit are held as logical line and
 * byte offset and turned back into row and column afterwards. The range fields of the undo state
 * carry the extent of each change: they are set first, then the matching UndoSave call is made.
 */
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

// On the last row this still counts the five bytes of "[EOF]", which TextLen takes off.
uint32_t Len(CText* t, uint32_t row) { return RowLength(&t->store->rows[row]); }
// The row's text: "[EOF]" at the end of the last row is none.
uint32_t TextLen(CText* t, uint32_t row) {
  uint32_t len = Len(t, row);
  return row == t->store->lastRow ? (len >= 5 ? len - 5 : 0) : len;
}


// The bytes of a typed character; returns their count (1, 2, 4 or 8).
int CharBytes(EditState* e, uint32_t ch, int asEscape, char* out) {
  if (asEscape) {
    // A character above 0xFFFF becomes a surrogate pair, each half its own four-byte escape:
    // 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00, eight bytes in all.
    if (ch > 0xFFFF) {
      uint32_t c = ch - 0x10000;
      EncodeEscapeForView(e->text, (WCHAR)(0xD800 + (c >> 10)), reinterpret_cast<unsigned char*>(out));
      EncodeEscapeForView(e->text, (WCHAR)(0xDC00 + (c & 0x3FF)), reinterpret_cast<unsigned char*>(out + 4));
      e->text->escapesPresent = 1;
      return 8;
    }
    EncodeEscapeForView(e->text, (WCHAR)ch, reinterpret_cast<unsigned char*>(out));
    e->text->escapesPresent = 1;
    return 4;
  }
  // A double-byte character arrives as one number with its lead byte on top: 0x82A0 is stored as
  // 0x82, 0xA0.
  if (ch > 0xFF) {
    out[0] = (char)(ch >> 8);
    out[1] = (char)ch;
    return 2;
  }
  out[0] = (char)ch;
  return 1;
}

// Screen cells of one character, not its byte count: an escape, known by its leading 0x1A, takes
// four bytes but is as wide as EscapeWidth says.
int Cells(EditState* e, const char* p, int n) {
  if (n >= 4 && (unsigned char)p[0] == 0x1A) return EscapeWidth(p);
  (void)e;
  return n == 2 ? 2 : 1;
}

// Must run before the insertion: the dirty mark makes UpdateTsvWidthsAfterEdit schedule a full
// computation instead of widening columns for fields that may have changed their number. An escape
// is never a separator or a quote.
void NoteTyped(EditState* e, uint32_t ch, int asEscape) {
  unsigned char sep = e->text->layout.commaSeparator ? ',' : '\t';
  if (!asEscape && (ch == sep || ch == '"')) e->tsvWidthsDirty = 1;
  if (ch < 128) e->lastTypedChar = (int32_t)ch;
}

}  // namespace

// Inserts bytes and rewraps their logical line. The result is 0 when either step was refused, but
// endRow and endCol are set in both cases, so a caller can compare them with the start to learn
// whether anything went in. Recording the undo step and moving the caret are left to the caller.
int EditInsertBytesAt(EditState* e, uint32_t row, int32_t col, const char* bytes, uint32_t count, uint32_t* endRow,
                      int32_t* endCol) {
  CText* t = e->text;
  TextPageStore* s = t->store;
  EditInsertionPoint(t, &row, &col);
  uint32_t line, offset;
  EditLineOf(t, row, col, &line, &offset);
  int32_t rowsBefore = s->rowCount;
  int ok = 1;
  // A row cut at its longest may need rows the line limit refuses: what went in is what
  // the line grew by (nothing at all leaves the end where it would have begun, so that the
  // caller records nothing that is not there).
  const uint32_t lineBefore = EditLineBytes(t, row);
  if (!InsertBytesInRow(t, row, (uint32_t)col, count, bytes)) ok = 0;
  const uint32_t inserted = ok ? count : EditLineBytes(t, row) - lineBefore;
  if (!RewrapLine(t, row)) ok = 0;
  EditRowOf(t, line, offset + inserted, endRow, endCol);
  // The end of a wrapped row and the start of the next are the same offset; the later one is
  // chosen. An end at column 80 of an 80-byte row without a line end becomes column 0 of the row
  // below.
  if (*endRow < s->lastRow && (uint32_t)*endCol >= Len(t, *endRow) && !(s->rows[*endRow].flags & ROW_LINE_END)) {
    (*endRow)++;
    *endCol = 0;
  }
  for (unsigned i = 0; i < count; i++)
    if (bytes[i] == 0x1A) t->escapesPresent = 1;
  // The rewrap may have moved the start to another row, so it is looked up again from the line and
  // offset taken before the edit.
  uint32_t r0;
  int32_t c0;
  EditRowOf(t, line, offset, &r0, &c0);
  EditFixPositions(e, r0, c0, s->rowCount - rowsBefore);
  // With the row count unchanged the repaint is asked for one row from the column on; otherwise
  // the rows below have shifted and must be painted too.
  e->pendingRepaint |= s->rowCount != rowsBefore ? REPAINT_FROM_ROW : REPAINT_ROW_FROM_COLUMN;
  // The same rows: the fields of the line may have grown past their columns.
  if (s->rowCount == rowsBefore) UpdateTsvWidthsAfterEdit(e, r0, *endRow, 0);
  return ok;
}

// Removes up to count bytes, going on over wrapped rows but stopping at a line end and before
// "[EOF]". The line is not rewrapped here; the caller has to do it. The result counts the bytes
// removed, which can exceed those copied to out.
int EditRemoveBytesAt(EditState* e, uint32_t row, int32_t col, int count, char* out, int capacity) {
  CText* t = e->text;
  TextPageStore* s = t->store;
  int removed = 0, copied = 0;
  while (count > 0 && row <= s->lastRow) {
    uint32_t len = TextLen(t, row);
    // Also reached after a partial removal: taking 4 bytes from column 78 of an 80-byte wrapped
    // row removes 2, finds the row used up, and takes the other 2 from column 0 of the next.
    if ((uint32_t)col >= len) {
      if (s->rows[row].flags & ROW_LINE_END) break;
      row++;
      col = 0;
      continue;
    }
    int take = (int)(len - (uint32_t)col) < count ? (int)(len - (uint32_t)col) : count;
    EnsureLinePage(s, row);
    const char* p = RowBytes(s, row) + col;
    // One byte of out is kept for the closing zero. With a capacity of 0 nothing is written, so
    // out is not touched.
    for (int i = 0; i < take && copied < capacity - 1; i++) out[copied++] = p[i];
    DeleteBytesInRow(t, row, (uint32_t)col, (uint32_t)take);
    removed += take;
    count -= take;
  }
  if (capacity > 0) out[copied] = 0;
  return removed;
}

// Leaves the caret at the start of the replaced text and the undo range set for the caller, who
// records the removed bytes. The result tells whether the caret's row or column changed, which a
// rewrap can cause although its offset in the line is the same.
int ReplaceBytesAtCaret(EditState* e, int removeCount, int insertCount, const char* bytes, char* removedOut,
                        int outCapacity) {
  TextView* v = e->caret;
  CText* t = e->text;
  uint32_t line, offset;
  EditLineOf(t, v->nRow, v->nCol, &line, &offset);
  EditRemoveBytesAt(e, v->nRow, v->nCol, removeCount, removedOut, outCapacity);
  uint32_t row;
  int32_t col;
  EditRowOf(t, line, offset, &row, &col);
  uint32_t endRow = row;
  int32_t endCol = col;
  // The insertion rewraps the line itself; a pure removal has to ask for it, as EditRemoveBytesAt
  // leaves the rows as they were cut.
  if (insertCount > 0) EditInsertBytesAt(e, row, col, bytes, (uint32_t)insertCount, &endRow, &endCol);
  else RewrapLine(t, row);
  EditRowOf(t, line, offset, &row, &col);
  UndoState* u = e->undo;
  u->rangeStartRow = row;
  u->rangeStartCol = col;
  u->rangeEndRow = endRow;
  u->rangeEndCol = endCol;
  InvalidateLineHighlight(e, row);
  int moved = v->nRow != row || v->nCol != col;
  SetCaretRowCol(v, row, col);
  return moved;
}

// When the caret stands past the row's text, fills the distance with blanks as an undo record of
// its own and returns the change in row count. With 10 bytes of text and the caret at column 14,
// four blanks go in at column 10.
int FillFreeCursorGap(EditState* e) {
  TextView* v = e->caret;
  CText* t = e->text;
  if (!v) return 0;
  uint32_t len = TextLen(t, v->nRow);
  if ((uint32_t)v->nCol <= len) return 0;
  int gap = v->nCol - (int)len;
  // The limit matches the buffer below. With a wider gap the caret ends after the blanks that went
  // in, not where it stood.
  if (gap > 4000) gap = 4000;
  char blanks[4001];
  memset(blanks, ' ', (size_t)gap);
  uint32_t row = v->nRow;
  uint32_t endRow;
  int32_t endCol;
  int32_t rowsBefore = t->store->rowCount;
  EditInsertBytesAt(e, row, (int32_t)len, blanks, (uint32_t)gap, &endRow, &endCol);
  UndoState* u = e->undo;
  uint32_t r0;
  int32_t c0;
  uint32_t line, offset;
  EditLineOf(t, row, (int32_t)len, &line, &offset);
  EditRowOf(t, line, offset, &r0, &c0);
  u->rangeStartRow = r0;
  u->rangeStartCol = c0;
  u->rangeEndRow = endRow;
  u->rangeEndCol = endCol;
  SetCaretRowCol(v, endRow, endCol);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  UndoSaveCaret(u, &area);
  AfterLineEdit(e);
  return t->store->rowCount - rowsBefore;
}

// The order of the branches matters: a selection that takes the key for its ranges, box or search
// must do so before DeleteSelectionIfEditable, and the gap is filled before the caret position is
// used for the insertion.
void InsertCharAtCaret(EditState* e, uint32_t ch, int asEscape) {
  NoteTyped(e, ch, asEscape);
  if (!e->rangeBatch && !asEscape && IsSelectionActive(e, 0)) {
    // Zeroed and one byte longer than the longest character here, so that InsertAtAllRanges gets a
    // terminated string.
    char bytes[3] = {};
    if (ch > 0xFF) bytes[0] = (char)(ch >> 8), bytes[1] = (char)ch;
    else bytes[0] = (char)ch;
    InsertAtAllRanges(e, bytes);
    e->typedCount++;
    return;
  }
  if (!asEscape && KeyInSearchOrBoxTyping(e, ch, 0)) return;
  DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  CText* t = e->text;
  FillFreeCursorGap(e);
  SettingsRecord* s = EditSettings(e);
  // A closing brace typed after nothing but blanks is pulled back to the indent computed for it.
  if (!asEscape && ch == '}' && s && (s->fields.config.more.Indent & INDENT_SMART_C) && v->nCol > 0 &&
      IsBlankBeforeCaret(e)) {
    int target = ComputeCloseBraceIndent(e);
    int32_t byteCol;
    // In column mode the target serves as the byte column itself; otherwise it counts indent
    // levels. Target 1 with a tab width of 4 is display column 4, which is byte 1 on a line
    // indented by tabs.
    if (t->layout.columnMode) {
      byteCol = target;
    } else {
      int tab = t->layout.tabWidth > 0 ? t->layout.tabWidth : 8;
      byteCol = DisplayColumnToByte(t, v->nRow, target * tab);
    }
    // The brace only moves left. When the target is at or right of the caret, it goes in below
    // like any other character.
    if (byteCol < v->nCol) {
      UndoState* u = e->undo;
      SearchAreaRange area;
      EditSearchArea(e, &area);
      // The group makes the removed blanks and the inserted brace one undo step. UndoSaveText
      // comes before the deletion, while the range still holds the blanks.
      UndoBeginGroup(u);
      u->rangeStartRow = u->rangeEndRow = v->nRow;
      u->rangeStartCol = byteCol;
      u->rangeEndCol = v->nCol;
      UndoSaveText(u, &area);
      DeleteRangeCore(e, v->nRow, v->nRow, byteCol, v->nCol, 0, 1, 0);
      uint32_t row = v->nRow;
      int32_t col = v->nCol;
      uint32_t endRow;
      int32_t endCol;
      EditInsertBytesAt(e, row, col, "}", 1, &endRow, &endCol);
      u->rangeStartRow = row;
      u->rangeStartCol = col;
      u->rangeEndRow = endRow;
      u->rangeEndCol = endCol;
      UndoSaveCaret(u, &area);
      UndoEndGroup(u);
      FlushEditRedraw(e, row, 0);
      EditPlaceCaret(e, endRow, endCol, PLACE_SCROLL);
      AfterLineEdit(e);
      return;
    }
  }
  char bytes[8];
  int n = CharBytes(e, ch, asEscape, bytes);
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  // EditInsertBytesAt adjusts its position the same way; doing it here first lets the test for an
  // unchanged end compare against the point really used.
  EditInsertionPoint(t, &row, &col);
  uint32_t line, offset;
  EditLineOf(t, row, col, &line, &offset);
  uint32_t endRow;
  int32_t endCol;
  // At the line limit the character may find no row: nothing changed, nothing to record.
  if (!EditInsertBytesAt(e, row, col, bytes, (uint32_t)n, &endRow, &endCol) && endRow == row && endCol == col) return;
  uint32_t r0;
  int32_t c0;
  EditRowOf(t, line, offset, &r0, &c0);
  InvalidateLineHighlight(e, r0);
  FlushEditRedraw(e, r0, c0);
  UndoState* u = e->undo;
  u->rangeStartRow = r0;
  u->rangeStartCol = c0;
  u->rangeEndRow = endRow;
  u->rangeEndCol = endCol;
  EditPlaceCaret(e, endRow, endCol, PLACE_SCROLL);
  if (e->host->imeFollowCaret) e->host->imeFollowCaret(e->host);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  UndoSaveCaret(u, &area);
  AfterLineEdit(e);
}

// Replaces the character at the caret while trying to keep the display columns of the text after
// it, by padding with a blank or taking a second character. It turns into an insertion where there
// is nothing to replace or where a wide separator can absorb the new character.
void OverwriteCharAtCaret(EditState* e, uint32_t ch, int asEscape) {
  NoteTyped(e, ch, asEscape);
  if (!e->rangeBatch && IsSelectionActive(e, 0)) {
    TypeCharAtAllRanges(e, ch, asEscape);
    return;
  }
  if (!asEscape && KeyInSearchOrBoxTyping(e, ch, 0)) return;
  DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return;
  FillFreeCursorGap(e);
  TextView* v = e->caret;
  CText* t = e->text;
  TextPageStore* s = t->store;
  uint32_t len = TextLen(t, v->nRow);
  // At the end of the row's text only a line end, a wrap or "[EOF]" follows, and none of them may
  // be overwritten.
  if ((uint32_t)v->nCol >= len) {
    InsertCharAtCaret(e, ch, asEscape);
    return;
  }
  // Room for the longest character, eight bytes, and the blank that may pad it.
  char bytes[10];
  int n = CharBytes(e, ch, asEscape, bytes);
  EnsureLinePage(s, v->nRow);
  const char* p = RowBytes(s, v->nRow);
  const char* end = p + len;
  int remove = CharBytesAt(t, p + v->nCol, end);
  int oldCells = Cells(e, p + v->nCol, remove);
  int newCells = Cells(e, bytes, n);
  unsigned char sep = t->layout.commaSeparator ? ',' : '\t';
  // A separator wider than the new character stays and shrinks instead: with stops every 8
  // columns, a letter typed on a tab reaching from column 3 to 8 leaves the tab from 4 to 8. A tab
  // only one cell wide is replaced by that letter.
  if ((unsigned char)p[v->nCol] == sep &&
      ByteToDisplayColumn(t, v->nRow, v->nCol + 1) - ByteToDisplayColumn(t, v->nRow, v->nCol) > newCells) {
    InsertCharAtCaret(e, ch, asEscape);
    return;
  }
  int typed = n;
  if (newCells < oldCells) {
    bytes[n++] = ' ';   // a narrow character over a wide one keeps the columns after it
  } else if (newCells > oldCells && v->nCol + remove < (int)len) {
    // A wide character over a narrow one takes the next narrow one too: two cells typed over the
    // "a" of "abc" remove "ab", and "c" keeps its column. A separator is spared, since removing it
    // would join two fields, and a wide neighbour is not split.
    const char* q = p + v->nCol + remove;
    int next = CharBytesAt(t, q, end);
    if ((next == 1 && (unsigned char)*q != sep) || (next == 4 && Cells(e, q, 4) == 1)) remove += next;
  }
  char removed[16];
  ReplaceBytesAtCaret(e, remove, n, bytes, removed, sizeof removed);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  // The removed bytes are passed along because they are already gone from the text; the range set
  // by ReplaceBytesAtCaret tells what replaced them.
  UndoSaveShortText(e->undo, removed, 1, &area);
  FlushEditRedraw(e, v->nRow, v->nCol);
  // The caret goes past the typed character, not past a blank that pads it.
  uint32_t line, offset, row;
  int32_t col;
  EditLineOf(t, e->undo->rangeStartRow, e->undo->rangeStartCol, &line, &offset);
  EditRowOf(t, line, offset + (uint32_t)typed, &row, &col);
  if (row < s->lastRow && (uint32_t)col >= Len(t, row) && !(s->rows[row].flags & ROW_LINE_END)) {
    row++;
    col = 0;
  }
  EditPlaceCaret(e, row, col, PLACE_SCROLL);
  AfterLineEdit(e);
  if (e->host->imeFollowCaret) e->host->imeFollowCaret(e->host);
}

namespace {

bool Before(uint32_t r0, int32_t c0, uint32_t r1, int32_t c1) { return r0 < r1 || (r0 == r1 && c0 < c1); }

// The selection's moving end goes to (row, col) with the caret; the other end stays.
void ExtendSelectionTo(EditState* e, uint32_t row, int32_t col) {
  ViewDrawState* view = e->view;
  if (view) {
    const ViewSelectionExtent& x = view->selection;
    const bool caretAtStart = view->caretAtSelectionStart != 0;
    const uint32_t fixedRow = (uint32_t)(caretAtStart ? x.endRow : x.startRow);
    const int32_t fixedCol = caretAtStart ? x.endByte : x.startByte;
    // The ends are put in order before they are set. With the fixed end at (5, 10), a move to (5,
    // 4) selects (5, 4) to (5, 10) and marks the caret as standing at the start, so that the next
    // move keeps column 10 fixed.
    const bool before = Before(row, col, fixedRow, fixedCol);
    if (before) EditSetSelection(e, row, col, fixedRow, fixedCol, 0);
    else EditSetSelection(e, fixedRow, fixedCol, row, col, 0);
    view->caretAtSelectionStart = before ? 1 : 0;
  }
  EditPlaceCaret(e, row, col, PLACE_SCROLL);
  if (e->host->selectionMoved) e->host->selectionMoved(e->host);
}

// Whether the character at (row, col) is the typed one: letters without case, a
// double-byte character by its two bytes; a line end matches nothing.
bool TypedCharacterAt(CText* t, uint32_t row, int32_t col, uint32_t ch) {
  TextPageStore* s = t->store;
  const uint32_t len = TextLen(t, row);
  if ((uint32_t)col >= len) return false;
  EnsureLinePage(s, row);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(RowBytes(s, row)) + col;
  if (ch > 0xFF) return (uint32_t)col + 1 < len && p[0] == (ch >> 8) && p[1] == (ch & 0xFF);
  // A lead byte with a byte after it is half of a double-byte character and must not match a
  // single-byte key. Below, only the text's letter is raised to a capital; the caller has to pass
  // ch already raised.
  if (IsLeadByte(t, p[0]) && (uint32_t)col + 1 < len) return false;
  const uint32_t c = p[0] >= 'a' && p[0] <= 'z' ? p[0] - 32u : p[0];
  return c == ch;
}

}  // namespace

// Nonzero means the key was used up, even if only by a beep, and the caller must not insert it.
// Box typing is tried before key search, so a box reaches the search part only when box typing is
// off, the document is read-only or the key is not one it takes.
int KeyInSearchOrBoxTyping(EditState* e, uint32_t ch, int flag) {
  if (!e->selectionExists) return 0;
  const SettingsRecord* settings = EditSettings(e);
  // Without settings both switches stand as a first start leaves them: box typing on.
  const int boxTyping = settings ? settings->fields.env.SrchSel[1] : 1;
  const int keyInSearch = settings ? settings->fields.env.SrchSel[0] : 0;
  // 0xFFFF is no character but the request to delete before the box's left edge. It is taken only
  // while typedCount is above zero and flag is not set.
  if (e->box && boxTyping && !IsDocReadOnly(e) &&
      ((ch >= 32 && ch != 0xFFFF) || ch == '\t' || (ch == 0xFFFF && e->typedCount > 0 && !flag))) {
    BoxTyping(e, ch, 0);
    return 1;
  }
  if (!keyInSearch) return 0;
  if (e->box || e->tsvColumnSelection) {
    EditBeep(e);
    return 1;
  }
  TextView* v = e->caret;
  CText* t = e->text;
  TextPageStore* s = t->store;
  uint32_t row = v->nRow;
  int32_t col = v->nCol;
  if (ch == '\r' || ch == '\n') {
    // Enter goes to the end of the caret's logical line, past the character it stands on;
    // it does not search for a line end, which no row's text holds.
    StepRightAt(v, &row, &col);
    while (row < s->lastRow && !(s->rows[row].flags & ROW_LINE_END)) row++;
    uint32_t end = Len(t, row);
    if (row == s->lastRow) end = end >= 5 ? end - 5 : 0;
    ExtendSelectionTo(e, row, (int32_t)end);
    return 1;
  }
  if (ch < 32 && ch != '\t') {
    EditBeep(e);
    return 1;
  }
  if (ch >= 'a' && ch <= 'z') ch -= 32;
  // The step comes before the test, so the character under the caret is passed over and the same
  // key finds the next match: in "banana" with the caret at column 1, "a" goes to column 3.
  while (StepRightAt(v, &row, &col)) {
    if (TypedCharacterAt(t, row, col, ch)) {
      ExtendSelectionTo(e, row, col);
      return 1;
    }
  }
  // Not found: the caret and the selection stay where the search began.
  EditBeep(e);
  return 1;
}

void TypeCharacter(EditState* e, uint32_t character, int overwrite) {
  if (overwrite) OverwriteCharAtCaret(e, character, 0);
  else InsertCharAtCaret(e, character, 0);
}

// Types one character, or for 0xFFFF deletes one, at the box's left column in each logical line
// that reaches it, all as one undo group. Afterwards the box moves along with the typing, ready
// for the next key.
void BoxTyping(EditState* e, uint32_t ch, int asEscape) {
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1) || IsDocReadOnly(e)) {
    EditBeep(e);
    return;
  }
  CText* t = e->text;
  TextPageStore* s = t->store;
  const ViewSelectionExtent& sel = e->view->selection;
  int32_t left = sel.startColumn < sel.endColumn ? sel.startColumn : sel.endColumn;
  int32_t right = sel.startColumn < sel.endColumn ? sel.endColumn : sel.startColumn;
  char bytes[8];
  int n = ch == 0xFFFF ? 0 : CharBytes(e, ch, asEscape, bytes);
  UndoState* u = e->undo;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  // The group and the three flags stay set until the loop is over, so the loop must be left only
  // by break, never by return.
  UndoBeginGroup(u);
  e->typingIntoBox = 1;
  e->multiEdit = 1;
  e->multiEditByte = 1;
  // The loop counts logical lines and looks up each row anew, because an insertion above can
  // rewrap and shift the rows below.
  uint32_t firstLine = RowToLineNumber(t, r0);
  uint32_t lastLine = RowToLineNumber(t, r1);
  int typed = 0;
  for (uint32_t line = firstLine; line <= lastLine; line++) {
    uint32_t row = LineNumberToRow(t, line);
    // The empty line that "[EOF]" alone makes is no line of the box.
    if (row > s->lastRow || (row == s->lastRow && TextLen(t, row) == 0)) break;
    int32_t col = DisplayColumnToByte(t, row, left);
    // A line that ends left of the box is passed over, not padded: with left at 10, a line whose
    // text ends at display column 6 stays as it is.
    if ((uint32_t)col > TextLen(t, row) || ByteToDisplayColumn(t, row, col) < left) continue;
    if (ch == 0xFFFF) {
      if (col == 0) continue;
      EnsureLinePage(s, row);
      int back = 1;
      const char* p = RowBytes(s, row);
      // Finds the length of the character that ends at col: four bytes for an escape starting
      // exactly at col - 4, two when the byte before col is a trail byte, else one. The whole
      // character must go, or a stray part would remain.
      if (col >= 4 && EscapeStartInRow(t, row, col - 1) == col - 4) back = 4;
      else if (col >= 2 && IsMidCharInRow(t, row, col - 1)) back = 2;
      (void)p;
      u->rangeStartRow = u->rangeEndRow = row;
      u->rangeStartCol = col - back;
      u->rangeEndCol = col;
      UndoSaveText(u, &area);
      DeleteBytesInRow(t, row, (uint32_t)(col - back), (uint32_t)back);
      RewrapLine(t, row);
      typed = 1;
      continue;
    }
    uint32_t endRow;
    int32_t endCol;
    EditInsertBytesAt(e, row, col, bytes, (uint32_t)n, &endRow, &endCol);
    uint32_t sr;
    int32_t sc;
    uint32_t l2, o2;
    // The rewrap may have moved the start, so it is counted back from the end within the line: an
    // end offset of 12 after 2 bytes gives 10.
    EditLineOf(t, endRow, endCol, &l2, &o2);
    EditRowOf(t, l2, o2 - (uint32_t)n, &sr, &sc);
    u->rangeStartRow = sr;
    u->rangeStartCol = sc;
    u->rangeEndRow = endRow;
    u->rangeEndCol = endCol;
    UndoSaveCaret(u, &area);
    if (e->doc->docKind != 1) s->rows[sr].flags |= ROW_CHANGED;
    typed = 1;
  }
  e->multiEdit = 0;
  e->multiEditByte = 0;
  e->typingIntoBox = 0;
  UndoEndGroupEx(u, 0);
  int width = ch == 0xFFFF ? -1 : Cells(e, bytes, n);
  if (typed) {
    // Counts keys, not lines, so a character typed into twenty lines adds 1.
    // KeyInSearchOrBoxTyping reads this count to decide whether a deletion may still be taken.
    e->typedCount += ch == 0xFFFF ? -1 : 1;
    uint32_t a = LineNumberToRow(t, firstLine), b = LineNumberToRow(t, lastLine);
    EditSetSelection(e, a, DisplayColumnToByte(t, a, left + width), b, DisplayColumnToByte(t, b, right + width), 1);
    // The columns are stored after the selection is set from bytes, so the next key starts from
    // the exact display columns. Typing "x" into a box from 4 to 4 leaves it from 5 to 5; a
    // deletion moves both edges back by 1.
    e->view->selection.startColumn = left + width;
    e->view->selection.endColumn = right + width;
  }
  e->pendingRepaint |= REPAINT_ALL;
  FlushEditRedraw(e, r0, 0);
  if (e->caret) MoveCaretToColumn(e->caret, LineNumberToRow(t, firstLine), left + (typed ? width : 0), PLACE_SCROLL);
  NoteEditDone(e);
}

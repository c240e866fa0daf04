/*
 * Inserts a line break, or a line above the caret's, and works out the blanks the new line starts
 * with. Lines are read as logical lines, their wrapped rows joined, into 4096-byte buffers. The
 * indentation is either a copy of the blanks before the caret or, after a "{", one level more than
 * the statement that opened the block, found by walking back over unbalanced parentheses. Those
 * helpers read the caret's position, so callers move the caret first and put it back before the
 * text goes in. A switch flag passes from the search to the indentation as file state.
 */
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/ViewDrawState.h"
#include "highlight/ColorRuns.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/Edit.h"
#include "edit/EditInt.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

// Raised by IsBlockKeywordLine, cleared when FindBlockIndent starts and read by ComputeLineIndent
// right after that search, so it speaks for the latest search alone.
int g_switchBlock;   // the block found last opened after a "switch" line

// A logical line's bytes (its rows joined), "[EOF]" left out; at most cap - 1 bytes.
int LineBytes(CText* t, uint32_t row, char* out, int cap) {
  TextPageStore* s = t->store;
  LineStartRow(t, &row);
  int n = 0;
  for (uint32_t r = row; r <= s->lastRow; r++) {
    EnsureLinePage(s, r);
    uint32_t len = RowLength(&s->rows[r]);
    if (r == s->lastRow) len = len >= 5 ? len - 5 : 0;
    // Keeps one byte for the closing zero: with cap 4096 at most 4095 bytes are copied. Once the
    // buffer is full, later rows add nothing.
    if (n + (int)len >= cap) len = (uint32_t)(cap - 1 - n);
    memcpy(out + n, RowBytes(s, r), len);
    n += (int)len;
    if (s->rows[r].flags & ROW_LINE_END) break;
  }
  out[n] = 0;
  return n;
}

// The fallback of 8 also keeps the divisions by the tab width away from zero.
int TabWidth(CText* t) { return t->layout.tabWidth > 0 ? t->layout.tabWidth : 8; }

// Leading blanks of a line: bytes and display columns.
int LeadingBlanks(CText* t, const char* p, int n, int fullWidth, int* columns) {
  int i = 0, c = 0;
  while (i < n) {
    if (p[i] == ' ') {
      c++;
      i++;
    } else if (p[i] == '\t') {
      // A tab goes to the next tab stop: at width 4, column 5 becomes (5 / 4 + 1) * 4 = 8, and
      // column 4 becomes 8 too.
      c = (c / TabWidth(t) + 1) * TabWidth(t);
      i++;
    } else if (fullWidth && i + 1 < n && (unsigned char)p[i] == 0x81 && (unsigned char)p[i + 1] == 0x40) {
      c += 2;
      i += 2;
    } else {
      break;
    }
  }
  if (columns) *columns = c;
  return i;
}

int Keyword(CText* t, const char* p, int n, const char* word) {
  int k = (int)strlen(word);
  if (n < k || memcmp(p, word, (size_t)k) != 0) return 0;
  // The word must end here: "for" does not match "format". Testing k == n first avoids reading
  // past the text.
  return k == n || !IsIdentCharByte(t, (unsigned char)p[k]);
}

int IsKeywordText(CText* t, const char* p, int n, int* isSwitch) {
  // The order of the words does not matter, since Keyword wants a word end: "foreach" is not taken
  // for "for".
  static const char* const kWords[] = {"if", "do", "while", "foreach", "for", "switch", "class", "enum",
                                       "struct", "try", "TRY", "catch"};
  *isSwitch = 0;
  if (n > 0 && (*p == '{' || *p == '}')) return 1;
  for (const char* w : kWords)
    if (Keyword(t, p, n, w)) {
      *isSwitch = strcmp(w, "switch") == 0;
      return 1;
    }
  if (Keyword(t, p, n, "static")) {
    int i = 6;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
    if (i > 6 && Keyword(t, p + i, n - i, "struct")) return 1;
  }
  return 0;
}

// Expects the first row of a line: the row above it then belongs to the line before. The first
// line counts as its own predecessor.
uint32_t PrevLineStart(CText* t, uint32_t lineStart) {
  if (lineStart == 0) return 0;
  uint32_t r = lineStart - 1;
  LineStartRow(t, &r);
  return r;
}

int Smart(EditState* e) {
  SettingsRecord* s = EditSettings(e);
  return s ? s->fields.config.more.Indent : 0;
}

}  // namespace

int IsBlockKeywordLine(EditState* e, uint32_t row, const char* bytes, int length, int column) {
  int isSwitch = 0;
  int k = IsKeywordText(e->text, bytes + column, length - column, &isSwitch);
  // A "{" on a line of its own belongs to the statement above, so the line before is looked at for
  // "switch".
  if (k && bytes[column] == '{' && row > 0) {
    char prev[4096];
    uint32_t start = row;
    LineStartRow(e->text, &start);
    int n = LineBytes(e->text, PrevLineStart(e->text, start), prev, sizeof prev);
    int lead = LeadingBlanks(e->text, prev, n, 0, nullptr);
    if (Keyword(e->text, prev + lead, n - lead, "switch")) isSwitch = 1;
  }
  // Raised here but not lowered, so a switch seen on one line is kept while the search goes on to
  // others.
  if (isSwitch) g_switchBlock = 1;
  return k;
}

// True for "done:" and "default :", not for "case 1:" or "done: x". Empty lines and lines starting
// with "#" count as well, because ComputeCloseBraceIndent passes over all of them when it looks
// for a statement's level.
int IsLabelLine(EditState* e, uint32_t row) {
  char b[4096];
  int n = LineBytes(e->text, row, b, sizeof b);
  int i = LeadingBlanks(e->text, b, n, 0, nullptr);
  if (i == n || b[i] == '#') return 1;
  int j = i;
  while (j < n && IsIdentCharByte(e->text, (unsigned char)b[j])) j++;
  if (j == i) return 0;
  while (j < n && (b[j] == ' ' || b[j] == '\t')) j++;
  return j + 1 == n && b[j] == ':';
}

int IsBlankBeforeCaret(EditState* e) {
  TextView* v = e->caret;
  CText* t = e->text;
  // A wrapped row has text of its line above it, so the answer there is no without looking
  // further.
  if (!IsLineStartRow(t, v->nRow)) return 0;
  EnsureLinePage(t->store, v->nRow);
  const char* p = RowBytes(t->store, v->nRow);
  unsigned char sep = t->layout.commaSeparator ? ',' : '\t';
  for (int i = 0; i < v->nCol && i < (int)RowLength(&t->store->rows[v->nRow]); i++)
    if (p[i] != ' ' && p[i] != '\t' && (unsigned char)p[i] != sep) return 0;
  return 1;
}

// Returns the level of the line where the statement before the caret began, or -1 when none is
// found. With tab width 4 and the caret after the "{" of "    if (a &&" / "        b) {", the
// second line gives balance -1, the first brings it to 0, and its 4 columns give level 1.
int FindBlockIndent(EditState* e, int anyCharacter) {
  (void)anyCharacter;
  CText* t = e->text;
  TextView* v = e->caret;
  g_switchBlock = 0;
  uint32_t lineStart = v->nRow;
  LineStartRow(t, &lineStart);
  uint32_t line = RowToLineNumber(t, v->nRow);
  uint32_t lineOffset;
  uint32_t tmp;
  EditLineOf(t, v->nRow, v->nCol, &tmp, &lineOffset);
  int balance = 0;
  // Text behind the caret does not count on the caret's line; the -1 set further down lets earlier
  // lines be read whole.
  int limit = (int)lineOffset;
  for (;;) {
    char b[4096];
    uint32_t row = LineNumberToRow(t, line);
    int n = LineBytes(t, row, b, sizeof b);
    if (limit >= 0 && limit < n) n = limit;
    int lead = LeadingBlanks(t, b, n, 0, nullptr);
    char quote = 0;
    for (int i = 0; i < n; i++) {
      char c = b[i];
      // The second byte of a double-byte character can have the value of a backslash, so it must
      // not reach the tests below.
      if (IsLeadByte(t, (unsigned char)c)) {
        i++;
        continue;
      }
      if (quote) {
        if (c == '\\') i++;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        balance++;
      } else if (c == ')') {
        balance--;
      }
    }
    int cols = 0;
    LeadingBlanks(t, b, n, 0, &cols);
    // IsBlockKeywordLine comes first so that it runs even when the balance is 0: that call raises
    // g_switchBlock.
    if (IsBlockKeywordLine(e, row, b, n, lead) || balance == 0 || line <= 1) {
      if (balance != 0) return -1;
      // Partial levels are dropped: 6 columns at tab width 4 are level 1.
      return t->layout.columnMode ? lead : cols / TabWidth(t);
    }
    // A parenthesis is still open before the caret, and earlier lines are not searched for its
    // end.
    if (balance > 0) return -1;
    // The statement began on an earlier line: skip preprocessor and empty lines.
    do {
      line--;
      row = LineNumberToRow(t, line);
      n = LineBytes(t, row, b, sizeof b);
    } while (line > 1 && (n == 0 || b[0] == '#'));
    limit = -1;
  }
}

namespace {

// Whether the byte at `offset` of logical line `line` is coloured as a comment.
bool IsCommentByte(EditState* e, uint32_t line, int offset) {
  CaretHost* host = e->caret ? e->caret->host : nullptr;
  // Without colouring no byte counts as a comment, and comment text is then treated as code.
  if (!host || !host->colorAttrAt) return false;
  uint32_t row;
  int32_t col;
  EditRowOf(e->text, line, (uint32_t)offset, &row, &col);
  return (host->colorAttrAt(host, row, col) & CLASS_MASK) == CLASS_COMMENT;
}

}  // namespace

// Writes the blanks to dest, zero-terminated and cut to destSize - 1, and returns their byte
// count; width receives display columns, or the count itself in column mode.
int ComputeLineIndent(EditState* e, int flags, char* dest, int destSize, int* width) {
  CText* t = e->text;
  TextView* v = e->caret;
  SettingsRecord* s = EditSettings(e);
  char b[4096];
  uint32_t start = v->nRow;
  LineStartRow(t, &start);
  int n = LineBytes(t, start, b, sizeof b);
  uint32_t line, offset;
  EditLineOf(t, v->nRow, v->nCol, &line, &offset);
  int upTo = (int)offset < n ? (int)offset : n;
  if (flags & INDENT_SMART_C) {
    // The last code before the caret: blanks and a trailing comment are passed over, back
    // into earlier lines when the comment began there.
    char code[4096];
    // A copy, because the walk back overwrites it with earlier lines while b must keep the caret's
    // line for the plain indentation at the end.
    memcpy(code, b, (size_t)n + 1);
    uint32_t codeLine = line;
    int i = upTo;
    for (int lines = 0; lines < 1000; lines++) {
      while (i > 0 && (code[i - 1] == ' ' || code[i - 1] == '\t' || IsCommentByte(e, codeLine, i - 1))) i--;
      if (i > 0 || codeLine <= 1 || !IsCommentByte(e, codeLine, 0)) break;
      codeLine--;
      i = LineBytes(t, LineNumberToRow(t, codeLine), code, sizeof code);
    }
    if (i > 0 && code[i - 1] == '{' && !IsInsideMultiByte(t, code, i - 1)) {
      // The block's level is that of the line holding the "{", which a comment may have
      // put lines above the caret.
      const uint32_t caretRow = v->nRow;
      const int32_t caretCol = v->nCol;
      if (codeLine != line) {
        uint32_t braceRow;
        int32_t braceCol;
        EditRowOf(t, codeLine, (uint32_t)i, &braceRow, &braceCol);
        // FindBlockIndent starts from the caret, so the caret is put just behind the "{" for the
        // call and returned afterwards.
        SetCaretRowCol(v, braceRow, braceCol);
      }
      int level = FindBlockIndent(e, 0);
      if (codeLine != line) SetCaretRowCol(v, caretRow, caretCol);
      if (level >= 0) {
        // A "{" on a line of level 1 gives two separators, 8 columns at tab width 4. With SwitchNo
        // set, the lines of a switch block stay at the level of the switch. Level -1 falls through
        // to the plain copy.
        int count = level + 1;
        if (g_switchBlock && s && s->fields.env.SwitchNo) count = level;
        if (count >= destSize) count = destSize - 1;
        char sep = t->layout.commaSeparator && t->layout.columnMode ? ',' : '\t';
        memset(dest, sep, (size_t)count);
        dest[count] = 0;
        if (width) *width = t->layout.columnMode ? count : count * TabWidth(t);
        return count;
      }
    }
  }
  int cols = 0;
  int k = LeadingBlanks(t, b, upTo, (flags & INDENT_FULL_WIDTH) != 0, &cols);
  if (k >= destSize) k = destSize - 1;
  memcpy(dest, b, (size_t)k);
  dest[k] = 0;
  if (width) *width = t->layout.columnMode ? k : cols;
  return k;
}

// Returns a level, not a text. A line that starts with a block keyword or a brace gives its own
// level; otherwise the "{" ends a statement that may span several lines, and the lines above are
// searched for its start.
int ComputeCloseBraceIndent(EditState* e) {
  CText* t = e->text;
  TextView* v = e->caret;
  // The "{" the brace closes: scanned back through the text, braces counted.
  uint32_t line = RowToLineNumber(t, v->nRow);
  uint32_t tmp, offset;
  EditLineOf(t, v->nRow, v->nCol, &tmp, &offset);
  // Counts closed blocks passed on the way back: in "{ a { }" the "}" makes it 1, the inner "{"
  // returns it to 0, and the outer "{", met at 0, is the match.
  int depth = 0;
  uint32_t braceLine = 0;
  char b[4096];
  for (uint32_t l = line; l >= 1 && !braceLine; l--) {
    int n = LineBytes(t, LineNumberToRow(t, l), b, sizeof b);
    if (l == line && (int)offset < n) n = (int)offset;
    for (int i = n - 1; i >= 0; i--) {
      if (i > 0 && IsInsideMultiByte(t, b, i)) continue;
      if (b[i] == '}') depth++;
      else if (b[i] == '{' && depth-- == 0) {
        braceLine = l;
        break;
      }
    }
  }
  int caretLevel = t->layout.columnMode ? v->nCol : ByteToDisplayColumn(t, v->nRow, v->nCol) / TabWidth(t);
  // With no match, or a match on the caret's own line, the brace keeps the level it is typed at.
  if (!braceLine || braceLine == line) return caretLevel;
  auto levelOf = [&](const char* p, int n) {
    int cols = 0;
    int k = LeadingBlanks(t, p, n, 0, &cols);
    return t->layout.columnMode ? k : cols / TabWidth(t);
  };
  int n = LineBytes(t, LineNumberToRow(t, braceLine), b, sizeof b);
  int lead = LeadingBlanks(t, b, n, 0, nullptr);
  int sw;
  if (IsKeywordText(t, b + lead, n - lead, &sw)) return levelOf(b, n);
  int smallest = levelOf(b, n);
  int below = smallest;
  for (uint32_t l = braceLine - 1; l >= 1; l--) {
    uint32_t row = LineNumberToRow(t, l);
    if (IsLabelLine(e, row)) continue;
    n = LineBytes(t, row, b, sizeof b);
    // An enclosing block opens here, so the answer is the level of the line read last, the topmost
    // one below it that is not skipped as a label.
    if (memchr(b, '{', (size_t)n)) return below;
    below = levelOf(b, n);
    if (below < smallest) smallest = below > 254 ? 254 : below;
  }
  return smallest;
}

void InsertNewline(EditState* e) {
  if (KeyInSearchOrBoxTyping(e, '\r', 0)) return;
  // With several ranges each place gets a bare "\n"; the indentation below is for the single
  // caret.
  if (!e->rangeBatch && IsSelectionActive(e, 0)) {
    InsertNewlineAtAllRanges(e);
    return;
  }
  DeleteSelectionIfEditable(e);
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  CText* t = e->text;
  SettingsRecord* s = EditSettings(e);
  uint32_t len = RowLength(&t->store->rows[v->nRow]);
  if (v->nRow == t->store->lastRow) len = len >= 5 ? len - 5 : 0;   // "[EOF]" is no text
  int beyond = (uint32_t)v->nCol > len;
  // The caret can stand past the end of the text; the break belongs at the end, so no gap is
  // filled.
  if (beyond) SetCaretRowCol(v, v->nRow, (int32_t)len);
  int flags = Smart(e);
  char indent[1024] = "";
  char plain[1024] = "";
  int plainWidth = 0, width = 0;
  int plainBytes = 0;
  // Needed even for smart indentation: its width is compared below, and its byte count decides
  // whether the old line is emptied.
  if (flags) plainBytes = ComputeLineIndent(e, flags & ~INDENT_SMART_C, plain, sizeof plain, &plainWidth);
  if (flags & INDENT_SMART_C) {
    ComputeLineIndent(e, flags, indent, sizeof indent, &width);
    if (s && s->fields.config.more.TabInsertsSpaces && !t->layout.columnMode) {
      // Equal widths keep the line's own mix of tabs and spaces; otherwise the smart width is
      // written as spaces, 8 columns as 8 spaces.
      if (width == plainWidth) {
        strcpy(indent, plain);
      } else {
        int w = width < (int)sizeof indent - 1 ? width : (int)sizeof indent - 1;
        memset(indent, ' ', (size_t)w);
        indent[w] = 0;
      }
    }
  } else if (flags) {
    strcpy(indent, plain);
  }
  UndoState* u = e->undo;
  // The plain indentation was copied up to the caret at most, so it reaches nCol only when nothing
  // but blanks stands before the caret.
  int strip = s && s->fields.env.StripEmptySpace && IsLineStartRow(t, v->nRow) && plainBytes > 0 &&
              plainBytes >= v->nCol;
  if (beyond && s && s->fields.config.FreeCursor && s->fields.env.StripEmptySpace) indent[0] = 0;
  if (strip) UndoBeginGroup(u);
  uint32_t oldRow = v->nRow;
  char text[1030];
  text[0] = '\n';
  strcpy(text + 1, indent);
  e->cursorFixOverride = 1;
  e->newlineFlag = 1;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  const int ok = InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0);
  e->cursorFixOverride = 0;
  if (InsertWasRefused(e, ok)) {
    // No row for the break: the document stays as it was, unmodified, with nothing to undo.
    if (strip) UndoEndGroupEx(u, 0);
    e->newlineFlag = 0;
    return;
  }
  UndoSaveCaret(u, &area);
  if (strip) {
    // The old line held only its indentation: it is left empty, in the same undo step.
    uint32_t row = v->nRow;
    int32_t col = v->nCol;
    uint32_t line, offset;
    // Kept as line and offset, because emptying the old line may change the row numbers; it is
    // turned back into a row and column afterwards.
    EditLineOf(t, row, col, &line, &offset);
    uint32_t r = oldRow;
    LineStartRow(t, &r);
    u->rangeStartRow = u->rangeEndRow = r;
    u->rangeStartCol = 0;
    u->rangeEndCol = plainBytes;
    // The text is saved before DeleteRangeCore takes it out, from the range just set in the undo
    // state.
    UndoSaveText(u, &area);
    DeleteRangeCore(e, r, r, 0, plainBytes, 1, 1, 0);
    EditRowOf(t, line - 0, offset, &row, &col);
    EditPlaceCaret(e, row, col, PLACE_SCROLL);
    UndoEndGroup(u);
  }
  RefreshRangeEndRows(e);
  e->newlineFlag = 0;
  if (e->host->imeFollowCaret) e->host->imeFollowCaret(e->host);
  ScheduleAutoRelayout(e);
}

void InsertLineAbove(EditState* e) {
  if (!CheckSelection(e)) return;
  TextView* v = e->caret;
  CText* t = e->text;
  uint32_t start = v->nRow;
  LineStartRow(t, &start);
  SetCaretRowCol(v, start, 0);
  // The new line goes above, so it copies this line's level even when the line ends in "{".
  int flags = Smart(e) & ~INDENT_SMART_C;
  char indent[1024] = "";
  int w = 0;
  int32_t startEnd = (int32_t)RowLength(&t->store->rows[start]);
  if (start == t->store->lastRow) startEnd = startEnd >= 5 ? startEnd - 5 : 0;
  // ComputeLineIndent copies blanks only up to the caret: at column 0 it would find none. The
  // caret goes back to 0 afterwards, where the text is inserted.
  SetCaretRowCol(v, start, startEnd);
  if (flags) ComputeLineIndent(e, flags, indent, sizeof indent, &w);
  SetCaretRowCol(v, start, 0);
  char text[1030];
  strcpy(text, indent);
  strcat(text, "\n");
  UndoState* u = e->undo;
  SearchAreaRange area;
  EditSearchArea(e, &area);
  e->cursorFixOverride = 1;
  const int ok = InsertTextBlock(e, text, INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, 0, 0);
  e->cursorFixOverride = 0;
  if (InsertWasRefused(e, ok)) return;
  UndoSaveCaret(u, &area);
  uint32_t row;
  int32_t col;
  uint32_t line = RowToLineNumber(t, u->rangeStartRow);
  // The caret ends behind the copied blanks of the new line, at offset 4 for an indentation of
  // four spaces.
  EditRowOf(t, line, (uint32_t)strlen(indent), &row, &col);
  EditPlaceCaret(e, row, col, PLACE_SCROLL);
  AfterLineEdit(e);
}

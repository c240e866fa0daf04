#include "edit/EditLines.h"

#include <string.h>

#include <string>

#include "platform/CheckedAlloc.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "text/CharClass.h"
#include "edit/Clipboard.h"
#include "edit/EditInt.h"
#include "text/Rows.h"
#include "text/TextStore.h"

namespace {

constexpr int32_t kEofMarkBytes = 5;

// Text copied out of the store; a refused allocation throws, and the entry point reports
// it and fails the command.
using Bytes = std::basic_string<char, std::char_traits<char>, CheckedStdAllocator<char>>;

TextPageStore* Store(EditState* e) { return e->text->store; }
uint32_t LastRow(EditState* e) { return Store(e)->lastRow; }
bool EndsLine(EditState* e, uint32_t row) { return (Store(e)->rows[row].flags & ROW_LINE_END) != 0; }

// Bytes of a row, made resident; length 0 when its page cannot be read. The last row's
// "[EOF]" is not counted.
const char* RowText(EditState* e, uint32_t row, int32_t* length) {
  TextPageStore* s = Store(e);
  *length = 0;
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return "";
  int32_t n = (int32_t)RowLength(&s->rows[row]);
  if (row == s->lastRow) n = n >= kEofMarkBytes ? n - kEofMarkBytes : 0;
  *length = n;
  return RowBytes(s, row);
}

uint32_t CaretRow(EditState* e) { return e->caret ? e->caret->nRow : 0; }

void PlaceCaret(EditState* e, uint32_t row, int32_t col) { EditPlaceCaret(e, row, col, PLACE_SCROLL_QUIET); }

// The line end a row of the document carries, as bytes the insertion turns back into
// the same kind ("" for the default kind, which the caller inserts as "\n" without
// keeping kinds).
const char* LineEndBytes(uint32_t flags) {
  const bool cr = (flags & ROW_CR) != 0, lf = (flags & ROW_LF) != 0;
  return cr && lf ? "\r\n" : cr ? "\r" : "\n";
}

bool HasOwnLineEnds(EditState* e, uint32_t first, uint32_t last) {
  for (uint32_t r = first; r <= last && r < LastRow(e); ++r)
    if (EndsLine(e, r) && (Store(e)->rows[r].flags & (ROW_CR | ROW_LF))) return true;
  return false;
}

// The text of rows first..(endRow, endCol) with their line ends.
Bytes RangeText(EditState* e, uint32_t first, uint32_t endRow, int32_t endCol) {
  Bytes out;
  for (uint32_t r = first; r <= endRow; ++r) {
    int32_t len;
    const char* p = RowText(e, r, &len);
    if (r == endRow) {
      out.append(p, (size_t)(endCol < len ? endCol : len));
      break;
    }
    out.append(p, (size_t)len);
    if (EndsLine(e, r)) out += LineEndBytes(Store(e)->rows[r].flags);
  }
  return out;
}

// Inserts text at a position as one recorded insertion; the caret ends after it.
int InsertAt(EditState* e, uint32_t row, int32_t col, const Bytes& text, int keepLineEnds) {
  SearchAreaRange area;
  EditSearchArea(e, &area);
  SetCaretRowCol(e->caret, row, col);
  int ok = InsertTextBlock(e, text.c_str(), INSERT_ANY_BREAK, INSERT_NORMAL, nullptr, keepLineEnds, 1);
  UndoSaveCaret(e->undo, &area);
  RefreshRangeEndRows(e);
  return ok;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

int32_t LeadingBlanks(const char* p, int32_t len) {
  int32_t n = 0;
  while (n < len && IsBlank((unsigned char)p[n])) ++n;
  return n;
}

// The text of a whole logical line (its rows joined), without its line end.
Bytes LineText(EditState* e, uint32_t first, uint32_t last) {
  Bytes out;
  for (uint32_t r = first; r <= last; ++r) {
    int32_t len;
    const char* p = RowText(e, r, &len);
    out.append(p, (size_t)len);
  }
  return out;
}

// The last character of the line, by character steps (escapes and double-byte characters whole).
uint32_t LastCharacter(EditState* e, const Bytes& line) {
  const char* p = line.data();
  const char* end = p + line.size();
  uint32_t last = 0;
  while (p < end) {
    const int n = CharBytesAt(e->text, p, end);
    last = n == 2 ? ((uint32_t)(unsigned char)p[0] << 8) | (unsigned char)p[1] : (unsigned char)p[0];
    p += n > 0 ? n : 1;
  }
  return last;
}

// A full stop, question or exclamation mark, half or full width, ends a sentence.
bool EndsSentence(EditState* e, const Bytes& line) {
  const uint32_t c = LastCharacter(e, line);
  return c == '!' || c == '.' || c == '?' || c == 0x8142 || c == 0x8148;
}

int32_t WordWidth(EditState* e, const Bytes& text, size_t from) {
  const char* p = text.data() + from;
  const char* end = text.data() + text.size();
  int32_t width = 0;
  while (p < end && *p != ' ' && *p != '\t') {
    const int n = CharBytesAt(e->text, p, end);
    width += n == 2 ? 2 : 1;
    p += n > 0 ? n : 1;
  }
  return width;
}

}  // namespace

void LogicalLineRows(EditState* e, uint32_t row, uint32_t* first, uint32_t* last) {
  const uint32_t lastRow = LastRow(e);
  if (row > lastRow) row = lastRow;
  uint32_t a = row;
  while (a > 0 && !EndsLine(e, a - 1)) --a;
  uint32_t b = row;
  while (b < lastRow && !EndsLine(e, b)) ++b;
  *first = a;
  *last = b;
}

void LineSelectionEnd(EditState* e, uint32_t row, uint32_t* endRow, int32_t* endCol) {
  uint32_t first, last;
  LogicalLineRows(e, row, &first, &last);
  const CaretEditableRange* range = EditableRange(e);
  int32_t len;
  if (range && last >= range->last) {
    RowText(e, range->last, &len);
    *endRow = range->last;
    *endCol = len;
  } else if (last >= LastRow(e)) {
    RowText(e, LastRow(e), &len);
    *endRow = LastRow(e);
    *endCol = len;
  } else {
    *endRow = last + 1;
    *endCol = 0;
  }
}

int ExtendSelectionToLines(EditState* e) {
  uint32_t r0, r1;
  int32_t c0, c1;
  if (!EditSelectionRange(e, &r0, &c0, &r1, &c1)) return 0;
  uint32_t first, last;
  LogicalLineRows(e, r0, &first, &last);
  uint32_t endRow = r1;
  int32_t endCol = c1;
  const bool endsAtLineStart = c1 == 0 && r1 > r0 && EndsLine(e, r1 - 1);
  if (!endsAtLineStart) LineSelectionEnd(e, r1, &endRow, &endCol);
  EditSetSelection(e, first, 0, endRow, endCol, 0);
  if (e->caret) PlaceCaret(e, endRow, endCol);
  return 1;
}

void SelectLine(EditState* e, int withSelection) {
  if (withSelection && e->selectionExists) {
    ExtendSelectionToLines(e);
    return;
  }
  if (e->selectionExists) EditClearSelection(e);
  uint32_t first, last, endRow;
  int32_t endCol;
  LogicalLineRows(e, CaretRow(e), &first, &last);
  LineSelectionEnd(e, CaretRow(e), &endRow, &endCol);
  EditSetSelection(e, first, 0, endRow, endCol, 0);
  PlaceCaret(e, first, 0);
}

int CopyLineCommand(EditState* e, ClipHost* h, int withSelection) {
  if (withSelection && e->selectionExists) {
    SelectLine(e, 1);
    return CopyCommand(e, h, 0, 0);
  }
  const uint32_t row = CaretRow(e);
  const int32_t col = e->caret ? e->caret->nCol : 0;
  SelectLine(e, 0);
  const int copied = CopySelectionToClipboard(e, h, 0);
  EditClearSelection(e);
  PlaceCaret(e, row, col);
  return copied;
}

void CutLineCommand(EditState* e, int withSelection) {
  SelectLine(e, withSelection);
  CutCommand(e);
}

uint32_t BeginLineSelection(EditState* e, int withSelection) {
  if (!(withSelection && e->selectionExists)) {
    SelectLine(e, 0);
    return CaretRow(e);
  }
  ExtendSelectionToLines(e);
  uint32_t r0, r1;
  int32_t c0, c1;
  EditSelectionRange(e, &r0, &c0, &r1, &c1);
  if (CaretRow(e) != r0) return r0;
  const CaretEditableRange* range = EditableRange(e);
  const bool atEnd = r1 == LastRow(e) || (range && r1 == range->last);
  return atEnd || r1 == 0 ? r1 : r1 - 1;
}

static int DuplicateLines(EditState* e, int withSelection) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return 0;
  }
  const bool selected = withSelection && e->selectionExists;
  if (selected) ExtendSelectionToLines(e);
  uint32_t first, endRow;
  int32_t firstCol, endCol;
  if (selected) {
    EditSelectionRange(e, &first, &firstCol, &endRow, &endCol);
  } else {
    uint32_t last;
    LogicalLineRows(e, CaretRow(e), &first, &last);
    LineSelectionEnd(e, CaretRow(e), &endRow, &endCol);
  }
  const uint32_t caretRow = CaretRow(e);
  const int32_t caretCol = e->caret ? e->caret->nCol : 0;
  Bytes text = RangeText(e, first, endRow, endCol);
  // A range that runs up to "[EOF]" has no line end of its own: the copy needs one before it.
  const bool toEnd = endCol != 0 || endRow == first;
  if (toEnd) {
    uint32_t previous = endRow > 0 ? endRow - 1 : 0;
    text.insert(0, first > 0 ? LineEndBytes(Store(e)->rows[previous].flags) : "\n");
  }
  const int keep = HasOwnLineEnds(e, first, endRow) ? 1 : 0;
  UndoBeginGroup(e->undo);
  if (e->selectionExists) EditClearSelection(e);
  const int ok = InsertAt(e, endRow, endCol, text, keep);
  UndoEndGroup(e->undo);
  if (selected) {
    EditSetSelection(e, first, 0, endRow, endCol, 0);
    PlaceCaret(e, endRow, endCol);
  } else {
    PlaceCaret(e, caretRow, caretCol);
  }
  e->pendingRepaint |= REPAINT_FROM_ROW;
  FlushEditRedraw(e, first, 0);
  return ok;
}

int FormLines(EditState* e) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return 0;
  }
  if (!e->selectionExists) SelectLine(e, 0);
  else ExtendSelectionToLines(e);
  uint32_t r0, r1;
  int32_t c0, c1;
  EditSelectionRange(e, &r0, &c0, &r1, &c1);
  EditClearSelection(e);
  // Rows of the selection's lines: up to the row before its end, or the end row itself
  // when the selection reached "[EOF]" or the end of the editable range.
  uint32_t lastRow = (c1 == 0 && r1 > r0) ? r1 - 1 : r1;
  const uint32_t caretRow = CaretRow(e);
  int breaks = 0;
  UndoBeginGroup(e->undo);
  // From the bottom up, so that the rows still to be visited keep their numbers.
  for (uint32_t r = lastRow; r > r0; --r) {
    if (EndsLine(e, r - 1)) continue;
    const char* end = LineEndBytes(0);
    uint32_t first, last;
    LogicalLineRows(e, r, &first, &last);
    if (last < LastRow(e)) end = LineEndBytes(Store(e)->rows[last].flags);
    const int keep = HasOwnLineEnds(e, last, last) ? 1 : 0;
    // At the end of the row before: the same place in the line, and the one the
    // insertion takes as it stands.
    int32_t len;
    RowText(e, r - 1, &len);
    InsertAt(e, r - 1, len, end, keep);
    ++breaks;
  }
  UndoEndGroup(e->undo);
  PlaceCaret(e, caretRow < r0 ? caretRow : r0, 0);
  e->pendingRepaint |= REPAINT_FROM_ROW;
  FlushEditRedraw(e, r0, 0);
  return breaks > 0;
}

static int CanJoin(EditState* e, uint32_t row, int32_t* dropBytes) {
  *dropBytes = 0;
  uint32_t first, last;
  LogicalLineRows(e, row, &first, &last);
  if (last >= LastRow(e)) return 0;
  uint32_t nextFirst, nextLast;
  LogicalLineRows(e, last + 1, &nextFirst, &nextLast);
  const Bytes line = LineText(e, first, last);
  const Bytes next = LineText(e, nextFirst, nextLast);
  if (EndsSentence(e, line)) return 0;
  const int32_t blanks = LeadingBlanks(line.data(), (int32_t)line.size());
  const int32_t nextBlanks = LeadingBlanks(next.data(), (int32_t)next.size());
  if (blanks == (int32_t)line.size() || nextBlanks == (int32_t)next.size()) return 0;
  if (blanks != nextBlanks || memcmp(line.data(), next.data(), (size_t)blanks) != 0) return 0;
  *dropBytes = nextBlanks;
  if (last > first) return 1;
  const int32_t wrap = e->text->layout.wrapColumn;
  const int32_t width = ByteToDisplayColumn(e->text, first, (int32_t)line.size());
  if (wrap <= 0 || width >= wrap) return 1;
  // The line broke early when the next line's first word would not have fitted after it.
  const int32_t wordWidth = WordWidth(e, next, (size_t)nextBlanks);
  return width + 1 + wordWidth > wrap;
}

static int JoinLines(EditState* e) {
  if (IsDocReadOnly(e)) {
    EditBeep(e);
    return 0;
  }
  if (!e->selectionExists) return 0;
  ExtendSelectionToLines(e);
  uint32_t r0, r1;
  int32_t c0, c1;
  EditSelectionRange(e, &r0, &c0, &r1, &c1);
  EditClearSelection(e);
  // The first rows of the selection's lines.
  const uint32_t lastRow = (c1 == 0 && r1 > r0) ? r1 - 1 : r1;
  CheckedVector<uint32_t> lineStarts;
  for (uint32_t r = r0; r <= lastRow;) {
    uint32_t first, last;
    LogicalLineRows(e, r, &first, &last);
    lineStarts.push_back(first);
    r = last + 1;
  }
  const int lines = (int)lineStarts.size();
  int joins = 0;
  bool failed = false;
  UndoBeginGroup(e->undo);
  try {
    SearchAreaRange area;
    EditSearchArea(e, &area);
    for (int i = lines - 2; i >= 0; --i) {
      int32_t drop;
      if (!CanJoin(e, lineStarts[i], &drop)) continue;
      uint32_t first, last;
      LogicalLineRows(e, lineStarts[i], &first, &last);
      int32_t len;
      RowText(e, last, &len);
      const uint32_t nextRow = last + 1;
      UndoState* u = e->undo;
      u->rangeStartRow = last;
      u->rangeStartCol = len;
      u->rangeEndRow = nextRow;
      u->rangeEndCol = drop;
      SetCaretRowCol(e->caret, last, len);
      UndoSaveText(u, &area);
      DeleteTextRange(e, last, nextRow, len, drop, 0, 1);
      ++joins;
    }
  } catch (const std::bad_alloc&) {
    failed = true;   // the joins made so far stay, each recorded
  }
  UndoEndGroup(e->undo);
  PlaceCaret(e, r0, 0);
  e->pendingRepaint |= REPAINT_FROM_ROW;
  FlushEditRedraw(e, r0, 0);
  if (failed) throw std::bad_alloc();
  return joins > 0;
}

int DuplicateLineCommand(EditState* e, int withSelection) {
  try {
    return DuplicateLines(e, withSelection);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);
    return 0;
  }
}

int CanJoinWithNext(EditState* e, uint32_t row, int32_t* dropBytes) {
  try {
    return CanJoin(e, row, dropBytes);
  } catch (const std::bad_alloc&) {
    *dropBytes = 0;
    return 0;
  }
}

int UnformLines(EditState* e) {
  try {
    return JoinLines(e);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);
    return 0;
  }
}

int ReplaceInLogicalLine(EditState* e, uint32_t row, int32_t offset, int32_t length, const char* text,
                         int32_t textLength, int afterIndent) {
  if (!e || !e->text || !e->text->store || row > LastRow(e) || offset < 0 || length < 0 || textLength < 0) return 0;
  try {
    uint32_t first, last;
    LogicalLineRows(e, row, &first, &last);
    const Bytes line = LineText(e, first, last);
    const int32_t size = (int32_t)line.size();
    int32_t start = (afterIndent ? LeadingBlanks(line.data(), size) : 0) + offset;
    if (start > size) start = size;
    const int32_t end = length > size - start ? size : start + length;
    // Line offsets to (row, column): the rows of the line follow one another.
    auto place = [&](int32_t at, uint32_t* r, int32_t* c) {
      uint32_t rr = first;
      for (;; ++rr) {
        int32_t n;
        RowText(e, rr, &n);
        if (at <= n || rr >= last) {
          *r = rr, *c = at < n ? at : n;
          return;
        }
        at -= n;
      }
    };
    uint32_t r0, r1;
    int32_t c0, c1;
    place(start, &r0, &c0);
    place(end, &r1, &c1);
    const Bytes piece(text ? text : "", (size_t)(text ? textLength : 0));
    EditClearSelection(e);
    SetCaretRowCol(e->caret, r1, c1);
    EditSetSelection(e, r0, c0, r1, c1, 0);
    const int ok = ReplaceSelectionWithText(e, piece.c_str());
    return ok ? 1 : 0;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);
    return 0;
  }
}

// What does not depend on the language: marks for spaces, tabs and control
// characters, runs of double-byte text, chunk boundaries of proportional rows, and the
// overlays of the view (colour markers, the selection, the limited search range and
// the range of range-edit mode).
#include <string.h>
#include "config/SettingsRecord.h"
#include "highlight/ColorEngine.h"
#include "highlight/EngineInternal.h"
#include "highlight/GenericPasses.h"
#include "text/CharClass.h"
#include "text/Folds.h"
#include "text/Rows.h"

// Bit 1 of ShowBox marks full-width spaces, and only in code page 932 mode; bit 2 marks ordinary
// ones. Like the other passes here it returns 0 when a run cannot be added and 1 otherwise.
int SpacePass(ColorView* view, const char* text, const char* end, COLOR_LINE* line) {
  CText* t = view->text;
  int box = More(view).ShowBox;
  int32_t n = (int32_t)(end - text);
  if ((box & 1) && t->layout.cp932Mode) {
    int32_t at = 0;
    while (at < n) {
      unsigned char b = (unsigned char)text[at];
      if (b == 0x81 && at + 1 < n && (unsigned char)text[at + 1] == 0x40) {
        int32_t s = at;
        while (at + 1 < n && (unsigned char)text[at] == 0x81 && (unsigned char)text[at + 1] == 0x40) at += 2;
        if (!AddRunFlags(line, RUN_FULL_SPACE, s, at)) return 0;
        continue;
      }
      // Moves by whole characters, so a trail byte 0x81 followed by "@" is not mistaken for a
      // full-width space. The loop for half-width spaces can go byte by byte, as 0x20 is no trail
      // byte.
      at += CharStepAt(t, text + at, end);
    }
  }
  if (box & 2) {
    for (int32_t at = 0; at < n;) {
      if (text[at] != ' ') {
        at++;
        continue;
      }
      int32_t s = at;
      while (at < n && text[at] == ' ') at++;
      if (!AddRunFlags(line, RUN_HALF_SPACE, s, at)) return 0;
    }
  }
  return 1;
}

// Walks the text once and gives each position to the first branch that fits: quote, separator,
// escape sequence, control run, double-byte run, plain character. The order matters, since a tab
// is also a control byte and an escape sequence starts with one.
int TabControlPass(ColorView* view, const char* text, const char* end, COLOR_LINE* line, int proportional) {
  CText* t = view->text;
  const ConfigFields& c = Config(view);
  char sep = c.more.TsvComma ? ',' : '\t';
  bool quoteAware = (c.TabMode & 0xFF) == 1;
  int32_t n = (int32_t)(end - text);
  int32_t chunk = 0;
  // Bytes per chunk: eight times the text width measured in characters. Text no longer than one
  // chunk is not cut.
  if (proportional && view->fontCharWidth > 0) chunk = view->textWidthValue * 8 / view->fontCharWidth;
  bool chunking = chunk > 0 && n > chunk;
  int32_t nextChunk = chunk;
  // Quote state of the current field: 0 at its start, 1 plain text, 2 inside quotes, 3 just after
  // a quote met inside quotes. A further quote leads from 3 back to 2, so a doubled quote stays
  // inside. In "a,b",c with quotes heeded, the first comma is met in state 2 and is text; the
  // second is met in state 3 and separates.
  int q = 0;
  auto settle = [&]() {
    if (q != 2) q = 1;
  };
  auto escapeAt = [&](int32_t at) { return at + 4 <= n && (unsigned char)text[at] == 0x1A && IsEscapeSequence(text + at); };
  int32_t at = 0;
  while (at < n) {
    unsigned char b = (unsigned char)text[at];
    if (b == '"') {
      q = q == 0 ? 2 : q == 2 ? 3 : q == 3 ? 2 : 1;
      at++;
      continue;
    }
    bool isSep = b == (unsigned char)sep;
    // A quoted tab fails this test and goes on to the control branch, where it is marked as a
    // control character. A quoted comma is passed over just below.
    if (isSep && !(quoteAware && q == 2)) {
      int32_t s = at;
      while (at < n && text[at] == sep) at++;
      if (!AddRunFlags(line, RUN_TAB, s, at)) return 0;
      q = 0;
      continue;
    }
    if (isSep && sep == ',') {
      at++;
      continue;
    }
    if (escapeAt(at)) {
      WCHAR u = DecodeEscapeChar(text + at);
      // Escaped 0, 0x1A and 0x20 are shown as control characters; other escapes count as text, or
      // as part of a double-byte run when those are wanted.
      if (u == 0 || u == 0x1A || u == 0x20) {
        if (!AddRunFlags(line, RUN_CONTROL, at, at + 4)) return 0;
        at += 4;
        continue;
      }
      if (view->doubleByteRuns && u > 0x7E) {
        // part of a double-byte run below
      } else {
        at += 4;
        settle();
        continue;
      }
    }
    if ((b < 0x20 && !escapeAt(at)) || b == 0x7F) {
      int32_t s = at++;
      // Ends the run before a byte that another branch must handle: a live separator or the 0x1A
      // of an escape sequence.
      while (at < n && (unsigned char)text[at] < 0x20 && !(text[at] == sep && !(quoteAware && q == 2)) && !escapeAt(at))
        at++;
      if (!AddRunFlags(line, RUN_CONTROL, s, at)) return 0;
      settle();
      continue;
    }
    if (chunking && at >= nextChunk) {
      // Adding no flags sets no mark; it is there for the run boundary at this offset. One run may
      // jump several limits: with chunks of 100 and at on 250, nextChunk goes on to 300.
      if (!AddRunFlags(line, 0, at, n)) return 0;
      while (nextChunk <= at) nextChunk += chunk;
    }
    bool doubleByte = (IsLeadByte(t, b) && at + 1 < n) || (escapeAt(at) && DecodeEscapeChar(text + at) > 0x7E);
    if (view->doubleByteRuns && doubleByte) {
      int32_t s = at;
      while (at < n) {
        bool lead = IsLeadByte(t, (unsigned char)text[at]) && at + 1 < n;
        bool wideEscape = escapeAt(at) && DecodeEscapeChar(text + at) > 0x7E;
        if (!lead && !wideEscape) break;
        // Cuts a long double-byte run at the chunk limit. The cut falls between characters because
        // at moves by whole ones, and at > s avoids an empty run.
        if (chunking && at >= nextChunk && at > s) {
          if (!AddRunFlags(line, RUN_DOUBLE_BYTE, s, at)) return 0;
          if (!AddRunFlags(line, 0, at, n)) return 0;
          s = at;
          while (nextChunk <= at) nextChunk += chunk;
        }
        at += lead ? 2 : 4;
      }
      if (!AddRunFlags(line, RUN_DOUBLE_BYTE, s, at)) return 0;
      settle();
      continue;
    }
    at += CharStepAt(t, text + at, end);
    if (!chunking) settle();
  }
  return 1;
}

// Bytes of the character at a byte column of a row (1 past the row's end).
static int CharLengthInRow(CText* t, uint32_t row, int32_t column) {
  if (!EnsureLinePage(t->store, row)) return 1;
  uint32_t n = RowLength(&t->rows[row]);
  if (column < 0 || (uint32_t)column >= n) return 1;
  const char* p = RowBytes(t->store, row);
  return CharStepAt(t, p + column, p + n);
}

// Byte offset of a row's start within its logical line.
static int32_t RowOffsetInLine(CText* t, uint32_t firstRow, uint32_t row) {
  int32_t at = 0;
  for (uint32_t r = firstRow; r < row; r++) at += (int32_t)RowLength(&t->rows[r]);
  return at;
}

// Lays the markers of all 16 layers over one logical line. L is its line number and M the first
// line after it; each marker that touches the line takes the next slot, through which its runs
// refer back to it.
int ColorMarkerPass(ColorView* view, uint32_t firstRow, uint32_t endRow, COLOR_LINE* line) {
  CText* t = view->text;
  if (!t->markerLayersExist) return 1;
  uint32_t last = LastRowIndex(t);
  uint32_t L = RowToLineNumber(t, firstRow);
  uint32_t M = endRow > last ? L + 1 : RowToLineNumber(t, endRow);
  // When the rows end in the middle of a line, endRow has the same line number, so M is raised to
  // keep L in range.
  if (M == L) M = L + 1;
  uint8_t slot = 0;
  for (int layer = 0; layer < 16; layer++) {
    ColorMarkerList* list = t->markers[layer];
    if (!list || list->count <= 0) continue;
    for (int32_t i = ColorMarkerAt(list, firstRow, 0); i < list->count; i++) {
      const COLORMARKER_INFO& m = list->entries[i];
      // Relies on the list being ordered by start line.
      if (m.startLine >= M) break;
      if (m.endLine < L) continue;
      uint32_t flags = RUN_MARKER;
      // A marker from an earlier line starts at 0 here, and one that goes on to a later line
      // reaches the end of the text.
      int32_t s = 0;
      if (m.startLine == L) {
        s = (int32_t)m.startOffset;
        if (layer == 15) flags |= RUN_EDGE;
      }
      int32_t e = m.endLine == L ? (int32_t)m.endOffset : line->length;
      if (e > line->length) e = line->length;
      if (s > line->length) s = line->length;
      // The layer sits above bit 24 and the index below it: layer 2, entry 5 gives 0x2000005.
      line->markerRefs[slot] = ((uint64_t)(uint32_t)layer << 24) | (uint32_t)i;
      uint32_t startRow = m.startLine, startColumn = m.startOffset;
      TextLineColToRowCol(t, &startRow, &startColumn);
      bool startHere = startRow >= firstRow && startRow < endRow;
      bool rowEndsLine = (t->rows[startRow <= last ? startRow : last].flags & ROW_LINE_END) || startRow >= last;
      if (s < e) {
        // A start on the trail byte is moved back so that the whole character is marked.
        if (startRow == firstRow && IsMidCharInRow(t, startRow, (int)startColumn)) s--;
        if (!AddMarkerRange(line, flags, s, e, slot)) return 0;
        if (m.endLine > L) {
          line->markerContinues = 1;
          line->markerContinuesSlot = slot;
        }
      } else if (startHere) {
        int32_t rowEnd = RowOffsetInLine(t, firstRow, startRow) + (int32_t)RowLength(&t->rows[startRow]);
        // The marker covers no bytes here. Inside the row it is shown on the one character at its
        // start; at the end of the line there is no character, so the line's own fields record it.
        if (s < rowEnd) {
          int w = CharLengthInRow(t, startRow, (int32_t)startColumn);
          if (!AddMarkerRange(line, RUN_POINT_MARKER, s, s + w, slot)) return 0;
        } else if (rowEndsLine) {
          if (m.endLine > L) {
            line->markerContinues = 1;
            line->markerContinuesSlot = slot;
            // A marker that runs on from the line's end replaces a point marker noted there
            // earlier.
            line->pointMarkerAtEnd = 0;
          } else {
            line->pointMarkerAtEnd = 1;
            line->pointMarkerSlot = slot;
          }
        }
      } else if (line->length == 0 && m.endLine > L) {
        line->markerContinues = 1;
        line->markerContinuesSlot = slot;
      }
      slot++;
    }
  }
  return 1;
}

// Marks the part of the selection that falls on these rows. A box is worked out row by row, a
// plain selection as one byte range of the logical line.
int SelectionPass(ColorView* view, uint32_t firstRow, uint32_t endRow, const char* text, const char* end,
                  COLOR_LINE* line) {
  const ViewSelection& sel = view->selection;
  CText* t = view->text;
  (void)end;
  if (!sel.shown || sel.suppressed) return 1;
  if (sel.lastRow < firstRow || sel.firstRow >= endRow) return 1;
  uint32_t last = LastRowIndex(t);
  if (sel.box) {
    for (uint32_t r = firstRow; r < endRow && r <= last; r++) {
      if (r < sel.firstRow || r > sel.lastRow) continue;
      int32_t base = RowOffsetInLine(t, firstRow, r);
      int32_t rowLength = (int32_t)RowLength(&t->rows[r]);
      // The same display column can be a different byte in each row, so the box edges are
      // converted for every row.
      int32_t left = DisplayColumnToByte(t, r, sel.boxLeft);
      bool lastRowOfLine = r + 1 == endRow;
      if (left < rowLength) {
        int reached = sel.boxRight;
        int32_t right = DisplayColumnToByteEx(t, r, &reached, COLUMN_ROUND_UP);
        if (right > rowLength) right = rowLength;
        if (IsMidCharInRow(t, r, left)) left--;
        // A box without width still marks one character, with RUN_ZERO_WIDTH to tell it apart from
        // a real selection.
        if (right <= left) {
          int w = CharLengthInRow(t, r, left);
          if (!AddRunFlags(line, RUN_ZERO_WIDTH | RUN_SELECTED, base + left, base + left + w)) return 0;
        } else {
          uint32_t flags = sel.edgeRecord ? RUN_EDGE | RUN_SELECTED : RUN_SELECTED;
          if (!AddRunFlags(line, flags, base + left, base + right)) return 0;
        }
      } else if (left == rowLength && lastRowOfLine) {
        int reached = sel.boxRight;
        if (DisplayColumnToByteEx(t, r, &reached, COLUMN_ROUND_UP) >= rowLength) line->selectionContinues = 1;
      }
    }
    return 1;
  }
  bool firstHere = sel.firstRow >= firstRow && sel.firstRow < endRow;
  bool lastHere = sel.lastRow >= firstRow && sel.lastRow < endRow;
  // Columns count from the start of their row, so the lengths of the line's earlier rows are
  // added.
  int32_t s = firstHere ? RowOffsetInLine(t, firstRow, sel.firstRow) + sel.startColumn : 0;
  int32_t e;
  if (lastHere) {
    e = RowOffsetInLine(t, firstRow, sel.lastRow) + sel.endColumn;
  } else {
    e = line->length;
    // The selection goes on past this line, so the line's class is switched to the selection and
    // the former one is kept in savedAfterClass.
    if (More(view).HideCR) {
      line->savedAfterClass = line->lineClass;
      line->lineClass = CLASS_SELECTION;
    }
  }
  // Both columns may lie beyond the text, and clamping can make them equal.
  if (s > line->length) s = line->length;
  if (e > line->length) e = line->length;
  if (s == e) {
    // An empty selection within one row is shown one character wide. One that spans rows but
    // covers nothing in this line, such as a start at its end, adds no run.
    if (sel.firstRow == sel.lastRow && text) {
      int w = s < line->length ? CharStepAt(t, text + s, text + line->length) : 1;
      if (!AddRunFlags(line, RUN_ZERO_WIDTH | RUN_SELECTED, s, s + w)) return 0;
    }
    return 1;
  }
  // The edge flag goes only to the line in which the selection starts.
  uint32_t flags = firstHere && sel.edgeRecord ? RUN_EDGE | RUN_SELECTED : RUN_SELECTED;
  return AddRunFlags(line, flags, s, e);
}

// Judges the whole line by its first row. With either range set to rows 10 to 20, a line that
// starts at row 9 counts as outside even if it reaches row 11. The search range marks lines inside
// it, range editing those outside.
int RangePass(ColorView* view, uint32_t firstRow, const char* text, const char* end, COLOR_LINE* line) {
  (void)text;
  (void)end;
  if (view->searchRange.on && firstRow >= view->searchRange.firstRow && firstRow <= view->searchRange.lastRow)
    if (!AddRunFlags(line, RUN_SEARCH_RANGE, 0, line->length)) return 0;
  if (view->rangeEdit.on && (firstRow < view->rangeEdit.firstRow || firstRow > view->rangeEdit.lastRow))
    if (!AddRunFlags(line, RUN_OUTSIDE_RANGE_EDIT, 0, line->length)) return 0;
  return 1;
}

/*
 * Paints text rows from their colour runs, from the window's paint down to a single run.
 * PaintTextColumnRows lends the DC to the view and splits the rectangle into background, margin
 * and text; PaintRows walks the screen rows; RepaintRow redraws what an edit changed and hands the
 * rest of the logical line to PaintRows. A row's runs must be computed and its start positioned
 * before RunLoop paints them, and PaintRowEnd then gets the x where they stopped. The methods
 * share scrollPixels, textLeft, textRight and the current colour table through the view.
 */
#include "draw/PaintRows.h"

#include "draw/Margin.h"

#include <string.h>

#include "draw/CaretRowRuns.h"
#include "draw/DrawSession.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/RowEnd.h"
#include "draw/RowPainter.h"
#include "draw/WidthCache.h"
#include "highlight/ColorEngine.h"
#include "platform/InternalText.h"
#include "text/Folds.h"
#include "text/Rows.h"

using namespace painter;

namespace {

constexpr int kCombiningByte = 9;   // ExEnv2
constexpr int kEofBytes = 5;        // "[EOF]"

// One byte each for text, back, style and marker, lowest first: text 3, back 1, style 3 and marker
// 0 pack to 0x00030103. RepaintRow also compares runs by this value.
inline uint32_t PackedColor(const COLOR_RUN& run) {
  return static_cast<uint32_t>(run.textClass) | static_cast<uint32_t>(run.backClass) << 8 |
         static_cast<uint32_t>(run.styleClass) << 16 | static_cast<uint32_t>(run.markerSlot) << 24;
}

const ColorEntry* MainTable(const ViewDrawState* v) { return v->settings ? v->settings->further.EffectiveColors : nullptr; }
const ColorEntry* StripeTable(const ViewDrawState* v) {
  return v->settings ? v->settings->further.EffectiveColors2 : nullptr;
}

// The table of a band: lines are counted from 1 and change table every band height.
void ChooseBandTable(ViewDrawState* v, uint32_t band) {
  const int height = More(v).Stripe > 0 ? More(v).Stripe : 1;
  const bool odd = ((band - 1) / static_cast<uint32_t>(height)) & 1;
  v->colors.current = odd ? StripeTable(v) : MainTable(v);
}

bool Striped(const ViewDrawState* v) { return More(v).StripeOn != 0 && v->settings; }

// The band number of a row: its logical line with CorrectLineNo, else the row + 1.
uint32_t BandOfRow(ViewDrawState* v, uint32_t row) {
  if (More(v).CorrectLineNo) return RowToLineNumber(v->text, row);
  return row + 1;
}

int RowsPerColumn(const ViewDrawState* v) {
  const int rows = v->geometry.textColumnHeight / RowPitch(v);
  return rows > 0 ? rows : 1;
}
bool MultiColumn(const ViewDrawState* v) { return More(v).Dangumi > 1 && v->geometry.textColumns > 1 && v->geometry.visibleRows > 0; }

bool CombiningStart(const ViewDrawState* v) {
  return Env(v).ExEnv2[kCombiningByte] && v->combiningMet && !v->runsNoCombine && !v->combiningBlocked;
}

uint32_t CaretRow(const ViewDrawState* v) {
  if (v->caretScreenRow < 0) return NO_ROW;
  return RowOfScreenRow(v, v->caretScreenRow);
}

bool HidesEof(const ViewDrawState* v) {
  const ColorView* cv = Colors(v);
  return More(v).HideEOF || (cv && cv->hideEofMark);
}

// Where the painting of a row starts: its byte and display column (runs positioned).
struct RowStart {
  int byte, column;
};

RowStart PositionRow(ViewDrawState* v, ColorView* cv, uint32_t row, int column) {
  CText* t = v->text;
  const int length = static_cast<int>(RowLength(&t->rows[row]));
  COLOR_LINE* line = cv->current;
  if (Proportional(v) || CombiningStart(v)) {
    if (line) line->painterRun = 0;
    return {0, ByteToDisplayColumn(t, row, 0)};
  }
  AdvanceRunToColumn(cv, row, column);
  line = cv->current;
  // There are no runs, or none reaches the column: the index goes past the last run, so RunLoop
  // paints nothing and just the row end remains, starting at the row's length.
  if (!line || !line->rowRuns || line->painterByte >= line->rowRuns[line->rowRunCount].rowStart) {
    if (line) line->painterRun = line ? line->rowRunCount : 0;
    int byte = length;
    int col = ByteToDisplayColumn(t, row, length);
    // The end mark is counted in the last row's length; when it is hidden its 5 bytes are taken
    // off, so a length of 12 starts the row end at 7.
    if (row == t->store->lastRow && HidesEof(v) && byte >= kEofBytes) {
      byte -= kEofBytes;
      col -= kEofBytes;
    }
    return {byte, col};
  }
  return {line->painterByte, line->painterColumn};
}

// The runs of a row from its current run, painted as PaintRows does (the row's bytes
// at text). Returns the x where the text ended.
struct RunLoop {
  ViewDrawState* v;
  ColorView* cv;
  uint32_t row;
  int screenRow;
  const char* text;
  int rowLength;
  bool marked;
  bool cellClipping;   // tab-aligned column clipping (PaintRows; not the tail repaint)
  // Set once the row end has been painted ahead of an italic run; the caller passes it on to its
  // own PaintRowEnd.
  int noErase = 0;
  // Fraction of a pixel carried from one run to the next, so that rounding does not add up along
  // the row.
  int subPixel = 0;

  int Run(int x, int* byteColumn);
};

// Starts at the line's painterRun, at pixel x and byte *byteColumn, and moves both on as it
// paints; *byteColumn ends behind the last painted byte. textRight is narrowed for single runs and
// is restored before returning.
int RunLoop::Run(int x, int* byteColumn) {
  COLOR_LINE* line = cv->current;
  if (!line || !line->rowRuns) return x;
  const ConfigFields& c = Config(v);
  const int cw = CharWidth(v);
  const bool proportional = Proportional(v);
  const bool cellMode = (c.TabMode & 0x0F) == 1;
  const int32_t* stops = v->fontSet ? v->fontSet->columnX : nullptr;
  const int savedRight = v->textRight;
  CText* t = v->text;

  // Byte just behind the last separator: in "a,b,c" with a comma it is 4. Runs that start before
  // it are clipped at the next column stop; the text behind it runs free.
  int lastCell = 0;
  if (cellMode && cellClipping) {
    for (int i = 0; i < rowLength;) {
      // Escapes and double-byte characters are stepped over whole, so that a trail byte equal to
      // the separator is not taken for one.
      const unsigned char b = static_cast<unsigned char>(text[i]);
      if (b == ESCAPE_LEAD && i + 4 <= rowLength && IsEscapeSequence(text + i)) {
        i += 4;
      } else if (b >= 0x80 && i + 1 < rowLength && IsDBCSLeadByteEx(v->fontSet ? v->fontSet->codePage : CP_ACP, b)) {
        i += 2;
      } else {
        ++i;
        if (b == static_cast<unsigned char>(v->columnSeparator)) lastCell = i;
      }
    }
  }

  const int count = line->rowRunCount;
  const ViewSelection& sel = cv->selection;
  for (int k = line->painterRun; k < count; ++k) {
    const COLOR_RUN& run = line->rowRuns[k];
    // The array has one entry behind the last run, whose rowStart is the end of the row's runs.
    const int end = line->rowRuns[k + 1].rowStart;
    // Counted from *byteColumn rather than from the run's own start, since painting may begin
    // inside a run.
    const int length = end - *byteColumn;
    if (length <= 0) continue;
    const uint32_t attributes = run.attribute;
    const uint32_t color = marked ? PAINT_MARKED_LINE_COLOR : PackedColor(run);
    v->textRight = savedRight;
    bool clipFlag = false, jumpFlag = false;
    int jumpX = 0;
    if (cellMode && cellClipping && stops && *byteColumn < lastCell) {
      int s = 0;
      while (s < FONT_COLUMN_STOPS && stops[s] <= v->scrollPixels + x) ++s;
      if (s < FONT_COLUMN_STOPS) {
        int clip = stops[s] - v->scrollPixels;
        clipFlag = true;
        if (attributes & RUN_TAB) {
          // The first tab ends at stop s and each further one a stop later: 3 tabs with s = 2 end
          // at stop 4.
          int stop = s + (length - 1);
          if (stop >= FONT_COLUMN_STOPS) stop = FONT_COLUMN_STOPS - 1;
          jumpX = stops[stop] - v->scrollPixels;
          jumpFlag = true;
        }
        if (clip < v->textRight) v->textRight = clip;
        else clipFlag = jumpFlag = false;
      }
    }

    if (!proportional && (attributes & RUN_TAB)) {
      // Tab cells one at a time, so that each ends on a column boundary.
      int before = ByteToDisplayColumn(t, row, *byteColumn);
      const int indent = WrapIndentColumns(t, row);
      for (int b = 0; b < length; ++b) {
        const int after = ByteToDisplayColumnEx(t, row, *byteColumn + b + 1, indent);
        const uint32_t cellAttributes = (attributes | PAINT_PACKED_COLOR) & (b == 0 ? ~0u : ~static_cast<uint32_t>(RUN_EDGE));
        x += PaintRow(v, x, screenRow, text + *byteColumn + b, 1, cellAttributes, 0, 0, color, &subPixel,
                      after - before);
        before = after;
      }
    } else {
      int rowNoErase = 0;
      const ColorEntry& styleEntry = IndexEntry(v, marked ? SLOT_MARKED_LINE : run.styleClass);
      const bool italic = styleEntry.style <= 7 && (styleEntry.style & STYLE_ITALIC);
      bool atSelectionEdge = false;
      if (sel.shown) {
        const uint32_t endRowByte = static_cast<uint32_t>(end);
        atSelectionEdge = (row == sel.firstRow && endRowByte == static_cast<uint32_t>(sel.startColumn)) ||
                          (row == sel.lastRow && endRowByte == static_cast<uint32_t>(sel.endColumn));
      }
      // Holds for the row's last run alone, because behind any other run more text would be
      // painted over the overhang.
      if (italic && !(attributes & (RUN_FULL_SPACE | RUN_HALF_SPACE)) && k == count - 1 && !cellMode &&
          !atSelectionEdge) {
        // The row end first, so that the slanted glyphs overhang onto it.
        int endX;
        if (proportional) {
          int rem = 0;
          // The pen's fraction and the run's are added before the division by 128: 100 and 60 make
          // 160, one pixel more.
          endX = x + MeasureRunWidth(v, x, text + *byteColumn, length, attributes, &rem) + (subPixel + rem) / 128;
        } else {
          endX = ByteToDisplayColumn(t, row, end) * cw - v->scrollPixels;
        }
        PaintRowEnd(v, end, screenRow, endX, row, 0, -1);
        rowNoErase = 1;
        noErase = 1;
      }
      x += PaintRow(v, x, screenRow, text + *byteColumn, length, attributes | PAINT_PACKED_COLOR, 0, rowNoErase, color,
                    &subPixel, 0);
    }
    *byteColumn += length;
    // Stays one pixel short of the stop, so that a following tab still finds this stop and not the
    // next. Unscrolled, text running to 230 with a stop at 200 leaves x at 199, and the tab jumps
    // to 200.
    if (clipFlag && x >= v->textRight) x = v->textRight - 1;
    if (jumpFlag) x = jumpX;
  }
  v->textRight = savedRight;
  return x;
}

void MaybeLastEditMark(ViewDrawState* v, uint32_t row, int screenRow) {
  if (!More(v).LastColor || !v->host->lastEdit) return;
  uint32_t editRow = 0;
  int32_t column = 0;
  int held = 0;
  if (!v->host->lastEdit(v->host, &editRow, &column, &held)) return;
  if (editRow == row && (held || CaretRow(v) != row)) DrawLastEditMark(v, row, screenRow);
}

// Fills screen rows [from, to) below the text with the background (every later text
// column too in the multi-column layout).
void FillAfterText(ViewDrawState* v, int from, int to) {
  HDC dc = v->sessionDc;
  if (Striped(v)) v->colors.current = MainTable(v);
  SetBkColor(dc, Slot(v, SLOT_NORMAL).back);
  if (MultiColumn(v)) {
    const int rows = RowsPerColumn(v);
    const int columns = v->geometry.textColumns;
    // With 20 rows per column and 3 columns, from = 25 fills rows 25 to 39 in column 1 and then
    // all of column 2.
    int column = from / rows;
    if (column >= columns) return;
    for (; column < columns; ++column) {
      SetColumnOrigin(v, column);
      const int first = column == from / rows ? from : column * rows;
      const int last = (column + 1) * rows;
      RECT r = {v->textLeft, RowTop(v, first), v->textRight, RowTop(v, last)};
      EraseViewRect(v, dc, &r);
    }
    return;
  }
  RECT r = {v->textLeft, RowTop(v, from), v->textRight, RowTop(v, to)};
  EraseViewRect(v, dc, &r);
}

// Screen row distance of a row from the top row (negative above it).
int ScreenRowOf(const ViewDrawState* v, uint32_t row) {
  CText* t = v->text;
  // Under folding the distance is counted in visible rows. Otherwise the difference is taken in 64
  // bits, as unsigned row numbers would wrap for a row above the top.
  if (t->foldActive && t->folds) return VisibleRowDistance(t->folds, v->topRow, row);
  return static_cast<int>(static_cast<int64_t>(row) - static_cast<int64_t>(v->topRow));
}

}  // namespace

// --- PaintRows ----------------------------------------------------------------------------------

void PaintRows(ViewDrawState* view, int firstScreenRow, int endScreenRow, int reverse, int withMargin) {
  view->scrollPixels = view->leftColumn * CharWidth(view);
  if (view->clientHeight == 0) return;
  ViewDrawScope session(view);
  HDC dc = session.dc();
  if (!dc || !HasText(view)) return;
  CText* t = view->text;
  ColorView* cv = Colors(view);
  const bool folding = t->foldActive && t->folds;
  const uint32_t last = LastPaintedRow(view);

  // If the first row's colouring is not marked valid, the line states are brought up to date
  // before runs are computed. This stands ahead of the empty-range test, so a call with no rows
  // still does it.
  if (withMargin && cv && KeepsLineState(cv)) {
    const uint32_t first = RowOfScreenRow(view, firstScreenRow);
    if (first <= last && !(t->rows[first].flags & ROW_COLOR_VALID)) UpdateLineStates(cv, first);
  }
  if (firstScreenRow >= endScreenRow) return;

  int screenRow = reverse ? endScreenRow - 1 : firstScreenRow;
  uint32_t row = RowOfScreenRow(view, screenRow);
  const bool striped = Striped(view);
  uint32_t band = striped && row <= last ? BandOfRow(view, row) : 0;
  if (!cv) {
    // Nothing to colour the rows with: the area takes the background.
    FillAfterText(view, firstScreenRow, endScreenRow);
    return;
  }
  const uint32_t caretRow = CaretRow(view);
  const int cw = CharWidth(view);

  while (reverse ? screenRow >= firstScreenRow : screenRow < endScreenRow) {
    // Below the text a forward walk fills the remaining area in one go and stops; a backward walk
    // just steps up until it meets a row of the text.
    if (row > last) {
      if (!reverse) {
        FillAfterText(view, screenRow, endScreenRow);
        break;
      }
      --screenRow;
      row = folding ? FoldRowsBackward(t->folds, row, 1) : row - 1;
      continue;
    }
    if (striped) ChooseBandTable(view, band);
    if (MultiColumn(view)) SetColumnOrigin(view, screenRow / RowsPerColumn(view));
    if (row == caretRow) CacheCaretRowColors(view, row);
    else ColorRunsForLine(cv, row);
    TextPageStore* s = t->store;
    if (!(t->rows[row].flags & ROW_RESIDENT)) EnsureLinePage(s, row);
    // Tested again because the row may still not be resident after the load; it is then left
    // unpainted, but the walk goes on.
    if (t->rows[row].flags & ROW_RESIDENT) {
      const RowStart start = PositionRow(view, cv, row, view->leftColumn);
      int x = start.column * cw - view->scrollPixels;
      COLOR_LINE* line = cv->current;
      const int indent = line ? line->indentColumns : 0;
      if (indent > 0) PaintWrapIndent(view, -view->scrollPixels, screenRow, indent);
      const bool marked = (More(view).CurLineEx & 2) && view->host->isLineMarked &&
                          view->host->isLineMarked(view->host, row);
      int byteColumn = start.byte;
      RunLoop loop{view, cv, row, screenRow, RowBytes(s, row), static_cast<int>(RowLength(&t->rows[row])), marked, true};
      if (screenRow >= 0) x = loop.Run(x, &byteColumn);
      PaintRowEnd(view, byteColumn, screenRow, x, row, loop.noErase, indent * cw - view->scrollPixels);
      MaybeLastEditMark(view, row, screenRow);
    }

    // Read before row moves on: the band advances by whether the row just painted ended its line.
    const bool endedLine = (t->rows[row].flags & ROW_LINE_END) != 0;
    if (!reverse) {
      ++screenRow;
      uint32_t next = row + 1;
      if (folding) next = SkipFoldedRows(t->folds, next);
      if (striped) {
        if (More(view).CorrectLineNo) {
          // After a jump over folded rows counting on is not possible, so the line number is
          // looked up. Otherwise the band grows at a line's end and stays the same for
          // continuation rows.
          if (next != row + 1 && next <= last) band = RowToLineNumber(t, next);
          else if (endedLine) ++band;
        } else {
          band += next - row;
        }
      }
      row = next;
    } else {
      --screenRow;
      if (row == 0) break;
      uint32_t previous = folding ? FoldRowsBackward(t->folds, row, 1) : row - 1;
      if (striped) {
        if (More(view).CorrectLineNo) band = RowToLineNumber(t, previous);
        else band -= row - previous;
      }
      row = previous;
    }
  }
  if (striped) view->colors.current = MainTable(view);
}

// --- the parts of a row --------------------------------------------------------------------------

int MeasureRunWidth(ViewDrawState* view, int x, const char* bytes, int length, uint32_t attributes, int* remainderOut) {
  if (remainderOut) *remainderOut = 0;
  const int f = FixedFactor(view);
  const int cw = CharWidth(view);
  if (attributes & RUN_TAB) {
    const int tabPx = (Config(view).TabWidth > 0 ? Config(view).TabWidth : 8) * cw;
    if ((Config(view).TabMode & 0x0F) != 1) {
      const int64_t at = static_cast<int64_t>(x) + view->scrollPixels;
      // Tabs end on multiples of tabPx: with 64 px, at = 100 and 2 tabs the result is 128 - 36 =
      // 92, ending at 192. Adding 128 tab widths keeps the remainder from going negative for a
      // start somewhat left of the origin.
      return static_cast<int>(static_cast<int64_t>(length) * tabPx - (at + static_cast<int64_t>(tabPx) * 128) % tabPx);
    }
    const int32_t* stops = view->fontSet ? view->fontSet->columnX : nullptr;
    if (!stops) return 0;
    const int at = x + view->scrollPixels;
    int s = 0;
    while (s < FONT_COLUMN_STOPS && stops[s] <= at) ++s;
    if (s >= FONT_COLUMN_STOPS) return 0;
    int stop = s + length - 1;
    if (stop >= FONT_COLUMN_STOPS) stop = FONT_COLUMN_STOPS - 1;
    return stops[stop] - at;
  }
  const UINT cp = view->fontSet && view->fontSet->codePage ? view->fontSet->codePage : CP_ACP;
  int64_t sum = 0;
  for (int i = 0; i < length;) {
    // Bytes that join the character before them add no width; at index 0 there is nothing to join.
    if (i > 0) {
      const int joined = GetCombiningRun(view, bytes, i, length, nullptr);
      if (joined > 0) {
        i += joined;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    int n = 1;
    if (b == ESCAPE_LEAD && i + 4 <= length && IsEscapeSequence(bytes + i)) {
      n = 4;
      const WCHAR u = DecodeEscapeChar(bytes + i);
      if (u >= 0xD800 && u <= 0xDBFF && i + 8 <= length && IsEscapeSequence(bytes + i + 4)) n = 8;
    } else if (b >= 0x80 && i + 1 < length && IsDBCSLeadByteEx(cp, b)) {
      n = 2;
    }
    sum += MeasureCharWidth(view, bytes + i, length - i);
    i += n;
  }
  // Summed in fractions and divided once at the end: with a factor of 128, 1300 gives 10 px and a
  // remainder of 20.
  if (remainderOut) *remainderOut = static_cast<int>(sum % f);
  return static_cast<int>(sum / f);
}

void DrawLastEditMark(ViewDrawState* view, uint32_t row, int screenRow) {
  if (!view->host->lastEdit || !HasText(view)) return;
  uint32_t editRow = 0;
  int32_t column = 0;
  int held = 0;
  if (!view->host->lastEdit(view->host, &editRow, &column, &held) || editRow != row) return;
  if (OutsideEditedRange(view, row)) return;
  CText* t = view->text;
  const int length = static_cast<int>(RowLength(&t->rows[row]));
  const int cw = CharWidth(view);
  int x;
  if (Proportional(view)) {
    x = RowPrefixWidth(view, row, column < length ? column : length, nullptr);
    // A column beyond the row's end is placed as if spaces filled the gap: column 12 in a row of
    // 10 bytes lies 2 spaces behind the text.
    if (column > length) x += (column - length) * (view->fontSet ? view->fontSet->spaceWidth : cw);
  } else {
    int col = ByteToDisplayColumn(t, row, column < length ? column : length);
    if (column > length) col += column - length;
    x = col * cw - 1;
  }
  x -= view->scrollPixels;
  const int pitch = RowPitch(view), h = TextHeight(view);
  int y = RowTop(view, screenRow) + h;
  // The 5-pixel mark goes below the text. With a pitch of 18 and a text height of 16 the gap is 2,
  // so y moves up by 3 and the mark ends with the row.
  if (pitch - h < 5) y -= 5 - (pitch - h);
  // Scrolled out to the left. Without scrolling, the x of -1 that column 0 gets with fixed cells
  // is still drawn.
  if (view->leftColumn != 0 && x < 0) return;
  HDC dc = view->sessionDc;
  if (!dc) return;
  const uint32_t color = Slot(view, SLOT_LAST_UPDATED).text;
  if (color == NO_COLOR) return;
  const COLORREF old = SetTextColor(dc, color);
  RECT clip = {view->textLeft, RowTop(view, screenRow), view->textRight, RowTop(view, screenRow) + pitch};
  BlitMarkGlyphTransparent(view, x, y, 5, 5, view->marks.cellX[MARK_LAST_EDIT], &clip);
  SetTextColor(dc, old);
}

void PaintWrapIndent(ViewDrawState* view, int x, int screenRow, int columns) {
  HDC dc = view->sessionDc;
  if (!dc || columns <= 0) return;
  const int top = RowTop(view, screenRow);
  RECT area = {x, top, x + columns * CharWidth(view), top + RowPitch(view)};
  if (ClipRunToTextArea(view, &area) == 2) return;
  const ColorEntry& ret = Slot(view, SLOT_RETURN);
  const ColorEntry& normal = Slot(view, SLOT_NORMAL);
  uint32_t text = ret.text == NO_COLOR ? normal.text : ret.text;
  uint32_t back = ret.back == NO_COLOR ? normal.back : ret.back;
  const uint32_t row = RowOfScreenRow(view, screenRow);
  // Dimming works on the final colours, hence after the fallback and before they are set.
  if (OutsideEditedRange(view, row)) DimOutsideRange(view, &text, &back);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  EraseViewRect(view, dc, &area);
  const FileTypeFields& m = More(view);
  if (screenRow == view->caretScreenRow && IsCaretLineDecorated(view) && !(m.CurLineEx & 4)) {
    const uint32_t caret = CaretLineColor(view);
    if (m.UnderLine == CARET_LINE_BACKGROUND) {
      RecolorBackgroundLine(view, &area, back, text, caret, 0);
    } else if (m.UnderLine == CARET_LINE_UNDERLINE) {
      const int h = TextHeight(view);
      // The last line of the text height, or one higher when the rows touch: a height of 16 gives
      // top + 15 with a pitch of 20, and top + 14 with a pitch of 16.
      const int uy = top + h - 1 - (RowPitch(view) == h ? 1 : 0);
      RECT line = {area.left, uy, area.right, uy + 1};
      RecolorBackgroundLine(view, &line, back, text, caret, 0);
    }
  }
  // Comes last, as the erase and the caret line would cover the guides.
  DrawGuideLines(view, area.left, top, area.right - area.left, text, back, view->wholeRow, screenRow);
}

// --- RepaintRow ----------------------------------------------------------------------------------

void RepaintRow(ViewDrawState* view, uint32_t row, int byteColumn) {
  // Repaints from byteColumn to the end of the logical line in two steps: the tail of the row
  // itself through RunLoop, then the rows after it through PaintRows. A byteColumn of 0 skips the
  // first step, and the whole row goes to PaintRows.
  if (view->clientHeight == 0 || !HasText(view)) return;
  CText* t = view->text;
  ColorView* cv = Colors(view);
  if (!cv || row > LastPaintedRow(view)) return;
  view->scrollPixels = view->leftColumn * CharWidth(view);
  const uint32_t caretRow = CaretRow(view);
  bool positioned = false;

  if (row == caretRow) {
    // The cached runs are known by their row number + 1. They are copied out first, because
    // CacheCaretRowColors is about to renew the cache.
    const bool sameLine = view->caretRunsRow == row + 1;
    COLOR_LINE saved;
    InitColorLine(&saved);
    if (sameLine) CopyColorLine(&view->caretRowRuns, &saved);
    COLOR_LINE* line = CacheCaretRowColors(view, row);
    int change = -1;
    if (sameLine && line && line->rowRuns && saved.rowRuns) {
      const int a = saved.rowRunCount, b = line->rowRunCount;
      int k = 0;
      // Finds the first run that differs. Starts 0, 5, 9 against 0, 5, 12 give a change at byte 9,
      // the smaller of the two.
      for (; k < a && k < b; ++k) {
        const COLOR_RUN& p = saved.rowRuns[k];
        const COLOR_RUN& q = line->rowRuns[k];
        if (p.rowStart != q.rowStart || p.attribute != q.attribute || PackedColor(p) != PackedColor(q)) {
          change = p.rowStart < q.rowStart ? p.rowStart : q.rowStart;
          break;
        }
      }
      if (change < 0) {
        if (k < a) change = saved.rowRuns[k].rowStart;
        else if (k < b) change = line->rowRuns[k].rowStart;
        else change = byteColumn;
      }
    }
    FreeColorLine(&saved);
    if (change >= 0) {
      // A colour change before the edit moves the start left; one behind it must not move it
      // right, or the edited bytes would stay stale.
      if (change < byteColumn) byteColumn = change;
      AdvanceRunToColumn(cv, row, ByteToDisplayColumn(t, row, byteColumn));
      positioned = true;
    }
  }
  if (!positioned) {
    uint32_t column = static_cast<uint32_t>(byteColumn);
    // Takes row and column by address, so the repaint may begin in another row than the one
    // passed; the screen row is therefore worked out afterwards.
    RedrawStartForChange(t, &row, &column);
    byteColumn = static_cast<int>(column);
  }

  int screenRow = ScreenRowOf(view, row);
  const int rows = view->geometry.visibleRows;
  if (screenRow >= rows) return;
  ViewDrawScope session(view);
  if (!session.dc()) return;
  const bool striped = Striped(view);
  if (striped) ChooseBandTable(view, BandOfRow(view, row));
  if (MultiColumn(view)) SetColumnOrigin(view, screenRow >= 0 ? screenRow / RowsPerColumn(view) : 0);
  const bool marked = (More(view).CurLineEx & 2) && view->host->isLineMarked && view->host->isLineMarked(view->host, row);
  const int cw = CharWidth(view);

  if (byteColumn != 0 && screenRow >= 0) {
    TextPageStore* s = t->store;
    if (!(t->rows[row].flags & ROW_RESIDENT)) EnsureLinePage(s, row);
    if (t->rows[row].flags & ROW_RESIDENT) {
      int d = ByteToDisplayColumn(t, row, byteColumn);
      const bool proportional = Proportional(view);
      // With fixed cells the part scrolled off is skipped; a proportional row is positioned by its
      // prefix width instead.
      if (!proportional && d < view->leftColumn) d = view->leftColumn;
      if (!positioned) {
        if (row == caretRow) CacheCaretRowColors(view, row);
        else ColorRunsForLine(cv, row);
      }
      if (!positioned || d != ByteToDisplayColumn(t, row, byteColumn)) AdvanceRunToColumn(cv, row, d);
      COLOR_LINE* line = cv->current;
      const int length = static_cast<int>(RowLength(&t->rows[row]));
      int start;
      if (!line || !line->rowRuns || line->painterByte >= line->rowRuns[line->rowRunCount].rowStart) {
        if (line) line->painterRun = line->rowRunCount;
        start = length;
        if (row == s->lastRow && HidesEof(view) && start >= kEofBytes) start -= kEofBytes;
      } else {
        start = line->painterByte;
      }
      int x;
      int remainder = 0;
      if (proportional) x = RowPrefixWidth(view, row, start, &remainder);
      else x = ByteToDisplayColumn(t, row, start) * cw;
      x -= view->scrollPixels;
      const int indent = line ? line->indentColumns : 0;
      if (indent > 0) PaintWrapIndent(view, -view->scrollPixels, screenRow, indent);
      int byte = start;
      RunLoop loop{view, cv, row, screenRow, RowBytes(s, row), length, marked, false};
      // The prefix width's fraction goes on into the runs; dropping it could shift the tail by a
      // pixel.
      loop.subPixel = remainder;
      x = loop.Run(x, &byte);
      PaintRowEnd(view, byte, screenRow, x, row, loop.noErase, indent * cw - view->scrollPixels);
      MaybeLastEditMark(view, row, screenRow);
    }
    if (t->rows[row].flags & ROW_LINE_END) {
      if (striped) view->colors.current = MainTable(view);
      return;
    }
    ++row;
    ++screenRow;
    if (t->foldActive && t->folds) row = SkipFoldedRows(t->folds, row);
  }

  // The rest of the logical line.
  uint32_t lastOfLine = row;
  const uint32_t last = LastPaintedRow(view);
  while (lastOfLine < last && !(t->rows[lastOfLine].flags & ROW_LINE_END)) ++lastOfLine;
  const int from = screenRow > 0 ? screenRow : 0;
  // Exclusive end, counted in screen rows so that folded rows are left out, and held to the
  // visible ones.
  int to = ScreenRowOf(view, lastOfLine) + 1;
  if (to > rows) to = rows;
  if (from < to) PaintRows(view, from, to, 0, 0);
  if (striped) view->colors.current = MainTable(view);
}

// --- the window's paint --------------------------------------------------------------------------

void PaintTextRows(ViewDrawState* view, HDC dc, const RECT* rect) { PaintTextColumnRows(view, dc, rect, 0); }

// In text coordinates x < 0 is the margin and x >= 0 the text. The parts are cut off one after
// another: first the strip right of the wrap column, then the margin, and what is left is painted
// as text rows.
void PaintTextColumnRows(ViewDrawState* view, HDC dc, const RECT* rect, int column) {
  RECT r = *rect;
  if (Vertical(view)) TateFromDeviceRect(view, &r);
  const int lent = ViewLendDc(view, dc, column);
  HDC session = view->sessionDc;
  if (session) {
    SetBkColor(session, Slot(view, SLOT_NORMAL).back);
    SetTextColor(session, Slot(view, SLOT_NORMAL).text);
    // Part way through a smooth scroll the rows stand rowShiftY below their places.
    OffsetRect(&r, -view->leftMargin, -view->geometry.textAreaTop - view->rowShiftY);
    if (r.top < 0) r.top = 0;
    // Right of the wrap column nothing is ever painted but the background.
    const int limit = view->rightLimit > 0 ? view->rightLimit : view->geometry.textAreaWidth;
    // 80 columns of 8 px scrolled by 160 px put the edge at 480.
    const int wrap = Config(view).WrapColumn > 0 ? Config(view).WrapColumn * CharWidth(view) - view->scrollPixels : limit;
    int edge = wrap < limit ? wrap : limit;
    if (edge < r.right) {
      RECT beyond = {edge > r.left ? edge : r.left, r.top, r.right, r.bottom};
      EraseViewRect(view, session, &beyond);
      r.right = edge;
    }
    if (r.left < 0 && r.bottom > r.top) {
      const int pitch = RowPitch(view);
      const int first = r.top / pitch > 0 ? r.top / pitch : 0;
      if (HasText(view)) {
        // The row range comes from pixels: pitch 20, top 35 and bottom 81 give rows 1 to 4, with
        // the end passed as 5.
        PaintLineNumberMargin(view, first, (r.bottom - 1) / pitch + 1);
      } else {
        RECT margin = {r.left, r.top, r.right < 0 ? r.right : 0, r.bottom};
        EraseViewRect(view, session, &margin);
      }
      r.left = 0;
    }
    if (r.right > r.left && r.bottom > r.top) {
      const int pitch = RowPitch(view);
      const int first = r.top / pitch > 0 ? r.top / pitch : 0;
      const int last = (r.bottom - 1) / pitch;
      // These bound the part of the rows to be painted, and go back to the full width afterwards
      // for repaints outside this call.
      view->textLeft = r.left;
      view->textRight = r.right;
      if (!HasText(view)) {
        EraseViewRect(view, session, &r);
      } else {
        PaintRows(view, first, last + 1, 0, 1);
      }
      view->textLeft = 0;
      view->textRight = view->geometry.textAreaWidth;
    }
  }
  if (lent) ViewReturnDc(view);
}

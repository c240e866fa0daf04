#include "draw/Margin.h"

#include "draw/DrawSession.h"
#include "draw/GeometryFigures.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/PaintRows.h"
#include "draw/RowPainter.h"
#include "platform/WindowUtil.h"
#include "text/FoldRanges.h"
#include "text/Rows.h"
#include "platform/TimerIds.h"

using namespace painter;

namespace {

// Colour indices of the margin (ColorLookup maps them to slots).
constexpr uint32_t kIndexLineNumber = 1, kIndexEditedNumber = 2, kIndexMarked = 10, kIndexMarkedEdited = 28;
constexpr uint32_t kMarkStyleBit = 2;  // "CurLineEx": marked lines in the marked-line colours

bool BeginsLine(const CText* t, uint32_t row) { return row == 0 || (t->rows[row - 1].flags & ROW_LINE_END); }

constexpr uint32_t kFoldNoHeadlineTest = 1u << 5;  // "Folding": a folded headline shows the plain glyph
constexpr uint32_t kFoldNoUnderline = 1u << 21;    // "Folding": no line under a folded line
constexpr uint32_t kFoldNoRangeBar = 1u << 19;     // "Folding": no bar along the caret's range
constexpr uint32_t kFoldNoSelectionStart = 1u << 0;
constexpr int kGlyphSide = 9;
constexpr uint8_t kHeadlineBits = 0x0C;  // glyph bits: the range is a headline's (open 4, folded 8)
constexpr UINT kWaitingInput = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_SENDMESSAGE | QS_RAWINPUT;

bool TwigBar(const ViewDrawState* view) { return More(view).FoldingTwigBar != 0; }
uint32_t FoldOptions(const ViewDrawState* view) { return Config(view).Folding & 0xFFFFFF; }
bool FoldsActive(const CText* t) { return t->foldActive && t->folds; }
bool OutlinePaneShown(const ViewDrawState* view) { return Config(view).Outline != 0; }

// Screen row of a row, fold-aware; may lie outside the window.
int ScreenRowOf(const ViewDrawState* view, uint32_t row) {
  const CText* t = view->text;
  if (FoldsActive(t)) return VisibleRowDistance(t->folds, view->topRow, row);
  return (int)((int64_t)row - (int64_t)view->topRow);
}

// Input waits: a pass computing glyphs gives way to it.
bool InputWaiting() { return HIWORD(GetQueueStatus(kWaitingInput)) != 0; }

// The glyph of a row that begins a logical line, by the fold analysis.
uint8_t GlyphOfLine(ViewDrawState* view, uint32_t row) {
  CText* t = view->text;
  uint32_t first = 0, last = 0;
  const uint32_t kind =
      view->host->foldRange ? view->host->foldRange(view->host, row, FoldOptions(view), &first, &last) : 0;
  if (FoldsActive(t) && IsLineFolded(t, row))
    return (kind & FOLD_OUTLINE) && !(Config(view).Folding & kFoldNoHeadlineTest) ? FOLD_GLYPH_FOLDED_HEADLINE
                                                                                 : FOLD_GLYPH_FOLDED;
  if (!kind) return FOLD_GLYPH_NONE;
  return (kind & FOLD_OUTLINE) ? FOLD_GLYPH_OPEN_HEADLINE : FOLD_GLYPH_OPEN;
}

// The small box of an open (minus) or folded (plus) range, in the strip's text colour.
void DrawFoldBox(HDC dc, int x, int y, COLORREF color, bool folded) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  RECT frame = {x, y, x + kGlyphSide, y + kGlyphSide};
  FrameRect(dc, &frame, brush);
  RECT across = {x + 2, y + kGlyphSide / 2, x + kGlyphSide - 2, y + kGlyphSide / 2 + 1};
  FillRect(dc, &across, brush);
  if (folded) {
    RECT down = {x + kGlyphSide / 2, y + 2, x + kGlyphSide / 2 + 1, y + kGlyphSide - 2};
    FillRect(dc, &down, brush);
  }
  DeleteObject(brush);
}

// The folding strip's part of a margin cell: the bar along the caret's range, the glyph.
void PaintFoldCell(ViewDrawState* view, int screenRow, uint8_t code) {
  HDC dc = view->sessionDc;
  const int numberLeft = -view->lineNumberWidth;
  const int top = RowTop(view, screenRow), pitch = RowPitch(view);
  const uint32_t strip = Slot(view, SLOT_FOLD_MARGIN).text;
  if (code & (FOLD_GLYPH_IN_RANGE | FOLD_GLYPH_RANGE_END)) {
    RECT bar = {numberLeft - 11, top, numberLeft - 10, top + pitch};
    FillPatternRect(view, &bar, strip, 1, -1);
    if (code & FOLD_GLYPH_RANGE_END) {
      RECT tick = {numberLeft - 10, top + pitch - 1, numberLeft - 6, top + pitch};
      FillPatternRect(view, &tick, strip, 0, -1);
    }
  }
  const uint8_t glyph = code & 0x0F;
  if ((code & 0x80) || !glyph) return;
  const int x = TwigBar(view) ? numberLeft - 15 : numberLeft;
  const int y = top + (TextHeight(view) - 8) / 2;
  // A headline's range takes the tree expander, any other the small box.
  const bool folded = (glyph & 0x03) == FOLD_GLYPH_FOLDED;
  if (!(glyph & kHeadlineBits)) {
    if (strip != NO_COLOR) DrawFoldBox(dc, x, y, strip, folded);
  } else if (view->foldBoxDc) {
    DrawExpanderGlyph(Env(view).XPStyle ? view->textWindow : nullptr, dc, x, y, kGlyphSide, kGlyphSide,
                      view->foldBoxDc, !folded);
  }
}

// The last edit's row: the chevron at the margin's left edge, drawn twice a pixel apart.
void PaintMarginLastEdit(ViewDrawState* view, uint32_t row, int screenRow) {
  if (!More(view).LastColor || !view->host->lastEdit) return;
  uint32_t editRow = 0;
  int32_t column = 0;
  int held = 0;
  if (!view->host->lastEdit(view->host, &editRow, &column, &held) || editRow != row) return;
  if (OutsideEditedRange(view, row)) return;
  const uint32_t color = Slot(view, SLOT_LAST_UPDATED).text;
  if (color == NO_COLOR) return;
  const MarkGlyphStrip& marks = view->marks;
  const int top = RowTop(view, screenRow);
  RECT clip = {-view->leftMargin, top, 0, top + RowPitch(view)};
  const COLORREF old = SetTextColor(view->sessionDc, color);
  for (int dy = 0; dy < 2; ++dy)
    BlitMarkGlyphTransparent(view, -view->leftMargin, top + marks.glyphY + dy, marks.glyphWidth, marks.glyphHeight,
                             marks.cellX[MARK_TAB], &clip);
  SetTextColor(view->sessionDc, old);
}

// A folded line: a dotted line across the margin two pixels above the text bottom.
void PaintMarginFoldLine(ViewDrawState* view, uint32_t row, int screenRow) {
  CText* t = view->text;
  if (!FoldsActive(t) || (Config(view).Folding & kFoldNoUnderline) || !(t->rows[row].flags & ROW_LINE_END)) return;
  if (OutsideEditedRange(view, row) || !IsLineFolded(t, row)) return;
  uint32_t color = Slot(view, SLOT_FOLDED_LINE).text;
  if (color == NO_COLOR || color == Slot(view, SLOT_NORMAL).back) color = Slot(view, SLOT_RETURN).text;
  const int y = RowTop(view, screenRow) + TextHeight(view) - 2;
  RECT line = {-view->leftMargin, y, 0, y + 1};
  FillPatternRect(view, &line, color, 1, -1);
}

}  // namespace

void PaintLineNumberMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow) {
  if (view->leftMargin <= 0 || view->clientHeight <= 0 || !HasText(view) || !view->colors.current) return;
  const FileTypeFields& m = More(view);
  CText* t = view->text;
  const bool numbers = view->lineNumberWidth > 0;
  const bool logical = m.CorrectLineNo != 0;
  const int perPage = view->binaryDocument ? 0 : m.ShowPageNo;
  const uint32_t last = LastPaintedRow(view);
  const int rows = view->geometry.visibleRows;
  if (endScreenRow > rows + 1) endScreenRow = rows + 1;
  const bool twig = TwigBar(view);
  const bool fullPass = twig && view->foldFullPass;
  const bool mayStop = fullPass && !view->foldNoInterrupt;
  // An ordinary paint shows the glyphs the last pass left; a pass is asked for when there
  // are none yet or when rows may have moved under them.
  if (twig && !fullPass) {
    view->foldPassPending = 1;
    ScheduleMarginRepaint(view);
  }
  ViewDrawScope session(view);
  if (!view->sessionDc) return;
  uint32_t line = logical ? view->topLineNumber : 0;
  uint32_t previousRow = view->topRow;
  for (int s = 0; s < endScreenRow; ++s) {
    const uint32_t row = RowOfScreenRow(view, s);
    if (logical && s > 0 && row != previousRow + 1 && row <= last && BeginsLine(t, row)) {
      // Folded lines were skipped between the two screen rows.
      line = RowToLineNumber(t, row);
    }
    previousRow = row;
    if (s < firstScreenRow) {
      if (logical && row <= last && (t->rows[row].flags & ROW_LINE_END)) ++line;
      continue;
    }
    if (view->geometry.textColumns > 1 && view->geometry.textColumnHeight > 0)
      SetColumnOrigin(view, s / (view->geometry.textColumnHeight / RowPitch(view) > 0
                                     ? view->geometry.textColumnHeight / RowPitch(view) : 1));
    if (row > last || row >= (uint32_t)t->store->rowCount) {
      const int pitch = RowPitch(view);
      RECT cell = {-view->leftMargin, s * pitch, 0, (s + 1) * pitch};
      SetBkColor(view->sessionDc, Slot(view, SLOT_NORMAL).back);
      EraseViewRect(view, view->sessionDc, &cell);
      continue;
    }
    const uint32_t flags = t->rows[row].flags;
    const bool changed = (flags & ROW_CHANGED) && Env(view).EditMark;
    const bool marked = numbers && view->host->isLineMarked && view->host->isLineMarked(view->host, row);
    uint32_t index = kIndexLineNumber;
    if (marked) index = changed ? kIndexMarkedEdited : kIndexMarked;
    else if (changed) index = kIndexEditedNumber;
    const bool outside = OutsideEditedRange(view, row);
    if (outside) index |= RUN_OUTSIDE_RANGE_EDIT;
    char text[16];
    int length = 0;
    const bool shows = !logical || BeginsLine(t, row);
    if (numbers && shows && !outside) {
      const uint32_t number = logical ? line : row + 1;
      length = FormatMarginNumber(text, number, view->marginDigitClass, perPage, view->binaryDocument);
    }
    uint8_t code = 0;
    if (fullPass) {
      if (mayStop && InputWaiting()) return;   // the pass stays unfinished: foldFullPass stays set
      if (BeginsLine(t, row)) code = GlyphOfLine(view, row);
      if (view->foldRangeFirst >= 0 && (int64_t)row >= view->foldRangeFirst && (int64_t)row <= view->foldRangeLast)
        code |= (int64_t)row == view->foldRangeLast ? FOLD_GLYPH_RANGE_END : FOLD_GLYPH_IN_RANGE;
      if (s < VIEW_FOLD_CACHE_ROWS) {
        // While the outline pane stands, which lines its headlines govern is the pane's
        // knowledge, kept from the pass that had it.
        if (OutlinePaneShown(view) && view->foldMarkCacheValid)
          code = (uint8_t)((code & ~kHeadlineBits) | (view->foldMarkCache[s] & kHeadlineBits));
        view->foldMarkCache[s] = code;
      }
    } else if (twig && s < VIEW_FOLD_CACHE_ROWS && view->foldMarkCacheValid) {
      code = view->foldMarkCache[s];
    }
    const int mode = marked && (m.CurLineEx & kMarkStyleBit) ? PAINT_MARGIN_MARKED : PAINT_MARGIN;
    PaintRow(view, 0, s, length ? text : "", length, index, mode, 0, 0, nullptr, 0);
    if (twig) PaintFoldCell(view, s, code);
    PaintMarginLastEdit(view, row, s);
    PaintMarginFoldLine(view, row, s);
    if (logical && (flags & ROW_LINE_END)) ++line;
  }
  if (fullPass) {
    view->foldFullPass = 0;
    if (endScreenRow >= rows) view->foldMarkCacheValid = 1;
  }
}

int RepaintFoldMargin(ViewDrawState* view, int firstScreenRow, int endScreenRow, int onlyIfPending, int noInterrupt) {
  if (!TwigBar(view) || !HasText(view)) return 1;
  const bool wasPending = view->foldPassPending != 0;
  if (wasPending) {
    firstScreenRow = 0;
    endScreenRow = view->geometry.visibleRows;
  }
  if (onlyIfPending && !wasPending) return 1;
  view->foldFullPass = 1;
  view->foldNoInterrupt = noInterrupt;
  PaintLineNumberMargin(view, firstScreenRow, endScreenRow);
  if (view->foldFullPass) {
    // Cut short by waiting input (or nothing could be painted): resumed by the timer.
    view->foldFullPass = 0;
    view->foldNoInterrupt = 0;
    if (!onlyIfPending || wasPending) {
      view->foldPassPending = 1;
      ScheduleMarginRepaint(view);
    }
    return 0;
  }
  view->foldNoInterrupt = 0;
  if (wasPending) view->foldPassPending = 0;
  return 1;
}

void ScheduleMarginRepaint(ViewDrawState* view) {
  if (!TwigBar(view)) return;
  view->foldPassTicked = 0;
  view->foldPassResume = 1;
  if (view->host->startFoldMarginTimer) view->host->startFoldMarginTimer(view->host);
  else if (view->textWindow) SetTimer(view->textWindow, TIMER_FOLD_MARGIN, 50, nullptr);
}

int FoldMarginTick(ViewDrawState* view) {
  if (!view->foldPassTicked) {
    view->foldPassTicked = 1;
    return 1;
  }
  if (!TwigBar(view) || !view->foldPassResume) {
    view->foldPassResume = 0;
    return 0;
  }
  view->foldPassResume = 0;
  if (RepaintFoldMargin(view, 0, view->geometry.visibleRows, 1, 0)) return 0;
  return 1;   // cut short again: ScheduleMarginRepaint armed the next round
}

int32_t UpdateFoldRangeMark(ViewDrawState* view, uint32_t row) {
  const uint32_t options = Config(view).Folding;
  if (options & kFoldNoRangeBar) return (int32_t)options;
  if (!HasText(view)) return view->foldRangeFirst;
  CText* t = view->text;
  if (row >= (uint32_t)t->store->rowCount) row = (uint32_t)t->store->rowCount - 1;
  if (view->selectionShown && !(options & kFoldNoSelectionStart) && view->selection.startRow >= 0) {
    // A selection's range is that of the line before the selection's first line.
    uint32_t start = (uint32_t)view->selection.startRow;
    while (start > 0 && !BeginsLine(t, start)) --start;
    if (start > 0) {
      --start;
      while (start > 0 && !BeginsLine(t, start)) --start;
    }
    row = start;
  }
  uint32_t first = 0, last = 0;
  const uint32_t kind = view->host->foldRange
                            ? view->host->foldRange(view->host, row, (options & 0xFFFFFF) | FOLD_BRACKET, &first, &last)
                            : 0;
  int32_t newFirst = -1, newLast = -1;
  if (kind) {
    // The range's rows are those it would hide: the bar starts after the heading line.
    newFirst = (int32_t)first;
    newLast = (int32_t)last;
  }
  const int32_t oldFirst = view->foldRangeFirst, oldLast = view->foldRangeLast;
  if (newFirst == oldFirst && newLast == oldLast) return newFirst;
  view->foldRangeFirst = newFirst;
  view->foldRangeLast = newLast;
  if (!TwigBar(view)) return newFirst;
  const int rows = view->geometry.visibleRows;
  auto repaint = [&](int32_t a, int32_t b) {
    const uint32_t top = view->topRow;
    int s1 = (uint32_t)a < top ? 0 : ScreenRowOf(view, (uint32_t)a);
    int s2 = (uint32_t)b < top ? -1 : ScreenRowOf(view, (uint32_t)b);
    if (s1 < 0) s1 = 0;
    if (s2 >= rows) s2 = rows - 1;
    if (s1 > s2) return 1;
    return RepaintFoldMargin(view, s1, s2 + 1, 0, 0);
  };
  if (oldFirst < 0 || newFirst < 0 || (newFirst <= oldLast && oldFirst <= newLast)) {
    const int32_t a = oldFirst < 0 ? newFirst : newFirst < 0 ? oldFirst : (oldFirst < newFirst ? oldFirst : newFirst);
    const int32_t b = oldLast > newLast ? oldLast : newLast;
    repaint(a, b);
  } else if (repaint(oldFirst, oldLast)) {
    repaint(newFirst, newLast);
  }
  return newFirst;
}

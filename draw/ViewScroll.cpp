/*
 * Moves the view's top row and left column, brings the pixels on the screen along and keeps the
 * scroll bars and a linked window in step. Vertical scrolls run through ScrollViewBy, which
 * changes the position by MoveTopRowDown or MoveTopRowUp and shows it as one shift, as whole-row
 * jumps or as pixel steps. Horizontal scrolls first work out an allowed amount and then shift the
 * text right of the margin. Bar updates may be put off: the pending flags record them until
 * UpdateScrollBars or RefreshScrollState catches up. Rectangles stay in horizontal-writing
 * coordinates until InvalidateViewRect and ScrollViewRect turn them for vertical writing.
 */
#include "draw/ViewScroll.h"

#include <stdint.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "draw/CaretRows.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/GeometryFigures.h"
#include "draw/Ruler.h"
#include "draw/Tateconv.h"
#include "highlight/ColorView.h"
#include "platform/Messages.h"
#include "text/Folds.h"
#include "text/TextStore.h"

namespace {

constexpr UINT kScrollLinkRefreshMs = 30;  // a linked window that hangs does not hold this one

// Null means that no folding is in force, and callers then use plain row arithmetic.
FoldList* ActiveFolds(const ViewDrawState* view) {
  const CText* t = view->text;
  return (t && t->foldActive && t->folds) ? t->folds : nullptr;
}

// Always positive, since the smooth scroll divides by it.
int Pitch(const ViewDrawState* view) {
  return view->fontSet && view->fontSet->rowPitch > 0 ? view->fontSet->rowPitch : 16;
}

// Always positive, since RightScrollAmount divides by it. The font set's width wins over the
// layout's.
int CellWidth(const ViewDrawState* view) {
  if (view->fontSet && view->fontSet->charWidth > 0) return view->fontSet->charWidth;
  return view->text && view->text->layout.cellWidth > 0 ? view->text->layout.cellWidth : 8;
}

bool TwigBar(const ViewDrawState* view) { return view->settings && view->settings->fields.config.more.FoldingTwigBar; }

// The screen moves too, not only the positions.
bool ScreenFollows(const ViewDrawState* view) { return view->textWindow && !view->scrollPaintOff && !view->noDraw; }

// The fold marks drawn per screen row move with the rows (n > 0: rows moved up).
void ShiftFoldMarks(ViewDrawState* view, int n) {
  if (!TwigBar(view)) return;
  int rows = view->geometry.visibleRows;
  int m = n < 0 ? -n : n;
  // Nothing in the cache survives a move of a whole screen, and a screen taller than the cache
  // cannot be shifted in it, so the marks are rebuilt instead.
  if (m >= VIEW_FOLD_CACHE_ROWS || m >= rows || rows > VIEW_FOLD_CACHE_ROWS) {
    view->foldMarkCacheValid = 0;
    return;
  }
  uint8_t* c = view->foldMarkCache;
  if (n > 0) {
    // With 40 rows and n = 3, entries 3-39 move to 0-36 and 37-39 become 0. For n = -3, entries
    // 0-36 move to 3-39 and 0-2 become 0.
    memmove(c, c + m, (size_t)(rows - m));
    memset(c + rows - m, 0, (size_t)m);
  } else {
    memmove(c + m, c, (size_t)(rows - m));
    memset(c, 0, (size_t)m);
  }
}

// The text area moved by n rows (n > 0: the text moves up). ScrollWindowEx leaves the
// uncovered strip invalid, so WM_PAINT paints only those rows; the rows that the layout
// counts below the visible ones are painted again with them.
void ScrollScreenRows(ViewDrawState* view, int n) {
  if (!ScreenFollows(view)) return;
  int rows = view->geometry.visibleRows;
  int m = n < 0 ? -n : n;
  RECT area;
  ViewTextAreaRect(view, &area);
  const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
  const bool whole = env && env->NewScroll == 2;
  // A shift is useless when no row stays visible, and with several text columns one shift cannot
  // carry rows from one column to another, so the whole area is painted again.
  if (m >= rows || whole || view->geometry.textColumns > 1) {
    InvalidateViewRect(view, &area);
    return;
  }
  // Two rows down at a pitch of 18 gives dy = -36: the text moves up.
  ScrollViewRect(view, 0, -n * Pitch(view), &area);
  // With 40 visible rows, n = 2 and one extra row, rows 37 to 40 are invalidated, which includes
  // the old bottom rows that the shift carried upward.
  if (n > 0 && view->bottomExtraRows > 0) InvalidateScreenRows(view, rows - n - view->bottomExtraRows, rows);
}

void ScrollScreenColumns(ViewDrawState* view, int columns) {
  if (!ScreenFollows(view)) return;
  RECT area;
  ViewTextAreaRect(view, &area);
  // The line numbers and the margin stay in place while the text slides.
  area.left = view->leftMargin;
  ScrollViewRect(view, -columns * CellWidth(view), 0, &area);
}

// Keeps scrollPixels equal to leftColumn times the cell width, so leftColumn should not be set on
// its own. Paints nothing and leaves the bar update pending.
void SetLeftColumn(ViewDrawState* view, int column) {
  view->leftColumn = column < 0 ? 0 : column;
  view->scrollPixels = view->leftColumn * CellWidth(view);
  view->horizontalBarPending = 1;
}

int WrapColumns(const ViewDrawState* view) {
  int w = view->text ? view->text->layout.wrapColumn : 0;
  return w > 0 ? w : 4000;
}

}  // namespace

void ViewTextAreaRect(const ViewDrawState* view, RECT* out) {
  const ViewGeometry& g = view->geometry;
  // Written downwards the client's height is the length of a line and the turn's axis the
  // extent across the lines.
  const bool vertical = ViewIsVertical(view) != 0;
  // For a horizontal client of 800 x 600 with top 20, margin 40 and a text area of 700 x 560, the
  // result is left 0, top 20, right 740, bottom 580.
  const int width = vertical ? view->clientHeight : view->clientWidth;
  const int height = vertical ? g.textExtent : view->clientHeight;
  int top = g.textAreaTop;
  if (top < 0 || top > height) top = 0;
  out->left = 0;
  out->top = top;
  int right = g.textAreaWidth > 0 ? view->leftMargin + g.textAreaWidth : width;
  // Each text column brings its own left margin: two columns of 300 px with a margin of 40 end at
  // 680.
  if (g.textColumns > 1) right = g.textColumns * (view->leftMargin + g.textColumnWidth);
  out->right = right < width ? right : width;
  out->bottom = top + (g.textAreaHeight > 0 ? g.textAreaHeight : height - top);
}

void InvalidateViewRect(ViewDrawState* view, const RECT* rect) {
  if (!view->textWindow) return;
  // A copy is turned, so the caller's rectangle keeps its horizontal-writing coordinates and can
  // be used again, as the smooth scroll does at each step.
  RECT r = *rect;
  if (ViewIsVertical(view)) TateToDeviceRect(view, &r);
  InvalidateRect(view->textWindow, &r, FALSE);
}

void ScrollViewRect(ViewDrawState* view, int dx, int dy, const RECT* rect) {
  if (!view->textWindow) return;
  RECT r = *rect;
  if (ViewIsVertical(view)) {
    // Along the line is down the window; toward later rows is to the left.
    TateToDeviceRect(view, &r);
    // A shift of (0, -18), one row toward the end, becomes (18, 0): the columns of text move right
    // and later ones appear at the left.
    const int x = -dy;
    dy = dx;
    dx = x;
  }
  // The same rectangle serves as scroll area and clip, so pixels outside it, such as the ruler,
  // are neither moved nor overwritten.
  ScrollWindowEx(view->textWindow, dx, dy, &r, &r, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void MoveTopRowDown(ViewDrawState* view, int n) {
  if (n <= 0 || !view->text) return;
  // The line number is advanced while topRow still names the old row.
  AdvanceTopLineNumber(view, n);
  const TextPageStore* s = view->text->store;
  FoldList* folds = ActiveFolds(view);
  // The sum is taken in 64 bits, so a large n cannot wrap round before the limit below is applied.
  uint64_t top = folds ? VisibleRowForward(folds, view->topRow, n) : (uint64_t)view->topRow + (uint64_t)n;
  if (top > (uint64_t)s->rowCount) top = (uint64_t)s->rowCount;
  view->topRow = (uint32_t)top;
  if (view->caretScreenRow >= 0) {
    // The caret row travels with the text: from screen row 5, a move of 3 gives 2, and a move of 8
    // gives -3, stored as -1 for no caret row.
    view->caretScreenRow -= n;
    if (view->caretScreenRow < 0) view->caretScreenRow = -1;
  }
}

void MoveTopRowUp(ViewDrawState* view, int n) {
  if (n <= 0 || !view->text) return;
  RetreatTopLineNumber(view, n);
  FoldList* folds = ActiveFolds(view);
  // Signed arithmetic lets row 2 minus 5 become -3, which is then held at 0 instead of wrapping to
  // a huge row number.
  int64_t top = folds ? (int64_t)FoldRowsBackward(folds, view->topRow, n) : (int64_t)view->topRow - n;
  if (top <= 0) {
    top = 0;
    // At the document's start the line number is known, so it is set outright and does not depend
    // on the count backward.
    view->topLineNumber = 1;
  }
  view->topRow = (uint32_t)top;
  if (view->caretScreenRow >= 0) {
    view->caretScreenRow += n;
    if (view->caretScreenRow >= view->geometry.visibleRows) view->caretScreenRow = -1;
  }
}

namespace {

// Screen rows between two top rows (b after a: positive).
int ScreenDistance(const ViewDrawState* view, uint32_t a, uint32_t b) {
  FoldList* folds = ActiveFolds(view);
  if (!folds) return (int)((int64_t)b - (int64_t)a);
  // The distance is asked for with the smaller row first, and the sign is added here.
  return b >= a ? (int)VisibleRowDistance(folds, a, b) : -(int)VisibleRowDistance(folds, b, a);
}

// The scroll-linked window follows; a window that has gone ends the link.
void NotifyScrollLink(ViewDrawState* view, UINT message, WPARAM rows) {
  HWND linked = view->scrollLinkWindow;
  if (view->scrollLinkQuiet || !linked) return;
  if (!IsWindow(linked)) {
    view->scrollLinkWindow = nullptr;
    return;
  }
  // Only the refresh has a time limit. The scroll messages carry the row count in wParam and wait
  // until the linked window has handled them.
  if (message == WMX_LINKED_REFRESH) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(linked, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kScrollLinkRefreshMs, &answer);
  } else {
    SendMessageW(linked, message, rows, 0);
  }
}

// A key came while a smooth scroll runs: the rest of the scroll goes at once. An auto-
// repeated key-down is taken out of the queue now and then (so that holding a key does
// not pile scrolls up) and slows the next smooth scrolls down.
bool KeyCameDuringScroll(ViewDrawState* view) {
  const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
  // A non-zero SmoothScroll lets the animation run to its end whatever keys arrive.
  if (env && env->SmoothScroll) return false;
  if (HIWORD(GetQueueStatus(QS_KEY)) == 0) return false;
  MSG msg;
  // The queue status covers the whole thread. A key meant for another window still ends the smooth
  // scroll, but its message is left alone.
  if (!PeekMessageW(&msg, view->textWindow, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) return true;
  // Bit 30 of lParam is set when the key was already down, which marks an auto-repeat. A first
  // press stays in the queue.
  if (msg.message == WM_KEYDOWN && (msg.lParam & (1 << 30))) {
    const int repeats = view->keyRepeatCount;
    // Repeats 0-12 are all removed, 13-29 only when even, and from 30 on none.
    if (repeats < 13 || (repeats < 30 && (repeats & 1) == 0))
      PeekMessageW(&msg, view->textWindow, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    if (view->smoothSpeed > 0) --view->smoothSpeed;
  }
  return true;
}

// Waits until more than ms milliseconds passed since *mark (busy, as the steps are
// shorter than the system's timer), then takes the new mark.
void WaitStep(LARGE_INTEGER* mark, int ms) {
  LARGE_INTEGER frequency, now;
  if (ms <= 0 || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return;
  // At a frequency of 10,000,000 per second, 2 ms are 20,000 ticks.
  const LONGLONG ticks = frequency.QuadPart * ms / 1000;
  // The limit on reads ends the loop even if the counter does not advance.
  for (int reads = 0; reads < (1 << 24); ++reads) {
    QueryPerformanceCounter(&now);
    if (now.QuadPart - mark->QuadPart > ticks) break;
  }
  *mark = now;
}

// The screen moves |n| rows in `steps` pixel steps. Each step scrolls the text area by
// the pixels it adds, takes the top row past the rows now covered, and paints the
// uncovered strip with the rows drawn where they stand part-way (rowShiftY below their
// places), so the text glides instead of jumping a row at a time.
template <typename Move>
void SmoothScrollPixels(ViewDrawState* view, int n, int steps, Move move) {
  const int m = n < 0 ? -n : n;
  const int pitch = Pitch(view);
  const int total = m * pitch;
  // No more steps than pixels, so every step moves the text by at least one.
  if (steps > total) steps = total;
  const DWORD started = GetTickCount();
  // With 24 steps and a pitch of 18 the figure is 6, and WaitStep gets 6 / 4 = 1 ms. The cap of 10
  // makes 2 ms the longest wait.
  int delay = steps - pitch;
  delay = delay < 0 ? 0 : delay > 10 ? 10 : delay;
  RECT area;
  ViewTextAreaRect(view, &area);
  const int32_t baseY = view->originBaseY;
  LARGE_INTEGER mark;
  QueryPerformanceCounter(&mark);
  // done counts the pixels already scrolled, covered the rows by which the top row has already
  // moved. Between steps covered is done divided by the pitch, rounded up.
  int done = 0, covered = 0;
  bool key = false;
  for (int i = 1; i <= steps; ++i) {
    // Taken from i and not summed up, so rounding does not build up and the last step lands
    // exactly on total. For 36 px in 8 steps, step 3 gives 13.
    int t = (int)((int64_t)total * i / steps);
    if (!key && KeyCameDuringScroll(view)) key = true;
    if (key) t = total;
    if (t > done) {
      const int rows = (t + pitch - 1) / pitch;
      if (rows > covered) {
        const uint32_t top = view->topRow;
        // The top row moves before the pixels do, so that the strip painted below already shows
        // the new rows.
        move(rows - covered);
        if (view->topRow == top) break;  // the document's end: nothing more to uncover
      }
      ScrollViewRect(view, 0, n > 0 ? -(t - done) : t - done, &area);
      // At t = 13 with a pitch of 18 one row is covered, so scrolling down draws the rows 18 - 13
      // = 5 px below their places. Scrolling up gives -5, that is 5 px above them.
      view->rowShiftY = n > 0 ? rows * pitch - t : t - rows * pitch;
      view->originBaseY = baseY - view->rowShiftY;
      // Must paint at once: a later WM_PAINT would meet another shift and draw the strip at the
      // wrong height.
      UpdateWindow(view->textWindow);
      done = t;
      covered = rows;
    }
    if (key) break;
    if (i < steps) WaitStep(&mark, delay / 4);
  }
  // Ordinary painting expects rows at their full places, so the shift and the origin are put back
  // however the loop ended.
  view->rowShiftY = 0;
  view->originBaseY = baseY;
  // Stopped between two rows (the document ended first): the rows take their places again.
  if (done != covered * pitch) InvalidateViewRect(view, &area);
  if (n > 0 && view->bottomExtraRows > 0)
    InvalidateScreenRows(view, view->geometry.visibleRows - m - view->bottomExtraRows, view->geometry.visibleRows);
  const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
  // A run cut short by a key says nothing about drawing speed, so only complete runs adjust it.
  if (!key && env && env->SmoothScroll == 0)
    view->smoothSpeed = AdaptSmoothSpeed(view->smoothSpeed, m, GetTickCount() - started, env->AccelCursor);
}

// Both directions (n > 0 toward the end). Smooth scrolling with jumps moves the screen
// in whole-row parts, each painted before the next.
void ScrollViewBy(ViewDrawState* view, int n) {
  const int m = n < 0 ? -n : n;
  const uint32_t before = view->topRow;
  auto move = [&](int rows) {
    if (n > 0) MoveTopRowDown(view, rows);
    else MoveTopRowUp(view, rows);
  };
  // Only the position changes here: the caller must repaint. The bar and the linked window are
  // still told below.
  if (view->scrollPositionOnly) {
    move(m);
  } else {
    ShiftFoldMarks(view, n);
    const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
    const bool plain = !env || !env->ExScroll || ViewIsVertical(view) || view->geometry.textColumns > 1;
    // One step means no animation. That holds for a screenful or more, and for 3 rows or more
    // unless SmoothPage is set, while 1 or 2 rows may glide with ExScroll alone.
    const int steps = plain || m >= view->geometry.visibleRows || !(env->SmoothPage || m < 3)
                          ? 1
                          : SmoothScrollSteps(m, env->SmoothScroll == 1 ? env->SmoothLevel : view->smoothSpeed, env->SmoothPage);
    // The sign of steps picks the style: -4 means up to four whole-row jumps, anything above 1
    // that many pixel steps.
    if (steps < 0 && ScreenFollows(view)) {
      const int k = -steps;
      for (int i = 0; i < k; ++i) {
        const int part = SmoothJumpRows(m, k, i);
        if (part <= 0) continue;
        const uint32_t top = view->topRow;
        move(part);
        if (view->topRow == top) break;
        // Measured from the rows really passed, so a jump shortened by the document's end shifts
        // the screen by no more than that.
        ScrollScreenRows(view, ScreenDistance(view, top, view->topRow));
        UpdateWindow(view->textWindow);
      }
    } else if (steps > 1 && ScreenFollows(view)) {
      SmoothScrollPixels(view, n, steps, move);
    } else {
      move(m);
      if (view->topRow != before) ScrollScreenRows(view, ScreenDistance(view, before, view->topRow));
    }
  }
  view->verticalBarPending = 1;
  // A single-row scroll updates the bar only when it lands on an even row: 6 to 7 leaves the
  // update pending, 7 to 8 carries it out.
  if (m > 1 || (view->topRow & 1) == 0) UpdateVScrollPos(view);
  // The count sent is positive in both directions, as the message gives the direction. Nothing is
  // sent when the top row did not move.
  if (view->topRow != before)
    NotifyScrollLink(view, n > 0 ? WMX_LINKED_PAGE_DOWN : WMX_LINKED_PAGE_UP,
                     static_cast<WPARAM>(ScreenDistance(view, n > 0 ? before : view->topRow, n > 0 ? view->topRow : before)));
}

}  // namespace

void ScrollViewDown(ViewDrawState* view, int n) {
  if (n > 0) ScrollViewBy(view, n);
}

void ScrollViewUp(ViewDrawState* view, int n) {
  if (n > 0) ScrollViewBy(view, -n);
}

int LeftScrollAmount(ViewDrawState* view, int columns) {
  if (columns <= 0) return 0;
  int target = view->leftColumn - columns;
  if (target < 0) target = 0;
  // Rounding down puts the view on a multiple of 8: from column 21, 3 columns left aims at 18,
  // stops at 16 and gives 5.
  target -= target % 8;
  int amount = view->leftColumn - target;
  return amount > view->leftColumn ? view->leftColumn : amount;
}

int RightScrollAmount(ViewDrawState* view, int columns) {
  if (columns <= 0) return 0;
  int limit = WrapColumns(view);
  const CText* t = view->text;
  // Without a usable widest row only the wrap width limits the scroll.
  if (t && t->widestRow != INT32_MAX && t->widestRow >= 0) {
    int widest = t->widestRow / CellWidth(view) + 2;
    if (widest < limit) limit = widest;
  }
  int maxLeft = limit - view->geometry.visibleColumns;
  // Rounds up to a multiple of 8: from column 5, 1 column right aims at 8 and gives 3. If maxLeft
  // is 7, the target becomes 7 and the amount 2.
  int target = (view->leftColumn + columns + 7) / 8 * 8;
  if (target > maxLeft) target = maxLeft;
  int amount = target - view->leftColumn;
  // A view already past the limit gives a negative amount, which is returned as 0, so scrolling
  // right never moves the text back.
  return amount > 0 ? amount : 0;
}

void ScrollLeftColumns(ViewDrawState* view, int columns) {
  int c = LeftScrollAmount(view, columns);
  if (c <= 0) return;
  SetLeftColumn(view, view->leftColumn - c);
  ScrollScreenColumns(view, -c);
}

void ScrollRightColumns(ViewDrawState* view, int columns) {
  int c = RightScrollAmount(view, columns);
  if (c <= 0) return;
  SetLeftColumn(view, view->leftColumn + c);
  ScrollScreenColumns(view, c);
}

// Moves both positions first and then invalidates the area once, so no state between the two moves
// is painted. The linked window is not told, and both bars are only marked as pending.
void ScrollViewDiagonal(ViewDrawState* view, int rows, int columns) {
  if (rows > 0) {
    ShiftFoldMarks(view, rows);
    MoveTopRowDown(view, rows);
  } else if (rows < 0) {
    ShiftFoldMarks(view, rows);
    MoveTopRowUp(view, -rows);
  }
  if (columns < 0) SetLeftColumn(view, view->leftColumn - LeftScrollAmount(view, -columns));
  else if (columns > 0) SetLeftColumn(view, view->leftColumn + RightScrollAmount(view, columns));
  view->verticalBarPending = 1;
  if (ScreenFollows(view)) {
    RECT area;
    ViewTextAreaRect(view, &area);
    InvalidateViewRect(view, &area);
  }
}

void SwapScrollBarRoles(ViewDrawState* view, int enter) {
  const int before = view->barSwapCount;
  view->barSwapCount += enter ? 1 : -1;
  if (view->barSwapCount < 0) view->barSwapCount = 0;
  // The handles change places only when the count leaves or reaches 0: entering twice swaps once,
  // and the second leave swaps back. A leave at 0 changes nothing.
  if ((before == 0) != (view->barSwapCount == 0)) {
    HWND t = view->verticalBar;
    view->verticalBar = view->horizontalBar;
    view->horizontalBar = t;
  }
}

namespace {

// In vertical writing the two bar handles stay exchanged for as long as this object lives, so
// callers can use verticalBar for rows either way. The destructor restores them on every return
// path, and the stored flag makes it undo just what the constructor did.
struct BarRoles {
  ViewDrawState* view;
  bool swapped;
  explicit BarRoles(ViewDrawState* v) : view(v), swapped(ViewIsVertical(v)) {
    if (swapped) SwapScrollBarRoles(view, 1);
  }
  ~BarRoles() {
    if (swapped) SwapScrollBarRoles(view, 0);
  }
};

// With "RangeEdit" bit 17 the bar spans only the rows of the edited range.
const RowRange* BarRange(const ViewDrawState* view) {
  const ColorView* cv = view->text ? ColorViewOfText(view->text) : nullptr;
  if (!cv || !cv->rangeEdit.on || !view->settings || !(view->settings->fields.config.more.RangeEdit & 0x20000)) return nullptr;
  return &cv->rangeEdit;
}

// Needs a document. First and last row both count, hence the + 1: a range from row 10 to 19 has 10
// rows.
int64_t BarRows(const ViewDrawState* view) {
  const TextPageStore* s = view->text->store;
  FoldList* folds = ActiveFolds(view);
  if (const RowRange* r = BarRange(view))
    return folds ? (int64_t)VisibleRowDistance(folds, r->firstRow, r->lastRow) + 1 : (int64_t)r->lastRow - r->firstRow + 1;
  return folds ? (int64_t)VisibleRowDistance(folds, 0, s->lastRow) + 1 : (int64_t)s->rowCount;
}

int64_t BarTop(const ViewDrawState* view) {
  FoldList* folds = ActiveFolds(view);
  const RowRange* r = BarRange(view);
  // With a range starting at row 10, top row 25 gives 15. A top row above the range is counted
  // from the document's start, so the unsigned difference cannot wrap.
  const uint32_t base = r && view->topRow >= r->firstRow ? r->firstRow : 0;
  return folds ? (int64_t)VisibleRowDistance(folds, base, view->topRow) : (int64_t)(view->topRow - base);
}

int WidestRowPx(const ViewDrawState* view) {
  const CText* t = view->text;
  return t && t->widestRow >= 0 ? t->widestRow : INT32_MAX;
}

bool BarEnabled(HWND bar) { return bar && IsWindowEnabled(bar); }

// The bar's thumb to the position, redrawn only when it moves: a typed character asks for
// the same position again, and a themed bar draws itself anew each time it is set.
void MoveThumb(HWND bar, int position) {
  if (GetScrollPos(bar, SB_CTL) != position) SetScrollPos(bar, SB_CTL, position, TRUE);
}

}  // namespace

void UpdateVScrollPos(ViewDrawState* view) {
  if (view->noDraw || !view->text || view->geometry.visibleRows <= 0) return;
  if (!view->settings || !view->settings->fields.env.VertScroll) return;
  // Set before the returns that follow, so a skipped update stays recorded for RefreshScrollState.
  view->verticalBarPending = 1;
  // While a key repeats, only counts divisible by 32 get through (0, 32, 64), which spares
  // redrawing the bar for each repeat.
  if (view->keyRepeatCount & 0x1F) return;
  BarRoles roles(view);
  HWND bar = view->verticalBar;
  if (!bar) return;
  const int divisor = view->verticalScrollDivisor > 0 ? view->verticalScrollDivisor : 1;
  int position = VerticalBarPosition(BarTop(view), divisor);
  const bool enabled = BarEnabled(bar);
  if (enabled || position != 0) {
    // At position 0, a document shorter than the screen has its bar disabled, but not while the
    // left mouse button is down.
    if (position != 0 || BarRows(view) >= view->geometry.visibleRows || (GetKeyState(VK_LBUTTON) & 0x8000)) {
      if (ViewIsVertical(view)) {
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE};
        GetScrollInfo(bar, SB_CTL, &si);
        // Later rows lie to the left in vertical writing, so the scale is mirrored: with nMax 99
        // and a page of 10, position 0 becomes 90 and 90 becomes 0.
        position = si.nMax - (int)si.nPage - position + 1;
      }
      if (!enabled) EnableWindow(bar, TRUE);
      MoveThumb(bar, position);
    } else {
      EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    }
  }
  view->verticalBarPending = 0;
}

void UpdateHScrollBar(ViewDrawState* view) {
  if (view->noDraw) return;
  // Comes before the tests of the bar's settings, so the ruler follows the left column even when
  // no horizontal bar is wanted.
  if (view->rulerLeftColumn != view->leftColumn) DrawRuler(view, 0, nullptr);
  const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
  if (!env || !env->HorzScrollWanted || view->geometry.visibleRows <= 0 || view->exactHorizontalScroll) return;
  view->horizontalBarPending = 1;
  if (view->keyRepeatCount & 0x1F) return;
  BarRoles roles(view);
  HWND bar = view->horizontalBar;
  if (!bar) return;
  if (BarEnabled(bar) || view->leftColumn != 0) {
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE};
    GetScrollInfo(bar, SB_CTL, &si);
    int position = view->leftColumn;
    // A control's last thumb position is nMax - nPage + 1. With nMax 100 and a page of 80, left
    // column 20 is the end of the range and is shown as 21, so the thumb touches the arrow.
    if (position >= si.nMax - (int)si.nPage) position += 1;
    MoveThumb(bar, position);
  }
  view->horizontalBarPending = 0;
}

// Draws a likeness of the vertical bar into any DC from the same figures as the real control,
// whose state is neither read nor changed.
void PaintVerticalBarPicture(ViewDrawState* view, HDC dc, const RECT* bar) {
  if (!view->text || !view->verticalBar || ViewIsVertical(view) || view->geometry.visibleRows <= 0) return;
  if (view->settings && !view->settings->fields.env.VertScroll) return;
  const int width = bar->right - bar->left, height = bar->bottom - bar->top;
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  if (width <= 0 || height < 2 * arrow) return;
  VerticalBarFigures v = {};
  ComputeVerticalBar(BarRows(view), view->geometry.visibleRows, BarTop(view), &v);
  RECT track = {bar->left, bar->top + arrow, bar->right, bar->bottom - arrow};
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  const UINT off = v.enabled ? 0 : DFCS_INACTIVE;
  RECT up = {bar->left, bar->top, bar->right, bar->top + arrow};
  RECT down = {bar->left, bar->bottom - arrow, bar->right, bar->bottom};
  DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | off);
  DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | off);
  const int length = track.bottom - track.top;
  // A disabled bar shows only its track and greyed arrows.
  if (!v.enabled || length <= 0 || v.max <= 0) return;
  // The thumb as the control sizes it: its share of the range, at least the minimum.
  const int64_t units = (int64_t)v.max + 1;
  // For a 200 px track, max 99 and page 25, the thumb is 200 * 25 / 100 = 50 px. Position 30 of
  // the 75 left over then puts it 150 * 30 / 75 = 60 px down the track.
  int thumb = (int)((int64_t)length * (v.page > 0 ? v.page : 1) / units);
  const int least = GetSystemMetrics(SM_CYVTHUMB);
  if (thumb < least) thumb = least;
  if (thumb > length) return;
  const int64_t room = units - (v.page > 0 ? v.page : 1);
  int position = VerticalBarPosition(BarTop(view), v.divisor);
  if (position > room) position = (int)room;
  const int at = room > 0 ? (int)((int64_t)(length - thumb) * position / room) : 0;
  RECT knob = {bar->left, track.top + at, bar->right, track.top + at + thumb};
  DrawEdge(dc, &knob, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void UpdateScrollBars(ViewDrawState* view) {
  if (!view->text || view->noDraw) return;
  const int visible = view->geometry.visibleRows;
  VerticalBarFigures v = {};
  ComputeVerticalBar(BarRows(view), visible, BarTop(view), &v);
  // Stored before UpdateVScrollPos runs, which divides the top row by it.
  view->verticalScrollDivisor = v.divisor;
  const EnvFields* env = view->settings ? &view->settings->fields.env : nullptr;
  {
    BarRoles roles(view);
    HWND bar = view->verticalBar;
    if (bar && (!env || env->VertScroll)) {
      SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE};
      si.nMin = 0;
      si.nMax = v.max;
      si.nPage = (UINT)v.page;
      // Set without a redraw, since enabling the bar and moving the thumb follow.
      SetScrollInfo(bar, SB_CTL, &si, FALSE);
      EnableWindow(bar, v.enabled ? TRUE : FALSE);
      if (!v.enabled) EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    }
  }
  if (v.enabled) UpdateVScrollPos(view);
  view->verticalBarPending = 0;
  // Lives to the end of the function. The nested one in UpdateHScrollBar only raises the count
  // from 1 to 2, so the handles are not swapped back too early.
  BarRoles roles(view);
  HWND hbar = view->horizontalBar;
  if (hbar && env && env->HorzScrollWanted) {
    const int columns = HorizontalBarColumns(WrapColumns(view), WidestRowPx(view), CellWidth(view), 0, 0);
    if (HorizontalBarNeeded(view->geometry.visibleColumns, columns)) {
      EnableWindow(hbar, TRUE);
      SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE};
      si.nMax = columns;
      si.nPage = (UINT)view->geometry.visibleColumns;
      SetScrollInfo(hbar, SB_CTL, &si, FALSE);
      view->horizontalBarPending = 1;
    } else {
      EnableScrollBar(hbar, SB_CTL, ESB_DISABLE_BOTH);
      EnableWindow(hbar, FALSE);
    }
  }
  if (view->horizontalBarPending) {
    // The position goes with the range just set (the ruler follows its own column).
    const int k = view->keyRepeatCount;
    // The count is set to 0 for this one call, since UpdateHScrollBar would otherwise skip the
    // update during a key repeat, and is then restored.
    view->keyRepeatCount = 0;
    UpdateHScrollBar(view);
    view->keyRepeatCount = k;
  }
  view->horizontalBarPending = 0;
}

void RefreshScrollState(ViewDrawState* view) {
  // Cleared first, because a count left over from held keys would make both updates below return
  // early.
  view->keyRepeatCount = 0;
  if (view->verticalBarPending) UpdateVScrollPos(view);
  if (view->horizontalBarPending) UpdateHScrollBar(view);
  if (view->caretScreenRow >= 0) InvalidateScreenRows(view, view->caretScreenRow, view->caretScreenRow + 1);
  NotifyScrollLink(view, WMX_LINKED_REFRESH, 0);
}

/*
 * Turns a target row and column into a caret on screen. The entry points work out how many visible
 * rows to scroll, and PlaceCaretAndScroll stores the position, scrolls or jumps, then repaints and
 * calls UpdateCaret to size and show the caret. UpdateCaret may call MoveCaretTo again when the
 * view was detached, so the two are mutually recursive. Scroll amounts count visible rows, so
 * folded rows must be opened before distances are measured. Margins come from UpdateScrollMargins
 * and must be current before a placement.
 */
#include "edit/CaretPlace.h"

#include <string.h>

#include "draw/CaretRows.h"
#include "draw/DrawSession.h"
#include "draw/ViewScroll.h"
#include "platform/LateBound.h"
#include "edit/CaretDisplay.h"
#include "edit/CaretFound.h"
#include "edit/CaretInt.h"
#include "edit/CaretLayer.h"

using namespace caret;

namespace {

// While a macro keeps the screen off, the mode counts as 0, so UpdateScrollMargins gives no
// configured margins.
int MarginMode(const TextView* v) { return MacroScreenOff(v) ? 0 : Env(v).CaretKeeps; }

// A far jump scrolls an extra third of the window.
bool FarJumpRule(const TextView* v, int m) { return m == 0 || (m == 1 && !PerMilleMargin(v)); }

// Visible rows from row 0 to the row (its index in the list of visible rows).
int64_t VisibleIndex(const TextView* v, uint32_t row) { return RowDistance(v, 0, row); }
int64_t VisibleRowCount(const TextView* v) { return VisibleIndex(v, LastRow(v)) + 1; }

// The lowest top row the view may scroll to.
uint32_t LowestTop(const TextView* v) {
  // The range limits scrolling only when this RangeEdit bit is set; otherwise rows above the range
  // may still be shown.
  const CaretEditableRange* range = Range(v);
  if (range && (Config(v).more.RangeEdit & 0x20000)) return range->first;
  return 0;
}

// Moves no pixels: the caller must repaint, as PLACE_JUMP and ReturnToSavedPosition do with
// RedrawAllRows.
void SetTopRowDirect(TextView* v, uint32_t top) {
  if (top > (uint32_t)Store(v)->rowCount) top = (uint32_t)Store(v)->rowCount;
  v->view->topRow = top;
  UpdateTopLineNumber(v->view);
}

// The ExScroll setting is off while a placement scrolls (restored by the destructor).
struct NoExScroll {
  SettingsRecord* settings;
  uint8_t was;
  explicit NoExScroll(TextView* v) : settings(v->view->settings), was(settings ? settings->fields.env.ExScroll : 0) {
    if (settings) settings->fields.env.ExScroll = 0;
  }
  // Runs on every way out of the scope. Nested use is harmless: the inner object saves 0 and puts
  // 0 back, and the outer one restores the real setting.
  ~NoExScroll() {
    if (settings) settings->fields.env.ExScroll = was;
  }
};

}  // namespace

// Scrolls just enough to bring the row inside the margins, or further for a far jump. The scroll s
// is positive toward the start and negative toward the end.
void MoveCaretTo(TextView* v, uint32_t row, int32_t col, int mode) {
  if (row > LastRow(v)) row = LastRow(v);
  // Before any distance is taken: opening a fold changes how many visible rows lie between the top
  // row and the target.
  UnfoldAt(v, row);
  const int m = MarginMode(v);
  const int R = VisibleRows(v);
  int32_t s = 0;
  if (R > 0) {
    const uint32_t T = v->view->topRow;
    const int32_t d = RowDistance(v, T, row);
    if (d < v->nMarginTop) {
      s = v->nMarginTop - d;
      // A far jump lands a third of the window from the edge. With R = 40, nMarginTop = 2 and d =
      // -15, s is 17, more than 10, and becomes 17 + 13 - 2 = 28, which puts the caret on screen
      // row 13.
      if (FarJumpRule(v, m) && s > R / 4) s += R / 3 - v->nMarginTop;
      int32_t room = RowDistance(v, LowestTop(v), T);
      if (s > room) s = room;
      // The room is negative when the view already stands above the lowest top row; then it stays
      // where it is.
      if (s < 0) s = 0;
    } else if (d >= R - v->nMarginBottom) {
      // With R = 40 and nMarginBottom = 4, d = 38 gives 38 - 36 + 1 = 3, so the caret ends on
      // screen row 35, the last one above the margin.
      s = d - (R - v->nMarginBottom) + 1;
      if (FarJumpRule(v, m) && s > R / 4) s += R / 3 - v->nMarginBottom;
      int64_t room = VisibleRowCount(v) - VisibleIndex(v, T);
      if (s > room) s = (int32_t)room;
      if (s < 0) s = 0;
      s = -s;
    }
  }
  PlaceCaretAndScroll(v, row, col, s, mode);
}

void PlaceCaretAndScroll(TextView* v, uint32_t row, int32_t col, int32_t rows, int mode) {
  if (row > LastRow(v)) row = LastRow(v);
  ViewDrawState* view = v->view;
  v->nRow = row;
  v->pRow = Entry(v, row);
  // The column is normalised first, because the display column, the screen column and the
  // horizontal scroll below all derive from it.
  v->nCol = NormalizeColumn(v, row, col, 0);
  v->nDispCol = ByteToDisplayColumn(v->text, row, v->nCol);
  v->nScreenCol = v->nDispCol - view->leftColumn;
  const int32_t h = HorizontalScrollNeeded(v);
  UnfoldAt(v, row);
  const uint32_t T = view->topRow;
  uint32_t top = T;
  if (rows > 0) {
    top = RowAfter(v, T, -rows);
  } else if (rows < 0) {
    FoldList* folds = Folds(v);
    uint64_t t = folds ? VisibleRowForward(folds, T, -rows) : (uint64_t)T + (uint64_t)(-rows);
    if (t > (uint64_t)Store(v)->rowCount) t = (uint64_t)Store(v)->rowCount;
    top = (uint32_t)t;
  }
  // Provisional, for the top row asked for; the branches that do not jump compute it again from
  // the top row really in effect.
  v->nScreenRow = RowDistance(v, top, row);
  // A placement resets the wanted column. A caller that must keep the old one saves and restores
  // it, as RelayoutCaretAfterResize does.
  v->nWantCol = v->nDispCol;
  UpdateWantPixel(v);
  UpdateCaretLine(v);
  const CaretEditableRange* range = Range(v);
  bool outside = range && (row < range->first || row > range->last);
  // Outside the editable range even a jump becomes an ordinary scroll with a refreshed scroll
  // state.
  if (outside) mode = PLACE_SCROLL;
  // nNoScroll is a counter, so holders can nest. The caret still moves, but the view keeps its top
  // row and left column.
  if (v->nNoScroll) {
    v->nScreenRow = RowDistance(v, T, row);
    v->nScreenCol = v->nDispCol - view->leftColumn;
  } else if (mode == PLACE_JUMP) {
    RepaintCaretRows(view, -1, 1);
    if (Config(v).more.FoldingTwigBar) ShiftRowMarks(v, rows);
    SetTopRowDirect(v, top);
    if (h) {
      view->leftColumn += h;
      if (view->leftColumn < 0) view->leftColumn = 0;
      view->scrollPixels = view->leftColumn * CharWidth(v);
    }
    v->nScreenCol = v->nDispCol - view->leftColumn;
    RedrawAllRows(view);
    UpdateScrollBars(view);
  } else {
    // The scroll primitives move the fold margin's marks with the rows.
    if (rows && h) ScrollViewDiagonal(view, -rows, h);
    else if (h < 0) ScrollLeftColumns(view, -h);
    else if (h > 0) ScrollRightColumns(view, h);
    else if (rows) {
      RepaintCaretRows(view, -1, 1);
      if (rows > 0) ScrollViewUp(view, rows);
      else ScrollViewDown(view, -rows);
    }
    // Read back from the view, since the scroll calls decide the final top row and left column.
    v->nScreenRow = RowDistance(v, view->topRow, row);
    v->nScreenCol = v->nDispCol - view->leftColumn;
  }
  // The row that carries the caret-line decoration (and that bracket highlighting needs).
  RepaintCaretRows(view, v->nScreenRow, 1);
  if (!v->nNoScroll && mode == PLACE_SCROLL) RefreshScrollState(view);
  HighlightBracketAtCaret(v);
  UpdateCaret(v, 1);
  if (v->fFocus && v->host->imeFollowCaret) v->host->imeFollowCaret(v->host);
  UpdateLinePixelX(v);
  if (v->host->selectionFollowsCaret) v->host->selectionFollowsCaret(v->host);
  if (v->host->showLastEditMark) v->host->showLastEditMark(v->host);
  if (range && outside && v->host->caretLeftRange) v->host->caretLeftRange(v->host);
  ScheduleCursorEvent(v);
}

void MoveCaretToColumn(TextView* v, uint32_t row, int32_t dispCol, int mode) {
  if (row > LastRow(v)) row = LastRow(v);
  int32_t col = DisplayColumnToByte(v->text, row, dispCol);
  MoveCaretTo(v, row, col, mode);
  int32_t len;
  const char* p = RowText(v, v->nRow, &len);
  // DisplayColumnToByte can only name the tab's own byte. For a tab covering display columns 4 to
  // 7 and a wanted column 6, the caret is placed at 4 and then stepped right inside the tab. The
  // loop stops when the caret leaves that byte or cannot move.
  if (CaretTab(v) == 3 && !SelectionActive(v) && v->nCol < len && (unsigned char)p[v->nCol] == Separator(v) &&
      v->nDispCol < dispCol) {
    const int32_t tabCol = v->nCol;
    while (v->nDispCol < dispCol && v->nCol == tabCol && CaretRight(v, 0)) {
    }
    v->nScreenCol = v->nDispCol - v->view->leftColumn;
    UpdateCaret(v, 0);
    if (v->fFocus && v->host->imeFollowCaret) v->host->imeFollowCaret(v->host);
  }
}

// Computes one scroll amount from the old caret and view, then places once. v->nRow and
// v->nScreenRow must stay unchanged until PlaceCaretAndScroll, because the rules compare the
// target with them.
uint32_t MoveCaretEx(TextView* v, uint32_t row, int32_t col, int keepScreenRow, int select, int kind) {
  v->fInMoveEx = 1;
  // Together with fInMoveEx this lets only the first cursor event of the move through
  // ScheduleCursorEvent, even if the placement runs nested.
  v->nCursorEventCount = 0;
  if (row > LastRow(v)) row = LastRow(v);
  const int m = MarginMode(v);
  UnfoldAt(v, row);
  const int R = VisibleRows(v);
  const uint32_t T = v->view->topRow;
  const int32_t mt = v->nMarginTop, mb = v->nMarginBottom;
  const int32_t f = m <= 1 ? ((m == 1 && PerMilleMargin(v)) ? mt : 2 * mt) : mt;
  const int64_t topIndex = VisibleIndex(v, T);
  // The top row that leaves the last row just above the bottom margin: 100 visible rows, mb = 4
  // and R = 40 give 64, with row 99 on screen row 35. It is negative for short texts, so clampTop
  // applies the limit 0 last.
  const int64_t highestTop = VisibleRowCount(v) + mb - R;
  const int32_t d = RowDistance(v, T, row);
  int64_t s = 0;   // > 0 toward the start
  auto clampTop = [&](int64_t scroll) {
    int64_t newTop = topIndex - scroll;
    if (newTop > highestTop) newTop = highestTop;
    if (newTop < 0) newTop = 0;
    return topIndex - newTop;
  };
  if (R > 0 && keepScreenRow) {
    int target = v->host->searchScreenRow ? v->host->searchScreenRow(v->host) : -1;
    if (target < 0) target = v->nScreenRow;
    if (target > R - mb - 1) target = R - mb - 1;
    if (target < mt) target = mt;
    // Moves the target to the chosen screen row: target 10 and d = 25 give -15, fifteen rows
    // toward the end, unless clampTop cuts it.
    s = clampTop((int64_t)target - d);
  } else if (R > 0) {
    auto contextRule = [&]() {
      // The screen row the target would have after the scroll found so far. If fewer than f rows
      // lie above it, the view goes further toward the start, at most to the first row.
      int32_t dd = (int32_t)(d + s);
      if (dd < f) {
        int64_t want = s + (f - dd);
        s = want > topIndex ? topIndex : want;
      }
    };
    auto centreRule = [&]() {
      // Without DynSrch, a plain move is not centred, and other kinds only when a scroll is due
      // anyway or the target lies below the old caret row.
      bool apply = Env(v).DynSrch || (kind != MOVE_EX_PLAIN && (s != 0 || row > v->nRow));
      if (!apply) return;
      int32_t h = kind == MOVE_EX_CONTEXT ? f + 1 : R / 2;
      if (kind == MOVE_EX_KEEP_CONTEXT || d >= h) {
        // With R = 40 and a plain kind, d = 30 aims at screen row 19 and gives s = -11.
        // MOVE_EX_CONTEXT aims at row f instead, leaving just the context rows above.
        int32_t target = kind == MOVE_EX_CONTEXT ? f : R / 2 - 1;
        s = clampTop((int64_t)target - d);
      }
    };
    if (d >= R - mb) s = -((int64_t)d - (R - mb - 1));
    // The order matters. Here the context rule goes first, so a scroll it asks for makes the
    // centring rule apply, which then sets the final amount. In the other kinds the context rule
    // has the last word.
    if (kind == MOVE_EX_KEEP_CONTEXT) {
      contextRule();
      centreRule();
    } else {
      centreRule();
      contextRule();
    }
  }
  const CaretEditableRange* range = Range(v);
  if (range) {
    int64_t floor = VisibleIndex(v, range->first);
    if (!(Config(v).more.RangeEdit & 0x20000)) floor -= mt;
    if (floor < 0) floor = 0;
    // Comes after all other rules, so neither centring nor context can pull the top above the
    // range's floor.
    if (topIndex - s < floor) s = topIndex - floor;
  }
  v->nMoveDepth++;
  uint32_t result = 0;
  {
    NoExScroll noExScroll(v);
    int mode = (select && FoundShownAsSelection(v)) ? PLACE_SCROLL_QUIET : PLACE_SCROLL;
    PlaceCaretAndScroll(v, row, col, (int32_t)s, mode);
    if (select) result = SelectFoundAtCaret(v);
  }
  v->nMoveDepth--;
  v->fInMoveEx = 0;
  v->nCursorEventCount = 0;
  return result;
}

void JumpCaretTo(TextView* v, uint32_t row, int32_t col) {
  SaveCaretAndTopRow(v);
  if ((Selection(v) & (CARET_SEL_ACTIVE | CARET_SEL_BY_SEARCH)) == (CARET_SEL_ACTIVE | CARET_SEL_BY_SEARCH) &&
      v->host->cancelSelection)
    v->host->cancelSelection(v->host, 1);
  NoExScroll noExScroll(v);
  MoveCaretTo(v, row, col, PLACE_SCROLL);
}

void ClampCaretToRowEnd(TextView* v) {
  int32_t len = RowLen(v, v->nRow);
  if (v->nCol <= len) return;
  // Keeps the view still although the caret goes through the full placement.
  v->nNoScroll++;
  MoveCaretTo(v, v->nRow, len, PLACE_SCROLL);
  v->nNoScroll--;
}

void ReturnToSavedPosition(TextView* v) {
  // All six values are read before anything moves, because JumpCaretTo saves the current position
  // over the saved fields.
  const uint32_t row = (uint32_t)v->nSavedRow, top = (uint32_t)v->nSavedTop;
  const int32_t col = v->nSavedCol;
  const uint32_t curRow = v->nRow, curTop = v->view->topRow;
  const int32_t curCol = v->nCol;
  SetTopRowDirect(v, top);
  JumpCaretTo(v, row, col);
  // Written after the jump: SetTopRowDirect had already changed the top row when JumpCaretTo saved
  // it, so that record does not hold the place left behind.
  v->nSavedRow = (int32_t)curRow;
  v->nSavedCol = curCol;
  v->nSavedTop = (int32_t)curTop;
  RedrawAllRows(v->view);
}

void DetachView(TextView* v) {
  // Only the first detach repaints the caret's row; later calls find the flag set.
  if (!v->fViewDetached && !(Macro(v) & CARET_MACRO_RUNNING) && Config(v).more.FoldingTwigBar)
    RepaintCaretRows(v->view, v->view->caretScreenRow, 1);
  v->fViewDetached = 1;
}

// --- margins ---------------------------------------------------------------------------------

void UpdateScrollMargins(TextView* v, int off) {
  if (!off && v->fMouseDown && !(v->host->menuActive && v->host->menuActive(v->host))) off = 1;
  const int cols = VisibleColumns(v);
  // A tenth of the width, at most 5: 30 columns give 3, 80 give 5. A box selection gets 0, which
  // also turns off HorizontalScrollNeeded.
  v->nMarginCols = BoxActive(v) ? 0 : (cols / 10 < 5 ? cols / 10 : 5);
  const int m = MarginMode(v);
  const int P = RowsPerColumn(v);
  int top = 0, bottom = 0;
  const uint32_t permille = PerMilleMargin(v);
  if (m != 0 && !off) {
    top = P / 14;
    bottom = P / 10;
    // The setting is stored one higher than the share, so 0 can mean unset: 101 with P = 40 gives
    // 40 * 100 / 1000 = 4 rows.
    if (permille) top = bottom = (int)((int64_t)P * ((int64_t)permille - 1) / 1000);
    if (m > 1) {
      top = bottom = m - 1;
      // The limits leave at least one row between the margins: P = 40 allows 20 and 19, P = 41
      // allows 20 and 20.
      int topMax = P / 2, bottomMax = (P % 2 == 0) ? P / 2 - 1 : P / 2;
      if (top > topMax) top = topMax;
      if (bottom > bottomMax) bottom = bottomMax;
    }
  }
  v->nMarginTopEff = top;
  v->nMarginBottomEff = bottom;
  const int R = VisibleRows(v);
  const int pitch = RowPitch(v);
  // A height that is no multiple of the row pitch leaves a cut row at the bottom, so the margin
  // grows by one to keep the caret off it, unless a bounded mode would exceed half the column.
  if (TextColumns(v) <= 1 && R > 1 && v->view->geometry.textAreaHeight % pitch != 0) {
    int bound = P % 2 == 0 ? P / 2 - 1 : P / 2;
    bool bounded = m > 1 || (m == 1 && permille);
    if (!bounded || bottom + 1 <= bound) bottom += 1;
  }
  v->nMarginTop = top;
  v->nMarginBottom = bottom;
  v->fMarginsOff = off;
}

void UpdateEffectiveMargins(TextView* v) {
  v->nMarginTopEff = v->nMarginTop;
  v->nMarginBottomEff = v->nMarginBottom;
  const int columns = TextColumns(v);
  const uint8_t* flags = Config(v).more.DangumiFlags;
  if (columns > 1 && (flags[0] & 1)) {
    const int P = RowsPerColumn(v);
    // With P = 20, three columns and screen row 25, the index is 1, and both margins grow by 20 so
    // that they enclose the middle column. The clamps cover a caret outside the screen.
    int index = P > 0 ? v->nScreenRow / P : 0;
    if (index < 0) index = 0;
    if (index >= columns) index = columns - 1;
    v->nMarginTopEff += P * index;
    v->nMarginBottomEff += P * (columns - index - 1);
  }
}

int32_t HorizontalScrollNeeded(TextView* v) {
  const int cols = VisibleColumns(v);
  if (cols <= 0 || v->nMarginCols <= 0) return 0;
  int a = v->nScreenCol;
  if (Proportional(v)) {
    POINT pt;
    CaretPixelPos(v, &pt, 0, 0);
    a = (pt.x - v->view->leftMargin) / CharWidth(v);
  }
  if (a < v->nMarginCols) {
    int n = v->nMarginCols - a;
    if (n > v->view->leftColumn) n = v->view->leftColumn;
    return -LeftScrollAmount(v->view, n);
  }
  // With 80 columns and a margin of 5, a = 76 asks for 76 + 5 + 1 - 80 = 2 columns, bringing the
  // caret to column 74.
  if (a >= cols - v->nMarginCols) return RightScrollAmount(v->view, a + v->nMarginCols + 1 - cols);
  return 0;
}

// --- the caret on screen --------------------------------------------------------------------

void UpdateCaret(TextView* v, int checkDetached) {
  if (v->host->caretUpdatesSuspended && v->host->caretUpdatesSuspended(v->host)) return;
  const int R = VisibleRows(v);
  if (checkDetached && v->fViewDetached) {
    // Cleared before MoveCaretTo, which ends in UpdateCaret again; with the flag still set the two
    // would call each other without end. That inner call does the rest, hence the return.
    v->fViewDetached = 0;
    bool away = v->nScreenRow < v->nMarginTop || v->nScreenRow >= R - v->nMarginBottom ||
                v->nScreenCol < 0 || v->nScreenCol >= VisibleColumns(v) || v->view->caretScreenRow < 0;
    if (away) {
      MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
      return;
    }
  }
  // Each update drops the found-string state, so SelectFoundAtCaret has to come after the
  // placement, as in MoveCaretEx.
  v->nFoundSelLen = v->nFoundHiLen = v->fFoundSel = v->nFoundSelSpare = 0;
  UpdateCaretCharInfo(v);
  POINT pt;
  CaretPixelPos(v, &pt, 1, 0);
  v->xCaretPx = pt.x;
  if (R > 0 && v->fFocus && v->view->textWindow) {
    int width, height;
    const uint32_t sel = Selection(v);
    if ((sel & CARET_SEL_ACTIVE) && !(sel & CARET_SEL_DRAGGING)) {
      width = 1;
      height = v->view->fontSet && v->view->fontSet->rowHeight > 0 ? v->view->fontSet->rowHeight : RowPitch(v);
    } else {
      const int W = CharWidth(v), H = FontHeight(v), A = Env(v).ExEnvCaretAdjust;
      const bool overwrite = v->host->overwriteMode && v->host->overwriteMode(v->host);
      if (overwrite) {
        width = v->fWideChar ? 2 * W : W;
        height = H;
      } else if (DosCaret(v)) {
        width = v->fWideChar ? 2 * W : W;
        height = H / 2 + A > 1 ? H / 2 + A : 1;
      } else {
        // A third of a character, at least one pixel: W = 9 gives 3, and an adjustment of -5 still
        // gives 1.
        width = W / 3 + A > 1 ? W / 3 + A : 1;
        height = H;
      }
    }
    // A caret made before the writing direction changed is made again, turned or not.
    const bool turned = ViewIsVertical(v->view) != 0;
    if (!v->fCaretCreated || width != v->cxCaret || height != v->cyCaret || v->nCaretKind == 2 ||
        turned != (v->fCaretVertical != 0))
      CreateViewCaret(v, v->view->textWindow, width, height);
    PositionViewCaret(v, pt.x, pt.y);
    if (pt.x < v->view->leftMargin) {
      HideViewCaret(v);
      SysCaretDestroy();
      // Makes the next update create the caret anew once it is back right of the margin.
      v->fCaretCreated = 0;
    } else {
      ShowViewCaret(v);
    }
  }
  RedrawPosDisplayAfterMove(v);
  if (v->host->caretPlaced) v->host->caretPlaced(v->host);
}

void RelayoutPosDisplayAfterResize(TextView* v) {
  if (!v->view->fontSet || !v->text || !v->text->store) return;
  if (VisibleRows(v) > 0) {
    InvalidatePosDisplay(v);
    LayoutPosDisplay(v);
  } else {
    v->cxPosDisplay = 0;
  }
}

void RelayoutCaretAfterResize(TextView* v) {
  if (!v->view->fontSet || !v->text || !v->text->store) return;
  RelayoutPosDisplayAfterResize(v);
  UpdateScrollMargins(v, 0);
  // The placement below overwrites both wanted positions; restoring them lets later vertical moves
  // aim at the column from before the resize.
  const int32_t want = v->nWantCol, wantX = v->xWant;
  // Tested before placing, since UpdateCaret clears these fields. A detached view without a found
  // string is not scrolled back to its caret.
  if (v->nFoundSelLen || v->fFoundSel) {
    if (v->nFoundHiLen && v->host->cancelSelection) v->host->cancelSelection(v->host, 0);
    if (Proportional(v)) MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    else MoveCaretToColumn(v, v->nRow, want, PLACE_SCROLL);
    SelectFoundAtCaret(v);
  } else if (!v->fViewDetached) {
    if (Proportional(v)) MoveCaretTo(v, v->nRow, v->nCol, PLACE_SCROLL);
    else MoveCaretToColumn(v, v->nRow, want, PLACE_SCROLL);
  }
  v->nWantCol = want;
  v->xWant = wantX;
  RefreshScrollState(v->view);
  if (Env(v).ShowCharCode && v->host->redrawFrame) v->host->redrawFrame(v->host);
}

void ScheduleCursorEvent(TextView* v) {
  const uint32_t macro = Macro(v);
  // A running macro without cursor events skips the accessibility notices and the event count.
  if ((macro & CARET_MACRO_RUNNING) && !(macro & CARET_MACRO_CURSOR_EVENTS)) {
    if (v->host->cursorEventMacro) v->host->cursorEventMacro(v->host, 1, 1);
    return;
  }
  if (v->host->eventsHeld && v->host->eventsHeld(v->host)) return;
  if (v->fInMoveEx && v->nCursorEventCount++ > 0) return;
  if (Env(v).ExEnv2[76] && v->view->textWindow) {
    // The row is sent as a child id starting at 1, because 0 names the window object itself.
    LateNotifyWinEvent(EVENT_OBJECT_SELECTION, v->view->textWindow, OBJID_CLIENT, (LONG)v->nRow + 1);
    if (v->fFocus) LateNotifyWinEvent(EVENT_OBJECT_FOCUS, v->view->textWindow, OBJID_CLIENT, (LONG)v->nRow + 1);
  }
  if (v->host->cursorEventMacro) v->host->cursorEventMacro(v->host, 0, (macro & CARET_MACRO_RUNNING) ? 1 : 0);
}

void ShiftRowMarks(TextView* v, int32_t rows) {
  ViewDrawState* view = v->view;
  int32_t n = rows < 0 ? -rows : rows;
  if (n == 0) return;
  // No mark would survive such a shift, so the cache is marked invalid instead of moved.
  if (n >= VIEW_FOLD_CACHE_ROWS) {
    view->foldMarkCacheValid = 0;
    return;
  }
  uint8_t* c = view->foldMarkCache;
  size_t keep = (size_t)(VIEW_FOLD_CACHE_ROWS - n);
  if (rows > 0) {
    // Positive rows move marks to higher screen rows: with 2, the mark of row 0 goes to row 2 and
    // rows 0 and 1 are cleared. The ranges overlap, so memmove is required.
    memmove(c + n, c, keep);
    memset(c, 0, (size_t)n);
  } else {
    memmove(c, c + n, keep);
    memset(c + keep, 0, (size_t)n);
  }
}

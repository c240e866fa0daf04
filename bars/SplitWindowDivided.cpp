// The divided view: the text window cut into an upper and a lower half. The view's geometry
// (text-area top, height, rows) is the live half's; the other half is a bitmap painted by
// the window's own painter from the frozen position and copied in at every paint. A swap
// exchanges the roles and keeps the divider where it stands: the live view is painted into
// the picture and takes the frozen position.
#include "bars/SplitWindow.h"

#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "draw/DrawSession.h"
#include "draw/ViewScroll.h"
#include "edit/CaretPlace.h"
#include "text/Folds.h"
#include "bars/Toolbar.h"
#include "bars/Toolbar.h"

namespace {

constexpr int kDivider = 2;  // px of the line between the halves

DividedView* Divided(EditorInstance* instance) {
  DividedView* dv = &instance->dividedView;
  dv->owner = instance;
  return dv;
}
int Pitch(EditorInstance* instance) { return instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16; }
uint32_t LastRow(EditorInstance* instance) {
  const CText* t = instance->view.text;
  return t && t->store && t->store->rowCount > 0 ? static_cast<uint32_t>(t->store->rowCount - 1) : 0;
}
FoldList* Folds(EditorInstance* instance) {
  CText* t = instance->view.text;
  return t && t->foldActive && t->folds ? t->folds : nullptr;
}
// Rows counted as the view counts them: folded rows are skipped.
uint32_t RowsForward(EditorInstance* instance, uint32_t row, int n) {
  if (n <= 0) return row;
  FoldList* folds = Folds(instance);
  const uint64_t to = folds ? VisibleRowForward(folds, row, n) : static_cast<uint64_t>(row) + n;
  return to > LastRow(instance) ? LastRow(instance) : static_cast<uint32_t>(to);
}
uint32_t RowsBack(EditorInstance* instance, uint32_t row, int n) {
  if (n <= 0) return row;
  FoldList* folds = Folds(instance);
  if (folds) return FoldRowsBackward(folds, row, n);
  return row > static_cast<uint32_t>(n) ? row - n : 0;
}
bool PictureAbove(const DividedView* dv) { return dv->liveOffset != 0; }
// The row places a picture of that height covers (the divider of an upper one counts in).
int SlotRows(int height, int pitch) {
  const int rows = (height + pitch / 2) / pitch;
  return rows > 0 ? rows : 1;
}

void FreePicture(DividedView* dv) {
  if (dv->memoryDc) {
    if (dv->oldBitmap) SelectObject(dv->memoryDc, dv->oldBitmap);
    DeleteDC(dv->memoryDc);
  }
  if (dv->bitmap) DeleteObject(dv->bitmap);
  dv->memoryDc = nullptr;
  dv->bitmap = nullptr;
  dv->oldBitmap = nullptr;
  dv->pictureWidth = 0;
}

// The picture's place in the text window's client area.
RECT PictureRect(EditorInstance* instance) {
  const DividedView* dv = &instance->dividedView;
  RECT r;
  r.left = 0;
  r.right = instance->view.leftMargin + instance->view.geometry.textAreaWidth;
  r.top = PictureAbove(dv) ? dv->areaTop : dv->areaTop + dv->areaHeight - dv->bitmapHeight;
  r.bottom = r.top + dv->bitmapHeight;
  return r;
}

// The frozen position painted into the bitmap at the current sizes and horizontal scroll.
void RenderPicture(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  const int width = instance->view.leftMargin + instance->view.geometry.textAreaWidth;
  const int height = dv->bitmapHeight;
  if (!instance->hwndClient || width <= 0 || height <= 0) {
    FreePicture(dv);
    return;
  }
  if (!dv->memoryDc || dv->pictureWidth != width || dv->pictureHeight != height) {
    FreePicture(dv);
    HDC windowDc = GetDC(instance->hwndClient);
    dv->memoryDc = CreateCompatibleDC(windowDc);
    dv->bitmap = CreateCompatibleBitmap(windowDc, width, height);
    ReleaseDC(instance->hwndClient, windowDc);
    if (!dv->memoryDc || !dv->bitmap) {
      FreePicture(dv);
      return;
    }
    dv->oldBitmap = SelectObject(dv->memoryDc, dv->bitmap);
    dv->pictureWidth = width;
    dv->pictureHeight = height;
  }
  // An upper picture ends in the divider; the rows of a lower one begin at its top.
  instance->bars->paintTextPicture(instance, dv->memoryDc, &dv->frozen, width, PictureAbove(dv) ? height - kDivider : height);
  dv->pictureLeft = instance->view.leftColumn;
  dv->stale = 0;
}

// Off, the live rows left where they stand on the screen, the picture freed.
void Undivide(EditorInstance* instance) {
  DividedView* dv = &instance->dividedView;
  ViewDrawState* view = &instance->view;
  dv->on = 0;
  if (PictureAbove(dv)) {
    view->topRow = RowsBack(instance, view->topRow, dv->bitmapRows);
    UpdateTopLineNumber(view);
  }
  dv->liveOffset = 0;
  dv->dragging = 0;
  FreePicture(dv);
}

void InvalidatePicture(EditorInstance* instance) {
  if (!instance->hwndClient) return;
  RECT r = PictureRect(instance);
  r.right = instance->view.clientWidth;
  InvalidateRect(instance->hwndClient, &r, FALSE);
}

// The view's geometry again from the client size; FitDividedView cuts the live half out.
void Relayout(EditorInstance* instance) {
  ViewDrawState* view = &instance->view;
  if (view->textWindow) instance->bars->sizeWindowView(instance, view->clientWidth, view->clientHeight);
}

void ShowStateChanged(EditorInstance* instance) {
  if (instance->toolbar) {
    UpdateFileButtons(instance->toolbar);
    RefreshToolbarButton(instance->toolbar, CMD_DIVIDE_WINDOW);
  }
  if (instance->headlineBar) InvalidateRect(instance->headlineBar, nullptr, FALSE);
}

void RedrawAll(EditorInstance* instance) {
  if (instance->view.textWindow) UpdateScrollBars(&instance->view);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The divider's y in the text window (client px): the first of its two pixel rows.
int DividerY(EditorInstance* instance) {
  const DividedView* dv = &instance->dividedView;
  const RECT r = PictureRect(instance);
  return PictureAbove(dv) ? r.bottom - kDivider : r.top;
}

void InvertDragLine(EditorInstance* instance) {
  DividedView* dv = &instance->dividedView;
  if (!instance->hwndClient) return;
  ViewDrawScope session(&instance->view);   // the caret is hidden while the line is drawn
  HDC dc = GetDC(instance->hwndClient);
  const int width = instance->view.leftMargin + instance->view.geometry.textAreaWidth;
  PatBlt(dc, 0, dv->areaTop + dv->dragY, width, 1, DSTINVERT);
  ReleaseDC(instance->hwndClient, dc);
}

}  // namespace

int DividedViewOn(const EditorInstance* instance) { return instance->dividedView.on; }

void FitDividedView(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  if (!dv->on) return;
  ViewDrawState* view = &instance->view;
  ViewGeometry& g = view->geometry;
  const int pitch = Pitch(instance);
  dv->areaTop = g.textAreaTop;
  dv->areaHeight = g.textAreaHeight;
  const int liveHeight = g.textAreaHeight - dv->bitmapHeight;
  if (liveHeight < pitch) {
    // The window became too low for two halves: the whole area is the view's again.
    Undivide(instance);
    return;
  }
  if (PictureAbove(dv)) {
    dv->liveOffset = dv->bitmapHeight;
    g.textAreaTop += dv->bitmapHeight;
  }
  g.textAreaHeight = liveHeight;
  g.visibleRows = (liveHeight + pitch - 1) / pitch;
  dv->stale = 1;   // sizes or fonts changed: the picture is painted again
  view->originBaseY = -g.textAreaTop;
  instance->caretHost.textAreaTop = g.textAreaTop;
}

void ClipToLiveHalf(EditorInstance* instance, RECT* update) {
  const DividedView* dv = &instance->dividedView;
  if (!dv->on || PictureAbove(dv)) return;   // below an upper picture the painter starts itself
  const RECT picture = PictureRect(instance);
  if (update->bottom > picture.top) update->bottom = picture.top;
}

void PaintDividedViewBitmap(EditorInstance* instance, HDC dc, const RECT* update) {
  DividedView* dv = Divided(instance);
  if (!dv->on) return;
  RECT picture = PictureRect(instance);
  RECT band = picture;
  band.right = instance->view.clientWidth;
  RECT hit;
  if (!IntersectRect(&hit, &band, update)) return;
  // The live half's paint left the DC at the view's origin; the picture is placed in
  // client coordinates.
  POINT origin;
  SetWindowOrgEx(dc, 0, 0, &origin);
  if (dv->stale || !dv->memoryDc || dv->pictureLeft != instance->view.leftColumn ||
      dv->pictureWidth != picture.right - picture.left || dv->pictureHeight != dv->bitmapHeight)
    RenderPicture(instance);
  RECT copy;
  if (dv->memoryDc && IntersectRect(&copy, &picture, update))
    BitBlt(dc, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, dv->memoryDc,
           copy.left - picture.left, copy.top - picture.top, SRCCOPY);
  // Right of the text area (where no scroll bar stands) the background.
  RECT beyond = {picture.right, picture.top, band.right, picture.bottom};
  if (IntersectRect(&copy, &beyond, update)) {
    HBRUSH back = CreateSolidBrush(instance->bars->textBackgroundColor(instance));
    FillRect(dc, &copy, back);
    DeleteObject(back);
  }
  // The divider on the side facing the live half, across the text area.
  const int y = DividerY(instance);
  RECT line = {0, y, picture.right, y + kDivider};
  if (IntersectRect(&copy, &line, update)) {
    const COLORREF color = instance->view.rulerTextBrush ? instance->view.rulerTextColor : GetSysColor(COLOR_BTNSHADOW);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &copy, brush);
    DeleteObject(brush);
  }
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

void FreeDividedViewBitmap(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  FreePicture(dv);
  dv->on = 0;
}

void KeepCaretInLiveHalf(EditorInstance* instance) {
  TextView* caret = &instance->caret;
  if (!caret->text || instance->bars->macroRunning(instance)) return;
  ViewDrawState* view = &instance->view;
  // The margins as the caret keeps them for the live half's height (a cut last row adds
  // one to the bottom margin).
  UpdateScrollMargins(caret, 0);
  int rows = view->geometry.visibleRows;
  if (rows < 1) rows = 1;
  int topMargin = caret->nMarginTop > 0 ? caret->nMarginTop : 0;
  int bottomMargin = caret->nMarginBottom > 0 ? caret->nMarginBottom : 0;
  if (topMargin + bottomMargin >= rows) topMargin = bottomMargin = 0;
  if (view->topRow == 0) topMargin = 0;
  FoldList* folds = Folds(instance);
  const uint32_t row = caret->nRow;
  const int32_t at = row < view->topRow ? -1
                     : folds ? VisibleRowDistance(folds, view->topRow, row)
                             : static_cast<int32_t>(row - view->topRow);
  int32_t wanted = at;
  if (wanted < topMargin) wanted = topMargin;
  if (wanted > rows - 1 - bottomMargin) wanted = rows - 1 - bottomMargin;
  // Placed again also when it stays: its screen row counts from the live half's top.
  const uint32_t target = wanted == at ? row : RowsForward(instance, view->topRow, wanted);
  MoveCaretTo(caret, target, caret->nCol, PLACE_SCROLL_QUIET);
}

void RedrawLiveHalf(EditorInstance* instance) {
  Relayout(instance);
  KeepCaretInLiveHalf(instance);
  RedrawAll(instance);
}

int CreateDividedView(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  if (dv->on) EndDividedView(instance, 0);
  if (instance->splitPane.on) EndSplitPane(instance);
  ViewDrawState* view = &instance->view;
  TextView* caret = &instance->caret;
  if (!caret->text || !view->text || !instance->hwndClient) return 0;
  // Vertical writing and several text columns have no halves one above the other.
  if (ViewIsVertical(view) || view->geometry.textColumns > 1) return 0;
  const int pitch = Pitch(instance);
  const int n = view->geometry.textAreaHeight / pitch;
  if (n <= 2) {
    ErrorBeep(instance);
    return 0;
  }
  const uint32_t caretRow = caret->nRow;
  const int32_t caretColumn = caret->nCol;
  const uint32_t top = view->topRow;
  dv->bitmapRows = n / 2;
  dv->frozen = ViewPosition{};   // the frozen half starts without a selection
  dv->frozen.leftColumn = view->leftColumn;
  dv->frozen.caretColumn = 0;
  if (caret->nScreenRow < n / 2) {
    // The caret is in the upper half: that half stays live, the lower one is frozen.
    dv->bitmapHeight = dv->bitmapRows * pitch;
    dv->liveOffset = 0;
    dv->frozen.topRow = RowsForward(instance, top, n - n / 2);
  } else {
    dv->bitmapHeight = dv->bitmapRows * pitch + kDivider;
    dv->liveOffset = dv->bitmapHeight;
    dv->frozen.topRow = top;
    view->topRow = RowsForward(instance, top, n / 2);
    UpdateTopLineNumber(view);
  }
  dv->frozen.caretRow = RowsForward(instance, dv->frozen.topRow, dv->bitmapRows / 2);
  dv->on = 1;
  dv->stale = 1;
  Relayout(instance);
  if (!dv->on) return 0;
  RenderPicture(instance);
  KeepCaretInLiveHalf(instance);
  if (caret->nRow != caretRow || caret->nCol != caretColumn) {
    if (instance->edit.selection) instance->bars->cancelSelection(instance);
  }
  UpdateCaret(caret, 0);
  ShowStateChanged(instance);
  RedrawAll(instance);
  return 1;
}

void EndDividedView(EditorInstance* instance, int keepLayout) {
  DividedView* dv = Divided(instance);
  if (!dv->on) return;
  ViewDrawState* view = &instance->view;
  Undivide(instance);
  Relayout(instance);
  // The painter's speed level was learnt on the half-height view.
  if (TarnwickSharedMem* shared = instance->shared.link.helper) SetSharePaintSpeed(shared, SharePaintSpeed(shared) / 2);
  view->foldMarkCacheValid = 0;
  if (!keepLayout && view->textWindow) UpdateScrollBars(view);
  ShowStateChanged(instance);
  if (instance->caret.text) MoveCaretTo(&instance->caret, instance->caret.nRow, instance->caret.nCol, PLACE_SCROLL_QUIET);
  RedrawAll(instance);
}

void SwapDividedView(EditorInstance* instance, int redraw) {
  DividedView* dv = Divided(instance);
  if (!dv->on || instance->fRedrawFrozen) return;
  ViewDrawState* view = &instance->view;
  ViewPosition live;
  CaptureViewPosition(instance, &live);
  // The halves exchange roles; the divider stays where it is.
  const bool pictureWasAbove = PictureAbove(dv);
  const int liveHeight = dv->areaHeight - dv->bitmapHeight;
  const int pitch = Pitch(instance);
  dv->bitmapHeight = liveHeight;
  dv->liveOffset = pictureWasAbove ? 0 : dv->bitmapHeight;
  dv->bitmapRows = SlotRows(dv->bitmapHeight, pitch);
  const ViewPosition frozen = dv->frozen;
  dv->frozen = live;
  Relayout(instance);
  if (!dv->on) return;
  RenderPicture(instance);
  ApplyViewPosition(instance, &frozen);
  KeepCaretInLiveHalf(instance);
  UpdateCaret(&instance->caret, 0);
  if (instance->headlineBar) InvalidateRect(instance->headlineBar, nullptr, FALSE);
  if (redraw) RedrawAll(instance);
  else if (view->textWindow) UpdateScrollBars(view);
}

void ResizeDividedView(EditorInstance* instance, int bitmapRows) {
  DividedView* dv = Divided(instance);
  if (!dv->on || bitmapRows == dv->bitmapRows || bitmapRows < 1) return;
  ViewDrawState* view = &instance->view;
  const int d = bitmapRows - dv->bitmapRows;
  const int pitch = Pitch(instance);
  if (dv->areaHeight - (dv->bitmapHeight + d * pitch) < pitch) return;
  dv->bitmapHeight += d * pitch;
  dv->bitmapRows = bitmapRows;
  if (PictureAbove(dv)) {
    // The live rows stay where they stand on the screen.
    view->topRow = d > 0 ? RowsForward(instance, view->topRow, d) : RowsBack(instance, view->topRow, -d);
    UpdateTopLineNumber(view);
  } else {
    // The picture's rows stay where they stand: it shows more (or fewer) rows above them.
    dv->frozen.topRow = d > 0 ? RowsBack(instance, dv->frozen.topRow, d) : RowsForward(instance, dv->frozen.topRow, -d);
  }
  dv->stale = 1;
  RedrawLiveHalf(instance);
  UpdateCaret(&instance->caret, 0);
}

void RefreshSplitViews(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  if (dv->on) {
    dv->stale = 1;
    InvalidatePicture(instance);
  }
  RefreshSplitPane(instance);
}

void SplitViewsTextChanged(EditorInstance* instance) {
  DividedView* dv = Divided(instance);
  if (dv->on && !dv->stale) {
    // The picture is painted again from the document at the next paint of its area.
    dv->stale = 1;
    InvalidatePicture(instance);
  }
  SplitPane* pane = &instance->splitPane;
  if (pane->on && !pane->stale && pane->window) {
    pane->stale = 1;
    InvalidateRect(pane->window, nullptr, FALSE);
  }
}

int DividedViewState(const EditorInstance* instance) {
  const DividedView* dv = &instance->dividedView;
  if (!dv->on) return 0;
  return PictureAbove(dv) ? 2 : 1;
}

// --- the divider bar ------------------------------------------------------------------------------

int IsPointOnDivider(EditorInstance* instance, int y) {
  if (!instance->dividedView.on) return 0;
  const int d = y - (DividerY(instance) + kDivider / 2);
  return (d < 0 ? -d : d) <= Pitch(instance) / 2;
}

int IsPointInPicture(EditorInstance* instance, int y) {
  if (!instance->dividedView.on) return 0;
  const RECT r = PictureRect(instance);
  return y >= r.top && y < r.bottom;
}

POINT WindowToTextPoint(EditorInstance* instance, POINT point) {
  point.x -= instance->view.leftMargin;
  point.y -= instance->view.geometry.textAreaTop;
  return point;
}

void DrawDividerDragLine(EditorInstance* instance) {
  DividedView* dv = &instance->dividedView;
  InvertDragLine(instance);
  dv->dragLineShown = !dv->dragLineShown;
}

void MoveDividerDragLine(EditorInstance* instance, int y) {
  DividedView* dv = &instance->dividedView;
  const int pitch = Pitch(instance);
  int snapped = pitch * ((y + pitch / 2) / pitch);
  if (y < 0) snapped = 0;
  if (snapped > dv->dragMaxY) snapped = dv->dragMaxY;
  if (snapped == dv->dragY) return;
  if (dv->dragLineShown) DrawDividerDragLine(instance);
  dv->dragY = snapped;
  DrawDividerDragLine(instance);
}

int DividerButtonDown(EditorInstance* instance, int x, int y) {
  DividedView* dv = Divided(instance);
  (void)x;
  if (!dv->on || !instance->hwndClient) return 0;
  if (IsPointOnDivider(instance, y)) {
    const int pitch = Pitch(instance);
    dv->dragging = 1;
    dv->dragMaxY = (dv->areaHeight / pitch) * pitch;
    dv->dragY = DividerY(instance) - dv->areaTop;
    dv->dragStartY = dv->dragY;
    dv->dragLineShown = 0;
    DrawDividerDragLine(instance);
    SetCapture(instance->hwndClient);
    return 1;
  }
  // A press on the picture makes its half live first; the press then goes on there.
  if (IsPointInPicture(instance, y)) SwapDividedView(instance, 1);
  return 0;
}

int DividerDragMove(EditorInstance* instance, int x, int y) {
  DividedView* dv = &instance->dividedView;
  (void)x;
  if (!dv->on) return 0;
  if (dv->dragging) {
    MoveDividerDragLine(instance, y - dv->areaTop);
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    return 1;
  }
  if (IsPointOnDivider(instance, y)) {
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    return 1;
  }
  return 0;
}

int EndDividerDrag(EditorInstance* instance) {
  DividedView* dv = &instance->dividedView;
  if (!dv->on || !dv->dragging) return 0;
  if (dv->dragLineShown) DrawDividerDragLine(instance);
  dv->dragging = 0;
  if (instance->hwndClient && GetCapture() == instance->hwndClient) ReleaseCapture();
  const int y = dv->dragY;
  if (y == dv->dragStartY) return 1;
  if (y <= 0 || y >= dv->dragMaxY) {
    // Dragged to an edge: the half there goes; the live text is never the one that goes.
    const bool upperGoes = y <= 0;
    if (upperGoes != PictureAbove(dv)) SwapDividedView(instance, 0);
    EndDividedView(instance, 0);
    return 1;
  }
  const int pitch = Pitch(instance);
  const int upperRows = y / pitch;
  const int wholeRows = dv->dragMaxY / pitch;
  ResizeDividedView(instance, PictureAbove(dv) ? upperRows : wholeRows - upperRows);
  return 1;
}

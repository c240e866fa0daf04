#include "bars/SplitWindow.h"

#include "shell/AppShell.h"
#include "bars/BarHost.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "draw/DrawSession.h"
#include "draw/Ruler.h"
#include "macro/KeyRecorder.h"
#include "draw/ViewScroll.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "shell/WindowDoc.h"
#include "platform/EnvSwitchBits.h"

namespace {

constexpr int kMinTextWindow = 8;   // px: a text window this small ends the split
constexpr int kBand = 2;            // px of the band between the pane and the text
constexpr int kGrip = 4;            // px of the strip that drags the split
constexpr int kTrack = 3;           // px of the drag line
constexpr int kEdgeSnap = 8;        // px from the edge that ends the split on release
constexpr uint8_t kSplitStatement = 158;        // the macro statement `split`

int g_upperHeight = 0;  // the last split of mode 1: the upper part's height
int g_leftWidth = 0;    // the last split of mode 2: the left part's width

SplitPane* Pane(EditorInstance* instance) { return &instance->splitPane; }
int RowPitch(EditorInstance* instance) { return instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16; }
int LastRow(EditorInstance* instance) {
  const int rows = DocumentRowCount(instance);
  return rows > 0 ? rows - 1 : 0;
}
uint32_t ClampRow(EditorInstance* instance, int64_t row) {
  const int64_t last = LastRow(instance);
  return static_cast<uint32_t>(row < 0 ? 0 : row > last ? last : row);
}
int HBarHeight(EditorInstance* instance) {
  return instance->view.horizontalBar ? GetSystemMetrics(SM_CYHSCROLL) : 0;
}

void FreePicture(SplitPane* pane) {
  if (pane->memoryDc) {
    if (pane->oldBitmap) SelectObject(pane->memoryDc, pane->oldBitmap);
    DeleteDC(pane->memoryDc);
  }
  if (pane->bitmap) DeleteObject(pane->bitmap);
  pane->memoryDc = nullptr;
  pane->bitmap = nullptr;
  pane->oldBitmap = nullptr;
}

// The live view painted at a place (its top row, scroll and selection) into a picture of
// the pane's size; the view itself is put back as it was.
void RenderPicture(EditorInstance* instance, const ViewPosition& place) {
  SplitPane* pane = Pane(instance);
  FreePicture(pane);
  if (!instance->hwndClient || pane->width <= 0 || pane->height <= 0) return;
  HDC windowDc = GetDC(instance->hwndClient);
  pane->memoryDc = CreateCompatibleDC(windowDc);
  pane->bitmap = CreateCompatibleBitmap(windowDc, pane->width, pane->height);
  ReleaseDC(instance->hwndClient, windowDc);
  if (!pane->memoryDc || !pane->bitmap) {
    FreePicture(pane);
    return;
  }
  pane->oldBitmap = SelectObject(pane->memoryDc, pane->bitmap);
  RECT all = {0, 0, pane->width, pane->height};
  HBRUSH back = CreateSolidBrush(instance->bars->textBackgroundColor(instance));
  FillRect(pane->memoryDc, &all, back);
  DeleteObject(back);
  ViewDrawState* view = &instance->view;
  const uint32_t keptTop = view->topRow;
  const int32_t keptLeft = view->leftColumn;
  const uint32_t keptLine = view->topLineNumber;
  const int32_t keptCaretRow = view->caretScreenRow;
  const ViewGeometry keptGeometry = view->geometry;
  // The picture is painted at its own size, not the live window's: a picture painted again
  // after an edit while the live half is the lower one would otherwise get the live half's
  // rows only, the rest of it without numbers.
  ViewGeometry& g = view->geometry;
  const int pitch = RowPitch(instance);
  if (pane->height - g.textAreaTop > 0) {
    g.textAreaHeight = pane->height - g.textAreaTop;
    g.visibleRows = (g.textAreaHeight + pitch - 1) / pitch;
  }
  if (pane->width - view->leftMargin > g.textAreaWidth) g.textAreaWidth = pane->width - view->leftMargin;
  view->topRow = place.topRow;
  view->leftColumn = place.leftColumn;
  UpdateTopLineNumber(view);
  view->caretScreenRow = -1;    // the picture has no caret row
  view->foldMarkCacheValid = 0;
  instance->bars->paintTextAtPlace(instance, pane->memoryDc, &place, &all);
  // The live window's vertical bar, as it would stand at the picture's place: both parts
  // show where they are in the document.
  if (view->verticalBar && IsWindowVisible(view->verticalBar)) {
    // At the right end of what the pane shows of the picture (PaintPane: the band and the
    // sunken edge), as high as the live bar with what stands below it in the text window.
    RECT bar, client;
    GetWindowRect(view->verticalBar, &bar);
    MapWindowPoints(nullptr, instance->hwndClient, reinterpret_cast<POINT*>(&bar), 2);
    GetClientRect(instance->hwndClient, &client);
    const int edge = GetSystemMetrics(SM_CXEDGE), barWidth = bar.right - bar.left;
    const int shownWidth = pane->width - 2 * edge - (pane->mode == 2 ? kBand : 0);
    const int shownHeight = pane->height - 2 * edge - (pane->mode == 1 ? kBand : 0);
    bar.right = shownWidth;
    bar.left = shownWidth - barWidth;
    bar.bottom = shownHeight - (client.bottom - bar.bottom);
    PaintVerticalBarPicture(view, pane->memoryDc, &bar);
  }
  view->topRow = keptTop;
  view->leftColumn = keptLeft;
  view->topLineNumber = keptLine;
  view->caretScreenRow = keptCaretRow;
  view->geometry = keptGeometry;
  view->foldMarkCacheValid = 0;
  pane->stale = 0;
}

void RelayoutFrame(EditorInstance* instance) {
  if (instance->hwndFrame) SendMessageW(instance->hwndFrame, WM_SIZE, 0, 0);
}

RECT RectInFrame(EditorInstance* instance, HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, instance->hwndFrame, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The drag line across the text area, drawn and erased by inverting.
void InvertTrack(EditorInstance* instance, int at) {
  SplitPane* pane = Pane(instance);
  RECT text = RectInFrame(instance, instance->hwndClient), mine = RectInFrame(instance, pane->window);
  RECT both;
  UnionRect(&both, &text, &mine);
  HDC dc = GetDC(instance->hwndFrame);
  if (pane->mode == 1) PatBlt(dc, both.left, at - 1, both.right - both.left, kTrack, DSTINVERT);
  else PatBlt(dc, at - 1, both.top, kTrack, both.bottom - both.top, DSTINVERT);
  ReleaseDC(instance->hwndFrame, dc);
}

void EraseTrack(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  if (pane->trackShown) InvertTrack(instance, pane->trackAt);
  pane->trackShown = 0;
}

void DrawTrack(EditorInstance* instance, POINT screen) {
  SplitPane* pane = Pane(instance);
  EraseTrack(instance);
  POINT p = screen;
  ScreenToClient(instance->hwndFrame, &p);
  pane->trackAt = pane->mode == 1 ? p.y : p.x;
  InvertTrack(instance, pane->trackAt);
  pane->trackShown = 1;
}

bool PaneBelowOrRight(const SplitPane* pane) { return pane->mode == 1 ? pane->yOffset != 0 : pane->xOffset != 0; }

void EndDrag(EditorInstance* instance, POINT screen) {
  SplitPane* pane = Pane(instance);
  EraseTrack(instance);
  pane->dragging = 0;
  if (GetCapture() == pane->window) ReleaseCapture();
  if ((screen.x == pane->dragStart.x && screen.y == pane->dragStart.y) || pane->busy) return;
  RECT text = RectInFrame(instance, instance->hwndClient), mine = RectInFrame(instance, pane->window);
  RECT both;
  UnionRect(&both, &text, &mine);
  POINT p = screen;
  ScreenToClient(instance->hwndFrame, &p);
  const bool after = PaneBelowOrRight(pane);
  const int at = pane->mode == 1 ? p.y : p.x;
  const int first = pane->mode == 1 ? both.top : both.left, last = pane->mode == 1 ? both.bottom : both.right;
  if (at <= first + kEdgeSnap || at >= last - kEdgeSnap) {
    // The part that would vanish must not be the live text.
    const bool textVanishes = (at <= first + kEdgeSnap) == after;
    if (textVanishes) SwapSplitPane(instance, 0);
    EndSplitPane(instance);
    return;
  }
  const int size = after ? last - at : at - first;
  if (pane->mode == 1) pane->height = size;
  else pane->width = size;
  RefreshSplitPane(instance);
}

void PaintPane(EditorInstance* instance, HWND window) {
  SplitPane* pane = Pane(instance);
  if (pane->stale && !pane->busy) RenderPicture(instance, pane->frozen);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  RECT band = r;
  if (pane->mode == 1) {
    if (pane->yOffset) {
      band.bottom = band.top + kBand;
      r.top += kBand;
    } else {
      band.top = band.bottom - kBand;
      r.bottom -= kBand;
    }
  } else if (pane->xOffset) {
    band.right = band.left + kBand;
    r.left += kBand;
  } else {
    band.left = band.right - kBand;
    r.right -= kBand;
  }
  FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (pane->memoryDc) BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, pane->memoryDc, 0, 0, SRCCOPY);
  EndPaint(window, &ps);
}

LRESULT HitTest(EditorInstance* instance, HWND window, LPARAM lParam) {
  SplitPane* pane = Pane(instance);
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window, &p);
  RECT r;
  GetClientRect(window, &r);
  bool onGrip;
  if (pane->mode == 1) onGrip = pane->yOffset ? p.y < kGrip : p.y >= r.bottom - kGrip;
  else onGrip = pane->xOffset ? p.x < kGrip : p.x >= r.right - kGrip;
  if (onGrip) return pane->mode == 1 ? HTTOP : HTLEFT;
  return HTCLIENT;
}

LRESULT CALLBACK SplitPaneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  SplitPane* pane = Pane(instance);
  switch (message) {
    case WM_PAINT:
      PaintPane(instance, window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HitTest(instance, window, lParam);
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTTOP || LOWORD(lParam) == HTLEFT) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(pane->mode == 1 ? IDC_SIZENS : IDC_SIZEWE)));
        return TRUE;
      }
      break;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTTOP || wParam == HTLEFT) {
        SetCapture(window);
        pane->dragging = 1;
        GetCursorPos(&pane->dragStart);
        DrawTrack(instance, pane->dragStart);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (pane->dragging) {
        POINT p;
        GetCursorPos(&p);
        DrawTrack(instance, p);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (pane->dragging) {
        EraseTrack(instance);
        pane->dragging = 0;
      }
      return 0;
    case WM_LBUTTONUP:
      if (pane->dragging) {
        POINT p;
        GetCursorPos(&p);
        EndDrag(instance, p);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      EndSplitPane(instance);
      return 0;
    case WM_LBUTTONDOWN:
      SwapSplitPane(instance, 1);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (instance->hwndClient) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, instance->hwndClient, &p, 1);
        return SendMessageW(instance->hwndClient, message, wParam, MAKELPARAM(p.x, p.y));
      }
      return 0;
    default:
      break;
  }
  return CallWindowProcW(pane->staticProc, window, message, wParam, lParam);
}

// Ends without laying the frame out again (the layout itself found it too small).
void DropPane(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  if (pane->window) {
    HWND window = pane->window;
    pane->window = nullptr;
    DestroyWindow(window);
  }
  pane->on = 0;
  FreePicture(pane);
}

// The saved selection back in the live view. The text may have changed since it was saved:
// ends past the last row come to the document's end, and such a selection no longer
// follows the caret.
int32_t ClampColumn(EditorInstance* instance, uint32_t row, int32_t column) {
  const TextPageStore* store = instance->doc.text.store;
  int32_t length = static_cast<int32_t>(RowLength(&store->rows[row]));
  if (row == store->lastRow) length = length >= 5 ? length - 5 : 0;
  return column < 0 ? 0 : column > length ? length : column;
}

void RestoreSelection(EditorInstance* instance, const ViewPosition* position) {
  const TextPageStore* store = instance->doc.text.store;
  if (!store || store->rowCount == 0 || !instance->editing.view) return;
  ViewSelectionExtent x = position->extent;
  const uint32_t last = store->lastRow;
  int extending = position->extending;
  if (static_cast<uint32_t>(x.startRow) > last || static_cast<uint32_t>(x.endRow) > last) {
    extending = 0;
    if (static_cast<uint32_t>(x.startRow) > last) x.startRow = static_cast<int32_t>(last), x.startByte = 0x7FFFFFFF;
    if (static_cast<uint32_t>(x.endRow) > last) x.endRow = static_cast<int32_t>(last), x.endByte = 0x7FFFFFFF;
  }
  x.startByte = ClampColumn(instance, static_cast<uint32_t>(x.startRow), x.startByte);
  x.endByte = ClampColumn(instance, static_cast<uint32_t>(x.endRow), x.endByte);
  if (x.startRow == x.endRow && x.startByte == x.endByte && !extending) return;
  instance->view.selection = x;   // the pixel ends as they were; rows, bytes and columns below
  EditSetSelection(&instance->editing, static_cast<uint32_t>(x.startRow), x.startByte, static_cast<uint32_t>(x.endRow),
                   x.endByte, position->selection == 2);
  instance->editing.selectionInProgress = static_cast<uint8_t>(extending);
  instance->input.keyboardSelection = extending ? position->keyboardSelection : 0;
  instance->bars->showSelectionChange(instance);
}

void PositionToLines(CText* text, ViewPosition* p) {
  uint32_t row = p->topRow, column = 0;
  TextRowColToLineCol(text, &row, &column);
  p->topRow = row;
  p->topOffset = column;
  row = p->caretRow, column = static_cast<uint32_t>(p->caretColumn > 0 ? p->caretColumn : 0);
  TextRowColToLineCol(text, &row, &column);
  p->caretRow = row, p->caretColumn = static_cast<int32_t>(column);
  if (!p->selection) return;
  row = static_cast<uint32_t>(p->extent.startRow), column = static_cast<uint32_t>(p->extent.startByte);
  TextRowColToLineCol(text, &row, &column);
  p->extent.startRow = static_cast<int32_t>(row), p->extent.startByte = static_cast<int32_t>(column);
  row = static_cast<uint32_t>(p->extent.endRow), column = static_cast<uint32_t>(p->extent.endByte);
  TextRowColToLineCol(text, &row, &column);
  p->extent.endRow = static_cast<int32_t>(row), p->extent.endByte = static_cast<int32_t>(column);
}

void PositionToRows(CText* text, ViewPosition* p) {
  uint32_t line = p->topRow, offset = p->topOffset;
  TextLineColToRowCol(text, &line, &offset);
  p->topRow = line;
  p->topOffset = 0;
  line = p->caretRow, offset = static_cast<uint32_t>(p->caretColumn);
  TextLineColToRowCol(text, &line, &offset);
  p->caretRow = line, p->caretColumn = static_cast<int32_t>(offset);
  if (!p->selection) return;
  line = static_cast<uint32_t>(p->extent.startRow), offset = static_cast<uint32_t>(p->extent.startByte);
  TextLineColToRowCol(text, &line, &offset);
  p->extent.startRow = static_cast<int32_t>(line), p->extent.startByte = static_cast<int32_t>(offset);
  line = static_cast<uint32_t>(p->extent.endRow), offset = static_cast<uint32_t>(p->extent.endByte);
  TextLineColToRowCol(text, &line, &offset);
  p->extent.endRow = static_cast<int32_t>(line), p->extent.endByte = static_cast<int32_t>(offset);
}

}  // namespace

void FreeSplitPane(EditorInstance* instance) { DropPane(instance); }

void SplitPaneRowsToLines(EditorInstance* instance) {
  CText* text = &instance->doc.text;
  if (!text->store) return;
  if (instance->splitPane.on) PositionToLines(text, &instance->splitPane.frozen);
  if (instance->dividedView.on) PositionToLines(text, &instance->dividedView.frozen);
}

void SplitPaneLinesToRows(EditorInstance* instance) {
  CText* text = &instance->doc.text;
  if (!text->store) return;
  if (instance->splitPane.on) {
    PositionToRows(text, &instance->splitPane.frozen);
    instance->splitPane.stale = 1;
    if (instance->splitPane.window) InvalidateRect(instance->splitPane.window, nullptr, FALSE);
  }
  if (instance->dividedView.on) {
    PositionToRows(text, &instance->dividedView.frozen);
    instance->dividedView.stale = 1;
  }
}

void CaptureViewPosition(EditorInstance* instance, ViewPosition* position) {
  position->topRow = instance->view.topRow;
  position->leftColumn = instance->view.leftColumn;
  position->caretRow = instance->caret.nRow;
  position->caretColumn = instance->caret.nCol;
  position->selection = instance->edit.selection;
  position->extending = instance->editing.selectionInProgress;
  position->keyboardSelection = instance->input.keyboardSelection;
  position->extent = instance->view.selection;
}

void ApplyViewPosition(EditorInstance* instance, const ViewPosition* position) {
  ViewDrawState* view = &instance->view;
  // The live selection belongs to the place being left.
  if (instance->edit.selection || instance->editing.selectionExists) instance->bars->cancelSelection(instance);
  view->topRow = ClampRow(instance, position->topRow);
  UpdateTopLineNumber(view);
  view->leftColumn = position->leftColumn > 0 ? position->leftColumn : 0;
  // The place's rows stay where they were; a caret that is no longer among them (the text
  // was re-wrapped or edited meanwhile) comes to the top, below the scroll margin.
  uint32_t caretRow = ClampRow(instance, position->caretRow);
  int32_t caretColumn = position->caretColumn;
  const int rows = view->geometry.visibleRows;
  if (!position->selection && rows > 0 && (caretRow < view->topRow || caretRow - view->topRow >= static_cast<uint32_t>(rows))) {
    int margin = instance->caret.nMarginTop > 0 && view->topRow > 0 ? instance->caret.nMarginTop : 0;
    if (margin >= rows) margin = 0;
    caretRow = ClampRow(instance, static_cast<int64_t>(view->topRow) + margin);
    caretColumn = 0;
  }
  if (instance->caret.text) MoveCaretTo(&instance->caret, caretRow, caretColumn, PLACE_SCROLL);
  if (position->selection) RestoreSelection(instance, position);
  if (view->textWindow) UpdateScrollBars(view);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

int CreateSplitPane(EditorInstance* instance, int mode) {
  SplitPane* pane = Pane(instance);
  pane->owner = instance;
  EndSplitPane(instance);
  EndDividedView(instance, 0);
  if (!instance->hwndClient || !instance->hwndFrame || !instance->caret.text) return 0;
  if (instance->edit.selection) instance->bars->cancelSelection(instance);
  pane->mode = mode;
  const uint32_t caretRow = instance->caret.nRow;
  const int32_t caretColumn = instance->caret.nCol;
  const int screenRow = instance->caret.nScreenRow;
  RECT r;
  GetWindowRect(instance->hwndClient, &r);
  const int W = r.right - r.left, H = r.bottom - r.top;
  const int pitch = RowPitch(instance);
  const uint32_t top = instance->view.topRow;
  ViewPosition frozen = {top, instance->view.leftColumn, caretRow, caretColumn};
  int rowsAbove = 0;
  if (mode == 1) {
    int h = ((H / 2) + pitch - 1) / pitch;
    int m = h * pitch + instance->view.geometry.textAreaTop + HBarHeight(instance) + 3;
    const int u = g_upperHeight;
    if (u > 2 * pitch && u < instance->view.geometry.textAreaHeight - 3 * pitch) {
      m = u;
      h = (u - HBarHeight(instance) - 3) / pitch;
    }
    g_upperHeight = m;
    rowsAbove = h;
    if (screenRow < h) {
      pane->yOffset = m;
      pane->height = H - m;
      frozen.topRow = ClampRow(instance, static_cast<int64_t>(top) + h);
      frozen.caretRow = ClampRow(instance, static_cast<int64_t>(frozen.topRow) + (pane->height / pitch) / 2);
    } else {
      pane->yOffset = 0;
      pane->height = m;
      frozen.caretRow = ClampRow(instance, static_cast<int64_t>(top) + h / 2);
    }
    pane->width = W;
  } else {
    const int cw = instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 8;
    pane->xOffset = pane->width = W / 2;
    const int v = g_leftWidth;
    if (v > 2 * cw && v < W - 3 * cw) {
      pane->xOffset = v;
      pane->width = W - v;
    }
    pane->height = H;
  }
  if (mode == 1 ? pane->height <= kMinTextWindow || H - pane->height <= kMinTextWindow
                : pane->width <= kMinTextWindow || W - pane->width <= kMinTextWindow) {
    ErrorBeep(instance);
    return 0;
  }
  frozen.caretColumn = 0;
  pane->frozen = frozen;
  RenderPicture(instance, frozen);
  if (mode == 1 && !pane->yOffset) {
    // The pane shows the upper rows: the live view goes on below them.
    ViewPosition live = {ClampRow(instance, static_cast<int64_t>(top) + rowsAbove), instance->view.leftColumn, caretRow,
                         caretColumn};
    ApplyViewPosition(instance, &live);
  }
  pane->window = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, instance->hwndFrame, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!pane->window) {
    FreePicture(pane);
    return 0;
  }
  SetWindowLongPtrW(pane->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance));
  pane->staticProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(pane->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SplitPaneWindowProc)));
  pane->on = 1;
  RelayoutFrame(instance);
  if (instance->caret.text) MoveCaretTo(&instance->caret, caretRow, caretColumn, PLACE_SCROLL);
  return 1;
}

void EndSplitPane(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  if (!pane->on) return;
  const uint32_t caretRow = instance->caret.nRow;
  const int32_t caretColumn = instance->caret.nCol;
  if (pane->mode == 1 && !pane->yOffset) {
    // The live view goes back up by the rows the pane showed above it.
    const int rows = (pane->height - instance->view.geometry.textAreaTop - HBarHeight(instance)) / RowPitch(instance);
    ViewPosition back = {ClampRow(instance, static_cast<int64_t>(instance->view.topRow) - (rows > 0 ? rows : 0)),
                         instance->view.leftColumn, caretRow, caretColumn};
    instance->view.topRow = back.topRow;
  }
  DropPane(instance);
  RelayoutFrame(instance);
  if (instance->caret.text) MoveCaretTo(&instance->caret, caretRow, caretColumn, PLACE_SCROLL);
  if (instance->view.textWindow) UpdateScrollBars(&instance->view);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void SwapSplitPane(EditorInstance* instance, int user) {
  SplitPane* pane = Pane(instance);
  if (!pane->on || !instance->hwndClient) return;
  RECT text;
  GetWindowRect(instance->hwndClient, &text);
  if (text.right <= text.left || text.bottom <= text.top) return;
  ViewPosition live;
  CaptureViewPosition(instance, &live);
  if (pane->mode == 1) {
    pane->width = text.right - text.left;
    pane->height = text.bottom - text.top + kBand;
    pane->yOffset = pane->yOffset ? 0 : 1;
  } else {
    pane->width = text.right - text.left + kBand;
    pane->height = text.bottom - text.top;
    pane->xOffset = pane->xOffset ? 0 : 1;
  }
  RenderPicture(instance, live);
  const ViewPosition frozen = pane->frozen;
  pane->frozen = live;
  ++pane->busy;
  if (user) {
    ShowWindow(pane->window, SW_HIDE);
    ShowWindow(instance->hwndClient, SW_HIDE);
  }
  RelayoutFrame(instance);
  ApplyViewPosition(instance, &frozen);
  if (user) {
    ShowWindow(pane->window, SW_SHOWNA);
    ShowWindow(instance->hwndClient, SW_SHOWNA);
  }
  // The place came back with its selection: its caret stays on the row it had on the
  // screen (the view is not scrolled to it) and is made again in the text window's new size.
  if (user && instance->edit.selection && instance->caret.text) UpdateCaret(&instance->caret, 0);
  --pane->busy;
  InvalidateRect(pane->window, nullptr, FALSE);
  if (user && instance->hwndClient) SetFocus(instance->hwndClient);
}

void RefreshSplitPane(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  if (!pane->on || pane->busy) return;
  pane->busy = 1;
  SwapSplitPane(instance, 0);
  SwapSplitPane(instance, 0);
  pane->busy = 0;
}

void LayoutSplitPane(EditorInstance* instance, RECT* area) {
  SplitPane* pane = Pane(instance);
  if (!pane->on || !pane->window) return;
  const int availableWidth = area->right - area->left, availableHeight = area->bottom - area->top;
  RECT paneRect;
  if (pane->mode == 1) {
    pane->width = availableWidth;
    if (availableHeight - pane->height <= kMinTextWindow) {
      DropPane(instance);
      return;
    }
    if (pane->yOffset) {
      pane->yOffset = availableHeight - pane->height;
      g_upperHeight = pane->yOffset;
      paneRect = {area->left, area->top + pane->yOffset, area->right, area->bottom};
      area->bottom = paneRect.top;
    } else {
      g_upperHeight = pane->height;
      paneRect = {area->left, area->top, area->right, area->top + pane->height};
      area->top = paneRect.bottom;
    }
  } else {
    pane->height = availableHeight;
    if (availableWidth - pane->width <= kMinTextWindow) {
      DropPane(instance);
      return;
    }
    if (pane->xOffset) {
      pane->xOffset = availableWidth - pane->width;
      g_leftWidth = pane->xOffset;
      paneRect = {area->left + pane->xOffset, area->top, area->right, area->bottom};
      area->right = paneRect.left;
    } else {
      g_leftWidth = pane->width;
      paneRect = {area->left, area->top, area->left + pane->width, area->bottom};
      area->left = paneRect.right;
    }
  }
  SetWindowPos(pane->window, nullptr, paneRect.left, paneRect.top, paneRect.right - paneRect.left,
               paneRect.bottom - paneRect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

// The key macro takes a split as the split statement with its mode, not as the command.
void RecordSplit(EditorInstance* instance, int mode) {
  MACRO_RUN_STATE* rs = instance->macroRunState;
  if (!rs || !rs->recording) return;
  instance->bars->unrecordCommand(instance);
  RecordCommandValue(rs, kSplitStatement, mode);
}

}  // namespace

void DivideWindowCommand(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  const bool dividedViewWanted =
      instance->bars->macroRunning(instance) || (static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags) & SPECIAL_DIVIDED_VIEW);
  if (dividedViewWanted) {
    if (pane->on) EndSplitPane(instance);
    else if (DividedViewOn(instance)) EndDividedView(instance, 0);
    else if (!CreateDividedView(instance)) instance->macroRun.lastResult = 0;
    return;
  }
  RecordSplit(instance, 1);
  if (DividedViewOn(instance)) {
    EndDividedView(instance, 0);
    return;
  }
  if (pane->on && pane->mode == 1) {
    EndSplitPane(instance);
    return;
  }
  if (!CreateSplitPane(instance, 1)) instance->macroRun.lastResult = 0;
}

void DivideWindowRightLeftCommand(EditorInstance* instance) {
  SplitPane* pane = Pane(instance);
  RecordSplit(instance, 2);
  if (pane->on && pane->mode == 2) {
    EndSplitPane(instance);
    return;
  }
  if (instance->config.live.fields.config.AutoAdjustOrikaeshi == 1) instance->bars->updateLineNumberMargin(instance);
  if (!CreateSplitPane(instance, 2)) instance->macroRun.lastResult = 0;
}

void SwitchDividedCommand(EditorInstance* instance) {
  if (DividedViewOn(instance)) SwapDividedView(instance, 1);
  else if (Pane(instance)->on) SwapSplitPane(instance, 1);
  else instance->macroRun.lastResult = 0;
}

void SplitStatement(EditorInstance* instance, int mode) {
  SplitPane* pane = Pane(instance);
  if (mode == 1 || mode == 2) {
    if (pane->on && pane->mode == mode) EndSplitPane(instance);
    else if (!CreateSplitPane(instance, mode)) instance->macroRun.lastResult = 0;
    return;
  }
  if (pane->on) EndSplitPane(instance);
  else if (DividedViewOn(instance)) EndDividedView(instance, 0);
  else if (!CreateDividedView(instance)) instance->macroRun.lastResult = 0;
}

int SplitButtonPressed(const EditorInstance* instance, int command) {
  const SplitPane& pane = instance->splitPane;
  if (command == CMD_DIVIDE_WINDOW) return (pane.on && pane.mode == 1) || DividedViewOn(instance);
  if (command == CMD_DIVIDE_WINDOW_RL) return pane.on && pane.mode == 2;
  return 0;
}

int SplitMode(const EditorInstance* instance) {
  if (instance->splitPane.on) return instance->splitPane.mode;
  return DividedViewOn(instance) ? 3 : 0;
}

int SplitState(const EditorInstance* instance) {
  const SplitPane& pane = instance->splitPane;
  if (pane.on) return PaneBelowOrRight(&pane) ? 1 : 2;
  return DividedViewState(instance);
}

/*
 * Turns a pointer position into the rectangle of one character and keeps at most one outline on
 * the text window. A mouse position goes through the hit-test callback to a row and byte column,
 * then to a client rectangle, which is drawn directly on the window and remembered in view->hover.
 * Erasing repaints the text under that remembered rectangle, so the old frame has to go before new
 * coordinates are stored. A periodic timer covers the case where the pointer leaves and no more
 * mouse moves arrive.
 */
#include "draw/HoverFrame.h"

#include "draw/DrawSession.h"
#include "draw/PainterHelpers.h"
#include "draw/PainterInternal.h"
#include "draw/Ruler.h"
#include "draw/ViewScroll.h"
#include "draw/WidthCache.h"
#include "platform/InternalText.h"
#include "text/Rows.h"

using namespace painter;

namespace {

// Returns -1 for a row above the top one, which also keeps the unsigned subtraction from wrapping.
// With folds active hidden rows don't count; without them, top row 100 puts row 103 on screen row
// 3.
int ScreenRow(const ViewDrawState* v, uint32_t row) {
  const CText* t = v->text;
  if (row < v->topRow) return -1;
  if (t && t->foldActive && t->folds) return VisibleRowDistance(t->folds, v->topRow, row);
  return (int)(row - v->topRow);
}

int Mode(const ViewDrawState* v) { return Env(v).CharFrameMode; }

}  // namespace

int HoverCharRect(ViewDrawState* view, uint32_t row, int32_t byteColumn, int barMode, RECT* out, int* wide) {
  if (!HasText(view) || row > (uint32_t)view->text->store->lastRow) return 0;
  const int s = ScreenRow(view, row);
  if (s < 0 || s >= view->geometry.visibleRows) {
    EraseHoverCharFrame(view);
    return 0;
  }
  const RowEntry& e = view->text->rows[row];
  const int32_t length = (int32_t)RowLength(&e);
  if (byteColumn < 0 || byteColumn >= length) return 0;
  TextPageStore* store = view->text->store;
  if (!(e.flags & ROW_RESIDENT)) EnsureLinePage(store, row);
  // The flags are read again because the load above may have changed them. If the row still isn't
  // resident, the character counts as one narrow byte.
  const char* bytes = (view->text->rows[row].flags & ROW_RESIDENT) ? RowBytes(store, row) : nullptr;
  int charLength = 1;
  int isWide = 0;
  if (bytes) {
    const unsigned char b = (unsigned char)bytes[byteColumn];
    // The length test keeps all four escape bytes inside the row: with length 10, column 6 passes
    // and column 7 doesn't.
    if (b == ESCAPE_LEAD && byteColumn + 4 <= length && IsEscapeSequence(bytes + byteColumn)) {
      charLength = 4;
      isWide = (bytes[byteColumn + 3] & 0x08) != 0;  // the escape's display-width bit
    } else if (b >= 0x80 && byteColumn + 1 < length &&
               IsDBCSLeadByteEx(view->fontSet ? view->fontSet->codePage : CP_ACP, b)) {
      charLength = 2;
      isWide = 1;
    }
  }
  const int cw = CharWidth(view);
  int left, width;
  if (Proportional(view)) {
    left = RowPrefixWidth(view, row, byteColumn, nullptr);
    width = barMode ? 2 : RowPrefixWidth(view, row, byteColumn + charLength, nullptr) - left;
    left -= view->leftColumn * cw;
  } else {
    // With 8 px characters, display column 12 and left column 2 give left = 80; a wide character
    // is then 16 px.
    left = cw * (ByteToDisplayColumn(view->text, row, byteColumn) - view->leftColumn);
    width = barMode ? 2 : (isWide ? 2 * cw : cw);
  }
  const int top = s * RowPitch(view) + view->geometry.textAreaTop;
  out->left = view->leftMargin + left;
  out->top = top;
  out->right = out->left + width;
  out->bottom = top + RowPitch(view);
  if (wide) *wide = isWide;
  return 1;
}

void DrawHoverCharFrame(ViewDrawState* view, int x, int y) {
  HoverFrameState& h = view->hover;
  const int mode = Mode(view);
  if (mode == 0 || x <= 0 || !h.hitTest || !view->textWindow) return;
  uint32_t row = 0;
  int32_t column = 0;
  RECT r;
  if (!h.hitTest(h.hitContext, x, y, &row, &column) || !HoverCharRect(view, row, column, mode > 1, &r, nullptr)) {
    EraseHoverCharFrame(view);
    return;
  }
  if (h.shown) {
    // Still on the same character: the frame stays, without flicker.
    if (h.x == r.left && h.y == r.top && h.width == r.right - r.left) return;
    EraseHoverCharFrame(view);
  }
  if (r.bottom > view->geometry.textAreaTop + view->geometry.textAreaHeight) {
    EraseHoverCharFrame(view);
    return;
  }
  h.x = r.left;
  h.y = r.top;
  h.width = r.right - r.left;
  h.height = r.bottom - r.top;
  HDC dc = GetDC(view->textWindow);
  if (!dc) return;
  HPEN pen = CreatePen(PS_SOLID, 1, Slot(view, SLOT_NORMAL).text == NO_COLOR ? 0 : Slot(view, SLOT_NORMAL).text);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out the right and bottom edges, so the outline stays within the area the
  // erase repaints.
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(view->textWindow, dc);
  h.shown = 1;
  SetTimer(view->textWindow, TIMER_HOVER_FRAME, HOVER_FRAME_PERIOD_MS, nullptr);
}

void EraseHoverCharFrame(ViewDrawState* view) {
  HoverFrameState& h = view->hover;
  if (!h.shown) return;
  // Cleared before the repaint, so a nested call would return at once.
  h.shown = 0;
  if (!view->textWindow) return;
  KillTimer(view->textWindow, TIMER_HOVER_FRAME);
  RECT r = {h.x, h.y, h.x + h.width, h.y + h.height};
  HDC dc = GetDC(view->textWindow);
  if (!dc) return;
  PaintTextArea(view, dc, &r);
  ReleaseDC(view->textWindow, dc);
}

void HoverFrameTimer(ViewDrawState* view) {
  if (!view->textWindow) return;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(view->textWindow, &p);
  if (ViewIsVertical(view)) TateFromDevicePoint(view, reinterpret_cast<int32_t*>(&p.x), reinterpret_cast<int32_t*>(&p.y));
  RECT area;
  ViewTextAreaRect(view, &area);
  area.left += view->leftMargin;
  if (!PtInRect(&area, p)) EraseHoverCharFrame(view);
  else if (!view->hover.shown) KillTimer(view->textWindow, TIMER_HOVER_FRAME);
}

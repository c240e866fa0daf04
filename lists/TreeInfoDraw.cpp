// How a tree paints itself: each item with indent, dotted tree lines, expand box, image,
// text, selection and found colours, separators, greying outside a range edit, the map
// display's bars, the empty-tree text, hit tests, the drop mark of a drag and the
// tooltip that shows a cut-off text whole. Everything is computed in logical
// coordinates; in vertical writing the routines here turn each call to the system a
// quarter turn (logical y runs right to left across the window, x runs down it).
#include "lists/TreeInfo.h"

#include <string.h>
#include "highlight/ColorLookup.h"
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "config/FileTypeFields.h"
#include "config/SettingsRecord.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "platform/WindowUtil.h"
#include "platform/TimerIds.h"
#include "draw/TextOutput.h"

namespace {

// Paints and measures the rows of a tree. PaintTreeItems and the hit test walk the chain of items
// from the top index, have each item's position computed, and hand its row to DrawTreeItem. That
// one routine either draws the row or only shrinks the rectangle to the text, so what is hit
// matches what is seen. Filling, dots, glyphs and text go through small helpers that turn logical
// coordinates just before the system call. The tooltip is a single window shared by all trees,
// with its state in g_tip, and it has the tree draw the item into it.
constexpr COLORREF kGreyText = 0x808080, kGreyBack = 0xC0C0C0, kMapFrame = 0xFF0000, kCaretLine = 0x0000FF;
// Positions in the view's colour table, not item slots. The outline levels 0 to 7 take the entries
// 53 to 60.
constexpr int kSlotItem = 30, kSlotFound = 34, kSlotSelected = 48, kSlotFirstLevel = 53, kLevelColors = 8;
// Counted on the tooltip's 100 ms timer, so a tip goes away after about three seconds.
constexpr int kTipTicks = 30;

// What the one tooltip needs between messages. itemRect stays in the tree's logical coordinates,
// treeWindowRect is kept to notice a moved or resized tree, and tip is null while no tip is up.
struct TipState {
  HWND tip, tree;
  RECT treeWindowRect, itemRect;
  int64_t slot;
  UINT itemState;
  int frame, hover, ticks;
  POINT lastCursor;
};
TipState g_tip = {nullptr, nullptr, {}, {}, -1, 0, 0, 0, 0, {-1, -1}};

// s->list may be followed only after this test. An unbound tree has no list, and DrawTreeItem then
// reads some item fields as image numbers.
bool Bound(const TreeInfoCtrl* s) { return s->list != nullptr; }

// Both colours are always set: the system's window colours come first, and a table entry replaces
// text and back separately. The value 0xFFFFFFFF in an entry leaves the system colour standing.
void Colors(TreeInfoCtrl* s, int slot, COLORREF* text, COLORREF* back) {
  *text = GetSysColor(COLOR_WINDOWTEXT);
  *back = GetSysColor(COLOR_WINDOW);
  if (!Bound(s) || !s->list->host || !ListView(s->list->host)) return;
  const ColorEntry* table = ListView(s->list->host)->colors.current;
  if (!table || slot < 0 || slot >= COLOR_TABLE_ENTRIES) return;
  if (table[slot].text != 0xFFFFFFFFu) *text = table[slot].text;
  if (table[slot].back != 0xFFFFFFFFu) *back = table[slot].back;
}

// An item's own colours: the outline's level colour where the configuration switches that
// level's on, else the items' colour; the tree's own colours over both. level -1: no item.
void PlainColors(TreeInfoCtrl* s, int level, COLORREF* text, COLORREF* back) {
  const SettingsRecord* settings = Bound(s) && s->list->host && ListView(s->list->host) ? ListView(s->list->host)->settings : nullptr;
  // Level 2 takes entry 55 if its switch is on. Level -1 and levels from 8 up fall back to the
  // items' common colour.
  const bool levelColor = settings && level >= 0 && level < kLevelColors &&
                          settings->fields.config.more.ExConfig2[EXCONFIG2_LEVEL_COLORS + level];
  Colors(s, levelColor ? kSlotFirstLevel + level : kSlotItem, text, back);
  if (s->ownColors) {
    *text = s->textColor;
    *back = s->backColor;
  }
}

// In vertical writing this is the device width from which logical y is subtracted; s->clientWidth
// is then the extent along the row.
int Width(TreeInfoCtrl* s) { return s->converter ? s->converter->width : s->clientWidth; }

bool Focused(HWND window) { return window && GetFocus() == window; }

// An item is outside only when all its rows lie before or after the range: rows 10 to 20 against a
// range of 15 to 30 still count as inside. A regionEnd of -1 becomes the largest unsigned number,
// so it is never before the range.
bool OutsideRangeEdit(TreeInfoCtrl* s, const TREEINFO_ITEM& it) {
  if (!Bound(s) || !s->list->host || !ListView(s->list->host)) return false;
  const RowRange& r = ListView(s->list->host)->rangeEdit;
  if (!r.on) return false;
  return static_cast<uint32_t>(it.regionEnd) < r.firstRow || it.row > r.lastRow;
}

bool FoundMarked(TreeInfoCtrl* s, int64_t slot, const char* text, int length) {
  if (!s->foundMarkOn) return false;
  const TREEINFO_ITEM& it = s->items[slot];
  // In this mode the host matches the displayed text itself, and the found flags stored in the
  // items are not looked at.
  if (s->foundMode == 2) {
    ListHost* h = Bound(s) ? s->list->host : nullptr;
    return h && h->matchSearch && h->matchSearch(h, text, length);
  }
  if (Bound(s) && (s->list->flags & CL_NO_FOUND_MARKS)) return false;
  if (it.found) return true;
  // A collapsed item also shows the mark of the items hidden below it. They follow it in the chain
  // for as long as their level is deeper.
  if (!it.expanded)
    for (int64_t k = it.next; k >= 0 && s->items[k].effectiveLevel > it.effectiveLevel; k = s->items[k].next)
      if (s->items[k].found) return true;
  return false;
}

// Vertical text through the text output: in the tree's turned font and its companions,
// with the vertical switches of the configuration, and, unless the font is proportional,
// every character one cell of the width table on from the last (a double-byte character,
// or a unit that is one in the tree's code page, two cells). A wide run is cut at 512
// units, which no window's column holds.
void DrawTateText(TreeInfoCtrl* s, HDC dc, int x, int y, const char* text, int bytes, const WCHAR* wide, int units,
                  int useWide) {
  const TateConvTree* c = s->converter;
  const UINT cp = Bound(s) ? ClistCodePage(s->list) : 932;
  TEXTOUT_REQUEST r = {};
  r.wide = useWide ? 1 : 0;
  r.dc = dc;
  r.text = useWide ? static_cast<const void*>(wide) : static_cast<const void*>(text);
  r.count = static_cast<uint32_t>(useWide ? units : bytes);
  r.codePage = static_cast<uint16_t>(cp);
  r.transparent = 1;   // the item filled its text rectangle in its own back colour
  const SettingsRecord* settings =
      Bound(s) && s->list->host && ListView(s->list->host) ? ListView(s->list->host)->settings : nullptr;
  SetTextOutVerticalFlags(&r, settings ? settings->fields.config.Tategaki : nullptr, 0);
  // Declared at function level because r.advances points into it when TateExtTextOut is called at
  // the end.
  int32_t unitWidths[512];
  // With the flag set, advances stays null from the initialisation and no cell widths are imposed.
  if (!c->paneFlag) {
    if (!useWide) {
      r.advances = c->widths;
    } else {
      const int n = units < 512 ? units : 512;
      for (int i = 0; i < n; ++i) {
        char bytesOf[8];
        // In code page 932 a kanji converts to two bytes and gets two cells, while a half-width
        // katakana converts to one byte and gets one. ASCII skips the conversion.
        const int b = wide[i] < 0x80 ? 1 : WideCharToMultiByte(cp, 0, &wide[i], 1, bytesOf, sizeof bytesOf, nullptr, nullptr);
        unitWidths[i] = c->widths[i] * (b == 2 ? 2 : 1);
      }
      // The count is cut together with the widths, so that no unit is drawn without an entry in
      // unitWidths.
      r.count = static_cast<uint32_t>(n);
      r.advances = unitWidths;
    }
  }
  TateExtTextOut(&r, c, x, y, ETO_OPAQUE);
}

void DrawText(TreeInfoCtrl* s, HDC dc, int x, int y, const char* text, int bytes, const WCHAR* wide, int units,
              int useWide) {
  if (s->vertical && s->converter) {
    DrawTateText(s, dc, x, y, text, bytes, wide, units, useWide);
    return;
  }
  if (useWide) TextOutW(dc, x, y, wide, units);
  else TextOutA(dc, x, y, text, bytes);
}

void DrawTreeDots(TreeInfoCtrl* s, HDC dc, int x, int y, int w, int h) {
  if (!s->dotDC || w <= 0 || h <= 0) return;
  // Starts the pattern by the parity of the scrolled position, so the dots move with the content
  // and join up between rows: x 7 with scrollX 3 stands for 10, which is even, and starts at 0.
  const int sx = (x & 1) ^ (s->scrollX & 1), sy = (y & 1) ^ (s->scrollY & 1);
  // The turned piece starts at the far edge: with a width of 200, y 10 and h 1 it lies at device x
  // 189. Width and height change places.
  if (s->vertical) BitBlt(dc, Width(s) - y - h, x, h, w, s->dotDC, sx, sy, SRCCOPY);
  else BitBlt(dc, x, y, w, h, s->dotDC, sx, sy, SRCCOPY);
}

void DrawTreeGlyph(TreeInfoCtrl* s, HWND window, HDC dc, int x, int y, int w, int h, bool open) {
  if (!s->expanderDC) return;
  // The same turn as for the dots: position mirrored from the width, sides exchanged.
  if (s->vertical) DrawExpanderGlyph(nullptr, dc, Width(s) - y - h, x, h, w, s->expanderDC, open);
  else DrawExpanderGlyph(window, dc, x, y, w, h, s->expanderDC, open);
}

void DrawTreeFocusRect(TreeInfoCtrl* s, HDC dc, const RECT& r) {
  RECT d = s->vertical && s->converter ? TateToDeviceRect(s->converter, r) : r;
  DrawFocusRect(dc, &d);
}

// Four fills of one pixel, all inside the rectangle. Going through FillTreeRect makes the frame
// turn with vertical writing.
void FrameLogical(TreeInfoCtrl* s, HDC dc, const RECT& r, COLORREF color) {
  FillTreeRect(s, dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
  FillTreeRect(s, dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillTreeRect(s, dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  FillTreeRect(s, dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// The item's row rectangle in logical client coordinates.
RECT RowRect(TreeInfoCtrl* s, const TREEINFO_ITEM& it) {
  // TreeInfoComputePositions must have run for the item, or y and height are stale. The left edge
  // moves with scrolling, while the right edge stays at the client's: y 320 with scrollY 300 gives
  // top 20.
  RECT r;
  r.left = -s->scrollX;
  r.top = it.y - s->scrollY;
  r.right = s->clientWidth;
  r.bottom = r.top + it.height;
  return r;
}

// Gives row 0 for a tree without a list.
uint32_t CaretRow(TreeInfoCtrl* s) {
  uint32_t row = 0, column = 0;
  if (Bound(s)) ClistCaret(s->list, &row, &column);
  return row;
}

// The map display's miniature: one pixel row per document row, a bar as long as the
// row's bytes; the text window's visible rows framed in blue, the caret row red.
void DrawMapBars(TreeInfoCtrl* s, HDC dc, const RECT& rc, int fromY, uint32_t firstRow,
                 int level, COLORREF indent, COLORREF bar, uint32_t visibleFirst, uint32_t visibleLast, bool focusLook) {
  const int g = TreeIndentStep();
  const uint32_t last = ClistLastRow(s->list);
  const uint32_t caret = CaretRow(s);
  CText* text = ClistText(s->list);
  uint32_t row = firstRow;
  // Ends at the bottom of the rectangle or at the document's last row, whichever comes first.
  for (int y = fromY; y < rc.bottom && row <= last; ++y, ++row) {
    // Each level moves the bar by one indent step. At level 0 it starts one pixel in, clear of the
    // column where the side of the frame is drawn.
    const int x0 = rc.left + level * g + (level == 0 ? 1 : 0);
    int length = text ? static_cast<int>(RowLength(&text->store->rows[row])) : 0;
    // Tested before the frame, so the caret line wins where both fall on the same row. A COLORREF
    // holds red in its lowest byte, which makes 0x0000FF red. The line is left out while the item
    // has the focus look.
    if (row == caret && !focusLook) {
      FillTreeRect(s, dc, RECT{rc.left, y, rc.right, y + 1}, kCaretLine);
      continue;
    }
    const bool inside = row >= visibleFirst && row <= visibleLast;
    // The first and last visible rows become whole lines of the frame and show no bar of their
    // own.
    if (inside && (row == visibleFirst || row == visibleLast)) {
      FillTreeRect(s, dc, RECT{rc.left, y, rc.right, y + 1}, kMapFrame);
      continue;
    }
    FillTreeRect(s, dc, RECT{rc.left, y, rc.right, y + 1}, indent);
    if (length > 0) FillTreeRect(s, dc, RECT{x0, y, x0 + length, y + 1}, bar);
    // Drawn after the bar, which could otherwise cover the sides of the frame.
    if (inside) {
      FillTreeRect(s, dc, RECT{rc.left, y, rc.left + 1, y + 1}, kMapFrame);
      FillTreeRect(s, dc, RECT{rc.right - 1, y, rc.right, y + 1}, kMapFrame);
    }
  }
}

}  // namespace

// --- the converter -----------------------------------------------------------------------------------------
POINT TateToDevicePoint(const TateConvTree* c, POINT p) { return POINT{c->width - p.y, p.x}; }
// Undoes TateToDevicePoint: with width 200, logical (5, 30) is device (170, 5), and this gives (5,
// 30) back.
POINT TateFromDevicePoint(const TateConvTree* c, POINT p) { return POINT{p.y, c->width - p.x}; }
// Top and bottom trade places in the subtraction so that left stays below right: with width 200,
// left 5, top 30, right 50, bottom 40 become 160, 5, 170, 50.
RECT TateToDeviceRect(const TateConvTree* c, RECT r) { return RECT{c->width - r.bottom, r.left, c->width - r.top, r.right}; }
// The exact inverse of TateToDeviceRect: 160, 5, 170, 50 with width 200 becomes 5, 30, 50, 40
// again.
RECT TateFromDeviceRect(const TateConvTree* c, RECT r) {
  return RECT{r.top, c->width - r.right, r.bottom, c->width - r.left};
}

// A client rectangle starts at 0, 0, so exchanging right and bottom is enough to make it logical.
void GetTreeClientRect(TreeInfoCtrl* s, HWND window, RECT* out) {
  GetClientRect(window, out);
  if (s->vertical) {
    LONG right = out->right;
    out->right = out->bottom;
    out->bottom = right;
  }
}

void FillTreeRect(TreeInfoCtrl* s, HDC dc, const RECT& r, COLORREF color) {
  // Callers pass strips that may turn out empty, such as the space beside a text that reaches the
  // edge; those draw nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  RECT d = s->vertical && s->converter ? TateToDeviceRect(s->converter, r) : r;
  COLORREF old = SetBkColor(dc, color);
  // An opaque text output without text fills the rectangle in the background colour and needs no
  // brush. The old colour is put back for the caller.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &d, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// Reads a logical scroll bar. In vertical writing the logical horizontal bar is the window's
// vertical one, read as it is, and the logical vertical bar is the horizontal one, mirrored. The
// caller's mask has to ask for range and page, because the mirroring computes with both.
int GetTreeScrollInfo(TreeInfoCtrl* s, HWND window, int bar, SCROLLINFO* info) {
  if (!s->vertical) return GetScrollInfo(window, bar, info);
  if (bar == SB_HORZ) return GetScrollInfo(window, SB_VERT, info);
  BOOL ok = GetScrollInfo(window, SB_HORZ, info);
  // With nMax 100 and a page of 20, a device position of 80 is logical position 0, the beginning
  // at the right.
  info->nPos = info->nMax - info->nPos - static_cast<int>(info->nPage);
  info->nTrackPos = info->nMax - static_cast<int>(info->nPage) - info->nTrackPos;
  return ok;
}

void SetTreeScrollInfo(TreeInfoCtrl* s, HWND window, int bar, SCROLLINFO* info, BOOL redraw) {
  if (!s->vertical) {
    SetScrollInfo(window, bar, info, redraw);
    return;
  }
  if (bar == SB_HORZ) {
    SetScrollInfo(window, SB_VERT, info, redraw);
    return;
  }
  // The mirrored position goes into a copy, so the caller's structure keeps its logical values.
  // nMax and nPage must be filled in, as they are used here.
  SCROLLINFO m = *info;
  m.nPos = info->nMax - info->nPos - static_cast<int>(info->nPage);
  SetScrollInfo(window, SB_HORZ, &m, redraw);
}

// Rows advance from right to left, so the left arrow means the next item and the right arrow the
// one before; up and down move along the row.
UINT TateMapTreeKey(UINT key) {
  switch (key) {
    case VK_LEFT: return VK_DOWN;
    case VK_UP: return VK_LEFT;
    case VK_DOWN: return VK_RIGHT;
    case VK_RIGHT: return VK_UP;
    default: return key;
  }
}

void TateMapTreeScroll(UINT* message, WPARAM* wParam) {
  // The window's vertical bar runs along the rows in the same direction as logical x, so its codes
  // need no exchange.
  if (*message == WM_VSCROLL) {
    *message = WM_HSCROLL;
    return;
  }
  if (*message != WM_HSCROLL) return;
  *message = WM_VSCROLL;
  // Logical y runs against the horizontal bar, so each direction is reversed. Thumb codes and the
  // position in the high word stay as the device sent them; GetTreeScrollInfo is what mirrors
  // positions.
  WORD code = LOWORD(*wParam);
  switch (code) {
    case SB_LINEUP: code = SB_LINEDOWN; break;
    case SB_LINEDOWN: code = SB_LINEUP; break;
    case SB_PAGEUP: code = SB_PAGEDOWN; break;
    case SB_PAGEDOWN: code = SB_PAGEUP; break;
    case SB_TOP: code = SB_BOTTOM; break;
    case SB_BOTTOM: code = SB_TOP; break;
    default: break;
  }
  *wParam = MAKEWPARAM(code, HIWORD(*wParam));
}

void TreeInfoRebuildGlyphs(TreeInfoCtrl* s) {
  // Borrowed bitmaps belong to someone else and must be neither deleted nor replaced here.
  if (s->resourcesBorrowed) return;
  DeleteMemoryBitmap(s->expanderDC, s->expanderBitmap);
  DeleteMemoryBitmap(s->dotDC, s->dotBitmap);
  // Cleared before the new ones are made, since the draw helpers take a null DC to mean that there
  // is nothing to copy from.
  s->expanderDC = s->dotDC = nullptr;
  s->expanderBitmap = s->dotBitmap = nullptr;
  CreatePlusMinusBitmap(s->glyphWidth, &s->expanderDC, &s->expanderBitmap);
  CreateDotPatternBitmap(s->rowHeight > 16 ? s->rowHeight : 16, &s->dotDC, &s->dotBitmap);
}

// --- one item --------------------------------------------------------------------------------------------
void DrawTreeItem(TreeInfoCtrl* s, DRAWITEMSTRUCT* d, int mode) {
  // itemID holds the item's slot, not its display index. The tree's font must already be selected
  // into the DC, because the text is measured with it.
  const int64_t slot = static_cast<int64_t>(d->itemID);
  TREEINFO_ITEM* ip = TreeItem(s, slot);
  if (!ip || ip->kind == TREE_FREE || !ip->visible) return;
  TREEINFO_ITEM& it = *ip;
  HDC dc = d->hDC;
  // A reference on purpose: in the measuring modes the new rectangle is written here and reaches
  // the caller through d.
  RECT& rc = d->rcItem;
  const int g = TreeIndentStep();
  const bool focusLook = (d->itemState & ODS_FOCUS) && Focused(s->window);
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  COLORREF plainText, plainBack;
  PlainColors(s, it.effectiveLevel, &plainText, &plainBack);
  char buffer[4100];
  int size = sizeof buffer;
  const char* text = buffer;
  WCHAR wide[4100];
  int units = 0, useWide = 1;
  const WCHAR* wideText = wide;
  const bool hasText = it.kind != TREE_FILLER &&
                       TreeInfoGetDisplayText(s, slot, buffer, &size, &text, wide, &units, &wideText, &useWide);
  const bool found = hasText && FoundMarked(s, slot, text, size);
  COLORREF textColor = plainText, backColor = plainBack;
  // Unselected rows take the found or plain colours. A selected row takes the system highlight
  // under focus, the window or button colours in an unbound tree or an unfocused list window, and
  // otherwise the configured selection entry.
  if (!selected) {
    if (found) Colors(s, kSlotFound, &textColor, &backColor);
  } else if (focusLook) {
    textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    backColor = GetSysColor(COLOR_HIGHLIGHT);
  } else if (!Bound(s) || (s->list->inListWindow && !Focused(s->window))) {
    const bool f = Focused(s->window);
    textColor = GetSysColor(f ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    backColor = GetSysColor(f ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  } else {
    Colors(s, kSlotSelected, &textColor, &backColor);
  }
  // The tree's own colours also replace the selection colours, except under the focus look.
  if (selected && s->ownColors && !focusLook) {
    textColor = s->textColor;
    backColor = s->backColor;
  }
  COLORREF indent = plainBack, barColor = BlendColorQuarter(plainBack, plainText);
  // Comes after all other choices, so that a row outside the edited range is grey even when it is
  // found or selected.
  if (OutsideRangeEdit(s, it)) {
    textColor = kGreyText;
    backColor = indent = kGreyBack;
    barColor = kGreyText;
  }
  const bool map = TreeInfoMapDisplay(s) && (it.kind == TREE_HEADING || it.kind == TREE_FILLER);
  // First 1 and last 0 form an empty range, so without the frame flag no row tests as visible.
  uint32_t visibleFirst = 1, visibleLast = 0;
  if (map && (s->list->flags & CL_MAP_FRAME)) {
    uint32_t top = 0, rows = 30;
    if (s->list->host && s->list->host->textWindowRows) s->list->host->textWindowRows(s->list->host, &top, &rows);
    visibleFirst = top;
    // A top row of 40 with 30 rows gives 40 to 69. Zero rows count as one, which keeps the
    // subtraction from wrapping round.
    visibleLast = top + (rows ? rows - 1 : 0);
  }
  // A filler has no text, only bars. When measuring, its rectangle stays the whole row.
  if (it.kind == TREE_FILLER) {
    if (mode == TREE_DRAW && map)
      DrawMapBars(s, dc, rc, rc.top, it.row, it.effectiveLevel, indent, barColor, visibleFirst, visibleLast,
                  focusLook);
    return;
  }
  SIZE extent = {0, 0};
  if (useWide) GetTextExtentPoint32W(dc, wideText, units, &extent);
  else GetTextExtentPoint32A(dc, text, size, &extent);
  const int selector = it.iconSelector;
  // Selectors 32 to 47 show a fixed image alone, numbers 0 to 15; selectors 16 to 31 lay one over
  // the item's normal image further down.
  const bool fixedOnly = !Bound(s) && s->fixedImages && selector >= 32 && selector < 48;
  // In an unbound tree regionEnd and column hold the normal and the selected image number. In a
  // bound tree regionEnd is a row of the document, hence the test of Bound.
  const bool image = (!Bound(s) && s->imageList && it.regionEnd >= 0) || fixedOnly;
  RECT tr;
  // Text begins after the indent, one further step for the expand box, and the image: level 1 with
  // a step of 16 and no image starts 34 pixels from the row's left.
  tr.left = rc.left + (it.effectiveLevel + 1) * g + 2 + (image ? s->imageWidth : 0);
  tr.top = rc.top;
  tr.bottom = tr.top + (s->imageList ? s->rowHeight : s->textHeight + 2);
  tr.right = it.separator ? tr.left : tr.left + extent.cx + 2;
  // Kept in unscrolled coordinates and only ever raised here, also while measuring: a right edge
  // of 180 with scrollX 40 counts as 220.
  if (tr.right + s->scrollX > s->widest) s->widest = tr.right + s->scrollX;
  if (mode != TREE_DRAW) {
    // TREE_MEASURE takes in the image beside the text; the other measuring mode leaves it out. A
    // separator has no text, so its rectangle reaches to the end of the row.
    if (mode == TREE_MEASURE && image) tr.left -= s->imageWidth;
    if (it.separator) tr.right = rc.right;
    rc = tr;
    return;
  }
  // The strips around the text rectangle are filled first, because dots, box and image are drawn
  // on top of them. The text rectangle gets its own colour later.
  FillTreeRect(s, dc, RECT{rc.left, rc.top, tr.left, rc.bottom}, indent);
  FillTreeRect(s, dc, RECT{tr.right, rc.top, rc.right, rc.bottom}, indent);
  if (tr.bottom < rc.bottom) FillTreeRect(s, dc, RECT{tr.left, tr.bottom, tr.right, rc.bottom}, indent);
  if (!map) {
    int mid = rc.top + s->rowHeight / 2;
    // Keeps the connecting line on an odd scrolled y, so that it starts in the same phase of the
    // dot pattern on every row: 28 becomes 27.
    if (((mid + s->scrollY) & 1) == 0) --mid;
    const int64_t parent = it.parent;
    // The level directly below the parent, where the siblings' vertical line runs. An item may lie
    // deeper: at level 3 under a parent of level 0 it is joined by dots through levels 3 and 2 to
    // the line in column 1.
    const int first = parent >= 0 ? s->items[parent].effectiveLevel + 1 : 0;
    int k = it.effectiveLevel;
    bool continues;
    if (first < k) {
      for (int level = k; level > first; --level) DrawTreeDots(s, dc, rc.left + level * g, mid, g, 1);
      continues = TreeInfoHasLaterSibling(s, parent, slot) != 0;
      k = first;
    } else {
      continues = it.subtreeEnd >= 0;
    }
    const int vx = rc.left + k * g + g / 2;
    const bool head = slot == s->head;
    // The line begins at the middle on the very first item, which has nothing above it, and stops
    // at the middle on the last sibling.
    if (continues) DrawTreeDots(s, dc, vx, head ? mid : rc.top, 1, head ? rc.bottom - mid : rc.bottom - rc.top);
    else if (!head) DrawTreeDots(s, dc, vx, rc.top, 1, mid - rc.top);
    DrawTreeDots(s, dc, vx, mid, g / 2 + 2, 1);
    int level = k;
    // Passes up through the ancestors and draws a full-height line for each one that has a sibling
    // further down. An ancestor that skipped levels has its line in the column below its own
    // parent, not at its own level.
    for (int64_t a = parent; a >= 0; a = s->items[a].parent) {
      const int64_t ap = s->items[a].parent;
      const int l = ap >= 0 ? s->items[ap].effectiveLevel + 1 : 0;
      const bool more = l < level - 1 ? TreeInfoHasLaterSibling(s, ap, a) != 0 : s->items[a].subtreeEnd >= 0;
      const int at = l < level - 1 ? l : s->items[a].effectiveLevel;
      if (more) DrawTreeDots(s, dc, rc.left + at * g + g / 2, rc.top, 1, rc.bottom - rc.top);
      level = at - 1;
      if (level < 0) break;
    }
  }
  if (!it.noExpander && (map || TreeInfoHasChildren(s, slot))) {
    // Centres the box on the vertical dotted line. With text left at 34, a step of 16, a glyph 9
    // wide and no image, gx is 20 and the middle 24, the same as column 1's line.
    int gx = tr.left - s->glyphWidth / 2 - g / 2 - 2 - (image ? s->imageWidth : 0);
    int gy = tr.top + (tr.bottom - tr.top - s->glyphHeight) / 2;
    if (gy < tr.top) gy = tr.top;
    // An item with forcedChildren shows the closed box even when it is marked expanded.
    DrawTreeGlyph(s, s->window, dc, gx, gy, s->glyphWidth, s->glyphHeight, !it.forcedChildren && it.expanded);
  }
  FillTreeRect(s, dc, tr, backColor);
  if (!it.separator) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    DrawText(s, dc, tr.left + 2, rc.top + (s->rowHeight - s->textHeight) / 2 + 1, text, size, wideText, units, useWide);
  }
  // A found item that is also selected shows the found colours inside, and the selection is left
  // as a frame two pixels wide. The fill covers the first text, so the text is drawn again.
  if (found && selected) {
    COLORREF ft, fb;
    Colors(s, kSlotFound, &ft, &fb);
    RECT inner = {tr.left + 1, tr.top + 1, tr.right - 1, tr.bottom - 1};
    FillTreeRect(s, dc, inner, fb);
    SetTextColor(dc, ft);
    DrawText(s, dc, tr.left + 2, rc.top + (s->rowHeight - s->textHeight) / 2 + 1, text, size, wideText, units, useWide);
    FrameLogical(s, dc, tr, backColor);
    FrameLogical(s, dc, inner, backColor);
  }
  if (image) {
    const int x = tr.left - s->imageWidth;
    if (fixedOnly) {
      TreeImageListDraw(s->fixedImages, selector - 32, dc, x, rc.top, ILD_TRANSPARENT);
    } else {
      // A selected item uses its second image if it has one, else the normal one.
      TreeImageListDraw(s->imageList, selected && it.column >= 0 ? it.column : it.regionEnd, dc, x, rc.top, ILD_TRANSPARENT);
      if (s->fixedImages && selector >= 16 && selector < 32)
        TreeImageListDraw(s->fixedImages, selector - 16, dc, x, rc.top, ILD_TRANSPARENT);
    }
  }
  if (it.separator) {
    const int y = rc.top + (rc.bottom - rc.top) / 2;
    FillTreeRect(s, dc, RECT{tr.left + 4, y, rc.right - 4, y + 1}, GetSysColor(COLOR_BTNSHADOW));
  }
  if (map && it.kind == TREE_HEADING) {
    if (it.row >= visibleFirst && it.row <= visibleLast) {
      FillTreeRect(s, dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, kMapFrame);
      FillTreeRect(s, dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, kMapFrame);
      if (it.row == visibleFirst) FillTreeRect(s, dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, kMapFrame);
      if (it.row == visibleLast) FillTreeRect(s, dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, kMapFrame);
    }
  }
  // The focus rectangle inverts the pixels under it, so it has to follow the fills. The caret line
  // appears only without it.
  if (focusLook) DrawTreeFocusRect(s, dc, tr);
  else if (map && it.expanded && it.row == CaretRow(s))
    FillTreeRect(s, dc, RECT{rc.left, tr.bottom - 1, rc.right, tr.bottom}, kCaretLine);
  // The miniature starts below the title with the row after the heading's last: a heading on rows
  // 10 to 11 is followed by bars from row 12.
  if (map && it.kind == TREE_HEADING && it.expanded)
    DrawMapBars(s, dc, rc, tr.bottom, static_cast<uint32_t>(it.regionEnd) + 1, it.effectiveLevel + 1, indent,
                barColor, visibleFirst, visibleLast, focusLook);
}

// Draws the rows that touch the update rectangle, or the whole client for null, and clears what is
// left below the last row. Nothing is drawn while the host has painting suspended; the result is
// -1 either way.
int PaintTreeItems(TreeInfoCtrl* s, HWND window, HDC dc, const RECT* update) {
  if (Bound(s) && s->list->host && s->list->host->paintingSuspended && s->list->host->paintingSuspended(s->list->host))
    return -1;
  RECT client;
  GetTreeClientRect(s, window, &client);
  RECT area = update ? *update : client;
  HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
  COLORREF plainText, plainBack;
  PlainColors(s, -1, &plainText, &plainBack);
  int bottom = 0;
  bool ranOut = true;
  // Selection and context item are display indexes; they are turned into slots once, and the loop
  // then compares slots.
  const int64_t selSlot = TreeInfoSlotAt(s, s->selection);
  const int64_t contextSlot = TreeInfoSlotAt(s, s->contextItem);
  for (int64_t k = TreeInfoSlotAt(s, s->topIndex); k >= 0; k = s->items[k].next) {
    TreeInfoComputePositions(s, k);
    const TREEINFO_ITEM& it = s->items[k];
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_LISTBOX;
    d.itemID = static_cast<UINT>(k);
    d.itemAction = ODA_DRAWENTIRE;
    d.hwndItem = window;
    d.hDC = dc;
    d.rcItem = RowRect(s, it);
    d.rcItem.right = client.right;
    // While a context item is set, the real selection loses its look and the clicked context item
    // is drawn as selected in its place, without the focus look.
    if (k == selSlot && s->contextItem < 0) d.itemState = ODS_SELECTED | (Focused(window) ? ODS_FOCUS : 0);
    if (k == contextSlot && s->clicked) d.itemState |= ODS_SELECTED;
    const RECT row = d.rcItem;
    // The third test is needed for a row taller than the area, such as a map heading, whose top
    // and bottom both lie outside it.
    if (it.height > 0 &&
        ((row.top >= area.top && row.top < area.bottom) || (row.bottom > area.top && row.bottom <= area.bottom) ||
         (row.top <= area.top && row.bottom >= area.bottom)))
      DrawTreeItem(s, &d, TREE_DRAW);
    if (it.height > 0) bottom = row.bottom;
    // Leaving here means the rows reach past the window, so nothing remains to be cleared below
    // them.
    if (row.top > client.bottom) {
      ranOut = false;
      break;
    }
  }
  // In an empty tree bottom is still 0, so this clears the whole client before the message is
  // drawn.
  if (ranOut && bottom < client.bottom) FillTreeRect(s, dc, RECT{client.left, bottom, client.right, client.bottom}, plainBack);
  if (s->count == 0) {
    const bool buildPending = Bound(s) && s->list->pending;
    if (!buildPending) {
      const bool notBuilt = Bound(s) && TreeInfoInOutlinePane(window) && !s->list->firstTreeBuildDone;
      const char* msg = s->processing || notBuilt ? "processing..." : "No list";
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, plainText);
      // Both messages are plain ASCII and fit in 32 units, so one count serves the byte and the
      // wide text.
      WCHAR w[32];
      int n = 0;
      for (; msg[n]; ++n) w[n] = static_cast<WCHAR>(msg[n]);
      DrawText(s, dc, 0, 0, msg, n, w, n, !(Bound(s) && s->vertical));
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  return -1;
}

void TreeInfoRepaintNow(TreeInfoCtrl* s, HWND window) {
  // Removes the pending update first, so that the rows drawn here are not painted again by a
  // WM_PAINT.
  ValidateRect(window, nullptr);
  HDC dc = GetDC(window);
  if (!dc) return;
  PaintTreeItems(s, window, dc, nullptr);
  ReleaseDC(window, dc);
}

// Gives the display index under a logical point, or -1. With half set, a point in the lower half
// of a row gives the next index, an insertion place that can equal the count.
int TreeInfoHitTest(TreeInfoCtrl* s, HWND window, POINT p, int* onBox, int* hasBox, RECT* textRect, int tipMeasure,
                    int half) {
  if (onBox) *onBox = 0;
  if (hasBox) *hasBox = 0;
  RECT client;
  GetTreeClientRect(s, window, &client);
  HDC dc = GetDC(window);
  HGDIOBJ oldFont = dc && s->font ? SelectObject(dc, s->font) : nullptr;
  int result = -1;
  const int g = TreeIndentStep();
  for (int64_t k = TreeInfoSlotAt(s, s->topIndex); k >= 0; k = s->items[k].next) {
    TreeInfoComputePositions(s, k);
    const TREEINFO_ITEM& it = s->items[k];
    RECT r = RowRect(s, it);
    r.right = client.right;
    if (r.top >= client.bottom) break;
    if (!it.visible || it.height == 0) continue;
    // Asking for any detail also narrows the hit: the measured rectangle replaces the whole row,
    // and a point right of the text then misses.
    if (onBox || hasBox || textRect) {
      DRAWITEMSTRUCT d = {};
      d.itemID = static_cast<UINT>(k);
      d.hDC = dc;
      d.hwndItem = window;
      d.rcItem = r;
      DrawTreeItem(s, &d, tipMeasure ? TREE_MEASURE_TIP : TREE_MEASURE);
      r = d.rcItem;
    }
    int box = 0;
    if (!tipMeasure && !it.noExpander && (TreeInfoMapDisplay(s) || TreeInfoHasChildren(s, k))) {
      // The box column is one step wide and joins the rectangle on its left. With text at 34 and a
      // step of 16 the box takes x 18 to 33, and textRect includes it.
      r.left -= g;
      box = 1;
    }
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      result = TreeInfoIndexOf(s, k);
      if (half && p.y >= (r.top + r.bottom) / 2) ++result;
      if (textRect) *textRect = r;
      if (hasBox) *hasBox = box;
      if (onBox && !tipMeasure) *onBox = box && p.x < r.left + g;
      break;
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  if (dc) ReleaseDC(window, dc);
  return result;
}

// Gives an item's measured rectangle in logical client coordinates; mode 0 stands for
// TREE_MEASURE. For an invisible item the result is 0, and out holds the unreduced row.
int TreeInfoItemRect(TreeInfoCtrl* s, HWND window, int64_t slot, RECT* out, int mode) {
  TREEINFO_ITEM* it = TreeItem(s, slot);
  if (!it || it->kind == TREE_FREE) return 0;
  TreeInfoComputePositions(s, slot);
  HDC dc = GetDC(window);
  if (!dc) return 0;
  HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
  DRAWITEMSTRUCT d = {};
  d.itemID = static_cast<UINT>(slot);
  d.hDC = dc;
  d.hwndItem = window;
  d.rcItem = RowRect(s, *it);
  DrawTreeItem(s, &d, mode ? mode : TREE_MEASURE);
  *out = d.rcItem;
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  return it->visible ? 1 : 0;
}

void DrawDropMark(TreeInfoCtrl* s, HWND window, int index) {
  if (index < 0) return;
  int y;
  // An index at or past the count marks the place after the last item, two pixels above its lower
  // edge.
  if (index >= s->count) {
    if (s->tail < 0) return;
    TreeInfoComputePositions(s, s->tail);
    y = s->items[s->tail].y + s->items[s->tail].height - s->scrollY - 2;
  } else {
    const int64_t k = TreeInfoSlotAt(s, index);
    TreeInfoComputePositions(s, k);
    y = s->items[k].y - s->scrollY;
  }
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT r = {0, y, s->clientWidth, y + 2};
  RECT d = s->vertical && s->converter ? TateToDeviceRect(s->converter, r) : r;
  // Inverting makes the mark its own eraser: a second call with the same index removes it, as long
  // as the tree was not repainted or scrolled in between.
  PatBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, DSTINVERT);
  ReleaseDC(window, dc);
}

// --- the tooltip ---------------------------------------------------------------------------------------------

namespace {

// The tooltip draws no text itself. It sends the tree a WM_DRAWITEM with its own DC, so the item
// looks as it does in the tree, only uncut.
LRESULT CALLBACK TreeTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (g_tip.tree && IsWindow(g_tip.tree)) {
        DRAWITEMSTRUCT d = {};
        d.CtlType = ODT_LISTBOX;
        d.CtlID = static_cast<UINT>(GetDlgCtrlID(g_tip.tree));
        d.itemID = static_cast<UINT>(g_tip.slot);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = g_tip.itemState;
        d.hwndItem = g_tip.tree;
        d.hDC = dc;
        d.rcItem = g_tip.itemRect;
        POINT old;
        // Moves the origin so that the item's corner falls on the tip's corner: an item at (34,
        // 80) is drawn from (0, 0). It is put back before the frame, which uses the tip's own
        // coordinates.
        SetWindowOrgEx(dc, g_tip.itemRect.left, g_tip.itemRect.top, &old);
        SendMessageW(g_tip.tree, WM_DRAWITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
        SetWindowOrgEx(dc, old.x, old.y, nullptr);
        if (g_tip.frame) {
          RECT c;
          GetClientRect(window, &c);
          HBRUSH b = CreateSolidBrush(0x808080);
          FrameRect(dc, &c, b);
          DeleteObject(b);
        }
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      // The mouse passes through to the tree beneath, so the tip does not block clicks or movement
      // on the item.
      return HTTRANSPARENT;
    case WM_TIMER:
      if (wParam == TREE_TIP_TIMER) {
        // The tip stays only while its tree exists, belongs to the foreground window and has not
        // moved or changed size; a hover tip also needs the cursor in the tree's client area.
        bool keep = g_tip.tree && IsWindow(g_tip.tree) && GetForegroundWindow() == GetAncestor(g_tip.tree, GA_ROOT);
        RECT now;
        if (keep && GetWindowRect(g_tip.tree, &now)) keep = EqualRect(&now, &g_tip.treeWindowRect) != 0;
        if (keep && g_tip.hover) {
          POINT c;
          GetCursorPos(&c);
          ScreenToClient(g_tip.tree, &c);
          RECT cr;
          GetClientRect(g_tip.tree, &cr);
          keep = PtInRect(&cr, c) != 0;
        }
        // RemoveTreeTip destroys the window this procedure is running for, so nothing may use it
        // afterwards.
        if (!keep || ++g_tip.ticks > kTipTicks) RemoveTreeTip(0);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

HWND TreeTipWindow() { return g_tip.tip; }

// Shows the tip over an item, or moves the one already up. The rectangle is expected in logical
// client coordinates of the tree. If the tree's top window is not in the foreground, any tip is
// removed instead.
void ShowTreeTip(HWND tree, const RECT* itemRect, int64_t slot, UINT itemState, int frame, int hover) {
  HWND root = GetAncestor(tree, GA_ROOT);
  if (GetForegroundWindow() != root) {
    RemoveTreeTip(0);
    return;
  }
  POINT cursor;
  GetCursorPos(&cursor);
  if (hover) {
    // An unmoved cursor, or one still over the tip, leaves it alone; repeated mouse messages would
    // otherwise make it flicker and restart its time.
    if (cursor.x == g_tip.lastCursor.x && cursor.y == g_tip.lastCursor.y && g_tip.tip) return;
    RECT tr;
    if (g_tip.tip && GetWindowRect(g_tip.tip, &tr) && PtInRect(&tr, cursor)) return;
  }
  g_tip.lastCursor = cursor;
  g_tip.tree = tree;
  GetWindowRect(tree, &g_tip.treeWindowRect);
  g_tip.itemRect = *itemRect;
  g_tip.slot = slot;
  g_tip.itemState = itemState;
  g_tip.frame = frame;
  g_tip.hover = hover;
  g_tip.ticks = 0;
  TreeInfoCtrl* s = TreeInfoFromHwnd(tree);
  // A copy is turned and mapped to the screen; g_tip.itemRect stays logical, as the drawing needs
  // it.
  RECT screen = *itemRect;
  if (s && s->vertical && s->converter) screen = TateToDeviceRect(s->converter, screen);
  MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  if (g_tip.tip) {
    // Hidden while it moves, so the old text does not show at the new place. The timer of the
    // existing window runs on, with ticks already back at 0.
    ShowWindow(g_tip.tip, SW_HIDE);
    SetWindowPos(g_tip.tip, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(g_tip.tip, SW_SHOWNOACTIVATE);
    InvalidateRect(g_tip.tip, nullptr, FALSE);
    return;
  }
  static ATOM atom = 0;
  HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(tree, GWLP_HINSTANCE));
  // The class is registered once and then reused; after a failure atom is still 0 and the next
  // call tries again.
  if (!atom) {
    WNDCLASSW wc = {};
    wc.style = CS_SAVEBITS | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = TreeTipProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"TwTreelTip";
    atom = RegisterClassW(&wc);
  }
  // The tip has no owner window, so under a topmost window it must be topmost too or it would open
  // behind it.
  const bool topmost = (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  g_tip.tip = CreateWindowExW(WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0), L"TwTreelTip", L"", WS_POPUP,
                              screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, nullptr,
                              nullptr, module, nullptr);
  if (!g_tip.tip) return;
  ShowWindow(g_tip.tip, SW_SHOWNOACTIVATE);
  SetTimer(g_tip.tip, TREE_TIP_TIMER, 100, nullptr);
}

void RemoveTreeTip(int hoverOnly) {
  // With hoverOnly set, a tip shown for the selection is kept.
  if (hoverOnly && g_tip.tip && !g_tip.hover) return;
  GetCursorPos(&g_tip.lastCursor);
  if (g_tip.tip) {
    HWND tip = g_tip.tip;
    // Cleared before the window is destroyed, so that code running during the destruction already
    // sees no tip.
    g_tip.tip = nullptr;
    DestroyWindow(tip);
  }
}

void TreeInfoTipForSelection(TreeInfoCtrl* s, HWND window) {
  const int64_t slot = TreeInfoSlotAt(s, s->selection);
  RECT r;
  if (slot < 0 || !TreeInfoItemRect(s, window, slot, &r, TREE_MEASURE_TIP)) {
    RemoveTreeTip(0);
    return;
  }
  // Only a text cut off at the right edge gets a tip. In a client 200 wide, a text from 34 to 260
  // does; one ending at 180 fits, and one starting at 210 is out of sight altogether.
  if (r.right <= s->clientWidth || r.left >= s->clientWidth) {
    RemoveTreeTip(0);
    return;
  }
  const bool focused = Focused(window);
  // The grey frame is drawn only when the tree lacks the focus. Hover is 0, so the tip does not
  // depend on where the mouse is.
  ShowTreeTip(window, &r, slot, ODS_SELECTED | (focused ? ODS_FOCUS : 0), !focused, 0);
}

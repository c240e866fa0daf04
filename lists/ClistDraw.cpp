// Drawing of an owner-drawn list view item of the lists: the colours of focus, selection,
// found marks and the range-edit region, the fill right of the text and below the last
// item, the text in the code page of the window's font set, and the focus rectangle.
#include <windows.h>
#include <commctrl.h>
#include "highlight/ColorLookup.h"
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "text/CharClass.h"
#include "text/Rows.h"

namespace {

constexpr COLORREF kOutsideText = 0x808080, kOutsideBack = 0xC0C0C0;
constexpr int kFoundClass = 27, kSelectionClass = 17;

void EntryColors(const ColorLookup* colors, int index, COLORREF* text, COLORREF* back, COLORREF textDefault,
                 COLORREF backDefault) {
  const ColorEntry* e = GetColorEntry(colors, index);
  *text = e && e->text != (uint32_t)-1 ? e->text : textDefault;
  *back = e && e->back != (uint32_t)-1 ? e->back : backDefault;
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  COLORREF old = SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

bool EntryFound(CLIST* c, const CLIST_ENTRY* entry, const char* text, int length) {
  ListHost* h = c->host;
  bool highlightOn = h->searchHighlightOn && h->searchHighlightOn(h);
  switch (c->foundMarkMode) {
    case 0: return highlightOn && entry && (entry->kind & ENTRY_FOUND);
    case 1: return h->matchSearch && h->matchSearch(h, text, length);
    default: return false;
  }
}

bool OutsideRangeEdit(CLIST* c, const CLIST_ENTRY* entry) {
  const RowRange& r = ListView(c->host)->rangeEdit;
  if (!r.on || !entry) return false;
  uint32_t line = entry->line;
  uint32_t first = r.firstRow + 1, last = r.lastRow + 1;
  if (ClistLogicalLines(c)) {
    first = RowToLineNumber(ClistText(c), r.firstRow);
    last = RowToLineNumber(ClistText(c), r.lastRow);
  }
  return line < first || line > last;
}

}  // namespace

int DrawClistItem(CLIST* c, const DRAWITEMSTRUCT* d) {
  ListHost* h = c->host;
  if (h->paintingSuspended && h->paintingSuspended(h)) return 1;
  if (d->itemID == (UINT)-1) return 1;
  HWND list = d->hwndItem;
  HDC dc = d->hDC;
  char text[4006];
  int length = ClistItemText(c, list, (int)d->itemID, text, (int)sizeof text);
  const CLIST_ENTRY* entry = ClistEntry(c, list, (int)d->itemID);

  HWND focusWindow = h->focusIfActiveTab ? h->focusIfActiveTab(h) : GetFocus();
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  bool focused = (d->itemState & ODS_FOCUS) && focusWindow == list;
  COLORREF listText = (COLORREF)SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0);
  COLORREF listBack = (COLORREF)SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0);
  if (listBack == CLR_NONE) {
    const ColorEntry* normal = GetColorEntry(&ListView(h)->colors, 0);
    listBack = normal && normal->back != (uint32_t)-1 ? normal->back : GetSysColor(COLOR_WINDOW);
  }
  COLORREF fill = listBack;
  COLORREF fore, back;
  if (focused && selected) {
    fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    back = GetSysColor(COLOR_HIGHLIGHT);
  } else {
    fore = listText;
    back = listBack;
  }
  bool found = EntryFound(c, entry, text, length);
  COLORREF foundText, foundBack;
  EntryColors(&ListView(h)->colors, kFoundClass, &foundText, &foundBack, listText, listBack);
  if (found && !selected) {
    fore = foundText;
    back = foundBack;
  }
  if (OutsideRangeEdit(c, entry)) {
    fore = kOutsideText;
    back = fill = kOutsideBack;
  }
  if (selected && !focused) {
    if (c->inListWindow) {
      fore = GetSysColor(COLOR_WINDOWTEXT);
      back = GetSysColor(COLOR_BTNFACE);
    } else {
      EntryColors(&ListView(h)->colors, kSelectionClass, &fore, &back, GetSysColor(COLOR_HIGHLIGHTTEXT),
                  GetSysColor(COLOR_HIGHLIGHT));
    }
  }

  WCHAR wide[4100];
  int hadEscape = 0;
  int n = DecodeInternalCp(ClistCodePage(c), wide, text, length, &hadEscape) / 2;   // it counts bytes
  if (n < 0) n = 0;
  if (n > 4099) n = 4099;
  SIZE extent = {};
  GetTextExtentPoint32W(dc, wide, n, &extent);

  RECT client;
  GetClientRect(list, &client);
  RECT item = d->rcItem;
  RECT right = item;
  right.left = item.left + extent.cx + 4;
  right.right = client.right;
  if (right.left < right.right) Fill(dc, right, fill);
  Frame(dc, item, fill);
  int count = ClistItemCount(c, list);
  if ((int)d->itemID == count - 1 && item.bottom < client.bottom) {
    RECT below = client;
    below.top = item.bottom;
    Fill(dc, below, fill);
  }

  RECT textRect = item;
  textRect.right = item.left + extent.cx + 4;
  if (textRect.right > item.right) textRect.right = item.right;
  SetTextColor(dc, fore);
  SetBkColor(dc, back);
  SetBkMode(dc, OPAQUE);
  ExtTextOutW(dc, item.left + 2, item.top + 1, ETO_OPAQUE | ETO_CLIPPED, &textRect, wide, (UINT)n, nullptr);
  if (found && selected) {
    RECT inner = item;
    InflateRect(&inner, -1, -1);
    SetTextColor(dc, foundText);
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, item.left + 2, item.top + 1, ETO_CLIPPED, &inner, wide, (UINT)n, nullptr);
    SetBkMode(dc, OPAQUE);
    Frame(dc, item, back);
    Frame(dc, inner, back);
  }
  if (focused) DrawFocusRect(dc, &item);
  return 1;
}

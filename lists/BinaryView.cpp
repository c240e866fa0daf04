#include "lists/BinaryView.h"

#include <stdio.h>
#include <string.h>
#include "config/CommandNumbers.h"
#include "highlight/ColorLookup.h"
#include "lists/Clist.h"
#include "highlight/ColorView.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "text/TextStore.h"

namespace {

const WCHAR kClassName[] = L"TW32BINARYVIEW";

ListHost* HostOf(BINARY_VIEW* v) { return v->clist->host; }
CText* TextOf(BINARY_VIEW* v) { return ListView(HostOf(v))->text; }

COLORREF EntryColor(uint32_t value, int sysColor) { return value == (uint32_t)-1 ? GetSysColor(sysColor) : value; }

void CaretOf(BINARY_VIEW* v, uint32_t* row, uint32_t* column) { ClistCaret(v->clist, row, column); }

int LinesThatFit(BINARY_VIEW* v, HWND window) {
  RECT r;
  GetClientRect(window, &r);
  int n = (r.bottom - r.top - 2) / (v->lineHeight > 0 ? v->lineHeight : 12);
  return n > 0 ? n : 0;
}

bool PaintingSuspended(BINARY_VIEW* v) {
  ListHost* h = HostOf(v);
  return h->paintingSuspended && h->paintingSuspended(h);
}

// The view has the focus when it is the focus window of an active tab.
bool HasFocus(HWND window) { return GetFocus() == window; }

// Copies a row without the end-of-file mark of the last row.
int RowText(CText* t, uint32_t row, char* out, int capacity) {
  TextPageStore* s = t->store;
  if (row > s->lastRow) return 0;
  if (!(s->rows[row].flags & ROW_RESIDENT) && !EnsureLinePage(s, row)) return 0;
  int n = (int)RowLength(&s->rows[row]);
  if (row == s->lastRow) n = n > 5 ? n - 5 : 0;
  if (n > capacity) n = capacity;
  memcpy(out, RowBytes(s, row), (size_t)n);
  return n;
}

void InvertCell(HDC dc, int x, int y, int width, int height, COLORREF text, COLORREF back) {
  // The cell is turned into the selection colours through a monochrome copy: black
  // where the text was drawn, white elsewhere, then painted in the two colours.
  int w = width < 8 ? 8 : width;
  HDC mono = CreateCompatibleDC(dc);
  HBITMAP bits = CreateBitmap(w, height, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, bits);
  BitBlt(mono, 0, 0, width, height, dc, x, y, NOTSRCCOPY);
  COLORREF oldText = SetTextColor(dc, back);
  COLORREF oldBack = SetBkColor(dc, text);
  BitBlt(dc, x, y, width, height, mono, 0, 0, SRCCOPY);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

LRESULT CALLBACK BinaryViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK BinaryViewThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)cs->lpCreateParams);
  }
  if (!GetWindowLongPtrW(window, GWLP_USERDATA)) return DefWindowProcW(window, message, wParam, lParam);
  return BinaryViewProc(window, message, wParam, lParam);
}

void RegisterBinaryViewClass() {
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = BinaryViewThunk;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);   // a second registration fails harmlessly
}

}  // namespace

int DecodeBinaryRow(const char* text, int length, int caretColumn, uint8_t* out, int capacity, int* caretByte) {
  int n = 0;
  int high = -1;
  if (caretByte) *caretByte = -1;
  for (int i = 0; i < length && n < capacity; i++) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == ',') continue;
    int v = HexDigitValue((unsigned char)c);
    if (v < 0) continue;
    if (caretByte && *caretByte < 0 && caretColumn >= 0 && i >= caretColumn) *caretByte = n;
    if (high < 0) {
      high = v;
    } else {
      out[n++] = (uint8_t)(high << 4 | v);
      high = -1;
    }
  }
  if (caretByte && *caretByte >= n) *caretByte = -1;   // the caret stands on an unused last digit
  return n;
}

int FormatBinaryAddress(uint32_t row, uint32_t lastRow, int width, char* out, int capacity) {
  char text[24], widest[24];
  int n = snprintf(text, sizeof text, "%07X0 ", row);
  snprintf(widest, sizeof widest, "%X0 ", lastRow);   // the significant digits of the largest address
  int need = (int)strlen(widest);
  if (width < need) width = need;
  if (width > n) width = n;
  if (width > capacity - 1) width = capacity - 1;
  memcpy(out, text + n - width, (size_t)width);
  out[width] = 0;
  return width;
}

HWND CreateBinaryView(CLIST* clist, HWND parent, const RECT* rect) {
  RegisterBinaryViewClass();
  if (!clist->binaryView)
    clist->binaryView = static_cast<BINARY_VIEW*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(BINARY_VIEW)));
  BINARY_VIEW* v = clist->binaryView;
  if (!v) return nullptr;
  memset(v, 0, sizeof *v);
  v->clist = clist;
  v->charWidth = 6;
  v->lineHeight = 12;
  v->lastTopRow = v->lastCaretRow = -1;
  return CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                         rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                         (HMENU)(INT_PTR)IDC_CLIST, GetModuleHandleW(nullptr), v);
}

uint32_t BinaryViewTopRow(BINARY_VIEW* v, HWND window) {
  ListHost* h = HostOf(v);
  uint32_t top = 0, visible = 30;
  if (h->textWindowRows) h->textWindowRows(h, &top, &visible);
  uint32_t caret, column;
  CaretOf(v, &caret, &column);
  int n = LinesThatFit(v, window);
  int m = n > 2 ? 2 : 0;
  if (caret >= top && caret < top + visible && (int64_t)caret >= (int64_t)top + n - m)
    top = (uint32_t)((int64_t)caret - n + m + 1);
  return top;
}

void PaintBinaryView(BINARY_VIEW* v, HWND window, HDC dc, int32_t onlyRow) {
  ListHost* h = HostOf(v);
  CText* t = TextOf(v);
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ oldFont = v->font ? SelectObject(dc, v->font) : nullptr;
  const ColorEntry* normal = GetColorEntry(&ListView(h)->colors, 0);
  const ColorEntry* selection = GetColorEntry(&ListView(h)->colors, 17);
  COLORREF text = EntryColor(normal ? normal->text : (uint32_t)-1, COLOR_WINDOWTEXT);
  COLORREF back = EntryColor(normal ? normal->back : (uint32_t)-1, COLOR_WINDOW);
  bool focused = HasFocus(window);
  uint32_t caretRow, caretColumn;
  CaretOf(v, &caretRow, &caretColumn);
  uint32_t top = BinaryViewTopRow(v, window);
  v->lastCaretRow = (int32_t)caretRow;
  v->lastTopRow = (int32_t)top;
  HBRUSH brush = CreateSolidBrush(back);
  RECT band = {client.left, client.top, client.right, client.top + 2};
  if (onlyRow < 0) FillRect(dc, &band, brush);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  SetBkMode(dc, OPAQUE);
  int w = BinaryAddressWidth(ListLineNumberDigits(h));
  uint32_t last = t->store->lastRow;
  char address[24];
  int widthChars = FormatBinaryAddress(0, last, w, address, sizeof address);
  int cw = v->charWidth > 0 ? v->charWidth : 6;
  int lh = v->lineHeight > 0 ? v->lineHeight : 12;
  int dataLeft = client.left + 2 + widthChars * cw + 2;
  static INT advances[BINARY_ROW_BYTES];
  if (advances[0] != cw)
    for (int i = 0; i < BINARY_ROW_BYTES; i++) advances[i] = cw;
  char rowText[TEXT_PAGE_BYTES];
  uint8_t bytes[BINARY_ROW_BYTES];
  uint32_t r = top;
  for (int y = client.top + 2; y < client.bottom; y += lh, r++) {
    RECT line = {client.left, y, client.right, y + lh};
    if (onlyRow >= 0 && (int64_t)r != onlyRow) continue;
    if (r > last) {
      FillRect(dc, &line, brush);
      continue;
    }
    int n = RowText(t, r, rowText, (int)sizeof rowText);
    int caretByte = -1;
    int count = DecodeBinaryRow(rowText, n, r == caretRow ? (int)caretColumn : -1, bytes, BINARY_ROW_BYTES, &caretByte);
    int a = FormatBinaryAddress(r, last, w, address, sizeof address);
    RECT cell = {client.left, y, dataLeft, y + lh};
    ExtTextOutA(dc, client.left + 2, y, ETO_OPAQUE, &cell, address, (UINT)a, nullptr);
    RECT rest = {dataLeft, y, client.right, y + lh};
    ExtTextOutA(dc, dataLeft, y, ETO_OPAQUE, &rest, reinterpret_cast<const char*>(bytes), (UINT)count, advances);
    if (r == caretRow && caretByte >= 0) {
      COLORREF selText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                 : EntryColor(selection ? selection->text : (uint32_t)-1, COLOR_HIGHLIGHTTEXT);
      COLORREF selBack = focused ? GetSysColor(COLOR_HIGHLIGHT)
                                 : EntryColor(selection ? selection->back : (uint32_t)-1, COLOR_HIGHLIGHT);
      int x = dataLeft + caretByte * cw;
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      InvertCell(dc, x, y, cw, lh, selText, selBack);
      if (focused) {
        RECT focus = {x, y, x + cw, y + lh};
        DrawFocusRect(dc, &focus);
      }
    }
  }
  DeleteObject(brush);
  if (oldFont) SelectObject(dc, oldFont);
}

void RefreshBinaryViewCaret(BINARY_VIEW* v, HWND window) {
  if (PaintingSuspended(v)) return;
  int32_t oldCaret = v->lastCaretRow, oldTop = v->lastTopRow;
  uint32_t top = BinaryViewTopRow(v, window);
  uint32_t caret, column;
  CaretOf(v, &caret, &column);
  HDC dc = GetDC(window);
  if ((int32_t)top == oldTop) {
    if (oldCaret >= 0 && oldCaret != (int32_t)caret) PaintBinaryView(v, window, dc, oldCaret);
    PaintBinaryView(v, window, dc, (int32_t)caret);
  } else {
    PaintBinaryView(v, window, dc, -1);
  }
  ReleaseDC(window, dc);
}

namespace {

LRESULT CALLBACK BinaryViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BINARY_VIEW* v = reinterpret_cast<BINARY_VIEW*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  ListHost* h = HostOf(v);
  switch (message) {
    case WM_SETFONT: {
      v->font = (HFONT)wParam;
      HDC dc = GetDC(window);
      HGDIOBJ old = SelectObject(dc, v->font ? (HGDIOBJ)v->font : GetStockObject(SYSTEM_FONT));
      SIZE size = {};
      GetTextExtentPoint32W(dc, L"a", 1, &size);
      SelectObject(dc, old);
      ReleaseDC(window, dc);
      if (size.cx > 0) v->charWidth = size.cx;
      if (size.cy > 0) v->lineHeight = size.cy + 1;
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT:
      return (LRESULT)v->font;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (!PaintingSuspended(v)) PaintBinaryView(v, window, dc, -1);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintBinaryView(v, window, (HDC)wParam, -1);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      static const struct {
        UINT key;
        int command;
      } kKeys[] = {{VK_UP, CMD_CURSOR_UP},     {VK_DOWN, CMD_CURSOR_DOWN}, {VK_RIGHT, CMD_WORD_RIGHT},
                   {VK_LEFT, CMD_WORD_LEFT}, {VK_NEXT, CMD_NEXT_PAGE},  {VK_PRIOR, CMD_PREVIOUS_PAGE}};
      for (const auto& k : kKeys)
        if (k.key == wParam) {
          if (h->executeCommand) h->executeCommand(h, k.command);
          RefreshBinaryViewCaret(v, window);
          return 0;
        }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      SetFocus(window);
      if (message == WM_LBUTTONDOWN) {
        int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
        uint32_t top = BinaryViewTopRow(v, window);
        int lh = v->lineHeight > 0 ? v->lineHeight : 12;
        int cw = v->charWidth > 0 ? v->charWidth : 6;
        uint32_t row = top + (uint32_t)((y > 2 ? y - 2 : 0) / lh);
        uint32_t last = TextOf(v)->store->lastRow;
        if (row > last) row = last;
        char address[24];
        int w = FormatBinaryAddress(0, last, BinaryAddressWidth(ListLineNumberDigits(h)), address, sizeof address);
        int words = (x - w * cw - 2) / cw;
        if (h->saveViewPosition) h->saveViewPosition(h);
        if (h->moveCaret) h->moveCaret(h, row, 0, 0, 0);
        uint8_t quiet = h->beepSuppressed ? *h->beepSuppressed : 0;
        if (h->beepSuppressed) *h->beepSuppressed = 1;
        for (int i = 0; i < words && h->caretWordRight; i++) h->caretWordRight(h);
        if (h->beepSuppressed) *h->beepSuppressed = quiet;
        if (h->restoreViewPosition) h->restoreViewPosition(h, 0x80000000u);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (h->scrollByWheel) h->scrollByWheel(h, (short)HIWORD(wParam));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

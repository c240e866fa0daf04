// The CLIST record, its entry arrays and the operations on its control. Item texts are
// internal text in the lists and UTF-16 in the list view; the conversion uses the code
// page of the window's font set.
#include "lists/Clist.h"

#include <commctrl.h>
#include <string.h>
#include "highlight/ColorLookup.h"
#include "lists/BinaryView.h"
#include "highlight/ColorView.h"
#include "lists/HeadScan.h"
#include "lists/OutlineTree.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/LateBound.h"
#include "platform/WindowUtil.h"
#include "text/CharClass.h"
#include "text/TextStore.h"

// --- host reads ----------------------------------------------------------------------------------------

CText* ClistText(const CLIST* clist) { return ListView(clist->host)->text; }
uint32_t ClistLastRow(const CLIST* clist) { return ClistText(clist)->store->lastRow; }
int ClistLogicalLines(const CLIST* clist) {
  const ColorView* v = ListView(clist->host);
  return v->settings ? v->settings->fields.config.more.CorrectLineNo != 0 : 1;
}
void ClistCaret(const CLIST* clist, uint32_t* row, uint32_t* column) {
  uint32_t r = 0, c = 0;
  if (clist->host->caret) clist->host->caret(clist->host, &r, &c);
  uint32_t last = ClistLastRow(clist);
  *row = r > last ? last : r;
  if (column) *column = c;
}
int ClistInputWaiting(CLIST* clist) {
  return clist->host->inputWaiting ? clist->host->inputWaiting(clist->host) : ThreadInputWaiting();
}
UINT ClistCodePage(const CLIST* clist) {
  return clist->host->textCodePage ? clist->host->textCodePage(clist->host) : 932;
}
int ClistDocumentIsBinary(const CLIST* clist) { return (ClistText(clist)->encoding & 0x3F) == 26; }

// --- entry arrays ----------------------------------------------------------------------------------------

static uint32_t EntryArrayBytes(uint32_t capacity) {
  return (uint32_t)(offsetof(CLIST_ENTRY_ARRAY, entries) + capacity * sizeof(CLIST_ENTRY));
}

HLOCAL NewEntryArray() {
  HLOCAL h = TW_ALLOC(LMEM_MOVEABLE | LMEM_ZEROINIT, EntryArrayBytes(ENTRY_ARRAY_STEP));
  if (!h) return nullptr;
  CLIST_ENTRY_ARRAY* a = static_cast<CLIST_ENTRY_ARRAY*>(CheckedLock(h, __FILE__, __LINE__));
  if (!a) {
    TW_FREE(h);
    return nullptr;
  }
  a->capacity = ENTRY_ARRAY_STEP;
  a->count = 0;
  CheckedUnlock(h, __FILE__, __LINE__);
  return h;
}

int AppendEntry(HLOCAL* handle, CLIST_ENTRY_ARRAY** locked, CLIST_ENTRY entry) {
  CLIST_ENTRY_ARRAY* a = *locked;
  if (!a) return -1;
  if (a->count >= a->capacity) {
    uint32_t capacity = a->capacity + ENTRY_ARRAY_STEP;
    CheckedUnlock(*handle, __FILE__, __LINE__);
    HLOCAL grown = TW_REALLOC(*handle, EntryArrayBytes(capacity), LMEM_MOVEABLE);
    if (grown) *handle = grown;
    a = static_cast<CLIST_ENTRY_ARRAY*>(CheckedLock(*handle, __FILE__, __LINE__));
    *locked = a;
    if (!a) return -1;
    if (!grown) return -1;
    a->capacity = capacity;
  }
  a->entries[a->count] = entry;
  return (int)a->count++;
}

void FreeEntryArray(HLOCAL handle) {
  if (!handle) return;
  CheckedUnlock(handle, __FILE__, __LINE__);
  TW_FREE(handle);
}

// --- state -------------------------------------------------------------------------------------------------

void InitClistState(CLIST* clist) {
  clist->topIndex = -1;
  clist->changedFirstRow = clist->changedLastRow = -1;
  clist->treeCursor = 0;
  clist->mousePick = 0;
  clist->foundMarkMode = 0;
  clist->binaryView = nullptr;
}

void ClearPendingBuild(CLIST* clist) {
  clist->pending = 0;
  if (clist->headScan) {
    FreeHeadScan(clist->headScan);
    clist->headScan = static_cast<HEAD_SCAN*>(TW_FREE(clist->headScan));
  }
  if (clist->flatResume) {
    FreeColorLine(&clist->flatResume->line_);
    clist->flatResume = static_cast<FLAT_RESUME*>(TW_FREE(clist->flatResume));
  }
  FreeTreeResume(clist);
}

void FreeClistState(CLIST* clist) {
  ClearPendingBuild(clist);
  if (clist->binaryView) clist->binaryView = static_cast<BINARY_VIEW*>(TW_FREE(clist->binaryView));
  FreeOutlineItems(clist);
  clist->kind = CLIST_NONE;
}

// --- the list view --------------------------------------------------------------------------------------

LISTVIEW_DATA* ListViewData(HWND list) {
  return list ? reinterpret_cast<LISTVIEW_DATA*>(GetWindowLongPtrW(list, GWLP_USERDATA)) : nullptr;
}

static int WideOf(const CLIST* clist, const char* text, int length, WCHAR* out, int capacity) {
  if (length > capacity - 1) length = capacity - 1;
  int hadEscape = 0;
  int n = DecodeInternalCp(ClistCodePage(clist), out, text, length, &hadEscape) / 2;   // it counts bytes
  if (n < 0) n = 0;
  if (n > capacity - 1) n = capacity - 1;
  out[n] = 0;
  return n;
}

static LRESULT CALLBACK ListViewSubclassProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  LISTVIEW_DATA* d = ListViewData(list);
  if (!d) return DefWindowProcW(list, message, wParam, lParam);
  WNDPROC previous = d->previous;
  switch (message) {
    case WM_DESTROY: {
      SetWindowLongPtrW(list, GWLP_WNDPROC, (LONG_PTR)previous);
      SetWindowLongPtrW(list, GWLP_USERDATA, 0);
      FreeEntryArray(d->entryHandle);
      TW_FREE(d);
      return CallWindowProcW(previous, list, message, wParam, lParam);
    }
    case WM_MOUSEACTIVATE: {
      CLIST* c = d->clist;
      HWND top = GetAncestor(list, GA_ROOT);
      if (c && !c->inListWindow && GetActiveWindow() != top && GetFocus() != list) d->activationClick = 1;
      break;
    }
    case WM_LBUTTONDOWN:
      if (d->activationClick) {
        d->activationClick = 0;
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        LRESULT r = CallWindowProcW(previous, list, message, wParam, lParam);
        if (d->clist) KeepSelectionVisible(d->clist, list, (UINT)wParam);
        return r;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == TREE_CMD_COPY && d->clist) {
        if (!d->clist->host->specialEditMode && ClistItemCount(d->clist, list) > 0) CopyClistItems(d->clist, list);
        return 0;
      }
      break;
  }
  return CallWindowProcW(previous, list, message, wParam, lParam);
}

HWND CreateClistControl(CLIST* clist, HWND parent, int ownerDrawn, const RECT* rect) {
  RECT r = rect ? *rect : RECT{0, 0, 300, 300};
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (ClistDocumentIsBinary(clist)) {
    HWND w = CreateBinaryView(clist, parent, &r);
    if (w) clist->kind = CLIST_BINARY;
    return w;
  }
  if (IsTreeMode(clist)) {
    HWND tree = CreateTreeInfoCtrl(clist->host ? clist->host->context : nullptr, clist, &r, IDC_CLIST, parent);
    if (tree) clist->kind = CLIST_TREE;
    return tree;
  }
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER | (ownerDrawn ? LVS_OWNERDRAWFIXED : 0);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, (HMENU)(INT_PTR)IDC_CLIST, module, nullptr);
  if (!list) return nullptr;
  if (g_fVistaOrLater) SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  LISTVIEW_DATA* d = static_cast<LISTVIEW_DATA*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(LISTVIEW_DATA)));
  HLOCAL entries = d ? NewEntryArray() : nullptr;
  CLIST_ENTRY_ARRAY* locked = entries ? static_cast<CLIST_ENTRY_ARRAY*>(CheckedLock(entries, __FILE__, __LINE__)) : nullptr;
  if (!locked) {
    if (entries) TW_FREE(entries);
    if (d) TW_FREE(d);
    DestroyWindow(list);
    return nullptr;
  }
  d->clist = clist;
  d->entryHandle = entries;
  d->entries = locked;
  SetWindowLongPtrW(list, GWLP_USERDATA, (LONG_PTR)d);
  d->previous = (WNDPROC)SetWindowLongPtrW(list, GWLP_WNDPROC, (LONG_PTR)ListViewSubclassProc);
  LVCOLUMNW column = {};
  column.mask = LVCF_WIDTH;
  column.cx = 1600;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, (LPARAM)GetSysColor(COLOR_WINDOW));
  SendMessageW(list, LVM_SETTEXTCOLOR, 0, (LPARAM)GetSysColor(COLOR_WINDOWTEXT));
  clist->kind = CLIST_LIST_VIEW;
  return list;
}

void ClearClistControl(CLIST* clist, HWND control) {
  if (clist->kind == CLIST_LIST_VIEW) {
    SendMessageW(control, LVM_DELETEALLITEMS, 0, 0);
    if (LISTVIEW_DATA* d = ListViewData(control)) d->entries->count = 0;
  }
  clist->foundMarkMode = 0;
  clist->host->hasFoundMarks = 0;
}

int ClistItemCount(CLIST* clist, HWND control) {
  if (clist->kind == CLIST_LIST_VIEW) return (int)SendMessageW(control, LVM_GETITEMCOUNT, 0, 0);
  if (IsTreeMode(clist)) return OutlineItemCount(clist);
  return 0;
}

int ClistSelectedIndex(CLIST* clist, HWND control) {
  if (clist->kind != CLIST_LIST_VIEW) return IsTreeMode(clist) ? OutlineSelection(clist) : -1;
  return (int)SendMessageW(control, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

void ClistSelectIndex(CLIST* clist, HWND control, int index) {
  if (clist->kind != CLIST_LIST_VIEW) {
    if (IsTreeMode(clist)) SetOutlineSelection(clist, index);
    if (clist->kind == CLIST_TREE && control) SendMessageW(control, LB_SETCURSEL, (WPARAM)index, 1);
    return;
  }
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(control, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

int ClistItemParam(CLIST* clist, HWND control, int index) {
  if (clist->kind != CLIST_LIST_VIEW) return IsTreeMode(clist) ? index : -1;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (index < 0 || !SendMessageW(control, LVM_GETITEMW, 0, (LPARAM)&item)) return -1;
  return (int)item.lParam;
}

const CLIST_ENTRY* ClistEntry(CLIST* clist, HWND control, int index) {
  if (clist->kind != CLIST_LIST_VIEW) return nullptr;
  LISTVIEW_DATA* d = ListViewData(control);
  int e = ClistItemParam(clist, control, index);
  if (!d || e < 0 || (uint32_t)e >= d->entries->count) return nullptr;
  return &d->entries->entries[e];
}

int ClistItemText(CLIST* clist, HWND control, int index, char* out, int capacity) {
  if (capacity <= 0) return 0;
  out[0] = 0;
  if (clist->kind != CLIST_LIST_VIEW) {
    if (IsTreeMode(clist)) return OutlineItemText(clist, index, out, capacity);
    return 0;
  }
  WCHAR wide[4100];
  LVITEMW item = {};
  item.iSubItem = 0;
  item.pszText = wide;
  item.cchTextMax = 4100;
  int n = (int)SendMessageW(control, LVM_GETITEMTEXTW, (WPARAM)index, (LPARAM)&item);
  int first = 0;
  int written = WideToInternalCp(ClistText(clist), ClistCodePage(clist), out, capacity - 1, wide, n, 1, &first, 0);
  if (written < 0) written = 0;
  out[written] = 0;
  return written;
}

int ClistAppendItem(CLIST* clist, HWND control, const char* text, CLIST_ENTRY entry) {
  LISTVIEW_DATA* d = ListViewData(control);
  if (!d) return -1;
  int e = AppendEntry(&d->entryHandle, &d->entries, entry);
  if (e < 0) return -1;
  WCHAR wide[4100];
  WideOf(clist, text, (int)strlen(text), wide, 4100);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = (int)d->entries->count;   // at the end
  item.pszText = wide;
  item.lParam = e;
  int index = (int)SendMessageW(control, LVM_INSERTITEMW, 0, (LPARAM)&item);
  if (index < 0) d->entries->count--;
  return index;
}

void ClistSetBackground(CLIST* clist, HWND control, int on) {
  if (clist->kind != CLIST_LIST_VIEW) return;
  const ColorEntry* normal = GetColorEntry(&ListView(clist->host)->colors, 0);
  COLORREF back = !on ? CLR_NONE : normal && normal->back != (uint32_t)-1 ? normal->back : GetSysColor(COLOR_WINDOW);
  SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, (LPARAM)back);
  InvalidateRect(control, nullptr, TRUE);
}

void ApplyListColors(CLIST* clist, HWND control) {
  if (clist->kind != CLIST_LIST_VIEW) return;
  const ColorEntry* normal = GetColorEntry(&ListView(clist->host)->colors, 0);
  COLORREF back = !normal || normal->back == (uint32_t)-1 ? GetSysColor(COLOR_WINDOW) : normal->back;
  COLORREF text = !normal || normal->text == (uint32_t)-1 ? GetSysColor(COLOR_WINDOWTEXT) : normal->text;
  SendMessageW(control, LVM_SETBKCOLOR, 0, (LPARAM)back);
  SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, (LPARAM)back);
  SendMessageW(control, LVM_SETTEXTCOLOR, 0, (LPARAM)text);
}

void InvalidateSelectionMargin(CLIST* clist, HWND control, int width) {
  if (clist->kind != CLIST_LIST_VIEW) return;
  int sel = ClistSelectedIndex(clist, control);
  if (sel < 0) return;
  RECT r = {};
  r.left = LVIR_LABEL;
  if (!SendMessageW(control, LVM_GETITEMRECT, (WPARAM)sel, (LPARAM)&r)) return;
  r.left = 0;
  r.right = width;
  InvalidateRect(control, &r, FALSE);
}

static int VisibleItems(CLIST* clist, HWND control, int fallback) {
  if (clist->itemHeight <= 0) return fallback;
  int n = (int)SendMessageW(control, LVM_GETCOUNTPERPAGE, 0, 0);
  return n > 0 ? n : fallback;
}

void KeepSelectionVisible(CLIST* clist, HWND control, UINT key) {
  if (clist->kind == CLIST_TREE && control) {
    if (TreeInfoCtrl* s = TreeInfoFromHwnd(control)) TreeInfoEnsureVisible(s, control, 4, key);
    return;
  }
  if (clist->kind != CLIST_LIST_VIEW) return;
  int sel = ClistSelectedIndex(clist, control);
  int count = ClistItemCount(clist, control);
  if (sel < 0 || count <= 0) return;
  int visible = VisibleItems(clist, control, 0);
  int margin = visible > 0 ? visible / 5 : 4;
  int top = (int)SendMessageW(control, LVM_GETTOPINDEX, 0, 0);
  int bottom = top + (visible > 0 ? visible : 20) - 1;
  if ((sel < top + margin && key != VK_DOWN) || (sel > bottom - margin && key != VK_UP))
    ListViewEnsureVisibleMargin(control, sel, count, margin);
}

void CenterSelection(CLIST* clist, HWND control) {
  clist->topIndex = -1;
  if (clist->kind != CLIST_LIST_VIEW) return;
  int sel = ClistSelectedIndex(clist, control);
  int count = ClistItemCount(clist, control);
  if (sel < 0 || count <= 0) return;
  int half = VisibleItems(clist, control, 20) / 2;
  ListViewEnsureVisibleMargin(control, sel, count, half);
}

void ShowNoList(CLIST* clist, HWND control) {
  if (clist->kind != CLIST_LIST_VIEW) return;
  const WCHAR kText[] = L"No list";
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(control, WM_GETFONT, 0, 0));
  SIZE size = {};
  GetTextExtentPoint32W(dc, kText, 7, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  SendMessageW(control, LVM_SETCOLUMNWIDTH, 0, size.cx + 8);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.pszText = const_cast<WCHAR*>(kText);
  item.lParam = -1;
  SendMessageW(control, LVM_INSERTITEMW, 0, (LPARAM)&item);
}

int TreeTextMode(const CLIST* clist, int windowSetting) {
  if (!IsTreeMode(clist)) return 0;
  uint32_t m = clist->flags & (CL_TREE_TEXT1 | CL_TREE_TEXT2);
  if (m == 0) return 0;
  if (m == CL_TREE_TEXT1) return 1;
  return windowSetting;
}

int CopyTextToClipboard(HWND owner, const WCHAR* text) {
  size_t n = wcslen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (n + 1) * sizeof(WCHAR));
  if (!block) return 0;
  WCHAR* p = static_cast<WCHAR*>(GlobalLock(block));
  memcpy(p, text, (n + 1) * sizeof(WCHAR));
  GlobalUnlock(block);
  bool open = false;
  for (int i = 0; i < 20 && !(open = OpenClipboard(owner) != 0); i++) Sleep(10);
  if (!open) {
    GlobalFree(block);
    return 0;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(block);
  return ok ? 1 : 0;
}

int CopyClistItems(CLIST* clist, HWND control) {
  int count = ClistItemCount(clist, control);
  size_t capacity = 4096, used = 0;
  WCHAR* all = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)(capacity * sizeof(WCHAR))));
  if (!all) return 0;
  for (int i = 0; i < count; i++) {
    char text[4008];
    int n = ClistItemText(clist, control, i, text, 4007);
    WCHAR wide[4100];
    int w = WideOf(clist, text, n, wide, 4100);
    if (used + (size_t)w + 3 > capacity) {
      size_t grown = (used + (size_t)w + 3) * 2;
      WCHAR* bigger = static_cast<WCHAR*>(TW_REALLOC(all, (uint32_t)(grown * sizeof(WCHAR)), LMEM_MOVEABLE));
      if (!bigger) {
        TW_FREE(all);
        return 0;
      }
      all = bigger;
      capacity = grown;
    }
    memcpy(all + used, wide, (size_t)w * sizeof(WCHAR));
    used += (size_t)w;
    all[used++] = L'\r';
    all[used++] = L'\n';
  }
  all[used] = 0;
  int ok = CopyTextToClipboard(ListFrame(clist->host), all);
  TW_FREE(all);
  return ok;
}

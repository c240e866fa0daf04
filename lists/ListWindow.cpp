// The list window. The dialog's GWLP_USERDATA holds the caller's CLIST and its DWLP_USER
// the window's own record (the layout, the sort flag and the filter hook). The list
// control is made over a hidden placeholder whenever the mode changes.
#include "config/CommandNumbers.h"
#include "lists/ListWindow.h"

#include <commctrl.h>
#include <stdlib.h>
#include <string.h>
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "lists/Clist.h"
#include "lists/OutlineTree.h"
#include "lists/TreeInfo.h"
#include "highlight/ColorView.h"
#include "platform/CheckedAlloc.h"
#include "platform/WindowUtil.h"
#include "platform/ModalDialog.h"

namespace {

struct LIST_WINDOW {
  DLGLAYOUT layout;
  uint32_t sort;                 // the sort flag at close ("HilightListSort")
  int32_t filterInstalled;
};

const char kGeometryKey[] = "HilightList";

CLIST* WindowClist(HWND dialog) { return reinterpret_cast<CLIST*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }
LIST_WINDOW* WindowRecord(HWND dialog) { return reinterpret_cast<LIST_WINDOW*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
HWND ListControl(HWND dialog) { return GetDlgItem(dialog, IDC_CLIST); }

uint32_t StoredFlags(const CLIST* c) {
  const SettingsRecord* s = ListView(c->host)->settings;
  return EffectiveListFlags(s ? s->fields.config.HilightList : 0);
}

void StoreFlags(CLIST* c) {
  ListHost* h = c->host;
  if (SettingsRecord* s = ListView(h)->settings) s->fields.config.HilightList = c->flags;
  if (h->saveListFlags) h->saveListFlags(h, c->flags);
}

void ReadGeometry(DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey(kGeometryKey, 0);
  if (!key) return;
  layout->offsetX = (int32_t)ReadSettingDword(key, "HilightListX", 0);
  layout->offsetY = (int32_t)ReadSettingDword(key, "HilightListY", 0);
  layout->width = (int32_t)ReadSettingDword(key, "HilightListCX", 0);
  layout->height = (int32_t)ReadSettingDword(key, "HilightListCY", 0);
  CloseSettingsKey(key);
}

void SaveGeometry(const LIST_WINDOW* w) {
  HKEY key = OpenSettingsKey(kGeometryKey, 1);
  if (!key) return;
  WriteSettingDword(key, "HilightListX", (DWORD)w->layout.offsetX);
  WriteSettingDword(key, "HilightListY", (DWORD)w->layout.offsetY);
  WriteSettingDword(key, "HilightListCX", (DWORD)w->layout.width);
  WriteSettingDword(key, "HilightListCY", (DWORD)w->layout.height);
  WriteSettingDword(key, "HilightListSort", w->sort);
  CloseSettingsKey(key);
}

void EnableSelect(HWND dialog, CLIST* c) {
  EnableWindow(GetDlgItem(dialog, IDC_LW_SELECT), IsSelectedEntryWholeLine(c, ListControl(dialog)) ? TRUE : FALSE);
}

void ApplySortOption(HWND dialog, CLIST* c) {
  if (LIST_WINDOW* w = WindowRecord(dialog)) w->sort = c->flags & CL_SORT;
  HWND list = ListControl(dialog);
  SortClistItems(c, list, (c->flags & CL_SORT) != 0);
  SetFocus(list);
}

// The pane's list can stand in for a build of this window.
bool PaneListUsable(CLIST* c) {
  ListHost* h = c->host;
  CLIST* pane = ListPaneList(h);
  if (!pane || !ListPaneControl(h) || pane->pending) return false;
  if (ClistItemCount(pane, ListPaneControl(h)) <= 1) return false;
  if (IsTreeMode(c) || IsTreeMode(pane)) {
    // A plain tree stands in for a plain tree, unless its rows are about to be rebuilt.
    return IsTreeMode(c) && IsTreeMode(pane) && pane->kind == CLIST_TREE && c->kind == CLIST_TREE &&
           !((c->flags | pane->flags) & CL_TREE_GROUPING) && pane->changedFirstRow < 0 && !pane->treeResume;
  }
  if (pane->kind != CLIST_LIST_VIEW || IsFunctionListMode(c) != IsFunctionListMode(pane)) return false;
  return c->flags == StoredFlags(c);
}

void BuildList(HWND dialog, CLIST* c, HWND list) {
  if (PaneListUsable(c) && CopyClistFromPane(c, list, ListPaneList(c->host), ListPaneControl(c->host))) {
    if (c->kind == CLIST_TREE) {
      c->selectingAfterCopy = 1;
      SyncClistSelection(c, list);
      c->selectingAfterCopy = 0;
      KeepSelectionVisible(c, list, 0);
      ListHost* h = c->host;
      if (h->searchHighlightOn && h->searchHighlightOn(h))
        if (TreeInfoCtrl* s = TreeInfoFromHwnd(list)) {
          TreeInfoSetFoundMark(s, 1);
          TreeInfoSetFoundMode(s, 1);
        }
    }
    return;
  }
  if (IsFunctionListMode(c)) {
    uint32_t row = 0;
    ClistCaret(c, &row, nullptr);
    BuildFunctionList(c, FL_FILL, list, 0, &row, nullptr, nullptr, nullptr);
  } else if (IsTreeMode(c)) {
    BuildOutlineTree(c, list, 0);
    SyncClistSelection(c, list);
    // The grouping view lays out its group window when it is sized.
    if (c->flags & CL_TREE_GROUPING) SendMessageW(list, WM_SIZE, SIZE_RESTORED, 0);
  } else {
    BuildHighlightList(c, list, 0);
  }
  (void)dialog;
}

// Empties the list view and builds (or copies) the list of the current mode into it.
void FillList(HWND dialog, CLIST* c, HWND list) {
  ClearClistControl(c, list);
  c->scrollToSelection = 1;
  BuildList(dialog, c, list);
  if (c->flags & CL_SORT) ApplySortOption(dialog, c);
  c->scrollToSelection = 0;
  EnableWindow(GetDlgItem(dialog, IDC_LW_JUMP), ClistItemCount(c, list) > 0);
  EnableSelect(dialog, c);
}

void RebuildFlat(HWND dialog, CLIST* c) {
  HWND list = ListControl(dialog);
  if (!list || c->kind != CLIST_LIST_VIEW) return;
  ClearPendingBuild(c);
  FillList(dialog, c, list);
}

// The list control of the current mode over the placeholder.
HWND MakeListControl(HWND dialog, CLIST* c) {
  HWND placeholder = GetDlgItem(dialog, IDC_LW_PLACEHOLDER);
  RECT r;
  GetWindowRect(placeholder, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  r.bottom += 1;
  HWND list = CreateClistControl(c, dialog, 1, &r);
  if (!list) return nullptr;
  SetWindowPos(list, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(list, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  if (c->host->setDialogFont) c->host->setDialogFont(c->host, dialog, IDC_CLIST);
  return list;
}

void ApplyMode(HWND dialog, CLIST* c, int radio) {
  ListHost* h = c->host;
  if (h->releaseDialogFont) h->releaseDialogFont(h);
  if (HWND old = ListControl(dialog)) DestroyWindow(old);
  c->flags &= ~CL_MODE_MASK;
  if (radio == IDC_LW_TREE) c->flags &= ~CL_TREE_GROUPING;
  if (radio == IDC_LW_FUNCTIONS) c->flags |= CL_FUNCTIONS;
  else if (radio == IDC_LW_TREE) c->flags |= CL_TREE;
  else if (radio == IDC_LW_TREE_GROUPING) c->flags |= CL_TREE | CL_TREE_GROUPING;
  FreeClistState(c);
  InitClistState(c);
  HWND list = MakeListControl(dialog, c);
  EnableWindow(GetDlgItem(dialog, IDC_LW_JUMP), FALSE);
  if (!list || c->kind == CLIST_BINARY) {
    EnableSelect(dialog, c);
    return;
  }
  FillList(dialog, c, list);
  SetFocus(list);
}

int ModeRadio(const CLIST* c) {
  if (c->flags & CL_FUNCTIONS) return IDC_LW_FUNCTIONS;
  if (IsTreeMode(c)) return (c->flags & CL_TREE_GROUPING) ? IDC_LW_TREE_GROUPING : IDC_LW_TREE;
  return IDC_LW_HIGHLIGHTS;
}

void LayoutWindow(HWND dialog, LIST_WINDOW* w) {
  DlgLayoutOnSize(&w->layout, dialog);
  DlgLayoutGrow(&w->layout, dialog, GetDlgItem(dialog, IDC_LW_PLACEHOLDER));
  if (HWND list = ListControl(dialog)) DlgLayoutGrow(&w->layout, dialog, list);
  HWND find = GetDlgItem(dialog, IDC_LW_FIND);
  for (HWND x = GetDlgItem(dialog, IDC_LW_JUMP); x && x != find; x = GetWindow(x, GW_HWNDNEXT))
    DlgLayoutAnchorRight(&w->layout, dialog, x);
  DlgLayoutAnchorBottom(&w->layout, dialog, find);
  DlgLayoutAnchorBottom(&w->layout, dialog, GetDlgItem(dialog, IDC_LW_FIND_NEXT));
  DlgLayoutAnchorBottom(&w->layout, dialog, GetDlgItem(dialog, IDC_LW_FIND_PREV));
  if (w->layout.sizeGrip) DlgLayoutAnchorBottomRight(&w->layout, dialog, w->layout.sizeGrip);
  DlgLayoutSaveClient(&w->layout, dialog);
}

BOOL InitWindow(HWND dialog, CLIST* c) {
  ListHost* h = c->host;
  LIST_WINDOW* w = static_cast<LIST_WINDOW*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(LIST_WINDOW)));
  if (!w) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  int f1 = h->keyToCommand ? h->keyToCommand(h, VK_F1, 0) : 0;
  if (f1 != CMD_FIND && f1 != CMD_FIND_NEXT && f1 != CMD_FIND_PREVIOUS && h->dialogKeyFilter) {
    h->dialogKeyFilter(h, 1);
    w->filterInstalled = 1;
  }
  c->flags = EffectiveListFlags(c->flags);
  w->sort = c->flags & CL_SORT;
  ReadGeometry(&w->layout);
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
  DlgLayoutInit(&w->layout, dialog, 1);
  int radio = ModeRadio(c);
  static const int kRadios[] = {IDC_LW_FUNCTIONS, IDC_LW_HIGHLIGHTS, IDC_LW_TREE, IDC_LW_TREE_GROUPING};
  for (int id : kRadios) CheckDlgButton(dialog, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
  ApplyMode(dialog, c, radio);
  if (h->showKeysOnSearchButtons) h->showKeysOnSearchButtons(h, dialog);
  EnableSelect(dialog, c);
  if (ClistDocumentIsBinary(c)) {
    static const int kOff[] = {IDC_LW_JUMP,     IDC_LW_SELECT, IDC_LW_FUNCTIONS, IDC_LW_HIGHLIGHTS,
                               IDC_LW_TREE,     IDC_LW_TREE_GROUPING, IDC_LW_OPTION, IDC_LW_FIND,
                               IDC_LW_FIND_NEXT, IDC_LW_FIND_PREV};
    for (int id : kOff) EnableWindow(GetDlgItem(dialog, id), FALSE);
  }
  return FALSE;   // the list has the focus
}

void OnOptionChoice(HWND dialog, CLIST* c, int id) {
  ListHost* h = c->host;
  static const struct {
    int id;
    uint32_t flag;
  } kHighlightItems[] = {{1096, CL_LINE_HIGHLIGHT1}, {1099, CL_LINE_HIGHLIGHT2}, {1100, CL_LINE_HIGHLIGHT3},
                         {1103, CL_LINE_HIGHLIGHT4}, {1095, CL_ESPECIALLY1},     {1098, CL_ESPECIALLY2},
                         {1104, CL_ESPECIALLY3},     {1105, CL_ESPECIALLY4},     {1132, CL_LINKS},
                         {1133, CL_FILE_NAMES},      {IDM_LW_FOUND_STRINGS, CL_FOUND_STRINGS}};
  for (const auto& item : kHighlightItems) {
    if (item.id == id && IsHighlightListMode(c)) {
      c->flags ^= item.flag;
      RebuildFlat(dialog, c);
      return;
    }
  }
  switch (id) {
    case IDM_LW_SORT:
      c->flags ^= CL_SORT;
      ApplySortOption(dialog, c);
      return;
    case IDM_LW_CLASS_NAME:
    case IDM_LW_PARAMETER:
      if (!IsFunctionListMode(c)) return;
      c->flags ^= id == IDM_LW_CLASS_NAME ? CL_NO_CLASS_NAME : CL_NO_PARAMETERS;
      RebuildFlat(dialog, c);
      return;
    case IDM_LW_LINE_NUMBER:
      c->flags ^= CL_NO_LINE_NUMBER;
      RebuildFlat(dialog, c);
      return;
    case IDM_LW_FUNCTION_CONFIG:
    case IDM_LW_HIGHLIGHT_CONFIG:
    case IDM_LW_TREE_CONFIG:
      StoreFlags(c);
      if (h->openConfigDialog && h->openConfigDialog(h, dialog, LIST_CONFIG_PAGE)) {
        c->flags = StoredFlags(c);
        EndDialog(dialog, IDC_LW_OPTION);
      }
      return;
  }
}

void OnOptionButton(HWND dialog, CLIST* c) {
  HMENU menu = BuildListOptionMenu(c);
  if (!menu) return;
  RECT r;
  GetWindowRect(GetDlgItem(dialog, IDC_LW_OPTION), &r);
  int id = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, r.left, r.bottom, 0, dialog, nullptr);
  DestroyMenu(menu);
  if (id) OnOptionChoice(dialog, c, id);
}

void OnJump(HWND dialog, CLIST* c, int select) {
  HWND list = ListControl(dialog);
  if (list && JumpToSelectedEntry(c, list) && select) SelectEntryLines(c, list, 0, 1);
  EndDialog(dialog, select ? IDC_LW_SELECT : IDC_LW_JUMP);
}

void OnFind(HWND dialog, CLIST* c) {
  ListHost* h = c->host;
  if (!IsWindowVisible(dialog)) return;
  int answer = h->askSearchString ? h->askSearchString(h, dialog) : 0;
  HWND list = ListControl(dialog);
  if (answer == SEARCH_NEXT_BUTTON) {
    if (list) InvalidateRect(list, nullptr, FALSE);
    SearchInClist(c, dialog, list, SEARCH_NEXT_BUTTON);
  } else if (answer == SEARCH_PREV_BUTTON || answer == SEARCH_MARK_BUTTON) {
    SearchInClist(c, dialog, list, answer);
  }
}

BOOL OnNotify(HWND dialog, CLIST* c, NMHDR* n) {
  if (n->idFrom == IDC_CLIST && c->kind == CLIST_TREE && n->code == NM_DBLCLK) {
    // A group header of the grouping view is no place to jump to.
    TreeInfoCtrl* s = TreeInfoFromHwnd(ListControl(dialog));
    if (!s || !TreeInfoGroupHeaderSelected(s)) OnJump(dialog, c, 0);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return TRUE;
  }
  if (n->idFrom != IDC_CLIST || c->kind != CLIST_LIST_VIEW) return FALSE;
  ListHost* h = c->host;
  switch (n->code) {
    case LVN_KEYDOWN: {
      NMLVKEYDOWN* k = reinterpret_cast<NMLVKEYDOWN*>(n);
      if (k->wVKey <= 0x40 || !h->keyToCommand) return FALSE;
      int command = h->keyToCommand(h, k->wVKey, 1);
      int button = command == CMD_FIND ? IDC_LW_FIND : command == CMD_FIND_NEXT ? IDC_LW_FIND_NEXT
                   : command == CMD_FIND_PREVIOUS ? IDC_LW_FIND_PREV : 0;
      if (!button) return FALSE;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(dialog, button));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case LVN_ITEMCHANGED:
      EnableSelect(dialog, c);
      return FALSE;
    case NM_DBLCLK:
      OnJump(dialog, c, 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR ListWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CLIST* c = WindowClist(dialog);
  LIST_WINDOW* w = WindowRecord(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return InitWindow(dialog, c);
    case WM_SIZE:
      if (w && w->layout.start.right) LayoutWindow(dialog, w);
      return TRUE;
    case WM_MOVE:
      if (w && w->layout.start.right) DlgLayoutOnMove(&w->layout, dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (!w || !w->layout.start.right) return FALSE;
      DlgLayoutMinMaxInfo(&w->layout, reinterpret_cast<MINMAXINFO*>(lParam), 0);
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (m->CtlID != IDC_CLIST) return FALSE;
      HDC dc = GetDC(dialog);
      HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(dialog, WM_GETFONT, 0, 0));
      SIZE size = {};
      GetTextExtentPoint32W(dc, L"a", 1, &size);
      SelectObject(dc, old);
      ReleaseDC(dialog, dc);
      m->itemHeight = (UINT)size.cy + 2;
      c->itemHeight = (int32_t)m->itemHeight;
      return TRUE;
    }
    case WM_DRAWITEM: {
      DRAWITEMSTRUCT* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (d->CtlID != IDC_CLIST || c->kind != CLIST_LIST_VIEW) return FALSE;
      DrawClistItem(c, d);
      return TRUE;
    }
    case WM_NOTIFY:
      return OnNotify(dialog, c, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_LW_FUNCTIONS:
        case IDC_LW_HIGHLIGHTS:
        case IDC_LW_TREE:
        case IDC_LW_TREE_GROUPING:
          if (code == BN_CLICKED) ApplyMode(dialog, c, id);
          return TRUE;
        case IDC_LW_JUMP:
        case IDC_LW_SELECT:
          OnJump(dialog, c, id == IDC_LW_SELECT);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_LW_HELP:
          if (c->host->showHelp) c->host->showHelp(c->host, LIST_WINDOW_HELP_CONTEXT);
          return TRUE;
        case IDC_LW_OPTION:
          OnOptionButton(dialog, c);
          return TRUE;
        case IDC_LW_FIND:
          OnFind(dialog, c);
          return TRUE;
        case IDC_LW_FIND_NEXT:
        case IDC_LW_FIND_PREV:
          SearchInClist(c, dialog, ListControl(dialog), id);
          return TRUE;
      }
      OnOptionChoice(dialog, c, id);
      return TRUE;
    }
    case WM_DESTROY:
      if (w) {
        SaveGeometry(w);
        if (w->filterInstalled && c->host->dialogKeyFilter) c->host->dialogKeyFilter(c->host, 0);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        TW_FREE(w);
      }
      if (c->host->releaseDialogFont) c->host->releaseDialogFont(c->host);
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK ListWindowThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
  if (!WindowClist(dialog)) return FALSE;
  return ListWindowProc(dialog, message, wParam, lParam);
}

INT_PTR RunDialog(ListHost* h, CLIST* c) {
  if (h->runDialog) return h->runDialog(h, IDD_LIST_WINDOW, ListWindowThunk, reinterpret_cast<LPARAM>(c));
  HINSTANCE module = h->resources ? h->resources : GetModuleHandleW(nullptr);
  return RunModalDialog(module, MAKEINTRESOURCEW(IDD_LIST_WINDOW), ListFrame(h), ListWindowThunk, reinterpret_cast<LPARAM>(c),
                        MODAL_PROGRAM_FONT);
}

// --- sorting ---------------------------------------------------------------------------------------------

struct SortItem {
  const char* text;    // the item's whole text
  int32_t noLineNumber;
  uint32_t line;
  int32_t param;
  int32_t order;       // position before the sort: equal items keep it
};

const char* SortKey(const char* text, int noLineNumber) {
  if (noLineNumber) return text;
  int n = 0;
  while (n < 5 && text[n]) n++;
  text += n;
  while (*text && *text != ' ' && *text != '\t') text++;
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

int CompareKeys(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; x++, y++) {
    int p = *x, q = *y;
    if (p >= 'A' && p <= 'Z') p += 32;
    if (q >= 'A' && q <= 'Z') q += 32;
    if (p != q || !p) return p - q;
  }
}

int ByText(const void* a, const void* b) {
  const SortItem* x = static_cast<const SortItem*>(a);
  const SortItem* y = static_cast<const SortItem*>(b);
  int d = CompareListTexts(x->text, y->text, x->noLineNumber);
  return d ? d : x->order - y->order;
}

int ByLine(const void* a, const void* b) {
  const SortItem* x = static_cast<const SortItem*>(a);
  const SortItem* y = static_cast<const SortItem*>(b);
  if (x->line != y->line) return x->line < y->line ? -1 : 1;
  return x->order - y->order;
}

}  // namespace

int CompareListTexts(const char* a, const char* b, int noLineNumber) {
  return CompareKeys(SortKey(a, noLineNumber), SortKey(b, noLineNumber));
}

// The items are read out, sorted and put back in one fill: n log n, where moving each
// item into place one by one costs n squared.
void SortClistItems(CLIST* c, HWND list, int byText) {
  if (!list || c->kind != CLIST_LIST_VIEW) return;
  LISTVIEW_DATA* d = ListViewData(list);
  int count = ClistItemCount(c, list);
  if (!d || count < 2) return;
  int selected = ClistSelectedIndex(c, list);
  int selectedParam = selected >= 0 ? ClistItemParam(c, list, selected) : -1;

  // Texts in one block, as the list view holds them (UTF-16) and as internal text.
  SortItem* items = static_cast<SortItem*>(TW_ALLOC(LMEM_FIXED, sizeof(SortItem) * (size_t)count));
  WCHAR** wide = static_cast<WCHAR**>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(WCHAR*) * (size_t)count));
  char** narrow = static_cast<char**>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(char*) * (size_t)count));
  bool ok = items && wide && narrow;
  int noLineNumber = (c->flags & CL_NO_LINE_NUMBER) != 0;
  for (int i = 0; ok && i < count; i++) {
    WCHAR buffer[4100];
    LVITEMW item = {};
    item.pszText = buffer;
    item.cchTextMax = 4100;
    int n = (int)SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
    wide[i] = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, sizeof(WCHAR) * (size_t)(n + 1)));
    char text[4016];
    int length = byText ? ClistItemText(c, list, i, text, (int)sizeof text) : 0;
    narrow[i] = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (size_t)length + 1));
    if (!wide[i] || !narrow[i]) {
      ok = false;
      break;
    }
    memcpy(wide[i], buffer, sizeof(WCHAR) * (size_t)n);
    wide[i][n] = 0;
    memcpy(narrow[i], text, (size_t)length);
    narrow[i][length] = 0;
    int param = ClistItemParam(c, list, i);
    items[i].text = narrow[i];
    items[i].noLineNumber = noLineNumber;
    items[i].param = param;
    items[i].line = param >= 0 && (uint32_t)param < d->entries->count ? d->entries->entries[param].line : 0;
    items[i].order = i;
  }
  if (ok) {
    qsort(items, (size_t)count, sizeof(SortItem), byText ? ByText : ByLine);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, (WPARAM)count, 0);
    int newSelected = -1;
    for (int i = 0; i < count; i++) {
      LVITEMW item = {};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = wide[items[i].order];
      item.lParam = items[i].param;
      SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
      if (items[i].param == selectedParam && selectedParam >= 0) newSelected = i;
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    if (newSelected >= 0) {
      ClistSelectIndex(c, list, newSelected);
      SendMessageW(list, LVM_ENSUREVISIBLE, (WPARAM)newSelected, FALSE);
    }
    InvalidateRect(list, nullptr, TRUE);
  }
  for (int i = 0; i < count; i++) {
    if (wide && wide[i]) TW_FREE(wide[i]);
    if (narrow && narrow[i]) TW_FREE(narrow[i]);
  }
  if (wide) TW_FREE(wide);
  if (narrow) TW_FREE(narrow);
  if (items) TW_FREE(items);
}

HMENU BuildListOptionMenu(const CLIST* c) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  uint32_t f = c->flags;
  auto add = [&](int id, const WCHAR* text, bool checked) {
    AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), (UINT_PTR)id, text);
  };
  if (IsTreeMode(c)) {
    add(IDM_LW_TREE_CONFIG, L"C&onfig...", false);
    return menu;
  }
  add(IDM_LW_SORT, L"&Sort", (f & CL_SORT) != 0);
  add(IDM_LW_LINE_NUMBER, L"&Line number", !(f & CL_NO_LINE_NUMBER));
  if (IsFunctionListMode(c)) {
    add(IDM_LW_PARAMETER, L"&Parameter", !(f & CL_NO_PARAMETERS));
    add(IDM_LW_CLASS_NAME, L"Class &name", !(f & CL_NO_CLASS_NAME));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(IDM_LW_FUNCTION_CONFIG, L"C&onfig...", false);
    return menu;
  }
  add(1096, L"Highlight line &1", (f & CL_LINE_HIGHLIGHT1) != 0);
  add(1099, L"Highlight line &2", (f & CL_LINE_HIGHLIGHT2) != 0);
  add(1100, L"Highlight line &3", (f & CL_LINE_HIGHLIGHT3) != 0);
  add(1103, L"Highlight line &4", (f & CL_LINE_HIGHLIGHT4) != 0);
  add(1095, L"Especially highlight 1(&5)", (f & CL_ESPECIALLY1) != 0);
  add(1098, L"Especially highlight 2(&6)", (f & CL_ESPECIALLY2) != 0);
  add(1104, L"Especially highlight 3(&7)", (f & CL_ESPECIALLY3) != 0);
  add(1105, L"Especially highlight 4(&8)", (f & CL_ESPECIALLY4) != 0);
  add(1132, L"&URL/Email", (f & CL_LINKS) != 0);
  add(1133, L"&File name", (f & CL_FILE_NAMES) != 0);
  add(IDM_LW_FOUND_STRINGS, L"Item of \"Hiligh&t found string\"", (f & CL_FOUND_STRINGS) != 0);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(IDM_LW_HIGHLIGHT_CONFIG, L"C&onfig...", false);
  return menu;
}

int CopyClistFromPane(CLIST* c, HWND list, CLIST* pane, HWND paneList) {
  if (pane->kind == CLIST_TREE) {
    // The pane's tree is taken over whole, and the outline items it stands for with it,
    // so that what the tree shows and what the list code reads by index agree.
    FreeClistState(c);
    c->kind = CLIST_TREE;
    if (!CopyOutlineItems(c, pane) || !TreeInfoCloneFrom(list, paneList)) {
      FreeOutlineItems(c);
      return 0;
    }
    // The copy opened its headings as their definitions say; the items follow.
    if (TreeInfoCtrl* s = TreeInfoFromHwnd(list))
      for (int i = 0; i < s->count; ++i)
        if (const TREEINFO_ITEM* it = TreeItem(s, TreeInfoSlotAt(s, i))) SetOutlineItemExpanded(c, i, it->expanded);
    int selected = ClistSelectedIndex(pane, paneList);
    if (selected >= 0) ClistSelectIndex(c, list, selected);
    CenterSelection(c, list);
    return 1;
  }
  FreeClistState(c);
  c->kind = CLIST_LIST_VIEW;
  LISTVIEW_DATA* to = ListViewData(list);
  LISTVIEW_DATA* from = ListViewData(paneList);
  if (!to || !from) return 1;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  to->entries->count = 0;
  for (uint32_t i = 0; i < from->entries->count; i++)
    if (AppendEntry(&to->entryHandle, &to->entries, from->entries->entries[i]) < 0) break;
  int count = ClistItemCount(pane, paneList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < count; i++) {
    WCHAR text[4001];
    LVITEMW get = {};
    get.pszText = text;
    get.cchTextMax = 4001;
    SendMessageW(paneList, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&get);
    LVITEMW put = {};
    put.mask = LVIF_TEXT | LVIF_PARAM;
    put.iItem = i;
    put.pszText = text;
    put.lParam = ClistItemParam(pane, paneList, i);
    SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&put);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  int selected = ClistSelectedIndex(pane, paneList);
  if (selected >= 0) ClistSelectIndex(c, list, selected);
  CenterSelection(c, list);
  return 1;
}

void RunListWindow(CLIST* c) {
  ListHost* h = c->host;
  c->inListWindow = 1;
  while (RunDialog(h, c) == IDC_LW_OPTION) {
  }
  c->inListWindow = 0;
  if (h->pendingBeeps) *h->pendingBeeps = 0;
}

uint32_t RunFunctionListCommand(ListHost* host) {
  CLIST c = {};
  c.host = host;
  SettingsRecord* s = ListView(host)->settings;
  uint32_t stored = s ? s->fields.config.HilightList : 0;
  c.flags = stored;
  const uint32_t shown = stored;
  InitClistState(&c);
  RunListWindow(&c);
  if (c.flags != shown) StoreFlags(&c);
  FreeClistState(&c);
  return c.flags;
}

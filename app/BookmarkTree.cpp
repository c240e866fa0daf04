#include "app/BookmarkTree.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "shell/AppShell.h"
#include "app/BookmarkIds.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "app/FileDialogHostFill.h"
#include "shell/SharedMemLink.h"
#include "config/SettingsStore.h"
#include "files/BookmarkFile.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kTextUnits = 1040;

// What the item dialogs are given and give back.
struct BookmarkDlgParam {
  int adding;          // a new item is made
  int bookmarkAdd;     // the window's file is added as a bookmark
  int kind;            // in: the item's kind (property); out: the chosen kind
  EditorInstance* instance;
  char name[BOOKMARK_PATH_BYTES];
  char path[BOOKMARK_PATH_BYTES];
  DLGLAYOUT layout;
};

const char kTooMany[] = "Too many items.";

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int RecordKind(const uint8_t* record) { return record ? record[10 + 2 * Get16(record + 4)] : -1; }

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}
HTREEITEM Selected(HWND tree) { return Next(tree, nullptr, TVGN_CARET); }
HTREEITEM Parent(HWND tree, HTREEITEM item) { return Next(tree, item, TVGN_PARENT); }
HTREEITEM FirstChild(HWND tree, HTREEITEM item) { return Next(tree, item, TVGN_CHILD); }

bool Expanded(HWND tree, HTREEITEM item) {
  return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void SetChildrenMark(HWND tree, HTREEITEM item, int children) {
  if (!item || item == TVI_ROOT) return;
  TVITEMW it = {};
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = item;
  it.cChildren = children;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

void SetRecord(HWND tree, HTREEITEM item, uint8_t* record) {
  TVITEMW it = {};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  it.lParam = reinterpret_cast<LPARAM>(record);
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

// "----" for a separator, else the name.
void ItemText(const BookmarkData& d, WCHAR* out, int units) {
  if (d.kind == BOOKMARK_SEPARATOR) wcscpy(out, L"----");
  else InternalToWideN(out, d.name, units);
}

// A new item that owns record, under parent after after.
HTREEITEM InsertRecordItem(HWND tree, HTREEITEM parent, HTREEITEM after, uint8_t* record, const BookmarkData& d) {
  WCHAR text[kTextUnits];
  ItemText(d, text, kTextUnits);
  TVINSERTSTRUCTW in = {};
  in.hParent = parent ? parent : TVI_ROOT;
  in.hInsertAfter = after ? after : TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  in.item.pszText = text;
  in.item.lParam = reinterpret_cast<LPARAM>(record);
  in.item.cChildren = (d.kind == BOOKMARK_GROUP && d.children) || d.kind == BOOKMARK_FOLDER_LIST ? 1 : 0;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  if (!item) {
    TW_FREE(record);
    return nullptr;
  }
  if (parent && parent != TVI_ROOT) SetChildrenMark(tree, parent, 1);
  return item;
}

uint8_t* NewRecord(const BookmarkData& d) {
  uint8_t scratch[BOOKMARK_RECORD_MAX];
  return BuildBookmarkRecord(&d, scratch, sizeof scratch) ? CopyBookmarkRecord(scratch) : nullptr;
}

void SelectItem(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

// --- loading ----------------------------------------------------------------------------------

struct TreeSink {
  HWND tree;
  HTREEITEM parents[BOOKMARK_MAX_DEPTH];
  HTREEITEM* opened;
  int openedCount, openedCapacity;
};

int InsertLoadedItem(void* context, int depth, const BookmarkData* data) {
  TreeSink* s = static_cast<TreeSink*>(context);
  uint8_t* record = NewRecord(*data);
  if (!record) return 0;
  HTREEITEM parent = depth > 0 ? s->parents[depth - 1] : TVI_ROOT;
  HTREEITEM item = InsertRecordItem(s->tree, parent, TVI_LAST, record, *data);
  if (!item) return 0;
  if (depth < BOOKMARK_MAX_DEPTH) s->parents[depth] = item;
  // Every kind but a folder list is shown open once its children stand.
  if (data->kind == BOOKMARK_GROUP && s->openedCount < s->openedCapacity) s->opened[s->openedCount++] = item;
  return 1;
}

int Load(HWND tree, HistoryRef* list, const char* path) {
  TreeSink sink = {};
  sink.tree = tree;
  sink.openedCapacity = BOOKMARK_FILE_MAX_ITEMS;
  sink.opened = static_cast<HTREEITEM*>(TW_ALLOC(LMEM_FIXED, sizeof(HTREEITEM) * BOOKMARK_FILE_MAX_ITEMS));
  if (!sink.opened) return 0;
  BookmarkItemSink items = {&sink, InsertLoadedItem};
  int result = 1;
  if (path) {
    result = ReadBookmarkFile(path, &items) >= 0 ? 1 : 0;
  } else if (list) {
    if (ShareLock(*list)) {
      ReadBookmarkRecords(*list, &items);
      ShareUnlock(*list);
    }
  }
  for (int i = 0; i < sink.openedCount; ++i)
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(sink.opened[i]));
  TW_FREE(sink.opened);
  return result;
}

// --- saving --------------------------------------------------------------------------------------

// The tree in pre-order, collapsed groups included; each group's record takes its child
// count and open state on the way.
struct TreeWalk {
  HWND tree;
  HTREEITEM item;
  int depth;
  bool started;
};

int NextTreeItem(void* context, int* depth, const uint8_t** record) {
  TreeWalk* w = static_cast<TreeWalk*>(context);
  for (;;) {
    if (!w->started) {
      w->started = true;
      w->item = Next(w->tree, nullptr, TVGN_ROOT);
      w->depth = 0;
    } else if (HTREEITEM child = FirstChild(w->tree, w->item)) {
      w->item = child;
      ++w->depth;
    } else {
      HTREEITEM at = w->item;
      HTREEITEM next = nullptr;
      while (at && !(next = Next(w->tree, at, TVGN_NEXT))) {
        at = Parent(w->tree, at);
        --w->depth;
      }
      w->item = next;
    }
    if (!w->item) return 0;
    TVITEMW it = {};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = w->item;
    SendMessageW(w->tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    uint8_t* rec = reinterpret_cast<uint8_t*>(it.lParam);
    if (!rec) continue;
    uint16_t children = 0;
    uint8_t open = 0;
    if (RecordKind(rec) == BOOKMARK_GROUP) {
      for (HTREEITEM c = FirstChild(w->tree, w->item); c; c = Next(w->tree, c, TVGN_NEXT)) ++children;
      open = Expanded(w->tree, w->item) ? 1 : 0;
    }
    SetBookmarkRecordState(rec, children, open);
    *depth = w->depth;
    *record = rec;
    return 1;
  }
}

// --- the item dialogs -----------------------------------------------------------------------

const char* PathLabel(int kind) {
  if (kind == BOOKMARK_FOLDER_LIST) return "Wildcard of &full path :  (ex. C:\\Folder\\*.txt";
  if (kind == BOOKMARK_GROUP) return "&File name : (option)";
  return "&File name :";
}

void SetText(HWND dialog, int id, const char* text) {
  WIDETEXT w;
  SetDlgItemTextW(dialog, id, WideTextOf(&w, text));
}

void GetText(HWND dialog, int id, char* out, int bytes) {
  WCHAR wide[kTextUnits] = L"";
  GetDlgItemTextW(dialog, id, wide, kTextUnits);
  WideToInternalN(out, wide, bytes);
}

int CheckedKind(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_GROUP) == BST_CHECKED) return BOOKMARK_GROUP;
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_FOLDER) == BST_CHECKED) return BOOKMARK_FOLDER_LIST;
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_SEPARATOR) == BST_CHECKED) return BOOKMARK_SEPARATOR;
  return BOOKMARK_FILE;
}

// A kind clicked in "Add": what the fields offer for it, and its starting name.
void KindClicked(HWND dialog, int kind, bool setDefaults) {
  const bool separator = kind == BOOKMARK_SEPARATOR;
  EnableWindow(GetDlgItem(dialog, IDC_BOOKMARK_NAME_LABEL), !separator);
  EnableWindow(GetDlgItem(dialog, IDC_BOOKMARK_NAME), !separator);
  for (int id : {IDC_BOOKMARK_PATH_LABEL, IDC_BOOKMARK_PATH, IDC_BOOKMARK_BROWSE})
    EnableWindow(GetDlgItem(dialog, id), !separator);
  SetText(dialog, IDC_BOOKMARK_PATH_LABEL, PathLabel(kind));
  if (!setDefaults || separator) return;
  SetText(dialog, IDC_BOOKMARK_NAME,
          kind == BOOKMARK_GROUP ? "New group" : kind == BOOKMARK_FOLDER_LIST ? "New file list" : "New item");
  SetText(dialog, IDC_BOOKMARK_PATH, "");
}

void Browse(HWND dialog, BookmarkDlgParam* p) {
  char typed[BOOKMARK_PATH_BYTES];
  GetText(dialog, IDC_BOOKMARK_PATH, typed, sizeof typed);
  char chosen[BOOKMARK_PATH_BYTES] = "";
  EditorInstance* instance = p->instance;
  int ok = 0;
  if (p->adding && CheckedKind(dialog) == BOOKMARK_FOLDER_LIST) {
    char kept[MAX_PATH * 2] = "";
    GetCurrentDirectoryText(sizeof kept, kept);
    if (typed[0]) SetCurrentDirectoryText(typed);
    FillFileDialogHost(instance);
    ok = BrowseForFolder(&instance->fileDialog, dialog, chosen);
    SetCurrentDirectoryText(kept);
  } else {
    ok = ChooseWindowFileDialog(instance, "*.*", chosen, 0, nullptr, nullptr, dialog);
  }
  if (!ok || !chosen[0]) return;
  SetText(dialog, IDC_BOOKMARK_PATH, chosen);
  char trimmed[BOOKMARK_PATH_BYTES];
  CopyTextBounded(trimmed, chosen, sizeof trimmed);
  size_t n = strlen(trimmed);
  while (n > 3 && trimmed[n - 1] == '\\') trimmed[--n] = 0;
  const char* slash = StrRChrText(trimmed, '\\');
  SetText(dialog, IDC_BOOKMARK_NAME, slash ? slash + 1 : trimmed);
  SetFocus(GetDlgItem(dialog, IDC_BOOKMARK_PATH));
}

void LoadPropSize(DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey("BookmarkPropDlg", 0);
  layout->width = static_cast<int32_t>(QuerySettingDword(key, "cx", 0));
  layout->height = 0;
  CloseSettingsKey(key);
}

void SavePropSize(const DLGLAYOUT* layout) {
  HKEY key = OpenSettingsKey("BookmarkPropDlg", 1);
  WriteSettingDword(key, "cx", static_cast<DWORD>(layout->width));
  WriteSettingDword(key, "cy", static_cast<DWORD>(layout->height));
  CloseSettingsKey(key);
}

void LayoutProp(HWND dialog, BookmarkDlgParam* p) {
  DLGLAYOUT* l = &p->layout;
  DlgLayoutGrowWidth(l, dialog, GetDlgItem(dialog, IDC_BOOKMARK_NAME));
  DlgLayoutGrowWidth(l, dialog, GetDlgItem(dialog, IDC_BOOKMARK_PATH));
  for (int id : {IDC_BOOKMARK_BROWSE, IDOK, IDCANCEL}) DlgLayoutAnchorRight(l, dialog, GetDlgItem(dialog, id));
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR CALLBACK BookmarkPropDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BookmarkDlgParam* p = reinterpret_cast<BookmarkDlgParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      p = reinterpret_cast<BookmarkDlgParam*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      LoadPropSize(&p->layout);
      DlgLayoutInit(&p->layout, dialog, 1);
      if (p->bookmarkAdd) {
        SetWindowTextW(dialog, L"Add bookmark");
      } else if (!p->adding) {
        SetWindowTextW(dialog, p->kind == BOOKMARK_GROUP         ? L"Property of group"
                               : p->kind == BOOKMARK_FOLDER_LIST ? L"Property of file list item"
                                                                 : L"Property");
        SetText(dialog, IDC_BOOKMARK_PATH_LABEL, PathLabel(p->kind));
      }
      if (p->adding && !p->bookmarkAdd) {
        CheckRadioButton(dialog, IDC_BOOKMARK_KIND_FILE, IDC_BOOKMARK_KIND_SEPARATOR, IDC_BOOKMARK_KIND_FILE);
        CheckDlgButton(dialog, IDC_BOOKMARK_KIND_FILE, BST_CHECKED);
        KindClicked(dialog, BOOKMARK_FILE, !p->name[0]);
        if (!p->name[0]) return TRUE;
      }
      SetText(dialog, IDC_BOOKMARK_NAME, p->name);
      SetText(dialog, IDC_BOOKMARK_PATH, p->path);
      return TRUE;
    }
    case WM_COMMAND:
      if (!p) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_BOOKMARK_KIND_FILE:
        case IDC_BOOKMARK_KIND_GROUP:
        case IDC_BOOKMARK_KIND_FOLDER:
        case IDC_BOOKMARK_KIND_SEPARATOR:
          if (HIWORD(wParam) == BN_CLICKED) KindClicked(dialog, CheckedKind(dialog), true);
          return TRUE;
        case IDC_BOOKMARK_BROWSE:
          Browse(dialog, p);
          return TRUE;
        case IDOK: {
          GetText(dialog, IDC_BOOKMARK_NAME, p->name, sizeof p->name);
          GetText(dialog, IDC_BOOKMARK_PATH, p->path, sizeof p->path);
          if (p->adding && !p->bookmarkAdd) p->kind = CheckedKind(dialog);
          if (strchr(p->name, '"') || strchr(p->path, '"')) {
            AppMessageBox(p->instance, dialog, "Don't include double quotation.(\")", nullptr, MB_ICONERROR);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NCHITTEST:
      return DlgLayoutHitTestHorizontal(dialog, lParam);
    case WM_GETMINMAXINFO:
      if (p) DlgLayoutMinMaxInfo(&p->layout, reinterpret_cast<MINMAXINFO*>(lParam), 1);
      return TRUE;
    case WM_SIZE:
      if (p) {
        DlgLayoutOnSize(&p->layout, dialog);
        LayoutProp(dialog, p);
      }
      return TRUE;
    case WM_MOVE:
      if (p) DlgLayoutOnMove(&p->layout, dialog);
      return TRUE;
    case WM_DESTROY:
      if (p) SavePropSize(&p->layout);
      return FALSE;
    default:
      return FALSE;
  }
}

int RunItemDialog(EditorInstance* instance, HWND owner, int templateId, BookmarkDlgParam* p) {
  p->instance = instance;
  BeginMsgFilterHook();
  const INT_PTR result =
      AppDialogBoxOwnerParamW(instance, templateId, owner, BookmarkPropDlgProc, reinterpret_cast<LPARAM>(p));
  EndMsgFilterHook();
  return result == IDOK;
}

// Where a new item goes: the selected group's first child, else before the selected item.
void InsertionPoint(HWND tree, bool intoGroup, HTREEITEM* parent, HTREEITEM* after) {
  HTREEITEM selected = Selected(tree);
  *parent = TVI_ROOT;
  *after = TVI_LAST;
  if (!selected) return;
  if (intoGroup && RecordKind(BookmarkItemRecord(tree, selected)) == BOOKMARK_GROUP) {
    *parent = selected;
    *after = TVI_FIRST;
    return;
  }
  HTREEITEM up = Parent(tree, selected);
  *parent = up ? up : TVI_ROOT;
  HTREEITEM before = Next(tree, selected, TVGN_PREVIOUS);
  *after = before ? before : TVI_FIRST;
}

HTREEITEM InsertAtSelection(HWND tree, bool intoGroup, uint8_t* record, const BookmarkData& d) {
  HTREEITEM parent, after;
  InsertionPoint(tree, intoGroup, &parent, &after);
  HTREEITEM item = InsertRecordItem(tree, parent, after, record, d);
  if (item) {
    if (parent != TVI_ROOT) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    SelectItem(tree, item);
  }
  return item;
}

// The item and its subtree copied under parent after after; the records move with them
// (the old items keep none, so their deletion frees nothing).
HTREEITEM CopySubtree(HWND tree, HTREEITEM item, HTREEITEM parent, HTREEITEM after, int depth) {
  WCHAR text[kTextUnits] = L"";
  TVITEMW it = {};
  it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = kTextUnits;
  it.stateMask = TVIS_EXPANDED;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  const bool open = (it.state & TVIS_EXPANDED) != 0;
  SetRecord(tree, item, nullptr);
  TVINSERTSTRUCTW in = {};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  in.item.pszText = text;
  in.item.lParam = it.lParam;
  in.item.cChildren = it.cChildren;
  HTREEITEM copy = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  if (!copy) {
    SetRecord(tree, item, reinterpret_cast<uint8_t*>(it.lParam));
    return nullptr;
  }
  if (parent != TVI_ROOT) SetChildrenMark(tree, parent, 1);
  if (depth < BOOKMARK_MAX_DEPTH)
    for (HTREEITEM c = FirstChild(tree, item); c; c = Next(tree, c, TVGN_NEXT)) CopySubtree(tree, c, copy, TVI_LAST, depth + 1);
  if (open) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(copy));
  return copy;
}

void UpdateChildrenMark(HWND tree, HTREEITEM parent) {
  if (parent) SetChildrenMark(tree, parent, FirstChild(tree, parent) ? 1 : 0);
}

}  // namespace

// --- the tree's records ---------------------------------------------------------------------

const uint8_t* BookmarkItemRecord(HWND tree, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMW it = {};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
  return reinterpret_cast<const uint8_t*>(it.lParam);
}

void OnBookmarkItemDeleted(const NMHDR* notification) {
  if (notification->code == TVN_DELETEITEMW) {
    const NMTREEVIEWW* tv = reinterpret_cast<const NMTREEVIEWW*>(notification);
    if (tv->itemOld.lParam) TW_FREE(reinterpret_cast<void*>(tv->itemOld.lParam));
  } else if (notification->code == TVN_DELETEITEMA) {
    const NMTREEVIEWA* tv = reinterpret_cast<const NMTREEVIEWA*>(notification);
    if (tv->itemOld.lParam) TW_FREE(reinterpret_cast<void*>(tv->itemOld.lParam));
  }
}

void ClearBookmarkTree(HWND tree) { SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

HWND CreateHiddenTreeView(HWND parent, int id) {
  return CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, WC_TREEVIEWW, L"",
                         WS_CHILD | WS_VSCROLL | WS_GROUP | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                             TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                         -10, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

int LoadBookmarkTree(HWND tree, HistoryRef* list, const char* path) { return Load(tree, list, path); }

int SaveBookmarkTree(HWND tree, HistoryRef* list, uint32_t capacity, const char* path, int project) {
  if (path) {
    TreeWalk walk = {tree, nullptr, 0, false};
    BookmarkItemSource source = {&walk, NextTreeItem};
    if (!WriteBookmarkFile(path, project, &source)) return 0;
  }
  if (!list) return 1;
  TreeWalk walk = {tree, nullptr, 0, false};
  BookmarkItemSource source = {&walk, NextTreeItem};
  if (!ShareLock(*list)) return 0;
  const int written = WriteBookmarkRecords(*list, capacity, &source);
  ShareUnlock(*list);
  return written;
}

int CheckBookmarkCapacity(EditorInstance* instance, HWND owner, HWND tree) {
  uint8_t* area = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, BOOKMARK_LIST_CAPACITY));
  if (!area) return 0;
  HistoryRef scratch = {area, BOOKMARK_LIST_CAPACITY};
  const int fits = SaveBookmarkTree(tree, &scratch, BOOKMARK_LIST_CAPACITY, nullptr, 0);
  TW_FREE(area);
  if (!fits) AppMessageBox(instance, owner, kTooMany, nullptr, MB_ICONERROR);
  return fits;
}

int AddBookmarkItemDialog(EditorInstance* instance, HWND dialog, HWND tree, int skipCheck) {
  BookmarkDlgParam p = {};
  p.adding = 1;
  snprintf(p.name, sizeof p.name, "New item");
  // The window's own file (a name with an extension) comes first.
  const EditPart& edit = instance->edit;
  const char* dot = strrchr(edit.docPath, '.');
  if (edit.docKind == 0 && edit.docPath[0] && dot && !strpbrk(dot, "\\/")) {
    const char* slash = StrRChrText(edit.docPath, '\\');
    CopyTextBounded(p.name, slash ? slash + 1 : edit.docPath, sizeof p.name);
    CopyTextBounded(p.path, edit.docPath, sizeof p.path);
  }
  if (!RunItemDialog(instance, dialog, IDD_BOOKMARK_ADD, &p)) return 0;
  BookmarkData d = {};
  d.kind = static_cast<uint8_t>(p.kind);
  if (d.kind != BOOKMARK_SEPARATOR) CopyTextBounded(d.name, p.name, sizeof d.name);
  if (d.kind == BOOKMARK_FILE || d.kind == BOOKMARK_FOLDER_LIST) CopyTextBounded(d.path, p.path, sizeof d.path);
  uint8_t* record = NewRecord(d);
  if (!record) return 0;
  if (!InsertAtSelection(tree, true, record, d)) return 0;
  if (!skipCheck) CheckBookmarkCapacity(instance, dialog, tree);
  return 1;
}

int InsertBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree, int kind, const char* path, int skipCheck) {
  BookmarkData d = {};
  d.kind = static_cast<uint8_t>(kind);
  if (kind != BOOKMARK_SEPARATOR && path) {
    CopyTextBounded(d.path, path, sizeof d.path);
    const char* slash = StrRChrText(path, '\\');
    CopyTextBounded(d.name, slash ? slash + 1 : path, sizeof d.name);
  }
  uint8_t* record = NewRecord(d);
  if (!record || !InsertAtSelection(tree, false, record, d)) return 0;
  if (!skipCheck) CheckBookmarkCapacity(instance, dialog, tree);
  return 1;
}

int EditBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree) {
  HTREEITEM item = Selected(tree);
  const uint8_t* old = BookmarkItemRecord(tree, item);
  BookmarkData d;
  if (!old || !ReadBookmarkRecord(old, Get16(old), &d)) return 0;
  if (d.kind == BOOKMARK_SEPARATOR || d.kind == BOOKMARK_FOLDER_ENTRY) return 0;
  BookmarkDlgParam p = {};
  p.kind = d.kind;
  CopyTextBounded(p.name, d.name, sizeof p.name);
  CopyTextBounded(p.path, d.path, sizeof p.path);
  if (!RunItemDialog(instance, dialog, IDD_BOOKMARK_ITEM, &p)) return 0;
  BookmarkData changed = {};
  changed.kind = d.kind;
  CopyTextBounded(changed.name, p.name, sizeof changed.name);
  CopyTextBounded(changed.path, p.path, sizeof changed.path);
  uint8_t* record = NewRecord(changed);
  if (!record) return 0;
  WCHAR text[kTextUnits];
  ItemText(changed, text, kTextUnits);
  TVITEMW it = {};
  it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = text;
  it.lParam = reinterpret_cast<LPARAM>(record);
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  TW_FREE(const_cast<uint8_t*>(old));
  return 1;
}

int DeleteBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree) {
  HTREEITEM item = Selected(tree);
  if (!item) return 0;
  if (RecordKind(BookmarkItemRecord(tree, item)) == BOOKMARK_GROUP && FirstChild(tree, item) &&
      AppMessageBox(instance, dialog, "Delete with all items in group?", nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  HTREEITEM parent = Parent(tree, item);
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  UpdateChildrenMark(tree, parent);
  return 1;
}

void MoveBookmarkItem(HWND tree, int up) {
  HTREEITEM item = Selected(tree);
  if (!item || RecordKind(BookmarkItemRecord(tree, item)) == BOOKMARK_FOLDER_ENTRY) return;
  HTREEITEM parent = Parent(tree, item);
  HTREEITEM newParent = nullptr, after = nullptr;
  bool openTarget = false;
  auto openOrEmptyGroup = [&](HTREEITEM g) {
    return RecordKind(BookmarkItemRecord(tree, g)) == BOOKMARK_GROUP && (Expanded(tree, g) || !FirstChild(tree, g));
  };
  if (up) {
    if (HTREEITEM previous = Next(tree, item, TVGN_PREVIOUS)) {
      if (openOrEmptyGroup(previous)) {
        newParent = previous;
        after = TVI_LAST;
        openTarget = true;
      } else {
        newParent = parent ? parent : TVI_ROOT;
        HTREEITEM before = Next(tree, previous, TVGN_PREVIOUS);
        after = before ? before : TVI_FIRST;
      }
    } else if (parent) {
      HTREEITEM grand = Parent(tree, parent);
      newParent = grand ? grand : TVI_ROOT;
      HTREEITEM before = Next(tree, parent, TVGN_PREVIOUS);
      after = before ? before : TVI_FIRST;
    } else {
      return;
    }
  } else {
    if (HTREEITEM next = Next(tree, item, TVGN_NEXT)) {
      if (openOrEmptyGroup(next)) {
        newParent = next;
        after = TVI_FIRST;
        openTarget = true;
      } else {
        newParent = parent ? parent : TVI_ROOT;
        after = next;
      }
    } else if (parent) {
      HTREEITEM grand = Parent(tree, parent);
      newParent = grand ? grand : TVI_ROOT;
      after = parent;
    } else {
      return;
    }
  }
  HTREEITEM copy = CopySubtree(tree, item, newParent, after, 0);
  if (!copy) return;
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  UpdateChildrenMark(tree, parent);
  if (openTarget) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(newParent));
  SelectItem(tree, copy);
}

int AddFileBookmark(EditorInstance* instance, HWND owner, const char* name, const char* path) {
  BookmarkDlgParam p = {};
  p.adding = 1;
  p.bookmarkAdd = 1;
  const EditPart& edit = instance->edit;
  const bool file = edit.docKind == 0 && edit.docPath[0];
  const char* slash = file ? StrRChrText(edit.docPath, '\\') : nullptr;
  CopyTextBounded(p.name, name ? name : file ? (slash ? slash + 1 : edit.docPath) : "", sizeof p.name);
  CopyTextBounded(p.path, path ? path : file ? edit.docPath : "", sizeof p.path);
  if (!RunItemDialog(instance, owner, IDD_BOOKMARK_ITEM, &p)) return 0;
  BookmarkData d = {};
  d.kind = BOOKMARK_FILE;
  CopyTextBounded(d.name, p.name, sizeof d.name);
  CopyTextBounded(d.path, p.path, sizeof d.path);
  uint8_t record[BOOKMARK_RECORD_MAX + 2];
  TarnwickShareMem2ex* view = instance->shared.link.view;
  int added = 0;
  if (view && BuildBookmarkRecord(&d, record, BOOKMARK_RECORD_MAX)) {
    HistoryRef list = ShareBookmarkList(view);
    if (ShareLock(list)) {
      added = HistoryAppend(list, record);
      ShareUnlock(list);
    }
  }
  if (!added) AppMessageBox(instance, owner, kTooMany, nullptr, MB_ICONERROR);
  return added;
}

#include "app/BookmarkTree.h"

#include <stdio.h>
#include <string.h>


#include "shell/AppShell.h"
#include "app/BookmarkIds.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "window/WindowParts.h"
#include "shell/SharedMemLink.h"
#include "config/SettingsStore.h"
#include "files/BookmarkFile.h"
#include "lists/BookmarkItemDialog.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/ShareLock.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kTextUnits = 1040;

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

// The browse button of the item dialogs: the window's file dialog, or the folder browser
// started in the typed folder.
int ChooseItemFile(void* context, HWND owner, char* path) {
  path[0] = 0;
  return ChooseWindowFileDialog(static_cast<EditorInstance*>(context), "*.*", path, 0, nullptr, nullptr, owner);
}

int ChooseItemFolder(void* context, HWND owner, char* path) {
  EditorInstance* instance = static_cast<EditorInstance*>(context);
  char kept[MAX_PATH * 2] = "";
  GetCurrentDirectoryText(sizeof kept, kept);
  if (path[0]) SetCurrentDirectoryText(path);
  path[0] = 0;
  const int ok = BrowseForFolder(&instance->fileDialog, owner, path);
  SetCurrentDirectoryText(kept);
  return ok;
}

int ItemDialogMessage(void* context, HWND owner, const char* text, UINT style) {
  return AppMessageBox(static_cast<EditorInstance*>(context), owner, text, nullptr, style);
}

HKEY ItemDialogSizeKey(void*, int create) { return OpenSettingsKey("BookmarkPropDlg", create); }

}  // namespace

BookmarkDialogHost BookmarkItemDialogHost(EditorInstance* instance) {
  return BookmarkDialogHost{instance,          GetModuleHandleW(nullptr), ChooseItemFile, ChooseItemFolder,
                            ItemDialogMessage, ItemDialogSizeKey};
}

namespace {

int RunItemDialog(EditorInstance* instance, HWND owner, int templateId, BookmarkDlgParam* p) {
  const BookmarkDialogHost host = BookmarkItemDialogHost(instance);
  BeginMsgFilterHook();
  const int confirmed = RunBookmarkItemDialog(&host, owner, templateId, p);
  EndMsgFilterHook();
  return confirmed;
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

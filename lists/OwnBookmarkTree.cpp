/*
 * Keeps a user's bookmarks as a tree of groups, files, folder lists and separators, each row
 * owning a heap record as its user data. Loading turns a bookmark file or a shared list into rows
 * through a sink, and saving walks the rows and hands their records to a writer. The editing
 * functions work on the selection, build a new record before they touch the tree, and end in
 * Finish, which redoes layout, selection and scroll bars. Files shown below a folder list are rows
 * for display only and are not saved. Rows are addressed by index, which any insertion or deletion
 * shifts.
 */
#include "lists/OwnBookmarkTree.h"

#include <shellapi.h>
#include <string.h>

#include <string>

#include "lists/BookmarkDialogIds.h"
#include "lists/BookmarkFolders.h"
#include "lists/TreeInfo.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/ShareLock.h"

namespace {

const char kTooMany[] = "Too many items.";
constexpr int kNameUnits = 1040;

// The state is passed by address to TreeInfoReserve, which may replace it. Callers therefore ask
// again after an insertion instead of keeping the old pointer.
TreeInfoCtrl* State(HWND tree) { return tree ? TreeInfoFromHwnd(tree) : nullptr; }

// Reads the low byte first, one byte at a time, so p needs no alignment: bytes 0x10 0x01 give
// 0x110.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The first two bytes of a record hold the size that is passed on. A null record, as a row may
// have, reads as failure.
bool ReadData(const uint8_t* record, BookmarkData* out) { return record && ReadBookmarkRecord(record, Get16(record), out); }

// Built on the stack at the largest size and then copied. Null means that the data did not fit or
// memory ran out; otherwise the caller owns the record until a row has taken it.
uint8_t* NewRecord(const BookmarkData& d) {
  uint8_t scratch[BOOKMARK_RECORD_MAX];
  return BuildBookmarkRecord(&d, scratch, sizeof scratch) ? CopyBookmarkRecord(scratch) : nullptr;
}

// The tree has no parent links by index, so the helpers below work out kinship from the levels
// alone. An index without a row gives -1, lower than any real level.
int Level(TreeInfoCtrl* s, int index) {
  const int64_t slot = TreeInfoSlotAt(s, index);
  return slot >= 0 ? s->items[slot].effectiveLevel : -1;
}

// The index after the subtree of index.
int SubtreeEnd(TreeInfoCtrl* s, int index) {
  const int level = Level(s, index);
  // Everything deeper that follows belongs to the item: with levels 0, 1, 2, 1, 0 the subtree of
  // index 0 ends at 4.
  int end = index + 1;
  while (end < s->count && Level(s, end) > level) ++end;
  return end;
}

// The nearest row above with a smaller level is the parent; -1 means that the item stands at the
// top level.
int ParentIndex(TreeInfoCtrl* s, int index) {
  const int level = Level(s, index);
  for (int k = index - 1; k >= 0; --k)
    if (Level(s, k) < level) return k;
  return -1;
}

int PreviousSibling(TreeInfoCtrl* s, int index) {
  const int level = Level(s, index);
  for (int k = index - 1; k >= 0; --k) {
    const int l = Level(s, k);
    if (l == level) return k;
    // A smaller level is the parent, so the item is its first child and has no sibling before it.
    if (l < level) return -1;
  }
  return -1;
}

// The row after the subtree is either a sibling or belongs further out; only an equal level
// counts.
int NextSibling(TreeInfoCtrl* s, int index) {
  const int end = SubtreeEnd(s, index);
  return end < s->count && Level(s, end) == Level(s, index) ? end : -1;
}

// The layout comes first, since the selection, the scrolling and the bars rest on it. A select
// beyond the end falls to the last row, as after deleting the last item, and in an empty tree
// nothing is selected.
void Finish(HWND tree, TreeInfoCtrl* s, int select) {
  TreeInfoRelayoutAll(s);
  if (select >= s->count) select = s->count - 1;
  if (select >= 0) SendMessageA(tree, WMX_TREE_SELECT, static_cast<WPARAM>(select), 0);
  TreeInfoEnsureVisible(s, tree, 0, 0);
  TreeInfoUpdateScrollBars(s, tree);
  InvalidateRect(tree, nullptr, FALSE);
}

// The icons of the shell for a path (or, with byName, for its name alone).
int ShellIcon(const WCHAR* path, DWORD attributes, UINT extra, bool byName) {
  SHFILEINFOW info = {};
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the attributes given and does not
  // look at the disk. The result is an index into the system image list, or -1.
  UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra | (byName ? SHGFI_USEFILEATTRIBUTES : 0);
  return SHGetFileInfoW(path, attributes, &info, sizeof info, flags) ? info.iIcon : -1;
}

// Just paths that begin with a drive letter and a colon can pass; network names and relative paths
// give false. The icon code uses this to keep from reaching out to slow or absent drives.
bool OnFixedDrive(const char* path) {
  if (!path[0] || path[1] != ':') return false;
  WCHAR root[4] = {static_cast<WCHAR>(static_cast<unsigned char>(path[0])), L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_FIXED;
}

// Copies the row at from to before to with the level given; the record moves with it.
bool CopyRow(HWND tree, int from, int to, int level) {
  TreeInfoWindow* r = TreeInfoWindowFromHwnd(tree);
  if (!r || !r->state) return false;
  // Room is made before the state is read, because the state may move while it grows. All that is
  // read from the old row comes after this.
  if (!TreeInfoReserve(tree, &r->stateHandle, &r->state)) return false;
  TreeInfoCtrl* s = r->state;
  const int64_t slot = TreeInfoSlotAt(s, from);
  if (slot < 0) return false;
  // The text goes through a local copy, since the insertion works on the storage that the old text
  // lives in.
  char text[kNameUnits * 2];
  TreeInfoGetItemText(s, slot, text, sizeof text);
  TREEINFO_ITEM t = {};
  const TREEINFO_ITEM& old = s->items[slot];
  t.kind = old.kind;
  t.level = static_cast<uint16_t>(level);
  t.regionEnd = old.regionEnd;
  t.column = old.column;
  t.userData = old.userData;
  t.groupName = -1;
  t.expanded = old.expanded;
  t.forcedChildren = old.forcedChildren;
  t.separator = old.separator;
  t.iconSelector = old.iconSelector;
  t.text = text;
  t.length = static_cast<int32_t>(strlen(text));
  if (TreeInfoInsertItem(s, to, &t) < 0) return false;
  // The old row keeps no record, so its deletion frees nothing.
  const int oldIndex = to <= from ? from + 1 : from;
  const int64_t oldSlot = TreeInfoSlotAt(s, oldIndex);
  if (oldSlot >= 0) s->items[oldSlot].userData = nullptr;
  return true;
}

struct OwnTreeSink {
  HWND tree;
  int next;
};

int InsertLoaded(void* context, int depth, const BookmarkData* data) {
  auto* sink = static_cast<OwnTreeSink*>(context);
  uint8_t* record = NewRecord(*data);
  if (!record) return 0;
  // The tree takes over the record only when the insertion succeeds, so on failure it is freed
  // here.
  if (!InsertOwnTreeBookmarkItem(sink->tree, sink->next, depth, record, data->expanded)) {
    TW_FREE(record);
    return 0;
  }
  ++sink->next;
  return 1;
}

// Every item in list order, hidden ones too; groups take their child count and open state.
struct OwnTreeWalk {
  TreeInfoCtrl* s;
  int64_t slot;
  bool started;
};

int NextOwnItem(void* context, int* depth, const uint8_t** record) {
  auto* w = static_cast<OwnTreeWalk*>(context);
  TreeInfoCtrl* s = w->s;
  for (;;) {
    // Follows the chain of slots from the head, so the walk does not depend on row indexes. Rows
    // must not be added or removed while it runs.
    w->slot = w->started ? s->items[w->slot].next : s->head;
    w->started = true;
    if (w->slot < 0) return 0;
    TREEINFO_ITEM& it = s->items[w->slot];
    uint8_t* rec = static_cast<uint8_t*>(it.userData);
    if (!rec) continue;
    uint16_t children = 0;
    uint8_t open = 0;
    // The kind lies behind a part of variable length: the 16-bit count at offset 4 gives its size
    // in 2-byte units. A count of 5 puts the kind at byte 10 + 2 * 5 = 20.
    const int kind = rec[10 + 2 * Get16(rec + 4)];
    // Listed files are skipped, because they are listed anew from the folder whenever its list is
    // opened.
    if (kind == BOOKMARK_FOLDER_ENTRY) continue;
    if (kind == BOOKMARK_GROUP) {
      for (int64_t c = TreeInfoFirstChild(s, w->slot, 1); c >= 0; c = TreeInfoNextSibling(s, c, 1, 0)) ++children;
      open = it.expanded ? 1 : 0;
    }
    // Child count and open state are written into the row's own record just before it is handed
    // out, so they match the tree at the time of saving.
    SetBookmarkRecordState(rec, children, open);
    *depth = it.effectiveLevel;
    *record = rec;
    return 1;
  }
}

// Where a new item goes: into a selected group (as its first child) when intoGroup, else
// before the selection on its level; a listed file stands for its folder list.
void InsertionPoint(HWND tree, TreeInfoCtrl* s, bool intoGroup, int* index, int* level) {
  int selected = s->selection >= 0 && s->selection < s->count ? s->selection : -1;
  *index = 0;
  *level = 0;
  // Without a selection the new item goes to the top of the tree, at level 0.
  if (selected < 0) return;
  if (OwnTreeItemKind(tree, selected) == BOOKMARK_FOLDER_ENTRY) {
    const int parent = ParentIndex(s, selected);
    if (parent >= 0) selected = parent;
  }
  if (intoGroup && OwnTreeItemKind(tree, selected) == BOOKMARK_GROUP) {
    *index = selected + 1;
    *level = Level(s, selected) + 1;
    // The group is opened so that its new first child can be seen.
    TreeInfoExpand(s, tree, TreeInfoSlotAt(s, selected), 0);
    return;
  }
  *index = selected;
  *level = Level(s, selected);
}

// On 0 the record still belongs to the caller. The state is fetched again for Finish, as the
// insertion may have replaced it.
int InsertAtSelection(HWND tree, bool intoGroup, uint8_t* record, const BookmarkData& d) {
  TreeInfoCtrl* s = State(tree);
  if (!s) return 0;
  int index, level;
  InsertionPoint(tree, s, intoGroup, &index, &level);
  if (!InsertOwnTreeBookmarkItem(tree, index, level, record, d.expanded)) return 0;
  Finish(tree, State(tree), index);
  return 1;
}

void RemoveListedFiles(HWND tree, TreeInfoCtrl* s, int index) {
  // Each deletion brings the next listed file up to index + 1, so the index stays the same. The
  // loop ends at the first row that is not a listed file below this item.
  while (index + 1 < s->count && Level(s, index + 1) > Level(s, index) &&
         OwnTreeItemKind(tree, index + 1) == BOOKMARK_FOLDER_ENTRY)
    TreeInfoDeleteItem(s, index + 1);
}

}  // namespace

// --- items -------------------------------------------------------------------------------------------

void StripMenuAmpersands(WCHAR* out, const WCHAR* name) {
  // The character after an ampersand is copied as it is: "&File" becomes "File", "A && B" becomes
  // "A & B", and a single ampersand at the end vanishes. The result is never longer than the name,
  // so a buffer of the same size is enough.
  const WCHAR* p = name;
  while (*p) {
    if (*p == L'&') {
      ++p;
      if (!*p) break;
    }
    *out++ = *p++;
  }
  *out = 0;
}

// The disk is asked just for paths on fixed drives. Elsewhere the icon comes from the name or is
// the plain folder icon, so a dead network path does not hold up the tree. Separators keep -1 for
// both.
void GetBookmarkItemIcons(const BookmarkData* d, int* icon, int* openIcon) {
  *icon = *openIcon = -1;
  if (d->kind == BOOKMARK_SEPARATOR) return;
  char path[BOOKMARK_PATH_BYTES];
  lstrcpynA(path, d->path, sizeof path);
  int n = lstrlenA(path);
  // A closing backslash is cut off, but not from a root such as C:\, which is 3 characters long.
  if (n > 3 && path[n - 1] == '\\') path[--n] = 0;
  WCHAR wide[BOOKMARK_PATH_BYTES];
  InternalToWideN(wide, path, BOOKMARK_PATH_BYTES);
  if (d->kind == BOOKMARK_GROUP) {
    *icon = ShellIcon(L"", FILE_ATTRIBUTE_DIRECTORY, 0, true);
    *openIcon = ShellIcon(L"", FILE_ATTRIBUTE_DIRECTORY, SHGFI_OPENICON, true);
    return;
  }
  if (d->kind == BOOKMARK_FOLDER_LIST) {
    if (!OnFixedDrive(path)) {
      *icon = ShellIcon(L"", FILE_ATTRIBUTE_DIRECTORY, 0, true);
      *openIcon = ShellIcon(L"", FILE_ATTRIBUTE_DIRECTORY, SHGFI_OPENICON, true);
      return;
    }
    WCHAR* slash = wcsrchr(wide, L'\\');
    // Cuts the file pattern off: C:\docs\*.txt becomes C:\docs. In C:\*.txt the backslash is at
    // place 2 and is kept, since C: alone would not mean the root.
    if (slash) slash[slash - wide <= 2 ? 1 : 0] = 0;
    *icon = ShellIcon(wide, 0, 0, false);
    *openIcon = ShellIcon(wide, 0, SHGFI_OPENICON, false);
    return;
  }
  if (OnFixedDrive(path) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES) {
    *icon = ShellIcon(wide, 0, 0, false);
    *openIcon = ShellIcon(wide, 0, SHGFI_OPENICON, false);
    return;
  }
  // The part after the last backslash is enough for the shell to choose an icon by file type, and
  // the file need not exist.
  const WCHAR* slash = wcsrchr(wide, L'\\');
  *icon = *openIcon = ShellIcon(slash ? slash + 1 : wide, FILE_ATTRIBUTE_NORMAL, 0, true);
}

// On 1 the row owns the record, and on 0 the caller still has to free it. The record must be
// complete, because text, icons and the state of the expander are all read from it.
int InsertOwnTreeBookmarkItem(HWND tree, int index, int level, uint8_t* record, int expanded) {
  TreeInfoWindow* r = tree ? TreeInfoWindowFromHwnd(tree) : nullptr;
  BookmarkData d;
  if (!r || !r->state || !ReadData(record, &d)) return 0;
  if (!TreeInfoReserve(tree, &r->stateHandle, &r->state)) return 0;
  char text[kNameUnits * 2];
  if (d.kind == BOOKMARK_SEPARATOR) {
    lstrcpyA(text, "----");
  } else {
    WCHAR wide[kNameUnits], stripped[kNameUnits];
    InternalToWideN(wide, d.name, kNameUnits);
    // The name may carry menu ampersands. The row shows it without them, while the record keeps
    // them.
    StripMenuAmpersands(stripped, wide);
    WideToInternalN(text, stripped, sizeof text);
  }
  TREEINFO_ITEM t = {};
  t.kind = TREE_HEADING;
  t.level = static_cast<uint16_t>(level);
  // In this tree the regionEnd and column fields of a row carry the two icon indexes, not a place
  // in a text.
  GetBookmarkItemIcons(&d, &t.regionEnd, &t.column);
  t.text = text;
  t.length = static_cast<int32_t>(strlen(text));
  t.userData = record;
  t.groupName = -1;
  // A folder list starts closed whatever state is asked for, as its files are not yet in the tree.
  t.expanded = d.kind == BOOKMARK_FOLDER_LIST ? 0 : (expanded ? 1 : 0);
  // A folder list's files are listed when it is opened.
  t.forcedChildren = d.kind == BOOKMARK_FOLDER_LIST ? 1 : 0;
  t.separator = d.kind == BOOKMARK_SEPARATOR ? 1 : 0;
  return TreeInfoInsertItem(r->state, index, &t) >= 0 ? 1 : 0;
}

// The record stays owned by its row; the pointer is good until the row is edited or deleted. Rows
// without a record and indexes without a row give null.
uint8_t* OwnTreeRecord(HWND tree, int index) {
  TreeInfoCtrl* s = State(tree);
  if (!s) return nullptr;
  TREEINFO_ITEM* it = TreeItem(s, TreeInfoSlotAt(s, index));
  return it ? static_cast<uint8_t*>(it->userData) : nullptr;
}

int OwnTreeItemKind(HWND tree, int index) {
  const uint8_t* rec = OwnTreeRecord(tree, index);
  return rec ? rec[10 + 2 * Get16(rec + 4)] : -1;
}

void FreeOwnBookmarkRecord(const NMHDR* n) {
  // Both the ANSI and the wide form of the message are taken. The record pointer lies in the same
  // place in both structures, so one cast serves them.
  if (n->code != TVN_DELETEITEMW && n->code != TVN_DELETEITEMA) return;
  void* record = reinterpret_cast<void*>(reinterpret_cast<const NMTREEVIEWW*>(n)->itemOld.lParam);
  // The pointer is null for a row whose record has moved on to a copy, as CopyRow leaves it.
  if (record) TW_FREE(record);
}

// --- loading and saving ------------------------------------------------------------------------------------

int LoadOwnBookmarkTree(HWND tree, HistoryRef* list, const char* path) {
  // A path goes before the list. Rows are put in from index 0 on, and the tree is not emptied
  // here, so what it already holds would end up behind the loaded items.
  TreeInfoCtrl* s = State(tree);
  if (!s) return 0;
  OwnTreeSink sink = {tree, 0};
  BookmarkItemSink items = {&sink, InsertLoaded};
  int result = 1;
  if (path) {
    result = ReadBookmarkFile(path, &items) >= 0 ? 1 : 0;
  } else if (list && ShareLock(*list)) {
    ReadBookmarkRecords(*list, &items);
    ShareUnlock(*list);
  }
  // Layout and scroll bars are done once for all rows, on a state fetched anew after the
  // insertions.
  if (TreeInfoCtrl* now = State(tree)) {
    TreeInfoRelayoutAll(now);
    TreeInfoUpdateScrollBars(now, tree);
  }
  InvalidateRect(tree, nullptr, FALSE);
  return result;
}

int SaveOwnBookmarkTree(HWND tree, HistoryRef* list, uint32_t capacity, const char* path, int project) {
  TreeInfoCtrl* s = State(tree);
  if (!s) return 0;
  // The file is written first, and if that fails the shared list is left as it was. With neither a
  // path nor a list there is nothing to do, and the result is 1.
  if (path) {
    OwnTreeWalk walk = {s, -1, false};
    BookmarkItemSource source = {&walk, NextOwnItem};
    if (!WriteBookmarkFile(path, project, &source)) return 0;
  }
  if (!list) return 1;
  // The first walk has run to its end, so the list needs a fresh one from the head.
  OwnTreeWalk walk = {s, -1, false};
  BookmarkItemSource source = {&walk, NextOwnItem};
  if (!ShareLock(*list)) return 0;
  const int written = WriteBookmarkRecords(*list, capacity, &source);
  ShareUnlock(*list);
  return written;
}

// Saves on trial into a private area of the full list size, with no file, to learn whether the
// items fit. It also returns 0 without a message when that area cannot be had.
int CheckOwnBookmarkCapacity(const BookmarkDialogHost* host, HWND owner, HWND tree) {
  uint8_t* area = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, BOOKMARK_LIST_CAPACITY));
  if (!area) return 0;
  HistoryRef scratch = {area, BOOKMARK_LIST_CAPACITY};
  const int fits = SaveOwnBookmarkTree(tree, &scratch, BOOKMARK_LIST_CAPACITY, nullptr, 0);
  TW_FREE(area);
  if (!fits && host && host->message) host->message(host->context, owner, kTooMany, MB_ICONERROR);
  return fits;
}

// --- editing --------------------------------------------------------------------------------------------------

int AddOwnBookmarkItemDialog(const BookmarkDialogHost* host, HWND owner, HWND tree, HWND editorFrame, int skipCheck) {
  BookmarkDlgParam p = {};
  p.adding = 1;
  lstrcpyA(p.name, "New item");
  if (editorFrame) {
    char config[260];
    RequestTextViaMapping(editorFrame, WMX_QUERY_CONFIGNAME, config, sizeof config);
    // Only a configuration name that starts with a dot makes the editor's document the proposed
    // item; otherwise the dialog opens with the default name.
    if (config[0] == '.') {
      char title[260], path[BOOKMARK_PATH_BYTES];
      RequestTextViaMapping(editorFrame, WMX_QUERY_FILETITLE, title, sizeof title);
      RequestTextViaMapping(editorFrame, WMX_QUERY_FILENAME, path, sizeof path);
      // An answer that begins with the mark byte means that no text came, and then neither field
      // is filled in.
      if (static_cast<unsigned char>(title[0]) != NO_ANSWER_MARK0 && static_cast<unsigned char>(path[0]) != NO_ANSWER_MARK0) {
        int n = lstrlenA(path);
        while (n > 0 && path[n - 1] == ' ') path[--n] = 0;
        lstrcpynA(p.name, title, sizeof p.name);
        lstrcpynA(p.path, path, sizeof p.path);
      }
    }
  }
  if (!RunBookmarkItemDialog(host, owner, IDD_BOOKMARK_ADD, &p)) return 0;
  BookmarkData d = {};
  d.kind = static_cast<uint8_t>(p.kind);
  // d starts out zeroed, so a separator is saved without a name, and a group without any path the
  // dialog may have returned.
  if (d.kind != BOOKMARK_SEPARATOR) lstrcpynA(d.name, p.name, sizeof d.name);
  if (d.kind == BOOKMARK_FILE || d.kind == BOOKMARK_FOLDER_LIST) lstrcpynA(d.path, p.path, sizeof d.path);
  uint8_t* record = NewRecord(d);
  if (!record) return 0;
  // A selected group takes the new item as its first child, unlike InsertOwnBookmarkItem, which
  // puts it before the selection.
  if (!InsertAtSelection(tree, true, record, d)) {
    TW_FREE(record);
    return 0;
  }
  // The check only warns: the item stays in the tree, and the result is 1 even when the list has
  // become too long.
  if (!skipCheck) CheckOwnBookmarkCapacity(host, owner, tree);
  return 1;
}

int InsertOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree, int kind, const char* path, int skipCheck) {
  BookmarkData d = {};
  d.kind = static_cast<uint8_t>(kind);
  if (kind != BOOKMARK_SEPARATOR && path) {
    lstrcpynA(d.path, path, sizeof d.path);
    // The name is the part after the last backslash, so C:\a\b.txt is listed as b.txt. A path
    // without a backslash is its own name.
    const char* slash = StrRChrText(path, '\\');
    lstrcpynA(d.name, slash ? slash + 1 : path, sizeof d.name);
  }
  uint8_t* record = NewRecord(d);
  if (!record) return 0;
  if (!InsertAtSelection(tree, false, record, d)) {
    TW_FREE(record);
    return 0;
  }
  if (!skipCheck) CheckOwnBookmarkCapacity(host, owner, tree);
  return 1;
}

int EditOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree) {
  TreeInfoCtrl* s = State(tree);
  if (!s || s->selection < 0) return 0;
  const int index = s->selection;
  uint8_t* old = OwnTreeRecord(tree, index);
  BookmarkData d;
  // Separators have nothing to edit, and listed files only mirror the folder.
  if (!ReadData(old, &d) || d.kind == BOOKMARK_SEPARATOR || d.kind == BOOKMARK_FOLDER_ENTRY) return 0;
  BookmarkDlgParam p = {};
  p.kind = d.kind;
  lstrcpynA(p.name, d.name, sizeof p.name);
  lstrcpynA(p.path, d.path, sizeof p.path);
  if (!RunBookmarkItemDialog(host, owner, IDD_BOOKMARK_ITEM, &p)) return 0;
  BookmarkData changed = {};
  changed.kind = d.kind;
  lstrcpynA(changed.name, p.name, sizeof changed.name);
  lstrcpynA(changed.path, p.path, sizeof changed.path);
  // Built before the tree is touched, so a failure leaves the item as it was.
  uint8_t* record = NewRecord(changed);
  if (!record) return 0;
  // The dialog ran in between, so the state is fetched again.
  s = State(tree);
  // The list may now point to another folder, so its listed files go and it is closed. The
  // expander is forced below, so that opening it lists the files anew.
  if (changed.kind == BOOKMARK_FOLDER_LIST) {
    RemoveListedFiles(tree, s, index);
    TreeInfoCollapse(s, tree, TreeInfoSlotAt(s, index), 0);
  }
  const int64_t slot = TreeInfoSlotAt(s, index);
  if (slot < 0) {
    TW_FREE(record);
    return 0;
  }
  TREEINFO_ITEM& it = s->items[slot];
  if (changed.kind == BOOKMARK_FOLDER_LIST) it.forcedChildren = 1;
  TreeInfoSetItemText(s, slot, changed.name);
  GetBookmarkItemIcons(&changed, &it.regionEnd, &it.column);
  // The row gets the new record before the old one is freed, so it does not point to freed memory
  // at any time.
  it.userData = record;
  TW_FREE(old);
  Finish(tree, s, index);
  return 1;
}

int DeleteOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree) {
  TreeInfoCtrl* s = State(tree);
  if (!s || s->selection < 0 || s->selection >= s->count) return 0;
  const int index = s->selection;
  const int end = SubtreeEnd(s, index);
  // Asks just for a group with items below it; any answer but yes leaves the tree alone.
  if (OwnTreeItemKind(tree, index) == BOOKMARK_GROUP && end > index + 1 && host && host->message &&
      host->message(host->context, owner, "Delete with all items in group?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The next row moves up into index each time, so the same index is deleted until the subtree is
  // gone.
  for (int i = index; i < end; ++i) TreeInfoDeleteItem(s, index);
  Finish(tree, s, index);
  return 1;
}

// Moves the item with its subtree one step, into or out of groups where the step leads there.
// Target and level are worked out first, then the rows are copied and the old ones deleted. At
// either end of the top level there is no step left and the result is 0.
int MoveOwnBookmarkItem(HWND tree, int up) {
  TreeInfoCtrl* s = State(tree);
  if (!s || s->selection < 0 || s->selection >= s->count) return 0;
  const int index = s->selection;
  if (OwnTreeItemKind(tree, index) == BOOKMARK_FOLDER_ENTRY) return 0;
  const int level = Level(s, index);
  const int end = SubtreeEnd(s, index);
  const int count = end - index;
  int target = -1, newLevel = level, openAt = -1;
  auto openOrEmptyGroup = [&](int g) {
    return OwnTreeItemKind(tree, g) == BOOKMARK_GROUP && (TreeItem(s, TreeInfoSlotAt(s, g))->expanded || SubtreeEnd(s, g) == g + 1);
  };
  if (up) {
    const int previous = PreviousSibling(s, index);
    if (previous >= 0) {
      if (openOrEmptyGroup(previous)) {
        target = index;            // the end of the previous group's subtree is where the item stands
        newLevel = level + 1;
        openAt = previous;
      } else {
        // A closed group with items is jumped over as a whole, so the item takes its place before
        // it.
        target = previous;
      }
    } else {
      const int parent = ParentIndex(s, index);
      if (parent < 0) return 0;
      // A first child leaves its group upwards: it goes before the parent and takes the parent's
      // level.
      target = parent;
      newLevel = Level(s, parent);
    }
  } else {
    const int next = NextSibling(s, index);
    if (next >= 0) {
      if (openOrEmptyGroup(next)) {
        // Going down into an open group makes the item its first child, right behind the group's
        // own row.
        target = next + 1;
        newLevel = level + 1;
        openAt = next;
      } else {
        target = SubtreeEnd(s, next);
      }
    } else {
      const int parent = ParentIndex(s, index);
      if (parent < 0) return 0;
      // A last child leaves its group downwards: it goes behind the parent's whole subtree, at the
      // parent's level.
      target = SubtreeEnd(s, parent);
      newLevel = Level(s, parent);
    }
  }
  if (openAt >= 0) TreeInfoExpand(s, tree, TreeInfoSlotAt(s, openAt), 0);
  // Copies first (each at the next place), then the old rows; records travel with the
  // copies. Copies put before the old rows push each of them one row down.
  const bool before = target <= index;
  int copied = 0;
  for (int i = 0; i < count; ++i) {
    // Row i began at index + i and has been pushed down by i copies. With index 5 and 3 rows the
    // sources are 5, 7 and 9. Copies put behind the old rows do not push them.
    const int source = before ? index + 2 * i : index + i;
    // The whole subtree shifts by the same number of levels: when an item goes from level 2 to 1,
    // its child goes from 3 to 2.
    const int rowLevel = Level(State(tree), source) + newLevel - level;
    if (!CopyRow(tree, source, target + i, rowLevel)) break;
    ++copied;
  }
  s = State(tree);
  const int oldStart = before ? index + copied : index;
  if (copied < count) {
    // The tree could not grow: the records go back to the old rows, the copies go.
    for (int i = 0; i < copied; ++i) {
      TREEINFO_ITEM* copy = TreeItem(s, TreeInfoSlotAt(s, target + i));
      TREEINFO_ITEM* old = TreeItem(s, TreeInfoSlotAt(s, oldStart + i));
      if (copy && old) {
        old->userData = copy->userData;
        copy->userData = nullptr;
      }
    }
    // With the copies deleted from in front or behind, the old rows are back at index, each with
    // its record.
    for (int i = 0; i < copied; ++i) TreeInfoDeleteItem(s, target);
    Finish(tree, s, index);
    return 0;
  }
  for (int i = 0; i < count; ++i) TreeInfoDeleteItem(s, oldStart);
  // The target was counted with the old rows still in front of it. For index 4, target 9 and 3
  // rows the item ends up at 9 - 3 = 6.
  const int first = target > index ? target - count : target;
  Finish(tree, s, first);
  return 1;
}

int ExpandOwnFolderList(HWND tree, int index) {
  TreeInfoCtrl* s = State(tree);
  BookmarkData d;
  if (!s || !ReadData(OwnTreeRecord(tree, index), &d) || d.kind != BOOKMARK_FOLDER_LIST) return 0;
  // Clears out an earlier listing first, so that opening the list again does not show the files
  // twice.
  RemoveListedFiles(tree, s, index);
  std::string names;
  const int count = ExpandFolderList(d.path, nullptr, 0, 0, &names);
  char folder[BOOKMARK_PATH_BYTES];
  lstrcpynA(folder, d.path, sizeof folder);
  // The pattern is cut off but the backslash stays, so a file name can be joined on directly.
  if (char* slash = const_cast<char*>(StrRChrText(folder, '\\'))) slash[1] = 0;
  const int level = Level(s, index) + 1;
  int at = index + 1;
  // The names stand one after another, each closed by a zero, so the step is the length plus one:
  // after "a.txt" at 0 the next name starts at 6.
  for (size_t p = 0; p < names.size(); p += strlen(names.c_str() + p) + 1) {
    BookmarkData entry = {};
    entry.kind = BOOKMARK_FOLDER_ENTRY;
    lstrcpynA(entry.name, names.c_str() + p, sizeof entry.name);
    lstrcpynA(entry.path, folder, sizeof entry.path);
    // The name is joined only if the path and its closing zero fit; otherwise the entry keeps the
    // bare folder as its path.
    if (lstrlenA(entry.path) + lstrlenA(entry.name) < static_cast<int>(sizeof entry.path)) lstrcatA(entry.path, entry.name);
    uint8_t* record = NewRecord(entry);
    if (!record) break;
    if (!InsertOwnTreeBookmarkItem(tree, at, level, record, 0)) {
      TW_FREE(record);
      break;
    }
    ++at;
  }
  s = State(tree);
  // The files have now been listed, so the expander no longer needs forcing and a folder without
  // matches does not keep it.
  if (TREEINFO_ITEM* it = TreeItem(s, TreeInfoSlotAt(s, index))) it->forcedChildren = 0;
  TreeInfoRelayoutAll(s);
  TreeInfoUpdateScrollBars(s, tree);
  InvalidateRect(tree, nullptr, FALSE);
  return count;
}

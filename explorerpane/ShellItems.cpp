#include "explorerpane/ShellItems.h"

#include <string.h>

#include "lists/TreeInfo.h"
#include "platform/TextUtil.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

IMalloc* ShellAllocator() {
  static IMalloc* allocator = nullptr;
  if (!allocator) {
    IMalloc* m = nullptr;
    if (SUCCEEDED(SHGetMalloc(&m))) {
      if (InterlockedCompareExchangePointer(reinterpret_cast<void**>(&allocator), m, nullptr) != nullptr) m->Release();
    }
  }
  return allocator;
}

USHORT ItemBytes(const ITEMIDLIST* item) {
  USHORT n;
  memcpy(&n, item, sizeof n);
  return n;
}

// A list of n bytes of items copied from from, with its terminator.
ITEMIDLIST* CopyItems(const void* from, UINT n) {
  ITEMIDLIST* out = PidlAlloc(n + 2);
  if (!out) return nullptr;
  if (n) memcpy(out, from, n);
  memset(reinterpret_cast<BYTE*>(out) + n, 0, 2);
  return out;
}

UINT DriveTypeOf(const WCHAR* root) { return GetDriveTypeW(root); }

DWORD_PTR RealFileInfo(const void* pathOrList, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  return SafeGetFileInfo(pathOrList, attributes, info, size, flags);
}

ShellIconCalls g_iconCalls = {DriveTypeOf, RealFileInfo};

bool StartsWithNoCase(const char* text, const char* prefix) {
  const size_t n = strlen(prefix);
  return strlen(text) >= n && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, static_cast<int>(n), prefix,
                                              static_cast<int>(n)) == CSTR_EQUAL;
}

bool IsAddress(const char* path) {
  return StartsWithNoCase(path, "http:") || StartsWithNoCase(path, "https:") || StartsWithNoCase(path, "ftp:");
}

// A drive root ("X:\") or a share ("\\server\share" with an optional final backslash).
bool IsRootPath(const char* p) {
  if (p[0] && p[1] == ':' && p[2] == '\\' && !p[3]) return true;
  if (p[0] != '\\' || p[1] != '\\') return false;
  const char* server = p + 2;
  const char* slash = DbcsStrChr(server, '\\');
  if (!slash || slash == server) return false;
  const char* share = slash + 1;
  const char* end = DbcsStrChr(share, '\\');
  return *share && share != end && (!end || !end[1]);
}

// Network paths and drives that are not fixed are asked by name only.
bool IsSlowMedium(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') return true;
  if (!path[0] || path[1] != ':') return false;
  WCHAR root[4] = {static_cast<WCHAR>(static_cast<unsigned char>(path[0])), L':', L'\\', 0};
  return g_iconCalls.driveType(root) != DRIVE_FIXED;
}

int IconByName(const char* path, bool isFolder, int* openIndex) {
  SHFILEINFOW info = {};
  DWORD_PTR ok;
  if (!isFolder || IsRootPath(path)) {
    const char* slash = LastPathSeparator(path);
    const char* name = IsRootPath(path) || !slash ? path : slash + 1;
    WCHAR wide[MAX_PATH * 2];
    InternalToWideN(wide, name, MAX_PATH * 2);
    ok = g_iconCalls.fileInfo(wide, isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                              SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
  } else {
    ok = g_iconCalls.fileInfo(L"", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                              SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
  }
  const int index = ok ? info.iIcon : -1;
  if (openIndex) *openIndex = index;
  return index;
}

int IconByList(const ITEMIDLIST* list, int* openIndex, UINT extra) {
  SHFILEINFOW info = {};
  const UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra;
  const int index = g_iconCalls.fileInfo(list, extra ? FILE_ATTRIBUTE_DIRECTORY : 0, &info, sizeof info, flags) ? info.iIcon : -1;
  if (openIndex) {
    SHFILEINFOW open = {};
    *openIndex = g_iconCalls.fileInfo(list, extra ? FILE_ATTRIBUTE_DIRECTORY : 0, &open, sizeof open, flags | SHGFI_OPENICON)
                     ? open.iIcon
                     : index;
  }
  return index;
}

}  // namespace

// --- arithmetic ------------------------------------------------------------------------------------

ITEMIDLIST* PidlAlloc(UINT size) {
  IMalloc* m = ShellAllocator();
  return m ? static_cast<ITEMIDLIST*>(m->Alloc(size)) : nullptr;
}

void PidlFree(ITEMIDLIST* list) {
  if (!list) return;
  if (IMalloc* m = ShellAllocator()) m->Free(list);
}

const ITEMIDLIST* PidlNext(const ITEMIDLIST* item) {
  if (!item) return nullptr;
  const USHORT n = ItemBytes(item);
  return n ? reinterpret_cast<const ITEMIDLIST*>(reinterpret_cast<const BYTE*>(item) + n) : nullptr;
}

UINT PidlSize(const ITEMIDLIST* list) {
  if (!list) return 0;
  UINT size = 2;
  for (const ITEMIDLIST* p = list; ItemBytes(p); p = PidlNext(p)) size += ItemBytes(p);
  return size;
}

int PidlItemCount(const ITEMIDLIST* list) {
  int n = 0;
  for (const ITEMIDLIST* p = list; p && ItemBytes(p); p = PidlNext(p)) ++n;
  return n;
}

ITEMIDLIST* PidlClone(const ITEMIDLIST* list) { return list ? CopyItems(list, PidlSize(list) - 2) : nullptr; }

ITEMIDLIST* PidlCloneFirst(const ITEMIDLIST* list) { return list ? CopyItems(list, ItemBytes(list)) : nullptr; }

ITEMIDLIST* PidlSplitLast(const ITEMIDLIST* list, ITEMIDLIST** parent) {
  if (parent) *parent = nullptr;
  if (!list) return nullptr;
  const ITEMIDLIST* last = list;
  for (const ITEMIDLIST* p = list; ItemBytes(p); p = PidlNext(p)) last = p;
  const UINT before = static_cast<UINT>(reinterpret_cast<const BYTE*>(last) - reinterpret_cast<const BYTE*>(list));
  if (parent && before > 0) *parent = CopyItems(list, before);
  return CopyItems(last, ItemBytes(last));
}

ITEMIDLIST* PidlSkipFirst(const ITEMIDLIST* list) {
  if (!list || !ItemBytes(list)) return nullptr;
  const ITEMIDLIST* rest = PidlNext(list);
  return ItemBytes(rest) ? PidlClone(rest) : nullptr;
}

ITEMIDLIST* PidlCombine(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  if (!a) return PidlClone(b);
  if (!b) return PidlClone(a);
  const UINT na = PidlSize(a) - 2, nb = PidlSize(b);
  ITEMIDLIST* out = PidlAlloc(na + nb);
  if (!out) return nullptr;
  memcpy(out, a, na);
  memcpy(reinterpret_cast<BYTE*>(out) + na, b, nb);
  return out;
}

ITEMIDLIST* PidlRelative(const ITEMIDLIST* list, const ITEMIDLIST* base) {
  if (!list) return PidlClone(base);
  if (!base) return PidlClone(list);
  const ITEMIDLIST* p = list;
  const ITEMIDLIST* q = base;
  while (ItemBytes(p) > 2 && ItemBytes(p) == ItemBytes(q) && memcmp(p, q, ItemBytes(p)) == 0) {
    p = PidlNext(p);
    q = PidlNext(q);
  }
  return PidlClone(p);
}

// --- names -------------------------------------------------------------------------------------------

IShellFolder* BindFolder(const ITEMIDLIST* list) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  if (!list || !ItemBytes(list)) return desktop;
  IShellFolder* folder = nullptr;
  HRESULT hr = desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
  desktop->Release();
  return SUCCEEDED(hr) ? folder : nullptr;
}

ITEMIDLIST* PidlFromPath(const WCHAR* path) {
  if (!path) return nullptr;
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  WCHAR copy[MAX_PATH * 4];
  lstrcpynW(copy, path, MAX_PATH * 4);
  ITEMIDLIST* list = nullptr;
  ULONG eaten = 0;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, copy, &eaten, &list, nullptr))) list = nullptr;
  desktop->Release();
  return list;
}

ITEMIDLIST* PidlFromInternalPath(const char* path) {
  if (!path) return nullptr;
  WCHAR wide[MAX_PATH * 4];
  InternalToWideN(wide, path, MAX_PATH * 4);
  return PidlFromPath(wide);
}

void StrRetToWide(STRRET* name, const ITEMIDLIST* item, WCHAR* out) {
  out[0] = 0;
  switch (name->uType) {
    case STRRET_WSTR:
      if (name->pOleStr) lstrcpynW(out, name->pOleStr, 260);
      break;
    case STRRET_OFFSET: {
      char text[MAX_PATH];
      lstrcpynA(text, reinterpret_cast<const char*>(item) + name->uOffset, MAX_PATH);
      InternalToWideN(out, text, 260);
      break;
    }
    case STRRET_CSTR:
      InternalToWideN(out, name->cStr, 260);
      break;
  }
  out[259] = 0;
}

void FreeStrRet(STRRET* name) {
  if (name->uType == STRRET_WSTR && name->pOleStr) {
    CoTaskMemFree(name->pOleStr);
    name->pOleStr = nullptr;
  }
}

namespace {

// The display name of one child item in a folder, as UTF-16.
bool ChildName(IShellFolder* folder, const ITEMIDLIST* child, DWORD how, WCHAR* out) {
  STRRET name = {};
  if (FAILED(folder->GetDisplayNameOf(child, how, &name))) {
    out[0] = 0;
    return false;
  }
  StrRetToWide(&name, child, out);
  FreeStrRet(&name);
  return true;
}

}  // namespace

void ItemDisplayName(const ITEMIDLIST* list, char* out, int size) {
  out[0] = 0;
  ITEMIDLIST* parent = nullptr;
  ITEMIDLIST* last = PidlSplitLast(list, &parent);
  IShellFolder* folder = BindFolder(parent);
  WCHAR name[260];
  if (folder && last && ChildName(folder, last, SHGDN_NORMAL, name)) WideToInternalN(out, name, size);
  if (folder) folder->Release();
  PidlFree(last);
  PidlFree(parent);
}

int PidlPath(const ITEMIDLIST* list, char* out, int size) {
  out[0] = 0;
  if (!list) return 0;
  WCHAR wide[MAX_PATH * 2] = L"";
  if (!SHGetPathFromIDListW(list, wide) || !wide[0]) return 0;
  WideToInternalN(out, wide, size);
  return 1;
}

void PathOfChildName(const ITEMIDLIST* folderList, const char* name, char* out, int size) {
  IShellFolder* folder = BindFolder(folderList);
  if (!folder) return;
  WCHAR wide[MAX_PATH * 2];
  InternalToWideN(wide, name, MAX_PATH * 2);
  ITEMIDLIST* child = nullptr;
  ULONG eaten = 0;
  if (SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, wide, &eaten, &child, nullptr)) && child) {
    ITEMIDLIST* full = PidlCombine(folderList, child);
    char path[MAX_PATH * 2];
    if (full && PidlPath(full, path, sizeof path)) lstrcpynA(out, path, size);
    PidlFree(full);
    PidlFree(child);
  }
  folder->Release();
}

// --- icons ---------------------------------------------------------------------------------------------

ShellIconCalls* IconCalls() { return &g_iconCalls; }

HIMAGELIST GetSmallSystemImageList() {
  SHFILEINFOW info = {};
  return reinterpret_cast<HIMAGELIST>(SafeGetFileInfo(L"", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON |
                                                                                         SHGFI_USEFILEATTRIBUTES));
}

DWORD_PTR SafeGetFileInfo(const void* pathOrList, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  // The shell calls extensions of other makers here; a C++ exception from one of them must
  // not end the pane.
  try {
    return SHGetFileInfoW(static_cast<const WCHAR*>(pathOrList), attributes, info, size, flags);
  } catch (...) {
    return 0;
  }
}

int IconIndexOfPath(const char* path, bool isFolder, int* openIndex) {
  if (openIndex) *openIndex = -1;
  if (!path || IsAddress(path)) return -1;
  if (IsSlowMedium(path)) return IconByName(path, isFolder, openIndex);
  ITEMIDLIST* list = PidlFromInternalPath(path);
  if (!list) return -1;
  const int index = IconByList(list, openIndex, 0);
  PidlFree(list);
  return index;
}

int IconIndexOfItem(const ITEMIDLIST* list, bool isFolder, int* openIndex) {
  if (openIndex) *openIndex = -1;
  char path[MAX_PATH * 2];
  if (list && PidlPath(list, path, sizeof path) && IsSlowMedium(path)) {
    if (isFolder && !IsRootPath(path)) return IconByList(list, openIndex, SHGFI_USEFILEATTRIBUTES);
    return IconByName(path, isFolder, openIndex);
  }
  return IconByList(list, openIndex, 0);
}

// --- name lists ------------------------------------------------------------------------------------------

int InitItemList(ItemList* list) {
  *list = ItemList{};
  list->block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, ITEMLIST_FIRST_CAPACITY * sizeof(ItemListEntry));
  if (!list->block) return 0;
  list->entries = static_cast<ItemListEntry*>(LocalLock(list->block));
  list->capacity = ITEMLIST_FIRST_CAPACITY;
  return list->entries ? 1 : 0;
}

void FreeItemList(ItemList* list) {
  if (list->block) {
    LocalUnlock(list->block);
    LocalFree(list->block);
  }
  *list = ItemList{};
}

void FreeItemListItems(ItemList* list) {
  for (int i = 0; i < list->count; ++i) {
    PidlFree(list->entries[i].item);
    list->entries[i].item = nullptr;
  }
}

int AddItemListEntry(ItemList* list, const char* name, ITEMIDLIST* item, bool isFolder, bool hasChildren, bool sorted) {
  if (!list->entries) return 0;
  if (list->count >= list->capacity) {
    // A folder with more entries than the 16-bit capacity can count lists its first ones.
    if (static_cast<int>(list->capacity) + ITEMLIST_GROWTH > ITEMLIST_MAX) return 0;
    const UINT grown = list->capacity + ITEMLIST_GROWTH;
    LocalUnlock(list->block);
    HLOCAL bigger = LocalReAlloc(list->block, grown * sizeof(ItemListEntry), LMEM_MOVEABLE | LMEM_ZEROINIT);
    if (!bigger) {
      list->entries = static_cast<ItemListEntry*>(LocalLock(list->block));
      return 0;
    }
    list->block = bigger;
    list->entries = static_cast<ItemListEntry*>(LocalLock(bigger));
    list->capacity = static_cast<uint16_t>(grown);
  }
  int at = list->count;
  if (sorted) {
    for (int i = 0; i < list->count; ++i)
      if (lstrcmpA(list->entries[i].name, name) > 0) {
        at = i;
        break;
      }
    memmove(&list->entries[at + 1], &list->entries[at], (list->count - at) * sizeof(ItemListEntry));
  }
  ItemListEntry& e = list->entries[at];
  e = ItemListEntry{};
  lstrcpynA(e.name, name, sizeof e.name);
  e.item = item;
  e.isFolder = isFolder ? 1 : 0;
  e.hasChildren = hasChildren ? 1 : 0;
  ++list->count;
  return 1;
}

int FillListFromItemList(ItemList* list, HWND listView, const ITEMIDLIST* folder) {
  SendMessageW(listView, WM_SETREDRAW, FALSE, 0);
  int inserted = 0;
  const int first = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < list->count; ++i) {
    ItemListEntry& e = list->entries[i];
    ITEMIDLIST* full = PidlCombine(folder, e.item);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = first + inserted;
    item.pszText = e.name;
    item.lParam = reinterpret_cast<LPARAM>(e.item);
    item.iImage = IconIndexOfItem(full, e.isFolder != 0, nullptr);
    PidlFree(full);
    if (SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) >= 0) {
      e.item = nullptr;
      ++inserted;
    }
  }
  SendMessageW(listView, WM_SETREDRAW, TRUE, 0);
  return inserted;
}

int FillTreeFromItemList(ItemList* list, HWND tree, const ITEMIDLIST* folder, int level, int first) {
  TreeInfoWindow* record = TreeInfoWindowFromHwnd(tree);
  if (!record || !record->state) return 0;
  int inserted = 0;
  for (int i = 0; i < list->count; ++i) {
    ItemListEntry& e = list->entries[i];
    ITEMIDLIST* full = PidlCombine(folder, e.item);
    int open = -1;
    TREEINFO_ITEM t = {};
    t.kind = TREE_HEADING;
    t.level = static_cast<uint16_t>(level);
    t.regionEnd = IconIndexOfItem(full, e.isFolder != 0, &open);
    t.column = open;
    t.text = e.name;
    t.length = static_cast<int32_t>(strlen(e.name));
    t.userData = e.item;
    t.groupName = -1;
    t.forcedChildren = e.hasChildren ? 1 : 0;
    PidlFree(full);
    if (!TreeInfoReserve(tree, &record->stateHandle, &record->state)) break;
    if (TreeInfoInsertItem(record->state, first + inserted, &t) < 0) break;
    e.item = nullptr;
    ++inserted;
  }
  return inserted;
}

// Shell item-id lists, the small system icons and the name lists the explorer pane's
// folder views are built from.
//
// An item-id list is a run of items, each led by its own 16-bit byte count (the two count
// bytes included), ended by a 16-bit zero. Every list returned here is a new block of the
// shell allocator, freed with PidlFree; a null list stands for the desktop. Functions
// given a null list return null unless said otherwise.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdint.h>

// --- item-id list arithmetic ---------------------------------------------------------------------
ITEMIDLIST* PidlAlloc(UINT size);
void PidlFree(ITEMIDLIST* list);
// The item after this one, or null when its count is 0.
const ITEMIDLIST* PidlNext(const ITEMIDLIST* item);
// Bytes of all items and the 2-byte terminator (2 for an empty list; 0 for null).
UINT PidlSize(const ITEMIDLIST* list);
ITEMIDLIST* PidlClone(const ITEMIDLIST* list);
// The first item with a terminator (an empty list: a copy of it).
ITEMIDLIST* PidlCloneFirst(const ITEMIDLIST* list);
// The last item with a terminator; *parent (when given) gets the items before it, or null
// when the list has one item or none.
ITEMIDLIST* PidlSplitLast(const ITEMIDLIST* list, ITEMIDLIST** parent);
// The list without its first item; null when nothing remains.
ITEMIDLIST* PidlSkipFirst(const ITEMIDLIST* list);
// a followed by b; with one of them null, a copy of the other.
ITEMIDLIST* PidlCombine(const ITEMIDLIST* a, const ITEMIDLIST* b);
// What follows the leading items list and base share byte for byte; with one of them
// null, a copy of the other.
ITEMIDLIST* PidlRelative(const ITEMIDLIST* list, const ITEMIDLIST* base);
int PidlItemCount(const ITEMIDLIST* list);

// --- shell names and paths -----------------------------------------------------------------------
// The desktop's parse of a display name (UTF-16), or null.
ITEMIDLIST* PidlFromPath(const WCHAR* path);
ITEMIDLIST* PidlFromInternalPath(const char* path);
// The text of a display name into 260 units (at most 259 and a zero).
void StrRetToWide(STRRET* name, const ITEMIDLIST* item, WCHAR* out);
void FreeStrRet(STRRET* name);
// The normal display name of the list's last item as internal text ("" on failure).
void ItemDisplayName(const ITEMIDLIST* list, char* out, int size);
// The file-system path of an absolute list as internal text; 0 when it has none.
int PidlPath(const ITEMIDLIST* list, char* out, int size);
// The file-system path of name parsed inside folder; out untouched when parsing fails.
void PathOfChildName(const ITEMIDLIST* folder, const char* name, char* out, int size);
// The shell folder of an absolute list (the desktop for null); the caller releases it.
IShellFolder* BindFolder(const ITEMIDLIST* list);

// --- icons ---------------------------------------------------------------------------------------
HIMAGELIST GetSmallSystemImageList();
DWORD_PTR SafeGetFileInfo(const void* pathOrList, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
// The system icon index of a path (-1 for an address: no shell call is made). Items on
// network or other non-fixed drives are asked by name alone so that no medium is touched.
int IconIndexOfPath(const char* path, bool isFolder, int* openIndex);
int IconIndexOfItem(const ITEMIDLIST* list, bool isFolder, int* openIndex);
// The shell calls behind the two above, replaceable by tests: the drive type of a root
// and the file information.
struct ShellIconCalls {
  UINT (*driveType)(const WCHAR* root);
  DWORD_PTR (*fileInfo)(const void* pathOrList, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
};
ShellIconCalls* IconCalls();

// --- name lists ------------------------------------------------------------------------------------
// One enumerated item (288 bytes).
struct ItemListEntry {
  uint32_t zero0;
  uint32_t zero1;
  char name[264];
  ITEMIDLIST* item;   // the child item, owned by the list's user
  int32_t isFolder;
  int32_t hasChildren;
};
static_assert(sizeof(ItemListEntry) == 288, "ItemListEntry is 288 bytes");

constexpr int ITEMLIST_FIRST_CAPACITY = 100;
constexpr int ITEMLIST_GROWTH = 256;
constexpr int ITEMLIST_MAX = 100 + 255 * 256;   // 65,380: the last capacity a 16-bit count reaches

struct ItemList {
  int32_t count;
  uint16_t capacity;
  HLOCAL block;
  ItemListEntry* entries;
};
// 1, or 0 when the first 100 entries cannot be had.
int InitItemList(ItemList* list);
void FreeItemList(ItemList* list);
// Appends, or with sorted inserts before the first entry whose name compares greater
// (locale order), growing by 256 entries. 0 when the list is full (65,380 entries) or
// cannot grow: the entry is then not taken and its item stays the caller's.
int AddItemListEntry(ItemList* list, const char* name, ITEMIDLIST* item, bool isFolder, bool hasChildren, bool sorted);
// Frees the item lists of every entry.
void FreeItemListItems(ItemList* list);

// Every entry as a list-view item (text, parameter = its item, icon of folder + item);
// the items pass to the list view. Returns the count inserted.
int FillListFromItemList(ItemList* list, HWND listView, const ITEMIDLIST* folder);
// Every entry into the pane's tree at consecutive display positions from first, at the
// given level; the items pass to the tree. Returns the count inserted.
int FillTreeFromItemList(ItemList* list, HWND tree, const ITEMIDLIST* folder, int level, int first);

// The editor's bookmark trees: system tree views whose items own their item records
// (files/BookmarkFile.h) as their data, one block of the checked allocator each, which
// the item's deletion frees (the tree's owner passes TVN_DELETEITEM to
// OnBookmarkItemDeleted). The editing operations of the "Edit bookmark" dialog, the
// item dialogs "Bookmark" and "Add", reading and writing files and the shared list,
// and the hidden scratch tree the macro statements load and save through. The explorer
// pane's own tree control keeps its items its own way.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#include "platform/HistoryList.h"

struct EditorInstance;
struct BookmarkDialogHost;

// What the bookmark item dialogs (lists/BookmarkItemDialog.h) ask of the window.
BookmarkDialogHost BookmarkItemDialogHost(EditorInstance* instance);

// The record of an item (null for none).
const uint8_t* BookmarkItemRecord(HWND tree, HTREEITEM item);
// Frees the record of a deleted item; the owner calls it for TVN_DELETEITEM (both forms).
void OnBookmarkItemDeleted(const NMHDR* notification);
void ClearBookmarkTree(HWND tree);
// An invisible system tree view for loading and saving without a dialog.
HWND CreateHiddenTreeView(HWND parent, int id);

// Adds the items of a file (path) or, without one, of the list (its lock taken here)
// after the existing top-level items. 1, or 0 when the file cannot be read.
int LoadBookmarkTree(HWND tree, HistoryRef* list, const char* path);
// Writes the tree to a file (path, a project or a bookmark file) and/or into the list
// (its lock taken here, capacity bytes). 1, or 0 when the file cannot be made or the
// list is full.
int SaveBookmarkTree(HWND tree, HistoryRef* list, uint32_t capacity, const char* path, int project);
// The tree fits a list of 16384 bytes; otherwise "Too many items." and 0.
int CheckBookmarkCapacity(EditorInstance* instance, HWND owner, HWND tree);

// The operations of the "Edit bookmark" dialog on its tree. 1 when the tree changed.
int AddBookmarkItemDialog(EditorInstance* instance, HWND dialog, HWND tree, int skipCheck);
int EditBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree);
// An item made from a path without a dialog (kind: 0 file, 2 separator, 3 folder list),
// before the selected item.
int InsertBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree, int kind, const char* path, int skipCheck);
int DeleteBookmarkItem(EditorInstance* instance, HWND dialog, HWND tree);
void MoveBookmarkItem(HWND tree, int up);

// "Add bookmark": the item dialog for name and path (the window's document when they
// are null), appended to the shared bookmark list. 1 when added; 0 when cancelled or
// when the list is full ("Too many items.").
int AddFileBookmark(EditorInstance* instance, HWND owner, const char* name, const char* path);

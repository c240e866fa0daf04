// Bookmark and project trees in the system's own tree control (the explorer pane's item
// tree): loading and saving (.twbook files and the shared bookmark list), and the editing
// operations of a bookmark tree on such a tree. Each item is an unbound item of the
// tree control whose data is its item record (files/BookmarkFile.h), one block of the
// checked allocator; the owner frees it when the tree reports the item deleted
// (FreeOwnBookmarkRecord). The editor's bookmark dialog keeps a system tree view of its
// own (app/BookmarkTree.h); the file form and the record are shared.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "files/BookmarkFile.h"
#include "lists/BookmarkItemDialog.h"
#include "platform/HistoryList.h"

// --- items -----------------------------------------------------------------------------------------
// Puts one record into the tree before the display index, as an unbound item of the level;
// the item owns the record from then on. 1, or 0 when the window has no tree or no room
// (the record stays the caller's).
int InsertOwnTreeBookmarkItem(HWND tree, int index, int level, uint8_t* record, int expanded);
// The system small-icon indexes for an item: files on fixed drives by their path, others
// by their name alone; groups and folder lists by their folder; separators none (-1).
void GetBookmarkItemIcons(const BookmarkData* data, int* icon, int* openIcon);
// The name as a menu shows it: each "&" dropped and the character after it kept ("&&"
// gives "&"); a final lone "&" ends the text. out holds at least units of the name + 1.
void StripMenuAmpersands(WCHAR* out, const WCHAR* name);
// The record of the item at a display index (null for none).
uint8_t* OwnTreeRecord(HWND tree, int index);
int OwnTreeItemKind(HWND tree, int index);   // -1 without a record
// The tree's deletion notice (TVN_DELETEITEM, either form): frees the record it names.
void FreeOwnBookmarkRecord(const NMHDR* notification);

// --- loading and saving -----------------------------------------------------------------------------
// Adds the items of the file (path), else of the list (its lock taken here), from display
// index 0. 1, or 0 when the file cannot be read.
int LoadOwnBookmarkTree(HWND tree, HistoryRef* list, const char* path);
// Writes the tree (folder-list entries left out) to the file as a project or a bookmark
// file and/or into the list (its lock taken here). 1, or 0 when the file cannot be made
// or the list is full.
int SaveOwnBookmarkTree(HWND tree, HistoryRef* list, uint32_t capacity, const char* path, int project);
// The tree fits a list of 16384 bytes; otherwise "Too many items." and 0.
int CheckOwnBookmarkCapacity(const BookmarkDialogHost* host, HWND owner, HWND tree);

// --- editing ----------------------------------------------------------------------------------------
// "Add": the dialog with the kind to choose, pre-filled with the file of editorFrame when
// it holds one with an extension; the new item goes into a selected group, else before the
// selection. 1 when an item was added.
int AddOwnBookmarkItemDialog(const BookmarkDialogHost* host, HWND owner, HWND tree, HWND editorFrame, int skipCheck);
// A file item (kind 0) or folder list (3) made from a path, before the selection.
int InsertOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree, int kind, const char* path, int skipCheck);
// The property dialog of the selected item; 1 when it changed.
int EditOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree);
// Deletes the selected item and its subtree (a group with children asks first).
int DeleteOwnBookmarkItem(const BookmarkDialogHost* host, HWND owner, HWND tree);
// Moves the selected item with its subtree one place; 1 when it moved.
int MoveOwnBookmarkItem(HWND tree, int up);
// Lists the files a folder-list item stands for as kind-4 rows below it; the count.
int ExpandOwnFolderList(HWND tree, int index);

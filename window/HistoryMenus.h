// The lists in the menu bar that change while the program runs: recent files (with the
// pinned ones kept visible and a "More" popup), recent folders, desktops and projects,
// and the open editor windows; their owner-drawn look, and their keyboard mnemonics.
// The places come from MenuPart::slots, which the menu builder sets.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct WINDOW_RECORD;

// Commands 2048 + n: the n-th window of the Window menu's list comes to the front. 1 when
// the number is one of them.
int WindowListCommand(EditorInstance* instance, int command);
// Entry n (0-8) of the folder history into out; entry 0 empty stands for the window's
// current folder. 0 when there is no such entry.
int FolderHistoryEntry(EditorInstance* instance, int n, char* out, int bytes);

// Where the recent files go with shownCount slots (FileHist): slotRecord[k] is the record
// that menu slot k shows (-1 none), moreRecord the records of the "More" popup in order.
// pinned[i] for records 0..recordCount-1. Returns the number of "More" records.
constexpr int FILE_HISTORY_SLOTS = 20;
struct FileHistoryLayout {
  int32_t slotRecord[FILE_HISTORY_SLOTS];
  int32_t moreCount;
  int32_t moreRecord[256];
};
void LayOutFileHistory(const uint8_t* pinned, int recordCount, int shownCount, FileHistoryLayout* out);

// The text of a list item (1024 files, 1536 folders, 1792 desktops, 1920 projects, 2048
// windows + n); data is the item's place in its list (its mnemonic digit). Other ids only
// while the context menu is tracked: data is then the item's text. 0 when there is none.
int MenuListItemText(EditorInstance* instance, int id, ULONG_PTR data, char* out, int bytes);
// Whether the items of a list are owner-drawn (kind 0 files, 1 folders, 2 desktops,
// 3 projects, 4 windows).
bool IsListOwnerDrawn(EditorInstance* instance, int kind);

// A folder menu's items appended: the folder history (1536 + n) while entries exist, a
// separator when any came, "M&acro file folder" (3073) and "S&etting file folder" (3084).
// The File menu's folder submenu and the resident process's "&Folder" popup show these.
void AppendFolderMenuItems(EditorInstance* instance, HMENU menu);

// Rebuilds every list that the slots place (files, folders, desktops, projects, inline or
// as submenus). fullClear: delete up to 20 old items; cancelMode: end the menu mode first.
void RebuildHistoryMenus(EditorInstance* instance, int fullClear, int cancelMode);
// The first `shown` records of the file history as items 1024 + record at pos of menu (the
// resident window's system menu); the number inserted.
int InsertRecentFileItems(EditorInstance* instance, HMENU menu, int pos, int shown);
// Fills a "More" popup with the recent files that the menu does not show.
void FillMoreFilesPopup(EditorInstance* instance, HMENU popup);
// The Window menu's list of editor windows with "Window list..." and the scroll-link and
// compare items.
void RebuildWindowMenu(EditorInstance* instance);
// The WM_MENUCHAR answer (the LRESULT) for a character typed in menu.
LRESULT MenuCharHandler(EditorInstance* instance, UINT character, HMENU menu);

// WM_MEASUREITEM and WM_DRAWITEM of owner-drawn menu items: 1 when handled.
int MeasureMenuItem(EditorInstance* instance, MEASUREITEMSTRUCT* measure);
int DrawMenuItem(EditorInstance* instance, const DRAWITEMSTRUCT* draw);
// The process's cache of small icons of file types the owner-drawn items show (at most 20; extension at most 4
// bytes, or the folder key "-3").
HICON GetCachedIcon(const char* extension);
int AddCachedIcon(const char* extension, HICON icon);   // 0 when full or too long
void FreeIconCache();

// Internal interfaces between the file-dialog modules (driver, own dialogs, hooks, list
// views, item dialogs). Not for other subsystems.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <shtypes.h>

#include "files/EncodingOptions.h"
#include "files/FileDialog.h"

struct SettingsRecord;

// A string-table text of the program into out; fallback when the table lacks it.
void FileDialogString(int id, char* out, int size, const char* fallback = "");
// The program's registered message "TarnwickPrivate" (registered on first use).
UINT FileDialogPrivateMessage();
// Posts a Cancel command (with the Cancel button's window) to a dialog.
void PostCancel(HWND dialog);
// The live settings record, or null without one.
const SettingsRecord* FileDialogSettings(const FileDialogContext* fd);
int FileDialogUseBinaryMode(const FileDialogContext* fd);
// The document's extension with its dot ("" when none).
void FileDialogDocumentExtension(FileDialogContext* fd, char* out, int size);
// Stores the context in a dialog window's user data; FileDialogFromWindow reads it back.
void FileDialogAttach(HWND window, FileDialogContext* fd);
FileDialogContext* FileDialogFromWindow(HWND window);
void FileDialogDetach(HWND window);
void FileDialogBeep(FileDialogContext* fd);
int FileDialogFileExists(const char* path);    // 1 for a file, not a folder
int FileDialogFolderExists(const char* path);

// --- hooks of the common dialogs ----------------------------------------------------------
UINT_PTR CALLBACK Win2000Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK ExplorerHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK Win31Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK BrowseFolderHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The folder of a system-menu folder command into out (1040 bytes); 0 for another command.
int FolderShortcutPath(FileDialogContext* fd, int command, char* out);
// The UNC folder RunFileDialog hands to the old-style hook (empty: none).
void SetHandedOverFolder(const char* folder);
void SetUpAddedControls(FileDialogContext* fd, HWND dialog, HWND hookDialog, int kind);
void ReplaceNameEdit(FileDialogContext* fd, HWND dialog, int kind);
void OpenChosenForEdit(FileDialogContext* fd, HWND dialog, HWND hookDialog, int nameBoxId, int kind);
// The name of a system dialog: the name box's text (1148, 1152 or the replacement combo).
void ReadNameBox(HWND dialog, int id, char* out, int size);
void WriteNameBox(HWND dialog, int id, const char* text);

// --- list views and the item dialog's window ---------------------------------------------------
HWND FindShellListView(FileDialogContext* fd, HWND dialog);
void SaveListViewState(FileDialogContext* fd, HWND dialog);
void RestoreListViewState(FileDialogContext* fd, HWND dialog, HWND hookDialog);
void ApplyDateSort(HWND listView, int state);
void SubclassOldStyleLists(FileDialogContext* fd, HWND dialog);
// The host's drive-letter normalisation of an internal-text path in place (without a
// host: an upper-case drive letter).
void FileDialogNormalizeDrive(FileDialogContext* fd, char* path);
void ResortOldStyleFileList(FileDialogContext* fd, HWND list);
int VistaDialogEvent(FileDialogContext* fd, HWND dialog, int code, void* dialogObject);

// --- item dialogs --------------------------------------------------------------------------------
int VistaOpenDialog(FileDialogContext* fd, OPENFILENAMEA* record, int choose, int folder);
int VistaSaveDialog(FileDialogContext* fd, OPENFILENAMEA* record, int choose);
// The item dialog's options for OPENFILENAME flags (those of equal meaning).
DWORD MapDialogOptions(DWORD flags);
// File types of a filter list, at most maxSpecs (the list ends at the first pair with an
// empty description or pattern); a save dialog's "*.htm*" becomes "*.html" when the
// description names "*.html", else "*.htm". The texts go into buffer. Returns the count.
int VistaFilterSpecs(const char* list, int save, WCHAR* buffer, int bufferUnits, COMDLG_FILTERSPEC* specs, int maxSpecs);
// A multiple selection as "folder\0name\0...\0\0": names inside folder bare, others whole;
// a path that might not fit (four bytes a unit) ends the list. Returns the names written.
int BuildVistaMultiList(const char* folder, const WCHAR* const* paths, int count, char* out, int size);
// An IShellItem* for a file-system path (internal text), or null.
void* ShellItemFromPath(const char* path);
// The item dialog's file name as internal text ("" when none).
void VistaFileName(void* dialogObject, char* out, int size);
// Controls of the item dialog for the encoding routines (customisation interface).
void InitVistaEncodingControls(EncodingControls* c, FileDialogContext* fd, void* dialogObject, int save);
// The item dialog's folder (file-system path) and file name, joined; "" when none.
void VistaChosenPath(void* dialogObject, char* out, int size);
void VistaSetFileName(void* dialogObject, const char* name);
void VistaMoveToFolder(void* dialogObject, const char* folder);

// --- own dialogs' sorted lists ---------------------------------------------------------------
struct SortedNameEntry {
  uint32_t timeLow, timeHigh;     // last-write time
  char name[260];
};
static_assert(sizeof(SortedNameEntry) == 268, "sorted list entries are 268 bytes");
struct SortedNameList {
  FileDialogContext* owner;
  HLOCAL block;                   // movable block of capacity x 268 bytes
  uint16_t capacity;              // starts at 100, grows by 10
  uint16_t count;
};
void SortedNameListInit(SortedNameList* list, FileDialogContext* owner);
void SortedNameListFree(SortedNameList* list);
// 1 added, 0 skipped (an equal name) or out of memory.
int SortedNameListAdd(SortedNameList* list, const char* name, FILETIME time, int byName);
const SortedNameEntry* SortedNameListAt(const SortedNameList* list, int index);
// Sets the list's column width from the widest name (multiple dialog) and adds the names.
void SortedNameListFill(FileDialogContext* fd, const SortedNameList* list, HWND listBox, int multiColumn);
// The setting "SortByName" (1 without settings).
int FileDialogSortByName(const FileDialogContext* fd);
void FileDialogSetColumnWidth(FileDialogContext* fd, HWND listBox, const char* name);

// The first file name of a text: the host's parser, else a quoted name or the whole text.
void FileDialogFirstName(FileDialogContext* fd, const char* text, char* out, int size);

// --- previews of a file's head -------------------------------------------------------------------
struct FileMan;
struct FilePreview {
  FileMan* man;
  HANDLE event;
  UINT codePage;
};
// Opens path to decode as encode (0: by its byte-order mark, else the system's code page)
// into internal text of codePage. 1 when open.
int FilePreviewOpen(FilePreview* p, const char* path, uint8_t encode, int senseBom, UINT codePage);
// The next decoded bytes (at most 4 x 1024 + 16 into out); 0 at the end.
int FilePreviewRead(FilePreview* p, char* out);
void FilePreviewClose(FilePreview* p);
constexpr int FILE_PREVIEW_BLOCK = 1024;

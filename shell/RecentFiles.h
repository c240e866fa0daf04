// Recent files and the shared histories: the file history with its 20 recent-file
// records, the folder and program histories of the helper block, and the search,
// replace, grep-file and desktop histories of the shared block. All operations work on
// the caller's SharedMemLink and a RecentDocument that describes the window's document.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/SharedMemLink.h"
#include "platform/HistoryList.h"

// What the history operations need to know of the window and its document.
struct RecentDocument {
  const char* name;        // the document's name (internal text); empty or null: none
  const char* folder;      // the window's current folder (for names without a backslash)
  int kind;                // 0 file, 1 new, 2 grep result, 3 program output, 4 web page
  uint8_t encoding;        // encoding byte (EncodingKind with its line-end bits)
  uint8_t charset;
  uint8_t encodingFlags;   // the two further encoding flags, bits 0-1
  int closing;             // the window is being closed
  int noHistory;           // the window's no-history flag (some command-line starts)
  UINT codePage;           // the document's code page (search texts are converted with it)
};

struct RecentOptions {
  int keepOutOfHistory;    // stored option: opened files stay out of the history
  int longFileHistory;     // stored option: the file history may hold more than 20
  uint32_t twnetexDetail;  // bit 0x100000 admits URLs
  uint32_t lastWinPos;     // bit 1: store the frame's placement
};

// Told after the file history changed (rebuild the window's menus, broadcast 1128).
typedef void (*RecentChangedFn)(void* context);

constexpr int FILE_HISTORY_DEFAULT_MAX = 20;

// The document's full name into out (at least 1040 bytes): the name itself for a URL
// ("http:", "https:", "ftp:") or a name with a backslash, else folder + "\" + name;
// empty when the folder alone is longer than 258 bytes. Returns its length.
int RecentFullName(const RecentDocument* doc, char* out, int outBytes);
int IsUrlName(const char* name);
// Index of the document among the 20 recent-file records, or -1. tooLong (optional):
// the full name has 259 bytes or more. fileIndex (optional): its file-history index or
// -1, looked up under the list's lock.
int FindRecentFile(SharedMemLink* link, const RecentDocument* doc, int* tooLong, int* fileIndex);
// Records the document as the most recent file; 1 when the file history changed.
int UpdateRecentFileEntry(SharedMemLink* link, const RecentDocument* doc, const RecentOptions* options,
                          RecentChangedFn changed, void* context);
// The caret line and column (and with lastWinPos bit 1 the frame's placement: left,
// top, width, height, kind 2 normal or 3 maximized) into both tables.
struct RecentView {
  int line, column, row, rowPositionLow;
  int window[5];
};
int StoreViewInHistory(SharedMemLink* link, const RecentDocument* doc, const RecentOptions* options,
                       const RecentView* view);
// The stored caret of the document for a window that reopens it: 0 when nothing is to
// be restored (saveLastPos off, no name, the output pane busy, a selection), -1 when the
// file history has no line for it or the line lies beyond lastLine, else the line (and
// the column). Mapping through folds and moving the caret is the caller's.
int RestoreCaretFromHistory(SharedMemLink* link, const RecentDocument* doc, int saveLastPos, int hasSelection,
                            int lastLine, int* column);
// The stored line of the document (and column when asked), or -1 when none.
int GetStoredCaret(SharedMemLink* link, const RecentDocument* doc, int* column);
// The stored placement of the first file record with one: rect as left, top, right,
// bottom. 1 when found.
int GetWindowRectFromHistory(SharedMemLink* link, const RecentDocument* doc, RECT* rect, int* maximized);

int IsKeptSwapFileValid(SharedMemLink* link, int n);
// The file-history record of recent-file record n takes the kept-swap values of kept (its
// times, sizes, check value, flags, table offset, font size value, font face and swap path),
// or loses them (kept null), so that a history kept longer than the 20 records still names
// the kept file. 1 when the record was found and written.
int StoreKeptSwapInHistory(SharedMemLink* link, int n, const RECENT_FILE_RECORD* kept);
void DeleteKeptSwapFile(SharedMemLink* link, int n);
void DeleteFileHistoryEntry(SharedMemLink* link, int n);
// Kept swap files of the 20 records, then every "tar*.tmp" in swapFolder (may be null).
void DeleteLeftoverSwapFiles(SharedMemLink* link, const char* swapFolder);
// The same for a caller that already holds the file history's lock.
void DeleteLeftoverSwapFilesHeld(SharedMemLink* link, const char* swapFolder);
void ClearFileHistory(SharedMemLink* link, const char* swapFolder);
// mode 0 asks whether pinned entries go too (owner of the box), 1 keeps them, 2 removes
// them. Returns 0 when the question was cancelled.
int ClearHistoryList(HistoryRef list, int mode, HWND owner);
int ClearSearchHistory(SharedMemLink* link, int mode, HWND owner);
int ClearReplaceHistory(SharedMemLink* link, int mode, HWND owner);
int ClearGrepFileHistory(SharedMemLink* link, int mode, HWND owner);

int AddSearchHistory(SharedMemLink* link, const char* text, UINT codePage, int hold);
int AddReplaceHistory(SharedMemLink* link, const char* text, UINT codePage, int hold);
// A path without two leading backslashes or a drive gets currentFolder + "\" in front.
int AddGrepFileHistory(SharedMemLink* link, const char* path, const char* currentFolder);
int AddExecProgramHistory(SharedMemLink* link, const char* text);
int AddFolderHistory(SharedMemLink* link, const char* folder);
int AddDesktopHistory(SharedMemLink* link, const char* path);
void RemoveFolderHistoryAt(SharedMemLink* link, int n);
int GetFolderHistoryPinned(SharedMemLink* link, int n);
int HasShortKeptSwapName(SharedMemLink* link, int n);
int IsRecentFileInSync(SharedMemLink* link, const uint8_t* fileRecord, int n);

// Builds a file record for name (UTF-16) with no kept swap data into out (at least
// 2n + 96 bytes). Returns len.
uint32_t MakeFileRecord(uint8_t* out, const uint16_t* name, int n, int32_t flags);

// Case-insensitive (ASCII letters only; double-byte characters compared whole) equality
// of two internal texts.
int InternalTextEqualNoCase(const char* a, const char* b);

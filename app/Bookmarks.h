// The editor window's side of the bookmarks: "Add bookmark..." (455) and "Edit
// bookmark..." (456) with the "Edit bookmark" dialog, opening a bookmark from the menu
// (2560 + n, and the files of a folder list 3840 + n), and the recent desktop (1792 + n)
// and project (1920 + n) items. The bookmarks themselves are one record list in the
// shared block that every editor and the explorer pane read; it is saved to the settings
// after every change.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them (done or refused), 0 for any other.
int RunBookmarkCommand(EditorInstance* instance, uint16_t command);
int AddBookmarkCommand(EditorInstance* instance, const char* path, const char* name);
int EditBookmarksCommand(EditorInstance* instance, HWND owner);
// 2560 + n: bookmark n; 3840 + n: file n of the folder list last shown in the menu. The
// path goes to target as the explorer's open request, or opens here when it is null.
int OpenBookmarkItem(EditorInstance* instance, int command, HWND target);
int OpenRecentProjectItem(EditorInstance* instance, int command);
// Opens (path, or one chosen in the file dialog) or saves (save, a name chosen in the
// dialog) a project in this window's explorer pane, which is shown or made first and set
// to its project mode. 1 when the request went to the pane.
int ExplorerProjectDialog(EditorInstance* instance, int save, const char* path);
// The explorer's open request: a file opens through the open routine (a new editor
// unless this window is empty), a folder or a wildcard shows the open dialog there.
int OpenPathRequest(EditorInstance* instance, const char* path);
// The shared bookmark list into "Tarnwick.dat\Bookmark", and the panes told.
void SaveBookmarkSettings(EditorInstance* instance);

// The histories the editor keeps, as the settings pages and the exit-time cleanup see them:
// whether one holds anything (a page enables its Delete button by it) and deleting it. Most
// live in the shared blocks of all editor processes; every deletion is told to the other
// editor windows where they show or cache the history.
//
// A deletion's mode: HISTORY_ASK asks, when pinned ("resident on history") records exist,
// whether they go too; HISTORY_KEEP_PINNED keeps them; HISTORY_ALL deletes everything.
#pragma once
#include <windows.h>

struct SettingsContext;

enum HistoryDeleteMode : int { HISTORY_ASK = 0, HISTORY_KEEP_PINNED = 1, HISTORY_ALL = 2 };

bool HasFileHistory(SettingsContext* context);
// The file history, the 20 recent-file records with their kept copies and the nine folder
// names; then the window's history menus are rebuilt and the other windows told. 0 when the
// question was cancelled.
int DeleteFileHistory(SettingsContext* context, HWND owner, int mode);
bool HasSearchHistory(SettingsContext* context);
int DeleteSearchHistory(SettingsContext* context, HWND owner, int mode);
bool HasReplaceHistory(SettingsContext* context);
int DeleteReplaceHistory(SettingsContext* context, HWND owner, int mode);
bool HasGrepFileHistory(SettingsContext* context);
int DeleteGrepFileHistory(SettingsContext* context, HWND owner, int mode);
bool HasExecProgramHistory(SettingsContext* context);
void DeleteExecProgramHistory(SettingsContext* context);
// Only the resident process holds the clipboard history: without it nothing can be said or
// erased (quiet 0 says so in a box).
bool HasClipboardHistory(SettingsContext* context);
void ClearClipboardHistory(SettingsContext* context, HWND owner, int quiet);
bool HasDesktopHistory(SettingsContext* context);
void ClearDesktopHistory(SettingsContext* context);
bool HasProjectHistory(SettingsContext* context);
void ClearProjectHistory(SettingsContext* context);
bool HasMarks(SettingsContext* context);
void ClearMarks(SettingsContext* context);

// A "tar*.tmp" of the swap folder that is no kept copy of a recent file and that no running
// editor holds open; with remove set, that file is deleted. Stops at the first file held
// open (its owner may hold the rest too) and answers false.
bool ProbeLeftoverTempFile(SettingsContext* context, int remove);
// A kept copy named by one of the 20 recent-file records, or a leftover file as above.
bool HasLeftTemporaryFiles(SettingsContext* context);
void DeleteLeftoverTempFiles(SettingsContext* context);

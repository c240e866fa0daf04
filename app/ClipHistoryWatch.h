// The resident window's side of the clipboard history: it watches the clipboard (the
// viewer chain, or the format listener with SPECIAL_CLIPBOARD_LISTENER), records each
// change into the history, answers the editors' requests (pop, get, clear, free all,
// query, and the brackets 1192/1193 around their own writes), and loads and saves the
// history file. Everything runs on the resident window's thread.
//
// Changes the resident process makes itself (a pop, a get, the dialog's Get) are counted
// in the suppression counter and not recorded; a notice that never comes is replaced by
// reading the clipboard after 5 s.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct ClipHistory;

// Where a copy counts as the user's work in the editor: an editor window, the mail
// program's windows, or a dialog of this thread (the history dialog's own Get).
bool IsEditorOrOwnWindow(EditorInstance* instance, HWND window);
// The list (allocated on the first clipboard change, loaded from the file then).
ClipHistory* ResidentClipHistory();
// The size limit and the same-content switch from the settings.
void ClipHistApplySettings(EditorInstance* instance);

// Joins the watch (and reads the current clipboard with the listener); leaves it; joins it
// again (the method may have changed).
void JoinClipboardWatch(EditorInstance* instance);
void LeaveClipboardWatch(EditorInstance* instance);
void ResumeClipboardViewer(EditorInstance* instance);
// Timer 116 and the dialog's start: a next viewer that died without telling makes the
// window join the chain again.
void CheckClipboardChain(EditorInstance* instance, const char* traceWho);

// The messages of the history (notices, the chain, 1145, 1153, 1154, 1192, 1193, 1214,
// 1215) and its timers 112, 125 and 126: true when taken, the answer in *result.
bool ClipHistoryMessage(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result);
bool ClipHistoryTimer(EditorInstance* instance, UINT_PTR id);

// The suppression counter: up (timer 125) before the resident process writes the
// clipboard itself, down when its notice came.
void SuppressClipHist(EditorInstance* instance, int on);
int ClipHistSuppressed();
// Waits up to 5 s for the notice of a write (letting sent messages through); 0 when it
// never came (the clipboard was read then).
int WaitClipboardNotice(EditorInstance* instance);
// Puts the "BOX" marker on the open clipboard when box is set.
void SetBoxMarker(uint32_t box);
// The clipboard-sync pending byte cleared and the sync event set.
void ClipHistSyncDone(EditorInstance* instance);

// Entry index (0 the newest) on the clipboard and moved to the front, as a get does.
// 1 done; 0 when there is no such entry or the clipboard could not be opened.
int PutClipHistEntryOnClipboard(EditorInstance* instance, int index);
// Frees every entry; with auto save the history files of both places are deleted.
void FreeClipHistory(EditorInstance* instance);
// Saves (when the history was loaded in this process and auto save is on) and frees it.
void SaveAndFreeClipHistory(EditorInstance* instance);
// Deletes the history file in both places.
void DeleteClipHistFiles();
// The list's redraw after a recorded change is the dialog's (ClipHistoryDialog.cpp).
void SetClipHistoryDialog(HWND dialog);
HWND ClipHistoryDialogWindow();

// ClipHistoryDialog.cpp: command 230 of the resident window.
void ClipHistoryDialogCommand(EditorInstance* instance);

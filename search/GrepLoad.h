// Load mode and grep-replace: every target file loaded into the window as a document,
// searched (or replaced) by the replace-all loop, saved after a grep-replace, with the
// checks before a grep-replace, the preview and save prompts and the closing report.
// Load mode serves grep-replace, the additional rule and the "No limit" line setting.
#pragma once
#include <windows.h>
#include "search/GrepState.h"

// Refuses (0, after the three-line message) a grep-replace whose backups would go into
// a folder relative to each file while subfolders are searched; else 1.
int CheckGrepReplaceBackup(GREP_STATE* state);
// The grep dialog's OK for grep-replace: the Files field, the dotless question, the
// confirmation dialog 1624. 1 accepted (replace, backup, preview set), 0 refused.
int ValidateGrepReplace(GREP_STATE* state, HWND dialog);
// The file loop of load mode inside RunGrep (after the shared preparation).
void RunGrepLoadMode(GREP_STATE* state);
// After the progress dialog finished: the collected result text into the document and,
// for grep-replace, the report.
void FinishGrepLoadMode(GREP_STATE* state);

INT_PTR CALLBACK ConfirmGrepReplaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SaveReplacedFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

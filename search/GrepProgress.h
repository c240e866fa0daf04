// The grep's dialogs around a run: the modeless progress dialog (file, count, Stop,
// the detail box with the status lines, "Dont auto &Close"), the same template as "Last
// grep status", and the warning that lists the files with lines over the limit.
#pragma once
#include <windows.h>
#include "search/GrepState.h"

// Creates the progress dialog owned by the window's frame (none in standard-output mode).
void OpenGrepProgress(GREP_STATE* state);
// The file being searched (drive letter normalised).
void ShowGrepProgressFile(GREP_STATE* state, const char* path);
// Appends a status line to the detail box while detail is shown.
void AppendGrepProgressDetail(GREP_STATE* state, const char* text);
// The end of a run: the dialog closes, or stays as a report with its own message loop
// until it is closed (detail shown, "Dont auto &Close", no macro, the window visible).
void FinishGrepProgress(GREP_STATE* state);
// The over-limit warning (dialog 1679) once when files were recorded; the count becomes 0.
void ShowOverLimitWarning(GREP_STATE* state, HWND owner);
// "Last grep status": the status text of the last run in the progress template, modal.
void ShowLastGrepStatus(GREP_STATE* state, const char* statusText);
// Invalidates and redraws the window and all its children, depth first.
void RedrawWindowTree(HWND window);

INT_PTR CALLBACK GrepProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OverLimitWarningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

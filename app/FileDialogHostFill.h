// The file dialogs of an editor window reach the window, the live settings and the shared
// blocks through the instance's FileDialogHost and its HistoryAccess; this fills both
// from the instance. The window's file commands call RunWindowFileDialog and
// ChooseWindowFileDialog, which refill the host first: the frame, the text window and the
// shared blocks come into being after the instance.
#pragma once
#include <windows.h>

struct EditorInstance;

void FillFileDialogHost(EditorInstance* instance);
// The open (FDMODE_OPEN), insert, close-and-open, save-as and append-save commands: the
// dialog the setting "OpenDlg" chooses; 1 chosen (instance->fileDialog holds the path or
// list and the options), 2 cancelled or failed.
int RunWindowFileDialog(EditorInstance* instance, int mode);
// A plain pick-one-file dialog for the window (settings, macro, bookmark files ...): out
// of 1040 bytes gets the full path; 1 when chosen, else 0.
int ChooseWindowFileDialog(EditorInstance* instance, const char* filterPatterns, char* out, int save,
                           const char* defaultExt, const char* title, HWND owner);

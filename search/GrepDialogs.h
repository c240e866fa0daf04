// The grep dialogs: the new type (a dialog of its own with a folder box) and the old type
// (the system's classic open-file dialog with a template of the grep's controls, whose
// folder list chooses the folder). Both serve grep and grep-replace, and at OK store what
// the run needs (search state, shared options, shared target) after a dry run found at
// least one target file.
#pragma once
#include <windows.h>
#include "search/GrepState.h"

// 1 for OK, 0 otherwise (the window's grep result count then -2).
int RunNewGrepDialog(GREP_STATE* state);
int RunOldGrepDialog(GREP_STATE* state);

INT_PTR CALLBACK NewGrepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK OldGrepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows (or hides) the replace box and the grep-replace options.
void ToggleGrepReplaceMode(GREP_STATE* state, HWND dialog);
// The output box: Auto, Single, Same tab group, Output pane (or why it is not offered).
void FillOutputCombo(GREP_STATE* state, HWND dialog);
// The encoding box: "auto select" and the 26 encodings, each with its kind as item data.
void FillEncodingCombo(HWND combo, int selectedKind);

// Private message of the dialogs: re-check the warnings (wParam the box), or with wParam
// IDC_GREP_FILES apply the rules of the Files field.
constexpr UINT GREP_MSG_DIALOG_CHECK = 1208;
constexpr int GREP_SYSMENU_ENVIRONMENT = 81;

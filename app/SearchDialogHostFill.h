// The editor window's side of the find and replace dialogs beyond the search itself: the
// key names on their search buttons, their Help button and the remembered states of
// "Limit selected area".
#pragma once
#include "shell/EditorInstance.h"

struct SearchHost;

// Fills those callbacks and puts the remembered states into the host's settings; called
// by FillSearchHost after the settings were read.
void FillSearchDialogCallbacks(EditorInstance* instance, SearchHost* host);

// What the find, replace and list dialogs share: the window's key names behind the
// dialog's search buttons (with the window's extended-keys and layout switches), and the
// editor's help at a context id, owned by the active window (the dialog asking).
void ShowWindowSearchKeys(EditorInstance* instance, HWND dialog);
void ShowEditorHelpAt(EditorInstance* instance, int context);

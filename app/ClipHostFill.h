// The editor window's side of its clipboard and of inserting a file: the ClipHost and
// InsertFileHost records filled from the instance.
#pragma once
#include "shell/EditorInstance.h"

// The window opens the clipboard; the resident process's window and its history switch
// come from the shared settings; out-of-memory reports go through the window's message
// box. The edit-mode add-in is never present in a 64-bit editor; the box paste runs
// without a progress window until the window has one.
void FillClipHost(EditorInstance* instance, ClipHost* host);
// The load settings and file-manager owner of the window's live settings; the open dialog
// asks for the file; messages go through the window's message box.
void FillInsertFileHost(EditorInstance* instance, InsertFileHost* host);

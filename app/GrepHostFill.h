// The editor window's side of the grep: its GrepHost filled from the instance — the
// settings, the shared fields and histories, the error dialogs, new editor processes,
// the remembered folder and the start options of a new window. The document, frame and
// pane callbacks stay null (their fall-backs apply) until the window code sets them.
#pragma once
#include "app/EditorInstance.h"
#include "search/GrepState.h"

void FillGrepHost(EditorInstance* instance, GrepHost* host);

// Starts a new editor process by this program's full path with the arguments; the start
// code (32 or more: started).
int StartOwnProgram(EditorInstance* instance, const char* arguments);

// The editor window's side of the grep: its GrepHost filled from the instance — the
// settings, the shared fields and histories, the error dialogs, new editor processes,
// the remembered folder and the start options of a new window, the frame while a grep
// runs, and (app/GrepHostLoad.cpp) the document of load mode and grep-replace.
#pragma once
#include "shell/EditorInstance.h"
#include "search/GrepState.h"

void FillGrepHost(EditorInstance* instance, GrepHost* host);
// The document callbacks: loading and saving target files, the end of load mode, the
// result lines, the grep configuration, the "(current content)" copy, the output pane.
void FillGrepHostDocument(EditorInstance* instance, GrepHost* host);
// While load mode runs: the frame disabled again after a modal box enabled it.
void KeepGrepFrameDisabled(EditorInstance* instance);

// The grep statements of a running macro (macro/MacroHost.h): the window's grep for the
// request, a MacroGrepOutcome (app/MacroGrepFill.cpp).
struct MacroHost;
struct MacroGrepRequest;
int RunMacroGrep(MacroHost* host, const MacroGrepRequest* request);

// Starts a new editor process by this program's full path with the arguments; the start
// code (32 or more: started).
int StartOwnProgram(EditorInstance* instance, const char* arguments);

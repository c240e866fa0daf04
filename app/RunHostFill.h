// The editor window's side of its program runs: the RunHost record filled from the
// instance (document name and caret, the output going in through the edit engine, new
// editor windows for "/O"), made on the first run and freed with the window.
#pragma once
#include "shell/EditorInstance.h"

struct RunState;

// The window's run state with its host; null when it cannot be allocated (reported).
RunState* WindowRunState(EditorInstance* instance);
void FreeWindowRunState(EditorInstance* instance);
// A window started with "/O" runs the request of its command line into its own document.
void KeepStartupRun(EditorInstance* instance, const EditorCommandLine* options);
void RunStartupRequest(EditorInstance* instance);
// An editor started at the end of a pipe reads what comes through it into its document
// (RunStartupRequest does, once per process).
bool StartupInputIsPipe(EditorInstance* instance);
// Execute program (the dialog, then the run it asks for); 1 when the command is that one.
int RunProgramCommand(EditorInstance* instance, uint16_t command);

// The editor window's side of macro execution: its MacroHost record filled from the
// instance, with the window's message boxes and file-error reports as the callbacks.
#pragma once
#include "app/EditorInstance.h"
#include "macro/MacroHost.h"

// Fills what the instance has now: its windows, the shared blocks, the command-context
// bytes of instance->macroRun, the program folder, the message and beep callbacks, the
// caret and rows of the view, the live settings and the documents' names. The window's
// own routines answer only the caret move, the selection's cancel and the modified
// flag; the text, search and open callbacks stay null (their fall-backs apply) until
// the window code sets them; the code pages and folder settings stay as they are.
void FillMacroHost(EditorInstance* instance, MacroHost* host);

// The editor window's side of macro execution: its MacroHost record filled from the
// instance, with the window's message boxes and file-error reports as the callbacks.
#pragma once
#include "app/EditorInstance.h"
#include "macro/MacroHost.h"

// Fills what the instance has now: its windows, the shared blocks, the command-context
// bytes of instance->macroRun, the program folder and the message callbacks. The view,
// text, search, open and settings callbacks stay null (their fall-backs apply) until the
// window code sets them; the code pages and folder settings stay as they are.
void FillMacroHost(EditorInstance* instance, MacroHost* host);

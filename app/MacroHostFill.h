// The editor window's side of macro execution: its MacroHost record filled from the
// instance, with the window's message boxes and file-error reports as the callbacks.
#pragma once
#include "shell/EditorInstance.h"
#include "macro/MacroHost.h"

// Fills what the instance has now: its windows, the shared blocks, the command-context
// bytes of instance->macroRun, the program folder, the message and beep callbacks, the
// caret and rows of the view, the live settings, the documents' names, the search, the
// text callbacks and the window routines of MacroHostEdit.cpp; the open callbacks stay
// null (their fall-backs apply); the code pages and folder settings stay as they are.
void FillMacroHost(EditorInstance* instance, MacroHost* host);

// The text callbacks (insert, typed characters, the selection's delete and cancel) and the
// window routines that edit or move the caret (lines, words, pages, undo groups, going to
// a line, copying, the modified flag, drawing off and on, reloading in an encoding, saving
// under a name); *handled false for any other routine.
void FillMacroHostEditing(MacroHost* host);
int64_t MacroEditAction(EditorInstance* instance, int action, MacroActionArgs* args, bool* handled);

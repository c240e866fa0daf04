// The command dispatcher: every command number of an editor window, from a menu, a key,
// a toolbar button, the mouse or a macro, runs through ExecuteCommand.
#pragma once
#include <stdint.h>

#include "config/CommandNumbers.h"

struct EditorInstance;

// Runs one command on the window. A command that does nothing sets the window's
// last-command result (what a macro reads) to 0.
void ExecuteCommand(EditorInstance* instance, uint16_t command);

// Closes the window at once: its placement is kept when the settings ask for it and the
// frame is destroyed. The save question comes with the window commands, which then stand
// in front of this.
void CloseEditorWindowNow(EditorInstance* instance);

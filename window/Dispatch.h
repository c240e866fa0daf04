// The command dispatcher: every command number of an editor window, from a menu, a key,
// a toolbar button, the mouse or a macro, runs through ExecuteCommand.
#pragma once
#include <stdint.h>

#include "config/CommandNumbers.h"

struct EditorInstance;

// Runs one command on the window: the prologue (window/CommandGate.h), the key-macro
// record, the command, and what its edits left to do (scroll ranges, the selection shown).
// A command that is cancelled or does nothing sets the window's last-command result (what
// a macro reads) to 0.
void ExecuteCommand(EditorInstance* instance, uint16_t command);

// While a search dialog of the window runs its own loop: the dialog comes forward, with
// the focus where it last stood in it.
void BringSearchDialogForward(EditorInstance* instance);

// Closes the window at once: its placement is kept when the settings ask for it and the
// frame is destroyed. The save question comes with the window commands, which then stand
// in front of this.
void CloseEditorWindowNow(EditorInstance* instance);

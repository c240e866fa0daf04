// The caret commands of the command table run on a view: the window's command handler
// offers every command here first, and the text window turns the caret keys that no key
// assignment took into these commands.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "edit/Caret.h"

// Runs command (a CMD_ number) count times where a count applies (count < 1 counts 1).
// 1 when the command is a caret command (it ran, or beeped because it could not move);
// 0 without a view to move; COMMAND_NOT_MINE for any other command, the view untouched.
int RunCaretCommand(TextView* v, int command, int count);

// The text window got the focus: the caret is created and placed (with no document shown
// yet, the window makes it when one is: UpdateCaret); losing it destroys the caret
// (CaretOnKillFocus).
void CaretOnSetFocus(TextView* v);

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

// The editing and caret commands the dispatcher carries out itself (window/DispatchEdit.cpp):
// 1 when the command is one of them; *next receives a number to run instead.
int RunEditCommand(EditorInstance* instance, uint16_t command, uint16_t* next);
// The window and view commands it carries out itself (window/DispatchWindow.cpp), and the
// commands of parts this window does not have (divided views, panes, desktops, tab
// mode), which are refused the way the window refuses what it cannot do.
int RunWindowViewCommand(EditorInstance* instance, uint16_t command);
// WMX_TOPMOST_CHANGED: in tab mode a window that is a top-level frame of its own takes the
// topmost state of its group's front window; the always-on-top button shows it.
void FollowGroupTopmost(EditorInstance* instance);

// The link commands, the environment's bar switches, the wrap-column modes and full
// screen (window/DispatchKeys.cpp).
int RunKeyMenuCommand(EditorInstance* instance, uint16_t command);

// The key macro's side of a handler: the dispatcher's command item withdrawn, or replaced.
void Unrecord(EditorInstance* instance);
void RecordCodeBytes(EditorInstance* instance, const uint8_t* bytes, int count);
void RecordCommandItem(EditorInstance* instance, uint16_t command);
// A macro runs in the window.
bool MacroRunsHere(EditorInstance* instance);

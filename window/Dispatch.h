// The command dispatcher: every command number of an editor window, from a menu, a key,
// a toolbar button, the mouse or a macro, runs through ExecuteCommand.
#pragma once
#include <stdint.h>

struct EditorInstance;

// Command numbers this layer routes itself.
enum WindowCommand : uint16_t {
  CMD_SAVE_AND_EXIT = 9,
  CMD_EXIT = 10,
  CMD_DELETE = 45,
  CMD_UNDO = 35,
  CMD_REDO = 36,
  CMD_COPY = 40,
  CMD_PASTE = 41,
  CMD_CUT = 42,
  CMD_NEXT_WINDOW = 61,
  CMD_MENU1 = 69,
  CMD_SELECT_LINE = 122,
  CMD_SHOW_LINE_NUMBERS = 136,
  CMD_DIVIDE_WINDOW = 140,
  CMD_BROWSE_MODE = 187,
  CMD_PREVIOUS_WINDOW = 120,
  CMD_RULER = 348,
  CMD_RANGE_EDIT_IN = 355,
  CMD_RANGE_EDIT_OUT = 356,
  CMD_LEFT_MARGIN_FOR_FOLDING = 374,
  CMD_RANGE_EDIT_FOLDABLE = 400,
  CMD_FULL_SCREEN = 415,
  CMD_CLOSE_NO_QUESTION = 3074,
  CMD_RELOAD_IN_ENCODING = 4096,
};

// Runs one command on the window. A command that does nothing sets the window's
// last-command result (what a macro reads) to 0.
void ExecuteCommand(EditorInstance* instance, uint16_t command);

// Closes the window at once: its placement is kept when the settings ask for it and the
// frame is destroyed. The save question comes with the window commands, which then stand
// in front of this.
void CloseEditorWindowNow(EditorInstance* instance);

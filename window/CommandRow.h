// A command table: rows {first, last, handler, flags} that hold every number a window can
// be sent (from a menu, a key, a toolbar or bar button, the mouse or a macro). The
// dispatcher (window/Dispatch.h) and the gate's refusals (window/CommandGate.h) read the
// window's own table (window/CommandTable.h) through the instance, which is given it when
// it is made; a test may give an instance a table of its own.
#pragma once
#include <stdint.h>

#include "config/CommandNumbers.h"

struct EditorInstance;

// Carries the command out and answers (CommandAnswer, config/CommandNumbers.h):
// COMMAND_DONE (the macro's last result is the handler's to set); COMMAND_NOT_NOW, the
// family refuses the number in the window's state; COMMAND_NOT_MINE, the family has no such
// command (its row holds the number wrongly). On either refusal the next row that holds the
// number is tried; with none left the last result is 0, and the window keeps which refusal
// it was (CommandInputState::lastAnswer). *next: a number to run instead, through the gate.
typedef int (*CommandHandler)(EditorInstance* instance, uint16_t command, uint16_t* next);

enum CommandRowFlags : uint32_t {
  // The command's own item leaves the key macro before it runs: what it does is recorded
  // by the command it leads to (a menu's choice, the caret's move).
  CMDROW_UNRECORD = 0x01,
  // Refused (a beep) while the document is still being loaded: saving, printing, the
  // registered macros, the settings dialogs.
  CMDROW_REFUSED_WHILE_LOADING = 0x02,
  // Refused while the window is being made its group's visible tab: what would load,
  // close or print the document being shown.
  CMDROW_REFUSED_WHILE_SWITCHING = 0x04,
  // Only moves the caret: all a macro in its caret-only mode takes, and taken while a
  // search dialog runs its own loop.
  CMDROW_CARET_MOVE = 0x08,
  // Taken while a search dialog runs its own loop though it is no caret move (selecting,
  // copying, marking, viewing); every other command activates the dialog instead.
  CMDROW_SEARCH_LOOP = 0x10,
  // Runs without the free-memory test: saving and ending windows must work when memory
  // is short.
  CMDROW_NO_MEMORY_TEST = 0x20,
};

struct CommandRow {
  CommandNumber first;
  CommandNumber last;   // a range of list entries (recent files, bookmarks) shares a row
  CommandHandler run;
  uint32_t flags;       // CommandRowFlags
};

struct CommandRowTable {
  const CommandRow* rows;   // in the order they are tried
  int count;
};

// The first row of the table after `after` (nullptr: from the start) that holds the number;
// nullptr when none does (or there is no table).
const CommandRow* FindCommandRowIn(const CommandRowTable* table, uint16_t command, const CommandRow* after = nullptr);
// The flags of every row that holds the number, together (0 for a number without a row).
uint32_t CommandFlagsIn(const CommandRowTable* table, uint16_t command);

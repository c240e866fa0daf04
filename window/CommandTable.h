// The one table of an editor window's commands: every number a menu, a key, a toolbar or
// bar button, the mouse or a macro can send has a row {first, last, handler, flags}
// (window/CommandRow.h). The dispatcher (ExecuteCommand) looks the number up here and
// nowhere else; a number without a row is a dropped command, which a test of the menus,
// keys, bars and macro names finds. The table stands above every family it names; the
// window is given it when it is made (window/WindowRooms.h).
#pragma once
#include <stdint.h>

#include "window/CommandRow.h"

// The window's table.
const CommandRowTable* WindowCommandTable();
// The rows in the order they are tried; *count receives their number.
const CommandRow* CommandTableRows(int* count);
// The first row after `after` (nullptr: from the start) that holds the number; nullptr
// when none does.
const CommandRow* FindCommandRow(uint16_t command, const CommandRow* after = nullptr);

#include "window/CommandGate.h"

#include "window/CommandRow.h"

#include "shell/AppShell.h"
#include "config/CommandNumbers.h"
#include "platform/MessageBoxHook.h"

const char kNotEnoughMemoryMessage[] =
    "Not enough memory.\nCan not execute command.\n\nPlease back-up original file or save as different filename "
    "current text.\nAnd, please end Vessa Editor promptly. ";
const char kUndoWhileTypingMessage[] = "Can not undo when input string at recording.";

// The classes of a number are flags of its rows in the command table
// (window/CommandTable.cpp): a command is classed where it is routed.
int IsCommandBlocked(const CommandRowTable* table, uint32_t state, uint16_t command) {
  const uint32_t flags = CommandFlagsIn(table, command);
  if ((state & GATE_LOADING) && (flags & CMDROW_REFUSED_WHILE_LOADING)) return 1;
  if ((state & GATE_SWITCHING) && (flags & CMDROW_REFUSED_WHILE_SWITCHING)) return 1;
  return 0;
}

int IsCaretMoveCommand(const CommandRowTable* table, uint16_t command) {
  return (CommandFlagsIn(table, command) & CMDROW_CARET_MOVE) ? 1 : 0;
}

int IsMemoryTestExempt(const CommandRowTable* table, uint16_t command) {
  return (CommandFlagsIn(table, command) & CMDROW_NO_MEMORY_TEST) ? 1 : 0;
}

int MemoryReserveProbe(HWND window) {
  // Straight from the local heap: the checked allocator would show its own box for a
  // block that is only a test and is never used.
  HLOCAL probe = LocalAlloc(LMEM_FIXED, MEMORY_TEST_BYTES);
  if (probe) {
    LocalFree(probe);
    return 1;
  }
  g_fMemoryError = 1;
  HWND owner = window ? GetLastActivePopup(window) : nullptr;
  PlatformMessageBoxA(owner, kNotEnoughMemoryMessage, nullptr, MB_ICONERROR);
  return 0;
}

void RunGatedCommand(CommandGate* gate, uint16_t command) {
  uint32_t state = gate->state(gate);
  if (state & GATE_MOUSE_CAPTURE) return;
  for (;;) {
    if (state & GATE_CLOSING) return;
    if ((state & GATE_SEARCH_LOOP) && !IsCommandAllowedWhileSearching(gate->table, command)) {
      if (gate->toSearchDialog) gate->toSearchDialog(gate);
      return;
    }
    if (IsCommandBlocked(gate->table, state, command)) {
      gate->beep(gate);
      return;
    }
    if (gate->prepare) gate->prepare(gate, command);
    if ((state & GATE_CARET_ONLY) && !IsCaretMoveCommand(gate->table, command)) {
      gate->beep(gate);
      return;
    }
    if ((gate->specialFlags & SPECIAL_CAREFUL_MEMORY) && !IsMemoryTestExempt(gate->table, command) &&
        !gate->memoryProbe(gate))
      return;
    if (command == CMD_UNDO && (state & GATE_RECORDING_TEXT)) {
      gate->message(gate, kUndoWhileTypingMessage);
      return;
    }
    gate->record(gate, command);
    uint16_t next = 0;
    gate->run(gate, command, &next);
    if (!next) return;
    // The number that runs instead goes through the prologue again, its record included;
    // a drag that took the capture meanwhile ends the chain.
    state = gate->state(gate);
    if (state & GATE_MOUSE_CAPTURE) return;
    command = next;
  }
}

bool IsCommandAllowedWhileSearching(const CommandRowTable* table, uint16_t command) {
  return (CommandFlagsIn(table, command) & (CMDROW_CARET_MOVE | CMDROW_SEARCH_LOOP)) != 0;
}

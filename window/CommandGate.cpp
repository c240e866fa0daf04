#include "window/CommandGate.h"

#include "search/SearchLinks.h"

#include "shell/AppShell.h"
#include "config/CommandNumbers.h"
#include "platform/MessageBoxHook.h"

const char kNotEnoughMemoryMessage[] =
    "Not enough memory.\nCan not execute command.\n\nPlease back-up original file or save as different filename "
    "current text.\nAnd, please end Vessa Editor promptly. ";
const char kUndoWhileTypingMessage[] = "Can not undo when input string at recording.";

namespace {

bool In(uint16_t command, const uint16_t* list, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (list[i] == command) return true;
  return false;
}

}  // namespace

int IsCommandBlocked(uint32_t state, uint16_t command) {
  static const uint16_t kWhileLoading[] = {
      CMD_SAVE_AS, CMD_SAVE,         CMD_APPEND_SAVE,   CMD_SAVE_AND_EXIT,    CMD_SAVE_AND_EXIT_ALL,
      CMD_PRINT,   CMD_RESTORE_DESKTOP, CMD_EXECUTE_MACRO, CMD_SAVE_ALL,      CMD_SAVE_ALL_UPDATED,
      CMD_SAVE_LF_ONLY, CMD_FILETYPE_CONFIG, CMD_ENVIRONMENT, CMD_OUTLINE};
  static const uint16_t kWhileSwitching[] = {CMD_LOAD, CMD_PRINT, CMD_RESTORE_DESKTOP, CMD_CLOSE_FILE,
                                             CMD_BACKUP_ENVIRONMENT};
  if ((state & GATE_LOADING) &&
      (In(command, kWhileLoading, sizeof kWhileLoading / sizeof *kWhileLoading) || IsMacroCommand(command)))
    return 1;
  if ((state & GATE_SWITCHING) && In(command, kWhileSwitching, sizeof kWhileSwitching / sizeof *kWhileSwitching))
    return 1;
  return 0;
}

int IsCaretMoveCommand(uint16_t command) {
  if (command >= CMD_CURSOR_UP && command <= CMD_LAST_UPDATED) return 1;
  static const uint16_t kMoves[] = {
      CMD_PREVIOUS_POSITION, CMD_MOVE_TO_WORD_BOTTOM, CMD_MOVE_TO_WORD_TOP, CMD_MOVE_TO_OPEN_BRACE,
      CMD_MOVE_TO_CLOSE_BRACE, CMD_HALF_NEXT_PAGE,   CMD_HALF_PREV_PAGE,   CMD_WORD_RIGHT_2,
      CMD_GO_LOGICAL_LINE_TOP, CMD_GO_LOGICAL_LINE_END, CMD_EDIT_MARK_DOWN, CMD_EDIT_MARK_UP,
      CMD_SCROLL_UP_2,         CMD_SCROLL_DOWN_2,    CMD_TO_BOTTOM_OF_LINE_2, CMD_BACK_TAB,
      CMD_FORWARD_TAB,         CMD_JUMP_TO_TAG};
  return In(command, kMoves, sizeof kMoves / sizeof *kMoves) ? 1 : 0;
}

int IsMemoryTestExempt(uint16_t command) {
  static const uint16_t kExempt[] = {CMD_SAVE_AS, CMD_SAVE, CMD_EXIT, CMD_EXIT_ALL, CMD_SAVE_AND_EXIT_ALL,
                                     CMD_EXIT_ALL_NEXT, CMD_SAVE_AND_EXIT_ALL_NEXT, CMD_SAVE_ALL_NEXT, CMD_SAVE_ALL,
                                     CMD_SAVE_ALL_UPDATED, CMD_SAVE_ALL_UPDATED_NEXT, CMD_EXIT_RULED,
                                     CMD_EXIT_ALL_RULED, CMD_EXIT_ALL_RULED_NEXT};
  return In(command, kExempt, sizeof kExempt / sizeof *kExempt) ? 1 : 0;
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
    if (IsCommandBlocked(state, command)) {
      gate->beep(gate);
      return;
    }
    if (gate->prepare) gate->prepare(gate, command);
    if ((state & GATE_CARET_ONLY) && !IsCaretMoveCommand(command)) {
      gate->beep(gate);
      return;
    }
    if ((gate->specialFlags & SPECIAL_CAREFUL_MEMORY) && !IsMemoryTestExempt(command) && !gate->memoryProbe(gate))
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

bool IsCommandAllowedWhileSearching(uint16_t command) {
  return IsCommandAllowedInSearchLoop(command, IsCaretMoveCommand(command), 0) != 0;
}

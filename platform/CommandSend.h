// The one way the program asks an editor window (its own, another editor's, the resident
// window) to run a command number from outside the dispatcher: as WM_COMMAND to the
// window, so that the window takes it the way it takes its menu item's (the frame's holds
// while a print or a DDE conversation runs through it, a search dialog's loop, then the
// dispatcher's gate). Inside the dispatcher a handler runs another number itself
// (ExecuteCommand, window/Dispatch.h).
#pragma once
#include <windows.h>
#include <stdint.h>

enum CommandTiming {
  COMMAND_NOW,      // sent: done when the call returns (for another process's window, once it ran there)
  COMMAND_QUEUED,   // posted: runs when the window's queue reaches it (a handler that must
                    // return first, a window that may be busy, a chain of windows)
};

// False when the command could not be handed over (no such window, a full queue).
inline bool RunCommandIn(HWND window, uint16_t command, CommandTiming when) {
  if (!window) return false;
  if (when == COMMAND_QUEUED) return PostMessageW(window, WM_COMMAND, command, 0) != FALSE;
  if (!IsWindow(window)) return false;
  SendMessageW(window, WM_COMMAND, command, 0);
  return true;
}

/*
 * Connects the mark commands and the window's opening and closing to the marks list. The mark host
 * is fetched anew on each call, so nothing is kept here between calls. Without a host a command
 * beeps, while rebinding and detaching silently do nothing.
 */
#include "window/MarkCommands.h"

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "window/WindowParts.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "lists/Marks.h"

namespace {

MarkHost* Marks(EditorInstance* instance) {
  return WindowMarkHost(instance);
}

// A window without the editors' table (the resident process, a failed link) only beeps.
int WithMarks(EditorInstance* instance, void (*run)(MarkHost*)) {
  if (MarkHost* host = Marks(instance)) run(host);
  else ErrorBeep(instance);
  // The result is 1 after the beep too: a refused command still counts as taken.
  return 1;
}

}  // namespace

int MarkLineCommand(EditorInstance* instance) { return WithMarks(instance, ToggleMark); }
int MarkListCommand(EditorInstance* instance) { return WithMarks(instance, ShowMarkList); }
int MarkedLineUpCommand(EditorInstance* instance) { return WithMarks(instance, GoPrevMark); }
int MarkedLineDownCommand(EditorInstance* instance) { return WithMarks(instance, GoNextMark); }

int RunMarkCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_MARK_LINE: return MarkLineCommand(instance);
    case CMD_MARK_LIST: return MarkListCommand(instance);
    case CMD_MARKED_LINE_UP: return MarkedLineUpCommand(instance);
    case CMD_MARKED_LINE_DOWN: return MarkedLineDownCommand(instance);
    // Differs from the 1 of a command that ran or beeped, so the caller can tell a foreign number.
    default: return COMMAND_NOT_MINE;
  }
}

void RebindWindowMarks(EditorInstance* instance) {
  if (MarkHost* host = Marks(instance)) RebindMarksToWindow(host);
}

void DetachWindowMarks(EditorInstance* instance) {
  if (MarkHost* host = Marks(instance)) DetachMarksFromWindow(host);
}

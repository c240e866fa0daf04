// The window and view commands that the dispatcher carries out itself, and the commands
// of parts this window does not have: those are refused the way the window refuses what it
// cannot do (the error beep, a result of 0 for a macro).
#include "app/AppShell.h"
#include "app/EditorInstance.h"
#include "app/WindowWrappers.h"
#include "text/CaretPlace.h"
#include "window/Dispatch.h"
#include "window/WindowLayout.h"

namespace {

void NotAvailable(EditorInstance* instance) {
  ErrorBeep(instance);
  instance->macroRun.lastResult = 0;
}

// Print, print and close, desktops and the outline pane: their parts are not in this
// window.
bool IsCommandOfAbsentPart(uint16_t command) {
  switch (command) {
    case CMD_PRINT:
    case CMD_PRINT_AND_CLOSE:
    case CMD_SAVE_DESKTOP:
    case CMD_RESTORE_DESKTOP:
    case CMD_SAVE_AS_DESKTOP:
    case CMD_OPEN_DESKTOP:
    case CMD_OUTLINE_PANE:
    case CMD_SYNC_OUTLINE_PANE:
      return true;
    default:
      return false;
  }
}

void PaneHostMissing(EditorInstance* instance, uint16_t command) {
  const bool explorer = command == CMD_EXPLORER_PANE || command == CMD_SWITCH_EXPLORER_PANE;
  ShowMessageEx(instance, explorer ? "Create File maneger pane error.(1)" : "Create Output-pane error.(1)", nullptr,
                MB_ICONERROR);
  instance->macroRun.lastResult = 0;
}

void SwitchReadOnly(EditorInstance* instance) {
  instance->edit.readOnly = !instance->edit.readOnly;
  instance->editing.readOnly = instance->edit.readOnly;
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void AlwaysOnTop(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (!top) return;
  const bool topmost = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  SetWindowPos(top, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SwitchFreeCursor(EditorInstance* instance) {
  if (instance->client.browseMode) {
    MessageBeep(MB_OK);
    return;
  }
  ConfigFields& c = instance->config.live.fields.config;
  c.FreeCursor = c.FreeCursor ? 0 : 1;
  if (instance->doc.text.rows) instance->doc.text.layout.freeCursor = c.FreeCursor;
  TextView* v = &instance->caret;
  MoveCaretToColumn(v, v->nRow, v->nDispCol, PLACE_SCROLL);
  UpdateScrollBarsAndHBar(instance);
}

}  // namespace

int RunWindowViewCommand(EditorInstance* instance, uint16_t command) {
  if (IsCommandOfAbsentPart(command)) {
    NotAvailable(instance);
    return 1;
  }
  switch (command) {
    case CMD_EXPLORER_PANE:
    case CMD_SWITCH_EXPLORER_PANE:
    case CMD_OUTPUT_PANE:
    case CMD_SWITCH_OUTPUT_PANE:
      PaneHostMissing(instance, command);
      return 1;
    case CMD_READ_ONLY:
      SwitchReadOnly(instance);
      return 1;
    case CMD_ALWAYS_ON_TOP:
      AlwaysOnTop(instance);
      return 1;
    case CMD_FREE_CURSOR:
      SwitchFreeCursor(instance);
      return 1;
    case CMD_REDRAW:
      UpdateScrollBarsAndHBar(instance);
      if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr,
                                            RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
      return 1;
    default:
      return 0;
  }
}

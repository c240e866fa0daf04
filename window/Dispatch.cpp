#include "window/Dispatch.h"

#include "app/AppShell.h"
#include "app/EditorInstance.h"
#include "app/WindowPlacement.h"
#include "text/CaretCommands.h"
#include "window/DispatchSearch.h"
#include "window/MenuParts.h"
#include "window/TextWindowSetup.h"
#include "window/WindowLayout.h"

void ExecuteCommand(EditorInstance* instance, uint16_t command) {
  ClientPart* client = &instance->client;
  if (client->inactive || instance->fClosing) return;
  instance->macroRun.lastResult = 1;
  switch (command) {
    case CMD_EXIT:
    case CMD_QUIT_UNASKED:
      CloseEditorWindowNow(instance);
      break;
    case CMD_LINE_NUMBERS:
      ToggleLineNumbers(instance);
      break;
    case CMD_RULER:
      ToggleRuler(instance);
      break;
    case CMD_BROWSE_MODE:
      ToggleBrowseMode(instance);
      break;
    case CMD_RANGE_EDIT_IN:
      SetRangeEditState(instance, 1, 1);
      break;
    case CMD_RANGE_EDIT_OUT:
      SetRangeEditState(instance, 0, 0);
      break;
    case CMD_RANGE_EDIT_FOLDABLE_AREA:
      SetRangeEditState(instance, 1, 2);
      break;
    default:
      // The user menus, the menu of all commands and the bookmark popup.
      if (HandleMenuCommand(instance, command)) break;
      // Caret movement and the commands of the caret.
      if (RunCaretCommand(&instance->caret, command, 1)) break;
      if (RunSearchWindowCommand(instance, command)) break;
      // The other commands come with the command table and their handlers.
      instance->macroRun.lastResult = 0;
      break;
  }
}

void CloseEditorWindowNow(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  if (!frame || instance->fClosing) return;
  if (!instance->fResident && instance->config.live.fields.env.LastWinPos) {
    RECT r;
    int maximised = 0;
    if (GetFramePlacementForSave(frame, &r, &maximised)) SaveLastWinPos(&r, maximised);
  }
  instance->fClosing = 1;
  DestroyWindow(frame);
}

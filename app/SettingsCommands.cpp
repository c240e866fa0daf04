#include "app/SettingsCommands.h"

#include "config/CommandNumbers.h"
#include "dialogs/CharCodeDialog.h"
#include "dialogs/MacroRegistration.h"
#include "dialogs/SettingsContext.h"
#include "shell/EditorInstance.h"

int RunSettingsDialogCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_SHOW_CHARACTER_CODE:
      // A click on the status bar's code field places the dialog at the mouse.
      ShowCharCodeCommand(ContextOfInstance(instance), instance->statusBar.clickHandling);
      return 1;
    case CMD_REGISTER_MACRO:
      MacroRegistrationDialog(ContextOfInstance(instance));
      return 1;
    default:
      return 0;
  }
}

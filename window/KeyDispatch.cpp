#include "window/KeyDispatch.h"
#include "window/KeyCommand.h"

#include "platform/CommandSend.h"
#include "window/TextWindowSetup.h"

#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/KeyMacroRecord.h"
#include "window/CommandGate.h"
#include "window/Dispatch.h"

int ExecuteKeyCommand(EditorInstance* instance, UINT virtualKey, uint32_t flags, int* ran) {
  if (ran) *ran = 0;
  int command = KeyToCommand(instance, virtualKey, flags);
  if (!command) return 0;
  DiscardKeyMessages();
  if (instance->keys.macroCaretOnly && MacroRunsHere(instance) && !IsCaretMoveCommand(instance->commands, (uint16_t)command)) {
    ErrorBeep(instance);
    return command < 8000 ? command : 0;
  }
  command = MapCloseFileCommand(instance, command);
  if (ran) *ran = 1;
  RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
  return command < 8000 ? command : 0;
}

void RunMouseSlot(EditorInstance* instance, int index) {
  if (index < 0 || index > 2 || !instance->shared.link.helper) return;
  const uint16_t command = ReadKeySlot(instance->shared.link.helper, KEYSLOT_MOUSE + index);
  // Select line runs at once (through the gate all the same): sent, it would come after
  // the button's own messages.
  if (command == CMD_SELECT_LINE) ExecuteCommand(instance, command);
  else if (command) RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
}

// In a grep result a double click jumps to the file of the line ("Tagjump by double-click",
// on unless bit 8 of "GrepDlg" is set) instead of running the mouse assignment.
void OnTextDoubleClick(EditorInstance* instance) {
  if (instance->edit.docKind == 2 && !(PackGrepDlg(&instance->config.live.fields.env) & 0x100)) {
    RunCommandIn(instance->hwndFrame, CMD_TAG_JUMP, COMMAND_NOW);
    return;
  }
  RunMouseSlot(instance, 0);
}
void OnTextRightClick(EditorInstance* instance) { RunMouseSlot(instance, 1); }
void OnTextTripleClick(EditorInstance* instance) { RunMouseSlot(instance, 2); }

int OnTextRightDoubleClick(EditorInstance* instance) {
  const uint16_t command = instance->shared.link.helper ? ReadKeyExWord(instance->shared.link.helper, 5) : 0;
  if (!command) return 0;
  RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
  return 1;
}

int OnTextMiddleButton(EditorInstance* instance, POINT client) {
  const uint16_t command = instance->shared.link.helper ? ReadKeyExWord(instance->shared.link.helper, 2) : 0;
  if (!command) {
    // No command given to the button: its own action, the auto-scroll.
    StartAutoScroll(instance, client);
    return 0;
  }
  RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
  return 1;
}

int OnTextExtraButton(EditorInstance* instance, int button) {
  if (button < 0 || button > 1 || !instance->shared.link.helper) return 0;
  const uint16_t command = ReadKeyExWord(instance->shared.link.helper, 3 + button);
  if (!command) return 0;
  RunCommandIn(instance->hwndFrame, command, COMMAND_QUEUED);
  return 1;
}

int OnTrayDoubleClick(EditorInstance* instance) {
  const uint16_t command = instance->shared.link.helper ? ReadKeyExWord(instance->shared.link.helper, 0) : 0;
  if (!command || !instance->hwndFrame) return 0;
  RunCommandIn(instance->hwndFrame, command, COMMAND_NOW);
  return 1;
}

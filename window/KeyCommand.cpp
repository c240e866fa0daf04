#include "window/KeyCommand.h"

#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"

uint16_t KeyToCommand(EditorInstance* instance, UINT virtualKey, uint32_t flags) {
  const TarnwickSharedMem* block = instance ? instance->shared.link.helper : nullptr;
  if (!block) return 0;
  int shift, ctrl;
  if (flags & 0xFFFF) {
    shift = IsKeyDown(instance, VK_SHIFT) ? 1 : 0;
    ctrl = IsKeyDown(instance, VK_CONTROL) ? 1 : 0;
  } else {
    shift = (flags & KEYFLAG_SHIFT) ? 1 : 0;
    ctrl = (flags & KEYFLAG_CTRL) ? 1 : 0;
  }
  const int alt = (flags & KEYFLAG_ALT) ? 1 : 0;
  return KeyTableCommand(block, instance->config.live.fields.env.NotCUA, virtualKey, shift, ctrl, alt);
}

int MapCloseFileCommand(EditorInstance* instance, int command) {
  if (command != CMD_CLOSE_FILE || !(instance->config.live.fields.env.TabEdit & 1)) return command;
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  const int group = instance->nTabGroup;
  if (!view || group < 0 || group >= TAB_GROUP_COUNT) return command;
  return view->tabGroups[group].windowCount > 1 ? CMD_EXIT : command;
}

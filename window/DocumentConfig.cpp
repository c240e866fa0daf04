#include "window/DocumentConfig.h"

#include "window/Ime.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "config/ConfigChoice.h"
#include "platform/Messages.h"
#include "window/WindowLayout.h"

namespace {

// 1 when the name differs from the one last given; the name is kept as the one in use.
bool TakeDocumentConfigName(EditorInstance* instance) {
  char name[CONFIG_NAME_BYTES];
  DocumentConfigName(&instance->config, name);
  bool changed = strcmp(name, instance->documentConfigName) != 0;
  lstrcpynA(instance->documentConfigName, name, sizeof instance->documentConfigName);
  return changed;
}

// The text window's own path for a configuration change: held back while switching is,
// skipped in a window on a temporary configuration.
void SwitchWindowConfig(EditorInstance* instance) {
  SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
}

}  // namespace

void ChooseDocumentConfig(EditorInstance* instance) {
  if (!instance->hwndClient) return;
  TakeDocumentConfigName(instance);
  SwitchWindowConfig(instance);
  ApplyImeStartMode(instance);
}

int ReapplyFileTypeConfig(EditorInstance* instance) {
  if (!instance->hwndClient || !TakeDocumentConfigName(instance)) return 0;
  SwitchWindowConfig(instance);
  ReflowWholeDocument(instance);
  return 1;
}

#include "dialogs/Help.h"

#include "dialogs/SettingsContext.h"
#include "search/KeywordHelp.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"

void ShowHelp(SettingsContext* context, uint32_t contextId) {
  EditorInstance* instance = context ? context->instance : nullptr;
  if (!instance || !instance->program || !instance->program->windowTagJump) return;
  TAGJUMP_HOST* host = instance->program->windowTagJump(instance);
  if (host) OpenHelpContext(host, contextId, instance->hwndFrame);
}

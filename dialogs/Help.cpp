/*
 * Finds the tag jump host of the context's instance and hands it on; without context, instance or
 * host nothing happens.
 */
#include "dialogs/Help.h"

#include "dialogs/SettingsContext.h"
#include "search/KeywordHelp.h"
#include "shell/EditorInstance.h"
#include "window/WindowParts.h"

void ShowHelp(SettingsContext* context, uint32_t contextId) {
  EditorInstance* instance = context ? context->instance : nullptr;
  if (!instance) return;
  TAGJUMP_HOST* host = WindowTagJump(instance);
  if (host) OpenHelpContext(host, contextId, instance->hwndFrame);
}

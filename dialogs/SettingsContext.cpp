/*
 * Makes, finds and frees the one settings context a window has. The pointer in
 * instance->settingsContext is the whole state: null means the next request allocates, and freeing
 * sets it back to null, so a second free does nothing.
 */
#include "dialogs/SettingsContext.h"

#include "dialogs/DialogControls.h"
#include "shell/EditorInstance.h"
#include "platform/CheckedAlloc.h"

SettingsContext* ContextOfInstance(EditorInstance* instance) {
  if (!instance) return nullptr;
  if (!instance->settingsContext) {
    // LPTR zero-fills the block, so the fields not set below start as 0 or null.
    auto* context = static_cast<SettingsContext*>(TW_ALLOC(LPTR, sizeof(SettingsContext)));
    if (!context) return nullptr;
    context->instance = instance;
    context->settings = &instance->config;
    instance->settingsContext = context;
  }
  return instance->settingsContext;
}

void FreeSettingsContext(EditorInstance* instance) {
  if (!instance || !instance->settingsContext) return;
  // Before the block goes, since the font's handle is kept in it.
  FreePageFixedFont(instance->settingsContext);
  TW_FREE(instance->settingsContext);
  instance->settingsContext = nullptr;
}

SettingsRecord* LiveSettings(SettingsContext* context) { return &context->settings->live; }
SettingsRecord* SnapshotSettings(SettingsContext* context) { return &context->settings->snapshot; }

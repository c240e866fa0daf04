// An editor instance for tests of window code, linked to blocks of its own memory
// instead of the shared ones.
#pragma once
#include <memory>
#include <vector>

#include "shell/EditorInstance.h"
#include "platform/HelperBlock.h"
#include "platform/SharedMem.h"
#include "app/InstanceLife.h"

// An instance linked to blocks of its own memory, not to the shared ones.
struct LocalLinkedInstance {
  std::vector<uint8_t> helperBytes = std::vector<uint8_t>(sizeof(TarnwickSharedMem));
  std::vector<uint8_t> viewBytes = std::vector<uint8_t>(sizeof(TarnwickShareMem2ex));
  std::unique_ptr<EditorInstance> instance = std::make_unique<EditorInstance>();
  LocalLinkedInstance() {
    ConstructEditorInstance(instance.get());
    instance->shared.link.helper = helper();
    instance->shared.link.view = view();
    instance->shared.link.helperBytes = static_cast<uint32_t>(helperBytes.size());
  }
  ~LocalLinkedInstance() {
    FreeSettingsRecord(&instance->config.live);
    FreeSettingsRecord(&instance->config.snapshot);
  }
  TarnwickSharedMem* helper() { return reinterpret_cast<TarnwickSharedMem*>(helperBytes.data()); }
  TarnwickShareMem2ex* view() { return reinterpret_cast<TarnwickShareMem2ex*>(viewBytes.data()); }
  EditorInstance* get() { return instance.get(); }
};

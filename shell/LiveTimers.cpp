#include "shell/LiveTimers.h"

#include "shell/EditorInstance.h"

namespace {

bool Bit(const uint32_t* set, UINT_PTR id) { return id < 256 && (set[id >> 5] & (1u << (id & 31))); }

}  // namespace

void StartEditorTimer(EditorInstance* instance, UINT_PTR id, UINT ms) {
  HWND window = instance->hwndClient;
  if (!window || !SetTimer(window, id, ms, nullptr)) return;
  if (id < 256) instance->mouse.liveTimers[id >> 5] |= 1u << (id & 31);
}

void StopEditorTimer(EditorInstance* instance, UINT_PTR id) {
  if (HWND window = instance->hwndClient) KillTimer(window, id);
  if (id < 256) instance->mouse.liveTimers[id >> 5] &= ~(1u << (id & 31));
}

int EditorTimerLive(const EditorInstance* instance, UINT_PTR id) { return Bit(instance->mouse.liveTimers, id); }

int EditorLiveTimersOf(const EditorInstance* instance, UINT* ids, int capacity) {
  int n = 0;
  for (UINT id = 0; id < 256; ++id)
    if (Bit(instance->mouse.liveTimers, id)) {
      if (n < capacity) ids[n] = id;
      ++n;
    }
  return n;
}

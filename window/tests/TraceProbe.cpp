// WindowTraceProbe.dll: a test library loaded into a running editor. When the editor's
// process ends, the library is detached with the process memory still whole, and copies
// the message trace the program exports into the block the test created: what the
// windows took up to their last message.
#include <windows.h>

#include "window/tests/TraceProbe.h"

namespace {

TraceProbeBlock* g_block;

void CopyTrace() {
  HMODULE program = GetModuleHandleW(nullptr);
  auto* ring = reinterpret_cast<const MSGTRACE_ENTRY*>(GetProcAddress(program, "g_MsgTrace"));
  auto* oldest = reinterpret_cast<const volatile LONG*>(GetProcAddress(program, "g_nMsgTraceIndex"));
  if (!g_block || !ring || !oldest) return;
  g_block->oldest = *oldest;
  memcpy(g_block->ring, ring, sizeof g_block->ring);
  InterlockedExchange(&g_block->copied, 1);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kTraceProbeBlockName);
    if (mapping)
      g_block = static_cast<TraceProbeBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TraceProbeBlock)));
  } else if (reason == DLL_PROCESS_DETACH && reserved) {
    // reserved is set when the process ends, not when the library is freed.
    CopyTrace();
  }
  return TRUE;
}

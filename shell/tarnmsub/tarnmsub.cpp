// TARNMSUB.DLL: hands every process that loads it the same zero-filled block, a named
// page-file mapping that lives as long as any process has it mapped. The mapping is
// made on the first call rather than in DllMain, which must not do such work.
#include <windows.h>

#include "platform/HelperBlock.h"

#ifndef TARNMSUB_BLOCK_BYTES
#define TARNMSUB_BLOCK_BYTES HELPERMEM_SIZE
#endif
#ifndef TARNMSUB_MAPPING_NAME
#define TARNMSUB_MAPPING_NAME HELPERMEM_MAPPING_NAME
#endif

namespace {
HANDLE g_hMapping;
void* volatile g_pBlock;
CRITICAL_SECTION g_csOpen;
}  // namespace

extern "C" void* GetTarnwickSharedMem() {
  if (g_pBlock) return g_pBlock;
  EnterCriticalSection(&g_csOpen);
  if (!g_pBlock) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, TARNMSUB_BLOCK_BYTES,
                                        TARNMSUB_MAPPING_NAME);
    if (mapping) {
      void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, TARNMSUB_BLOCK_BYTES);
      if (view) {
        g_hMapping = mapping;
        g_pBlock = view;
      } else {
        CloseHandle(mapping);
      }
    }
  }
  LeaveCriticalSection(&g_csOpen);
  return g_pBlock;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    InitializeCriticalSection(&g_csOpen);
  } else if (reason == DLL_PROCESS_DETACH && !reserved) {
    // At process end (reserved non-null) the system drops the view and handle itself.
    if (g_pBlock) UnmapViewOfFile(g_pBlock);
    if (g_hMapping) CloseHandle(g_hMapping);
    g_pBlock = nullptr;
    g_hMapping = nullptr;
    DeleteCriticalSection(&g_csOpen);
  }
  return TRUE;
}

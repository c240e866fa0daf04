// The library: its entry and its nine exports. The exports only forward to the editor
// window a macro names; the editor reaches the pane through the resident process.
#include <new>
#include <string.h>

#include "explorerpane/ExplorerPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"

namespace {

// GetProject answers in one buffer of the library: every call overwrites the last answer.
char g_projectAnswer[PROJECT_PATH_BYTES];

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_explorerPaneModule = module;
    BindPaneRegistryApi(module);
  }
  return TRUE;
}

extern "C" {

__declspec(dllexport) IPaneExtension* CreatePaneExtensionInstance(unsigned hostVersion) {
  if (hostVersion < EXPLORER_PANE_HOST_GATE) return nullptr;
  void* memory = TW_ALLOC(LPTR, sizeof(EXPLORERPANE_SV));
  if (!memory) return nullptr;
  return new (memory) EXPLORERPANE_SV();
}

__declspec(dllexport) LRESULT GetWindowHandle(HWND editor) { return SendExportRequest(editor, PANEREQ_EXP_GETWINDOW, 0); }

__declspec(dllexport) LRESULT SetMode(HWND editor, int mode) {
  return SendExportRequest(editor, PANEREQ_EXP_SETMODE, static_cast<LPARAM>(mode & 0xFFFF));
}

__declspec(dllexport) LRESULT GetMode(HWND editor) { return SendExportRequest(editor, PANEREQ_EXP_GETMODE, 0); }

__declspec(dllexport) LRESULT LoadProject(HWND editor, const char* path) {
  if (!WindowOfThisProcess(editor)) return 0;
  return SendExportRequest(editor, PANEREQ_EXP_LOADPROJECT, reinterpret_cast<LPARAM>(path));
}

__declspec(dllexport) LRESULT SaveProject(HWND editor, const char* path) {
  if (!WindowOfThisProcess(editor)) return 0;
  return SendExportRequest(editor, PANEREQ_EXP_SAVEPROJECT, reinterpret_cast<LPARAM>(path));
}

__declspec(dllexport) const char* GetProject(HWND editor) {
  if (!WindowOfThisProcess(editor)) return nullptr;
  memset(g_projectAnswer, 0, sizeof g_projectAnswer);
  SendExportRequest(editor, PANEREQ_EXP_GETPROJECT, reinterpret_cast<LPARAM>(g_projectAnswer));
  g_projectAnswer[sizeof g_projectAnswer - 1] = 0;
  return g_projectAnswer;
}

__declspec(dllexport) LRESULT GetUpdated(HWND editor) { return SendExportRequest(editor, PANEREQ_EXP_GETUPDATED, 0); }

// A marker for the editor's macro-library loader.
__declspec(dllexport) void STARTUNIMACRO(void*) {}

}  // extern "C"


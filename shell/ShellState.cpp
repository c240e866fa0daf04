// The process-wide values of the shell, and the late set-up of OLE and the common
// controls: one place below the window, so the windows and the program share them
// without the window reaching up into the program.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "shell/AppShell.h"

EditorInstance* g_pInstance = nullptr;

int g_fHangCheckPending = 0;
int g_fMemoryError = 0;
char* g_pszStartDirectory = nullptr;

char g_szProgramCommand[32];
int g_fNonJapaneseKeyboard = 1;
UINT g_uPrivateMessage, g_uWheelMessage, g_uTaskbarCreated;

int g_fOleInitialized = 0;

int EnsureOleInitialized() {
  if (!g_fOleInitialized && SUCCEEDED(OleInitialize(nullptr))) g_fOleInitialized = 1;
  return g_fOleInitialized;
}

void EnsureCommonControls() {
  static int done = 0;
  if (done) return;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  done = InitCommonControlsEx(&controls) ? 1 : 0;
}

void ReleaseStartMutex(EditorInstance* instance) {
  if (!instance->hStartMutex) return;
  ReleaseMutex(instance->hStartMutex);
  CloseHandle(instance->hStartMutex);
  instance->hStartMutex = nullptr;
}

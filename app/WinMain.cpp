// Program entry of Vessa.exe.
#include <windows.h>
#include <ole2.h>
#include <string.h>

#include "shell/AppShell.h"
#include "window/WindowParts.h"
#include "app/Program.h"
#include "config/KeyFile.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/WindowWrappers.h"
#include "window/TabSwitch.h"
#include "window/WindowProcs.h"
#include "app/InstanceLife.h"
#include "app/Document.h"

// The static instance of this process.
static EditorInstance g_instance;

static DWORD g_mainThreadId;

// A fault anywhere from the start signal on: the crash report and its box, then, when it
// was the window's own thread, the chance to save the document; the process ends with 1.
// A fault during the report or the save comes back here and ends the process at once.
static LONG WINAPI EditorCrashFilter(EXCEPTION_POINTERS* info) {
  static volatile LONG entered;
  if (InterlockedExchange(&entered, 1)) ExitProcess(1);
  CrashHandler(info);
  if (!g_instance.fResident && GetCurrentThreadId() == g_mainThreadId) EmergencySaveAfterCrash(&g_instance);
  ExitProcess(1);
}

// --- entry -----------------------------------------------------------------------------------

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, LPWSTR, int showCmd) {
  ProgramModule = module;
  g_mainThreadId = GetCurrentThreadId();
  BindRegistryApi();

  // The command line without the program name, as internal text.
  const WCHAR* wide = GetCommandLineW();
  if (*wide == L'"') {
    ++wide;
    while (*wide && *wide != L'"') ++wide;
    if (*wide) ++wide;
    else wide = L"";
  } else {
    while (*wide && *wide != L' ' && *wide != L'\t') ++wide;
  }
  while (*wide == L' ' || *wide == L'\t') ++wide;
  size_t units = wcslen(wide);
  char* commandLine = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(units * 4 + 4)));
  if (!commandLine) ExitProcess(0);
  if (units) WideToInternal(commandLine, wide, static_cast<int>(units + 1));

  if (!RunHangCheck(commandLine)) ExitProcess(0);

  char startDirectory[1040];
  if (GetCurrentDirectoryText(sizeof startDirectory, startDirectory)) {
    size_t n = strlen(startDirectory) + 1;
    g_pszStartDirectory = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
    if (g_pszStartDirectory) memcpy(g_pszStartDirectory, startDirectory, n);
  }

  g_pInstance = &g_instance;
  ConstructEditorInstance(&g_instance);
  if (!InitAppObject(&g_instance)) ExitProcess(0);
  // The window classes come from window/, above the shell that makes the windows.
  RegisterEditorClasses(module);
  // The focus repair below the windows makes a tab visible through the tab code.
  g_pfnShowAsActiveTab = [](EditorInstance* instance) { ShowAsActiveTab(instance, 0); };
  // Memory that runs out while the first window is made ends the start with a message.
  bool started = false;
  try {
    started = InitInstance(&g_instance, module, &commandLine, showCmd, nullptr) != 0;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(__LINE__);
  }
  if (!started) {
    ExitInstance(&g_instance);
    ExitProcess(0);
  }
  InstallCrashHandler();
  SetUnhandledExceptionFilter(EditorCrashFilter);
  if (!g_instance.fHandedOver) SignalStartMainLoop(&g_instance, g_instance.hwndFrame);
  // OLE and the common controls once the window stands and the starter has its answer,
  // before the first message is handled (see EnsureOleInitialized).
  EnsureOleInitialized();
  ApplyDropModeOnceOleStands(&g_instance);
  EnsureCommonControls();
  int exitCode = RunMessageLoop(&g_instance, commandLine);
  ExitInstance(&g_instance);
  if (g_fMemoryError) {
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, "PreExec", 0);
    CloseSettingsKey(env);
  }
  TW_FREE(commandLine);
  if (g_fOleInitialized) OleUninitialize();
  ExitProcess(static_cast<UINT>(exitCode));
}

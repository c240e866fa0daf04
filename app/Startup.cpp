// Start-up of an editor instance: from a prepared instance to a running editor window
// or resident process.
#include <stdio.h>
#include <string.h>

#include "app/AppShell.h"
#include "app/Messages.h"
#include "app/SharedDat.h"
#include "config/EnvSettings.h"
#include "platform/CheckedAlloc.h"
#include "platform/ShellServices.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

char g_szProgramCommand[32];
UINT g_uPrivateMessage, g_uWheelMessage, g_uTaskbarCreated;

void ReleaseStartMutex(EditorInstance* instance) {
  if (!instance->hStartMutex) return;
  ReleaseMutex(instance->hStartMutex);
  CloseHandle(instance->hStartMutex);
  instance->hStartMutex = nullptr;
}

static int ReportSharedMemoryCode(EditorInstance* instance, uint32_t code) {
  char text[200];
  switch (code & 0xFFFF) {
    case 1: case 2: case 3: case 4:
      snprintf(text, sizeof text, "Shared memory link error.(%02u)\n", code & 0xFFFF);
      ShowMessage(instance, text);
      break;
    case 5:
      ShowMessage(instance, "Shared memory access denied error.");
      break;
    case 6:
      ShowInternalError(instance, 4696);
      break;
    case 7:
      ShowMessage(instance, "Already running different version Vessa Editor.");
      break;
    default:
      break;
  }
  return 0;
}

// Copies the parsed options into the instance and its open options.
static void ApplyOptions(EditorInstance* instance, const EditorCommandLine& options) {
  if (options.fTabStart) {
    instance->fTabStart = 1;
    instance->nTabStartMode = options.nTabStartMode;
  }
  if (options.fHoldStartSignal) instance->fHoldStartSignal = 1;
  if (options.nTabGroup != -1) instance->nTabGroup = options.nTabGroup;
  if (options.noShow) instance->nShowCmd = 0;
  if (options.nWindowMode) instance->nWindowMode = options.nWindowMode;
  if (options.fPlacementGiven) instance->fPlacementGiven[0] = 1;
  if (options.monitorPointGiven) {
    instance->optionPointGiven = 1;
    instance->optionPointX = options.monitorX;
    instance->optionPointY = options.monitorY;
  }
  if (options.rectGiven) {
    instance->optionRectGiven = 1;
    instance->optionRect[0] = options.rectX;
    instance->optionRect[1] = options.rectY;
    instance->optionRect[2] = options.rectCx;
    instance->optionRect[3] = options.rectCy;
  }
  instance->optionPlacementMark = options.placementMark;
  if (options.fStartupMacroFlag) instance->fStartupMacroFlag = 1;
  if (options.startupMacroGiven) {
    if (!instance->pszStartupMacro)
      instance->pszStartupMacro = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 1040));
    if (instance->pszStartupMacro) lstrcpynA(instance->pszStartupMacro, options.startupMacro, 1040);
  }
  for (int i = 0; i < options.macroArgCount && instance->macroRun.argCount < 31; ++i) {
    size_t n = strlen(options.macroArgs[i]) + 1;
    char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
    if (!copy) break;
    memcpy(copy, options.macroArgs[i], n);
    instance->macroRun.args[instance->macroRun.argCount++] = copy;
  }
  FileDialogContext* fd = &instance->fileDialog;
  if (options.readOnly) fd->readOnly = instance->edit.readOnly = 1;
  if (options.browse) fd->browse = 1;
  if (options.webMode) fd->webMode = static_cast<uint8_t>(options.webMode);
  if (options.encodingGiven) fd->encodingKind = static_cast<uint8_t>(options.encodingKind);
  if (options.openAsNew) fd->openAsNew = 1;
  if (options.partGiven) {
    fd->partGiven = 1;
    fd->partStart = options.partStart;
    fd->partLength = options.partLength;
    fd->partThird = options.partThird;
  }
  for (int i = 0; i < options.invalidCount; ++i) ShowInvalidOption(instance, options.invalid[i]);
}

int InitInstance(EditorInstance* instance, HINSTANCE module, char** commandLine, int showCmd, HWND parent) {
  // 1. Process-wide start.
  ReadTroubleFlags();
  instance->hwndFrame = instance->hwndClient = nullptr;
  if (!g_uPrivateMessage) {
    g_uPrivateMessage = RegisterWindowMessageW(TW_PRIVATE_MESSAGE_NAME);
    g_uWheelMessage = RegisterWindowMessageW(TW_WHEEL_MESSAGE_NAME);
    g_uTaskbarCreated = RegisterWindowMessageW(TW_TASKBAR_CREATED_NAME);
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  char name[24];
  LoadStringInternal(154, name, sizeof name - 1);
  snprintf(g_szProgramCommand, sizeof g_szProgramCommand, "%s ", name[0] ? name : "VESSA.EXE");

  const char* text = *commandLine ? *commandLine : "";
  if (strncmp(text, "/-", 2) == 0) instance->fStandby = 1;
  if (!RegisterEditorClasses(module)) return 0;

  // 2. Start mutex: a second start waits until the first window stands.
  instance->hStartMutex = CreateMutexW(nullptr, FALSE, L"TarnwickBeginV300");
  if (strncmp(text, "/&&", 3) == 0) {
    ReleaseStartMutex(instance);
    if (text[3] == 'z') instance->fNoTray = 1;
  }
  if (instance->hStartMutex && !instance->fCommonFrame) {
    DWORD wait = WaitForSingleObject(instance->hStartMutex, 15000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
      CloseHandle(instance->hStartMutex);
      instance->hStartMutex = nullptr;
    }
  }
  if (!instance->fCommonFrame) instance->nTabGroup = -1;
  instance->nTabStartMode = 0;

  // 3. Settings.
  LoadEnvSettings(&instance->config);

  // 4. Shared memory; a block made now is filled from Tarnwick.dat and Assign.dat.
  static DatContext datContext;
  static char programFolder[260];
  GetProgramFolder(programFolder);
  datContext.tabMode = instance->config.live.fields.env.TabEdit & 1;
  datContext.tabEditCommFrame = instance->config.live.fields.env.TabEditCommFrameInv ? 0 : 1;
  datContext.programFolder = programFolder;
  datContext.settings = &instance->config;
  instance->shared.link.services = &g_DatSharedServices;
  instance->shared.link.servicesContext = &datContext;
  uint32_t code = 0;
  instance->shared.link.frame = nullptr;
  OpenSharedMemory(&instance->shared.link, &code);
  if (code != 0) {
    ReleaseStartMutex(instance);
    return ReportSharedMemoryCode(instance, code);
  }
  // 6. Helper block.
  if (!OpenHelperSharedMemory(&instance->shared.link, 0)) {
    ReleaseStartMutex(instance);
    CloseSharedMemory(&instance->shared.link);
    return 0;
  }

  // 9. Resident or editor.
  EditorCommandLine* options = static_cast<EditorCommandLine*>(TW_ALLOC(LMEM_FIXED, sizeof(EditorCommandLine)));
  if (!options) {
    ReleaseStartMutex(instance);
    ShowMessage(instance, "Not Enough Memory");
    return 0;
  }
  CommandLineContext context = {instance->fResident, showCmd, 0};
  ParseEditorCommandLine(text, &context, options);
  if (options->forResident || options->residentStart) instance->fResident = 1;

  // 12. Options.
  instance->cursors[0] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
  instance->cursors[1] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  instance->cursors[2] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
  instance->fHoldStartSignal = 0;
  if (!instance->fResident || showCmd == 2 || showCmd == 7) ApplyOptions(instance, *options);
  if (showCmd == 2) instance->nWindowMode = 3;

  int state = 0;
  if (options->fileNameTooLong) {
    char tooLong[64];
    char message[1200];
    snprintf(message, sizeof message, "%s\n%s", LoadStringInternal(650, tooLong, sizeof tooLong), text);
    ShowMessage(instance, message);
  } else if (options->fileName[0]) {
    lstrcpynA(instance->edit.docPath, options->fileName, sizeof instance->edit.docPath);
    instance->edit.docKind = options->isUrl ? 4 : 1;
    state = 3;
  }
  if (options->grepKind) state = options->grepKind == kGrepRun ? 2 : 1;
  // What is left after the first file name is opened later, from the loop.
  size_t rest = strlen(text + options->restOffset);
  memmove(*commandLine, text + options->restOffset, rest + 1);
  TW_FREE(options);

  // 13. The resident process.
  if (instance->fResident) {
    if (!CreateMainWindow(instance, showCmd, parent, 0)) {
      ReleaseStartMutex(instance);
      return 0;
    }
    if (!instance->fCommonFrame && instance->shared.link.helper)
      instance->shared.link.helper->residentWindow = reinterpret_cast<uintptr_t>(instance->hwndFrame);
    ReleaseStartMutex(instance);
    return 1;
  }

  // 14. Editor: the window.
  if (!CreateMainWindow(instance, showCmd, parent, state)) {
    ReleaseStartMutex(instance);
    return 0;
  }
  ReleaseStartMutex(instance);
  PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_MACRO, 4, 0);
  UpdateWindow(instance->hwndFrame);
  instance->fPlacementGiven[0] = instance->fPlacementGiven[1] = 0;
  return 1;
}

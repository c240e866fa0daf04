// Start-up of an editor instance: from a prepared instance to a running editor window
// or resident process.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "shell/Addins.h"
#include "platform/TextUtil.h"
#include "app/Document.h"
#include "app/Program.h"
#include "app/Document.h"
#include "shell/EditorProcesses.h"
#include "config/CommandNumbers.h"
#include "platform/Messages.h"
#include "app/StartDocument.h"
#include "shell/RecentFiles.h"
#include "window/WindowParts.h"
#include "shell/SharedDat.h"
#include "shell/ShellPaths.h"
#include "shell/CommandLine.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/RegistryApi.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/LateBound.h"
#include "platform/ShellServices.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"
#include "text/TextStore.h"
#include "print/PrintCommands.h"
#include "window/WindowOrders.h"
#include "window/TextMessages.h"
#include "search/SearchShared.h"
#include "edit/InsertFile.h"

static int ReportSharedMemoryCode(EditorInstance* instance, uint32_t code) {
  char text[200];
  switch (code & 0xFFFF) {
    case 1: case 2: case 3: case 4:
      snprintf(text, sizeof text, "Shared memory link error.(%02u)\n", code & 0xFFFF);
      ShowStartupErrorDialog(text, 0, 0);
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

// An elevated start hands its command line and folder to the running (elevated) editor,
// which starts it there: 1 when that editor took it.
static int HandStartToRunningEditor() {
  HWND window = FindWindowW(EDITOR_FRAME_CLASS, nullptr);
  if (!window) return 0;
  WCHAR folder[1040];
  DWORD folderUnits = GetCurrentDirectoryW(1040, folder);
  if (folderUnits == 0 || folderUnits >= 1040) folder[folderUnits = 0] = 0;
  const WCHAR* line = GetCommandLineW();
  size_t lineUnits = wcslen(line);
  uint32_t bytes = static_cast<uint32_t>((folderUnits + 1 + lineUnits + 1) * sizeof(WCHAR) + 104);
  HANDLE block = CreateSharedMemory(bytes);
  if (!block) return 0;
  WCHAR* view = static_cast<WCHAR*>(MapSharedMemory(block));
  int taken = 0;
  if (view) {
    memcpy(view, folder, (folderUnits + 1) * sizeof(WCHAR));
    memcpy(view + folderUnits + 1, line, (lineUnits + 1) * sizeof(WCHAR));
    UnmapViewOfFile(view);
    HANDLE remote = DuplicateHandleToWindow(window, block);
    DWORD_PTR answer = 0;
    if (remote && SendMessageTimeoutW(window, WMX_START_PROCESS_HERE, reinterpret_cast<WPARAM>(remote), 0,
                                      SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &answer))
      taken = answer == 32 && IsWindow(window);
  }
  CloseHandle(block);
  return taken;
}

// Links the shared block. A block of editors that run with another elevation offers to
// retry or to change sides; 1 when linked (*created: the block was made now).
static int LinkSharedMemory(EditorInstance* instance, int* created) {
  for (;;) {
    uint32_t code = 0;
    *created = OpenSharedMemory(&instance->shared.link, &code) == 1;
    if (code == 0) return 1;
    ReleaseStartMutex(instance);
    if ((code & 0xFFFF) != SHAREOPEN_ELEVATION || !(code & SHAREOPEN_WINDOW_EXISTS))
      return ReportSharedMemoryCode(instance, code);
    bool elevated = (code & SHAREOPEN_SELF_ELEVATED) != 0;
    const char* self = elevated ? "administrator" : "basic user";
    const char* running = elevated ? "basic user" : "administrator";
    char text[600];
    snprintf(text, sizeof text,
             "Vessa Editor will run as %s.\nHowever, already stay Vessa Editor as %s.\n\n[Retry] : Run as %s, "
             "again.\n(Need terminate all Vessa Editor and resident Vessa Editor.)\n\n[Run as %s] : Change powers "
             "and continue run.\n",
             self, running, self, running);
    for (;;) {
      int answer = ShowStartupErrorDialog(text, 2, elevated);
      if (answer == 4) break;  // Retry: link again
      if (answer != 5) return 0;
      if (!elevated) {
        WCHAR program[360];
        DWORD n = GetModuleFileNameW(nullptr, program, 360);
        if (n == 0 || n >= 360) return 0;
        WCHAR arguments[2048];
        CommandLineArguments(GetCommandLineW(), arguments, 2048);
        ShellExecuteW(nullptr, L"runas", program, wcscmp(arguments, L"None") ? arguments : L"", nullptr, SW_SHOWNORMAL);
        return 0;
      }
      if (HandStartToRunningEditor()) return 0;
      char caption[64];
      MessageBoxText(nullptr, "Error occurs.", LoadStringInternal(IDS_PROGRAM_CAPTION, caption, sizeof caption),
                     MB_SETFOREGROUND | MB_ICONERROR);
    }
    instance->hStartMutex = CreateMutexW(nullptr, FALSE, L"TarnwickBeginV300");
  }
}

// A running editor from another install folder: ask whether to hand this start to it.
// 0 to go on here; 1 when the start ends (handed over or refused). *treatAsNew: no
// editor window answered, so the block counts as new.
static int CheckProgramFolder(EditorInstance* instance, int created, int* treatAsNew) {
  *treatAsNew = created;
  char own[260];
  GetModulePathName(nullptr, own, sizeof own);
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!created && view) {
    char stored[260];
    CopyTextBounded(stored, view->creatorProgramPath, sizeof stored);
    if (lstrcmpiA(stored, own) == 0) return 0;
  }
  HWND window = FindWindowW(EDITOR_FRAME_CLASS, nullptr);
  char other[260] = "";
  // The other editor may be starting itself; it is asked a few times, not for ever.
  for (int attempt = 0; window && attempt < 3; ++attempt) {
    if (GetWindowModulePath(window, other, sizeof other) && other[0]) break;
    other[0] = 0;
    Sleep(3000);
  }
  if (!window || !other[0]) {
    *treatAsNew = 1;
    return 0;
  }
  WCHAR a[MAX_PATH], b[MAX_PATH];
  WIDETEXT wa, wb;
  if (!GetLongPathNameW(WideTextOf(&wa, other), a, MAX_PATH)) lstrcpynW(a, WideTextOf(&wa, other), MAX_PATH);
  if (!GetLongPathNameW(WideTextOf(&wb, own), b, MAX_PATH)) lstrcpynW(b, WideTextOf(&wb, own), MAX_PATH);
  if (lstrcmpiW(a, b) == 0) return 0;
  ReleaseStartMutex(instance);
  char* question = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 2380));
  int answer = IDNO;
  if (question) {
    snprintf(question, 2380,
             "Cannot run Vessa Editor, because already executing Vessa Editor on another folder.\n\nAnother folder "
             "Vessa Editor:\n%s\n\nCurrent folder Vessa Editor:\n%s\n\nContinue execute by already existing "
             "Vessa Editor?",
             other, own);
    answer = AppMessageBox(instance, nullptr, question, nullptr, MB_SETFOREGROUND | MB_ICONERROR | MB_YESNO);
    TW_FREE(question);
  } else {
    AppMessageBox(instance, nullptr, "Error - IDS_ALREADY_RUNNING", nullptr, MB_ICONERROR);
  }
  if (answer == IDYES) {
    AllowSetForegroundWindow(ASFW_ANY);
    WCHAR arguments[2048];
    CommandLineArguments(GetCommandLineW(), arguments, 2048);
    NARROWTEXT line;
    ShellExecuteText(nullptr, nullptr, other, wcscmp(arguments, L"None") ? NarrowTextOf(&line, arguments) : "", nullptr,
                     SW_SHOWNORMAL);
  }
  return 1;
}

// Whether swap files of the form "tar*.tmp" lie in the folder (ending in a backslash).
static bool SwapFilesLeftIn(const WCHAR* folder) {
  WCHAR pattern[MAX_PATH + 16];
  if (!folder[0] || wcslen(folder) + 9 > MAX_PATH) return false;
  wcscpy(pattern, folder);
  wcscat(pattern, L"tar*.tmp");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do found = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

void CheckForcedTermination(EditorInstance* instance) {
  DWORD value = ReadHangCheckVer();
  // A save cut short leaves its temporary file also when no swap file was counted.
  const bool forced = value != 0xFFFFFFFF && (value & 0xFFFF) != 0;
  if (!forced && !SaveTemporariesLeft()) return;
  WCHAR folder[MAX_PATH];
  SwapFileFolder(static_cast<uint32_t>(instance->config.live.fields.env.SpecialFlags), folder);
  // The swap files, and the temporary files of saves that a forced end cut short.
  if ((SwapFilesLeftIn(folder) || SaveTemporariesLeft()) &&
      AppMessageBox(instance, nullptr,
                    "The last time Vessa Editor was terminated by force.\nDelete all leave temporary file?", nullptr,
                    MB_SETFOREGROUND | MB_YESNO) == IDYES) {
    char swapFolder[MAX_PATH * 3];
    WideToInternalN(swapFolder, folder, sizeof swapFolder);
    DeleteLeftoverSwapFiles(&instance->shared.link, swapFolder);
    DeleteLeftSaveTemporaries();
  }
  if (forced) WriteHangCheck(value & 0xFFFF0000u, 0);
}

// Tells the user, once, what the INI settings library could not read of its file: a
// file held by another program, too large or unreadable (the editor then runs on
// defaults and the file is not written over), and every run of lines it left out.
static void ReportSettingsFileTrouble(EditorInstance* instance) {
  DWORD problem = 0;
  char notice[4096];
  DWORD parts = RegistryIniReadNotice(&problem, notice, sizeof notice);
  if (!problem && !parts) return;
  char* lineEnd = strstr(notice, "\r\n");
  if (!lineEnd) return;
  *lineEnd = 0;
  const char* path = notice;
  char format[512], text[6144];
  text[0] = 0;
  size_t used = 0;
  if (problem) {
    UINT id = problem == REGINI_FILE_HELD        ? IDS_SETTINGS_FILE_HELD
              : problem == REGINI_FILE_TOO_LARGE ? IDS_SETTINGS_FILE_TOO_LARGE
                                                 : IDS_SETTINGS_FILE_UNREADABLE;
    LoadStringInternal(id, format, sizeof format);
    used = static_cast<size_t>(snprintf(text, sizeof text, format, path));
  } else {
    LoadStringInternal(IDS_SETTINGS_FILE_DAMAGED, format, sizeof format);
    used = static_cast<size_t>(snprintf(text, sizeof text, format, path));
    char lineFormat[64], linesFormat[64];
    LoadStringInternal(IDS_SETTINGS_FILE_LINE, lineFormat, sizeof lineFormat);
    LoadStringInternal(IDS_SETTINGS_FILE_LINES, linesFormat, sizeof linesFormat);
    for (char* p = lineEnd + 2; *p && used < sizeof text;) {
      char* end = strstr(p, "\r\n");
      if (!end) break;
      *end = 0;
      char* tab1 = strchr(p, '\t');
      char* tab2 = tab1 ? strchr(tab1 + 1, '\t') : nullptr;
      if (!tab2) break;
      unsigned first = strtoul(p, nullptr, 10), last = strtoul(tab1 + 1, nullptr, 10);
      int n = first == last ? snprintf(text + used, sizeof text - used, lineFormat, first, tab2 + 1)
                            : snprintf(text + used, sizeof text - used, linesFormat, first, last, tab2 + 1);
      if (n < 0) break;
      used += static_cast<size_t>(n);
      if (used + 1 < sizeof text) {
        text[used++] = '\n';
        text[used] = 0;
      }
      p = end + 2;
    }
  }
  if (used >= sizeof text) text[sizeof text - 1] = 0;
  AppMessageBox(instance, nullptr, text, nullptr, MB_SETFOREGROUND | MB_ICONWARNING | MB_OK);
}

// The editor windows of the user (the resident window not counted).
static int CountEditorFrames(EditorInstance* instance) {
  struct Count {
    EditorInstance* instance;
    int n;
  } count = {instance, 0};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        Count* c = reinterpret_cast<Count*>(p);
        if (IsEditorWindow(c->instance, w, false, false)) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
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
  // "@": the hidden editor the output pane starts for a grep; it stays out of view for
  // the whole run (its frame must not show over the editor whose pane reads its output).
  if (options.grepToStdout) g_fStdoutGrep = 1;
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
  // "/nx": an untitled window whose start-up macro has no name: it runs no new-file event.
  if (options.newWindowEmptyMacro && !instance->pszStartupMacro)
    instance->pszStartupMacro = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 1040));
  for (int i = 0; i < options.macroArgCount && instance->macroRun.argCount < 31; ++i) {
    size_t n = strlen(options.macroArgs[i]) + 1;
    char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
    if (!copy) break;
    memcpy(copy, options.macroArgs[i], n);
    instance->macroRun.args[instance->macroRun.argCount++] = copy;
  }
  FileDialogContext* fd = &instance->fileDialog;
  // The edit-mode add-in exists for the 32-bit editor only: its notice, then the document
  // opens read-only as ordinary text.
  if (options.mdocGiven) CheckEditModeAddin(1, options.mdocPath);
  if (options.readOnly) fd->readOnly = instance->edit.readOnly = 1;
  if (options.browse) fd->browseMode = 1;
  if (options.webMode) fd->urlMode = static_cast<uint8_t>(options.webMode);
  if (options.encodingGiven) fd->encode = static_cast<uint8_t>(options.encodingKind);
  if (options.openAsNew) fd->openAsNew = 1;
  if (options.partGiven) {
    fd->partOpen = 1;
    fd->partStart = options.partStart;
    fd->partLength = options.partLength;
    fd->partFlags = options.partThird;
  }
  if (options.grepReplaceP) instance->fGrepConfirmForce = 1;
  // "/c": the configuration of that name's file type (a bare "cpp" is the extension
  // itself), kept over the document's own for this window.
  if (options.configGiven && options.configName[0]) {
    char name[kCmdPathMax + 3] = "x";
    if (!strchr(options.configName, '.')) lstrcatA(name, ".");
    lstrcpynA(name + strlen(name), options.configName, kCmdPathMax + 1);
    GetFileTypeExt(name, nullptr, instance->edit.fileTypeExt, sizeof instance->edit.fileTypeExt);
  }
  for (int i = 0; i < options.invalidCount; ++i) ShowInvalidOption(instance, options.invalid[i]);
}

// The files named after the first open later, from the main loop, with the options the
// first got (the open routine clears the dialog context's copy); the "/a" arguments go
// with them unless a start-up macro takes them.
static void KeepDeferredOpenOptions(EditorInstance* instance) {
  const FileDialogContext* fd = &instance->fileDialog;
  instance->deferredReadOnly = fd->readOnly;
  instance->deferredBrowse = fd->browseMode;
  instance->deferredWebMode = fd->urlMode;
  instance->deferredEncoding = fd->encode;
  instance->deferredOpenAsNew = fd->openAsNew;
  if (instance->pszStartupMacro) return;
  for (int i = 0; i < instance->macroRun.argCount && instance->deferredArgCount < 31; ++i) {
    const char* arg = instance->macroRun.args[i];
    if (!arg) continue;
    const size_t n = strlen(arg) + 1;
    char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
    if (!copy) break;
    memcpy(copy, arg, n);
    instance->deferredArgs[instance->deferredArgCount++] = copy;
  }
}

// --- the steps of InitInstance --------------------------------------------------------------

// Step 1: what every process does once: the registered messages, late-bound calls, the
// keyboard kind and the program's command name. "/-" marks a standby editor; "/p" joins the
// batch print, and false ends a start whose batch print could not join.
static bool StartProcessWide(EditorInstance* instance, const char* text) {
  ReadTroubleFlags();
  // The version flags come before any late binding: the composition and clipboard-listener
  // wrappers refuse to call on a system they take for an old one.
  InitOsVersionFlags();
  instance->hwndFrame = instance->hwndClient = nullptr;
  if (!g_uPrivateMessage) {
    g_uPrivateMessage = RegisterWindowMessageW(TW_PRIVATE_MESSAGE_NAME);
    g_uWheelMessage = RegisterWindowMessageW(TW_WHEEL_MESSAGE_NAME);
    g_uTaskbarCreated = RegisterWindowMessageW(TW_TASKBAR_CREATED_NAME);
  }
  InitLateUser32Api();
  ThemeApiInit();
  // Japanese keyboards put the key of scan code 27 on virtual key 0xDB.
  g_fNonJapaneseKeyboard = MapVirtualKeyW(27, MAPVK_VSC_TO_VK) != 0xDB;
  char name[24];
  LoadStringInternal(IDS_PROGRAM_FILE, name, sizeof name - 1);
  snprintf(g_szProgramCommand, sizeof g_szProgramCommand, "%s ", name[0] ? name : "VESSA.EXE");
  if (strncmp(text, "/-", 2) == 0) instance->fStandby = 1;
  // A batch print waits for the batch prints of the editors started before it.
  if ((text[0] == '/' && (text[1] == 'p' || text[1] == 'P')) && !JoinPrintBatch(instance)) {
    LeavePrintBatch(instance);
    return false;
  }
  return true;
}

// Step 2: the start mutex: a second start waits until the first window stands.
static void TakeStartMutex(EditorInstance* instance, const char* text) {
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
}

// Steps 4 to 6: the shared memory (a block made now is filled from Tarnwick.dat and
// Assign.dat), the same program folder, the helper block. 1 with *fresh set when the
// blocks are new to this start (or must be treated so), 0 when the start ends here.
static int OpenStartSharedBlocks(EditorInstance* instance, int* fresh) {
  static DatContext datContext;
  static char programFolder[260];
  GetProgramFolder(programFolder);
  datContext.tabMode = instance->config.live.fields.env.TabEdit & 1;
  datContext.tabEditCommFrame = instance->config.live.fields.env.TabEditCommFrameInv ? 0 : 1;
  datContext.programFolder = programFolder;
  datContext.settings = &instance->config;
  instance->shared.link.services = &g_DatSharedServices;
  instance->shared.link.servicesContext = &datContext;
  instance->shared.link.frame = nullptr;
  int created = 0;
  if (!LinkSharedMemory(instance, &created)) return 0;

  *fresh = created;
  if (CheckProgramFolder(instance, created, fresh)) {
    CloseSharedMemory(&instance->shared.link);
    return 0;
  }

  if (!OpenHelperSharedMemory(&instance->shared.link, *fresh)) {
    ReleaseStartMutex(instance);
    CloseSharedMemory(&instance->shared.link);
    return 0;
  }
  return 1;
}

// Step 8: several files started together from one parent join one tab group.
static void NoteDoubleStart(EditorInstance* instance, const char* text) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  const EnvFields& env = instance->config.live.fields.env;
  if ((env.TabEdit & 1) && (env.TabEditEx2 & 0x40) && ((env.TabEdit >> 13) & 3) != 1 && text[0] && text[0] != '/' &&
      !HasFileArgument(instance, text)) {
    DWORD parent = GetParentProcessId();
    DWORD now = GetTickCount();
    if (parent && parent == helper->parentProcessId && now - helper->parentStartTick < 1000) instance->fDoubleStart = 1;
    helper->parentProcessId = parent;
    helper->parentStartTick = now;
  }
}

// Step 9: resident or editor, from the parsed command line. The record, or null when the
// start ends here (the mutex released, the shared memory closed).
static EditorCommandLine* DecideResidentOrEditor(EditorInstance* instance, const char* text, int showCmd) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  EditorCommandLine* options = static_cast<EditorCommandLine*>(TW_ALLOC(LMEM_FIXED, sizeof(EditorCommandLine)));
  if (!options) {
    ReleaseStartMutex(instance);
    ShowMessage(instance, "Not Enough Memory");
    return nullptr;
  }
  CommandLineContext context = {instance->fResident, showCmd, 0};
  ParseEditorCommandLine(text, &context, options);
  if (options->forResident || options->residentStart) {
    instance->fResident = 1;
    if (!instance->config.live.fields.env.Resident) instance->fNoTray = 1;
  }
  HWND liveResident = instance->fResident ? GetLiveResidentWindow(instance) : nullptr;
  if (instance->fResident && liveResident && !instance->fCommonFrame) {
    // The running resident process stays resident from now on.
    PostMessageW(liveResident, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_LEAVERESIDENT, 0);
    ReleaseStartMutex(instance);
    TW_FREE(options);
    CloseSharedMemory(&instance->shared.link);
    return nullptr;
  }
  if (!instance->fResident) {
    if (!CommonFramesOn(instance)) {
      // Another process is closing every editor window: wait for it, at most 5 s.
      if (helper->exitAllState != 0) {
        ReleaseStartMutex(instance);
        for (int i = 0; i < 500 && helper->exitAllState != 0; ++i) Sleep(10);
        instance->hStartMutex = CreateMutexW(nullptr, FALSE, L"TarnwickBeginV300");
      }
      helper->exitAllState = 0;
    }
    if (!CanStartAnotherEditor(instance)) {
      if (!instance->fStandby) ShowMessageId(instance, IDS_TOO_MANY_EDITORS);
      ReleaseStartMutex(instance);
      TW_FREE(options);
      CloseSharedMemory(&instance->shared.link);
      return nullptr;
    }
  }
  return options;
}

// Step 9, with "Resident" on and no resident process yet: the first editor started
// minimised (a start-up shortcut) becomes the resident process; any other first editor
// starts it once its own start is under way. 1: start it, *noTray for "/z".
static int DecideResidentStart(EditorInstance* instance, const EditorCommandLine* options, int showCmd, int* noTray) {
  *noTray = options->startResidentNoTray ? 1 : 0;
  if (instance->fResident || instance->fCommonFrame || instance->fStandby) return 0;
  if (!instance->config.live.fields.env.Resident || GetLiveResidentWindow(instance)) return 0;
  if (FindWindowW(EDITOR_FRAME_CLASS, nullptr)) return 0;   // not the first editor
  if (showCmd == SW_SHOWMINIMIZED || showCmd == SW_SHOWMINNOACTIVE) {
    instance->fResident = 1;
    return 0;
  }
  return 1;
}

// Step 10: the settings version of the first editor.
static void MarkSettingsVersion(EditorInstance* instance, int fresh) {
  if (instance->fResident || !fresh) return;
  DWORD regVer = ReadRegVer();
  if (regVer != 0) {
    // Settings of an older version on a system before Vista: the setup program brings the
    // file types' icons, the uninstall entry and the associations up to date first.
    static const struct {
      DWORD upTo;
      const char* option;
    } kSetupSteps[] = {{0x21500, "/C"}, {0x22500, "/G"}, {0x31000, "/P"}};
    char setup[300];
    char* end = GetProgramFolder(setup);
    if (!g_fVistaOrLater && end - setup + 12 < static_cast<ptrdiff_t>(sizeof setup)) {
      lstrcpyA(end, "TwSetup.exe");
      for (const auto& step : kSetupSteps) {
        if (regVer > step.upTo) continue;
        // By its full path: a bare name would also be looked for in the current folder.
        char line[320];
        snprintf(line, sizeof line, "\"%s\" %s", setup, step.option);
        RunAndWait(line);
      }
    }
    if (regVer <= 0x31500) CreateProgramShortcut(4, 0);
  }
  if (regVer != 541337) WriteRegVer(541337);
}

// What the options leave for the window's start: the kind of start (0 none, 1 the grep
// dialog, 2 a grep run, 3 a document) and the desktop action of "/e".
struct StartRequest {
  int state;
  int desktopAction;
  bool printGiven;  // "/p": print the document and close instead of the start's event
  bool caretRowGiven;     // "/k": the caret goes to this row once the text is there
  int32_t caretRow;
  bool jumpGiven;         // "/j": a start-up search only sets the search, it does not move
  uint8_t* search;        // "/s": the start-up search record, or null
  char* openPattern;      // a wildcard or folder name: the open dialog there, not a document
  bool loadWhole;         // an option needs the whole text before it acts
};

// --- "/s": the start-up search ----------------------------------------------------------------

// The record the window's start-up phase 2 takes: a flag word ("t": the search runs with
// its own settings, the user's come back after it), the shared search settings, then the
// shared UTF-16 search and replace strings with the 32 option bytes after them.
constexpr uint32_t kStartupSearchSettings = 530;
constexpr uint32_t kStartupSearchStrings = 16416;
constexpr uint32_t kStartupSearchRecord = 4 + kStartupSearchSettings + kStartupSearchStrings;
static_assert(sizeof(SEARCH_OPTIONS_BLOCK) == kStartupSearchSettings, "the search settings are 530 bytes");
static_assert(offsetof(TarnwickShareMem2ex, searchEx) + sizeof(TarnwickShareMem2ex::searchEx) -
                      offsetof(TarnwickShareMem2ex, searchW) ==
                  kStartupSearchStrings,
              "the strings and their option bytes are 16416 bytes");

static uint8_t* BuildStartupSearch(EditorInstance* instance, const EditorCommandLine& options) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!options.searchGiven || !helper || !view) return nullptr;
  uint8_t* record = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, kStartupSearchRecord));
  if (!record) return nullptr;
  const uint32_t flag = options.searchFlag;
  memcpy(record, &flag, 4);
  auto* settings = reinterpret_cast<SEARCH_OPTIONS_BLOCK*>(record + 4);
  memcpy(settings, helper->searchOptions, kStartupSearchSettings);
  uint8_t* strings = record + 4 + kStartupSearchSettings;
  memcpy(strings, view->searchW, kStartupSearchStrings);
  // A start-up search is a plain search: never a replace, never the additional rule.
  settings->replaceMode = 0;
  strings[offsetof(TarnwickShareMem2ex, searchEx) - offsetof(TarnwickShareMem2ex, searchW) + 4] = 0;
  if (options.searchWord >= 0) settings->wholeWord = static_cast<uint8_t>(options.searchWord);
  if (options.searchCase >= 0) settings->caseSensitive = static_cast<uint8_t>(options.searchCase);
  if (options.searchRegex >= 0) settings->regex = static_cast<uint8_t>(options.searchRegex);
  if (options.searchFuzzy >= 0) settings->fuzzy = static_cast<uint8_t>(options.searchFuzzy);
  CopyTextBounded(settings->searchText, options.searchText, sizeof settings->searchText);
  WCHAR* wide = reinterpret_cast<WCHAR*>(strings);
  InternalToWideN(wide, options.searchText, 4096);
  wide[4095] = 0;
  return record;
}

// With a jump the search is only set for the next find; otherwise the window searches.
static void HandStartupSearch(EditorInstance* instance, uint8_t* record, bool jumpGiven) {
  if (!record) return;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (jumpGiven || !instance->hwndFrame) {
    if (helper && view) {
      memcpy(helper->searchOptions, record + 4, kStartupSearchSettings);
      memcpy(view->searchW, record + 4 + kStartupSearchSettings, kStartupSearchStrings);
    }
    TW_FREE(record);
    return;
  }
  const uint32_t ticket = HoldStartupSearch(instance, record, kStartupSearchRecord);
  TW_FREE(record);
  if (ticket) PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_MACRO, 2, static_cast<LPARAM>(ticket));
}

// --- a wildcard or a folder on the command line ---------------------------------------------------

// "C:\dir\*.txt" or a folder: the open dialog in that folder, with that pattern. Null for
// any other name; else a copy of the name for OpenPatternLater.
static char* TakeOpenPattern(const char* name) {
  if (!name[0] || IsUrl(name)) return nullptr;
  const DWORD attributes = strpbrk(name, "*?") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesText(name);
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!folder && !strpbrk(name, "*?")) return nullptr;
  const size_t n = strlen(name) + 1;
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n)));
  if (copy) memcpy(copy, name, n);
  return copy;
}

// A name that does not exist yet: a mapped drive whose connection was lost is reconnected
// once; a share that does not answer (no such server or share) is said with the system's
// text, and false. Everything else is true (a new file is made by its first save).
static bool StartNameReachable(EditorInstance* instance, const char* name) {
  if (GetFileAttributesText(name) != INVALID_FILE_ATTRIBUTES) return true;
  if (!IsFileNameUnc(name)) {
    RestoreNetworkDrive(nullptr, name);
    return true;
  }
  // The share's root: "\\server\share\".
  char root[kCmdPathMax + 2];
  lstrcpynA(root, name, sizeof root - 1);
  char* at = root + 2;
  for (int separators = 0; *at; ++at) {
    if (*at == '\\' && ++separators == 2) break;
  }
  at[0] = '\\';
  at[1] = 0;
  if (GetFileAttributesText(root) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  ShowFileError(instance, name, error ? error : ERROR_BAD_NETPATH, 0);
  return false;
}

// The open dialog is modal: it waits for the main loop, where the frame takes the name as a
// pane's open request does (the block belongs to the frame once posted).
static void OpenPatternLater(EditorInstance* instance, char* pattern) {
  if (!pattern) return;
  const uint32_t bytes = static_cast<uint32_t>(strlen(pattern) + 1);
  HANDLE block = instance->hwndFrame ? CreateSharedMemory(bytes) : nullptr;
  if (void* view = block ? MapSharedMemory(block) : nullptr) {
    memcpy(view, pattern, bytes);
    UnmapViewOfFile(view);
    if (!PostMessageW(instance->hwndFrame, WMX_PANE_REQUEST, PANEREQ_OPENPATH, reinterpret_cast<LPARAM>(block)))
      CloseHandle(block);
  } else if (block) {
    CloseHandle(block);
  }
  TW_FREE(pattern);
}

// Step 11: the options into the instance. Frees options; what is left after the first
// file name stays in *commandLine and is opened later, from the loop.
static StartRequest ApplyStartOptions(EditorInstance* instance, EditorCommandLine* options, const char* text,
                                      char** commandLine, int showCmd) {
  instance->cursors[0] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
  instance->cursors[1] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  instance->cursors[2] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
  instance->fHoldStartSignal = 0;
  if (!instance->fResident || showCmd == 2 || showCmd == 7) ApplyOptions(instance, *options);
  if (showCmd == 2) instance->nWindowMode = 3;

  // "/d": the window's current folder from the start (a tag jump names the folder of the
  // tags file it read, against which a relative document name counts).
  if (options->dirGiven && options->currentDir[0]) {
    lstrcpynA(instance->currentDirectory, options->currentDir, sizeof instance->currentDirectory);
    RestoreCurrentDirectory(instance);
  }
  StartRequest request = {};
  int& state = request.state;
  if (options->fileNameTooLong) {
    char tooLong[64];
    char message[1200];
    snprintf(message, sizeof message, "%s\n%s", LoadStringInternal(IDS_FILE_NAME_TOO_LONG, tooLong, sizeof tooLong), text);
    ShowMessage(instance, message);
  } else if ((request.openPattern = TakeOpenPattern(options->fileName)) != nullptr) {
    // Not a document: the window starts untitled and shows the open dialog there.
  } else if (options->fileName[0] && !options->isUrl &&
             (!StartNameReachable(instance, options->fileName) || !DocumentPathUsable(instance, options->fileName))) {
    // Said already; the window starts untitled rather than as a new file nobody can save.
  } else if (options->fileName[0]) {
    lstrcpynA(instance->edit.docPath, options->fileName, sizeof instance->edit.docPath);
    instance->edit.docKind = options->isUrl ? 4 : 1;
    state = 3;
    // A web mode goes with an address, or browses a local page ("/wb" and a page's
    // extension); any other file is opened as it is.
    const char* dot = strrchr(options->fileName, '.');
    const bool page = dot && !strpbrk(dot, "\\/") && IsWebPageExtension(dot);
    if (!options->isUrl && !(instance->fileDialog.urlMode == 2 && page)) instance->fileDialog.urlMode = 0;
  }
  if (options->grepKind) state = options->grepKind == kGrepRun ? 2 : 1;
  KeepStartupGrep(instance, options);
  if (options->jumpKind == kJumpEnd) instance->startJumpLine = -1;
  else if (options->jumpKind != kJumpNone && options->jumpLine > 0) {
    instance->startJumpLine = options->jumpLine;
    instance->startJumpColumn = options->jumpKind == kJumpDisplayColumn ? -options->jumpColumn : options->jumpColumn;
  }
  KeepStartupRun(instance, options);
  request.jumpGiven = options->jumpKind != kJumpNone;
  request.loadWhole = options->loadAtOnce != 0;
  if (options->caretRowGiven) {
    request.caretRowGiven = true;
    request.caretRow = options->caretRow;
  }
  request.search = BuildStartupSearch(instance, *options);
  request.desktopAction = options->desktopAction;
  if (request.desktopAction == kDesktopOpenFile && options->desktopPath[0]) {
    instance->startDesktopPath = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 1040));
    if (instance->startDesktopPath) lstrcpynA(instance->startDesktopPath, options->desktopPath, 1040);
  }
  request.printGiven = options->printGiven != 0;
  if (request.printGiven && instance->printBatch) SetBatchPrintFile(instance->printBatch, options->printFile);
  size_t rest = strlen(text + options->restOffset);
  memmove(*commandLine, text + options->restOffset, rest + 1);
  TW_FREE(options);
  return request;
}

// Step 15: the start-up actions, posted: the start's grep and program run once the window
// stands, the start-up macro (else the new-file event, not when a desktop opens), desktops.
static void PostStartupActions(EditorInstance* instance, const StartRequest& request) {
  if (instance->startupGrep) PostMessageW(instance->hwndFrame, WMX_GREP_RUN, 0, 0);
  if (instance->startupRun || StartupInputIsPipe(instance)) PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_REQUEST, 0, 0);
  if (instance->pszStartupMacro)
    PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_MACRO, 1, 0);
  else if (request.desktopAction != 1)
    PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_MACRO, 4, 0);
  // The opened document's event macro, and after it the files the start named after the
  // first (the main loop waits for them while that macro is on).
  if (request.state == 3) PostMessageW(instance->hwndFrame, WMX_RUN_STARTUP_MACRO, 3, 0);
  // Desktops: "/e" restores the unnamed one, "/e:file" opens that file; without the option
  // the first empty editor restores it when the setting asks.
  if (request.desktopAction == kDesktopRestore) {
    RunCommandIn(instance->hwndFrame, CMD_RESTORE_DESKTOP, COMMAND_QUEUED);
  } else if (request.desktopAction == kDesktopOpenFile) {
    RunCommandIn(instance->hwndFrame, CMD_OPEN_DESKTOP, COMMAND_QUEUED);
  } else if (request.desktopAction == kDesktopNotGiven && instance->config.live.fields.env.AutoSaveDesktop[1] &&
             request.state == 0 && !instance->edit.docPath[0] && instance->edit.docKind == 1 &&
             CountEditorFrames(instance) == 1) {
    RunCommandIn(instance->hwndFrame, CMD_RESTORE_DESKTOP, COMMAND_QUEUED);
  }
  // "/p": the document is printed and the window closed, instead of the start's event.
  if (request.printGiven) {
    MSG pending;
    while (PeekMessageW(&pending, instance->hwndFrame, WMX_RUN_STARTUP_MACRO, WMX_RUN_STARTUP_MACRO, PM_REMOVE)) {
    }
    if (instance->pLoad) instance->printing.startPending = 1;
    else RunCommandIn(instance->hwndFrame, CMD_PRINT_AND_CLOSE, COMMAND_QUEUED);
  } else {
    LeavePrintBatch(instance);
  }
}

int InitInstance(EditorInstance* instance, HINSTANCE module, char** commandLine, int showCmd, HWND parent) {
  const char* text = *commandLine ? *commandLine : "";
  // 1. Process-wide start.
  if (!StartProcessWide(instance, text)) return 0;
  // 2. Start mutex.
  TakeStartMutex(instance, text);
  // 3. Settings.
  SaveCurrentDirectory(instance);
  LoadEnvSettings(&instance->config);
  // 4-6. Shared memory, the same program folder, the helper block.
  int fresh = 0;
  if (!OpenStartSharedBlocks(instance, &fresh)) return 0;
  // 7. Swap files left by a run that did not end. Besides the shared lists, no other frame
  // may stand: a running editor's swap files are not left-overs.
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (fresh || (!instance->fStandby && view->activationCount == 0 && view->stackingCount == 0 &&
                !FindWindowW(EDITOR_FRAME_CLASS, nullptr)))
    CheckForcedTermination(instance);
  ReportSettingsFileTrouble(instance);
  // 8. Files started together.
  NoteDoubleStart(instance, text);
  // 9. Resident or editor.
  EditorCommandLine* options = DecideResidentOrEditor(instance, text, showCmd);
  if (!options) return 0;
  int residentNoTray = 0;
  const int startResident = DecideResidentStart(instance, options, showCmd, &residentNoTray);
  // 10. Settings version of the first editor; the resident process it starts.
  if (startResident) EnsureResidentProcess(instance, residentNoTray);
  MarkSettingsVersion(instance, fresh);
  // 11. Options.
  const StartRequest request = ApplyStartOptions(instance, options, text, commandLine, showCmd);

  // 12. The resident process.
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

  // 13. Editor: the window. A window that stands (not one waiting as a standby editor)
  // heads the shared window orders, so an exit-all relay and the window switch meet it
  // even before it is ever activated.
  if (!CreateMainWindow(instance, showCmd, parent, request.state)) {
    ReleaseStartMutex(instance);
    return 0;
  }
  // A standby start ("/-") waits hidden in the standby table for a start to take over;
  // it is entered while the start mutex is held, so no start reads a half-made entry.
  if (!instance->fStandby) EnterWindowOrder(instance);
  else EnterStandbyTable(instance);
  ReleaseStartMutex(instance);
  // 14. The document the start names; the window keeps the jump until it is read.
  if (request.state == 3) KeepDeferredOpenOptions(instance);
  if (request.state == 3 && instance->edit.docKind != 4) {
    LoadStartDocumentWhole(request.loadWhole ? 1 : 0);
    OpenStartDocument(instance);
    LoadStartDocumentWhole(0);
  }
  if (instance->startJumpLine && instance->hwndClient)
    PostMessageW(instance->hwndClient, WMX_GOTO_LINE, static_cast<uint16_t>(static_cast<int16_t>(instance->startJumpColumn)),
                 instance->startJumpLine);
  else if (request.caretRowGiven && instance->hwndClient)
    PostMessageW(instance->hwndClient, WMX_GOTO_POS, 0, request.caretRow);
  OpenPatternLater(instance, request.openPattern);
  HandStartupSearch(instance, request.search, request.jumpGiven);
  // 15. Start-up actions.
  PostStartupActions(instance, request);
  UpdateWindow(instance->hwndFrame);
  instance->fPlacementGiven[0] = instance->fPlacementGiven[1] = 0;
  return 1;
}

// The hang check of a new start, the start signal, and the main loop.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "app/Program.h"
#include "shell/DialogRunners.h"
#include "platform/ModalDialog.h"
#include "platform/Messages.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrashReport.h"
#include "platform/WideApi.h"
#include "text/TextLoad.h"
#include "shell/TabGroups.h"
#include "app/StartDocument.h"
#include "window/WindowView.h"
#include "window/FocusCaret.h"
#include "window/TextWindowSetup.h"
#include "window/WindowProcs.h"



// --- hang check ------------------------------------------------------------------------

int RunHangCheck(const char* commandLine) {
  DWORD value = ReadHangCheckVer();
  if (strncmp(commandLine, "/;", 2) == 0 || value == 0xFFFFFFFF) {
    WriteHangCheckMark(0);
    g_fHangCheckPending = 1;
    return 1;
  }
  if (strncmp(commandLine, "/&", 2) == 0 || (value & 0x80000000u)) return 1;
  // A start is under way from before: ask the first frame whether it still lives.
  HWND window = FindWindowW(L"Tarnwick32Class", nullptr);
  DWORD_PTR answer = 0;
  bool ask = true;
  if (window) {
    LRESULT sent = SendMessageTimeoutW(window, WMX_PING, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &answer);
    if (!sent || answer == 0) ask = false;  // a frame answered 0, or nothing answered in time
  }
  if (ask && RunHangCheckDialog() == 2) return 0;
  g_fHangCheckPending = 1;
  return 1;
}

// --- start signal --------------------------------------------------------------------------

// The event is made by the editor that waits for this start (PrepareNewWindowWait of the
// macro that started it); without one nobody waits.
void SignalStartMainLoop(EditorInstance* instance, HWND window) {
  if (instance->fHoldStartSignal) return;
  HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"TarnwickStartMainLoopEvent");
  if (!event) return;
  if (instance->shared.link.helper) instance->shared.link.helper->firstLoopWindow = reinterpret_cast<uintptr_t>(window);
  SetEvent(event);
  CloseHandle(event);
}

// --- the loop ----------------------------------------------------------------------------------

// The message being handled, for the crash report: its window, number and how far it got
// (1 taken from the queue, 2 translated, 8 about to be dispatched, 0x10 dispatching).
static void NoteMessage(const MSG* message, uint32_t phase) {
  g_DumpBreadcrumbs.dispatchWindow = message ? message->hwnd : nullptr;
  g_DumpBreadcrumbs.dispatchMessage = message ? message->message : 0;
  g_DumpBreadcrumbs.dispatchPhase = phase;
}

static void OpenCommandLineFiles(EditorInstance* instance, char* text) {
  if (g_pszStartDirectory) {
    SetCurrentDirectoryText(g_pszStartDirectory);
    g_pszStartDirectory = static_cast<char*>(TW_FREE(g_pszStartDirectory));
  }
  // The files after the first open with the options the first was given.
  FileDialogContext* fd = &instance->fileDialog;
  fd->readOnly = instance->deferredReadOnly;
  fd->browseMode = instance->deferredBrowse;
  fd->urlMode = instance->deferredWebMode;
  fd->encode = instance->deferredEncoding;
  fd->openAsNew = instance->deferredOpenAsNew;
  fd->partOpen = fd->partRequested = fd->partOfFile = 0;
  fd->partFlags = 0;
  fd->partStart = fd->partLength = 0;
  char* built = instance->deferredArgCount ? WithMacroArguments(instance->deferredArgs, instance->deferredArgCount, text) : nullptr;
  for (int i = 0; i < instance->deferredArgCount; ++i) instance->deferredArgs[i] = static_cast<char*>(TW_FREE(instance->deferredArgs[i]));
  instance->deferredArgCount = 0;
  // "A new group for each window" would scatter the files of one start: they go into the
  // current group when the files of one start are to stay together, else each its own.
  EnvFields& env = instance->config.live.fields.env;
  const uint32_t tabEdit = env.TabEdit, tabEdit2 = env.TabEditEx2;
  if (TabNewWindowSetting(tabEdit) == TAB_NEW_ALWAYS_NEW) {
    if (tabEdit2 & 0x40) {
      env.TabEdit = (tabEdit & ~(3u << 13)) | (static_cast<uint32_t>(TAB_NEW_LAST_ACTIVE) << 13);
      env.TabEditEx2 = tabEdit2 & ~4u;
    } else {
      env.TabEditEx2 = tabEdit2 | 4u;
    }
  }
  OpenCommandLineFileList(instance, built ? built : text);
  env.TabEdit = tabEdit;
  env.TabEditEx2 = tabEdit2;
  TW_FREE(built);
}

// The deepest visible child of this thread under the cursor gets the wheel; a window of
// another thread gets it posted only when both share the top-level window.
static bool RouteWheel(MSG* msg) {
  POINT pt = {static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
  HWND target = WindowFromPoint(pt);
  if (!target) return false;
  if (GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId()) {
    if (GetAncestor(target, GA_ROOT) != GetAncestor(msg->hwnd, GA_ROOT)) return false;
    PostMessageW(target, msg->message, msg->wParam, msg->lParam);
    return false;
  }
  msg->hwnd = target;
  return true;
}

int RunMessageLoop(EditorInstance* instance, char* commandLine) {
  MSG msg;
  if (instance->fResident) {
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_NCLBUTTONDBLCLK) continue;
      NoteMessage(&msg, 14);
      TranslateMessage(&msg);
      DispatchEditorMessage(instance, &msg);
      NoteMessage(nullptr, 0);
    }
    return static_cast<int>(msg.wParam);
  }
  bool pendingOpen = commandLine && *commandLine;
  // With the open event macro on, the files wait until the window has run it: the text
  // window posts 1222 after it.
  // A start that holds its signal back skips that phase: its files open at once.
  const bool afterOpenMacro = (GetEventMacro(&instance->config, 0, nullptr, nullptr, 0) & 1) && !instance->fHandedOver &&
                              !instance->fHoldStartSignal;
  if (pendingOpen && !afterOpenMacro) {
    OpenCommandLineFiles(instance, commandLine);
    pendingOpen = false;
  }
  FileDialogContext* fd = &instance->fileDialog;
  ResetOpenOptions(fd);
  fd->openAsNew = 0;
  for (;;) {
    TextLoad* load = instance->pLoad;
    if (load && load->loading && !GetQueueStatus(QS_ALLEVENTS)) {
      DWORD woke = MsgWaitForMultipleObjects(1, &instance->hLoadEvent, FALSE, INFINITE, QS_ALLEVENTS);
      if (woke == WAIT_OBJECT_0) {
        StepDocumentLoad(instance);
        continue;
      }
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      if (msg.message == WM_QUIT) break;
    } else if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      break;
    }
    if (msg.message == WM_SYSKEYDOWN && msg.wParam >= 0x30 && (GetKeyState(VK_KANA) & 1) &&
        msg.hwnd == instance->hwndClient)
      msg.hwnd = instance->hwndFrame;
    if (instance->client.autoScroll && AutoScrollFilter(instance, msg.hwnd, msg.message, msg.wParam)) continue;
    if (msg.message == WM_MOUSEWHEEL && !RouteWheel(&msg)) continue;
    if (msg.message == WMX_OPEN_CMDLINE_FILES && msg.hwnd == instance->hwndFrame && pendingOpen) {
      OpenCommandLineFiles(instance, commandLine);
      pendingOpen = false;
    }
    // The system's caret blink tick ends the locator caret: the normal one comes back.
    if (msg.message == kCaretBlinkTick && msg.hwnd == instance->hwndClient) EndLocatorCaret(instance, msg.time);
    if (TakeModelessDialogMessage(&msg)) continue;
    NoteMessage(&msg, 1);
    TranslateMessage(&msg);
    g_DumpBreadcrumbs.dispatchPhase |= 2 | 8;
    DispatchEditorMessage(instance, &msg);
    NoteMessage(nullptr, 0);
  }
  return static_cast<int>(msg.wParam);
}


// The resident window's procedure: a dispatcher into the modules (app/Resident.h), with
// the window's creation and end, its timers, and the small messages it answers itself.
#include "app/Document.h"
#include "platform/CommandSend.h"
#include "app/Resident.h"

#include <htmlhelp.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/ClipHistoryWatch.h"
#include "app/CommonFrame.h"
#include "shell/CommandLine.h"
#include "shell/EditorInstance.h"
#include "shell/EditorWindows.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "app/PaneHost.h"
#include "shell/ProgramHost.h"
#include "app/ResidentInt.h"
#include "window/WindowParts.h"
#include "shell/SenderCheck.h"
#include "shell/SharedMemLink.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "files/PreRead.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/ShareLock.h"
#include "platform/ShellServices.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "search/KeywordHelp.h"
#include "window/HistoryContext.h"
#include "window/HistoryMenus.h"
#include "window/MenuParts.h"
#include "window/WindowMacro.h"
#include "shell/WindowQueries.h"

ResidentState g_resident;

namespace {

constexpr char kKeywordChangerText[] =
    "Keyword changer can not use version of after V5.00.\nV5.00 key assign was cleared.";
constexpr int kCommandNameBytes = 128;   // what a buffer of WMX_GET_COMMAND_NAME takes
HANDLE g_closingEvent;

// --- creation and end -------------------------------------------------------------------------

LRESULT OnCreate(EditorInstance* instance, HWND window) {
  g_resident = ResidentState{};
  g_resident.instance = instance;
  g_resident.window = window;
  instance->hwndFrame = window;
  instance->dock.frame = window;
  if (!instance->hwndTop) instance->hwndTop = window;
  instance->hwndClient = nullptr;
  instance->client.specialWindow = 1;
  // Leaving the shared blocks clears the resident window's field: editors find none then.
  instance->shared.link.residentInstance = 1;
  // 1. The placeholder name keeps every open out of this window: it has no document.
  SetTimer(window, RESIDENT_TIMER_HOUSEKEEPING, 2000, nullptr);
  instance->edit.docPath[0] = 1;
  instance->edit.docPath[1] = 0;
  if (HMENU classMenu = GetMenu(window)) {
    SetMenu(window, nullptr);
    DestroyMenu(classMenu);
  }
  instance->hMenu = nullptr;
  LoadMainMenu(instance, 0);
  g_resident.folderPopup = CreatePopupMenu();
  // 2. The system menu.
  BuildResidentSystemMenu(instance);
  // 3. Out of the way.
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(window, SW_HIDE);
  // 4. The clipboard watch.
  ClipHistApplySettings(instance);
  if (ClipHistoryOn(instance)) JoinClipboardWatch(instance);
  // 5. The hot keys.
  if (!instance->fNoTray) RegisterResidentHotKeys(instance);
  // 6. The pre-read thread serves every editor process.
  if (TarnwickSharedMem* helper = instance->shared.link.helper) {
    helper->preReadPath[0] = 0;
    helper->preReadThreadId = StartPreReadThread(helper->preReadPath);
  }
  // 7. This start ended well.
  if (g_fHangCheckPending) {
    g_fHangCheckPending = 0;
    WriteHangCheckMark(0xFFFFFFFFu);
  }
  return 0;
}

// The help windows this process opened (the HTML help library is loaded only by them).
void CloseHelpViewers() {
  HMODULE library = GetModuleHandleW(L"hhctrl.ocx");
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, const WCHAR*, UINT, DWORD_PTR);
  auto htmlHelp = library ? reinterpret_cast<HtmlHelpFn>(GetProcAddress(library, "HtmlHelpW")) : nullptr;
  if (htmlHelp) htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

void OnDestroy(EditorInstance* instance, HWND window) {
  KillTimer(window, RESIDENT_TIMER_HOUSEKEEPING);
  CloseHelpViewers();
  EndStandbyEditors(instance);
  UnregisterResidentHotKeys(instance);
  ResidentTrayIcon(instance, 0);
  SaveAndFreeClipHistory(instance);
  DragAcceptFiles(window, FALSE);
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->preReadThreadId = 0;
  StopPreReadThread();
  // Tab mode's common frames end their threads here, before the shared blocks are left.
  EndFrameThreads(instance);
  LeaveClipboardWatch(instance);
  // The folder popup goes with the system menu that holds it.
  g_resident.folderPopup = nullptr;
  CloseSharedMemory(&instance->shared.link);
  if (g_closingEvent) {
    SetEvent(g_closingEvent);
    CloseHandle(g_closingEvent);
    g_closingEvent = nullptr;
  }
  g_resident.window = nullptr;
  PostQuitMessage(0);
}

void OnEndSession(EditorInstance* instance, WPARAM ending) {
  if (!ending) return;
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->residentWindow = 0;
  SharedMemLink* link = &instance->shared.link;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 0);
  SaveAndFreeClipHistory(instance);
}

// --- timers -----------------------------------------------------------------------------------

// The editor windows that went away leave the shared activation and stacking lists.
void PruneWindowLists(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || !LockSharedSmallFor(100)) return;
  auto prune = [](uint64_t* list, int count, int* topmost) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (list[i] && IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(list[i])))) list[kept++] = list[i];
      else if (topmost && i < *topmost) --*topmost;
    }
    for (int i = kept; i < count; ++i) list[i] = 0;
    return kept;
  };
  view->activationCount = prune(view->activationList, ShareActivationCount(view), nullptr);
  int topmost = ShareClamp(view->topmostCount, ACTIVATION_LIST_SLOTS - 1);
  view->stackingCount = prune(view->stackingList, ShareStackingCount(view), &topmost);
  view->topmostCount = topmost;
  UnlockSharedSmall();
}

bool SameFolder(const char* a, const char* b) {
  char x[MAX_PATH * 2 + 2], y[MAX_PATH * 2 + 2];
  lstrcpynA(x, a, MAX_PATH * 2);
  lstrcpynA(y, b, MAX_PATH * 2);
  AddTrailingBackslash(x);
  AddTrailingBackslash(y);
  return lstrcmpiA(x, y) == 0;
}

void Housekeeping(EditorInstance* instance, HWND window) {
  // 1. The viewer chain.
  if (ClipHistoryOn(instance)) CheckClipboardChain(instance, "TSR: ResumeClipboardViewer");
  // 2. The current folder goes back to the program folder, so that no folder a command
  // left current stays in use (a removable drive could not be ejected).
  if (GetLastActivePopup(window) == window) {
    char current[MAX_PATH * 2], program[MAX_PATH * 2];
    GetCurrentDirectoryText(sizeof current, current);
    GetProgramFolder(program);
    TarnwickShareMem2ex* view = instance->shared.link.view;
    if (!SameFolder(current, program) && !DialogOfThreadOpen() && HostServicesBusyCount() == 0 &&
        !(view && view->currentDirectoryBusy))
      ResetCurrentDirectory();
  }
  // 3. Windows that are gone, standby editors that died among them.
  PruneWindowLists(instance);
  PruneStandbyEditors(instance);
  // 4. An outside tool wrote extended keys of an older layout.
  TarnwickSharedMem* helper = instance->shared.link.helper;
  if (helper && helper->keywordChanger) {
    helper->keywordChanger = 0;
    memset(helper->keyEx2, 0, sizeof helper->keyEx2);
    ShowMessageEx(instance, kKeywordChangerText, ResidentTopWindow(instance), MB_ICONERROR | MB_SETFOREGROUND);
  }
}

void OnTimer(EditorInstance* instance, HWND window, UINT_PTR id) {
  switch (id) {
    case RESIDENT_TIMER_HOTKEY_MENU:
    case RESIDENT_TIMER_HOTKEY_HISTORY:
      KillTimer(window, id);
      PostMessageW(window, WMX_TSR_HOTKEY, id == RESIDENT_TIMER_HOTKEY_MENU ? RESIDENT_HOTKEY_MENU : RESIDENT_HOTKEY_HISTORY, 0);
      return;
    case RESIDENT_TIMER_TRAY_CLICK:
    case RESIDENT_TIMER_TRAY_DOUBLE_CLICK:
    case RESIDENT_TIMER_TRAY_RETRY:
      OnTrayTimer(instance, id);
      return;
    case RESIDENT_TIMER_HOUSEKEEPING:
      Housekeeping(instance, window);
      return;
    case RESIDENT_TIMER_TASKBAR_BUTTON:
      KillTimer(window, id);
      if (g_resident.modalDepth == 0) TaskbarListCommand(window, 1, nullptr);
      return;
    default:
      ClipHistoryTimer(instance, id);
      return;
  }
}

// --- small messages ----------------------------------------------------------------------------

// The help file and topic or keyword another process asks to be shown from here.
LRESULT ShowHelpFromMapping(EditorInstance* instance, HWND window, HANDLE mapping, LPARAM caller) {
  SIZE_T readable = 0;
  void* view = MapReceivedBlock(mapping, &readable);
  LRESULT result = 0;
  HELP_REQUEST request;
  if (view && ReadHelpRequest(view, readable, &request)) {
    ReleaseReceivedBlock(mapping, view);
    TAGJUMP_HOST* host = WindowTagJump(instance);
    if (host)
      result = ShowHelpTopic(host->help, window, request.file, request.byTopic ? nullptr : request.keyword,
                             request.byTopic ? request.topic : 0, reinterpret_cast<HWND>(caller));
    return result;
  }
  ReleaseReceivedBlock(mapping, view);
  return 0;
}

// A start its dialogs left behind: its own editor window, minimised, not activated.
void StartPendingEditor(EditorInstance* instance) {
  char* pending = instance->fileDialog.path;
  if (!pending[0]) return;
  char line[2300];
  line[0] = '"';
  GetModulePathName(nullptr, line + 1, 1040);
  lstrcatA(line, "\" ");
  AppendTabStartOption(line, sizeof line, 1, 0, 0);
  int x = 0, y = 0;
  AppendPositionOption(line, sizeof line, x, y);
  const size_t used = strlen(line);
  if (used + strlen(pending) + 3 < sizeof line) {
    lstrcatA(line, "\"");
    lstrcatA(line, pending);
    lstrcatA(line, "\"");
    StartEditorProcess(instance, line, SW_SHOWMINNOACTIVE, 0);
  }
  pending[0] = 0;
}

void BringToFront(EditorInstance* instance, HWND window) {
  if (window && IsWindowEnabled(window) && IsEditorWindow(instance, GetAncestor(window, GA_ROOT), true, true))
    AppSetForegroundWindow(window);
}

}  // namespace

// --- shared helpers -----------------------------------------------------------------------------

bool ResidentByChoice(EditorInstance* instance) { return instance->fResident && !instance->fNoTray; }

void StoreResidentPosition(EditorInstance* instance) {
  RECT r;
  GetWindowRect(instance->hwndFrame, &r);
  instance->config.TsrX = r.left;
  instance->config.TsrY = r.top;
  SaveResidentPos(&instance->config);
}

bool ClipHistoryOn(EditorInstance* instance) { return instance->config.live.fields.env.ClipHistOn != 0; }

HWND ResidentTopWindow(EditorInstance* instance) {
  return instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
}

HWND OpenDialogOfThread() {
  struct Search {
    DWORD thread;
    HWND found;
  } search = {GetCurrentThreadId(), nullptr};
  EnumThreadWindows(
      search.thread,
      [](HWND w, LPARAM p) -> BOOL {
        WCHAR cls[16];
        if (IsWindowVisible(w) && GetClassNameW(w, cls, 16) && lstrcmpW(cls, L"#32770") == 0) {
          reinterpret_cast<Search*>(p)->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool DialogOfThreadOpen() { return OpenDialogOfThread() != nullptr; }

void SetResidentModal(EditorInstance* instance, int on) {
  HWND window = instance->hwndFrame;
  if (!window) return;
  if (on) {
    ++g_resident.modalDepth;
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    return;
  }
  if (g_resident.modalDepth > 0) --g_resident.modalDepth;
  ShowWindow(window, SW_HIDE);
  TaskbarListCommand(window, 1, nullptr);
  SetTimer(window, RESIDENT_TIMER_TASKBAR_BUTTON, 1000, nullptr);
}

int ResidentFramesOrPanesInUse(EditorInstance* instance) {
  // Tab mode's common frames (an idle one, that no editor joined yet, does not count), and
  // panes that stand in editor windows.
  return CommonFramesInUse(instance) || PaneSlotCount() > 0;
}

void ResidentLeaveTemporary(EditorInstance* instance) {
  if (!instance->fResident || !instance->fNoTray) return;
  instance->fNoTray = 0;
  if (!ResidentTrayIcon(instance, 1) && instance->hwndFrame) {
    g_resident.trayRetries = 0;
    SetTimer(instance->hwndFrame, RESIDENT_TIMER_TRAY_RETRY, 500, nullptr);
  }
  RegisterResidentHotKeys(instance);
}

void ResidentEndIfUnused(EditorInstance* instance) {
  if (instance->fNoTray && !ResidentFramesOrPanesInUse(instance) && instance->hwndFrame)
    SendMessageW(instance->hwndFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void AddResidentTrayIconAtStart(EditorInstance* instance) {
  if (!instance->fResident || instance->fNoTray || instance->fCommonFrame || !instance->hwndFrame) return;
  if (ResidentTrayIcon(instance, 1)) return;
  g_resident.trayRetries = 0;
  SetTimer(instance->hwndFrame, RESIDENT_TIMER_TRAY_RETRY, 500, nullptr);
}

void ResidentClose(EditorInstance* instance, int fromCommand) {
  HWND window = instance->hwndFrame;
  if (ResidentFramesOrPanesInUse(instance)) {
    // Tabs or panes still live in this process: it stays, out of sight and without its
    // keys; a process that is so already stays as it is.
    if (instance->fNoTray) return;
    if (fromCommand) SetResidentModal(instance, 1);
    instance->fNoTray = 1;
    ResidentTrayIcon(instance, 0);
    UnregisterResidentHotKeys(instance);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (fromCommand) SetResidentModal(instance, 0);
    return;
  }
  if (fromCommand) {
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (!g_closingEvent) g_closingEvent = CreateEventW(nullptr, FALSE, FALSE, L"TarnwickTSRClosingEvent");
  DestroyWindow(window);
}

// --- the procedure ----------------------------------------------------------------------------

LRESULT ResidentWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      return OnCreate(instance, window);
    case WM_DESTROY:
      OnDestroy(instance, window);
      return 0;
    case WM_CLOSE:
      ResidentClose(instance, 0);
      return 0;
    case WM_QUERYENDSESSION:
      EndStandbyEditors(instance);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ENDSESSION:
      OnEndSession(instance, wParam);
      return 0;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Recent files are not drawn while a click waits to be taken.
      if (draw->CtlType == ODT_MENU && draw->itemID >= CMD_FILE_HISTORY_FIRST && draw->itemID < CMD_FILE_HISTORY_FIRST + 20 &&
          GetQueueStatus(QS_INPUT) && (GetAsyncKeyState(VK_LBUTTON) & 0x8000))
        return 1;
      return wParam == 0 && DrawMenuItem(instance, draw);
    }
    case WM_MEASUREITEM:
      return wParam == 0 && MeasureMenuItem(instance, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_HELP:
      return 0;  // no help context is set in this window
    case WM_NCLBUTTONUP:
      if (GetForegroundWindow() == window && instance->shared.link.helper)
        if (uint16_t command = ReadKeyExWord(instance->shared.link.helper, 0))
          RunCommandIn(window, command, COMMAND_NOW);
      return 0;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
      return RunResidentCommand(instance, message, wParam, lParam);
    case WM_MOVE:
      if (instance->shared.link.helper && instance->shared.link.helper->residentTopmost) StoreResidentPosition(instance);
      return 0;
    case WM_TIMER:
      OnTimer(instance, window, wParam);
      return 0;
    case WM_SIZE:
      return 0;
    case WM_INITMENUPOPUP:
      OnResidentInitMenuPopup(instance, reinterpret_cast<HMENU>(wParam), lParam);
      return 0;
    case WM_MENUSELECT:
      OnResidentMenuSelect(instance, wParam, lParam);
      return 0;
    case WM_MENUCHAR: {
      LRESULT answer = MenuCharHandler(instance, LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
      return answer ? answer : DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_MENURBUTTONUP:
      if (HistoryMenuContext(instance, reinterpret_cast<HMENU>(lParam), static_cast<UINT>(wParam))) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
      if (TarnwickSharedMem* helper = instance->shared.link.helper)
        if (helper->preReadThreadId) PostThreadMessageW(helper->preReadThreadId, PREREAD_CANCEL, 0, 0);
      return 0;
    case WM_DROPFILES:
      DropFiles(instance, reinterpret_cast<HDROP>(wParam), 1);
      return 0;
    case WM_HOTKEY:
      OnResidentHotKey(instance, static_cast<int>(wParam));
      return 0;
    case WMX_TSR_HOTKEY:
      OnResidentHotKeyMessage(instance, static_cast<int>(wParam));
      return 0;
    case WMX_QUERY_MODULEPATH:
    case WMX_QUERY_WINDOWINFO:
      return AnswerWindowQuery(instance, message, reinterpret_cast<HANDLE>(wParam), lParam);
    case WMX_ENV_CHANGED:
      ReloadResidentSettings(instance);
      return 0;
    case WMX_TSR_SHOWHELP:
      return ShowHelpFromMapping(instance, window, reinterpret_cast<HANDLE>(wParam), lParam);
    case WMX_RUN_STARTUP_MACRO:
      if (wParam == 1 && instance->pszStartupMacro) {
        if (MACRO_RUN_STATE* run = WindowMacroRun(instance)) {
          HandOverCommandLineArguments(instance, run);
          RunRegisteredMacro(run, -1, instance->pszStartupMacro);
        }
        instance->pszStartupMacro = static_cast<char*>(TW_FREE(instance->pszStartupMacro));
      }
      return 0;
    case WMX_GET_COMMAND_NAME:
      // The buffer lies in the sender's memory: only a send from this process means it.
      if (lParam && IsInProcessSend(message, wParam, lParam))
        lstrcpynA(reinterpret_cast<char*>(lParam),
                  CommandNameText(instance->shared.link.helper, static_cast<int>(wParam), 0), kCommandNameBytes);
      return 0;
    case WMX_PING:
      return 1;
    case WMX_CONFIRM_SENDER:
      // An editor asks whether the message it is being sent comes from here.
      return AnswerSenderQuestion(wParam, lParam);
    case WMX_TRAY_NOTIFY:
      OnTrayNotify(instance, lParam);
      return 0;
    case WMX_TRAY_MENU:
      OnTrayMenu(instance, reinterpret_cast<HWND>(wParam));
      return 0;
    case WMX_START_PENDING_EDITOR:
      StartPendingEditor(instance);
      return 0;
    case WMX_BRING_TO_FRONT:
      BringToFront(instance, reinterpret_cast<HWND>(lParam));
      return 0;
    case WMX_SHOW_MESSAGE_ID:
      if (!g_resident.showingMessage) {
        g_resident.showingMessage = true;
        ShowMessageId(instance, static_cast<UINT>(wParam));
        g_resident.showingMessage = false;
      }
      return 0;
    case WMX_HELP_QUIT:
      CloseHelpViewers();
      return 0;
    case WMX_PLACE_BEHIND: {
      // An editor that switched to the previous window asks to go down behind its old
      // neighbour (wParam behind lParam).
      HWND placed = reinterpret_cast<HWND>(wParam), behind = reinterpret_cast<HWND>(lParam);
      if (placed && behind && IsWindow(placed) && IsWindow(behind)) PlaceWindowBehind(placed, behind);
      return 0;
    }
    case WMX_TABS_UPDATE:
      if (wParam == TABSUPD_MODESWITCH) LoadTabEditSettings(&instance->config);
      return 0;
    case WMX_HISTORY_MENU_COMMAND:
      HistoryMenuCommand(instance, wParam, lParam);
      return 0;
    case WMX_HELP_OPEN:
      if (TAGJUMP_HOST* host = WindowTagJump(instance))
        return OpenHelpFile(host, static_cast<int>(wParam), nullptr);
      return 0;
    case WMX_START_PROCESS_HERE:
      return StartProcessFromMapping(reinterpret_cast<HANDLE>(wParam));
    case WMX_COMMFRAME_REQUEST:
      switch (wParam) {
        case COMMFRAMEREQ_GETFRAME:
          return reinterpret_cast<LRESULT>(MakeCommonFrame(instance, lParam));
        case COMMFRAMEREQ_FRAMEEMPTY:
          ResidentEndIfUnused(instance);
          return 0;
        case COMMFRAMEREQ_LEAVERESIDENT:
          ResidentLeaveTemporary(instance);
          return 0;
        case COMMFRAMEREQ_PING:
          return COMMFRAMEREQ_PING;
        default:
          return 0;
      }
    case WMX_PANE_HOSTCMD:
      return PaneHostCommand(instance, wParam, lParam);
    case WMX_TSR_RESTOREFOREGROUND:
      if (g_resident.hotKeyForeground) AppSetForegroundWindow(g_resident.hotKeyForeground);
      g_resident.hotKeyForeground = nullptr;
      return 0;
    default:
      break;
  }
  if (ClipHistoryMessage(instance, window, message, wParam, lParam, &result)) return result;
  if (message == g_uTaskbarCreated && g_uTaskbarCreated) {
    // The shell came back: the icon goes in again.
    if (ResidentByChoice(instance)) {
      ResidentTrayIcon(instance, 0);
      ResidentTrayIcon(instance, 1);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

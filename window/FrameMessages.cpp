// The private messages the frame answers itself: the standby take-over, the grep
// hand-over, the icon default, the topmost band and the questions of other windows. Tab
// mode's messages come with tab mode; the rest goes to the text window.
//
// A start handed to a standby editor and a grep handed to a result window make the editor
// act: they are obeyed only when an editor of this program and user sends them
// (SenderCheck.h). What they carry is copied at once and kept here; the message this
// frame posts to itself carries only the ticket of the copy.
#include "completion/Completion.h"
#include "window/WindowProcs.h"
#include <string.h>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/ShellPaths.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowWrappers.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/WindowUtil.h"
#include "search/GrepHandOver.h"
#include "search/SearchMarks.h"
#include "text/TextStore.h"
#include "print/PrintService.h"
#include "window/KeyDispatch.h"
#include "window/HistoryContext.h"
#include "window/DispatchWindow.h"
#include "window/DispatchSearch.h"
#include "window/IconWorker.h"
#include "bars/PaneHostWindow.h"
#include "shell/SenderCheck.h"
#include "outline/OutlinePane.h"
#include "shell/WindowQueries.h"
#include "window/WindowInput.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "macro/WakeupCode.h"
#include "window/WindowMacro.h"
#include "window/CommonFrameProc.h"
#include "shell/EditorWindows.h"
#include "bars/TabBar.h"
#include "window/TabSwitch.h"
#include "window/TabRequests.h"
#include "edit/CaretFound.h"
#include "search/KeywordHelp.h"
#include "window/WindowParts.h"
#include "platform/TimerIds.h"
#include "bars/StatusBar.h"
#include "shell/BarParts.h"
#include "edit/CaretPlace.h"

namespace {

constexpr UINT kExitAllTimerMs = 10000;
constexpr WPARAM kGrepNext = 1, kGrepPrevious = 2;

HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

// --- standby take-over ------------------------------------------------------------------------

LRESULT StandbyTakeover(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  HANDLE block = reinterpret_cast<HANDLE>(wParam);
  if (!IsMessageFromEditor(instance, WMX_STANDBY_TAKEOVER)) {
    ReleaseReceivedBlock(block, nullptr);
    return 0;
  }
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (view && view->activationCount == 0 && view->stackingCount == 0) instance->program->checkForcedTermination(instance);
  instance->client.inactive = 0;
  SIZE_T readable = 0;
  void* record = MapReceivedBlock(block, &readable);
  uint32_t bytes = 0;
  if (record) {
    bytes = static_cast<uint32_t>(readable < sizeof(StandbyHandOver) ? readable : sizeof(StandbyHandOver));
    if (lParam > 0 && static_cast<uint32_t>(lParam) < bytes) bytes = static_cast<uint32_t>(lParam);
  }
  uint32_t ticket = HoldBlock(&instance->client, &instance->client.heldStandby, record, record ? bytes : 0, lParam);
  ReleaseReceivedBlock(block, record);
  // The sender starts a process of its own unless this window says it has the start.
  return ticket && PostMessageW(frame, WMX_STANDBY_START, ticket, lParam) ? 1 : 0;
}

void StandbyStart(EditorInstance* instance, HWND frame, WPARAM ticket) {
  ClientPart* client = &instance->client;
  uint32_t bytes = 0;
  void* copy = TakeHeldBlock(&client->heldStandby, static_cast<uint32_t>(ticket), &bytes, nullptr);
  if (!copy) return;  // not the take-over this frame began
  StandbyHandOver record = {};
  memcpy(&record, copy, bytes < sizeof record ? bytes : sizeof record);
  TW_FREE(copy);
  bool withRecord = bytes >= offsetof(StandbyHandOver, commandLine);
  if (record.length > kStandbyCommandLineMax) record.length = kStandbyCommandLineMax;
  record.commandLine[record.length] = 0;
  record.currentDirectory[sizeof record.currentDirectory - 1] = 0;
  if (withRecord && record.currentDirectory[0]) {
    lstrcpynA(instance->currentDirectory, record.currentDirectory, sizeof instance->currentDirectory);
    RestoreCurrentDirectory(instance);
  }
  InitialWindowRect place;
  ComputeInitialWindowRect(instance, &place, 0);
  if (place.x == kPlaceDefault || place.cx == kPlaceDefault) {
    HWND probe = CreateWindowExW(0, L"static", L"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r = {0, 0, 640, 480};
    if (probe) {
      GetWindowRect(probe, &r);
      DestroyWindow(probe);
    }
    if (place.x == kPlaceDefault) {
      place.x = r.left;
      place.y = r.top;
    }
    if (place.cx == kPlaceDefault) {
      place.cx = r.right - r.left;
      place.cy = r.bottom - r.top;
    }
  }
  SetWindowPos(frame, nullptr, place.x, place.y, place.cx, place.cy, SWP_NOACTIVATE | SWP_NOZORDER);
  bool maximised = place.state != 0;
  if (maximised) {
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    client->showState = 5;
  }
  client->inactive = 0;
  client->standbyWithoutBars = 0;
  instance->fStandby = 0;
  instance->view.lineNumberWidth = 0;
  AdjustWindowForNumberWidth(instance);
  if (place.defaulted || instance->config.live.fields.env.LastWinPos) OffsetFromIdenticalWindows(instance, &place.work);
  if (!maximised) KeepWindowInRect(frame, &place.work);
  UpdateScrollBarsAndHBar(instance);
  RelayoutClient(instance, 1);
  if (!maximised) ShowWindow(frame, IsIconic(frame) ? SW_SHOWNORMAL : SW_SHOW);
  ActivateEditorWindow(instance, frame, nullptr);
  WaitForeground(frame);
  TarnwickSharedMem* helper = instance->shared.link.helper;
  if (withRecord && record.length) {
    // What the start asks of the window (open its file, go to a line) comes as wake-up
    // code, which the window's macro code plays.
    SaveCurrentDirectory(instance);
    if (MACRO_RUN_STATE* run = WindowMacroRun(instance))
      PlayWakeupCode(run, reinterpret_cast<const uint8_t*>(record.commandLine), static_cast<int>(record.length),
                     record.showCmd);
    if (helper) helper->wakeUpPending = 0;
  } else {
    InitStartDirectory(instance);
  }
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  if (helper) helper->standbyTakingOver = 0;
  instance->program->signalStartMainLoop(instance, frame);
}

// --- grep hand-over ----------------------------------------------------------------------------------

LRESULT GrepHandover(EditorInstance* instance, HWND frame, WPARAM wParam, LPARAM lParam) {
  WPARAM step = LOWORD(lParam);
  if (step == kGrepNext || step == kGrepPrevious) {
    PostMessageW(frame, WMX_GREP_RUN, 0, lParam);
    return 1;
  }
  HANDLE block = reinterpret_cast<HANDLE>(wParam);
  if (!block) return 0;
  GREP_STATE* grep = nullptr;
  if (!IsMessageFromEditor(instance, WMX_GREP_HANDOVER) || WindowMacroRunning(instance) ||
      !(grep = WindowGrep(instance))) {
    ReleaseReceivedBlock(block, nullptr);
    return 0;
  }
  // The sender's record is checked (its mark, its length, the sender confirming its token)
  // and the command line kept for the run the grep posts (WMX_GREP_RUN).
  return GrepReceiveHandOver(grep, frame, wParam, lParam, 0);
}

LRESULT GrepRun(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  WPARAM step = LOWORD(lParam);
  if (step == kGrepNext || step == kGrepPrevious)
    return StepGrepResult(instance, step == kGrepPrevious, static_cast<uint32_t>(lParam));
  (void)wParam;
  char* text = instance->grep ? GrepTakeReceivedCommandLine(instance->grep, nullptr) : nullptr;
  // Without a grep handed over: the start's own grep, posted once the window stood.
  if (!text) return RunStartupGrep(instance);
  // The text is the grep as an editor command line.
  int ran = RunGrepCommandText(instance, text);
  TW_FREE(text);
  // The document was replaced by the results: the outline starts over.
  if (OUTLINE_PANE* pane = instance->outlinePane; pane && pane->list) RefreshOutline(pane, 1, 1);
  return ran;
}

// --- others ------------------------------------------------------------------------------------------

LRESULT DefaultIcon(EditorInstance* instance, WPARAM wParam) {
  if (wParam) {
    DestroyIcon(reinterpret_cast<HICON>(wParam));
    return 0;
  }
  ICONREQUEST request = {};
  FillIconRequest(instance, &request);
  return reinterpret_cast<LRESULT>(DefaultDocumentIcon(&request));
}

void TopmostSuspend(EditorInstance* instance, WPARAM wParam) {
  HWND top = TopWindow(instance);
  if (!top) return;
  bool topmost = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (wParam == 1) {
    instance->client.topmostBeforeDialog = topmost;
    if (topmost) SetTopmost(top, 0);
  } else if (instance->client.topmostBeforeDialog) {
    instance->client.topmostBeforeDialog = 0;
    SetTopmost(top, 1);
  }
}

LRESULT IsWindowAvailable(EditorInstance* instance) {
  if (WindowMacroRunning(instance)) {
    ErrorBeep(instance);
    return 0;
  }
  HWND top = TopWindow(instance);
  bool free = !top || GetLastActivePopup(top) == top || IsWindowEnabled(top) || IsTabbedWindow(instance);
  return free && !instance->client.compareMode ? 1 : 0;
}

void RegexError(EditorInstance* instance, HWND frame) {
  ClientPart* client = &instance->client;
  if (client->regexReportOpen) return;
  MSG drop;
  while (PeekMessageW(&drop, frame, WMX_REGEX_ERROR, WMX_REGEX_ERROR, PM_REMOVE)) {
  }
  client->regexReportOpen = 1;
  int answer = AppMessageBox(instance, frame, "Error at Hilight regular.\n\n(If cancel-button pressed Ignores this error.)",
                             nullptr, MB_ICONERROR | MB_OKCANCEL);
  if (answer != IDCANCEL) client->regexReportOpen = 0;
}

}  // namespace

bool FramePrivateMessage(EditorInstance* instance, HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result) {
  ClientPart* client = &instance->client;
  *result = 0;
  if (g_uWheelMessage && message == g_uWheelMessage) {
    MouseWheel(instance, static_cast<int32_t>(wParam) > 0 ? 120 : -120);
    *result = DefWindowProcW(frame, message, wParam, lParam);
    return true;
  }
  switch (message) {
    case WMX_CONFIRM_SENDER:
      *result = AnswerSenderQuestion(wParam, lParam);
      return true;
    case WMX_STANDBY_TAKEOVER:
      *result = StandbyTakeover(instance, frame, wParam, lParam);
      return true;
    case WMX_STANDBY_START:
      StandbyStart(instance, frame, wParam);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_BRING_TO_FRONT: {
      HWND window = reinterpret_cast<HWND>(lParam);
      if (window && IsWindowEnabled(window) && IsEditorWindow(instance, window, true, false))
        SetForegroundWindow(window);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    }
    case WMX_PLACE_BEHIND: {
      HWND window = reinterpret_cast<HWND>(wParam), other = reinterpret_cast<HWND>(lParam);
      if (window && other && IsWindow(window) && IsWindow(other)) PlaceWindowBehind(window, other);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    }
    case WMX_HISTORY_MENU_COMMAND:
      HistoryMenuCommand(instance, wParam, lParam);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_INSERTMODE_CHANGED:
      // Another editor switched the shared mode: this window's copy, caret and status item follow.
      if (!instance->config.live.fields.env.InputMode) {
        instance->nOverwriteMode = GetSharedModeValue(instance);
        UpdateCaret(&instance->caret, 1);
        StatusBarUpdateItem(instance, SBI_INSERT_MODE);
      }
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TOPMOST_CHANGED:
      FollowGroupTopmost(instance);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TAB_CYCLE_END:
      RefreshTabBarIfReordered(instance);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TOPMOST_SUSPEND:
      TopmostSuspend(instance, wParam);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TABS_UPDATE:
      if (!client->specialWindow && !client->inactive) *result = HandleTabsUpdate(instance, wParam, lParam);
      return true;
    case WMX_DEFAULT_ICON:
      *result = DefaultIcon(instance, wParam);
      return true;
    case WMX_QUERY_RULER:
      *result = AnswerRulerQuery(instance, wParam, lParam);
      return true;
    case WMX_PRINT_SERVICE:
      *result = PrintServiceMessage(instance, wParam, lParam);
      return true;
    case WMX_FRAME_JOINTABGROUP:
      if (!client->specialWindow && !client->inactive) JoinTabGroupAlone(instance);
      return true;
    case WMX_OUTLINE_SETTINGS_CHANGED:
      OutlineSettingsChanged(instance, wParam != 0);
      return true;
    case WMX_FOUNDHILIGHT_CHANGED:
      // Another window changed the search or its highlighting: the shared options are read again.
      if (SEARCH_STATE* search = WindowSearch(instance)) UpdateFoundHighlight(search, 1);
      return true;
    case WMX_HELP_OPEN:
      // The help file of the kind (0-3), as the resident window opens it.
      if (TAGJUMP_HOST* host = WindowTagJump(instance)) OpenHelpFile(host, static_cast<int>(wParam), nullptr);
      *result = 0;
      return true;
    case WMX_REFRESH_SELECTION:
      if (instance->caret.text) UpdateCaretAfterSelection(&instance->caret);
      *result = 0;
      return true;
    case WMX_WORDS_REQUEST:
      return true;
    case WMX_WORDS_COLLECT:
    case WMX_WORDS_ABORT:
    case WMX_AUTOCOMP_SHOW:
    case WMX_AUTOCOMP_QUERYCHAR:
    case WMX_AUTOCOMP_SIZE:
    case WMX_AUTOCOMP_FILLBUFFER:
    case WMX_AUTOCOMP_CLOSED:
    case WMX_AUTOCOMP_INSERT:
    case WMX_AUTOCOMP_KEY:
      return CompletionFrameMessage(instance, message, wParam, lParam, result);
    case WMX_PANE_REQUEST:
      *result = HandlePaneRequest(instance, wParam, lParam);
      return true;
    case WMX_TRAY_NOTIFY:
      if (instance->fResident && lParam == WM_LBUTTONDBLCLK) OnTrayDoubleClick(instance);
      return true;
    case WMX_PING:
      // An editor frame answers 0; the resident window says it is one.
      *result = instance->fResident ? 1 : 0;
      return true;
    case WMX_SAVE_SCROLL:
      ToolbarSearchBoxState(instance->toolbar, wParam);
      *result = 0;
      return true;
    case WMX_GREP_HANDOVER:
      *result = GrepHandover(instance, frame, wParam, lParam);
      return true;
    case WMX_GREP_RUN:
      *result = GrepRun(instance, wParam, lParam);
      return true;
    case WMX_RUN_STARTUP_REQUEST:
      RunStartupRequest(instance);
      return true;
    case WMX_GREP_HANDOVER_CHECK:
      // The receiver of a grep this window handed over asks whether it was sent from here.
      *result = instance->grep ? GrepAnswerHandOverCheck(instance->grep, lParam) : 0;
      return true;
    case WMX_QUERY_FRAMESTATE:
      *result = WriteTabStateRecord(instance, reinterpret_cast<HANDLE>(lParam));
      return true;
    case WMX_OPEN_DROPPED:
      if (IsMessageFromEditor(instance, message)) instance->program->dropFilesFromMapping(instance, reinterpret_cast<HANDLE>(lParam));
      else ReleaseReceivedBlock(reinterpret_cast<HANDLE>(lParam), nullptr);
      return true;
    case WMX_START_PROCESS_HERE:
      *result = StartProcessFromMapping(reinterpret_cast<HANDLE>(wParam));
      return true;
    case WMX_TABFOCUS_REPAIR:
      RepairTabFocus(instance);
      return true;
    case WMX_RELAYOUT:
      RelayoutClient(instance, 0);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TOOLBAR_RELAYOUT:
      if (instance->toolbar) ResizeDockedToolbar(instance->toolbar, 1);
      RelayoutClient(instance, 0);
      return true;
    case WMX_QUERY_AVAILABLE:
      *result = IsWindowAvailable(instance);
      return true;
    case WMX_QUERY_COMPARE_MODE:
      *result = client->compareMode;
      return true;
    case WMX_EXITALL_PENDING:
      client->exitAllPending = 1;
      if (instance->hwndClient) SetTimer(instance->hwndClient, TIMER_EXIT_ALL, kExitAllTimerMs, nullptr);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_TAB_ACTIVATED:
      TabActivatedTitle(instance, wParam);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    case WMX_REGEX_ERROR:
      RegexError(instance, frame);
      *result = DefWindowProcW(frame, message, wParam, lParam);
      return true;
    default:
      return false;
  }
}

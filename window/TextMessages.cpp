// The private messages the text window answers: queries, caret requests, the start-up
// phases, closing, and the hand-overs from other windows.
//
// Two checks stand before the handlers. Messages that make the editor act (close and
// discard, run a macro handed over) are obeyed only when another editor process of this
// program and user sends them (SenderCheck.h). Messages whose parameters point into the
// sender's memory are taken only from code of this process.
#include <stddef.h>
#include <stdint.h>
#include <initializer_list>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/Addins.h"
#include "shell/EditorInstance.h"
#include "shell/SettingsDoor.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/EnvSettings.h"
#include "bars/StatusBar.h"
#include "draw/ViewScroll.h"
#include "macro/MacroHandOver.h"
#include "macro/MacroRun.h"
#include "platform/CheckedAlloc.h"
#include "search/GrepState.h"
#include "search/ReplaceAll.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "window/Dispatch.h"
#include "window/DispatchSelection.h"
#include "bars/SplitWindow.h"
#include "highlight/ColorView.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Undo.h"
#include "compare/FileCompare.h"
#include "window/FocusCaret.h"
#include "window/HistoryMenus.h"
#include "window/IconWorker.h"
#include "shell/SenderCheck.h"
#include "window/MenuParts.h"
#include "window/TextMessages.h"
#include "window/TextWindowSetup.h"
#include "bars/Toolbar.h"
#include "shell/WindowDoc.h"
#include "edit/Undo.h"
#include "window/WindowLayout.h"
#include "window/WindowMacro.h"
#include "window/WindowProcs.h"
#include "shell/WindowQueries.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"
#include "shell/WindowQueries.h"
#include "platform/TimerIds.h"

namespace {

constexpr int kEventOpened = 1, kEventNewFile = 2;
constexpr uint16_t kCmdTopOfFile = 23, kCmdBottomOfFile = 24, kCmdFindNext = 63, kCmdFindPrevious = 64;
constexpr int kStartupSearchBytes = 530, kStartupStringBytes = 16416;
constexpr int kDropdownBytes = 1024;
constexpr int kCommandNameBytes = 128;   // the buffer of WMX_GET_COMMAND_NAME
constexpr uint16_t kCmdCompleteWord = 466, kCmdCompleteBack = 467;

HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

bool HasRows(EditorInstance* instance) { return instance->doc.text.rows && instance->doc.store.rowCount > 0; }

// The store met the line limit (a load, a paste, a re-wrap): the notice once, and the
// undo history emptied. An undo group still open (a long edit that lets messages through)
// empties it when it ends instead, so that its end mark never stands without its begin.
void LineLimitReached(EditorInstance* instance) {
  TextHost* host = &instance->textHost;
  if (!host->lineLimitNoticePending) return;
  host->lineLimitNoticePending = 0;
  UndoState* undo = &instance->undo;
  if (undo->groupDepth > 0) undo->groupOverflow = 1;
  else UndoClear(undo);
  // A notice, as the load shows it, not an error box.
  char text[300];
  ShowMessageEx(instance, LoadStringInternal(IDS_LINE_LIMIT, text, sizeof text), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// --- caret requests ---------------------------------------------------------------------------

bool KeepForReplay(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam) {
  PendingPosition* pending = &instance->client.pending;
  if (!IsDocumentLoading(instance) || pending->replay) return false;
  pending->loading = 1;
  pending->message = static_cast<int32_t>(message);
  pending->wParam = static_cast<int64_t>(wParam);
  pending->lParam = static_cast<int64_t>(lParam);
  return true;
}

void GotoLine(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  if (!HasRows(instance)) return;
  if (KeepForReplay(instance, WMX_GOTO_LINE, wParam, lParam)) return;
  ActivateEditorWindow(instance, TopWindow(instance), nullptr);
  CText* text = &instance->doc.text;
  int32_t line = static_cast<int32_t>(lParam);
  if (line == -1) {
    MoveWindowCaretTo(instance, static_cast<uint32_t>(instance->doc.store.rowCount - 1), 0);
  } else if (line > 0) {
    // The column counts from 1 (0: none), in bytes of the line or, negative, in display
    // cells of its first row; a byte column past the first row of a wrapped line lands
    // in the row that holds it.
    uint32_t row = LineNumberToRow(text, static_cast<uint32_t>(line));
    const int column = static_cast<short>(LOWORD(wParam));
    uint32_t byte = 0;
    if (column < 0) byte = static_cast<uint32_t>(DisplayColumnToByte(text, row, -column - 1));
    else if (column > 0) {
      uint32_t at = static_cast<uint32_t>(line);
      byte = static_cast<uint32_t>(column - 1);
      TextLineColToRowCol(text, &at, &byte);
      row = at;
    }
    MoveWindowCaretTo(instance, row, static_cast<int>(byte));
  }
  if (instance->shared.link.view) instance->shared.link.view->outputPaneBusy = 0;
}

void GotoPosition(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  if (!HasRows(instance)) return;
  if (KeepForReplay(instance, WMX_GOTO_POS, wParam, lParam)) return;
  ActivateEditorWindow(instance, instance->hwndFrame, nullptr);
  MoveWindowCaretTo(instance, static_cast<uint32_t>(lParam), static_cast<int>(wParam));
}

// --- start-up phases --------------------------------------------------------------------------

void StartupSearch(EditorInstance* instance, LPARAM ticket) {
  uint32_t size = 0;
  void* record = TakeHeldBlock(&instance->client.heldStartupSearch, static_cast<uint32_t>(ticket), &size, nullptr);
  if (!record) return;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  const uint8_t* bytes = static_cast<const uint8_t*>(record);
  // The record carries the search settings and the UTF-16 strings with their option bytes,
  // taken from (and written back to) the current search's place, not the history's.
  constexpr size_t kStrings = offsetof(TarnwickShareMem2ex, searchEx) + sizeof(view->searchEx) -
                              offsetof(TarnwickShareMem2ex, searchW);
  static_assert(kStrings == kStartupStringBytes, "the strings and their option bytes are 16416 bytes");
  static_assert(offsetof(TarnwickSharedMem, searchLinkNext) + 1 - offsetof(TarnwickSharedMem, searchOptions) ==
                    kStartupSearchBytes,
                "the search settings are 530 bytes");
  if (!helper || !view || size < 4 + kStartupSearchBytes + kStartupStringBytes) {
    TW_FREE(record);
    return;
  }
  uint32_t temporary = 0;
  memcpy(&temporary, bytes, 4);
  uint8_t* savedSettings = nullptr;
  uint8_t* savedStrings = nullptr;
  const uint32_t row = instance->caret.nRow;
  const int column = static_cast<int>(instance->caret.nCol);
  if (temporary) {
    savedSettings = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, kStartupSearchBytes));
    savedStrings = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, kStartupStringBytes));
    if (savedSettings) memcpy(savedSettings, helper->searchOptions, kStartupSearchBytes);
    if (savedStrings) memcpy(savedStrings, view->searchW, kStartupStringBytes);
  }
  memcpy(helper->searchOptions, bytes + 4, kStartupSearchBytes);
  memcpy(view->searchW, bytes + 4 + kStartupSearchBytes, kStartupStringBytes);
  TW_FREE(record);
  // The first match from the top of the document: one at the very top counts too, whatever
  // the user's find-next takes as its start.
  // (Each search reads the setting afresh from the live record.)
  uint8_t& fromNext = instance->config.live.fields.env.SearchCursorNext;
  const uint8_t keptFromNext = fromNext;
  fromNext = 0;
  ExecuteCommand(instance, kCmdTopOfFile);
  ExecuteCommand(instance, kCmdFindNext);
  fromNext = keptFromNext;
  if (savedSettings && savedStrings) {
    CancelSelectionNow(instance);
    MoveWindowCaretTo(instance, row, column);
    memcpy(helper->searchOptions, savedSettings, kStartupSearchBytes);
    memcpy(view->searchW, savedStrings, kStartupStringBytes);
    if (SEARCH_STATE* search = WindowSearch(instance)) LoadSearchOptions(search);
  }
  if (savedSettings) TW_FREE(savedSettings);
  if (savedStrings) TW_FREE(savedStrings);
}

void RunStartupPhase(EditorInstance* instance, HWND window, WPARAM phase, LPARAM lParam) {
  if (instance->client.inactive) return;
  bool held = instance->fHoldStartSignal != 0;
  switch (phase) {
    case 1:
      if (instance->pszStartupMacro) {
        MACRO_RUN_STATE* run = instance->pszStartupMacro[0] ? WindowMacroRun(instance) : nullptr;
        HandOverCommandLineArguments(instance, run);
        if (run) RunRegisteredMacro(run, -1, instance->pszStartupMacro);
        instance->pszStartupMacro = static_cast<char*>(TW_FREE(instance->pszStartupMacro));
      }
      break;
    case 2:
      StartupSearch(instance, lParam);
      break;
    case 3:
      if (held) break;
      if (instance->edit.docPath[0] && instance->nWindowMode != 1) {
        if (MACRO_RUN_STATE* run = WindowMacroRun(instance)) {
          HandOverCommandLineArguments(instance, run);
          RunEventMacro(run, kEventOpened, nullptr);
        }
      }
      if (instance->hwndFrame) PostMessageW(instance->hwndFrame, WMX_OPEN_CMDLINE_FILES, 0, 0);
      break;
    case 4:
      if (held) break;
      if (instance->edit.docKind == 1 && !instance->edit.modified && IsDocumentEmpty(instance) &&
          !(GetKeyState(VK_SHIFT) & 0x8000)) {
        if (MACRO_RUN_STATE* run = WindowMacroRun(instance)) {
          HandOverCommandLineArguments(instance, run);
          RunEventMacro(run, kEventNewFile, nullptr);
        }
      }
      break;
    default:
      break;
  }
  if (instance->fHoldStartSignal) SetTimer(window, TIMER_START_SIGNAL, 20, nullptr);
}

// --- other handlers -----------------------------------------------------------------------------

void SearchWrapNow(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  bool macro = instance->macroRun.running != 0;
  if (!macro) ErrorBeep(instance);
  client->wrapInProgress = 1;
  // The sender's word is 32 bits wide: on x64 its bit 31 does not make the WPARAM negative.
  if (static_cast<uint32_t>(wParam) & 0x80000000u) {
    // A linked replace all handed on by the window before this one, with the count so far.
    SEARCH_STATE* search = WindowSearch(instance);
    if (search) ContinueHandedOverReplaceAll(search, static_cast<int>(lParam));
    if (macro) client->searchWrapped = static_cast<uint8_t>(lParam);
  } else {
    if (macro) client->searchWrapped = 1;
    ExecuteCommand(instance, wParam ? kCmdTopOfFile : kCmdBottomOfFile);
    ExecuteCommand(instance, wParam ? kCmdFindNext : kCmdFindPrevious);
    if (macro) client->searchWrapped = 1;
  }
  client->wrapInProgress = 0;
}

void ConfigChanged(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (client->inactive || IsDocumentLoading(instance) || client->tempConfig || client->standbyWithoutBars) return;
  if (client->configSwitchHeld) {
    client->configSwitchPending = 1;
    return;
  }
  // During a whole-document re-layout the change waits for its end (which posts it again).
  if (instance->view.relayoutActive) {
    client->configDeferred = 1;
    return;
  }
  WindowViewConfigChanged(instance);
  // The colouring state paints with the colours of the configuration now in use.
  if (instance->colorView) instance->colorView->colors = instance->view.colors;
  ApplyDocumentLayoutSettings(instance);
  FollowConfigLayout(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
  UpdateWebBrowseLayout(instance);
}

LRESULT ShowHiddenWindow(EditorInstance* instance) {
  ClientPart* client = &instance->client;
  if (instance->macroRun.modal) return 0;
  if (instance->macroRunState) StopMacroRun(instance->macroRunState);
  if (client->hiddenState != 1) return 0;
  client->hiddenState = 0;
  HWND top = TopWindow(instance);
  if (top) ShowWindow(top, SW_SHOWNOACTIVATE);
  return 1;
}

LRESULT QueryHidden(EditorInstance* instance) {
  int state = instance->client.hiddenState;
  if (instance->config.live.fields.env.TabEdit & 1) return state != 0;
  return state != 0 && state != 3;
}

LRESULT CaretPixel(EditorInstance* instance) {
  POINT at = {};
  if (instance->caret.text) CaretPixelPos(&instance->caret, &at, 0, 0);
  return MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
}

}  // namespace

void CommandDropdownText(uint16_t command, const char* name, char* buffer, int size) {
  if (size <= 0) return;
  const char* key = command == CMD_RANGE_EDIT_IN    ? "\tAlt+["
                    : command == CMD_RANGE_EDIT_OUT ? "\tAlt+]"
                    : command == kCmdCompleteWord   ? "\tF4"
                    : command == kCmdCompleteBack   ? "\tShift+F4"
                                                    : "";
  int n = 0;
  for (const char* part : {name ? name : "", key})
    for (; *part && n < size - 1; ++part) buffer[n++] = *part;
  buffer[n] = 0;
  if (char* tab = strchr(buffer, '\t')) *tab = ' ';
}

void ReplayPendingPosition(EditorInstance* instance) {
  PendingPosition* pending = &instance->client.pending;
  if (!pending->loading || IsDocumentLoading(instance) || !instance->hwndClient) return;
  pending->loading = 0;
  pending->replay = 1;
  ClientWindowProc(instance, instance->hwndClient, static_cast<UINT>(pending->message),
                   static_cast<WPARAM>(pending->wParam), static_cast<LPARAM>(pending->lParam));
  pending->replay = 0;
}

uint32_t HoldStartupSearch(EditorInstance* instance, const void* record, uint32_t bytes) {
  return HoldBlock(&instance->client, &instance->client.heldStartupSearch, record, bytes, 0);
}

bool TextPrivateMessage(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result) {
  ClientPart* client = &instance->client;
  *result = 0;
  if (IsWindowQuery(message) || message == WMX_QUERY_DISPLAYNAME) {
    *result = AnswerWindowQuery(instance, message, reinterpret_cast<HANDLE>(wParam), lParam);
    return true;
  }
  switch (message) {
    case WMX_GOTO_LINE:
      GotoLine(instance, wParam, lParam);
      return true;
    case WMX_GOTO_POS:
      GotoPosition(instance, wParam, lParam);
      return true;
    case WMX_KEYASSIGN_CHANGED:
      ReloadKeyAssignment(instance);
      ToolbarKeyAssignChanged(instance);
      return true;
    case WMX_HISTORY_CHANGED:
      RebuildHistoryMenus(instance, 1, 1);
      return true;
    case WMX_MENU_CHANGED:
      if (instance->hwndFrame && GetMenu(instance->hwndFrame)) LoadMainMenu(instance, 0);
      return true;
    case WMX_DIVIDED_REFRESH:
      ShowSwitchedPart(instance, static_cast<int>(wParam));
      return true;
    case WMX_AUTOSAVE:
      instance->program->autoSave(instance, AUTO_SAVE_IF_REQUESTED);
      return true;
    case WMX_MOVE_TO_FOUND:
      // Another window's "Return to search-start position": this window's search started there.
      ExecuteCommand(instance, CMD_RETURN_TO_SEARCH_START);
      return true;
    case WMX_OPEN_ENV_DIALOG:
      instance->settingsDoor->openEnvironment(instance, instance->hwndTop ? instance->hwndTop : instance->hwndFrame, -1, 0);
      return true;
    case WMX_HELP_QUIT:
      // Topic 0 closes the old help viewer; it never tells of a missing file.
      ShowEditorHelpAt(instance, 0);
      return true;
    case WMX_NOP:
      return true;
    case WMX_RESTORE_TITLE:
      // A macro's run ended (wParam 0: a title it kept stays) or it restores every title.
      ClearMacroPlaceTexts(instance, wParam != 0);
      if (instance->macroRun.titleShown && (wParam || instance->macroRun.titleShown != 2)) {
        instance->macroRun.titleShown = 0;
        if (instance->program->updateWindowTitle) instance->program->updateWindowTitle(instance);
      }
      return true;
    case WMX_LINKSCOUT_CALL:
      // The eighth entry; the built-in one answers 0 while the library is not loaded.
      LinkscoutApi()->entries[7](instance->hwndClient, wParam, lParam);
      return true;
    case WMX_LINKED_PAGE_DOWN:
    case WMX_LINKED_PAGE_UP:
    case WMX_LINKED_REFRESH: {
      // The partner scrolled: this window follows without telling it back.
      ViewDrawState* view = &instance->view;
      const uint8_t quiet = view->scrollLinkQuiet;
      view->scrollLinkQuiet = 1;
      const int rows = wParam > static_cast<WPARAM>(INT32_MAX / 2) ? INT32_MAX / 2 : static_cast<int>(wParam);
      if (message == WMX_LINKED_REFRESH) RefreshScrollState(view);
      else ScrollViewRows(instance, message == WMX_LINKED_PAGE_DOWN ? rows : -rows);
      view->scrollLinkQuiet = quiet;
      return true;
    }
    case WMX_MACRO_HANDOVER: {
      HANDLE handover = reinterpret_cast<HANDLE>(wParam);
      if (!IsMessageFromEditor(instance, message)) return true;
      // A window busy with a macro of its own takes none: the sender keeps its macro and
      // asks again, instead of handing it to a window that would never run it.
      // So is a window whose grep is still writing the results the macro comes to, or
      // has taken a grep that its posted run has not started yet (the sent hand-over would
      // otherwise overtake it and the macro would read the old results).
      const bool busy = instance->macroRun.running || instance->grepLoad.running ||
                        (instance->grep && instance->grep->receivedCommandLine);
      MACRO_RUN_STATE* run = busy ? nullptr : WindowMacroRun(instance);
      if (!run) {
        if (handover) CloseHandle(handover);
        *result = busy ? MACRO_HANDOVER_BUSY : MACRO_HANDOVER_FAILED;
        return true;
      }
      *result = ReceiveSwitchedMacro(run, handover);
      return true;
    }
    case WMX_MACRO_RESUME:
      if (instance->macroRun.inCommand) client->macroResumePending = 2;
      else if (MACRO_RUN_STATE* run = WindowMacroRun(instance)) ResumeSwitchedMacro(run);
      return true;
    case WMX_ENV_CHANGED:
      // Another window saved the environment: read it, and rebuild what it changed here.
      LoadEnvSettings(&instance->config);
      instance->settingsDoor->applyEnvironment(instance, 0, 0);
      UpdateWebBrowseLayout(instance);
      return true;
    case WMX_CLOSE_IF_CLEAN:
      if (!instance->edit.modified) {
        CloseEditorWindowNow(instance);
        *result = 1;
      }
      return true;
    case WMX_RUN_STARTUP_MACRO:
      RunStartupPhase(instance, window, wParam, lParam);
      return true;
    case WMX_CLOSE_DISCARD:
      if (!IsMessageFromEditor(instance, message)) return true;
      instance->edit.modified = 0;
      CloseEditorWindowNow(instance);
      *result = 1;
      return true;
    case WMX_CLEAR_SEARCH_WRAP:
      client->searchWrapped = 0;
      return true;
    case WMX_COMPARE_REQUEST:
      // Within the process the number is the range selection, whose lParam points at a
      // record of the sender's; from anywhere else it is the file compare.
      if (IsInProcessSend(message, wParam, lParam)) return true;
      *result = ServeCompareRequest(instance, wParam, lParam);
      return true;
    case WMX_GET_COMMAND_NAME:
      // A buffer of the sender's in this process, of kCommandNameBytes.
      if (!IsInProcessSend(message, wParam, lParam) || !lParam) return true;
      lstrcpynA(reinterpret_cast<char*>(lParam),
                CommandNameText(instance->shared.link.helper, static_cast<int>(wParam & 0xFFFF), 0), kCommandNameBytes);
      return true;
    case WMX_SEARCH_WRAP:
      PostMessageW(window, WMX_SEARCH_WRAP_NOW, wParam, lParam);
      return true;
    case WMX_SEARCH_WRAP_NOW:
      SearchWrapNow(instance, wParam, lParam);
      return true;
    case WMX_QUERY_ENCODING:
      *result = DocumentEncodingKindOf(instance);
      return true;
    case WMX_CONFIG_CHANGED:
      ConfigChanged(instance);
      return true;
    case WMX_TOOLBAR_CHANGED:
      if (instance->toolbar && instance->toolbar->shown && instance->hwndFrame)
        ReloadToolbars(instance->toolbar, instance->hwndFrame);
      else
        RelayoutClient(instance, 0);
      return true;
    case WMX_CLEAR_IGNORED_SOURCE:
      client->ignoredCommandSource = nullptr;
      return true;
    case WMX_LINE_LIMIT_REACHED:
      LineLimitReached(instance);
      return true;
    case WMX_SHOW_HIDDEN_WINDOW:
      *result = ShowHiddenWindow(instance);
      return true;
    case WMX_UPDATE_HSCROLL:
      instance->client.layoutCheckPosted = 0;
      if (!instance->macroRun.running) {
        instance->view.horizontalBarPending = 0;
        UpdateHScrollBarVisibility(instance);
      }
      return true;
    case WMX_QUERY_MACRO_RUNNING:
      *result = instance->shared.link.helper ? instance->shared.link.helper->macroState : 0;
      return true;
    case WMX_QUERY_HIDDEN:
      *result = QueryHidden(instance);
      return true;
    case WMX_COMMAND_DROPDOWN:
      // Writes into a buffer of the sender's.
      if (!IsInProcessSend(message, wParam, lParam) || !lParam) return true;
      // The command's name comes with the command-name table; the key texts follow it.
      CommandDropdownText(static_cast<uint16_t>(wParam),
                          CommandNameText(instance->shared.link.helper, static_cast<int>(wParam & 0xFFFF), 0),
                          reinterpret_cast<char*>(lParam), kDropdownBytes);
      return true;
    case WMX_SIGNAL_STARTED: {
      int32_t hold = instance->fHoldStartSignal;
      instance->fHoldStartSignal = 0;
      instance->program->signalStartMainLoop(instance, instance->hwndFrame);
      instance->fHoldStartSignal = hold;
      *result = 1;
      return true;
    }
    case WMX_NETEX_LAYOUT:
      RelayoutClient(instance, 0);
      *result = 1;
      return true;
    case WMX_FOLLOW_RESULT:
      FollowCompareResult(instance, wParam, lParam);
      *result = 1;
      return true;
    case WMX_QUERY_MODIFIED:
      *result = instance->edit.modified;
      return true;
    case WMX_QUERY_TABGROUP:
      *result = instance->nTabGroup;
      return true;
    case WMX_DRAG_QUERY:
      *result = AnswerDragQuery(instance, wParam, lParam);
      return true;
    case WMX_QUERY_CARET_PIXEL:
      *result = CaretPixel(instance);
      return true;
    case WMX_STATUS_HOVER:
      // wParam is a text of the sender's.
      if (!IsInProcessSend(message, wParam, lParam)) return true;
      if (client->hoverState == 0 || client->hoverState == 1) {
        client->hoverState = wParam ? 1 : 0;
        SetStatusText(instance, wParam ? reinterpret_cast<const char*>(wParam) : "", 0);
      }
      return true;
    case WMX_ICON_EXTRACTED:
      TakeExtractedIcon(instance, reinterpret_cast<HICON>(wParam), reinterpret_cast<ICONREQUEST*>(lParam));
      return true;
    default:
      return false;
  }
}

// The text window's procedure: where input becomes commands, where the text is painted
// and where focus, activation and the input method are followed. The private messages
// are in TextMessages.cpp.
#include <windows.h>
#include <imm.h>
#include <ime.h>  // WM_IME_REPORT
#include <mmsystem.h>  // MM_MCINOTIFY
#include "macro/MacroMessages.h"
#include <shellapi.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/Addins.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "config/KeyTable.h"
#include "config/SettingsAccessors.h"
#include "platform/CrashReport.h"
#include "platform/InternalText.h"
#include "platform/WindowUtil.h"
#include "text/TextStore.h"
#include "search/GrepHandOver.h"
#include "print/PrintService.h"
#include "window/MenuParts.h"
#include "outline/OutlinePane.h"
#include "bars/SplitWindow.h"
#include "bars/StatusBar.h"
#include "bars/TabBar.h"
#include "bars/FunctionKeyBar.h"
#include "window/ClientAcc.h"
#include "window/Dispatch.h"
#include "window/DispatchSearch.h"
#include "edit/CaretFound.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "edit/Undo.h"
#include "compare/FileCompare.h"
#include "window/FocusCaret.h"
#include "window/IconWorker.h"
#include "window/KeyDispatch.h"
#include "window/MarkCommands.h"
#include "window/PopupMenus.h"
#include "config/Links.h"
#include "window/TextPaint.h"
#include "window/TextWindowSetup.h"
#include "webpage/WebPage.h"
#include "shell/WindowDoc.h"
#include "window/DispatchSelection.h"
#include "window/WindowInput.h"
#include "window/WindowOrders.h"
#include "window/ImeText.h"
#include "completion/Completion.h"
#include "window/Ime.h"
#include "window/ImeInline.h"
#include "window/WindowLayout.h"
#include "bars/Toolbar.h"
#include "window/WindowProcs.h"
#include "window/TaskbarTab.h"
#include "draw/CaretRows.h"
#include "draw/HoverFrame.h"
#include "draw/ViewScroll.h"
#include "window/DispatchGeometry.h"
#include "window/ViewScrolling.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"
#include "shell/LiveTimers.h"
#include "platform/TimerIds.h"

int g_paintSuppression = 0;

namespace {

constexpr int kReconvertMaxBytes = 256;

int g_processActive = 0;       // one of this process's windows is active
int g_kanaLockSeen = -1;       // -1 not looked at yet
int g_lastXButton = 0;

EnvFields& Env(EditorInstance* instance) { return instance->config.live.fields.env; }

HWND TopWindow(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

bool TabMode(EditorInstance* instance) { return (Env(instance).TabEdit & 1) != 0; }

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYFIRST && message <= 0x109; }
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= 0x20E; }

// An automatic save waits until the window has been left alone for the set time: input
// starts the wait again.
void RestartAutoSaveTimer(EditorInstance* instance, HWND) {
  const EnvFields& env = Env(instance);
  if (env.AutoSaveTime && instance->document.autoSavePending)
    StartEditorTimer(instance, TIMER_AUTO_SAVE, env.AutoSaveTime * 1000u);
}

bool CursorOverWindow(HWND window) {
  POINT p;
  GetCursorPos(&p);
  return WindowFromPoint(p) == window;
}

// --- creation and destruction ----------------------------------------------------------------

LRESULT OnCreate(EditorInstance* instance, HWND window) {
  if (!InitTextWindow(instance, window)) return -1;
  if (g_fHangCheckPending) SetTimer(window, TIMER_HANG_CHECK, 100, nullptr);
  return 0;
}

void OnDestroy(EditorInstance* instance, HWND window) {
  ClientPart* client = &instance->client;
  EndCompletion(instance);
  DisconnectClientAcc(instance);
  // A print-service client that never said goodbye: the window is given back first.
  FreePrintService(instance);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, window, WM_DESTROY, 1, 0);
  // A closed window is no target of the output pane's result steps any more: its handle
  // could name another window later.
  if (instance->grep) ClearOutputResultWindow(instance->grep, 0);
  // Its marks stay for the file (or go with an untitled document) and leave this window.
  DetachWindowMarks(instance);
  SharedMemLink* link = &instance->shared.link;
  if (link->helper && link->view) {
    RemoveWindowFromOrderLists(instance);
    DestroyEndSessionWindow(instance);
    EmptyHandler();
  }
  client->focus = 0;
  ShowHiddenCursor(instance);
  // The other window of a compare drops its marks of this one.
  EndComparePartnership(instance, 1);
  // The bars drawn by the window's code and the split pane's picture go with the text.
  FreeSplitPane(instance);
  FreeDividedViewBitmap(instance);
  DestroyFuncKeyBar(instance);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, window, WM_DESTROY, 2, 0);
  // Resources of the view and the document.
  KillTimer(window, TIMER_HANG_CHECK);
  StopAutoScroll(instance);
  RemoveWindowCaret(instance);
  CloseWindowView(instance);
  instance->program->freeStartDocument(instance);
  FreeTextWindowDocument(instance);
  FreeIconWorker(instance);
  FreeBookmarkFolderNames(&instance->menus);
  ReleaseNetExAddin(instance, 0);
  FreeWindowPageHistory(instance);
  DropHeldBlock(&client->heldStandby);
  DropHeldBlock(&client->heldStartupSearch);
  ApplyDropMode(instance, 0);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, window, WM_DESTROY, 3, 0);
  // Shared memory; the panes list the windows again once this one is gone.
  PostPaneRefresh(instance);
  if (link->view) RemoveWindowFromSharedTables(link);
  TraceWindowMessage(MSGTRACE_ENTER, TRACE_TAG_TEXT_WINDOW, window, WM_DESTROY, 4, 0);
  for (HICON& icon : client->icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  PostQuitMessage(0);
  instance->hwndClient = nullptr;
  client->inactive = 1;
}

// --- painting -----------------------------------------------------------------------------------

void OnPaint(EditorInstance* instance, HWND window) {
  ClientPart* client = &instance->client;
  if (g_paintSuppression > 0) {
    ValidateRect(window, nullptr);
    return;
  }
  if (!instance->hwndClient) return;
  HWND top = TopWindow(instance);
  PAINTSTRUCT ps;
  if (client->paintHoldMode == 1) {
    if (GetForegroundWindow() == top) return;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return;
  }
  if (client->paintHoldMode == 2 && GetLastActivePopup(top) == top) {
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return;
  }
  HDC dc = BeginPaint(window, &ps);
  if (client->printHold == 2) {
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &ps.rcPaint, nullptr, 0, nullptr);
    EndPaint(window, &ps);
    return;
  }
  // The paint covers an own-drawn caret that stood inverted in the update area.
  int caretCovered = IsOwnCaretVisible(dc);
  if (!PaintTextWindowSnapshot(instance, dc, &ps.rcPaint)) PaintTextWindow(instance, dc, &ps.rcPaint);
  EndPaint(window, &ps);
  if (caretCovered) RepaintOwnCaret(window, &ps.rcPaint);
}

// --- commands -------------------------------------------------------------------------------------

void OnCommand(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  HWND source = reinterpret_cast<HWND>(lParam);
  if (source && source == instance->client.ignoredCommandSource) return;
  ExecuteCommand(instance, LOWORD(wParam));
  // The toggles a command may have switched show on their toolbar buttons.
  RefreshToolbarButton(instance->toolbar, 0);
  RestartAutoSaveTimer(instance, window);
}

LRESULT OnClose(EditorInstance* instance, HWND window, UINT message) {
  ClientPart* client = &instance->client;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  bool macroRuns = helper && helper->macroState;
  if (message == WM_CLOSE && !client->inactive && (macroRuns || instance->macroRun.running)) {
    if (instance->hwndFrame) PostMessageW(instance->hwndFrame, WMX_CLOSE_DEFERRED, 0, 0);
    return 0;
  }
  (void)window;
  // The save question comes first; a refused close keeps the window.
  instance->program->closeEditorWindow(instance, 0);
  return 0;
}

// --- keyboard --------------------------------------------------------------------------------------

LRESULT OnKeyDown(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  if (!(lParam & (1 << 29))) {
    // The completion list takes its keys before their own commands.
    if (CompletionTextKeyDown(instance, static_cast<UINT>(wParam))) return 0;
    const int handled = HandleKeyDown(instance, static_cast<UINT>(wParam), lParam);
    if (wParam == VK_BACK) CompletionAfterTyping(instance);
    if (handled == 2) return 0;
    LRESULT result = DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    PostMessageW(TopWindow(instance), WM_NULL, 0, 0);
    return result;
  }
  if (wParam == VK_MENU) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
  if (!KeyDownToCommand(instance, static_cast<UINT>(wParam), lParam))
    return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
  return 0;
}

LRESULT OnKeyUp(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  bool active = IsTabbedWindow(instance) ? IsActiveTab(instance) : GetForegroundWindow() == TopWindow(instance);
  if (view && view->switchCount > 0 && active && !(GetKeyState(VK_CONTROL) & 0x8000)) {
    view->switchCount = 0;
    KillTimer(window, TIMER_SWITCH_LIST);
    // The cycling ended here: the tab bars that left out windows of other groups are made again.
    if (TabMode(instance)) RefreshTabBarsAfterActivation(instance);
  }
  RestartAutoSaveTimer(instance, window);
  LRESULT result = DefWindowProcW(window, WM_KEYUP, wParam, lParam);
  PostMessageW(TopWindow(instance), WM_NULL, 0, 0);
  return result;
}

LRESULT OnSysKeyDown(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_MENU && IsTabbedWindow(instance)) {
    PostMessageW(TopWindow(instance), WM_SYSKEYDOWN, wParam, lParam);
    return 0;
  }
  if (wParam == VK_MENU) return DefWindowProcW(window, WM_SYSKEYDOWN, wParam, lParam);
  if (wParam == VK_F10 && !(lParam & (1 << 29))) {
    HandleKeyDown(instance, static_cast<UINT>(wParam), lParam);
    return 0;
  }
  if (CompletionTextSysKeyDown(instance, static_cast<UINT>(wParam))) return 0;
  if (!KeyDownToCommand(instance, static_cast<UINT>(wParam), lParam))
    return DefWindowProcW(window, WM_SYSKEYDOWN, wParam, lParam);
  return 0;
}

LRESULT OnSysChar(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  if (wParam != VK_BACK) return DefWindowProcW(window, WM_SYSCHAR, wParam, lParam);
  if (lParam & (1 << 30)) DiscardKeyMessages();
  ExecuteCommand(instance, IsKeyDownAsync(instance, VK_SHIFT) ? CMD_REDO : CMD_UNDO);
  return 0;
}

// --- mouse ---------------------------------------------------------------------------------------------

LRESULT OnMouseActivate(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  if (GetActiveWindowIfActiveTab(instance) != TopWindow(instance) && !Env(instance).InactiveClick) {
    instance->client.refocus = 1;
    PostMessageW(window, WMX_TAKE_FOCUS, 0, 0);
  }
  return DefWindowProcW(window, WM_MOUSEACTIVATE, wParam, lParam);
}

void OnLeftButtonDoubleClick(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientPart* client = &instance->client;
  if (IsPointOnDivider(instance, p.y)) {
    ExecuteCommand(instance, CMD_DIVIDE_WINDOW);
    return;
  }
  if (p.y < client->rulerHeight) {
    int cw = instance->fontSet.charWidth;
    int column = cw > 0 ? (p.x - instance->view.leftMargin) / cw + instance->view.leftColumn : 0;
    RulerDoubleClick(instance, p.x, p.y, column);
    return;
  }
  const auto& click = instance->keys;
  if (click.clickValid && LinkMouseGesture(instance, LINK_GESTURE_DOUBLE_CLICK, click.clickRow, click.clickColumn)) {
    client->doubleClickTick = GetTickCount();
    return;
  }
  client->doubleClick = 1;
  if (instance->edit.selection && client->mouseMode == 2) {
    ExecuteCommand(instance, CMD_SELECT_LINE);
  } else {
    MouseButtonDown(instance, wParam, p);
    if (GetCapture() == window) ReleaseCapture();
    OnTextDoubleClick(instance);
  }
  client->doubleClick = 0;
  client->doubleClickTick = GetTickCount();
  (void)window;
}

LRESULT OnRightButtonDown(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  SetFocus(window);
  return DefWindowProcW(window, WM_RBUTTONDOWN, wParam, lParam);
}

void OnRightButtonUp(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  if (client->captureState == 3 || client->captureState == 4) {
    ReleaseCapture();
    bool dragged = client->captureState == 4;
    client->captureState = 0;
    if (dragged) return;
  }
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (p.y < client->rulerHeight) {
    RulerMenu(instance, p.x, p.y);
    return;
  }
  if (CursorOverWindow(window) && MarginRightClick(instance, p)) return;
  if (CursorOverWindow(window)) {
    client->contextMenu = 1;
    if (instance->edit.selection) ExecuteCommand(instance, CMD_MENU1);
    else OnTextRightClick(instance);
    client->contextMenu = 0;
  }
  (void)wParam;
}

LRESULT OnMouseWheel(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  HWND under = ChildWindowFromScreenPoint(instance->hwndFrame, p);
  if (under == window || !under) {
    g_uWheelMessage = 0;
    MouseWheel(instance, static_cast<short>(HIWORD(wParam)));
  }
  return 0;
}

// --- focus and activation -----------------------------------------------------------------------------

void OnActivate(EditorInstance* instance, HWND window, WPARAM wParam) {
  if (TabMode(instance) && g_kanaLockSeen < 0) g_kanaLockSeen = (GetKeyState(VK_KANA) & 1) ? 1 : 0;
  if (LOWORD(wParam)) {
    if (TabMode(instance) && !instance->client.inactive && g_kanaLockSeen == 1)
      SetTimer(window, TIMER_IME_FOCUS, 100, nullptr);
    TouchWindowOrder(instance);
    if (IsTabbedWindow(instance) || g_processActive) g_processActive = 1;
    else PostMessageW(window, WM_ACTIVATEAPP, 1, 0);
  }
}

void OnActivateApp(EditorInstance* instance, HWND window, WPARAM wParam) {
  HWND top = TopWindow(instance);
  if (wParam) {
    if (instance->client.inactive) return;
    // The keys come to the text unless another part of the window holds them: the one
    // posted at the activation comes after whatever the activation was for, a pane's
    // list given the keys say, and is not to take them back from it.
    const HWND focus = GetFocus();
    const bool heldInside = focus && focus != window && focus != top && focus != instance->hwndFrame && top &&
                            IsChild(top, focus);
    if (!instance->macroRun.running && !heldInside) SetFocus(window);
  }
  if (top && GetLastActivePopup(top) == top) PostMessageW(window, WMX_ACTIVATE_DEFERRED, wParam, 0);
}

// With both "Blink" bits the caret shows as a larger locator for a moment when the window
// becomes active, so that it is found at a glance; the next caret blink brings it back.
void ShowLocatorCaret(EditorInstance* instance) {
  const EnvFields& env = Env(instance);
  TextView* v = &instance->caret;
  if (!env.Blink[0] || !env.Blink[1] || !v->text || !v->fFocus || v->fFoundSel || instance->client.browseMode ||
      IsDocumentEmpty(instance))
    return;
  v->nCaretKind = 2;
  instance->client.locatorSince = GetTickCount();
  HideViewCaret(v);
  UpdateCaret(v, 0);
}

void OnActivateDeferred(EditorInstance* instance, HWND window, WPARAM wParam) {
  ClientPart* client = &instance->client;
  if (client->activationGuard || client->inactive) return;
  client->activationGuard = 1;
  if (wParam) {
    ShowLocatorCaret(instance);
    if (client->fileRemovedWatch) {
      KillTimer(window, TIMER_FILE_WATCH);
      client->fileRemovedWatch = 0;
    }
    if (Env(instance).SearchFollowActive && GetCapture()) SetTimer(window, TIMER_SEARCH_FOLLOW, 100, nullptr);
    g_processActive = IsTabbedWindow(instance) ? 1 : GetForegroundWindow() == TopWindow(instance);
    instance->program->checkFileChangedOutside(instance, 0);
  } else if (Env(instance).AutoSaveUpdates) {
    // Leaving the window saves what the automatic save would.
    instance->program->autoSave(instance, AUTO_SAVE_NOW);
  }
  client->activationGuard = 0;
  client->doubleClick = 0;
  (void)TIMER_EVENT_ACTIVE;
}

// With the "only while focused" caret-line option the caret line and the caret-column
// guide come and go with the focus.
void CaretRowFollowsFocus(EditorInstance* instance) {
  const FileTypeFields& m = instance->config.live.fields.config.more;
  if (!(m.CurLineEx & 1) || !instance->caret.text || !instance->doc.text.rows) return;
  RepaintCaretRows(&instance->view, instance->caret.nScreenRow, 1);
}

void OnSetFocus(EditorInstance* instance, HWND window) {
  ClientPart* client = &instance->client;
  if (Env(instance).Linkscout && !client->linkscoutLoaded) SetTimer(window, TIMER_LINKSCOUT, 30, nullptr);
  if (!instance->doc.text.rows) return;
  if (TabMode(instance) && CommonFramesOn(instance) && client->inactive && !client->standbyWithoutBars) return;
  client->imeComposing = 0;
  client->focus = 1;
  if (IsTabbedWindow(instance)) SetTimer(window, TIMER_TAB_FOCUS, 50, nullptr);
  UpdateCaretAfterSelection(&instance->caret);
  HighlightBracketAtCaret(&instance->caret);
  ShowWindowCaret(instance);
  CaretRowFollowsFocus(instance);
}

void OnKillFocus(EditorInstance* instance, HWND window, WPARAM wParam) {
  ClientPart* client = &instance->client;
  client->imeStateWord = 0;
  HWND next = reinterpret_cast<HWND>(wParam);
  if (next && GetParent(next) == window && next != window) {
    // The auxiliary scroll bar took the focus: it goes back to the text.
    PostMessageW(window, WMX_TAKE_FOCUS, 0, 0);
    return;
  }
  if (!client->inactive) {
    RemoveWindowCaret(instance);
    for (ViewPairHighlight& pair : instance->view.pairs) pair.row = -1;
  }
  client->focus = 0;
  CaretRowFollowsFocus(instance);
  ShowHiddenCursor(instance);
}

void OnInputLanguageChange(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  client->keyboardLayout = reinterpret_cast<HKL>(lParam);
  CHARSETINFO info = {};
  client->keyboardCodePage =
      TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(wParam)), &info, TCI_SRCCHARSET)
          ? info.ciACP
          : 0;
}

// --- input method -----------------------------------------------------------------------------------------

// The selection as one logical line of at most 256 bytes without control characters, in
// UTF-16; the units written, or -1 when it is not such a selection.
int ReconvertibleSelection(EditorInstance* instance, WCHAR* out, int capacity) {
  if (instance->edit.selection != 1) return -1;
  char bytes[kReconvertMaxBytes + 1];
  int used = OneLineSelectionBytes(instance, bytes, kReconvertMaxBytes);
  if (used < 0) return -1;
  for (int i = 0; i < used; ++i)
    if (static_cast<unsigned char>(bytes[i]) < 32) return -1;
  if (used * 1 > capacity) return -1;
  return DecodeInternalCp(instance->doc.text.layout.codePage, out, bytes, used, nullptr) / 2;   // bytes to units
}

// The record around the caret, built in the window's own 800-byte block and copied into
// the input method's buffer only when all of it fits there; the size the input method
// reserves for it when it asks without a buffer.
LRESULT AnswerAroundCaret(EditorInstance* instance, RECONVERTSTRING* buffer, int count, int withComposition) {
  alignas(RECONVERTSTRING) static BYTE block[kReconvertRecordBytes];
  auto* record = reinterpret_cast<RECONVERTSTRING*>(block);
  const uint32_t size = BuildReconvertString(instance, record, sizeof block, count, withComposition);
  if (!size || !buffer) return size;
  const uint32_t used = 32 + (record->dwStrLen + 1) * sizeof(WCHAR);
  if (buffer->dwSize < used || used > size) return 0;
  const DWORD reserved = buffer->dwSize;
  memcpy(buffer, record, used);
  buffer->dwSize = reserved;
  return size;
}

LRESULT OnImeRequest(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<RECONVERTSTRING*>(lParam);
  bool boxSelection = instance->edit.selection == 2;
  switch (wParam) {
    case IMR_RECONVERTSTRING: {
      if (instance->edit.readOnly || boxSelection) return 0;
      if (!instance->edit.selection) return AnswerAroundCaret(instance, buffer, 10, 0);
      WCHAR text[kReconvertMaxBytes + 1];
      int n = ReconvertibleSelection(instance, text, kReconvertMaxBytes);
      if (n < 0) return 0;
      DWORD size = 32 + 2 * n + 2;
      if (!buffer) {
        instance->client.imeReconvert = 1;
        return size;
      }
      if (buffer->dwSize < size) return 0;
      // The selection's start is where the input method's chosen range counts from.
      {
        uint32_t r0, r1;
        int32_t c0, c1;
        if (SelectionEnds(instance, &r0, &c0, &r1, &c1)) {
          instance->reconvertStartRow = r0;
          instance->reconvertStartColumn = c0;
        }
      }
      buffer->dwVersion = 0;
      buffer->dwStrLen = n;
      buffer->dwStrOffset = 32;
      buffer->dwCompStrLen = n;
      buffer->dwCompStrOffset = 0;
      buffer->dwTargetStrLen = n;
      buffer->dwTargetStrOffset = 0;
      WCHAR* at = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(buffer) + 32);
      memcpy(at, text, n * sizeof(WCHAR));
      at[n] = 0;
      instance->client.imeReconvert = 1;
      return size;
    }
    case IMR_DOCUMENTFEED:
      if (instance->edit.readOnly || boxSelection) return 0;
      return AnswerAroundCaret(instance, buffer, 5, 1);
    case IMR_CONFIRMRECONVERTSTRING:
      if (instance->edit.readOnly || boxSelection) return 0;
      if (!instance->edit.selection && buffer) SelectReconvertRange(instance, buffer);
      else if (buffer) AdjustSelectionToReconvertRange(instance, buffer);
      return 1;
    default:
      return DefWindowProcW(window, WM_IME_REQUEST, wParam, lParam);
  }
}

LRESULT OnImeComposition(EditorInstance* instance, HWND window, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  if (client->imeReadLock) return DefWindowProcW(window, WM_IME_COMPOSITION, wParam, lParam);
  const bool inlineOn = IsInlineCompositionOn(instance) != 0;
  if ((lParam & GCS_RESULTSTR) && !instance->edit.readOnly) {
    // The composition shown in the text gives way to the result that replaces it.
    if (instance->ime.inlineActive) EndInlineComposition(instance, 1);
    WCHAR result[kImeResultUnits], reading[kImeResultUnits];
    int wide = 1;
    const int units = GetImeResultString(instance, result, reading, &wide);
    if (units > 0) {
      // With input-method undo on, the reading goes into the history behind the converted
      // text, in one step with it: undone, the reading is offered for conversion again.
      EditState* e = &instance->editing;
      SettingsRecord* settings = EditSettings(e);
      const bool keepReading = reading[0] && settings && settings->fields.env.KKCUndo;
      if (keepReading) UndoBeginGroup(e->undo);
      InsertImeResult(instance, result, units);
      if (keepReading) {
        char internal[4 * kImeResultUnits + 1];
        WideToInternalN(internal, reading, sizeof internal);
        UndoSaveReading(e->undo, internal);
        UndoEndGroup(e->undo);
      }
      CompletionAfterTyping(instance);
    }
    lParam &= ~0x1E00;
    if (!lParam) return 0;
  }
  if (inlineOn) {
    UpdateComposition(instance);
    return 0;
  }
  return DefWindowProcW(window, WM_IME_COMPOSITION, wParam, lParam);
}

// --- timers -----------------------------------------------------------------------------------------------

void OnTimer(EditorInstance* instance, HWND window, UINT_PTR timer) {
  ClientPart* client = &instance->client;
  switch (timer) {
    case TIMER_HANG_CHECK:
      KillTimer(window, TIMER_HANG_CHECK);
      if (g_fHangCheckPending) {
        // The window stands: the next start need not suspect a hang.
        g_fHangCheckPending = 0;
        WriteHangCheckMark(0x80000000u);
      }
      return;
    case TIMER_HOVER_FRAME:
      HoverFrameTimer(&instance->view);
      return;
    case TIMER_ICON_THREAD:
      if (CloseEndedIconWorker(instance)) KillTimer(window, TIMER_ICON_THREAD);
      return;
    case TIMER_START_SIGNAL:
      if (!IsDocumentLoading(instance)) {
        KillTimer(window, TIMER_START_SIGNAL);
        instance->fHoldStartSignal = 0;
      }
      return;
    case TIMER_EXIT_ALL:
      KillTimer(window, TIMER_EXIT_ALL);
      client->exitAllPending = 0;
      return;
    case TIMER_AUTO_SCROLL:
      AutoScrollTick(instance);
      return;
    case TIMER_LINKSCOUT:
      KillTimer(window, TIMER_LINKSCOUT);
      if (Env(instance).Linkscout && LoadLinkscoutApi()) client->linkscoutLoaded = 1;
      return;
    default:
      HandleEditorTimer(instance, timer);
      return;
  }
}

}  // namespace

LRESULT ClientWindowProc(EditorInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ClientPart* client = &instance->client;
  bool busyInput = IsKeyboardMessage(message) || IsMouseMessage(message) || message == WM_COMMAND ||
                   (g_uWheelMessage && message == g_uWheelMessage) || message == WM_VSCROLL || message == WM_HSCROLL;
  if ((client->printHold || client->ddeBusy) && busyInput) return DefWindowProcW(window, message, wParam, lParam);
  if (RefusedDuringReplaceAll(instance, message, wParam)) return 0;
  bool inactive = client->inactive != 0;

  switch (message) {
    // --- creation, destruction, painting
    case WM_CREATE:
      return OnCreate(instance, window);
    case WM_DESTROY:
      OnDestroy(instance, window);
      return 0;
    case WM_SIZE:
      if (!client->creatingTextWindow) {
        PlaceScrollBarControls(instance);
        SizeWindowView(instance, LOWORD(lParam), HIWORD(lParam));
        if (ShrinkFrameToWrapColumn(instance)) return 0;
        if (instance->caret.text) RelayoutPosDisplayAfterResize(&instance->caret);
        UpdateScrollBarsAndHBar(instance);
        UpdateScrollBars(&instance->view);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(instance, window);
      return 0;

    // --- commands
    case WM_COMMAND:
      OnCommand(instance, window, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == CMD_NEXT_EDITOR || wParam == CMD_PREVIOUS_EDITOR || wParam == CMD_FULL_SCREEN) {
        ExecuteCommand(instance, static_cast<uint16_t>(wParam));
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CUT:
      ExecuteCommand(instance, CMD_CUT);
      return 0;
    case WM_COPY:
      ExecuteCommand(instance, CMD_COPY);
      return 0;
    case WM_PASTE:
      ExecuteCommand(instance, CMD_PASTE);
      return 0;
    case WM_CLEAR:
      if (instance->edit.selection) ExecuteCommand(instance, CMD_DELETE);
      return 0;
    case WM_UNDO:
      ExecuteCommand(instance, CMD_UNDO);
      return 0;
    case WM_APPCOMMAND:
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
    case WMX_CLOSE_DEFERRED:
      return OnClose(instance, window, message);
    case WM_QUERYOPEN:
      return client->noRestore ? 0 : DefWindowProcW(window, message, wParam, lParam);

    // --- keyboard
    case WM_KEYDOWN:
      OutlineKeyPressed(instance);
      if (!inactive && (wParam == VK_SHIFT || wParam == VK_CONTROL)) UpdateFuncKeyBarModifiers(instance, 0);
      return inactive ? 0 : OnKeyDown(instance, window, wParam, lParam);
    case WM_KEYUP:
      if (!inactive && (wParam == VK_SHIFT || wParam == VK_CONTROL)) UpdateFuncKeyBarModifiers(instance, 0);
      return inactive ? 0 : OnKeyUp(instance, window, wParam, lParam);
    case WM_CHAR:
      if (!inactive) {
        HideMouseWhileTyping(instance);
        CompletionBeforeChar(instance, static_cast<UINT>(wParam));
        HandleCharInput(instance, static_cast<UINT>(wParam), lParam);
        if (wParam >= 32) CompletionAfterTyping(instance);
      }
      return 0;
    case WM_SYSKEYDOWN:
      return inactive ? 0 : OnSysKeyDown(instance, window, wParam, lParam);
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && IsTabbedWindow(instance)) {
        PostMessageW(TopWindow(instance), WM_SYSKEYUP, wParam, lParam);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCHAR:
      return OnSysChar(instance, window, wParam, lParam);

    // --- mouse
    case WM_SETCURSOR:
      ShowHiddenMouseCursor(instance, 0);
      // While the document loads the pointer over the text waits; the class cursor would
      // come back at every move.
      if (LOWORD(lParam) == HTCLIENT && IsDocumentLoading(instance) && instance->cursors[0]) {
        SetCursor(instance->cursors[0]);
        return TRUE;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      return inactive ? 0 : OnMouseActivate(instance, window, wParam, lParam);
    case WM_MOUSEMOVE: {
      if (Env(instance).Linkscout && !client->linkscoutLoaded) PostMessageW(window, WM_TIMER, TIMER_LINKSCOUT, 0);
      client->refocus = 0;
      POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (RulerDragMove(instance, p.x, p.y)) return 0;
      if (DividerDragMove(instance, p.x, p.y)) return 0;
      DrawHoverCharFrame(&instance->view, p.x, p.y);
      MouseMove(instance, p, 0);
      RestartAutoSaveTimer(instance, window);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!inactive && DividerButtonDown(instance, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))))
        return 0;
      return OnLeftButtonDown(instance, wParam, lParam, 0);
    case WM_LBUTTONUP:
      if (EndDividerDrag(instance)) return 0;
      MouseButtonUp(instance);
      EndRulerDrag(instance);
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (!inactive) OnLeftButtonDoubleClick(instance, window, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      return inactive ? 0 : OnRightButtonDown(instance, window, wParam, lParam);
    case WM_RBUTTONUP:
      if (!inactive) OnRightButtonUp(instance, window, wParam, lParam);
      return 0;
    case WM_RBUTTONDBLCLK:
      if (!inactive && CursorOverWindow(window)) OnTextRightDoubleClick(instance);
      return 0;
    case WM_MBUTTONDOWN:
      if (!inactive && CursorOverWindow(window)) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        OnTextMiddleButton(instance, p);
      }
      return 0;
    case WM_MOUSEWHEEL:
      return inactive ? 0 : OnMouseWheel(instance, window, wParam, lParam);
    case WM_XBUTTONDOWN:
      g_lastXButton = (wParam & 0x40) ? 1 : 0;
      if (instance->shared.link.helper && ReadKeyExWord(instance->shared.link.helper, 3 + g_lastXButton)) return 1;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_XBUTTONUP:
      if (CursorOverWindow(window) && OnTextExtraButton(instance, g_lastXButton)) return 1;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DROPFILES:
      instance->program->dropFiles(instance, reinterpret_cast<HDROP>(wParam), 1);
      return 0;
    case WM_VSCROLL:
      if (!inactive) HandleVScroll(instance, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      if (!inactive) HandleHScroll(instance, LOWORD(wParam));
      return 0;

    // --- focus and activation
    case WM_ACTIVATE:
      OnActivate(instance, window, wParam);
      return IsTabbedWindow(instance) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
      OnActivateApp(instance, window, wParam);
      return 0;
    case WMX_ACTIVATE_DEFERRED:
      OnActivateDeferred(instance, window, wParam);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(instance, window);
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(instance, window, wParam);
      return 0;
    case WMX_TAKE_FOCUS:
      SetFocus(window);
      return 0;
    case WM_INPUTLANGCHANGEREQUEST:
      if (GetFocusIfActiveTab(instance) != window) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_INPUTLANGCHANGE:
      OnInputLanguageChange(instance, wParam, lParam);
      return 0;
    case WM_MENUSELECT:
      return 0;

    // --- input method
    case WM_IME_STARTCOMPOSITION:
      if (inactive) return 0;
      client->imeComposing = 1;
      ImeWindowMessage(instance, message, wParam, lParam);
      // The window shows the composition itself: the input method's own window stays shut.
      if (IsInlineCompositionOn(instance)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_ENDCOMPOSITION:
      if (inactive) return 0;
      client->imeComposing = 0;
      client->imeReconvert = 0;
      SetTimer(window, TIMER_TAB_FOCUS, 50, nullptr);
      if (instance->ime.inlineActive || InlineCompositionShown(instance)) {
        EndInlineComposition(instance, 0);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_COMPOSITION:
      return inactive ? 0 : OnImeComposition(instance, window, wParam, lParam);
    case WM_IME_REPORT:
      return 0;
    case WM_IME_SETCONTEXT:
      if (IsInlineCompositionOn(instance)) lParam &= ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_NOTIFY:
      if (wParam == IMN_SETOPENSTATUS) client->imeStateWord = 0;
      ImeWindowMessage(instance, message, wParam, lParam);
      if (wParam == IMN_SETCONVERSIONMODE && IsTabbedWindow(instance)) SetTimer(window, TIMER_TAB_FOCUS, 50, nullptr);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_IME_REQUEST:
      return inactive ? 0 : OnImeRequest(instance, window, wParam, lParam);

    // --- other system messages
    case WM_TIMER:
      OnTimer(instance, window, wParam);
      return 0;
    case WM_GETOBJECT:
      if (!Env(instance).ExEnv2[76]) return DefWindowProcW(window, message, wParam, lParam);
      return AnswerGetObject(instance, window, wParam, lParam);
    case MM_MCINOTIFY:
      // A sound the play statement started has ended: its device is closed.
      if (MACRO_RUN_STATE* rs = instance->macroRunState) CloseSoundDevice(rs, 1, static_cast<UINT>(lParam));
      return 0;

    default: {
      LRESULT result = 0;
      if (message >= WM_USER && TextPrivateMessage(instance, window, message, wParam, lParam, &result)) return result;
      if (g_uWheelMessage && message == g_uWheelMessage) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
}

LRESULT ToTextWindow(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!instance->hwndClient) return 0;
  return ClientWindowProc(instance, instance->hwndClient, message, wParam, lParam);
}

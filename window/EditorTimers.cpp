// Timers of the editor window: HandleEditorTimer dispatches on the id. The timers of the
// window layer itself (hang check, icon worker, start signal, exit-all hold, the
// middle-button auto-scroll) are taken by the text window procedure before this is called.
//
// Every timer this layer runs is started and stopped through StartEditorTimer and
// StopEditorTimer (shell/LiveTimers.h), which keep the set of live ids: what
// EditorLiveTimers reports.
#include <windows.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "shell/ProgramHost.h"
#include "shell/WindowWrappers.h"
#include "shell/LiveTimers.h"
#include "shell/TabGroups.h"
#include "config/SettingsAccessors.h"
#include "files/DragDrop.h"
#include "draw/Margin.h"
#include "macro/MacroRun.h"
#include "edit/CaretPlace.h"
#include "text/TextLoad.h"
#include "outline/OutlinePane.h"
#include "bars/StatusBar.h"
#include "bars/TabBar.h"
#include "window/WindowInput.h"
#include "window/WindowMacro.h"
#include "window/WindowParts.h"
#include "window/Ime.h"

namespace {

// A text drag over the strip above the text (the tab bar of the own frame): the caret goes
// up two rows a tick, three when the pointer is more than a caption's height above the
// text, so that the view scrolls toward the start under the drag.
void DropScrollTick(EditorInstance* instance) {
  if (!instance->hwndClient || !instance->hwndFrame) return;
  POINT at;
  RECT text;
  if (!GetCursorPos(&at) || !GetWindowRect(instance->hwndClient, &text)) return;
  HWND under = WindowFromPoint(at);
  if (!under || GetAncestor(under, GA_ROOT) != GetAncestor(instance->hwndFrame, GA_ROOT)) return;
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int above = text.top - at.y;
  if (above <= 0 || above >= 3 * caption || at.x < text.left || at.x >= text.right) return;
  TextView* v = &instance->caret;
  const uint32_t rows = above > caption && v->nRow > 3 ? 3 : 2;
  const uint32_t row = v->nRow > rows ? v->nRow - rows : 0;
  if (row != v->nRow) MoveCaretTo(v, row, v->nCol, PLACE_SCROLL);
}

constexpr int kEventUpdate = 5, kEventCursor = 6, kEventActive = 8;
constexpr int kTicksBeforeEvent = 3;
constexpr uint32_t kCursorEventBit = 1u << (2 + kEventCursor - 1);   // in the event-macro flags
constexpr uint32_t kUpdateEventBit = 1u << (2 + kEventUpdate - 1);
constexpr int kMacroCursorEventMs = 10, kMenuCursorEventMs = 50;
constexpr int kTitleUnits = 520;
constexpr UINT kReenableMs = 300;
constexpr uint32_t kSearchFollowFlag = 58084;     // TarnwickSharedMem: a search window asks to follow
constexpr uint32_t kSearchFollowWindow = 366253;  // TarnwickShareMem2ex: the window it follows

volatile LONG g_timerBlock = 0;   // raised during the emergency save after a crash

bool FrameInFront(EditorInstance* instance) {
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  return top && GetForegroundWindow() == top && !instance->fInMessageBox && !instance->macroRun.modal;
}

bool MouseButtonHeld() {
  return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

// Timers 17, 18 and 23 act on their third tick: the editing that started them has paused.
bool ThirdTick(EditorInstance* instance, int slot) {
  int32_t& ticks = instance->mouse.tickCount[slot];
  if (++ticks < kTicksBeforeEvent) return false;
  ticks = 0;
  return true;
}

void RunEvent(EditorInstance* instance, int kind, const int32_t* params) {
  if (!FrameInFront(instance)) return;
  if (MACRO_RUN_STATE* run = WindowMacroRun(instance)) RunEventMacro(run, kind, params);
}

struct EventParams {
  int32_t values[6];
};

EventParams CursorEventParams(EditorInstance* instance) {
  return EventParams{{static_cast<int32_t>(instance->caret.nRow), instance->caret.nCol, 0, 0, 0, 0}};
}

// Own key repeat: the repeated key is posted again while it is held.
void RepeatKey(EditorInstance* instance) {
  MouseInputState* m = &instance->mouse;
  const UINT key = m->repeatKey;
  if (!key || !(GetAsyncKeyState(static_cast<int>(key)) & 0x8000)) {
    m->repeatTimer = 0;
    StopEditorTimer(instance, TIMER_KEY_REPEAT);
    return;
  }
  const EnvFields& env = instance->config.live.fields.env;
  int count = env.FastScroll == 1 ? 2 : 1;
  if (key == VK_UP || key == VK_DOWN) count = 1;
  const int shift = IsKeyDown(instance, VK_SHIFT) ? 1 : 0, ctrl = IsKeyDown(instance, VK_CONTROL) ? 1 : 0;
  LPARAM lParam = static_cast<LPARAM>((shift + 4 * count + 2 * ctrl) << 16);
  if (key == VK_LEFT) lParam |= 1 << 30;
  if (m->repeatHold < 1 || m->repeatHold > 12) PostMessageW(instance->hwndClient, WM_KEYDOWN, key, lParam);
}

void SearchFollow(EditorInstance* instance) {
  StopEditorTimer(instance, TIMER_SEARCH_FOLLOW);
  if (GetCapture()) return;
  const auto* helper = reinterpret_cast<const uint8_t*>(instance->shared.link.helper);
  const auto* view = reinterpret_cast<const uint8_t*>(instance->shared.link.view);
  if (!helper || !view || !helper[kSearchFollowFlag]) return;
  HWND followed = nullptr;
  memcpy(&followed, view + kSearchFollowWindow, sizeof followed);   // not aligned in the block
  if (!followed || !IsWindow(followed)) return;
  EnableWindow(instance->hwndClient, FALSE);
  StartEditorTimer(instance, TIMER_REENABLE, kReenableMs);
}

void RefreshTitle(EditorInstance* instance) {
  StopEditorTimer(instance, TIMER_TITLE);
  HWND frame = instance->hwndFrame;
  if (!frame) return;
  WCHAR title[kTitleUnits];
  if (GetWindowTextW(frame, title, kTitleUnits) >= 0) SetWindowTextW(frame, title);
}

// The hover frame goes when the cursor has left the text area.
void HoverCheck(EditorInstance* instance) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(instance->hwndClient, &p);
  RECT area;
  GetClientRect(instance->hwndClient, &area);
  area.left += instance->view.leftMargin;
  area.top += instance->client.rulerHeight;
  if (!PtInRect(&area, p)) instance->mouse.hoverPoint = POINT{INT_MAX, INT_MAX};
}

}  // namespace

void BlockEditorTimers(int on) {
  if (on) InterlockedIncrement(&g_timerBlock);
  else InterlockedDecrement(&g_timerBlock);
}

int WindowMenuActive(const EditorInstance* instance) {
  return instance->client.menuLoopDepth > 0 || instance->client.popupDepth > 0;
}

void ScheduleCursorEventMacro(EditorInstance* instance, int stop, int macroRunning) {
  if (stop) {
    if (EditorTimerLive(instance, TIMER_EVENT_CURSOR)) StopEditorTimer(instance, TIMER_EVENT_CURSOR);
    return;
  }
  int delay = 0;
  const uint32_t flags = GetEventMacro(nullptr, kEventCursor, nullptr, &delay, 1);
  if (!(flags & 1) || !(flags & kCursorEventBit)) return;
  if (delay < 0) delay = 0;
  if (macroRunning && delay == 0) delay = kMacroCursorEventMs;
  // A macro run from inside a menu loop would act on a menu still open.
  if (delay == 0 && WindowMenuActive(instance)) delay = kMenuCursorEventMs;
  if (delay == 0) {
    RunEvent(instance, kEventCursor, CursorEventParams(instance).values);
    return;
  }
  if (EditorTimerLive(instance, TIMER_EVENT_CURSOR)) return;
  instance->mouse.tickCount[1] = 0;
  // The timer acts on its third tick.
  StartEditorTimer(instance, TIMER_EVENT_CURSOR, delay / kTicksBeforeEvent > 0 ? delay / kTicksBeforeEvent : 1);
}

void ScheduleUpdateEventMacro(EditorInstance* instance, int stop, const int32_t values[6]) {
  if (stop) {
    if (EditorTimerLive(instance, TIMER_EVENT_UPDATE)) StopEditorTimer(instance, TIMER_EVENT_UPDATE);
    return;
  }
  int delay = 0;
  const uint32_t flags = GetEventMacro(nullptr, kEventUpdate, nullptr, &delay, 1);
  if ((flags & 1) && (flags & kUpdateEventBit)) {
    if (delay < 0) delay = 0;
    if (delay == 0 && WindowMenuActive(instance)) delay = kMenuCursorEventMs;
    if (delay == 0) {
      RunEvent(instance, kEventUpdate, values);
    } else {
      memcpy(instance->mouse.updateEventValues, values, sizeof instance->mouse.updateEventValues);
      if (!EditorTimerLive(instance, TIMER_EVENT_UPDATE)) {
        instance->mouse.tickCount[0] = 0;
        // The timer acts on its third tick.
        StartEditorTimer(instance, TIMER_EVENT_UPDATE, delay / kTicksBeforeEvent > 0 ? delay / kTicksBeforeEvent : 1);
      }
    }
  }
  // An edit is no caret move of its own: the cursor-moved event waits for the next move.
  if (EditorTimerLive(instance, TIMER_EVENT_CURSOR)) StopEditorTimer(instance, TIMER_EVENT_CURSOR);
}

void StartOwnKeyRepeat(EditorInstance* instance, UINT key) {
  const EnvFields& env = instance->config.live.fields.env;
  if (!env.AccelCursor) return;
  MouseInputState* m = &instance->mouse;
  m->repeatKey = key;
  if (m->repeatTimer) StopEditorTimer(instance, m->repeatTimer);
  m->repeatTimer = TIMER_KEY_REPEAT_FIRST;
  StartEditorTimer(instance, TIMER_KEY_REPEAT_FIRST, env.RepeatDelay > 0 ? env.RepeatDelay : 1);
}

void HandleEditorTimer(EditorInstance* instance, UINT_PTR timer) {
  if (g_timerBlock || !instance->hwndClient) return;
  MouseInputState* m = &instance->mouse;
  const EnvFields& env = instance->config.live.fields.env;
  switch (timer) {
    case TIMER_DRAG_SCROLL: {
      // The timer runs for as long as the pointer stays past the rows; the move stops it
      // once the pointer is back over them.
      // Where the drag's last move left the pointer; the display's own cursor position can
      // lag behind the moves already taken and would pull the selection back up.
      MouseMove(instance, m->dragPoint, 1);
      return;
    }
    case TIMER_KEY_REPEAT_FIRST:
      StopEditorTimer(instance, TIMER_KEY_REPEAT_FIRST);
      m->repeatTimer = TIMER_KEY_REPEAT;
      StartEditorTimer(instance, TIMER_KEY_REPEAT, env.RepeatTime > 0 ? env.RepeatTime : 1);
      return;
    case TIMER_KEY_REPEAT:
      RepeatKey(instance);
      return;
    case TIMER_AUTO_SAVE:
      // Held back while a button is down: a save in the middle of a drag would move the text.
      if (MouseButtonHeld()) return;
      StopEditorTimer(instance, TIMER_AUTO_SAVE);
      PostMessageW(instance->hwndClient, WMX_AUTOSAVE, 0, 0);
      return;
    case TIMER_REENABLE:
      EnableWindow(instance->hwndClient, TRUE);
      StopEditorTimer(instance, TIMER_REENABLE);
      return;
    case TIMER_MODAL_LOAD:
      // The main loop takes the chunks while no modal loop runs; under a menu or a dialog
      // the chunks that wait are taken here, at each tick, never waiting for the next one.
      // The timer ends when loading has.
      while (instance->pLoad && instance->pLoad->loading && instance->program->stepDocumentLoad &&
             !HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) && WaitForSingleObject(instance->hLoadEvent, 0) == WAIT_OBJECT_0)
        instance->program->stepDocumentLoad(instance);
      if (!instance->pLoad || !instance->pLoad->loading) StopEditorTimer(instance, TIMER_MODAL_LOAD);
      return;
    case TIMER_SEARCH_FOLLOW:
      SearchFollow(instance);
      return;
    case TIMER_STATUS_BAR:
      if (instance->macroRun.running || m->formRunning || (instance->pLoad && instance->pLoad->loading) ||
          (GetQueueStatus(QS_KEY | QS_MOUSE | QS_RAWINPUT) >> 16))
        return;
      StopEditorTimer(instance, TIMER_STATUS_BAR);
      if (instance->statusBar.pendingCounts) StatusBarUpdate(instance);
      return;
    case TIMER_EVENT_UPDATE:
    case TIMER_EVENT_CURSOR:
    case TIMER_REWRAP: {
      const int slot = timer == TIMER_EVENT_UPDATE ? 0 : timer == TIMER_EVENT_CURSOR ? 1 : 2;
      if (!ThirdTick(instance, slot)) return;
      if (timer == TIMER_REWRAP) {
        // The column computation waits while another window or a modal state has the user.
        if (!FrameInFront(instance)) return;
        if (EditState* e = EditingPart(instance)) {
          RelayoutTimerFired(e);
          FinishEditRelayout(instance);
        } else {
          StopEditorTimer(instance, timer);
        }
        return;
      }
      StopEditorTimer(instance, timer);
      if (timer == TIMER_EVENT_UPDATE) RunEvent(instance, kEventUpdate, m->updateEventValues);
      else if (timer == TIMER_EVENT_CURSOR) {
        RunEvent(instance, kEventCursor, CursorEventParams(instance).values);
      }
      return;
    }
    case TIMER_TITLE:
      RefreshTitle(instance);
      return;
    case TIMER_EVENT_ACTIVE:
      StopEditorTimer(instance, TIMER_EVENT_ACTIVE);
      RunEvent(instance, kEventActive, nullptr);
      return;
    case TIMER_HOVER_FRAME:
      HoverCheck(instance);
      return;
    case TIMER_RULER_DRAG:
      if (m->dragState < MOUSE_DRAG_RULER_FIRST) StopEditorTimer(instance, TIMER_RULER_DRAG);
      return;
    case TIMER_DROP_SCROLL:
      if (m->dragState != MOUSE_DRAG_TEXT) StopEditorTimer(instance, TIMER_DROP_SCROLL);
      else DropScrollTick(instance);
      return;
    case TIMER_SWITCH_LIST: {
      // Ctrl+Tab switching ends when Ctrl is released over the window that is now in front.
      TarnwickShareMem2ex* view = instance->shared.link.view;
      if (!view || view->switchCount <= 0) {
        StopEditorTimer(instance, TIMER_SWITCH_LIST);
        return;
      }
      HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
      const bool active = IsTabbedWindow(instance) ? IsActiveTab(instance) : GetForegroundWindow() == top;
      if (active && !(GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
        view->switchCount = 0;
        StopEditorTimer(instance, TIMER_SWITCH_LIST);
        if (TabModeOn(instance)) RefreshTabBarsAfterActivation(instance);
      }
      return;
    }
    case TIMER_TAB_FOCUS:
      StopEditorTimer(instance, TIMER_TAB_FOCUS);
      if (!instance->fClosing && GetFocus() == instance->hwndClient && instance->caret.text) UpdateCaret(&instance->caret, 0);
      return;
    case TIMER_ESC_PREFIX:
      StopEditorTimer(instance, TIMER_ESC_PREFIX);
      EndEscPrefix(instance);
      return;
    case TIMER_FOLD_MARGIN:
      if (!FoldMarginTick(&instance->view)) StopEditorTimer(instance, TIMER_FOLD_MARGIN);
      return;
    case TIMER_FILE_WATCH:
      // The file dragged away from the window: once a second, for thirty seconds, the
      // window asks to close when the file is gone.
      if (--instance->drop.watchCountdown <= 0) {
        instance->drop.watchCountdown = 0;
        StopEditorTimer(instance, TIMER_FILE_WATCH);
        return;
      }
      WatchFileRemoved(&instance->drop.host);
      return;
    case TIMER_STATUS_MESSAGE:
      ShowStatusMessage(instance, nullptr);
      return;
    case TIMER_IME_FOCUS:
      StopEditorTimer(instance, timer);
      RefreshImeFocus(instance);
      return;
    case TIMER_OUTLINE:
      OutlineTimerTick(instance);
      return;
    case TIMER_RENDERER:
      // One-shot work of parts the window does not run yet: the timer ends.
      StopEditorTimer(instance, timer);
      return;
    default:
      return;
  }
}

extern "C" int EditorLiveTimers(UINT* ids, int capacity) {
  return g_pInstance && ids ? EditorLiveTimersOf(g_pInstance, ids, capacity) : 0;
}

/*
 * Wraps system calls for focus, pointer, keyboard, timers and the overwrite mode so that they
 * respect the state of one editor window. That state lives in EditorInstance, while the visible
 * tab of a group and the common overwrite mode are read from memory shared between windows.
 * IsTabbedWindow and IsActiveTab are the base of the tab-aware calls, and RepairTabFocus uses the
 * latter to decide whether to bring its window forward. Hiding and showing the pointer work as a
 * pair through fCursorHidden and one remembered position.
 */
#include "shell/WindowWrappers.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/WindowDoc.h"

void (*g_pfnShowAsActiveTab)(EditorInstance* instance) = nullptr;

BOOL AppSetForegroundWindow(HWND window) {
  if (g_fStdoutGrep) return TRUE;
  return SetForegroundWindow(window);
}

HWND AppSetFocus(HWND window) {
  if (g_fStdoutGrep) return nullptr;
  return SetFocus(window);
}

// The whole frame with the windows inside it, the background erased.
void InvalidateEditorWindow(EditorInstance* instance) {
  // The frame test matters because RedrawWindow given a null window works on the desktop instead.
  if (!instance->fRedrawFrozen && instance->hwndFrame)
    RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A top window equal to the frame means the window stands alone, even with tab mode on.
bool IsTabbedWindow(const EditorInstance* instance) {
  return (instance->config.live.fields.env.TabEdit & 1) && instance->hwndTop && instance->hwndTop != instance->hwndFrame;
}

bool IsActiveTab(const EditorInstance* instance) {
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  int group = instance->nTabGroup;
  // Without the shared view or a valid group index nothing can contradict this window, so it
  // counts as visible and callers go on as for a single window.
  if (!view || group < 0 || group >= TAB_GROUP_COUNT) return true;
  uint64_t front;
  memcpy(&front, &view->tabGroups[group].frontWindow, sizeof front);
  return front == reinterpret_cast<uintptr_t>(instance->hwndFrame);
}

HWND GetActiveWindowIfActiveTab(const EditorInstance* instance) {
  if (IsTabbedWindow(instance) && !IsActiveTab(instance)) return nullptr;
  return GetActiveWindow();
}

HWND GetFocusIfActiveTab(const EditorInstance* instance) {
  if (IsTabbedWindow(instance) && !IsActiveTab(instance)) return nullptr;
  return GetFocus();
}

void ReclaimFocus(EditorInstance* instance) {
  HWND focus = GetFocus();
  if (!focus || !instance->hwndFrame) return;
  // GetFocus sees only windows attached to the calling thread's input queue, so a foreign thread's
  // window turns up here only while the queues are joined.
  if (GetWindowThreadProcessId(focus, nullptr) != GetWindowThreadProcessId(instance->hwndFrame, nullptr))
    SetFocus(instance->hwndFrame);
}

// Where the pointer stood when typing hid it (screen). There is one pointer: one place.
static POINT s_hiddenCursorAt;

void ShowHiddenCursor(EditorInstance* instance) { ShowHiddenMouseCursor(instance, 1); }

void ShowHiddenMouseCursor(EditorInstance* instance, int force) {
  if (!instance->fCursorHidden) return;
  POINT now = s_hiddenCursorAt;
  // Staying hidden needs every condition at once; if the position can't be read, the pointer is
  // shown.
  if (!force && instance->client.focus && GetCursorPos(&now) && now.x == s_hiddenCursorAt.x &&
      now.y == s_hiddenCursorAt.y)
    return;
  // ShowCursor keeps a counter, not a state. The flag pairs each decrement with one increment; an
  // unpaired call would leave the pointer hidden or make a later hide ineffective.
  instance->fCursorHidden = 0;
  ShowCursor(TRUE);
}

void HideMouseWhileTyping(EditorInstance* instance) {
  HWND text = instance->hwndClient;
  if (instance->fCursorHidden || !instance->client.focus || !text || IsDocumentLoading(instance)) return;
  POINT at;
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  HWND top = under ? GetAncestor(under, GA_ROOT) : nullptr;
  HWND own = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  // The pointer must be over this window's own top-level window or directly over the text, so a
  // foreign window covering the text keeps its pointer.
  if (top != own && under != text) return;
  RECT area;
  GetClientRect(text, &area);
  // Converts both corners of the client rectangle to screen coordinates, which is what
  // GetCursorPos delivers.
  MapWindowPoints(text, nullptr, reinterpret_cast<POINT*>(&area), 2);
  if (!PtInRect(&area, at)) return;
  s_hiddenCursorAt = at;
  instance->fCursorHidden = 1;
  ShowCursor(FALSE);
}

void RefreshMouseCursor() {
  POINT pt;
  if (GetCursorPos(&pt)) SetCursorPos(pt.x, pt.y);
}

void ErrorBeep(EditorInstance* instance) {
  if (!instance->macroRun.running && !instance->fBeepOff) MessageBeep(MB_OK);
  // Pending beeps are dropped even when no sound was made.
  instance->nPendingBeeps = 0;
}

bool IsKeyDown(const EditorInstance* instance, int key) {
  if (instance->owner->macroRun.running) return false;
  // The high bit means down; the low bit is only the toggle state. GetKeyState follows the
  // messages already taken from the queue, GetAsyncKeyState the moment of the call.
  return (GetKeyState(key) & 0x8000) != 0;
}

bool IsKeyDownAsync(const EditorInstance* instance, int key) {
  if (instance->owner->macroRun.running) return false;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

UINT KeyEventScanCode(UINT key, UINT systemScanCode) {
  if (systemScanCode == 0 && key == VK_CAPITAL) return CAPS_LOCK_SCAN_CODE;
  return systemScanCode;
}

void SendKeyEvent(UINT key, int releaseOnly) {
  BYTE scan = static_cast<BYTE>(KeyEventScanCode(key, MapVirtualKeyW(key, MAPVK_VK_TO_VSC)));
  if (!releaseOnly) keybd_event(static_cast<BYTE>(key), scan, 0, 0);
  keybd_event(static_cast<BYTE>(key), scan, KEYEVENTF_KEYUP, 0);
}

bool WaitForeground(HWND window) {
  for (int i = 0; i < 3; ++i) {
    if (GetForegroundWindow() == window) return true;
    // No wait follows the last check, so giving up costs two sleeps, about 20 ms.
    if (i < 2) {
      Sleep(10);
      SwitchToThread();
    }
  }
  return false;
}

void DiscardKeyMessages() {
  MSG msg;
  // PeekMessage delivers WM_QUIT whatever the message filter, so it can be removed here too.
  // Leaving the loop after posting it again is essential, or the next pass would fetch it once
  // more, endlessly.
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_UNICHAR, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
  }
}

namespace {

// The shared value lives in the helper block; a block too short to hold it reads as 0.
int32_t* SharedOverwriteMode(const EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  // The block must reach past the value's last byte, hence the offset plus four.
  if (!helper || instance->shared.link.helperBytes < HM_GENERAL_OVERWRITE + sizeof(int32_t)) return nullptr;
  return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(helper) + HM_GENERAL_OVERWRITE);
}

}  // namespace

int GetSharedModeValue(const EditorInstance* instance) {
  const EditorInstance* self = instance->owner;
  if (self->config.live.fields.env.InputMode) return self->nOverwriteMode;
  int32_t* shared = SharedOverwriteMode(self);
  if (!shared) return 0;
  int32_t value;
  memcpy(&value, shared, sizeof value);
  return value;
}

void SetSharedModeValue(EditorInstance* instance, int value) {
  EditorInstance* self = instance->owner;
  if (self->config.live.fields.env.InputMode) {
    self->nOverwriteMode = value;
    return;
  }
  int32_t* shared = SharedOverwriteMode(self);
  int32_t v = value;
  // Without a usable shared block the value is dropped, and GetSharedModeValue goes on answering
  // 0.
  if (shared) memcpy(shared, &v, sizeof v);
}

UINT_PTR StartWindowTimer(EditorInstance* instance, void* object, UINT elapse, int value) {
  StopWindowTimer(instance, object);
  for (int slot = 0; slot < WINDOW_TIMER_SLOTS; ++slot) {
    // A null object marks a free slot, so callers must pass a non-null one.
    if (instance->timerObjects[slot]) continue;
    instance->timerObjects[slot] = object;
    instance->timerValues[slot] = value;
    UINT_PTR result = SetTimer(instance->hwndFrame, WINDOW_TIMER_FIRST + slot, elapse, nullptr);
    // A slot whose timer didn't start is freed at once, so failures don't use up the slots.
    if (!result) instance->timerObjects[slot] = nullptr;
    return result;
  }
  return 0;
}

void StopWindowTimer(EditorInstance* instance, void* object) {
  for (int slot = 0; slot < WINDOW_TIMER_SLOTS; ++slot) {
    if (instance->timerObjects[slot] != object) continue;
    KillTimer(instance->hwndFrame, WINDOW_TIMER_FIRST + slot);
    instance->timerObjects[slot] = nullptr;
    instance->timerValues[slot] = 0;
  }
}

void RepairTabFocus(EditorInstance* instance) {
  if (instance->fClosing) return;
  bool tabMode = instance->config.live.fields.env.TabEdit & 1;
  const MacroRunState& macro = instance->macroRun;
  // While a macro is modal, the tab is shown first, then the window activated, then the focus set,
  // because activation can itself move the focus.
  if (macro.modal && tabMode && !IsActiveTab(instance)) {
    if (g_pfnShowAsActiveTab) g_pfnShowAsActiveTab(instance);
    if (macro.activeWindow) SetActiveWindow(macro.activeWindow);
    if (macro.focusWindow) SetFocus(macro.focusWindow);
    return;
  }
  HWND top = instance->hwndTop;
  // An enabled top window means no modal dialog is blocking it, so there is nothing to repair.
  if (!top || IsWindowEnabled(top)) return;
  HWND foreground = GetForegroundWindow();
  // A dialog of the frame is owned by it, so its root is found through the owners.
  if (!foreground || foreground == top || GetAncestor(foreground, GA_ROOTOWNER) != top) return;
  if (IsActiveTab(instance)) return;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  // The tab is switched only for a dialog of this process.
  if (process == GetCurrentProcessId() && g_pfnShowAsActiveTab) g_pfnShowAsActiveTab(instance);
}

#include "shell/EditorWindows.h"

#include <string.h>

#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "shell/TabGroups.h"
#include "platform/InternalText.h"

namespace {

HWND FirstFrameChild(HWND parent) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsFrameClassWindow(c)) return c;
  return nullptr;
}

HWND NextFrameSibling(HWND child) {
  for (HWND c = GetWindow(child, GW_HWNDNEXT); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsFrameClassWindow(c)) return c;
  return nullptr;
}

// The first editor window of the walk at or below the top-level window w.
HWND EnterFrom(EditorInstance* instance, HWND w) {
  for (; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsFrameClassWindow(w) || !IsEditorWindow(instance, w, false, false) || IsIdleFrame(instance, w)) continue;
    if (HWND child = FirstFrameChild(w)) return child;
    if (!IsTabGroupFrame(instance, w)) return w;
  }
  return nullptr;
}

// The listed window stands for itself; a tab is hidden or minimised with its common frame.
bool Passes(EditorInstance* instance, HWND w, int flags) {
  HWND top = GetAncestor(w, GA_ROOT);
  if (!(flags & EDITOR_LIST_HIDDEN) && (!IsWindowVisible(w) || (top && !IsWindowVisible(top)))) return false;
  if (!(flags & EDITOR_LIST_MINIMIZED) && top && IsIconic(top)) return false;
  if (!(flags & EDITOR_LIST_UNASKED) && w != instance->hwndFrame) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(w, WMX_QUERY_HIDDEN, 0, 0, SMTO_ABORTIFHUNG, 300, &answer) || answer) return false;
  }
  return true;
}

}  // namespace

bool IsFrameClassWindow(HWND window) {
  WCHAR name[20];
  return window && GetClassNameW(window, name, 20) && wcscmp(name, L"Tarnwick32Class") == 0;
}

bool IsTabGroupFrame(EditorInstance* instance, HWND window) {
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  if (!s || !window) return false;
  for (const TAB_GROUP& g : s->tabGroups)
    if (g.commonFrame == TabHandle(window)) return true;
  return false;
}

bool IsIdleFrame(EditorInstance* instance, HWND window) {
  const EnvFields& e = instance->config.live.fields.env;
  return (e.TabEdit & 1) && e.TabEditCommFrameInv && window && !IsWindowVisible(window) && !IsWindowEnabled(window) &&
         !GetParent(window) && IsFrameClassWindow(window);
}

HWND GetFirstEditorWindow(EditorInstance* instance) { return EnterFrom(instance, GetTopWindow(nullptr)); }

HWND GetNextEditorWindow(EditorInstance* instance, HWND hwnd) {
  if (!hwnd) return nullptr;
  HWND parent = GetParent(hwnd);
  if (parent && IsFrameClassWindow(parent) && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
    if (HWND sibling = NextFrameSibling(hwnd)) return sibling;
    return EnterFrom(instance, GetWindow(parent, GW_HWNDNEXT));
  }
  return EnterFrom(instance, GetWindow(hwnd, GW_HWNDNEXT));
}

int EnumEditorWindowsByZOrder(EditorInstance* instance, HWND* out, int capacity, int flags) {
  if (capacity > EDITOR_LIST_MAX) capacity = EDITOR_LIST_MAX;
  HWND start = instance->hwndFrame;
  if ((flags & EDITOR_LIST_FROM_TOP) && instance->hwndTop) start = instance->hwndTop;
  int n = 0;
  auto add = [&](HWND w) {
    if (n >= capacity) return;
    if (out) out[n] = w;
    ++n;
  };
  // The starting window first, then the walk below it, then round from the top.
  if (start && IsWindow(start)) add(start);
  HWND all[EDITOR_LIST_MAX * 2];
  int total = 0, at = -1;
  for (HWND w = GetFirstEditorWindow(instance); w && total < EDITOR_LIST_MAX * 2; w = GetNextEditorWindow(instance, w)) {
    if (w == start) at = total;
    all[total++] = w;
  }
  for (int k = 0; k < total && n < capacity; ++k) {
    HWND w = all[at < 0 ? k : (at + 1 + k) % total];
    if (w != start && Passes(instance, w, flags)) add(w);
  }
  if (flags & EDITOR_LIST_GROUP_FRAMES) {
    for (HWND w = GetTopWindow(nullptr); w && n < capacity; w = GetWindow(w, GW_HWNDNEXT))
      if (IsTabGroupFrame(instance, w)) add(w);
  }
  return n;
}

int TabGroupFrontWindows(EditorInstance* instance, HWND* out, int capacity, int flags) {
  const TarnwickShareMem2ex* s = instance->shared.link.view;
  int n = 0;
  for (int g = 0; s && g < TAB_GROUP_COUNT && n < capacity; ++g) {
    const TAB_GROUP* group = TabSlotAt(s, g);
    if (TabWindowCount(group) <= 0) continue;
    // Another process writes the block: the front handle is checked before it is listed.
    HWND front = TabWindow(group->frontWindow);
    if (!IsFrameClassWindow(front) || TabIndexFromEnd(group, group->frontWindow) < 0) continue;
    HWND top = GetAncestor(front, GA_ROOT);
    if (!(flags & EDITOR_LIST_MINIMIZED) && top && IsIconic(top)) continue;
    out[n++] = front;
  }
  return n;
}

void RestoreFromMaximized(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    if (style & WS_MAXIMIZE) SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
  } else if (IsZoomed(hwnd)) {
    DWORD_PTR answer;
    SendMessageTimeoutW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 3000, &answer);
  }
}

void BringTabFrameForward(EditorInstance* instance, HWND window) {
  if (!TabModeOn(instance) || !CommonFramesOn(instance)) return;
  HWND parent = GetParent(window);
  if (parent && GetForegroundWindow() != parent) ActivateEditorWindow(instance, parent, nullptr);
}

void ActivateListedWindow(EditorInstance* instance, HWND window) {
  if (!window || !IsWindow(window)) return;
  HWND top = GetAncestor(window, GA_ROOT);
  if (top && IsIconic(top)) {
    PostMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0);
    PostMessageW(window, WMX_TABS_UPDATE, TABSUPD_SHOWACTIVE, 0);
    return;
  }
  if (TabModeOn(instance)) {
    BringTabFrameForward(instance, window);
    SendTabRequest(instance, window, TABSUPD_SHOWACTIVE, 0);
    if (CommonFramesOn(instance)) return;
  }
  ActivateEditorWindow(instance, window, nullptr);
}

void PlaceBehindTopmostAware(HWND hwnd, HWND after) {
  if (!hwnd || hwnd == after) return;
  const bool hwndTop = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const bool afterTop = after && (GetWindowLongPtrW(after, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  HWND place = after;
  if (hwndTop && !afterTop) place = HWND_TOPMOST;
  else if (!hwndTop && afterTop) place = HWND_TOP;
  SetWindowPos(hwnd, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PlaceWindowBehind(HWND a, HWND b) {
  HWND topA = a ? GetAncestor(a, GA_ROOT) : nullptr, topB = b ? GetAncestor(b, GA_ROOT) : nullptr;
  if (!topA || !topB || topA == topB) return;
  const bool aTop = (GetWindowLongPtrW(topA, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const bool bTop = (GetWindowLongPtrW(topB, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (aTop == bTop) SetWindowPos(topA, topB, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ForwardPendingKeys(HWND hwnd) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_UNICHAR, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    PostMessageW(hwnd, msg.message, msg.wParam, msg.lParam);
  }
}

void ReverseHandleList(HWND* dst, const HWND* src, int n) {
  if (src && n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(HWND));
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    HWND t = dst[i];
    dst[i] = dst[j];
    dst[j] = t;
  }
}

namespace {

constexpr const WCHAR* kDigitSelectProperty = L"TwDigitSelect";

LRESULT CALLBACK DigitSelectListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(list, kDigitSelectProperty));
  if (!previous) return DefWindowProcW(list, message, wParam, lParam);
  if (message == WM_CHAR && wParam >= '0' && wParam <= '9') {
    const int item = wParam == '0' ? 9 : static_cast<int>(wParam - '1');
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (item < count - 1) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropW(list, kDigitSelectProperty);
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcW(previous, list, message, wParam, lParam);
}

}  // namespace

void InstallDigitSelect(HWND listBox) {
  if (!listBox || GetPropW(listBox, kDigitSelectProperty)) return;
  const LONG_PTR previous = SetWindowLongPtrW(listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DigitSelectListProc));
  SetPropW(listBox, kDigitSelectProperty, reinterpret_cast<HANDLE>(previous));
}

// "ExEnv2": the window list in tab order (0) or in the order of activation (1).
constexpr int kWindowListOrderByte = 25;

// The window's title from the table, else from the frame itself.
void WindowCaption(const WINDOW_RECORD* rec, char* out, int bytes) {
  ShareCopyText(out, bytes, rec->windowTitle, sizeof rec->windowTitle);
  if (!out[0]) {
    WCHAR text[300];
    GetWindowTextW(reinterpret_cast<HWND>(static_cast<uintptr_t>(rec->frame)), text, 300);
    WideToInternalN(out, text, bytes);
  }
}

// Where a listed window stands in tab mode: its group, then its tab from the left; the
// windows of no group come last.
static int TabPlace(const TarnwickShareMem2ex* view, uint64_t frame) {
  const int group = FindTabGroupOfWindow(view, frame);
  if (group < 0) return TAB_GROUP_COUNT * TAB_GROUP_WINDOWS;
  return group * TAB_GROUP_WINDOWS + TabIndexFromEnd(&view->tabGroups[group], frame);
}

// The editor windows the Window menu lists (at most 30), in the window table's order; in
// tab mode with the window list in tab order, group by group, each in its tab order.
int EditorWindows(EditorInstance* instance, const WINDOW_RECORD** out, int max, int* total) {
  const TarnwickShareMem2ex* view = instance->shared.link.view;
  *total = 0;
  if (!view) return 0;
  const WINDOW_RECORD* all[WINDOW_TABLE_MAX];
  int found = 0;
  const int count = ShareWindowCount(view);
  for (int i = 0; i < count; ++i) {
    const WINDOW_RECORD* rec = &view->windows[i];
    HWND frame = reinterpret_cast<HWND>(static_cast<uintptr_t>(rec->frame));
    if (!rec->frame || rec->hidden || !IsWindow(frame)) continue;
    all[found++] = rec;
  }
  if ((instance->config.live.fields.env.TabEdit & 1) && !instance->config.live.fields.env.ExEnv2[kWindowListOrderByte]) {
    // A stable insertion sort: windows of one place keep the table's order.
    for (int i = 1; i < found; ++i)
      for (int j = i; j > 0 && TabPlace(view, all[j - 1]->frame) > TabPlace(view, all[j]->frame); --j) {
        const WINDOW_RECORD* t = all[j];
        all[j] = all[j - 1];
        all[j - 1] = t;
      }
  }
  *total = found;
  const int n = found < max ? found : max;
  for (int i = 0; i < n; ++i) out[i] = all[i];
  return n;
}

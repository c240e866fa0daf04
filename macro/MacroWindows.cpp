#include "macro/MacroWindows.h"

#include <string.h>

#include "platform/Messages.h"
#include "platform/SharedMem.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "config/CommandNumbers.h"
#include "macrocompiler/MacroCode.h"

namespace {

constexpr int kMaxOrder = 128;

// The windows of the switching order after this one: in tab mode the shared tab table's
// order from this window on, otherwise the top-level editor frames below this window's outer
// window and then, wrapping round, from the top. out[0] is this window.
int WindowOrder(MACRO_RUN_STATE* rs, HWND* out, int capacity) {
  MacroHost* host = rs->host;
  if (MacroHostTabMode(host)) {
    // The shared tab table's order, group by group, from this window on, wrapping round.
    HWND table[kMaxOrder];
    int count = 0, self = -1;
    MacroTabGroup group;
    for (int g = 0; g < TAB_GROUP_COUNT && count < kMaxOrder; ++g)
      if (MacroTabGroupAt(rs, g, &group))
        for (int i = 0; i < group.count && count < kMaxOrder; ++i) {
          if (group.windows[i] == MacroHostFrame(host)) self = count;
          table[count++] = group.windows[i];
        }
    if (self >= 0) {
      int n = 0;
      for (int i = 0; i < count && n < capacity; ++i) out[n++] = table[(self + i) % count];
      return n;
    }
  }
  int n = 0;
  out[n++] = MacroHostFrame(host);
  HWND outer = MacroHostOuter(host);
  for (HWND w = GetWindow(outer, GW_HWNDNEXT); w && n < capacity; w = GetWindow(w, GW_HWNDNEXT))
    if (w != MacroHostFrame(host) && IsEditorFrame(w)) out[n++] = w;
  for (HWND w = GetTopWindow(nullptr); w && w != outer && n < capacity; w = GetWindow(w, GW_HWNDNEXT))
    if (w != MacroHostFrame(host) && IsEditorFrame(w)) out[n++] = w;
  return n;
}

constexpr int kGroupWindows = sizeof(MacroTabGroup::windows) / sizeof(HWND);
static_assert(kGroupWindows == TAB_GROUP_WINDOWS, "a tab group's windows fit");

// A group of the shared block, its stale entries (windows gone since) left out. The block
// is written by other processes: its count is bounded before the list is read.
bool ReadSharedGroup(const TarnwickShareMem2ex* shared, int index, MacroTabGroup* out) {
  out->index = -1;
  out->count = 0;
  out->front = nullptr;
  if (!shared || index < 0 || index >= TAB_GROUP_COUNT) return false;
  const TAB_GROUP& g = shared->tabGroups[index];
  const int n = g.windowCount < 0 ? 0 : g.windowCount > TAB_GROUP_WINDOWS ? TAB_GROUP_WINDOWS : g.windowCount;
  for (int i = 0; i < n; ++i) {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.order[i]));
    if (IsEditorFrame(w)) out->windows[out->count++] = w;
  }
  if (out->count == 0) return false;
  out->index = index;
  out->front = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.frontWindow));
  return true;
}

// The host's tab order (leftmost first) as one group.
bool ReadHostOrder(MacroHost* host, MacroTabGroup* out) {
  HWND list[kGroupWindows];
  int current = -1;
  int count = host->tabOrder(host, list, kGroupWindows, &current);
  if (count > kGroupWindows) count = kGroupWindows;
  out->index = -1;
  out->count = count > 0 ? count : 0;
  out->front = count > 0 && current >= 0 && current < count ? list[current] : nullptr;
  for (int i = 0; i < out->count; ++i) out->windows[i] = list[out->count - 1 - i];
  if (out->count == 0) return false;
  out->index = 0;
  return true;
}

bool Lists(const MacroTabGroup& group, HWND window) {
  for (int i = 0; i < group.count; ++i)
    if (group.windows[i] == window) return true;
  return false;
}

}  // namespace

bool MacroTabGroupAt(MACRO_RUN_STATE* rs, int index, MacroTabGroup* out) {
  MacroHost* host = rs->host;
  out->index = -1;
  out->count = 0;
  out->front = nullptr;
  if (!MacroHostTabMode(host)) return false;
  if (host->tabOrder) return index == 0 && ReadHostOrder(host, out);
  return ReadSharedGroup(MacroHostShared(host), index, out);
}

bool MacroTabGroupOf(MACRO_RUN_STATE* rs, HWND window, MacroTabGroup* out) {
  MacroHost* host = rs->host;
  out->index = -1;
  out->count = 0;
  if (!window || !MacroHostTabMode(host)) return false;
  const int groups = host->tabOrder ? 1 : TAB_GROUP_COUNT;
  for (int g = 0; g < groups; ++g)
    if (MacroTabGroupAt(rs, g, out) && Lists(*out, window)) return true;
  out->index = -1;
  out->count = 0;
  return false;
}

int MacroTabGroupTotal(MACRO_RUN_STATE* rs) {
  MacroTabGroup group;
  int n = 0;
  for (int g = 0; g < TAB_GROUP_COUNT; ++g)
    if (MacroTabGroupAt(rs, g, &group)) ++n;
  return n;
}

bool IsEligibleEditorWindow(MACRO_RUN_STATE* rs, HWND window) {
  if (!IsWindowVisible(window)) return false;
  if (!MacroHostTabMode(rs->host) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return true;
  if (!IsIconic(window)) return true;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WMX_QUERY_HIDDEN, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) return true;
  return answer == 0;
}

HWND ResolveEditorWindow(MACRO_RUN_STATE* rs, int64_t n, bool eligibleOnly) {
  HWND direct = reinterpret_cast<HWND>(static_cast<intptr_t>(n));
  if (n > 0xFFFF && IsWindow(direct) && (direct == MacroHostFrame(rs->host) || IsEditorFrame(direct))) return direct;
  if (n == -1 || n < 0) return nullptr;
  if (n == 0) return MacroHostFrame(rs->host);
  HWND order[kMaxOrder];
  int count = WindowOrder(rs, order, kMaxOrder);
  int64_t seen = 0;
  for (int i = 0; i < count; ++i) {
    if (eligibleOnly && !IsEligibleEditorWindow(rs, order[i])) continue;
    if (i == 0 && !eligibleOnly) continue;
    if (eligibleOnly ? seen == n : seen + 1 == n) return order[i];
    ++seen;
  }
  return nullptr;
}

int64_t ResolveEditorWindowOr(MACRO_RUN_STATE* rs, int64_t n) {
  HWND w = ResolveEditorWindow(rs, n, false);
  return w ? static_cast<int64_t>(reinterpret_cast<intptr_t>(w)) : -1;
}

int CountEditorWindows(MACRO_RUN_STATE* rs, bool eligibleOnly) {
  HWND order[kMaxOrder];
  int count = WindowOrder(rs, order, kMaxOrder);
  if (!eligibleOnly) return count;
  int n = 1;
  for (int i = 1; i < count; ++i) n += IsEligibleEditorWindow(rs, order[i]);
  return n;
}

int FindEditorWindowByFile(MACRO_RUN_STATE* rs, const char* name) {
  MacroHost* host = rs->host;
  if (!host->windowFileName) return -1;
  HWND order[kMaxOrder];
  int count = WindowOrder(rs, order, kMaxOrder);
  char full[1040];
  for (int i = 1; i < count; ++i) {
    if (!host->windowFileName(host, order[i], full, sizeof full)) continue;
    if (lstrcmpiA(full, name) == 0) return i;
    const char* title = strrchr(full, '\\');
    if (title && lstrcmpiA(title + 1, name) == 0) return i;
    char shortName[260];
    DWORD k = GetShortPathNameA(full, shortName, sizeof shortName);
    if (k && k < sizeof shortName) {
      if (lstrcmpiA(shortName, name) == 0) return i;
      const char* part = strrchr(shortName, '\\');
      if (part && lstrcmpiA(part + 1, name) == 0) return i;
    }
  }
  return -1;
}

int64_t EditorWindowOrder(MACRO_RUN_STATE* rs, int64_t v, bool visibleOnly) {
  HWND w = reinterpret_cast<HWND>(static_cast<intptr_t>(v));
  // The running window is always an editor, whatever its class says.
  if (w && w == MacroHostFrame(rs->host)) return 0;
  if (v > 0xFFFF && IsWindow(w) && IsEditorFrame(w)) {
    HWND order[kMaxOrder];
    int count = WindowOrder(rs, order, kMaxOrder);
    int seen = 0;
    for (int i = 0; i < count; ++i) {
      if (i && visibleOnly && !IsWindowVisible(order[i])) continue;
      if (order[i] == w) return seen;
      ++seen;
    }
    return -1;
  }
  int count = CountEditorWindows(rs, false);
  int limit = count > 32 ? count : 32;
  return (v >= -1 && v < limit) ? v : -1;
}

// --- the statements ----------------------------------------------------------------------

namespace {

HWND Outer(MacroHost* host) { return MacroHostOuter(host); }

void MoveCaretStatement(MACRO_RUN_STATE* rs, unsigned o, int64_t a, int64_t b) {
  MacroHost* host = rs->host;
  MacroViewState v;
  MacroHostViewState(host, &v);
  if (v.mouseSelecting) MacroHostAction1(host, MACRO_ACT_CANCEL_SELECTION, 1);
  int64_t x = a < 0 ? 0 : a;
  if (o != OP_MOVETO) {
    int64_t line = b > 0 ? b : 1;
    if (v.lineCount > 0 && line > v.lineCount) line = v.lineCount;
    MacroHostAction1(host, MACRO_ACT_GOTO_LINE, line, o == OP_MOVETO2 ? x + 1 : x);
    return;
  }
  int64_t y = b < 0 ? 0 : b;
  if (v.rowCount && y >= v.rowCount) y = v.rowCount - 1;
  if (v.caretColumnLimit > 0 && x >= v.caretColumnLimit) x = v.caretColumnLimit - 1;
  int32_t byteColumn = static_cast<int32_t>(x);
  if (!v.proportional && host->convertColumn)
    byteColumn = host->convertColumn(host, MACRO_COL_DISPLAY_TO_BYTE, static_cast<uint32_t>(y), byteColumn);
  MacroHostAction1(host, MACRO_ACT_MOVE_CARET, y, byteColumn);
}

void SizeClamped(HWND outer, int x, int y, int cx, int cy, UINT flags) {
  MONITORINFO mi = {sizeof mi};
  RECT want = {x, y, x + cx, y + cy};
  GetMonitorInfoW(MonitorFromRect(&want, MONITOR_DEFAULTTONEAREST), &mi);
  RECT work = mi.rcWork;
  if (x + cx > work.right) x = work.right - cx;
  if (x < work.left) x = work.left;
  if (y + cy > work.bottom) y = work.bottom - cy;
  if (y < work.top) y = work.top;
  SetWindowPos(outer, nullptr, x, y, cx, cy, flags | SWP_NOACTIVATE | SWP_NOZORDER);
}

void SetWindowSizeChars(MACRO_RUN_STATE* rs, int64_t a, int64_t b) {
  MacroHost* host = rs->host;
  HWND outer = Outer(host);
  if (a <= 0 || b <= 0) {
    ShowWindow(outer, SW_MINIMIZE);
    return;
  }
  MacroViewState v;
  MacroHostViewState(host, &v);
  LONG style = GetWindowLongW(outer, GWL_STYLE);
  if (style & WS_MAXIMIZE) SetWindowLongW(outer, GWL_STYLE, style & ~WS_MAXIMIZE);
  RECT client = {0, 0, 0, 0}, frameClient = {0, 0, 0, 0};
  if (MacroHostTextWindow(host)) GetClientRect(MacroHostTextWindow(host), &client);
  GetClientRect(MacroHostFrame(host), &frameClient);
  int bars = (frameClient.bottom - frameClient.top) - (client.bottom - client.top);
  if (bars < 0) bars = 0;
  int width = (a == v.visibleColumns) ? client.right
              : static_cast<int>(a) * v.charWidth + v.leftMargin + (v.vScrollShown ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int height = bars + ((b == v.visibleRows) ? client.bottom
                       : static_cast<int>(b) * v.rowHeight + v.topMargin + (v.hScrollShown ? GetSystemMetrics(SM_CYHSCROLL) : 0));
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, FALSE, WS_EX_CLIENTEDGE);
  r.right -= r.left;
  r.bottom -= r.top;
  r.left = r.top = 0;
  AdjustWindowRectEx(&r, WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW, GetMenu(outer) != nullptr, 0);
  width = r.right - r.left;
  height = r.bottom - r.top;
  MONITORINFO mi = {sizeof mi};
  GetMonitorInfoW(MonitorFromWindow(outer, MONITOR_DEFAULTTONEAREST), &mi);
  int workW = mi.rcWork.right - mi.rcWork.left, workH = mi.rcWork.bottom - mi.rcWork.top;
  if (width >= workW) {
    if (height >= workH) {
      ShowWindow(outer, SW_MAXIMIZE);
      return;
    }
    width = workW;
  }
  if (height > workH) height = workH;
  RECT now;
  GetWindowRect(outer, &now);
  SizeClamped(outer, now.left, now.top, width, height, 0);
}

void SetWindowPosClamped(MACRO_RUN_STATE* rs, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  MacroHost* host = rs->host;
  HWND outer = Outer(host);
  if (IsZoomed(outer)) return;
  RECT now;
  GetWindowRect(outer, &now);
  UINT flags = 0;
  if (cx <= 0 && cy <= 0) flags |= SWP_NOSIZE;
  if (cx <= 0) cx = now.right - now.left;
  if (cy <= 0) cy = now.bottom - now.top;
  MacroViewState v;
  MacroHostViewState(host, &v);
  // The columns that fit now are not the wrap column: the window says how wide the text
  // window is that shows the wrap column.
  if (v.widthFollowsWrap && v.wrapWidth > 0) {
    const int limit = v.wrapWidth + 2 * GetSystemMetrics(SM_CXFRAME);
    if (cx > limit) cx = limit;
  }
  SizeClamped(outer, static_cast<int>(x), static_cast<int>(y), static_cast<int>(cx), static_cast<int>(cy), flags);
}

int ActivateEditorByNumber(MACRO_RUN_STATE* rs, int64_t n, bool hasM, int64_t m) {
  MacroHost* host = rs->host;
  if (n == 0) {
    SetForegroundWindow(Outer(host));
    return 1;
  }
  HWND w = ResolveEditorWindow(rs, n, false);
  if (!w) return 0;
  HWND top = GetAncestor(w, GA_ROOT);
  if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
  SetForegroundWindow(top);
  if (!hasM || m == 0 || m < -1) return 1;
  HWND behind = m == -1 ? HWND_BOTTOM : ResolveEditorWindow(rs, m, false);
  if (!behind) return 1;
  Sleep(10);
  SetWindowPos(MacroHostFrame(host) == w ? top : GetAncestor(w, GA_ROOT), behind == HWND_BOTTOM ? HWND_BOTTOM : GetAncestor(behind, GA_ROOT),
               0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 1;
}

int CloseEditorByNumber(MACRO_RUN_STATE* rs, int64_t n, bool forced) {
  MacroHost* host = rs->host;
  if (n == 0 || n == -1) return 0;
  HWND w = ResolveEditorWindow(rs, n, false);
  if (!w || w == MacroHostFrame(host) || w == Outer(host)) return 0;
  HWND fg = GetForegroundWindow();
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(w, forced ? WMX_CLOSE_DISCARD : WMX_CLOSE_IF_CLEAN, 0, 0, SMTO_NORMAL, 30000, &answer);
  if (fg == Outer(host) && GetForegroundWindow() != fg) SetForegroundWindow(Outer(host));
  return static_cast<int>(answer);
}

void ShowWindowStatement(MACRO_RUN_STATE* rs, int64_t a) {
  MacroHost* host = rs->host;
  HWND outer = Outer(host);
  MacroViewState v;
  MacroHostViewState(host, &v);
  if (a != 0) {
    MacroHostAction1(host, MACRO_ACT_TAB_INSERT, 0);
    if (outer != MacroHostFrame(host)) ShowWindow(MacroHostFrame(host), SW_SHOWNA);
    ShowWindow(outer, static_cast<int>(a));
  } else {
    MacroHostAction1(host, MACRO_ACT_TAB_REMOVE, 0);
    if (MacroHostTabMode(host) && GetForegroundWindow() == outer) MacroHostAction1(host, MACRO_ACT_ACTIVATE_NEXT_TAB, 0);
    if (outer != MacroHostFrame(host)) ShowWindow(MacroHostFrame(host), SW_HIDE);
    else ShowWindow(outer, SW_HIDE);
  }
  if (v.outlinePane && v.outlineFloating) ShowWindow(v.outlinePane, a ? SW_SHOWNA : SW_HIDE);
  if (MacroHostTabMode(host) && IsWindowVisible(outer)) {
    MacroHostAction1(host, MACRO_ACT_SHOW_AS_ACTIVE_TAB, 0);
    if (a) ShowWindow(outer, static_cast<int>(a));
  }
}

void SetMonitorStatement(MACRO_RUN_STATE* rs, int64_t a) {
  struct Find {
    int64_t want, seen;
    HMONITOR found;
  } f = {a, 0, nullptr};
  EnumDisplayMonitors(nullptr, nullptr,
                      [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
                        Find* f = reinterpret_cast<Find*>(p);
                        if (f->seen++ == f->want) {
                          f->found = m;
                          return FALSE;
                        }
                        return TRUE;
                      },
                      reinterpret_cast<LPARAM>(&f));
  HWND outer = Outer(rs->host);
  if (!f.found) return;
  MONITORINFO from = {sizeof from}, to = {sizeof to};
  GetMonitorInfoW(MonitorFromWindow(outer, MONITOR_DEFAULTTONEAREST), &from);
  GetMonitorInfoW(f.found, &to);
  RECT r;
  GetWindowRect(outer, &r);
  SizeClamped(outer, r.left - from.rcWork.left + to.rcWork.left, r.top - from.rcWork.top + to.rcWork.top,
              r.right - r.left, r.bottom - r.top, 0);
  MacroHostAction1(rs->host, MACRO_ACT_FLOATING_TOOLBAR, 0);
}

}  // namespace

const uint8_t* ExecuteFlowStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  MacroHost* host = rs->host;
  unsigned o = *cursor;
  if (o == OP_IF || o == OP_WHILE) return ExecuteConditionStatement(rs, cursor);
  const uint8_t* p = cursor + 1;
  int64_t a = 0, b = 0;
  bool more = false;
  if (!MacroOperandNumber(rs, &p, &a, &more)) return nullptr;
  switch (o) {
    case OP_MOVETO: case OP_MOVETOLINENO: case OP_MOVETO2:
      if (!MacroOperandNumber(rs, &p, &b, &more)) return nullptr;
      MoveCaretStatement(rs, o, a, b);
      return more ? SkipExpression(rs, p) : p;
    case OP_SETWINDOWSIZE:
      if (!MacroOperandNumber(rs, &p, &b, &more)) return nullptr;
      SetWindowSizeChars(rs, a, b);
      return p;
    case OP_SETWINDOWPOS: {
      int64_t y = 0, cx = 0, cy = 0;
      if (!MacroOperandNumber(rs, &p, &y, nullptr) || !MacroOperandNumber(rs, &p, &cx, nullptr) ||
          !MacroOperandNumber(rs, &p, &cy, nullptr))
        return nullptr;
      SetWindowPosClamped(rs, a, y, cx, cy);
      return p;
    }
    case OP_SETACTIVETARNWICK: {
      bool hasM = more;
      if (more && !MacroOperandNumber(rs, &p, &b, &more)) return nullptr;
      if (more) p = SkipExpression(rs, p);
      AnnounceWindowChange(rs);
      *host->result = ActivateEditorByNumber(rs, a, hasM, b);
      rs->current = p;
      return SwitchMacroWindow(rs, p, CMD_NEXT_EDITOR);
    }
    case OP_CLOSETARNWICK: case OP_CLOSETARNWICKFORCED:
      *host->result = CloseEditorByNumber(rs, a, o == OP_CLOSETARNWICKFORCED);
      return more ? SkipExpression(rs, p) : p;
    case OP_SHOWWINDOW:
      ShowWindowStatement(rs, a);
      return more ? SkipExpression(rs, p) : p;
    case OP_COMPFILE: {
      int64_t flag = 0;
      if (more && !MacroOperandNumber(rs, &p, &flag, &more)) return nullptr;
      *host->result = -1;
      if (a == 0) {
        MacroHostAction1(host, MACRO_ACT_COMPARE_WITH, 0, 0);
      } else {
        int64_t w = ResolveEditorWindowOr(rs, a);
        if (w != -1) MacroHostAction1(host, MACRO_ACT_COMPARE_WITH, w, flag & 1);
      }
      return more ? SkipExpression(rs, p) : p;
    }
    case OP_GETCLIPHIST: {
      *host->result = 0;
      HWND resident = MacroHostHelper(host) ? reinterpret_cast<HWND>(MacroHostHelper(host)->residentWindow) : nullptr;
      if (resident && IsWindow(resident) && host->clipboardHistoryOn && host->clipboardHistoryOn(host)) {
        DWORD_PTR answer = 0;
        const int sent = host->sendToResident
                             ? host->sendToResident(host, resident, WMX_CLIPHIST_GET, static_cast<WPARAM>(a), &answer)
                             : SendMessageTimeoutW(resident, WMX_CLIPHIST_GET, static_cast<WPARAM>(a), 0, SMTO_ABORTIFHUNG,
                                                   5000, &answer) != 0;
        if (sent) *host->result = static_cast<int32_t>(answer);
      }
      return more ? SkipExpression(rs, p) : p;
    }
    case OP_SETMONITOR:
      SetMonitorStatement(rs, a);
      return more ? SkipExpression(rs, p) : p;
    case OP_SETFONTCHANGEMODE:
      rs->fontChangeMode = static_cast<uint8_t>(a);
      return more ? SkipExpression(rs, p) : p;
    case OP_FORCEINSELECT:
      MacroHostAction1(host, MACRO_ACT_FORCE_INSELECT, a);
      return more ? SkipExpression(rs, p) : p;
    default:
      return more ? SkipExpression(rs, p) : p;
  }
}

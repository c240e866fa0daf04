// History combo boxes: their drop-down lists (marks of pinned rows, width, length, the
// row menu), their edits (keys while the list is open) and the combos themselves.
#include <windows.h>

#include "files/HistoryCombo.h"

#include <string.h>
#include <wchar.h>

#include "files/FileDialogIds.h"
#include "files/FileDialogInt.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

constexpr int MAX_HOOKED = 16;
constexpr int ROW_TEXT_UNITS = 2080;
const char kEditProc[] = "TwHistEditProc";
const char kComboProc[] = "TwHistComboProc";
const char kDownProc[] = "TwHistDownProc";
const char kVariant[] = "TwHistVariant";

enum Variant { VARIANT_PLAIN = 1, VARIANT_UNICODE = 2 };

struct CurrentList {
  HWND dialog;
  int comboId;
  int kind;
};
CurrentList g_current;

struct HookedLists {
  HWND lists[MAX_HOOKED];
  uint8_t lengthened[MAX_HOOKED];
  int count;
  HWND dialog;
  int noResize;
  WNDPROC oldUnicode, oldAnsi;
  HWND combos[MAX_HOOKED];
  int comboCount;
  HistoryAccess* access;
};
HookedLists g_hooked;

int g_lastRow = -1;               // row last seen selected
POINT g_shownCursor;              // cursor position when the list was shown
bool g_keyboardOpened = false;
int g_pendingHeight = 0;
bool g_rowMenuOpen = false;

// --- record texts ---------------------------------------------------------------------------

// The compared part of a path record: after or before its last backslash, or all of it.
void RecordPart(const WCHAR* record, int mode, const WCHAR** start, int* length) {
  const WCHAR* slash = wcsrchr(record, L'\\');
  int all = (int)wcslen(record);
  if (mode == HISTORY_ROW_AFTER) {
    *start = slash ? slash + 1 : record;
    *length = (int)(record + all - *start);
  } else if (mode == HISTORY_ROW_BEFORE) {
    *start = record;
    *length = slash ? (int)(slash - record) : 0;
  } else {
    *start = record;
    *length = all;
  }
}

bool PartMatches(const WCHAR* record, int mode, const WCHAR* row) {
  const WCHAR* part;
  int length;
  RecordPart(record, mode, &part, &length);
  return (int)wcslen(row) == length && wmemcmp(part, row, length) == 0;
}

int MaskOf(int mode) { return mode == HISTORY_ROW_AFTER ? 3 : 5; }
int OwnPinBit(int mode) { return mode == HISTORY_ROW_AFTER ? HISTORY_PIN_PATTERN : HISTORY_PIN_FOLDER; }
int OtherPinBit(int mode) { return mode == HISTORY_ROW_AFTER ? HISTORY_PIN_FOLDER : HISTORY_PIN_PATTERN; }

bool RecordText(HistoryAccess* h, int list, int index, WCHAR* out) {
  return h->text(h, list, index, out, ROW_TEXT_UNITS) >= 0;
}

// The first record equal to row without regard to case; -1 none. Under the list's lock.
int FindWholeRecord(HistoryAccess* h, int list, const WCHAR* row) {
  int n = h->count(h, list);
  WCHAR text[ROW_TEXT_UNITS];
  for (int i = 0; i < n; i++)
    if (RecordText(h, list, i, text) && lstrcmpiW(text, row) == 0) return i;
  return -1;
}

int ChangeLocked(HistoryAccess* h, int mode, const WCHAR* row, int op) {
  const int list = HISTORY_LIST_PATH, mask = MaskOf(mode);
  WCHAR text[ROW_TEXT_UNITS];
  int n = h->count(h, list);
  if (op == HISTORY_QUERY) {
    for (int i = 0; i < n; i++)
      if (RecordText(h, list, i, text) && PartMatches(text, mode, row) && (h->flags(h, list, i) & mask) == mask) return 1;
    return 0;
  }
  if (op == HISTORY_PIN_OP) {
    int last = -1;
    for (int i = 0; i < n; i++) {
      if (!RecordText(h, list, i, text) || !PartMatches(text, mode, row)) continue;
      if ((h->flags(h, list, i) & mask) == mask) return 0;
      last = i;
    }
    if (last < 0) return 0;
    h->setFlags(h, list, last, h->flags(h, list, last) | mask);
    return 1;
  }
  if (op == HISTORY_UNPIN) {
    int changed = 0;
    for (int i = 0; i < n; i++) {
      if (!RecordText(h, list, i, text) || !PartMatches(text, mode, row)) continue;
      int flags = h->flags(h, list, i);
      if (mode == HISTORY_ROW_WHOLE) {
        if (flags & 7) h->setFlags(h, list, i, flags & ~7), changed = 1;
      } else if ((flags & mask) == mask) {
        int cleared = flags & ~mask;
        if ((flags & 7) == 7) cleared |= HISTORY_PIN;
        h->setFlags(h, list, i, cleared);
        changed = 1;
      }
    }
    return changed;
  }
  int kept = 0;
  for (int i = 0; i < n;) {
    if (!RecordText(h, list, i, text) || !PartMatches(text, mode, row)) {
      i++;
      continue;
    }
    if (mode != HISTORY_ROW_WHOLE && (h->flags(h, list, i) & OtherPinBit(mode))) {
      kept = 1;
      i++;
      continue;
    }
    h->remove(h, list, i);
    n = h->count(h, list);
  }
  return !kept;
}

// --- the lists ----------------------------------------------------------------------------------

int HookedIndex(HWND list) {
  for (int i = 0; i < g_hooked.count; i++)
    if (g_hooked.lists[i] == list) return i;
  return -1;
}

WNDPROC PreviousListProc(HWND list) { return IsWindowUnicode(list) ? g_hooked.oldUnicode : g_hooked.oldAnsi; }

HWND CurrentCombo() { return g_current.dialog ? GetDlgItem(g_current.dialog, g_current.comboId) : nullptr; }

HWND ListOfCombo(HWND combo) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  return combo && GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

int RowText(HWND list, int row, WCHAR* out) {
  int length = (int)SendMessageW(list, LB_GETTEXTLEN, row, 0);
  out[0] = 0;
  if (length < 0 || length >= ROW_TEXT_UNITS) return 0;
  return SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(out)) >= 0;
}

int MarkSize(HWND list) {
  int height = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  int s = (height + 1) / 2;
  return s < 8 ? 8 : s;
}

void InvalidateStrip(HWND list, int row) {
  RECT r;
  GetClientRect(list, &r);
  int s = MarkSize(list);
  if (row >= 0) {
    RECT item;
    if (SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)) == LB_ERR) return;
    r.top = item.top;
    r.bottom = item.bottom;
  }
  r.left = r.right - s / 2 - s;
  InvalidateRect(list, &r, FALSE);
}

bool RowPinned(HWND list, int row) {
  HistoryAccess* h = g_hooked.access;
  if (!h || !g_current.kind) return false;
  int mode = 0, which = HistoryForCurrentCombo(h, &mode);
  if (which < 0) return false;
  WCHAR text[ROW_TEXT_UNITS];
  return RowText(list, row, text) && IsHistoryRowPinned(h, which, mode, text);
}

void PaintMarks(HWND list) {
  HICON icon = static_cast<HICON>(LoadImageW(ProgramModule, MAKEINTRESOURCEW(IDI_PIN_MARK), IMAGE_ICON, 0, 0, 0));
  HDC dc = GetDC(list);
  COLORREF background = GetBkColor(dc);
  HBRUSH brush = CreateSolidBrush(background);
  int s = MarkSize(list);
  RECT client;
  GetClientRect(list, &client);
  int top = (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  for (int row = top; row < top + 40; row++) {
    RECT item;
    if (SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)) == LB_ERR) break;
    if (item.top >= client.bottom) break;
    if (!RowPinned(list, row)) continue;
    RECT strip = {item.right - s / 2 - s, item.top, item.right, item.bottom};
    FillRect(dc, &strip, brush);
    if (icon) DrawIconEx(dc, item.right - s, item.bottom - s / 4 - s, icon, s, s, 0, nullptr, DI_NORMAL);
  }
  DeleteObject(brush);
  ReleaseDC(list, dc);
  if (icon) DestroyIcon(icon);
}

// The combo whose bottom edge touches the list's top, among the collected ones.
HWND ComboAbove(HWND list) {
  RECT l;
  GetWindowRect(list, &l);
  for (int i = 0; i < g_hooked.comboCount; i++) {
    RECT c;
    if (!IsWindow(g_hooked.combos[i]) || !GetWindowRect(g_hooked.combos[i], &c)) continue;
    if (c.bottom >= l.top - 1 && c.bottom <= l.top + 1) return g_hooked.combos[i];
  }
  return nullptr;
}

int WidestEntry(HWND list) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  int widest = 0, n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    int length = (int)SendMessageA(list, LB_GETTEXTLEN, i, 0);
    if (length < 0 || length >= 2079) continue;
    char text[2080];
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    SIZE size;
    if (GetTextExtentPoint32A(dc, text, length, &size) && size.cx > widest) widest = size.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return widest;
}

void ListShown(HWND list) {
  RECT l, d;
  GetWindowRect(list, &l);
  GetWindowRect(g_hooked.dialog, &d);
  HWND combo = ComboAbove(list);
  RECT c;
  int width = combo && GetWindowRect(combo, &c) ? c.right - c.left : l.right - l.left;
  int limit = d.right - l.left - 4;
  bool ownerDrawn = (GetWindowLongW(list, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  if (!IsWindowUnicode(list) && !ownerDrawn) {
    int wanted = WidestEntry(list) + 8;
    if (wanted > width) width = wanted;
    if (width > limit) width = limit;
  } else {
    width = limit;
  }
  int index = HookedIndex(list);
  if (index >= 0 && !g_hooked.lengthened[index]) {
    g_hooked.lengthened[index] = 1;
    int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    int itemHeight = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    int wanted = count * itemHeight + 4;
    if (count <= 20 && l.bottom - l.top < wanted) {
      g_pendingHeight = wanted;
      PostMessageW(list, HISTCOMBO_APPLY_HEIGHT, 0, 0);
      InvalidateRect(list, nullptr, TRUE);
    }
  }
  if (width > 0) SetWindowPos(list, nullptr, 0, 0, width, l.bottom - l.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetCursorPos(&g_shownCursor);
}

void RepaintChangedRow(HWND list) {
  int row = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row == g_lastRow) return;
  if (g_current.kind) {
    InvalidateStrip(list, g_lastRow);
    InvalidateStrip(list, row);
  }
  g_lastRow = row;
}

void ShowMessage(HWND owner, int id, UINT flags) {
  char text[300], caption[100];
  FileDialogString(id, text, sizeof text);
  FileDialogString(IDS_PROGRAM_TITLE, caption, sizeof caption);
  MessageBoxText(owner, text, caption, flags);
}

void RowMenu(HWND list, LPARAM lParam) {
  HWND combo = CurrentCombo();
  if (!combo || !g_current.kind || !g_hooked.access || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return;
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  RECT client;
  GetClientRect(list, &client);
  if (!PtInRect(&client, p)) return;
  int row = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  if (row == 0 && (g_current.kind == HISTORY_KIND_PATTERN || g_current.kind == -HISTORY_KIND_PATTERN)) return;
  char resident[100], remove[100];
  FileDialogString(IDS_HISTORY_RESIDENT, resident, sizeof resident);
  FileDialogString(IDS_HISTORY_DELETE, remove, sizeof remove);
  HMENU menu = CreatePopupMenu();
  AppendMenuText(menu, MF_STRING | (RowPinned(list, row) ? MF_CHECKED : 0), HISTORY_MENU_PIN, resident);
  AppendMenuText(menu, MF_STRING, HISTORY_MENU_DELETE, remove);
  ClientToScreen(list, &p);
  g_rowMenuOpen = true;
  int command = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, list, nullptr);
  g_rowMenuOpen = false;
  DestroyMenu(menu);
  if (command) HistoryRowCommand(list, row, command);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = PreviousListProc(list);
  if (!old) return DefWindowProcW(list, message, wParam, lParam);
  if (g_rowMenuOpen && message != WM_PAINT) return DefWindowProcW(list, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      if (g_current.kind) {
        LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
        PaintMarks(list);
        return r;
      }
      break;
    case WM_SHOWWINDOW:
      if (wParam && g_hooked.dialog && !g_hooked.noResize) {
        LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
        ListShown(list);
        return r;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      // Combos that show their list by moving it (SWP_SHOWWINDOW) send no WM_SHOWWINDOW.
      if ((reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) && g_hooked.dialog && !g_hooked.noResize) {
        LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
        ListShown(list);
        return r;
      }
      break;
    case HISTCOMBO_APPLY_HEIGHT: {
      RECT l;
      GetWindowRect(list, &l);
      if (g_pendingHeight && l.top + g_pendingHeight < GetSystemMetrics(SM_CYSCREEN))
        SetWindowPos(list, nullptr, 0, 0, l.right - l.left, g_pendingHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      g_pendingHeight = 0;
      return 0;
    }
    case WM_VSCROLL: {
      LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
      if (g_current.kind) InvalidateStrip(list, -1);
      g_lastRow = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
      return r;
    }
    case WM_MOUSEMOVE: {
      if (g_current.kind) SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
      POINT p;
      GetCursorPos(&p);
      if (g_keyboardOpened) {
        g_keyboardOpened = false;
        g_shownCursor = p;
        return 0;
      }
      if (p.x == g_shownCursor.x && p.y == g_shownCursor.y) return 0;
      g_shownCursor = p;
      LRESULT r = CallWindowProcW(old, list, message, wParam, lParam);
      RepaintChangedRow(list);
      return r;
    }
    case HISTCOMBO_REPAINT_ROWS:
      RepaintChangedRow(list);
      return 0;
    case HISTCOMBO_REPAINT_STRIP:
      if (g_current.kind) InvalidateStrip(list, -1);
      return 0;
    case WM_RBUTTONDOWN:
      RowMenu(list, lParam);
      return 0;
    case WM_DESTROY: {
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      int i = HookedIndex(list);
      if (i >= 0) g_hooked.lists[i] = nullptr;
      break;
    }
  }
  return CallWindowProcW(old, list, message, wParam, lParam);
}

struct HookWalk {
  DWORD thread, process;
};

BOOL CALLBACK HookTopLevel(HWND window, LPARAM lParam) {
  HookWalk* walk = reinterpret_cast<HookWalk*>(lParam);
  if (g_hooked.count >= MAX_HOOKED) return FALSE;
  char name[32];
  if (!GetClassNameA(window, name, sizeof name) || lstrcmpiA(name, "ComboLBox") != 0) return TRUE;
  DWORD process = 0, thread = GetWindowThreadProcessId(window, &process);
  if (thread != walk->thread || process != walk->process || HookedIndex(window) >= 0) return TRUE;
  LONG_PTR old = GetWindowLongPtrW(window, GWLP_WNDPROC);
  if (old == reinterpret_cast<LONG_PTR>(ListProc)) return TRUE;
  WNDPROC previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
  if (IsWindowUnicode(window)) g_hooked.oldUnicode = previous;
  else g_hooked.oldAnsi = previous;
  g_hooked.lists[g_hooked.count++] = window;
  return TRUE;
}

BOOL CALLBACK CollectCombo(HWND window, LPARAM) {
  if (g_hooked.comboCount >= MAX_HOOKED) return FALSE;
  char name[32];
  if (GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, "ComboBox") == 0)
    g_hooked.combos[g_hooked.comboCount++] = window;
  return TRUE;
}

// --- edits and combos ---------------------------------------------------------------------------

WNDPROC SavedProc(HWND window, const char* name) { return reinterpret_cast<WNDPROC>(GetPropA(window, name)); }

void Subclass(HWND window, const char* name, WNDPROC proc) {
  if (!window || GetPropA(window, name)) return;
  SetPropA(window, name, reinterpret_cast<HANDLE>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc))));
}

LRESULT Unsubclass(HWND window, const char* name, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = SavedProc(window, name);
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  RemovePropA(window, name);
  RemovePropA(window, kVariant);
  return CallWindowProcW(old, window, message, wParam, lParam);
}

// Closes the list and gives the edit back its text (closing copies the selected row in).
void CloseKeepingText(HWND combo, HWND edit) {
  int length = GetWindowTextLengthW(edit);
  WCHAR* text = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(WCHAR)));
  if (text) GetWindowTextW(edit, text, length + 1);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  if (text) {
    SetWindowTextW(edit, text);
    HeapFree(GetProcessHeap(), 0, text);
  }
}

void CaretToEnd(HWND edit) {
  int length = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, length, length);
}

void DropPending(HWND edit, UINT first, UINT last) {
  MSG m;
  while (PeekMessageW(&m, edit, first, last, PM_REMOVE)) {
  }
}

// Copies the combo's selected row into the edit; 1 when there was one.
int CopySelectedRow(HWND combo, HWND edit, int selectFirst) {
  int row = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (row < 0 && selectFirst && SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) {
    row = 0;
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  if (row < 0) return 0;
  int length = (int)SendMessageW(combo, CB_GETLBTEXTLEN, row, 0);
  if (length < 0) return 0;
  WCHAR* text = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(WCHAR)));
  if (!text) return 0;
  SendMessageW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
  SetWindowTextW(edit, text);
  HeapFree(GetProcessHeap(), 0, text);
  return 1;
}

LRESULT CALLBACK HistoryEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = SavedProc(edit, kEditProc);
  if (!old) return DefWindowProcW(edit, message, wParam, lParam);
  HWND combo = GetParent(edit);
  bool unicode = (reinterpret_cast<INT_PTR>(GetPropA(edit, kVariant)) & VARIANT_UNICODE) != 0;
  if (message == WM_NCDESTROY) return Unsubclass(edit, kEditProc, message, wParam, lParam);
  if (message == WM_KEYDOWN) {
    bool open = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    HWND list = ListOfCombo(combo);
    if (list) {
      if (open) PostMessageW(list, HISTCOMBO_REPAINT_ROWS, 0, 0);
      else {
        g_lastRow = -1;
        PostMessageW(list, HISTCOMBO_REPAINT_STRIP, 0, 0);
      }
    }
    switch (wParam) {
      case VK_RETURN:
        if (open) {
          CloseKeepingText(combo, edit);
          SendMessageW(edit, EM_SETSEL, 0, -1);
          DropPending(edit, WM_CHAR, WM_CHAR);
        }
        return 0;
      case VK_SHIFT:
      case VK_CONTROL:
        if (open) return 0;
        break;
      case VK_ESCAPE:
        if (!open) break;
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        if (unicode) {
          DropPending(edit, WM_CHAR, WM_CHAR);
          DropPending(edit, WM_SYSCHAR, WM_SYSCHAR);
        }
        return 0;
      case VK_PRIOR:
      case VK_NEXT:
        break;
      case VK_UP:
      case VK_DOWN: {
        if (open) {
          LRESULT r = CallWindowProcW(old, edit, message, wParam, lParam);
          CaretToEnd(edit);
          return r;
        }
        g_keyboardOpened = true;
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        if (CopySelectedRow(combo, edit, unicode))
          PostMessageW(GetParent(combo), HISTCOMBO_ROW_COPIED, (WPARAM)GetDlgCtrlID(combo), 0);
        return CallWindowProcW(old, edit, message, VK_END, lParam);
      }
      default:
        if (open) {
          CloseKeepingText(combo, edit);
          CaretToEnd(edit);
        }
        break;
    }
    return CallWindowProcW(old, edit, message, wParam, lParam);
  }
  if (message == WM_LBUTTONDOWN && !unicode && GetFocus() != edit) {
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, 0);
  }
  if (message == WM_KILLFOCUS && !unicode && (int16_t)GetDlgCtrlID(combo) == -(int16_t)IDC_SYS_NAME_EDIT) {
    int length = GetWindowTextLengthW(combo);
    WCHAR* text = static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(WCHAR)));
    if (text) {
      GetWindowTextW(combo, text, length + 1);
      SetDlgItemTextW(GetParent(combo), IDC_SYS_NAME_EDIT, text);
      HeapFree(GetProcessHeap(), 0, text);
    }
  }
  return CallWindowProcW(old, edit, message, wParam, lParam);
}

LRESULT CALLBACK HistoryComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = SavedProc(combo, kComboProc);
  if (!old) return DefWindowProcW(combo, message, wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      bool wasOpen = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
      if (!wasOpen) g_lastRow = -1;
      LRESULT r = CallWindowProcW(old, combo, message, wParam, lParam);
      if (!wasOpen && g_current.kind && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0))
        if (HWND list = ListOfCombo(combo)) InvalidateStrip(list, -1);
      return r;
    }
    case WM_NCDESTROY:
      return Unsubclass(combo, kComboProc, message, wParam, lParam);
  }
  // CB_LIMITTEXT goes on unchanged: the edit keeps the limit it is given.
  return CallWindowProcW(old, combo, message, wParam, lParam);
}

LRESULT CALLBACK DownOpensProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = SavedProc(combo, kDownProc);
  if (!old) return DefWindowProcW(combo, message, wParam, lParam);
  if (message == WM_KEYDOWN && wParam == VK_DOWN && !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
    int row = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
    SendMessageW(combo, CB_SETCURSEL, row < 0 ? 0 : row, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    return 0;
  }
  if (message == WM_DESTROY) return Unsubclass(combo, kDownProc, message, wParam, lParam);
  return CallWindowProcW(old, combo, message, wParam, lParam);
}

HWND EditOf(HWND combo) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info) || !info.hwndItem || info.hwndItem == combo) return nullptr;
  return info.hwndItem;
}

void SubclassHistory(HWND combo, int variant) {
  HWND edit = EditOf(combo);
  if (!combo || !edit || GetPropA(edit, kEditProc)) return;
  SetPropA(edit, kVariant, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(variant)));
  Subclass(edit, kEditProc, HistoryEditProc);
  Subclass(combo, kComboProc, HistoryComboProc);
}

}  // namespace

// --- the current list ------------------------------------------------------------------------------

void SetCurrentHistoryList(HWND dialog, int comboId, int kind) {
  g_current.dialog = dialog;
  g_current.comboId = comboId;
  g_current.kind = kind == -HISTORY_KIND_PATTERN ? HISTORY_KIND_PATTERN : kind;
}

void ClearCurrentHistoryList() { g_current = CurrentList(); }

int HistoryForCurrentCombo(HistoryAccess* h, int* mode) {
  (void)h;
  *mode = HISTORY_ROW_WHOLE;
  switch (g_current.kind) {
    case HISTORY_KIND_SEARCH: return HISTORY_LIST_SEARCH;
    case HISTORY_KIND_REPLACE: return HISTORY_LIST_REPLACE;
    case HISTORY_KIND_PATTERN:
      *mode = g_current.dialog && GetDlgItem(g_current.dialog, HISTORY_KIND_FOLDER) ? HISTORY_ROW_AFTER : HISTORY_ROW_WHOLE;
      return HISTORY_LIST_PATH;
    case HISTORY_KIND_FOLDER:
      *mode = HISTORY_ROW_BEFORE;
      return HISTORY_LIST_PATH;
  }
  return -1;
}

// --- path records --------------------------------------------------------------------------------

int ChangeCombinedHistory(HistoryAccess* h, int mode, const WCHAR* row, int op) {
  if (!h || !h->lock(h, HISTORY_LIST_PATH)) return 0;
  int result = ChangeLocked(h, mode, row, op);
  h->unlock(h, HISTORY_LIST_PATH);
  return result;
}

int FindHistoryRecord(HistoryAccess* h, int list, int mode, const WCHAR* row) {
  if (!h || !h->lock(h, list)) return -1;
  int found = -1;
  if (list != HISTORY_LIST_PATH) {
    found = FindWholeRecord(h, list, row);
  } else {
    WCHAR text[ROW_TEXT_UNITS];
    int n = h->count(h, list);
    for (int i = 0; i < n; i++) {
      if (!RecordText(h, list, i, text) || !PartMatches(text, mode, row)) continue;
      found = i;
      if (h->flags(h, list, i) & OwnPinBit(mode)) break;
    }
  }
  h->unlock(h, list);
  return found;
}

int IsHistoryRowPinned(HistoryAccess* h, int list, int mode, const WCHAR* row) {
  if (!h) return 0;
  if (list == HISTORY_LIST_PATH) return ChangeCombinedHistory(h, mode, row, HISTORY_QUERY);
  if (!h->lock(h, list)) return 0;
  int i = FindWholeRecord(h, list, row);
  int pinned = i >= 0 && (h->flags(h, list, i) & HISTORY_PIN);
  h->unlock(h, list);
  return pinned;
}

void FillHistoryCombo(HWND combo, HistoryAccess* h, int list, int mode) {
  if (!combo || !h || !h->lock(h, list)) return;
  int n = h->count(h, list);
  WCHAR text[ROW_TEXT_UNITS];
  for (int i = 0; i < n; i++) {
    if (!RecordText(h, list, i, text)) continue;
    const WCHAR* part = text;
    int length = (int)wcslen(text);
    if (list == HISTORY_LIST_PATH) RecordPart(text, mode, &part, &length);
    if (!length) continue;
    WCHAR shown[ROW_TEXT_UNITS];
    wmemcpy(shown, part, length);
    shown[length] = 0;
    if (SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, reinterpret_cast<LPARAM>(shown)) != CB_ERR &&
        list == HISTORY_LIST_PATH)
      continue;
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown));
  }
  h->unlock(h, list);
}

namespace {
// The combo's list is the list itself: the row goes once, through the combo when known.
void RemoveRow(HWND combo, HWND list, int row) {
  if (combo) SendMessageW(combo, CB_DELETESTRING, row, 0);
  else SendMessageW(list, LB_DELETESTRING, row, 0);
}
}  // namespace

void HistoryRowCommand(HWND list, int row, int command) {
  HistoryAccess* h = g_hooked.access;
  HWND combo = CurrentCombo();
  if (!h || !g_current.kind) return;
  int mode = 0, which = HistoryForCurrentCombo(h, &mode);
  WCHAR text[ROW_TEXT_UNITS];
  if (which < 0 || !RowText(list, row, text)) return;
  HWND owner = g_current.dialog;
  bool pinned = RowPinned(list, row);
  if (which == HISTORY_LIST_PATH) {
    if (command == HISTORY_MENU_DELETE) {
      if (pinned && !ConfirmDeletePinned(h, owner)) return;
      if (ChangeCombinedHistory(h, mode, text, HISTORY_DELETE)) {
        RemoveRow(combo, list, row);
      } else {
        ShowMessage(owner, IDS_HISTORY_RESIDENT_KEPT, MB_OK | MB_ICONINFORMATION);
      }
    } else if (command == HISTORY_MENU_PIN) {
      ChangeCombinedHistory(h, mode, text, pinned ? HISTORY_UNPIN : HISTORY_PIN_OP);
      InvalidateStrip(list, -1);
    }
    return;
  }
  if (command == HISTORY_MENU_DELETE) {
    if (which == HISTORY_LIST_SEARCH && h->searchTextDeleted) h->searchTextDeleted(h, text);
    if (pinned && !ConfirmDeletePinned(h, owner)) return;
    if (h->lock(h, which)) {
      if (row < h->count(h, which)) h->remove(h, which, row);
      h->unlock(h, which);
    }
    RemoveRow(combo, list, row);
  } else if (command == HISTORY_MENU_PIN && h->lock(h, which)) {
    int i = FindWholeRecord(h, which, text);
    if (i >= 0) h->setFlags(h, which, i, h->flags(h, which, i) ^ HISTORY_PIN);
    h->unlock(h, which);
    InvalidateStrip(list, -1);
  }
}

// --- hooking ---------------------------------------------------------------------------------------

void HookComboLists(HWND dialog, int noResize, HistoryAccess* access) {
  memset(g_hooked.lengthened, 0, sizeof g_hooked.lengthened);
  HookWalk walk = {GetCurrentThreadId(), GetCurrentProcessId()};
  EnumWindows(HookTopLevel, reinterpret_cast<LPARAM>(&walk));
  g_hooked.dialog = dialog;
  g_hooked.comboCount = 0;
  if (dialog) EnumChildWindows(dialog, CollectCombo, 0);
  g_hooked.noResize = noResize;
  g_hooked.access = access;
  g_lastRow = -1;
}

void UnhookComboLists() {
  for (int i = 0; i < g_hooked.count; i++) {
    HWND list = g_hooked.lists[i];
    if (!list || !IsWindow(list)) continue;
    if (GetWindowLongPtrW(list, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(ListProc)) continue;
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousListProc(list)));
  }
  HookedLists empty = {};
  g_hooked = empty;
  g_rowMenuOpen = false;
  g_pendingHeight = 0;
}

int HookedComboListCount() {
  int n = 0;
  for (int i = 0; i < g_hooked.count; i++)
    if (g_hooked.lists[i]) n++;
  return n;
}

void SubclassDlgCombo(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return;
  if (EditOf(combo)) SubclassHistoryCombo(dialog, id);
  else SubclassComboDown(combo);
}

void SubclassComboDown(HWND combo) { Subclass(combo, kDownProc, DownOpensProc); }

void SubclassUnicodeHistoryCombo(HWND combo) { SubclassHistory(combo, VARIANT_UNICODE); }

void SubclassHistoryCombo(HWND dialog, int id) { SubclassHistory(GetDlgItem(dialog, id), VARIANT_PLAIN); }

int ConfirmDeletePinned(HistoryAccess* h, HWND owner) {
  if (h && h->confirmDeletePinned) return h->confirmDeletePinned(h, owner);
  char text[200], caption[100];
  FileDialogString(IDS_HISTORY_DELETE_PINNED_ASK, text, sizeof text);
  FileDialogString(IDS_PROGRAM_TITLE, caption, sizeof caption);
  return MessageBoxText(owner, text, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

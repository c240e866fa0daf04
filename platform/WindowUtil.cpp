#include "platform/StringIds.h"
#include "platform/WindowUtil.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/LateBound.h"
#include "platform/MessageBoxHook.h"
#include "platform/ShellServices.h"

// --- resizable dialogs ---------------------------------------------------------------------------

static int RectWidth(const RECT& r) { return r.right - r.left; }
static int RectHeight(const RECT& r) { return r.bottom - r.top; }

void DlgLayoutInit(DLGLAYOUT* layout, HWND dialog, int sizeGrip) {
  GetClientRect(dialog, &layout->client);
  GetWindowRect(dialog, &layout->start);
  if (sizeGrip) {
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    layout->sizeGrip = CreateWindowExW(0, L"SCROLLBAR", nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_GROUP | SBS_SIZEBOX | SBS_SIZEGRIP,
                                       layout->client.right - cx, layout->client.bottom - cy, cx, cy, dialog, nullptr,
                                       reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
  }
  int startWidth = RectWidth(layout->start), startHeight = RectHeight(layout->start);
  if (layout->width < startWidth) layout->width = startWidth;
  if (layout->height < startHeight) layout->height = startHeight;
  int x = layout->start.left + layout->offsetX, y = layout->start.top + layout->offsetY;
  RECT monitor, work;
  HWND parent = GetParent(dialog);
  if (parent) GetWindowMonitorRects(parent, &monitor, &work);
  else GetWindowMonitorRects(dialog, &monitor, &work);
  if (x + layout->width > work.right) x = work.right - layout->width;
  if (y + layout->height > work.bottom) y = work.bottom - layout->height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  layout->skipMove = layout->skipSize = 1;
  SetWindowPos(dialog, nullptr, x, y, layout->width, layout->height, SWP_NOACTIVATE | SWP_NOZORDER);
  layout->skipMove = layout->skipSize = 0;
}

void DlgLayoutMinMaxInfo(const DLGLAYOUT* layout, MINMAXINFO* info, int fixedHeight) {
  info->ptMinTrackSize.x = RectWidth(layout->start);
  info->ptMinTrackSize.y = RectHeight(layout->start);
  if (fixedHeight) info->ptMaxTrackSize.y = RectHeight(layout->start);
}

void DlgLayoutOnMove(DLGLAYOUT* layout, HWND dialog) {
  if (layout->skipMove) {
    layout->skipMove = 0;
    return;
  }
  RECT r;
  GetWindowRect(dialog, &r);
  layout->offsetX = r.left - layout->start.left;
  layout->offsetY = r.top - layout->start.top;
}

void DlgLayoutOnSize(DLGLAYOUT* layout, HWND dialog) {
  if (layout->skipSize) {
    layout->skipSize = 0;
    return;
  }
  if (IsIconic(dialog)) return;  // a minimised dialog has no size worth keeping
  RECT r;
  GetWindowRect(dialog, &r);
  layout->width = RectWidth(r);
  layout->height = RectHeight(r);
}

void DlgLayoutSaveClient(DLGLAYOUT* layout, HWND dialog) { GetClientRect(dialog, &layout->client); }

// Growth of the client area since the last layout.
static void Growth(const DLGLAYOUT* layout, HWND dialog, int* dx, int* dy, RECT* client) {
  GetClientRect(dialog, client);
  *dx = RectWidth(*client) - RectWidth(layout->client);
  *dy = RectHeight(*client) - RectHeight(layout->client);
}

static const UINT kMoverFlags = SWP_NOZORDER | SWP_NOACTIVATE;

static void ClearComboSelection(HWND control) {
  WCHAR name[16];
  if (GetClassNameW(control, name, 16) && !_wcsicmp(name, L"ComboBox")) SendMessageW(control, CB_SETEDITSEL, 0, 0);
}

static void Place(HWND control, const RECT& r, UINT extra) {
  SetWindowPos(control, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), kMoverFlags | extra);
}

static RECT ControlRect(HWND control) {
  RECT r;
  GetChildRect(control, &r);
  return r;
}

void DlgLayoutGrow(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  r.right += dx;
  r.bottom += dy;
  Place(control, r, SWP_NOMOVE);
}

void DlgLayoutGrowWidth(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  r.right += dx;
  Place(control, r, SWP_NOMOVE);
  ClearComboSelection(control);
}

void DlgLayoutGrowHeight(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  r.bottom += dy;
  Place(control, r, SWP_NOMOVE);
}

void DlgLayoutAnchorRight(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  OffsetRect(&r, dx, 0);
  int limit = client.bottom - GetSystemMetrics(SM_CYHSCROLL);
  if (r.bottom > limit) OffsetRect(&r, 0, limit - r.bottom);
  Place(control, r, SWP_NOSIZE);
}

void DlgLayoutAnchorRightGrowHeight(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  OffsetRect(&r, dx, 0);
  r.bottom += dy;
  Place(control, r, 0);
}

void DlgLayoutAnchorBottom(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  OffsetRect(&r, 0, dy);
  Place(control, r, SWP_NOSIZE);
}

void DlgLayoutAnchorBottomRight(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  OffsetRect(&r, dx, dy);
  Place(control, r, SWP_NOSIZE);
}

void DlgLayoutAnchorBottomGrowWidth(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  OffsetRect(&r, 0, dy);
  r.right += dx;
  Place(control, r, 0);
  ClearComboSelection(control);
}

void DlgLayoutCenterBottom(const DLGLAYOUT* layout, HWND dialog, HWND control) {
  int dx, dy;
  RECT client, r = ControlRect(control);
  Growth(layout, dialog, &dx, &dy, &client);
  int oldCentre = RectWidth(layout->client) / 2, newCentre = RectWidth(client) / 2;
  OffsetRect(&r, newCentre - oldCentre, dy);
  Place(control, r, SWP_NOSIZE);
}

int DlgLayoutHitTestHorizontal(HWND dialog, LPARAM lParam) {
  LRESULT hit = DefWindowProcW(dialog, WM_NCHITTEST, 0, lParam);
  if (hit < HTLEFT || hit > HTBOTTOMRIGHT) return 0;
  RECT r;
  GetWindowRect(dialog, &r);
  int x = GET_X_LPARAM(lParam), frame = GetSystemMetrics(SM_CXFRAME);
  LRESULT answer = HTCLIENT;
  if (x < r.left + frame) answer = HTLEFT;
  else if (x >= r.right - frame) answer = HTRIGHT;
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
  return 1;
}

// --- monitors ----------------------------------------------------------------------------------

BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  MonitorQuery* q = reinterpret_cast<MonitorQuery*>(data);
  if (q->mode == 1 && q->index == q->target) {
    MONITORINFO info;
    static_assert(sizeof(MONITORINFO) == 40, "MONITORINFO size");
    info.cbSize = sizeof info;
    if (LateGetMonitorInfo(monitor, &info)) {
      q->monitor = info.rcMonitor;
      q->work = info.rcWork;
      q->found = 1;
    }
  } else if (q->mode == 2 && rect) {
    POINT centre = {(q->place.left + q->place.right) / 2, (q->place.top + q->place.bottom) / 2};
    if (PtInRect(rect, centre)) q->target = q->index;
  }
  ++q->index;
  return TRUE;
}

int GetMonitorCount() {
  MonitorQuery q = {};
  if (!LateEnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&q))) return 0;
  return q.index;
}

int MonitorIndexFromRect(const RECT* rect) {
  MonitorQuery q = {};
  q.mode = 2;
  q.place = *rect;
  LateEnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&q));
  return q.target;
}

static void PrimaryRects(RECT* monitorRect, RECT* workArea) {
  SetRect(monitorRect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, workArea, 0)) *workArea = *monitorRect;
}

int GetMonitorRects(HMONITOR monitor, RECT* monitorRect, RECT* workArea) {
  if (monitor) {
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (LateGetMonitorInfo(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
      *monitorRect = info.rcMonitor;
      *workArea = info.rcWork;
      return 0;
    }
  }
  PrimaryRects(monitorRect, workArea);
  return 1;
}

int GetMonitorRectsByIndex(int index, RECT* monitorRect, RECT* workArea) {
  MonitorQuery q = {};
  q.mode = 1;
  q.target = index;
  LateEnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&q));
  if (!q.found) {
    PrimaryRects(monitorRect, workArea);
    return 1;
  }
  *monitorRect = q.monitor;
  *workArea = q.work;
  return index == 0;
}

int GetWindowMonitorRects(HWND window, RECT* monitorRect, RECT* workArea) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return GetMonitorRects(nullptr, monitorRect, workArea);
  return GetMonitorRects(LateMonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), monitorRect, workArea);
}

int MonitorIndexOfWindow(HWND window) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return 0;
  return MonitorIndexFromRect(&r);
}

// Keeps the rectangle inside the work area: shifted back first, then cut at the left and top.
static void ClampIntoWork(RECT* r, const RECT& work) {
  if (r->right > work.right) OffsetRect(r, work.right - r->right, 0);
  if (r->bottom > work.bottom) OffsetRect(r, 0, work.bottom - r->bottom);
  if (r->left < work.left) r->left = work.left;
  if (r->top < work.top) r->top = work.top;
}

void MoveWindowToMonitor(HWND window, int index, HMONITOR monitor, int noActivate) {
  RECT targetMonitor, targetWork, currentMonitor, currentWork;
  if (monitor) GetMonitorRects(monitor, &targetMonitor, &targetWork);
  else GetMonitorRectsByIndex(index, &targetMonitor, &targetWork);
  GetMonitorRectsByIndex(MonitorIndexOfWindow(window), &currentMonitor, &currentWork);
  WINDOWPLACEMENT placement;
  static_assert(sizeof(WINDOWPLACEMENT) == 44, "WINDOWPLACEMENT size");
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  BOOL visible = IsWindowVisible(window);
  RECT r = placement.rcNormalPosition;
  OffsetRect(&r, targetWork.left - currentMonitor.left, targetWork.top - currentMonitor.top);
  ClampIntoWork(&r, targetWork);
  if (placement.showCmd == SW_SHOWMAXIMIZED || IsZoomed(window)) {
    RECT now;
    GetWindowRect(window, &now);
    WINDOWPLACEMENT step = placement;
    step.flags = WPF_SETMINPOSITION;
    step.showCmd = SW_SHOW;
    step.rcNormalPosition = now;
    SetWindowPlacement(window, &step);
    AppSetWindowPos(window, nullptr, targetWork.left, targetWork.top, RectWidth(targetWork), RectHeight(targetWork),
                    SWP_NOZORDER | SWP_NOACTIVATE);
    step.rcNormalPosition = r;
    step.showCmd = visible ? SW_SHOWMAXIMIZED : SW_HIDE;
    SetWindowPlacement(window, &step);
    if (visible) AppShowWindow(window, SW_SHOWMAXIMIZED);
    return;
  }
  AppSetWindowPos(window, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE);
  if (visible) AppShowWindow(window, noActivate ? SW_SHOWNA : SW_SHOW);
}

void GetTaskbarRect(APPBARDATA* data) {
  data->cbSize = sizeof *data;
  SHAppBarMessage(ABM_GETTASKBARPOS, data);
  if (g_fWin81OrLater) {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (tray) GetWindowRect(tray, &data->rc);
  }
}

bool HasFullScreenStyle(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  return window && !(style & WS_CHILD) && (style & WS_CAPTION) != WS_CAPTION;
}

void FitWindowToWorkArea(HWND window, DWORD size, int taskbar, HWND reference) {
  RECT monitor, work;
  if (taskbar) {
    APPBARDATA bar = {};
    GetTaskbarRect(&bar);
    GetMonitorRectsByIndex(MonitorIndexFromRect(&bar.rc), &monitor, &work);
  } else {
    GetWindowMonitorRects(reference, &monitor, &work);
  }
  RECT r;
  GetWindowRect(window, &r);
  int width = LOWORD(size) ? LOWORD(size) : RectWidth(r);
  int height = HIWORD(size) ? HIWORD(size) : RectHeight(r);
  int x = monitor.left + (RectWidth(monitor) - width) / 2;
  int y = monitor.top + (RectHeight(monitor) - height) / 2;
  AppSetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceWindowAtCursor(HWND window) {
  POINT cursor;
  GetCursorPos(&cursor);
  RECT r, monitor, work;
  GetWindowRect(window, &r);
  HWND parent = GetParent(window);
  GetMonitorRectsByIndex(MonitorIndexOfWindow(parent ? parent : window), &monitor, &work);
  int width = RectWidth(r), height = RectHeight(r);
  int x = cursor.x - width / 2;
  if (x + width > work.right) x = work.right - width;
  int y = cursor.y > work.bottom ? work.bottom - height : cursor.y - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- windows and controls -----------------------------------------------------------------------------

void EnableDlgItem(HWND dialog, int id, BOOL enable) { EnableWindow(GetDlgItem(dialog, id), enable); }
void ShowDlgItem(HWND dialog, int id, BOOL show) { AppShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
void ShowEnableDlgItem(HWND dialog, int id, BOOL on) {
  ShowDlgItem(dialog, id, on);
  EnableDlgItem(dialog, id, on);
}

void GetChildRect(HWND child, RECT* rect) {
  GetWindowRect(child, rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(rect), 2);
}

void GetDlgItemRect(HWND dialog, int id, RECT* rect) {
  GetWindowRect(GetDlgItem(dialog, id), rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
}

UINT EnableSystemClose(HWND window, BOOL enabled) {
  HMENU menu = window ? GetSystemMenu(window, FALSE) : nullptr;
  if (!menu) return static_cast<UINT>(-1);
  return EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void SetTopmost(HWND window, BOOL topmost) {
  AppSetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL IsTopmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void SetMenuItemChecked(HMENU menu, UINT command, BOOL checked) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}
void SetMenuItemEnabled(HMENU menu, UINT command, BOOL enabled) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}
void SetMenuItemRadio(HMENU menu, UINT command, BOOL checked) {
  if (checked) {
    CheckMenuRadioItem(menu, command, command, command, MF_BYCOMMAND);
  } else {
    // No item of the range is checked: clear the mark the radio call set.
    CheckMenuItem(menu, command, MF_BYCOMMAND | MF_UNCHECKED);
  }
}

void SetBigIcon(HWND window) {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(231));
  if (icon) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

COLORREF GetListItemColors(const DRAWITEMSTRUCT* item, COLORREF* text, COLORREF* back) {
  COLORREF last;
  if (item->itemState & ODS_SELECTED) {
    if (GetFocus() == item->hwndItem) {
      *text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      *back = last = GetSysColor(COLOR_HIGHLIGHT);
    } else if (GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOW)) {
      *text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      *back = last = GetSysColor(COLOR_HIGHLIGHT);
    } else {
      *text = GetSysColor(COLOR_WINDOWTEXT);
      *back = last = GetSysColor(COLOR_BTNFACE);
    }
  } else {
    *text = GetSysColor(COLOR_WINDOWTEXT);
    *back = last = GetSysColor(COLOR_WINDOW);
  }
  if (item->itemState & (ODS_DISABLED | ODS_GRAYED)) *text = last = GetSysColor(COLOR_GRAYTEXT);
  return last;
}

int DrawCheckListItem(const DRAWITEMSTRUCT* item, const char* text, BOOL checked) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  int square = RectHeight(r);
  RECT box = {r.left, r.top, r.left + square, r.bottom};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  RECT check = box;
  InflateRect(&check, -2, -2);
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_MONO;
  if (checked) state |= DFCS_CHECKED;
  if (item->itemState & (ODS_DISABLED | ODS_GRAYED)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &check, DFC_BUTTON, state);
  COLORREF fore, back;
  GetListItemColors(item, &fore, &back);
  RECT textRect = {r.left + square, r.top, r.right, r.bottom};
  COLORREF oldFore = SetTextColor(dc, fore), oldBack = SetBkColor(dc, back);
  int oldMode = SetBkMode(dc, OPAQUE);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &textRect, brush);
  DeleteObject(brush);
  RECT inner = textRect;
  inner.left += 2;
  WIDETEXT wide;
  DrawTextW(dc, WideTextOf(&wide, text ? text : ""), -1, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &textRect);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldFore);
  SetBkColor(dc, oldBack);
  return square;
}

void ListViewEnsureVisibleMargin(HWND list, int item, int count, int margin) {
  int above = item - margin < 0 ? 0 : item - margin;
  int below = item + margin > count - 1 ? count - 1 : item + margin;
  SendMessageW(list, LVM_ENSUREVISIBLE, above, FALSE);
  if (below >= 0) SendMessageW(list, LVM_ENSUREVISIBLE, below, FALSE);
  SendMessageW(list, LVM_ENSUREVISIBLE, item, FALSE);
}

void ListViewShowSelection(HWND list, int margin) {
  int item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (item < 0) return;
  ListViewEnsureVisibleMargin(list, item, static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), margin);
}

LPARAM TreeViewGetSelectedParam(HWND tree) {
  HTREEITEM selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!selected) return 0;
  TVITEMW item = {};
  item.mask = TVIF_PARAM;
  item.hItem = selected;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

void ListBoxMoveItem(HWND dialog, int id, int from, int to) {
  HWND list = GetDlgItem(dialog, id);
  LRESULT units = SendMessageW(list, LB_GETTEXTLEN, from, 0);
  if (units == LB_ERR) return;
  WCHAR* text = static_cast<WCHAR*>(TW_ALLOC(LPTR, static_cast<uint32_t>((units + 1) * sizeof(WCHAR))));
  if (!text) return;
  SendMessageW(list, LB_GETTEXT, from, reinterpret_cast<LPARAM>(text));
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, from, 0);
  SendMessageW(list, LB_DELETESTRING, from, 0);
  LRESULT at = SendMessageW(list, LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(text));
  if (at >= 0) {
    SendMessageW(list, LB_SETITEMDATA, at, data);
    SendMessageW(list, LB_SETCURSEL, at, 0);
  }
  TW_FREE(text);
}

void GetListBoxMaxTextWidth(HWND list) {
  HDC dc = GetDC(list);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LRESULT units = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (units < 0 || units >= 260) continue;
    WCHAR text[260];
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    SIZE size;
    if (GetTextExtentPoint32W(dc, text, static_cast<int>(units), &size) && size.cx > widest) widest = size.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, widest + GetSystemMetrics(SM_CXVSCROLL), 0);
}

void SetComboMinVisible(HWND combo, int count) { SendMessageW(combo, CB_SETMINVISIBLE, count, 0); }

void AppendToEditControl(const char* text, HWND edit) {
  int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
  int bytes = static_cast<int>(strlen(text));
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LPTR, static_cast<uint32_t>(bytes) * 4 + 2 + 4));
  if (wide) {
    int units = DecodeInternalCp(CP_ACP, wide, text, bytes, nullptr) / 2;  // the call answers bytes
    if (units < 0) units = 0;
    if (units > 0 && wide[units - 1] == L'\n' && (units == 1 || wide[units - 2] != L'\r')) {
      wide[units - 1] = L'\r';
      wide[units++] = L'\n';
    }
    wide[units] = 0;
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide));
    TW_FREE(wide);
  }
  SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
}

HWND ChildWindowFromScreenPoint(HWND window, POINT screen) {
  HWND top = window;
  for (int i = 0; i < 100 && top && (GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD); ++i) top = GetParent(top);
  HWND current = top;
  for (int i = 0; i < 100 && current; ++i) {
    POINT p = screen;
    ScreenToClient(current, &p);
    HWND child = ChildWindowFromPointEx(current, p, CWP_SKIPINVISIBLE);
    if (!child || child == current) break;
    current = child;
  }
  return current;
}

HWND GetTopLevelWindow(HWND window) {
  while (window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(window);
    if (!parent) break;
    window = parent;
  }
  return window;
}

int EnableTopLevelWindow(HWND window, BOOL enable) {
  if (!window) return 0;
  // EnableWindow answers whether the window was disabled before.
  return EnableWindow(GetTopLevelWindow(window), enable) ? 0 : 1;
}

HWND FindEditorFrame(HWND window) {
  HWND last = window;
  for (HWND w = window; w; w = GetParent(w)) {
    WCHAR name[64];
    if (GetClassNameW(w, name, 64) && !_wcsicmp(name, L"Tarnwick32Class")) return w;
    last = w;
    if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return last;
}

void AttachThreadInputToWindow(HWND first, HWND second, BOOL attach) {
  if (g_fStdoutGrep) return;
  DWORD to = GetWindowThreadProcessId(first, nullptr), from = GetWindowThreadProcessId(second, nullptr);
  if (to && from && to != from) AttachThreadInput(from, to, attach);
}

HINSTANCE ShellOpen(const char* path) {
  WIDETEXT file;
  return ShellExecuteW(nullptr, L"open", WideTextOf(&file, path), nullptr, L"", SW_SHOWNORMAL);
}


WORD GetExeMachine(const char* path) {
  WIDETEXT name;
  HANDLE file = CreateFileW(WideTextOf(&name, path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  WORD machine = 0;
  unsigned char dos[64];
  DWORD got = 0;
  if (ReadFile(file, dos, 64, &got, nullptr) && got == 64 && dos[0] == 'M' && dos[1] == 'Z') {
    LONG offset;
    memcpy(&offset, dos + 60, 4);
    unsigned char pe[264];
    if (offset > 0 && SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
        ReadFile(file, pe, sizeof pe, &got, nullptr) && got >= 6 && pe[0] == 'P' && pe[1] == 'E' && !pe[2] && !pe[3])
      memcpy(&machine, pe + 4, 2);
  }
  CloseHandle(file);
  return machine;
}

HRESULT TaskbarListCommand(HWND window, int command, HWND second) {
  ITaskbarList* list = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                reinterpret_cast<void**>(&list));
  if (FAILED(hr) || !list) return FAILED(hr) ? hr : E_FAIL;
  hr = list->HrInit();
  if (SUCCEEDED(hr)) {
    if (command == 0) {
      hr = list->ActivateTab(window);
    } else if (command == 1) {
      hr = list->DeleteTab(window);
    } else if (command >= 4 && command <= 7) {
      ITaskbarList3* list3 = nullptr;
      hr = list->QueryInterface(IID_ITaskbarList3, reinterpret_cast<void**>(&list3));
      if (SUCCEEDED(hr) && list3) {
        ITaskbarList2* list2 = list3;
        if (command == 4) {
          hr = list3->RegisterTab(window, second);
          if (SUCCEEDED(hr)) hr = list3->SetTabOrder(window, nullptr);
        } else if (command == 5) {
          hr = list3->UnregisterTab(window);
        } else {
          hr = list2->MarkFullscreenWindow(window, command == 6);
        }
        list3->Release();
      }
    }
  }
  list->Release();
  return hr;
}

// --- menu buttons --------------------------------------------------------------------------------------

static WNDPROC s_buttonProc;

void SubclassMenuButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuButtonProc)));
  if (old != MenuButtonProc) s_buttonProc = old;
}

LRESULT CALLBACK MenuButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
      !(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED)) {
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }
  return s_buttonProc ? CallWindowProcW(s_buttonProc, button, message, wParam, lParam)
                      : DefWindowProcW(button, message, wParam, lParam);
}

static void SetButtonStyle(HWND button, LONG_PTR style) { SendMessageW(button, BM_SETSTYLE, style, TRUE); }

UINT TrackButtonMenu(HWND dialog, int id, HMENU menu) {
  HWND button = GetDlgItem(dialog, id);
  if (!button || !menu) return 0;
  RECT r;
  GetWindowRect(button, &r);
  LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
  bool ownerDrawn = (style & BS_TYPEMASK) == BS_OWNERDRAW;
  if (!ownerDrawn) SetButtonStyle(button, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_PUSHBUTTON);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);

  // For the time of the menu the default is the focused button (when it can be one) or OK.
  HWND focus = GetFocus();
  HWND defaultButton = nullptr;
  if (focus && focus != button && IsChild(dialog, focus) &&
      (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    defaultButton = focus;
  if (!defaultButton) defaultButton = GetDlgItem(dialog, IDOK);
  LRESULT oldDefId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  LONG_PTR defaultStyle = defaultButton ? GetWindowLongPtrW(defaultButton, GWL_STYLE) : 0;
  if (defaultButton && (defaultStyle & BS_TYPEMASK) == BS_PUSHBUTTON)
    SetButtonStyle(defaultButton, (defaultStyle & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_DEFPUSHBUTTON);

  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, r.left, r.bottom, 0, dialog, nullptr));

  if (defaultButton && IsWindow(defaultButton)) SetButtonStyle(defaultButton, defaultStyle & 0xFFFF);
  if (HIWORD(oldDefId) == DC_HASDEFID) SendMessageW(dialog, DM_SETDEFID, LOWORD(oldDefId), 0);
  if (!ownerDrawn) SetButtonStyle(button, style & 0xFFFF);
  if (GetFocus() == button) SendMessageW(button, BM_SETSTATE, FALSE, 0);
  else PostMessageW(button, BM_SETSTATE, FALSE, 0);
  return command;
}

// --- shade overlay ------------------------------------------------------------------------------------------

static HWND s_shade;
static WNDPROC s_shadeProc;
static int s_shadeHasRegion;

HWND ShadeOverlayWindow() { return s_shade; }

LRESULT CALLBACK ShadeOverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &ps);
    return 0;
  }
  return s_shadeProc ? CallWindowProcA(s_shadeProc, window, message, wParam, lParam)
                     : DefWindowProcA(window, message, wParam, lParam);
}

void DismissShadeOverlay() {
  if (s_shade) ShowWindow(s_shade, SW_HIDE);
}

void DestroyShadeOverlay() {
  if (s_shade) DestroyWindow(s_shade);
  s_shade = nullptr;
  s_shadeHasRegion = 0;
}

int ShowShadeOverlay(const RECT* rect, HWND above, HRGN region) {
  BOOL composed = FALSE;
  if (!g_fVistaOrLater || FAILED(LateDwmIsCompositionEnabled(&composed)) || !composed) return 0;
  if (s_shade) {
    RECT now;
    GetWindowRect(s_shade, &now);
    bool same = EqualRect(&now, rect) != 0;
    if (IsWindowVisible(s_shade) && !same) DestroyShadeOverlay();
    else if (same && IsWindowVisible(s_shade) && !region && !s_shadeHasRegion) return 1;
    else if (s_shadeHasRegion) DestroyShadeOverlay();
  }
  if (!s_shade) {
    s_shade = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "static", "", WS_POPUP | WS_BORDER, rect->left,
                              rect->top, RectWidth(*rect), RectHeight(*rect), nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!s_shade) return 0;
    SetClassLongPtrA(s_shade, GCL_STYLE, GetClassLongPtrA(s_shade, GCL_STYLE) & ~static_cast<LONG_PTR>(CS_PARENTDC));
    LateSetLayeredWindowAttributes(s_shade, 0, 128, LWA_ALPHA);
    s_shadeProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(s_shade, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ShadeOverlayProc)));
  }
  if (region) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, region, nullptr, RGN_COPY);
    SetWindowRgn(s_shade, copy, TRUE);  // the window owns the copy now
    s_shadeHasRegion = 1;
  }
  HWND before = GetWindow(above, GW_HWNDPREV);
  if (before == s_shade) before = GetWindow(s_shade, GW_HWNDPREV);
  HWND after = before ? before : HWND_TOP;
  SetWindowPos(s_shade, after, rect->left, rect->top, RectWidth(*rect), RectHeight(*rect), SWP_NOACTIVATE);
  if (!IsWindowVisible(s_shade)) ShowWindow(s_shade, SW_SHOWNA);
  SetWindowPos(s_shade, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 1;
}

// --- bitmaps and colours -------------------------------------------------------------------------------------

static void MakeMemoryBitmap(int width, int height, HDC* dc, HBITMAP* bitmap) {
  HDC screen = GetDC(nullptr);
  *dc = CreateCompatibleDC(screen);
  *bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  SelectObject(*dc, *bitmap);
  RECT all = {0, 0, width, height};
  FillRect(*dc, &all, GetSysColorBrush(COLOR_WINDOW));
}

static void HorizontalLine(HDC dc, int x, int y, int length, COLORREF colour) {
  for (int i = 0; i < length; ++i) SetPixel(dc, x + i, y, colour);
}
static void VerticalLine(HDC dc, int x, int y, int length, COLORREF colour) {
  for (int i = 0; i < length; ++i) SetPixel(dc, x, y + i, colour);
}

void CreatePlusMinusBitmap(int n, HDC* dc, HBITMAP* bitmap) {
  int dpi = g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi();
  int height = dpi <= 96 ? 16 : dpi / 6;
  int width = dpi <= 96 ? 32 : 2 * height;
  MakeMemoryBitmap(width, height, dc, bitmap);
  int side, length, offset, line;
  if (dpi <= 96) {
    if (n >= 9) side = 9, length = 5, offset = 2, line = 4;
    else if (n >= 7) side = 7, length = 3, offset = 2, line = 3;
    else if (n >= 5) side = 5, length = 3, offset = 1, line = 2;
    else side = 0, length = 3, offset = 0, line = 1;
  } else {
    side = dpi * 9 / 96;
    offset = 2;
    line = (side - 1) / 2;
    length = 2 * line - 3;
  }
  COLORREF frame = GetSysColor(COLOR_GRAYTEXT), sign = GetSysColor(COLOR_WINDOWTEXT);
  const int origins[] = {0, 16};
  for (int x0 : origins) {
    if (side > 0) {
      HorizontalLine(*dc, x0, 0, side, frame);
      HorizontalLine(*dc, x0, side - 1, side, frame);
      VerticalLine(*dc, x0, 0, side, frame);
      VerticalLine(*dc, x0 + side - 1, 0, side, frame);
    }
    HorizontalLine(*dc, x0 + offset, line, length, sign);
  }
  VerticalLine(*dc, line, offset, length, sign);
}

void CreateDotPatternBitmap(int n, HDC* dc, HBITMAP* bitmap) {
  MakeMemoryBitmap(n, n + 1, dc, bitmap);
  COLORREF dot = GetSysColor(COLOR_GRAYTEXT);
  for (int y = 0; y < n + 1; ++y)
    for (int x = 0; x < n; ++x)
      if ((x + y) % 2 == 0) SetPixel(*dc, x, y, dot);
}

void DeleteMemoryBitmap(HDC dc, HBITMAP bitmap) {
  if (!dc) return;
  DeleteDC(dc);
  if (bitmap) DeleteObject(bitmap);
}

void DeleteMemoryBitmap2(HDC dc, HBITMAP bitmap) { DeleteMemoryBitmap(dc, bitmap); }

void DrawExpanderGlyph(HWND window, HDC target, int x, int y, int width, int height, HDC bitmapDc, BOOL open) {
  if (window && LateIsThemeActive()) {
    HTHEME theme = LateOpenThemeData(window, L"TREEVIEW");
    if (theme) {
      RECT r = {x, y, x + width, y + height};
      HRESULT hr = LateDrawThemeBackground(theme, target, TVP_GLYPH, open ? GLPS_OPENED : GLPS_CLOSED, &r, nullptr);
      LateCloseThemeData(theme);
      if (SUCCEEDED(hr)) return;
    }
  }
  BitBlt(target, x, y, width, height, bitmapDc, open ? 16 : 0, 0, SRCCOPY);
}

COLORREF BlendColorHalf(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

COLORREF BlendColorQuarter(COLORREF a, COLORREF b) {
  return RGB((3 * GetRValue(a) + GetRValue(b)) / 4, (3 * GetGValue(a) + GetGValue(b)) / 4,
             (3 * GetBValue(a) + GetBValue(b)) / 4);
}

// --- clipboard ------------------------------------------------------------------------------------------------

void DescribeClipboardOwner(char* out, int room) {
  if (room < 80) return;
  HWND holder = GetOpenClipboardWindow();
  HWND top = holder ? GetTopLevelWindow(holder) : nullptr;
  if (!top) {
    CopyTextBounded(out, "\n\n(Cipboard owner unknown)", room);
    return;
  }
  WCHAR title[128];
  title[0] = 0;
  GetWindowTextW(top, title, 128);
  char narrow[520];
  int n = WideToInternalN(narrow, title, 260);
  narrow[n] = 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(top, &pid);
  char text[640];
  snprintf(text, sizeof text, "\n\nClipboard owner = %s pid=%u", narrow, static_cast<unsigned>(pid));
  CopyTextBounded(out, text, room);
}

static int PollClipboard(HWND window, DWORD limit) {
  DWORD start = GetTickCount();
  do {
    if (OpenClipboard(window)) return 1;
  } while (GetTickCount() - start < limit);
  return 0;
}

int OpenClipboard2(HWND window, int noRetry) { return OpenClipboard2Ex(window, noRetry, 5000, 100); }

int OpenClipboard2Ex(HWND window, int noRetry, DWORD firstMs, DWORD retryMs) {
  if (noRetry) return OpenClipboard(window) ? 1 : 0;
  DWORD limit = firstMs;
  for (;;) {
    if (PollClipboard(window, limit)) return 1;
    if (!window || !IsWindowVisible(window) || !IsWindowEnabled(window)) return 0;
    char text[600];
    if (LoadStringA(GetModuleHandleA(nullptr), IDS_CLIPBOARD_OPEN_FAILED, text, 200) <= 0) strcpy(text, "Error at OpenClipboard");
    size_t used = strlen(text);
    DescribeClipboardOwner(text + used, static_cast<int>(sizeof text - used));
    WIDETEXT wide;
    if (PlatformMessageBoxW(window, WideTextOf(&wide, text), nullptr, MB_SETFOREGROUND | MB_RETRYCANCEL) != IDRETRY)
      return 0;
    CloseClipboard();
    limit = retryMs;
  }
}

// --- dialog templates ------------------------------------------------------------------------------------------

// Skips a menu or class entry: 0x0000, 0xFFFF and an ordinal, or a zero-terminated name.
static const WORD* SkipSzOrOrd(const WORD* p, const WORD* end) {
  if (p >= end) return end;
  if (*p == 0xFFFF) return p + 2 <= end ? p + 2 : end;
  while (p < end && *p) ++p;
  return p < end ? p + 1 : end;
}

static const WORD* SkipString(const WORD* p, const WORD* end) {
  while (p < end && *p) ++p;
  return p < end ? p + 1 : end;
}

DLGTEMPLATE* LoadDialogTemplate(const WCHAR* name, HMODULE module) {
  if (!module) module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, reinterpret_cast<LPCWSTR>(RT_DIALOG));
  if (!found) return nullptr;
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size < sizeof(DLGTEMPLATE)) return nullptr;
  const DWORD room = size + 64;
  BYTE* copy = static_cast<BYTE*>(TW_ALLOC(LPTR, room));
  if (!copy) return nullptr;
  memcpy(copy, data, size);

  WORD* words = reinterpret_cast<WORD*>(copy);
  bool extended = size >= 26 && words[0] == 1 && words[1] == 0xFFFF;
  DWORD* styleField = reinterpret_cast<DWORD*>(copy + (extended ? 12 : 0));
  DWORD* exStyleField = reinterpret_cast<DWORD*>(copy + (extended ? 8 : 4));
  if (*exStyleField & WS_EX_TOOLWINDOW) *exStyleField |= WS_EX_APPWINDOW;

  int meiryo = 0;
  const int pointSize = ReadDlgFontSetting(&meiryo);
  if (!pointSize) return reinterpret_cast<DLGTEMPLATE*>(copy);
  *styleField &= ~static_cast<DWORD>(WS_VISIBLE);
  if (!(*styleField & DS_SETFONT)) return reinterpret_cast<DLGTEMPLATE*>(copy);

  const WORD* end = reinterpret_cast<const WORD*>(copy + size);
  const WORD* p = reinterpret_cast<const WORD*>(copy + (extended ? 26 : 18));
  p = SkipSzOrOrd(p, end);  // menu
  p = SkipSzOrOrd(p, end);  // class
  p = SkipString(p, end);   // title
  if (p >= end) return reinterpret_cast<DLGTEMPLATE*>(copy);
  WORD* font = const_cast<WORD*>(p);
  font[0] = static_cast<WORD>(pointSize);
  if (!meiryo) return reinterpret_cast<DLGTEMPLATE*>(copy);

  WORD* face = font + (extended ? 3 : 1);  // after point size (and weight, italic, charset)
  if (reinterpret_cast<BYTE*>(face) >= copy + size) return reinterpret_cast<DLGTEMPLATE*>(copy);
  const WORD* oldEnd = SkipString(face, end);
  auto alignUp = [copy](const BYTE* at) { return copy + ((at - copy + 3) & ~static_cast<ptrdiff_t>(3)); };
  BYTE* restFrom = alignUp(reinterpret_cast<const BYTE*>(oldEnd));
  if (restFrom > copy + size) restFrom = copy + size;
  DWORD restBytes = static_cast<DWORD>(copy + size - restFrom);
  static const WCHAR kMeiryo[] = L"Meiryo UI";
  BYTE* newFaceEnd = reinterpret_cast<BYTE*>(face) + sizeof kMeiryo;
  BYTE* restTo = alignUp(newFaceEnd);
  if (restTo + restBytes > copy + room) return reinterpret_cast<DLGTEMPLATE*>(copy);  // cannot grow that far
  memmove(restTo, restFrom, restBytes);
  memcpy(face, kMeiryo, sizeof kMeiryo);
  if (restTo > newFaceEnd) memset(newFaceEnd, 0, restTo - newFaceEnd);
  BYTE* tail = restTo + restBytes;
  if (tail < copy + room) memset(tail, 0, copy + room - tail);
  return reinterpret_cast<DLGTEMPLATE*>(copy);
}

void FreeDialogTemplate(DLGTEMPLATE* copy) { TW_FREE(copy); }

void DrawCloseButton(HDC dc, const RECT* r, UINT state) {
  RECT face = *r;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (state & (DFCS_PUSHED | DFCS_FLAT | DFCS_HOT)));
  const int width = r->right - r->left, height = r->bottom - r->top;
  const int side = (width < height ? width : height) / 2;   // the cross's square
  if (side < 2) return;
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  const int left = r->left + (width - side) / 2 + shift, top = r->top + (height - side) / 2 + shift;
  const bool inactive = (state & DFCS_INACTIVE) != 0;
  const int thick = side >= 8 ? 2 : 1;
  // An inactive cross is the system's embossed grey: a light copy one pixel down-right.
  for (int pass = inactive ? 0 : 1; pass < 2; ++pass) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    const int off = pass == 0 ? 1 : 0;
    for (int t = 0; t < thick; ++t) {
      // LineTo leaves out the last point: the end is one past the square's corner.
      MoveToEx(dc, left + t + off, top + off, nullptr);
      LineTo(dc, left + side + t + off, top + side + off);
      MoveToEx(dc, left + side - 1 + t + off, top + off, nullptr);
      LineTo(dc, left - 1 + t + off, top + side + off);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

namespace {

BOOL CALLBACK FindOtherProcessChild(HWND child, LPARAM found) {
  DWORD pid = 0;
  GetWindowThreadProcessId(child, &pid);
  if (pid == GetCurrentProcessId() || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

}  // namespace

void RepaintFrameAfterPopup(HWND window) {
  if (!window || !IsWindow(window)) return;
  HWND frame = GetAncestor(window, GA_ROOT);
  if (!frame) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  bool other = pid != GetCurrentProcessId();
  if (!other) EnumChildWindows(frame, FindOtherProcessChild, reinterpret_cast<LPARAM>(&other));
  if (other) RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

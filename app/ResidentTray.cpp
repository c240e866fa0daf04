// The resident window's icon in the notification area and its menus: the system menu
// (New, Open, Restore Desktop, grep, Folder, the recent files, Close and the clipboard
// history), opened by a click on the icon or by hot key 100 next to the taskbar, and the
// icon's right-click popup.
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "shell/EditorInstance.h"
#include "platform/Messages.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/KeyTable.h"
#include "files/PreRead.h"
#include "platform/HistoryList.h"
#include "platform/InternalText.h"
#include "platform/ShareLock.h"
#include "platform/StringIds.h"
#include "platform/WindowUtil.h"
#include "window/HistoryMenus.h"
#include "bars/Toolbar.h"

namespace {

constexpr UINT kTrayIconId = 100;
constexpr UINT kRecentSeparatorId = 1044;   // deleted with the recent files
constexpr int kTrayRetriesMost = 50;
constexpr int kFolderItemsKept = 12;
constexpr DWORD kDoubleClickForget = 300, kDoubleClickQuiet = 1000;
constexpr int kRecentPosition = 5;          // after New, Open, Restore Desktop, grep, Folder

// A string of the program's table as UTF-16, with an optional suffix.
std::wstring ProgramString(UINT id, const wchar_t* suffix = L"") {
  WCHAR text[256] = L"";
  LoadStringW(GetModuleHandleW(nullptr), id, text, 256);
  return std::wstring(text) + suffix;
}

HICON TrayIconPicture(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  if (env.TbFlatFlags[4] && env.UseTbDesignModule && env.TbDesignModule[0]) {
    // The toolbar design module's own window icon.
    auto state = std::make_unique<ToolbarState>();
    *state = ToolbarState{};
    state->designIcon = 1;
    state->useDesignFile = 1;
    lstrcpynA(state->designFile, env.TbDesignModule, sizeof state->designFile);
    LoadCustomWindowIcon(state.get());
    if (state->customSmallIcon) return state->customSmallIcon;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  const int size = dpi < 120 ? 16 : GetSystemMetrics(SM_CXSMICON);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, LR_SHARED));
}

HMENU SystemMenu() { return g_resident.window ? GetSystemMenu(g_resident.window, FALSE) : nullptr; }

bool MacroRuns(EditorInstance* instance) {
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  return helper && helper->macroState != 0;
}

// The recent file of a menu item, for the pre-read thread.
void PreReadRecentFile(EditorInstance* instance, int record) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!helper || !view || !helper->preReadThreadId || !instance->config.live.fields.env.Prefetch) return;
  HistoryRef list = ShareFileHistory(view);
  char name[1100] = "";
  ShareLock(list);
  if (uint8_t* rec = HistoryGetAt(list, record)) {
    uint16_t units[1100];
    if (HistoryRecordText(rec, units, 1100) > 0) WideToInternalN(name, reinterpret_cast<const WCHAR*>(units), 1040);
  }
  ShareUnlock(list);
  if (!IsPreReadPath(name)) return;
  lstrcpynA(helper->preReadPath, name, sizeof helper->preReadPath);
  PostThreadMessageW(helper->preReadThreadId, PREREAD_REQUEST, 0, 0);
}

void CancelPreRead(EditorInstance* instance) {
  const TarnwickSharedMem* helper = instance->shared.link.helper;
  if (helper && helper->preReadThreadId) PostThreadMessageW(helper->preReadThreadId, PREREAD_CANCEL, 0, 0);
}

}  // namespace

void ResidentTaskbarRects(RECT* taskbar, RECT* monitor) {
  APPBARDATA bar = {sizeof bar};
  GetTaskbarRect(&bar);
  *taskbar = bar.rc;
  RECT probe = bar.rc, work;
  if (IsRectEmpty(&probe)) SetRect(&probe, 0, 0, 1, 1);
  GetMonitorRects(MonitorFromRect(&probe, MONITOR_DEFAULTTOPRIMARY), monitor, &work);
  // Without a taskbar the menu stands at the bottom edge, as by a taskbar there.
  if (IsRectEmpty(taskbar)) SetRect(taskbar, monitor->left, work.bottom, monitor->right, monitor->bottom);
}

// --- the icon ---------------------------------------------------------------------------------

BOOL ResidentTrayIcon(EditorInstance* instance, int add) {
  HWND window = instance->hwndFrame;
  if (!window) return FALSE;
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  if (!add) {
    g_resident.trayShown = false;
    return Shell_NotifyIconW(NIM_DELETE, &data);
  }
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WMX_TRAY_NOTIFY;
  data.hIcon = TrayIconPicture(instance);
  lstrcpynW(data.szTip, ProgramString(IDS_TRAY_TIP).c_str(), ARRAYSIZE(data.szTip));
  const BOOL added = Shell_NotifyIconW(NIM_ADD, &data);
  if (added) g_resident.trayShown = true;
  return added;
}

void OnTrayNotify(EditorInstance* instance, LPARAM mouseMessage) {
  HWND window = instance->hwndFrame;
  const UINT mouse = static_cast<UINT>(mouseMessage);
  const DWORD now = GetTickCount();
  if (!IsWindowEnabled(window) &&
      (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_LBUTTONDBLCLK)) {
    // A dialog of the resident window is open: it comes forward, nothing else.
    AppSetForegroundWindow(GetLastActivePopup(window));
    return;
  }
  switch (mouse) {
    case WM_LBUTTONDOWN:
      if (g_resident.lastDoubleClick && now - g_resident.lastDoubleClick > kDoubleClickForget) g_resident.lastDoubleClick = 0;
      return;
    case WM_LBUTTONUP: {
      if (g_resident.menuState != RESIDENT_MENU_NONE) return;
      if (g_resident.lastDoubleClick && now - g_resident.lastDoubleClick < kDoubleClickQuiet) return;
      POINT cursor;
      GetCursorPos(&cursor);
      g_resident.clickWindow = WindowFromPoint(cursor);
      SetTimer(window, RESIDENT_TIMER_TRAY_CLICK, 20, nullptr);
      return;
    }
    case WM_LBUTTONDBLCLK:
      g_resident.lastDoubleClick = now ? now : 1;
      AppSetForegroundWindow(window);
      SetTimer(window, RESIDENT_TIMER_TRAY_DOUBLE_CLICK, 20, nullptr);
      return;
    case WM_RBUTTONUP:
      if (g_resident.menuState != RESIDENT_MENU_NONE) return;
      g_resident.clickWindow = nullptr;
      SetTimer(window, RESIDENT_TIMER_TRAY_CLICK, 20, nullptr);
      return;
    default:
      return;
  }
}

void OnTrayTimer(EditorInstance* instance, UINT_PTR id) {
  HWND window = instance->hwndFrame;
  KillTimer(window, id);
  switch (id) {
    case RESIDENT_TIMER_TRAY_CLICK:
      if (!g_resident.lastDoubleClick || GetTickCount() - g_resident.lastDoubleClick >= kDoubleClickForget)
        PostMessageW(window, WMX_TRAY_MENU, reinterpret_cast<WPARAM>(g_resident.clickWindow), 0);
      return;
    case RESIDENT_TIMER_TRAY_DOUBLE_CLICK:
      if (instance->shared.link.helper)
        if (uint16_t command = ReadKeyExWord(instance->shared.link.helper, 0)) RunCommandIn(window, command, COMMAND_NOW);
      return;
    case RESIDENT_TIMER_TRAY_RETRY:
      if (!ResidentByChoice(instance) || ResidentTrayIcon(instance, 1)) return;
      if (++g_resident.trayRetries < kTrayRetriesMost) SetTimer(window, RESIDENT_TIMER_TRAY_RETRY, 500, nullptr);
      return;
    default:
      return;
  }
}

void OnTrayMenu(EditorInstance* instance, HWND clicked) {
  HWND window = instance->hwndFrame;
  if (clicked) {
    // A left click: the system menu at the corner of the clicked window (the taskbar's
    // area) that faces the middle of its monitor.
    g_resident.hotKeyForeground = nullptr;
    RECT r, monitor, work;
    GetWindowRect(clicked, &r);
    GetWindowMonitorRects(clicked, &monitor, &work);
    const bool upper = (r.top + r.bottom) / 2 < (monitor.top + monitor.bottom) / 2;
    const bool right = (r.left + r.right) / 2 > (monitor.left + monitor.right) / 2;
    ResidentMenuPlace place = {right ? r.right : r.left, upper ? r.bottom : r.top,
                               static_cast<UINT>((right ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | (upper ? TPM_TOPALIGN : TPM_BOTTOMALIGN)),
                               -1};
    RECT taskbar, barMonitor;
    ResidentTaskbarRects(&taskbar, &barMonitor);
    const ResidentMenuPlace bar = ResidentMenuPlacement(taskbar, barMonitor);
    const bool disagrees = (bar.side == 3 && upper) || (bar.side == 2 && !upper) || (bar.side == 1 && !right) ||
                           (bar.side == 0 && right);
    if (disagrees) place = bar;
    g_resident.menuState = RESIDENT_MENU_TRAY;
    TrackResidentMenu(instance, place.flags, place.x, place.y, monitor);
    g_resident.menuState = RESIDENT_MENU_NONE;
    return;
  }
  // A right click: the icon's own popup at the cursor.
  AppSetForegroundWindow(window);
  if (!WaitForeground(window)) return;
  HMENU popup = CreatePopupMenu();
  if (!popup) return;
  AppendMenuW(popup, MF_STRING, CMD_ENVIRONMENT, L"&Environment...");
  AppendMenuW(popup, MF_STRING, CMD_ABOUT, L"&About Vessa Editor");
  AppendMenuW(popup, MF_STRING, CMD_VERSION_CHECK, L"&Version check...");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING, CMD_HANG_CHECKER, L"Run \"&Hangup checker\"");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING, CMD_EXIT_ALL, ProgramString(IDS_EXIT_ALL_NAME, L"(&Q)").c_str());
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  if (MacroRuns(instance)) AppendMenuW(popup, MF_STRING, CMD_STOP_MACRO, L"Sto&p macro !");
  AppendMenuW(popup, MF_STRING, CMD_CLOSE_RESIDENT, ProgramString(IDS_CLOSE_RESIDENT, L"(&C)").c_str());
  POINT cursor;
  GetCursorPos(&cursor);
  g_resident.menuState = RESIDENT_MENU_TRAY;
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
  g_resident.menuState = RESIDENT_MENU_NONE;
  DestroyMenu(popup);
}

// --- the system menu ----------------------------------------------------------------------------

void BuildResidentSystemMenu(EditorInstance* instance) {
  HMENU menu = SystemMenu();
  if (!menu) return;
  for (UINT gone : {SC_MINIMIZE, SC_RESTORE, SC_MAXIMIZE, SC_SIZE, SC_MOVE}) DeleteMenu(menu, gone, MF_BYCOMMAND);
  // Each goes in at the top, so that they read New, Open, Restore Desktop, grep, Folder.
  if (g_resident.folderPopup)
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(g_resident.folderPopup),
                ProgramString(IDS_RESIDENT_FOLDER).c_str());
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, CMD_GREP, ProgramString(IDS_RESIDENT_GREP).c_str());
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, CMD_RESTORE_DESKTOP, ProgramString(IDS_RESIDENT_RESTORE_DESKTOP).c_str());
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, CMD_OPEN, ProgramString(IDS_RESIDENT_OPEN).c_str());
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, CMD_NEW, ProgramString(IDS_RESIDENT_NEW).c_str());
  DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
  AppendMenuW(menu, MF_STRING, CMD_CLOSE_RESIDENT, ProgramString(IDS_CLOSE_RESIDENT, L"(&C)").c_str());
  if (ClipHistoryOn(instance)) SetResidentHistoryItem(instance, 1);
}

void SetResidentHistoryItem(EditorInstance* instance, int on) {
  (void)instance;
  HMENU menu = SystemMenu();
  if (!menu) return;
  const bool there = GetMenuState(menu, CMD_CLIPBOARD_HISTORY, MF_BYCOMMAND) != static_cast<UINT>(-1);
  if (on && !there) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, CMD_CLIPBOARD_HISTORY, ProgramString(IDS_RESIDENT_CLIPBOARD_HISTORY).c_str());
  } else if (!on && there) {
    const int count = GetMenuItemCount(menu);
    int at = -1;
    for (int i = 0; i < count; ++i)
      if (GetMenuItemID(menu, i) == CMD_CLIPBOARD_HISTORY) at = i;
    DeleteMenu(menu, CMD_CLIPBOARD_HISTORY, MF_BYCOMMAND);
    // Its separator goes with it.
    if (at > 0 && (GetMenuState(menu, at - 1, MF_BYPOSITION) & MF_SEPARATOR)) DeleteMenu(menu, at - 1, MF_BYPOSITION);
  }
}

void OnResidentInitMenuPopup(EditorInstance* instance, HMENU popup, LPARAM lParam) {
  if (popup == g_resident.folderPopup) {
    // Filled anew at each opening: the folder history changes in the other editors.
    for (int i = 0; i < kFolderItemsKept && GetMenuItemCount(popup) > 0; ++i) DeleteMenu(popup, 0, MF_BYPOSITION);
    AppendFolderMenuItems(instance, popup);
    return;
  }
  HMENU menu = SystemMenu();
  if (popup != menu || !menu) return;
  const EnvFields& env = instance->config.live.fields.env;
  int shown = GetSystemMetrics(SM_CYSCREEN) < 441 ? 5 : 10;
  if (env.FileHistShowingFlag || env.FileHist > shown) shown = env.FileHist;
  for (UINT id = CMD_FILE_HISTORY_FIRST; id <= kRecentSeparatorId; ++id) DeleteMenu(menu, id, MF_BYCOMMAND);
  if (InsertRecentFileItems(instance, menu, kRecentPosition + 1, shown) > 0)
    InsertMenuW(menu, kRecentPosition, MF_BYPOSITION | MF_SEPARATOR, kRecentSeparatorId, nullptr);
  DeleteMenu(menu, CMD_STOP_MACRO, MF_BYCOMMAND);
  if (MacroRuns(instance)) AppendMenuW(menu, MF_STRING, CMD_STOP_MACRO, L"Sto&p macro !");
  if (g_resident.menuState == RESIDENT_MENU_HOTKEY && HIWORD(lParam)) {
    // Opened by hot key 100: its modifiers let go and Down pressed, the first item is
    // selected. A hot key on Down itself is out of the way meanwhile.
    const bool onDown = LOBYTE(g_resident.hotKeyMenu) == VK_DOWN;
    const uint16_t kept = g_resident.hotKeyMenu;
    if (onDown) SetResidentHotKey(instance, RESIDENT_HOTKEY_MENU, 0);
    SendKeyEvent(VK_CONTROL, 1);
    SendKeyEvent(VK_DOWN, 0);
    if (onDown) SetResidentHotKey(instance, RESIDENT_HOTKEY_MENU, kept);
  }
}

void OnResidentMenuSelect(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  const UINT item = LOWORD(wParam), flags = HIWORD(wParam);
  if (flags == 0xFFFF && !lParam) {
    const bool dismissed = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) || (GetKeyState(VK_ESCAPE) & 0x8000) ||
                           (GetAsyncKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000);
    if (g_resident.hotKeyForeground && dismissed) PostMessageW(instance->hwndFrame, WMX_TSR_RESTOREFOREGROUND, 0, 0);
    return;
  }
  if (item >= CMD_FILE_HISTORY_FIRST && item < CMD_FILE_HISTORY_FIRST + 20 && !(flags & MF_POPUP))
    PreReadRecentFile(instance, static_cast<int>(item - CMD_FILE_HISTORY_FIRST));
  else
    CancelPreRead(instance);
}

// --- placing and tracking -----------------------------------------------------------------------

ResidentMenuPlace ResidentMenuPlacement(const RECT& taskbar, const RECT& monitor) {
  constexpr int kInset = 4;
  const bool horizontal = taskbar.right - taskbar.left >= taskbar.bottom - taskbar.top;
  if (horizontal) {
    if ((taskbar.top + taskbar.bottom) / 2 > (monitor.top + monitor.bottom) / 2)
      return {taskbar.right - kInset, taskbar.top + kInset, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 3};
    return {taskbar.right - kInset, taskbar.bottom - kInset, TPM_RIGHTALIGN | TPM_TOPALIGN, 2};
  }
  if ((taskbar.left + taskbar.right) / 2 < (monitor.left + monitor.right) / 2)
    return {taskbar.right - kInset, taskbar.bottom - kInset, TPM_LEFTALIGN | TPM_BOTTOMALIGN, 0};
  return {taskbar.left + kInset, taskbar.bottom - kInset, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 1};
}

void TrackResidentMenu(EditorInstance* instance, UINT flags, int x, int y, const RECT& area) {
  HWND window = instance->hwndFrame;
  HMENU menu = SystemMenu();
  if (!menu) return;
  if (x < area.left) x = area.left;
  if (x > area.right - 1) x = area.right - 1;
  if (y < area.top) y = area.top;
  if (y > area.bottom - 1) y = area.bottom - 1;
  for (int i = 0; i < 2 && GetForegroundWindow() != window; ++i) AppSetForegroundWindow(window);
  SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  // The menu's size in the menu font: whether it fits on the side asked for.
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = GetDC(window);
  HGDIOBJ old = font && dc ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm = {};
  if (dc) GetTextMetricsW(dc, &tm);
  const int rowHeight = GetSystemMetrics(SM_CYMENU);
  int width = 0, height = 0;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    WCHAR text[300] = L"";
    const int n = GetMenuStringW(menu, static_cast<UINT>(i), text, 300, MF_BYPOSITION);
    SIZE extent = {};
    if (dc && n > 0) GetTextExtentPoint32W(dc, text, n, &extent);
    if (extent.cx > width) width = extent.cx;
    height += rowHeight;
  }
  if (old) SelectObject(dc, old);
  if (dc) ReleaseDC(window, dc);
  if (font) DeleteObject(font);
  if ((flags & TPM_RIGHTALIGN) && x - width - 8 * tm.tmAveCharWidth - 2 < area.left) {
    flags &= ~static_cast<UINT>(TPM_RIGHTALIGN);
    x = area.left;
  }
  if ((flags & TPM_BOTTOMALIGN) && y - height - rowHeight < area.top) {
    flags &= ~static_cast<UINT>(TPM_BOTTOMALIGN);
    y = area.top;
  }
  TrackPopupMenu(menu, flags | TPM_NOANIMATION, x, y, 0, window, nullptr);
}

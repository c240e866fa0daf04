// Inside the resident window (app/Resident.h): the process-wide state its modules share
// and the entry points of each module. Not for code outside the resident window's files
// and their tests.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

enum ResidentMenuState : int { RESIDENT_MENU_NONE = 0, RESIDENT_MENU_TRAY = 1, RESIDENT_MENU_HOTKEY = 2 };

// One resident window per process.
struct ResidentState {
  EditorInstance* instance;
  HWND window;
  HMENU folderPopup;          // "&Folder" of the system menu, filled when it opens
  int menuState;              // ResidentMenuState
  HWND hotKeyForeground;      // in front when hot key 100 opened the menu; given back after Esc
  DWORD lastDoubleClick;      // tick of the icon's last double click (0: none)
  HWND clickWindow;           // under the cursor at the icon's last left click
  uint16_t lastPassedCommand; // the last command that passed the open-dialog check
  int modalDepth;             // SetResidentModal nesting
  int trayRetries;            // attempts of timer 115 so far
  uint16_t hotKeyMenu;        // the values registered as hot keys 100 and 101, 0 when none
  uint16_t hotKeyHistory;
  bool trayShown;
  bool showingMessage;        // WMX_SHOW_MESSAGE_ID is not re-entrant
};
extern ResidentState g_resident;

// The resident instance's helpers.
bool ResidentByChoice(EditorInstance* instance);     // resident and not temporarily so
void StoreResidentPosition(EditorInstance* instance);  // the window's place as Env "TsrX", "TsrY"
bool ClipHistoryOn(EditorInstance* instance);        // "ClipHistFlag" low byte
HWND ResidentTopWindow(EditorInstance* instance);    // hwndTop, else the frame
bool DialogOfThreadOpen();                           // a "#32770" of this thread and process is open
HWND OpenDialogOfThread();

// --- ResidentTray.cpp -------------------------------------------------------------------
// Adds (add 1) or removes the icon; the system call's result.
BOOL ResidentTrayIcon(EditorInstance* instance, int add);
void OnTrayNotify(EditorInstance* instance, LPARAM mouseMessage);
void OnTrayMenu(EditorInstance* instance, HWND clicked);
void OnTrayTimer(EditorInstance* instance, UINT_PTR id);
// The system menu's own items (creation), and item 230 put in or taken out.
void BuildResidentSystemMenu(EditorInstance* instance);
void SetResidentHistoryItem(EditorInstance* instance, int on);
void OnResidentInitMenuPopup(EditorInstance* instance, HMENU popup, LPARAM lParam);
void OnResidentMenuSelect(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// Where a menu opens by the taskbar: x, y, the TPM_ alignment flags and the taskbar's
// side (0 left, 1 right, 2 top, 3 bottom), from the taskbar's and its monitor's rectangles.
struct ResidentMenuPlace {
  int x, y;
  UINT flags;
  int side;
};
ResidentMenuPlace ResidentMenuPlacement(const RECT& taskbar, const RECT& monitor);
// The taskbar's rectangle and its monitor's (without a taskbar: a strip along the bottom).
void ResidentTaskbarRects(RECT* taskbar, RECT* monitor);
// Tracks the system menu at (x, y) inside area with the TPM_ alignment flags.
void TrackResidentMenu(EditorInstance* instance, UINT flags, int x, int y, const RECT& area);

// --- ResidentHotKeys.cpp ----------------------------------------------------------------
// A hot-key control's value (low byte the key, high byte HOTKEYF_ bits) as RegisterHotKey
// modifiers (MOD_ bits).
UINT ResidentHotKeyModifiers(uint16_t value);
void RegisterResidentHotKeys(EditorInstance* instance);
void UnregisterResidentHotKeys(EditorInstance* instance);
// The hot key registered as id now takes value (0: none).
void SetResidentHotKey(EditorInstance* instance, int id, uint16_t value);
void OnResidentHotKey(EditorInstance* instance, int id);          // WM_HOTKEY
void OnResidentHotKeyMessage(EditorInstance* instance, int id);   // WMX_TSR_HOTKEY

// --- ResidentCommands.cpp ---------------------------------------------------------------
// WM_COMMAND and WM_SYSCOMMAND.
LRESULT RunResidentCommand(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam);
// The close of the resident process (WM_CLOSE, and command 4098 with fromCommand).
void ResidentClose(EditorInstance* instance, int fromCommand);

// --- ResidentSettings.cpp ---------------------------------------------------------------
void ReloadResidentSettings(EditorInstance* instance);  // WMX_ENV_CHANGED

// What the environment pages with rules of their own share: one page procedure driven by a
// record of routines, the small control shorthands, and the ">" buttons' menus that put a
// text into an edit.
#pragma once
#include <windows.h>

struct SettingsContext;

struct EnvPageRoutines {
  void (*load)(SettingsContext* context, HWND page);     // WM_INITDIALOG and, unless reload, WMX_PAGE_RELOAD
  void (*store)(SettingsContext* context, HWND page);    // IDOK
  void (*reset)(SettingsContext* context, HWND page);    // WMX_PAGE_RESET
  // Any other command; true when the page took it. Null: none.
  bool (*command)(SettingsContext* context, HWND page, int id, int code);
  // WMX_PAGE_QUERYCANCEL with OK; true keeps the dialog open. Null: never.
  bool (*veto)(SettingsContext* context, HWND page);
  void (*reload)(SettingsContext* context, HWND page);   // null: load
  void (*shown)(SettingsContext* context, HWND page);    // WMX_PAGE_SHOWN; null: nothing
};

// The page protocol over the routines: PageNotify first, the message-filter hook from
// WM_INITDIALOG to WM_DESTROY.
INT_PTR RunEnvPage(const EnvPageRoutines& routines, SettingsContext* context, HWND page, UINT message, WPARAM wParam,
                   LPARAM lParam);

void EnableItem(HWND page, int control, bool on);
bool IsChecked(HWND page, int control);
void SetChecked(HWND page, int control, bool on);
// After a page disabled controls (a history deleted): when the focus is nowhere or on a
// disabled control, the frame's OK takes it.
void KeepFocusUsable(HWND page);

// A menu under the ">" button whose items put their texts into the edit. items: pairs of
// the menu text and the edit's text, ended by a null.
void ChooseTextIntoEdit(HWND page, int button, int edit, const WCHAR* const* items);

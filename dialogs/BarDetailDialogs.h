// The bars' detail dialogs: "Detail of statusbar" (which items the status bar shows, in
// normal and in docked mode, and their order) and "Function key detail" (key count and
// design). They edit the live environment and store it on OK at once: saved, applied to this
// window and told to the others. Cancel changes nothing.
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsContext;

// fromBar: opened from the bar's menu (placed at the mouse cursor, the live record alone);
// otherwise from the environment dialog's Window page, whose undecided check boxes choose
// the tab and whose key-count radios the function-key dialog sets instead of the record.
INT_PTR OpenStatusBarDetail(SettingsContext* context, HWND owner, int fromBar);
INT_PTR OpenFunctionKeyDetail(SettingsContext* context, HWND owner, int fromBar);

// The status bar layout after OK: flag bytes by item kind (byte 0: bit 2 not clickable) and
// the order (entry 0 always 0). Equal to the defaults, byte 0 becomes 0: the layout is not
// customised and is stored as an empty text.
void StatusBarLayoutFromLists(const uint32_t normal[16], const uint32_t docking[16], int clickable,
                              uint8_t options[17], int32_t order[17]);

// Keyboard, mouse and timer input of the text window, as the window procedures call it:
// keys and typed characters (window/KeyboardInput.cpp), the mouse (window/MouseInput.cpp)
// and the timers (window/EditorTimers.cpp).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 0 left to default processing, 2 handled (the caller stops there). A key state with a
// low word of 0 is one the window made up: Shift in bit 16, Ctrl in bit 17, the repeat
// count in bits 18-29; such a key skips the key assignment.
int HandleKeyDown(EditorInstance* instance, UINT key, LPARAM lParam);
void HandleCharInput(EditorInstance* instance, UINT character, LPARAM lParam);
// Keys of WM_SYSKEYDOWN and Alt+key: 1 when consumed, 0 for DefWindowProcW.
int KeyDownToCommand(EditorInstance* instance, UINT key, LPARAM lParam);
LRESULT OnLeftButtonDown(EditorInstance* instance, WPARAM buttons, LPARAM point, int fromRightButton);
void MouseButtonDown(EditorInstance* instance, WPARAM buttons, POINT point);
void MouseMove(EditorInstance* instance, POINT point, int fromTimer);
// The link under the mouse (a text point) in the status bar's message part; a hint shown
// before goes when no link is there.
void ShowLinkHint(EditorInstance* instance, POINT point);
// The text position under a client point of the text window (vertical writing and text
// columns mapped), as a click would place the caret; the column is never negative.
void TextPositionAtClientPoint(EditorInstance* instance, POINT client, uint32_t* row, int32_t* col);
// The six drag-select settings (bytes 62-67 of ExEnv2) in the order RemapClickModifiers
// reads them.
void ClickModifierMap(const uint8_t* exEnv2, uint8_t* map);
// The effective keys of a click from the physical ones through the six values of the
// mouse-click settings (Shift, Shift+Ctrl, Shift+Alt, Ctrl, Ctrl+Alt, Alt); a null map
// leaves the keys as they are.
void RemapClickModifiers(const uint8_t* map, int* shift, int* ctrl, int* alt);
// The left button went up: a drag ends.
void MouseButtonUp(EditorInstance* instance);
// delta: the wheel's distance (120 a notch), > 0 away from the user.
void MouseWheel(EditorInstance* instance, int delta);
// A right click at the client point: in the left margin the folding menu runs (1).
int MarginRightClick(EditorInstance* instance, POINT client);
// A right click on the ruler strip at the client point.
void RulerMenu(EditorInstance* instance, int x, int y);

void HandleEditorTimer(EditorInstance* instance, UINT_PTR timer);
// After a caret move: the cursor-moved event macro runs now or after its delay (timer
// 18) when it is enabled; stop ends a waiting run. macroRunning: a macro that asked for
// cursor events is running.
void ScheduleCursorEventMacro(EditorInstance* instance, int stop, int macroRunning);
// The update event macro after an edit: run at once (delay 0) or on timer 17, with values
// (the caret, the newline flag, the last typed character, the edit kind); stop drops a
// scheduled run. The cursor-moved event's pending timer goes.
void ScheduleUpdateEventMacro(EditorInstance* instance, int stop, const int32_t values[6]);
// A menu bar menu or a popup of the window is open.
int WindowMenuActive(const EditorInstance* instance);
// All timer work waits while this is raised (the emergency save after a crash).
void BlockEditorTimers(int on);
// Menu8's Esc prefix ends (its key came, or timer 5 ran out): the input method is open
// again when the prefix closed it.
void EndEscPrefix(EditorInstance* instance);
// With "AccelCursor": the key repeats by the window's own timers 2 and 3.
void StartOwnKeyRepeat(EditorInstance* instance, UINT key);
// The result string of the input method, typed into the document.
void InsertImeResult(EditorInstance* instance, const WCHAR* text, int units);

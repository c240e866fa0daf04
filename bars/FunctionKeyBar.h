// The function-key bar: a strip at the bottom of the frame's client area with one button
// per function key (8, 10 or 12), each labelled with the command the key assignment gives
// that key under the modifiers now held (none, Shift, Ctrl, Ctrl and Shift). The frame
// paints it and hands it its mouse input; a click runs the key's command.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/BarParts.h"

struct EditorInstance;

constexpr int FUNC_KEY_GAP = 3;  // px between two groups of keys
constexpr int FUNC_KEY_BAR_ID = 124;  // the toolbar form's "TW32FUNCKEY" window

// The toolbar form or the drawn form, from the bar style setting ("Flat" the toolbar form,
// "Auto" while visual styles are allowed and active); stored in the bar, and returned.
int FuncKeyBarUseToolbarStyle(EditorInstance* instance);
int RegisterFuncKeyBarClass(HINSTANCE module);
// The toolbar form for the frame: the "TW32FUNCKEY" window with one toolbar of text
// buttons per modifier state. Nothing (0) in the drawn form or without keys.
int CreateFuncKeyToolbars(EditorInstance* instance, HWND frame);

// The key count the settings give (0 when the bar is off or the window has none).
int FuncKeyBarCount(EditorInstance* instance);
bool FuncKeyBarShown(EditorInstance* instance);

// Cell edges of a strip of the width: count + 1 x positions, 3 px more at each group
// boundary (after the fifth of 10 keys, after every fourth otherwise); reserve keeps room
// at the right end (the docked status bar's). Pure.
void FuncKeyCellEdges(int width, int count, int reserve, int32_t* edges);
// 1 when key i (0-based) is the last of its group and not the last key.
int FuncKeyEndsGroup(int count, int index);

// The bar as the settings say: its key count and font. The strip's height for the layout.
int SyncFuncKeyBar(EditorInstance* instance);
void DestroyFuncKeyBar(EditorInstance* instance);
// The frame's layout gives the strip.
void PlaceFuncKeyStrip(EditorInstance* instance, int top, int width, int height);
void LayoutFuncKeyBar(EditorInstance* instance);

// The command of key i under the modifier state (0 for none or "(nothing to do)").
uint16_t FuncKeyCommand(EditorInstance* instance, int index, int modifiers);
// The strip between x0 and x1 on the frame's DC; readKeyboard takes the modifiers from
// the keyboard first.
void PaintFuncKeyBar(EditorInstance* instance, HDC dc, int x0, int x1, int readKeyboard);
// The held modifiers changed (reset: as if none were held): the labels follow.
void UpdateFuncKeyBarModifiers(EditorInstance* instance, int reset);
// The key assignment changed: the labels are drawn (or the toolbars made) again.
void FuncKeyBarCommandsChanged(EditorInstance* instance);
// Mouse input of the frame's client area; 1 when the bar took it.
int FuncKeyBarMouseDown(EditorInstance* instance, int x, int y);
int FuncKeyBarMouseMove(EditorInstance* instance, int x, int y);
int FuncKeyBarMouseUp(EditorInstance* instance, int x, int y);
// The key under a point of the strip, -1 none.
int FuncKeyAt(EditorInstance* instance, int x, int y);

// The thin frame round the character under the mouse pointer (the hover-frame option),
// or a 2 px bar at its left edge in the bar mode: drawn on mouse moves, erased by
// repainting the text area under it before the screen changes, and by the window's
// 200 ms timer once the pointer left the text.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/ViewDrawState.h"
#include "platform/TimerIds.h"

constexpr UINT HOVER_FRAME_PERIOD_MS = 200;

// Client rectangle of the character at (row, byte column): 1 with *wide set for a
// double-width character, 0 when the row is off screen or the column past its end.
int HoverCharRect(ViewDrawState* view, uint32_t row, int32_t byteColumn, int barMode, RECT* out, int* wide);
// x, y: client px of the pointer. Nothing with the mode byte 0 or x <= 0.
void DrawHoverCharFrame(ViewDrawState* view, int x, int y);
void EraseHoverCharFrame(ViewDrawState* view);
// TIMER_HOVER_FRAME: erased once the pointer left the text area.
void HoverFrameTimer(ViewDrawState* view);

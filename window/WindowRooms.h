// The window's side of the rooms that stand below it: the records through which word
// completion, the outline pane, the colour markers, the file compare with the window pick,
// the web page view and printing reach the window (each room's *Host.h says what it
// needs), and the window's command table. Bound, with the bars' record (window/WindowBars.h),
// when the window's instance is made.
#pragma once

struct EditorInstance;

// The records, the bars' and the command table set in the instance; each is one record of
// the process whose slots take the instance.
void BindWindowRooms(EditorInstance* instance);

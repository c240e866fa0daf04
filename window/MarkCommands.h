// The window's side of the marks (lists/Marks.h): the commands that mark the caret's
// line, show the Mark list and step to the previous and next marked line, and the marks'
// part of the window's life (a file opened here takes its marks, a closing window or a
// replaced document lets them go).
#pragma once
#include <stdint.h>

struct EditorInstance;

// Command 56 "Mark current line".
int MarkLineCommand(EditorInstance* instance);
// Command 57 "Mark list...".
int MarkListCommand(EditorInstance* instance);
// Commands 2 "Search marked line up" and 181 "Search marked line down".
int MarkedLineUpCommand(EditorInstance* instance);
int MarkedLineDownCommand(EditorInstance* instance);
// The four commands above by number; 0 for any other number.
int RunMarkCommand(EditorInstance* instance, uint16_t command);

// After a file was opened in the window (its load finished).
void RebindWindowMarks(EditorInstance* instance);
// When the window closes or its document goes.
void DetachWindowMarks(EditorInstance* instance);

// The line and form commands of the dispatcher: select, copy, cut and duplicate the
// caret's line, begin a line-wise selection, Form, Unform, the form line and the copy
// with line ends where the display wraps.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them (it ran or was refused), 0 for any other command.
int RunLineCommand(EditorInstance* instance, uint16_t command);
// Copy (40) and Cut (42) with the line option on, no selection and no macro running: the
// caret's line is copied or cut. 1 when it took the command.
int RunLineOptionCopyCut(EditorInstance* instance, uint16_t command);

// The dispatcher's family of search commands: find and replace with their dialogs, the
// grep, the tag jumps and keyword help, the function list and its next/previous steps,
// and the macro commands (run a macro file, record and play the key macro, the
// registered-macro slots). Each reaches its engine through the window's host records.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of this family (it has then run), else 0.
int RunSearchWindowCommand(EditorInstance* instance, uint16_t command);

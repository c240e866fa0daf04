// The commands that open the small settings dialogs of the program: the character code at
// the caret (135) and the macro registration (143). The document commands' family passes
// them on, so that they stay in the dispatcher's default chain.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of these (handled), 0 otherwise.
int RunSettingsDialogCommand(EditorInstance* instance, uint16_t command);

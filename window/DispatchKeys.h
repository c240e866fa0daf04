// The commands of the menus' own switches that the dispatcher carries out in place: the
// link under the caret, the environment's bar switches, the wrap-column modes and full
// screen, the window list, the compare and the scroll link, and the settings dialogs.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them.
int RunKeyMenuCommand(EditorInstance* instance, uint16_t command);

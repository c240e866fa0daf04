// The editing and movement commands that the dispatcher carries out itself: they choose
// between operations by the window's state, or the key macro records them differently
// from their number.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them; *next receives a number to run instead.
int RunEditCommand(EditorInstance* instance, uint16_t command, uint16_t* next);

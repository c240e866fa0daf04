// The command a key with its modifiers is assigned in the shared key table.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The command of the key, or 0. flags (KEYFLAG_*): low 16 bits non-zero, Shift and Ctrl
// come from the keyboard now; else KEYFLAG_SHIFT and KEYFLAG_CTRL give them. KEYFLAG_ALT
// gives Alt either way. The extended blocks count while "NotCUA" is on.
uint16_t KeyToCommand(EditorInstance* instance, UINT virtualKey, uint32_t flags);
// Close file (132) becomes Exit (10) in tab mode while the window's tab group holds more
// than one window.
int MapCloseFileCommand(EditorInstance* instance, int command);


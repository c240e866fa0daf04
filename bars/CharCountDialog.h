// The "Count characters" dialog (command 444): the counters of the selection or the
// document (bars/CharCount.h) and the rule word's choices, with the sum under them.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// The control shows the number, grouped in thousands with commas when asked.
void SetDlgItemNumber(HWND dialog, int control, int64_t value, int grouped);
// The control's digits read as one decimal number; every other character is skipped, so
// a grouped number reads back.
int64_t GetDlgItemDigits(HWND dialog, int control);

// Command 444: the dialog over the selection or the document; an OK with another rule
// stores it and tells every editor window.
void ShowCharCountDialog(EditorInstance* instance, HWND owner);
// Dialog 266 "Count characters"; lParam a TextStats whose rules the dialog changes.
INT_PTR CALLBACK CharCountDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when the command was 444 (it ran).
int RunCharCountCommand(EditorInstance* instance, uint16_t command);

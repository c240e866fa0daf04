// Key and mouse dispatch: running the command a key is assigned (window/KeyCommand.h), and
// the mouse actions of the text window that the key table and "KeyEx" assign.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Runs the key's command (WM_COMMAND to the frame); the command when it is below 8000,
// else 0, and 0 when nothing is assigned. ran (may be null) is set when one was sent.
int ExecuteKeyCommand(EditorInstance* instance, UINT virtualKey, uint32_t flags, int* ran = nullptr);
// The mouse slots 65-67 (index 0 left double-click, 1 right button, 2 left triple-click).
void RunMouseSlot(EditorInstance* instance, int index);
void OnTextDoubleClick(EditorInstance* instance);
void OnTextRightClick(EditorInstance* instance);
void OnTextTripleClick(EditorInstance* instance);
int OnTextRightDoubleClick(EditorInstance* instance);           // 1 when "KeyEx" word 5 was sent
int OnTextMiddleButton(EditorInstance* instance, POINT client); // 1 when "KeyEx" word 2 was sent
int OnTextExtraButton(EditorInstance* instance, int button);    // 1 when "KeyEx" word 3 + button was posted
// A double click on the resident window's notification icon: "KeyEx" word 0 is sent to
// it. 1 when a command was sent.
int OnTrayDoubleClick(EditorInstance* instance);

// The commands of tab mode: tab mode on and off (337), minimise this tab (340), separate
// or move this tab (342 with the choice dialog, 487 without), and close the other, the
// left or the right tabs of the group (361, 362, 363).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 1 when the number is one of the commands above (carried out or refused).
int RunTabCommand(EditorInstance* instance, uint16_t command);
// Takes the window out of its group into target (a group index, or TAB_TARGET_NEW or
// TAB_TARGET_DECIDE of shell/TabGroups.h);
// position, when given, is the new frame's rectangle.
void SeparateTab(EditorInstance* instance, int target, const RECT* position, int keepBackground, int noDialog);
void MinimiseTab(EditorInstance* instance);
void CloseTabsCommand(EditorInstance* instance, int command);
// Flips tab mode in the settings and rebuilds the groups of every editor window.
void ToggleTabMode(EditorInstance* instance);

// The window and view commands that the dispatcher carries out itself, printing among
// them (print/PrintCommands.h), and the commands of parts this window does not have
// (divided views, panes, desktops, tab mode), which are refused the way the window refuses
// what it cannot do.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of them.
int RunWindowViewCommand(EditorInstance* instance, uint16_t command);
// WMX_TOPMOST_CHANGED: in tab mode a window that is a top-level frame of its own takes the
// topmost state of its group's front window; the always-on-top button shows it.
void FollowGroupTopmost(EditorInstance* instance);

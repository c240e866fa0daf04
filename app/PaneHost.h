// The pane plug-ins' host in the resident process: the table of panes (one IPaneExtension
// object each, slot numbers 1..256), the two libraries bound once, and the commands that
// editor windows and pane threads send the resident window (WMX_PANE_HOSTCMD). Also the
// services object the panes ask for (TSRTARNWICK, app/PaneHostServices.cpp).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/EditorInstance.h"

class IPaneExtension;
class ITsrTarnwick;

constexpr int PANE_SLOT_MAX = 256;

// The handler of WMX_PANE_HOSTCMD in the resident window; the result the sender gets.
// A file mapping in lParam is released in every case.
LRESULT PaneHostCommand(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// Slots in use (the highest slot still used); the resident process stays while above 0.
int PaneSlotCount();

// A new services object bound to the resident instance; the caller owns it (Release).
ITsrTarnwick* CreateHostServices(EditorInstance* instance);
// Host-service operations in progress (file and folder dialogs, a pane's busy folder):
// while above 0 the resident window leaves the current directory alone.
int HostServicesBusyCount();

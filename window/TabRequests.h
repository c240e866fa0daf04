// The answers to the tab requests between editor processes: WMX_TABS_UPDATE (show as the
// front tab, refresh the texts, rebuild the groups, switch tab mode, move to another group,
// reorder, convert the partner handles) and WMX_FRAME_JOINTABGROUP.
#pragma once
#include <windows.h>

struct EditorInstance;

// The handler of WMX_TABS_UPDATE; the window's answer.
LRESULT HandleTabsUpdate(EditorInstance* instance, WPARAM code, LPARAM argument);
// The handler of WMX_FRAME_JOINTABGROUP: put this window into a tab group of its own.
void JoinTabGroupAlone(EditorInstance* instance);

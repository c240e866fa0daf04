/*
 * Carries out, in the window that receives them, the tab requests of other editor windows, and
 * puts a window into a tab group of its own. Showing, mode switching and regrouping are passed on
 * to the tab modules; the reordering is done here, directly in the group slot that the processes
 * share. The front window is then asked to refresh its tab bar.
 */
#include "window/TabRequests.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/TabGroups.h"
#include "config/EnvSettings.h"
#include "platform/Messages.h"
#include "bars/TabBar.h"
#include "bars/TabBarDrag.h"
#include "window/TabCommands.h"
#include "window/TabMode.h"
#include "window/TabPanes.h"
#include "window/TabSwitch.h"

namespace {

HWND Top(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

// Tab positions count from the left, but the order array holds the leftmost tab last, so the index
// is mirrored. With 4 windows, moving order[1] to tab 0 gives to = 3: entries 2 and 3 slide down
// to 1 and 2, and the handle lands in order[3].
void MoveOwnEntry(EditorInstance* instance, int tabIndex) {
  TAB_GROUP* g = OwnTabSlot(instance);
  const int count = TabWindowCount(g);
  if (!g || tabIndex < 0 || tabIndex >= count) return;
  const int from = count - 1 - TabIndexFromEnd(g, TabHandle(instance->hwndFrame));
  // A negative index for a frame missing from the list makes from at least count, so it ends here.
  if (from < 0 || from >= count) return;
  const int to = count - tabIndex - 1;
  if (from != to && LockSharedSmall()) {
    const uint64_t moved = g->order[from];
    if (to > from) memmove(&g->order[from], &g->order[from + 1], static_cast<size_t>(to - from) * sizeof g->order[0]);
    else memmove(&g->order[to + 1], &g->order[to], static_cast<size_t>(from - to) * sizeof g->order[0]);
    g->order[to] = moved;
    UnlockSharedSmall();
  }
  if (HWND front = OwnFrontWindow(instance)) SendTabRequest(instance, front, TABSUPD_REFRESHTEXTS, 0);
}

}  // namespace

// A known code answers 1 even when a hidden window ignores the request; 0 means an unknown code.
LRESULT HandleTabsUpdate(EditorInstance* instance, WPARAM code, LPARAM argument) {
  switch (code) {
    case TABSUPD_SHOWACTIVE:
      ShowAsActiveTab(instance, static_cast<int>(argument));
      break;
    case TABSUPD_REFRESHTEXTS:
      RefreshTabBar(instance, OwnFrontWindow(instance) != instance->hwndFrame, 0);
      break;
    case TABSUPD_RESETGROUPS:
      if (argument) LoadEnvSettings(&instance->config);
      ResetTabGroups(instance);
      break;
    case TABSUPD_MODESWITCH:
      TabModeSwitch(instance, static_cast<int>(argument));
      break;
    case TABSUPD_ACTIVATE: {
      // The clicked tab is known only while ShowAsActiveTab runs; -1 stands for none.
      instance->tabBar.clickedTab = static_cast<int>(argument);
      ShowAsActiveTab(instance, 0);
      instance->tabBar.clickedTab = -1;
      const TabBarSettings s = ReadTabBarSettings(instance);
      // GetAsyncKeyState reads the physical buttons, so with swapped buttons the primary one is
      // the right.
      const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
      if (!s.noDragWhileInactive && (GetAsyncKeyState(button) & 0x8000) && GetForegroundWindow() == Top(instance))
        RestartTabDrag(instance);
      break;
    }
    case TABSUPD_MOVETO:
      if (instance->client.hiddenState == 0) {
        SeparateTab(instance, static_cast<int>(argument), nullptr, 1, 1);
        instance->program->updateWindowTitle(instance);
      }
      break;
    case TABSUPD_REORDER:
      if (instance->client.hiddenState == 0) MoveOwnEntry(instance, static_cast<int>(argument));
      break;
    case TABSUPD_DELAYEDSHOW:
      ShowAsActiveTab(instance, static_cast<int>(argument));
      break;
    case TABSUPD_TOTEXTWINDOWS:
      ConvertPartnerHandles(instance, 1);
      break;
    case TABSUPD_TOFRAMES:
      ConvertPartnerHandles(instance, 0);
      break;
    default:
      return 0;
  }
  return 1;
}

void JoinTabGroupAlone(EditorInstance* instance) {
  int target = instance->nTabGroup;
  // A window already alone keeps its group; only one with companions needs a new slot.
  if (OwnTabWindowCount(instance) > 1) target = ReserveTabGroup(instance);
  if (target < 0 || target >= TAB_GROUP_FULL) return;
  TAB_GROUP* slot = TabSlotAt(instance->shared.link.view, target);
  if (CommonFramesOn(instance) && slot && slot->windowCount <= 0) {
    HWND resident = GetLiveResidentWindow(instance);
    if (resident) {
      const bool topmost = (GetWindowLongPtrW(Top(instance), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      HWND common = RequestCommonFrame(instance, resident, target, topmost);
      // Nothing has been moved yet, so on failure the window stays in its old group.
      if (!common) {
        ShowMessageEx(instance, "Error at create common frame.(3)", nullptr, MB_ICONERROR);
        return;
      }
      slot->commonFrame = TabHandle(common);
      MoveIntoCommonFrame(instance, common);
      ShowWindow(common, SW_SHOWNA);
    }
  }
  MoveToTabGroup(instance, target);
  // With this frame already the front and visible, ShowAsActiveTab finds no other window to hide
  // or to take a place from.
  SetOwnFrontWindow(instance, instance->hwndFrame);
  ShowWindow(instance->hwndFrame, SW_SHOWNA);
  ShowAsActiveTab(instance, 1);
  instance->program->updateWindowTitle(instance);
}

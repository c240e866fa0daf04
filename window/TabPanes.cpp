/*
 * Hands the panes of a tab group to the window that comes to the front, and moves a window to
 * another group without them. For each kind, AdoptFrontPanes asks the previous front window for
 * its pane slot, makes or adjusts this window's host and has the resident window re-parent the
 * pane. Layout, resize and toolbar work is gathered in tabBar.paneChanges and done once, after
 * both kinds.
 */
#include "window/TabPanes.h"

#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/TabGroups.h"
#include "config/CommandNumbers.h"
#include "explorerpane/PaneInterface.h"
#include "bars/PaneHostWindow.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"

namespace {

constexpr UINT kPaneAskMs = 1000;
constexpr UINT kReparentMs = 5000;
constexpr uint8_t kRelayout = 1, kResizeHosts = 2;

struct PaneKindOf {
  WPARAM getSlot;
  int hostId;
  int toolbarButton;
};
// Indexed by the same kind number as instance->paneHosts, so the order of the rows matters.
const PaneKindOf kKinds[PANE_KINDS] = {
    {PANEREQ_EXPHOST_GETSLOT, EXPLORER_PANE_HOST_ID, CMD_EXPLORER_PANE},
    {PANEREQ_OUTHOST_GETSLOT, OUTPUT_PANE_HOST_ID, CMD_OUTPUT_PANE},
};

// The previous front window's pane of this kind moves into this window's host.
void AdoptPane(EditorInstance* instance, HWND previousFront, int kind) {
  PaneHost* host = &instance->paneHosts[kind];
  const bool hasHost = host->owner && host->window;
  DWORD_PTR answer = 0;
  // A window that does not answer in time counts as one without a pane.
  if (!SendMessageTimeoutW(previousFront, WMX_PANE_REQUEST, kKinds[kind].getSlot, 0, SMTO_ABORTIFHUNG, kPaneAskMs, &answer))
    answer = 0;
  // The low word is the slot and the high word goes to CreatePaneHost: 0x00020001 means slot 1
  // with 2 passed on.
  const uint16_t slot = LOWORD(answer);
  if (!slot) {
    // The group has no such pane: the one this window had went with the group's front.
    if (hasHost) DestroyPaneHost(instance, kind);
    return;
  }
  // The pane keeps the state the user gave it: shown when the other window's host shows
  // it. That window is already concealed, so its host's own style tells, not its visibility.
  HWND otherHost = GetDlgItem(previousFront, kKinds[kind].hostId);
  const bool shown = otherHost && (GetWindowLongPtrW(otherHost, GWL_STYLE) & WS_VISIBLE);
  if (!hasHost) {
    if (!CreatePaneHost(instance, kind, 1, shown ? 0 : 1, 1, HIWORD(answer))) return;
    instance->tabBar.paneChanges |= kRelayout;
  } else if (shown) {
    ShowPaneHost(instance, kind);
  } else {
    ConcealPaneHost(instance, kind);
  }
  host->slot = slot;
  HWND resident = GetLiveResidentWindow(instance);
  DWORD_PTR moved = 0;
  // Without a resident window, an answer in time or a reported move, the host would stay empty, so
  // it is removed again.
  if (!resident ||
      !SendMessageTimeoutW(resident, WMX_PANE_HOSTCMD, (static_cast<WPARAM>(slot) << 16) | PANEHOST_REPARENT,
                           reinterpret_cast<LPARAM>(instance->hwndFrame), SMTO_ABORTIFHUNG, kReparentMs, &moved) ||
      !moved)
    DestroyPaneHost(instance, kind);
  instance->tabBar.paneChanges |= kResizeHosts;
}

void ApplyPaneChanges(EditorInstance* instance) {
  const uint8_t changes = instance->tabBar.paneChanges;
  // The layout comes first, because it can change the host sizes that the next step reads.
  if (changes & kRelayout) {
    instance->tabBar.layoutGuard = 1;
    RelayoutClient(instance, 0);
    instance->tabBar.layoutGuard = 0;
  }
  if (changes & kResizeHosts) {
    for (const PaneHost& host : instance->paneHosts) {
      if (!host.owner || !host.window) continue;
      RECT r;
      GetClientRect(host.window, &r);
      // Sent by hand: a host whose size did not change gets no WM_SIZE from the system, yet the
      // pane now in it has to be fitted.
      SendMessageW(host.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
  }
  if (changes && instance->toolbar)
    for (const PaneKindOf& k : kKinds) RefreshToolbarButton(instance->toolbar, k.toolbarButton);
}

}  // namespace

void AdoptFrontPanes(EditorInstance* instance, HWND previousFront) {
  // Cleared before the early return, so no bits from an earlier change of front remain.
  instance->tabBar.paneChanges = 0;
  if (!previousFront || previousFront == instance->hwndFrame || !IsWindow(previousFront)) return;
  for (int kind = 0; kind < PANE_KINDS; ++kind) AdoptPane(instance, previousFront, kind);
  ApplyPaneChanges(instance);
}

void DropPaneHosts(EditorInstance* instance) {
  // Kinds without a host are passed over, so this can be called when there are no panes.
  for (int kind = 0; kind < PANE_KINDS; ++kind)
    if (instance->paneHosts[kind].owner && instance->paneHosts[kind].window) DestroyPaneHost(instance, kind);
}

void MoveToTabGroup(EditorInstance* instance, int g) {
  TarnwickShareMem2ex* s = instance->shared.link.view;
  HWND frame = instance->hwndFrame;
  // Asked while the window is still in its old group; after the number changes it would concern
  // the new one.
  HWND oldFront = OwnFrontWindow(instance);
  // Removal and release must precede the new number, as they take only the instance and would
  // otherwise act on the new group.
  TabGroupRemoveWindow(instance, frame);
  ReleaseTabGroupRef(instance);
  instance->nTabGroup = g;
  if (s) s->lastActiveTabGroup = g;
  AddTabGroupRef(instance);
  TabGroupInsertWindow(instance, frame, TAB_INSERT_BY_SETTING);
  // Skipped when this window was itself the old front.
  if (oldFront && oldFront != frame && IsWindow(oldFront)) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(oldFront, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
  }
  // The panes stay with the old group's front window.
  DropPaneHosts(instance);
}

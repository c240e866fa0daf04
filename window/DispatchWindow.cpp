// The window and view commands that the dispatcher carries out itself, printing among
// them (window/PrintCommands.h).
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"
#include "platform/Messages.h"
#include "bars/Toolbar.h"
#include "edit/CaretPlace.h"
#include "window/Dispatch.h"
#include "lists/TreeInfo.h"
#include "outline/OutlinePane.h"
#include "bars/PaneHostWindow.h"
#include "print/PrintCommands.h"
#include "window/ShellCommands.h"
#include "webpage/WebPage.h"
#include "window/WindowLayout.h"
#include "window/WindowOrders.h"

namespace {

// RDW_FRAME asks for the border and title area too, and takes effect only together with
// RDW_INVALIDATE. With no RDW_UPDATENOW the painting waits for the message loop.
void SwitchReadOnly(EditorInstance* instance) {
  instance->edit.readOnly = !instance->edit.readOnly;
  if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void AlwaysOnTop(EditorInstance* instance) {
  // The topmost style counts on the top-level window, so the window around the frame is taken
  // first and the frame only when there is none.
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (!top) return;
  // The present state is read from the window itself, not from a flag kept here, so the switch
  // starts from what is really set.
  const bool topmost = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  SetWindowPos(top, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The other tabs of the group follow: without common frames each is a top-level window
  // of its own, and the one that comes to the front next must stand where this one stood.
  if (TabModeOn(instance)) {
    const TAB_GROUP* group = OwnTabSlot(instance);
    const int count = TabWindowCount(group);
    // Posted, not sent, so a tab that is busy does not hold this one up. The style is already
    // changed by now, and a receiver that looks at it finds the new state.
    for (int e = 0; e < count; e++) {
      HWND w = TabWindow(group->order[e]);
      if (w != instance->hwndFrame && IsFrameClassWindow(w)) PostMessageW(w, WMX_TOPMOST_CHANGED, 0, 0);
    }
  }
  TouchWindowOrder(instance);
}

// In browse mode the command only beeps and the setting stays as it is.
void SwitchFreeCursor(EditorInstance* instance) {
  if (instance->client.browseMode) {
    MessageBeep(MB_OK);
    return;
  }
  ConfigFields& c = instance->config.live.fields.config;
  c.FreeCursor = c.FreeCursor ? 0 : 1;
  // The text layout holds its own copy of the setting; it is brought up to date before the caret
  // is placed again below.
  if (instance->doc.text.rows) instance->doc.text.layout.freeCursor = c.FreeCursor;
  TextView* v = &instance->caret;
  // Same row and display column as before: the caret is placed anew so that its position is worked
  // out under the changed setting.
  MoveCaretToColumn(v, v->nRow, v->nDispCol, PLACE_SCROLL);
  UpdateScrollBarsAndHBar(instance);
}

// The window activated before this one, from the shared activation list. The list is
// in memory every process of the desktop may write: only an editor frame is activated.
void JustBeforeActive(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  // Entry 1 is the one wanted, so a list with fewer than two entries has no earlier window to
  // offer.
  if (!view || ShareActivationCount(view) < 2) return;
  HWND previous = reinterpret_cast<HWND>(static_cast<uintptr_t>(view->activationList[1]));
  if (!IsEditorWindow(instance, previous, false, false)) return;
  ActivateEditorWindow(instance, previous, nullptr);
  WaitForeground(previous);
}

}  // namespace

// Brings this frame's topmost state into line with the group's front window. A frame that sits
// inside another top-level window is left alone, as the state belongs to that outer window.
void FollowGroupTopmost(EditorInstance* instance) {
  const bool ownTopLevel = !instance->hwndTop || instance->hwndTop == instance->hwndFrame;
  HWND front = TabModeOn(instance) ? OwnFrontWindow(instance) : nullptr;
  if (ownTopLevel && front && front != instance->hwndFrame && IsFrameClassWindow(front)) {
    // The front tab may itself sit inside a top-level window, so the style is read from its root.
    HWND frontTop = GetAncestor(front, GA_ROOT);
    const bool on = frontTop && (GetWindowLongPtrW(frontTop, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const bool own = (GetWindowLongPtrW(instance->hwndFrame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // Only a difference is acted on: front topmost and own not gives HWND_TOPMOST, the reverse
    // HWND_NOTOPMOST. Setting HWND_TOPMOST again would still raise the window among the topmost
    // ones.
    if (on != own)
      SetWindowPos(instance->hwndFrame, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Done even when the style did not change here.
  if (instance->toolbar) RefreshToolbarButton(instance->toolbar, CMD_ALWAYS_ON_TOP);
}

// Returns 1 for the commands carried out here, even when one found nothing to do; for the rest the
// answer is that of RunShellCommand.
int RunWindowViewCommand(EditorInstance* instance, uint16_t command) {
  if (IsNetworkCommandNumber(command)) {
    Unrecord(instance);
    instance->macroRun.lastResult = NetworkCommand(instance, command);
    return 1;
  }
  switch (command) {
    case CMD_PRINT:
    case CMD_PRINT_AND_CLOSE:
      RunPrintCommand(instance, command);
      return 1;
    case CMD_OUTLINE_PANE:
      ToggleOutlinePane(instance);
      return 1;
    // The outline commands of the menus go to the pane, which passes the tree's to its tree.
    case CMD_SYNC_OUTLINE_PANE:
    case CMD_OUTLINE_LEVEL_ALL:
    case CMD_OUTLINE_LEVEL_1:
    case CMD_OUTLINE_LEVEL_2:
    case CMD_OUTLINE_LEVEL_3:
    case CMD_OUTLINE_LEVEL_4:
    case CMD_OUTLINE_COPY_LIST:
      if (OUTLINE_PANE* pane = instance->outlinePane; pane && pane->window) {
        // Indexed by the distance from CMD_OUTLINE_LEVEL_ALL, so the order here must match the
        // command numbers, which must run without gaps up to CMD_OUTLINE_COPY_LIST.
        // CMD_OUTLINE_LEVEL_2 gives index 2, which is TREE_CMD_LEVEL_1 + 1.
        static const int kPaneCommand[] = {TREE_CMD_LEVEL_ALL, TREE_CMD_LEVEL_1, TREE_CMD_LEVEL_1 + 1, TREE_CMD_LEVEL_1 + 2,
                                           TREE_CMD_LEVEL_4,   TREE_CMD_COPY};
        // The sync command has no entry in the table and must be told apart before the
        // subtraction.
        const int paneCommand = command == CMD_SYNC_OUTLINE_PANE ? TREE_CMD_EXPAND_CARET
                                                                 : kPaneCommand[command - CMD_OUTLINE_LEVEL_ALL];
        SendMessageW(pane->window, WM_COMMAND, static_cast<WPARAM>(paneCommand), 0);
      }
      return 1;
    case CMD_EXPLORER_PANE:
    case CMD_SWITCH_EXPLORER_PANE:
      PaneCommand(instance, PANE_EXPLORER, command == CMD_SWITCH_EXPLORER_PANE);
      return 1;
    case CMD_OUTPUT_PANE:
    case CMD_SWITCH_OUTPUT_PANE:
      PaneCommand(instance, PANE_OUTPUT, command == CMD_SWITCH_OUTPUT_PANE);
      return 1;
    case CMD_READ_ONLY:
      SwitchReadOnly(instance);
      return 1;
    case CMD_ALWAYS_ON_TOP:
      AlwaysOnTop(instance);
      return 1;
    case CMD_FREE_CURSOR:
      SwitchFreeCursor(instance);
      return 1;
    case CMD_JUST_BEFORE_ACTIVE:
      Unrecord(instance);
      JustBeforeActive(instance);
      return 1;
    case CMD_REDRAW:
      // The scroll bars are set first, then the frame is invalidated with its child windows, which
      // RDW_ALLCHILDREN takes in.
      UpdateScrollBarsAndHBar(instance);
      if (instance->hwndFrame) RedrawWindow(instance->hwndFrame, nullptr, nullptr,
                                            RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
      return 1;
    default:
      return RunShellCommand(instance, command);
  }
}

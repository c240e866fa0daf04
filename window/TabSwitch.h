// Which member of a tab group is visible. The visible tab changes only through
// ShowAsActiveTab in the window that is to become visible; other windows ask it with
// SendTabRequest (shell/TabGroups.h, WMX_TABS_UPDATE, answered in window/TabRequests.h).
// In common-frame tab mode the members' frames are children of the group's common frame
// and only the front one is shown; in top-level tab mode each member keeps its own frame
// and the new front takes the old one's place on the screen.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Active after close (TabEdit bits 5-7).
enum TabAfterClose { TAB_AFTER_BEFORE_ACTIVE = 0, TAB_AFTER_LEFT = 1, TAB_AFTER_RIGHT = 2 };

// ShowAsActiveTab runs in this process (a close waits until it is done).
bool TabSwitchRunning();
// Enables a pooled common frame that an editor now joins (COMMFRAMECTL_REUSE).
void NotifyIdleCommonFrame(HWND commonFrame);
// The window's top-level window shown without activation and this window made its group's
// visible tab: a tab that asks the user something is the one seen behind the question.
void ShowEditorWindowNoActivate(EditorInstance* instance);
// Makes this window its group's visible tab.
void ShowAsActiveTab(EditorInstance* instance, int noActivate);
// The window leaves its group (closing 0, hiding 1, moving to another group 2): another
// member is shown in its place.
void ActivateNextTab(EditorInstance* instance, int mode);
// Top-level tab mode: puts this frame where the previous front window was. 1 when the
// topmost state had to be changed; *failed is set when the front window did not answer.
int TakeOverPlacement(EditorInstance* instance, HWND previousFront, int noActivate, int show, int* failed);
// A window started minimised into its common frame joins its group.
void RestoreHiddenTab(EditorInstance* instance);
// A tab minimised out of its group comes back: it joins the group again and shows.
void RestoreMinimisedTab(EditorInstance* instance);
// Closing with the frame's close button while "close all tabs" is on: 1 when handled here.
int ConfirmCloseFrame(EditorInstance* instance, HWND frame, WPARAM command);
// WMX_TAB_ACTIVATED: the window that lost or won the front rebuilds its title.
void TabActivatedTitle(EditorInstance* instance, WPARAM kind);

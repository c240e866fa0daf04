#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "app/ApplyOpsFill.h"
#include "app/Program.h"
#include "platform/Messages.h"
#include "shell/SharedMemLink.h"
#include "app/Resident.h"
#include "shell/WindowPlacement.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "shell/EditorProcesses.h"
#include "window/IconWorker.h"
#include "bars/PaneHostWindow.h"
#include "bars/TabBar.h"
#include "shell/TabGroups.h"
#include "window/TabMode.h"
#include "window/TabSwitch.h"
#include "bars/Toolbar.h"
#include "window/WindowLayout.h"
#include "window/WindowProcs.h"
#include "window/TaskbarTab.h"
#include "shell/WindowQueries.h"

namespace {

constexpr DWORD kTabbedFrameStyleMask = 0x3F33FFFFu;

// The tab group of a window that starts in tab mode: the one its command line names, a new
// one ("/i"), or the one the new-window rule chooses. 64 or more: no group could be had.
int StartGroup(EditorInstance* instance) {
  if (instance->nTabGroup == -1) return ChooseTabGroupForNew(instance);
  if (instance->nTabGroup == -2) return ReserveTabGroup(instance);
  return instance->nTabGroup;
}

// The group's common frame, asked of the resident window when the group has none yet;
// null when the user gives up.
HWND StartCommonFrame(EditorInstance* instance, bool* fresh) {
  TAB_GROUP* slot = OwnTabSlot(instance);
  *fresh = false;
  if (!slot) return nullptr;
  HWND common = TabWindow(slot->commonFrame);
  if (common && IsWindow(common)) return common;
  EnsureResidentProcess(instance, 1);
  for (;;) {
    HWND resident = GetLiveResidentWindow(instance);
    common = resident ? RequestCommonFrame(instance, resident, instance->nTabGroup, false) : nullptr;
    if (common) break;
    if (ShowMessageEx(instance, "Error at create common frame.(1)", nullptr, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
      return nullptr;
  }
  if (LockSharedSmall()) {
    slot->commonFrame = TabHandle(common);
    UnlockSharedSmall();
  }
  *fresh = true;
  return common;
}

}  // namespace

// The panes the user keeps shown come up with the first editor window of the session.
static void RestoreShownPanes(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!view || instance->fStandby || instance->fCommonFrame || ShareWindowCount(view) > 1) return;
  const uint8_t shown[PANE_KINDS] = {view->explorerPaneShown, view->outputPaneShown};
  bool made = false;
  for (int kind = 0; kind < PANE_KINDS; ++kind) {
    if (!shown[kind] || instance->paneHosts[kind].window) continue;
    made = CreatePaneHost(instance, kind, 0, 0, 1, 3) || made;
    if (instance->toolbar) RefreshToolbarButton(instance->toolbar, kind == PANE_EXPLORER ? 461 : 465);
  }
  if (made) RelayoutClient(instance, 0);
}

int CreateMainWindow(EditorInstance* instance, int showCmd, HWND parent, int state) {
  (void)state;
  InitialWindowRect place;
  ComputeInitialWindowRect(instance, &place, 1);
  if (instance->fCommonFrame) place.state = 0;
  DWORD style = instance->fResident ? 0x80880000u : 0x04CF0000u;
  if (!instance->fResident && place.state == 1) style |= WS_MAXIMIZE;
  bool positioned = place.x != kPlaceDefault && !instance->fResident;
  bool sized = place.cx != kPlaceDefault && !instance->fResident;
  const bool tabMode = TabModeOn(instance) && !instance->fResident && !g_fStdoutGrep;
  HWND common = nullptr;
  if (tabMode) {
    const int group = StartGroup(instance);
    if (group < 0 || group >= TAB_GROUP_FULL) {
      ShowMessage(instance, "Limit of vessa execution.");
      return 0;
    }
    instance->nTabGroup = group;
    if (CommonFramesOn(instance)) {
      bool fresh = false;
      common = StartCommonFrame(instance, &fresh);
      if (!common) return 0;
      NotifyIdleCommonFrame(common);
      if (fresh || OwnTabWindowCount(instance) == 0) {
        // The new frame stands where this window would have stood.
        if (place.x != kPlaceDefault && place.cx != kPlaceDefault)
          SetWindowPos(common, nullptr, place.x, place.y, place.cx, place.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      RECT client;
      GetClientRect(common, &client);
      style = (style & kTabbedFrameStyleMask & ~WS_MAXIMIZE) | WS_CHILD;
      parent = common;
      positioned = sized = true;
      place = InitialWindowRect{0, 0, client.right, client.bottom, 0, place.primary, place.work, 0, 0};
    }
  }
  HWND frame = CreateWindowExW(common ? WS_EX_NOPARENTNOTIFY : 0, L"Tarnwick32Class", L"", style,
                               positioned ? place.x : CW_USEDEFAULT, positioned ? place.y : CW_USEDEFAULT,
                               sized ? place.cx : CW_USEDEFAULT, sized ? place.cy : CW_USEDEFAULT, parent, nullptr,
                               GetModuleHandleW(nullptr), instance);
  if (!frame) return 0;
  instance->hwndFrame = frame;
  instance->hwndTop = common ? common : frame;
  instance->fontSet.window = frame;
  instance->shared.link.frame = frame;
  instance->shared.link.top = instance->hwndTop;
  if (instance->shared.link.view) instance->shared.link.view->lastCreatedFrame = reinterpret_cast<uintptr_t>(frame);
  // The frame loaded its menu bar while it was created (window/FrameWindowProc.cpp).
  if (instance->fResident) {
    ShowWindow(frame, SW_HIDE);
    AddResidentTrayIconAtStart(instance);
    return 1;
  }
  // A document that has a name is no longer new (its open says otherwise for a file that
  // does not exist yet); the window lists itself.
  if (instance->edit.docPath[0] && instance->edit.docKind == 1) instance->edit.docKind = 0;
  UpdateWindowTitle(instance);
  if (!AdjustWindowForNumberWidth(instance)) RelayoutClient(instance, 1);
  // What the window shows from here on is what a later change is compared with.
  NoteWindowSettingsApplied(instance);
  if (place.state == 2) {
    // Maximised, with the remembered normal rectangle to restore to.
    WINDOWPLACEMENT wp = {sizeof wp};
    GetWindowPlacement(frame, &wp);
    SetRect(&wp.rcNormalPosition, place.x, place.y, place.x + place.cx, place.y + place.cy);
    SetWindowPlacement(frame, &wp);
    showCmd = SW_SHOWMAXIMIZED;
  }
  if (common) {
    instance->hwndNotifyFrame = common;
    SetFrameWatchTimer(instance, 1);
  } else if (place.state == 0 && (place.defaulted || instance->fPlacementGiven[0])) {
    OffsetFromIdenticalWindows(instance, &place.work);
  }
  if (!common && place.state == 0 && !instance->fPlacementGiven[0] && sized) {
    RECT r;
    GetWindowRect(frame, &r);
    if (r.left < place.work.left + (place.work.right - place.work.left) * 2 / 3) KeepWindowInRect(frame, &place.work);
  }
  // The document's icon (the frame shows the program's until then).
  SetWindowDocumentIcon(instance, RequestDocumentIcon(instance));
  if (tabMode) {
    // The window enters its group and shows as the group's visible tab.
    AddTabGroupRef(instance);
    TabGroupInsertWindow(instance, frame, TAB_INSERT_BY_SETTING);
    EnsureCommonControls();
    CreateTabBar(instance, 1);
    if (instance->nShowCmd != 0) {
      if (common) {
        if (!IsWindowVisible(common)) ShowWindow(common, showCmd ? showCmd : SW_SHOWNORMAL);
        ShowWindow(frame, SW_SHOW);
      } else if (!OwnFrontWindow(instance) || OwnFrontWindow(instance) == frame) {
        ShowWindow(frame, showCmd ? showCmd : SW_SHOWNORMAL);
      }
    }
    ShowAsActiveTab(instance, 0);
    RelayoutClient(instance, 1);
  } else if (instance->nShowCmd != 0) {
    ShowWindow(frame, showCmd ? showCmd : SW_SHOWNORMAL);
  }
  UpdateEndSessionWindow(instance, 0);
  RestoreShownPanes(instance);
  return 1;
}

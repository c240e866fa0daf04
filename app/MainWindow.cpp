#include <string.h>

#include "app/AppShell.h"
#include "app/Document.h"
#include "app/Program.h"
#include "app/Messages.h"
#include "app/SharedMemLink.h"
#include "app/Resident.h"
#include "app/WindowPlacement.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "window/IconWorker.h"
#include "window/PaneHostWindow.h"
#include "window/Toolbar.h"
#include "window/WindowLayout.h"
#include "window/WindowProcs.h"
#include "window/WindowQueries.h"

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
  HWND frame = CreateWindowExW(0, L"Tarnwick32Class", L"", style, positioned ? place.x : CW_USEDEFAULT,
                               positioned ? place.y : CW_USEDEFAULT, sized ? place.cx : CW_USEDEFAULT,
                               sized ? place.cy : CW_USEDEFAULT, parent, nullptr, GetModuleHandleW(nullptr), instance);
  if (!frame) return 0;
  instance->hwndFrame = frame;
  instance->hwndTop = frame;
  instance->fontSet.window = frame;
  instance->shared.link.frame = frame;
  instance->shared.link.top = frame;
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
  if (place.state == 2) {
    // Maximised, with the remembered normal rectangle to restore to.
    WINDOWPLACEMENT wp = {sizeof wp};
    GetWindowPlacement(frame, &wp);
    SetRect(&wp.rcNormalPosition, place.x, place.y, place.x + place.cx, place.y + place.cy);
    SetWindowPlacement(frame, &wp);
    showCmd = SW_SHOWMAXIMIZED;
  }
  if (place.state == 0 && (place.defaulted || instance->fPlacementGiven[0])) OffsetFromIdenticalWindows(instance, &place.work);
  if (place.state == 0 && !instance->fPlacementGiven[0] && sized) {
    RECT r;
    GetWindowRect(frame, &r);
    if (r.left < place.work.left + (place.work.right - place.work.left) * 2 / 3) KeepWindowInRect(frame, &place.work);
  }
  if (instance->nShowCmd != 0) ShowWindow(frame, showCmd ? showCmd : SW_SHOWNORMAL);
  // The document's icon (the frame shows the program's until then).
  SetWindowDocumentIcon(instance, RequestDocumentIcon(instance));
  UpdateEndSessionWindow(instance, 0);
  RestoreShownPanes(instance);
  return 1;
}

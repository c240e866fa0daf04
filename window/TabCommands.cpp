#include "window/TabCommands.h"

#include "platform/CommandSend.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "shell/SharedMemLink.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "config/EnvSettings.h"
#include "platform/InternalText.h"
#include "shell/EditorWindows.h"
#include "bars/PaneHostWindow.h"
#include "bars/TabBar.h"
#include "shell/TabGroups.h"
#include "window/TabMode.h"
#include "window/TabPanes.h"
#include "window/TabSwitch.h"
#include "window/TaskbarTab.h"
#include "shell/WindowQueries.h"

namespace {

constexpr int kSeparateDialog = 232;
constexpr int kGroupList = 1471;
constexpr int kDialogCancel = -2;
constexpr int kListTextMax = 1030;
constexpr UINT kStringUntitled = 6;

HWND Top(EditorInstance* instance) { return instance->hwndTop ? instance->hwndTop : instance->hwndFrame; }

TarnwickShareMem2ex* View(EditorInstance* instance) { return instance->shared.link.view; }

// The group's windows from the leftmost tab.
int LeftToRight(EditorInstance* instance, HWND* out) {
  int count = 0;
  HWND* list = TabOrderList(instance, &count);
  for (int i = 0; i < count; ++i) out[i] = list[count - 1 - i];
  FreeTabList(list);
  return count;
}

// The other groups' windows as the dialog lists them: display names from the last tab to
// the first, joined by " / ".
void GroupText(EditorInstance* instance, const TAB_GROUP* g, char* out, int size) {
  out[0] = 0;
  char untitled[64];
  LoadStringInternal(kStringUntitled, untitled, sizeof untitled);
  for (int e = 0, n = TabWindowCount(g); e < n; ++e) {
    WindowInfoRecord record;
    if (!GetWindowListInfo(instance, TabWindow(g->order[e]), &record)) break;
    const char* name = record.displayName[0] ? record.displayName : untitled;
    const size_t used = strlen(out);
    if (used + strlen(name) + 3 >= static_cast<size_t>(kListTextMax)) {
      lstrcatA(out, "...");
      break;
    }
    if (e) lstrcatA(out, " / ");
    lstrcatA(out, name);
  }
  (void)size;
}

INT_PTR CALLBACK SeparateTabDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* instance = reinterpret_cast<EditorInstance*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    HWND list = GetDlgItem(dialog, kGroupList);
    const TarnwickShareMem2ex* s = View(instance);
    for (int g = 0; s && g < TAB_GROUP_COUNT; ++g) {
      if (g == instance->nTabGroup || s->tabGroups[g].windowCount <= 0) continue;
      char text[kListTextMax + 8];
      GroupText(instance, &s->tabGroups[g], text, sizeof text);
      WCHAR wide[kListTextMax + 8];
      InternalToWideN(wide, text, kListTextMax + 8);
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), g);
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    InstallDigitSelect(list);
    if (OwnTabWindowCount(instance) > 1) {
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(New separate)"));
      SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(-1));
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    return TRUE;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    if (id == IDOK || (id == kGroupList && HIWORD(wParam) == LBN_DBLCLK)) {
      HWND list = GetDlgItem(dialog, kGroupList);
      const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
      EndDialog(dialog, at < 0 ? kDialogCancel : static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
      return TRUE;
    }
    if (id == IDCANCEL) {
      EndDialog(dialog, kDialogCancel);
      return TRUE;
    }
  }
  return FALSE;
}

// The place a new group's frame takes when none is given: the system's default position
// with the frame's (restored) size.
RECT DefaultFrameRect(HWND top) {
  WINDOWPLACEMENT wp = {sizeof wp};
  GetWindowPlacement(top, &wp);
  RECT size = wp.rcNormalPosition;
  if (!IsZoomed(top)) GetWindowRect(top, &size);
  HWND probe = CreateWindowExW(0, L"static", L"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  RECT r = {0, 0, 0, 0};
  if (probe) {
    GetWindowRect(probe, &r);
    DestroyWindow(probe);
  }
  return {r.left, r.top, r.left + (size.right - size.left), r.top + (size.bottom - size.top)};
}

bool AnyEditorShowsDialog(EditorInstance* instance) {
  HWND windows[EDITOR_LIST_MAX];
  const int n = EnumEditorWindowsByZOrder(instance, windows, EDITOR_LIST_MAX, EDITOR_LIST_MINIMIZED | EDITOR_LIST_UNASKED);
  for (int i = 0; i < n; ++i) {
    HWND top = GetAncestor(windows[i], GA_ROOT);
    if (top && IsWindowVisible(top) && !IsWindowEnabled(top)) return true;
  }
  return false;
}

}  // namespace

void ToggleTabMode(EditorInstance* instance) {
  if (AnyEditorShowsDialog(instance)) {
    ShowMessageEx(instance, "Shown dialog box at any Vessa Editor.\nTo continue, close all dialog box.", nullptr,
                  MB_ICONERROR);
    return;
  }
  instance->config.live.fields.env.TabEdit ^= 1;
  SaveTabEditSettings(&instance->config);
  ResetTabGroups(instance);
  if (HWND resident = GetLiveResidentWindow(instance)) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(resident, WMX_ENV_CHANGED, 0, reinterpret_cast<LPARAM>(instance->hwndFrame), SMTO_ABORTIFHUNG,
                        500, &ignored);
  }
}

void CloseTabsCommand(EditorInstance* instance, int command) {
  HWND windows[TAB_GROUP_WINDOWS];
  const int count = LeftToRight(instance, windows);
  int own = -1;
  for (int i = 0; i < count; ++i)
    if (windows[i] == instance->hwndFrame) own = i;
  HWND close[TAB_GROUP_WINDOWS];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (i == own) continue;
    if (command == CMD_CLOSE_LEFT_TABS && (own < 0 || i > own)) continue;
    if (command == CMD_CLOSE_RIGHT_TABS && (own < 0 || i < own)) continue;
    close[n++] = windows[i];
  }
  TarnwickShareMem2ex* s = View(instance);
  if (!n || !s) return;
  s->exitAllPosition = 0;
  s->exitAllCount = n;
  s->exitAllStarter = TabHandle(instance->hwndFrame);
  for (int i = 0; i < n; ++i) s->exitAllList[i] = TabHandle(close[i]);
  // The windows of the list close one after the other, each passing the close on.
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->exitAllState = 1;
  RunCommandIn(close[0], CMD_CLOSE_AND_PASS_ON, COMMAND_QUEUED);
}

void SeparateTab(EditorInstance* instance, int target, const RECT* position, int keepBackground, int noDialog) {
  if (!TabModeOn(instance)) return;
  TarnwickShareMem2ex* s = View(instance);
  if (!s) return;
  HWND frame = instance->hwndFrame;
  const bool commonFrames = CommonFramesOn(instance);
  bool background = keepBackground != 0;
  if (background && GetForegroundWindow() == Top(instance) && (!commonFrames || OwnFrontWindow(instance) == frame))
    background = false;
  const bool alone = OwnTabWindowCount(instance) <= 1;
  if (alone && IsOutputPaneBusy(instance)) {
    ShowMessageEx(instance, "Can not continue process, bacause processing output pane.", nullptr, MB_ICONERROR);
    return;
  }
  if (target == TAB_TARGET_DECIDE) {
    int others = 0, last = -1;
    for (int g = 0; g < TAB_GROUP_COUNT - 1; ++g)
      if (g != instance->nTabGroup && s->tabGroups[g].windowCount > 0) ++others, last = g;
    if (others == 0) {
      if (alone) return;
      target = TAB_TARGET_NEW;
    } else if (others == 1 && alone) {
      target = last;
    } else if (!noDialog) {
      target = static_cast<int>(AppDialogBoxParam(instance, kSeparateDialog, SeparateTabDialog, reinterpret_cast<LPARAM>(instance)));
      if (target == kDialogCancel) return;
    } else {
      target = alone ? last : TAB_TARGET_NEW;
    }
  }
  const int old = instance->nTabGroup;
  bool newGroup = target == TAB_TARGET_NEW;
  const TAB_GROUP* chosen = newGroup ? nullptr : TabSlotAt(s, target);
  if (!newGroup && (!chosen || chosen->windowCount >= TAB_GROUP_WINDOWS || chosen->windowCount <= 0)) newGroup = true;
  if (newGroup) target = ReserveTabGroup(instance);
  if (target < 0 || target >= TAB_GROUP_FULL) {
    ShowMessageEx(instance, "Limit of tab independence.", nullptr, MB_ICONERROR);
    return;
  }
  ActivateNextTab(instance, 2);
  MoveToTabGroup(instance, target);
  HWND oldFrame = nullptr;
  if (TAB_GROUP* was = TabSlotAt(s, old); commonFrames && was && was->windowCount <= 0) {
    oldFrame = TabWindow(was->commonFrame);
    if (was->memberCount <= 0) was->commonFrame = 0;
    if (oldFrame) SendMessageTimeoutW(oldFrame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_INVISIBLE, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  }
  TAB_GROUP* into = TabSlotAt(s, target);
  if (newGroup) {
    const RECT r = position ? *position : DefaultFrameRect(Top(instance));
    bool madeFrame = false;
    if (commonFrames) {
      HWND resident = GetLiveResidentWindow(instance);
      const bool topmost = (GetWindowLongPtrW(Top(instance), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      HWND common = resident ? RequestCommonFrame(instance, resident, target, topmost) : nullptr;
      if (!common) {
        MoveToTabGroup(instance, old);
        ShowMessageEx(instance, "Error at create common frame.(2)", nullptr, MB_ICONERROR);
        return;
      }
      into->commonFrame = TabHandle(common);
      MoveIntoCommonFrame(instance, common);
      madeFrame = true;
    }
    HWND top = Top(instance);
    if (IsZoomed(top)) ShowWindow(top, SW_RESTORE);
    SetWindowPos(top, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    SetOwnFrontWindow(instance, frame);
    ShowWindow(top, background ? SW_SHOWNOACTIVATE : SW_SHOW);
    ShowWindow(frame, background ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (madeFrame && !background) ActivateEditorWindow(instance, top, nullptr);
  } else if (commonFrames && into) {
    MoveIntoCommonFrame(instance, TabWindow(into->commonFrame));
  }
  if (background) {
    if (into && TabWindowCount(into) == 1) SetOwnFrontWindow(instance, frame);
    if (HWND front = OwnFrontWindow(instance)) SendTabRequest(instance, front, TABSUPD_REFRESHTEXTS, 0);
    SendTabRequest(instance, frame, TABSUPD_REFRESHTEXTS, 0);
    if (!oldFrame && into && TabWindowCount(into) > 1 && OwnFrontWindow(instance) != frame) ShowWindow(frame, SW_HIDE);
  } else {
    SendTabRequest(instance, frame, TABSUPD_SHOWACTIVE, 0);
    ActivateEditorWindow(instance, Top(instance), nullptr);
  }
  CreateTabBar(instance, OwnFrontWindow(instance) == frame);
  instance->program->updateWindowTitle(instance);
  if (oldFrame && IsWindow(oldFrame)) PostMessageW(oldFrame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 0);
}

void MinimiseTab(EditorInstance* instance) {
  if (!TabModeOn(instance)) {
    ShowWindow(Top(instance), SW_MINIMIZE);
    return;
  }
  HWND frame = instance->hwndFrame;
  const bool tabbed = IsTabbedWindow(instance);
  if ((tabbed && OwnFrontWindow(instance) == frame && OwnTabWindowCount(instance) > 1) ||
      (!tabbed && GetForegroundWindow() == Top(instance)))
    ActivateNextTab(instance, 0);
  instance->client.hiddenState = 3;
  TabGroupRemoveWindow(instance, frame);
  if (tabbed) {
    UpdateEndSessionWindow(instance, 1);
    if (instance->client.endSessionWindow) ShowWindow(instance->client.endSessionWindow, SW_SHOWMINNOACTIVE);
    if (OwnTabWindowCount(instance) == 0) {
      TarnwickShareMem2ex* s = View(instance);
      if (s) s->tabMinimise = 1;
      ShowWindow(instance->hwndTop, SW_HIDE);
      if (s) s->tabMinimise = 0;
    }
    ShowWindow(frame, SW_HIDE);
  } else {
    ShowWindow(frame, SW_MINIMIZE);
    if (HWND front = OwnFrontWindow(instance); front && front != frame) PostMessageW(front, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0);
  }
  instance->program->updateWindowTitle(instance);
}

int RunTabCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_TAB_MODE:
      ToggleTabMode(instance);
      return 1;
    case CMD_MINIMIZE_TAB:
      MinimiseTab(instance);
      return 1;
    case CMD_SEPARATE_TAB:
    case CMD_SEPARATE_TAB_NO_DIALOG:
      if (!TabModeOn(instance)) {
        ErrorBeep(instance);
        instance->macroRun.lastResult = 0;
        return 1;
      }
      SeparateTab(instance, TAB_TARGET_DECIDE, nullptr, 0, command == CMD_SEPARATE_TAB_NO_DIALOG);
      return 1;
    case CMD_CLOSE_OTHER_TABS:
    case CMD_CLOSE_LEFT_TABS:
    case CMD_CLOSE_RIGHT_TABS:
      if (TabModeOn(instance)) CloseTabsCommand(instance, command);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}

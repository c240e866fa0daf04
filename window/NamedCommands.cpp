#include "window/NamedCommands.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "config/CommandNumbers.h"
#include "config/MenuDef.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Clipboard.h"
#include "edit/Convert.h"
#include "edit/InsertFile.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/EditorWindows.h"
#include "shell/TabGroups.h"
#include "platform/Messages.h"
#include "shell/WindowWrappers.h"
#include "shell/KeyMacroRecord.h"
#include "window/Dispatch.h"
#include "window/HistoryMenus.h"
#include "window/PopupMenus.h"
#include "window/WindowParts.h"

namespace {

// The editor's first help topic (Help > Help for Vessa Editor, F1).
constexpr int kHelpStartTopic = 49153;

int Result(EditorInstance* instance, int result) {
  instance->macroRun.lastResult = result;
  return 1;
}

// The windows the arrangement and minimise-all place. Outside tab mode the visible, not
// minimised editor windows in stacking order, this one first; in tab mode one a tab group
// (with common frames the frames themselves, from this window's frame on).
int ArrangedWindows(EditorInstance* instance, HWND* out, int capacity) {
  if (!TabModeOn(instance)) return EnumEditorWindowsByZOrder(instance, out, capacity, 0);
  if (CommonFramesOn(instance))
    return EnumEditorWindowsByZOrder(instance, out, capacity, EDITOR_LIST_GROUP_FRAMES | EDITOR_LIST_FROM_TOP);
  return TabGroupFrontWindows(instance, out, capacity, 0);
}

// The top-level windows of the list, each once and in the list's order: a common frame
// and the front tab inside it are one window on the screen.
int TopLevelWindows(const HWND* windows, int n, HWND* out) {
  int count = 0;
  for (int k = 0; k < n; k++) {
    HWND top = GetAncestor(windows[k], GA_ROOT);
    if (!top) continue;
    bool seen = false;
    for (int i = 0; i < count && !seen; i++) seen = out[i] == top;
    if (!seen) out[count++] = top;
  }
  return count;
}

// The tabs of this window's group, hidden ones too, this window first.
int OwnGroupTabs(EditorInstance* instance, HWND* out, int capacity) {
  int n = 0;
  out[n++] = instance->hwndFrame;
  const TAB_GROUP* group = OwnTabSlot(instance);
  const int count = TabWindowCount(group);
  for (int e = 0; e < count && n < capacity; e++) {
    HWND w = TabWindow(group->order[e]);
    if (w != instance->hwndFrame && IsFrameClassWindow(w)) out[n++] = w;
  }
  return n;
}

// Each tab forms a group of its own. The tabs behind go first and this window (entry 0, the
// front) last: a front that left first would hand the front to a tab behind it, which
// then takes the front's place on the screen.
void PartTabs(const HWND* tabs, int n) {
  for (int k = n - 1; k >= 0; k--) SendMessageW(tabs[k], WMX_FRAME_JOINTABGROUP, 0, 0);
}

}  // namespace

int ChangeCaseCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  EditState* e = EditingPart(instance);
  if (!e) return Result(instance, 0);
  if (instance->edit.selection == 1) {
    ClipHost clip;
    FillClipHost(instance, &clip);
    return Result(instance, ConvertSelection(e, &clip, CONVERT_SWAP_CASE));
  }
  ToggleCaseAtCaret(e);
  return Result(instance, 1);
}

int InsertFileCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  EditState* e = EditingPart(instance);
  if (!e) return Result(instance, 0);
  return Result(instance, InsertFileAtCaret(e, &instance->insertFileHost, nullptr, 0));
}

int HelpCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  Unrecord(instance);
  ShowEditorHelpAt(instance, kHelpStartTopic);
  return Result(instance, 1);
}

ArrangeCell ArrangeCellOf(int command, int k, int n, int left, int top, int width, int height, int step, int cx,
                          int cy) {
  ArrangeCell cell = {left, top, width, height, 0};
  if (n < 1) return cell;
  switch (command) {
    case CMD_WINDOW_VERTICAL:
    case CMD_WINDOW_HORIZONTAL: {
      // Entry 0 takes the first band, the others follow from the last entry back.
      const int band = k == 0 ? 0 : n - k;
      if (command == CMD_WINDOW_VERTICAL) {
        cell.y = top + height * band / n;
        cell.cy = height * (band + 1) / n - height * band / n;
      } else {
        cell.x = left + width * band / n;
        cell.cx = width * (band + 1) / n - width * band / n;
      }
      return cell;
    }
    case CMD_WINDOW_CASCADE: {
      // The last entry goes at the corner, entry 0 in front of all, one caption lower.
      const int i = n - 1 - k;
      const int maxCx = width - (n - 1) * step, maxCy = height - (n + 1) * step;
      cell.x = left + i * step;
      cell.y = top + i * step;
      cell.cx = cx > maxCx ? maxCx : cx;
      cell.cy = cy > maxCy ? maxCy : cy;
      cell.keepSize = cell.cx == cx && cell.cy == cy;
      return cell;
    }
    default: {   // tile: row by row in list order
      const int columns = n == 1 ? 1 : n <= 4 ? 2 : n <= 9 ? 3 : 4;
      const int rows = (n + columns - 1) / columns;
      const int row = k / columns, column = k % columns;
      cell.x = left + width * column / columns;
      cell.cx = width * (column + 1) / columns - width * column / columns;
      cell.y = top + height * row / rows;
      cell.cy = height * (row + 1) / rows - height * row / rows;
      return cell;
    }
  }
}

int ArrangeWindowsCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  Unrecord(instance);
  HWND top = instance->hwndFrame ? GetAncestor(instance->hwndFrame, GA_ROOT) : nullptr;
  if (!top) return Result(instance, 0);
  MONITORINFO monitor = {sizeof monitor};
  if (!GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor)) return Result(instance, 0);
  const RECT& work = monitor.rcWork;
  HWND listed[EDITOR_LIST_MAX], windows[EDITOR_LIST_MAX];
  int n = TopLevelWindows(listed, ArrangedWindows(instance, listed, EDITOR_LIST_MAX), windows);
  // Every tab in one group: the tabs are laid out each as a window of its own, each then
  // in a group of its own (with common frames they part first and their frames are placed).
  HWND parted[EDITOR_LIST_MAX];
  int partAfter = 0;
  if (TabModeOn(instance) && n <= 1) {
    const int tabs = OwnGroupTabs(instance, parted, EDITOR_LIST_MAX);
    if (tabs > 1 && CommonFramesOn(instance)) {
      PartTabs(parted, tabs);
      n = TopLevelWindows(listed, ArrangedWindows(instance, listed, EDITOR_LIST_MAX), windows);
    } else if (tabs > 1) {
      n = TopLevelWindows(parted, tabs, windows);
      partAfter = tabs;
    }
  }
  if (n < 1) return Result(instance, 0);
  const int step = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  HideCaret(instance->hwndClient);
  for (int k = 0; k < n; k++) {
    HWND window = windows[k];
    RestoreFromMaximized(window);
    RECT now = {};
    GetWindowRect(window, &now);
    const ArrangeCell cell = ArrangeCellOf(command, k, n, work.left, work.top, work.right - work.left,
                                           work.bottom - work.top, step, now.right - now.left, now.bottom - now.top);
    AppSetWindowPos(window, nullptr, cell.x, cell.y, cell.cx, cell.cy, SWP_NOACTIVATE | SWP_NOZORDER);
    if (window != top) PlaceBehindTopmostAware(window, top);
  }
  PartTabs(parted, partAfter);
  ShowCaret(instance->hwndClient);
  UpdateCaret(&instance->caret, 0);
  return Result(instance, 1);
}

int MinimizeAllCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  HWND listed[EDITOR_LIST_MAX], windows[EDITOR_LIST_MAX];
  const int n = TopLevelWindows(listed, ArrangedWindows(instance, listed, EDITOR_LIST_MAX), windows);
  for (int k = 0; k < n; k++) AppShowWindow(windows[k], SW_MINIMIZE);
  return Result(instance, n > 0);
}

int OpenFolderItemCommand(EditorInstance* instance, uint16_t command, uint16_t*) {
  Unrecord(instance);
  char folder[1040] = "";
  FileDialogHost* host = instance->fileDialog.host;
  if (command == CMD_MACRO_FILE_FOLDER) {
    if (host && host->macroFolder) host->macroFolder(host, folder);
  } else if (command == CMD_SETTING_FILE_FOLDER) {
    if (host && host->settingsFolder) host->settingsFolder(host, folder);
  } else {
    FolderHistoryEntry(instance, command - CMD_FOLDER_HISTORY_FIRST, folder, sizeof folder);
  }
  if (!folder[0]) return Result(instance, 0);
  char previous[sizeof instance->currentDirectory];
  lstrcpynA(previous, instance->currentDirectory, sizeof previous);
  if (!SetCurrentDirectoryText(folder)) {
    ShowMessage(instance, "Not found folder.");
    return Result(instance, 0);
  }
  char document[sizeof instance->edit.docPath];
  lstrcpynA(document, instance->edit.docPath, sizeof document);
  lstrcpynA(instance->currentDirectory, folder, sizeof instance->currentDirectory);
  ExecuteCommand(instance, CMD_OPEN);
  // Nothing opened here (cancelled, or opened in another window): the folder goes back.
  if (strcmp(document, instance->edit.docPath) == 0) {
    lstrcpynA(instance->currentDirectory, previous, sizeof instance->currentDirectory);
    if (previous[0]) SetCurrentDirectoryText(previous);
  }
  return 1;
}

int ConvertMenuCommand(EditorInstance* instance, uint16_t, uint16_t*) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return Result(instance, 0);
  for (const MenuListItem* item = DynamicMenuList(MENU_CONVERT_LIST); item && item->id; ++item) {
    if (item->id == MENU_SEPARATOR) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuText(menu, MF_STRING, item->id, item->text);
  }
  ReclaimFocus(instance);
  const bool byMouse = (GetKeyState(VK_RBUTTON) & 0x8000) != 0 || instance->client.contextMenu;
  POINT at = {};
  PopupMenuPosition(instance, byMouse ? 1 : 0, &at, 0, GetSystemMetrics(SM_CYMENU) * GetMenuItemCount(menu));
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | (byMouse ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON), at.x, at.y, 0,
      instance->hwndFrame, nullptr));
  DestroyMenu(menu);
  if (!chosen) return Result(instance, 0);
  ExecuteCommand(instance, static_cast<uint16_t>(chosen));
  return 1;
}

int NothingCommand(EditorInstance*, uint16_t, uint16_t*) { return 1; }

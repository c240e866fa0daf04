// The commands of the resident window (WM_COMMAND and WM_SYSCOMMAND share one table): the
// few editor commands it runs for the user from its menus, the window commands it passes
// to the topmost editor window, and its own (always on top, the clipboard history, close).
#include <windows.h>
#include <shlobj.h>
#include <string.h>

#include "shell/AppShell.h"
#include "platform/CommandSend.h"
#include "window/WindowParts.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/SettingsContext.h"
#include "app/ClipHistoryWatch.h"
#include "shell/CommandLine.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "app/Resident.h"
#include "app/ResidentInt.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNumbers.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "search/GrepHandOver.h"
#include "window/Dispatch.h"
#include "window/WindowServices.h"

namespace {

bool InRange(UINT command, UINT first, UINT last) { return command >= first && command <= last; }

// The commands that show a dialog of this thread; one at a time.
bool OpensDialog(UINT command) {
  return command == CMD_OPEN || command == CMD_GREP || InRange(command, CMD_FOLDER_HISTORY_FIRST, CMD_FOLDER_HISTORY_LAST) ||
         command == CMD_MACRO_FILE_FOLDER || command == CMD_SETTING_FILE_FOLDER;
}

bool RunsHere(UINT command) {
  return OpensDialog(command) || command == CMD_NEW || command == CMD_RESTORE_DESKTOP ||
         InRange(command, CMD_FILE_HISTORY_FIRST, CMD_FILE_HISTORY_FIRST + 19);
}

bool PassedOn(UINT command) {
  switch (command) {
    case CMD_EXIT_ALL:
    case CMD_WINDOW_VERTICAL:
    case CMD_WINDOW_HORIZONTAL:
    case CMD_WINDOW_CASCADE:
    case CMD_WINDOW_TILE:
    case CMD_MINIMIZE_ALL:
      return true;
    default:
      return false;
  }
}

// The window the commands for all windows go to: the first editor window below the top
// of the z-order that is its own last active popup (no dialog of its own in front).
HWND TopmostEditorWindow(EditorInstance* instance) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w != instance->hwndFrame && IsEditorWindow(instance, w, false, false) && GetLastActivePopup(w) == w) return w;
  return nullptr;
}

void DocumentsFolder(char* out, int bytes) {
  WCHAR wide[MAX_PATH];
  out[0] = 0;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, wide))) WideToInternalN(out, wide, bytes);
}

// Where the command runs: the shared default folder when one is set, else the folder an
// editor window made current last; a removable drive or a folder that is gone gives the
// user's documents folder.
void ChooseCommandFolder(EditorInstance* instance) {
  TarnwickShareMem2ex* view = instance->shared.link.view;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  char folder[1040] = "";
  if (view && view->defaultFolderKind && view->defaultFolder[0]) lstrcpynA(folder, view->defaultFolder, sizeof folder);
  else if (helper) lstrcpynA(folder, helper->str[0], sizeof helper->str[0]);
  char root[4] = {folder[0], ':', '\\', 0};
  const bool removable = folder[0] && folder[1] == ':' && GetDriveTypeA(root) == DRIVE_REMOVABLE;
  if (removable || !folder[0] || !SetCurrentDirectoryText(folder)) DocumentsFolder(folder, sizeof folder);
  lstrcpynA(instance->currentDirectory, folder, sizeof instance->currentDirectory);
  RestoreCurrentDirectory(instance);
}

LRESULT RunOnResident(EditorInstance* instance, UINT command) {
  if (OpensDialog(command)) {
    if (HWND dialog = OpenDialogOfThread()) {
      AppSetForegroundWindow(dialog);
      if (command != g_resident.lastPassedCommand) ErrorBeep(instance);
      return 1;
    }
    g_resident.lastPassedCommand = static_cast<uint16_t>(command);
  }
  ChooseCommandFolder(instance);
  SetResidentModal(instance, 1);
  if (command == CMD_GREP) {
    if (GREP_STATE* grep = WindowGrep(instance)) GrepCommand(grep, 0, 0);
  } else {
    ExecuteCommand(instance, static_cast<uint16_t>(command));
    instance->fileDialog.path[0] = 0;
  }
  SetResidentModal(instance, 0);
  ResetCurrentDirectory();
  return 0;
}

void ToggleAlwaysOnTop(EditorInstance* instance) {
  TarnwickSharedMem* helper = instance->shared.link.helper;
  HWND window = instance->hwndFrame;
  if (!helper) return;
  helper->residentTopmost = helper->residentTopmost ? 0 : 1;
  CheckMenuItem(GetSystemMenu(window, FALSE), CMD_ALWAYS_ON_TOP, MF_BYCOMMAND | (helper->residentTopmost ? MF_CHECKED : MF_UNCHECKED));
  ShowWindow(window, SW_HIDE);
  if (helper->residentTopmost) StoreResidentPosition(instance);
}

}  // namespace

LRESULT RunResidentCommand(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = instance->hwndFrame;
  g_resident.hotKeyForeground = nullptr;
  const UINT command = message == WM_COMMAND ? LOWORD(wParam) : static_cast<UINT>(wParam);
  if (message == WM_SYSCOMMAND && command >= 0xF000) {
    const UINT system = command & 0xFFF0;
    if (system == SC_MAXIMIZE || system == SC_RESTORE) return 0;
    return DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
  }
  if (RunsHere(command)) return RunOnResident(instance, command);
  if (PassedOn(command)) {
    if (HWND target = TopmostEditorWindow(instance)) RunCommandIn(target, command, COMMAND_QUEUED);
    return 0;
  }
  switch (command) {
    case CMD_ENVIRONMENT:
      // The resident process's own environment: the host value tells the pages so.
      SetResidentModal(instance, 1);
      OpenEnvironmentDialog(ContextOfInstance(instance), window, ENV_PAGE_LAST_SHOWN, 1);
      SetResidentModal(instance, 0);
      return 0;
    case CMD_ABOUT:
      SetResidentModal(instance, 1);
      ShowAboutBox(instance);
      SetResidentModal(instance, 0);
      return 0;
    case CMD_ALWAYS_ON_TOP:
      ToggleAlwaysOnTop(instance);
      return 0;
    case CMD_CLIPBOARD_HISTORY:
      ClipHistoryDialogCommand(instance);
      return 0;
    case CMD_HANG_CHECKER:
      StartHangChecker();
      return 0;
    case CMD_VERSION_CHECK:
      ExecuteCommand(instance, CMD_VERSION_CHECK);
      return 0;
    case CMD_CLOSE_RESIDENT:
      if (instance->fNoTray) ResidentLeaveTemporary(instance);
      else ResidentClose(instance, 1);
      return 0;
    case CMD_STOP_MACRO:
      if (instance->shared.link.helper && instance->shared.link.helper->macroState && instance->shared.link.view)
        instance->shared.link.view->stopMacros = 1;
      return 0;
    default:
      return DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
  }
}

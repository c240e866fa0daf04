#include "dialogs/SettingsBackup.h"

// Before <commdlg.h>: it needs the OLE types that header brings for the print dialog.
#include "platform/LateBound.h"

#include <commdlg.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "bars/Toolbar.h"
#include "config/EnvSettings.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/Help.h"
#include "dialogs/SettingsContext.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "platform/ShellServices.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/ShellPaths.h"
#include "window/MenuParts.h"

namespace {

const char kDialogShown[] = "Shown dialog box at any Vessa Editor.\nTo continue, close all dialog box.";
const char kNetworkQuestion[] = "It is likely to fail in the network.\nWe will recommend a local disk.\nAre you continue?";
const char kRegeditFailed[] = "error at execute regedit.exe ";
const char kSaved[] = "Environment has been saved.";
const char kRestartAll[] = "Please restart all Vessa Editor and resident Vessa Editor, to save changes.";
const char kNotASettingsCopy[] = "This file is not a settings file of Vessa Editor.";
const char kIniFirstLine[] = "; settings tree of TwRegIni\r\n";
const char kFilter[] = "Vessa Editor reg files(*.twereg;*.reg)\0*.twereg;*.reg\0all files (*.*)\0*.*\0";
constexpr DWORD kSaveFlags = 0x8080E;   // overwrite prompt, no read-only box, keep folder, path must exist, Explorer
constexpr DWORD kOpenFlags = 0x81004;   // no read-only box, file must exist, Explorer

// Another editor window (or this one) that shows a dialog: a visible frame it disabled, or
// one that says it waits in a loop of its own (a macro's box keeps the frame enabled).
bool AnyEditorShowsDialog(EditorInstance* instance) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w) || !IsEditorWindow(instance, w, true, false)) continue;
    if (!IsWindowEnabled(w)) return true;
    DWORD_PTR modal = 0;
    if (SendMessageTimeoutW(w, WMX_PANE_REQUEST, PANEREQ_ISMODAL, 0, SMTO_ABORTIFHUNG, 500, &modal) && modal) return true;
  }
  return false;
}

// 1 to go on. A UNC path or a file on a remote drive is asked about (Vista and later).
int ConfirmNetworkPath(EditorInstance* instance, HWND owner, const char* path) {
  if (!g_fVistaOrLater) return 1;
  bool remote = path[0] == '\\' && path[1] == '\\';
  if (!remote && path[0] && path[1] == ':') {
    const WCHAR root[4] = {(WCHAR)(unsigned char)path[0], L':', L'\\', 0};
    remote = GetDriveTypeW(root) == DRIVE_REMOTE;
  }
  if (!remote) return 1;
  return AppMessageBox(instance, owner, kNetworkQuestion, nullptr, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) ==
                 IDYES
             ? 1
             : 0;
}

int ChooseFile(EditorInstance* instance, int save, char* path, int bytes) {
  path[0] = 0;
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.hwndOwner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  record.lpstrFilter = kFilter;
  record.lpstrFile = path;
  record.nMaxFile = (DWORD)bytes;
  record.lpstrDefExt = "twereg";
  record.lpstrTitle = save ? "Save settings" : "Restore settings";
  record.Flags = save ? kSaveFlags : kOpenFlags;
  return (save ? GetSaveFileNameText(&record) : GetOpenFileNameText(&record)) ? 1 : 0;
}

// The path made absolute: a name the user typed ("/s x.reg") never reaches the registry
// editor as an option. 0 when it does not fit.
int AbsolutePath(const char* path, char* out, int bytes) {
  WIDETEXT wide;
  WCHAR full[MAX_PATH * 2];
  const DWORD n = GetFullPathNameW(WideTextOf(&wide, path), MAX_PATH * 2, full, nullptr);
  if (!n || n >= MAX_PATH * 2) return 0;
  char internal[MAX_PATH * 8];
  if (WideToInternalN(internal, full, sizeof internal) <= 0) return 0;
  return snprintf(out, (size_t)bytes, "%s", internal) < bytes ? 1 : 0;
}

void ReloadEnvironmentEverywhere(EditorInstance* instance) {
  LoadEnvSettings(&instance->config);
  SettingsContext* context = ContextOfInstance(instance);
  ApplyEnvironment(context, 1, 0);
  BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
  ApplyViewConfig(context, 0, 0, 0, 0);
  if (instance->hwndClient) SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  BroadcastToEditors(instance, WMX_CONFIG_CHANGED, 0);
}

// A copy of the INI library's file: it begins with the library's own first line.
bool IsSettingsIniCopy(const char* path) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[64] = "";
  DWORD read = 0;
  ReadFile(file, head, sizeof head - 1, &read, nullptr);
  CloseHandle(file);
  head[read] = 0;
  return strncmp(head, kIniFirstLine, strlen(kIniFirstLine)) == 0;
}

void Backup(EditorInstance* instance, HWND owner, const char* path) {
  SharedMemLink* link = &instance->shared.link;
  if (link->services && link->services->saveDat) link->services->saveDat(link, 1);
  SaveEnvSettings(&instance->config);
  SaveToolbarEnv(&instance->config);
  if (link->helper && link->helper->openFilterSpec[0]) WriteOpenFilterSpec(&instance->config, link->helper->openFilterSpec);
  if (ExportSettingsToFile(path)) AppMessageBox(instance, owner, kSaved, nullptr, MB_ICONINFORMATION);
}

void Restore(EditorInstance* instance, HWND owner, const char* path) {
  char before[MAX_PATH * 2] = "", after[MAX_PATH * 2] = "";
  ReadSettingPath(before, sizeof before);
  if (g_fRegIni && !IsSettingsIniCopy(path)) {
    AppMessageBox(instance, owner, kNotASettingsCopy, nullptr, MB_ICONERROR);
    return;
  }
  // The swap files of the recent-file records belong to the settings that are going: a
  // restored history would name copies of other files.
  const ApplyOps* ops = ApplyOpsOf(ContextOfInstance(instance));
  if (ops && ops->dropRecentFileCaches) ops->dropRecentFileCaches(instance);
  ImportSettingsFromFile(path);   // its own failures are shown by the registry editor
  ReadSettingPath(after, sizeof after);
  SharedMemLink* link = &instance->shared.link;
  if (link->services && link->services->loadDat) link->services->loadDat(link, 1);
  if (instance->hwndFrame && GetMenu(instance->hwndFrame)) LoadMainMenu(instance, 0);
  BroadcastToEditors(instance, WMX_MENU_CHANGED, 0);
  ReloadEnvironmentEverywhere(instance);
  // the toolbars are made again from the restored sets, here and in every editor
  if (instance->toolbar && instance->toolbar->shown && instance->hwndFrame)
    ReloadToolbars(instance->toolbar, instance->hwndFrame);
  BroadcastToEditors(instance, WMX_TOOLBAR_CHANGED, 0);
  RestoreCurrentDirectory(instance);
  if (ops && ops->dropRecentFileCaches) ops->dropRecentFileCaches(instance);
  if (strcmp(before, after) != 0) ShowHelp(ContextOfInstance(instance), BACKUP_RESTORE_HELP_TOPIC);
  // Whether tab windows share a frame is fixed for as long as any editor runs.
  const int commonFrames = instance->config.live.fields.env.TabEditCommFrameInv ? 0 : 1;
  if (link->view && commonFrames != (link->view->tabEditCommFrame ? 1 : 0))
    AppMessageBox(instance, owner, kRestartAll, nullptr, MB_ICONINFORMATION);
}

}  // namespace

int RegeditExportArguments(const char* path, const char* rootPath, char* out, int bytes) {
  char full[MAX_PATH * 8];
  if (strchr(path, '"') || !AbsolutePath(path, full, sizeof full)) return 0;
  char root[512];
  snprintf(root, sizeof root, "%s", rootPath);
  size_t n = strlen(root);
  while (n && root[n - 1] == '\\') root[--n] = 0;
  return snprintf(out, (size_t)bytes, "/e \"%s\" HKEY_CURRENT_USER\\%s", full, root) < bytes ? 1 : 0;
}

int RegeditImportArguments(const char* path, char* out, int bytes) {
  char full[MAX_PATH * 8];
  if (strchr(path, '"') || !AbsolutePath(path, full, sizeof full)) return 0;
  return snprintf(out, (size_t)bytes, "\"%s\"", full) < bytes ? 1 : 0;
}

void RegeditPath(char* out, int bytes) {
  WCHAR folder[MAX_PATH] = L"";
  GetWindowsDirectoryW(folder, MAX_PATH);
  char internal[MAX_PATH * 4];
  WideToInternalN(internal, folder, sizeof internal);
  snprintf(out, (size_t)bytes, "%s\\regedit.exe", internal);
}

int RunProgramAndWait(const char* program, const char* arguments) {
  WIDETEXT wideProgram, wideArguments;
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = WideTextOf(&wideProgram, program);
  info.lpParameters = WideTextOf(&wideArguments, arguments);
  info.nShow = SW_SHOWNORMAL;
  // Bound by name on first use: the program imports nothing of shell32 for this alone.
  typedef BOOL(WINAPI * ShellExecuteExFn)(SHELLEXECUTEINFOW*);
  static ShellExecuteExFn execute = nullptr;
  if (!execute) {
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell) execute = reinterpret_cast<ShellExecuteExFn>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")));
  }
  if (!execute || !execute(&info) || !info.hProcess) {
    PlatformMessageBoxA(nullptr, kRegeditFailed, nullptr, MB_ICONERROR | MB_SETFOREGROUND);
    return 0;
  }
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  SetCursor(previous);
  return 1;
}

void SettingsIniPath(char* out, int bytes) {
  // Beside the library that is bound (the program folder's, or a test's copy).
  char folder[MAX_PATH * 2] = "";
  WCHAR module[MAX_PATH] = L"";
  if (HMODULE library = GetModuleHandleW(L"TwRegIni.dll")) GetModuleFileNameW(library, module, MAX_PATH);
  if (WCHAR* slash = wcsrchr(module, L'\\')) {
    slash[1] = 0;
    WideToInternalN(folder, module, sizeof folder);
  } else {
    GetProgramFolder(folder);
  }
  snprintf(out, (size_t)bytes, "%sTwRegIni.ini", folder);
}

int ExportSettingsToFile(const char* path) {
  if (g_fRegIni) {
    char ini[MAX_PATH * 2];
    SettingsIniPath(ini, sizeof ini);
    return CopyFileText(ini, path, FALSE) ? 1 : 0;
  }
  char program[MAX_PATH * 2], arguments[MAX_PATH * 10];
  if (!RegeditExportArguments(path, SettingsRootPath(), arguments, sizeof arguments)) return 0;
  RegeditPath(program, sizeof program);
  return RunProgramAndWait(program, arguments);
}

int ImportSettingsFromFile(const char* path) {
  if (g_fRegIni) {
    if (!IsSettingsIniCopy(path)) return 0;
    char ini[MAX_PATH * 2];
    SettingsIniPath(ini, sizeof ini);
    return CopyFileText(path, ini, FALSE) ? 1 : 0;
  }
  char program[MAX_PATH * 2], arguments[MAX_PATH * 10];
  if (!RegeditImportArguments(path, arguments, sizeof arguments)) return 0;
  RegeditPath(program, sizeof program);
  return RunProgramAndWait(program, arguments);
}

INT_PTR CALLBACK BackupRestoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CheckRadioButton(dialog, IDC_BACKUP_SAVE, IDC_BACKUP_RESTORE, IDC_BACKUP_SAVE);
      if (g_fVistaOrLater) SendDlgItemMessageW(dialog, IDOK, BCM_SETSHIELD, 0, TRUE);
      BeginMsgFilterHook();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndMsgFilterHook();
          EndDialog(dialog, IsDlgButtonChecked(dialog, IDC_BACKUP_RESTORE) == BST_CHECKED ? IDC_BACKUP_RESTORE
                                                                                           : IDC_BACKUP_SAVE);
          return TRUE;
        case IDCANCEL:
          EndMsgFilterHook();
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_BACKUP_HELP: {
          EditorInstance* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrA(dialog, DWLP_USER));
          if (instance) ShowHelp(ContextOfInstance(instance), BACKUP_RESTORE_HELP_TOPIC);
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void BackupRestoreEnvironment(EditorInstance* instance) {
  HWND owner = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (AnyEditorShowsDialog(instance)) {
    AppMessageBox(instance, owner, kDialogShown, nullptr, MB_ICONERROR);
    return;
  }
  const INT_PTR choice = AppDialogBoxParam(instance, IDD_BACKUP_RESTORE, BackupRestoreDialogProc, (LPARAM)instance);
  if (choice != IDC_BACKUP_SAVE && choice != IDC_BACKUP_RESTORE) return;
  const int save = choice == IDC_BACKUP_SAVE;
  char path[MAX_PATH * 2];
  if (!ChooseFile(instance, save, path, 259)) return;
  if (!ConfirmNetworkPath(instance, owner, path)) return;
  if (save) Backup(instance, owner, path);
  else Restore(instance, owner, path);
}

#include "setup/SetupUninstall.h"

#include <initializer_list>
#include <stdio.h>
#include <tlhelp32.h>
#include <string.h>

#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupAssoc.h"
#include "setup/SetupFiles.h"
#include "setup/SetupIds.h"
#include "setup/SetupShell.h"
#include "setup/SetupState.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

const char kMachineSettings[] = "SOFTWARE\\Orvande\\Tarnwick";

// Deletes every file of the folder that matches the pattern; atReboot: one that cannot be
// deleted goes at the next restart.
void DeleteMatching(const char* folder, const char* pattern, int atReboot) {
  char search[1200];
  SetupJoinPath(search, sizeof search, folder, pattern);
  FINDDATATEXT found;
  HANDLE h = FindFirstFileText(search, &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char path[1200];
    SetupJoinPath(path, sizeof path, folder, found.cFileName);
    if (!DeleteFileText(path) && atReboot) DeleteFileAtReboot(path);
  } while (FindNextFileText(h, &found));
  FindClose(h);
}

void SameFolderForm(char* folder) {
  while (CutTrailingBackslash(folder)) {
  }
}

void DeleteInstalledFiles() {
  char self[1040];
  GetModuleFileNameText(nullptr, self, sizeof self);
  int recorded[SETUP_FILE_COUNT];
  int hasRecord = ReadInstalledFiles(recorded);
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) {
    const SETUPFILE& file = SetupFiles[i];
    if (hasRecord && !recorded[i]) continue;
    const char* name = SetupFileName(&file);
    char path[1200];
    SetupJoinPath(path, sizeof path, g_Setup.installFolder, name);
    if (CompareNoCase(path, self) == 0) continue;
    if (DeleteFileText(path)) continue;
    DWORD error = GetLastError();
    // A file the installation never had is nothing to report.
    if (file.copyState == SETUPCOPY_LOCKED || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
    char text[400];
    snprintf(text, sizeof text, "%s%s", name, LoadResString(IDS_DELETE_ERROR));
    SetupMessageBox(nullptr, text, nullptr, MB_OK);
  }
  DeleteHangLibrary(g_Setup.installFolder);
  char temp[1040];
  if (GetTempPathText(sizeof temp, temp)) {
    CutTrailingBackslash(temp);
    DeleteMatching(temp, "TarnwickClipHistOf_*.txt", 0);
  }
  DeleteMatching(g_Setup.installFolder, "TarnwickClipHistOf_*.txt", 0);
  DeleteMatching(g_Setup.installFolder, "TwShellEx.dll*", 1);
  DeleteMatching(g_Setup.installFolder, "TwShellEx64.dll*", 1);
  DeleteFileAtReboot(self);
}

// The first process starts this one and ends; its program file, one of the installed
// files, cannot be deleted before it has. Waits a bounded time for the process that
// started this one.
void WaitForStartingProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  DWORD self = GetCurrentProcessId(), parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  CloseHandle(snapshot);
  HANDLE process = parent ? OpenProcess(SYNCHRONIZE, FALSE, parent) : nullptr;
  if (!process) return;
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
}

// Copies the running program into the Windows system folder and starts the copy with
// "/R" and the install folder. The Uninstall entry stays until the copy has removed the
// files: the copy reads there which folder and files the installation recorded. false
// (GetLastError tells why) when the copy could not be made or started.
bool StartRemovalCopy() {
  char self[1040], system[MAX_PATH * 2], copy[1200];
  GetModuleFileNameText(nullptr, self, sizeof self);
  WCHAR systemWide[MAX_PATH];
  UINT n = GetSystemDirectoryW(systemWide, MAX_PATH);
  if (!n || n >= MAX_PATH) return false;
  WideToInternalN(system, systemWide, sizeof system);
  SetupJoinPath(copy, sizeof copy, system, "TWSETUP.EXE");
  if (!CopyFileText(self, copy, FALSE)) return false;
  char command[2400];
  snprintf(command, sizeof command, "\"%s\" /R%s", copy, g_Setup.setupFolder);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessText(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool RunsFromCdRom() {
  char self[1040];
  GetModuleFileNameText(nullptr, self, sizeof self);
  if (strlen(self) < 3 || self[1] != ':') return false;
  char root[4] = {self[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_CDROM;
}

}  // namespace

int IsProcessElevated() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return ok && elevation.TokenIsElevated;
}

int IsRecordedInstallFolder(const char* folder) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char location[1040];
  SetupReadSettingText(key, "InstallLocation", location, sizeof location);
  RegCloseKey(key);
  char given[1040];
  CopyTextBounded(given, folder, sizeof given);
  SameFolderForm(location);
  SameFolderForm(given);
  return location[0] && CompareNoCase(location, given) == 0;
}

int Is32BitVersionInstalled() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return 0;
  RegCloseKey(key);
  return 1;
}

void DeleteSettingsTrees() {
  char root[200];
  CopyTextBounded(root, g_SetupPlaces.settingsRootPath, sizeof root);
  CutTrailingBackslash(root);
  DeleteKeyTree(g_SetupPlaces.userRoot, root, 0);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineSettings, 0);
  DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Orvande\\Tarnwick", 0);
  DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Wow6432Node\\Orvande\\Tarnwick", 0);
}

void DeleteRecentTempFiles() {
  // The paths come from the user's own recent-file list, which the user can write: with
  // raised rights they would let the user pick any file for deletion.
  if (IsProcessElevated()) return;
  HKEY key = OpenSetupSettingsKey("Tarnwick.dat", 0);
  if (!key) return;
  // Records beyond the value's length count as empty.
  static RECENT_FILE_RECORD records[20];
  memset(records, 0, sizeof records);
  RegGetBinaryValue(key, "Open", records, sizeof records);
  RegCloseKey(key);
  for (RECENT_FILE_RECORD& record : records) {
    record.swapName[sizeof record.swapName - 1] = 0;
    if (record.swapName[0]) DeleteFileText(record.swapName);
  }
}

void DeleteUninstallEntry() { DeleteKeyTree(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0); }

void DeleteMachineSettings() { DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineSettings, 0); }

void DeleteAllConfiguration() {
  DeleteRecentTempFiles();
  DeleteSettingsTrees();
  UnregisterFileTypes();
  DeleteAllShortcuts();
  RegisterShellExtension(0);
  ApplyViewSourceEditor(0);
  ApplyHtmlEditorList(0);
  NotifyAssociationsChanged();
}

void RunUninstallFolder() {
  DeleteRecentTempFiles();
  int settingsRemoved = 0;
  if (!Is32BitVersionInstalled() ||
      SetupMessageBox(nullptr,
                      "This uninstall program is for delete 64bit version Vessa.\n\n32bit version Vessa was installed in "
                      "your PC.\nIf delete settings, 32bit version Vessa's settings will delete, too.\nAre you sure to "
                      "delete settings?\n\n[Yes] to delete settings.\n[No] to delete installed files only.",
                      "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
    DeleteSettingsTrees();
    UnregisterFileTypes();
    settingsRemoved = 1;
  }
  // With raised rights files go only from the folder the machine's Uninstall entry
  // records, not from whatever folder a command line names.
  bool deleteFiles = !RunsFromCdRom() && (!IsProcessElevated() || IsRecordedInstallFolder(g_Setup.installFolder));
  RegisterShellExtension(0);
  if (deleteFiles) {
    WaitForStartingProcess();
    DeleteInstalledFiles();
  }
  if (settingsRemoved) {
    DeleteAllShortcuts();
    ApplyViewSourceEditor(0);
    ApplyHtmlEditorList(0);
  }
  DeleteUninstallEntry();
  DeleteMachineSettings();
  NotifyAssociationsChanged();
}

INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_Setup.ownerWindow = dialog;
      CenterWindowOnScreen(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_UNINSTALL_YES: {
          if (SetupMessageBox(dialog, LoadResString(IDS_REALLY), "", MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
          CloseRunningEditors();
          if (!StartRemovalCopy()) {
            // Nothing was removed: the user must not take it for a finished removal.
            char text[400];
            snprintf(text, sizeof text, "TWSETUP.EXE%s\nError code = %u", LoadResString(IDS_COPY_ERROR),
                     (unsigned)GetLastError());
            SetupMessageBox(dialog, text, nullptr, MB_OK | MB_ICONERROR);
          }
          g_Setup.ownerWindow = nullptr;
          EndDialog(dialog, 0);
          return 1;
        }
        case IDC_UNINSTALL_NO:
        case IDCANCEL:
          g_Setup.ownerWindow = nullptr;
          EndDialog(dialog, 0);
          return 1;
      }
      return 0;
  }
  return 0;
}

INT_PTR CALLBACK UninstallFolderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HandleWorkDialog(dialog, message, wParam, [](HWND) { RunUninstallFolder(); }, 1);
}

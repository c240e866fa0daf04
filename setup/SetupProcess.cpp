#include "setup/SetupProcess.h"

#include <shellapi.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "setup/SetupAssoc.h"
#include "setup/SetupIds.h"
#include "setup/SetupShell.h"
#include "setup/SetupState.h"
#include "setup/SetupUninstall.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

void SetResult(char* text, const char* value) { CopyTextBounded(text, value, 300); }

void SetInstallResult() {
  SetResult(g_Setup.resultText1, g_Setup.copyFailed ? "Install maybe not completed." : LoadResString(IDS_INSTALL_COMPLETE));
}

// Reads the editor's file version a.b.c.d; false without the version library or resource.
bool ReadEditorVersion(const char* program, DWORD parts[4]) {
  HMODULE version = LoadLibraryA("version.dll");
  if (!version) return false;
  using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  // The wide forms: the program's path is internal text and may hold any character.
  InfoFn info = reinterpret_cast<InfoFn>(GetProcAddress(version, "GetFileVersionInfoW"));
  QueryFn query = reinterpret_cast<QueryFn>(GetProcAddress(version, "VerQueryValueW"));
  bool ok = false;
  if (info && query) {
    static char block[16384];
    WIDETEXT path;
    if (info(WideTextOf(&path, program), 0, sizeof block, block)) {
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT size = 0;
      if (query(block, L"\\", reinterpret_cast<void**>(&fixed), &size) && fixed && size >= sizeof *fixed) {
        parts[0] = HIWORD(fixed->dwFileVersionMS);
        parts[1] = LOWORD(fixed->dwFileVersionMS);
        parts[2] = HIWORD(fixed->dwFileVersionLS);
        parts[3] = LOWORD(fixed->dwFileVersionLS);
        ok = true;
      }
    }
  }
  FreeLibrary(version);
  return ok;
}

void WriteText(HKEY key, const char* name, const char* text) { SetupWriteSettingText(key, name, text); }

}  // namespace

void FormatDisplayVersion(DWORD a, DWORD b, DWORD c, DWORD d, char* text, int size) {
  if (d >= 99) {
    snprintf(text, (size_t)size, "%u.%u%u", (unsigned)a, (unsigned)b, (unsigned)c);
    return;
  }
  // The Greek beta as internal text: 0x83 0xC0 under code page 932, an escape elsewhere.
  const WCHAR beta = 0x03B2;
  char betaText[8];
  *WideToInternal(betaText, &beta, 1) = 0;
  snprintf(text, (size_t)size, "%u.%u%u%s%u", (unsigned)a, (unsigned)b, (unsigned)c, betaText, (unsigned)d);
}

DWORD GetSettingsVersion() {
  HKEY root = OpenSetupSettingsKey(nullptr, 0);
  if (!root) return 0;
  DWORD value = (DWORD)SetupReadSettingInt(root, "RegVer", 0);
  RegCloseKey(root);
  return value;
}

void NewInstallExEnv2(unsigned char block[NEW_INSTALL_EXENV2_BYTES]) {
  memset(block, 0, NEW_INSTALL_EXENV2_BYTES);
  for (int i : {0, 6, 10, 11, 38}) block[i] = 1;
  block[12] = 0x10;
}

void WriteUninstallEntry() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  char text[1400];
  // Quoted: the system's list of programs runs this line as it stands, and an install
  // folder with blanks must still name the setup program.
  snprintf(text, sizeof text, "\"%s\\twsetup.exe\" /R", g_Setup.installFolder);
  WriteText(key, "UninstallString", text);
  WriteText(key, "InstallLocation", g_Setup.installFolder);
  char program[1200];
  EditorProgramPath(program, sizeof program);
  WriteText(key, "DisplayIcon", program);
  DWORD parts[4];
  if (ReadEditorVersion(program, parts)) {
    char version[80];
    FormatDisplayVersion(parts[0], parts[1], parts[2], parts[3], version, sizeof version);
    WriteText(key, "DisplayVersion", version);
    char name[200];
    snprintf(name, sizeof name, "%s (%s)", "Vessa Editor 64", version);
    WriteText(key, "DisplayName", name);
  }
  WriteText(key, "Publisher", "Orvande Corporation");
  RegCloseKey(key);
}

void ApplyShortcutsAndEntries() {
  const SETUP_OPTIONS& o = g_Setup.options;
  if (o.startMenu) {
    ShortcutOperation(SHELLFOLDER_PROGRAMS, SHORTCUT_DELETE);
    ShortcutOperation(SHELLFOLDER_COMMON_PROGRAMS, SHORTCUT_CREATE);
  }
  if (o.desktop) {
    ShortcutOperation(SHELLFOLDER_DESKTOP, SHORTCUT_DELETE);
    ShortcutOperation(SHELLFOLDER_COMMON_DESKTOP, SHORTCUT_CREATE);
  }
  if (o.sendTo) ShortcutOperation(SHELLFOLDER_SENDTO, SHORTCUT_CREATE);
  if (g_Setup.mode == SETUPMODE_NEW) {
    ShortcutOperation(SHELLFOLDER_STARTUP, SHORTCUT_DELETE);
    ShortcutOperation(SHELLFOLDER_COMMON_STARTUP, SHORTCUT_DELETE);
    if (o.resident) ShortcutOperation(SHELLFOLDER_STARTUP, SHORTCUT_CREATE);
  } else if (o.startup) {
    ShortcutOperation(SHELLFOLDER_STARTUP, SHORTCUT_CREATE);
  }
  WriteUninstallEntry();
  RegisterShellExtension(o.contextMenu);
}

void ApplyNewInstallOptions() {
  const SETUP_OPTIONS& o = g_Setup.options;
  MarkInstallationDone();
  HKEY env = OpenSetupSettingsKey("Env", 1);
  if (env) {
    SetupWriteSettingInt(env, "Resident", o.resident);
    SetupWriteSettingInt(env, "ResidentHotkey", o.useHotkey ? o.hotkey : 0);
    RegDeleteValueA(env, "DefaultKeyFile");
    if (o.keyAssign == 2) SetupWriteSettingText(env, "DefaultKeyFile", "old.key");
    else if (o.keyAssign == 3) SetupWriteSettingText(env, "DefaultKeyFile", "vzlike.key");
    SetupWriteSettingInt(env, "StatusBar", 1);
    SetupWriteSettingInt(env, "CacheMax", o.level.cacheMaxMB);
    SetupWriteSettingInt(env, "LeaveTemp", o.level.leaveTemp);
    SetupWriteSettingInt(env, "PreExec", o.level.fastLaunchCount != 0);
    SetupWriteSettingInt(env, "PreExecMax", o.level.fastLaunchCount ? o.level.fastLaunchCount : 3);
    SetupWriteSettingInt(env, "UndoBuffer", o.level.undoBufferKB);
    SetupWriteSettingInt(env, "ClipHist", o.level.clipHistKB);
    SetupWriteSettingInt(env, "HistOpenRecycleEncode", 2);
    unsigned char block[NEW_INSTALL_EXENV2_BYTES];
    NewInstallExEnv2(block);
    RegMergeBinaryValue(env, "ExEnv2", block, sizeof block);
    RegCloseKey(env);
  }
  if (o.associate) {
    ReregisterFileTypes();
  } else {
    UnregisterFileTypes();
    NotifyAssociationsChanged();
  }
  ApplyShortcutsAndEntries();
  if (o.sourceViewer || o.sourceViewer != o.sourceViewerAtStart) ApplyViewSourceEditor(o.sourceViewer);
  ApplyHtmlEditorList(o.htmlEditorList);
}

void RunProcessing() {
  g_Setup.resultText1[0] = 0;
  g_Setup.resultText2[0] = 0;
  const SETUP_OPTIONS& o = g_Setup.options;
  switch (g_Setup.mode) {
    case SETUPMODE_NEW:
      ApplyNewInstallOptions();
      SetInstallResult();
      if (!g_Setup.easy) SetResult(g_Setup.resultText2, LoadResString(IDS_CHANGE_LATER));
      break;
    case SETUPMODE_REINSTALL:
    case SETUPMODE_MOVE:
      ApplyShortcutsAndEntries();
      if (o.sourceViewer || o.sourceViewer != o.sourceViewerAtStart) ApplyViewSourceEditor(o.sourceViewer);
      ApplyHtmlEditorList(o.htmlEditorList);
      RefreshAssociationIcons();
      RefreshPinnedShortcut(0);
      RefreshPinnedShortcut(1);
      SetInstallResult();
      break;
    case SETUPMODE_DELSETTINGS:
      DeleteAllConfiguration();
      SetResult(g_Setup.resultText1, LoadResString(IDS_DELETE_CONFIG_COMPLETE));
      break;
    case SETUPMODE_ASSOC:
      ReregisterFileTypes();
      SetResult(g_Setup.resultText1, LoadResString(IDS_ASSOC_COMPLETE));
      break;
    case SETUPMODE_UNINSTALLDIR:
      SetResult(g_Setup.resultText1, LoadResString(IDS_UNINSTALL_COMPLETE));
      SetResult(g_Setup.resultText2, LoadResString(IDS_REBOOT_TO_DELETE));
      break;
    case SETUPMODE_BROWSER:
      ApplyViewSourceEditor(o.sourceViewer);
      ApplyHtmlEditorList(o.htmlEditorList);
      SetResult(g_Setup.resultText1, LoadResString(IDS_ASSOC_COMPLETE));
      break;
    case SETUPMODE_SHORTCUT:
      ApplyShortcutsAndEntries();
      SetResult(g_Setup.resultText1, "Completed.");
      break;
  }
}

INT_PTR CALLBACK ProcessingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) g_Setup.resultText1[0] = g_Setup.resultText2[0] = 0;
  return HandleWorkDialog(dialog, message, wParam, [](HWND) { RunProcessing(); }, 0);
}

INT_PTR CALLBACK FinishMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindowOnScreen(dialog);
      SetupApi.SetDlgItemText(dialog, IDC_FINISH_TEXT1, g_Setup.resultText1);
      if (g_Setup.resultText2[0]) SetupApi.SetDlgItemText(dialog, IDC_FINISH_TEXT2, g_Setup.resultText2);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (LOWORD(wParam) == IDOK && (g_Setup.mode == SETUPMODE_NEW || g_Setup.mode == SETUPMODE_MOVE))
          SetupMessageBox(dialog, "Please start Vessa Editor by Start menu or Desktop.", "Vessa Editor",
                          MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
  }
  return 0;
}

INT_PTR CALLBACK DefaultProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindowOnScreen(dialog);
      SetupApi.SetDlgItemText(dialog, IDC_FINISH_TEXT1, g_Setup.resultText1);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_OPEN_CONTROL_PANEL) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = dialog;
        info.lpFile = L"control.exe";
        info.lpParameters = L"/name Microsoft.DefaultPrograms";
        info.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExW(&info) && info.hProcess) CloseHandle(info.hProcess);
        return 1;
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
  }
  return 0;
}

#include "setup/SetupWizard.h"

#include <prsht.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "setup/SetupAssocList.h"
#include "setup/SetupFiles.h"
#include "setup/SetupIds.h"
#include "setup/SetupProcess.h"
#include "setup/SetupShell.h"
#include "setup/SetupState.h"
#include "setup/SetupUninstall.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

const WIZARDPAGE WizardPages[WIZARD_PAGE_COUNT] = {
    {IDD_MAINTENANCE, MaintenancePageProc, 0, 0x30},
    {IDD_WELCOME, WelcomePageProc, 0, 0x01},
    {IDD_SETUP_TYPE, SetupTypePageProc, 0, 0x81},
    {IDD_DESTINATION, DestinationPageProc, WIZSKIP_EASY, 0x91},
    {IDD_RESIDENT, ResidentPageProc, WIZSKIP_EASY, 0x01},
    {IDD_HOTKEY, HotkeyPageProc, WIZSKIP_EASY | WIZSKIP_NOHOTKEY, 0x01},
    {IDD_KEY_ASSIGN, KeyAssignPageProc, WIZSKIP_EASY, 0x01},
    {IDD_OPTIMIZE, OptimizePageProc, WIZSKIP_EASY, 0x01},
    {IDD_ASSOC_CHOICE, AssociateChoicePageProc, 0, 0x01},
    {IDD_ASSOC_LIST, AssociationListPageProc, WIZSKIP_NOASSOC, 0x41},
    {IDD_SHORTCUTS, ShortcutPageProc, WIZSKIP_EASY, 0x1091},
    {IDD_BROWSER, BrowserPageProc, WIZSKIP_EASY, 0x891},
    {IDD_OVERWRITE, OverwriteCheckPageProc, WIZSKIP_EASY | WIZSKIP_NOOVERWRITE, 0x91},
    {IDD_READY, ReadyPageProc, WIZSKIP_NOCOPY, 0x91},
    {IDD_DELETE_SETTINGS1, DeleteSettingsPageProc, WIZSKIP_DELPAGE1, 0x20},
    {IDD_DELETE_SETTINGS2, DeleteSettingsPageProc, WIZSKIP_DELPAGE2, 0x20},
};

namespace {

bool Qualifies(int index, int mode, int skip) {
  return (WizardPages[index].modeMask & mode) && !(WizardPages[index].skipFlags & skip);
}

// The start values of the options, and what the modes that change an installation
// read from the system (steps 1-4 of a wizard run; the silent installation shares them).
void StartWizardRun() {
  g_Setup.skip = WIZARD_START_SKIP;
  g_Setup.easy = 0;
  g_Setup.wizardResult = 0;
  int mode = g_Setup.mode;
  if (mode == SETUPMODE_NEW || mode == SETUPMODE_REINSTALL || mode == SETUPMODE_MOVE) {
    if (g_Setup.detectedFolder[0])
      CopyTextBounded(g_Setup.installFolder, g_Setup.detectedFolder, sizeof g_Setup.installFolder);
    else
      DefaultInstallFolder(g_Setup.installFolder, sizeof g_Setup.installFolder);
  }
  SETUP_OPTIONS& o = g_Setup.options;
  o.resident = 1;
  o.useHotkey = 1;
  o.hotkey = 0x0E48;
  o.keyAssign = 1;
  o.level = OptimizeLevels[2];
  o.associate = 1;
  o.copyToSettingFolder = 1;
  if (mode == SETUPMODE_NEW) {
    o.startMenu = 1, o.desktop = 1, o.sendTo = 0, o.contextMenu = 0, o.startup = 1;
    o.sourceViewer = o.sourceViewerAtStart = 1;
    o.htmlEditorList = o.htmlEditorListAtStart = 1;
  } else {
    o.startMenu = o.desktop = o.sendTo = o.contextMenu = o.startup = 0;
    o.sourceViewer = o.sourceViewerAtStart = 0;
    o.htmlEditorList = o.htmlEditorListAtStart = 0;
  }
  if (mode == SETUPMODE_REINSTALL || mode == SETUPMODE_MOVE || mode == SETUPMODE_SHORTCUT) {
    ReadShortcutChoices(&o);
    o.contextMenu = IsShellExtensionRegistered();
  }
  if (mode == SETUPMODE_REINSTALL || mode == SETUPMODE_MOVE || mode == SETUPMODE_SHORTCUT ||
      mode == SETUPMODE_BROWSER) {
    o.sourceViewer = o.sourceViewerAtStart = IsViewSourceEditorSet();
    o.htmlEditorList = o.htmlEditorListAtStart = FindHtmlEditorEntry(0);
  }
  for (SETUPFILE& file : SetupFiles)
    if (file.copyState == SETUPCOPY_NO) file.copyState = SETUPCOPY_YES;
}

INT_PTR RunDialog(int id, HWND owner, DLGPROC proc) {
  return SetupApi.DialogBoxNoInit(g_Setup.instance, MAKEINTRESOURCEA(id), owner, proc);
}

// After a finished wizard (or the removal of a folder): copy, processing, final message.
INT_PTR RunAfterWizard(HWND owner) {
  INT_PTR last = 0;
  int mode = g_Setup.mode;
  if ((mode == SETUPMODE_NEW || mode == SETUPMODE_REINSTALL || mode == SETUPMODE_MOVE) &&
      !(g_Setup.skip & WIZSKIP_NOCOPY))
    last = RunDialog(IDD_COPY_PROGRESS, owner, CopyProgressDlgProc);
  last = RunDialog(IDD_PROCESSING, owner, ProcessingDlgProc);
  if (g_Setup.vista && mode == SETUPMODE_ASSOC)
    last = RunDialog(IDD_DEFAULT_PROGRAMS, owner, DefaultProgramsDlgProc);
  else
    last = RunDialog(IDD_FINISH, owner, FinishMessageDlgProc);
  return last;
}

}  // namespace

int WizardFirstIndex(int mode) {
  for (int i = 0; i < WIZARD_PAGE_COUNT; ++i)
    if (WizardPages[i].modeMask & mode) return i;
  return 0;
}

int WizardNextIndex(int mode, int skip, int current, int forward) {
  int step = forward ? 1 : -1;
  for (int candidate = current + step; candidate >= 0 && candidate < WIZARD_PAGE_COUNT; candidate += step)
    if (Qualifies(candidate, mode, skip)) return candidate;
  return current;
}

INT_PTR RunSetupWizard(HWND owner) {
  StartWizardRun();
  if (g_Setup.mode == SETUPMODE_UNINSTALL) return RunDialog(IDD_UNINSTALL, owner, UninstallDlgProc);
  INT_PTR last = 0;
  if (g_Setup.mode == SETUPMODE_UNINSTALLDIR) {
    last = RunDialog(IDD_UNINSTALL_FOLDER, owner, UninstallFolderDlgProc);
    g_Setup.wizardResult = 1;
  } else {
    int first = WizardFirstIndex(g_Setup.mode);
    PROPSHEETPAGEA pages[WIZARD_PAGE_COUNT];
    memset(pages, 0, sizeof pages);
    for (int i = 0; i < WIZARD_PAGE_COUNT; ++i) {
      pages[i].dwSize = sizeof pages[i];
      pages[i].hInstance = g_Setup.instance;
      pages[i].pszTemplate = MAKEINTRESOURCEA(WizardPages[i].dialog);
      pages[i].pfnDlgProc = WizardPages[i].proc;
    }
    PROPSHEETHEADERA header;
    memset(&header, 0, sizeof header);
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW | PSH_PROPTITLE;
    header.hwndParent = owner;
    header.hInstance = g_Setup.instance;
    char caption[200];
    CopyTextBounded(caption, LoadResString(IDS_SETUP_CAPTION), sizeof caption);
    header.pszCaption = caption;
    header.nPages = WIZARD_PAGE_COUNT;
    header.nStartPage = (UINT)first;
    header.ppsp = pages;
    g_Setup.wizardFrame = nullptr;
    g_Setup.wizardPage = first;
    INT_PTR r = SetupApi.PropertySheet(&header);
    g_Setup.wizardFrame = nullptr;
    g_Setup.wizardResult = r > 0 ? 1 : 0;
    last = r;
  }
  if (!g_Setup.wizardResult) return last;
  return RunAfterWizard(owner);
}

int RunSilentInstall(const char* folder) {
  char destination[1040];
  CopyTextBounded(destination, folder, sizeof destination);
  int check = CheckDestinationFolder(destination);
  if (UINT refusal = DestinationRefusal(check)) {
    SetupReportSilently(LoadResString(refusal));
    return 0;
  }
  CutTrailingBackslash(destination);
  g_Setup.silent = 1;
  int sameFolder = 0;
  if (DetectInstallation(&sameFolder, g_Setup.detectedFolder, 0)) {
    g_Setup.mode = SETUPMODE_MOVE;
    ReadSettingFolder();
  } else {
    g_Setup.mode = SETUPMODE_NEW;
  }
  StartWizardRun();
  CopyTextBounded(g_Setup.installFolder, destination, sizeof g_Setup.installFolder);
  // What the association page would have shown: the current associations, else the defaults.
  if (!LoadCurrentAssociations()) LoadDefaultAssocList();
  g_Setup.copyFailed = 0;
  CopyAllSetupFiles(nullptr, nullptr, 1);
  RunProcessing();
  g_Setup.silent = 0;
  if (g_Setup.copyFailed) SetupReportSilently("Install maybe not completed.");
  return g_Setup.copyFailed ? 0 : 1;
}

UINT DestinationRefusal(int check) {
  switch (check) {
    case DEST_ROOT: return IDS_DEST_ROOT;
    case DEST_PROGRAM_FILES: return IDS_DEST_PROGRAM_FILES;
    case DEST_NOT_FULL_PATH: return IDS_DEST_NOT_FULL_PATH;
    default: return 0;
  }
}

int CheckDestinationFolder(const char* folder) {
  char path[1048];
  CopyTextBounded(path, folder, 1040);
  AppendBackslash(path);
  if (strlen(path) <= 3) return DEST_ROOT;
  if (_stricmp(path + 1, ":\\Program Files\\") == 0 || _stricmp(path + 1, ":\\Program Files (x86)\\") == 0)
    return DEST_PROGRAM_FILES;
  bool unc = path[0] == '\\' && path[1] == '\\';
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
               path[2] == '\\';
  if (!unc && !drive) return DEST_NOT_FULL_PATH;
  if (DbcsStrChr(path, '%')) return DEST_PERCENT;
  return DEST_OK;
}

void DefaultInstallFolder(char* folder, int size) {
  WCHAR programs[MAX_PATH];
  char base[1040] = "C:";
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programs)))
    WideToInternalN(base, programs, sizeof base);
  CutTrailingBackslash(base);
  snprintf(folder, (size_t)size, "%s\\%s", base, LoadResString(IDS_PRODUCT));
}

// --- the page protocol ---------------------------------------------------------------------

int WizardGoNext(HWND page, int forward) {
  int candidate = WizardNextIndex(g_Setup.mode, g_Setup.skip, g_Setup.wizardPage, forward);
  SendMessageA(g_Setup.wizardFrame, PSM_SETCURSEL, (WPARAM)candidate, 0);
  g_Setup.wizardPage = candidate;
  SetupApi.SetWindowLongPtr(page, DWLP_MSGRESULT, -1);
  return 1;
}

INT_PTR WizardPageNotify(HWND page, NMHDR* header) {
  switch (header->code) {
    case PSN_WIZNEXT: return WizardGoNext(page, 1);
    case PSN_WIZBACK: return WizardGoNext(page, 0);
    case PSN_SETACTIVE:
      SendMessageA(g_Setup.wizardFrame, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
      return 0;
    default: return 0;
  }
}

void WizardPageInit(HWND page) {
  if (g_Setup.wizardFrame) return;
  g_Setup.wizardFrame = GetParent(page);
  CenterWindowOnScreen(g_Setup.wizardFrame);
}

INT_PTR WizardStay(HWND page) {
  SetupApi.SetWindowLongPtr(page, DWLP_MSGRESULT, -1);
  return 1;
}

void SetWizardNextOnly() { PostMessageA(g_Setup.wizardFrame, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT); }
void SetWizardBackFinish() { SendMessageA(g_Setup.wizardFrame, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH); }
void SetWizardFinishOnly() { SendMessageA(g_Setup.wizardFrame, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH); }

/*
 * Turns the command line into one run of the setup. SetupWinMain picks the user's registry root
 * and hands the rest of the line to SetupMain, which fills g_Setup, tests the rights and then runs
 * either one lettered switch or the interactive start. The interactive start finds an existing
 * installation, chooses the wizard's mode from it and gets the running programs closed before the
 * wizard opens. InitSetupPlaces has to run first, because the later steps read their folders, key
 * paths and program name from g_Setup and g_SetupPlaces. Questions go through SetupMessageBox,
 * which answers them itself in a silent run.
 */
#include "setup/SetupState.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupAssoc.h"
#include "setup/SetupIds.h"
#include "setup/SetupProcess.h"
#include "setup/SetupShell.h"
#include "setup/SetupWizard.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

// The one shared state of a run. The wizard pages write their choices into it, and skip, mode and
// installFolder steer what happens after them.
SETUP_STATE g_Setup;

namespace {

// FindWindow reports one window at a time, so CloseRunningEditors searches for this class again
// after each window it has dealt with.
const char kEditorFrameClass[] = "Tarnwick32Class";
// The maker's mail program and its older settings tool; their windows hold files the
// setup replaces.
const char kMailFrameClass[] = "PondlarkFrame";
// This view class and the settings tool's class are not closed by commands. CloseMailProgram only
// waits for them at its end, by asking the user.
const char kMailViewClass[] = "PondlarkOuterView";
const char kSettingsToolClass[] = "Brackfen95";
// The mail program's own commands: close its open documents, then quit.
constexpr WPARAM kMailCloseDocuments = 40157;
constexpr WPARAM kMailQuit = 40085;
// The per-user record of a completed new installation, under the settings root.
const char kInstalledValue[] = "SetupCompleted";

HWND FindEditorFrame() { return SetupApi.FindWindow(kEditorFrameClass, nullptr); }
HWND FindMailFrame() { return SetupApi.FindWindow(kMailFrameClass, nullptr); }

bool StartsNoCaseN(const char* text, const char* prefix) { return _strnicmp(text, prefix, strlen(prefix)) == 0; }

// The administrator test: both keys must take new values and subkeys.
bool CanWriteMachineKeys() {
  // Opening with these rights is the whole test. Nothing is written, and a refusal of either key
  // counts as not being an administrator.
  const REGSAM access = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, access, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "*", 0, access, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The switch "/A", "/L" or "/M": the owner window's handle in decimal.
HWND OwnerOfArgument(const char* argument) { return reinterpret_cast<HWND>((INT_PTR)_strtoi64(argument, nullptr, 10)); }

// The folder of "/R" or "/G": surrounding blanks and double quotes removed.
void FolderOfArgument(const char* argument, char* folder, int size) {
  while (*argument == ' ') ++argument;
  // Works on a copy, because the argument points into the command line itself.
  char buffer[1040];
  CopyTextBounded(buffer, argument, sizeof buffer);
  size_t n = strlen(buffer);
  while (n > 0 && buffer[n - 1] == ' ') buffer[--n] = 0;
  const char* start = buffer;
  // An argument of  "C:\Ed"  with blanks around it loses the blanks first, so the closing quote is
  // the last character here and can be cut; the result is C:\Ed. A pair of quotes with nothing
  // between them gives an empty folder, which the callers treat as no folder.
  if (*start == '"') {
    ++start;
    if (n > 1 && buffer[n - 1] == '"') buffer[n - 1] = 0;
  }
  CopyTextBounded(folder, start, size);
}

// Runs the action of one switch letter and answers the process result. ParseSetupCommandLine has
// already made the letter upper case, so upper case is enough here.
int RunSwitch(const SETUP_COMMAND& command) {
  switch (command.letter) {
    case 'A':
    case 'L':
    case 'M':
      // These three letters open the same wizard and differ only in the mode, which must be set
      // before RunSetupWizard is called.
      g_Setup.mode = command.letter == 'A' ? SETUPMODE_ASSOC : command.letter == 'L' ? SETUPMODE_BROWSER : SETUPMODE_SHORTCUT;
      RunSetupWizard(OwnerOfArgument(command.argument));
      return g_Setup.wizardResult;
    case 'C':
      RefreshAssociationIcons();
      return 1;
    case 'G': {
      char folder[1040];
      FolderOfArgument(command.argument, folder, sizeof folder);
      // With a folder this is the silent installation; without one it only writes the uninstall
      // entry again.
      if (folder[0]) return RunSilentInstall(folder);
      WriteUninstallEntry();
      return 1;
    }
    case 'N':
      if (g_Setup.win7) {
        RefreshPinnedShortcut(0);
        RefreshPinnedShortcut(1);
      }
      return 1;
    case 'P':
      RepairPersistentHandlers();
      return 1;
    case 'R': {
      // Comes before the mode and the folder are touched, so a refusal ends the run with 0 and
      // nothing changed.
      if (!CloseMailProgram(1)) return 0;
      char folder[1040];
      FolderOfArgument(command.argument, folder, sizeof folder);
      if (folder[0]) {
        // A given folder replaces the one from InitSetupPlaces. Without it the removal works on
        // the folder the setup program itself runs from.
        CopyTextBounded(g_Setup.installFolder, folder, sizeof g_Setup.installFolder);
        CutTrailingBackslash(g_Setup.installFolder);
        g_Setup.mode = SETUPMODE_UNINSTALLDIR;
      } else {
        g_Setup.mode = SETUPMODE_UNINSTALL;
      }
      RunSetupWizard(g_Setup.hiddenWindow);
      return 1;
    }
    // Does nothing and answers 0, whereas an unknown letter, or the '?' of a bare slash, answers
    // 1.
    case 'U':
      return 0;
    default:
      return 1;
  }
}

int RunInteractiveSetup() {
  char program[1200];
  // The editor program must lie beside the setup program, since that folder is the source of the
  // copy.
  SetupJoinPath(program, sizeof program, g_Setup.setupFolder, g_Setup.editorExeName);
  if (!FileExists(program)) {
    SetupMessageBox(nullptr, LoadResString(IDS_EDITOR_NOT_FOUND), LoadResString2(IDS_SETUP_CAPTION),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return 0;
  }
  g_Setup.editorWindow = FindEditorFrame();
  int sameFolder = 0;
  if (DetectInstallation(&sameFolder, g_Setup.detectedFolder, 0)) {
    // Started from the installed folder, the setup offers maintenance; started from elsewhere, it
    // installs over or beside what was found.
    g_Setup.mode = sameFolder ? SETUPMODE_MAINTENANCE : SETUPMODE_MOVE;
    // Needs detectedFolder from the call above, because a relative setting path is resolved
    // against it.
    ReadSettingFolder();
  } else {
    g_Setup.mode = SETUPMODE_NEW;
  }
  if (g_Setup.mode == SETUPMODE_MAINTENANCE) {
    // In maintenance the editors are not closed automatically: the user is told to close them and
    // the run ends.
    if (g_Setup.editorWindow) {
      SetupMessageBox(nullptr, LoadResString(IDS_CLOSE_EDITORS), LoadResString2(IDS_SETUP_CAPTION),
                      MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
      return 0;
    }
  } else {
    HWND mail = FindMailFrame();
    if (g_Setup.editorWindow || mail) {
      char question[300];
      BuildCloseQuestion(g_Setup.editorWindow != nullptr, mail != nullptr, question, sizeof question);
      int answer = SetupMessageBox(nullptr, question, LoadResString(IDS_SETUP_CAPTION),
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND);
      // Cancel ends quietly, while No ends with the message that the installation was interrupted.
      // Yes goes on to the closing below.
      if (answer == IDCANCEL) return 0;
      if (answer == IDNO) {
        SetupMessageBox(nullptr, LoadResString(IDS_INSTALL_INTERRUPTED), LoadResString2(IDS_SETUP_CAPTION),
                        MB_OK | MB_SETFOREGROUND);
        return 0;
      }
    }
    if (g_Setup.editorWindow && !CloseRunningEditors()) return 0;
    // Called even when no mail frame was found, because it also looks for the mail view and the
    // settings tool. The 0 leaves out its first question, which has just been asked here.
    if (!CloseMailProgram(0)) return 0;
  }
  RunSetupWizard(nullptr);
  return 1;
}

}  // namespace

// Leaves settingFolder empty when the key or the value is absent. The overwrite page reads that as
// unknown and disables its setting folder box.
void ReadSettingFolder() {
  g_Setup.settingFolder[0] = 0;
  HKEY env = OpenSetupSettingsKey("Env", 0);
  if (!env) return;
  char path[1040];
  SetupReadSettingText(env, "SettingPath", path, sizeof path);
  RegCloseKey(env);
  if (!path[0]) return;
  // A network path or one with a drive letter is taken as it stands. Anything else is relative:
  // "Config" with the detected folder C:\Ed becomes C:\Ed\Config.
  if ((path[0] == '\\' && path[1] == '\\') || path[1] == ':') {
    CopyTextBounded(g_Setup.settingFolder, path, sizeof g_Setup.settingFolder);
  } else {
    snprintf(g_Setup.settingFolder, sizeof g_Setup.settingFolder, "%s\\%s", g_Setup.detectedFolder, path);
  }
}

// ShowLevel uses the trackbar position as the index, so the number of rows must match the range 0
// to 4 set by the optimisation page, which starts at row 2.
const OPTIMIZELEVEL OptimizeLevels[5] = {
    {128, 1, 10, 1024, 999}, {64, 1, 5, 1024, 100}, {32, 1, 3, 512, 100}, {16, 0, 1, 256, 100}, {4, 0, 0, 64, 100},
};

// Splits "/sid:S-1-5 /g C:\Ed" into the sid "S-1-5", the letter 'G' and the argument " C:\Ed",
// with rest pointing at "/g C:\Ed". The argument keeps its leading blank, which FolderOfArgument
// removes. Both pointers refer to the caller's line, so that must outlive them.
void ParseSetupCommandLine(const char* line, SETUP_COMMAND* command, const char** rest) {
  command->sid[0] = 0;
  command->letter = 0;
  command->argument = "";
  if (!line) line = "";
  if (strlen(line) > 4 && StartsNoCaseN(line, "/sid:")) {
    const char* p = line + 5;
    int n = 0;
    while (*p && *p != ' ' && n < (int)sizeof command->sid - 1) command->sid[n++] = *p++;
    // A sid too long for the field is cut, and its remaining characters are skipped so that they
    // are not taken for the switch.
    command->sid[n] = 0;
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    line = p;
  }
  if (rest) *rest = line;
  // Text without a leading slash leaves letter at 0, which SetupMain takes as the interactive
  // start.
  if (line[0] != '/') return;
  char letter = line[1];
  if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
  // A bare "/" has no letter and becomes '?', so it still counts as a switch. Its argument then
  // starts at the terminator and not one character beyond it.
  command->letter = letter ? letter : '?';
  command->argument = letter ? line + 2 : line + 1;
}

// Wraps SetupMain with COM and the choice of the user root. The line is parsed here for the sid;
// SetupMain parses the rest again for the switch.
int SetupWinMain(HINSTANCE instance, const char* commandLine) {
  CoInitialize(nullptr);
  g_SetupPlaces.userRoot = HKEY_CURRENT_USER;
  SETUP_COMMAND command;
  const char* rest = commandLine;
  ParseSetupCommandLine(commandLine, &command, &rest);
  if (command.sid[0]) {
    HKEY user = nullptr;
    // An unknown user keeps the current one.
    if (RegOpenKeyA(HKEY_USERS, command.sid, &user) == ERROR_SUCCESS) g_SetupPlaces.userRoot = user;
  }
  int result = SetupMain(instance, rest);
  // The predefined key was never opened here, so only a root opened for a sid is closed. Resetting
  // the field then keeps it from holding a closed handle.
  if (g_SetupPlaces.userRoot != HKEY_CURRENT_USER) RegCloseKey(g_SetupPlaces.userRoot);
  g_SetupPlaces.userRoot = HKEY_CURRENT_USER;
  CoUninitialize();
  return result;
}

void InitSetupPlaces(HINSTANCE instance) {
  g_Setup.instance = instance;
  g_SetupPlaces.instance = instance;
  DWORD v = GetVersion();
  // GetVersion holds the major number in the lowest byte and the minor in the next. Swapping them
  // gives a value that compares in order: 6.1 becomes 0x601.
  DWORD version = (v & 0xFF) << 8 | ((v >> 8) & 0xFF);
  g_Setup.vista = version >= 0x600;
  g_Setup.win7 = version >= 0x601;
  // False only when the ANSI and the OEM code page are both 932, Japanese Shift-JIS.
  g_fSetupWideApi = GetACP() != 932 || GetOEMCP() != 932;
  SwitchApiToWide();
  char path[1040];
  DWORD n = GetModuleFileNameText(nullptr, path, sizeof path);
  // The program is named TWSETUP.EXE in any case: its folder is the path without the
  // last 12 characters.
  if (n >= 12) path[n - 12] = 0;
  else path[0] = 0;
  // The 12 characters include the backslash: C:\Ed\TWSETUP.EXE has 17, which leaves C:\Ed.
  // SetupJoinPath relies on this, as it adds the backslash itself.
  CopyTextBounded(g_Setup.setupFolder, path, sizeof g_Setup.setupFolder);
  // The start value for runs that name no folder; the destination page or a switch may replace it.
  CopyTextBounded(g_Setup.installFolder, g_Setup.setupFolder, sizeof g_Setup.installFolder);
  g_Setup.settingFolder[0] = 0;
  g_Setup.detectedFolder[0] = 0;
  CopyTextBounded(g_Setup.editorExeName, LoadResString(IDS_EDITOR_EXE), sizeof g_Setup.editorExeName);
  const char* product = LoadResString(IDS_PRODUCT);
  snprintf(g_SetupPlaces.settingsRootPath, sizeof g_SetupPlaces.settingsRootPath, "Software\\Orvande\\%s\\", product);
  snprintf(g_Setup.uninstallKeyPath, sizeof g_Setup.uninstallKeyPath,
           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s", product);
}

// Answers 0 when the run was refused or could not start, otherwise the result of the switch or of
// the interactive setup.
int SetupMain(HINSTANCE instance, const char* commandLine) {
  InitSetupPlaces(instance);
  SETUP_COMMAND command;
  ParseSetupCommandLine(commandLine, &command, nullptr);
  if (!CanWriteMachineKeys()) {
    // A silent installation has nobody to ask, and without these rights it would copy the
    // files and then write none of its entries.
    char folder[1040];
    // The command is parsed before the rights are tested because the answer to missing rights
    // depends on it: a silent installation is refused, any other run may go on if the user
    // insists.
    FolderOfArgument(command.argument, folder, sizeof folder);
    if (command.letter == 'G' && folder[0]) {
      SetupReportSilently("Only a administrator can perform a setup.");
      return 0;
    }
    if (SetupMessageBox(nullptr, "Only a administrator can perform a setup.\nAre you sure?", "",
                        MB_YESNO | MB_SETFOREGROUND) == IDNO)
      return 0;
  }
  if (!g_Setup.assoc.entries) {
    g_Setup.assoc.entries = static_cast<ASSOCENTRY*>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ASSOCENTRY) * ASSOC_LIST_CAPACITY));
    if (!g_Setup.assoc.entries) return 0;
  }
  g_Setup.assoc.count = 0;
  g_Setup.editorWindow = FindEditorFrame();
  // An invisible window that serves as the owner of the removal wizard.
  g_Setup.hiddenWindow = CreateWindowExA(0, "static", "", 0, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  int result = command.letter ? RunSwitch(command) : RunInteractiveSetup();
  if (g_Setup.hiddenWindow) DestroyWindow(g_Setup.hiddenWindow);
  g_Setup.hiddenWindow = nullptr;
  // Freed and set to null together, since the allocation above is made only while the pointer is
  // null.
  TW_FREE(g_Setup.assoc.entries);
  g_Setup.assoc.entries = nullptr;
  g_Setup.assoc.count = 0;
  return result;
}

// Undoes the command line of the uninstall entry. "C:\Ed\TWSETUP.EXE" /R loses its opening quote,
// then the 16 characters of the quoted ending, which leaves C:\Ed. An entry with neither known
// ending is cut at its last path separator.
void InstallFolderOfUninstallString(const char* uninstallString, char* folder, int size) {
  char text[1040];
  const char* start = uninstallString[0] == '"' ? uninstallString + 1 : uninstallString;
  CopyTextBounded(text, start, sizeof text);
  size_t n = strlen(text);
  static const char kPlain[] = "\\TWSETUP.EXE /R";
  static const char kQuoted[] = "\\TWSETUP.EXE\" /R";
  // sizeof counts the terminator, hence the minus 1. The length is tested first so that the
  // comparison cannot start before the text.
  if (n >= sizeof kQuoted - 1 && _stricmp(text + n - (sizeof kQuoted - 1), kQuoted) == 0) {
    text[n - (sizeof kQuoted - 1)] = 0;
  } else if (n >= sizeof kPlain - 1 && _stricmp(text + n - (sizeof kPlain - 1), kPlain) == 0) {
    text[n - (sizeof kPlain - 1)] = 0;
  } else if (char* slash = LastPathSeparator(text)) {
    *slash = 0;
  }
  CopyTextBounded(folder, text, size);
}

// DetectInstallation requires this per-user mark as well as the machine's uninstall entry; without
// it an existing installation counts as new.
void MarkInstallationDone() {
  HKEY root = OpenSetupSettingsKey(nullptr, 1);
  SetupWriteSettingInt(root, kInstalledValue, 1);
  if (root) RegCloseKey(root);
}

// Answers 1 when both records exist and fills folder, which must be as large as
// g_Setup.detectedFolder. extraAccess is added to the rights for the uninstall key only.
int DetectInstallation(int* sameFolder, char* folder, REGSAM extraAccess) {
  folder[0] = 0;
  *sameFolder = 0;
  HKEY root = OpenSetupSettingsKey(nullptr, 0);
  int done = SetupReadSettingInt(root, kInstalledValue, 0);
  if (root) RegCloseKey(root);
  if (!done) return 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, KEY_READ | extraAccess, &key) != ERROR_SUCCESS)
    return 0;
  char command[260];
  SetupReadSettingText(key, "UninstallString", command, sizeof command);
  RegCloseKey(key);
  if (!command[0]) return 0;
  char self[1040];
  DWORD n = GetModuleFileNameText(nullptr, self, sizeof self);
  // Compares just the length of the running program's path, ignoring case, so the closing quote
  // and the switch after it do not matter.
  const char* start = command[0] == '"' ? command + 1 : command;
  *sameFolder = n > 0 && _strnicmp(start, self, n) == 0;
  InstallFolderOfUninstallString(command, folder, sizeof g_Setup.detectedFolder);
  return 1;
}

// Answers 1 once no editor window is left and 0 when the user cancels. Each message has a limit of
// 500 ms, so a hung editor cannot block the setup for good.
int CloseRunningEditors() {
  for (HWND editor = FindEditorFrame(); editor; editor = FindEditorFrame()) {
    DWORD_PTR ignored;
    SendMessageTimeoutA(editor, WMX_HELP_QUIT, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 500, &ignored);
    // A window without an open popup is its own last active popup. An editor with a dialog open is
    // not sent WM_CLOSE; the user is asked to finish there.
    if (GetLastActivePopup(editor) == editor) {
      SendMessageTimeoutA(editor, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 500, &ignored);
      // A window that is still closing is looked at again; one that refuses stays and
      // the loop asks again only through the busy question below.
      for (int i = 0; i < 50 && IsWindow(editor); ++i) Sleep(10);
    } else if (SetupMessageBox(nullptr, "Vessa is under the busy. Please close Vessa yourself.",
                               LoadResString(IDS_SETUP_CAPTION), MB_RETRYCANCEL | MB_TOPMOST) == IDCANCEL) {
      return 0;
    }
  }
  return 1;
}

// Answers 1 when the setup may go on. With forUninstall it first asks whether the mail program may
// be ended; otherwise the caller has asked already.
int CloseMailProgram(int forUninstall) {
  for (HWND mail = FindMailFrame(); mail; mail = FindMailFrame()) {
    char message[400] = "Tarnwick mail is operating. May I right now end it?";
    if (forUninstall &&
        SetupMessageBox(nullptr, message, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
      return 0;
    while (IsWindow(mail)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(mail, &pid);
      // Opened while the window still exists, because its process could not be found through it
      // afterwards. SYNCHRONIZE is needed for the wait below.
      HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
      const char* suffix;
      if (GetLastActivePopup(mail) == mail) {
        PostMessageA(mail, WM_COMMAND, kMailCloseDocuments, 0);
        Sleep(100);
        PostMessageA(mail, WM_COMMAND, kMailQuit, 0);
        // Gives the program up to 15 seconds, looking every 100 ms.
        for (int waited = 0; waited < 15000 && IsWindow(mail); waited += 100) Sleep(100);
        if (!IsWindow(mail)) {
          if (process) {
            // The window disappears before the process ends, and files stay in use until it does,
            // so the process gets a little longer.
            if (WaitForSingleObject(process, 500) != WAIT_OBJECT_0) Sleep(100);
            CloseHandle(process);
          }
          break;
        }
        suffix = "was failed in the end. Please push \"Retry\" button after it ends by hand power.";
      } else {
        suffix = " is working about something. Please push \"Retry\" button after it ends by hand power.";
      }
      // Each pass opens its own handle, so it is closed before the question is asked and the loop
      // starts again.
      if (process) CloseHandle(process);
      char text[600];
      snprintf(text, sizeof text, "%s%s", message, suffix);
      if (SetupMessageBox(nullptr, text, nullptr, MB_RETRYCANCEL | MB_ICONERROR | MB_SYSTEMMODAL) == IDCANCEL) return 0;
    }
  }
  // Retry looks again, Abort answers 0, and Ignore goes on although a window is still there. A
  // silent run gets Ignore and therefore does not loop here.
  while (SetupApi.FindWindow(kMailFrameClass, nullptr) || SetupApi.FindWindow(kMailViewClass, nullptr) ||
         SetupApi.FindWindow(kSettingsToolClass, nullptr)) {
    char text[200];
    snprintf(text, sizeof text, "%s%s.",
             forUninstall ? "To Uninstall Vessa Editor, you should terminnate " : "To install Vessa Editor, you should terminate ",
             "Tarnwick mail");
    int answer = SetupMessageBox(nullptr, text, LoadResString(IDS_SETUP_CAPTION), MB_ABORTRETRYIGNORE | MB_SETFOREGROUND);
    if (answer == IDABORT) return 0;
    if (answer == IDIGNORE) return 1;
  }
  return 1;
}

// With one program the name stands inside the sentence; with both, each gets a line of its own in
// a list. The caller makes sure that at least one is set.
void BuildCloseQuestion(int editor, int mail, char* text, int size) {
  bool both = editor && mail;
  snprintf(text, (size_t)size, "%s%s%s%s",
           both ? "You need to close following application :\n\n" : "You need to close all running ",
           editor ? (both ? " - Vessa Editor\n" : "Vessa Editor") : "",
           mail ? (both ? " - Tarnwick mail\n" : "Tarnwick mail") : "",
           both ? "\nClose them automatically?" : " before installation.\nClose them automatically?");
}

// Puts a backslash between the parts in every case, so folder must come without one at its end. A
// result longer than size is cut.
void SetupJoinPath(char* out, int size, const char* folder, const char* name) {
  snprintf(out, (size_t)size, "%s\\%s", folder, name);
}

void EditorProgramPath(char* path, int size) { SetupJoinPath(path, size, g_Setup.installFolder, g_Setup.editorExeName); }

// Shared procedure of the dialogs that do one piece of work and close themselves. The work runs
// inside the timer message, and the dialog ends as soon as it returns.
INT_PTR HandleWorkDialog(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND dialog), int topmost) {
  switch (message) {
    case WM_INITDIALOG:
      // Message boxes shown without an owner during the work then belong to this dialog. It is
      // cleared before the dialog ends, so that no later box uses a destroyed window.
      g_Setup.ownerWindow = dialog;
      CenterWindowOnScreen(dialog);
      if (topmost) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetTimer(dialog, SETUP_WORK_TIMER, SETUP_WORK_DELAY_MS, nullptr);
      return 1;
    case WM_TIMER:
      if (wParam != SETUP_WORK_TIMER) return 0;
      // Stopped before the work starts: a message box in the work dispatches messages, and a
      // second timer tick would start the work again.
      KillTimer(dialog, SETUP_WORK_TIMER);
      SetForegroundWindow(dialog);
      work(dialog);
      g_Setup.ownerWindow = nullptr;
      EndDialog(dialog, 0);
      return 1;
  }
  return 0;
}

void SetupReportSilently(const char* text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  // A program without a console or a redirected error output may have no handle; the text is then
  // dropped.
  if (!error || error == INVALID_HANDLE_VALUE || !text) return;
  DWORD written = 0;
  WriteFile(error, "TwSetup: ", 9, &written, nullptr);
  WriteFile(error, text, (DWORD)strlen(text), &written, nullptr);
  WriteFile(error, "\n", 1, &written, nullptr);
}

// In a silent run the text goes to the error output and the answer follows from the button set.
// Retry boxes get Cancel, since Retry would repeat a loop that nobody can end.
int SetupMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  if (g_Setup.silent) {
    SetupReportSilently(text);
    // A silent run shows nothing; the answer goes on where the box offers it.
    switch (flags & MB_TYPEMASK) {
      case MB_YESNO:
      case MB_YESNOCANCEL: return IDYES;
      case MB_ABORTRETRYIGNORE: return IDIGNORE;
      case MB_RETRYCANCEL:
      case MB_OKCANCEL: return IDCANCEL;
      default: return IDOK;
    }
  }
  return MessageBoxText(owner ? owner : g_Setup.ownerWindow, text, caption, flags);
}

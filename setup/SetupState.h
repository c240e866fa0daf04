// The setup program's run: its modes, the process-wide state every part of the program
// shares (one job per run, so the state lives for the process), the entry point and its
// command line, the recognition of an installation and the closing of programs that hold
// the installed files.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "setup/SetupAssocList.h"

enum SetupModeValue : int {
  SETUPMODE_NEW = 1,              // no switch, nothing installed: wizard, copy, new-install processing
  SETUPMODE_REINSTALL = 16,       // chosen on the maintenance page: install again into another folder
  SETUPMODE_DELSETTINGS = 32,     // chosen on the maintenance page: delete all configuration
  SETUPMODE_MAINTENANCE = 48,     // running from the installed folder (the page changes it to 16 or 32)
  SETUPMODE_ASSOC = 64,           // "/A": the association page only
  SETUPMODE_MOVE = 128,           // an installation in another folder
  SETUPMODE_UNINSTALL = 0x100,    // "/R": the removal question
  SETUPMODE_UNINSTALLDIR = 0x200, // "/R" + folder: the removal itself, in the copy in the system folder
  SETUPMODE_BROWSER = 2048,       // "/L": the Internet Explorer page only
  SETUPMODE_SHORTCUT = 4096,      // "/M": the shortcut page only
};

// One row of the optimisation levels (index = trackbar position, 0 the top "MAX").
struct OPTIMIZELEVEL {
  int32_t cacheMaxMB;
  int32_t leaveTemp;
  int32_t fastLaunchCount;
  int32_t undoBufferKB;
  int32_t clipHistKB;
};
extern const OPTIMIZELEVEL OptimizeLevels[5];

// The user's choices in the wizard; RunSetupWizard gives them their start values.
struct SETUP_OPTIONS {
  int resident;
  int useHotkey;
  int hotkey;              // hot-key control value: virtual key low byte, HOTKEYF_* high byte
  int keyAssign;           // 1 standard, 2 "old.key", 3 "vzlike.key"
  OPTIMIZELEVEL level;
  int associate;
  int copyToSettingFolder;
  int startMenu, desktop, sendTo, contextMenu, startup;
  int sourceViewer, sourceViewerAtStart;
  int htmlEditorList, htmlEditorListAtStart;
};

struct SETUP_STATE {
  HINSTANCE instance;
  int vista;                  // GetVersion at least 6.0
  int win7;                   // at least 6.1
  int mode;                   // SetupModeValue
  char setupFolder[1040];     // the running program's folder (its path without "\TWSETUP.EXE")
  char installFolder[1040];   // the destination; starts as the setup folder
  char detectedFolder[1040];  // the recognised installation's folder, or empty
  char settingFolder[1040];   // the Env value SettingPath made absolute, or empty
  char editorExeName[64];     // string 11
  char uninstallKeyPath[200]; // under HKEY_LOCAL_MACHINE
  HWND editorWindow;          // a running editor frame, or null
  HWND hiddenWindow;          // owns the removal dialogs
  HWND ownerWindow;           // the dialog that owns message boxes at the moment
  HWND wizardFrame;           // the property sheet, once its first page started
  int wizardPage;             // index into the page table
  int skip;                   // WIZSKIP_* bits
  int easy;                   // easy installation chosen (WIZSKIP_EASY)
  int wizardResult;           // 1 finished, 0 cancelled: the exit code of /A, /L, /M
  int copyFailed;             // a copy failed: "Install maybe not completed."
  int silent;                 // "/G" with a folder: no windows, no boxes
  SETUP_OPTIONS options;
  ASSOC_LIST assoc;
  char resultText1[300];
  char resultText2[300];
};
extern SETUP_STATE g_Setup;

// The program entry: "/sid:" + a user SID first, then at most one switch. Returns the
// exit code.
int SetupWinMain(HINSTANCE instance, const char* commandLine);
// Steps of one run after the "/sid:" part; returns the exit code.
int SetupMain(HINSTANCE instance, const char* commandLine);

// The parts of a command line. letter is 0 when the line does not begin with "/" (the
// interactive setup), else the switch letter in upper case; argument points into the line
// (the text glued to the letter).
struct SETUP_COMMAND {
  char sid[200];
  char letter;
  const char* argument;
};
// rest: the text after the "/sid:" part and its blanks.
void ParseSetupCommandLine(const char* line, SETUP_COMMAND* command, const char** rest);

// Fills folders, key names and the option of wide calls as SetupMain does before it looks
// at the command line (tests call it with their own program folder).
void InitSetupPlaces(HINSTANCE instance);

// An installation is recognised when this user completed one (MarkInstallationDone) and
// the machine's Uninstall entry names it. *sameFolder: the entry starts the running program.
int DetectInstallation(int* sameFolder, char* folder, REGSAM extraAccess);
// The install folder an UninstallString names: without "\TWSETUP.EXE /R" (any case), or
// without its last backslash and what follows. The path may be quoted.
void InstallFolderOfUninstallString(const char* uninstallString, char* folder, int size);
// The per-user record of a completed new installation.
void MarkInstallationDone();
// The Env value SettingPath of the recognised installation, made absolute with its folder.
void ReadSettingFolder();

// 1 when no editor frame is left, 0 when the user cancelled.
int CloseRunningEditors();
// 1 when the mail program and the tool windows are gone or the user chose Ignore.
int CloseMailProgram(int forUninstall);
// The close question for a running editor and/or mail program (text of 300 bytes).
void BuildCloseQuestion(int editor, int mail, char* text, int size);

// folder + "\" + name into out.
void SetupJoinPath(char* out, int size, const char* folder, const char* name);
// The editor program in the install folder.
void EditorProgramPath(char* path, int size);

// The handling of a dialog that does one job (the copy, processing and removal dialogs):
// it owns the message boxes while it stands, starts work 400 ms after it was made, so
// that it is on the screen first, and ends with 0 after the work. topmost: it stays above
// other windows. Answers as a dialog procedure does.
INT_PTR HandleWorkDialog(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND dialog), int topmost);

// The message-box wrapper of the setup: owner is the given window, else the current
// dialog. A silent run shows nothing, writes the text on its standard error instead
// (SetupReportSilently) and answers the button that goes on (Yes, Ignore, OK) or, where
// the box offers retrying, Cancel.
int SetupMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
// A line on the standard error of the process, for a run without windows: what it would
// have shown, so a script that installs can say why an installation failed.
void SetupReportSilently(const char* text);

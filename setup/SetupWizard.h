// The setup wizard: one property sheet of 16 pages of which a mode visits those whose
// mask holds the mode and whose skip flags are clear; the copy, processing and final
// dialogs after it; and the silent installation that runs the same steps without windows.
#pragma once
#include <windows.h>
#include <stdint.h>

// One page of the static table, in page order (the index is the property sheet's).
struct WIZARDPAGE {
  int32_t dialog;
  DLGPROC proc;
  int32_t skipFlags;   // passed over while any of these bits is in the skip set
  int32_t modeMask;    // belongs to every mode that shares a bit with it
};
constexpr int WIZARD_PAGE_COUNT = 16;
extern const WIZARDPAGE WizardPages[WIZARD_PAGE_COUNT];

enum WizardSkipBit : int {
  WIZSKIP_NOHOTKEY = 0x04,     // resident mode off: no hot-key page
  WIZSKIP_NOASSOC = 0x08,      // "No" on the associate question: no association list
  WIZSKIP_NOCOPY = 0x10,       // never set: the copy-less choice of the destination page stays hidden
  WIZSKIP_DELPAGE1 = 0x20,     // never set
  WIZSKIP_DELPAGE2 = 0x40,     // set at every start: the second delete page is never shown
  WIZSKIP_NOOVERWRITE = 0x80,  // none of the user files exists in the destination
  WIZSKIP_EASY = 0x100,        // easy installation
};
constexpr int WIZARD_START_SKIP = WIZSKIP_DELPAGE2;

// The first page of a mode: the lowest index whose mask shares a bit with it (0 when none).
int WizardFirstIndex(int mode);
// The next (forward) or previous qualifying page after current; current itself when
// there is none, so the wizard stays.
int WizardNextIndex(int mode, int skip, int current, int forward);

// Sets wizardResult (1 finished, 0 cancelled) and, after a finished wizard, runs the
// copy, processing and final dialogs; the removal modes show their dialogs instead.
// Returns the last dialog's result.
INT_PTR RunSetupWizard(HWND owner);
// "/G" with a folder: a new installation (or, over a recognised one, a reinstallation)
// into the folder with the wizard's start values, without windows or boxes. User files
// already in the folder are kept. 1 when every file was copied, 0 when the folder is
// refused or a copy failed.
int RunSilentInstall(const char* folder);

// The checks of the destination page, in order (folder without or with a trailing backslash).
enum DestinationCheck : int {
  DEST_OK = 0,
  DEST_ROOT,            // at most 3 characters with the backslash
  DEST_PROGRAM_FILES,   // directly the Program Files folder
  DEST_NOT_FULL_PATH,   // neither "\\" nor a drive letter, colon and backslash
  DEST_PERCENT,         // holds "%": the user is asked
};
int CheckDestinationFolder(const char* folder);
// The string that refuses a folder of the check (root, Program Files, not a full path);
// 0 for a folder that may be used (DEST_PERCENT asks instead).
UINT DestinationRefusal(int check);
// The Program Files folder and string 4 ("...\Vessa").
void DefaultInstallFolder(char* folder, int size);

// --- the page protocol, shared by every page ----------------------------------------------
// Moves to the next or previous qualifying page itself and tells the sheet not to move;
// answers 1.
int WizardGoNext(HWND page, int forward);
// PSN_WIZNEXT forward, PSN_WIZBACK backward, PSN_SETACTIVE Back and Next; others 0.
INT_PTR WizardPageNotify(HWND page, NMHDR* header);
// On the first page's WM_INITDIALOG the sheet becomes the wizard frame and is centred.
void WizardPageInit(HWND page);
// Keeps the wizard on the page (DWLP_MSGRESULT -1); answers 1.
INT_PTR WizardStay(HWND page);
void SetWizardNextOnly();
void SetWizardBackFinish();
void SetWizardFinishOnly();

// The page procedures of the table (page 112 is in SetupAssocList.h).
INT_PTR CALLBACK MaintenancePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK WelcomePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK SetupTypePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK DestinationPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ResidentPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK HotkeyPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK KeyAssignPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK OptimizePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK AssociateChoicePageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ShortcutPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK BrowserPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK OverwriteCheckPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ReadyPageProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK DeleteSettingsPageProc(HWND, UINT, WPARAM, LPARAM);

// The text of the ready page: the shortcuts an easy installation outside mode 1 makes.
void ReadyPageText(char* text, int size);

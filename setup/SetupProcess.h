// After the wizard: the processing that carries out the choices of the mode (the
// environment values of a new installation, associations, shortcuts, browser entries and
// the Uninstall entry) and the final dialogs.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ProcessingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FinishMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DefaultProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The processing dialog's work for the current mode; sets the two result texts.
void RunProcessing();
// The values of a new installation, associations, shortcuts, browser entries.
void ApplyNewInstallOptions();
// Shortcuts, Uninstall entry and shell extension as chosen.
void ApplyShortcutsAndEntries();
// "/G": the Uninstall entry of InstallFolder under HKEY_LOCAL_MACHINE.
void WriteUninstallEntry();
// The DWORD "RegVer" of the settings root, 0 when absent.
DWORD GetSettingsVersion();
// "%u.%u%u" of a, b, c when d is 99 or more, else "%u.%u%u" + Shift-JIS beta + "%u".
void FormatDisplayVersion(DWORD a, DWORD b, DWORD c, DWORD d, char* text, int size);
// The "ExEnv2" bytes a new installation writes over the start of the stored value.
constexpr int NEW_INSTALL_EXENV2_BYTES = 39;
void NewInstallExEnv2(unsigned char block[NEW_INSTALL_EXENV2_BYTES]);

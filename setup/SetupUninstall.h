// Removal of an installation in two processes: the first (from the install folder) asks
// and starts a copy of itself from the Windows system folder; the copy deletes the
// installed files and entries. Also the deletion of all configuration (no files).
#pragma once
#include <windows.h>

INT_PTR CALLBACK UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UninstallFolderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The removal itself (the work of dialog 128).
void RunUninstallFolder();
// Settings, associations, shortcuts, shell extension and browser entries; files stay.
void DeleteAllConfiguration();
// The Uninstall key opens in the 32-bit registry view.
int Is32BitVersionInstalled();
// The four settings trees of the user and the machine.
void DeleteSettingsTrees();
// The kept swap files the user's recent-file list names. Not with raised rights: those
// paths come from settings the user can write.
void DeleteRecentTempFiles();
void DeleteUninstallEntry();
void DeleteMachineSettings();
// The token of this process has raised rights.
int IsProcessElevated();
// 1 when folder is the install folder the machine's Uninstall entry records.
int IsRecordedInstallFolder(const char* folder);

// Backing up and restoring the whole settings tree (command 4099).
//
// With the system registry the tree goes out and comes back through the system's
// registry editor ("regedit.exe /e" and an import). With TwRegIni.dll beside the program
// the tree lives in its INI file, which the registry editor never sees: the backup is a
// copy of that file and the restore puts such a copy back.
#pragma once
#include <windows.h>

struct EditorInstance;

enum : int {
  IDD_BACKUP_RESTORE = 1582,
  IDC_BACKUP_SAVE = 1002,
  IDC_BACKUP_RESTORE = 1003,
  IDC_BACKUP_HELP = 339,
};
constexpr DWORD BACKUP_RESTORE_HELP_TOPIC = 49449;

// Command 4099: the choice, the file, the export or the import and the reload.
void BackupRestoreEnvironment(EditorInstance* instance);
INT_PTR CALLBACK BackupRestoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The registry editor's arguments, each name quoted whole: "/e "<path>" HKEY_CURRENT_USER\<root>"
// (a trailing backslash of the root dropped) and "\"<path>\"" for the import. The path
// is made absolute first, so no name reads as an option. 0 when it does not fit or holds
// a quote (which no file name can).
int RegeditExportArguments(const char* path, const char* rootPath, char* out, int bytes);
int RegeditImportArguments(const char* path, char* out, int bytes);
// The Windows folder's "regedit.exe".
void RegeditPath(char* out, int bytes);
// Runs the program with the arguments and waits for it to end. 1 when it ran;
// "error at execute regedit.exe " (no owner) when it could not start.
int RunProgramAndWait(const char* program, const char* arguments);

// The settings tree to path and back: through the registry editor, or as a copy of the
// INI file in INI mode (a restore refuses a file that is no such copy). 1 when done.
int ExportSettingsToFile(const char* path);
int ImportSettingsFromFile(const char* path);
// TwRegIni.dll's file: "TwRegIni.ini" in the program folder.
void SettingsIniPath(char* out, int bytes);

// The installation's files: the fixed table of what the setup copies and removes, the
// copy of one file (a locked shell-extension library is moved aside first), deletion at
// the next restart, folder creation and the copy dialog.
#pragma once
#include <windows.h>
#include <stdint.h>

enum SetupCopyState : int32_t {
  SETUPCOPY_NO = 0,
  SETUPCOPY_YES = 1,
  SETUPCOPY_LOCKED = 2,   // copy; a target that cannot be deleted is moved aside and deleted at restart
};

struct SETUPFILE {
  const char* name;   // null: the editor program (EditorExeName)
  int32_t userFile;   // 1: the file may hold the user's own changes
  int32_t copyState;  // SetupCopyState
};
static_assert(sizeof(SETUPFILE) == 16, "SETUPFILE is 16 bytes");

constexpr int SETUP_FILE_COUNT = 40;
// The copy states change per run (RunSetupWizard, the overwrite page).
extern SETUPFILE SetupFiles[SETUP_FILE_COUNT];
// The entry's file name (the editor program for the unnamed entry).
const char* SetupFileName(const SETUPFILE* file);

// Check only: 1 when the target exists (or source and target are the same file).
// Otherwise copies SetupFolder\name over destination\name and answers the copy's result
// (non-zero on success). A source this distribution does not carry is not copied and
// not reported (answer 0). A failed copy without locked-file handling is reported and
// sets the copy-failure flag.
int CopySetupFile(const char* name, const char* destination, int checkOnly, int locked);
// The backup name "%s.%03d" of the target for n 0..99 that does not exist yet, or 0
// when all 100 exist.
int BackupNameFor(const char* target, char* backup, int size);
// Deletes the file at the next restart (MoveFileEx, else WININIT.INI).
void DeleteFileAtReboot(const char* path);
// 1 when the folder exists or was created (parents first); failures are reported.
int CreateFolderTree(const char* path);
// Free kilobytes of the path's drive; 99999999 at 256 GB or more; -1 when unknown.
int GetFreeDiskKB(const char* path);
// Deletes "ZeRovu.dll" in the folder.
void DeleteHangLibrary(const char* folder);
// The copy report of a file: its name, the two folders, the error code and the free
// kilobytes of both drives (GetFreeDiskKB; text of 2400 bytes).
void FormatCopyError(const char* name, const char* destination, const char* source, DWORD error, int destinationKB,
                     int sourceKB, char* text, int size);

// The copy itself (the copy dialog's work, also run by the silent installation): every
// entry that is not a user file or whose state is non-zero, into InstallFolder and, for
// user files, into the setting folder too. progress (may be null) is told each name
// before its copy and null after it. keepExistingUserFiles: user files already in the
// destination are left as they are.
void CopyAllSetupFiles(void (*progress)(void* context, const char* name), void* context, int keepExistingUserFiles);

INT_PTR CALLBACK CopyProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The machine's record of the installation's files (value "InstalledFiles" of the
// Uninstall key, one name per entry): the removal deletes only these when the record is
// there. recorded[i] tells whether entry i belongs to it.
void RecordInstalledFiles(const int recorded[SETUP_FILE_COUNT]);
// 1 when the record is there; recorded[i] is then filled.
int ReadInstalledFiles(int recorded[SETUP_FILE_COUNT]);

// The window's current directory, the program folder and shell shortcuts.
#pragma once
#include <windows.h>

struct EditorInstance;

void GetModulePathName(HMODULE module, char* buffer, int size);
// The program folder without its trailing backslash (a drive root keeps it).
BOOL ResetCurrentDirectory();
// A URL gives non-zero and stays; with FileCaseSense the path is lower-cased (0);
// otherwise a lower-case drive letter before the first ":" is upper-cased and the
// position of that ":" returned (null when none).
const char* NormalizeDriveLetter(EditorInstance* instance, char* path);
void SaveCurrentDirectory(EditorInstance* instance);
int RestoreCurrentDirectory(EditorInstance* instance);
void InitStartDirectory(EditorInstance* instance);
void ShortenPathMiddle(EditorInstance* instance, char* path);
int GetMyDocumentsFolder(EditorInstance* instance, char* out, int size);
bool IsDirectory(const char* path);
// The spelling the file system stores (letter case, long names) put into folder (each
// existing level after a drive, or after a UNC path's server and share) and into name's
// last part; trailing dots leave name. The current folder is left at folder with
// keepCurrentFolder, else given back. True when name was found in folder.
bool ResolveExistingPath(char* folder, int folderBytes, char* name, int nameBytes, int keepCurrentFolder);
// path holds at least 1040 bytes.
bool ResolveShellLink(char* path, int testDirectory);
void SlashToBackslash(char* text);
// A shortcut to the program ("Vessa.lnk") in the folder of the kind (0 desktop, 1 programs
// menu, 2 SendTo, 3 the user's Startup folder, 4 the common one, other My Documents), or
// its removal when create is 0. Nothing with the settings in the INI file.
void CreateProgramShortcut(int kind, int create);
// The browser's cache folder ("Cache" of the shell folders, read once); its length, 0 unknown.
int GetInternetCacheFolder(char* buffer, int size);

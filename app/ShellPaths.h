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
// path holds at least 1040 bytes.
bool ResolveShellLink(char* path, int testDirectory);
void SlashToBackslash(char* text);
DWORD IsFileExtHidden();

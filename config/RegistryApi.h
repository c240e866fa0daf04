// The table of registry functions through which every setting is read and written.
// It is filled once at start-up, before the first setting is read: from TwRegIni.dll
// (the settings tree kept in an INI file beside the program) when that library
// stands beside the program and exports all ten functions, else from the system's
// narrow registry functions. Callers never test an entry for null: a bound table is
// always complete.
#pragma once
#include <windows.h>

#include "platform/RegistryTable.h"

// Loads "TwRegIni.dll" from the program folder; binds its ten exports and sets
// g_fRegIni when it loads and exports all ten, else binds the system functions and
// clears g_fRegIni. A library that lacks an export is freed again, never half-bound.
// No failure is reported.
void BindRegistryApi();
// The same with the library's full path given (tests load it from a temp folder).
// Returns g_fRegIni.
int BindRegistryApiFrom(const char* libraryPath);
// Binds the system's functions and clears g_fRegIni.
void BindSystemRegistryApi();
// Fills a table from a loaded TwRegIni.dll; 1 when all ten exports were found (the
// table is then complete), 0 otherwise (the table is left untouched).
int RegistryApiFromLibrary(HMODULE library, RegistryApiTable* table);
void RegistryApiFromSystem(RegistryApiTable* table);

// The notice text of the bound INI library (its optional export "TwRegCopyright"),
// or null when the system registry is bound or the library has none.
const char* RegistryIniCopyright();

// What the bound INI library could not read of its file (its optional export
// "TwRegReadNotice"), handed out once per process: problem gets 0 (read whole),
// REGINI_FILE_HELD, REGINI_FILE_TOO_LARGE or REGINI_FILE_UNREADABLE; text gets the
// file's path and a line end, then "first<TAB>last<TAB>text" and a line end for each
// run of lines it skipped. Returns the number of runs. 0 and empty in registry mode.
enum RegIniProblem : DWORD { REGINI_FILE_HELD = 1, REGINI_FILE_TOO_LARGE = 2, REGINI_FILE_UNREADABLE = 3 };
DWORD RegistryIniReadNotice(DWORD* problem, char* text, DWORD size);

// RegDeleteKeyTree (platform/RegistryTable.h: the whole tree through RegistryApi, so
// in INI mode it never touches the system registry) under the settings layer's name.
inline LONG RegistryDeleteKeyTree(HKEY parent, const char* subkey) { return RegDeleteKeyTree(parent, subkey); }

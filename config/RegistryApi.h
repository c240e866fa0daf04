// The table of registry functions through which every setting is read and written.
// It is filled once at start-up, before the first setting is read: from TwRegIni.dll
// (the settings tree kept in an INI file beside the program) when that library
// stands beside the program and exports all ten functions, else from the system's
// narrow registry functions. Callers never test an entry for null: a bound table is
// always complete.
#pragma once
#include <windows.h>

// Signatures of the system's narrow registry functions of the same role.
typedef LONG(WINAPI* RegOpenKeyExFn)(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result);
typedef LONG(WINAPI* RegCreateKeyExFn)(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR keyClass, DWORD options,
                                       REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                       LPDWORD disposition);
typedef LONG(WINAPI* RegCloseKeyFn)(HKEY key);
typedef LONG(WINAPI* RegQueryValueExFn)(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD size);
typedef LONG(WINAPI* RegSetValueExFn)(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                      DWORD size);
typedef LONG(WINAPI* RegDeleteValueFn)(HKEY key, LPCSTR name);
typedef LONG(WINAPI* RegDeleteKeyFn)(HKEY key, LPCSTR subkey);
typedef LONG(WINAPI* RegEnumKeyFn)(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
typedef LONG(WINAPI* RegEnumKeyExFn)(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                                     LPSTR keyClass, LPDWORD classSize, PFILETIME lastWrite);
typedef LONG(WINAPI* RegEnumValueFn)(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                                     LPDWORD type, LPBYTE data, LPDWORD dataSize);
typedef const char*(WINAPI* RegCopyrightFn)();

// The entries, in this order, are the ten exports of TwRegIni.dll and the ten system
// functions bound in their place.
struct RegistryApiTable {
  RegOpenKeyExFn OpenKeyEx;
  RegCreateKeyExFn CreateKeyEx;
  RegCloseKeyFn CloseKey;
  RegQueryValueExFn QueryValueEx;
  RegSetValueExFn SetValueEx;
  RegDeleteValueFn DeleteValue;
  RegDeleteKeyFn DeleteKey;
  RegEnumKeyFn EnumKey;
  RegEnumKeyExFn EnumKeyEx;
  RegEnumValueFn EnumValue;
};

// The process's table. Before BindRegistryApi it holds the system functions, so a
// caller that runs too early still reaches the registry rather than a null pointer.
extern RegistryApiTable RegistryApi;
// Set when RegistryApi was filled from TwRegIni.dll: no wide system registry function
// may then be called, all text goes through the table as narrow internal text.
extern int g_fRegIni;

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

// Deletes a key with all its subkeys, through RegistryApi (so in INI mode it never
// touches the system registry); settings code uses this, not a walk over the system
// functions. Subkeys whose deletion fails are stepped over.
// Returns the status of deleting the key itself.
LONG RegistryDeleteKeyTree(HKEY parent, const char* subkey);

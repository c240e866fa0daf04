// The table of registry functions through which every setting is read and written,
// and the few settings reads of the platform layer itself. It holds the system's
// narrow registry functions until the settings layer binds it (BindRegistryApi in
// config/RegistryApi.h), possibly to TwRegIni.dll, which keeps the tree in an INI file.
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

// Deletes a key with all its subkeys, through RegistryApi (so in INI mode it never
// touches the system registry). Subkeys whose deletion fails are stepped over.
// Returns the status of deleting the key itself.
LONG RegDeleteKeyTree(HKEY parent, const char* subkey);

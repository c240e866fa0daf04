#include "platform/RegistryTable.h"

#include <string.h>

// Before binding the table already reaches the system, so nothing can call null.
RegistryApiTable RegistryApi = {
    RegOpenKeyExA,  RegCreateKeyExA, RegCloseKey,  RegQueryValueExA, RegSetValueExA,
    RegDeleteValueA, RegDeleteKeyA,  RegEnumKeyA,  RegEnumKeyExA,    RegEnumValueA,
};
int g_fRegIni = 0;

LONG RegDeleteKeyTree(HKEY parent, const char* subkey) {
  HKEY key = nullptr;
  if (RegistryApi.OpenKeyEx(parent, subkey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS && key) {
    char name[260];
    char last[260];
    last[0] = 0;
    DWORD index = 0;
    // A subkey that cannot be deleted comes back at the same index: step over it.
    for (int guard = 0; guard < 100000; guard++) {
      if (RegistryApi.EnumKey(key, index, name, sizeof(name)) != ERROR_SUCCESS) break;
      if (last[0] && lstrcmpiA(name, last) == 0) {
        index++;
        continue;
      }
      strcpy(last, name);
      RegDeleteKeyTree(key, name);
    }
    RegistryApi.CloseKey(key);
  }
  return RegistryApi.DeleteKey(parent, subkey);
}

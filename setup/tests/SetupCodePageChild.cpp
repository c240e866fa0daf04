// The two halves of the code-page test (tests/CodePage1252.sh), as one program run twice:
//   write KEY NAME   under code page 932: writes Japanese text, a Latin letter and a
//                    character neither code page holds through the setup's wide table;
//   read KEY NAME    under any code page: reads the value through the wide table, when the
//                    code page is not 932, and prints the code page, the UTF-16 units of
//                    the internal text read (converted back) and those of a narrow read:
//                      acp=1252 wide=65e5,672c,8a9e,e9,d55c narrow=3f,3f,3f,e9,3f
//   delete KEY       removes the key.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "standalone/SetupApi.h"

namespace {

void PrintUnits(const char* label, const WCHAR* units, int count) {
  printf(" %s=", label);
  for (int i = 0; i < count; ++i) printf(i ? ",%x" : "%x", (unsigned)units[i]);
}

int Write(HKEY key, const char* name) {
  if (GetACP() != 932) return 4;
  g_fSetupWideApi = 1;
  SwitchApiToWide();
  char text[64];
  WideToInternalZ(text, L"\u65e5\u672c\u8a9e\u00e9\ud55c");
  return SetupApi.RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), (DWORD)strlen(text) + 1) ==
                 ERROR_SUCCESS
             ? 0
             : 1;
}

int Read(HKEY key, const char* name) {
  g_fSetupWideApi = GetACP() != 932 || GetOEMCP() != 932;
  SwitchApiToWide();
  char text[600] = "";
  DWORD type = 0, size = sizeof text;
  LONG r = SetupApi.RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  WCHAR wide[600];
  int units = r == ERROR_SUCCESS ? (int)(InternalToWide(wide, text, (int)strlen(text)) - wide) : 0;
  char narrow[600] = "";
  size = sizeof narrow;
  RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size);
  WCHAR narrowUnits[600];
  int narrowCount = MultiByteToWideChar(CP_ACP, 0, narrow, -1, narrowUnits, 600) - 1;
  printf("acp=%u", GetACP());
  PrintUnits("wide", wide, units);
  PrintUnits("narrow", narrowUnits, narrowCount < 0 ? 0 : narrowCount);
  printf("\n");
  return r == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (!strcmp(argv[1], "delete")) return RegDeleteTreeA(HKEY_CURRENT_USER, argv[2]) == ERROR_SUCCESS ? 0 : 1;
  if (argc < 4) return 2;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 3;
  int result = !strcmp(argv[1], "write") ? Write(key, argv[3]) : !strcmp(argv[1], "read") ? Read(key, argv[3]) : 2;
  RegCloseKey(key);
  return result;
}

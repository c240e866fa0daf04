#include "config/RegistryApi.h"
#include <string.h>

static HMODULE g_hRegIniLibrary = nullptr;
static RegCopyrightFn s_regCopyright = nullptr;
typedef DWORD(WINAPI* RegReadNoticeFn)(DWORD* problem, char* text, DWORD size);
static RegReadNoticeFn s_regReadNotice = nullptr;

static const char* const kRegIniExports[10] = {
    "TwRegOpenKeyEx",   "TwRegCreateKeyEx", "TwRegCloseKey", "TwRegQueryValueEx", "TwRegSetValueEx",
    "TwRegDeleteValue", "TwRegDeleteKey",   "TwRegEnumKey",  "TwRegEnumKeyEx",    "TwRegEnumValue",
};
static const char* const kSystemExports[10] = {
    "RegOpenKeyExA",   "RegCreateKeyExA", "RegCloseKey", "RegQueryValueExA", "RegSetValueExA",
    "RegDeleteValueA", "RegDeleteKeyA",   "RegEnumKeyA", "RegEnumKeyExA",    "RegEnumValueA",
};

static int FillTable(HMODULE library, const char* const names[10], RegistryApiTable* table) {
  FARPROC procs[10];
  for (int i = 0; i < 10; i++) {
    procs[i] = GetProcAddress(library, names[i]);
    if (!procs[i]) return 0;
  }
  static_assert(sizeof(RegistryApiTable) == 10 * sizeof(FARPROC), "table is ten pointers");
  memcpy(table, procs, sizeof(procs));
  return 1;
}

int RegistryApiFromLibrary(HMODULE library, RegistryApiTable* table) {
  if (!library) return 0;
  RegistryApiTable filled;
  if (!FillTable(library, kRegIniExports, &filled)) return 0;
  *table = filled;
  return 1;
}

void RegistryApiFromSystem(RegistryApiTable* table) {
  HMODULE advapi = LoadLibraryW(L"ADVAPI32.DLL");
  if (advapi && FillTable(advapi, kSystemExports, table)) return;
  // advapi32 is linked in; the direct addresses are the same functions.
  *table = RegistryApiTable{RegOpenKeyExA,  RegCreateKeyExA, RegCloseKey,  RegQueryValueExA, RegSetValueExA,
                            RegDeleteValueA, RegDeleteKeyA,  RegEnumKeyA,  RegEnumKeyExA,    RegEnumValueA};
}

void BindSystemRegistryApi() {
  RegistryApiFromSystem(&RegistryApi);
  g_fRegIni = 0;
  s_regCopyright = nullptr;
  s_regReadNotice = nullptr;
}

static void TakeOptionalExports(HMODULE library) {
  s_regCopyright = reinterpret_cast<RegCopyrightFn>(reinterpret_cast<void*>(GetProcAddress(library, "TwRegCopyright")));
  s_regReadNotice =
      reinterpret_cast<RegReadNoticeFn>(reinterpret_cast<void*>(GetProcAddress(library, "TwRegReadNotice")));
}

int BindRegistryApiFrom(const char* libraryPath) {
  WCHAR widePath[MAX_PATH * 2];
  HMODULE library = nullptr;
  if (libraryPath && MultiByteToWideChar(CP_ACP, 0, libraryPath, -1, widePath, MAX_PATH * 2) > 0)
    library = LoadLibraryW(widePath);
  RegistryApiTable table;
  if (library && RegistryApiFromLibrary(library, &table)) {
    // The library stays loaded for the life of the process: its functions are in the table.
    RegistryApi = table;
    g_fRegIni = 1;
    g_hRegIniLibrary = library;
    TakeOptionalExports(library);
    return 1;
  }
  // A library without all ten functions would leave null entries that callers call
  // blindly: refuse it and keep the settings in the registry.
  if (library) FreeLibrary(library);
  BindSystemRegistryApi();
  return 0;
}

void BindRegistryApi() {
  WCHAR path[MAX_PATH + 32];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    BindSystemRegistryApi();
    return;
  }
  WCHAR* slash = wcsrchr(path, L'\\');
  WCHAR* tail = slash ? slash + 1 : path;
  wcscpy(tail, L"TwRegIni.dll");
  HMODULE library = nullptr;
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) library = LoadLibraryW(path);
  RegistryApiTable table;
  if (library && RegistryApiFromLibrary(library, &table)) {
    RegistryApi = table;
    g_fRegIni = 1;
    g_hRegIniLibrary = library;
    TakeOptionalExports(library);
    return;
  }
  if (library) FreeLibrary(library);
  BindSystemRegistryApi();
}

DWORD RegistryIniReadNotice(DWORD* problem, char* text, DWORD size) {
  if (problem) *problem = 0;
  if (text && size) text[0] = 0;
  if (!g_fRegIni || !s_regReadNotice) return 0;
  return s_regReadNotice(problem, text, size);
}

const char* RegistryIniCopyright() {
  if (!g_fRegIni || !s_regCopyright) return nullptr;
  return s_regCopyright();
}


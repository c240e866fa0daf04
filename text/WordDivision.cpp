#include "text/WordDivision.h"
#include <string.h>

static int WINAPI StubCheckNoDivWord(const char*, int, int, int) { return 0; }
static int WINAPI StubNoDivSetup(HWND) { return 0; }
static int WINAPI StubCheckNoDivConfigUpdated() { return 0; }
static int WINAPI StubRegistNoDivWord(HWND, const char*) { return 0; }

NoDivLibrary g_noDiv = {0, StubCheckNoDivWord, StubNoDivSetup, StubCheckNoDivConfigUpdated, StubRegistNoDivWord};

static const char kLibraryName[] = "RaVedOdo.dll";
static const char* const kUninstallKeys[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pondlark",
};

void ResetRaVedOdoBinding() {
  g_noDiv.module = 0;
  g_noDiv.CheckNoDivWord = StubCheckNoDivWord;
  g_noDiv.NoDivSetup = StubNoDivSetup;
  g_noDiv.CheckNoDivConfigUpdated = StubCheckNoDivConfigUpdated;
  g_noDiv.RegistNoDivWord = StubRegistNoDivWord;
}

// A relative name would send LoadLibrary down its search path; only whole paths count.
static int IsFullPath(const char* p) {
  if (((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' && p[2] == '\\') return 1;
  return p[0] == '\\' && p[1] == '\\';
}

// The last backslash as a byte of its own: a trail byte of a double-byte character may be 0x5C.
static int LastBackslash(const char* p) {
  int cut = -1;
  for (int i = 0; p[i];) {
    if (IsDBCSLeadByte((BYTE)p[i]) && p[i + 1]) {
      i += 2;
      continue;
    }
    if (p[i] == '\\') cut = i;
    i++;
  }
  return cut;
}

int NoDivPathFromUninstallString(const char* uninstall, char* out, int size) {
  if (!uninstall || size <= 0) return 0;
  const char* p = uninstall[0] == '"' ? uninstall + 1 : uninstall;
  int cut = LastBackslash(p);
  if (cut < 0 || cut + 1 + (int)sizeof kLibraryName > size) return 0;
  memcpy(out, p, (size_t)cut + 1);
  memcpy(out + cut + 1, kLibraryName, sizeof kLibraryName);
  return 1;
}

static HMODULE LoadByFullPath(const char* path) {
  if (!IsFullPath(path)) return 0;
  // Its own dependencies are looked for beside it, not in the current folder.
  return LoadLibraryExA(path, 0, LOAD_WITH_ALTERED_SEARCH_PATH);
}

static HMODULE LoadFromUninstallEntry(HKEY root, const char* keyName) {
  HKEY key;
  if (RegOpenKeyExA(root, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char value[261];
  DWORD type = 0, bytes = 260;
  LONG rc = RegQueryValueExA(key, "UninstallString", 0, &type, (BYTE*)value, &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return 0;
  value[bytes < 260 ? bytes : 260] = 0;
  char path[MAX_PATH + 16];
  if (!NoDivPathFromUninstallString(value, path, sizeof path)) return 0;
  return LoadByFullPath(path);
}

void LoadRaVedOdoFrom(const char* programFolder, HKEY uninstallRoot) {
  if (g_noDiv.module) return;
  HMODULE module = 0;
  if (programFolder && programFolder[0]) {
    char path[MAX_PATH + 16];
    size_t n = strlen(programFolder);
    if (n + 1 + sizeof kLibraryName <= sizeof path) {
      memcpy(path, programFolder, n);
      if (path[n - 1] != '\\' && path[n - 1] != '/') path[n++] = '\\';
      memcpy(path + n, kLibraryName, sizeof kLibraryName);
      module = LoadByFullPath(path);
    }
  }
  for (size_t k = 0; !module && uninstallRoot && k < sizeof kUninstallKeys / sizeof kUninstallKeys[0]; k++)
    module = LoadFromUninstallEntry(uninstallRoot, kUninstallKeys[k]);
  ResetRaVedOdoBinding();
  if (!module) {
    g_noDiv.module = NODIV_NOT_FOUND;
    return;
  }
  g_noDiv.module = module;
  if (FARPROC f = GetProcAddress(module, "CheckNoDivWord")) g_noDiv.CheckNoDivWord = (CheckNoDivWordFn)(void*)f;
  if (FARPROC f = GetProcAddress(module, "NoDivSetup")) g_noDiv.NoDivSetup = (NoDivSetupFn)(void*)f;
  if (FARPROC f = GetProcAddress(module, "CheckNoDivConfigUpdated"))
    g_noDiv.CheckNoDivConfigUpdated = (CheckNoDivConfigUpdatedFn)(void*)f;
  if (FARPROC f = GetProcAddress(module, "RegistNoDivWord")) g_noDiv.RegistNoDivWord = (RegistNoDivWordFn)(void*)f;
}

void LoadRaVedOdo() {
  if (g_noDiv.module) return;
  char folder[MAX_PATH];
  DWORD n = GetModuleFileNameA(0, folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    folder[0] = 0;
  } else {
    int cut = LastBackslash(folder);
    folder[cut < 0 ? 0 : cut] = 0;
  }
  LoadRaVedOdoFrom(folder, HKEY_LOCAL_MACHINE);
}

int RetryLoadRaVedOdo() {
  if (g_noDiv.module == NODIV_NOT_FOUND) g_noDiv.module = 0;
  LoadRaVedOdo();
  return g_noDiv.module != NODIV_NOT_FOUND;
}

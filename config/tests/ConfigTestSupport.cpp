#include "config/tests/ConfigTestSupport.h"
#include <windows.h>
#include <stdio.h>
#include <algorithm>
#include <vector>

static std::string g_iniFolder;
static std::string g_root;

std::string TestIniFolder() { return g_iniFolder; }
std::string TestRootKeyPath() { return g_root; }

static std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

static bool PrepareIniFolder() {
  if (!g_iniFolder.empty()) return true;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char folder[MAX_PATH];
  snprintf(folder, sizeof(folder), "%sTwConfigTest%lu\\", temp, GetCurrentProcessId());
  CreateDirectoryA(folder, nullptr);
  std::string source = ProgramFolder() + "TwRegIni.dll";
  std::string target = std::string(folder) + "TwRegIni.dll";
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return false;
  DeleteFileA((std::string(folder) + "TwRegIni.ini").c_str());
  g_iniFolder = folder;
  return true;
}

bool BindTestBackend(Backend backend, const char* tag) {
  char root[200];
  snprintf(root, sizeof(root), "Software\\Orvande\\VessaTest%lu_%s", GetCurrentProcessId(), tag);
  g_root = root;
  SetSettingsRootPathForTest((g_root + "\\").c_str());
  if (backend == Backend::Registry) {
    BindSystemRegistryApi();
  } else {
    if (!PrepareIniFolder()) return false;
    if (!BindRegistryApiFrom((g_iniFolder + "TwRegIni.dll").c_str())) return false;
  }
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, g_root.c_str());
  return true;
}

void UnbindTestBackend() {
  RegistryDeleteKeyTree(HKEY_CURRENT_USER, g_root.c_str());
  BindSystemRegistryApi();
  SetSettingsRootPathForTest(nullptr);
}

static void DumpKey(HKEY parent, const std::string& path, const std::string& shown, std::vector<std::string>* lines) {
  HKEY key = nullptr;
  if (RegistryApi.OpenKeyEx(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  lines->push_back(shown);
  char hex[] = "0123456789ABCDEF";
  for (DWORD i = 0;; i++) {
    char name[300];
    DWORD nameSize = sizeof(name), type = 0, dataSize = 0;
    if (RegistryApi.EnumValue(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(dataSize + 1);
    DWORD got = dataSize;
    RegistryApi.QueryValueEx(key, name, nullptr, &type, data.data(), &got);
    std::string line = shown + ":" + name + "=" + std::to_string(type) + ":";
    for (DWORD b = 0; b < got; b++) {
      line.push_back(hex[data[b] >> 4]);
      line.push_back(hex[data[b] & 15]);
    }
    lines->push_back(line);
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; i++) {
    char name[300];
    if (RegistryApi.EnumKey(key, i, name, sizeof(name)) != ERROR_SUCCESS) break;
    subkeys.push_back(name);
  }
  for (const std::string& s : subkeys) DumpKey(key, s, shown + "\\" + s, lines);
  RegistryApi.CloseKey(key);
}

std::string DumpTree(const std::string& path) {
  std::vector<std::string> lines;
  DumpKey(HKEY_CURRENT_USER, path, "", &lines);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

static CountingRegistry* g_counter;

static LONG WINAPI CountSet(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
  g_counter->sets++;
  return g_counter->saved.SetValueEx(k, n, r, t, d, s);
}
static LONG WINAPI CountDeleteValue(HKEY k, LPCSTR n) {
  g_counter->deletes++;
  return g_counter->saved.DeleteValue(k, n);
}
static LONG WINAPI CountDeleteKey(HKEY k, LPCSTR n) {
  g_counter->deletes++;
  return g_counter->saved.DeleteKey(k, n);
}
static LONG WINAPI CountCreate(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM a, LPSECURITY_ATTRIBUTES sa,
                               PHKEY res, LPDWORD disp) {
  g_counter->creates++;
  return g_counter->saved.CreateKeyEx(k, s, r, c, o, a, sa, res, disp);
}
static LONG WINAPI CountQuery(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  g_counter->queries++;
  return g_counter->saved.QueryValueEx(k, n, r, t, d, s);
}

void BeginCountingRegistry(CountingRegistry* counter) {
  counter->saved = RegistryApi;
  counter->sets = counter->deletes = counter->creates = counter->queries = 0;
  g_counter = counter;
  RegistryApi.SetValueEx = CountSet;
  RegistryApi.DeleteValue = CountDeleteValue;
  RegistryApi.DeleteKey = CountDeleteKey;
  RegistryApi.CreateKeyEx = CountCreate;
  RegistryApi.QueryValueEx = CountQuery;
}

void EndCountingRegistry(CountingRegistry* counter) {
  RegistryApi = counter->saved;
  g_counter = nullptr;
}

std::string MakeScratchFolder(const char* tag) {
  static int serial;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char folder[MAX_PATH + 64];
  snprintf(folder, sizeof(folder), "%sTw%s%lu_%d\\", temp, tag, GetCurrentProcessId(), ++serial);
  CreateDirectoryA(folder, nullptr);
  return folder;
}

void RemoveFolderTree(const std::string& folder) {
  std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((base + "*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(base + name);
      } else {
        SetFileAttributesA((base + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((base + name).c_str());
      }
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(base.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  std::string data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  fclose(f);
  return data;
}

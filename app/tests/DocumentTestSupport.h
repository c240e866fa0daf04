// Files for the document tests: the temporary folder, and a file's bytes read whole.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"

inline std::string TempFolderPath() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return folder;
}

// The file's bytes, or "<missing>"; read while others may hold the file open (a save
// that renames the file holds it for a moment: the read waits for it, 2 s at most).
inline std::string ReadFileBytes(const std::string& path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 40; tries++) {
    file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(50);
  }
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(static_cast<size_t>(GetFileSize(file, nullptr)), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  return bytes;
}

// Values the test writes, put back as they were when it ends.
class KeptValues {
 public:
  void Write(const char* key, const char* name, DWORD value) {
    HKEY k = OpenSettingsKey(key, 1);
    Kept kept = {key, name, 0, false};
    // Through the editors' table, which is not the system's registry.
    DWORD type = 0, size = sizeof kept.value;
    kept.present = RegistryApi.QueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&kept.value), &size) ==
                   ERROR_SUCCESS && type == REG_DWORD;
    kept_.push_back(kept);
    WriteSettingDword(k, name, value);
    CloseSettingsKey(k);
  }
  ~KeptValues() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      HKEY k = OpenSettingsKey(it->key, 1);
      if (it->present) WriteSettingDword(k, it->name, it->value);
      else RegistryApi.DeleteValue(k, it->name);
      CloseSettingsKey(k);
    }
  }

 private:
  struct Kept {
    const char* key;
    const char* name;
    DWORD value;
    bool present;
  };
  std::vector<Kept> kept_;
};

// ".c" named to the C configuration, as the very first start leaves it. The program makes
// the built-in configurations and their names only while no configuration is stored at
// all, so a test that relies on them says so: an earlier test in the same settings tree
// may have stored a configuration of its own first.
inline void NameTheCConfiguration() {
  HKEY association = OpenSettingsKey(".c", 1);
  WriteSettingString(association, nullptr, "C source file");
  CloseSettingsKey(association);
}

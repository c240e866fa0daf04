// What the tests that start real editors share: the folder of the programs, and the
// registry table the editors there use (TwRegIni.dll when it stands beside them).
#pragma once
#include <windows.h>

#include <string>

#include "config/RegistryApi.h"

inline std::wstring BinFolder() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return path;
}

// The test reads and writes settings through the same table as the editors beside it.
inline void BindEditorsRegistryTable() {
  std::wstring dll = BinFolder() + L"\\TwRegIni.dll";
  char path[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, dll.c_str(), -1, path, sizeof path, nullptr, nullptr);
  if (GetFileAttributesW(dll.c_str()) != INVALID_FILE_ATTRIBUTES) BindRegistryApiFrom(path);
  else BindSystemRegistryApi();
}

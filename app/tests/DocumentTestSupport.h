// Files for the document tests: the temporary folder, and a file's bytes read whole.
#pragma once
#include <windows.h>

#include <string>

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

// A copy of a 64-bit library whose PE header names the x86 machine: the editor takes it
// for a 32-bit library (the bridge's helper loads it), while its code stays what the
// test built.
#pragma once
#include <windows.h>

#include <string>

// Copies source to target and marks the copy; false when either step failed.
inline bool CopyAsX86Library(const std::string& source, const std::string& target) {
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return false;
  HANDLE file = CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LONG pe = 0;
  DWORD n = 0;
  const WORD x86 = 0x14C;
  const bool ok = SetFilePointer(file, 60, nullptr, FILE_BEGIN) == 60 && ReadFile(file, &pe, 4, &n, nullptr) && n == 4 &&
                  SetFilePointer(file, pe + 4, nullptr, FILE_BEGIN) == static_cast<DWORD>(pe + 4) &&
                  WriteFile(file, &x86, 2, &n, nullptr) && n == 2;
  CloseHandle(file);
  return ok;
}

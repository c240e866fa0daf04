// Starting the test child under a time limit, and scratch folders for it.
#pragma once
#include <windows.h>
#include <string>

inline std::wstring TestBinFolder() {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.rfind(L'\\') + 1);
}

inline std::wstring ChildExePath() { return TestBinFolder() + L"TwPlatformChild.exe"; }

inline bool StartChild(const std::wstring& exe, const std::wstring& args, PROCESS_INFORMATION* pi) {
  std::wstring line = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  return CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != 0;
}

// The exit code, or 0xFFFFFFFF when the child could not start or had to be killed.
inline DWORD RunChild(const std::wstring& exe, const std::wstring& args, DWORD limitMs = 15000) {
  PROCESS_INFORMATION pi;
  if (!StartChild(exe, args, &pi)) return 0xFFFFFFFF;
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(pi.hProcess, limitMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 0xFFFFFFFF);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// A new empty folder under the temporary folder, with a trailing backslash.
inline std::wstring MakeScratchFolder(const WCHAR* stem) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  for (unsigned i = 0;; ++i) {
    std::wstring path = std::wstring(temp) + stem + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(i);
    if (CreateDirectoryW(path.c_str(), nullptr)) return path + L"\\";
  }
}

// Removes the folder with its files and empty subfolders (one level).
inline void RemoveScratchFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW((folder + name).c_str());
      else DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

inline std::string ReadWholeFile(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string data;
  char buffer[65536];
  DWORD got;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) data.append(buffer, got);
  CloseHandle(h);
  return data;
}

// Starting SharedChild.exe from the tests.
#pragma once
#include <windows.h>

#include <string>

inline std::wstring TestBinFolder() {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

// Starts the child with the arguments; returns the process handle (null on failure).
inline HANDLE StartChild(const std::wstring& args, DWORD* pid = nullptr) {
  std::wstring line = L"\"" + TestBinFolder() + L"SharedChild.exe\" " + args;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  if (pid) *pid = pi.dwProcessId;
  return pi.hProcess;
}

// Waits for the child and returns its exit code, or 0xDEAD on time-out.
inline DWORD WaitChild(HANDLE process, DWORD ms = 30000) {
  DWORD code = 0xDEAD;
  if (WaitForSingleObject(process, ms) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 0xDEAD);
  CloseHandle(process);
  return code;
}

inline DWORD RunChild(const std::wstring& args, DWORD ms = 30000) {
  HANDLE p = StartChild(args);
  return p ? WaitChild(p, ms) : 0xBAD;
}

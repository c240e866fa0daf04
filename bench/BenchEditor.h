// What the benchmarks that drive a real Vessa.exe share: the program's folder, its
// windows found by class, the editor process ended at the end of the run, a generated
// document and the row limit a 100 MB document needs.
#pragma once
#include <windows.h>
#include <stdio.h>

#include <string>

#include "config/RegistryApi.h"
#include "config/SettingsStore.h"

// The folder this benchmark runs from: the installed program's.
inline std::wstring BenchFolder() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return path;
}

// A visible window of class `cls` of process `pid`: a top-level one, or a child of `parent`.
inline HWND BenchWindowOf(DWORD pid, const WCHAR* cls, HWND parent) {
  struct S {
    DWORD pid;
    const WCHAR* cls;
    HWND found;
  } s = {pid, cls, nullptr};
  auto visit = [](HWND w, LPARAM p) -> BOOL {
    auto* s = reinterpret_cast<S*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    WCHAR name[32];
    GetClassNameW(w, name, 32);
    if (owner == s->pid && wcscmp(name, s->cls) == 0 && IsWindowVisible(w)) {
      s->found = w;
      return FALSE;
    }
    return TRUE;
  };
  if (parent) EnumChildWindows(parent, visit, reinterpret_cast<LPARAM>(&s));
  else EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A Vessa.exe started on one file, ended when the record goes.
struct BenchEditorProcess {
  PROCESS_INFORMATION pi = {};
  HWND frame = nullptr, text = nullptr;

  // Starts the editor on `file` and waits up to `tries` x `pauseMs` for its text window.
  bool Launch(const std::wstring& file, int tries, DWORD pauseMs) {
    std::wstring line = L"\"" + BenchFolder() + L"\\Vessa.exe\" /; \"" + file + L"\"";
    STARTUPINFOW si = {sizeof si};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    for (int i = 0; i < tries && !text; i++) {
      Sleep(pauseMs);
      if (!frame) frame = BenchWindowOf(pi.dwProcessId, L"Tarnwick32Class", nullptr);
      if (frame) text = BenchWindowOf(pi.dwProcessId, L"TW32CLIENT", frame);
    }
    return text != nullptr;
  }

  ~BenchEditorProcess() {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
};

// Writes about `bytes` of lines made by `format` (a printf form taking the line number);
// the number of lines written, 0 when the file could not be made.
inline int BenchWriteLines(const std::wstring& path, long long bytes, const char* format) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  std::string block;
  int lines = 0;
  char line[256];
  for (long long written = 0; written < bytes;) {
    block.clear();
    for (int i = 0; i < 4096 && written + static_cast<long long>(block.size()) < bytes; i++, lines++) {
      snprintf(line, sizeof line, format, lines);
      block += line;
    }
    DWORD done = 0;
    WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &done, nullptr);
    written += block.size();
  }
  CloseHandle(f);
  return lines;
}

// The editors of a run read their settings where the program's own registry table keeps
// them; a 100 MB document needs more than the default million editable rows. The old
// value is put back at the end.
struct BenchMaxLineSetting {
  DWORD old = 0;
  bool had = false;
  BenchMaxLineSetting() {
    std::wstring dll = BenchFolder() + L"\\TwRegIni.dll";
    char path[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, dll.c_str(), -1, path, sizeof path, nullptr, nullptr);
    if (GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES || !BindRegistryApiFrom(path)) BindSystemRegistryApi();
    HKEY key = OpenSettingsKey("Env", 1);
    old = ReadSettingDword(key, "MaxLine", 0);
    had = old != 0;
    WriteSettingDword(key, "MaxLine", 10000000);
    CloseSettingsKey(key);
  }
  ~BenchMaxLineSetting() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "MaxLine", had ? old : 1000000);
    CloseSettingsKey(key);
  }
};

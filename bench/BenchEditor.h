// What the benchmarks that drive a real Vessa.exe share: the program folder, the windows of
// an editor process, and an editor started on a file and ended with the benchmark.
#pragma once
#include <windows.h>
#include <string.h>
#include <wchar.h>

#include <string>

#include "bench/BenchClock.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "platform/Messages.h"

// The folder of the benchmark program, which is the program folder (build/bin).
inline std::wstring BenchFolder() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return path;
}

// The visible window of class cls that belongs to the process (a top-level window, or a
// child of parent when one is given).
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

// The editors of the run read their settings where the program's own registry table
// keeps them; a 100 MB document of wrapped rows needs more than the default million
// editable rows. The old value is put back at the end.
struct MaxLineSetting {
  DWORD old = 0;
  bool had = false;
  MaxLineSetting() {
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
  ~MaxLineSetting() {
    HKEY key = OpenSettingsKey("Env", 1);
    WriteSettingDword(key, "MaxLine", had ? old : 1000000);
    CloseSettingsKey(key);
  }
};

// An editor process on a file; it is ended with the object.
struct BenchEditor {
  PROCESS_INFORMATION pi = {};
  HWND frame = nullptr, text = nullptr;

  // Starts Vessa.exe on the file and waits for its frame and text window; false when they
  // did not stand.
  bool Start(const std::wstring& file) {
    std::wstring line = L"\"" + BenchFolder() + L"\\Vessa.exe\" /; \"" + file + L"\"";
    STARTUPINFOW si = {sizeof si};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    for (int i = 0; i < 200000 && !text; i++) {
      Sleep(1);
      if (!frame) frame = BenchWindowOf(pi.dwProcessId, L"Tarnwick32Class", nullptr);
      if (frame) text = BenchWindowOf(pi.dwProcessId, L"TW32CLIENT", frame);
    }
    return text != nullptr;
  }

  // ms from the start of the process until a typed character reaches the document (the
  // window refuses typing while the document loads); -1 when it never did.
  double Open(const std::wstring& file) {
    const double t0 = BenchSeconds();
    if (!Start(file)) return -1;
    for (int i = 0; i < 600000; i++) {
      SendMessageW(text, WM_CHAR, 'X', 1);
      if (SendMessageW(text, WMX_QUERY_MODIFIED, 0, 0)) return (BenchSeconds() - t0) * 1000.0;
      Sleep(1);
    }
    return -1;
  }

  // ms of Save until the window reads unmodified again.
  double Save() {
    const double t0 = BenchSeconds();
    PostMessageW(frame, WM_COMMAND, CMD_SAVE, 0);
    for (int i = 0; i < 600000; i++) {
      if (!SendMessageW(text, WMX_QUERY_MODIFIED, 0, 0)) return (BenchSeconds() - t0) * 1000.0;
      Sleep(1);
    }
    return -1;
  }

  // Waits until the document has loaded: typing reaches it (WMX_QUERY_MODIFIED answers 1
  // once a typed character made it modified) and the frame's title has not shown the load
  // under way (" [Loading") for a second and a half, longer than the load leaves between
  // two refreshes of the title. Typing alone does not tell: a loading document already
  // takes characters. False after about ten minutes.
  bool WaitLoaded(WCHAR typed) {
    bool modified = false;
    DWORD quietSince = 0;
    for (int i = 0; i < 120000; i++) {
      if (!modified) {
        SendMessageW(text, WM_CHAR, typed, 1);
        modified = SendMessageW(text, WMX_QUERY_MODIFIED, 0, 0) != 0;
      }
      if (modified) {
        WCHAR title[512] = L"";
        DWORD_PTR got = 0;
        SendMessageTimeoutW(frame, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG, 5000, &got);
        if (wcsstr(title, L"[Loading")) quietSince = 0;
        else if (!quietSince) quietSince = GetTickCount();
        else if (GetTickCount() - quietSince >= 1500) return true;
      }
      Sleep(5);
    }
    return false;
  }

  // Ended by force, the editor leaves its swap files ("tar*.tmp" in the temporary folder,
  // where the benchmarks' settings keep them); the next editor of the run would ask about
  // them in a box at its start and wait there, so they go with the process.
  ~BenchEditor() {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    WCHAR folder[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (!n || n + 9 > MAX_PATH) return;
    std::wstring pattern = std::wstring(folder) + L"tar*.tmp";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((std::wstring(folder) + found.cFileName).c_str());
    while (FindNextFileW(find, &found));
    FindClose(find);
  }
};

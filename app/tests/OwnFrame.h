// For the test libraries that a test loads into a running editor: the editor's frame.
#pragma once
#include <windows.h>

// The "Tarnwick32Class" window of this process, or null.
inline HWND FindOwnFrame() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        WCHAR name[32];
        if (pid != GetCurrentProcessId() || !GetClassNameW(window, name, 32) || lstrcmpW(name, L"Tarnwick32Class") != 0)
          return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// What the tests that start real editors share: the folder of the programs, the registry
// table the editors there use (TwRegIni.dll when it stands beside them), and the mouse as
// the system's input.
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

// The pointer moved to a screen point (absolute) with the button or wheel flags given, as
// the system's input: it reaches whichever window is under the point.
inline void SendMouseInput(DWORD flags, POINT screen, int data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.mouseData = static_cast<DWORD>(data);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof in);
}

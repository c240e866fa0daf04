// What the tests that start real editors share: the folder of the programs, the registry
// table the editors there use (TwRegIni.dll when it stands beside them), and
// the mouse and keys as the system's input.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string.h>

#include <string>

#include "config/ConfigChoice.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"

inline std::wstring BinFolder() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *wcsrchr(path, L'\\') = 0;
  return path;
}

// A settings tree that no editor has used yet gets the first start's configurations and
// associations, made by the program's own code as an editor's first open of a file makes
// them. The program makes them only while "Config" is missing, so a test that wrote under
// "Config" first (a configuration of its own, the dialog's start page, a kept value of
// the C configuration) left every later editor of its lane opening files under no
// configuration: currentconfigset "", filetype "new".
inline void MakeFirstStartConfigurations() {
  if (HKEY config = OpenSettingsKey("Config", 0)) {
    CloseSettingsKey(config);
    return;
  }
  SettingsPart* part = new SettingsPart();
  memset(part, 0, sizeof *part);
  char name[300];
  EnumConfiguration(part, 0, name, sizeof name);
  FreeSettingsRecord(&part->live);
  FreeSettingsRecord(&part->snapshot);
  delete part;
}

// The test reads and writes settings through the same table as the editors beside it.
inline void BindEditorsRegistryTable() {
  std::wstring dll = BinFolder() + L"\\TwRegIni.dll";
  char path[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, dll.c_str(), -1, path, sizeof path, nullptr, nullptr);
  if (GetFileAttributesW(dll.c_str()) != INVALID_FILE_ATTRIBUTES) BindRegistryApiFrom(path);
  else BindSystemRegistryApi();
  MakeFirstStartConfigurations();
}

// An association of the test's own and its stored configuration (so that the
// configuration dialog's list has it), for the tests that save a configuration: no other
// test's configuration changes. Both are removed when it ends.
struct OwnConfiguration {
  OwnConfiguration(const char* extension, const char* name) : extension(extension), name(name) {
    BindEditorsRegistryTable();
    Forget();
    HKEY association = OpenSettingsKey(extension, 1);
    WriteSettingString(association, nullptr, name);
    CloseSettingsKey(association);
    HKEY own = OpenSettingsKey((std::string("Config\\") + name).c_str(), 1);
    WriteSettingDword(own, "FontPoint", 10);
    CloseSettingsKey(own);
  }
  ~OwnConfiguration() { Forget(); }
  void Forget() {
    HKEY product = OpenSettingsKey(nullptr, 1);
    RegistryDeleteKeyTree(product, extension);
    CloseSettingsKey(product);
    HKEY configs = OpenSettingsKey("Config", 1);
    RegistryDeleteKeyTree(configs, name);
    CloseSettingsKey(configs);
  }
  const char* extension;
  const char* name;
};

// A key pressed and let go with the keys held around it, as the system's input: it reaches
// the window that has the keyboard focus of the foreground thread.
inline void PressKey(std::initializer_list<WORD> held, WORD vk) {
  auto key = [](WORD code, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = code;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
  };
  for (WORD h : held) key(h, false);
  key(vk, false);
  key(vk, true);
  for (auto h = held.end(); h != held.begin();) key(*--h, true);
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

// What the tests of the resident process share: a real resident process started with "/&"
// beside the settings it needs, the shared blocks it publishes itself in, and the
// clipboard as a second program reads and writes it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "shell/SharedMemLink.h"
#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "config/SettingsStore.h"

// Env values a test sets and puts back.
struct EnvValue {
  const char* name;
  DWORD value;
};

struct SavedEnv {
  struct Kept {
    std::string name;
    DWORD value;
    bool present;
  };
  Kept kept[16];
  int count = 0;
  void Set(std::initializer_list<EnvValue> values) {
    HKEY env = OpenSettingsKey("Env", 1);
    for (const EnvValue& v : values) {
      Kept& k = kept[count++];
      k.name = v.name;
      k.present = QuerySettingDword(env, v.name, 0xDEADBEEF) != 0xDEADBEEF;
      k.value = QuerySettingDword(env, v.name, 0);
      WriteSettingDword(env, v.name, v.value);
    }
    CloseSettingsKey(env);
  }
  ~SavedEnv() {
    HKEY env = OpenSettingsKey("Env", 1);
    for (int i = count - 1; i >= 0; --i) {
      if (kept[i].present) WriteSettingDword(env, kept[i].name.c_str(), kept[i].value);
      else RegistryApi.DeleteValue(env, kept[i].name.c_str());
    }
    CloseSettingsKey(env);
  }
};


// The first "Tarnwick32Class" window for which the test holds, or null.
inline HWND FindFrame(std::function<bool(HWND frame, DWORD pid)> test) {
  struct Search {
    std::function<bool(HWND, DWORD)>* test;
    HWND found;
  } search = {&test, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        WCHAR name[40];
        if (!GetClassNameW(w, name, 40) || wcscmp(name, L"Tarnwick32Class") != 0 || !(*s->test)(w, owner)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A frame of the process, shown or not.
inline HWND FrameOfProcess(DWORD pid) {
  return FindFrame([pid](HWND, DWORD owner) { return owner == pid; });
}

// A resident process started from the program folder; its window once it stands and the
// helper block names it.
struct ResidentProcess {
  Editor process;
  HWND window = nullptr;
  bool Start(SharedBlocks& blocks, const wchar_t* option = L"/&") {
    if (!process.Start(option)) return false;
    return WaitFor([&] {
      HWND w = FrameOfProcess(process.pi.dwProcessId);
      if (!w || !blocks.Link() || blocks.Resident() != w) return false;
      window = w;
      return true;
    }, 20000);
  }
  // WM_CLOSE and the end of the process.
  bool Close() {
    if (!window) return true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = process.Wait(10000) != STILL_ACTIVE;
    window = nullptr;
    return ended;
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, DWORD ms = 10000) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, ms, &answer)) return -1;
    return static_cast<LRESULT>(answer);
  }
};

// The clipboard's text as UTF-16 and whether it carries the box marker; "<none>" when it
// holds no text.
inline std::wstring ClipboardText(bool* box = nullptr) {
  std::wstring text = L"<none>";
  if (box) *box = false;
  for (int i = 0; i < 100 && !OpenClipboard(nullptr); ++i) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const WCHAR* p = static_cast<const WCHAR*>(GlobalLock(data))) {
      text.assign(p, wcsnlen(p, GlobalSize(data) / sizeof(WCHAR)));
      GlobalUnlock(data);
    }
  }
  if (box) {
    if (HANDLE marker = GetClipboardData(CF_DSPTEXT)) {
      const char* p = static_cast<const char*>(GlobalLock(marker));
      *box = p && strcmp(p, "BOX") == 0;
      if (p) GlobalUnlock(marker);
    }
  }
  CloseClipboard();
  return text;
}

// Writes text (and the box marker) to the clipboard as another program would.
inline bool SetClipboardTextAs(const std::wstring& text, bool box) {
  bool open = false;
  for (int i = 0; i < 100 && !(open = OpenClipboard(nullptr) != 0); ++i) Sleep(20);
  if (!open) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  if (box) {
    HGLOBAL marker = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(marker), "BOX", 4);
    GlobalUnlock(marker);
    SetClipboardData(CF_DSPTEXT, marker);
  }
  CloseClipboard();
  return true;
}

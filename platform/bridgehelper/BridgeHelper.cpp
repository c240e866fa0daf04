// TwDll64x32.bin as this build makes it: the editor's partner for 32-bit libraries,
// speaking the bridge's messages (platform/Messages.h) and records (platform/BridgeLayout.h).
// The real helper is a 32-bit process that loads 32-bit libraries; this one is 64-bit and,
// given a library whose PE header names the x86 machine, loads a copy of it with the header
// set back to x64. Libraries built for the tests are 64-bit images marked x86 that way, so
// the editor's side meets everything a 32-bit library would bring it: a native load that
// fails, the start of the helper, and every call through the protocol.
// Module handles and procedure addresses travel as 32-bit tokens into tables kept here.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "platform/BridgeLayout.h"
#include "platform/Messages.h"

namespace {

constexpr uint32_t kModuleBase = 0x1000;
constexpr uint32_t kProcBase = 0x100000;
constexpr int kMaxModules = 64;
constexpr int kMaxProcs = 1024;

struct Module {
  HMODULE module;
  char path[MAX_PATH * 2];   // as the editor asked for it
  WCHAR copy[MAX_PATH];      // the x64 copy, deleted when the module is freed
};
Module g_modules[kMaxModules];
FARPROC g_procs[kMaxProcs];
int g_procCount;
DWORD g_editorThread;
HANDLE g_editorProcess;
int g_copies;

HMODULE ModuleOf(uint32_t token) {
  if (token < kModuleBase || token >= kModuleBase + kMaxModules) return nullptr;
  return g_modules[token - kModuleBase].module;
}

void* ProcOf(uint32_t token) {
  if (token < kProcBase || token >= kProcBase + static_cast<uint32_t>(g_procCount)) return nullptr;
  return reinterpret_cast<void*>(g_procs[token - kProcBase]);
}

uint32_t ProcToken(FARPROC p) {
  if (!p) return 0;
  for (int i = 0; i < g_procCount; ++i)
    if (g_procs[i] == p) return kProcBase + static_cast<uint32_t>(i);
  if (g_procCount >= kMaxProcs) return 0;
  g_procs[g_procCount] = p;
  return kProcBase + static_cast<uint32_t>(g_procCount++);
}

void Reply(HANDLE event, uint64_t value) {
  PostThreadMessageW(g_editorThread, BRIDGE_REPLY, static_cast<WPARAM>(value >> 32),
                     static_cast<LPARAM>(static_cast<uint32_t>(value)));
  if (event) {
    SetEvent(event);
    CloseHandle(event);
  }
}

// A view of a mapping the editor sent, with its size; the handle is closed.
char* MapRequest(LPARAM lParam, size_t* size) {
  HANDLE mapping = reinterpret_cast<HANDLE>(lParam);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  CloseHandle(mapping);
  MEMORY_BASIC_INFORMATION info;
  *size = view && VirtualQuery(view, &info, sizeof info) ? info.RegionSize : 0;
  return view;
}

// A new mapping with the bytes, handed to the editor's process; its value there.
uint64_t Answer(const void* a, size_t na, const void* b = nullptr, size_t nb = 0) {
  if (na + nb == 0) return 0;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(na + nb), nullptr);
  if (!mapping) return 0;
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (view) {
    memcpy(view, a, na);
    if (nb) memcpy(view + na, b, nb);
    UnmapViewOfFile(view);
  }
  HANDLE remote = nullptr;
  DuplicateHandle(GetCurrentProcess(), mapping, g_editorProcess, &remote, 0, FALSE,
                  DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
  return reinterpret_cast<uintptr_t>(remote);
}

// Loads the library, or the x64 copy of one marked x86.
HMODULE LoadMarked(const char* path, WCHAR* copy) {
  copy[0] = 0;
  HMODULE m = LoadLibraryA(path);
  if (m) return m;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD size = GetFileSize(file, nullptr), got = 0;
  char* bytes = size != INVALID_FILE_SIZE && size > 64 ? static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size)) : nullptr;
  bool read = bytes && ReadFile(file, bytes, size, &got, nullptr) && got == size;
  CloseHandle(file);
  LONG pe = 0;
  if (read) memcpy(&pe, bytes + 60, 4);
  if (!read || pe <= 0 || static_cast<DWORD>(pe) + 6 > size || memcmp(bytes + pe, "PE\0\0\x4c\x01", 6) != 0) {
    if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
    return nullptr;
  }
  bytes[pe + 4] = 0x64;
  bytes[pe + 5] = static_cast<char>(0x86);
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  swprintf(copy, MAX_PATH, L"%lsTwBridge-%lu-%d.dll", folder, GetCurrentProcessId(), ++g_copies);
  HANDLE out = CreateFileW(copy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, bytes, size, &wrote, nullptr) && wrote == size;
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  HeapFree(GetProcessHeap(), 0, bytes);
  m = ok ? LoadLibraryW(copy) : nullptr;
  if (!m) DeleteFileW(copy), copy[0] = 0;
  return m;
}

void ReleaseModule(Module* m) {
  if (m->module) FreeLibrary(m->module);
  if (m->copy[0]) DeleteFileW(m->copy);
  memset(m, 0, sizeof *m);
}

typedef int64_t (*Fn32)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                        int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                        int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                        int64_t, int64_t);

uint64_t Call(UINT message, LPARAM lParam) {
  size_t size = 0;
  char* view = MapRequest(lParam, &size);
  if (!view || size < sizeof(BridgeCallRecord)) return view ? UnmapViewOfFile(view), 0 : 0;
  BridgeCallRecord head;
  memcpy(&head, view, sizeof head);
  void* fn = ProcOf(head.function);
  int64_t s[32] = {};
  for (uint32_t i = 0; i < head.count && i < 32; ++i) {
    if (head.kinds[i]) s[i] = head.slots[i] < size ? reinterpret_cast<intptr_t>(view + head.slots[i]) : 0;
    else s[i] = static_cast<int32_t>(head.slots[i]);
  }
  uint64_t result = 0;
  if (fn) {
    int64_t r = reinterpret_cast<Fn32>(fn)(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11],
                                          s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21],
                                          s[22], s[23], s[24], s[25], s[26], s[27], s[28], s[29], s[30], s[31]);
    if (message == BRIDGEREQ_CALL) {
      result = static_cast<uint64_t>(r);
    } else if (r) {
      const void* text = reinterpret_cast<const void*>(r);
      size_t bytes = head.wide ? (wcslen(static_cast<const WCHAR*>(text)) + 1) * 2 : strlen(static_cast<const char*>(text)) + 1;
      result = Answer(text, bytes);
    }
  }
  UnmapViewOfFile(view);
  return result;
}

uint64_t Enumerate(uint32_t token) {
  void* fn = ProcOf(token);
  if (!fn) return 0;
  const char* records = static_cast<const char*>(reinterpret_cast<void* (WINAPI*)(void)>(fn)());
  if (!records) return 0;
  size_t n = 0;
  for (uint32_t first; memcpy(&first, records + n * BRIDGE_FILTER_RECORD, 4), first == BRIDGE_FILTER_RECORD;) ++n;
  size_t head = (n + 1) * BRIDGE_FILTER_RECORD, total = head;
  for (size_t i = 0; i < n; ++i)
    for (size_t f : BRIDGE_FILTER_TEXT_FIELDS) {
      const char* p;
      memcpy(&p, records + i * BRIDGE_FILTER_RECORD + f, sizeof p);
      if (p) total += strlen(p) + 1;
    }
  char* out = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, total));
  if (!out) return 0;
  memcpy(out, records, n * BRIDGE_FILTER_RECORD);
  size_t at = head;
  for (size_t i = 0; i < n; ++i)
    for (size_t f : BRIDGE_FILTER_TEXT_FIELDS) {
      const char* p;
      memcpy(&p, out + i * BRIDGE_FILTER_RECORD + f, sizeof p);
      uint64_t offset = 0;
      if (p) {
        offset = at;
        memcpy(out + at, p, strlen(p) + 1);
        at += strlen(p) + 1;
      }
      memcpy(out + i * BRIDGE_FILTER_RECORD + f, &offset, 8);
    }
  uint64_t answer = Answer(out, total);
  HeapFree(GetProcessHeap(), 0, out);
  return answer;
}

uint64_t Convert(UINT message, LPARAM lParam) {
  size_t size = 0;
  char* view = MapRequest(lParam, &size);
  if (!view) return 0;
  uint64_t answer = 0;
  BridgeConversionRecord head;
  memcpy(&head, view, sizeof head);
  void* fn = ProcOf(head.function);
  char parameter[1024] = {};
  const char* text = view + sizeof head;
  size_t p = strnlen(text, size - sizeof head);
  if (fn && p < sizeof parameter && sizeof head + p + 1 < size) {
    memcpy(parameter, text, p);
    text += p + 1;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(head.window));
    const UINT cap = head.parameterSize < sizeof parameter ? head.parameterSize : sizeof parameter - 1;
    HGLOBAL result =
        message == BRIDGEREQ_FILTERWIDE
            ? reinterpret_cast<HGLOBAL(WINAPI*)(HWND, const WCHAR*, char*, UINT)>(fn)(window, reinterpret_cast<const WCHAR*>(text), parameter, cap)
            : reinterpret_cast<HGLOBAL(WINAPI*)(HWND, const char*, UINT, char*, UINT)>(fn)(window, text, head.codePage, parameter, cap);
    if (result) {
      const char* r = static_cast<const char*>(GlobalLock(result));
      size_t bytes = message == BRIDGEREQ_FILTERWIDE ? (wcslen(reinterpret_cast<const WCHAR*>(r)) + 1) * 2 : strlen(r) + 1;
      answer = Answer(parameter, strlen(parameter) + 1, r, bytes);
      GlobalUnlock(result);
      GlobalFree(result);
    }
  }
  UnmapViewOfFile(view);
  return answer;
}

uint64_t Handle(UINT message, LPARAM lParam) {
  switch (message) {
    case BRIDGEREQ_LOADLIBRARY: {
      size_t size = 0;
      char* view = MapRequest(lParam, &size);
      if (!view) return 0;
      uint64_t token = 0;
      size_t n = strnlen(view, size);
      for (int i = 0; i < kMaxModules && n < sizeof g_modules[0].path; ++i) {
        if (g_modules[i].module) continue;
        memcpy(g_modules[i].path, view, n);
        g_modules[i].path[n] = 0;
        g_modules[i].module = LoadMarked(g_modules[i].path, g_modules[i].copy);
        token = g_modules[i].module ? kModuleBase + static_cast<uint32_t>(i) : 0;
        break;
      }
      UnmapViewOfFile(view);
      return token;
    }
    case BRIDGEREQ_FREELIBRARY:
      if (!ModuleOf(static_cast<uint32_t>(lParam))) return 0;
      ReleaseModule(&g_modules[static_cast<uint32_t>(lParam) - kModuleBase]);
      return 1;
    case BRIDGEREQ_MODULEFILENAME: {
      if (!ModuleOf(static_cast<uint32_t>(lParam))) return 0;
      const char* path = g_modules[static_cast<uint32_t>(lParam) - kModuleBase].path;
      return Answer(path, strlen(path) + 1);
    }
    case BRIDGEREQ_GETPROCADDRESS: {
      size_t size = 0;
      char* view = MapRequest(lParam, &size);
      if (!view) return 0;
      uint32_t token;
      memcpy(&token, view, 4);
      uint64_t result = 0;
      if (HMODULE m = ModuleOf(token); m && strnlen(view + 4, size - 4) < size - 4)
        result = ProcToken(GetProcAddress(m, view + 4));
      UnmapViewOfFile(view);
      return result;
    }
    case BRIDGEREQ_CALL:
    case BRIDGEREQ_CALLTEXT:
      return Call(message, lParam);
    case BRIDGEREQ_ENUMFILTERS:
      return Enumerate(static_cast<uint32_t>(lParam));
    case BRIDGEREQ_FILTERVERSION:
      if (void* fn = ProcOf(static_cast<uint32_t>(lParam))) return reinterpret_cast<DWORD(WINAPI*)(void)>(fn)();
      return 0;
    case BRIDGEREQ_FILTERWIDE:
    case BRIDGEREQ_FILTERMULTIBYTE:
      return Convert(message, lParam);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  for (;;) {
    // The editor's end ends the helper too; until the hello there is nothing to watch.
    DWORD r = g_editorProcess ? MsgWaitForMultipleObjects(1, &g_editorProcess, FALSE, INFINITE, QS_ALLINPUT)
                              : MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    if (g_editorProcess && r == WAIT_OBJECT_0) break;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      if (msg.hwnd) {
        DispatchMessageW(&msg);
        continue;
      }
      if (msg.message == BRIDGEREQ_HELLO) {
        g_editorThread = static_cast<DWORD>(msg.wParam);
        g_editorProcess = reinterpret_cast<HANDLE>(msg.lParam);
        continue;
      }
      if (msg.message >= BRIDGEREQ_LOADLIBRARY && msg.message <= BRIDGEREQ_FILTERMULTIBYTE)
        Reply(reinterpret_cast<HANDLE>(msg.wParam), Handle(msg.message, msg.lParam));
    }
    if (quit) break;
  }
  for (Module& m : g_modules) ReleaseModule(&m);
  return 0;
}

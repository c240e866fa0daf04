// The library the bridge tests load through the helper (as a copy whose header says x86)
// and directly: calls with numbers and strings, a 64-bit answer, a call that ends the
// helper, a call that waits for the test, and two filters with their enumeration.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define EXPORT extern "C" __declspec(dllexport)

EXPORT int64_t Add(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h) {
  return a + b + c + d + e + f + g + h;
}
EXPORT int64_t Wide() { return 0x0000000100000002LL; }
EXPORT const char* Echo(const char* a, const char* b) {
  static char out[600];
  snprintf(out, sizeof out, "echo:%s|%s", a ? a : "(null)", b ? b : "(null)");
  return out;
}
EXPORT const WCHAR* EchoW(const WCHAR* a) {
  static WCHAR out[300];
  swprintf(out, 300, L"wide:%ls", a ? a : L"(null)");
  return out;
}
EXPORT const char* Nothing() { return nullptr; }
EXPORT int64_t Die() {
  ExitProcess(3);
  return 0;
}
// Waits for the test's event "TwBridgeTestGo" (at most 30 s); 7 when it came.
EXPORT int64_t Wait() {
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, L"TwBridgeTestGo");
  if (!go) return -2;
  DWORD r = WaitForSingleObject(go, 30000);
  CloseHandle(go);
  return r == WAIT_OBJECT_0 ? 7 : -1;
}

struct Entry {
  uint32_t size, pad;
  const char *exportName, *secondText, *menuText;
  uint8_t accelerator, wholeLines, codePageText, pad2[5];
};
static_assert(sizeof(Entry) == 40, "filter record");

HGLOBAL Block(const void* data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (void* p = h ? GlobalLock(h) : nullptr) memcpy(p, data, bytes), GlobalUnlock(h);
  return h;
}

// Upper-cases ASCII and leaves "seen" plus the code page in the parameter.
EXPORT HGLOBAL WINAPI Shout(HWND, const char* text, UINT codePage, char* parameter, UINT size) {
  char buffer[4096];
  size_t n = strnlen(text, sizeof buffer - 1);
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i];
  buffer[n] = 0;
  char given[300];
  snprintf(given, sizeof given, "%s", parameter);
  snprintf(parameter, size, "seen %u %s", codePage, given);
  return Block(buffer, n + 1);
}
// Reverses the UTF-16 text.
EXPORT HGLOBAL WINAPI Mirror(HWND, const WCHAR* text, char* parameter, UINT size) {
  WCHAR buffer[2048];
  size_t n = wcsnlen(text, 2047);
  for (size_t i = 0; i < n; ++i) buffer[i] = text[n - 1 - i];
  buffer[n] = 0;
  snprintf(parameter, size, "mirrored");
  return Block(buffer, (n + 1) * 2);
}

EXPORT Entry* WINAPI EnumTarnwickFilter() {
  static Entry entries[3] = {{40, 0, "Shout", "second", "&Shout", 'S', 0, 1, {}},
                             {40, 0, "Mirror", nullptr, "&Mirror", 'M', 0, 0, {}},
                             {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, {}}};
  return entries;
}
EXPORT DWORD WINAPI TarnwickFilterGetVersion() { return 0x20001; }

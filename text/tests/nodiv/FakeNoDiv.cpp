// A stand-in word-division library for the tests. It lacks NoDivSetup on purpose, so the
// binding must put the stub in its place. CheckNoDivWord keeps "ABCD" whole: a break
// proposed inside it moves to just before it.
#include <windows.h>
#include <string.h>

static int g_updated;

extern "C" __declspec(dllexport) int WINAPI CheckNoDivWord(const char* text, int position, int, int) {
  for (int start = position - 3; start < position; start++) {
    if (start < 0) continue;
    if (memcmp(text + start, "ABCD", 4) == 0) return start;
  }
  return 0;
}

extern "C" __declspec(dllexport) int WINAPI CheckNoDivConfigUpdated() {
  int was = g_updated;
  g_updated = 0;
  return was;
}

extern "C" __declspec(dllexport) int WINAPI RegistNoDivWord(HWND, const char* word) {
  if (!word || !word[0]) return 0;
  g_updated = 1;
  return 1;
}

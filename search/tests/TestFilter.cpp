// A filter library for the conversion tests. "Upper" takes internal text and raises
// ASCII letters, writing the parameter it was given after the text in brackets and
// leaving "kept" behind as its parameter; "Twice" takes UTF-16 and doubles it;
// "Nothing" gives no text.
#include <windows.h>
#include <string.h>
#include "search/ConversionFilter.h"

extern "C" {

__declspec(dllexport) HGLOBAL WINAPI Upper(HWND, const char* text, UINT, char* parameter, UINT size) {
  size_t n = strlen(text), p = strlen(parameter);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n + p + 3);
  char* out = static_cast<char*>(GlobalLock(block));
  for (size_t i = 0; i < n; i++) out[i] = (text[i] >= 'a' && text[i] <= 'z') ? (char)(text[i] - 32) : text[i];
  out[n] = '[';
  memcpy(out + n + 1, parameter, p);
  out[n + 1 + p] = ']';
  out[n + 2 + p] = 0;
  GlobalUnlock(block);
  if (size > 5) strcpy(parameter, "kept");
  return block;
}

__declspec(dllexport) HGLOBAL WINAPI Twice(HWND, const WCHAR* text, char*, UINT) {
  size_t n = wcslen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (n * 2 + 1) * 2);
  WCHAR* out = static_cast<WCHAR*>(GlobalLock(block));
  memcpy(out, text, n * 2);
  memcpy(out + n, text, n * 2);
  out[2 * n] = 0;
  GlobalUnlock(block);
  return block;
}

__declspec(dllexport) HGLOBAL WINAPI Nothing(HWND, const char*, UINT, char*, UINT) { return nullptr; }

__declspec(dllexport) FilterEntry* WINAPI EnumTarnwickFilter(void) {
  static FilterEntry entries[4] = {
      {40, 0, "Upper", "", "Upper", 'U', 0, 1, {}},
      {40, 0, "Twice", "", "Twice", 'T', 0, 0, {}},
      {40, 0, "Nothing", "", "Nothing", 'N', 0, 1, {}},
      {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, {}},
  };
  return entries;
}
}

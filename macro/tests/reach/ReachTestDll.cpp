// The macro DLL of the reach tests. Built three times: plain (narrow strings as the code
// page has them), with REACH_UNICODE (exports STARTUNIMACRO and asks for canonical
// escapes), and with REACH_FLOAT (exports FLOATMACRO, which the editor refuses).
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

extern "C" {

#if defined(REACH_UNICODE)
struct StartRecord {
  uint32_t size;
  uint32_t reserved;
  int32_t* normalise;
};
static int g_started;
__declspec(dllexport) void STARTUNIMACRO(StartRecord* r) {
  ++g_started;
  if (r && r->size == 16 && r->normalise) *r->normalise = 1;
}
__declspec(dllexport) int64_t Started() { return g_started; }
#endif

#if defined(REACH_FLOAT)
__declspec(dllexport) int FLOATMACRO() { return 0; }
#endif

// The eight argument slots: the sum of the first three, and 1000 for each of the last five
// that is not 0 (a caller that passes fewer than eight must fill them with zeros).
__declspec(dllexport) int64_t Eight(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g,
                                    int64_t h) {
  return a + b + c + 1000 * ((d != 0) + (e != 0) + (f != 0) + (g != 0) + (h != 0));
}

// The bytes of a narrow string as hex, and the units of a UTF-16 one (as UTF-16 text).
__declspec(dllexport) const char* Hex(const char* s) {
  static char out[512];
  out[0] = 0;
  for (size_t i = 0; s[i] && i < 200; ++i) sprintf(out + 2 * i, "%02x", static_cast<unsigned char>(s[i]));
  return out;
}
__declspec(dllexport) const wchar_t* HexW(const wchar_t* s) {
  static wchar_t out[512];
  out[0] = 0;
  for (size_t i = 0; s[i] && i < 100; ++i) swprintf(out + 4 * i, 5, L"%04x", static_cast<unsigned>(s[i]));
  return out;
}
__declspec(dllexport) const wchar_t* Greeting() { return L"hi \x3042"; }
__declspec(dllexport) const char* Nothing() { return nullptr; }

}  // extern "C"

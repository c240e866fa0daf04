// A TARNMAC.DLL of another build for the binding test: it has the compile and print
// entry points but none of the variable store's.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI LoadMacro(HWND, const char*, const char*, int, unsigned char*, int) {
  return -1;
}
extern "C" __declspec(dllexport) int WINAPI SaveMacro(HWND, HANDLE, const unsigned char*, int) { return 0; }
extern "C" __declspec(dllexport) int WINAPI BeginMacro(void) { return 0; }

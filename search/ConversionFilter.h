// The filter libraries that the replace text's conversions ("\(0,function,module,...)")
// name. Only a library of the program folder or of the filter folder is loaded, by its
// full path: the name comes from text the user (or a macro, or a shared search string)
// typed, and a bare name handed to the system's search path could load any library of
// the current folder or the PATH. Names with a folder part are refused.
#pragma once
#include <windows.h>
#include <stdint.h>

// The 40-byte record EnumTarnwickFilter returns in an array, ended by the first record
// whose size is not 40.
// OFFSET SIZE MEANING
// 0      4    size, 40
// 4      4    padding
// 8      8    export name of the filter function
// 16     8    a second text (not used here)
// 24     8    menu text
// 32     1    accelerator character
// 33     1    whole-lines flag
// 34     1    code-page flag: the filter takes and returns multibyte text with a code page
// 35     5    padding
#pragma pack(push, 8)
struct FilterEntry {
  uint32_t size;
  uint32_t pad;
  const char* exportName;
  const char* secondText;
  const char* menuText;
  uint8_t accelerator;
  uint8_t wholeLines;
  uint8_t codePageText;
  uint8_t pad2[5];
};
#pragma pack(pop)
static_assert(sizeof(FilterEntry) == 40, "filter records are 40 bytes");
static_assert(offsetof(FilterEntry, exportName) == 8 && offsetof(FilterEntry, accelerator) == 32, "filter record");

typedef FilterEntry*(WINAPI* PFN_EnumTarnwickFilter)(void);
// A filter taking internal text: (frame window, text, code page, parameter, its size).
typedef HGLOBAL(WINAPI* PFN_FilterText)(HWND window, const char* text, UINT codePage, char* parameter, UINT size);
// A filter taking UTF-16: (frame window, text, parameter, its size).
typedef HGLOBAL(WINAPI* PFN_FilterWide)(HWND window, const WCHAR* text, char* parameter, UINT size);

// A library name without folder part, wildcard, control character or "..", at most 64 bytes.
bool ConversionNameAcceptable(const char* name);
// The full path of the library a conversion names, or 0 when the name is refused or no
// such library stands in either folder. A name without the extension ".twf64" or ".twf"
// gets ".twf64" (else ".twf" when only that exists). folders may be empty.
int ResolveConversionModule(const char* name, const char* programFolder, const char* filterFolder, WCHAR* path,
                            int units);

enum ConversionResult { CONVERSION_DONE = 1, CONVERSION_NO_MODULE = -1, CONVERSION_NO_FUNCTION = -2,
                        CONVERSION_TOO_LONG = 0, CONVERSION_NO_TEXT = -3 };
// Runs the named filter over text (internal text, textLength bytes) and writes the result
// into out (at most outSize bytes, no terminator): *written gets its length. parameter is
// a 260-byte internal text the filter may change.
int RunConversion(HWND frame, const WCHAR* modulePath, const char* function, char* parameter, const char* text,
                  int textLength, char* out, int outSize, int* written);

/*
 * Finds a filter library by name and runs one of its functions over a text.
 * ConversionNameAcceptable refuses names that could lead out of the two allowed folders,
 * ResolveConversionModule turns an accepted name into a full path, and RunConversion loads that
 * path, calls the filter and copies its result out. The library is loaded and released again on
 * every run, so nothing is kept between calls.
 */
#include "search/ConversionFilter.h"

#include <string.h>
#include <wchar.h>

#include "platform/InternalText.h"

// Bytes are read as unsigned, as those from 0x80 up would otherwise count as control characters. A
// lead byte at the very end is not paired, so the loop cannot step over the terminator.
bool ConversionNameAcceptable(const char* name) {
  if (!name || !name[0] || name[0] == '.' || strlen(name) > 64) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
    if (*p < 0x20 || *p == '\\' || *p == '/' || *p == ':' || *p == '*' || *p == '?' || *p == '"' || *p == '<' ||
        *p == '>' || *p == '|')
      return false;
    // A double-byte character is taken whole: its trail byte may look like a backslash.
    if (((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) && p[1]) p++;
  }
  return strstr(name, "..") == nullptr;
}

namespace {

// Looks at the last dot and ignores case: "sort.TWF" has the extension, while "sort.v2" does not
// and is tried as "sort.v2.twf64".
bool HasFilterExtension(const WCHAR* name) {
  const WCHAR* dot = wcsrchr(name, L'.');
  return dot && (_wcsicmp(dot, L".twf64") == 0 || _wcsicmp(dot, L".twf") == 0);
}

bool IsFile(const WCHAR* path) {
  DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// folder\name[ext] when it names a file.
bool TryFolder(const char* folder, const WCHAR* name, const WCHAR* ext, WCHAR* path, int units) {
  if (!folder || !folder[0]) return false;
  WCHAR wideFolder[MAX_PATH];
  InternalToWideN(wideFolder, folder, MAX_PATH);
  size_t n = wcslen(wideFolder);
  bool slash = n && (wideFolder[n - 1] == L'\\' || wideFolder[n - 1] == L'/');
  // Counts a separator and the terminator: a folder of 4 units, a name of 4 and ".twf64" need 4 +
  // 1 + 4 + 6 + 1 = 16.
  if (n + 1 + wcslen(name) + wcslen(ext) + 1 > (size_t)units) return false;
  wcscpy(path, wideFolder);
  if (!slash) wcscat(path, L"\\");
  wcscat(path, name);
  wcscat(path, ext);
  return IsFile(path);
}

}  // namespace

int ResolveConversionModule(const char* name, const char* programFolder, const char* filterFolder, WCHAR* path,
                            int units) {
  if (!ConversionNameAcceptable(name)) return 0;
  WCHAR wide[80];
  InternalToWideN(wide, name, 80);
  const char* folders[2] = {programFolder, filterFolder};
  char running[MAX_PATH];
  if (!programFolder || !programFolder[0]) {
    WCHAR module[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so it is not used.
    if (n && n < MAX_PATH) {
      WCHAR* cut = wcsrchr(module, L'\\');
      if (cut) *cut = 0;
      WideToInternalN(running, module, sizeof running);
      folders[0] = running;
    }
  }
  // The folder counts before the extension: a ".twf" in the program folder wins over a ".twf64" in
  // the filter folder.
  for (const char* folder : folders) {
    if (HasFilterExtension(wide)) {
      if (TryFolder(folder, wide, L"", path, units)) return 1;
    } else if (TryFolder(folder, wide, L".twf64", path, units) || TryFolder(folder, wide, L".twf", path, units)) {
      return 1;
    }
  }
  return 0;
}

int RunConversion(HWND frame, const WCHAR* modulePath, const char* function, char* parameter, const char* text,
                  int textLength, char* out, int outSize, int* written) {
  *written = 0;
  HMODULE module = LoadLibraryExW(modulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return CONVERSION_NO_MODULE;
  auto enumerate = reinterpret_cast<PFN_EnumTarnwickFilter>(
      reinterpret_cast<void*>(GetProcAddress(module, "EnumTarnwickFilter")));
  const FilterEntry* entry = nullptr;
  if (enumerate) {
    for (const FilterEntry* e = enumerate(); e && e->size == 40; e++) {
      if (e->exportName && _stricmp(e->exportName, function) == 0) {
        entry = e;
        break;
      }
    }
  }
  // The table is searched without regard to case, but GetProcAddress is exact, so the spelling
  // comes from the table entry.
  void* call = entry ? reinterpret_cast<void*>(GetProcAddress(module, entry->exportName)) : nullptr;
  if (!call) {
    FreeLibrary(module);
    return CONVERSION_NO_FUNCTION;
  }
  char* input = static_cast<char*>(LocalAlloc(LMEM_FIXED, (SIZE_T)textLength + 1));
  if (!input) {
    FreeLibrary(module);
    return CONVERSION_NO_TEXT;
  }
  // The filter gets its own copy with a terminator, as text is given by length.
  memcpy(input, text, (size_t)textLength);
  input[textLength] = 0;
  HGLOBAL result = nullptr;
  bool wideFilter = !entry->codePageText;
  if (!wideFilter) {
    result = reinterpret_cast<PFN_FilterText>(call)(frame, input, 932, parameter, 260);
  } else {
    WCHAR* wide = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, ((SIZE_T)textLength + 1) * 2));
    if (wide) {
      int units = DecodeInternalCp(932, wide, input, textLength, nullptr) / 2;   // answers bytes
      wide[units] = 0;
      result = reinterpret_cast<PFN_FilterWide>(call)(frame, wide, parameter, 260);
      LocalFree(wide);
    }
  }
  LocalFree(input);
  int status = CONVERSION_NO_TEXT;
  if (result) {
    const void* bytes = GlobalLock(result);
    if (bytes) {
      status = CONVERSION_DONE;
      if (wideFilter) {
        const WCHAR* w = static_cast<const WCHAR*>(bytes);
        // The block's size bounds the scan in case the filter left out the terminator.
        int units = (int)wcsnlen(w, GlobalSize(result) / 2);
        // At most four bytes a unit: convert into a piece big enough, then see whether it fits.
        char* piece = static_cast<char*>(LocalAlloc(LMEM_FIXED, (SIZE_T)units * 4 + 4));
        if (piece) {
          int n = EncodeInternalCp(932, piece, units * 4 + 4, w, units, 1, nullptr);
          // A result that is too long is not cut: out stays untouched and *written stays 0.
          if (n > outSize) status = CONVERSION_TOO_LONG;
          else memcpy(out, piece, (size_t)n), *written = n;
          LocalFree(piece);
        } else {
          status = CONVERSION_NO_TEXT;
        }
      } else {
        const char* s = static_cast<const char*>(bytes);
        int n = (int)strnlen(s, GlobalSize(result));
        if (n > outSize) status = CONVERSION_TOO_LONG;
        else memcpy(out, s, (size_t)n), *written = n;
      }
      GlobalUnlock(result);
    }
    GlobalFree(result);
  }
  // Released last, because entry and call point into the library.
  FreeLibrary(module);
  return status;
}

/*
 * Loads the setup's resource strings and reads, writes and deletes its registry data, with a few
 * path and case helpers. Registry values go through the slots of SetupApi, so the form chosen at
 * start applies to them, while keys are opened, created, enumerated and deleted by the A functions
 * directly. g_SetupPlaces is the shared state behind the string loaders and OpenSetupSettingsKey,
 * so it has to be filled before they serve another module or user. The text functions walk by
 * Shift-JIS character, because the second byte of a pair can equal a backslash or a letter.
 */
#include "standalone/SetupHelpers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "standalone/SetupApi.h"

SETUP_PLACES g_SetupPlaces = {nullptr, HKEY_CURRENT_USER, "Software\\Orvande\\Vessa\\"};

namespace {

HINSTANCE StringModule() { return g_SetupPlaces.instance ? g_SetupPlaces.instance : GetModuleHandleW(nullptr); }

bool IsShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// The last single-byte character of the path, scanned from its start.
char* LastCharacter(char* path) {
  // A pair is one step, so last stands on its lead byte: for the bytes 0x83 0x5C the result points
  // at 0x83, and 0x5C is not taken for a backslash. An empty path gives null.
  char* last = nullptr;
  for (char* p = path; *p; p += IsShiftJisLead((unsigned char)*p) && p[1] ? 2 : 1) last = p;
  return last;
}

}  // namespace

char* LoadResString(UINT id) {
  static char buffer[200];
  SetupApi.LoadString(StringModule(), id, buffer, sizeof buffer);
  return buffer;
}

// Has a buffer of its own, so one string from each loader can be in use at once.
char* LoadResString2(UINT id) {
  static char buffer[200];
  SetupApi.LoadString(StringModule(), id, buffer, sizeof buffer);
  return buffer;
}

void CenterWindowOnScreen(HWND window) {
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HKEY OpenSetupSettingsKey(const char* subkey, int create) {
  char path[600];
  if (subkey) {
    snprintf(path, sizeof path, "%s%s", g_SetupPlaces.settingsRootPath, subkey);
  } else {
    snprintf(path, sizeof path, "%s", g_SetupPlaces.settingsRootPath);
    // Drops the closing backslash, leaving the name of the root key itself.
    size_t n = strlen(path);
    if (n > 0) path[n - 1] = 0;
  }
  HKEY key = nullptr;
  LONG r = create ? RegCreateKeyExA(g_SetupPlaces.userRoot, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                  : RegOpenKeyExA(g_SetupPlaces.userRoot, path, 0, KEY_ALL_ACCESS, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}

// Works depth first, because RegDeleteKeyA refuses a key that still has subkeys. Once a subkey is
// gone the next one moves up to the same index, so index normally stays. The same name twice
// running means the deletion failed: with A undeletable and B behind it, index 0 gives A and A
// again, then index 1 gives B.
LONG DeleteKeyTree(HKEY root, const char* path, REGSAM extraAccess) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS | extraAccess, &key) == ERROR_SUCCESS) {
    char name[257];
    char previous[257] = "";
    DWORD index = 0;
    while (RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS) {
      if (strcmp(name, previous) == 0) {
        // It could not be deleted: the next one comes at the next index.
        ++index;
        previous[0] = 0;
        continue;
      }
      strcpy(previous, name);
      DeleteKeyTree(key, name, extraAccess);
    }
    RegCloseKey(key);
  }
  return RegDeleteKeyA(root, path);
}

int SetupReadSettingInt(HKEY key, const char* name, int defaultValue) {
  if (!key) return defaultValue;
  BYTE data[36];
  // The query may fill 32 of the 36 bytes, which leaves room for the terminator set behind a
  // REG_SZ value. A longer value fails with ERROR_MORE_DATA and yields the default.
  DWORD type = 0, size = 32;
  if (SetupApi.RegQueryValueEx(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return defaultValue;
  if (type == REG_DWORD && size == 4) {
    DWORD v;
    memcpy(&v, data, 4);
    return (int)v;
  }
  if (type == REG_SZ) {
    data[size < 32 ? size : 32] = 0;
    return atoi(reinterpret_cast<char*>(data));
  }
  return defaultValue;
}

void SetupReadSettingText(HKEY key, const char* name, char* buffer, int size) {
  if (size <= 0) return;
  DWORD type = 0, bytes = (DWORD)size;
  // A text longer than the buffer fails with ERROR_MORE_DATA, so it comes back empty, not cut.
  if (!key || SetupApi.RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
                  ERROR_SUCCESS ||
      type != REG_SZ) {
    buffer[0] = 0;
    return;
  }
  buffer[size - 1] = 0;
}

int SetupWriteSettingInt(HKEY key, const char* name, int value) {
  DWORD v = (DWORD)value;
  return key && SetupApi.RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS;
}

int SetupWriteSettingText(HKEY key, const char* name, const char* text) {
  return key && SetupApi.RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

void SetupReadDefaultText(HKEY root, const char* path, char* text, int size) {
  if (size > 0) text[0] = 0;
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // A null name addresses the key's default value.
  SetupReadSettingText(key, nullptr, text, size);
  RegCloseKey(key);
}

int RegGetBinaryValue(HKEY key, const char* name, void* buffer, DWORD size) {
  if (!key) return 0;
  DWORD got = size;
  LONG r = SetupApi.RegQueryValueEx(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &got);
  if (r == ERROR_SUCCESS) return 1;
  if (r != ERROR_MORE_DATA) return 0;
  // The failed query has put the full size into got.
  BYTE* whole = static_cast<BYTE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, got + 1));
  if (!whole) return 0;
  int ok = SetupApi.RegQueryValueEx(key, name, nullptr, nullptr, whole, &got) == ERROR_SUCCESS;
  if (ok) memcpy(buffer, whole, size);
  TW_FREE(whole);
  return ok;
}

DWORD RegGetValueSize(HKEY key, const char* name) {
  if (!key) return 0;
  DWORD size = 0;
  LONG r = SetupApi.RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size);
  return r == ERROR_SUCCESS || r == ERROR_MORE_DATA ? size : 0;
}

int RegSetBinaryValue(HKEY key, const char* name, const void* data, DWORD size) {
  return key && SetupApi.RegSetValueEx(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

int RegMergeBinaryValue(HKEY key, const char* name, const void* data, DWORD n) {
  if (!key) return 0;
  DWORD stored = RegGetValueSize(key, name);
  // With 10 bytes stored and n = 4, 10 are written back: 4 new ones and the old last 6. With 4
  // stored and n = 10 the value grows to 10.
  DWORD size = stored > n ? stored : n;
  if (size == 0) return RegSetBinaryValue(key, name, data, 0);
  BYTE* block = static_cast<BYTE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, size));
  if (!block) return 0;
  if (stored) RegGetBinaryValue(key, name, block, stored);
  memcpy(block, data, n);
  int ok = RegSetBinaryValue(key, name, block, size);
  TW_FREE(block);
  return ok;
}

void LowerCaseAscii(char* text) { LowerAsciiDbcs(text, (int)strlen(text)); }

void UpperCaseAscii(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    // A second byte may lie in the range 'a' to 'z' and must not change. A lead byte at the very
    // end stops the walk.
    if (IsShiftJisLead(*p)) {
      if (!p[1]) return;
      ++p;
    } else if (*p >= 'a' && *p <= 'z') {
      *p = (unsigned char)(*p - 32);
    }
  }
}

// The caller's buffer needs room for one more byte.
int AppendBackslash(char* path) {
  char* last = LastCharacter(path);
  if (!last || (*last == '\\' && !IsShiftJisLead((unsigned char)*last))) return 0;
  strcat(path, "\\");
  return 1;
}

int CutTrailingBackslash(char* path) {
  char* last = LastCharacter(path);
  if (!last || *last != '\\') return 0;
  *last = 0;
  return 1;
}

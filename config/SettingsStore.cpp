/*
 * Stores the program's settings under one root path, as strings, numbers, binary blocks, colours
 * and numbered or split lists. OpenSettingsKey joins the root and a subkey into a handle, the
 * typed readers and writers work on that handle, and CloseSettingsKey releases it. Access goes
 * through the RegistryApi table, except that the wide string functions call the registry directly
 * unless g_fRegIni is set. The readers and writers take a null key as a failed or default read or
 * a write that did not happen, so a failed open needs no separate check before them. The root path
 * is the only state kept here between calls.
 */
#include "config/SettingsStore.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"

// Filled on the first call of SettingsRootPath and kept from then on. The override has its own
// buffer, so clearing it brings the normal root back.
static char g_rootPath[160];
static char g_rootPathOverride[160];

// The result ends with a backslash, because OpenSettingsKey appends the subkey directly behind it.
// It points to a static buffer that the caller must not free.
const char* SettingsRootPath() {
  if (g_rootPathOverride[0]) return g_rootPathOverride;
  if (!g_rootPath[0]) {
    // String 452 is the product's English name; the program's table may be absent in
    // a library-only build, and the name must never be empty.
    char product[64] = "";
    WCHAR wide[64];
    int n = LoadStringW(GetModuleHandleW(nullptr), IDS_SETTINGS_KEY_NAME, wide, 64);
    // With an explicit length the conversion writes no terminator, so one byte is held back and
    // the zero is set at m. A failed load or conversion gives m = 0, an empty name, and so the
    // fallback below.
    int m = n > 0 ? WideCharToMultiByte(CP_ACP, 0, wide, n, product, sizeof(product) - 1, nullptr, nullptr) : 0;
    product[m > 0 ? m : 0] = 0;
    if (!product[0]) strcpy(product, "Vessa");
    snprintf(g_rootPath, sizeof(g_rootPath), "Software\\Orvande\\%s\\", product);
  }
  return g_rootPath;
}

// Null or an empty text removes the override. Any other path must end with a backslash, as subkeys
// are joined to it without a separator.
void SetSettingsRootPathForTest(const char* path) {
  if (!path) g_rootPathOverride[0] = 0;
  else snprintf(g_rootPathOverride, sizeof(g_rootPathOverride), "%s", path);
}

static int IsLead(unsigned char c) { return IsDBCSLeadByte(c); }

// A null subkey means the product key itself. With create set a missing key is made; otherwise it
// yields null, as does a path too long for the buffer. The caller closes the handle with
// CloseSettingsKey.
HKEY OpenSettingsKey(const char* subkey, int create) {
  char path[600];
  const char* root = SettingsRootPath();
  if (subkey) {
    if (strlen(root) + strlen(subkey) >= sizeof(path)) return nullptr;
    strcpy(path, root);
    strcat(path, subkey);
  } else {
    strcpy(path, root);
    // The product key itself: cut the final backslash, never a trail byte.
    char* last = nullptr;
    // In a double-byte code page a trail byte can have the value of a backslash, so lead bytes are
    // skipped together with their trail. The test of p[1] keeps the walk from stepping over the
    // terminator after a lone lead byte.
    for (char* p = path; *p; p++) {
      if (*p == '\\') last = p;
      else if (IsLead((unsigned char)*p) && p[1]) p++;
    }
    if (last && last[1] == 0) *last = 0;
  }
  HKEY key = nullptr;
  LONG r;
  if (create) {
    DWORD disposition = 0;
    r = RegistryApi.CreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                                &disposition);
  } else {
    r = RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_WRITE, &key);
  }
  return r == ERROR_SUCCESS ? key : nullptr;
}

void CloseSettingsKey(HKEY key) {
  if (key) RegistryApi.CloseKey(key);
}

void DeleteSettingsKey(const char* subkey) {
  HKEY key = OpenSettingsKey(subkey, 0);
  if (!key) return;
  // The empty name addresses the key just opened, not a child of it. The handle still has to be
  // closed afterwards.
  RegistryApi.DeleteKey(key, "");
  CloseSettingsKey(key);
}

// The buffer must hold 300 bytes. The key is opened only to see whether it exists: 1 means that
// the path of the named configuration is in the buffer, 0 that it holds "Default" because the name
// was empty or has no key. With bare set the name is used without the "Config\" prefix.
int ConfigKeyPath(char* buffer, const char* name, int bare) {
  if (name && name[0]) {
    if (bare) snprintf(buffer, 300, "%s", name);
    else snprintf(buffer, 300, "Config\\%s", name);
    HKEY key = OpenSettingsKey(buffer, 0);
    if (key) {
      CloseSettingsKey(key);
      return 1;
    }
  }
  strcpy(buffer, "Default");
  return 0;
}

// --- strings -----------------------------------------------------------------------------

int ReadSettingString(HKEY key, const char* name, char* buffer, int size) {
  if (size <= 0) return 0;
  if (!key) {
    buffer[0] = 0;
    return 0;
  }
  DWORD type = 0, bytes = (DWORD)size;
  LONG r = RegistryApi.QueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_BINARY)) {
    buffer[0] = 0;
    return 0;
  }
  // Stored data need not carry its terminator; make sure the caller's text ends.
  if (bytes == 0 || buffer[bytes - 1] != 0) {
    // Data that fills the buffer without a terminator leaves no room for one: 21 unterminated
    // bytes in a 21-byte buffer fail, while 20 are ended at index 20 and return 21.
    if ((int)bytes >= size) {
      buffer[0] = 0;
      return 0;
    }
    buffer[bytes] = 0;
    bytes++;
  }
  return (int)bytes;
}

int GetSettingString(HKEY key, const char* name, char* buffer, int size) {
  return ReadSettingString(key, name, buffer, size);
}

// For buffers that already hold a default: ReadSettingString empties its target on failure, so the
// value is read into scratch memory and copied only on success. The caller's text survives a
// missing value or a failed allocation.
void LoadSettingString(HKEY key, const char* name, char* buffer, int size) {
  if (!key || size <= 0) return;
  char* scratch = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size));
  if (!scratch) return;
  if (ReadSettingString(key, name, scratch, size) > 0) memcpy(buffer, scratch, strlen(scratch) + 1);
  TW_FREE(scratch);
}

int ReadSettingStringWide(HKEY key, const char* name, char* buffer, int size) {
  if (g_fRegIni) return ReadSettingString(key, name, buffer, size);
  if (size <= 0) return 0;
  buffer[0] = 0;
  if (!key) return 0;
  WCHAR stackBuffer[520];
  WCHAR* wide = stackBuffer;
  // The terminator set below may fall at index size, so both buffers need size + 1 units. A size
  // of 519 just fits the 520 units on the stack.
  if (size > 519) {
    wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (uint32_t)size * 2 + 2));
    if (!wide) return 0;
  }
  WIDETEXT wideName;
  DWORD type = 0, bytes = (DWORD)size * 2;
  LONG r = RegQueryValueExW(key, name ? WideTextOf(&wideName, name) : nullptr, nullptr, &type,
                            reinterpret_cast<BYTE*>(wide), &bytes);
  int result = 0;
  if (r == ERROR_SUCCESS && type == REG_SZ) {
    // The stored text may or may not carry its terminator. One is set behind the data first, then
    // a stored one is taken off the count, so that wide ends properly in both cases.
    int units = (int)(bytes / 2);
    wide[units < size ? units : size] = 0;
    if (units > 0 && wide[units - 1] == 0) units--;
    wide[units] = 0;
    int n = WideToInternalN(buffer, wide, size);
    buffer[n < size ? n : size - 1] = 0;
    result = n + 1;
  }
  if (wide != stackBuffer) TW_FREE(wide);
  return result;
}

int WriteSettingString(HKEY key, const char* name, const char* text) {
  if (!key) return 0;
  return RegistryApi.SetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

int WriteSettingText(HKEY key, const char* name, const char* text) { return WriteSettingString(key, name, text); }

int WriteSettingStringWide(HKEY key, const char* name, const char* text) {
  if (g_fRegIni) return WriteSettingText(key, name, text);
  if (!key) return 0;
  WIDETEXT wideName, wideText;
  // This must run before wideText.length is read for the byte count below; as an argument of the
  // same call its order would not be fixed. The count is two bytes per unit plus two for the
  // terminator.
  WCHAR* w = WideTextOf(&wideText, text);
  return RegSetValueExW(key, name ? WideTextOf(&wideName, name) : nullptr, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(w), (DWORD)wideText.length * 2 + 2) == ERROR_SUCCESS;
}

// --- numbers ------------------------------------------------------------------------------

DWORD QuerySettingDword(HKEY key, const char* name, DWORD def) {
  if (!key) return def;
  unsigned char buffer[33];
  // One byte less than the buffer is offered, so the terminator set for a text of the full 32
  // bytes still lands inside, at index 32.
  DWORD type = 0, bytes = 32;
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, buffer, &bytes) != ERROR_SUCCESS) return def;
  if (type == REG_DWORD && bytes >= 4) {
    DWORD v;
    memcpy(&v, buffer, 4);
    return v;
  }
  if (type == REG_SZ) {
    buffer[bytes] = 0;
    return (DWORD)strtol(reinterpret_cast<char*>(buffer), nullptr, 10);
  }
  return def;
}

DWORD ReadSettingDword(HKEY key, const char* name, DWORD def) { return QuerySettingDword(key, name, def); }
DWORD ReadSettingDwordOr0(HKEY key, const char* name) { return QuerySettingDword(key, name, 0); }

int WriteSettingDword(HKEY key, const char* name, DWORD value) {
  if (!key) return 0;
  return RegistryApi.SetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) ==
         ERROR_SUCCESS;
}
int WriteSettingInt(HKEY key, const char* name, int value) { return WriteSettingDword(key, name, (DWORD)value); }
int WriteSettingBool(HKEY key, const char* name, int flag) { return WriteSettingDword(key, name, flag ? 1 : 0); }

// --- binary blocks -----------------------------------------------------------------------

int ReadSettingBinary(HKEY key, const char* name, void* buffer, int size, int* outSize) {
  if (outSize) *outSize = 0;
  if (!key || size < 0) return 0;
  DWORD type = 0, bytes = (DWORD)size;
  LONG r = RegistryApi.QueryValueEx(key, name, nullptr, &type, static_cast<BYTE*>(buffer), &bytes);
  if (r == ERROR_SUCCESS) {
    if (outSize) *outSize = (int)bytes;
    return 1;
  }
  if (r != ERROR_MORE_DATA) return 0;
  if (outSize) *outSize = (int)bytes;
  // A longer stored block is cut to the caller's size, never refused.
  DWORD whole = bytes;
  // The query does not deliver a usable part of a value that is too long, so the whole value is
  // read into a temporary block and its first size bytes are copied.
  void* block = TW_ALLOC(LMEM_FIXED, whole ? whole : 1);
  if (!block) return 0;
  int ok = 0;
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, static_cast<BYTE*>(block), &whole) == ERROR_SUCCESS) {
    int n = (int)whole < size ? (int)whole : size;
    memcpy(buffer, block, n);
    if (outSize) *outSize = n;
    ok = 1;
  }
  TW_FREE(block);
  return ok;
}

// A null data pointer asks for the size alone. A missing value and an empty one both give 0.
int QuerySettingSize(HKEY key, const char* name) {
  if (!key) return 0;
  DWORD type = 0, bytes = 0;
  LONG r = RegistryApi.QueryValueEx(key, name, nullptr, &type, nullptr, &bytes);
  return (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) ? (int)bytes : 0;
}

// Returns the system's error code, where success is 0, unlike the other writers, which return 1
// for success. Compare it with ERROR_SUCCESS.
LONG WriteSettingBinary(HKEY key, const char* name, const void* data, int size) {
  if (!key) return ERROR_INVALID_HANDLE;
  return RegistryApi.SetValueEx(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), (DWORD)size);
}

// *block must be null or an allocated block on entry, since an old one is freed first. The new
// block belongs to the caller and ends in two zero bytes that *size does not count. If nothing can
// be read, *size is 0.
void ReadSettingBlob(HKEY key, const char* name, void** block, int* size) {
  if (*block) *block = TW_FREE(*block);
  *size = 0;
  int n = QuerySettingSize(key, name);
  if (n <= 0) return;
  char* p = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)n + 2));
  if (!p) return;
  int got = 0;
  if (!ReadSettingBinary(key, name, p, n, &got)) {
    TW_FREE(p);
    return;
  }
  p[got] = 0;
  p[got + 1] = 0;
  *block = p;
  *size = got;
}

// Replaces the first size bytes of a value and keeps any longer stored tail: with 40 bytes stored
// and 16 given, bytes 0-15 are new, 16-39 stay, and 40 are written back.
int PatchSettingBinary(HKEY key, const char* name, const void* data, int size) {
  if (!key) return 0;
  int stored = QuerySettingSize(key, name);
  int whole = stored > size ? stored : size;
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)whole));
  if (!block) return 0;
  if (stored > size) ReadSettingBinary(key, name, block, whole, nullptr);
  memcpy(block, data, size);
  int ok = WriteSettingBinary(key, name, block, whole) == ERROR_SUCCESS;
  TW_FREE(block);
  return ok;
}

// --- colours -------------------------------------------------------------------------------

int ParseRgbTriple(const char* text) {
  int c[3];
  const char* p = text;
  for (int i = 0; i < 3; i++) {
    while (*p == ' ' || *p == '\t') p++;
    if (i > 0 && p == text) return -1;
    char* end;
    long v = strtol(p, &end, 10);
    if (end == p) return -1;
    c[i] = (int)(v & 0xFF);
    p = end;
    if (i < 2 && *p != ' ' && *p != '\t') return -1;
  }
  return c[0] | (c[1] << 8) | (c[2] << 16);
}

void FormatRgbTriple(char* buffer, DWORD colour) {
  sprintf(buffer, "%d %d %d", (int)(colour & 0xFF), (int)((colour >> 8) & 0xFF), (int)((colour >> 16) & 0xFF));
}

int ReadSettingRgb(HKEY key, const char* name) {
  char text[21];
  if (!ReadSettingString(key, name, text, sizeof(text))) return -1;
  return ParseRgbTriple(text);
}

int WriteSettingRgb(HKEY key, const char* name, DWORD colour) {
  char text[40];
  FormatRgbTriple(text, colour);
  return WriteSettingString(key, name, text);
}

// --- flag and hex strings -------------------------------------------------------------------

int FlagStringTest(const char* text, int n) {
  n &= 63;
  for (int i = 0; i < n; i++)
    if (!text[i]) return 0;
  return text[n] != 0 && text[n] != '0';
}

// Writes one character and neither pads nor terminates, so the wrapped position must lie within
// the existing text.
void FlagStringSet(char* text, int n, int on) { text[n & 63] = on ? '1' : '0'; }

static int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the n-th pair of hex digits: "0A1F" with n = 1 gives 1 * 16 + 15 = 31. An empty text gives
// 0 for any n, while a missing or invalid digit gives -256, which no pair can produce.
int HexByteAt(const char* text, int n) {
  if (!text[0]) return 0;
  for (int i = 0; i < 2 * n; i++)
    if (!text[i]) return -256;
  int h = HexValue((unsigned char)text[2 * n]);
  // The second digit is read only if the first was valid, since an invalid first one may be the
  // terminator.
  int l = h < 0 ? -1 : HexValue((unsigned char)text[2 * n + 1]);
  if (h < 0 || l < 0) return -256;
  return h * 16 + l;
}

// --- configuration names -----------------------------------------------------------------------

static int NoCaseEqual(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// The references are the default values of subkeys whose name begins with a dot, and of "grep" and
// "exeresult". Each one naming oldName, in any case, is set to newName.
void RenameConfigReferences(const char* oldName, const char* newName) {
  // Names that differ only in case must stop here: a rewritten value would still match oldName,
  // and the walk would restart again and again until the visit limit.
  if (NoCaseEqual(oldName, newName)) return;
  DWORD index = 0;
  for (int visits = 0; visits < 10000; visits++) {
    HKEY product = OpenSettingsKey(nullptr, 0);
    if (!product) return;
    char name[260];
    LONG r = RegistryApi.EnumKey(product, index, name, sizeof(name));
    CloseSettingsKey(product);
    if (r != ERROR_SUCCESS) return;
    index++;
    if (name[0] != '.' && !NoCaseEqual(name, "grep") && !NoCaseEqual(name, "exeresult")) continue;
    HKEY key = OpenSettingsKey(name, 0);
    if (!key) continue;
    char value[300];
    if (ReadSettingString(key, nullptr, value, sizeof(value)) && NoCaseEqual(value, oldName)) {
      WriteSettingString(key, nullptr, newName);
      index = 0;   // the walk starts again from the first subkey
    }
    CloseSettingsKey(key);
  }
}

// --- numbered lists --------------------------------------------------------------------------------

void MarkValueName(char* buffer, int index) {
  if (index < 100) sprintf(buffer, "%02d", index);
  else sprintf(buffer, "%d", index);
}

// With splitAt64 the count is divided over two values, so 100 elements store c = 64 and c2 = 36,
// at most 256 are kept, and names have two digits up to 99. Otherwise c holds it all, up to 1000,
// with three-digit names.
int SaveNumberedList(const char* subkey, int count, SettingsElementFn elementAt, void* context, int splitAt64) {
  HKEY key = OpenSettingsKey(subkey, 1);
  if (!key) return 0;
  if (count < 0) count = 0;
  if (count > (splitAt64 ? 256 : 1000)) count = splitAt64 ? 256 : 1000;
  // The old count has to be read before c and c2 are overwritten; it tells the loop at the end
  // which leftover elements to delete when the list has become shorter.
  int old = (int)ReadSettingDwordOr0(key, "c") + (splitAt64 ? (int)ReadSettingDwordOr0(key, "c2") : 0);
  if (splitAt64) {
    WriteSettingDword(key, "c", count < 64 ? count : 64);
    WriteSettingDword(key, "c2", count > 64 ? count - 64 : 0);
  } else {
    WriteSettingDword(key, "c", count);
  }
  char name[16];
  for (int i = 0; i < count; i++) {
    const void* data = nullptr;
    int size = 0;
    if (!elementAt(context, i, &data, &size)) continue;
    if (splitAt64) MarkValueName(name, i);
    else sprintf(name, "%03d", i);
    WriteSettingBinary(key, name, data, size);
  }
  for (int i = count; i < old && i < 1000; i++) {
    if (splitAt64) MarkValueName(name, i);
    else sprintf(name, "%03d", i);
    RegistryApi.DeleteValue(key, name);
  }
  CloseSettingsKey(key);
  return 1;
}

// --- lists split into pieces ---------------------------------------------------------------------

int WriteSettingPieces(HKEY key, const char* const names[4], const void* data, int size) {
  if (!key || size < 0 || size > 4 * SETTING_PIECE_BYTES) return 0;
  const char* p = static_cast<const char*>(data);
  int written = 0, piece = 0, last = 0;
  do {
    last = size - written < SETTING_PIECE_BYTES ? size - written : SETTING_PIECE_BYTES;
    WriteSettingBinary(key, names[piece], p + written, last);
    written += last;
    piece++;
  } while (last == SETTING_PIECE_BYTES && written < size);
  // A full last piece would make a reader go on into a stale value behind it.
  if (last == SETTING_PIECE_BYTES && piece < 4) RegistryApi.DeleteValue(key, names[piece]);
  return 1;
}

// Unlike ReadSettingBlob this does not free what *block held on entry. The joined block belongs to
// the caller and has one zero byte behind the *size bytes; without data it is null.
void ReadSettingPieces(HKEY key, const char* const names[4], void** block, int* size) {
  *block = nullptr;
  *size = 0;
  int sizes[4] = {};
  int total = 0, count = 0;
  for (; count < 4; count++) {
    sizes[count] = QuerySettingSize(key, names[count]);
    if (sizes[count] <= 0) break;
    total += sizes[count] > SETTING_PIECE_BYTES ? SETTING_PIECE_BYTES : sizes[count];
    // A short piece is the last one and is still counted, whereas an empty or missing one ends the
    // loop uncounted.
    if (sizes[count] < SETTING_PIECE_BYTES) {
      count++;
      break;
    }
  }
  if (total <= 0) return;
  char* joined = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, (uint32_t)total + 1));
  if (!joined) return;
  int at = 0;
  for (int i = 0; i < count && sizes[i] > 0; i++) {
    int want = sizes[i] > SETTING_PIECE_BYTES ? SETTING_PIECE_BYTES : sizes[i];
    int got = 0;
    if (!ReadSettingBinary(key, names[i], joined + at, want, &got)) break;
    at += got;
  }
  joined[at] = 0;
  *block = joined;
  *size = at;
}

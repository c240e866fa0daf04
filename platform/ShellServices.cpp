/*
 * Reads per-user settings through the bound registry table, looks up the screen resolution and the
 * program folder, and holds window calls back during grep output. The readers store their result
 * in a global or static as well as returning it, so later code can use the value without another
 * lookup but sees 0 until the reader has run.
 */
#include "platform/ShellServices.h"
#include "platform/RegistryTable.h"

#include <string.h>

#include "platform/InternalText.h"

DWORD g_dwTroubleFlags = 0;
DWORD g_dwSpecialFlags = 0;
int g_fStdoutGrep = 0;
int g_nScreenDpiY = 0;
HWND g_hwndMainFrame = nullptr;

// A DWORD of the current user's settings tree, read through the bound registry table
// (in INI mode the tree is TwRegIni's file, not the system registry).
static DWORD ReadUserDword(const char* key, const char* name, DWORD fallback) {
  HKEY handle = nullptr;
  if (RegistryApi.OpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return fallback;
  DWORD value = 0, type = 0, bytes = sizeof value;
  LONG rc = RegistryApi.QueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
  RegistryApi.CloseKey(handle);
  // A value of another type or length counts as missing, so text stored under the same name is not
  // taken for a number.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof value) return fallback;
  return value;
}

DWORD ReadTroubleFlags() {
  g_dwTroubleFlags = ReadUserDword("Software\\Orvande\\Tarnwick", "Trouble", 0);
  return g_dwTroubleFlags;
}

int ReadScreenDpi() {
  HDC screen = GetDC(nullptr);
  g_nScreenDpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return g_nScreenDpiY;
}

char* GetProgramFolder(char* buffer) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut; it is handled like a failure, and the text then
  // becomes empty.
  if (n == 0 || n >= MAX_PATH) n = 0;
  path[n] = 0;
  WCHAR* slash = wcsrchr(path, L'\\');
  if (slash) slash[1] = 0;
  else path[0] = 0;
  // Room for the backslash is already in the text; cut whole characters only.
  int bytes = WideToInternalN(buffer, path, 260);
  buffer[bytes] = 0;
  // The text lacks its backslash here only if the conversion cut it. At 258 bytes the added
  // backslash and the terminator just fill the 260.
  if (bytes > 0 && buffer[bytes - 1] != '\\' && bytes < 259) {
    buffer[bytes++] = '\\';
    buffer[bytes] = 0;
  }
  return buffer + bytes;
}

BOOL AppShowWindow(HWND window, int command) {
  if (g_fStdoutGrep) return TRUE;
  return ShowWindow(window, command);
}

BOOL AppSetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (g_fStdoutGrep) return TRUE;
  return SetWindowPos(window, after, x, y, cx, cy, flags);
}

namespace {
const char kEnvKey[] = "Software\\Orvande\\Vessa\\Env";
int g_nDlgFontSize = 0;
}  // namespace

int DecodeDlgFont(DWORD value, int* meiryo) {
  int size = static_cast<int>(value & 0xFF);
  if (size && size < 5) size = 5;
  if (size > 32) size = 32;
  if (meiryo) *meiryo = (value & 0x100) ? 1 : 0;
  return size;
}

int ReadDlgFontSetting(int* meiryo) {
  g_nDlgFontSize = DecodeDlgFont(ReadUserDword(kEnvKey, "DlgFont", 0), meiryo);
  return g_nDlgFontSize;
}

int CachedDlgFontSize() { return g_nDlgFontSize; }

DWORD EncodeDlgFont(DWORD old, int size, int meiryo) {
  return (old & ~static_cast<DWORD>(0x1FF)) | (meiryo ? 0x100 : 0) |
         static_cast<DWORD>(size > 32 ? 32 : size < 0 ? 0 : size);
}

void WriteDlgFontSetting(int size, int meiryo) {
  // The old value is read first so that its bits above bit 8 survive: old 0xA10C with size 40 and
  // no face gives 0xA020. The cached size changes only at the next ReadDlgFontSetting.
  const DWORD value = EncodeDlgFont(ReadUserDword(kEnvKey, "DlgFont", 0), size, meiryo);
  HKEY handle = nullptr;
  if (RegistryApi.CreateKeyEx(HKEY_CURRENT_USER, kEnvKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegistryApi.SetValueEx(handle, "DlgFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegistryApi.CloseKey(handle);
}

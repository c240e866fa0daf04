// Small helpers of the setup program, shared with the tag-file generator: string
// resources, the settings key and registry values through the setup's API table
// (SetupApi.h), and texts that are Shift-JIS whatever the system's code page is.
#pragma once
#include <windows.h>

// The process-wide places of one setup run; SetupMain fills them. The settings root
// ends with a backslash.
struct SETUP_PLACES {
  HINSTANCE instance;           // the module whose string table LoadResString reads (null: the .exe)
  HKEY userRoot;                // HKEY_CURRENT_USER unless the run is for another user
  char settingsRootPath[160];   // "Software\Orvande\" + the product name + "\"
};
extern SETUP_PLACES g_SetupPlaces;

// String id of the program through the LoadString slot, in the function's own buffer
// of 200 bytes, valid until the next call of the same function.
char* LoadResString(UINT id);
char* LoadResString2(UINT id);

// Centres the window on the primary screen; size and z-order stay.
void CenterWindowOnScreen(HWND window);

// Under userRoot: settingsRootPath + subkey, or the root key itself without subkey.
// Created when create is set, else opened; all access. Null on failure.
HKEY OpenSetupSettingsKey(const char* subkey, int create);
// Deletes the key with its subkeys; a subkey that cannot be deleted is stepped over.
// Returns the status of deleting the key itself.
LONG DeleteKeyTree(HKEY root, const char* path, REGSAM extraAccess);

// The registry value functions of the pane settings, through the API table's slots.
// A null key: the default, an empty buffer, or 0.
int SetupReadSettingInt(HKEY key, const char* name, int defaultValue);
void SetupReadSettingText(HKEY key, const char* name, char* buffer, int size);
int SetupWriteSettingInt(HKEY key, const char* name, int value);
int SetupWriteSettingText(HKEY key, const char* name, const char* text);

// The default value of root\path (a REG_SZ, through the API table) into text; empty when
// the key or the value is missing.
void SetupReadDefaultText(HKEY root, const char* path, char* text, int size);

// A value longer than size is read whole into a zeroed block and its first size bytes
// copied. 1 on success.
int RegGetBinaryValue(HKEY key, const char* name, void* buffer, DWORD size);
// The value's size when the size query succeeds or answers ERROR_MORE_DATA, else 0.
DWORD RegGetValueSize(HKEY key, const char* name);
int RegSetBinaryValue(HKEY key, const char* name, const void* data, DWORD size);
// Writes n bytes over the start of the stored value, keeping the bytes behind them.
int RegMergeBinaryValue(HKEY key, const char* name, const void* data, DWORD n);

// ASCII letters change case in place; a byte 0x81-0x9F or 0xE0-0xFF and the byte after
// it are left alone.
void LowerCaseAscii(char* text);
void UpperCaseAscii(char* text);
// "\" unless the path is empty or already ends with a single-byte backslash (code
// page 932 lead bytes); 1 when appended.
int AppendBackslash(char* path);
// Removes a last single-byte backslash; 1 when removed.
int CutTrailingBackslash(char* path);

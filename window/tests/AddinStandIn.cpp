// Stand-ins of two outside add-ins, built into a folder of their own that the tests name
// as an install folder: Linkscout.dll (a table of four entries in a length of 40 bytes; a
// second one, in a folder of its own, has the whole table) and
// Mossgate.dll (an add-in object whose version the test sets; its version and detail
// dialogs write "version OWNER" / "detail OWNER", the owner's handle in hex, into the file
// that TW_MOSSGATE_LOG names, and "MossgateGetVersion" answers 0x12345678). The capability
// is the number in TW_MOSSGATE_CAPABILITY (0 without it); the dialog-font operation and the
// open dialog add a line each to the file that TW_MOSSGATE_FONTLOG names: "font FACE SIZE"
// or "font off", and "open".
#include <windows.h>
#include <commdlg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define EXPORT extern "C" __declspec(dllexport)

#ifdef STANDIN_LINKSCOUTFULL
// The whole table: version 1.23 build 4, and a settings dialog that writes "detail OWNER"
// (the owner's handle in hex) into the file that TW_LINKSCOUT_LOG names.
namespace {
intptr_t WINAPI Nothing(HWND, WPARAM, LPARAM) { return 0; }
intptr_t WINAPI VersionNumber(HWND, WPARAM, LPARAM) { return 123; }
intptr_t WINAPI BuildNumber(HWND, WPARAM, LPARAM) { return 4; }
intptr_t WINAPI Detail(HWND owner, WPARAM, LPARAM) {
  WCHAR path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"TW_LINKSCOUT_LOG", path, MAX_PATH)) return 0;
  char line[64];
  const int n = snprintf(line, sizeof line, "detail %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(file);
  return 1;
}
struct Table {
  uint64_t header;
  void* entries[12];
} g_table = {104, {(void*)Nothing, (void*)Nothing, (void*)Nothing, (void*)Nothing, (void*)Nothing, (void*)Nothing,
                   (void*)Nothing, (void*)Nothing, (void*)VersionNumber, (void*)BuildNumber, (void*)Detail,
                   (void*)Nothing}};
}  // namespace
EXPORT const void* WINAPI GetApiTable() { return &g_table; }
#endif

#ifdef STANDIN_LINKSCOUT
namespace {
intptr_t WINAPI E0(HWND, WPARAM, LPARAM) { return 100; }
intptr_t WINAPI E1(HWND, WPARAM, LPARAM) { return 101; }
intptr_t WINAPI E2(HWND, WPARAM, LPARAM) { return 102; }
intptr_t WINAPI E3(HWND, WPARAM, LPARAM) { return 103; }
intptr_t WINAPI Beyond(HWND, WPARAM, LPARAM) { return 999; }
struct Table {
  uint64_t header;
  void* entries[12];
} g_table = {40, {(void*)E0, (void*)E1, (void*)E2, (void*)E3, (void*)Beyond, (void*)Beyond, (void*)Beyond,
                  (void*)Beyond, (void*)Beyond, (void*)Beyond, (void*)Beyond, (void*)Beyond}};
}  // namespace
EXPORT const void* WINAPI GetApiTable() { return &g_table; }
#endif

#ifdef STANDIN_MOSSGATE
namespace {
uint32_t g_version = 0x10000;
bool g_refuse;
struct Object;
struct Vtbl {
  void* slots[3];
  uint32_t(WINAPI* version)(Object*);
  void(WINAPI* showVersion)(Object*, HWND owner);
  void(WINAPI* showDetail)(Object*, HWND owner);
  BOOL(WINAPI* setDialogFont)(Object*, BOOL on, const WCHAR* face, int points);
};
struct Object {
  const Vtbl* vtbl;
};
uint32_t WINAPI Version(Object*) { return g_version; }
void Log(const char* what, HWND owner) {
  WCHAR path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"TW_MOSSGATE_LOG", path, MAX_PATH)) return;
  char line[64];
  const int n = snprintf(line, sizeof line, "%s %llx\n", what, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(file);
}
void WINAPI ShowVersion(Object*, HWND owner) { Log("version", owner); }
void WINAPI ShowDetail(Object*, HWND owner) { Log("detail", owner); }
void AddFontLogLine(const char* line) {
  WCHAR path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"TW_MOSSGATE_FONTLOG", path, MAX_PATH)) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}
BOOL WINAPI SetDialogFont(Object*, BOOL on, const WCHAR* face, int points) {
  char line[128];
  char narrow[64] = "";
  if (face) WideCharToMultiByte(CP_UTF8, 0, face, -1, narrow, sizeof narrow, nullptr, nullptr);
  if (on && face) snprintf(line, sizeof line, "font %s %d\n", narrow, points);
  else snprintf(line, sizeof line, "font off\n");
  AddFontLogLine(line);
  return TRUE;
}
const Vtbl g_vtbl = {{nullptr, nullptr, nullptr}, Version, ShowVersion, ShowDetail, SetDialogFont};
Object g_object = {&g_vtbl};
uint32_t g_askedWith;
}  // namespace
EXPORT void StandInSet(uint32_t version, int refuse) {
  g_version = version;
  g_refuse = refuse != 0;
}
EXPORT uint32_t StandInAskedWith() { return g_askedWith; }
EXPORT uint32_t WINAPI MossgateGetVersion() { return 0x12345678; }
EXPORT uint32_t WINAPI MossgateGetCapability(uint32_t) {
  WCHAR text[16];
  return GetEnvironmentVariableW(L"TW_MOSSGATE_CAPABILITY", text, 16) ? static_cast<uint32_t>(wcstoul(text, nullptr, 0)) : 0;
}
EXPORT Object* WINAPI CreateMossgateInstance(uint32_t editorVersion) {
  g_askedWith = editorVersion;
  return g_refuse ? nullptr : &g_object;
}
// The open dialog answers the name in the environment variable TW_MOSSGATE_OPEN (an
// editor started by a test inherits it), else it is cancelled.
EXPORT BOOL WINAPI GetOpenFileNameClassicW(OPENFILENAMEW* record) {
  AddFontLogLine("open\n");
  WCHAR name[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"TW_MOSSGATE_OPEN", name, MAX_PATH);
  if (!n || n >= MAX_PATH || !record || !record->lpstrFile || record->nMaxFile <= n) return FALSE;
  lstrcpyW(record->lpstrFile, name);
  const WCHAR* slash = wcsrchr(name, L'\\');
  record->nFileOffset = static_cast<WORD>(slash ? slash - name + 1 : 0);
  const WCHAR* dot = wcsrchr(name, L'.');
  record->nFileExtension = static_cast<WORD>(dot && (!slash || dot > slash) ? dot - name + 1 : 0);
  return TRUE;
}
EXPORT BOOL WINAPI GetSaveFileNameClassicW(OPENFILENAMEW*) { return FALSE; }
#endif

#include "platform/LateBound.h"

#include <shlwapi.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/ShellServices.h"

int g_fVistaOrLater = 0;
int g_fWin7OrLater = 0;
int g_fWin8OrLater = 0;
int g_fWin81OrLater = 0;
DWORD g_dwComctlVersion = 0;

LateUser32Api g_LateUser32Api;
ThemeApi g_ThemeApi;
UrlCacheApi g_UrlCacheApi;

static HRESULT(WINAPI* s_createStdAccessibleObject)(HWND, LONG, REFIID, void**);
static LRESULT(WINAPI* s_lresultFromObject)(REFIID, WPARAM, IUnknown*);
static void(WINAPI* s_notifyWinEvent)(DWORD, HWND, LONG, LONG);
static int s_oleaccTried;

template <typename F>
static void Bind(F*& slot, HMODULE module, const char* name) {
  slot = module ? reinterpret_cast<F*>(GetProcAddress(module, name)) : nullptr;
}

ThemeApi::~ThemeApi() {
  if (themeLibrary) FreeLibrary(themeLibrary);
  if (dwmLibrary) FreeLibrary(dwmLibrary);
  themeLibrary = dwmLibrary = nullptr;
}

UrlCacheApi::~UrlCacheApi() {
  if (library) FreeLibrary(library);
  library = nullptr;
}

HMODULE LoadSystemLibrary(const char* name) {
  if (!name || !name[0]) return nullptr;
  if (strchr(name, '\\') || strchr(name, '/')) return LoadLibraryA(name);  // the caller chose the place
  if (GetModuleHandleA(name)) return LoadLibraryA(name);                    // takes the loaded copy
  HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A system without the search flags: spell out the system folder.
  char path[MAX_PATH + 64];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || strlen(name) > 60) return nullptr;
  path[n] = '\\';
  strcpy(path + n + 1, name);
  return LoadLibraryA(path);
}

int BindProcTable(HMODULE module, const BindEntry* table) {
  int missing = 0;
  for (; table->target; ++table) {
    FARPROC proc = module ? GetProcAddress(module, table->name) : nullptr;
    *static_cast<FARPROC*>(table->target) = proc;
    if (!proc) missing = 1;
  }
  return missing;
}

DWORD GetDllVersion(const char* fileName) {
  HMODULE library = LoadSystemLibrary(fileName);
  if (!library) return 0;
  DWORD version = 0;
  auto getVersion = reinterpret_cast<HRESULT(CALLBACK*)(DLLVERSIONINFO*)>(GetProcAddress(library, "DllGetVersion"));
  if (getVersion) {
    DLLVERSIONINFO info;
    static_assert(sizeof(DLLVERSIONINFO) == 20, "the call expects the 20-byte record");
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (SUCCEEDED(getVersion(&info))) version = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
  }
  FreeLibrary(library);
  return version;
}

DWORD InitOsVersionFlags() {
  DWORD raw = GetVersion();
  DWORD v = (raw & 0xFF) * 256 + ((raw >> 8) & 0xFF);
  g_fVistaOrLater = v >= 0x600;
  g_fWin7OrLater = v >= 0x601;
  g_fWin8OrLater = v >= 0x602;
  g_fWin81OrLater = v >= 0x603;
  g_dwComctlVersion = GetDllVersion("comctl32.dll");
  return g_dwComctlVersion;
}

void InitLateUser32Api() {
  if (g_dwTroubleFlags & 0x200) return;
  LateUser32Api& api = g_LateUser32Api;
  HMODULE user32 = GetModuleHandleA("user32.dll");
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  Bind(api.getMonitorInfo, user32, "GetMonitorInfoA");
  Bind(api.monitorFromPoint, user32, "MonitorFromPoint");
  Bind(api.monitorFromRect, user32, "MonitorFromRect");
  Bind(api.monitorFromWindow, user32, "MonitorFromWindow");
  Bind(api.enumDisplayMonitors, user32, "EnumDisplayMonitors");
  Bind(api.loadImage, user32, "LoadImageA");
  Bind(api.flashWindowEx, user32, "FlashWindowEx");
  Bind(api.getCPInfoEx, kernel32, "GetCPInfoExA");
  api.setLayeredWindowAttributes = nullptr;
}

void ThemeApiInit() {
  ThemeApi& api = g_ThemeApi;
  if (!api.themeLibrary) api.themeLibrary = LoadSystemLibrary("uxtheme.dll");
  HMODULE lib = api.themeLibrary;
  Bind(api.setWindowTheme, lib, "SetWindowTheme");
  Bind(api.enableThemeDialogTexture, lib, "EnableThemeDialogTexture");
  Bind(api.isThemeActive, lib, "IsThemeActive");
  Bind(api.openThemeData, lib, "OpenThemeData");
  Bind(api.closeThemeData, lib, "CloseThemeData");
  Bind(api.drawThemeBackground, lib, "DrawThemeBackground");
  Bind(api.drawThemeEdge, lib, "DrawThemeEdge");
  api.dwmIsCompositionEnabled = nullptr;
  api.dwmSetWindowAttribute = nullptr;
  api.dwmSetIconicThumbnail = nullptr;
  api.dwmSetIconicLivePreviewBitmap = nullptr;
  api.dwmInvalidateIconicBitmaps = nullptr;
}

void LoadDwmApi() {
  if (!g_ThemeApi.dwmLibrary) g_ThemeApi.dwmLibrary = LoadSystemLibrary("dwmapi.dll");
}

void UrlCacheApiInit() {
  UrlCacheApi& api = g_UrlCacheApi;
  HMODULE lib = LoadSystemLibrary("wininet.dll");
  // Each call loads again; keep one reference for the exit-time release and drop the rest.
  if (lib && api.library) FreeLibrary(lib);
  else if (lib) api.library = lib;
  Bind(api.findFirst, api.library, "FindFirstUrlCacheEntryA");
  Bind(api.findNext, api.library, "FindNextUrlCacheEntryA");
}

void BindPrintDlgEx(HRESULT(WINAPI** out)(LPPRINTDLGEXA)) {
  Bind(*out, GetModuleHandleA("comdlg32.dll"), "PrintDlgExA");
}

void OleaccApiInit() {
  if (s_oleaccTried) return;
  s_oleaccTried = 1;
  HMODULE oleacc = LoadSystemLibrary("Oleacc.dll");
  Bind(s_createStdAccessibleObject, oleacc, "CreateStdAccessibleObject");
  Bind(s_lresultFromObject, oleacc, "LresultFromObject");
  Bind(s_notifyWinEvent, GetModuleHandleA("user32.dll"), "NotifyWinEvent");
}

// --- LateUser32Api wrappers --------------------------------------------------------------
BOOL LateGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  return g_LateUser32Api.getMonitorInfo ? g_LateUser32Api.getMonitorInfo(monitor, info) : 0;
}
HMONITOR LateMonitorFromPoint(POINT point, DWORD flags) {
  return g_LateUser32Api.monitorFromPoint ? g_LateUser32Api.monitorFromPoint(point, flags) : nullptr;
}
HMONITOR LateMonitorFromRect(LPCRECT rect, DWORD flags) {
  return g_LateUser32Api.monitorFromRect ? g_LateUser32Api.monitorFromRect(rect, flags) : nullptr;
}
HMONITOR LateMonitorFromWindow(HWND window, DWORD flags) {
  return g_LateUser32Api.monitorFromWindow ? g_LateUser32Api.monitorFromWindow(window, flags) : nullptr;
}
BOOL LateEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  return g_LateUser32Api.enumDisplayMonitors ? g_LateUser32Api.enumDisplayMonitors(dc, clip, proc, data) : 0;
}
BOOL LateFlashWindowEx(PFLASHWINFO info) {
  return g_LateUser32Api.flashWindowEx ? g_LateUser32Api.flashWindowEx(info) : 0;
}
BOOL LateGetCPInfoEx(UINT codePage, DWORD flags, LPCPINFOEXA info) {
  return g_LateUser32Api.getCPInfoEx ? g_LateUser32Api.getCPInfoEx(codePage, flags, info) : 0;
}
BOOL LateSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  LateUser32Api& api = g_LateUser32Api;
  if (!api.setLayeredWindowAttributes) Bind(api.setLayeredWindowAttributes, GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes");
  return api.setLayeredWindowAttributes ? api.setLayeredWindowAttributes(window, key, alpha, flags) : 0;
}

// --- ThemeApi wrappers ---------------------------------------------------------------------
HRESULT LateSetWindowTheme(HWND window, LPCWSTR app, LPCWSTR list) {
  return g_ThemeApi.setWindowTheme ? g_ThemeApi.setWindowTheme(window, app, list) : E_FAIL;
}
HRESULT LateEnableThemeDialogTexture(HWND window, DWORD flags) {
  return g_ThemeApi.enableThemeDialogTexture ? g_ThemeApi.enableThemeDialogTexture(window, flags) : E_FAIL;
}
BOOL LateIsThemeActive() { return g_ThemeApi.isThemeActive ? g_ThemeApi.isThemeActive() : 0; }
HTHEME LateOpenThemeData(HWND window, LPCWSTR classes) {
  return g_ThemeApi.openThemeData ? g_ThemeApi.openThemeData(window, classes) : nullptr;
}
HRESULT LateCloseThemeData(HTHEME theme) {
  return g_ThemeApi.closeThemeData ? g_ThemeApi.closeThemeData(theme) : E_FAIL;
}
HRESULT LateDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, LPCRECT clip) {
  return g_ThemeApi.drawThemeBackground ? g_ThemeApi.drawThemeBackground(theme, dc, part, state, rect, clip) : E_FAIL;
}
HRESULT LateDrawThemeEdge(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, UINT edge, UINT flags,
                          LPRECT content) {
  return g_ThemeApi.drawThemeEdge ? g_ThemeApi.drawThemeEdge(theme, dc, part, state, rect, edge, flags, content)
                                  : E_FAIL;
}

// The version gate comes first so that an old system never even loads dwmapi.dll.
template <typename F>
static F* DwmEntry(int gate, F*& slot, const char* name) {
  if (!gate) return nullptr;
  if (!slot) {
    LoadDwmApi();
    Bind(slot, g_ThemeApi.dwmLibrary, name);
  }
  return slot;
}

HRESULT LateDwmIsCompositionEnabled(BOOL* enabled) {
  auto f = DwmEntry(g_fVistaOrLater, g_ThemeApi.dwmIsCompositionEnabled, "DwmIsCompositionEnabled");
  return f ? f(enabled) : E_FAIL;
}
HRESULT LateDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD bytes) {
  auto f = DwmEntry(g_fVistaOrLater, g_ThemeApi.dwmSetWindowAttribute, "DwmSetWindowAttribute");
  return f ? f(window, attribute, value, bytes) : E_FAIL;
}
HRESULT LateDwmSetIconicThumbnail(HWND window, HBITMAP bitmap, DWORD flags) {
  auto f = DwmEntry(g_fWin7OrLater, g_ThemeApi.dwmSetIconicThumbnail, "DwmSetIconicThumbnail");
  return f ? f(window, bitmap, flags) : E_FAIL;
}
HRESULT LateDwmSetIconicLivePreviewBitmap(HWND window, HBITMAP bitmap, POINT* client, DWORD flags) {
  auto f = DwmEntry(g_fWin7OrLater, g_ThemeApi.dwmSetIconicLivePreviewBitmap, "DwmSetIconicLivePreviewBitmap");
  return f ? f(window, bitmap, client, flags) : E_FAIL;
}
HRESULT LateDwmInvalidateIconicBitmaps(HWND window) {
  auto f = DwmEntry(g_fWin7OrLater, g_ThemeApi.dwmInvalidateIconicBitmaps, "DwmInvalidateIconicBitmaps");
  return f ? f(window) : E_FAIL;
}

// --- others ---------------------------------------------------------------------------------
HANDLE LateFindFirstUrlCacheEntry(LPCSTR pattern, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD bytes) {
  return g_UrlCacheApi.findFirst ? g_UrlCacheApi.findFirst(pattern, info, bytes) : nullptr;
}
BOOL LateFindNextUrlCacheEntry(HANDLE find, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD bytes) {
  return g_UrlCacheApi.findNext ? g_UrlCacheApi.findNext(find, info, bytes) : 0;
}

HRESULT LatePrintDlgEx(LPPRINTDLGEXA dialog) {
  static HRESULT(WINAPI * printDlgEx)(LPPRINTDLGEXA);
  if (!printDlgEx) BindPrintDlgEx(&printDlgEx);
  return printDlgEx ? printDlgEx(dialog) : 0;
}

HRESULT LateCreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** out) {
  OleaccApiInit();
  return s_createStdAccessibleObject ? s_createStdAccessibleObject(window, object, iid, out) : E_FAIL;
}
LRESULT LateLresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object) {
  OleaccApiInit();
  return s_lresultFromObject ? s_lresultFromObject(iid, wParam, object) : 0;
}
void LateNotifyWinEvent(DWORD event, HWND window, LONG object, LONG child) {
  OleaccApiInit();
  if (s_notifyWinEvent) s_notifyWinEvent(event, window, object, child);
}

static BOOL CallClipboardListener(const char* name, HWND window) {
  if (!g_fVistaOrLater) return 0;
  BOOL(WINAPI * f)(HWND);
  Bind(f, GetModuleHandleA("user32.dll"), name);
  return f ? f(window) : 0;
}
BOOL LateAddClipboardFormatListener(HWND window) { return CallClipboardListener("AddClipboardFormatListener", window); }
BOOL LateRemoveClipboardFormatListener(HWND window) {
  return CallClipboardListener("RemoveClipboardFormatListener", window);
}

// --- parent process -------------------------------------------------------------------------
// The ANSI process entry as the system fills it (304 bytes on x64); spelled out because the
// headers switch the name to the UTF-16 record.
struct ProcessEntryA {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(ProcessEntryA) == 304, "PROCESSENTRY32 size");

static HANDLE(WINAPI* s_createToolhelp32Snapshot)(DWORD, DWORD);
static BOOL(WINAPI* s_process32First)(HANDLE, ProcessEntryA*);
static BOOL(WINAPI* s_process32Next)(HANDLE, ProcessEntryA*);

DWORD GetParentProcessId() {
  if (!s_createToolhelp32Snapshot) {
    const BindEntry table[] = {{&s_createToolhelp32Snapshot, "CreateToolhelp32Snapshot"},
                               {&s_process32First, "Process32First"},
                               {&s_process32Next, "Process32Next"},
                               {nullptr, nullptr}};
    if (BindProcTable(GetModuleHandleA("KERNEL32.DLL"), table)) {
      s_createToolhelp32Snapshot = nullptr;
      return 0;
    }
  }
  HANDLE snapshot = s_createToolhelp32Snapshot(0x2 /* TH32CS_SNAPPROCESS */, 0);
  if (snapshot == INVALID_HANDLE_VALUE || !snapshot) return 0;
  DWORD self = GetCurrentProcessId(), parent = 0;
  CAddBuffer others;  // {u32 id; exe name; NUL} per process
  ProcessEntryA entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = s_process32First(snapshot, &entry); more; more = s_process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      continue;
    }
    entry.szExeFile[MAX_PATH - 1] = 0;
    const char* name = strrchr(entry.szExeFile, '\\');
    name = name ? name + 1 : entry.szExeFile;
    if (!AddBufferAppend(&others, &entry.th32ProcessID, 4) ||
        !AddBufferAppend(&others, name, static_cast<int32_t>(strlen(name)) + 1))
      break;
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
  if (!parent) return 0;
  const char* p = others.data;
  const char* end = others.data + others.length;
  while (p + 4 < end) {
    DWORD id;
    memcpy(&id, p, 4);
    const char* name = p + 4;
    size_t n = strnlen(name, end - name);
    if (id == parent) return lstrcmpiA(name, "vessa.exe") == 0 ? 0 : parent;
    p = name + n + 1;
  }
  return 0;
}

// System functions that an older Windows lacks are never imported: they are looked up
// by name at run time, kept in small holders and called through wrappers that answer a
// fixed not-available value when the library, the export or the Windows version is
// missing. Callers fall back on that value (one monitor, no themes, no composition).
#pragma once
#include <windows.h>
#include <ole2.h>
#include <uxtheme.h>
#include <wininet.h>
#include <commdlg.h>
#include <stdint.h>

// --- version flags (set by InitOsVersionFlags from GetVersion, major*256+minor) ---------
extern int g_fVistaOrLater;    // >= 0x600
extern int g_fWin7OrLater;     // >= 0x601
extern int g_fWin8OrLater;     // >= 0x602
extern int g_fWin81OrLater;    // >= 0x603
extern DWORD g_dwComctlVersion;  // comctl32.dll, major << 16 | minor; 0 when unknown

struct LateUser32Api {
  BOOL(WINAPI* getMonitorInfo)(HMONITOR, LPMONITORINFO);              // GetMonitorInfoA
  HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD);
  HMONITOR(WINAPI* monitorFromRect)(LPCRECT, DWORD);
  HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD);
  BOOL(WINAPI* enumDisplayMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  HANDLE(WINAPI* loadImage)(HINSTANCE, LPCSTR, UINT, int, int, UINT);  // LoadImageA
  BOOL(WINAPI* flashWindowEx)(PFLASHWINFO);
  BOOL(WINAPI* getCPInfoEx)(UINT, DWORD, LPCPINFOEXA);                 // kernel32
  BOOL(WINAPI* setLayeredWindowAttributes)(HWND, COLORREF, BYTE, DWORD);  // bound on first use
};
extern LateUser32Api g_LateUser32Api;

struct ThemeApi {
  HMODULE themeLibrary;  // uxtheme.dll or null
  HRESULT(WINAPI* setWindowTheme)(HWND, LPCWSTR, LPCWSTR);
  HRESULT(WINAPI* enableThemeDialogTexture)(HWND, DWORD);
  BOOL(WINAPI* isThemeActive)();
  HTHEME(WINAPI* openThemeData)(HWND, LPCWSTR);
  HRESULT(WINAPI* closeThemeData)(HTHEME);
  HRESULT(WINAPI* drawThemeBackground)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
  HRESULT(WINAPI* drawThemeEdge)(HTHEME, HDC, int, int, LPCRECT, UINT, UINT, LPRECT);
  HMODULE dwmLibrary;    // dwmapi.dll, loaded on the first composition call that passes its gate
  HRESULT(WINAPI* dwmIsCompositionEnabled)(BOOL*);
  HRESULT(WINAPI* dwmSetWindowAttribute)(HWND, DWORD, LPCVOID, DWORD);
  HRESULT(WINAPI* dwmSetIconicThumbnail)(HWND, HBITMAP, DWORD);
  HRESULT(WINAPI* dwmSetIconicLivePreviewBitmap)(HWND, HBITMAP, POINT*, DWORD);
  HRESULT(WINAPI* dwmInvalidateIconicBitmaps)(HWND);
  ~ThemeApi();  // frees the two libraries when they were loaded
};
extern ThemeApi g_ThemeApi;

struct UrlCacheApi {
  HMODULE library;  // wininet.dll
  HANDLE(WINAPI* findFirst)(LPCSTR, LPINTERNET_CACHE_ENTRY_INFOA, LPDWORD);
  BOOL(WINAPI* findNext)(HANDLE, LPINTERNET_CACHE_ENTRY_INFOA, LPDWORD);
  ~UrlCacheApi();
};
extern UrlCacheApi g_UrlCacheApi;

// One entry of a bind table; the table ends with an entry whose target is null.
struct BindEntry {
  void* target;      // address of a function-pointer variable
  const char* name;  // export name
};

// --- start-up and binding ---------------------------------------------------------------
// A system library by bare name, never from the current folder (which is the document's
// folder): the copy already loaded, else the one in the system folder. Null when missing.
HMODULE LoadSystemLibrary(const char* name);
DWORD InitOsVersionFlags();       // returns g_dwComctlVersion
void InitLateUser32Api();         // entries 1-8 from loaded modules; nothing with TroubleFlags 0x200
void ThemeApiInit();
void LoadDwmApi();
void UrlCacheApiInit();           // loads wininet.dll again on every call (stays loaded)
void BindPrintDlgEx(HRESULT(WINAPI** out)(LPPRINTDLGEXA));
void OleaccApiInit();             // once per process
// GetProcAddress for every entry (a missing one stores null). 1 when any name was missing.
int BindProcTable(HMODULE module, const BindEntry* table);
// DllGetVersion of a library: major << 16 | (minor & 0xFFFF); 0 on any failure.
DWORD GetDllVersion(const char* fileName);

// --- wrappers (not-available value after the arrow) ----------------------------------
BOOL LateGetMonitorInfo(HMONITOR monitor, LPMONITORINFO info);                 // 0
HMONITOR LateMonitorFromPoint(POINT point, DWORD flags);                       // null
HMONITOR LateMonitorFromRect(LPCRECT rect, DWORD flags);                       // null
HMONITOR LateMonitorFromWindow(HWND window, DWORD flags);                      // null
BOOL LateEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);  // 0
BOOL LateFlashWindowEx(PFLASHWINFO info);                                      // 0
BOOL LateGetCPInfoEx(UINT codePage, DWORD flags, LPCPINFOEXA info);            // 0
BOOL LateSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);  // 0
HRESULT LateSetWindowTheme(HWND window, LPCWSTR app, LPCWSTR list);            // E_FAIL
HRESULT LateEnableThemeDialogTexture(HWND window, DWORD flags);                // E_FAIL
BOOL LateIsThemeActive();                                                      // 0
HTHEME LateOpenThemeData(HWND window, LPCWSTR classes);                        // null
HRESULT LateCloseThemeData(HTHEME theme);                                      // E_FAIL
HRESULT LateDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, LPCRECT clip);
HRESULT LateDrawThemeEdge(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, UINT edge, UINT flags,
                          LPRECT content);                                    // E_FAIL
HRESULT LateDwmIsCompositionEnabled(BOOL* enabled);                            // E_FAIL unless Vista
HRESULT LateDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD bytes);
HRESULT LateDwmSetIconicThumbnail(HWND window, HBITMAP bitmap, DWORD flags);   // E_FAIL unless Win7
HRESULT LateDwmSetIconicLivePreviewBitmap(HWND window, HBITMAP bitmap, POINT* client, DWORD flags);
HRESULT LateDwmInvalidateIconicBitmaps(HWND window);
HANDLE LateFindFirstUrlCacheEntry(LPCSTR pattern, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD bytes);  // null
BOOL LateFindNextUrlCacheEntry(HANDLE find, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD bytes);        // 0
HRESULT LatePrintDlgEx(LPPRINTDLGEXA dialog);                                  // 0
HRESULT LateCreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** out);  // E_FAIL
LRESULT LateLresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object);   // 0
void LateNotifyWinEvent(DWORD event, HWND window, LONG object, LONG child);   // nothing
BOOL LateAddClipboardFormatListener(HWND window);                              // 0 unless Vista
BOOL LateRemoveClipboardFormatListener(HWND window);                           // 0 unless Vista

// The id of the process that started this one; 0 when unknown, when it has ended or when
// it is the editor's launcher "vessa.exe".
DWORD GetParentProcessId();

// The setup program's table of system calls whose narrow or wide form is chosen at
// start. All its strings are internal text (platform/InternalText.h); on a system
// whose ANSI or OEM code page is not 932, SwitchApiToWide points every slot at a wide
// wrapper, so that the program's Japanese texts reach the system as they are. The
// tag-file generator links the same table and keeps it narrow.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>

struct SETUP_API_TABLE {
  INT_PTR(WINAPI* PropertySheet)(LPCPROPSHEETHEADERA header);
  HWND(WINAPI* FindWindow)(LPCSTR className, LPCSTR title);
  LONG(WINAPI* RegQueryValueEx)(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
  LONG(WINAPI* RegSetValueEx)(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
  LONG_PTR(WINAPI* SetWindowLongPtr)(HWND window, int index, LONG_PTR value);
  int(WINAPI* LoadString)(HINSTANCE module, UINT id, LPSTR buffer, int size);
  int(WINAPI* DrawText)(HDC dc, LPCSTR text, int bytes, LPRECT rect, UINT format);
  BOOL(WINAPI* SetDlgItemText)(HWND dialog, int item, LPCSTR text);
  BOOL(WINAPI* ExtTextOut)(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT bytes,
                           const INT* widths);
  BOOL(WINAPI* GetOpenFileName)(LPOPENFILENAMEA record);
  UINT (*GetDlgItemText)(HWND dialog, int item, char* out, int capacity);
  INT_PTR (*DialogBoxNoInit)(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc);   // init parameter 0
};
extern SETUP_API_TABLE SetupApi;

// Set by the setup's start when the ANSI or the OEM code page is not 932.
extern int g_fSetupWideApi;
// Points every slot at its wide form when g_fSetupWideApi is set; otherwise nothing changes.
void SwitchApiToWide();
// Back to the narrow forms (tests switch both ways).
void SwitchApiToNarrow();

// --- the wide forms the setup adds to the platform's wrappers ---------------------------
// LoadStringW into 8192 units, converted into buffer (at most size bytes, never half a
// character); its length, or 0 with the buffer emptied.
int WINAPI LoadStringText(HINSTANCE module, UINT id, LPSTR buffer, int size);
// At most 8192 bytes of the text; no width array is passed on.
BOOL WINAPI ExtTextOutText(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT bytes,
                           const INT* widths);
BOOL SetFileAttributesText(const char* path, DWORD attributes);
// RunModalDialog with init parameter 0; a numeric template id passes unchanged.
INT_PTR DialogBoxText(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc);
// Converts the caption and the titles of PSP_USETITLE pages (at most 32 pages) and
// calls PropertySheetW; the caller's record is left as it was.
INT_PTR WINAPI PropertySheetText(LPCPROPSHEETHEADERA header);
// Without data or size the narrow call unchanged. Otherwise the narrow call decides
// type and size; a REG_SZ value is read again as UTF-16 and converted, cut at the
// caller's buffer (then ERROR_MORE_DATA). The size reported is the narrow one.
LONG WINAPI RegQueryValueExText(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// REG_SZ goes to RegSetValueExW with the converted name and text; other types unchanged.
LONG WINAPI RegSetValueExText(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

/*
 * Lets callers keep the narrow signatures of a set of Windows calls while the table SetupApi
 * decides what runs behind them. The table starts with the narrow functions. Once g_fSetupWideApi
 * is set, SwitchApiToWide replaces it with functions that convert the program's internal text to
 * UTF-16, call the wide API and convert results back. Converted text lives in WIDETEXT objects on
 * the caller's stack, so it is valid only until the wrapper returns.
 */
#include "standalone/SetupApi.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "platform/ModalDialog.h"

// Setting this changes nothing by itself. It only permits a later SwitchApiToWide, which otherwise
// leaves the table as it is.
int g_fSetupWideApi = 0;

namespace {

UINT NarrowGetDlgItemText(HWND dialog, int item, char* out, int capacity) {
  return GetDlgItemTextNarrow(dialog, item, out, capacity);
}
UINT WideGetDlgItemText(HWND dialog, int item, char* out, int capacity) {
  return (UINT)GetDlgItemTextText(dialog, item, out, capacity);
}
LONG_PTR WINAPI WideSetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  return SetWindowLongPtrAW(window, index, value);
}
int WINAPI WideDrawText(HDC dc, LPCSTR text, int bytes, LPRECT rect, UINT format) {
  return DrawTextText(dc, text, bytes, rect, format);
}
BOOL WINAPI WideSetDlgItemText(HWND dialog, int item, LPCSTR text) { return SetDlgItemTextText(dialog, item, text); }
HWND WINAPI WideFindWindow(LPCSTR className, LPCSTR title) { return FindWindowText(className, title); }
BOOL WINAPI WideGetOpenFileName(LPOPENFILENAMEA record) { return GetOpenFileNameText(record); }

// Both tables are filled by position, so a new entry must go to the same place here, in kWide and
// in the struct.
const SETUP_API_TABLE kNarrow = {
    PropertySheetA,   FindWindowA,     RegQueryValueExA,     RegSetValueExA,  SetWindowLongPtrA, LoadStringA,
    DrawTextA,        SetDlgItemTextA, ExtTextOutA,          GetOpenFileNameA, NarrowGetDlgItemText,
    DialogBoxNarrow,
};
const SETUP_API_TABLE kWide = {
    PropertySheetText, WideFindWindow,     RegQueryValueExText, RegSetValueExText,  WideSetWindowLongPtr,
    LoadStringText,    WideDrawText,       WideSetDlgItemText,  ExtTextOutText,     WideGetOpenFileName,
    WideGetDlgItemText, DialogBoxText,
};

}  // namespace

// A copy, so that either constant table can be put back whole at a later switch.
SETUP_API_TABLE SetupApi = kNarrow;

void SwitchApiToWide() {
  if (g_fSetupWideApi) SetupApi = kWide;
}

void SwitchApiToNarrow() { SetupApi = kNarrow; }

int WINAPI LoadStringText(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Set before anything can fail, so the caller gets an empty string together with the 0.
  buffer[0] = 0;
  constexpr int kUnits = 8192;
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, kUnits * sizeof(WCHAR)));
  if (!wide) return 0;
  int units = LoadStringW(module, id, wide, kUnits);
  int length = 0;
  if (units > 0) {
    // Leaves four bytes for each UTF-16 unit plus the terminator, so 100 units get 401 bytes.
    char* internal = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)units * 4 + 1));
    if (internal) {
      *WideToInternal(internal, wide, units) = 0;
      CopyTextBounded(buffer, internal, size);
      // Measured after the cut to size, so the returned length matches what is in the buffer.
      length = (int)strlen(buffer);
      TW_FREE(internal);
    }
  }
  TW_FREE(wide);
  return length;
}

// The spacing array is ignored: it has one entry per byte of the narrow text and would not line up
// with UTF-16 units.
BOOL WINAPI ExtTextOutText(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT bytes,
                           const INT*) {
  if (bytes > 8192) bytes = 8192;
  WIDETEXT w;
  WCHAR* units = WideTextMakeN(&w, text, (int)bytes);
  // Without converted text the length is 0, so a background fill asked for through options and
  // rect can still happen.
  return ExtTextOutW(dc, x, y, options, rect, units, units ? (UINT)w.length : 0, nullptr);
}

BOOL SetFileAttributesText(const char* path, DWORD attributes) {
  WIDETEXT w;
  return SetFileAttributesW(WideTextOf(&w, path), attributes);
}

INT_PTR DialogBoxText(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc) {
  WIDETEXT w;
  return RunModalDialog(module, WideTextOf(&w, resource), owner, proc, 0);
}

INT_PTR WINAPI PropertySheetText(LPCPROPSHEETHEADERA header) {
  constexpr int kMaxPages = 32;
  PROPSHEETHEADERW wide;
  // The header is copied as raw bytes, so flags, handles and callbacks carry over and only the
  // text pointers need replacing.
  static_assert(sizeof(PROPSHEETHEADERW) == sizeof(PROPSHEETHEADERA), "the two headers share one layout");
  memcpy(&wide, header, sizeof wide);
  WIDETEXT caption;
  wide.pszCaption = WideTextOf(&caption, header->pszCaption);
  PROPSHEETPAGEW pages[kMaxPages];
  WIDETEXT titles[kMaxPages];
  WIDETEXT templates[kMaxPages];
  if ((header->dwFlags & PSH_PROPSHEETPAGE) && header->ppsp) {
    // Pages beyond the 32 local slots are left out, so a sheet with 40 pages shows the first 32.
    UINT count = header->nPages < (UINT)kMaxPages ? header->nPages : (UINT)kMaxPages;
    const PROPSHEETPAGEA* source = header->ppsp;
    for (UINT i = 0; i < count; ++i) {
      // Pages may be longer than the system's record (callers append their own data).
      const PROPSHEETPAGEA* page = reinterpret_cast<const PROPSHEETPAGEA*>(
          reinterpret_cast<const char*>(source) + (size_t)source->dwSize * i);
      memcpy(&pages[i], page, sizeof(PROPSHEETPAGEW));
      // The system steps through the array by dwSize, so it must give the size of these records
      // and not the caller's longer one.
      pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      if (page->dwFlags & PSP_USETITLE) pages[i].pszTitle = WideTextOf(&titles[i], page->pszTitle);
      // With PSP_DLGINDIRECT the same union member points to a template in memory, and a numeric
      // resource id is not a string. Neither may be converted.
      if (!(page->dwFlags & PSP_DLGINDIRECT) && !IS_INTRESOURCE(page->pszTemplate)) {
        // A template named by text: the wide call reads it as UTF-16.
        pages[i].pszTemplate = WideTextOf(&templates[i], page->pszTemplate);
      }
    }
    wide.ppsp = pages;
    wide.nPages = count;
  }
  return PropertySheetW(&wide);
}

LONG WINAPI RegQueryValueExText(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (!data || !size) return RegQueryValueExA(key, name, reserved, type, data, size);
  // Saved first, because the narrow call overwrites *size with the length of the value.
  DWORD capacity = *size;
  DWORD valueType = 0;
  // The narrow read settles the type and the errors. Only a REG_SZ value that was read
  // successfully is fetched again as UTF-16.
  LONG narrow = RegQueryValueExA(key, name, reserved, &valueType, data, size);
  if (type) *type = valueType;
  if (narrow != ERROR_SUCCESS || valueType != REG_SZ) return narrow;
  DWORD narrowSize = *size;
  // A narrow size of 700 uses the 2048-byte local buffer, while 1000 gives 2256 bytes and goes to
  // the heap.
  DWORD wideBytes = narrowSize < 768 ? 2048 : narrowSize * 2 + 256;
  WCHAR local[1024];
  WCHAR* units = wideBytes <= sizeof local ? local : static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, wideBytes));
  if (!units) {
    if (capacity) data[0] = 0;
    return ERROR_OUTOFMEMORY;
  }
  WIDETEXT wideName;
  // Holds back one unit, because a registry string may be stored without a terminator and one is
  // added below.
  DWORD got = wideBytes - sizeof(WCHAR);
  LONG r = RegQueryValueExW(key, WideTextOf(&wideName, name), reserved, nullptr, reinterpret_cast<LPBYTE>(units), &got);
  LONG result;
  if (r != ERROR_SUCCESS) {
    // The narrow read has already filled the buffer, so it is emptied to keep that text from
    // passing as a result.
    if (capacity) data[0] = 0;
    result = r;
  } else {
    units[got / sizeof(WCHAR)] = 0;
    int count = (int)wcslen(units);
    char* internal = static_cast<char*>(TW_ALLOC(LMEM_FIXED, (uint32_t)count * 4 + 1));
    if (!internal) {
      if (capacity) data[0] = 0;
      result = ERROR_OUTOFMEMORY;
    } else {
      *WideToInternal(internal, units, count) = 0;
      size_t n = strlen(internal);
      if (n + 1 <= capacity) {
        memcpy(data, internal, n + 1);
        result = ERROR_SUCCESS;
      } else {
        if (capacity) CopyTextBounded(reinterpret_cast<char*>(data), internal, (int)capacity);
        result = ERROR_MORE_DATA;
      }
      TW_FREE(internal);
    }
  }
  if (units != local) TW_FREE(units);
  *size = narrowSize;
  return result;
}

LONG WINAPI RegSetValueExText(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (type != REG_SZ || !data) return RegSetValueExA(key, name, reserved, type, data, size);
  WIDETEXT wideName, wideData;
  // For REG_SZ the caller's size is not used. The text is read up to its terminator and measured
  // again, so "abc" is stored as 8 bytes.
  WCHAR* text = WideTextOf(&wideData, reinterpret_cast<const char*>(data));
  return RegSetValueExW(key, WideTextOf(&wideName, name), reserved, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        (DWORD)(wcslen(text) + 1) * sizeof(WCHAR));
}

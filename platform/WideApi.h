// The boundary between internal text and the system. Each ...Text wrapper takes
// and returns internal text (see InternalText.h), converts it to UTF-16 for the wide
// system function and converts returned text back, so that names outside the ANSI
// code page survive. Text arguments below 0x10000 (resource numbers, atoms) and -1
// pass through unchanged. Results are those of the wrapped function unless noted.
//
// Calls that need no conversion go through ApiPointerTable, whose entries hold the
// narrow functions; the editor never changes an entry (the setup program keeps a
// table of its own).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <cderr.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdint.h>

// --- the API pointer table -------------------------------------------------------------
struct API_POINTER_TABLE {
  // Filled with the system's narrow functions before the entry point runs.
  decltype(&::SetWindowTextA) SetWindowTextA;
  decltype(&::SetDlgItemTextA) SetDlgItemTextA;
  decltype(&::SetWindowLongA) SetWindowLongA;
  decltype(&::SetWindowLongPtrA) SetWindowLongPtrA;
  decltype(&::CallWindowProcA) CallWindowProcA;
  decltype(&::RegisterClassA) RegisterClassA;
  decltype(&::DefWindowProcA) DefWindowProcA;
  decltype(&::SHGetFileInfoA) SHGetFileInfoA;
  decltype(&::AppendMenuA) AppendMenuA;
  decltype(&::InsertMenuA) InsertMenuA;
  decltype(&::GetMenuStringA) GetMenuStringA;
  decltype(&::DrawTextA) DrawTextA;
  decltype(&::GetTextExtentPoint32A) GetTextExtentPoint32A;
  decltype(&::OutputDebugStringA) OutputDebugStringA;
  decltype(&::TextOutA) TextOutA;
  decltype(&::ExtTextOutA) ExtTextOutA;
  decltype(&::CreateWindowExA) CreateWindowExA;
  decltype(&::CreateDialogParamA) CreateDialogParamA;
  decltype(&::DialogBoxParamA) DialogBoxParamA;
  decltype(&::DialogBoxIndirectParamA) DialogBoxIndirectParamA;
  decltype(&::CreateDialogIndirectParamA) CreateDialogIndirectParamA;
  decltype(&::ModifyMenuA) ModifyMenuA;
  decltype(&::InsertMenuItemA) InsertMenuItemA;
  decltype(&::GetMenuItemInfoA) GetMenuItemInfoA;
  decltype(&::SetMenuItemInfoA) SetMenuItemInfoA;
  decltype(&::FindWindowA) FindWindowA;
  decltype(&::LoadStringA) LoadStringA;
  decltype(&::ShellExecuteA) ShellExecuteA;
  decltype(&::CreateFontA) CreateFontA;
  decltype(&::RegQueryValueExA) RegQueryValueExA;
  decltype(&::RegSetValueExA) RegSetValueExA;
  decltype(&::SendMessageA) SendMessageA;
  decltype(&::SendMessageA) SendMessageA2;
  decltype(&::SendDlgItemMessageA) SendDlgItemMessageA;
  decltype(&::SendDlgItemMessageA) SendDlgItemMessageA2;
  decltype(&::Shell_NotifyIconA) Shell_NotifyIconA;
  decltype(&::GetOpenFileNameA) GetOpenFileNameA;
  decltype(&::GetSaveFileNameA) GetSaveFileNameA;
  // Small narrow routines of this module.
  int (*GetWindowText)(HWND window, char* out, int capacity);
  UINT (*GetDlgItemText)(HWND dialog, int item, char* out, int capacity);
  BOOL (*TreeGetItem)(HWND tree, TVITEMA* item);
  HTREEITEM (*TreeInsertItem)(HWND tree, const TVINSERTSTRUCTA* insert);
  BOOL (*TreeSetItem)(HWND tree, const TVITEMA* item);
  int (*TabInsertItem)(HWND tab, int index, const TCITEMA* item);
  int (*ListInsertItem)(HWND list, const LVITEMA* item);
  BOOL (*ListSetItem)(HWND list, const LVITEMA* item);
  INT_PTR (*DialogBox)(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc);
};
extern API_POINTER_TABLE ApiPointerTable;

// The narrow routines the table's second group holds.
BOOL TreeViewGetItemNarrow(HWND tree, TVITEMA* item);
HTREEITEM TreeViewInsertItemNarrow(HWND tree, const TVINSERTSTRUCTA* insert);
BOOL TreeViewSetItemNarrow(HWND tree, const TVITEMA* item);
int TabCtrlInsertItemNarrow(HWND tab, int index, const TCITEMA* item);
int ListViewInsertItemNarrow(HWND list, const LVITEMA* item);
BOOL ListViewSetItemNarrow(HWND list, const LVITEMA* item);
INT_PTR DialogBoxNarrow(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc);

// --- wrappers that convert text into the call ---------------------------------------------
BOOL SetWindowTextText(HWND window, const char* text);
BOOL SetDlgItemTextText(HWND dialog, int item, const char* text);
// Both go through PlatformMessageBoxW, so tests can answer them.
int MessageBoxText(HWND owner, const char* text, const char* caption, UINT flags);
int MessageBoxWide(HWND owner, const WCHAR* text, const char* caption, UINT flags);
// bytes -1: the whole text. DT_MODIFYSTRING is not passed on (the caller's text is
// internal text and cannot take the changed UTF-16 back).
int DrawTextText(HDC dc, const char* text, int bytes, RECT* rect, UINT format);
// bytes below 0: the whole text.
BOOL GetTextExtentText(HDC dc, const char* text, int bytes, SIZE* size);
HANDLE CreateFileText(const char* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                      DWORD creation, DWORD flags, HANDLE templateFile);
BOOL DeleteFileText(const char* path);
DWORD GetFileAttributesText(const char* path);
BOOL SetCurrentDirectoryText(const char* path);
BOOL CreateDirectoryText(const char* path, SECURITY_ATTRIBUTES* security);
BOOL CopyFileText(const char* from, const char* to, BOOL failIfExists);
BOOL MoveFileText(const char* from, const char* to);
BOOL MoveFileExText(const char* from, const char* to, DWORD flags);
BOOL GetBinaryTypeText(const char* path, DWORD* type);
HICON ExtractIconText(HINSTANCE module, const char* path, UINT index);
UINT ExtractIconExText(const char* path, int index, HICON* large, HICON* small, UINT icons);
// Application name, command line, folder and the start-up record's desktop and title
// are converted; the command line is copied, so the caller's may be read-only.
BOOL CreateProcessText(const char* application, const char* commandLine, SECURITY_ATTRIBUTES* processSecurity,
                       SECURITY_ATTRIBUTES* threadSecurity, BOOL inherit, DWORD flags, void* environment,
                       const char* folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
ATOM RegisterClassText(const WNDCLASSA* windowClass);
HWND CreateWindowExText(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE module, void* param);
HWND FindWindowText(const char* className, const char* title);
// 0 and nothing started when the wide function cannot be bound.
HINSTANCE ShellExecuteText(HWND owner, const char* operation, const char* file, const char* parameters,
                           const char* folder, int show);
// Only string items are converted: owner-drawn and bitmap items go to the narrow
// function unchanged (their "text" is a value, not a string).
BOOL AppendMenuText(HMENU menu, UINT flags, UINT_PTR id, const char* item);
BOOL InsertMenuText(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item);
BOOL InsertMenuItemText(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
LRESULT ListViewInsertItemText(HWND list, const LVITEMA* item);
LRESULT ListViewSetItemText(HWND list, const LVITEMA* item);
HTREEITEM TreeViewInsertItemText(HWND tree, const TVINSERTSTRUCTA* insert);
BOOL TreeViewSetItemText(HWND tree, const TVITEMA* item);
// lParam is internal text: converted for a Unicode window, passed as it is otherwise.
LRESULT SendMessagePutTextAW(HWND window, UINT message, WPARAM wParam, const char* text);
LRESULT SendMessagePutTextAW2(HWND window, UINT message, WPARAM wParam, const char* text);
LRESULT SendDlgItemMessagePutTextAW(HWND dialog, int item, UINT message, WPARAM wParam, const char* text);
LRESULT ListBoxAddText(HWND list, const char* text);
LRESULT ComboBoxAddText(HWND combo, const char* text);

// --- wrappers that return text ------------------------------------------------------------
// Results are byte lengths of the internal text written, without the terminator,
// unless noted; outputs are cut at their capacity in bytes.
int GetWindowTextText(HWND window, char* out, int capacity);
int GetDlgItemTextText(HWND dialog, int item, char* out, int capacity);
DWORD GetModuleFileNameText(HMODULE module, char* out, DWORD capacity);
DWORD GetTempPathText(DWORD capacity, char* out);
// Returns the unit count of the wide call.
DWORD GetCurrentDirectoryText(DWORD capacity, char* out);
// 0 when the call fails or the path needs more than 520 units. *filePart (when asked)
// points behind the last backslash of the result, or at the result.
DWORD GetFullPathNameText(const char* path, DWORD capacity, char* out, char** filePart);
// 0 when nothing is found; 2 x capacity when the path needs more than 260 units;
// a value above the capacity (the bytes needed) when the internal text does not fit.
DWORD SearchPathText(const char* folders, const char* file, const char* extension, DWORD capacity,
                     char* out, char** filePart);
// The name comes back bounded to 260 bytes; returns the unique number.
UINT GetTempFileNameText(const char* folder, const char* prefix, UINT unique, char* out);
int GetMenuStringText(HMENU menu, UINT item, char* out, int capacity, UINT flags);
// index 0xFFFFFFFF (the file count) goes to the narrow call; returns the wide count.
UINT DragQueryFileText(HDROP drop, UINT index, char* out, UINT capacity);
// The output holds 1040 bytes. 1, or 0 when the call fails.
BOOL SHGetPathFromIDListText(PCIDLIST_ABSOLUTE list, char* out);
DWORD_PTR SHGetFileInfoText(const char* path, DWORD attributes, SHFILEINFOA* info, UINT infoSize, UINT flags);
// The same inside a structured-exception guard: an exception in the shell gives 0.
DWORD_PTR SHGetFileInfoTextFwd(const char* path, DWORD attributes, SHFILEINFOA* info, UINT infoSize,
                               UINT flags);
LRESULT ListViewGetItemText(HWND list, LVITEMA* item);
BOOL TreeViewGetItemText(HWND tree, TVITEMA* item);
// LB_GETTEXT, CB_GETLBTEXT and similar into internal text (the caller's buffer must
// hold 4 bytes per unit; WM_GETTEXT is bounded by the byte capacity in wParam).
// Returns the bytes written, or the message's error result.
LRESULT SendMessageTextAW(HWND window, UINT message, WPARAM wParam, char* out);
// The same messages into a UTF-16 buffer; returns the units written or the error.
LRESULT SendMessageWideTextAW(HWND window, UINT message, WPARAM wParam, WCHAR* out);

// --- file dialogs ---------------------------------------------------------------------------
// A narrow OPENFILENAMEA record whose strings are internal text. The file buffer
// comes back as internal text (a list for OFN_ALLOWMULTISELECT: folder and names,
// each zero-terminated, then an empty string) with nFileOffset in bytes; when it does
// not fit nMaxFile - 2 bytes the result is 0 and GetFileDialogError answers
// FNERR_BUFFERTOOSMALL. The record's own pointers are restored before returning.
BOOL RunFileNameDialogText(OPENFILENAMEA* record, int save);
BOOL GetOpenFileNameText(OPENFILENAMEA* record);
BOOL GetSaveFileNameText(OPENFILENAMEA* record);
DWORD GetFileDialogError();
// Replaces the system dialogs (null: the system's again), so tests can answer them.
typedef BOOL(WINAPI* FileNameDialogFn)(OPENFILENAMEW* record);
void SetFileNameDialogFunctions(FileNameDialogFn open, FileNameDialogFn save);
// The same conversions around another dialog function of the system's calling form (an
// add-in's replacement of the system dialogs).
BOOL RunFileNameDialogWith(OPENFILENAMEA* record, FileNameDialogFn run);

// --- other routines -----------------------------------------------------------------------
// GetWindowTextA that never ends on half a double-byte character.
int GetWindowTextSafeA(HWND window, char* out, int capacity);
UINT GetDlgItemTextSafeA(HWND dialog, int item, char* out, int capacity);
inline UINT GetDlgItemTextNarrow(HWND dialog, int item, char* out, int capacity) {
  return GetDlgItemTextSafeA(dialog, item, out, capacity);
}
// The W function for a window that IsWindowUnicode reports as Unicode, else the A one.
LONG_PTR SetWindowLongPtrAW(HWND window, int index, LONG_PTR value);
LRESULT CallWindowProcAW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Forwarders for callers that already hold UTF-16.
inline BOOL SetDlgItemTextWide(HWND dialog, int item, const WCHAR* text) { return SetDlgItemTextW(dialog, item, text); }
inline UINT GetDlgItemTextWide(HWND dialog, int item, WCHAR* out, int capacity) {
  return GetDlgItemTextW(dialog, item, out, capacity);
}
inline BOOL DeleteFileWide(const WCHAR* path) { return DeleteFileW(path); }
// The message loop uses only the wide forms, so character messages reach Unicode
// windows as UTF-16.
inline BOOL GetMessageWide(MSG* msg, HWND window, UINT first, UINT last) {
  return GetMessageW(msg, window, first, last);
}
inline LRESULT DispatchMessageWide(const MSG* msg) { return DispatchMessageW(msg); }
inline BOOL IsDialogMessageWide(HWND dialog, MSG* msg) { return IsDialogMessageW(dialog, msg); }
inline int TranslateAcceleratorWide(HWND window, HACCEL table, MSG* msg) {
  return TranslateAcceleratorW(window, table, msg);
}
DWORD FormatMessageText(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* out,
                        DWORD capacity, va_list* arguments);
// Sends nothing (and returns 0) when the part already shows the text.
LRESULT StatusBarSetTextU(HWND status, WPARAM partAndFlags, const char* text);
int TabCtrlInsertItemU(HWND tab, int index, const TCITEMA* item);
HTREEITEM TreeViewInsertItemU(HWND tree, const TVINSERTSTRUCTA* insert);
LRESULT ListViewInsertColumnU(HWND list, WPARAM column, const LVCOLUMNA* record);

// --- message shorthands (lParam always 0) -------------------------------------------------
inline LRESULT SendMsg(HWND w, UINT m, WPARAM wp) { return ApiPointerTable.SendMessageA(w, m, wp, 0); }
inline LRESULT SendMsg0(HWND w, UINT m) { return ApiPointerTable.SendMessageA(w, m, 0, 0); }
// A command number for a window: RunCommandIn (platform/CommandSend.h).
inline BOOL PostMsg(HWND w, UINT m, WPARAM wp) { return PostMessageA(w, m, wp, 0); }
inline BOOL PostMsg0(HWND w, UINT m) { return PostMessageA(w, m, 0, 0); }
inline LRESULT SendDlgItemMsg(HWND d, int item, UINT m, WPARAM wp) {
  return ApiPointerTable.SendDlgItemMessageA(d, item, m, wp, 0);
}
inline LRESULT SendDlgItemMsg0(HWND d, int item, UINT m) {
  return ApiPointerTable.SendDlgItemMessageA(d, item, m, 0, 0);
}

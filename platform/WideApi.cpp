#include "platform/WideApi.h"

#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/ModalDialog.h"
#include "platform/TextUtil.h"

// --- the API pointer table -------------------------------------------------------------

BOOL TreeViewGetItemNarrow(HWND tree, TVITEMA* item) {
  return static_cast<BOOL>(ApiPointerTable.SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM TreeViewInsertItemNarrow(HWND tree, const TVINSERTSTRUCTA* insert) {
  return reinterpret_cast<HTREEITEM>(
      ApiPointerTable.SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
}

BOOL TreeViewSetItemNarrow(HWND tree, const TVITEMA* item) {
  return static_cast<BOOL>(ApiPointerTable.SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

int TabCtrlInsertItemNarrow(HWND tab, int index, const TCITEMA* item) {
  return static_cast<int>(ApiPointerTable.SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(item)));
}

int ListViewInsertItemNarrow(HWND list, const LVITEMA* item) {
  return static_cast<int>(ApiPointerTable.SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL ListViewSetItemNarrow(HWND list, const LVITEMA* item) {
  return static_cast<BOOL>(ApiPointerTable.SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

INT_PTR DialogBoxNarrow(HINSTANCE module, LPCSTR resource, HWND owner, DLGPROC proc) {
  return RunModalDialogA(module, resource, owner, proc, 0);
}

API_POINTER_TABLE ApiPointerTable = {
    ::SetWindowTextA, ::SetDlgItemTextA, ::SetWindowLongA, ::SetWindowLongPtrA, ::CallWindowProcA,
    ::RegisterClassA, ::DefWindowProcA, ::SHGetFileInfoA, ::AppendMenuA, ::InsertMenuA, ::GetMenuStringA,
    ::DrawTextA, ::GetTextExtentPoint32A, ::OutputDebugStringA, ::TextOutA, ::ExtTextOutA,
    ::CreateWindowExA, ::CreateDialogParamA, ::DialogBoxParamA, ::DialogBoxIndirectParamA,
    ::CreateDialogIndirectParamA, ::ModifyMenuA, ::InsertMenuItemA, ::GetMenuItemInfoA,
    ::SetMenuItemInfoA, ::FindWindowA, ::LoadStringA, ::ShellExecuteA, ::CreateFontA,
    ::RegQueryValueExA, ::RegSetValueExA, ::SendMessageA, ::SendMessageA, ::SendDlgItemMessageA,
    ::SendDlgItemMessageA, ::Shell_NotifyIconA, ::GetOpenFileNameA, ::GetSaveFileNameA,
    GetWindowTextSafeA, GetDlgItemTextSafeA, TreeViewGetItemNarrow, TreeViewInsertItemNarrow,
    TreeViewSetItemNarrow, TabCtrlInsertItemNarrow, ListViewInsertItemNarrow, ListViewSetItemNarrow,
    DialogBoxNarrow,
};

namespace {

// Calls fn(arg) inside a structured-exception frame; an exception raised anywhere
// below answers 0. The scope record {begin, end, filter 1 = always, target} is the
// layout the C runtime's specific handler reads.
extern "C" DWORD_PTR TwSehGuardedCall(DWORD_PTR (*fn)(void*), void* arg);
asm(R"(
    .text
    .p2align 4
    .globl TwSehGuardedCall
    .def TwSehGuardedCall; .scl 2; .type 32; .endef
    .seh_proc TwSehGuardedCall
TwSehGuardedCall:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
.LTwGuardBegin:
    call *%rax
    nop
.LTwGuardEnd:
    addq $40, %rsp
    ret
.LTwGuardCatch:
    xorl %eax, %eax
    addq $40, %rsp
    ret
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .LTwGuardBegin, .LTwGuardEnd
    .long 1
    .rva .LTwGuardCatch
    .text
    .seh_endproc
)");

// shell32 functions bound by name on first use; binding twice is harmless.
FARPROC Shell32Function(const char* name) {
  HMODULE shell = GetModuleHandleW(L"shell32.dll");
  if (!shell) shell = LoadLibraryW(L"shell32.dll");
  return shell ? GetProcAddress(shell, name) : nullptr;
}

template <typename Fn>
Fn BindShell32(Fn& slot, const char* name) {
  if (!slot) slot = reinterpret_cast<Fn>(Shell32Function(name));
  return slot;
}

decltype(&::ExtractIconExW) g_extractIconExW;
decltype(&::ShellExecuteW) g_shellExecuteW;
decltype(&::SHGetPathFromIDListW) g_shGetPathFromIDListW;
decltype(&::SHGetFileInfoW) g_shGetFileInfoW;

// A UTF-16 work block that frees itself.
struct WideBlock {
  WCHAR* p;
  explicit WideBlock(size_t units)
      : p(static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(units * 2 + 2)))) {}
  ~WideBlock() { TW_FREE(p); }
  WideBlock(const WideBlock&) = delete;
  WideBlock& operator=(const WideBlock&) = delete;
};

inline const WCHAR* W(WIDETEXT& holder, const char* text) { return WideTextOf(&holder, text); }

}  // namespace

// --- wrappers that convert text into the call ---------------------------------------------

BOOL SetWindowTextText(HWND window, const char* text) {
  WIDETEXT t;
  return SetWindowTextW(window, W(t, text));
}

BOOL SetDlgItemTextText(HWND dialog, int item, const char* text) {
  WIDETEXT t;
  return SetWindowTextW(GetDlgItem(dialog, item), W(t, text));
}

int MessageBoxText(HWND owner, const char* text, const char* caption, UINT flags) {
  WIDETEXT t, c;
  return PlatformMessageBoxW(owner, W(t, text), W(c, caption), flags);
}

int MessageBoxWide(HWND owner, const WCHAR* text, const char* caption, UINT flags) {
  WCHAR wideCaption[260];
  if (caption) AnsiToWidePath(wideCaption, caption);
  return PlatformMessageBoxW(owner, text, caption ? wideCaption : nullptr, flags);
}

int DrawTextText(HDC dc, const char* text, int bytes, RECT* rect, UINT format) {
  WIDETEXT t;
  if (bytes < 0) WideTextOf(&t, text);
  else WideTextMakeN(&t, text, bytes);
  return DrawTextW(dc, t.text, t.length, rect, format & ~static_cast<UINT>(DT_MODIFYSTRING));
}

BOOL GetTextExtentText(HDC dc, const char* text, int bytes, SIZE* size) {
  WIDETEXT t;
  if (bytes < 0) WideTextOf(&t, text);
  else WideTextMakeN(&t, text, bytes);
  return GetTextExtentPoint32W(dc, t.text, t.length, size);
}

HANDLE CreateFileText(const char* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                      DWORD creation, DWORD flags, HANDLE templateFile) {
  WIDETEXT p;
  return CreateFileW(W(p, path), access, share, security, creation, flags, templateFile);
}

BOOL DeleteFileText(const char* path) {
  WIDETEXT p;
  return DeleteFileW(W(p, path));
}

DWORD GetFileAttributesText(const char* path) {
  WIDETEXT p;
  return GetFileAttributesW(W(p, path));
}

BOOL SetCurrentDirectoryText(const char* path) {
  WIDETEXT p;
  return SetCurrentDirectoryW(W(p, path));
}

BOOL CreateDirectoryText(const char* path, SECURITY_ATTRIBUTES* security) {
  WIDETEXT p;
  return CreateDirectoryW(W(p, path), security);
}

BOOL CopyFileText(const char* from, const char* to, BOOL failIfExists) {
  WIDETEXT a, b;
  return CopyFileW(W(a, from), W(b, to), failIfExists);
}

BOOL MoveFileText(const char* from, const char* to) {
  WIDETEXT a, b;
  return MoveFileW(W(a, from), W(b, to));
}

BOOL MoveFileExText(const char* from, const char* to, DWORD flags) {
  WIDETEXT a, b;
  return MoveFileExW(W(a, from), W(b, to), flags);
}

BOOL GetBinaryTypeText(const char* path, DWORD* type) {
  WIDETEXT p;
  return GetBinaryTypeW(W(p, path), type);
}

HICON ExtractIconText(HINSTANCE module, const char* path, UINT index) {
  WIDETEXT p;
  return ExtractIconW(module, W(p, path), index);
}

UINT ExtractIconExText(const char* path, int index, HICON* large, HICON* small, UINT icons) {
  if (!BindShell32(g_extractIconExW, "ExtractIconExW")) return ExtractIconExA(path, index, large, small, icons);
  WIDETEXT p;
  return g_extractIconExW(W(p, path), index, large, small, icons);
}

BOOL CreateProcessText(const char* application, const char* commandLine, SECURITY_ATTRIBUTES* processSecurity,
                       SECURITY_ATTRIBUTES* threadSecurity, BOOL inherit, DWORD flags, void* environment,
                       const char* folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info) {
  WIDETEXT app, cmd, dir, desktop, title;
  WideTextOf(&app, application);
  WideTextOf(&cmd, commandLine);   // a writable copy, as CreateProcessW needs
  WideTextOf(&dir, folder);
  STARTUPINFOW wide;
  memset(&wide, 0, sizeof wide);
  STARTUPINFOW* startupW = nullptr;
  if (startup) {
    static_assert(sizeof(STARTUPINFOA) == sizeof(STARTUPINFOW), "the two records share their layout");
    memcpy(&wide, startup, sizeof wide);
    wide.lpReserved = nullptr;
    wide.lpDesktop = const_cast<WCHAR*>(W(desktop, startup->lpDesktop));
    wide.lpTitle = const_cast<WCHAR*>(W(title, startup->lpTitle));
    startupW = &wide;
  }
  return CreateProcessW(app.text, commandLine ? cmd.text : nullptr, processSecurity, threadSecurity, inherit,
                        flags, environment, dir.text, startupW, info);
}

ATOM RegisterClassText(const WNDCLASSA* windowClass) {
  WIDETEXT menu, name;
  WNDCLASSW wc;
  wc.style = windowClass->style;
  wc.lpfnWndProc = windowClass->lpfnWndProc;
  wc.cbClsExtra = windowClass->cbClsExtra;
  wc.cbWndExtra = windowClass->cbWndExtra;
  wc.hInstance = windowClass->hInstance;
  wc.hIcon = windowClass->hIcon;
  wc.hCursor = windowClass->hCursor;
  wc.hbrBackground = windowClass->hbrBackground;
  wc.lpszMenuName = W(menu, windowClass->lpszMenuName);
  wc.lpszClassName = W(name, windowClass->lpszClassName);
  return RegisterClassW(&wc);
}

HWND CreateWindowExText(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE module, void* param) {
  WIDETEXT c, t;
  return CreateWindowExW(exStyle, W(c, className), W(t, title), style, x, y, width, height, parent, menu,
                         module, param);
}

HWND FindWindowText(const char* className, const char* title) {
  WIDETEXT c, t;
  return FindWindowW(W(c, className), W(t, title));
}

HINSTANCE ShellExecuteText(HWND owner, const char* operation, const char* file, const char* parameters,
                           const char* folder, int show) {
  if (!BindShell32(g_shellExecuteW, "ShellExecuteW")) return nullptr;
  WIDETEXT o, f, p, d;
  return g_shellExecuteW(owner, W(o, operation), W(f, file), W(p, parameters), W(d, folder), show);
}

namespace {
inline bool IsStringMenuItem(UINT flags) { return !(flags & (MF_OWNERDRAW | MF_BITMAP | MF_SEPARATOR)); }
}  // namespace

BOOL AppendMenuText(HMENU menu, UINT flags, UINT_PTR id, const char* item) {
  if (!IsStringMenuItem(flags)) return ApiPointerTable.AppendMenuA(menu, flags, id, item);
  WIDETEXT t;
  return AppendMenuW(menu, flags, id, W(t, item));
}

BOOL InsertMenuText(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item) {
  if (!IsStringMenuItem(flags)) return ApiPointerTable.InsertMenuA(menu, position, flags, id, item);
  WIDETEXT t;
  return InsertMenuW(menu, position, flags, id, W(t, item));
}

BOOL InsertMenuItemText(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  static_assert(sizeof(MENUITEMINFOA) == 80 && sizeof(MENUITEMINFOW) == 80, "menu item records are 80 bytes");
  bool typeString = (info->fMask & MIIM_TYPE) && !(info->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
  if (!typeString && !(info->fMask & MIIM_STRING)) return ApiPointerTable.InsertMenuItemA(menu, item, byPosition, info);
  MENUITEMINFOW copy;
  memcpy(&copy, info, sizeof copy);
  WIDETEXT t;
  copy.dwTypeData = const_cast<WCHAR*>(W(t, info->dwTypeData));
  return InsertMenuItemW(menu, item, byPosition, &copy);
}

namespace {

LRESULT SendListViewItem(HWND list, UINT narrow, UINT wide, const LVITEMA* item) {
  if (!(item->mask & LVIF_TEXT))
    return ApiPointerTable.SendMessageA(list, narrow, 0, reinterpret_cast<LPARAM>(item));
  static_assert(sizeof(LVITEMA) == sizeof(LVITEMW), "the two records share their layout");
  LVITEMW copy;
  memcpy(&copy, item, sizeof copy);
  WIDETEXT t;
  copy.pszText = const_cast<WCHAR*>(W(t, item->pszText));
  return ApiPointerTable.SendMessageA(list, wide, 0, reinterpret_cast<LPARAM>(&copy));
}

// Bytes of a tree item record: the extended form when its extra fields are asked for.
size_t TreeItemBytes(UINT mask) {
  return (mask & (TVIF_INTEGRAL | TVIF_STATEEX | TVIF_EXPANDEDIMAGE)) ? sizeof(TVITEMEXA) : sizeof(TVITEMA);
}

}  // namespace

LRESULT ListViewInsertItemText(HWND list, const LVITEMA* item) {
  return SendListViewItem(list, LVM_INSERTITEMA, LVM_INSERTITEMW, item);
}

LRESULT ListViewSetItemText(HWND list, const LVITEMA* item) {
  return SendListViewItem(list, LVM_SETITEMA, LVM_SETITEMW, item);
}

HTREEITEM TreeViewInsertItemText(HWND tree, const TVINSERTSTRUCTA* insert) {
  static_assert(sizeof(TVINSERTSTRUCTA) == 96 && sizeof(TVITEMA) == 56, "tree records as the control reads them");
  if (!(insert->item.mask & TVIF_TEXT))
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
  TVINSERTSTRUCTW copy;
  memcpy(&copy, insert, sizeof copy);
  WIDETEXT t;
  copy.item.pszText = const_cast<WCHAR*>(W(t, insert->item.pszText));
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&copy)));
}

BOOL TreeViewSetItemText(HWND tree, const TVITEMA* item) {
  if (!(item->mask & TVIF_TEXT))
    return static_cast<BOOL>(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  TVITEMEXW copy;
  memset(&copy, 0, sizeof copy);
  memcpy(&copy, item, TreeItemBytes(item->mask));
  WIDETEXT t;
  copy.pszText = const_cast<WCHAR*>(W(t, item->pszText));
  return static_cast<BOOL>(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&copy)));
}

LRESULT SendMessagePutTextAW(HWND window, UINT message, WPARAM wParam, const char* text) {
  if (!IsWindowUnicode(window))
    return ApiPointerTable.SendMessageA(window, message, wParam, reinterpret_cast<LPARAM>(text));
  WIDETEXT t;
  return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(W(t, text)));
}

LRESULT SendMessagePutTextAW2(HWND window, UINT message, WPARAM wParam, const char* text) {
  return SendMessagePutTextAW(window, message, wParam, text);
}

LRESULT SendDlgItemMessagePutTextAW(HWND dialog, int item, UINT message, WPARAM wParam, const char* text) {
  if (!IsWindowUnicode(dialog))
    return ApiPointerTable.SendDlgItemMessageA(dialog, item, message, wParam, reinterpret_cast<LPARAM>(text));
  WIDETEXT t;
  return SendDlgItemMessageW(dialog, item, message, wParam, reinterpret_cast<LPARAM>(W(t, text)));
}

LRESULT ListBoxAddText(HWND list, const char* text) { return SendMessagePutTextAW(list, LB_ADDSTRING, 0, text); }

LRESULT ComboBoxAddText(HWND combo, const char* text) { return SendMessagePutTextAW(combo, CB_ADDSTRING, 0, text); }

// --- wrappers that return text ------------------------------------------------------------

int GetWindowTextText(HWND window, char* out, int capacity) {
  if (capacity <= 0) return 0;
  WideBlock block(static_cast<size_t>(capacity));
  if (!block.p) {
    out[0] = 0;
    return 0;
  }
  GetWindowTextW(window, block.p, capacity);
  return WideToInternalN(out, block.p, capacity);
}

int GetDlgItemTextText(HWND dialog, int item, char* out, int capacity) {
  return GetWindowTextText(GetDlgItem(dialog, item), out, capacity);
}

DWORD GetModuleFileNameText(HMODULE module, char* out, DWORD capacity) {
  if (!capacity) return 0;
  WCHAR path[260];
  if (!GetModuleFileNameW(module, path, 260)) {
    out[0] = 0;
    return 0;
  }
  return static_cast<DWORD>(WideToInternalN(out, path, static_cast<int>(capacity)));
}

DWORD GetTempPathText(DWORD capacity, char* out) {
  if (!capacity) return 0;
  WideBlock block(capacity);
  DWORD units = block.p ? GetTempPathW(capacity, block.p) : 0;
  if (!units || units >= capacity) {
    out[0] = 0;
    return 0;
  }
  return static_cast<DWORD>(WideToInternalN(out, block.p, static_cast<int>(capacity)));
}

DWORD GetCurrentDirectoryText(DWORD capacity, char* out) {
  WCHAR path[260];
  DWORD units = GetCurrentDirectoryW(260, path);
  if (units && units < 260 && out && capacity) WideToInternalN(out, path, static_cast<int>(capacity));
  return units;
}

DWORD GetFullPathNameText(const char* path, DWORD capacity, char* out, char** filePart) {
  WIDETEXT p;
  WCHAR full[520];
  DWORD units = GetFullPathNameW(W(p, path), 520, full, nullptr);
  if (!units || units >= 520 || !capacity) return 0;
  DWORD bytes = static_cast<DWORD>(WideToInternalN(out, full, static_cast<int>(capacity)));
  if (filePart) {
    char* slash = LastPathSeparator(out);
    *filePart = slash ? slash + 1 : out;
  }
  return bytes;
}

DWORD SearchPathText(const char* folders, const char* file, const char* extension, DWORD capacity,
                     char* out, char** filePart) {
  WIDETEXT f, n, e;
  WCHAR found[260];
  WCHAR* widePart = nullptr;
  DWORD units = SearchPathW(W(f, folders), W(n, file), W(e, extension), 260, found, &widePart);
  if (!units) return 0;
  if (units >= 260) return 2 * capacity;
  char converted[1040];
  char* end = WideToInternalZ(converted, found);
  DWORD bytes = static_cast<DWORD>(end - converted - 1);
  if (bytes + 1 > capacity) return bytes + 1;
  memcpy(out, converted, bytes + 1);
  if (filePart) {
    if (widePart) {
      char folderPart[1040];
      char* folderEnd = WideToInternal(folderPart, found, static_cast<int>(widePart - found));
      *filePart = out + (folderEnd - folderPart);
    } else {
      *filePart = nullptr;
    }
  }
  return bytes;
}

UINT GetTempFileNameText(const char* folder, const char* prefix, UINT unique, char* out) {
  WIDETEXT f, p;
  WCHAR name[260];
  UINT result = GetTempFileNameW(W(f, folder), W(p, prefix), unique, name);
  if (result) WideToInternalN(out, name, 260);
  return result;
}

int GetMenuStringText(HMENU menu, UINT item, char* out, int capacity, UINT flags) {
  WCHAR local[2080];
  WCHAR* text = local;
  int units = 2080;
  WideBlock* block = nullptr;
  if (capacity > 4159) {
    block = new WideBlock(static_cast<size_t>(capacity));
    text = block->p;
    units = capacity / 2;
  }
  int result = 0;
  if (text) {
    text[0] = 0;
    if (GetMenuStringW(menu, item, text, units, flags)) {
      if (out && capacity > 0) {
        result = WideToInternalN(out, text, capacity);
      } else {
        NARROWTEXT n;
        NarrowTextOf(&n, text);
        result = n.length;
      }
    } else if (out && capacity > 0) {
      out[0] = 0;
    }
  }
  delete block;
  return result;
}

UINT DragQueryFileText(HDROP drop, UINT index, char* out, UINT capacity) {
  if (index == 0xFFFFFFFF) return DragQueryFileA(drop, index, out, capacity);
  if (!out) return DragQueryFileW(drop, index, nullptr, 0);
  WCHAR name[260];
  UINT units = DragQueryFileW(drop, index, name, 260);
  if (units && capacity) WideToInternalN(out, name, static_cast<int>(capacity));
  return units;
}

BOOL SHGetPathFromIDListText(PCIDLIST_ABSOLUTE list, char* out) {
  if (!BindShell32(g_shGetPathFromIDListW, "SHGetPathFromIDListW")) return SHGetPathFromIDListA(list, out);
  WCHAR path[520];
  path[0] = 0;
  if (!g_shGetPathFromIDListW(list, path)) return 0;
  WideToInternalN(out, path, 1040);
  return 1;
}

DWORD_PTR SHGetFileInfoText(const char* path, DWORD attributes, SHFILEINFOA* info, UINT infoSize, UINT flags) {
  if ((flags & SHGFI_PIDL) || !path || !BindShell32(g_shGetFileInfoW, "SHGetFileInfoW"))
    return ApiPointerTable.SHGetFileInfoA(path, attributes, info, infoSize, flags);
  WIDETEXT p;
  SHFILEINFOW wide;
  memset(&wide, 0, sizeof wide);
  if (info) {
    wide.hIcon = info->hIcon;
    wide.iIcon = info->iIcon;
    wide.dwAttributes = info->dwAttributes;   // read by SHGFI_ATTR_SPECIFIED
  }
  DWORD_PTR result = g_shGetFileInfoW(W(p, path), attributes, info ? &wide : nullptr, info ? sizeof wide : 0, flags);
  if (info) {
    info->hIcon = wide.hIcon;
    info->iIcon = wide.iIcon;
    info->dwAttributes = wide.dwAttributes;
    WideToInternalN(info->szDisplayName, wide.szDisplayName, 260);
    WideToInternalN(info->szTypeName, wide.szTypeName, 80);
  }
  return result;
}

namespace {
struct FileInfoCall {
  const char* path;
  DWORD attributes;
  SHFILEINFOA* info;
  UINT infoSize;
  UINT flags;
};
DWORD_PTR RunFileInfoCall(void* arg) {
  FileInfoCall* c = static_cast<FileInfoCall*>(arg);
  return SHGetFileInfoText(c->path, c->attributes, c->info, c->infoSize, c->flags);
}
}  // namespace

DWORD_PTR SHGetFileInfoTextFwd(const char* path, DWORD attributes, SHFILEINFOA* info, UINT infoSize,
                               UINT flags) {
  FileInfoCall call = {path, attributes, info, infoSize, flags};
  return TwSehGuardedCall(RunFileInfoCall, &call);
}

LRESULT ListViewGetItemText(HWND list, LVITEMA* item) {
  if (!(item->mask & LVIF_TEXT))
    return ApiPointerTable.SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item));
  WCHAR text[2048];
  text[0] = 0;
  LVITEMW copy;
  memcpy(&copy, item, sizeof copy);
  copy.pszText = text;
  copy.cchTextMax = 2048;
  LRESULT result = ApiPointerTable.SendMessageA(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&copy));
  char* callerText = item->pszText;
  int callerMax = item->cchTextMax;
  if (result && callerText && callerMax > 0) {
    const WCHAR* from = (copy.pszText && copy.pszText != LPSTR_TEXTCALLBACKW) ? copy.pszText : text;
    WideToInternalN(callerText, from, callerMax);
  }
  memcpy(item, &copy, sizeof copy);   // the other fields asked for
  item->pszText = callerText;
  item->cchTextMax = callerMax;
  return result;
}

BOOL TreeViewGetItemText(HWND tree, TVITEMA* item) {
  if (!(item->mask & TVIF_TEXT))
    return static_cast<BOOL>(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  size_t bytes = TreeItemBytes(item->mask);
  WCHAR text[260];
  text[0] = 0;
  TVITEMEXW copy;
  memset(&copy, 0, sizeof copy);
  memcpy(&copy, item, bytes);
  copy.pszText = text;
  copy.cchTextMax = 259;
  BOOL result = static_cast<BOOL>(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&copy)));
  char* callerText = item->pszText;
  int callerMax = item->cchTextMax;
  if (result && callerText && callerMax > 0) {
    const WCHAR* from = (copy.pszText && copy.pszText != LPSTR_TEXTCALLBACKW) ? copy.pszText : text;
    WideToInternalN(callerText, from, callerMax);
  }
  memcpy(item, &copy, bytes);
  item->pszText = callerText;
  item->cchTextMax = callerMax;
  return result;
}

LRESULT SendMessageTextAW(HWND window, UINT message, WPARAM wParam, char* out) {
  if (!IsWindowUnicode(window))
    return ApiPointerTable.SendMessageA(window, message, wParam, reinterpret_cast<LPARAM>(out));
  LRESULT n = 0x4000;
  if (message == LB_GETTEXT) n = SendMessageW(window, LB_GETTEXTLEN, wParam, 0);
  else if (message == CB_GETLBTEXT) n = SendMessageW(window, CB_GETLBTEXTLEN, wParam, 0);
  else if (message == WM_GETTEXT && static_cast<LRESULT>(wParam) > n) n = static_cast<LRESULT>(wParam);
  if (n < 0) return n;
  WideBlock block(static_cast<size_t>(n) + 128);
  if (!block.p) return -1;
  LRESULT result = SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(block.p));
  if (result < 0) return result;
  block.p[result < n + 128 ? result : n + 127] = 0;
  // WM_GETTEXT names the caller's capacity; the list messages leave it to the caller.
  if (message == WM_GETTEXT) return wParam ? WideToInternalN(out, block.p, static_cast<int>(wParam)) : 0;
  return WideToInternalZ(out, block.p) - out - 1;
}

LRESULT SendMessageWideTextAW(HWND window, UINT message, WPARAM wParam, WCHAR* out) {
  if (IsWindowUnicode(window)) return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(out));
  LRESULT n = 0x4000;
  if (message == LB_GETTEXT) n = ApiPointerTable.SendMessageA(window, LB_GETTEXTLEN, wParam, 0);
  else if (message == CB_GETLBTEXT) n = ApiPointerTable.SendMessageA(window, CB_GETLBTEXTLEN, wParam, 0);
  else if (message == WM_GETTEXT && static_cast<LRESULT>(wParam) > n) n = static_cast<LRESULT>(wParam);
  if (n < 0) return n;
  char* block = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(n + 256)));
  if (!block) return -1;
  LRESULT result = ApiPointerTable.SendMessageA(window, message, wParam, reinterpret_cast<LPARAM>(block));
  if (result >= 0) {
    block[result < n + 256 ? result : n + 255] = 0;
    result = InternalToWideZ(out, block) - out - 1;
  }
  TW_FREE(block);
  return result;
}

// --- file dialogs ---------------------------------------------------------------------------

namespace {
DWORD g_fileDialogError;
FileNameDialogFn g_openDialog;
FileNameDialogFn g_saveDialog;

// Bytes of internal text that the first `units` UTF-16 units of text become.
int InternalBytesOf(const WCHAR* text, int units) {
  if (units <= 0) return 0;
  char* scratch = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(units * 4 + 4)));
  if (!scratch) return 0;
  int bytes = static_cast<int>(WideToInternal(scratch, text, units) - scratch);
  TW_FREE(scratch);
  return bytes;
}
}  // namespace

void SetFileNameDialogFunctions(FileNameDialogFn open, FileNameDialogFn save) {
  g_openDialog = open;
  g_saveDialog = save;
}

DWORD GetFileDialogError() { return g_fileDialogError ? g_fileDialogError : CommDlgExtendedError(); }

BOOL RunFileNameDialogText(OPENFILENAMEA* record, int save) {
  FileNameDialogFn run = save ? (g_saveDialog ? g_saveDialog : GetSaveFileNameW)
                              : (g_openDialog ? g_openDialog : GetOpenFileNameW);
  return RunFileNameDialogWith(record, run);
}

BOOL RunFileNameDialogWith(OPENFILENAMEA* record, FileNameDialogFn run) {
  g_fileDialogError = 0;
  static_assert(sizeof(OPENFILENAMEA) == sizeof(OPENFILENAMEW), "the two records share their layout");
  OPENFILENAMEW wide;
  memset(&wide, 0, sizeof wide);
  DWORD size = record->lStructSize < sizeof wide ? record->lStructSize : sizeof wide;
  memcpy(&wide, record, size);

  WIDETEXT filter, folder, title, extension, templateName;
  wide.lpstrFilter = WideTextMake(&filter, record->lpstrFilter, 1);
  wide.lpstrInitialDir = WideTextOf(&folder, record->lpstrInitialDir);
  wide.lpstrTitle = WideTextOf(&title, record->lpstrTitle);
  wide.lpstrDefExt = WideTextOf(&extension, record->lpstrDefExt);
  wide.lpTemplateName = WideTextOf(&templateName, record->lpTemplateName);
  // The dialog would write UTF-16 into these narrow buffers: a custom filter is not
  // offered, a file title gets a buffer of its own.
  wide.lpstrCustomFilter = nullptr;
  wide.nMaxCustFilter = 0;
  WideBlock fileTitle(record->lpstrFileTitle ? record->nMaxFileTitle : 0);
  if (record->lpstrFileTitle) wide.lpstrFileTitle = fileTitle.p;

  DWORD maxFile = record->nMaxFile;
  WideBlock file(maxFile);
  if (!file.p || !record->lpstrFile || maxFile < 2) {
    g_fileDialogError = FNERR_BUFFERTOOSMALL;
    return 0;
  }
  InternalToWideN(file.p, record->lpstrFile, static_cast<int>(maxFile));
  wide.lpstrFile = file.p;

  BOOL result = run(&wide);
  if (!result) return 0;

  // Several files come as "folder\0name\0name\0\0", the folder ending before nFileOffset.
  bool list = (record->Flags & OFN_ALLOWMULTISELECT) && wide.nFileOffset > 0 &&
              wide.nFileOffset < maxFile && file.p[wide.nFileOffset - 1] == 0;
  NARROWTEXT names;
  NarrowTextMake(&names, file.p, list ? 1 : 0);
  int length = names.length;
  int limit = static_cast<int>(maxFile) - 2;
  if (length >= limit) {
    g_fileDialogError = FNERR_BUFFERTOOSMALL;
    result = 0;
    length = limit;
  }
  memcpy(record->lpstrFile, names.text, length);
  record->lpstrFile[length] = 0;
  record->lpstrFile[length + 1] = 0;

  // The offsets count UTF-16 units; callers index internal text.
  record->nFileOffset = static_cast<WORD>(InternalBytesOf(file.p, wide.nFileOffset));
  record->nFileExtension = wide.nFileExtension ? static_cast<WORD>(InternalBytesOf(file.p, wide.nFileExtension)) : 0;
  record->nFilterIndex = wide.nFilterIndex;
  record->Flags = wide.Flags;
  if (record->lpstrFileTitle && record->nMaxFileTitle && fileTitle.p)
    WideToInternalN(record->lpstrFileTitle, fileTitle.p, static_cast<int>(record->nMaxFileTitle));
  return result;
}

BOOL GetOpenFileNameText(OPENFILENAMEA* record) { return RunFileNameDialogText(record, 0); }

BOOL GetSaveFileNameText(OPENFILENAMEA* record) { return RunFileNameDialogText(record, 1); }

// --- other routines -----------------------------------------------------------------------

int GetWindowTextSafeA(HWND window, char* out, int capacity) {
  int n = GetWindowTextA(window, out, capacity);
  if (capacity > 0 && n >= capacity - 1) {
    int end = capacity - 1;
    out[end] = 0;
    if (end > 0 && IsInsideDbcsChar(out, end)) --end;
    out[end] = 0;
    return end;
  }
  return n;
}

UINT GetDlgItemTextSafeA(HWND dialog, int item, char* out, int capacity) {
  return static_cast<UINT>(GetWindowTextSafeA(GetDlgItem(dialog, item), out, capacity));
}

LONG_PTR SetWindowLongPtrAW(HWND window, int index, LONG_PTR value) {
  return IsWindowUnicode(window) ? SetWindowLongPtrW(window, index, value)
                                 : ApiPointerTable.SetWindowLongPtrA(window, index, value);
}

LRESULT CallWindowProcAW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return IsWindowUnicode(window) ? CallWindowProcW(proc, window, message, wParam, lParam)
                                 : ApiPointerTable.CallWindowProcA(proc, window, message, wParam, lParam);
}

DWORD FormatMessageText(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* out,
                        DWORD capacity, va_list* arguments) {
  return FormatMessageA(flags, source, messageId, languageId, out, capacity, arguments);
}

LRESULT StatusBarSetTextU(HWND status, WPARAM partAndFlags, const char* text) {
  WPARAM part = partAndFlags & 0xFF;
  LRESULT length = ApiPointerTable.SendMessageA(status, SB_GETTEXTLENGTHA, part, 0);
  if (LOWORD(length) <= 510) {
    char shown[512];
    shown[0] = 0;
    ApiPointerTable.SendMessageA(status, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(shown));
    shown[511] = 0;
    if (text && strcmp(shown, text) == 0) return 0;
  }
  return ApiPointerTable.SendMessageA(status, SB_SETTEXTA, partAndFlags, reinterpret_cast<LPARAM>(text));
}

int TabCtrlInsertItemU(HWND tab, int index, const TCITEMA* item) { return ApiPointerTable.TabInsertItem(tab, index, item); }

HTREEITEM TreeViewInsertItemU(HWND tree, const TVINSERTSTRUCTA* insert) { return ApiPointerTable.TreeInsertItem(tree, insert); }

LRESULT ListViewInsertColumnU(HWND list, WPARAM column, const LVCOLUMNA* record) {
  return ApiPointerTable.SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(record));
}

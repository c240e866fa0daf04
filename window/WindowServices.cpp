#include "window/WindowServices.h"

#include <psapi.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "search/ConversionFilter.h"
#include "platform/Bridge.h"
#include "platform/CheckedAlloc.h"
#include "compare/FileCompare.h"
#include "window/MenuHelpers.h"
#include "window/TabSwitch.h"
#include "platform/InternalText.h"
#include "platform/WindowUtil.h"

namespace {

constexpr int kVersionMajor = 8, kVersionMinor = 42;
constexpr int kEndMarkBytes = 5;
constexpr UINT kMemoryStatusCommand = 2373;
constexpr char kSupportPage[] = "https://www.orvande.example/vessa/support/";
constexpr char kDownloadPage[] = "https://www.orvande.example/vessa/download/";

// Controls of dialog 1698.
enum {
  IDC_ABOUT_TITLE = 547,
  IDC_ABOUT_REGISTRY = 1680,
  IDC_ABOUT_NOTICE_GAP = 1960,
  IDC_ABOUT_NOTICE_NEXT = 1961,
  IDC_ABOUT_SUPPORT = 1024,
  IDC_ABOUT_DOWNLOAD = 1025,
  IDC_ABOUT_HELP = 1227,
  IDC_ABOUT_EDITION = 2372,
  IDC_ABOUT_HIDDEN = 2374,
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void SetEscapeMarks(char* text, bool set) {
  for (char* p = text; *p;) {
    // A marked escape is still one: its marker bit is left out of the test.
    const char probe[4] = {p[0], p[0] ? p[1] : '\0', p[0] && p[1] ? p[2] : '\0',
                           static_cast<char>(p[0] && p[1] && p[2] ? p[3] & 0x7F : 0)};
    if (*p == 0x1A && p[1] && p[2] && p[3] && IsEscapeSequence(probe)) {
      if (set) p[3] = static_cast<char>(p[3] | 0x80);
      else p[3] = static_cast<char>(p[3] & 0x7F);
      p += 4;
    } else {
      p++;
    }
  }
}

uint64_t BusyHeapBytes(HANDLE heap) {
  uint64_t sum = 0;
  if (!heap || !HeapLock(heap)) return 0;
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry))
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) sum += entry.cbData;
  HeapUnlock(heap);
  return sum;
}

void ShowMemoryStatus(HWND dialog, EditorInstance* instance) {
  HMODULE psapi = GetModuleHandleW(L"psapi.dll");
  if (!psapi) return;
  SIZE_T workingSet = 0;
  using GetInfo = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
  if (auto get = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")))) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (get(GetCurrentProcess(), &counters, sizeof counters)) workingSet = counters.WorkingSetSize;
  }
  // The checked allocator takes its blocks from the process heap: its total is that heap's.
  const uint64_t heap = BusyHeapBytes(GetProcessHeap());
  char text[160];
  snprintf(text, sizeof text, "MemoryUse=%uMB HeapUse=%uKB/%uKB", static_cast<unsigned>(workingSet / 1024 / 1024),
           static_cast<unsigned>(heap / 1024), static_cast<unsigned>(heap / 1024));
  AppMessageBox(instance, dialog, text, nullptr, MB_OK | MB_ICONINFORMATION);
}

// The four list submenus and five inline lists that follow the Web submenu in the File menu.
constexpr int kSlotsAfterWeb[] = {MENUSLOT_FILE_SUBMENU,   MENUSLOT_FOLDER_SUBMENU,  MENUSLOT_DESKTOP_SUBMENU,
                                  MENUSLOT_PROJECT_SUBMENU, MENUSLOT_INLINE_FILES,   MENUSLOT_INLINE_MORE,
                                  MENUSLOT_INLINE_FOLDERS,  MENUSLOT_INLINE_DESKTOPS, MENUSLOT_INLINE_PROJECTS};

void MoveSlotsAfterWeb(MenuPart* menus, int by) {
  for (int slot : kSlotsAfterWeb)
    if (menus->slots[slot] != -1) menus->slots[slot] += by;
}

}  // namespace

void GetTextAreaRect(EditorInstance* instance, RECT* out) {
  *out = RECT{0, 0, 0, 0};
  if (!instance->hwndClient) return;
  GetClientRect(instance->hwndClient, out);
  const EnvFields& env = instance->config.live.fields.env;
  const bool vertical = instance->config.live.fields.config.Tategaki[0] != 0;
  const bool horizontalOn = (IsHorzScrollBarShown(&instance->config.live) & 1) != 0;
  const bool verticalOn = env.VertScroll != 0;
  // In vertical writing the text runs down the window, so the bars change roles.
  if (vertical ? horizontalOn : verticalOn) out->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (vertical ? verticalOn : horizontalOn) out->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (out->right < out->left) out->right = out->left;
  if (out->bottom < out->top) out->bottom = out->top;
}

void UpdateWebMenu(EditorInstance* instance) {
  MenuPart* menus = &instance->menus;
  int& web = menus->slots[MENUSLOT_WEB_SUBMENU];
  const int fileIndex = menus->slots[MENUSLOT_FILE_MENU];
  HMENU file = instance->hMenu && fileIndex >= 0 ? GetSubMenu(instance->hMenu, fileIndex) : nullptr;
  if (web == -1 || !file) return;
  const EnvFields& env = instance->config.live.fields.env;
  const bool wanted = env.UseTwnetex && (env.TwnetexDetail[0] & 2);
  const bool present = menus->webSubmenu && GetSubMenu(file, web) == menus->webSubmenu;
  if (wanted && !present) {
    if (!menus->webSubmenu) return;
    int inserted = InsertSeparatorBefore(file, web);
    if (InsertMenuA(file, static_cast<UINT>(web), MF_BYPOSITION | MF_POPUP,
                    reinterpret_cast<UINT_PTR>(menus->webSubmenu), "&Web"))
      ++inserted;
    if (InsertSeparatorAfter(file, web)) {
      ++inserted;
      ++web;
    }
    MoveSlotsAfterWeb(menus, inserted);
  } else if (!wanted && present) {
    RemoveMenu(file, static_cast<UINT>(web), MF_BYPOSITION);
    const int removed = 1 + DeleteSeparatorAt(file, web);
    MoveSlotsAfterWeb(menus, -removed);
    DestroyMenu(menus->webSubmenu);
    menus->webSubmenu = nullptr;
    web = -1;
  }
}

int ProgramFilterLibraryPath(const char* name, WCHAR* path, int units) {
  // Only the program folder is searched, by full path: a bare name handed to the
  // system would be looked for in the current folder and along the PATH too.
  WCHAR program[MAX_PATH];
  char folder[MAX_PATH * 2] = "";
  if (GetModuleFileNameW(nullptr, program, MAX_PATH)) {
    if (WCHAR* slash = wcsrchr(program, L'\\')) *slash = 0;
    WideToInternalN(folder, program, sizeof folder);
  }
  return folder[0] && ResolveConversionModule(name[0] ? name : kDefaultFilterLibrary, folder, "", path, units);
}

namespace {

constexpr WORD kMachineI386 = 0x14C;

bool IsFileW(const WCHAR* path) {
  DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of the installed editor: its Uninstall key's "UninstallString" without a
// leading quote, cut at its last backslash. Empty when the key cannot be read.
void InstallFolder(WCHAR* out, int units) {
  out[0] = 0;
  HKEY key = nullptr;
  if (RegistryApi.OpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick", 0,
                            KEY_READ, &key) != ERROR_SUCCESS)
    return;
  char value[1040] = "";
  DWORD size = sizeof value - 1, type = 0;
  LONG r = RegistryApi.QueryValueEx(key, "UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegistryApi.CloseKey(key);
  if (r != ERROR_SUCCESS) return;
  value[sizeof value - 1] = 0;
  const char* start = value[0] == '"' ? value + 1 : value;
  char* slash = strrchr(const_cast<char*>(start), '\\');
  if (!slash) return;
  *slash = 0;
  InternalToWideN(out, start, units);
}

HMODULE LoadResolved(const WCHAR* path, int* bridged) {
  if (!bridged) return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  *bridged = 0;
  char narrow[MAX_PATH * 3];
  WideToInternalN(narrow, path, sizeof narrow);
  return LoadLibraryBridged(narrow, bridged);
}

bool HasFilterExtension(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot && (_stricmp(dot, ".twf") == 0 || _stricmp(dot, ".twf64") == 0);
}

}  // namespace

bool FilterModuleNameAcceptable(const char* name) {
  if (!name || !name[0] || strlen(name) >= MAX_PATH) return false;
  char part[MAX_PATH];
  for (const char* p = name;;) {
    // A part ends at a backslash that is no trail byte of a double-byte character (the
    // same lead bytes the part's own check takes whole).
    const char* end = p;
    while (*end && *end != '\\') {
      const unsigned char c = static_cast<unsigned char>(*end);
      end += ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && end[1] ? 2 : 1;
    }
    memcpy(part, p, static_cast<size_t>(end - p));
    part[end - p] = 0;
    if (!ConversionNameAcceptable(part)) return false;
    if (!*end) return true;
    p = end + 1;
  }
}

HMODULE LoadFilterLibrary(const char* name, int* bridged, int checkOnly) {
  if (!FilterModuleNameAcceptable(name)) return nullptr;
  WCHAR program[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
  WCHAR* slash = n && n < MAX_PATH ? wcsrchr(program, L'\\') : nullptr;
  if (!slash) return nullptr;
  slash[1] = 0;
  WCHAR wideName[MAX_PATH];
  InternalToWideN(wideName, name, MAX_PATH);
  WCHAR path[MAX_PATH + 100];
  swprintf(path, sizeof path / sizeof path[0], L"%ls%ls", program, wideName);
  if (!HasFilterExtension(name)) {
    const size_t base = wcslen(path);
    wcscat(path, L".twf64");
    if (!IsFileW(path)) {
      wcscpy(path + base, L".twf");
      if (!IsFileW(path)) wcscpy(path + base, L".twf64");
    }
  }
  if (checkOnly) {
    char narrow[MAX_PATH * 3];
    WideToInternalN(narrow, path, sizeof narrow);
    if (bridged && GetExeMachine(narrow) == kMachineI386) *bridged = 1;
    return nullptr;
  }
  HMODULE module = LoadResolved(path, bridged);
  if (module) return module;
  WCHAR folder[MAX_PATH], found[MAX_PATH];
  InstallFolder(folder, MAX_PATH);
  // Only that folder is searched, for the name as the caller gave it.
  const DWORD got = folder[0] ? SearchPathW(folder, wideName, nullptr, MAX_PATH, found, nullptr) : 0;
  if (got && got < MAX_PATH) module = LoadResolved(found, bridged);
  return module;
}

int LoadFilterDll(EditorInstance* instance, FilterLibrary* library) {
  if (!library->module) {
    int bridged = 0;
    const bool allowBridge = instance && (instance->config.live.fields.env.X64 & 2);
    library->module = LoadFilterLibrary(library->fileName[0] ? library->fileName : kDefaultFilterLibrary,
                                        allowBridge ? &bridged : nullptr, 0);
    library->bridged = library->module ? bridged : 0;
  }
  library->enumerate =
      library->module ? GetProcAddressBridged(library->module, "EnumTarnwickFilter", library->bridged) : nullptr;
  return library->module ? 1 : 0;
}

void FreeFilterDll(FilterLibrary* library) {
  if (library->module) FreeLibraryBridged(library->module, library->bridged);
  library->module = nullptr;
  library->enumerate = nullptr;
  library->bridged = 0;
}

int IsModifiedForClose(EditorInstance* instance, int raw) {
  const int flag = instance->edit.modified ? 1 : 0;
  if (raw || !flag) return flag;
  if (instance->edit.docPath[0]) return 1;
  const TextPageStore* s = instance->doc.text.store;
  if (s && s->lastRow == 0 && RowLength(&s->rows[0]) == kEndMarkBytes) return 0;
  return 1;
}

int CanCloseWindow(EditorInstance* instance) {
  // A close that came in while the process hands its start to another editor would end
  // the process before the other one has the start.
  if (instance->handingOver) return 0;
  if (TabSwitchRunning()) {
    ErrorBeep(instance);
    return 0;
  }
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (top && GetLastActivePopup(top) != top && !IsWindowEnabled(top) && !IsTabbedWindow(instance)) return 0;
  // A compare this window drives or serves runs on its thread, inside its procedures.
  return IsCompareRunning(instance) ? 0 : 1;
}

int IsDbcsTrailPosition(const char* bytes, int pos) {
  if (pos <= 0 || !IsLeadByte(static_cast<unsigned char>(bytes[pos - 1]))) return 0;
  int i = 0;
  while (i < pos) i += IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
  return i > pos ? 1 : 0;
}

void MarkEscapes(char* text) { SetEscapeMarks(text, true); }
void UnmarkEscapes(char* text) { SetEscapeMarks(text, false); }

void ShiftControlsBelow(HWND dialog, HWND anchor, HWND reference) {
  RECT a, r;
  if (!anchor || !reference || !GetWindowRect(anchor, &a) || !GetWindowRect(reference, &r)) return;
  const int d = r.top - a.top;
  if (!d) return;
  for (HWND child = GetWindow(anchor, GW_HWNDNEXT); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT c;
    GetWindowRect(child, &c);
    POINT p = {c.left, c.top};
    ScreenToClient(dialog, &p);
    SetWindowPos(child, nullptr, p.x, p.y + d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT w;
  GetWindowRect(dialog, &w);
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutTitleText(char* out, int bytes) {
  snprintf(out, static_cast<size_t>(bytes), "Vessa Editor Version %d.%02d", kVersionMajor, kVersionMinor);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* instance = reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      instance = reinterpret_cast<EditorInstance*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FitWindowToWorkArea(dialog, 0, 0, instance ? instance->hwndFrame : nullptr);
      char title[64];
      AboutTitleText(title, sizeof title);
      SetDlgItemTextA(dialog, IDC_ABOUT_TITLE, title);
      HWND hidden = GetDlgItem(dialog, IDC_ABOUT_HIDDEN);
      SetWindowTextA(hidden, "");
      ShowWindow(hidden, SW_HIDE);
      EnableWindow(hidden, FALSE);
      ShiftControlsBelow(dialog, hidden, GetDlgItem(dialog, IDC_ABOUT_TITLE));
      SetDlgItemTextA(dialog, IDC_ABOUT_EDITION, "64bit edition");
      SetBigIcon(dialog);
      if (HMENU system = GetSystemMenu(dialog, FALSE)) {
        AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(system, MF_STRING, kMemoryStatusCommand, "&Show memory status...");
      }
      if (const char* notice = RegistryIniCopyright()) SetDlgItemTextA(dialog, IDC_ABOUT_REGISTRY, notice);
      SetDlgItemTextA(dialog, IDC_ABOUT_NOTICE_GAP, "");
      ShiftControlsBelow(dialog, GetDlgItem(dialog, IDC_ABOUT_NOTICE_GAP), GetDlgItem(dialog, IDC_ABOUT_NOTICE_NEXT));
      SetDlgItemTextA(dialog, IDC_ABOUT_SUPPORT, kSupportPage);
      SetDlgItemTextA(dialog, IDC_ABOUT_DOWNLOAD, kDownloadPage);
      if (instance) instance->aboutBox = dialog;
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_ABOUT_SUPPORT:
        case IDC_ABOUT_DOWNLOAD:
          ShellOpen(LOWORD(wParam) == IDC_ABOUT_SUPPORT ? kSupportPage : kDownloadPage);
          EndDialog(dialog, 1);
          return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) == kMemoryStatusCommand) {
        ShowMemoryStatus(dialog, instance);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (instance && instance->aboutBox == dialog) instance->aboutBox = nullptr;
      return FALSE;
  }
  return FALSE;
}

void ShowAboutBox(EditorInstance* instance) {
  AppDialogBoxParam(instance, 1698, AboutDialogProc, reinterpret_cast<LPARAM>(instance));
}

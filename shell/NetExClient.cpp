#include "shell/NetExClient.h"

#include <objbase.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <uxtheme.h>

#include "platform/InternalText.h"
#include "platform/Messages.h"

namespace {

constexpr WCHAR kBarClass[] = L"TW32ADDINBAR";
constexpr WCHAR kLibrary[] = L"twnetex.dll";
int g_registrationTried;

// The ProgID: the library's name without "dll", then "MainCls" ("twnetex.MainCls"; the
// registry compares it without regard to case).
bool ClassId(CLSID* id) {
  WCHAR progId[64];
  wcscpy(progId, kLibrary);
  progId[wcslen(progId) - 3] = 0;
  wcscat(progId, L"MainCls");
  return SUCCEEDED(CLSIDFromProgID(progId, id));
}

// The library of the program folder, by its full path: a bare name would be looked for in
// the current folder and along the PATH as well.
HMODULE LoadAddinLibrary() {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  WCHAR* slash = n && n < MAX_PATH ? wcsrchr(path, L'\\') : nullptr;
  if (!slash || (slash - path) + 13 >= MAX_PATH) return nullptr;
  wcscpy(slash + 1, kLibrary);
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool CreateObject(NetExClient* client, const CLSID& id) {
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
    return false;
  client->dispatch = d;
  return true;
}

// Calls the member; *result is cleared by the caller. false when nothing was called.
bool Invoke(NetExClient* client, const char* member, WORD kind, const NetExArg* args, int count, VARIANT* result) {
  VariantInit(result);
  if (!client || !client->dispatch || count < 0 || count > 8) return false;
  WCHAR name[64];
  InternalToWideN(name, member, 64);
  LPOLESTR names[1] = {name};
  DISPID id = 0;
  if (FAILED(client->dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return false;
  VARIANT values[8];
  // The interface takes the arguments last first.
  for (int i = 0; i < count; ++i) {
    VARIANT& v = values[count - 1 - i];
    VariantInit(&v);
    if (args[i].text) {
      WIDETEXT wide;
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(WideTextOf(&wide, args[i].text));
    } else {
      v.vt = VT_I8;
      v.llVal = args[i].number;
    }
  }
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {count ? values : nullptr, nullptr, static_cast<UINT>(count), 0};
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  HRESULT hr = client->dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params,
                                        kind == DISPATCH_PROPERTYPUT ? nullptr : result, nullptr, nullptr);
  for (int i = 0; i < count; ++i) VariantClear(&values[i]);
  return SUCCEEDED(hr);
}

LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WMX_NETEX_LAYOUT) {
    SendMessageW(GetParent(bar), message, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(bar, message, wParam, lParam);
}

HWND CreateBar(NetExClient* client, HWND frame) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {sizeof wc};
  if (!GetClassInfoExW(module, kBarClass, &wc)) {
    wc = WNDCLASSEXW{sizeof wc};
    wc.style = CS_DBLCLKS | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = BarProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kBarClass;
    RegisterClassExW(&wc);
  }
  return CreateWindowExW(0, kBarClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1000, 32, frame,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(NETEX_BAR_ID)), module, client);
}

HWND ToolbarWindow(int64_t value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

int64_t HandleArg(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

// Depth first, at most 99 windows: the add-in's rebars lose their visual style and get a
// border, so they look like the editor's own bars.
void PlainRebars(HWND parent, int* budget) {
  for (HWND w = GetWindow(parent, GW_CHILD); w && *budget > 0; w = GetWindow(w, GW_HWNDNEXT)) {
    --*budget;
    WCHAR cls[32];
    if (GetClassNameW(w, cls, 32) && _wcsicmp(cls, L"ReBarWindow32") == 0) {
      SetWindowTheme(w, L"", L"");
      SetWindowLongPtrW(w, GWL_STYLE, GetWindowLongPtrW(w, GWL_STYLE) | WS_BORDER);
    }
    PlainRebars(w, budget);
  }
}

}  // namespace

void InitNetExClient(NetExClient* client) { memset(client, 0, sizeof *client); }

void ResetNetExRegistration() { g_registrationTried = 0; }

int CreateNetExClient(NetExClient* client, int probeOnly) {
  CLSID id;
  if (ClassId(&id)) {
    if (probeOnly) return 1;
    if (CreateObject(client, id)) return 1;
  } else {
    HMODULE library = LoadAddinLibrary();
    const bool usable = library && GetProcAddress(library, "DllGetClassObject");
    if (library) FreeLibrary(library);
    if (!usable) return 0;
  }
  if (g_registrationTried) return 0;
  g_registrationTried = 1;
  if (HMODULE library = LoadAddinLibrary()) {
    if (auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer"))))
      registerServer();
    FreeLibrary(library);
  }
  if (!ClassId(&id)) return 0;
  if (probeOnly) return 1;
  return CreateObject(client, id) ? 1 : 0;
}

void ReleaseNetExClient(NetExClient* client) {
  if (client && client->dispatch) client->dispatch->Release();
  if (client) client->dispatch = nullptr;
}

void FreeNetExClient(NetExClient* client) { ReleaseNetExClient(client); }

int ProbeNetExAddin(NetExClient* client) {
  int r = CreateNetExClient(client, 1);
  ReleaseNetExClient(client);
  return r;
}

int IsNetExRegistered(int withUninstallKey) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  if (!withUninstallKey) return 1;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\twnetex", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  RegCloseKey(key);
  return 1;
}

int64_t NetExCallNumber(NetExClient* client, const char* member, WORD kind, const NetExArg* args, int count, int* ok) {
  if (ok) *ok = 0;
  VARIANT result;
  if (!Invoke(client, member, kind, args, count, &result)) return 0;
  int64_t value = 0;
  const bool number = result.vt == VT_I4 || result.vt == VT_BOOL;
  if (result.vt == VT_I4) value = result.lVal;
  else if (result.vt == VT_BOOL) value = result.boolVal ? 1 : 0;
  if (ok) *ok = number ? 1 : 0;
  VariantClear(&result);
  return value;
}

int NetExCallText(NetExClient* client, const char* member, WORD kind, const NetExArg* args, int count, char* out,
                  int size) {
  if (size > 0) out[0] = 0;
  VARIANT result;
  if (!Invoke(client, member, kind, args, count, &result)) return 0;
  int got = 0;
  if (result.vt == VT_BSTR && size > 0) {
    // Converted whole, then cut: a character split at the buffer's end is dropped with it.
    const int need = WideCharToMultiByte(CP_ACP, 0, result.bstrVal ? result.bstrVal : L"", -1, nullptr, 0, nullptr, nullptr);
    char* all = static_cast<char*>(LocalAlloc(LMEM_FIXED, need > 0 ? need : 1));
    if (all && need > 0) {
      WideCharToMultiByte(CP_ACP, 0, result.bstrVal ? result.bstrVal : L"", -1, all, need, nullptr, nullptr);
      lstrcpynA(out, all, size);
      got = 1;
    }
    if (all) LocalFree(all);
  }
  VariantClear(&result);
  return got;
}

int NetExCapability(NetExClient* client) {
  return static_cast<int>(NetExCallNumber(client, "Capability", DISPATCH_PROPERTYGET, nullptr, 0));
}

int NetExSetToolbarAddress(NetExClient* client, const char* address) {
  NetExArg a = NetExTextArg(address);
  VARIANT ignored;
  bool done = Invoke(client, "ToolbarAddress", DISPATCH_PROPERTYPUT, &a, 1, &ignored);
  VariantClear(&ignored);
  return done ? 1 : 0;
}

int NetExLoadDialog(NetExClient* client, HWND owner, const char* initial, int withOpenType, char* out, int size) {
  NetExArg a[4] = {NetExNumberArg(HandleArg(owner)), NetExTextArg(initial && *initial ? initial : "http:"),
                   NetExTextArg(""), NetExNumberArg(1)};
  if (size > NETEX_DIALOG_ADDRESS_BYTES) size = NETEX_DIALOG_ADDRESS_BYTES;
  return NetExCallText(client, "LoadDialog", DISPATCH_METHOD, a, withOpenType ? 4 : 3, out, size) && out[0] ? 1 : 0;
}

int NetExOpenType(NetExClient* client) {
  return static_cast<int>(NetExCallNumber(client, "OpenType", DISPATCH_PROPERTYGET, nullptr, 0));
}

int NetExGetToolbarAddress(NetExClient* client, char* out, int size) {
  return NetExCallText(client, "ToolbarAddress", DISPATCH_PROPERTYGET, nullptr, 0, out, size);
}

int NetExShowSettings(NetExClient* client, HWND owner, int page) {
  NetExArg a[2] = {NetExNumberArg(HandleArg(owner)), NetExNumberArg(page)};
  VARIANT ignored;
  VariantInit(&ignored);
  const bool done = Invoke(client, "ShowSetup", DISPATCH_METHOD, a, page ? 2 : 1, &ignored);
  VariantClear(&ignored);
  return done ? 1 : 0;
}

int NetExToolbarKeyEvent(NetExClient* client, int key, int state) {
  NetExArg a[2] = {NetExNumberArg(key), NetExNumberArg(state)};
  return NetExCallNumber(client, "ToolbarKeyEvent", DISPATCH_METHOD, a, 2) ? 1 : 0;
}

int CreateAddinToolbar(NetExClient* client, HWND frame) {
  if (!client->dispatch) return 0;
  client->topBar = CreateBar(client, frame);
  if (!client->topBar) return 0;
  NetExArg load[4] = {NetExNumberArg(HandleArg(client->topBar)), NetExNumberArg(1), NetExNumberArg(1000),
                      NetExNumberArg(0)};
  client->topToolbar = ToolbarWindow(NetExCallNumber(client, "LoadToolbar", DISPATCH_METHOD, load, 4));
  if (client->topToolbar) {
    int budget = 99;
    PlainRebars(client->topToolbar, &budget);
  }
  NetExArg toolbar = NetExNumberArg(HandleArg(client->topToolbar));
  NetExCallNumber(client, "ShowToolbar", DISPATCH_METHOD, &toolbar, 1);
  client->topHeight = static_cast<int32_t>(NetExCallNumber(client, "ToolbarHeight", DISPATCH_PROPERTYGET, &toolbar, 1));
  ShowWindow(client->topBar, SW_SHOWNA);
  SendMessageW(frame, WM_SIZE, SIZE_RESTORED, 0);
  return 1;
}

void MoveAddinToolbar(NetExClient* client, int x, int y) {
  if (!client->topBar) return;
  NetExArg toolbar = NetExNumberArg(HandleArg(client->topToolbar));
  client->topHeight = static_cast<int32_t>(NetExCallNumber(client, "ToolbarHeight", DISPATCH_PROPERTYGET, &toolbar, 1));
  RECT r;
  GetClientRect(GetParent(client->topBar), &r);
  MoveWindow(client->topBar, x, y, r.right, client->topHeight, TRUE);
  if (client->topToolbar) MoveWindow(client->topToolbar, 0, 0, r.right, client->topHeight, TRUE);
}

void DestroyNetExBars(NetExClient* client) {
  if (client->topToolbar) {
    NetExArg toolbar = NetExNumberArg(HandleArg(client->topToolbar));
    NetExCallNumber(client, "UnloadToolbar", DISPATCH_METHOD, &toolbar, 1);
  }
  if (client->topBar) DestroyWindow(client->topBar);
  client->topBar = client->topToolbar = nullptr;
  client->topHeight = 0;
}

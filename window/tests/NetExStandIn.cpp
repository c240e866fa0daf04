// A stand-in of the network explorer add-in twnetex.dll: an in-process COM object
// "TwNetEx.MainCls" whose IDispatch answers the members the editor calls, with the result
// types the editor expects. It registers itself under HKEY_CLASSES_ROOT and
// counts its registrations in HKCU\Software\Orvande\NetExStandIn, so a test can see that
// the editor asked once. Its toolbar is an edit control that holds the address.
#include <windows.h>
#include <oleauto.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

// {6B1C2D84-3E5F-4A71-9C0B-2F4E8D6A1B37}
const CLSID kClassId = {0x6b1c2d84, 0x3e5f, 0x4a71, {0x9c, 0x0b, 0x2f, 0x4e, 0x8d, 0x6a, 0x1b, 0x37}};
const WCHAR kClassText[] = L"{6B1C2D84-3E5F-4A71-9C0B-2F4E8D6A1B37}";
HINSTANCE g_module;
LONG g_objects;

const WCHAR* const kMembers[] = {L"Version", L"Capability", L"LoadToolbar", L"ShowToolbar", L"UnloadToolbar",
                                 L"ToolbarHeight", L"ToolbarWidth", L"ToolbarAddress", L"ToolbarKeyEvent",
                                 L"SaveLink", L"LoadFile", L"ContentType", L"About", L"ShowSetup",
                                 L"SaveDialog", L"LoadDialog", L"OpenType"};
enum { VERSION = 1, CAPABILITY, LOADTOOLBAR, SHOWTOOLBAR, UNLOADTOOLBAR, HEIGHT, WIDTH, ADDRESS, KEYEVENT, SAVELINK,
       LOADFILE, CONTENTTYPE, ABOUT, SHOWSETUP, SAVEDIALOG, LOADDIALOG, OPENTYPE };

int64_t Number(const VARIANT& v) {
  VARIANT c;
  VariantInit(&c);
  if (FAILED(VariantChangeType(&c, const_cast<VARIANT*>(&v), 0, VT_I8))) return 0;
  return c.llVal;
}

void Text(VARIANT* out, const WCHAR* text) {
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocString(text);
}

struct Addin final : IDispatch {
  virtual ~Addin() = default;
  LONG refs = 1;
  HWND toolbar = nullptr;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG r = InterlockedDecrement(&refs);
    if (!r) {
      delete this;
      InterlockedDecrement(&g_objects);
    }
    return r;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    for (size_t i = 0; i < sizeof kMembers / sizeof kMembers[0]; ++i)
      if (_wcsicmp(names[0], kMembers[i]) == 0) return ids[0] = static_cast<DISPID>(i + 1), S_OK;
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* p, VARIANT* out, EXCEPINFO*, UINT*) override {
    // The arguments come last first.
    auto arg = [&](UINT i) -> const VARIANT& { return p->rgvarg[p->cArgs - 1 - i]; };
    VARIANT ignored;
    if (!out) out = &ignored;
    VariantInit(out);
    switch (id) {
      case VERSION:
        Text(out, L"2.07 stand-in of the network explorer add-in");
        break;
      case CAPABILITY:
        out->vt = VT_I4, out->lVal = 3;
        break;
      case LOADTOOLBAR: {
        if (p->cArgs < 4) return DISP_E_BADPARAMCOUNT;
        HWND bar = reinterpret_cast<HWND>(static_cast<intptr_t>(Number(arg(0))));
        toolbar = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 400, 22,
                                  bar, nullptr, g_module, nullptr);
        out->vt = VT_I4, out->lVal = static_cast<LONG>(reinterpret_cast<intptr_t>(toolbar));
        break;
      }
      case SHOWTOOLBAR:
        out->vt = VT_I4, out->lVal = 1;
        break;
      case UNLOADTOOLBAR:
        if (p->cArgs >= 1) DestroyWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(Number(arg(0)))));
        toolbar = nullptr;
        out->vt = VT_I4, out->lVal = 1;
        break;
      case HEIGHT:
        out->vt = VT_I4, out->lVal = 24;
        break;
      case WIDTH:
        out->vt = VT_I4, out->lVal = 0;
        break;
      case ADDRESS:
        if (kind & DISPATCH_PROPERTYPUT) {
          if (p->cArgs >= 1 && arg(0).vt == VT_BSTR && toolbar) SetWindowTextW(toolbar, arg(0).bstrVal);
        } else {
          WCHAR text[1100] = L"";
          if (toolbar) GetWindowTextW(toolbar, text, 1100);
          Text(out, text);
        }
        break;
      case KEYEVENT:
        out->vt = VT_BOOL;
        out->boolVal = p->cArgs >= 2 && Number(arg(0)) == 'L' && Number(arg(1)) == 2 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      case SAVELINK:
        Text(out, p->cArgs >= 2 && arg(1).vt == VT_BSTR && arg(1).bstrVal && arg(1).bstrVal[0] ? L"saved" : L"");
        break;
      case LOADFILE: {
        // The page of any address: a local file naming it.
        WCHAR folder[MAX_PATH], path[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        swprintf(path, MAX_PATH, L"%lstw-netex-page-%lu.html", folder, GetCurrentProcessId());
        char body[2200];
        snprintf(body, sizeof body, "<html><body>page of %ls</body></html>",
                 p->cArgs >= 2 && arg(1).vt == VT_BSTR ? arg(1).bstrVal : L"");
        HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, body, static_cast<DWORD>(strlen(body)), &wrote, nullptr);
        CloseHandle(f);
        Text(out, path);
        break;
      }
      case CONTENTTYPE:
        Text(out, L"text/html; charset=utf-8");
        break;
      case SAVEDIALOG: {
        // The "server" is a file beside the copy: what the editor handed over, kept, and the
        // address it was "saved" to.
        if (p->cArgs < 3 || arg(2).vt != VT_BSTR) return DISP_E_BADPARAMCOUNT;
        WCHAR folder[MAX_PATH], kept[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        swprintf(kept, MAX_PATH, L"%lstw-netex-ftp-saved.txt", folder);
        CopyFileW(arg(2).bstrVal, kept, FALSE);
        Text(out, L"ftp://standin.invalid/saved.txt");
        break;
      }
      case LOADDIALOG: {
        // The address "chosen": a file of the stand-in's server of the kind the editor
        // started the dialog at; the four-argument form says it came from the FTP form.
        if (p->cArgs < 3 || arg(1).vt != VT_BSTR || !arg(1).bstrVal) return DISP_E_BADPARAMCOUNT;
        const bool ftp = _wcsnicmp(arg(1).bstrVal, L"ftp:", 4) == 0;
        Text(out, ftp ? (p->cArgs >= 4 ? L"ftp://standin.invalid/ftp-form.txt" : L"ftp://standin.invalid/plain-form.txt")
                      : L"http://standin.invalid/chosen.html");
        break;
      }
      case OPENTYPE:
        out->vt = VT_I4, out->lVal = 1;   // read only
        break;
      case ABOUT:
      case SHOWSETUP:
        out->vt = VT_I4, out->lVal = 0;
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (out == &ignored) VariantClear(&ignored);
    return S_OK;
  }
};

struct Factory : IClassFactory {
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return *out = this, S_OK;
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Addin* a = new Addin;
    InterlockedIncrement(&g_objects);
    HRESULT hr = a->QueryInterface(iid, out);
    a->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
} g_factory;

LONG SetText(HKEY root, const WCHAR* key, const WCHAR* name, const WCHAR* value) {
  HKEY k;
  LONG r = RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
  if (r != ERROR_SUCCESS) return r;
  r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>((wcslen(value) + 1) * 2));
  RegCloseKey(k);
  return r;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
  if (id != kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects ? S_FALSE : S_OK; }

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(g_module, path, MAX_PATH);
  WCHAR key[200];
  swprintf(key, 200, L"CLSID\\%ls\\InprocServer32", kClassText);
  SetText(HKEY_CLASSES_ROOT, key, nullptr, path);
  SetText(HKEY_CLASSES_ROOT, key, L"ThreadingModel", L"Apartment");
  SetText(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls\\CLSID", nullptr, kClassText);
  HKEY count;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvande\\NetExStandIn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &count, nullptr) == ERROR_SUCCESS) {
    DWORD n = 0, size = sizeof n;
    RegQueryValueExW(count, L"RegisterCalls", nullptr, nullptr, reinterpret_cast<BYTE*>(&n), &size);
    ++n;
    RegSetValueExW(count, L"RegisterCalls", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    RegCloseKey(count);
  }
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  WCHAR key[200];
  swprintf(key, 200, L"CLSID\\%ls", kClassText);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TwNetEx.MainCls");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvande\\NetExStandIn");
  return S_OK;
}

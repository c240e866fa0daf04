// twpv.dll for the tests: a stand-in of the outside print-preview component. It registers
// "twpv.MainCls" (in the classes root, as a setup would), and its "ShowDialog" (the frame as a 64-bit
// integer) does what a preview does with the editor's print service (WMX_PRINT_SERVICE on
// the frame, from the frame's own thread): it opens the scope, sets an A4-like page of
// 1000 x 1414 units, counts the pages and draws each into a metafile, then writes what
// the pages hold into the file that TW_PREVIEW_OUT names: a line "pages N", then per page
// "page N" and the texts drawn, one a line (UTF-8). It answers the page count. Its "About"
// writes "about OWNER" (the owner window's handle in hex) into the file that
// TW_PREVIEW_ABOUT names. Never installed with the program.
#include <windows.h>
#include <ole2.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "platform/Messages.h"

namespace {

// {6A1C3E52-7F0B-4C1E-9A3D-2B5E8C0F4D71}
const CLSID kClsid = {0x6a1c3e52, 0x7f0b, 0x4c1e, {0x9a, 0x3d, 0x2b, 0x5e, 0x8c, 0x0f, 0x4d, 0x71}};
// Registration needs this handle to find the DLL's own path; a null module would give the path of
// the host program instead.
HMODULE g_module;
// Number of living Component objects, kept by their constructor and destructor. The DLL may be
// unloaded only at zero; the static factory is not counted.
LONG g_objects;

// The memory shared with the print service. Its first word carries the argument before a request
// and the answer after it, so an answer has to be read before the next value is put. No lock stays
// held while a message is sent.
struct Block {
  HGLOBAL memory;
  // Leaves the block locked: each caller unlocks it when done with the pointer.
  int32_t* Words() { return static_cast<int32_t*>(GlobalLock(memory)); }
  void Put(int32_t v) {
    Words()[0] = v;
    GlobalUnlock(memory);
  }
  // The low 32 bits are enough, since Windows handles have 32 significant bits in 64-bit processes
  // too. A null DC becomes two zero words.
  void PutDc(HDC dc) {
    int32_t* w = Words();
    w[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(dc));
    w[1] = 0;
    GlobalUnlock(memory);
  }
  int32_t Get() {
    int32_t v = Words()[0];
    GlobalUnlock(memory);
    return v;
  }
};

// Appends to what `out` already holds. The enumeration needs no DC because the callback only reads
// the records and plays none of them.
void Texts(HENHMETAFILE emf, std::string* out) {
  EnumEnhMetaFile(
      nullptr, emf,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM p) -> int {
        // Answering 1 goes on with the next record; 0 would end the enumeration at the first
        // record that is no text.
        if (record->iType != EMR_EXTTEXTOUTW && record->iType != EMR_EXTTEXTOUTA) return 1;
        const auto* r = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        // offString counts from the start of the record, not from emrtext. The A and W records
        // share one layout, so one cast serves both.
        const BYTE* text = reinterpret_cast<const BYTE*>(r) + r->emrtext.offString;
        WCHAR wide[2048];
        const WCHAR* units = reinterpret_cast<const WCHAR*>(text);
        int count = static_cast<int>(r->emrtext.nChars);
        // An A record holds bytes of code page 932 (Shift-JIS); they become UTF-16 first, so that
        // both kinds take the same way to UTF-8.
        if (record->iType == EMR_EXTTEXTOUTA) {
          count = MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(text), count, wide, 2048);
          units = wide;
        }
        char utf8[4096];
        int n = WideCharToMultiByte(CP_UTF8, 0, units, count, utf8, sizeof utf8, nullptr, nullptr);
        reinterpret_cast<std::string*>(p)->append(utf8, n > 0 ? static_cast<size_t>(n) : 0).append("\n");
        return 1;
      },
      out, nullptr);
}

// Runs the whole exchange before it returns. A refusal at the start answers 0 and writes no
// report.
int Preview(HWND frame) {
  // SendMessageW returns only when the frame has handled the request, so the block holds the
  // answer as soon as this returns.
  auto ask = [frame](WPARAM code, LPARAM lParam) { return SendMessageW(frame, WMX_PRINT_SERVICE, code, lParam); };
  if (ask(0, 0) != 842 || ask(1, 0) != 102) return 0;
  Block block = {GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1200)};
  // The block is handed over only here. The answer names the service's object, and the later
  // requests pass that name instead.
  LPARAM id = ask(2, reinterpret_cast<LPARAM>(block.memory));
  if (!id) return 0;
  auto command = [&](WPARAM code, int32_t value) {
    block.Put(value);
    ask(code, id);
  };
  // The scope has to be open before the page requests: outside one the service counts 0 pages.
  command(105, 1);
  command(201, 1000);
  command(203, 1414);
  for (WPARAM margin : {205, 207, 209, 211}) command(margin, 40);
  command(221, 1);
  command(223, 1);
  // Without a DC in the block the service measures the pages on the screen.
  block.PutDc(nullptr);
  ask(103, id);
  const int32_t pages = block.Get();
  std::string report = "pages " + std::to_string(pages) + "\n";
  for (int32_t page = 1; page <= pages; ++page) {
    // The page number and the DC use the same word of the block, so the number is sent before the
    // DC is put there.
    command(219, page);
    // In hundredths of a millimetre: 21000 x 29700 is 210 x 297 mm, an A4 sheet.
    RECT frameRect = {0, 0, 21000, 29700};
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, &frameRect, nullptr);
    block.PutDc(emf);
    ask(102, id);
    // Closing ends the DC and gives the metafile handle, which can be enumerated and has to be
    // deleted.
    HENHMETAFILE done = CloseEnhMetaFile(emf);
    report += "page " + std::to_string(page) + "\n";
    Texts(done, &report);
    DeleteEnhMetaFile(done);
  }
  // Undone in reverse order: the scope ends, the object goes, and only then is the block it works
  // on freed.
  command(105, 0);
  ask(3, id);
  GlobalFree(block.memory);
  WCHAR path[MAX_PATH];
  // An unset variable gives 0: no file is written, but the page count is still answered.
  if (GetEnvironmentVariableW(L"TW_PREVIEW_OUT", path, MAX_PATH)) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
  }
  return pages;
}

int About(HWND owner) {
  WCHAR path[MAX_PATH];
  if (GetEnvironmentVariableW(L"TW_PREVIEW_ABOUT", path, MAX_PATH)) {
    char line[64];
    const int n = snprintf(line, sizeof line, "about %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(file);
  }
  return 1;
}

// Born with one reference, which belongs to its creator; CreateInstance gives it up once the
// client holds its own.
struct Component : IDispatch {
  LONG refs = 1;
  Component() { InterlockedIncrement(&g_objects); }
  virtual ~Component() { InterlockedDecrement(&g_objects); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because `refs` is gone after the delete.
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Takes one name at a time, in either letter case, and gives the number that Invoke expects.
  // With no type information offered, this is how a client finds the methods.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    if (lstrcmpiW(names[0], L"ShowDialog") == 0) ids[0] = 1;
    else if (lstrcmpiW(names[0], L"About") == 0) ids[0] = 2;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    // The window must come as VT_I8; a handle passed as VT_I4 is refused like a wrong number of
    // arguments.
    if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_I8) return DISP_E_BADPARAMCOUNT;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(params->rgvarg[0].llVal));
    const LONG answer = id == 1 ? Preview(window) : About(window);
    if (result) {
      VariantInit(result);
      result->vt = VT_I4;
      result->lVal = answer;
    }
    return S_OK;
  }
};

// One static object serves every client, so its counts are constants and Release never deletes it.
struct Factory : IClassFactory {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    Component* c = new Component();
    HRESULT hr = c->QueryInterface(iid, out);
    // Drops the creator's reference: the count goes 1, 2, 1 when the interface is known. For an
    // unknown one it goes 1, 0, which deletes the object while hr reports the failure.
    c->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
} g_factory;

// Writes the key's default value. The size is in bytes and includes the final null: "twpv.MainCls"
// has 12 characters, so 26 bytes.
bool SetKey(const WCHAR* key, const WCHAR* value) {
  HKEY k;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS) return false;
  LONG r = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(WCHAR)));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects ? S_FALSE : S_OK; }

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  WCHAR path[MAX_PATH], clsid[64];
  GetModuleFileNameW(g_module, path, MAX_PATH);
  StringFromGUID2(kClsid, clsid, 64);
  std::wstring classKey = std::wstring(L"CLSID\\") + clsid;
  // The chain leads from the program name to the class id and from there to this DLL's path. It
  // stops at the first key that cannot be written.
  bool ok = SetKey(L"twpv.MainCls", L"twpv.MainCls") && SetKey(L"twpv.MainCls\\CLSID", clsid) &&
            SetKey(classKey.c_str(), L"twpv.MainCls") && SetKey((classKey + L"\\InprocServer32").c_str(), path);
  return ok ? S_OK : E_FAIL;
}

// A stand-in for the shell's context-menu extension library that the setup registers:
// it has the library's registration entry points and records its registration where the
// setup looks for it, and nothing else (no menu is added to the shell).
#include <windows.h>
#include <objbase.h>

namespace {

const wchar_t kHandlerKey[] = L"*\\shellex\\ContextMenuHandlers\\TarnwickShellEx64";
const wchar_t kClsid[] = L"{7A3C1E52-4B8D-4E19-9F3A-2C6D8E0B5A41}";
const wchar_t kClassKey[] = L"CLSID\\{7A3C1E52-4B8D-4E19-9F3A-2C6D8E0B5A41}";
HMODULE g_module = nullptr;

bool SetDefault(const wchar_t* path, const wchar_t* text) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH];
  if (!GetModuleFileNameW(g_module, path, MAX_PATH)) return E_FAIL;
  wchar_t server[300];
  wcscpy(server, kClassKey);
  wcscat(server, L"\\InprocServer32");
  if (!SetDefault(server, path) || !SetDefault(kHandlerKey, kClsid)) return E_FAIL;
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kHandlerKey);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }

#include "shell/Addins.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/RegistryTable.h"

namespace {

constexpr char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool FileThere(const char* path) {
  WIDETEXT wide;
  DWORD a = GetFileAttributesW(WideTextOf(&wide, path));
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The program folder with its trailing backslash.
bool ProgramFolder(char* out, int size) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  WCHAR* slash = n && n < MAX_PATH ? wcsrchr(path, L'\\') : nullptr;
  if (!slash) return false;
  slash[1] = 0;
  WideToInternalN(out, path, size);
  return out[0] != 0;
}

// A text value of a product's Uninstall key, read through the bound registry functions.
bool UninstallValue(const char* product, const char* name, char* out, DWORD size) {
  char subkey[200];
  snprintf(subkey, sizeof subkey, "%s%s", kUninstallRoot, product);
  HKEY key = nullptr;
  if (RegistryApi.OpenKeyEx(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, got = size - 1;
  LONG r = RegistryApi.QueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &got);
  RegistryApi.CloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  out[got < size ? got : size - 1] = 0;
  return out[0] != 0;
}

// The folder of a product's "UninstallString" (a leading quote dropped, cut after its last
// backslash), at most size bytes.
bool UninstallFolder(const char* product, char* out, DWORD size) {
  char value[1040];
  if (!UninstallValue(product, "UninstallString", value, size < sizeof value ? size : sizeof value)) return false;
  const char* start = value[0] == '"' ? value + 1 : value;
  const char* slash = strrchr(start, '\\');
  if (!slash) return false;
  snprintf(out, size, "%.*s", static_cast<int>(slash + 1 - start), start);
  return true;
}

HMODULE LoadByPath(const char* path) {
  WIDETEXT wide;
  return LoadLibraryExW(WideTextOf(&wide, path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// --- Mossgate ---
struct MossgateObject;
struct MossgateVtbl {
  void* slots[3];
  uint32_t(WINAPI* version)(MossgateObject* self);
  void(WINAPI* showVersion)(MossgateObject* self, HWND owner);
  void(WINAPI* showDetail)(MossgateObject* self, HWND owner);
  // The face (UTF-16) and size of the add-in's dialogs; on 0 resets them. Non-zero: done.
  BOOL(WINAPI* setDialogFont)(MossgateObject* self, BOOL on, const WCHAR* face, int points);
};
struct MossgateObject {
  const MossgateVtbl* vtbl;
};
MossgateObject* g_mossgate;

// --- Linkscout ---
intptr_t WINAPI LinkscoutNothing(HWND, WPARAM, LPARAM) { return 0; }
LinkscoutApiTable g_linkscout;
HMODULE g_linkscoutModule;   // null: not tried; kLinkscoutFailed: tried and failed
HMODULE g_linkscoutUnused;   // a library without its table, kept until FreeLinkscout
HMODULE const kLinkscoutFailed = reinterpret_cast<HMODULE>(static_cast<intptr_t>(-1));

void ResetLinkscoutTable() {
  g_linkscout.header = 0;
  for (LinkscoutEntry& e : g_linkscout.entries) e = LinkscoutNothing;
}

struct LinkscoutInit {
  LinkscoutInit() { ResetLinkscoutTable(); }
} g_linkscoutInit;

}  // namespace

bool FindMossgateLibrary(char* path) {
  char own[1040];
  char* out = path ? path : own;
  if (ProgramFolder(out, 1040)) {
    strncat(out, "Mossgate.dll", 1039 - strlen(out));
    if (FileThere(out)) return true;
  }
  char location[1040];
  if (!UninstallValue("Mossgate", "InstallLocation", location, sizeof location)) return false;
  size_t n = strlen(location);
  snprintf(out, 1040, "%s%sMossgate.dll", location, n && location[n - 1] == '\\' ? "" : "\\");
  return FileThere(out);
}

HMODULE LoadMossgateLibrary() {
  char path[1040];
  return FindMossgateLibrary(path) ? LoadByPath(path) : nullptr;
}

bool CreateMossgateAddin(int showError) {
  if (g_mossgate) return true;
  HMODULE library = LoadMossgateLibrary();
  if (!library) return false;
  auto create = reinterpret_cast<MossgateObject*(WINAPI*)(uint32_t)>(
      reinterpret_cast<void*>(GetProcAddress(library, "CreateMossgateInstance")));
  if (!create) return false;
  MossgateObject* object = create(MOSSGATE_INTERFACE_VERSION);
  const char* refusal = nullptr;
  if (!object)
    refusal = "Mossgateのバージョンが新しすぎて本体が対応していません。\nTarnwickエディタ本体の最新版をインストールしてください。";
  else if (!object->vtbl || !object->vtbl->version || object->vtbl->version(object) <= 0xFFFF)
    refusal = "Mossgateのバージョンが古いです。\nアドインの最新版をホームページからダウンロードしてください。";
  if (!refusal) {
    g_mossgate = object;
    return true;
  }
  if (showError) {
    WCHAR text[300];
    MultiByteToWideChar(CP_UTF8, 0, refusal, -1, text, 300);
    PlatformMessageBoxW(nullptr, text, L"Vessa", MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  }
  return false;
}

void ReleaseMossgateAddin() { g_mossgate = nullptr; }

bool MossgateSetDialogFont(int on, const WCHAR* face, int points) {
  if (!g_mossgate || !g_mossgate->vtbl->setDialogFont) return false;
  return g_mossgate->vtbl->setDialogFont(g_mossgate, on ? TRUE : FALSE, on ? face : nullptr, on ? points : 0) != FALSE;
}

bool MossgateShowVersion(HWND owner) {
  if (!g_mossgate || !g_mossgate->vtbl->showVersion) return false;
  g_mossgate->vtbl->showVersion(g_mossgate, owner);
  return true;
}

bool MossgateShowDetail(HWND owner) {
  if (!g_mossgate || !g_mossgate->vtbl->showDetail) return false;
  g_mossgate->vtbl->showDetail(g_mossgate, owner);
  return true;
}

bool LoadLinkscoutApi() {
  if (g_linkscoutModule == kLinkscoutFailed) return false;
  if (g_linkscoutModule) return true;
  ResetLinkscoutTable();
  char folder[260], path[300];
  HMODULE module = nullptr;
  if (ProgramFolder(folder, sizeof folder)) {
    snprintf(path, sizeof path, "%sLinkscout.dll", folder);
    module = LoadByPath(path);
  }
  for (const char* product : {"Tarnwick", "Pondlark"}) {
    if (module) break;
    if (UninstallFolder(product, folder, 250)) {
      snprintf(path, sizeof path, "%sLinkscout.dll", folder);
      module = LoadByPath(path);
    }
  }
  if (!module) {
    g_linkscoutModule = kLinkscoutFailed;
    return false;
  }
  g_linkscoutModule = module;
  auto getTable = reinterpret_cast<const void*(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(module, "GetApiTable")));
  // A library without the table stays loaded, unused, until FreeLinkscout.
  const void* table = getTable ? getTable() : nullptr;
  if (!table) {
    g_linkscoutModule = kLinkscoutFailed;
    g_linkscoutUnused = module;
    return false;
  }
  uint32_t length;
  memcpy(&length, table, 4);
  memcpy(&g_linkscout, table, length < sizeof g_linkscout ? length : sizeof g_linkscout);
  return true;
}

void FreeLinkscout() {
  if (g_linkscoutModule && g_linkscoutModule != kLinkscoutFailed) FreeLibrary(g_linkscoutModule);
  if (g_linkscoutUnused) FreeLibrary(g_linkscoutUnused);
  g_linkscoutModule = g_linkscoutUnused = nullptr;
  ResetLinkscoutTable();
}

const LinkscoutApiTable* LinkscoutApi() { return &g_linkscout; }

bool CheckEditModeAddin(int show, const char* path) {
  (void)path;
  if (!show) return false;
  char text[1024];
  snprintf(text, sizeof text,
           "64bit版のTarnwickエディタではQuirepad編集モードで開くことはできません。\n%sは、32bit版のみホームページからダウンロードできます。\n\n%s\n\n%s",
           "Quirepad編集アドイン", "MDOCファイルは文字化けして表示されます。",
           "ホームページ: https://www.orvande.example/vessa/");
  WCHAR wide[1024];
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 1024);
  PlatformMessageBoxW(nullptr, wide, L"Vessa", MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  return false;
}

#include "macro/MacroDll.h"

#include <string.h>

#include <new>

#include "config/SettingsRecord.h"
#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macrocompiler/MacroCode.h"
#include "platform/Bridge.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"

namespace {

constexpr WORD kMachineI386 = 0x14C;
constexpr int kPoolBytes = 16384;

// The current library of the loaddll statement and the table of the loaddll function
// belong to the process, like the modules themselves.
MacroDllEntry g_current;
MacroDllEntry* g_table;
int g_count;
int g_room;

const char* FilePart(const char* name) {
  const char* slash = strrchr(name, '\\');
  const char* other = strrchr(name, '/');
  if (other && (!slash || other > slash)) slash = other;
  return slash ? slash + 1 : name;
}

bool HasFolder(const char* name) { return FilePart(name) != name || (name[0] && name[1] == ':'); }

bool FileThere(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The full path a library is loaded from: the macro's own path as it stands, else the
// macro folder, else the system folder. Empty when neither has the file.
void ResolveLibraryPath(MACRO_RUN_STATE* rs, const char* name, char* out, int capacity) {
  out[0] = 0;
  if (HasFolder(name)) {
    if (!GetFullPathNameA(name, capacity, out, nullptr)) out[0] = 0;
    return;
  }
  char folder[1040];
  MacroFolderPath(rs, folder, true);
  size_t n = strlen(folder);
  if (n && folder[n - 1] != '\\' && n + 1 < sizeof folder) strcat(folder, "\\");
  char candidate[1300];
  lstrcpynA(candidate, folder, sizeof candidate);
  lstrcpynA(candidate + strlen(candidate), name, static_cast<int>(sizeof candidate - strlen(candidate)));
  if (FileThere(candidate)) {
    lstrcpynA(out, candidate, capacity);
    return;
  }
  UINT m = GetSystemDirectoryA(candidate, MAX_PATH);
  if (m && m < MAX_PATH) {
    lstrcatA(candidate, "\\");
    lstrcpynA(candidate + strlen(candidate), name, static_cast<int>(sizeof candidate - strlen(candidate)));
    if (FileThere(candidate)) lstrcpynA(out, candidate, capacity);
  }
}

void UnloadEntry(MacroDllEntry* e) {
  if (e->module) FreeLibraryBridged(e->module, e->bridged);
  *e = MacroDllEntry{};
}

// Every valid escape rewritten in place into its canonical form.
void NormaliseEscapes(char* text) {
  for (char* p = text; *p; ++p) {
    if (*p == 0x1A && p[1] && p[2] && p[3] && IsEscapeSequence(p)) {
      EncodeEscapeChar(DecodeEscapeChar(p), reinterpret_cast<unsigned char*>(p));
      p += 3;
    }
  }
}

// The argument strings of one call: a pool, and heap blocks for what does not fit it.
struct CallStrings {
  char pool[kPoolBytes];
  int used = 0;
  void* heap[MACRO_DLL_SLOTS] = {};
  int heapCount = 0;
  ~CallStrings() {
    for (int i = 0; i < heapCount; ++i) TW_FREE(heap[i]);
  }
  void* Room(int bytes) {
    if (used + bytes <= kPoolBytes) {
      void* p = pool + used;
      used += bytes;
      return p;
    }
    if (heapCount >= MACRO_DLL_SLOTS) return nullptr;
    void* p = TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<size_t>(bytes) + 16);
    if (p) heap[heapCount++] = p;
    return p;
  }
};

// One string argument as the library takes it; null without memory (reported).
void* StringArgument(MACRO_RUN_STATE* rs, CallStrings* strings, const char* text, const MacroDllEntry* lib, bool wide) {
  const int bytes = static_cast<int>(strlen(text));
  if (wide) {
    WCHAR* w = static_cast<WCHAR*>(strings->Room((bytes + 1) * 2));
    if (!w) return nullptr;
    int units = DecodeInternalCp(MacroHostCodePage(rs->host), w, text, bytes, nullptr) / 2;
    w[units] = 0;
    return w;
  }
  char* out = static_cast<char*>(strings->Room(bytes + 1));
  if (!out) return nullptr;
  if (lib->unicodeAware) {
    memcpy(out, text, static_cast<size_t>(bytes) + 1);
    if (lib->normalise) NormaliseEscapes(out);
    return out;
  }
  // A library that does not know internal text gets plain code-page 932 text; what the
  // code page cannot hold arrives as the code page's own replacement.
  WCHAR* w = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (static_cast<size_t>(bytes) + 1) * 2));
  if (!w) return nullptr;
  int units = DecodeInternalCp(932, w, text, bytes, nullptr) / 2;
  int n = WideCharToMultiByte(932, 0, w, units, out, bytes, nullptr, nullptr);
  TW_FREE(w);
  out[n > 0 ? n : 0] = 0;
  return out;
}

bool BridgeAllowed(MACRO_RUN_STATE* rs) {
  return rs->host->settings && (rs->host->settings->live.fields.env.X64 & 2);
}

// The text a function returned, or null when the pointer leads to no readable text.
// Only whole pages the process has committed are read.
bool ReadableText(const void* p, bool wide) {
  if (!p) return false;
  const size_t unit = wide ? 2 : 1;
  const char* at = static_cast<const char*>(p);
  for (size_t i = 0; i < 8192; ++i) {
    MEMORY_BASIC_INFORMATION info;
    const char* c = at + i * unit;
    if (i == 0 || (reinterpret_cast<uintptr_t>(c) & 0xFFF) < unit) {
      if (!VirtualQuery(c, &info, sizeof info) || info.State != MEM_COMMIT ||
          (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & 0xEE))
        return false;
      if (unit == 2 && (reinterpret_cast<uintptr_t>(c + 1) & 0xFFF) == 0 &&
          (!VirtualQuery(c + 1, &info, sizeof info) || info.State != MEM_COMMIT))
        return false;
    }
    if (wide ? *reinterpret_cast<const WCHAR*>(c) == 0 : *c == 0) return true;
  }
  return true;
}

const char* ModuleFileLower(const MacroDllEntry* e, char* out, int capacity) {
  out[0] = 0;
  if (!e || !e->module) return out;
  DWORD n = GetModuleFileNameBridged(e->module, out, static_cast<DWORD>(capacity), e->bridged);
  if (n == 0 || n >= static_cast<DWORD>(capacity)) {
    out[0] = 0;
    return out;
  }
  CharLowerA(out);
  return out;
}

}  // namespace

int LoadMacroDll(MACRO_RUN_STATE* rs, const char* name, MacroDllEntry* out, int* loaded) {
  *out = MacroDllEntry{};
  HWND focus = nullptr;
  if (lstrcmpiA(FilePart(name), "dlgkitmac.dll") == 0) {
    focus = GetFocus();
    SetFocus(nullptr);
  }
  *loaded = 1;
  char path[1040];
  ResolveLibraryPath(rs, name, path, sizeof path);
  int bridged = 0;
  HMODULE module = nullptr;
  if (path[0] && BridgeAllowed(rs)) module = LoadLibraryBridged(path, &bridged);
  else if (path[0]) module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (focus) SetFocus(focus);
  if (!module && path[0] && !BridgeAllowed(rs) && GetExeMachine(path) == kMachineI386) {
    ReportMacroErrorText(rs, "Cannot load 32bit version dll.");
    *loaded = 0;
    return -1;
  }
  if (!module) {
    *loaded = 0;
    return 1;
  }
  if (GetProcAddressBridged(module, "FLOATMACRO", bridged)) {
    FreeLibraryBridged(module, bridged);
    *loaded = 0;
    ReportMacroError(rs, MACRO_STR_FLOAT_DLL);
    return 0;
  }
  out->module = module;
  out->bridged = bridged;
  FARPROC start = GetProcAddressBridged(module, "STARTUNIMACRO", bridged);
  out->unicodeAware = start != nullptr;
  // The start record points into this process: a bridged library is not started.
  if (start && !bridged) {
    int32_t flag = 0;
    MacroDllStart record = {sizeof(MacroDllStart), 0, &flag};
    reinterpret_cast<void (*)(MacroDllStart*)>(start)(&record);
    out->normalise = flag;
  }
  return 1;
}

int RegisterMacroDll(const MacroDllEntry* entry) {
  int slot = 0;
  while (slot < g_count && g_table[slot].module) ++slot;
  if (slot >= MACRO_DLL_MAX) return 0;
  if (slot == g_count && g_count + 1 >= g_room) {
    int room = g_room + 4;
    auto* grown = static_cast<MacroDllEntry*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(MacroDllEntry) * room));
    if (!grown) return 0;
    if (g_table) {
      memcpy(grown, g_table, sizeof(MacroDllEntry) * g_count);
      TW_FREE(g_table);
    }
    g_table = grown;
    g_room = room;
  }
  g_table[slot] = *entry;
  if (slot == g_count) ++g_count;
  return slot + 1;
}

MacroDllEntry* FindMacroDll(int64_t handle) {
  if (handle <= 0 || handle > g_count) return nullptr;
  MacroDllEntry* e = &g_table[handle - 1];
  return e->module ? e : nullptr;
}

int UnregisterMacroDll(int64_t handle) {
  if (handle <= 0 || handle > g_count) return 0;
  g_table[handle - 1] = MacroDllEntry{};
  while (g_count > 0 && !g_table[g_count - 1].module) --g_count;
  if (g_count == 0) ClearMacroDllTable();
  return 1;
}

// The modules stay loaded: only the handles end with the run.
void ClearMacroDllTable() {
  if (g_table) TW_FREE(g_table);
  g_table = nullptr;
  g_count = g_room = 0;
}

const uint8_t* LoadDllStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  if (EditModeGuard(rs)) return nullptr;
  const uint8_t* p = cursor + 1;
  MacroTempText name(rs);
  bool more = false;
  if (!MacroOperandString(rs, &p, &name, &more)) return nullptr;
  if (more) p = SkipExpression(rs, p);
  ClearBridgeBroken();
  UnloadEntry(&g_current);
  int loaded = 0;
  int ok = LoadMacroDll(rs, name.c_str(), &g_current, &loaded);
  *rs->host->result = loaded;
  // Only the refused float library ends the run; a missing or 32-bit one goes on.
  if (ok == 0) return nullptr;
  return p;
}

const uint8_t* FreeDllStatement(MACRO_RUN_STATE* rs, const uint8_t* cursor) {
  const uint8_t* p = cursor + 1;
  if (*cursor == OP_FREEDLL) {
    UnloadEntry(&g_current);
    return p;
  }
  // freedll with a handle is a list statement: the handle, then the list's own 0.
  int64_t handle = 0;
  if (MacroListHasMore(p) && !MacroOperandNumber(rs, &p, &handle, nullptr)) return nullptr;
  p = SkipRestOfList(rs, p);
  if (MacroDllEntry* e = FindMacroDll(handle)) {
    FreeLibraryBridged(e->module, e->bridged);
    UnregisterMacroDll(handle);
  }
  return p;
}

int DllFuncValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned token) {
  const bool numeric = token == FN_DLLFUNC || token == FN_DLLFUNCW;
  const bool wide = token == FN_DLLFUNCW || token == FN_DLLFUNCSTRW;
  if (!EvaluateAnyArgument(rs, c)) return 0;
  const MacroDllEntry* lib = &g_current;
  MacroTempText function(rs);
  const bool byHandle = (rs->kinds[rs->level] & MACRO_KIND_NUMBER) && !(rs->kinds[rs->level] & MACRO_KIND_STRING);
  if (byHandle) {
    lib = FindMacroDll(ReadLevelNumber(rs, rs->level));
    if (!lib) {
      ReportMacroError(rs, MACRO_STR_NO_DLL);
      return 0;
    }
    if (!MacroArgString(rs, c, &function)) return 0;
  } else if (!function.Copy(ReadLevelString(rs, rs->level))) {
    return 0;
  }
  if (!lib->module) {
    ReportMacroError(rs, MACRO_STR_NO_DLL);
    return 0;
  }
  FARPROC fn = GetProcAddressBridged(lib->module, function.c_str(), lib->bridged);
  if (!fn) {
    ReportMacroError(rs, MACRO_STR_NO_FUNCTION);
    return 0;
  }
  int64_t slots[MACRO_DLL_SLOTS] = {};
  uint8_t isString[MACRO_DLL_SLOTS] = {};
  int count = 0;
  CallStrings* strings = new (std::nothrow) CallStrings;
  if (!strings) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  // The list ends with its own 0; arguments after the 64th are evaluated and dropped.
  while (**c != 0) {
    if (!EvaluateAnyArgument(rs, c)) {
      delete strings;
      return 0;
    }
    const uint8_t kind = rs->kinds[rs->level];
    int64_t value;
    const bool string = (kind & MACRO_KIND_STRING) && !(kind & MACRO_KIND_NUMBER);
    if (string) {
      void* text = StringArgument(rs, strings, ReadLevelString(rs, rs->level), lib, wide);
      if (!text) {
        delete strings;
        ReportMacroError(rs, MACRO_STR_NO_MEMORY);
        return 0;
      }
      value = static_cast<int64_t>(reinterpret_cast<intptr_t>(text));
    } else {
      value = ReadLevelNumber(rs, rs->level);
    }
    if (count < MACRO_DLL_SLOTS) isString[count] = string ? 1 : 0, slots[count++] = value;
  }
  ++*c;
  // Five zero slots more, as far as they fit: a function reading more than it was
  // given sees zeros.
  count = count + 5 < MACRO_DLL_SLOTS ? count + 5 : MACRO_DLL_SLOTS;
  void* bridgedText = nullptr;
  const int64_t answer = CallBridged(numeric ? BRIDGEREQ_CALL : BRIDGEREQ_CALLTEXT, fn, count, slots, isString,
                                     lib->bridged, lib->bridged ? &bridgedText : nullptr, wide);
  MacroHostAction(rs->host, MACRO_ACT_AFTER_DLL_CALL);
  if (TakeBridgeBroken()) {
    if (bridgedText) TW_FREE(bridgedText);
    delete strings;
    ReportMacroErrorText(rs, "Dll call from 64bit to 32bit failed, Macro terminated.");
    return 0;
  }
  int ok;
  if (numeric) {
    ok = SetNumberValue(rs, answer);
  } else {
    // A bridged answer is a terminated copy of the helper's text, or null.
    const void* text = lib->bridged ? bridgedText : reinterpret_cast<const void*>(static_cast<intptr_t>(answer));
    if (!ReadableText(text, wide)) {
      ok = SetStringValue(rs, "");
    } else if (wide) {
      const WCHAR* w = static_cast<const WCHAR*>(text);
      int units = static_cast<int>(wcslen(w));
      char* out = MacroTempAlloc(rs, static_cast<uint32_t>(units) * 4 + 4);
      if (!out) {
        if (bridgedText) TW_FREE(bridgedText);
        delete strings;
        ReportMacroError(rs, MACRO_STR_NO_MEMORY);
        return 0;
      }
      InternalFromWide(rs, out, w, units * 4 + 4);
      ok = SetStringValue(rs, out);
      MacroTempFree(rs, out);
    } else {
      ok = SetStringValue(rs, static_cast<const char*>(text));
    }
  }
  if (bridgedText) TW_FREE(bridgedText);
  delete strings;
  return ok;
}

int LoadDllFileValue(MACRO_RUN_STATE* rs, const uint8_t**, unsigned) {
  char path[MAX_PATH];
  return SetStringValue(rs, ModuleFileLower(&g_current, path, sizeof path));
}

int LoadDllValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  if (EditModeGuard(rs)) return 0;
  MacroTempText name(rs);
  if (!MacroArgString(rs, c, &name)) return 0;
  MacroDllEntry entry;
  int loaded = 0;
  if (LoadMacroDll(rs, name.c_str(), &entry, &loaded) <= 0) return 0;
  *rs->host->result = loaded;
  return SetNumberValue(rs, loaded && entry.module ? RegisterMacroDll(&entry) : 0);
}

int GetLoadDllFileValue(MACRO_RUN_STATE* rs, const uint8_t** c, unsigned) {
  int64_t handle = 0;
  if (!MacroArgNumber(rs, c, &handle)) return 0;
  const MacroDllEntry* e = FindMacroDll(handle);
  char path[MAX_PATH];
  return SetStringValue(rs, ModuleFileLower(e, path, sizeof path));
}

void EndMacroDllRun() {
  ClearMacroDllTable();
  // The helper goes with the run, and with it every bridged module: the current library
  // is forgotten rather than left naming a module of a process that is gone.
  if (g_current.bridged) g_current = MacroDllEntry{};
  StopBridgeProcess();
}

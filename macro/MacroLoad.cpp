#include "macro/MacroLoad.h"

#include <stdio.h>
#include <string.h>

#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

MacroEngine g_MacroEngine;

namespace {

struct EntryPoint {
  const char* name;
  size_t offset;
  bool required;
};

#define TW_ENTRY(name, required) {#name, offsetof(MacroEngine, name), required}
// In the order the library is asked for them.
const EntryPoint kEntryPoints[] = {
    TW_ENTRY(SaveMacro, true),        TW_ENTRY(LoadMacro, true),     TW_ENTRY(BeginMacro, true),
    TW_ENTRY(EndMacro, true),         TW_ENTRY(SetStrVar, true),     TW_ENTRY(SetNumVar, true),
    TW_ENTRY(GetStrVar, true),        TW_ENTRY(GetNumVar, true),     TW_ENTRY(SetNumVar2, true),
    TW_ENTRY(GetNumVar2, true),       TW_ENTRY(PushMacro, true),     TW_ENTRY(PopMacro, true),
    TW_ENTRY(VarLock, true),          TW_ENTRY(VarUnlock, true),     TW_ENTRY(GiveNestCount, true),
    TW_ENTRY(GetLabelCache, true),    TW_ENTRY(ClearLocalVar, true), TW_ENTRY(SwitchProcess, true),
    TW_ENTRY(CancelSwitchProcess, true), TW_ENTRY(SetCodePage, false), TW_ENTRY(CloseHandleAfterDup, true),
    TW_ENTRY(InitMacroEx, false),     TW_ENTRY(GetAndOrNotMixErrorLineNo, false),
    TW_ENTRY(ResolveNumVar, false),
};
#undef TW_ENTRY
static_assert(sizeof kEntryPoints / sizeof kEntryPoints[0] == 24, "the 24 entry points");

void ShowTextId(MACRO_RUN_STATE* rs, UINT id) {
  char text[512];
  MacroLoadText(id, text, sizeof text);
  MacroHostBox(rs->host, text, nullptr, 0);
}

void ReportFileError(MACRO_RUN_STATE* rs, const char* path, DWORD code) {
  MacroHost* host = rs->host;
  if (host->showFileError) {
    host->showFileError(host, path, code);
    return;
  }
  WCHAR reason[512] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason, 512, nullptr);
  char text[1800];
  int n = WideToInternalN(text, reason, 1000);
  snprintf(text + n, sizeof text - n, "\n%s", path);
  MacroHostBox(host, text, nullptr, 0);
}

HANDLE OpenText(const char* path, DWORD access, DWORD disposition) {
  WIDETEXT w;
  return CreateFileW(WideTextOf(&w, path), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadAll(HANDLE file, void* into, DWORD bytes) {
  DWORD got = 0;
  return ReadFile(file, into, bytes, &got, nullptr) && got == bytes;
}

int CompileBytes(MACRO_RUN_STATE* rs, HWND owner, const char* name, const char* text, int length, uint8_t* code,
                 int capacity) {
  MacroEngine* e = rs->engine;
  UINT codePage = MacroHostCodePage(rs->host);
  if (e->SetCodePage) e->SetCodePage(rs->sourceUtf16 ? codePage : 932);
  if (e->InitMacroEx) {
    INITMACROEX init = {8, rs->host->varMemory};
    e->InitMacroEx(&init);
  }
  int n = e->LoadMacro(owner, name, text, length, code, capacity);
  if (n < 0) return 0;
  if (e->GetAndOrNotMixErrorLineNo) {
    int line = e->GetAndOrNotMixErrorLineNo();
    if (line != 0 && !WarnAndOrNotMix(rs, static_cast<uint32_t>(line))) return 0;
  }
  return n;
}

}  // namespace

int BindMacroEngine(MACRO_RUN_STATE* rs) {
  MacroEngine* e = rs->engine;
  if (e->module) return 1;
  char path[300];
  snprintf(path, sizeof path, "%sTARNMAC.DLL", rs->host->programFolder);
  WIDETEXT w;
  HMODULE module = LoadLibraryW(WideTextOf(&w, path));
  if (!module) {
    ShowTextId(rs, MACRO_STR_NO_TARNMAC);
    return 0;
  }
  MacroEngine bound = {};
  bool complete = true;
  for (const EntryPoint& entry : kEntryPoints) {
    FARPROC f = GetProcAddress(module, entry.name);
    if (!f && entry.required) complete = false;
    memcpy(reinterpret_cast<char*>(&bound) + entry.offset, &f, sizeof f);
  }
  if (!complete) {
    // A library of another build that lacks an entry point would be called through a
    // null pointer in the middle of a macro: refuse it as if it were missing.
    FreeLibrary(module);
    ShowTextId(rs, MACRO_STR_NO_TARNMAC);
    return 0;
  }
  bound.module = module;
  *e = bound;
  return 1;
}

int CallSaveMacro(MACRO_RUN_STATE* rs, HWND owner, HANDLE file, const uint8_t* code, int length) {
  if (!BindMacroEngine(rs)) return 0;
  return rs->engine->SaveMacro(owner, file, code, length);
}

int CallLoadMacro(MACRO_RUN_STATE* rs, HWND owner, const char* name, const char* source, int length, uint8_t* code,
                  int capacity) {
  if (!BindMacroEngine(rs)) return 0;
  int n = rs->engine->LoadMacro(owner, name, source, length, code, capacity);
  return n < 0 ? 0 : n;
}

int ConvertUtf16MacroSource(UINT codePage, char* out, int capacity, const WCHAR* units, int count) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR u = units[i];
    unsigned char bytes[2];
    int unmappable = 0;
    int got = WideCharToCodePageChecked(codePage, u, bytes, &unmappable, 1);
    if (unmappable || got != 1 || u == 0x1A || u >= 0x80) {
      if (written + 6 > capacity) break;
      snprintf(out + written, 7, "\\u%04x", static_cast<unsigned>(u));
      written += 6;
    } else {
      if (written + 1 > capacity) break;
      out[written++] = static_cast<char>(bytes[0]);
    }
  }
  return written;
}

int CompileMacroFile(MACRO_RUN_STATE* rs, HWND owner, const char* name, HANDLE file, uint8_t* code, int capacity) {
  if (!BindMacroEngine(rs)) return 0;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  rs->sourceUtf16 = 0;
  // The compiler takes an int length and UTF-16 text grows six-fold: a file this large
  // cannot be a macro that fits the code mapping anyway.
  if (size == INVALID_FILE_SIZE || high != 0 || size > 0x10000000) {
    ShowTextId(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, size + 2));
  if (!text) {
    ShowTextId(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  DWORD got = 0;
  if (size && !ReadFile(file, text, size, &got, nullptr)) got = 0;
  // A short read compiles what arrived rather than the zeros after it.
  text[got] = text[got + 1] = 0;
  int n = 0;
  if (got >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    int units = static_cast<int>((got - 2) / 2);
    int capacityBytes = static_cast<int>(got) * 6 + 6;
    char* converted = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, static_cast<uint32_t>(capacityBytes)));
    if (!converted) {
      TW_FREE(text);
      ShowTextId(rs, MACRO_STR_NO_MEMORY);
      return 0;
    }
    // The units after the mark start at an even offset of the file, which LocalAlloc
    // alignment keeps aligned for WCHAR reads.
    int length = ConvertUtf16MacroSource(MacroHostCodePage(rs->host), converted, capacityBytes - 1,
                                         reinterpret_cast<const WCHAR*>(text + 2), units);
    converted[length] = 0;
    rs->sourceUtf16 = 1;
    n = CompileBytes(rs, owner, name, converted, length, code, capacity);
    TW_FREE(converted);
  } else {
    n = CompileBytes(rs, owner, name, text, static_cast<int>(got), code, capacity);
  }
  TW_FREE(text);
  return n;
}

int MacroCacheValid(const MACRO_CACHE_HEADER* h, uint32_t cacheBytes, const BY_HANDLE_FILE_INFORMATION* s) {
  return h->magic == MACRO_CACHE_MAGIC && h->headerSize >= sizeof(MACRO_CACHE_HEADER) &&
         h->codeSize <= cacheBytes - h->headerSize && h->build == MACRO_CACHE_BUILD &&
         h->version == MACRO_CACHE_VERSION && h->source.dwFileAttributes == s->dwFileAttributes &&
         h->source.ftLastWriteTime.dwLowDateTime == s->ftLastWriteTime.dwLowDateTime &&
         h->source.ftLastWriteTime.dwHighDateTime == s->ftLastWriteTime.dwHighDateTime &&
         h->source.nFileSizeHigh == s->nFileSizeHigh && h->source.nFileSizeLow == s->nFileSizeLow;
}

void CloseMacroCode(MACRO_RUN_STATE* rs) {
  if (rs->codeView) UnmapViewOfFile(rs->codeView);
  if (rs->codeMapping) CloseHandle(rs->codeMapping);
  rs->codeView = nullptr;
  rs->codeMapping = nullptr;
}

namespace {

// The code from a valid cache into the mapping; its length, or 0 to compile instead.
int ReadCache(MACRO_RUN_STATE* rs, const char* cachePath, const BY_HANDLE_FILE_INFORMATION* source) {
  HANDLE cache = OpenText(cachePath, GENERIC_READ, OPEN_EXISTING);
  if (cache == INVALID_HANDLE_VALUE) return 0;
  int length = 0;
  DWORD high = 0;
  DWORD size = GetFileSize(cache, &high);
  MACRO_CACHE_HEADER header;
  if (high == 0 && size >= sizeof header && size <= MACRO_CODE_BYTES && ReadAll(cache, &header, sizeof header) &&
      MacroCacheValid(&header, size, source) && header.codeSize <= MACRO_CODE_BYTES &&
      ReadAll(cache, rs->codeView, header.codeSize)) {
    length = static_cast<int>(header.codeSize);
    // The first run converted the UTF-16 text with the editor's code page; the compiler
    // is told that code page again so that this run behaves as the first one did.
    if (header.flags & MACRO_CACHE_UTF16) rs->sourceUtf16 = 1;
  }
  CloseHandle(cache);
  return length;
}

// Made only here, when there is code to keep, and truncated to what is written.
void WriteCache(MACRO_RUN_STATE* rs, const char* cachePath, const BY_HANDLE_FILE_INFORMATION* source, int length) {
  HANDLE cache = OpenText(cachePath, GENERIC_WRITE, CREATE_ALWAYS);
  if (cache == INVALID_HANDLE_VALUE) return;
  MACRO_CACHE_HEADER header = {};
  header.magic = MACRO_CACHE_MAGIC;
  header.flags = rs->sourceUtf16 ? MACRO_CACHE_UTF16 : 0;
  header.headerSize = sizeof header;
  header.codeSize = static_cast<uint32_t>(length);
  header.build = MACRO_CACHE_BUILD;
  header.version = MACRO_CACHE_VERSION;
  header.source = *source;
  DWORD put = 0, put2 = 0;
  bool ok = WriteFile(cache, &header, sizeof header, &put, nullptr) && put == sizeof header &&
            WriteFile(cache, rs->codeView, static_cast<DWORD>(length), &put2, nullptr) &&
            put2 == static_cast<DWORD>(length);
  CloseHandle(cache);
  if (!ok) {
    WIDETEXT w;
    DeleteFileW(WideTextOf(&w, cachePath));
  }
}

}  // namespace

int LoadMacroFile(MACRO_RUN_STATE* rs, const char* path, const char* name, int useCache) {
  MacroHost* host = rs->host;
  // 1. The full path, kept for the listings and the value keywords.
  rs->fileName[0] = 0;
  rs->fileNameOffset = 0;
  {
    WIDETEXT w;
    WCHAR full[MAX_PATH];
    WCHAR* part = nullptr;
    DWORD n = GetFullPathNameW(WideTextOf(&w, path), MAX_PATH, full, &part);
    if (n > 0 && n < MAX_PATH) {
      char text[1040];
      int bytes = WideToInternalN(text, full, sizeof text);
      if (bytes < static_cast<int>(sizeof rs->fileName)) {
        memcpy(rs->fileName, text, bytes + 1);
        if (part) {
          char head[1040];
          WCHAR saved = *part;
          *part = 0;
          rs->fileNameOffset = WideToInternalN(head, full, sizeof head);
          *part = saved;
        }
      }
    }
  }
  // 2. The source.
  HANDLE file = OpenText(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    CloseMacroCode(rs);
    *host->errorsOff = 0;
    ReportFileError(rs, path, code);
    return 0;
  }
  // 3. The code mapping.
  CloseMacroCode(rs);
  rs->codeMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, MACRO_CODE_BYTES, nullptr);
  if (rs->codeMapping)
    rs->codeView = static_cast<uint8_t*>(MapViewOfFile(rs->codeMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!rs->codeView) {
    CloseMacroCode(rs);
    ShowTextId(rs, MACRO_STR_NO_MEMORY);
    CloseHandle(file);
    return 0;
  }
  // 4. The cache.
  int length = 0;
  BY_HANDLE_FILE_INFORMATION source;
  char cachePath[1100];
  bool cacheWanted = useCache && GetFileInformationByHandle(file, &source) &&
                     snprintf(cachePath, sizeof cachePath, "%s.cache", path) < static_cast<int>(sizeof cachePath);
  if (cacheWanted) {
    length = ReadCache(rs, cachePath, &source);
    if (length > 0) CallLoadMacro(rs, MacroHostFrame(host), nullptr, nullptr, 0, nullptr, 0);
  }
  // 5. Compile when the cache gave nothing.
  if (length <= 0) {
    length = CompileMacroFile(rs, MacroHostFrame(host), name, file, rs->codeView, MACRO_CODE_BYTES);
    if (cacheWanted && length > 0) WriteCache(rs, cachePath, &source, length);
  }
  CloseHandle(file);
  if (length <= 0) {
    CloseMacroCode(rs);
    return 0;
  }
  rs->codeStart = rs->codeView;
  rs->codeEnd = rs->codeView + length;
  rs->current = rs->codeStart;
  rs->callDepth = 0;
  rs->directMode = rs->directOption = 0;
  rs->fontChangeMode = 0;
  rs->startTick = GetTickCount();
  GetLocalTime(&rs->startTime);
  return 1;
}

// Binding TARNMAC.DLL and loading macro files: compilation into the run's 256 KB code
// mapping, UTF-16 sources, and the compiled cache beside the macro file.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "macro/MacroRun.h"

// MACRO_CACHE_HEADER: the first 72 bytes of "<macro path>.cache"; the byte code follows.
// OFFSET SIZE MEANING
//   0     2   magic "TW"
//   2     2   flags: bit 0 the source was UTF-16 (its text was converted with the editor's
//             code page, which the compiler is told again when the cache is used)
//   4     4   header size, 72
//   8     4   code size in bytes
//  12     4   program build value 0x84299
//  16     4   cache version 13
//  20    52   BY_HANDLE_FILE_INFORMATION of the source when it was compiled; checked are
//             attributes (20), last-write time (40, 44) and size (52 high, 56 low)
#pragma pack(push, 4)
struct MACRO_CACHE_HEADER {
  uint16_t magic;
  uint16_t flags;
  uint32_t headerSize;
  uint32_t codeSize;
  uint32_t build;
  uint32_t version;
  BY_HANDLE_FILE_INFORMATION source;
};
#pragma pack(pop)
static_assert(sizeof(MACRO_CACHE_HEADER) == 72, "MACRO_CACHE_HEADER size");
static_assert(offsetof(MACRO_CACHE_HEADER, codeSize) == 8, "code size");
static_assert(offsetof(MACRO_CACHE_HEADER, build) == 12, "build value");
static_assert(offsetof(MACRO_CACHE_HEADER, version) == 16, "version");
static_assert(offsetof(MACRO_CACHE_HEADER, source) == 20, "source information");
static_assert(offsetof(MACRO_CACHE_HEADER, source.ftLastWriteTime) == 40, "last-write time");
static_assert(offsetof(MACRO_CACHE_HEADER, source.nFileSizeHigh) == 52, "size, high half");
static_assert(offsetof(MACRO_CACHE_HEADER, source.nFileSizeLow) == 56, "size, low half");

constexpr uint16_t MACRO_CACHE_MAGIC = 'T' | ('W' << 8);
constexpr uint32_t MACRO_CACHE_BUILD = 0x84299;
constexpr uint32_t MACRO_CACHE_VERSION = 13;
constexpr uint16_t MACRO_CACHE_UTF16 = 0x0001;

// 1 when the engine is bound (at once when it already was). A library that cannot be
// loaded, or that lacks a required entry point, is refused with "TARNMAC.DLL not found."
// and released; the next call tries again.
int BindMacroEngine(MACRO_RUN_STATE* rs);
// SaveMacro through the binding; 0 when the binding fails.
int CallSaveMacro(MACRO_RUN_STATE* rs, HWND owner, HANDLE file, const uint8_t* code, int length);
// LoadMacro through the binding; a compile error (negative result) and a failed binding give 0.
int CallLoadMacro(MACRO_RUN_STATE* rs, HWND owner, const char* name, const char* source, int length,
                  uint8_t* code, int capacity);
// UTF-16 units to compiler input: a unit the code page holds as one byte below 0x80
// (other than 0x1A) as that byte, every other one as "\uXXXX". Stops before a write
// that would pass the end; returns the bytes written.
int ConvertUtf16MacroSource(UINT codePage, char* out, int capacity, const WCHAR* units, int count);
// Compiles the open file into code; the code length, or 0 after any failure.
int CompileMacroFile(MACRO_RUN_STATE* rs, HWND owner, const char* name, HANDLE file, uint8_t* code, int capacity);
// 1 with the run state ready to run from its first statement, 0 after a reported failure.
int LoadMacroFile(MACRO_RUN_STATE* rs, const char* path, const char* name, int useCache);
// Checks a cache header against the source's information and the cache file's size.
int MacroCacheValid(const MACRO_CACHE_HEADER* header, uint32_t cacheBytes, const BY_HANDLE_FILE_INFORMATION* source);
// Unmaps and closes the run's code mapping, when it has one.
void CloseMacroCode(MACRO_RUN_STATE* rs);
